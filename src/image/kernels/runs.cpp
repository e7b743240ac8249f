#include "image/kernels/runs.h"

#include <bit>

#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

constexpr uint64_t kBlackRuns = 0;
constexpr uint64_t kWhiteRuns = ~uint64_t{0};

// Every colour change of the row is the start or the end of a run, in turn. A word XORed with itself moved by one pixel
// shows all of its changes at once, so uniform stretches cost one test for 64 pixels. The changes of a word are taken
// two at a time, a start and its end, so that neither needs a test of which it is; only a run that goes on into the
// next word is carried over.
template <class Position>
int ExtractRuns(const uint8_t* row, uint64_t inversion, std::span<BasicRun<Position>> runs, int from, int to,
                BasicRun<Position> terminator) {
  constexpr uint64_t kFirstPixel = uint64_t{1} << 63;
  if (runs.empty()) return kRunListFull;
  BasicRun<Position>* const list = runs.data();
  const size_t room = runs.size();  // the terminator takes the last place
  size_t count = 0;
  bool open = false;  // a run started in an earlier word and has not ended

  const int end_byte = from < to ? BytesForBits(to) : 0;
  uint64_t wanted = ~uint64_t{0} >> (from & 7);
  uint64_t pixel_before = 0;
  for (int byte = from >> 3; byte < end_byte; byte += 8) {
    const int x = byte * 8;
    if (to - x < 64) wanted &= ~(~uint64_t{0} >> (to - x));
    const uint64_t word = (LoadPixelWord(row + byte, end_byte - byte) ^ inversion) & wanted;
    uint64_t changes = word ^ (word >> 1 | pixel_before);
    const auto next_change = [&] {
      const int offset = std::countl_zero(changes);
      changes ^= kFirstPixel >> offset;
      return static_cast<Position>(x + offset);
    };
    if (open && changes != 0) {
      list[count].end = next_change();
      open = false;
      if (++count == room) return kRunListFull;
    }
    while (changes != 0) {
      list[count].start = next_change();
      if (changes == 0) {
        open = true;
        break;
      }
      list[count].end = next_change();
      if (++count == room) return kRunListFull;
    }
    pixel_before = word << 63;
    wanted = ~uint64_t{0};
  }
  if (open) {
    list[count].end = static_cast<Position>(to);
    if (++count == room) return kRunListFull;
  }
  list[count] = terminator;
  return static_cast<int>(count);
}

template <class Run>
std::span<Run> Room(Run* runs, int capacity) {
  return {runs, static_cast<size_t>(capacity > 0 ? capacity : 0)};
}

template <class Belongs>
int ExtractRunsWhere(Belongs belongs, PixelRun* runs, int capacity, int from, int to) {
  int count = 0;
  for (int position = from; position < to; ++position) {
    if (!belongs(position)) continue;
    if (count >= capacity) return kRunListFull;
    const int start = position;
    while (position < to && belongs(position)) ++position;
    runs[count++] = {start, position};
  }
  runs[count] = kRunTerminator;
  return count;
}

}  // namespace

int GetRuns(const uint8_t* row, PixelRun* runs, int capacity, int from, int to) {
  return ExtractRuns(row, kBlackRuns, Room(runs, capacity), from, to, kRunTerminator);
}

int GetRunsMoved(const uint8_t* row, PixelRun* runs, int capacity, int to, int offset) {
  const int count = GetRuns(row, runs, capacity, 0, to);
  for (int i = 0; i < count; ++i) runs[i] = {runs[i].start + offset, runs[i].end + offset};
  return count;
}

int GetRuns0(const uint8_t* row, PixelRun* runs, int capacity, int from, int to) {
  return ExtractRuns(row, kWhiteRuns, Room(runs, capacity), from, to, kRunTerminator);
}

int GetRunsShrt(const uint8_t* row, ShortRun* runs, int capacity, int from, int to) {
  return ExtractRuns(row, kBlackRuns, Room(runs, capacity), from, to, kShortRunTerminator);
}

int GetRuns(const uint8_t* row, PixelRun* runs, int capacity, int from, int to, int max_gap, int min_length,
            int* bridged_gaps) {
  const int count = GetRuns(row, runs, capacity, from, to);
  if (count < 0) return count;
  int kept = 0;
  for (int first = 0, last = 0; first < count; first = ++last) {
    while (last + 1 < count && runs[last + 1].start - runs[last].end <= max_gap) ++last;
    const PixelRun group = {runs[first].start, runs[last].end};
    if (group.Length() <= min_length) continue;
    if (bridged_gaps) bridged_gaps[2 * kept] = last - first;
    runs[kept++] = group;
  }
  runs[kept] = kRunTerminator;
  return kept;
}

int GetRunsGray(const uint8_t* row, PixelRun* runs, int capacity, int from, int to, uint8_t threshold) {
  return ExtractRunsWhere([=](int x) { return row[x] < threshold; }, runs, capacity, from, to);
}

int GetColumnRuns(const uint8_t* bits, int x, ptrdiff_t stride, PixelRun* runs, int from, int to) {
  return ExtractRunsWhere([=](int y) { return IsBitSet(bits + y * stride, x); }, runs, INT32_MAX, from, to);
}

}  // namespace velmora
