// platform/net.h over the system's sockets: POSIX on Linux, Winsock on Windows. The two differ
// in little more than their headers, how a socket stops blocking and how it is closed.
#include "platform/net.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using NativeSocket = SOCKET;
// The value each socket API gives for a socket that could not be opened.
constexpr NativeSocket NO_SOCKET = INVALID_SOCKET;
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
using NativeSocket = int;
constexpr NativeSocket NO_SOCKET = -1;
#endif

// `family` is the family the socket was bound with; sendDatagram reads it to map IPv4 peers for an
// IPv6 socket.
struct platform::UdpSocketObject {
    NativeSocket native;
    int family;
};

namespace platform {

namespace {

// receiveDatagram copies a whole sockaddr_storage into NetAddress::storage, and this guarantees it
// fits.
static_assert(sizeof(NetAddress::storage) >= sizeof(sockaddr_storage));

std::string lastError() {
#ifdef _WIN32
    return "error " + std::to_string(WSAGetLastError());
#else
    return std::strerror(errno);
#endif
}

// Winsock must be started before any socket call; the static flag makes later calls free. POSIX
// needs no start, so `why` is left alone there.
bool startSockets(std::string& why) {
#ifdef _WIN32
    static bool started = false;
    if (started) return true;
    WSADATA data;
    const int result = WSAStartup(MAKEWORD(2, 2), &data);
    if (result != 0) {
        why = "the network is not available (error " + std::to_string(result) + ")";
        return false;
    }
    started = true;
#else
    (void)why;
#endif
    return true;
}

void closeNative(NativeSocket native) {
#ifdef _WIN32
    closesocket(native);
#else
    close(native);
#endif
}

// Non-blocking, so receiveDatagram returns -1 at once when no datagram waits instead of holding
// the caller.
bool makeNonBlocking(NativeSocket native) {
#ifdef _WIN32
    u_long on = 1;
    return ioctlsocket(native, FIONBIO, &on) == 0;
#else
    const int flags = fcntl(native, F_GETFL, 0);
    return flags >= 0 && fcntl(native, F_SETFL, flags | O_NONBLOCK) == 0;
#endif
}

const sockaddr* asSockaddr(const NetAddress& address) {
    return reinterpret_cast<const sockaddr*>(address.storage);
}

// The IPv4 address an IPv4-mapped IPv6 address stands for, so both forms compare alike.
NetAddress plain(const NetAddress& address) {
    // An IPv6 address counts as mapped when its first 12 bytes match MAPPED. Its last 4 bytes then
    // become the IPv4 address, and the port is kept. Any other address comes back unchanged.
    const sockaddr* base = asSockaddr(address);
    if (base->sa_family != AF_INET6) return address;
    sockaddr_in6 six;
    std::memcpy(&six, address.storage, sizeof six);
    static const unsigned char MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(&six.sin6_addr, MAPPED, sizeof MAPPED) != 0) return address;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_port = six.sin6_port;
    std::memcpy(&four.sin_addr, reinterpret_cast<const unsigned char*>(&six.sin6_addr) + 12, 4);
    NetAddress result;
    std::memcpy(result.storage, &four, sizeof four);
    result.length = sizeof four;
    return result;
}

// Binds to every local address of the family; port 0 lets the system pick a port, which socketPort
// reads back. On any failure `why` gets the reason and the native socket is closed, so a null
// result holds nothing open.
UdpSocket openBound(int family, std::uint16_t port, std::string& why) {
    if (!startSockets(why)) return nullptr;
    const NativeSocket native = ::socket(family, SOCK_DGRAM, IPPROTO_UDP);
    if (native == NO_SOCKET) {
        why = "cannot open a network socket: " + lastError();
        return nullptr;
    }
    int bound;
    if (family == AF_INET6) {
        // Both IPv6 and IPv4 peers reach a host through one socket where the system allows.
        int off = 0;
        setsockopt(native, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off),
                   sizeof off);
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        bound = ::bind(native, reinterpret_cast<const sockaddr*>(&any), sizeof any);
    } else {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(port);
        bound = ::bind(native, reinterpret_cast<const sockaddr*>(&any), sizeof any);
    }
    if (bound != 0 || !makeNonBlocking(native)) {
        why = "cannot use port " + std::to_string(port) + ": " + lastError();
        closeNative(native);
        return nullptr;
    }
    return new UdpSocketObject{native, family};
}

} // namespace

// Takes only the first result getaddrinfo gives, IPv4 or IPv6 alike since the family is left open.
// It copies at most the storage's size of that result.
bool resolveAddress(const char* host, std::uint16_t port, NetAddress& address, std::string& why) {
    if (!startSockets(why)) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int result = getaddrinfo(host, service.c_str(), &hints, &found);
    if (result != 0 || found == nullptr) {
        why = std::string("cannot find ") + host + ": " + gai_strerror(result);
        return false;
    }
    address = NetAddress{};
    const std::size_t length = found->ai_addrlen <= sizeof address.storage
                                   ? static_cast<std::size_t>(found->ai_addrlen)
                                   : sizeof address.storage;
    std::memcpy(address.storage, found->ai_addr, length);
    address.length = static_cast<std::uint32_t>(length);
    freeaddrinfo(found);
    return true;
}

// Tries an IPv6 socket first, which with IPV6_V6ONLY off also takes IPv4 peers. Its failure reason
// is dropped, so `why` only ever tells the IPv4 failure.
UdpSocket openUdpSocket(std::uint16_t port, std::string& why) {
    std::string ipv6Why;
    if (UdpSocket socket = openBound(AF_INET6, port, ipv6Why)) return socket;
    // A machine without IPv6 still hosts over IPv4.
    return openBound(AF_INET, port, why);
}

UdpSocket openUdpSocketFor(const NetAddress& peer, std::string& why) {
    // Binds to a system-chosen port in the peer's family.
    return openBound(asSockaddr(peer)->sa_family == AF_INET6 ? AF_INET6 : AF_INET, 0, why);
}

// Returns 0 when the system cannot tell, and otherwise reads the port from whichever family the
// socket was bound with.
std::uint16_t socketPort(UdpSocket socket) {
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (getsockname(socket->native, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
    if (bound.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

// True only when the whole datagram left in one send; on the non-blocking socket, a full send
// queue also gives false.
bool sendDatagram(UdpSocket socket, const NetAddress& to, const void* bytes, std::size_t size) {
    NetAddress target = to;
    // An IPv4 peer of an IPv6 socket is sent to through its mapped form.
    if (socket->family == AF_INET6 && asSockaddr(to)->sa_family == AF_INET) {
        // The mapped form is ten zero bytes from the zeroed sockaddr_in6, two 0xFF bytes, then the
        // four IPv4 bytes, with the port carried over.
        sockaddr_in four;
        std::memcpy(&four, to.storage, sizeof four);
        sockaddr_in6 six{};
        six.sin6_family = AF_INET6;
        six.sin6_port = four.sin_port;
        unsigned char* mapped = reinterpret_cast<unsigned char*>(&six.sin6_addr);
        mapped[10] = 0xFF;
        mapped[11] = 0xFF;
        std::memcpy(mapped + 12, &four.sin_addr, 4);
        target = NetAddress{};
        std::memcpy(target.storage, &six, sizeof six);
        target.length = sizeof six;
    }
    const long sent =
        ::sendto(socket->native, static_cast<const char*>(bytes), static_cast<int>(size), 0,
                 asSockaddr(target), static_cast<socklen_t>(target.length));
    return sent == static_cast<long>(size);
}

long receiveDatagram(UdpSocket socket, void* buffer, std::size_t size, NetAddress& from) {
    // Loops only past errors that are no datagram. -1 covers every other failure, including an
    // empty queue on the non-blocking socket.
    for (;;) {
        sockaddr_storage sender{};
        socklen_t length = sizeof sender;
        long got = ::recvfrom(socket->native, static_cast<char*>(buffer), static_cast<int>(size), 0,
                              reinterpret_cast<sockaddr*>(&sender), &length);
        if (got < 0) {
#ifdef _WIN32
            // A datagram cut to the buffer still counts; an earlier send's refusal does not.
            const int error = WSAGetLastError();
            if (error == WSAEMSGSIZE)
                got = static_cast<long>(size);
            else if (error == WSAECONNRESET)
                continue;
            else
                return -1;
#else
            if (errno == EINTR) continue;
            // A refusal of an earlier send (nobody listening yet) is no datagram.
            if (errno == ECONNREFUSED) continue;
            return -1;
#endif
        }
        // The sender's address is kept whole with the length recvfrom reported, so sameAddress and
        // sendDatagram can use it directly.
        from = NetAddress{};
        std::memcpy(from.storage, &sender, sizeof sender);
        from.length = static_cast<std::uint32_t>(length);
        return got;
    }
}

void closeUdpSocket(UdpSocket socket) {
    if (socket == nullptr) return;
    closeNative(socket->native);
    delete socket;
}

bool sameAddress(const NetAddress& a, const NetAddress& b) {
    // Compares after plain, so a peer seen once as IPv4 and once in mapped form through an IPv6
    // socket still matches. Only family, port and address count; for IPv6 the flow label and scope
    // are ignored.
    const NetAddress x = plain(a);
    const NetAddress y = plain(b);
    const int family = asSockaddr(x)->sa_family;
    if (family != asSockaddr(y)->sa_family) return false;
    if (family == AF_INET) {
        sockaddr_in p, q;
        std::memcpy(&p, x.storage, sizeof p);
        std::memcpy(&q, y.storage, sizeof q);
        return p.sin_port == q.sin_port && p.sin_addr.s_addr == q.sin_addr.s_addr;
    }
    if (family == AF_INET6) {
        sockaddr_in6 p, q;
        std::memcpy(&p, x.storage, sizeof p);
        std::memcpy(&q, y.storage, sizeof q);
        return p.sin6_port == q.sin6_port &&
               std::memcmp(&p.sin6_addr, &q.sin6_addr, sizeof p.sin6_addr) == 0;
    }
    return false;
}

std::string addressText(const NetAddress& address) {
    // An IPv4 peer on port 5000 reads number:5000 and an IPv6 one [number]:5000. A mapped address
    // is shown in its IPv4 form, and any other family as ?.
    const NetAddress shown = plain(address);
    const int family = asSockaddr(shown)->sa_family;
    if (family != AF_INET && family != AF_INET6) return "?";
    sockaddr_in four{};
    sockaddr_in6 six{};
    // Stays ? if inet_ntop cannot convert the number.
    char number[INET6_ADDRSTRLEN] = "?";
    unsigned port;
    if (family == AF_INET) {
        std::memcpy(&four, shown.storage, sizeof four);
        inet_ntop(AF_INET, &four.sin_addr, number, sizeof number);
        port = ntohs(four.sin_port);
    } else {
        std::memcpy(&six, shown.storage, sizeof six);
        inet_ntop(AF_INET6, &six.sin6_addr, number, sizeof number);
        port = ntohs(six.sin6_port);
    }
    // An IPv6 number goes in brackets, so its colons are not taken for the port's.
    char text[INET6_ADDRSTRLEN + 16];
    std::snprintf(text, sizeof text, family == AF_INET6 ? "[%s]:%u" : "%s:%u", number, port);
    return text;
}

} // namespace platform
