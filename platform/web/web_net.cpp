// A page reaches no other machine by datagrams: network play is for the desktop builds.
#include "platform/net.h"

namespace platform {

namespace {
constexpr const char* NO_NETWORK = "network play is not in the browser build";
}

bool resolveAddress(const char*, std::uint16_t, NetAddress&, std::string& why) {
    why = NO_NETWORK;
    return false;
}
UdpSocket openUdpSocket(std::uint16_t, std::string& why) {
    why = NO_NETWORK;
    return nullptr;
}
UdpSocket openUdpSocketFor(const NetAddress&, std::string& why) {
    why = NO_NETWORK;
    return nullptr;
}
std::uint16_t socketPort(UdpSocket) {
    return 0;
}
bool sendDatagram(UdpSocket, const NetAddress&, const void*, std::size_t) {
    return false;
}
long receiveDatagram(UdpSocket, void*, std::size_t, NetAddress&) {
    return -1;
}
void closeUdpSocket(UdpSocket) {}
bool sameAddress(const NetAddress&, const NetAddress&) {
    return false;
}
std::string addressText(const NetAddress&) {
    return "?";
}

} // namespace platform
