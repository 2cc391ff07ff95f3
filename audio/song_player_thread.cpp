// The song player's thread side: the start with the sound device, the 10 ms timer and the
// music thread, the thread's step, and the orderly stop.
#include "music/song_player.h"

using namespace platform;

int SongPlayer::start() {
    int prepared = prepareReplay(true);
    if (prepared != 0) return prepared;

    timerEvent = createEvent(false, false);
    if (timerEvent == nullptr) return 3;
    timerId = timeSetEvent(TIMER_PERIOD_MS, timerEvent);
    if (timerId == 0) return 3;

    // The stop request also ends a wait for room in the ring, so the thread always ends soon.
    mixer->setCancelEvent(stopEvent.handle);
    WorkerThread::start(0);
    setThreadPriorityTimeCritical(thread);
    return 0;
}

bool SongPlayer::step() {
    // A tick of the timer or 10 ms, whichever comes first: the ring's wait sets the real pace.
    waitForSingleObject(timerEvent, TIMER_PERIOD_MS);
    tick();
    return mixer->mixTick();
}

int SongPlayer::stop() {
    WorkerThread::stop();
    if (timerId != 0) {
        timeKillEvent(timerId);
        timerId = 0;
    }
    if (timerEvent != nullptr) {
        closeHandle(timerEvent);
        timerEvent = nullptr;
    }
    if (mixer != nullptr) mixer->release();
    return 0;
}
