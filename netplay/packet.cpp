/*
 * Encodes and decodes the netplay datagrams: a fixed 11-byte header of magic, protocol version,
 * rules version and kind, then the fields of that kind. Writer and Reader keep a failure flag that
 * stays set once raised, so every field is written or read without a check in between and the
 * outcome is tested once at the end. Encoding refuses inputs messages with a zero start frame, too
 * many inputs or bits that mean nothing, as decoding does.
 */
#include "netplay/packet.h"

namespace netplay {

namespace {

constexpr std::uint8_t MAGIC[4] = {'Z', 'Q', 'N', 'P'};

// Appends little-endian values; once anything fails to fit, every later write fails too.
struct Writer {
    std::uint8_t* bytes;
    std::size_t capacity;
    std::size_t size = 0;
    bool fits = true;

    void put(std::uint64_t value, std::size_t width) {
        // Comparing the room left rather than size + width keeps the arithmetic from overflowing,
        // since size never passes capacity: with capacity 10 and size 9, a 2-byte write fails.
        if (!fits || capacity - size < width) {
            fits = false;
            return;
        }
        // Lowest byte first: the u16 0x1234 is written as 0x34, then 0x12.
        for (std::size_t i = 0; i < width; ++i)
            bytes[size++] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void u8(std::uint8_t value) { put(value, 1); }
    void u16(std::uint16_t value) { put(value, 2); }
    void u32(std::uint32_t value) { put(value, 4); }
    void u64(std::uint64_t value) { put(value, 8); }
};

// Reads little-endian values; a read past the end reads nothing and marks the message short.
struct Reader {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t at = 0;
    bool ok = true;

    std::uint64_t get(std::size_t width) {
        // A read that fails returns 0 and leaves at where it was, so later reads fail too.
        if (!ok || size - at < width) {
            ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[at++]} << (8 * i);
        return value;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
    std::uint64_t u64() { return get(8); }
    // Complete means no read failed and no byte is left over.
    bool finished() const { return ok && at == size; }
};

// The kinds run without a gap from Hello (1) to Goodbye (8); 0 and 9 or more are unknown.
bool knownKind(std::uint8_t kind) {
    return kind >= static_cast<std::uint8_t>(MessageKind::Hello) &&
           kind <= static_cast<std::uint8_t>(MessageKind::Goodbye);
}

} // namespace

std::size_t encodeMessage(const Message& message, std::uint8_t* buffer, std::size_t capacity) {
    // Checked before anything is written, so an unknown kind leaves the buffer untouched.
    if (!knownKind(static_cast<std::uint8_t>(message.kind))) return 0;
    Writer out{buffer, capacity};
    for (std::uint8_t byte : MAGIC) out.u8(byte);
    out.u16(message.versions.protocol);
    out.u32(message.versions.rules);
    out.u8(static_cast<std::uint8_t>(message.kind));
    switch (message.kind) {
    case MessageKind::Hello:
    case MessageKind::Goodbye:
        break;
    case MessageKind::Welcome:
        out.u32(message.seed);
        break;
    case MessageKind::Refusal:
        out.u16(message.offered.protocol);
        out.u32(message.offered.rules);
        break;
    case MessageKind::Inputs:
        // Returning 0 here may leave the header in the buffer, but a size of 0 means nothing is to
        // be sent.
        if (message.inputCount > MAX_INPUTS_PER_MESSAGE || message.startFrame == 0) return 0;
        out.u32(message.ack);
        out.u32(message.senderFrame);
        out.u32(message.resumedPauses);
        out.u32(message.startFrame);
        out.u8(message.inputCount);
        for (std::size_t i = 0; i < message.inputCount; ++i) {
            if (!validInputBits(message.inputs[i].bits)) return 0;
            out.u8(message.inputs[i].bits);
        }
        break;
    case MessageKind::Checksum:
        out.u32(message.checkFrame);
        out.u64(message.checksum);
        break;
    case MessageKind::Ping:
        out.u32(message.timestampMs);
        break;
    case MessageKind::Pong:
        out.u32(message.timestampMs);
        out.u32(message.heldMs);
        break;
    }
    // One test covers every field, because a write that did not fit has made all later writes
    // fail.
    return out.fits ? out.size : 0;
}

DecodeStatus decodeMessage(const std::uint8_t* bytes, std::size_t size, Message& message) {
    Reader in{bytes, size};
    for (std::uint8_t byte : MAGIC)
        if (in.u8() != byte || !in.ok) return DecodeStatus::Malformed;
    message.versions.protocol = in.u16();
    message.versions.rules = in.u32();
    const std::uint8_t kind = in.u8();
    // With a short header, ok is false even though kind reads 0.
    if (!in.ok || !knownKind(kind)) return DecodeStatus::Malformed;
    message.kind = static_cast<MessageKind>(kind);
    // Other versions may lay out their messages differently: only a refusal, whose layout never
    // changes, is read on; a hello needs nothing more to be refused.
    const bool ours = message.versions == Versions{};
    if (!ours && message.kind != MessageKind::Refusal) {
        // A hello of other versions with bytes after its kind is Malformed, not OtherVersions.
        if (message.kind == MessageKind::Hello && !in.finished()) return DecodeStatus::Malformed;
        return DecodeStatus::OtherVersions;
    }
    switch (message.kind) {
    case MessageKind::Hello:
    case MessageKind::Goodbye:
        break;
    case MessageKind::Welcome:
        message.seed = in.u32();
        break;
    case MessageKind::Refusal:
        message.offered.protocol = in.u16();
        message.offered.rules = in.u32();
        break;
    case MessageKind::Inputs:
        message.ack = in.u32();
        message.senderFrame = in.u32();
        message.resumedPauses = in.u32();
        message.startFrame = in.u32();
        message.inputCount = in.u8();
        // The count is checked before the loop, so the loop never indexes inputs past
        // MAX_INPUTS_PER_MESSAGE.
        if (!in.ok || message.startFrame == 0 || message.inputCount > MAX_INPUTS_PER_MESSAGE)
            return DecodeStatus::Malformed;
        // The last frame named must be a frame number too.
        if (message.inputCount > 0 && message.startFrame > UINT32_MAX - message.inputCount)
            return DecodeStatus::Malformed;
        for (std::size_t i = 0; i < message.inputCount; ++i) {
            message.inputs[i].bits = in.u8();
            // One input with meaningless bits makes the whole datagram Malformed.
            if (!validInputBits(message.inputs[i].bits)) return DecodeStatus::Malformed;
        }
        break;
    case MessageKind::Checksum:
        message.checkFrame = in.u32();
        message.checksum = in.u64();
        break;
    case MessageKind::Ping:
        message.timestampMs = in.u32();
        break;
    case MessageKind::Pong:
        message.timestampMs = in.u32();
        message.heldMs = in.u32();
        break;
    }
    // This rejects both a kind's fields cut short and trailing bytes: a Ping is exactly 15 bytes,
    // and one of 16 is Malformed.
    return in.finished() ? DecodeStatus::Ok : DecodeStatus::Malformed;
}

} // namespace netplay
