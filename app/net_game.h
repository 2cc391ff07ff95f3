// A network game in the window: the socket, the other player's address, and the session of
// netplay/ stepped by the frame ticks. What it tells the player goes to the terminal and, for
// the news that ends or changes the game, into a message box after the frame.
#pragma once

#include "app/song_file.h"
#include "netplay/session.h"
#include "platform/net.h"

#include <cstdint>
#include <string>

namespace app {

struct FrameRun;

// The texts of the network game's boxes, captioned NETWORK_CAPTION.
constexpr const char* NETWORK_CAPTION = "NETWORK";
constexpr const char* PEER_LEFT_TEXT = "The other player has left the game.";

// How long a host waits for the other player, and a joiner for the host's answer.
constexpr std::uint64_t HOST_WAIT_MS = 10 * 60 * 1000;
constexpr std::uint64_t JOIN_WAIT_MS = 15 * 1000;
// How often the terminal is told the round-trip time while the game goes on.
constexpr std::uint64_t ROUND_TRIP_REPORT_MS = 10 * 1000;

struct NetGame {
    netplay::Session session;
    platform::UdpSocket socket = nullptr;
    platform::NetAddress peer;
    bool peerKnown = false; // a joiner knows the host from the start; a host learns the joiner
    bool refusing = false;  // the host answers a machine of other versions, then waits on
    std::string joinName;   // what the joiner was told to join, for messages
    std::uint64_t startedMs = 0;
    bool playing = false;      // the handshake is done: frame 0 is shared
    bool over = false;         // ended by a desync: the game goes on here alone
    bool paused = false;       // the session stood paused at the last tick
    bool quitWhenTold = false; // after the box, the program ends (refused, no answer)
    std::string pendingBox;    // news to show in a box once the frame is done
    std::uint64_t nextRoundTripReportMs = 0;
    game::Game lastConfirmed; // the game after the last confirmed frame, for the recording's end
};

// Opens the socket and starts the session: a host listens on its port and says on the terminal
// what the other player should run; a joiner finds the host. False with `why` set (one line)
// when the network cannot be used.
bool startNetGame(NetGame& net, const ProgramOptions& options, std::string& why);

// One frame tick of a network game: datagrams in, one frame (or none) of the session, datagrams
// out, confirmed frames into the recording. Draws nothing; the picture to show is left in the
// run. A run whose network game has ended (a desync) steps on alone.
void stepNetFrame(FrameRun& run, NetGame& net);

// P on this machine: asks the session to pause both machines, or to let both go on.
void pauseNetGame(NetGame& net);

// Shows what the last tick had to tell in a box, once the frame is done. The frames go on behind
// the box, so this runs once at a time.
void tellNetNews(NetGame& net);

// Says goodbye to the other machine and closes the socket.
void endNetGame(NetGame& net);

} // namespace app
