#pragma once

#include <cstdint>

// Two doubles in one 128-bit register: left and right, mid and side, or the same value of two
// neighbouring pairs. The compiler's vector types map onto SSE2 on x86-64 and NEON on AArch64.
// Every helper gives, lane by lane, exactly what the scalar code it stands for gives, NaN and
// signed zeros included, so a stage keeps its results to the last bit when it runs in lanes.
namespace zav::orvane
{
using Lanes = double __attribute__ ((vector_size (16)));
using LaneBits = std::int64_t __attribute__ ((vector_size (16))); // comparisons give all ones or 0
using LaneWords = std::uint64_t __attribute__ ((vector_size (16)));

namespace lanes
{
inline Lanes splat (double v) noexcept { return Lanes{ v, v }; }

// std::max (a, b), std::min (a, b) and std::clamp (v, lo, hi) lane by lane.
inline Lanes max (Lanes a, Lanes b) noexcept { return a < b ? b : a; }
inline Lanes min (Lanes a, Lanes b) noexcept { return b < a ? b : a; }
inline Lanes clamp (Lanes v, Lanes lo, Lanes hi) noexcept { return min (max (v, lo), hi); }

// A cast between vector types of one size keeps the bits.
inline LaneBits bitsOf (Lanes v) noexcept { return (LaneBits) v; }
inline Lanes fromBits (LaneBits b) noexcept { return (Lanes) b; }
inline LaneWords wordsOf (Lanes v) noexcept { return (LaneWords) v; }
inline Lanes fromWords (LaneWords w) noexcept { return (Lanes) w; }

constexpr std::int64_t signBit = std::int64_t (0x8000000000000000ull);

// std::abs: the sign bit cleared, NaN kept.
inline Lanes abs (Lanes v) noexcept { return fromBits (bitsOf (v) & ~LaneBits{ signBit, signBit }); }

// std::copysign (magnitude, sign).
inline Lanes copysign (Lanes magnitude, Lanes sign) noexcept
{
    const LaneBits s{ signBit, signBit };
    return fromBits ((bitsOf (magnitude) & ~s) | (bitsOf (sign) & s));
}

inline Lanes select (LaneBits mask, Lanes a, Lanes b) noexcept { return mask ? a : b; }

inline bool any (LaneBits mask) noexcept { return (mask[0] | mask[1]) != 0; }
inline bool all (LaneBits mask) noexcept { return (mask[0] & mask[1]) != 0; }

// The lanes exchanged: (a, b) becomes (b, a).
inline Lanes swapped (Lanes v) noexcept { return Lanes{ v[1], v[0] }; }

inline Lanes load (const double* left, const double* right, int k) noexcept { return Lanes{ left[k], right[k] }; }

inline void store (Lanes v, double* left, double* right, int k) noexcept
{
    left[k] = v[0];
    right[k] = v[1];
}
} // namespace lanes
} // namespace zav::orvane
