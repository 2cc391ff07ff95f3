#include "audio/worker_thread.h"

namespace audio {

using namespace platform;

Event::Event(bool manualReset) : handle(createEvent(manualReset, false)) {}

Event::~Event() {
    if (handle != nullptr) closeHandle(handle);
}

WorkerThread::WorkerThread() : stopEvent(true) {}

WorkerThread::~WorkerThread() = default;

ThreadHandle WorkerThread::start(std::uint8_t suspended) {
    // Without a stop event the thread could never be asked to end: it is not started at all.
    if (thread != nullptr || stopEvent.handle == nullptr) return nullptr;
    thread = createThread(run, this, suspended != 0, &threadId);
    return thread;
}

std::uint32_t WorkerThread::run(void* parameter) {
    auto* worker = static_cast<WorkerThread*>(parameter);
    while (waitForSingleObject(worker->stopEvent.handle, 0) != WAIT_SIGNALLED) worker->step();
    return 0;
}

void WorkerThread::stop() {
    setEvent(stopEvent.handle);
    if (thread == nullptr) return;
    if (waitForSingleObject(thread, STOP_WAIT_MS) == WAIT_TIMED_OUT) terminateThread(thread, 0);
    closeHandle(thread);
    thread = nullptr;
}

} // namespace audio
