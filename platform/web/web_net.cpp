// A page reaches the other player's page through one WebRTC data channel that the page sets up
// before the program starts (unordered, never resent: datagrams in all but name). Here it is the
// one socket there can be, and the other browser the one address it reaches.
#include "platform/net.h"

#include <emscripten/emscripten.h>

#include <cstring>

namespace platform {

namespace {

constexpr const char* NO_CHANNEL =
    "in the browser, a network game starts from the page's \"Play with a friend\" link";
constexpr const char* FRIEND = "friend";

// The page's channel, as Module.zq.net: whether there is one, and one datagram each way. The
// bytes are copied out of the shared memory, which a data channel does not send from.
EM_JS(int, pageHasChannel, (), { return Module.zq.net ? 1 : 0; });
EM_JS(int, sendOnChannel, (const void* bytes, int size),
      { return Module.zq.net.send(HEAPU8.slice(bytes, bytes + size)) ? 1 : 0; });
EM_JS(int, receiveFromChannel, (void* buffer, int size), {
    const datagram = Module.zq.net.receive();
    if (!datagram) return -1;
    const length = Math.min(datagram.length, size);
    HEAPU8.set(datagram.subarray(0, length), buffer);
    return length;
});

// The only socket: the channel, if the page made one.
struct ChannelSocket {};
ChannelSocket theChannel;

void setFriendAddress(NetAddress& address) {
    address = NetAddress{};
    address.storage[0] = 1;
    address.length = 1;
}

UdpSocket channelSocket(std::string& why) {
    if (pageHasChannel() == 0) {
        why = NO_CHANNEL;
        return nullptr;
    }
    return reinterpret_cast<UdpSocket>(&theChannel);
}

} // namespace

bool resolveAddress(const char* host, std::uint16_t, NetAddress& address, std::string& why) {
    if (std::strcmp(host, FRIEND) != 0) {
        why = NO_CHANNEL;
        return false;
    }
    setFriendAddress(address);
    return true;
}
UdpSocket openUdpSocket(std::uint16_t, std::string& why) {
    return channelSocket(why);
}
UdpSocket openUdpSocketFor(const NetAddress&, std::string& why) {
    return channelSocket(why);
}
std::uint16_t socketPort(UdpSocket) {
    return 0;
}
bool sendDatagram(UdpSocket socket, const NetAddress&, const void* bytes, std::size_t size) {
    return socket != nullptr && sendOnChannel(bytes, static_cast<int>(size)) != 0;
}
long receiveDatagram(UdpSocket socket, void* buffer, std::size_t size, NetAddress& from) {
    if (socket == nullptr) return -1;
    const int received = receiveFromChannel(buffer, static_cast<int>(size));
    if (received >= 0) setFriendAddress(from);
    return received;
}
void closeUdpSocket(UdpSocket) {}
bool sameAddress(const NetAddress& a, const NetAddress& b) {
    return a.length == b.length && std::memcmp(a.storage, b.storage, a.length) == 0;
}
std::string addressText(const NetAddress&) {
    return "the other browser";
}

} // namespace platform
