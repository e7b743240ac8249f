#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>
#include <vector>

#include "engines/reader/line_reader.h"
#include "geometry/rect.h"
#include "support/unicode.h"

namespace velmora::reader {
namespace {

// At the end of a line the hyphen stands no farther after the last letter than this, in letter sizes.
constexpr double kFarthestLineEndHyphen = 0.5;
// Where the recogniser read a word space in the hyphen's place, the hyphen stands this close to the letters on both
// sides at the most, in letter sizes: a dash set between words stands a word space from them.
constexpr double kWidestGapBesideHyphen = 0.25;

bool IsBarOfADash(const Blob& blob, const TextLine& line) { return IsDashOf(blob, line) || IsMinusOf(blob, line); }

// The columns that the ink of a symbol, its blobs other than bars whose middles lie within its box, takes on the rows
// of `bar`: under the overhang of an f's crossbar a hyphen stands within the f's columns, but to the right of its ink
// on those rows.
RECT InkOnTheRowsOf(const Symbol& symbol, const RECT& bar, const TextLine& line) {
  RECT ink{};
  for (const Blob& blob : line.blobs) {
    const int middle = Center(blob.box).x;
    if (middle < symbol.box.left || middle >= symbol.box.right || IsBarOfADash(blob, line)) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y >= bar.top && run.y < bar.bottom) ink = Union(ink, RECT{run.left, run.y, run.right, run.y + 1});
    }
  }
  return ink;
}

// The hyphen left out after the letter `at`: the one bar of the line's dashes in the letter's box or between it and the
// next letter's that stands, on its rows, between the ink of the letter and that of the next letter, or close after
// the last letter of the line, and that no other symbol's box takes in; where the recogniser read a word space there,
// it stands close to both letters. A piece of a letter that the scan broke off,
// as an arm of an x, lies in that letter's box. Null where there is none.
const Blob* HyphenLeftOutAfter(const TextLine& line, std::span<const Symbol> symbols, size_t at) {
  const Symbol& letter = symbols[at];
  const Symbol* next = at + 1 < symbols.size() ? &symbols[at + 1] : nullptr;
  const int end = next ? next->box.left : letter.box.right + static_cast<int>(kFarthestLineEndHyphen * line.size);
  const Blob* hyphen = nullptr;
  for (const Blob& blob : line.blobs) {
    const int middle = Center(blob.box).x;
    if (middle < letter.box.left || middle >= end || !IsBarOfADash(blob, line)) continue;
    // Two bars are no hyphen.
    if (hyphen) return nullptr;
    hyphen = &blob;
  }
  if (!hyphen) return nullptr;
  const RECT before = InkOnTheRowsOf(letter, hyphen->box, line);
  const RECT after = next ? InkOnTheRowsOf(*next, hyphen->box, line) : RECT{};
  if (IsEmpty(before) || before.right > hyphen->box.left || (!IsEmpty(after) && after.left < hyphen->box.right))
    return nullptr;
  const int widest_gap = static_cast<int>(kWidestGapBesideHyphen * line.size);
  if (next && next->starts_word &&
      (IsEmpty(after) || after.left - hyphen->box.right > widest_gap || hyphen->box.left - before.right > widest_gap))
    return nullptr;
  const bool claimed = std::ranges::any_of(symbols, [&](const Symbol& symbol) {
    return &symbol != &letter && !IsEmpty(Intersection(symbol.box, hyphen->box));
  });
  return claimed ? nullptr : hyphen;
}

}  // namespace

void ReadHyphensLeftOutOfCompounds(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  if (line.size <= 0 || !alphabet.Allows(u'-')) return;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const Symbol& letter = symbols[i];
    if (letter.code != u'f' || IsEmpty(letter.box)) continue;
    const bool line_ends = i + 1 == symbols.size();
    if (!line_ends && (!isalpha_uni(symbols[i + 1].code) || IsEmpty(symbols[i + 1].box))) continue;
    // A letter alone before a bar at the end of a line is a list's mark or a dash set close, not a compound.
    if (letter.starts_word && line_ends) continue;
    const Blob* bar = HyphenLeftOutAfter(line, symbols, i);
    if (!bar) continue;
    Symbol hyphen{.code = u'-', .uncertainty = letter.uncertainty, .rough_centre = Center(bar->box).x};
    hyphen.box = hyphen.body = bar->box;
    symbols[i].box.right = std::min(symbols[i].box.right, bar->box.left);
    symbols[i].body.right = std::min(symbols[i].body.right, bar->box.left);
    // The hyphen joins the word after it that the recogniser read apart.
    if (!line_ends) symbols[i + 1].starts_word = false;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, hyphen);
    ++i;
  }
}

}  // namespace velmora::reader
