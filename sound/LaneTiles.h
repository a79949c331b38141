// Moving a tile of W frames of W voices between the voices' own rows in memory and
// registers that each hold one frame of every voice (one voice per lane): a W x W
// transpose in registers, so lane groups load and store whole registers. Written
// with the compiler's generic shuffles, so the same code serves SSE2, AVX2 and AVX-512.
#pragma once

#include <cstdint>
#include <cstring>

namespace laneTiles {

template <class V>
[[gnu::always_inline]] inline void transpose(V (&r)[4]) {
    const V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const V t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const V t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const V t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// In the halves of each register first (as AVX2 shuffles work), then across them.
template <class V>
[[gnu::always_inline]] inline void transpose(V (&r)[8]) {
    V u[8], v[8];
    for (int i = 0; i < 8; i += 2) {
        u[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        u[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4) {
        v[i] = __builtin_shufflevector(u[i], u[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        v[i + 1] = __builtin_shufflevector(u[i], u[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        v[i + 2] = __builtin_shufflevector(u[i + 1], u[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        v[i + 3] = __builtin_shufflevector(u[i + 1], u[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = __builtin_shufflevector(v[i], v[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[i + 4] = __builtin_shufflevector(v[i], v[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Each 128-bit quarter of r[0..3] (of registers of 4, 8 or 16 floats) transposed as a
// 4 x 4 tile: lane 4g + j of r[k] goes to lane 4g + k of r[j].
template <class V>
[[gnu::always_inline]] inline void transposeQuarters(V (&r)[4]) {
    if constexpr (sizeof(V) == 16) {
        transpose(r);
    } else if constexpr (sizeof(V) == 64) {
        const V t0 = __builtin_shufflevector(r[0], r[1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        const V t1 = __builtin_shufflevector(r[0], r[1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
        const V t2 = __builtin_shufflevector(r[2], r[3], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        const V t3 = __builtin_shufflevector(r[2], r[3], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
        r[0] = __builtin_shufflevector(t0, t2, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        r[1] = __builtin_shufflevector(t0, t2, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
        r[2] = __builtin_shufflevector(t1, t3, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        r[3] = __builtin_shufflevector(t1, t3, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    } else {
        const V t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
        const V t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
        const V t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
        const V t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
        r[0] = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
        r[1] = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
        r[2] = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
        r[3] = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    }
}

// Within each quarter of the registers first (as AVX-512 shuffles work), then the
// quarters across each four registers and across the four groups of four.
template <class V>
[[gnu::always_inline]] inline void transpose(V (&r)[16]) {
    // r[4g + j], quarter q: column 4q + j of rows 4g .. 4g + 3.
    for (int g = 0; g < 16; g += 4) transposeQuarters(*reinterpret_cast<V(*)[4]>(&r[g]));
    // Each j reads and writes r[j], r[4 + j], r[8 + j] and r[12 + j] alone.
    for (int j = 0; j < 4; ++j) {
        // Quarters 0 and 2 (s0, t0) and 1 and 3 (s1, t1) of groups 0 and 1 (s), 2 and 3 (t).
        const V s0 = __builtin_shufflevector(r[j], r[4 + j], 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
        const V s1 = __builtin_shufflevector(r[j], r[4 + j], 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
        const V t0 = __builtin_shufflevector(r[8 + j], r[12 + j], 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
        const V t1 =
            __builtin_shufflevector(r[8 + j], r[12 + j], 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
        r[j] = __builtin_shufflevector(s0, t0, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
        r[8 + j] = __builtin_shufflevector(s0, t0, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
        r[4 + j] = __builtin_shufflevector(s1, t1, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
        r[12 + j] = __builtin_shufflevector(s1, t1, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
    }
}

// tile[l] = frames n .. n + W - 1 of row l, as they lie in memory. Each row through
// a register of its own: copied straight into the array, a row went in two halves
// through the stack and was read back whole, which stalls.
template <int W, class V>
[[gnu::always_inline]] inline void loadRows(const float* const* rows, int32_t n, V (&tile)[W]) {
    for (int l = 0; l < W; ++l) {
        V row;
        std::memcpy(&row, rows[l] + n, sizeof(V));
        tile[l] = row;
    }
}

// tile[k] = frame n + k of every row.
template <int W, class V>
[[gnu::always_inline]] inline void load(const float* const* rows, int32_t n, V (&tile)[W]) {
    loadRows<W>(rows, n, tile);
    transpose(tile);
}

// Frames n .. n + W - 1 of the first `used` rows from tile[k] = frame n + k. Each row
// straight from its register: a loop up to `used` went through the stack in halves.
template <int W, class V>
[[gnu::always_inline]] inline void store(V (&tile)[W], float* const* rows, int32_t n, int used) {
    transpose(tile);
    for (int l = 0; l < W && l < used; ++l) {
        const V row = tile[l];
        std::memcpy(rows[l] + n, &row, sizeof(V));
    }
}

}  // namespace laneTiles
