#include "engines/reader/full_width_marks.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "page/letters/letter.h"
#include "text/characters/classify.h"

namespace velmora::reader {
namespace {

struct MarkForms {
  char16_t ascii;
  char16_t full_width;
};
constexpr MarkForms kMarkForms[] = {{u',', u'，'}, {u':', u'：'}, {u';', u'；'}, {u'!', u'！'},
                                    {u'?', u'？'}, {u'(', u'（'}, {u')', u'）'}};

// The opening brackets that the recogniser reads in place of a full-width round one, and the brackets that close them.
constexpr char16_t kAngleBrackets[] = {u'〈', u'《'};
constexpr char16_t kClosingAngleBrackets[] = {u'〉', u'》'};
static_assert(std::size(kAngleBrackets) == std::size(kClosingAngleBrackets));

constexpr char16_t kFirstFullWidthForm = 0xFF01, kLastFullWidthMark = 0xFF65;

std::optional<char16_t> FullWidthOf(char16_t code) {
  const auto forms = std::ranges::find(kMarkForms, code, &MarkForms::ascii);
  return forms == std::end(kMarkForms) ? std::nullopt : std::optional(forms->full_width);
}

bool IsOpening(char16_t code) { return code == u'(' || code == u'（' || std::ranges::count(kAngleBrackets, code); }

bool IsClosingRound(char16_t code) { return code == u')' || code == u'）'; }

// Whether the letter at `at` closes the angle bracket last opened.
bool ClosesAngleBracket(std::span<const LETTER> line, const std::vector<size_t>& open, size_t at) {
  const auto closing = std::ranges::find(kClosingAngleBrackets, line[at].code);
  if (closing == std::end(kClosingAngleBrackets) || open.empty()) return false;
  return line[open.back()].code == kAngleBrackets[closing - std::begin(kClosingAngleBrackets)];
}

// Han characters, kana, and the marks written in their cells.
bool IsAsianText(char16_t code) {
  const uint32_t kind = classifyUni(code);
  const uint32_t script = kind & kUniScriptMask;
  return script == kUniCjk || script == kUniKana ||
         (code >= kFirstFullWidthForm && code <= kLastFullWidthMark && !(kind & (kUniLetter | kUniDigit)));
}

// Letters, digits and Asian text are what a mark stands by; spaces, quotes and other marks lie between.
bool IsText(char16_t code) { return IsAsianText(code) || (classifyUni(code) & (kUniLetter | kUniDigit)); }

// Whether the nearest text before or after the letter at `at` is Asian.
bool StandsByAsianText(std::span<const LETTER> line, size_t at) {
  const auto is_text = [](const LETTER& letter) { return !IsSpace(letter) && IsText(letter.code); };
  const auto before = std::find_if(line.rbegin() + static_cast<ptrdiff_t>(line.size() - at), line.rend(), is_text);
  const auto after = std::find_if(line.begin() + static_cast<ptrdiff_t>(at) + 1, line.end(), is_text);
  return (before != line.rend() && IsAsianText(before->code)) || (after != line.end() && IsAsianText(after->code));
}

// The gap along the line between the letters `before` and `after`.
int GapBetween(std::span<const LETTER> line, size_t before, size_t after) {
  return std::max(line[after].left - Right(line[before]), line[after].top - Bottom(line[before]));
}

// A character's cell: the side of the largest letter of the line, which Chinese and Japanese set square.
int CellOf(std::span<const LETTER> line) {
  int cell = 0;
  for (const LETTER& letter : line) {
    if (!IsSpace(letter)) cell = std::max({cell, static_cast<int>(letter.width), static_cast<int>(letter.height)});
  }
  return cell;
}

// The white in a full-width mark's cell is narrower than a character; two characters of white and more between the
// letters `before` and `after` part the cells of a table row or the columns of a list, and the space there is the
// text's own. Lines run across or down the page: the gap is measured along the line either way.
constexpr int kLeastCellsOfAColumnGap = 2;

bool IsColumnGap(std::span<const LETTER> line, size_t before, size_t after) {
  const int cell = CellOf(line);
  return cell > 0 && GapBetween(line, before, after) >= kLeastCellsOfAColumnGap * cell;
}

// A Han character or kana: Asian text that is not a mark.
bool IsAsianCharacter(const LETTER& letter) {
  return !IsSpace(letter) && IsAsianText(letter.code) && (classifyUni(letter.code) & kUniLetter);
}

// Chinese and Japanese set their characters solid, a tenth of a cell or so of white between them, or spaced out
// evenly, as a heading is. Where two characters, neither a mark, stand at least a third of a cell apart and at least
// twice as far as the line's characters that no space parts, the space between them parts words, as a list parts a
// name from the word after it ("王教授 来自"): it is the text's own. The white of a mark's cell lies beside the mark.
constexpr double kLeastCellsOfAWordSpace = 0.3;
constexpr double kLeastUsualGapsOfAWordSpace = 2;

// The median gap between neighbouring characters of the line that no space parts; none in a line whose characters
// all stand apart, as a heading spaced out is.
std::optional<int> UsualGapBetweenCharacters(std::span<const LETTER> line) {
  std::vector<int> gaps;
  for (size_t i = 1; i < line.size(); ++i) {
    if (IsAsianCharacter(line[i - 1]) && IsAsianCharacter(line[i])) gaps.push_back(GapBetween(line, i - 1, i));
  }
  if (gaps.empty()) return std::nullopt;
  std::ranges::nth_element(gaps, gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2));
  return std::max(gaps[gaps.size() / 2], 0);
}

bool IsWordSpace(std::span<const LETTER> line, size_t before, size_t after) {
  if (!IsAsianCharacter(line[before]) || !IsAsianCharacter(line[after])) return false;
  const int cell = CellOf(line), gap = GapBetween(line, before, after);
  if (cell <= 0 || gap < kLeastCellsOfAWordSpace * cell) return false;
  const std::optional<int> usual = UsualGapBetweenCharacters(line);
  return usual && gap >= kLeastUsualGapsOfAWordSpace * *usual;
}

}  // namespace

void WriteFullWidthMarks(std::span<LETTER> line, bool quoting) {
  std::vector<bool> full_width(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    full_width[i] = !IsSpace(line[i]) && FullWidthOf(line[i].code) && StandsByAsianText(line, i);
  }
  std::vector<size_t> open;
  for (size_t i = 0; i < line.size(); ++i) {
    if (IsOpening(line[i].code)) open.push_back(i);
    if (ClosesAngleBracket(line, open, i)) open.pop_back();
    if (!IsClosingRound(line[i].code) || open.empty()) continue;
    const size_t opening = open.back();
    open.pop_back();
    const bool asian = full_width[opening] || full_width[i] || line[opening].code == u'（' || line[i].code == u'）';
    if (std::ranges::count(kAngleBrackets, line[opening].code)) line[opening].code = asian ? u'（' : u'(';
    full_width[opening] = full_width[i] = asian;
  }
  for (size_t i = 0; i < line.size(); ++i) {
    if (const auto form = FullWidthOf(line[i].code); form && full_width[i]) line[i].code = *form;
    if (line[i].code == u'"' && (quoting || StandsByAsianText(line, i))) line[i].code = quoting ? u'”' : u'“';
    if (line[i].code == u'“' || line[i].code == u'”') quoting = line[i].code == u'“';
  }
}

bool IsSpaceWithinAsianText(std::span<const LETTER> line, size_t at) {
  const auto is_asian = [&](size_t index) { return !IsSpace(line[index]) && IsAsianText(line[index].code); };
  if (!IsSpace(line[at]) || at == 0 || at + 1 >= line.size() || !is_asian(at - 1) || !is_asian(at + 1)) return false;
  return !IsColumnGap(line, at - 1, at + 1) && !IsWordSpace(line, at - 1, at + 1);
}

}  // namespace velmora::reader
