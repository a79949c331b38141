/*
 * Hands out fixed-size blocks by popping a free list and takes them back by pushing onto it. When
 * the list is empty, allocate swaps out the spare slab, and the null it leaves tells the refill
 * thread to build another. Only the spare is exchanged between the threads; the free list has no
 * lock, so allocate and release must not run concurrently.
 */
#include "composer/NoteEventPool.h"

#include <chrono>
#include <cstring>
#include <new>

namespace {

constexpr size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// How often the refill thread looks for a taken spare. A slab lasts thousands of
// notes, many seconds even at the densest settings.
constexpr auto kRefillPeriod = std::chrono::milliseconds(10);

}  // namespace

NoteEventPool::NoteEventPool(int soundParameterCount, int eventsPerSlab)
    : eventsPerSlab(eventsPerSlab),
      blockSize(roundUp(sizeof(NoteEvent) + sizeof(float) * soundParameterCount, alignof(NoteEvent))),
      slabHeader(roundUp(sizeof(Slab), alignof(std::max_align_t))) {
    adopt(makeSlab());
    spare.store(makeSlab(), std::memory_order_release);
    refiller = std::thread([this] { refill(); });
}

NoteEventPool::~NoteEventPool() {
    {
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    stopSignal.notify_one();
    // Joined before the spare is taken, so no new slab can appear afterwards.
    refiller.join();
    if (Slab* left = spare.load(std::memory_order_acquire)) ::operator delete(left);
    while (slabList != nullptr) {
        Slab* next = slabList->next;
        ::operator delete(slabList);
        slabList = next;
    }
}

void NoteEventPool::refill() {
    std::unique_lock<std::mutex> lock(stopMutex);
    while (!stopSignal.wait_for(lock, kRefillPeriod, [this] { return stopping; })) {
        // A plain store is enough: once running, this thread alone fills the spare, and allocate
        // only empties it.
        if (spare.load(std::memory_order_acquire) == nullptr) spare.store(makeSlab(), std::memory_order_release);
    }
}

NoteEventPool::Slab* NoteEventPool::makeSlab() const {
    auto* raw = static_cast<unsigned char*>(::operator new(slabHeader + blockSize * eventsPerSlab));
    auto* slab = reinterpret_cast<Slab*>(raw);
    slab->next = nullptr;
    slab->blocks = nullptr;
    unsigned char* blocks = raw + slabHeader;
    // Built from the last block down, so the lowest address ends up at the head.
    for (int k = eventsPerSlab - 1; k >= 0; --k) {
        auto* block = reinterpret_cast<FreeBlock*>(blocks + blockSize * k);
        block->next = slab->blocks;
        slab->blocks = block;
    }
    return slab;
}

// Only while the free list is empty: the slab's blocks become the free list.
void NoteEventPool::adopt(Slab* slab) {
    slab->next = slabList;
    slabList = slab;
    ++slabs;
    freeList = slab->blocks;
}

NoteEvent* NoteEventPool::allocate() {
    if (freeList == nullptr) {
        Slab* ready = spare.exchange(nullptr, std::memory_order_acq_rel);
        if (ready == nullptr) {
            ready = makeSlab();
            ++inPlace;
        }
        adopt(ready);
    }
    void* block = freeList;
    freeList = freeList->next;
    // Clears the old note, its sound values and the free-list link of a reused block.
    std::memset(block, 0, blockSize);
    auto* event = new (block) NoteEvent{};
    event->sound = reinterpret_cast<float*>(static_cast<unsigned char*>(block) + sizeof(NoteEvent));
    return event;
}

void NoteEventPool::release(NoteEvent* event) {
    auto* block = reinterpret_cast<FreeBlock*>(event);
    // Overwrites the start of the event, so its fields must not be read after this.
    block->next = freeList;
    freeList = block;
}
