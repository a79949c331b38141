#include "plugin/EngineLock.h"

thread_local const EngineLock* EngineLock::sendingHere = nullptr;

EngineLock::EngineLock(size_t capacity, Send send) : ring(capacity), send(std::move(send)) {}

EngineLock::Guard::Guard(EngineLock& lock, bool sendsReports) : lock(lock), sendsReports(sendsReports) {
    lock.mutex.lock();
    ++lock.depth;
}

EngineLock::Guard::~Guard() {
    const bool outermost = --lock.depth == 0;
    lock.mutex.unlock();
    if (outermost && sendsReports) lock.sendQueued();
}

bool EngineLock::queue(int32_t index, float value) {
    if (sendingHere == this) return true;
    const size_t count = pending.load(std::memory_order_relaxed);
    if (count == ring.size()) return false;
    ring[(head + count) % ring.size()] = Report{index, value};
    pending.store(count + 1);
    return true;
}

size_t EngineLock::take(Report* batch) {
    std::lock_guard<std::recursive_mutex> held(mutex);
    const size_t count = std::min(pending.load(std::memory_order_relaxed), kBatch);
    for (size_t i = 0; i < count; ++i) batch[i] = ring[(head + i) % ring.size()];
    head = (head + count) % ring.size();
    pending.store(pending.load(std::memory_order_relaxed) - count);
    return count;
}

// One thread at a time sends, in queue order; a thread that finds another one
// sending leaves its reports to it instead of waiting. The check of `pending`
// after giving up the turn catches reports queued while the turn was taken.
void EngineLock::sendQueued() {
    while (pending.load() != 0) {
        if (sending.exchange(true)) return;
        Report batch[kBatch];
        while (const size_t count = take(batch)) {
            sendingHere = this;
            for (size_t i = 0; i < count; ++i) send(batch[i].index, batch[i].value);
            sendingHere = nullptr;
        }
        sending.store(false);
    }
}
