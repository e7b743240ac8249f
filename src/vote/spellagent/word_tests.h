// Small tests that several rules of the spell agent share, and the shape score of a run of objects.
#pragma once

#include <span>
#include <string_view>

#include "vote/experts/chr_expert.h"
#include "vote/spellagent/vote_access.h"

namespace velmora {

class CVAgentSpell;

// A rectangle with signed edges (right and bottom excluded), so that gaps may go negative.
struct SpellBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool meets(const SpellBox& other) const;
};

// The union of the rectangles of `count` objects from `first`; empty when none lies inside the result.
SpellBox objectsRect(const CVoteRes& res, int first, int count);

// Whether res holds, next to its run [first, end) on its line, objects other than spaces that meet `box` and are
// linked to no letter of the other result. Where the boxes of two readings are shifted, a run of one maps to only
// part of the other's reading of the same letters, and the rest of that reading is unmatched or paired with spaces.
// Objects listed in `removed` are gone from the voted result already and are stepped over like spaces.
bool unpairedLettersBeside(const CVoteRes& res, const spellagent::Side& side, const CVoteRes& other, int first, int end,
                           const SpellBox& box, std::span<const int> removed = {});

bool isEnglishStopWord(std::u16string_view word);

// Whether a word stands between capitalised words (a title), stop words in between skipped. Reports through
// isStopWord when the word itself is a stop word.
bool isTitleCaseNeighbourhood(const CVoteRes& res, std::u16string_view word, int wordStart, int next, bool& isStopWord);

// Whether two texts differ when spaces are stepped over.
bool textsDifferIgnoringSpaces(std::u16string_view a, std::u16string_view b);

bool containsHyphen(std::u16string_view text);

// Whether two texts are the same once their spaces are left out.
bool equalIgnoringSpaces(std::u16string_view a, std::u16string_view b);

// The word with its punctuation around object i, its census and its text.
struct WordAround {
  int start = 0, end = 0;
  std::u16string_view text;
  wc census;
  int length() const { return static_cast<int>(text.size()); }
};
WordAround wordAround(const CVoteRes& res, int i);

// Whether an objection of the agent already takes object i of `first` from the other result.
bool isCoveredByObjection(const CVAgentSpell& agent, int i, int source, const CVoteRes& first, const CVoteRes& second);

// Whether the word boundary after object i of x has no counterpart in y.
bool spaceAfterDisagrees(const spellagent::Side& xSide, const spellagent::Side& ySide, const CVoteRes& x,
                         const CVoteRes& y, int i);

// Whether y's spaces stand at x's widest gaps (the distances between the centres of x's objects).
bool spacesAtWideGaps(const CVoteRes& x, int xFirst, int xCount, const CVoteRes& y, int yFirst, int yCount);

// 0 for ordinary letters, 1 for narrow ones and punctuation, 2 for the widest letters.
int widthClass(char16_t c, int width, int height);

// How inconsistent the widths and heights of a run's letters are: 0 for a clean run.
int runShapeScore(const CVAgentSpell& agent, const CVoteRes& res, int first, int count);

}  // namespace velmora
