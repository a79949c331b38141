#include "composer/NoteEventPool.h"

#include <cstring>
#include <new>

namespace {

constexpr size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

NoteEventPool::NoteEventPool(int soundParameterCount, int eventsPerSlab)
    : eventsPerSlab(eventsPerSlab),
      blockSize(roundUp(sizeof(NoteEvent) + sizeof(float) * soundParameterCount, alignof(NoteEvent))),
      slabHeader(roundUp(sizeof(Slab), alignof(std::max_align_t))) {
    addSlab();
}

NoteEventPool::~NoteEventPool() {
    while (slabList != nullptr) {
        Slab* next = slabList->next;
        ::operator delete(slabList);
        slabList = next;
    }
}

void NoteEventPool::addSlab() {
    auto* raw = static_cast<unsigned char*>(::operator new(slabHeader + blockSize * eventsPerSlab));
    auto* slab = reinterpret_cast<Slab*>(raw);
    slab->next = slabList;
    slabList = slab;
    ++slabs;
    // Thread the new blocks onto the free list in address order.
    unsigned char* blocks = raw + slabHeader;
    for (int k = eventsPerSlab - 1; k >= 0; --k) {
        auto* block = reinterpret_cast<FreeBlock*>(blocks + blockSize * k);
        block->next = freeList;
        freeList = block;
    }
}

NoteEvent* NoteEventPool::allocate() {
    if (freeList == nullptr) addSlab();
    void* block = freeList;
    freeList = freeList->next;
    std::memset(block, 0, blockSize);
    auto* event = new (block) NoteEvent{};
    event->sound = reinterpret_cast<float*>(static_cast<unsigned char*>(block) + sizeof(NoteEvent));
    return event;
}

void NoteEventPool::release(NoteEvent* event) {
    auto* block = reinterpret_cast<FreeBlock*>(event);
    block->next = freeList;
    freeList = block;
}
