// Datagrams between two machines for network play: one UDP socket, addresses by name or number
// (IPv4 and IPv6), and non-blocking sends and receives. The session that decides what to send
// is portable code; this only moves bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An address with its port, as the system keeps it; compare with sameAddress.
struct NetAddress {
    std::uint8_t storage[128] = {};
    std::uint32_t length = 0;
};

struct UdpSocketObject;
using UdpSocket = UdpSocketObject*;

// Looks a host name or number up for a port. False with `why` set (one line) when it names no
// machine. `host` may be an IPv6 number without brackets.
bool resolveAddress(const char* host, std::uint16_t port, NetAddress& address, std::string& why);

// A socket bound to the port on every address of this machine, IPv6 and IPv4 alike where the
// system allows (0 picks a free port). Null with `why` set on failure.
UdpSocket openUdpSocket(std::uint16_t port, std::string& why);
// Or a socket for talking to one address from any free port of the same family.
UdpSocket openUdpSocketFor(const NetAddress& peer, std::string& why);
// The port the socket is bound to; 0 for a channel that is no port of this machine (a page's).
std::uint16_t socketPort(UdpSocket socket);
// Sends one datagram; false when the system refused it (a full buffer, an unreachable network):
// the caller's protocol survives lost datagrams.
bool sendDatagram(UdpSocket socket, const NetAddress& to, const void* bytes, std::size_t size);
// Receives one waiting datagram into the buffer: its size, or -1 when none waits. A datagram
// larger than the buffer is cut to it.
long receiveDatagram(UdpSocket socket, void* buffer, std::size_t size, NetAddress& from);
void closeUdpSocket(UdpSocket socket);

// True when both name the same address and port (an IPv4 address and its IPv6-mapped form alike).
bool sameAddress(const NetAddress& a, const NetAddress& b);
// "127.0.0.1:27071" or "[::1]:27071": an IPv6 number in brackets.
std::string addressText(const NetAddress& address);

} // namespace platform
