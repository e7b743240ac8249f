// Line kernels that raise the resolution of gray and colour pixels by 2, 3 or one and a half.
#pragma once

#include <array>
#include <cstdint>

#include "core/tunables/tunable.h"

namespace velmora {

extern INT_THRESHOLD img_bin_resEnhRunCharsizedet;

// The bits of a filter mode, the lowest one deciding. Without any, the tunable img_bin_resEnhRunCharsizedet chooses
// between the first tunable filter and a mild built-in one.
inline constexpr unsigned kFilterDefault = 0;
inline constexpr unsigned kFilterSet1 = 1;
inline constexpr unsigned kFilterSet2 = 2;
inline constexpr unsigned kFilterPlainMean = 16;  // for the factor one and a half only

// A new pixel is (outer * p + inner * q + inner * r + outer * s) / 16 of the four around it.
struct FilterWeights {
  int outer;
  int inner;
};

FilterWeights ImgDupGetFilterWeights(unsigned mode);
FilterWeights ImgDupGetFilterWeights15(unsigned mode);

// For the position one third of the way between the middle two of four pixels; they sum to 81.
constexpr std::array<int, 4> GetTripleFilterWeights() { return {-5, 60, 30, -4}; }

// From `count` pixels: twice, three times and count + count / 2 as many.
void ResFilterLine8(uint8_t* line, const uint8_t* source, int count, unsigned mode);
void ResFilterLine24(uint8_t* line, const uint8_t* source, int count, unsigned mode);
void TripleLine8(uint8_t* line, const uint8_t* source, int count);
void TripleLine24(uint8_t* line, const uint8_t* source, int count);
void ResFilterLine8B(uint8_t* line, const uint8_t* source, int count, unsigned mode);
void ResFilterLine24B(uint8_t* line, const uint8_t* source, int count, unsigned mode);

// With plain means, rounded down.
void DoubleLine8Linear(uint8_t* line, const uint8_t* source, int count);
void DoubleLine24Linear(uint8_t* line, const uint8_t* source, int count);
void Line8OneAndHalfLinear(uint8_t* line, const uint8_t* source, int count);
void AverageLines(const uint8_t* above, uint8_t* line, const uint8_t* below, int bytes);

// The row between `r1` and `r2`, with the weights for one and a half (A) or for doubling (B).
void ResFilter4RowsA(const uint8_t* r0, const uint8_t* r1, uint8_t* line, const uint8_t* r2, const uint8_t* r3,
                     int bytes, unsigned mode);
void ResFilter4RowsB(const uint8_t* r0, const uint8_t* r1, uint8_t* line, const uint8_t* r2, const uint8_t* r3,
                     int bytes, unsigned mode);

}  // namespace velmora
