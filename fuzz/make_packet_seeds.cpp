// Writes the datagram fuzzer's seed corpus: one datagram of each kind, made by the encoder, and
// a hello of other versions.  Usage: make_packet_seeds DIRECTORY
#include <cstdio>
#include <string>

#include "netplay/packet.h"

namespace {

// The name is joined to the directory with "/", and any existing file of that name is replaced.
// The result is false if the encoder returns 0 bytes, the file cannot be opened, fewer bytes are
// written or the close fails.
bool write(const std::string& directory, const char* name, const netplay::Message& message) {
    std::uint8_t bytes[netplay::MAX_DATAGRAM_BYTES];
    const std::size_t size = netplay::encodeMessage(message, bytes, sizeof bytes);
    const std::string path = directory + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || size == 0) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

// Returns 2 for a wrong argument count, 1 if any seed failed and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_packet_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    using netplay::MessageKind;
    // The results are combined with &=, so every seed is still attempted after a failure.
    bool ok = true;
    // One message is reused throughout. Fields set for an earlier kind stay set when the kind
    // changes, so each datagram is encoded from a message holding every earlier field.
    netplay::Message message;
    message.kind = MessageKind::Hello;
    ok &= write(directory, "hello.bin", message);
    message.kind = MessageKind::Welcome;
    message.seed = 1234567;
    ok &= write(directory, "welcome.bin", message);
    message.kind = MessageKind::Refusal;
    message.offered = {2, 9};
    ok &= write(directory, "refusal.bin", message);
    message.kind = MessageKind::Inputs;
    message.ack = 3;
    message.senderFrame = 5;
    message.startFrame = 1;
    message.inputCount = 12;
    // Each input is i * 5 kept to the key bits. For example, i = 3 gives 15 before the mask.
    for (std::uint8_t i = 0; i < message.inputCount; ++i)
        message.inputs[i].bits = static_cast<std::uint8_t>((i * 5) & netplay::INPUT_KEY_BITS);
    // A pause asked for, with an odd number of pauses seen.
    message.inputs[11].bits |= netplay::INPUT_PAUSE | netplay::INPUT_PAUSES_SEEN_ODD;
    message.resumedPauses = 1;
    ok &= write(directory, "inputs.bin", message);
    message.kind = MessageKind::Checksum;
    message.checkFrame = 60;
    message.checksum = 0x0123456789ABCDEFull;
    ok &= write(directory, "checksum.bin", message);
    message.kind = MessageKind::Ping;
    message.timestampMs = 1000;
    ok &= write(directory, "ping.bin", message);
    message.kind = MessageKind::Pong;
    message.heldMs = 7;
    ok &= write(directory, "pong.bin", message);
    message.kind = MessageKind::Goodbye;
    ok &= write(directory, "goodbye.bin", message);
    message.kind = MessageKind::Hello;
    // The last seed goes back to Hello, but now offers the current protocol version and 99.
    message.versions = {netplay::PROTOCOL_VERSION, 99};
    ok &= write(directory, "hello-other-rules.bin", message);
    if (!ok) std::fprintf(stderr, "make_packet_seeds: cannot write to %s\n", argv[1]);
    return ok ? 0 : 1;
}
