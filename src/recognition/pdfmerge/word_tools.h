// The word-level tools that every decision of the merge shares: where a word of a vote result starts and ends, the
// page's list of words on which the PDF and recognition agree, the score that tells a real word from a split one,
// the checks of PDF words, and the character sets of the comparison.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "page/letters/letter.h"
#include "recognition/pdfmerge/merge_model.h"
#include "recognition/pdfmerge/merge_records.h"

namespace velmora {

class CLetterCont;
class CVoteObj;
class CVoteRes;
class CVoteSync;
class CVSpellExpert;
struct LETTEREXT;

// ---- Character sets, each a membership test ----

namespace merge_chars {
inline constexpr std::u16string_view kDashes =
    u"\u02D7\u05BE\u0640\u1173\u2212\u2015\uFF0D\u4E00\u30FC\u2010\u2011\u2012\u203E\u2043\u207B\u208B\u3161\u3192"
    u"\u4E00\uFE58\uFE63\uFF0D\uFF3F\u2013\u2014\u00AD";
inline constexpr std::u16string_view kHyphens =
    u"-\u02D7\u05BE\u0640\u1173\u2212\u2015\uFF0D\u4E00\u30FC\u2010\u2011\u2012\u203E\u2043\u207B\u208B\u3161\u3192"
    u"\u4E00\uFE58\uFE63\uFF0D\uFF3F\u2013\u2014\u00AD";
inline constexpr std::u16string_view kSingleQuotes =
    u"\u0060\u0300\u0301\u201B\u2032\uFF07\u05F3\u00B4\u2018\u2019\u201A";
inline constexpr std::u16string_view kDoubleQuotes =
    u"\u030B\u030F\u02DD\u2033\u201F\uFF02\u05F2\u05F4\u201C\u201D\u201E";
// Characters that join the parts of one word.
inline constexpr std::u16string_view kJoiners =
    u"_'\u0060\u0300\u0301\u201B\u2032\uFF07\u05F3\u00B4\u2018\u2019\u201A\u00AF-"
    u"\u02D7\u05BE\u0640\u1173\u2212\u2015\uFF0D\u4E00\u30FC\u2010\u2011\u2012\u203E\u2043\u207B\u208B\u3161\u3192"
    u"\u4E00\uFE58\uFE63\uFF0D\uFF3F\u2013\u2014\u00AD";
// Characters that may stand at the edge of a word without belonging to it.
inline constexpr std::u16string_view kWordEdges =
    u".,'\"\u0060 _-.\uFF3F\u2026"
    u"\u02D7\u05BE\u0640\u1173\u2212\u2015\uFF0D\u4E00\u30FC\u2010\u2011\u2012\u203E\u2043\u207B\u208B\u3161\u3192"
    u"\u4E00\uFE58\uFE63\uFF0D\uFF3F\u2013\u2014\u00AD\u00AF"
    u"\u0060\u0300\u0301\u201B\u2032\uFF07\u05F3\u00B4\u2018\u2019\u201A"
    u"\u030B\u030F\u02DD\u2033\u201F\uFF02\u05F2\u05F4\u201C\u201D\u201E";
inline constexpr std::u16string_view kClauseEnds = u".,;";
inline constexpr std::u16string_view kSymbols = u"-.,\u00AD\u00A9\u00AE\u2122\u00B0";
inline constexpr std::u16string_view kOpeningBrackets = u"[({";
inline constexpr std::u16string_view kClosingBrackets = u"])}";
}  // namespace merge_chars

// Words longer than this are never looked up.
inline constexpr int kMaxCheckedWord = 64;
// A PDF letter is untrusted at this error value (the low bit aside) and above.
inline constexpr int kUntrustedError = 122;

inline bool IsUntrusted(const LETTER& letter) { return (Uncertainty(letter) & 126) >= kUntrustedError; }

// ---- Objects of a result ----

// The script of an object's first unit; Latin for a unit without class.
uint32_t ObjectScript(const CVoteRes& res, int i);
inline bool IsEastAsianScript(uint32_t script) { return (script & 0x0800) != 0; }
// Chinese and Japanese are written without spaces between their words; Korean has them.
bool HoldsIdeographsOrKana(std::u16string_view text);
bool IsSpaceObject(const CVoteRes& res, int i);
// The extension record of a letter of the result, found in the container of its first object; zeros for none.
LETTEREXT ObjectExt(const CVoteRes& res, int i);
// Its space-after flags: the PDF separates a word after the letter.
bool HasSpaceAfter(const CVoteRes& res, int i);
// How far the box of a letter that the PDF slants by its matrix reaches along its line beyond the letter's advance:
// behind its pen at its foot and ahead of its advance at its head; none for an upright letter.
struct SlantReach {
  int behind = 0, ahead = 0;
};
SlantReach SlantReachOf(const CVoteObj& obj);
bool EndsLineOrWord(const CVoteObj& obj);
// Whether PDF letters k and k + 1 touch on one line without a word end between them. The text layer then spells one
// word there, whatever recognition saw: it may read a space beside an accented letter whose mark the rendering sets
// apart, as in "během" read "bě hem", where a fallback font's letter meets the line's own, or where the producer
// places each glyph of a number or of a word set among right-to-left text a hair apart.
bool TouchingInWord(const CVoteRes& pdf, int k);
// Whether object i is a dot of a leader, as a table of contents runs from a title to its page number: one of a run of
// at least three dots on a line, each standing apart from the next as a word of its own.
bool IsLeaderDot(const CVoteRes& res, int i);
// Whether the dots at i and i + 1 lie in a run of dots run together that stands as a word of its own within a leader:
// with the leader's dots before and after it, each a space from the next, the run makes as many as a leader needs. An
// ellipsis, or one that ends a title before its leader, is no such run.
bool LeaderRunsThroughPair(const CVoteRes& res, int i);

// ---- Word bounds ----

// The first object of the word around *position in a result of any kind; *position moves past the word.
int rec_word_bounds(const CVoteRes& res, int* position);

// Modes of pdf_word_bounds.
enum PdfWordMode : int {
  kPdfWordsPlain = 0,
  kPdfWordsSameRun = 1,     // a word holds only letters of one content run
  kPdfWordsOverlapEnd = 2,  // a letter that overlaps the next ends the word
};
// The same over the PDF result with its extension records; the object count when *position is at the end.
int pdf_word_bounds(const CVoteRes& res, int* position, int mode);

// A one- or two-character symbol that stands by itself.
bool isStandaloneSymbol(const CVoteRes& res, int i, bool check_previous);
// Whether splitting the word after `split` would cut one of the acronyms that words are glued to.
bool hasAcronymAt(std::u16string_view word, int split);
// A web or e-mail address.
bool is_web_address(std::u16string_view text);

// ---- Good words ----

namespace GOODWORDS {

inline constexpr int kShortest = 2;
inline constexpr int kLongest = 25;

// The words of one length, as pointers into the recognised result's text.
class xlen_words_list : public issbase<const char16_t*, const char16_t*> {
 public:
  explicit xlen_words_list(int length) : length_(length) {}
  int compare(const char16_t* const& a, const char16_t* const& b) const override;
  const char16_t*& element(int i) override { return words[static_cast<size_t>(i)]; }
  const char16_t* key_of(const char16_t* const& word) const override { return word; }
  int size() const override { return static_cast<int>(words.size()); }
  bool Holds(const char16_t* word) const;

  std::vector<const char16_t*> words;

 private:
  int length_;
};

// One list for each length from 2 to 26; words of 26 units are never entered. Made empty for one merge call.
class good_words {
 public:
  good_words();
  xlen_words_list& List(int length) { return lists_[static_cast<size_t>(length - kShortest)]; }
  const xlen_words_list& List(int length) const { return lists_[static_cast<size_t>(length - kShortest)]; }

 private:
  std::vector<xlen_words_list> lists_;
};

}  // namespace GOODWORDS

// Fills the lists with the recognised words linked one to one to a whole PDF word without differences.
void fill_good_words(GOODWORDS::good_words& lists, const CVoteSync& sync);
// A good word, or a good word followed by one word-edge character.
bool is_good_word(const GOODWORDS::good_words& lists, std::u16string_view word);

// ---- Word scores ----

enum WordScore : int {
  kNoWord = 0,
  kGoodWord = 1,
  kLinkWord = 16,
  kDictionaryWord = 32,
  kNumberWord = 68,
};

// How many letters a word needs to be looked up: rule A also takes a word of letters only.
enum class ShortWordRule { kA, kB };

// The score of objects [first, end) of res; with mark_good, a dictionary word's objects get the good-word flag.
int ScoreWord(CVoteRes& res, int first, int end, const GOODWORDS::good_words& lists, CVSpellExpert& speller,
              ShortWordRule rule, bool mark_good, bool links_count = false);
// The text with quotes, dashes and NUL made plain, for counting and looking up.
std::u16string NormalizeForCheck(std::u16string_view text);
// The first object after `first` and before the last of [first, end) that ends a line with a hyphen: the offset of
// that hyphen in the word's text; 0 when there is none.
int HyphenOffset(const CVoteRes& res, int first, int end);
bool PassesShortWordRule(std::u16string_view word, ShortWordRule rule);

// ---- PDF word checks ----

enum PdfWordFlag : uint32_t {
  kWordGood = 0x01,
  kWordLink = 0x10,
  kWordHyphenated = 0x20,
  kWordNumber = 0x44,
};
enum PdfWordExtra : uint32_t {
  kExtraHasDash = 0x02,
  kExtraAllConfirmed = 0x20,
};

// The text span of a word: its offset in the result's text and its length.
struct WordSpan {
  int offset = 0;
  int length = 0;
};

struct PdfWordCheck {
  uint32_t flags = 0;
  uint32_t extra = 0;
  WordSpan word;
};

// Examines the PDF words of [a_low, a_high) from the last backwards until one is classified; the ranges receive the
// last word examined and its linked recognised range.
PdfWordCheck check_pdf_word(CVoteSync& sync, const GOODWORDS::good_words& lists, CVSpellExpert& speller, int& a_start,
                            int a_low, int& a_end, int a_high, int& b_start, int& b_end, int mode);

}  // namespace velmora
