// The datagram format: every kind survives the trip, the layout is the documented one, and the
// decoder turns away whatever is not a whole, sensible message.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "netplay/packet.h"

using namespace netplay;

namespace {

// Encodes into a buffer of the largest datagram size and keeps only the bytes written, so a
// message the encoder turns down comes back empty because the encoder then returns 0.
std::vector<std::uint8_t> encode(const Message& message) {
    std::uint8_t buffer[MAX_DATAGRAM_BYTES];
    const std::size_t size = encodeMessage(message, buffer, sizeof buffer);
    return {buffer, buffer + size};
}

// Gives each field of an Inputs message its own byte pattern so the layout test can find every
// field in order. Input i takes i * 7 kept to the key bits, so with a count of 2 the inputs are 0
// and 7, the last two bytes the layout test expects.
Message inputsMessage(std::uint32_t start, std::uint8_t count) {
    Message message;
    message.kind = MessageKind::Inputs;
    message.ack = 0x01020304;
    message.senderFrame = 0xA0B0C0D0;
    message.resumedPauses = 0x0A0B0C0D;
    message.startFrame = start;
    message.inputCount = count;
    for (std::uint8_t i = 0; i < count; ++i) {
        message.inputs[i].bits = static_cast<std::uint8_t>((i * 7) & INPUT_KEY_BITS);
        // Every seventh asks for a pause, with the parity of the pauses seen now and then.
        if (i % 7 == 6) message.inputs[i].bits |= INPUT_PAUSE | (i % 2 ? INPUT_PAUSES_SEEN_ODD : 0);
    }
    return message;
}

// One message of each kind with every field away from its default.
std::vector<Message> everyKind() {
    // One Message is reused and changed kind by kind, so later kinds still carry the seed and
    // offered versions set before them. The round trip compares only the fields of each kind, so
    // those leftovers must not matter.
    std::vector<Message> messages;
    Message message;
    message.kind = MessageKind::Hello;
    messages.push_back(message);
    message.kind = MessageKind::Welcome;
    message.seed = 0xDEADBEEF;
    messages.push_back(message);
    message.kind = MessageKind::Refusal;
    message.offered = {7, 0x12345678};
    messages.push_back(message);
    messages.push_back(inputsMessage(1, 0));
    messages.push_back(inputsMessage(100, 1));
    // A start near the top of the 32-bit frame range with one input short of the limit, which must
    // still encode and decode unchanged.
    messages.push_back(inputsMessage(0xFFFFFFC0, MAX_INPUTS_PER_MESSAGE - 1));
    message.kind = MessageKind::Checksum;
    message.checkFrame = 600;
    message.checksum = 0x0123456789ABCDEFull;
    messages.push_back(message);
    message.kind = MessageKind::Ping;
    message.timestampMs = 0xFFFFFFFE;
    messages.push_back(message);
    message.kind = MessageKind::Pong;
    message.timestampMs = 12345;
    message.heldMs = 16;
    messages.push_back(message);
    message.kind = MessageKind::Goodbye;
    messages.push_back(message);
    return messages;
}

// Versions are compared for every kind. Kind and input count are asserted rather than expected, so
// a mismatch stops before fields of the wrong kind, or inputs past the shorter count, are
// compared.
void expectSameFields(const Message& a, const Message& b) {
    EXPECT_EQ(a.versions, b.versions);
    ASSERT_EQ(a.kind, b.kind);
    switch (a.kind) {
    case MessageKind::Hello:
    case MessageKind::Goodbye:
        break;
    case MessageKind::Welcome:
        EXPECT_EQ(a.seed, b.seed);
        break;
    case MessageKind::Refusal:
        EXPECT_EQ(a.offered, b.offered);
        break;
    case MessageKind::Inputs:
        EXPECT_EQ(a.ack, b.ack);
        EXPECT_EQ(a.senderFrame, b.senderFrame);
        EXPECT_EQ(a.resumedPauses, b.resumedPauses);
        EXPECT_EQ(a.startFrame, b.startFrame);
        ASSERT_EQ(a.inputCount, b.inputCount);
        for (int i = 0; i < a.inputCount; ++i) EXPECT_EQ(a.inputs[i], b.inputs[i]) << i;
        break;
    case MessageKind::Checksum:
        EXPECT_EQ(a.checkFrame, b.checkFrame);
        EXPECT_EQ(a.checksum, b.checksum);
        break;
    case MessageKind::Ping:
        EXPECT_EQ(a.timestampMs, b.timestampMs);
        break;
    case MessageKind::Pong:
        EXPECT_EQ(a.timestampMs, b.timestampMs);
        EXPECT_EQ(a.heldMs, b.heldMs);
        break;
    }
}

TEST(NetplayPacket, EveryKindSurvivesEncodingAndDecoding) {
    for (const Message& sent : everyKind()) {
        SCOPED_TRACE(static_cast<int>(sent.kind));
        const std::vector<std::uint8_t> bytes = encode(sent);
        ASSERT_FALSE(bytes.empty());
        ASSERT_LE(bytes.size(), MAX_DATAGRAM_BYTES);
        Message received;
        ASSERT_EQ(decodeMessage(bytes.data(), bytes.size(), received), DecodeStatus::Ok);
        expectSameFields(sent, received);
    }
}

TEST(NetplayPacket, TheLayoutIsLittleEndianWithNoPadding) {
    Message welcome;
    welcome.kind = MessageKind::Welcome;
    welcome.versions = {0x0102, 0x03040506};
    welcome.seed = 0xA1B2C3D4;
    // The four magic bytes, then the protocol version in 2 bytes (0x0102 as 02 01), the rules
    // version in 4 (0x03040506 as 06 05 04 03), the kind byte 2, and the seed low byte first.
    const std::vector<std::uint8_t> expected = {'Z',  'Q',  'N', 'P',  0x02, 0x01, 0x06, 0x05,
                                                0x04, 0x03, 2,   0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(encode(welcome), expected);

    const std::vector<std::uint8_t> inputs = encode(inputsMessage(0x11223344, 2));
    // After the header come kind 4, then ack, sender frame, resumed pauses and start frame, each
    // low byte first, then the count 2 and one byte per input.
    const std::vector<std::uint8_t> inputsBody = {4,    0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0,
                                                  0xB0, 0xA0, 0x0D, 0x0C, 0x0B, 0x0A, 0x44,
                                                  0x33, 0x22, 0x11, 2,    0,    7};
    // Only the body is compared, since the first 10 bytes are the same header as in the welcome
    // above.
    ASSERT_EQ(inputs.size(), 10 + inputsBody.size());
    EXPECT_EQ(std::vector<std::uint8_t>(inputs.begin() + 10, inputs.end()), inputsBody);
}

// Each of these must make the encoder return 0: a count one over the limit, a pauses-seen bit with
// no pause asked for, inputs starting at frame 0, and a kind value of 9 that the test treats as
// unknown.
TEST(NetplayPacket, TheEncoderRefusesWhatCannotBeSent) {
    std::uint8_t buffer[MAX_DATAGRAM_BYTES];
    Message tooMany = inputsMessage(1, 0);
    tooMany.inputCount = MAX_INPUTS_PER_MESSAGE + 1;
    Message strayBits = inputsMessage(1, 3);
    strayBits.inputs[2].bits = INPUT_PAUSES_SEEN_ODD;
    Message frameZero = inputsMessage(0, 1);
    Message unknownKind;
    unknownKind.kind = static_cast<MessageKind>(9);
    for (const Message* message : {&tooMany, &strayBits, &frameZero, &unknownKind})
        EXPECT_EQ(encodeMessage(*message, buffer, sizeof buffer), 0u);
    // Too small a buffer: nothing is written past its end.
    const std::vector<std::uint8_t> whole = encode(inputsMessage(5, 10));
    // One byte short of the whole encoding and filled with 0xEE, so writing the full message would
    // have to reach the guard byte.
    std::vector<std::uint8_t> small(whole.size() - 1, 0xEE);
    small.push_back(0x5A); // a guard byte just past the buffer handed over
    EXPECT_EQ(encodeMessage(inputsMessage(5, 10), small.data(), whole.size() - 1), 0u);
    EXPECT_EQ(small.back(), 0x5A);
}

// Copies the datagram with one byte replaced, for building the malformed cases.
std::vector<std::uint8_t> withByte(std::vector<std::uint8_t> bytes, std::size_t at,
                                   std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// Copies the datagram with four bytes at the offset replaced by the value, low byte first, in the
// encoder's byte order.
std::vector<std::uint8_t> with4(std::vector<std::uint8_t> bytes, std::size_t at,
                                std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

// The hello is the header alone, so a trailing byte is its only defect here. The inputs message
// carries three inputs, so a count of 4 asks for a byte that is not sent and a count of 2 leaves
// one over. A start of 0xFFFFFFFE makes the three frames run past 0xFFFFFFFF.
TEST(NetplayPacket, MalformedDatagramsAreRejected) {
    const std::vector<std::uint8_t> hello = encode(everyKind()[0]);
    const std::vector<std::uint8_t> inputs = encode(inputsMessage(9, 3));
    std::vector<std::uint8_t> trailing = hello;
    trailing.push_back(0);
    std::vector<std::uint8_t> inputsTrailing = inputs;
    inputsTrailing.push_back(1);
    // Offsets in an inputs message: the kind at 10, the start frame at 23, the count at 27 and
    // the inputs from 28.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte", {'Z'}},
        {"another magic", withByte(hello, 3, 'Q')},
        {"kind zero", withByte(hello, 10, 0)},
        {"kind past the last", withByte(hello, 10, 9)},
        {"a byte after a hello", trailing},
        {"a byte after the inputs", inputsTrailing},
        {"more inputs than allowed", withByte(inputs, 27, MAX_INPUTS_PER_MESSAGE + 1)},
        {"a count larger than the inputs sent", withByte(inputs, 27, 4)},
        {"a count smaller than the inputs sent", withByte(inputs, 27, 2)},
        {"pauses seen without a pause asked for", withByte(inputs, 29, INPUT_PAUSES_SEEN_ODD)},
        {"inputs for frame 0", with4(inputs, 23, 0)},
        {"inputs past the last frame number", with4(inputs, 23, 0xFFFFFFFE)},
    };
    for (const auto& c : cases) {
        Message message;
        EXPECT_EQ(decodeMessage(c.bytes.data(), c.bytes.size(), message), DecodeStatus::Malformed)
            << c.name;
    }
}

// Every prefix of every kind, from empty to one byte short, must be reported Malformed.
TEST(NetplayPacket, EveryMessageCutShortIsRejectedWithoutReadingPastItsEnd) {
    for (const Message& sent : everyKind()) {
        const std::vector<std::uint8_t> bytes = encode(sent);
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            // A copy exactly as long as the cut, so that AddressSanitizer sees any overrun.
            std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
            cut.shrink_to_fit();
            Message message;
            EXPECT_EQ(decodeMessage(cut.data(), cut.size(), message), DecodeStatus::Malformed)
                << "kind " << static_cast<int>(sent.kind) << " cut to " << size;
        }
    }
}

// For a sender on another protocol or rules version, the decoder still reports their versions and
// the kind. It reads the fields through only for a refusal, which must name the versions it was
// offered.
TEST(NetplayPacket, OtherVersionsAreToldApartAndOnlyARefusalIsReadThrough) {
    const Versions other[] = {{PROTOCOL_VERSION + 1, game::RULES_VERSION},
                              {PROTOCOL_VERSION, game::RULES_VERSION + 1}};
    for (const Versions& versions : other) {
        for (Message sent : everyKind()) {
            sent.versions = versions;
            const std::vector<std::uint8_t> bytes = encode(sent);
            Message received;
            const DecodeStatus status = decodeMessage(bytes.data(), bytes.size(), received);
            EXPECT_EQ(received.versions, versions);
            EXPECT_EQ(received.kind, sent.kind);
            if (sent.kind == MessageKind::Refusal) {
                EXPECT_EQ(status, DecodeStatus::Ok);
                EXPECT_EQ(received.offered, sent.offered);
            } else {
                EXPECT_EQ(status, DecodeStatus::OtherVersions) << static_cast<int>(sent.kind);
            }
        }
    }
}

} // namespace
