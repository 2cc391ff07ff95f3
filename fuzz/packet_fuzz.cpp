// Decodes arbitrary bytes as a network datagram. What decodes must encode to the same bytes;
// then a host and a joiner take the datagram in and run a few frames on it. The copy is exactly
// as large as the input, so AddressSanitizer sees even a one-byte overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "netplay/packet.h"
#include "netplay/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto* bytes = new std::uint8_t[size];
    if (size > 0) std::memcpy(bytes, data, size);

    netplay::Message message;
    if (netplay::decodeMessage(bytes, size, message) == netplay::DecodeStatus::Ok) {
        std::uint8_t again[netplay::MAX_DATAGRAM_BYTES];
        const std::size_t againSize = netplay::encodeMessage(message, again, sizeof again);
        if (againSize != size || std::memcmp(again, bytes, size) != 0) std::abort();
    }

    // Both roles, in the handshake and playing: the joiner's game starts from a welcome first.
    static const unsigned char keys[256] = {};
    netplay::Outgoing outgoing;
    for (netplay::Role role : {netplay::Role::Host, netplay::Role::Join}) {
        auto session = std::make_unique<netplay::Session>();
        netplay::startSession(*session, role, 1);
        netplay::receivePacket(*session, bytes, size, 5);
        netplay::advanceFrame(*session, keys, 16, outgoing);
        netplay::Message start;
        start.kind = role == netplay::Role::Host ? netplay::MessageKind::Hello
                                                 : netplay::MessageKind::Welcome;
        std::uint8_t startBytes[netplay::MAX_DATAGRAM_BYTES];
        netplay::receivePacket(*session, startBytes,
                               netplay::encodeMessage(start, startBytes, sizeof startBytes), 20);
        for (int frame = 0; frame < 3; ++frame) {
            netplay::receivePacket(*session, bytes, size, 30 + 16 * frame);
            netplay::advanceFrame(*session, keys, 32 + 16 * frame, outgoing);
        }
    }
    delete[] bytes;
    return 0;
}
