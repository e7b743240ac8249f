// What the check of zeros and O's knows of a page and of the word it is deciding.
#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "page/letters/letter.h"
#include "spell/spell_types.h"

namespace velmora {

class CLetterCont;
class CPage;

inline constexpr std::u16string_view kZeroOrO = u"0O\u041E\u039F";  // zero, Latin, Cyrillic and Greek O
inline constexpr std::u16string_view kLetterO = u"O\u041E\u039F";
inline constexpr char16_t kCyrillicO = u'\u041E';

inline bool IsZeroOrO(char16_t c) { return kZeroOrO.find(c) != std::u16string_view::npos; }
inline bool IsLetterO(char16_t c) { return kLetterO.find(c) != std::u16string_view::npos; }

// The stroke thickness of a candidate, measured across its middle rows.
enum StrokeBit : uint8_t {
  kStrokeThin = 0x01,  // the rim is more than 38 % of the ink's width: not thin at all
  kStrokeUnderForty = 0x02,
  kStrokeUnderSixty = 0x04,
  kStrokeThick = 0x08,
};

// Marks of a word.
enum O0WordFlag : unsigned {
  kOpensWithMark = 0x01,  // an apostrophe, a quotation mark or a bracket before it
  kEndsWithPunctuation = 0x02,
  kPossessive = 0x04,    // "'s" at its end
  kInkAtCentre = 0x08,   // a slashed or dotted zero
  kBrokenByLine = 0x10,  // a line ends inside it
};

using HeightRange = std::pair<int, int>;  // smallest and largest height, inclusive

struct O0Word {
  int first = 0;    // its first letter, after the spaces before it
  int end = 0;      // one past its last letter
  int digits = 0;   // 1 to 9
  int letters = 0;  // other than the letter O's
  int uppers = 0;
  int lowers = 0;
  int zero_or_os = 0;
  int widest_zero_or_o = 0;
  int letter_os = 0;
  char16_t o_letter = u'O';          // the kind of O that it holds most
  int inner_separators = 0;          // full stops and commas inside it
  unsigned flags = 0;                // O0WordFlag
  std::vector<HeightRange> heights;  // of its candidates and digits: one range, or the upper and the lower

  int Length() const { return end - first; }
  int PunctuationMarks() const {
    return ((flags & kOpensWithMark) != 0) + ((flags & kEndsWithPunctuation) != 0) + ((flags & kPossessive) != 0);
  }
  // Letters and punctuation alone, as in an ordinary word.
  bool IsAlphabetic() const { return letters + letter_os + PunctuationMarks() >= Length(); }
};

struct O0Page {
  CPage& page;
  CLetterCont& store;
  std::span<LETTER> letters;
  HCHK check;
  bool cyrillic_page = false;
  std::vector<int> candidates;       // the zero-or-O letters
  std::vector<int> digits;           // 2 to 9
  std::vector<int> letter_os;        // the O's of plainly alphabetic words
  std::vector<int> word_starts;      // of the words that hold candidates, ascending
  std::vector<uint8_t> stroke_bits;  // StrokeBit, one for each candidate
  int page_width = 0;
  int least_height = 0;
  int greatest_height = 0;
  std::vector<HeightRange> height_clusters;
  std::vector<int> width_histogram;  // over widths 0 to page_width

  char16_t Code(int index) const { return letters[index].code; }
  // The candidates of a word, as positions in `candidates`.
  std::pair<size_t, size_t> CandidatesOf(const O0Word& word) const;
};

// Half-open ranges of letters that keep their codes.
using ProtectedRanges = std::vector<std::pair<int, int>>;

// The word that starts at `position` (after its spaces); `position` moves to its end.
O0Word LexorinWordFeatures(const O0Page& page, int& position, bool with_heights);

// 1 when the base lines step down within the word, -1 when they step up, 0 when they keep level.
int LexorinBaselineStep(const O0Page& page, int first, int end);

// Gives the word's candidates in the height range the O letter when they are wider than `threshold`, else the zero.
void LexorinApplyO0(O0Page& page, int threshold, const O0Word& word, char16_t o_letter, HeightRange heights,
                    const ProtectedRanges& protected_ranges);

// The two deciders, tried in this order: the word's own widths, then those of the page. True when one decided.
bool LexorinReferenceWidths(O0Page& page, const O0Word& word, const ProtectedRanges& protected_ranges);
void LexorinDecideByPage(O0Page& page, const O0Word& word, bool cyrillic, const ProtectedRanges& protected_ranges);

}  // namespace velmora
