/*
 * Turns page letters into the text of a line and measures how an anchor's text lies in it.
 * LettersToText builds the line, AlignAnchorText aligns the two texts and condenses the codes of
 * their characters into counts and positions, and CompareCandidates ranks two such results. The
 * positions index the text, and LettersToText drops repeated blanks, so they are not indexes of
 * letters. Nothing is kept between calls.
 */
#include "forms/register/anchor_text_alignment.h"

#include <algorithm>

#include "text/align_strings.h"

namespace velmora {
namespace {

constexpr char16_t kBlank = u' ';
constexpr unsigned kAlignmentDepth = 15;
constexpr std::u16string_view kBlanks = u" ";
constexpr std::u16string_view kFillers = u"_-.";

double SquaredDistance(const AnchorCandidate& candidate) {
  const double dx = candidate.pageX - candidate.templateX, dy = candidate.pageY - candidate.templateY;
  return dx * dx + dy * dy;
}

int Count(std::string_view codes, char code) { return static_cast<int>(std::ranges::count(codes, code)); }

// The longest stretch of pairs that are equal, walking both texts from the start of the aligned part of the line.
void FindLongestRun(std::string_view line_codes, std::string_view anchor_codes, AnchorAlignment& found) {
  const int line_length = static_cast<int>(line_codes.size()), anchor_length = static_cast<int>(anchor_codes.size());
  int current = 0, current_anchor = -1, current_line = -1;
  int i = found.start, j = 0;
  while (i < line_length && j < anchor_length) {
    // An inserted code has no partner in the other text, so just its own index moves on; the other
    // codes stand in pairs and move both. An insertion in either text or a substitution ends the
    // run.
    if (line_codes[i] == kEditInserted) {
      current = 0;
      ++i;
      continue;
    }
    if (anchor_codes[j] == kEditInserted) {
      current = 0;
      ++j;
      continue;
    }
    if (line_codes[i] == kEditEqual && anchor_codes[j] == kEditEqual) {
      if (current == 0) current_anchor = j, current_line = i;
      // Strictly longer, so the first of equally long runs is kept.
      if (++current > found.runLength) {
        found.runLength = current;
        found.runAnchorStart = current_anchor;
        found.runPageStart = current_line;
      }
    } else {
      current = 0;
    }
    ++i;
    ++j;
  }
}

}  // namespace

int LettersToText(std::span<const LETTER> letters, int first, std::u16string& text) {
  text.clear();
  const int count = static_cast<int>(letters.size());
  if (first >= count) return first + 1;
  for (int i = first; i < count; ++i) {
    const LETTER& letter = letters[i];
    if (!(letter.code == kBlank && !text.empty() && text.back() == kBlank)) text.push_back(letter.code);
    // A blank that was left out may still carry the line end, so this is checked for it too.
    if (letter.layout & POS_LINE_END) return i + 1;
  }
  // With 5 letters, a line end on the last one returns 5 and letters that run out without one
  // return 6, so the caller can tell the two apart.
  return count + 1;
}

size_t FindInText(std::u16string_view text, std::u16string_view needle) {
  if (text.size() < needle.size()) return text.size();
  const size_t at = text.find(needle);
  return at == std::u16string_view::npos ? text.size() : at;
}

size_t AlignSearchCallback(std::u16string_view text, std::u16string_view needle) { return FindInText(text, needle); }

std::optional<AnchorAlignment> AlignAnchorText(std::u16string_view line, std::u16string_view anchor) {
  const AlignOptions options = {
      .anchor_length = kAlignmentDepth, .separators = kBlanks, .run_characters = kFillers, .find = AlignSearchCallback};
  const Alignment aligned = AlignStrings(anchor, line, options);
  const std::string_view anchor_codes = aligned.a, line_codes = aligned.b;
  const int line_length = static_cast<int>(line_codes.size()), anchor_length = static_cast<int>(anchor_codes.size());

  AnchorAlignment found;
  while (found.start < line_length && line_codes[found.start] == kEditInserted) ++found.start;
  found.lineFirstMatch = found.start;
  while (found.lineFirstMatch < line_length && line_codes[found.lineFirstMatch] != kEditEqual) ++found.lineFirstMatch;
  found.anchorFirstMatch = static_cast<int>(std::min(anchor_codes.find(kEditEqual), anchor_codes.size()));
  found.end = line_length - 1;
  while (found.end >= 0 && line_codes[found.end] == kEditInserted) --found.end;
  // When the whole line is inserted, start is the line's length and end is -1, which this covers
  // too. Past it, both ends hold a code other than inserted, so the gap count can leave them out.
  if (found.start >= found.end) return std::nullopt;

  found.matches = Count(anchor_codes, kEditEqual);
  found.substitutions = Count(anchor_codes, kEditSubstituted);
  found.insertions = Count(anchor_codes, kEditInserted);
  for (int i = found.start + 1; i < found.end; ++i) found.gaps += line_codes[i] == kEditInserted;

  FindLongestRun(line_codes, anchor_codes, found);
  // A run that begins with a blank says nothing about where the words lie.
  if (found.runLength >= 1 && found.runAnchorStart < anchor_length && anchor[found.runAnchorStart] == kBlank) {
    // A run of 4 from anchor character 5 becomes 3 from character 6; both starts move, since the
    // run pairs the same characters in both texts.
    ++found.runAnchorStart;
    ++found.runPageStart;
    --found.runLength;
  }
  return found;
}

int CompareCandidates(const AnchorCandidate& a, const AnchorCandidate& b, bool use_distance) {
  const AnchorAlignment &x = a.alignment, &y = b.alignment;
  if (x.matches != y.matches) return x.matches > y.matches ? 1 : -1;
  // Errors are anchor characters without an equal partner; gaps, the extra characters of the line,
  // do not count here.
  const int x_errors = x.substitutions + x.insertions, y_errors = y.substitutions + y.insertions;
  if (x_errors != y_errors) return x_errors < y_errors ? 1 : -1;
  if (x.runLength != y.runLength) return x.runLength > y.runLength ? 1 : -1;
  if (!use_distance) return 0;
  return SquaredDistance(a) <= SquaredDistance(b) ? 1 : -1;
}

std::vector<RECT> AnchorLetterBoxes(std::span<const int> counts, std::span<const LETTER* const> letters) {
  std::vector<RECT> boxes(counts.size());
  for (size_t i = 0; i < counts.size(); ++i) {
    const LETTER* anchor = letters[i];
    RECT& box = boxes[i];
    // The first letter is read before the count is looked at, so an anchor needs at least one
    // letter. Right and bottom lie one past the last pixel: left 10 and width 5 give 15.
    box = {anchor[0].left, anchor[0].top, anchor[0].left + anchor[0].width, anchor[0].top + anchor[0].height};
    for (int k = 1; k < counts[i]; ++k) {
      const LETTER& letter = anchor[k];
      box.left = std::min<int>(box.left, letter.left);
      box.top = std::min<int>(box.top, letter.top);
      box.right = std::max(box.right, letter.left + letter.width);
      box.bottom = std::max(box.bottom, letter.top + letter.height);
    }
  }
  return boxes;
}

RECERR CallStoredCallback(PROGRESSMONITOR* monitor, void* stored) {
  const auto* callback = static_cast<const StoredCallback*>(stored);
  // REC_OK lets the caller carry on when no callback was stored.
  if (!callback || !callback->function) return REC_OK;
  return callback->function(monitor, callback->context);
}

}  // namespace velmora
