// Fixed-size blocks for NoteEvents and their sound vectors. Blocks come from slabs
// of many thousand; a released block goes onto a free list and is reused first, so
// composing on the audio thread touches the general heap once per slab at most.
// Slabs are returned only when the pool is destroyed.
#pragma once

#include <cstddef>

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

    size_t slabCount() const { return slabs; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        Slab* next;
    };
    void addSlab();

    int eventsPerSlab;
    size_t blockSize;
    size_t slabHeader;
    Slab* slabList = nullptr;
    size_t slabs = 0;
    FreeBlock* freeList = nullptr;
};
