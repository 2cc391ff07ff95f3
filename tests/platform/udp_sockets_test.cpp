// Datagrams over the loopback addresses only (127.0.0.1 and ::1): what network play sends and
// receives, and how it names and compares addresses.
#include "platform/net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace platform;

namespace {

// Waits (at most a second) for a datagram on the socket.
long receiveSoon(UdpSocket socket, char* buffer, std::size_t size, NetAddress& from) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const long got = receiveDatagram(socket, buffer, size, from);
        if (got >= 0) return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

TEST(UdpSockets, AHostHearsAJoinerOverEitherLoopbackAndAnswersIt) {
    std::string why;
    UdpSocket host = openUdpSocket(0, why);
    ASSERT_NE(host, nullptr) << why;
    const std::uint16_t port = socketPort(host);
    ASSERT_NE(port, 0);
    char buffer[64];
    NetAddress from;
    EXPECT_EQ(receiveDatagram(host, buffer, sizeof buffer, from), -1) << "nothing waits yet";

    for (const char* loopback : {"127.0.0.1", "::1", "localhost"}) {
        SCOPED_TRACE(loopback);
        NetAddress hostAddress;
        ASSERT_TRUE(resolveAddress(loopback, port, hostAddress, why)) << why;
        UdpSocket joiner = openUdpSocketFor(hostAddress, why);
        ASSERT_NE(joiner, nullptr) << why;
        ASSERT_TRUE(sendDatagram(joiner, hostAddress, "hello", 5));
        ASSERT_EQ(receiveSoon(host, buffer, sizeof buffer, from), 5);
        EXPECT_EQ(std::string(buffer, 5), "hello");

        // The answer goes back to where the datagram came from.
        ASSERT_TRUE(sendDatagram(host, from, "welcome", 7));
        NetAddress answeredBy;
        ASSERT_EQ(receiveSoon(joiner, buffer, sizeof buffer, answeredBy), 7);
        EXPECT_EQ(std::string(buffer, 7), "welcome");
        EXPECT_TRUE(sameAddress(answeredBy, hostAddress))
            << addressText(answeredBy) << " " << addressText(hostAddress);
        closeUdpSocket(joiner);
    }
    closeUdpSocket(host);
}

TEST(UdpSockets, AddressesAreNamedAndComparedWithTheirPorts) {
    std::string why;
    NetAddress four, fourAgain, otherPort, six;
    ASSERT_TRUE(resolveAddress("127.0.0.1", 27071, four, why)) << why;
    ASSERT_TRUE(resolveAddress("127.0.0.1", 27071, fourAgain, why)) << why;
    ASSERT_TRUE(resolveAddress("127.0.0.1", 27072, otherPort, why)) << why;
    ASSERT_TRUE(resolveAddress("::1", 27071, six, why)) << why;
    EXPECT_EQ(addressText(four), "127.0.0.1:27071");
    EXPECT_EQ(addressText(six), "[::1]:27071");
    EXPECT_TRUE(sameAddress(four, fourAgain));
    EXPECT_FALSE(sameAddress(four, otherPort));
    EXPECT_FALSE(sameAddress(four, six));

    // An IPv4 address seen through an IPv6 socket is the same address.
    NetAddress mapped;
    ASSERT_TRUE(resolveAddress("::ffff:127.0.0.1", 27071, mapped, why)) << why;
    EXPECT_TRUE(sameAddress(mapped, four));
    EXPECT_EQ(addressText(mapped), "127.0.0.1:27071");
}

// (A name that finds no machine is not tried here: looking it up would ask a name server.)
TEST(UdpSockets, ABusyPortIsToldWithAReason) {
    std::string why;
    UdpSocket first = openUdpSocket(0, why);
    ASSERT_NE(first, nullptr) << why;
    why.clear();
    UdpSocket second = openUdpSocket(socketPort(first), why);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(why.find("cannot use port " + std::to_string(socketPort(first))), std::string::npos)
        << why;
    closeUdpSocket(second);
    closeUdpSocket(first);
}

} // namespace
