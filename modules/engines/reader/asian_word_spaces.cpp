#include "engines/reader/asian_word_spaces.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "support/text.h"
#include "text/characters/classify.h"

namespace velmora::reader {
namespace {

// As wide as the white between two words of a list must be, in line heights, and against the usual white of the line.
constexpr double kLeastHeightsOfAWordSpace = 0.3;
constexpr double kLeastUsualWhitesOfAWordSpace = 2;

// The runs of white columns between the ink of a line, each from its first column to past its last.
struct WhiteRun {
  int from = 0, to = 0;
  int Width() const { return to - from; }
};

std::vector<WhiteRun> WhiteRunsOf(const RECT& line, const InkPiecesOf& ink_pieces) {
  std::vector<WhiteRun> runs;
  std::optional<int> white_from;
  bool ink_seen = false;
  for (int x = line.left; x < line.right; ++x) {
    const bool blank = ink_pieces({x, line.top, x + 1, line.bottom}).empty();
    if (blank && ink_seen && !white_from) white_from = x;
    if (blank) continue;
    if (white_from) runs.push_back({*white_from, x});
    white_from.reset();
    ink_seen = true;
  }
  return runs;
}

std::optional<int> MedianWidth(const std::vector<WhiteRun>& runs) {
  if (runs.empty()) return std::nullopt;
  std::vector<int> widths;
  for (const WhiteRun& run : runs) widths.push_back(run.Width());
  std::ranges::nth_element(widths, widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2));
  return widths[widths.size() / 2];
}

// The widest run of white with its middle between `from` and `to`.
int WidestWhiteBetween(const std::vector<WhiteRun>& runs, int from, int to) {
  int widest = 0;
  for (const WhiteRun& run : runs) {
    const int middle = (run.from + run.to) / 2;
    if (middle >= from && middle <= to) widest = std::max(widest, run.Width());
  }
  return widest;
}

// Whether the space before the word at `index` of the line stands between two characters.
bool StandsBetweenCharacters(const BlockLine& line, size_t index) {
  const BlockWord &before = line.words[index - 1], &word = line.words[index];
  return word.follows_space && !before.symbols.empty() && !word.symbols.empty() &&
         IsAsianCharacter(before.symbols.back().text) && IsAsianCharacter(word.symbols.front().text);
}

}  // namespace

bool IsAsianCharacter(std::string_view text) {
  if (text.empty()) return false;
  const char32_t character = TakeCharacter(text);
  const uint32_t kind = classifyUni(character);
  const uint32_t script = kind & kUniScriptMask;
  return (script == kUniCjk || script == kUniKana) && (kind & kUniLetter);
}

void MarkWordSpacesInTheInk(BlockText& text, const InkPiecesOf& ink_pieces) {
  for (BlockLine& line : text) {
    if (line.right_to_left || line.words.size() < 2) continue;
    std::vector<size_t> spaces;
    for (size_t index = 1; index < line.words.size(); ++index) {
      if (StandsBetweenCharacters(line, index)) spaces.push_back(index);
    }
    if (spaces.empty()) continue;
    const std::vector<WhiteRun> runs = WhiteRunsOf(line.box, ink_pieces);
    const std::optional<int> usual = MedianWidth(runs);
    const int height = Height(line.box);
    if (!usual || height <= 0) continue;
    for (size_t index : spaces) {
      BlockWord& word = line.words[index];
      const RECT& before = line.words[index - 1].box;
      // The boxes may be a character off: the space lies within half a line height of where they meet.
      const int reach = height / 2;
      const int widest = WidestWhiteBetween(runs, std::min(before.right, word.box.left) - reach,
                                            std::max(before.right, word.box.left) + reach);
      word.word_space_in_ink =
          widest >= kLeastHeightsOfAWordSpace * height && widest >= kLeastUsualWhitesOfAWordSpace * *usual;
    }
  }
}

}  // namespace velmora::reader
