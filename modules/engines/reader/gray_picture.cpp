#include "engines/reader/gray_picture.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace velmora::reader {
namespace {

constexpr uint8_t kMiddleGray = 128;
constexpr int kPixelsPerWord = 4;  // of an 8-bit picture of the image library

// The image library keeps the first of the four pixels of a word in its highest byte, on every machine.
l_uint32 WordOf(const uint8_t* gray) {
  return l_uint32{gray[0]} << 24 | l_uint32{gray[1]} << 16 | l_uint32{gray[2]} << 8 | l_uint32{gray[3]};
}

// Each byte of the word black or white by its highest bit: a set bit, moved to the lowest, times 255 gives white.
l_uint32 BlackOrWhite(l_uint32 word) {
  constexpr l_uint32 kHighBits = 0x80808080u;
  return ((word & kHighBits) >> 7) * 0xFFu;
}

// The first column from `from` on that is darker than the middle gray, or `width`. Paper and light gray have their
// highest bit set, so eight such columns are passed with one test where the machine keeps the first byte of a word
// lowest.
int NextDark(const uint8_t* row, int from, int width) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  int x = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + static_cast<int>(sizeof(uint64_t)) <= width; x += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, row + x, sizeof word);
      if (const uint64_t dark = ~word & kHighBits; dark != 0) return x + std::countr_zero(dark) / 8;
    }
  }
  while (x < width && row[x] >= kMiddleGray) ++x;
  return x;
}

}  // namespace

Pix* GrayPictureOf(const LineImage& image) {
  Pix* picture = pixCreate(image.width, image.height, 8);
  if (!picture) return nullptr;
  l_uint32* data = pixGetData(picture);
  const int words_per_row = pixGetWpl(picture), whole_words = image.width / kPixelsPerWord;
  for (int y = 0; y < image.height; ++y) {
    l_uint32* row = data + static_cast<size_t>(y) * words_per_row;
    const uint8_t* gray = image.Row(y);
    for (int i = 0; i < whole_words; ++i) {
      const l_uint32 word = WordOf(gray + i * kPixelsPerWord);
      row[i] = image.bilevel ? BlackOrWhite(word) : word;
    }
    for (int x = whole_words * kPixelsPerWord; x < image.width; ++x)
      SET_DATA_BYTE(row, x, image.bilevel ? (gray[x] & 0x80 ? 255 : 0) : gray[x]);
  }
  return picture;
}

std::vector<std::pair<int, int>> ColumnsOfInkPatches(const LineImage& image) {
  struct Run {
    int left, right;  // the run's columns, the last one excluded
    size_t parent;    // a run of the same patch; the patch's first run is its own
  };
  std::vector<Run> runs;
  const auto root = [&](size_t run) {
    while (runs[run].parent != run) run = runs[run].parent = runs[runs[run].parent].parent;
    return run;
  };
  size_t previous_row = 0;  // the first run of the row above
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(y);
    const size_t this_row = runs.size();
    size_t above = previous_row;
    for (int x = NextDark(row, 0, image.width); x < image.width; x = NextDark(row, x, image.width)) {
      const int left = x;
      while (x < image.width && row[x] < kMiddleGray) ++x;
      const size_t run = runs.size();
      runs.push_back({left, x, run});
      // Runs of the row above that touch this one, corners included, join its patch.
      while (above < this_row && runs[above].right < left) ++above;
      for (size_t other = above; other < this_row && runs[other].left <= x; ++other) {
        const size_t mine = root(run), theirs = root(other);
        if (mine != theirs) runs[std::max(mine, theirs)].parent = std::min(mine, theirs);
      }
    }
    previous_row = this_row;
  }
  std::vector<std::pair<int, int>> spans(runs.size(), {INT_MAX, INT_MIN});
  for (size_t run = 0; run < runs.size(); ++run) {
    auto& [first, last] = spans[root(run)];
    first = std::min(first, runs[run].left);
    last = std::max(last, runs[run].right - 1);
  }
  std::erase_if(spans, [](const std::pair<int, int>& span) { return span.first > span.second; });
  return spans;
}

}  // namespace velmora::reader
