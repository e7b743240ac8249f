/*
 * Marks each character of two texts as equal, substituted or inserted. Align walks both texts in
 * step; at a mismatch Resolve looks for the nearest stretch of anchor length that both share,
 * gives the text before it provisional codes and has Align redo that region with a shorter anchor.
 * Each level shortens the anchor by at least one, which bounds the recursion. The levels write
 * into the same code strings through Side, so a later, finer pass overwrites the codes of a
 * coarser one.
 */
#include "text/align_strings.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

constexpr size_t kShortestRun = 5;
constexpr size_t kShortAnchorReach = 3;

// What is left of one text, with the place of its codes.
struct Side {
  std::u16string_view text;
  char* codes;

  Side First(size_t count) const { return {text.substr(0, count), codes}; }
  // Text and codes move together, so codes keeps pointing at the code of text[0].
  void Skip(size_t count) { *this = {text.substr(count), codes + count}; }
  void Write(size_t count, EditCode code) {
    std::fill_n(codes, count, code);
    Skip(count);
  }
};

// How much of each text lies before an anchor.
struct Split {
  size_t a, b;
  size_t Cost() const { return std::max(a, b); }
};

class Aligner {
 public:
  explicit Aligner(const AlignOptions& options) : options_(options) {}

  void Align(Side a, Side b, size_t anchor) const {
    bool in_word = options_.separators.has_value();
    Side word_a = a, word_b = b;
    while (!a.text.empty() && !b.text.empty()) {
      if (PairRuns(a, b)) {
        in_word = false;
      } else if (a.text[0] == b.text[0]) {
        const bool ends_word = IsSeparator(a.text[0]);
        a.Write(1, kEditEqual);
        b.Write(1, kEditEqual);
        if (ends_word) in_word = true, word_a = a, word_b = b;
      } else {
        // Goes back to the start of the word once, so that its matched beginning is aligned anew
        // with the rest. Clearing the flag keeps the loop from returning there again; only a
        // matched separator sets it.
        if (std::exchange(in_word, false)) a = word_a, b = word_b;
        Resolve(a, b, anchor);
      }
    }
    a.Write(a.text.size(), kEditInserted);
    b.Write(b.text.size(), kEditInserted);
  }

 private:
  bool IsIn(std::u16string_view table, char16_t character) const {
    return !table.empty() && options_.find(table, {&character, 1}) < table.size();
  }
  bool IsSeparator(char16_t character) const { return options_.separators && IsIn(*options_.separators, character); }
  bool StartsWord(std::u16string_view text, size_t position) const {
    return !options_.separators || options_.separators->empty() || position == 0 || IsSeparator(text[position - 1]);
  }
  size_t RunLength(std::u16string_view text) const {
    return std::ranges::find_if(text, [&](char16_t c) { return !IsIn(options_.run_characters, c); }) - text.begin();
  }

  // Both runs need at least five fillers. Runs of 7 and 5 give five equal pairs and two insertions
  // in the longer one.
  bool PairRuns(Side& a, Side& b) const {
    const size_t run_a = RunLength(a.text), run_b = RunLength(b.text), common = std::min(run_a, run_b);
    if (common < kShortestRun) return false;
    a.Write(common, kEditEqual);
    b.Write(common, kEditEqual);
    a.Write(run_a - common, kEditInserted);
    b.Write(run_b - common, kEditInserted);
    return true;
  }

  // Where `from` holds the anchor that `of` has at `offset`, at that offset or later.
  std::optional<size_t> Seek(std::u16string_view of, std::u16string_view from, size_t offset, size_t anchor) const {
    if (!StartsWord(of, offset)) return {};
    const size_t distance = options_.find(from.substr(offset), of.substr(offset, anchor));
    // A failed search returns the length searched, which lands on from.size(). A single character
    // matches easily by chance, so it may lie at most three places on.
    if (offset + distance >= from.size() || (anchor < 2 && distance > kShortAnchorReach)) return {};
    return StartsWord(from, offset + distance) ? std::optional(offset + distance) : std::nullopt;
  }

  Split FindSplit(std::u16string_view a, std::u16string_view b, size_t anchor) const {
    Split best = {a.size(), b.size()};
    const auto offer = [&](Split split) {
      if (split.Cost() < best.Cost()) best = split;
    };
    // With two or more leading placeholders in a, the text behind them is sought first. With more
    // than three, that result stands, even if nothing was found.
    const size_t keys = options_.key && anchor >= 4 ? std::min(a.find_first_not_of(options_.key), a.size()) : 0;
    if (keys >= 2 && keys + anchor <= a.size()) {
      if (const size_t found = options_.find(b, a.substr(keys, anchor)); found < b.size()) offer({keys, found});
      if (keys > 3) return best;
    }
    // A split found from an offset costs at least that offset, so the search can stop once it
    // reaches the best cost. For "xabc" and "abc" with anchor 3, offset 0 gives {1, 0} and the
    // loop ends.
    for (size_t offset = 0; offset < best.Cost() && offset + anchor <= std::min(a.size(), b.size()); ++offset) {
      if (const auto found = Seek(b, a, offset, anchor)) offer({*found, offset});
      if (const auto found = Seek(a, b, offset, anchor)) offer({offset, *found});
    }
    return best;
  }

  // Aligns what lies before the nearest anchor, by shorter anchors.
  void Resolve(Side& a, Side& b, size_t anchor) const {
    const Split split = FindSplit(a.text, b.text, anchor);
    if (split.Cost() == 0) {
      // The anchor starts at once in both texts, after a step back to the word start or through a
      // tolerant find. Consuming one pair guarantees progress.
      const EditCode code = a.text[0] == b.text[0] ? kEditEqual : kEditSubstituted;
      a.Write(1, code);
      b.Write(1, code);
      return;
    }
    const Side region_a = a.First(split.a), region_b = b.First(split.b);
    const size_t common = std::min(split.a, split.b);
    a.Write(common, kEditSubstituted);
    b.Write(common, kEditSubstituted);
    a.Write(split.a - common, kEditInserted);
    b.Write(split.b - common, kEditInserted);
    // An anchor longer than the region of b could not fit, so those lengths are skipped. At zero
    // the provisional codes stand.
    if (const size_t shorter = std::min(split.b, anchor - 1)) Align(region_a, region_b, shorter);
  }

  const AlignOptions& options_;
};

}  // namespace

size_t FindWideSubstring(std::u16string_view haystack, std::u16string_view needle) {
  // Turns npos into the haystack's length, the "not found" value that the callers test for.
  return std::min(haystack.find(needle), haystack.size());
}

Alignment AlignStrings(std::u16string_view a, std::u16string_view b, const AlignOptions& options) {
  Alignment codes = {std::string(a.size(), kEditInserted), std::string(b.size(), kEditInserted)};
  // An anchor length of 0 skips the alignment and leaves every character marked as inserted.
  if (options.anchor_length) Aligner(options).Align({a, codes.a.data()}, {b, codes.b.data()}, options.anchor_length);
  return codes;
}

}  // namespace velmora
