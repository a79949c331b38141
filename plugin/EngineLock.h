// The one lock that serialises the host's threads against block processing, and
// the queue of automation reports made while it is held: the host is called only
// after the outermost holder has let go, so a host that calls back into the
// plug-in from inside the report never finds the engine locked by itself.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class EngineLock {
public:
    using Send = std::function<void(int32_t index, float value)>;

    // capacity: reports that can wait at once; the storage is made here, once.
    EngineLock(size_t capacity, Send send);
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

    class [[nodiscard]] Guard {
    public:
        Guard(EngineLock& lock, bool sendsReports);
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

    private:
        EngineLock& lock;
        bool sendsReports;
    };

    // For host calls: the reports queued meanwhile go out once the outermost guard
    // of this thread is released.
    Guard hold() { return Guard(*this, true); }
    // For block processing: never calls the host.
    Guard holdQuietly() { return Guard(*this, false); }

    // Only while held. A report the host echoes back into the plug-in is applied
    // but not reported again. Answers false when the queue is full (the report is lost).
    bool queue(int32_t index, float value);

private:
    struct Report {
        int32_t index;
        float value;
    };
    static constexpr size_t kBatch = 64;

    void sendQueued();
    size_t take(Report* batch);

    std::recursive_mutex mutex;
    int depth = 0;  // recursion of the holding thread
    std::vector<Report> ring;
    size_t head = 0;
    std::atomic<size_t> pending{0};
    std::atomic<bool> sending{false};
    Send send;
    static thread_local const EngineLock* sendingHere;
};
