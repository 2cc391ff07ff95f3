// The datagrams two sessions exchange. Each datagram is one message: a header (the magic
// "ZQNP", the protocol version, the rules version) and a kind, then the kind's fields, all
// little-endian with no padding. The header and the refusal keep this layout in every version,
// so that machines of different versions can always tell each other why they cannot play.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "netplay/input.h"

namespace netplay {

// 2: inputs may ask for a pause, and an inputs message says which pauses its sender has ended.
constexpr std::uint16_t PROTOCOL_VERSION = 2;
// The most inputs one message carries: far more than two sessions within the prediction limit
// ever leave unacknowledged.
constexpr std::size_t MAX_INPUTS_PER_MESSAGE = 64;
// Room for the largest message, well under any path's datagram size.
constexpr std::size_t MAX_DATAGRAM_BYTES = 128;

struct Versions {
    std::uint16_t protocol = PROTOCOL_VERSION;
    std::uint32_t rules = game::RULES_VERSION;

    bool operator==(const Versions&) const = default;
};

enum class MessageKind : std::uint8_t {
    Hello = 1,    // the joiner asks to play
    Welcome = 2,  // the host accepts, with the seed
    Refusal = 3,  // the versions differ: the sender's are in the header, the offered ones here
    Inputs = 4,   // unacknowledged inputs, the acknowledgement and the sender's frame
    Checksum = 5, // the game's checksum after a confirmed frame
    Ping = 6,     // a timestamp to echo; also keeps the connection alive
    Pong = 7,     // the echoed timestamp and how long it was held before the echo
    Goodbye = 8,  // the sender leaves now
};

// One message of any kind; only the fields of its kind are written and read.
struct Message {
    Versions versions;
    MessageKind kind = MessageKind::Hello;
    // Welcome.
    std::uint32_t seed = 0;
    // Refusal: the versions the refused hello carried.
    Versions offered;
    // Inputs: the last of the receiver's frames the sender has received with no gap before it,
    // the sender's current frame, how many pauses either player has ended as far as the sender
    // knows, and inputs for frames startFrame onwards (frames count from 1).
    std::uint32_t ack = 0;
    std::uint32_t senderFrame = 0;
    std::uint32_t resumedPauses = 0;
    std::uint32_t startFrame = 1;
    std::uint8_t inputCount = 0;
    Input inputs[MAX_INPUTS_PER_MESSAGE] = {};
    // Checksum.
    std::uint32_t checkFrame = 0;
    std::uint64_t checksum = 0;
    // Ping: the sender's clock; Pong: the ping's timestamp and the time it waited for the echo.
    std::uint32_t timestampMs = 0;
    std::uint32_t heldMs = 0;
};

// Writes the message into the buffer; returns its size, or 0 when the message cannot be sent as
// it is (an unknown kind, too many inputs, input bits that mean nothing, or too small a buffer).
std::size_t encodeMessage(const Message& message, std::uint8_t* buffer, std::size_t capacity);

enum class DecodeStatus : std::uint8_t {
    Ok,
    // Well-formed so far, but of other versions: `versions` and `kind` are read, and for a hello
    // nothing else is needed to refuse it. A refusal is Ok whatever its header says.
    OtherVersions,
    // Not one of ours, cut short, with trailing bytes or with a field out of range.
    Malformed,
};

// Reads one datagram. Reads nothing past `size` bytes; on Malformed the message is unspecified.
DecodeStatus decodeMessage(const std::uint8_t* bytes, std::size_t size, Message& message);

} // namespace netplay
