/*
 * Settles which zero-or-O letters of a page are zeros and which are O's, changing the letters in
 * place. PageModel first gathers the candidates, the words that hold them, their strokes, the O's
 * of alphabetic words and the groups of heights into one O0Page, which the later steps share. The
 * words are then taken from the last to the first: hexadecimal numbers are repaired at once, words
 * that need no decision are passed over, and dictionary words are protected. What remains goes to
 * the decision by the word's own widths and, if that does not decide, to the one by the page.
 */
#include <velmora/characters.h>

#include <algorithm>
#include <array>
#include <new>

#include "image/image.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"
#include "recognition/lexorin/lexorin.h"
#include "recognition/lexorin/o0_page.h"
#include "spell/spell.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr char16_t kZero = u'0';
constexpr std::u16string_view kHyphens = u"-\u00AD\u2013\u2014";
// The median in StrokeBits and the two-row majority in CentreInked are written for exactly three
// rows.
constexpr int kStrokeRows = 3;
// The two bounds are used as a closed range, so the test relies on the values between them in
// LANGUAGES being Cyrillic languages too.
constexpr LANGUAGES kFirstCyrillic = LANG_SRB;
constexpr LANGUAGES kLastCyrillic = LANG_KAB;
constexpr int kShortestAlphabeticWord = 4;
constexpr int kLongestKnownWord = 63;
constexpr int kMostHyphensProtected = 3;

bool IsDigit2To9(char16_t c) { return c >= u'2' && c <= u'9'; }
bool IsDigit1To9(char16_t c) { return c >= u'1' && c <= u'9'; }
bool IsHyphen(char16_t c) { return kHyphens.find(c) != std::u16string_view::npos; }

// Letters read by the barcode, mark and handprint engines are never candidates.
bool FromTextEngine(const LETTER& letter) {
  const int module = ModuleId(letter);
  return module < 3 || module > 10;
}

bool IsCyrillicLanguage(int language) { return language >= kFirstCyrillic && language <= kLastCyrillic; }

// ---- The page model ----

// The highest bin of [from, to] is a cluster's peak, with one height on either side; the parts beside it are split
// the same way.
void SplitHeights(const std::vector<int>& bins, int from, int to, int offset, std::vector<HeightRange>& clusters) {
  // The left part is handled by recursion and the right part by the loop, so clusters come out in
  // ascending order. On a tie the greater height becomes the peak. Heights 20, 20, 21 and 30
  // smooth to 3 at 20, 3 at 21 and 1 at 30: the peak 21 gives the range 20 to 22, and the peak 30
  // gives 29 to 30.
  while (from <= to) {
    int peak = from;
    for (int h = from; h <= to; ++h) {
      if (bins[h] >= bins[peak]) peak = h;
    }
    SplitHeights(bins, from, peak - 2, offset, clusters);
    if (bins[peak] != 0) clusters.emplace_back(std::max(peak - 1, from) + offset, std::min(peak + 1, to) + offset);
    from = peak + 2;
  }
}

// The groups of heights, from the smallest up: the peaks of the heights' histogram, smoothed over neighbouring
// heights, within [least, greatest].
std::vector<HeightRange> HeightClusters(std::span<const int> heights, int least, int greatest) {
  std::vector<HeightRange> clusters;
  // Covers the case of nothing measured, where the least height still has its starting value
  // INT32_MAX.
  if (greatest < least) return clusters;
  std::vector<int> histogram(static_cast<size_t>(greatest - least + 1), 0);
  // Every height has to lie within [least, greatest], or the index falls outside the histogram.
  for (const int height : heights) ++histogram[height - least];
  std::vector<int> smooth(histogram.size(), 0);
  for (size_t h = 0; h < histogram.size(); ++h) {
    // A height that does not occur stays at zero, so a gap between two neighbours cannot become a
    // peak of its own.
    if (histogram[h] == 0) continue;
    smooth[h] = histogram[h] + (h > 0 ? histogram[h - 1] : 0) + (h + 1 < histogram.size() ? histogram[h + 1] : 0);
  }
  SplitHeights(smooth, 0, static_cast<int>(smooth.size()) - 1, least, clusters);
  return clusters;
}

class PageModel {
 public:
  explicit PageModel(O0Page& page) : page_(page) {}

  // Fills `candidates`, `digits` and `word_starts` in one forward walk, which leaves all three
  // ascending; CandidatesOf needs that order for its binary search. Returns false when the page
  // has no candidate, and the other steps are then not run.
  bool ScanCandidates() {
    const std::span<LETTER> letters = page_.letters;
    const int count = static_cast<int>(letters.size());
    int start = 0;
    while (start < count && (IsSpace(letters[start]) || !FromTextEngine(letters[start]))) ++start;
    int word_start = start;
    page_.least_height = INT32_MAX;
    for (int i = start; i < count; ++i) {
      const LETTER& letter = letters[i];
      // A space parts two words only when the letter before it ends a word; any other space stays
      // inside its word. LexorinWordFeatures uses the same rule, so a start recorded here gives
      // the same word there.
      if (IsSpace(letter) && i > 0 && EndsWord(letters[i - 1])) {
        int next = i;
        while (next < count && IsSpace(letters[next])) ++next;
        word_start = next;
        continue;
      }
      // A hyphen that carries a line end at a word's start belongs to the line before.
      if (i == word_start && IsHyphen(letter.code) && EndsLine(letter)) {
        word_start = i + 1;
        continue;
      }
      if (!FromTextEngine(letter)) continue;
      if (IsZeroOrO(letter.code)) {
        page_.candidates.push_back(i);
        // A word with several candidates is recorded once, at its first one.
        if (page_.word_starts.empty() || word_start > page_.word_starts.back()) page_.word_starts.push_back(word_start);
        Measure(letter);
      } else if (IsDigit2To9(letter.code)) {
        page_.digits.push_back(i);
        Measure(letter);
      }
    }
    return !page_.candidates.empty();
  }

  void MeasureStrokes() {
    // Sized before the image is looked at, so that there is one entry for each candidate even when
    // nothing can be measured; zero then means that nothing is known of the stroke.
    page_.stroke_bits.assign(page_.candidates.size(), 0);
    const CImage* image = GetSlotImg(&page_.page, II_OCR);
    // Ink reads single bits, so only an image of one bit per pixel will do.
    if (image == nullptr || image->GetBitsPerPixel() != 1) return;
    const ImageReadLock reading(*image);
    if (!reading) return;
    for (size_t k = 0; k < page_.candidates.size(); ++k) {
      page_.stroke_bits[k] = StrokeBits(*image, page_.letters[page_.candidates[k]]);
    }
  }

  void CollectLetterOs() {
    // The words are walked backwards but each word's letters forwards, so `letter_os` is not in
    // ascending order.
    for (auto it = page_.word_starts.rbegin(); it != page_.word_starts.rend(); ++it) {
      int position = *it;
      const O0Word word = LexorinWordFeatures(page_, position, false);
      // Must add up exactly, so a digit or an inner hyphen rules the word out. "BOAT." has three
      // other letters, one O and one closing mark, which makes its length of 5.
      const bool plain = word.letters + word.letter_os + word.PunctuationMarks() == word.Length();
      if (!plain || word.Length() < kShortestAlphabeticWord || IsSuspect(page_.letters[word.first])) continue;
      for (int i = word.first; i < word.end; ++i) {
        if (IsLetterO(page_.Code(i))) page_.letter_os.push_back(i);
      }
    }
  }

  void ClusterHeights() {
    std::vector<int> heights;
    // Only candidates are counted, though the limits also take in the digits 2 to 9; every
    // candidate was measured, so each one fits the limits.
    for (const int index : page_.candidates) heights.push_back(page_.letters[index].height);
    page_.height_clusters = HeightClusters(heights, page_.least_height, page_.greatest_height);
  }

 private:
  void Measure(const LETTER& letter) {
    // Despite its name, `page_width` is the width of the widest candidate or digit, not that of
    // the page.
    page_.page_width = std::max<int>(page_.page_width, letter.width);
    page_.least_height = std::min<int>(page_.least_height, letter.height);
    page_.greatest_height = std::max<int>(page_.greatest_height, letter.height);
  }

  // The leftmost pixel is the top bit of its byte: x = 10 tests 0x20 in byte 1.
  static bool Ink(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

  // Measures across three middle rows: where the ink begins and ends, and how wide its two rims are.
  static uint8_t StrokeBits(const CImage& image, const LETTER& letter) {
    const int w = letter.width;
    const int left = letter.left;
    if (w <= 0 || left + w > image.Width()) return 0;
    std::array<int, kStrokeRows> first_ink{}, first_white{}, last_end{}, last_start{};
    const int top = letter.top + letter.height / 2 - 1;
    for (int r = 0; r < kStrokeRows; ++r) {
      const int y = top + r;
      // These are also the values that a row without ink gives, so a row outside the image counts
      // as blank. One such row is outvoted by the median; two make the ink width negative, and the
      // result is 0.
      first_ink[r] = w;
      first_white[r] = w;
      last_end[r] = 0;
      last_start[r] = 0;
      if (y < 0 || y >= image.Height()) continue;
      const uint8_t* row = image.Row(y);
      int x = 0;
      while (x < w && !Ink(row, left + x)) ++x;
      first_ink[r] = x;
      while (x < w && Ink(row, left + x)) ++x;
      first_white[r] = x;
      int end = w;
      while (end > 0 && !Ink(row, left + end - 1)) --end;
      last_end[r] = end;
      int start = end;
      while (start > 0 && Ink(row, left + start - 1)) --start;
      last_start[r] = start;
    }
    const auto median = [](const std::array<int, kStrokeRows>& v) {
      // The sum less the largest and the smallest leaves the middle one of three, so one damaged
      // row does not decide.
      return v[0] + v[1] + v[2] - std::max({v[0], v[1], v[2]}) - std::min({v[0], v[1], v[2]});
    };
    // The ink's width less the gap between the rims is the width of both strokes. For a letter 20
    // wide with ink at 1 to 5 and 15 to 19 (ends exclusive), ink is 18 and strokes are 8, or 44 %:
    // this sets kStrokeUnderSixty and kStrokeThin. A solid row counts its ink twice and so comes
    // out thick.
    const int ink = median(last_end) - median(first_ink);
    const int strokes = ink - (median(last_start) - median(first_white));
    // Ink that covers three quarters of the box or less is not judged: at a width of 20 it must
    // exceed 15.
    if (ink * 4 <= w * 3) return 0;
    uint8_t bits = 0;
    if (strokes * 100 > ink * 50) bits |= kStrokeThick;
    if (strokes * 100 < ink * 60) bits |= kStrokeUnderSixty;
    if (strokes * 100 < ink * 40) bits |= kStrokeUnderForty;
    if (strokes * 100 > ink * 38) bits |= kStrokeThin;
    return bits;
  }

  O0Page& page_;
};

// ---- Protection and the dictionary ----

bool LexorinZoneWordKnown(const O0Page& page, int zone, std::u16string_view word) {
  const HCHK check = page.page.GetHCHK();
  if (check == nullptr || word.empty() || static_cast<int>(word.size()) > kLongestKnownWord) return false;
  const std::u16string text(word);
  // A failed lookup counts the same as an unknown word, so such a word is simply not protected.
  const auto known = [&](LANGUAGES language) {
    int verdict = 0;
    HDICT dictionary = nullptr;
    if (Failed(ChkZoneWord(&page.page, zone, check, language, text.c_str(), &verdict, &dictionary, 0)) ||
        verdict < kVerdictAccepted) {
      return false;
    }
    DICTDESC description{};
    // A dictionary of this kind does not vouch for one letter.
    return !(text.size() == 1 && dictionary != nullptr && !Failed(ChkGetDictDesc(dictionary, &description)) &&
             (description.kind & 0xC000) == 0x8000);
  };
  const CZone* ocr_zone = page.page.OCRZone(zone);
  const LANGUAGES first = ocr_zone != nullptr ? ocr_zone->langs[0] : LANG_NO;
  const LANGUAGES second = ocr_zone != nullptr ? ocr_zone->langs[1] : LANG_NO;
  // A zone without a first language is asked about under LANG_AUTO alone; otherwise its languages
  // are tried in turn and the first acceptance ends the search.
  if (first == LANG_NO) return known(LANG_AUTO);
  if (known(first)) return true;
  if (second != LANG_NO && known(second)) return true;
  // LANG_UD comes last, and only when it is not one of the zone's own languages, so it is not
  // looked up twice.
  return first != LANG_UD && second != LANG_UD && known(LANG_UD);
}

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Adds the parts of [first, end) that keep their codes. Slashes split the text before anything is
// tested, so "AND/OR" is looked up as two words; a hyphenated word is tried whole and split only
// if that fails.
void Protect(const O0Page& page, ProtectedRanges& ranges, int zone, int first, int end) {
  // A slash or hyphen at either end leaves an empty piece, which ends here.
  if (end <= first) return;
  for (int i = first; i < end; ++i) {
    if (page.Code(i) == u'/') {
      Protect(page, ranges, zone, first, i);
      Protect(page, ranges, zone, i + 1, end);
      return;
    }
  }
  int hyphens = 0;
  int letter_os = 0;
  int other_letters = 0;
  std::u16string word;
  for (int i = first; i < end; ++i) {
    const char16_t c = page.Code(i);
    word.push_back(c);
    hyphens += c == u'-';
    if (IsLetterO(c)) {
      ++letter_os;
    } else if (ChrUIsAlpha(c)) {
      ++other_letters;
    }
  }
  // Past this count the piece gets no protection at all, which also limits the splitting further
  // down.
  if (hyphens > kMostHyphensProtected) return;
  if (end - first >= 4 && page.Code(first) == u'0' && (page.Code(first + 1) | 0x20) == u'x' &&
      IsHexDigit(page.Code(first + 3))) {
    ranges.emplace_back(first, end);
    return;
  }
  // The word is looked up as it was read, and only if it mixes an O with other letters: "100" and
  // "OO" are not looked up.
  if (static_cast<int>(word.size()) <= kLongestKnownWord && letter_os > 0 && other_letters > 0 &&
      LexorinZoneWordKnown(page, zone, word)) {
    ranges.emplace_back(first, end);
    return;
  }
  for (int i = first; i < end; ++i) {
    // Splits at the first hyphen only; the rest is again tried whole, so "A-B-C" gives "A", then
    // "B-C", and only then "B" and "C".
    if (page.Code(i) != u'-') continue;
    Protect(page, ranges, zone, first, i);
    Protect(page, ranges, zone, i + 1, end);
    return;
  }
}

bool IsProtected(const ProtectedRanges& ranges, int index) {
  return std::ranges::any_of(ranges, [&](const auto& range) { return index >= range.first && index < range.second; });
}

// The word is plainly alphabetic, unless its O's are exactly what makes it so.
bool SkipWord(const O0Page& page, const O0Word& word) {
  // One candidate with ink at its centre is enough to leave the whole word as it was read.
  if ((word.flags & kInkAtCentre) != 0) return true;
  if ((word.flags & kBrokenByLine) != 0 && word.digits == 0) return true;
  const bool letters_only = word.letters + word.zero_or_os == word.Length();
  // More than one lower-case letter, or a single letter that is lower-case, marks an ordinary
  // word: "Oslo" and "Ob" are passed over, "OK" is not.
  if (letters_only && (word.lowers > 1 || (word.letters == 1 && word.lowers == 1))) return true;
  const int alphabetic = word.letters + word.letter_os + word.PunctuationMarks();
  if (alphabetic >= word.Length() && !IsSuspect(page.letters[word.first])) {
    // An alphabetic word that holds letter O's still goes on to be decided. "ROOM" has two other
    // letters and two O's, which makes its length of 4, so the result is false.
    return !(word.letter_os > 0 && alphabetic == word.Length());
  }
  return false;
}

bool IsCyrillicWord(const O0Page& page, const O0Word& word) {
  const CZone* zone = page.page.OCRZone(page.letters[word.first].zone);
  const LANGUAGES language = zone != nullptr ? zone->langs[0] : LANG_NO;
  // The zone's first language decides; the page's setting counts only where the zone names none.
  return IsCyrillicLanguage(language) || (language == LANG_NO && page.cyrillic_page);
}

bool CyrillicPage(const CPage& page) {
  const int* enabled = page.GetEnabledLanguages();
  if (enabled == nullptr) return false;
  for (int language = kFirstCyrillic; language <= kLastCyrillic; ++language) {
    if (enabled[language] != 0) return true;
  }
  return false;
}

// Puts the other reading first among the letter's alternatives, or turns the one equal to its new code into it.
void KeepOtherReading(CLetterCont& store, LETTER& letter, char16_t other) {
  // The letter must already have its new code, since the search is for an alternative equal to
  // that code. Replacing that one keeps the list from repeating the chosen reading.
  const std::vector<std::u16string_view> choices = store.Choices(letter);
  for (size_t k = 0; k < choices.size(); ++k) {
    if (choices[k].size() != 1 || choices[k][0] != letter.code) continue;
    std::u16string pool(store.ChoiceStr());
    size_t offset = letter.choiceOffset;
    // Each entry takes its length, its characters and one more unit. After one single-character
    // entry the next starts 3 units on, and its character is at unit 4.
    for (size_t skip = 0; skip < k; ++skip) offset += pool[offset] + 2;
    // One character replaces one character, so the pool keeps its length and other offsets into it
    // stay valid.
    pool[offset + 1] = other;
    store.PutChoiceStr(std::move(pool));
    return;
  }
  store.insertAltern(CLetterCont::Alternatives::kChoices, letter, 0, std::u16string_view(&other, 1));
}

// A slashed or dotted zero has ink in the middle of its middle rows.
bool CentreInked(const O0Page& page, const LETTER& letter) {
  const CImage* image = GetSlotImg(&page.page, II_OCR);
  if (image == nullptr || image->GetBitsPerPixel() != 1) return false;
  // Looks at the middle column in the same three rows that StrokeBits measures: with top 100 and
  // height 30 these are rows 114 to 116, and two of them must have ink.
  const int x = letter.left + letter.width / 2;
  if (x >= image->Width()) return false;
  const ImageReadLock reading(*image);
  if (!reading) return false;
  int inked = 0;
  const int top = letter.top + letter.height / 2 - 1;
  for (int y = top; y < top + kStrokeRows; ++y) {
    if (y >= 0 && y < image->Height() && (image->Row(y)[x >> 3] & (0x80 >> (x & 7))) != 0) ++inked;
  }
  return inked >= 2;
}

// A hexadecimal number read with letter O's for its zeros: "Ox5DEC" for 0x5DEC, or a run of lower-case hexadecimal
// digits such as "Oe8bbbd4a474" where one capital O stands among them. Neither is a word of any language, so the
// O's are zeros whatever their width says. Trailing punctuation is left out of the test.
constexpr int kShortestPrefixedHex = 4;  // "0x" and two digits
constexpr int kShortestBareHex = 6;
constexpr int kLeastBareHexDigits = 2;  // decimal digits 1 to 9, so that no word of letters a to f qualifies

bool ReadsAsHexNumber(const O0Page& page, const O0Word& word) {
  int end = word.end;
  while (end > word.first && std::u16string_view(u".,;:)").find(page.Code(end - 1)) != std::u16string_view::npos) {
    --end;
  }
  const int length = end - word.first;
  int letter_os = 0;
  for (int i = word.first; i < end; ++i) letter_os += IsLetterO(page.Code(i));
  // Without a letter O there is nothing to turn into a zero, so the word goes on to the other
  // tests.
  if (letter_os == 0) return false;
  const auto hex_or_o = [&](int from) {
    for (int i = from; i < end; ++i) {
      if (!IsHexDigit(page.Code(i)) && !IsLetterO(page.Code(i))) return false;
    }
    return true;
  };
  if (length >= kShortestPrefixedHex && IsZeroOrO(page.Code(word.first)) &&
      (page.Code(word.first + 1) | 0x20) == u'x') {
    return hex_or_o(word.first + 2);
  }
  // No hexadecimal letter is required, so a plain number such as "12O456" passes as well.
  if (length < kShortestBareHex || !hex_or_o(word.first)) return false;
  int digits = 0;
  for (int i = word.first; i < end; ++i) {
    const char16_t c = page.Code(i);
    // Without the prefix, a capital A to F rules the word out; O is the only capital let through.
    if (c >= u'A' && c <= u'F') return false;
    digits += IsDigit1To9(c);
  }
  return digits >= kLeastBareHexDigits;
}

// Turns the letter O's of a hexadecimal number into zeros; the O stays as the other reading.
bool RepairHexNumber(O0Page& page, const O0Word& word) {
  if (!ReadsAsHexNumber(page, word)) return false;
  for (int i = word.first; i < word.end; ++i) {
    LETTER& letter = page.letters[i];
    // Letters already decided or marked to keep their code stay as they are, yet the word still
    // counts as repaired and is not decided again.
    if (!IsLetterO(letter.code) || HasInfo(letter, CHARINFO_DECIDED | CHARINFO_KEEP_CODE)) continue;
    const char16_t other = letter.code;
    // The new code goes in before KeepOtherReading, which compares the alternatives with it; the
    // old code is saved first.
    letter.code = kZero;
    KeepOtherReading(page.store, letter, other);
    SetInfo(letter, CHARINFO_DECIDED);
  }
  return true;
}

}  // namespace

// Both searches need `candidates` in ascending order. With candidates 3, 7, 8 and 20, a word over
// [7, 12) gives {1, 3}; the same positions index `stroke_bits`.
std::pair<size_t, size_t> O0Page::CandidatesOf(const O0Word& word) const {
  const auto begin = std::ranges::lower_bound(candidates, word.first);
  const auto end = std::ranges::lower_bound(candidates, word.end);
  return {static_cast<size_t>(begin - candidates.begin()), static_cast<size_t>(end - candidates.begin())};
}

// Gathers the counts, flags and height ranges of one word in a single walk. When only spaces
// remain, the word is empty and `position` ends at the letter count. Without `with_heights` the
// image is not read, so kInkAtCentre stays unset, but the heights are still gathered.
O0Word LexorinWordFeatures(const O0Page& page, int& position, bool with_heights) {
  const int count = static_cast<int>(page.letters.size());
  while (position < count && IsSpace(page.letters[position])) ++position;
  O0Word word;
  word.first = position;
  int end = position;
  while (end < count && !(end > position && IsSpace(page.letters[end]) && EndsWord(page.letters[end - 1]))) ++end;
  word.end = end;
  position = end;
  std::array<int, 3> o_kinds{};
  int least_height = INT32_MAX, greatest_height = 0;
  int least_top = INT32_MAX, greatest_top = INT32_MIN, least_bottom = INT32_MAX, greatest_bottom = INT32_MIN;
  std::vector<int> heights;
  for (int i = word.first; i < word.end; ++i) {
    const LETTER& letter = page.letters[i];
    const char16_t c = letter.code;
    if (IsDigit1To9(c)) ++word.digits;
    if (IsLetterO(c)) {
      ++word.letter_os;
      // The position in `kLetterO` is the kind: 0 for Latin, 1 for Cyrillic, 2 for Greek.
      ++o_kinds[kLetterO.find(c)];
    } else if (ChrUIsAlpha(c)) {
      ++word.letters;
      if (ChrUIsUpper(c)) ++word.uppers;
      if (ChrUIsLower(c)) ++word.lowers;
    }
    if (IsZeroOrO(c)) {
      ++word.zero_or_os;
      word.widest_zero_or_o = std::max<int>(word.widest_zero_or_o, letter.width);
      if (with_heights && CentreInked(page, letter)) word.flags |= kInkAtCentre;
    }
    // A mark that closes the word is not counted: "1.000,50." has two inner separators.
    if ((c == u'.' || c == u',') && i + 1 < word.end && !EndsWord(letter)) ++word.inner_separators;
    if (EndsLine(letter) && i + 1 < word.end) word.flags |= kBrokenByLine;
    if (IsZeroOrO(c) || IsDigit2To9(c)) {
      heights.push_back(letter.height);
      least_height = std::min<int>(least_height, letter.height);
      greatest_height = std::max<int>(greatest_height, letter.height);
      least_top = std::min<int>(least_top, letter.top);
      greatest_top = std::max<int>(greatest_top, letter.top);
      least_bottom = std::min(least_bottom, Bottom(letter));
      greatest_bottom = std::max(greatest_bottom, Bottom(letter));
    }
  }
  // On a tie the first kind wins, so Latin goes before Cyrillic and Cyrillic before Greek; a word
  // without letter O's gets the Latin one.
  const int most = static_cast<int>(std::ranges::max_element(o_kinds) - o_kinds.begin());
  word.o_letter = o_kinds[most] > 0 ? kLetterO[most] : u'O';
  if (word.Length() > 0) {
    const char16_t opening = page.Code(word.first);
    if (opening == u'\'' || opening == u'"' || opening == u'(') word.flags |= kOpensWithMark;
    const char16_t closing = page.Code(word.end - 1);
    if (std::u16string_view(u".,;!?:'\")").find(closing) != std::u16string_view::npos) {
      word.flags |= kEndsWithPunctuation;
    }
    // The "s" is itself one of the two letters asked for, so "O'S" qualifies.
    if (word.Length() >= 2 && word.letters + word.letter_os >= 2 && (closing == u's' || closing == u'S') &&
        page.Code(word.end - 2) == u'\'') {
      word.flags |= kPossessive;
    }
  }
  // A word with neither a candidate nor a digit from 2 to 9 keeps an empty list of ranges.
  if (heights.empty()) return word;
  // Two groups of heights well apart whose letters do not line up are two sizes of print: the upper is decided
  // first.
  constexpr int kLeastClusterDistance = 3;
  const std::vector<HeightRange> clusters = HeightClusters(heights, least_height, greatest_height);
  // The tops, and likewise the bottoms, may spread over at most two fifths of the distance from
  // the highest top to the lowest bottom. From 100 to 130 that allows 12; the products keep the
  // test free of rounding.
  const bool lined_up = least_top * 3 + greatest_bottom * 2 >= greatest_top * 5 &&
                        greatest_bottom * 3 + least_top * 2 <= least_bottom * 5;
  if (clusters.size() == 2 && clusters[1].first > clusters[0].second + kLeastClusterDistance && !lined_up) {
    word.heights = {clusters[1], clusters[0]};
  } else {
    word.heights = {{least_height, greatest_height}};
  }
  return word;
}

int LexorinBaselineStep(const O0Page& page, int first, int end) {
  for (int i = first; i + 1 < end; ++i) {
    // The first neighbours whose base lines differ by two or more decide, and a difference of one
    // is ignored: 200 followed by 197 gives 1.
    const int a = page.letters[i].baseLine;
    const int b = page.letters[i + 1].baseLine;
    if (std::abs(a - b) >= 2) return a > b ? 1 : -1;
  }
  constexpr std::u16string_view kSkipped = u"\"'*+,-.;\u00AD\u00B0\u00B1\u00B7\u2018\u2019\u201C\u201D\u201E";
  for (int i = first; i < end; ++i) {
    const LETTER& letter = page.letters[i];
    // These marks do not fill the height of a line, so their boxes say nothing about where the
    // base line should be.
    if (kSkipped.find(letter.code) != std::u16string_view::npos) continue;
    // A fifth of the height above the top, or six fifths below it, compared exactly.
    if (letter.baseLine * 5 < letter.top * 5 + letter.height) return -1;
    // Without a step between neighbours, a letter's own box decides. With top 100 and height 30, a
    // base line under 106 gives -1 and one over 136 gives 1.
    if (letter.baseLine * 5 > letter.top * 5 + letter.height * 6) return 1;
  }
  return 0;
}

void LexorinApplyO0(O0Page& page, int threshold, const O0Word& word, char16_t o_letter, HeightRange heights,
                    const ProtectedRanges& protected_ranges) {
  const auto [begin, end] = page.CandidatesOf(word);
  for (size_t k = begin; k < end; ++k) {
    const int index = page.candidates[k];
    LETTER& letter = page.letters[index];
    if (IsProtected(protected_ranges, index) || HasInfo(letter, CHARINFO_DECIDED | CHARINFO_KEEP_CODE)) continue;
    // The height range lets two sizes of print in one word be decided separately, each with its
    // own threshold.
    if (letter.height < heights.first || letter.height > heights.second) continue;
    // A width equal to the threshold gives the zero: at a threshold of 22, a width of 23 becomes
    // the O and 22 the zero.
    const char16_t code = letter.width > threshold ? o_letter : kZero;
    const char16_t other = code == kZero ? o_letter : kZero;
    letter.code = code;
    KeepOtherReading(page.store, letter, other);
    // Set even when the code did not change, so that a later call leaves this letter alone.
    SetInfo(letter, CHARINFO_DECIDED);
  }
}

RECERR LexorinPostCheckPage(CPage& page, HCHK check, CLetterCont& letters) {
  try {
    O0Page model{page, letters, letters.Letters(), check};
    model.cyrillic_page = CyrillicPage(page);
    PageModel builder(model);
    if (!builder.ScanCandidates()) return REC_OK;
    builder.MeasureStrokes();
    builder.CollectLetterOs();
    builder.ClusterHeights();
    // Starts at zero, with one bin more than the widths 0 to `page_width` need.
    model.width_histogram.assign(static_cast<size_t>(model.page_width) + 2, 0);
    for (auto it = model.word_starts.rbegin(); it != model.word_starts.rend(); ++it) {
      // A copy, because LexorinWordFeatures moves it to the word's end.
      int position = *it;
      const O0Word word = LexorinWordFeatures(model, position, true);
      // The hexadecimal test has to come before SkipWord: "Oxabcd" is all letters with five
      // lower-case ones, so SkipWord would pass it over as an ordinary word.
      if (word.Length() == 0 || RepairHexNumber(model, word) || SkipWord(model, word)) continue;
      ProtectedRanges protected_ranges;
      Protect(model, protected_ranges, model.letters[word.first].zone, word.first, word.end);
      // The page's widths are consulted only for a word that its own widths could not decide.
      if (LexorinReferenceWidths(model, word, protected_ranges)) continue;
      LexorinDecideByPage(model, word, IsCyrillicWord(model, word), protected_ranges);
    }
  } catch (const std::bad_alloc&) {
    // Letters are changed in place, so words decided before memory ran out keep their new codes.
    return MEM_NOMEMORY_ERR;
  }
  return REC_OK;
}

}  // namespace velmora
