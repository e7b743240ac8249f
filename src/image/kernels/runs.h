// Run extraction: a row or column of a bitmap as the list of its maximal stretches of one kind of pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The pixels [start, end), counted from the start of the row. Runs of a list ascend and never touch; a terminator
// follows the last one.
template <class Position>
struct BasicRun {
  Position start;
  Position end;

  constexpr int Length() const { return end - start; }
  bool operator==(const BasicRun&) const = default;
};
using PixelRun = BasicRun<int>;
using ShortRun = BasicRun<int16_t>;

inline constexpr PixelRun kRunTerminator = {-1, -1};
inline constexpr ShortRun kShortRunTerminator = {INT16_MAX, INT16_MAX};
inline constexpr int kRunListFull = -1;

// Room for the runs of any row of this width, and the terminator; nothing for a negative width.
constexpr int RunCapacity(int width) { return width < 0 ? 0 : width - width / 2 + 1; }
inline std::vector<PixelRun> AllocRuns(int width) { return std::vector<PixelRun>(RunCapacity(width)); }

// The black (GetRuns0: white) runs of the columns [from, to) of a 1-bit row. Return their number, or kRunListFull when
// the runs and the terminator need more than `capacity` entries.
int GetRuns(const uint8_t* row, PixelRun* runs, int capacity, int from, int to);
int GetRuns0(const uint8_t* row, PixelRun* runs, int capacity, int from, int to);
int GetRunsShrt(const uint8_t* row, ShortRun* runs, int capacity, int from, int to);

// GetRuns of the pixels [0, to), each run moved by `offset`: the runs of a column read from a rectangle, in rows of the
// image.
int GetRunsMoved(const uint8_t* row, PixelRun* runs, int capacity, int to, int offset);

// The black runs, joined across gaps of up to `max_gap` pixels, without those no longer than `min_length`.
// `bridged_gaps[2 * i]` receives the number of gaps inside run i.
int GetRuns(const uint8_t* row, PixelRun* runs, int capacity, int from, int to, int max_gap, int min_length,
            int* bridged_gaps);

// The runs of an 8-bit row that are darker than `threshold`. Here `capacity` runs are accepted, so `runs` needs one
// entry more for the terminator.
int GetRunsGray(const uint8_t* row, PixelRun* runs, int capacity, int from, int to, uint8_t threshold);

// The black runs of the rows [from, to) of column x; `runs` holds RunCapacity(to - from) entries.
int GetColumnRuns(const uint8_t* bits, int x, ptrdiff_t stride, PixelRun* runs, int from, int to);

// Reads the columns [from, to) of row after row into a list of its own, which is always large enough:
// `for (PixelRun run : reader.Black(row))`. A result is valid until the next one is asked for.
class RunReader {
 public:
  RunReader(int from, int to) : from_(from), to_(to), runs_(AllocRuns(to > from ? to - from : 0)) {}

  std::span<const PixelRun> Black(const uint8_t* row) { return First(GetRuns(row, runs_.data(), Room(), from_, to_)); }
  std::span<const PixelRun> White(const uint8_t* row) { return First(GetRuns0(row, runs_.data(), Room(), from_, to_)); }
  std::span<const PixelRun> Darker(const uint8_t* row, uint8_t threshold) {
    return First(GetRunsGray(row, runs_.data(), Room() - 1, from_, to_, threshold));
  }

 private:
  int Room() const { return static_cast<int>(runs_.size()); }
  std::span<const PixelRun> First(int count) const { return {runs_.data(), static_cast<size_t>(count)}; }

  int from_;
  int to_;
  std::vector<PixelRun> runs_;
};

}  // namespace velmora
