#include "engines/reader/letters_in_spaces.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "geometry/rect.h"
#include "support/log.h"
#include "support/text.h"
#include "support/unicode.h"

namespace velmora::reader {
namespace {

// A blob left in a space stands as high as this share of the line's letters at least: the x-height of a small letter
// is about that share of the letters' median height, and a speck, a stop or a comma stands lower.
constexpr double kLeastLostLetterHeight = 0.6;
// How many symbols a reading of the two words may add for each blob left in their space: a letter and a mark that
// touch, such as "l’", are one blob.
constexpr size_t kSymbolsForEachBlob = 2;
// A letter stands on the baseline within this share of the line's letters; the pieces of a broken letter, such as the
// top of a bowl or an arch whose hairlines broke, float above it.
constexpr double kBaselineSlack = 0.15;
// A tall letter left out reaches as high as this share of the line's ascent: the bare stem of an l, or a d, before an
// apostrophe. Of the pieces of worn print only the stem of an ascender broken off its bowl reaches as high, which is
// rarer than the broken arches and bowls of small letters.
constexpr double kLeastTallLetterReach = 0.9;
// A small letter left out, such as a lone "a", reaches as high as this share of the x-height, and stands a word space
// of at least this share of the x-height apart from both words, as a word of its own does; a small piece of worn
// print stands close beside the letter that it broke from.
constexpr double kLeastSmallLetterReach = 0.9;
constexpr double kLeastLoneLetterSpace = 0.6;

// The marks that a letter of a bare stem, as the l of some faces, is taken for.
constexpr std::u16string_view kStemLikeMarks = u"'\u2018\u2019`";
// The letters of a bare stem.
constexpr std::u16string_view kBareStems = u"lI";

// The span of symbols [first, end) of one word.
struct WordSpan {
  size_t first = 0, end = 0;
};

// Whether no symbol's box takes in any of the blob's columns.
bool StandsUnderNoSymbol(const Blob& blob, std::span<const Symbol> symbols) {
  return std::ranges::none_of(symbols, [&](const Symbol& symbol) {
    return !IsEmpty(symbol.box) && symbol.box.left < blob.box.right && blob.box.left < symbol.box.right;
  });
}

bool IsLetterSized(const Blob& blob, const TextLine& line) {
  return !blob.lone_scan_pixel && Height(blob.box) >= kLeastLostLetterHeight * line.size && IsPrintFor(blob, line);
}

WordSpan WordEndingAt(std::span<const Symbol> symbols, size_t end) {
  size_t first = end - 1;
  while (first > 0 && !symbols[first].starts_word) --first;
  return {first, end};
}

WordSpan WordStartingAt(std::span<const Symbol> symbols, size_t first) {
  size_t end = first + 1;
  while (end < symbols.size() && !symbols[end].starts_word) ++end;
  return {first, end};
}

// The blobs of the line whose middle column lies within [left, right), from left to right.
Stretch StretchWithin(const TextLine& line, int left, int right) {
  Stretch stretch;
  for (const Blob& blob : line.blobs) {
    const int middle = (blob.box.left + blob.box.right) / 2;
    if (middle >= left && middle < right) stretch.blobs.push_back(&blob);
  }
  std::ranges::sort(stretch.blobs, {}, [](const Blob* blob) { return blob->box.left; });
  for (const Blob* blob : stretch.blobs) stretch.box = Union(stretch.box, blob->box);
  return stretch;
}

std::u16string TextOf(std::span<const Symbol> symbols) {
  std::u16string text;
  for (const Symbol& symbol : symbols) text += symbol.code;
  return text;
}

// Whether a lost blob stands as a letter and not as a mark: on the baseline, and up past the middle of the line. No
// quote, comma or stop does both.
bool StandsAsLetter(const Blob& blob, const TextLine& line) {
  const int x = (blob.box.left + blob.box.right) / 2;
  return std::abs(blob.box.bottom - line.BaselineAt(x)) <= kBaselineSlack * line.size &&
         blob.box.top < line.MiddleAt(x);
}

// Where the recogniser read the symbols that it added between the words as marks alone, as the "’'" that it reads for
// the "l’" of "de l’Empire" in a face whose l is a bare stem, while one of the lost blobs stands as a letter: the first
// of them, a mark like a stem, is read as the first letter of a bare stem among its alternatives; whether it was.
bool ReadStemTakenForMark(std::vector<Symbol>& again, size_t before, size_t after, std::span<const Blob* const> lost,
                          const TextLine& line) {
  if (again.size() <= before + after) return false;
  const auto extra = std::span(again).subspan(before, again.size() - before - after);
  if (std::ranges::any_of(extra,
                          [](const Symbol& symbol) { return isalpha_uni(symbol.code) || isdigit_uni(symbol.code); }))
    return false;
  if (std::ranges::none_of(lost, [&](const Blob* blob) { return StandsAsLetter(*blob, line); })) return false;
  Symbol& first = extra.front();
  if (kStemLikeMarks.find(first.code) == std::u16string_view::npos) return false;
  const auto letter = std::ranges::find_if(
      first.alternatives, [](char16_t code) { return kBareStems.find(code) != std::u16string_view::npos; });
  if (letter == first.alternatives.end()) return false;
  std::swap(first.code, *letter);
  return true;
}

// Whether `again` is the two words as first read with a few symbols more between them, one of them at least a letter
// or a figure.
bool AddsLetters(std::u16string_view again, std::u16string_view before, std::u16string_view after, size_t lost_blobs) {
  if (again.size() <= before.size() + after.size() ||
      again.size() > before.size() + after.size() + kSymbolsForEachBlob * lost_blobs)
    return false;
  if (!again.starts_with(before) || !again.ends_with(after)) return false;
  const std::u16string_view extra = again.substr(before.size(), again.size() - before.size() - after.size());
  return std::ranges::any_of(extra, [](char16_t code) { return isalpha_uni(code) || isdigit_uni(code); });
}

// The lost blobs in the white between the symbols `before` and `after`, from left to right.
std::vector<const Blob*> BlobsLeftBetween(const TextLine& line, std::span<const Symbol> symbols, const Symbol& before,
                                          const Symbol& after) {
  std::vector<const Blob*> lost;
  for (const Blob& blob : line.blobs) {
    if (blob.box.left >= before.box.right && blob.box.right <= after.box.left && IsLetterSized(blob, line) &&
        StandsUnderNoSymbol(blob, symbols))
      lost.push_back(&blob);
  }
  std::ranges::sort(lost, {}, [](const Blob* blob) { return blob->box.left; });
  return lost;
}

// Whether a blob left in the space between the symbols `before` and `after` has the look of a whole letter that the
// recogniser left out, rather than of a piece of a broken letter or a speck: it stands on the baseline and either
// reaches the line's ascent, or reaches the x-height a word space apart from both words. Only there are the words read
// again, as worn print leaves pieces of broken letters beside most of its words.
bool StandsAsLetterLeftOut(const Blob& blob, const TextLine& line, int ascent, const Symbol& before,
                           const Symbol& after) {
  const int middle = (blob.box.left + blob.box.right) / 2;
  const int baseline = line.BaselineAt(middle);
  if (std::abs(blob.box.bottom - baseline) > kBaselineSlack * line.size) return false;
  const int reach = baseline - blob.box.top;
  if (reach >= kLeastTallLetterReach * ascent) return true;
  const int x_height = line.x_height ? line.x_height : line.size;
  const double least_space = kLeastLoneLetterSpace * x_height;
  return reach >= kLeastSmallLetterReach * x_height && blob.box.left - before.box.right >= least_space &&
         after.box.left - blob.box.right >= least_space;
}

}  // namespace

bool KeepsAny(const TextLine& line, std::span<const Symbol> symbols) {
  return std::ranges::any_of(symbols, [&](const Symbol& symbol) { return line.KeepsColumn(Center(symbol.box).x); });
}

bool ReadLettersLeftInSpaces(const TextLine& line, std::vector<Symbol>& symbols, const ReadStretchAgain& read) {
  bool changed = false;
  int ascent = 0;  // measured once a blob is left in a space
  // From the last space to the first, so that each replacement leaves the places of the words before it as they were.
  for (size_t next = symbols.size(); next-- > 1;) {
    if (!symbols[next].starts_word) continue;
    const WordSpan before = WordEndingAt(symbols, next), after = WordStartingAt(symbols, next);
    const std::span<const Symbol> both(symbols.data() + before.first, after.end - before.first);
    if (std::ranges::any_of(both, [](const Symbol& symbol) { return IsEmpty(symbol.box); })) continue;
    if (!KeepsAny(line, both)) continue;
    const std::vector<const Blob*> lost = BlobsLeftBetween(line, symbols, symbols[next - 1], symbols[next]);
    if (lost.empty()) continue;
    if (ascent == 0) ascent = line.Ascent();
    if (std::ranges::none_of(lost, [&](const Blob* blob) {
          return StandsAsLetterLeftOut(*blob, line, ascent, symbols[next - 1], symbols[next]);
        }))
      continue;
    // The two words are read again with the white between them, so that the recogniser sees the lost letters in the
    // words around them and a blob that SnapToInk merely left unboxed reads as the letter that it was read as first.
    const std::u16string first_before = TextOf(both.first(next - before.first));
    const std::u16string first_after = TextOf(both.subspan(next - before.first));
    // Framed as the line first; the letters that the recogniser left out there it may see framed by their own ink.
    Stretch stretch = StretchWithin(line, both.front().box.left, both.back().box.right);
    std::vector<Symbol> again;
    std::vector<std::vector<Symbol>> readings;
    bool adds = false;
    for (const bool own_height : {false, true}) {
      stretch.own_height = own_height;
      again = read(stretch);
      const std::u16string text = TextOf(again);
      Trace(LogModule::kRecognition, "\"%s %s\" read again with %d blobs of its space as \"%s\"",
            ToUtf8(first_before).c_str(), ToUtf8(first_after).c_str(), static_cast<int>(lost.size()),
            ToUtf8(text).c_str());
      adds = AddsLetters(text, first_before, first_after, lost.size());
      if (adds) break;
      readings.push_back(again);
    }
    // Only where neither framing shows a letter is a mark taken for a stem: a reading that shows it stands.
    for (auto reading = readings.begin(); !adds && reading != readings.end(); ++reading) {
      if (!ReadStemTakenForMark(*reading, first_before.size(), first_after.size(), lost, line)) continue;
      adds = AddsLetters(TextOf(*reading), first_before, first_after, lost.size());
      if (adds) again = std::move(*reading);
    }
    if (!adds) continue;
    // The first word keeps its own break before it, and the breaks of the reading stand, the lost letters joining the
    // word that the recogniser saw them in; where it saw one word, the words stay apart where they were.
    again.front().starts_word = symbols[before.first].starts_word;
    const auto between =
        std::span(again).subspan(first_before.size(), again.size() - first_before.size() - first_after.size() + 1);
    if (std::ranges::none_of(between, &Symbol::starts_word)) between.back().starts_word = true;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(before.first),
                  symbols.begin() + static_cast<std::ptrdiff_t>(after.end));
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(before.first), again.begin(), again.end());
    changed = true;
    next = before.first + 1;
  }
  return changed;
}

}  // namespace velmora::reader
