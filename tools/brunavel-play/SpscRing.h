// A single-writer single-reader ring between a real-time thread and another:
// interleaved audio frames from the audio callback to the recorder's writer
// thread, MIDI messages from the MIDI thread to the audio callback. Neither side
// waits or allocates: the writer drops what does not fit and counts it, the
// reader takes what has been committed. A frame is `channels` items; the
// capacity is fixed when the ring is made.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class SpscRing {
public:
    SpscRing(size_t channels, size_t capacityFrames)
        : channels_(channels), capacity_(capacityFrames), data_(channels * capacityFrames) {}

    size_t channels() const { return channels_; }

    // Audio thread: copies `frames` interleaved frames in, all or nothing.
    bool push(const T* interleaved, size_t frames) {
        const uint64_t head = head_.load(std::memory_order_relaxed);
        const uint64_t tail = tail_.load(std::memory_order_acquire);
        if (capacity_ - size_t(head - tail) < frames) {
            dropped_.fetch_add(frames, std::memory_order_relaxed);
            return false;
        }
        copyIn(size_t(head % capacity_), interleaved, frames);
        // The frames become visible to the reader only now.
        head_.store(head + frames, std::memory_order_release);
        return true;
    }

    // Writer thread: up to `maxFrames` frames out; returns how many.
    size_t pop(T* interleaved, size_t maxFrames) {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        const uint64_t head = head_.load(std::memory_order_acquire);
        const size_t frames = std::min(size_t(head - tail), maxFrames);
        const size_t at = size_t(tail % capacity_);
        const size_t first = std::min(frames, capacity_ - at);
        std::copy_n(&data_[at * channels_], first * channels_, interleaved);
        std::copy_n(data_.data(), (frames - first) * channels_, interleaved + first * channels_);
        tail_.store(tail + frames, std::memory_order_release);
        return frames;
    }

    uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

private:
    void copyIn(size_t at, const T* from, size_t frames) {
        const size_t first = std::min(frames, capacity_ - at);
        std::copy_n(from, first * channels_, &data_[at * channels_]);
        std::copy_n(from + first * channels_, (frames - first) * channels_, data_.data());
    }

    const size_t channels_;
    const size_t capacity_;
    std::vector<T> data_;
    // Frame counters that only grow; their difference is the fill.
    std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> tail_{0};
    std::atomic<uint64_t> dropped_{0};
};
