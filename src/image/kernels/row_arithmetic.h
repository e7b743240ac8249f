// Arithmetic on whole rows of 8-bit pixels and 16-bit accumulators, written for the compiler to vectorise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

// The sum of four weighted rows, divided by 16 and clamped to a byte.
void SumRows16Div16(const int16_t* row0, const int16_t* row1, uint8_t* target, const int16_t* row2, const int16_t* row3,
                    int count);

// The weighted mean of four rows, truncated and clamped to a byte. The weights must not sum to 0.
void WeightedMean4Rows8(const uint8_t* row0, int weight0, const uint8_t* row1, int weight1, const uint8_t* row2,
                        int weight2, const uint8_t* row3, int weight3, int count, uint8_t* target);

// The squared differences of two lines, that of position i summed in bin i mod 16. Returns the number of bins.
using SquareDiffBins = std::array<uint32_t, 16>;
int SquareDiffBins16(SquareDiffBins& bins, int count, const uint8_t* first, const uint8_t* second);

// Accumulator lines: all arithmetic is modulo 65536, and storing or dividing reads the sums as signed.
void ConvKernelZero16(void* sums, size_t bytes);
void ConvKernelScale8to16(int16_t* sums, int weight, const uint8_t* source, size_t count);
void ConvKernelMulAdd8to16(int16_t* sums, int weight, const uint8_t* source, size_t count);
void ConvKernelAdd16(int16_t* sums, size_t count, int addend);
void ConvKernelDiv16(int16_t* sums, size_t count, int divisor);
void ConvKernelStore16to8(uint8_t* target, const int16_t* sums, size_t count);

// Pixel i of the line is counted in histogram i / block_width.
using GrayHistogram = std::array<uint32_t, 256>;
void AddBlockHistograms(const uint8_t* line, int count, int block_width, GrayHistogram* histograms);

// Fold every four pixels of the line into one entry of `folded`. A short last group counts its last pixel again.
void ReduceLineMin4(uint8_t* folded, const uint8_t* line, int count);
void ReduceLineMax4(uint8_t* folded, const uint8_t* line, int count);
void ReduceLineSum4(uint32_t* folded, const uint8_t* line, int count);
// After four lines of ReduceLineSum4: writes the means of the 4 x 4 blocks and clears the sums.
void FlushLineSum4(uint8_t* target, uint32_t* folded, int source_count);

}  // namespace velmora
