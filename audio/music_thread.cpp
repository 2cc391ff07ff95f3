#include "audio/music_thread.h"

namespace audio {

using namespace platform;

MusicThread::MusicThread(music::Module& module, WindowHandle window, std::uint8_t stereo)
    : song(module, stereo), window(window) {}

MusicThread::~MusicThread() {
    stop();
}

int MusicThread::start() {
    int prepared = song.start();
    if (prepared != 0) return prepared;
    if (startStep != 0 && !song.getPlayer().startAtStep(startStep)) return 1;
    ticksPlayed = 0;
    if (!output.start(window, song.isStereo())) {
        song.getMixer().release();
        return 2;
    }
    song.getMixer().setStream(&output);

    timerEvent = createEvent(false, false);
    if (timerEvent == nullptr) return 3;
    timerId = timeSetEvent(TIMER_PERIOD_MS, timerEvent);
    if (timerId == 0) return 3;

    // The stop request also ends a wait for room in the ring, so the thread always ends soon.
    output.setCancelEvent(stopEvent.handle);
    // A song whose thread never started would be silent while it claims to play.
    if (WorkerThread::start(0) == nullptr) return 3;
    setThreadPriorityTimeCritical(thread);
    return 0;
}

bool MusicThread::step() {
    // A tick of the timer or 10 ms, whichever comes first: the ring's wait sets the real pace.
    waitForSingleObject(timerEvent, TIMER_PERIOD_MS);
    if (music::Module* next = offeredSong.exchange(nullptr)) {
        replacedSong.store(&song.getModule());
        song.changeSong(*next);
    }
    if (tickLimit != 0 && ticksPlayed >= tickLimit)
        song.silentTick();
    else
        song.tick();
    ++ticksPlayed;
    if (tickListener != nullptr) tickListener->afterTick(song, ticksPlayed);
    return true;
}

int MusicThread::stop() {
    WorkerThread::stop();
    if (timerId != 0) {
        timeKillEvent(timerId);
        timerId = 0;
    }
    if (timerEvent != nullptr) {
        closeHandle(timerEvent);
        timerEvent = nullptr;
    }
    output.release();
    song.getMixer().release();
    return 0;
}

} // namespace audio
