#include "composer/RandomSource.h"

#include <atomic>
#include <ctime>

namespace {

std::atomic<uint32_t> instancesMade{0};

// Spreads nearby inputs (consecutive seconds, consecutive instances) over the state space.
uint32_t mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return static_cast<uint32_t>(x);
}

}  // namespace

RandomSource::RandomSource() : instanceNumber(instancesMade.fetch_add(1, std::memory_order_relaxed)) {
    seedFromClock();
    discard(20);
}

void RandomSource::reseed() {
    // A render asked for a reproducible stream: the transport's first start must not undo that.
    if (fixedSeed)
        setSeed(*fixedSeed);
    else
        seedFromClock();
}

void RandomSource::setSeed(uint32_t seed) {
    fixedSeed = seed;
    state = seed;
    discard(20);
}

void RandomSource::seedFromClock() {
    const auto now = static_cast<uint64_t>(std::time(nullptr));
    state = mix(now ^ (static_cast<uint64_t>(instanceNumber) << 40));
}

void RandomSource::discard(int count) {
    for (int k = 0; k < count; ++k) draw();
}
