// Fixed-size blocks for NoteEvents and their sound vectors. Blocks come from slabs
// of many thousand; a released block goes onto a free list and is reused first.
// The recording keeps every note of the piece, so the pool grows while playing: a
// refill thread keeps one spare slab ready, which the audio thread adopts when its
// free list runs out, and then makes the next one. Only if that thread has not
// made it by the time another slab's worth of notes is used up does the audio
// thread allocate a slab itself, so that no note is lost.
// Slabs are returned only when the pool is destroyed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "composer/NoteEvent.h"

class NoteEventPool {
public:
    NoteEventPool(int soundParameterCount, int eventsPerSlab);
    ~NoteEventPool();
    NoteEventPool(const NoteEventPool&) = delete;
    NoteEventPool& operator=(const NoteEventPool&) = delete;

    // A zeroed, unlinked event whose `sound` points at its own soundParameterCount floats.
    NoteEvent* allocate();
    void release(NoteEvent* event);

    // Slabs in use, the spare not counted.
    size_t slabCount() const { return slabs; }
    // Slabs the audio thread had to allocate because no spare was ready.
    size_t slabsAllocatedInPlace() const { return inPlace; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        Slab* next;
        FreeBlock* blocks;  // all of the slab's blocks, threaded in address order
    };
    Slab* makeSlab() const;
    void adopt(Slab* slab);
    void refill();

    int eventsPerSlab;
    size_t blockSize;
    size_t slabHeader;
    Slab* slabList = nullptr;
    size_t slabs = 0;
    size_t inPlace = 0;
    FreeBlock* freeList = nullptr;

    std::atomic<Slab*> spare{nullptr};
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::thread refiller;  // last: started once everything it reads is set up
};
