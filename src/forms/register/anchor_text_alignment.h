// Finding the text of a letter anchor in a line of page text: the line as text, the alignment of the anchor text
// with it, and the order in which the candidates of one anchor are kept.
#pragma once

#include <velmora/errors.h>
#include <velmora/letters.h>
#include <velmora/progress.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// How an anchor text lies in a line text; positions count characters of the two texts.
struct AnchorAlignment {
  int start = 0;  // where the aligned part of the line begins
  int end = 0;    // its last character
  int anchorFirstMatch = 0;
  int lineFirstMatch = 0;
  int runAnchorStart = -1;  // the longest stretch of equal characters, in the anchor
  int runPageStart = -1;    // and in the line
  int runLength = 0;
  int matches = 0;
  int substitutions = 0;
  int insertions = 0;  // anchor characters that the line lacks
  int gaps = 0;        // line characters inside the aligned part that the anchor lacks
};

// One line of the page where an anchor's text was found.
struct AnchorCandidate {
  int anchor = 0;
  AnchorAlignment alignment;
  double pageX = 0, pageY = 0;          // the centre of the matched page letters
  double templateX = 0, templateY = 0;  // the centre of the same letters on the template
};

// The codes of the line that starts at letter `first`, a blank after a blank left out, into `text`. Returns the index
// after the letter that ends the line; count + 1 when the letters end first, and first + 1 when there is none.
int LettersToText(std::span<const LETTER> letters, int first, std::u16string& text);

// The first place where `needle` stands in `text`, unit by unit; the text's length when it is nowhere.
size_t FindInText(std::u16string_view text, std::u16string_view needle);

// The search that the alignment runs with.
size_t AlignSearchCallback(std::u16string_view text, std::u16string_view needle);

// Nothing when less than two characters of the line take part.
std::optional<AnchorAlignment> AlignAnchorText(std::u16string_view line, std::u16string_view anchor);

// 1 when a comes first, -1 when b does: more matches, fewer errors, a longer run, and with `use_distance` a page
// centre nearer the template centre (a first when equally near). 0 for a tie without `use_distance`.
int CompareCandidates(const AnchorCandidate& a, const AnchorCandidate& b, bool use_distance);

// The bounding box of each anchor's letters.
std::vector<RECT> AnchorLetterBoxes(std::span<const int> counts, std::span<const LETTER* const> letters);

// A progress callback and its context, kept to be called from elsewhere.
struct StoredCallback {
  PROGMON_CB* function = nullptr;
  void* context = nullptr;
};

// A progress callback whose context is a StoredCallback: it calls that one with its own context, and answers 0 when
// there is none.
RECERR CallStoredCallback(PROGRESSMONITOR* monitor, void* stored);

}  // namespace velmora
