#include "recognition/arabic/latin_merge.h"

#include <velmora/characters.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/arabic/known_words.h"
#include "engine/module_store.h"
#include "engine/wrappers/arabic.h"
#include "engine/wrappers/zelto.h"
#include "geometry/rect.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/arabic/latin_screening.h"
#include "support/text.h"
#include "support/unicode.h"

namespace velmora {
namespace {

constexpr int kLatinModule = RM_PLIXFONT_TND;
constexpr int kArabicModule = RM_ASIAN;

bool IsBlank(const LETTER& letter) { return ChrUIsSpace(letter.code); }

// A stretch [first, last] of one container's letters.
struct Run {
  int first = 0;
  int last = 0;
  RECT box{};  // of the letters that are no spaces
  int zone = 0;
};

RECT InkBox(const CLetterCont& letters, int first, int last) {
  RECT box{};
  for (int i = first; i <= last; ++i) {
    if (!IsSpace(letters[i]) && letters[i].width > 0) box = Union(box, Box(letters[i]));
  }
  return box;
}

std::vector<Run> LinesOf(const CLetterCont& letters) {
  std::vector<Run> lines;
  for (int first = 0; first < letters.Count();) {
    int last = first;
    while (last + 1 < letters.Count() && !EndsLine(letters[last])) ++last;
    lines.push_back({first, last, InkBox(letters, first, last), letters[first].zone});
    first = last + 1;
  }
  return lines;
}

// The words of a line: letters between spaces.
std::vector<Run> WordsOf(const CLetterCont& letters, const Run& line) {
  std::vector<Run> words;
  for (int i = line.first; i <= line.last;) {
    if (IsSpace(letters[i])) {
      ++i;
      continue;
    }
    int last = i;
    while (last + 1 <= line.last && !IsSpace(letters[last + 1])) ++last;
    words.push_back({i, last, InkBox(letters, i, last), letters[i].zone});
    i = last + 1;
  }
  return words;
}

int VerticalOverlap(const RECT& a, const RECT& b) { return std::min(a.bottom, b.bottom) - std::max(a.top, b.top); }
int CentreX(const RECT& box) { return (box.left + box.right) / 2; }

// The Arabic line that a Latin word stands on: the same zone, and more than half of the lower one's height shared.
int LineOfWord(const std::vector<Run>& lines, const Run& word) {
  int best = -1, best_overlap = 0;
  for (int i = 0; i < std::ssize(lines); ++i) {
    if (lines[i].zone != word.zone || IsEmpty(lines[i].box)) continue;
    const int overlap = VerticalOverlap(lines[i].box, word.box);
    const int lower = std::min(Height(lines[i].box), Height(word.box));
    if (2 * overlap > lower && overlap > best_overlap) best = i, best_overlap = overlap;
  }
  return best;
}

// The mean uncertainty grade of the letters.
double MeanUncertainty(const CLetterCont& letters, const std::vector<int>& indexes) {
  double sum = 0;
  for (const int i : indexes) sum += Uncertainty(letters[i]);
  return indexes.empty() ? 0 : sum / static_cast<double>(indexes.size());
}

int HorizontalOverlap(const LETTER& letter, const RECT& box) {
  return std::min(Right(letter), static_cast<int>(box.right)) -
         std::max(static_cast<int>(letter.left), static_cast<int>(box.left));
}

// The uncertainty grade above which a Latin word that covers no Arabic letter is taken for the Latin engine's reading
// of Arabic ink. On Arabic pages the Latin words of the page read at grades below 5, and what the Latin engine reads
// from Arabic letters at 35 and above, mostly 100; the recogniser's boxes of joined letters are estimates, and leave
// some of the Arabic ink under no Arabic letter.
constexpr double kMostDoubtOnNoArabic = 20;

// A lone mark of the Latin engine that lies by half or more within the box of the same mark of the Arabic reading is
// that mark read twice: the box that the Arabic module gives a full stop is loose, wider than the stop's ink, and the
// Latin stop inside it covers too little of it to take its place, so that the line came out with two stops.
bool IsMarkReadTwice(const CLetterCont& arabic, const Run& line, const CLetterCont& latin, const Run& word) {
  if (word.first != word.last || !ispunct_uni(latin[word.first].code)) return false;
  const int width = Width(word.box);
  for (int i = line.first; i <= line.last; ++i) {
    const LETTER& letter = arabic[i];
    if (letter.code == latin[word.first].code && 2 * HorizontalOverlap(letter, word.box) >= width) return true;
  }
  return false;
}

// A number of the Latin engine that the Arabic reading holds as well, digit for digit, among the letters that its box
// reaches: the Arabic reading stays. The Latin engine may give the first digit of a number that follows an Arabic word
// a box over that word's ink too, and the number then took the place of the word.
bool IsNumberReadTwice(const CLetterCont& arabic, const Run& line, const CLetterCont& latin, const Run& word) {
  std::u16string number, reached;
  for (int i = word.first; i <= word.last; ++i) {
    const char16_t code = latin[i].code;
    if (isalpha_uni(code)) return false;
    if (!IsBlank(latin[i])) number += code;
  }
  if (std::ranges::none_of(number, [](char16_t code) { return isdigit_uni(code); })) return false;
  for (int i = line.first; i <= line.last; ++i) {
    const LETTER& letter = arabic[i];
    if (!IsBlank(letter) && HorizontalOverlap(letter, word.box) > 0) reached += letter.code;
  }
  return reached.find(number) != std::u16string::npos;
}

// The marks that close the number of a list item or of a section ("2.", "3)", "4:").
constexpr std::u16string_view kNumberClosingMarks = u".):";

bool IsWithinColumns(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right;
}

// A number of the Latin engine that is the Arabic reading's digits, digit for digit, with a closing mark that the
// Arabic reading lacks, and whose marks lie within the box of the Arabic digits: the Arabic module boxed the digit of a
// list item with its stop and gave only the digit ("2" for "2."). The Latin reading holds what the page shows, however
// much the Latin engine doubts the lone digit of a line of Arabic text.
bool IsNumberWithTheStopInItsBox(const CLetterCont& arabic, const Run& line, const CLetterCont& latin,
                                 const Run& word) {
  std::u16string digits, reached;
  std::vector<RECT> marks;
  for (int i = word.first; i <= word.last; ++i) {
    const char16_t code = latin[i].code;
    if (isdigit_uni(code)) {
      digits += code;
    } else if (kNumberClosingMarks.find(code) != kNumberClosingMarks.npos) {
      marks.push_back(Box(latin[i]));
    } else if (!IsBlank(latin[i])) {
      return false;
    }
  }
  if (digits.empty() || marks.empty()) return false;
  RECT digits_box{};
  for (int i = line.first; i <= line.last; ++i) {
    const LETTER& letter = arabic[i];
    if (IsBlank(letter) || letter.width == 0 || HorizontalOverlap(letter, word.box) <= 0) continue;
    if (!isdigit_uni(letter.code)) return false;
    reached += letter.code;
    digits_box = Union(digits_box, Box(letter));
  }
  // The Latin engine reads the line from left to right, the Arabic module gives its digits in display order as well.
  return reached == digits &&
         std::ranges::all_of(marks, [&](const RECT& mark) { return IsWithinColumns(mark, digits_box); });
}

// A word that covers no Arabic letter and that the Latin engine doubts was read from Arabic ink.
bool IsDoubtedOnNoArabic(const CLetterCont& latin, const Run& word) {
  std::vector<int> word_letters;
  for (int i = word.first; i <= word.last; ++i) {
    if (!IsSpace(latin[i])) word_letters.push_back(i);
  }
  return MeanUncertainty(latin, word_letters) > kMostDoubtOnNoArabic;
}

// The Latin letters that a digit can look like: a Latin engine may read a number so.
constexpr std::u16string_view kDigitLookalikes = u"BbDGgIiLlOoQqSsTZz";
constexpr int kLeastLettersOfAWordReadAsDigits = 3;
// The marks that join the parts of one Latin word, as in an address or a file name ("info@maktaba.org"), and the full
// stop after a word: the Arabic module reads them among the digits and signs that it makes of the word.
constexpr std::u16string_view kPartJoiningMarks = u"@.-_/:";
constexpr int kLeastLettersOfADoubtedWordOnANumber = 5;

constexpr char16_t kFirstArabicBlock = u'\u0600', kLastArabicBlock = u'\u06FF';

bool InArabicBlock(char16_t code) { return code >= kFirstArabicBlock && code <= kLastArabicBlock; }

// A digit, or a sign of no script that writes from right to left: what the Arabic module makes of Latin letters.
bool IsLeftToRightSign(char16_t code) {
  if (isdigit_uni(code)) return true;
  if (isalpha_uni(code) || ChrUIsSpace(code) || IsRightToLeftCharacter(code)) return false;
  return !InArabicBlock(code);
}

// The Arabic module read the ink as a number of Western digits, with at most a few signs among them: no Arabic letter
// nor Arabic-Indic digit, the Arabic module's reading of an Arabic number.
bool IsWesternNumber(const CLetterCont& arabic, const std::vector<int>& under) {
  const auto western = [&](int i) { return IsLeftToRightSign(arabic[i].code) && !InArabicBlock(arabic[i].code); };
  const auto digits = std::ranges::count_if(under, [&](int i) { return isdigit_uni(arabic[i].code) != 0; });
  return !under.empty() && std::ranges::all_of(under, western) && 2 * digits > std::ssize(under);
}

// The Arabic module's data knows few Latin letters and reads a Latin word, such as a name, as a number of which it
// is sure, mixed at most with a few letters and marks, or as one sign ("©" for "boxe"). The word of Latin letters,
// with the marks that join its parts, that the Latin engine reads there without doubt is what the page holds, when more
// of the Arabic letters under it are digits and signs of the left to right scripts than Arabic letters, and the word
// has a letter that no digit looks like. Over a long word, of which the Arabic module read nothing but Western digits
// and signs, the Latin engine's doubt does not count: its grades over a face of an Arabic page rise for well-read words
// too ("Siemens" at 100 over "516116115"), while the short numbers of a line of prose, which it may read as a few
// doubtful letters ("TTA" for "40"), stay.
bool IsLatinWordReadAsDigits(const CLetterCont& arabic, const std::vector<int>& under, const CLetterCont& latin,
                             const std::vector<int>& word_letters) {
  const auto is_latin_letter = [&](int i) {
    return isalpha_uni(latin[i].code) && bidiclass_uni(latin[i].code) == BidiClass::kLeftToRight;
  };
  const auto joins_parts = [&](int i) { return kPartJoiningMarks.find(latin[i].code) != kPartJoiningMarks.npos; };
  if (!std::ranges::all_of(word_letters, [&](int i) { return is_latin_letter(i) || joins_parts(i); })) return false;
  std::vector<int> letters;
  std::ranges::copy_if(word_letters, std::back_inserter(letters), is_latin_letter);
  if (std::ssize(letters) < kLeastLettersOfAWordReadAsDigits) return false;
  const auto looks_like_a_digit = [&](int i) { return kDigitLookalikes.find(latin[i].code) != kDigitLookalikes.npos; };
  if (std::ranges::all_of(letters, looks_like_a_digit)) return false;
  const bool long_word_on_a_number =
      std::ssize(letters) >= kLeastLettersOfADoubtedWordOnANumber && IsWesternNumber(arabic, under);
  if (!long_word_on_a_number && MeanUncertainty(latin, word_letters) > kMostDoubtOnNoArabic) return false;
  const auto signs = std::ranges::count_if(under, [&](int i) { return IsLeftToRightSign(arabic[i].code); });
  const auto arabic_letters =
      std::ranges::count_if(under, [&](int i) { return IsRightToLeftCharacter(arabic[i].code); });
  return signs > 0 && 2 * arabic_letters < std::ssize(under);
}

// A name or a word in Latin letters that the Arabic module read as Arabic letters ("Python" as a word of seven
// letters): the Latin engine reads it with little doubt, though not as surely as the Arabic module's mean grade, which
// the well-read letters of a Latin word pull down. The two readings are weighed by the page's dictionaries: the Latin
// reading is a word that they know, none of the Arabic words that the module made of the ink is one, and the module
// was in doubt over some of its letters. What the Latin engine reads from Arabic ink fails one of these: its few
// known words ("ale", "call") stand over known Arabic words, or over letters of which the module was sure. Over the
// faces of some Arabic pages the Latin engine doubts the names of the page more ("Linux" at 44 to 72, "Berlin" at 62);
// the known words that it reads there from Arabic ink at such grades are written in small letters ("poll", "pale"),
// while those that it begins with a capital it doubts more still ("Whey" at 76, "Joan" at 100).
constexpr double kMostDoubtOfAKnownLatinWord = 25;
constexpr double kMostDoubtOfAKnownName = 65;
constexpr int kLeastDoubtOfTheArabicReading = 5;

// A word of the Arabic reading that mixes Arabic letters with Western digits ("طالا07") is no Arabic word: Arabic text
// writes its numbers apart, and in Arabic-Indic digits as often as not. The Arabic module makes such words of the
// letters of a Latin word that it knows too little of, and the speller, which weighs the Arabic letters alone, may
// know what is left of them.
bool MixesArabicLettersWithWesternDigits(std::span<const LETTER> word) {
  const auto western_digit = [](const LETTER& letter) {
    return isdigit_uni(letter.code) && !InArabicBlock(letter.code);
  };
  const auto arabic_letter = [](const LETTER& letter) {
    return InArabicBlock(letter.code) && IsRightToLeftCharacter(letter.code) && isalpha_uni(letter.code);
  };
  return std::ranges::any_of(word, western_digit) && std::ranges::any_of(word, arabic_letter);
}

// The words of the Arabic reading under a Latin word, cut at the spaces between them.
std::vector<std::span<const LETTER>> ArabicWordsUnder(const CLetterCont& arabic, const std::vector<int>& under) {
  std::vector<std::span<const LETTER>> words;
  for (int first = under.front(); first <= under.back();) {
    int end = first;
    while (end <= under.back() && !IsSpace(arabic[end])) ++end;
    if (end > first) words.push_back(arabic.Letters().subspan(first, end - first));
    first = end + 1;
  }
  return words;
}

bool IsKnownLatinWordReadAsArabic(const ArabicLexicon& lexicon, const CLetterCont& arabic,
                                  const std::vector<int>& under, const CLetterCont& latin,
                                  const std::vector<int>& word_letters) {
  if (under.empty()) return false;
  std::u16string written;
  int letters = 0;
  bool capital = false;
  for (const int i : word_letters) {
    const char16_t code = latin[i].code;
    if (isdigit_uni(code)) return false;
    if (isalpha_uni(code)) {
      if (bidiclass_uni(code) != BidiClass::kLeftToRight) return false;
      if (letters++ == 0) capital = isupper_uni(code);
    }
    written += code;
  }
  const std::vector<std::span<const LETTER>> words = ArabicWordsUnder(arabic, under);
  // Over a reading that mixes Arabic letters with Western digits, in one word or in words that a single Latin word
  // spans ("00 لاالات" for "Python"), the Latin engine's doubt does not count: over the faces where the Arabic module
  // fails on a Latin name, the Latin engine doubts the name too ("Python" at 87).
  const bool no_arabic_text =
      MixesArabicLettersWithWesternDigits(arabic.Letters().subspan(under.front(), under.back() - under.front() + 1));
  const double most_doubt = capital ? kMostDoubtOfAKnownName : kMostDoubtOfAKnownLatinWord;
  if (letters < kLeastLettersOfAWordReadAsDigits) return false;
  if (!no_arabic_text && MeanUncertainty(latin, word_letters) > most_doubt) return false;
  const auto doubted = [&](int i) { return Uncertainty(arabic[i]) >= kLeastDoubtOfTheArabicReading; };
  if (std::ranges::none_of(under, doubted) || lexicon.KnowsWritten(written) != true) return false;
  bool judged = false;
  for (const std::span<const LETTER> word : words) {
    if (MixesArabicLettersWithWesternDigits(word)) {
      judged = true;
      continue;
    }
    const std::optional<bool> known = lexicon.Knows(word);
    if (known == true) return false;
    judged = judged || known.has_value();
  }
  return judged;
}

// The gap, in pixels, between the ink of a letter and the piece below it that still makes them one stroke.
constexpr int kStrokeJoin = 1;

// The line finder may cut the tall strokes of an Arabic line at the top of the line's band, and the Latin engine then
// reads the cut-off tops as a line of their own ("1 a"). The clumps show the stroke going on: a piece of ink that
// starts where the letter ends, under most of its columns.
bool IsTopOfATallerStroke(const LETTER& letter, const CLetterCont& clumps) {
  const int bottom = Bottom(letter);
  return std::ranges::any_of(clumps, [&](const LETTER& clump) {
    return std::abs(clump.top - bottom) <= kStrokeJoin && 2 * HorizontalOverlap(clump, Box(letter)) > letter.width;
  });
}

// A word on no Arabic line each of whose letters is the top of a taller stroke was read from Arabic ink.
bool IsReadFromStrokeTops(const CLetterCont& latin, const Run& word, const CLetterCont& clumps) {
  bool any = false;
  for (int i = word.first; i <= word.last; ++i) {
    if (IsSpace(latin[i])) continue;
    if (!IsTopOfATallerStroke(latin[i], clumps)) return false;
    any = true;
  }
  return any;
}

// The words of a Latin line that the merge keeps though they stand on no Arabic line.
struct HomelessLine {
  Run line;
  std::vector<Run> words;
};

// How much surer, in uncertainty grades, the Latin engine must be of a word than the Arabic module of the letters
// under it for the word to take their place. Shown the ink of a plain Arabic face, the Latin engine may read a word
// without doubt ("ple" for "عام" at grade 0), where the Arabic module is as sure of its letters (grades 0 to 2); the
// Latin words of the page that the Arabic module reads as Arabic letters rather than digits leave it in doubt, and the
// Latin engine is surer of them by one and a half grades and more.
constexpr double kLeastLeadOfTheLatinReading = 1;

// Both engines may have read the same ink: a Latin word takes the place of the Arabic letters under it when it is the
// clearly surer reading, and is left out otherwise. A word that covers none of them by half but overlaps the Arabic
// letters on both of its sides, or that the Latin engine doubts, was read from the ink of a joined Arabic word, which
// the Arabic reading already holds, and is left out too. Marks the Arabic letters that it replaces.
bool TakesThePlace(const CLetterCont& arabic, const Run& line, const CLetterCont& latin, const Run& word,
                   const ArabicLexicon* lexicon, std::vector<bool>& replaced) {
  const bool adds_a_stop = IsNumberWithTheStopInItsBox(arabic, line, latin, word);
  if (!adds_a_stop && (IsMarkReadTwice(arabic, line, latin, word) || IsNumberReadTwice(arabic, line, latin, word))) {
    return false;
  }
  std::vector<int> under, word_letters;
  bool overlaps_left = false, overlaps_right = false;
  for (int i = line.first; i <= line.last; ++i) {
    const LETTER& letter = arabic[i];
    if (IsSpace(letter) || letter.width == 0) continue;
    const int shared = HorizontalOverlap(letter, word.box);
    // The digits of a number whose stop the Latin reading adds give way whole, however loose their box.
    if (2 * shared > letter.width || (adds_a_stop && shared > 0)) under.push_back(i);
    if (shared <= 0) continue;
    (CentreX(Box(letter)) <= CentreX(word.box) ? overlaps_left : overlaps_right) = true;
  }
  for (int i = word.first; i <= word.last; ++i) {
    if (!IsSpace(latin[i])) word_letters.push_back(i);
  }
  const bool on_arabic_ink = overlaps_left && overlaps_right;
  if (under.empty() && (on_arabic_ink || IsDoubtedOnNoArabic(latin, word))) return false;
  if (!under.empty() && !adds_a_stop &&
      MeanUncertainty(latin, word_letters) + kLeastLeadOfTheLatinReading > MeanUncertainty(arabic, under) &&
      !IsLatinWordReadAsDigits(arabic, under, latin, word_letters) &&
      !(lexicon && IsKnownLatinWordReadAsArabic(*lexicon, arabic, under, latin, word_letters))) {
    return false;
  }
  for (const int i : under) replaced[i] = true;
  return true;
}

// Copies [first, first + count) of `source` and returns the index after them.
int Append(CLetterCont& target, const CLetterCont& source, int first, int count) {
  if (count > 0) target.CopyItem(source, first, count);
  return target.Count();
}

// The letters [from, Count()) of the target form one line: its end flags go to its last letter.
void CloseLine(CLetterCont& target, int from) {
  if (from >= target.Count()) return;
  uint16_t ends = 0;
  for (int i = from; i < target.Count(); ++i) {
    ends |= target[i].layout & POS_END_MASK;
    target[i].layout &= ~POS_END_MASK;
  }
  target.Last().layout |= ends | POS_LINE_END;
}

// The Latin engine gives a bracket the code of the shape that it sees, while the lines hold those of the reading
// order, which show mirrored where the text runs from right to left: "(1)" at the start of an Arabic line shows its
// opening bracket at the right, as ")". The brackets of the merged Latin words that stand in such a run take the code
// that they mean. The lines are in display order: reversed, they are in reading order but for the letters of their
// left-to-right runs, whose order within a run does not change what the runs are.
void GiveLatinBracketsTheirReadingCodes(CLetterCont& letters) {
  for (const Run& line : LinesOf(letters)) {
    std::u16string reversed;
    for (int i = line.last; i >= line.first; --i) reversed += letters[i].code;
    if (!std::ranges::any_of(reversed, [](char16_t code) { return IsRightToLeftCharacter(code); })) continue;
    for (const BidiRun& run : BidiRuns(reversed, true)) {
      if (!run.right_to_left) continue;
      for (int place = run.start; place < run.start + run.length; ++place) {
        LETTER& letter = letters[line.last - place];
        if (ModuleId(letter) == kLatinModule && ismirror_uni(letter.code)) {
          letter.code = static_cast<char16_t>(mirror_uni(letter.code));
        }
      }
    }
  }
}

class MergeStep final : public ArabicMergePort {
  RECERR MergeArabicLatinRuns(CPage& page, CLetterCont& latin, CLetterCont& letters) const override {
    return velmora::MergeArabicLatinRuns(page, latin, letters);
  }
};

}  // namespace

void MergeLetterRuns(CLetterCont& target, const CLetterCont& arabic, const CLetterCont& latin,
                     const CLetterCont& clumps, const ArabicLexicon* lexicon) {
  const std::vector<Run> lines = LinesOf(arabic);
  std::vector<std::vector<Run>> words_on_line(lines.size());
  // The words of Latin lines that stood on no Arabic line, after the Arabic line above them in their zone. Such a
  // word covers no Arabic letter: where the Arabic module read nothing of a line, the Latin engine's reading of its
  // Arabic ink would otherwise make a line of garbage.
  std::vector<std::vector<HomelessLine>> lines_after(lines.size() + 1);
  for (const Run& latin_line : LinesOf(latin)) {
    HomelessLine homeless{latin_line};
    for (const Run& word : WordsOf(latin, latin_line)) {
      const int line = LineOfWord(lines, word);
      if (line >= 0) {
        words_on_line[line].push_back(word);
      } else if (!IsDoubtedOnNoArabic(latin, word) && !IsReadFromStrokeTops(latin, word, clumps)) {
        homeless.words.push_back(word);
      }
    }
    if (homeless.words.empty()) continue;
    const RECT box = InkBox(latin, homeless.words.front().first, homeless.words.back().last);
    size_t after = 0;  // 0: before every line
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].zone == latin_line.zone && lines[i].box.top <= box.top) after = i + 1;
    }
    if (after == 0) {
      const auto first_of_zone = std::ranges::find(lines, latin_line.zone, &Run::zone);
      after = static_cast<size_t>(first_of_zone - lines.begin());
    }
    lines_after[after].push_back(std::move(homeless));
  }

  target.Free();
  const auto emit_latin_lines = [&](size_t slot) {
    for (const HomelessLine& line : lines_after[slot]) {
      const int from = target.Count();
      // The space after each word comes along, and the one that closes the Latin line.
      for (const Run& word : line.words) {
        const int space = word.last + 1;
        const bool spaced = space < line.line.last && IsSpace(latin[space]) && &word != &line.words.back();
        Append(target, latin, word.first, word.last - word.first + 1 + (spaced ? 1 : 0));
      }
      if (IsSpace(latin[line.line.last])) Append(target, latin, line.line.last, 1);
      CloseLine(target, from);
    }
  };
  std::vector<bool> replaced(static_cast<size_t>(arabic.Count()), false);
  // Copies the Arabic letters [from, to) that no Latin word replaced.
  const auto emit_arabic = [&](int from, int to) {
    for (int i = from; i < to;) {
      if (replaced[i]) {
        ++i;
        continue;
      }
      int end = i;
      while (end < to && !replaced[end]) ++end;
      Append(target, arabic, i, end - i);
      i = end;
    }
  };
  emit_latin_lines(0);
  for (size_t l = 0; l < lines.size(); ++l) {
    const Run& line = lines[l];
    std::vector<Run> words;
    for (const Run& word : words_on_line[l]) {
      if (TakesThePlace(arabic, line, latin, word, lexicon, replaced)) words.push_back(word);
    }
    std::ranges::stable_sort(words, {}, [](const Run& word) { return CentreX(word.box); });
    const int from = target.Count();
    // The closing space of a line stays last.
    const int body_end = IsSpace(arabic[line.last]) && line.last > line.first ? line.last : line.last + 1;
    int next = line.first;
    for (const Run& word : words) {
      int place = next;
      while (place < body_end && CentreX(Box(arabic[place])) <= CentreX(word.box)) ++place;
      emit_arabic(next, place);
      Append(target, latin, word.first, word.last - word.first + 1);
      next = place;
    }
    emit_arabic(next, line.last + 1);
    CloseLine(target, from);
    emit_latin_lines(l + 1);
  }
}

RECERR MergeArabicLatinRuns(CPage& page, CLetterCont& latin, CLetterCont& arabic) {
  if (latin.Empty() || arabic.Empty() || !page.FindRecord<ZeltoPageData>()) return REC_OK;
  CLetterCont clumps;
  if (Failed(ModuleStore().Zelto().GetPPClumps(page, clumps)) || clumps.Empty()) return REC_OK;
  CLetterCont reading;
  reading.MoveFrom(arabic);
  RemoveLatinLookalikes(page, latin, reading, clumps);
  const ArabicLexicon lexicon(page);
  MergeLetterRuns(arabic, reading, latin, clumps, &lexicon);
  GiveLatinBracketsTheirReadingCodes(arabic);
  InsertRunChangeSpaces(arabic);
  DropLoneModuleLetters(arabic);
  return REC_OK;
}

void InsertRunChangeSpaces(CLetterCont& letters) {
  constexpr int kSmallest = 3;
  if (letters.Count() < kSmallest) return;
  // Three quarters of a space's width: the gap that makes a change of engine a word boundary.
  const auto three_quarters = [](int width) { return width * 3 / 4; };
  std::vector<int> places;
  const LETTER* last_space = nullptr;
  for (int i = 0; i + 1 < letters.Count(); ++i) {
    const LETTER& letter = letters[i];
    if (IsBlank(letter)) last_space = &letter;
    if (EndsLine(letter)) {
      last_space = nullptr;
      continue;
    }
    const LETTER& next = letters[i + 1];
    if (IsBlank(letter) || ModuleId(next) == ModuleId(letter) || IsBlank(next) || EndsLine(next)) continue;
    int end = i + 2;
    while (end < letters.Count() && !EndsLine(letters[end]) && !IsBlank(letters[end])) ++end;
    const bool found = end < letters.Count();
    const LETTER& closing = letters[found ? end : letters.Count() - 1];
    const int gap = next.left - Right(letter);
    int threshold = 0;
    if (last_space) {
      threshold = EndsLine(closing) ? three_quarters(last_space->width)
                                    : three_quarters((closing.width + last_space->width) / 2);
    } else if (found && closing.width != 0 && IsBlank(closing)) {
      threshold = three_quarters(closing.width);
    } else {
      continue;
    }
    if (gap >= threshold) places.push_back(i + 1);
  }
  for (auto place = places.rbegin(); place != places.rend(); ++place) {
    letters.InsertSpace(*place, letters[*place].left, 1, false);
  }
}

void DropLoneModuleLetters(CLetterCont& letters) {
  std::vector<int> lone;
  for (int i = 1; i + 2 < letters.Count(); ++i) {
    const LETTER &before = letters[i - 1], &letter = letters[i], &after = letters[i + 1];
    if (IsBlank(letter) || ModuleId(letter) != kArabicModule) continue;
    if (ModuleId(before) != kLatinModule || ModuleId(after) != kLatinModule) continue;
    if (ChrUIsAlpha(before.code) && ChrUIsAlpha(after.code)) lone.push_back(i);
  }
  for (auto index = lone.rbegin(); index != lone.rend(); ++index) letters.DeleteLetter(*index);
}

void InstallArabicMerge() {
  static const MergeStep step;
  arabic_merge_port = &step;
}

}  // namespace velmora
