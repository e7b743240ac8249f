// Anchor texts looked for among a page's recognised letters: lines of letters cut into runs, the anchor's text
// searched in each run with a bounded number of errors, and every hit kept as a candidate of the anchor.
#pragma once

#include <velmora/letters.h>
#include <velmora/regex.h>

#include <span>
#include <string>
#include <vector>

#include "core/tools/bounded_levenshtein.h"
#include "forms/match/match_anchor.h"

namespace velmora {

class CFormTemplateCollection;

// The letter flags that end a run, and those that end a word.
constexpr uint16_t kRunEndFlags = POS_LINE_END | POS_ZONE_END | POS_PAGE_END | POS_CELL_END;
constexpr uint16_t kLineModeRunEndFlags = POS_ZONE_END | POS_PAGE_END;
constexpr uint16_t kWordEndFlags = kRunEndFlags | POS_WORD_END;

// The image that the letters lie on: its size and resolution, for widened candidate rectangles.
struct SearchImage {
  SIZE size = {0, 0};
  SIZE dpi = {0, 0};
};

// A text found among letters: its distance, the letter where the text's start falls and one past its last letter.
struct LetterHit {
  int distance = 0;
  int start = 0;
  int reach = 0;
};

std::vector<LetterRun> BuildLetterRuns(std::span<const LETTER> letters, bool line_mode);
std::vector<CRecWord> BuildLetterWords(std::span<const LETTER> letters);
// The stretches of each run whose letters lie wholly inside the area; with `whole`, the runs as they are.
std::vector<LetterRun> ClipRuns(const LETTER* letters, const std::vector<LetterRun>& runs, const RECT& area,
                                bool whole);

// The most errors that an anchor text of `length` units may have.
int AnchorErrorBudget(int length);

// The bounded edit distance of text[0, length) against letters[0, count); blank letters may be skipped before each
// comparison. The reach counts the letters consumed, plus one.
EditReach LetterDistance(const char16_t* text, int length, const LETTER* letters, int count, int budget,
                         bool skip_blanks);
// The best place of the text, blanks removed, among letters[.., end) from offset `start` on; its distance is
// budget + 1 when there is none.
LetterHit FindTextInLetters(std::u16string_view text, const LETTER* letters, int end, int start, int budget);

// The pattern's second group in `text` from `position` on: its start and end, counted from the position.
struct PatternHit {
  int start = -1;
  int end = -1;
};
bool MatchPatternAt(REE_HPATTERN pattern, const std::u16string& text, int position, PatternHit& hit);

// Finds the anchor in the runs inside `area` and stores its candidates, at most CMatchAnchor::kMaxCandidates. A
// strict search refuses hits whose missing letters do not suit where the anchor places its point.
int SearchAnchor(const SearchImage& image, CMatchAnchor& anchor, const std::vector<LetterRun>& runs, const RECT& area,
                 bool whole, bool strict, const CFormTemplateCollection& collection, int template_index);

// Searches the anchors from the top of the template down; each anchor found once refines the transform that
// predicts where the next one lies. The anchors end sorted by how many candidates they have.
void LocateAnchors(const SearchImage& image, std::vector<CMatchAnchor>& anchors,
                   const CFormTemplateCollection& collection, int template_index);

}  // namespace velmora
