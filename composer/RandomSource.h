// The composer's random numbers: a 15-bit linear congruential generator per
// composer, so instances never share or disturb each other's streams.
#pragma once

#include <cstdint>
#include <optional>

class RandomSource {
public:
    // Seeds from the clock mixed with an instance number, then discards 20 draws.
    RandomSource();
    virtual ~RandomSource() = default;

    // Seeds from the clock again (same instance mix), without discarding draws;
    // after setSeed it starts that seed's stream again instead.
    void reseed();
    // A reproducible stream: seeds with `seed`, then discards 20 draws.
    void setSeed(uint32_t seed);

    // 0 .. 32767.
    int draw() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }
    // [0, 0.99996], in single precision as the rules expect.
    float unitDraw() { return static_cast<float>(draw()) * 3.0517e-5f; }

private:
    void seedFromClock();
    void discard(int count);

    uint32_t instanceNumber;
    std::optional<uint32_t> fixedSeed;
    uint32_t state = 0;
};
