#include "engines/reader/line_reader.h"

#include "engines/reader/dirt.h"

#include <velmora/languages.h>
#include <velmora/letters.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <ranges>
#include <span>

#include "engines/reader/letter_boxes.h"
#include "engines/reader/letter_case.h"
#include "engines/reader/letters_in_spaces.h"
#include "engines/reader/marks.h"
#include "engines/reader/small_capitals.h"
#include "engines/reader/word_gaps.h"
#include "geometry/regions/dinkus.h"
#include "support/log.h"
#include "support/text.h"
#include "support/unicode.h"
#include "text/characters/classify.h"
#include "text/languages/look_alikes.h"

namespace velmora::reader {
namespace {

// Characters, and the plain ones that are written for them where they are not to be had.
constexpr std::u16string_view kFancy = u"‘’‚“”„–—éÉ";
constexpr std::u16string_view kPlain = u"'',\"\"\"--eE";
static_assert(kFancy.size() == kPlain.size());

// Marks of polytonic Greek. Monotonic Greek writes none of them: the recogniser, which knows both, reads the tonos of
// a vowel as an accent or as a breathing, and the iota written below a vowel, or a length mark, is not there at all.
// Monotonic Greek sets no tonos on a word of one syllable, such as the articles "ο", "η", "οι", "της" and "των", "και"
// or "ως", where polytonic print sets a breathing, a grave or a circumflex: read on such a word, none of these stands
// for a tonos. Only the acute of a word such as "ή" ("or") does. A word of polytonic print sets its breathing on its
// first vowel and its accent where the word is stressed, often on another letter ("ἐπεὶ", "ὑμεῖς"): there the accent
// is the tonos, and the breathing, which monotonic Greek does not write, goes; a tonos read as a breathing is the
// only mark of its word.
constexpr std::u16string_view kAccents = u"\u0300\u0301\u0342";
constexpr std::u16string_view kBreathings = u"\u0313\u0314";
constexpr std::u16string_view kMarksDropped = u"\u0345\u0304\u0306";
constexpr char16_t kTonos = u'\u0301', kDialytika = u'\u0308';
constexpr char16_t kFirstPolytonic = u'\u1F00', kLastPolytonic = u'\u1FFF';
// A percentage that the data of a script without the percent sign reads as figures: a figure and the two that stand
// for the sign at the least.
constexpr size_t kFewestSymbolsOfAPercentage = 3;
// The recogniser is mostly unsure of the figures that it reads for the sign, and then the number is read again.
constexpr int kLeastDoubtOfAPercentageReadAsFigures = 20;
// A figure that the script's data reads with this doubt or more is read again; the Latin data is sure of its own
// reading below it.
constexpr int kLeastDoubtOfFiguresReadAgain = 20;
// The pairs of figures that the Greek data reads, sure of them, for the sign's two rings in some faces ("3696" for
// "36%" in Noto Sans, "3666" in FreeSerif, "3,500" for "3,5%" in FreeSerif, "8,526" in Lato, "11,236" in Lato at
// 150 dpi, "31,290" for "+1,2%" in GFS Neohellenic): a number that ends in one of them is read again however sure it
// is, and takes the Latin reading only where that ends in the sign.
constexpr std::u16string_view kFiguresReadForAPercentSign[] = {u"96", u"66", u"26", u"36", u"00", u"90"};
// The recogniser's data that reads the Roman numerals of a text in another script.
constexpr std::string_view kDataOfRomanNumerals = "eng";
// The recogniser's data that reads a percent sign after figures in every face, where the data of other Latin languages
// reads it as figures.
constexpr std::string_view kDataOfPercentSigns = "eng";
// The recogniser's data that reads the "@" of an e-mail address, where the data of other Latin languages reads it as
// letters or marks.
constexpr std::string_view kDataOfAtSigns = "eng";
// The figures that the data of Latin languages other than English reads, sure of them, for a percent sign after a
// number: two for its rings ("6196" for "61 %" in Hungarian), or one for the whole sign ("444" for "44 %" in
// Lithuanian, "466" for "46 %" in Turkish).
constexpr std::u16string_view kLatinFiguresReadForAPercentSign[] = {u"96", u"66", u"26", u"36", u"90", u"4", u"6"};
// Turkish sets the sign before its number ("%18,6"), and its data reads the sign there as one figure or two ("918,6",
// "9418,6", "618,6", "900,4", "2650"), where the English data reads it as it stands.
constexpr std::string_view kLanguageOfSignsBeforeNumbers = "tur";
constexpr std::u16string_view kLatinFiguresReadForASignBefore[] = {u"94", u"96", u"90", u"26", u"9", u"6"};
// The psili and the koronis standing alone are the apostrophe of an elided word in polytonic print ("δ’ οὖν"), drawn
// as it is.
constexpr std::u16string_view kGreekApostrophes = u"\u1FBD\u1FBF";
constexpr char16_t kApostrophe = u'\u2019';

bool IsPolytonic(char16_t code) { return code >= kFirstPolytonic && code <= kLastPolytonic; }

// What the recogniser may read on a polytonic letter's vowel, beside a breathing.
enum class AccentElsewhere { kNo, kYes };

// The letter of monotonic Greek that a letter with polytonic marks stands for, or the letter itself.
char16_t MonotonicForm(char16_t code, bool one_syllable, AccentElsewhere accent_elsewhere = AccentElsewhere::kNo) {
  if (!IsPolytonic(code)) return code;
  if (IsIn(kGreekApostrophes, code)) return kApostrophe;
  const std::u16string parts = decompose_uni(code);
  if (parts.size() < 2) return code;
  std::u16string letter(1, parts.front());
  bool acute = false, other_accent = false, breathing = false;
  for (const char16_t mark : std::u16string_view(parts).substr(1)) {
    if (mark == kTonos) {
      acute = true;
    } else if (IsIn(kAccents, mark)) {
      other_accent = true;
    } else if (IsIn(kBreathings, mark)) {
      breathing = true;
    } else if (mark == kDialytika) {
      letter += mark;
    } else if (!IsIn(kMarksDropped, mark)) {
      return code;
    }
  }
  const bool breathing_for_tonos = breathing && accent_elsewhere == AccentElsewhere::kNo;
  if (acute || (!one_syllable && (other_accent || breathing_for_tonos))) letter += kTonos;
  const std::u16string composed = compose_uni(letter);
  return composed.size() == 1 ? composed.front() : code;
}

char16_t PlainForm(char16_t code, const Alphabet& alphabet, bool one_syllable = false,
                   AccentElsewhere accent_elsewhere = AccentElsewhere::kNo) {
  if (alphabet.Allows(code)) return code;
  if (const char16_t monotonic = MonotonicForm(code, one_syllable, accent_elsewhere);
      monotonic != code && alphabet.Allows(monotonic)) {
    return monotonic;
  }
  if (IsIn(kGreekApostrophes, code)) code = kApostrophe;
  const size_t place = kFancy.find(code);
  return place == kFancy.npos ? code : kPlain[place];
}

// The vowels of Greek, small and capital, without their marks; and the pairs of them that make one syllable.
constexpr std::u16string_view kGreekVowels = u"αεηιουωΑΕΗΙΟΥΩ";
constexpr std::u16string_view kDiphthongs[] = {u"αι", u"ει", u"οι", u"υι", u"ου", u"αυ", u"ευ", u"ηυ"};

// The first and the end of the run of letters around the symbol at `i` that no word's start breaks.
std::pair<size_t, size_t> LettersOfWordAt(std::span<const Symbol> symbols, size_t i) {
  size_t first = i, end = i + 1;
  while (first > 0 && !symbols[first].starts_word && isalpha_uni(symbols[first - 1].code)) --first;
  while (end < symbols.size() && !symbols[end].starts_word && isalpha_uni(symbols[end].code)) ++end;
  return {first, end};
}

// Whether the word at `i`, the run of letters around it that no word's start breaks, has one syllable at most: one
// vowel, or one pair of them read as one sound. A tonos or dialytika on the first of a pair, or a dialytika on the
// second, parts the two into syllables of their own, as in "τσάι" or "ευνοΐα".
bool HasOneSyllable(std::span<const Symbol> symbols, size_t i) {
  const auto [first, end] = LettersOfWordAt(symbols, i);
  int syllables = 0;
  char16_t previous = 0;  // the vowel before, in small form, when it may begin a pair
  for (size_t k = first; k < end; ++k) {
    const std::u16string parts = decompose_uni(symbols[k].code);
    const char16_t base = parts.empty() ? symbols[k].code : parts.front();
    if (!IsIn(kGreekVowels, base)) {
      previous = 0;
      continue;
    }
    const char16_t small = static_cast<char16_t>(tolower_uni(base));
    const std::u16string_view marks = std::u16string_view(parts).substr(parts.empty() ? 0 : 1);
    const std::u16string pair = {previous, small};
    const bool joins = previous && !IsIn(marks, kDialytika) && std::ranges::count(kDiphthongs, pair) > 0;
    if (!joins) ++syllables;
    const bool parted =
        std::ranges::any_of(marks, [](char16_t mark) { return IsIn(kAccents, mark) || mark == kDialytika; });
    previous = joins || parted ? 0 : small;
  }
  return syllables <= 1;
}

// Whether a letter of the word at `i` other than that one, as the recogniser read it, carries an accent.
AccentElsewhere AccentInWordBesides(std::span<const Symbol> symbols, size_t i) {
  const auto [first, end] = LettersOfWordAt(symbols, i);
  for (size_t k = first; k < end; ++k) {
    if (k == i) continue;
    const std::u16string parts = decompose_uni(symbols[k].code);
    if (std::ranges::any_of(parts, [](char16_t mark) { return IsIn(kAccents, mark); })) return AccentElsewhere::kYes;
  }
  return AccentElsewhere::kNo;
}

// Monotonic Greek sets one tonos on a word, and a dialytika on an iota or an upsilon that makes no sound of one with
// the vowel before it ("προϋπολογισμό", "Ευρωπαϊκή"). The recogniser reads such a dialytika as a tonos, or as a
// breathing and an accent, and so gives the word two tonoi: the earlier, on an iota or an upsilon after a vowel that it
// would pair with, is the dialytika. A second tonos on the last syllable is an enclitic's ("άνθρωποί μας") and stays.
void WriteDialytikaReadAsTonos(std::span<Symbol> symbols, const Alphabet& alphabet) {
  const auto base_and_tonos = [](char16_t code) {
    const std::u16string parts = decompose_uni(code);
    const char16_t base = parts.empty() ? code : static_cast<char16_t>(tolower_uni(parts.front()));
    return std::pair(base, parts.size() > 1 && IsIn(parts, kTonos));
  };
  for (size_t i = 1; i < symbols.size(); ++i) {
    const auto [base, tonos] = base_and_tonos(symbols[i].code);
    if (!tonos || (base != u'ι' && base != u'υ') || symbols[i].starts_word) continue;
    const auto [before, tonos_before] = base_and_tonos(symbols[i - 1].code);
    const std::u16string pair{before, base};
    if (tonos_before || std::ranges::count(kDiphthongs, pair) == 0) continue;
    const auto [first, end] = LettersOfWordAt(symbols, i);
    const bool tonos_after = std::any_of(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                         symbols.begin() + static_cast<std::ptrdiff_t>(end),
                                         [&](const Symbol& symbol) { return base_and_tonos(symbol.code).second; });
    if (!tonos_after) continue;
    const bool capital = isupper_uni(symbols[i].code);
    const std::u16string composed =
        compose_uni(std::u16string{capital ? static_cast<char16_t>(toupper_uni(base)) : base, kDialytika});
    if (composed.size() != 1 || !alphabet.Allows(composed.front())) continue;
    symbols[i].alternatives.insert(symbols[i].alternatives.begin(), symbols[i].code);
    symbols[i].code = composed.front();
  }
}

}  // namespace

bool FitToAlphabet(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  bool all_fit = true;
  // The marks of a word are judged on the letters as read, before any of them is written in its monotonic form.
  const std::vector<Symbol> read = symbols;
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& symbol = symbols[i];
    // Counting the syllables takes the word's letters apart: only a polytonic letter needs it.
    const bool polytonic = IsPolytonic(symbol.code) || std::ranges::any_of(symbol.alternatives, IsPolytonic);
    const bool one_syllable = polytonic && HasOneSyllable(read, i);
    const AccentElsewhere accent_elsewhere = polytonic ? AccentInWordBesides(read, i) : AccentElsewhere::kNo;
    symbol.code = PlainForm(symbol.code, alphabet, one_syllable, accent_elsewhere);
    for (char16_t& other : symbol.alternatives) other = PlainForm(other, alphabet, one_syllable, accent_elsewhere);
    std::erase_if(symbol.alternatives, [&](char16_t other) { return other == symbol.code || !alphabet.Allows(other); });
    if (alphabet.Allows(symbol.code)) continue;
    symbol.code = CODE_REJECTED;
    all_fit = false;
  }
  if (alphabet.scripts & SCRIPT_GREEK) WriteDialytikaReadAsTonos(symbols, alphabet);
  return all_fit;
}

namespace {

// The widest gap between the piece of a capital's serif and the capital, in x-heights; a quotation mark stands
// farther from its word, a fifth of an x-height or more.
constexpr double kWidestSerifGap = 0.12;
// A double quotation mark is two marks side by side, half an x-height wide or more; the piece of a serif is one,
// narrower.
constexpr double kNarrowestDoubleQuote = 0.42;
// An opening quotation mark is a raised comma turned over: its weight is at its foot. The piece of a serif hangs from
// the bar of its T, heavy at the top and tapering down; it may stand as far as a quarter of an x-height from the T
// where its weight shows it so, half as much ink again in its upper half as in its lower one.
constexpr double kWidestHangingSerifGap = 0.25;
constexpr double kHangingSerifWeight = 1.5;
// Some faces kern an opening quotation mark up to a T ("‘The" in Charter, "“The" in Libertine), within a pixel or two
// of its bar. The mark still shows as one by its shape: a patch of ink of its own, with a quarter as much ink again in
// its lower half as in its upper one or more, wider in its lowest third, at the ball of the comma turned over, than in
// its highest, at the tail, and with a ball that makes it half as wide as it is high or nearly. The piece of a serif
// is widest at the top, where the bar ends; where the recogniser cut off the spur of a T's bar, heavier below and
// narrowing down, it is a thin stroke, two or three times as high as it is wide.
constexpr double kQuoteFootWeight = 1.25;
constexpr int kThirdsOfAQuote = 3;
constexpr double kNarrowestQuote = 0.45;  // width per height
// Capitals whose bar at the top ends free at the left, in a serif that breaks off: Latin, Cyrillic and Greek. Other
// capitals are narrower at the top than at their foot, as an A or a W, or begin with a stem, and a quotation mark
// before them stands close to their box, far from their ink.
constexpr std::u16string_view kCapitalsWithAFreeTopLeft = u"TŢŤТΤ";

// A double quote is printed as two single ones side by side, and the recogniser often reads it so. Two of a kind
// within a word, with no space read between them, stand for the double one, where the zone may hold it. A guillemet
// is two single ones in the same way.
constexpr std::u16string_view kSingleQuotes = u"‘’‚'‹›";
constexpr std::u16string_view kDoubleQuotes = u"“”„\"«»";
static_assert(kSingleQuotes.size() == kDoubleQuotes.size());

// Makes one symbol of the symbol at `i` and the next, read on the ink of one mark.
void JoinWithNext(std::vector<Symbol>& symbols, size_t i) {
  Symbol &first = symbols[i], &second = symbols[i + 1];
  first.uncertainty = std::max(first.uncertainty, second.uncertainty);
  first.rough_centre = (first.rough_centre + second.rough_centre) / 2;
  first.box = Union(first.box, second.box);
  symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

void JoinQuotePairs(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    Symbol &first = symbols[i], &second = symbols[i + 1];
    const size_t kind = kSingleQuotes.find(first.code);
    if (kind == kSingleQuotes.npos || second.code != first.code || second.starts_word) continue;
    if (!alphabet.Allows(PlainForm(kDoubleQuotes[kind], alphabet))) continue;
    first.code = kDoubleQuotes[kind];
    first.alternatives.clear();
    JoinWithNext(symbols, i);
  }
}

// The recogniser's Greek data holds the micro sign beside the small mu and gives either for the letter. Within a word
// of Greek letters it is the letter: the sign stands before the Latin letters of a unit.
constexpr char16_t kMicroSign = u'\u00B5', kSmallMu = u'\u03BC';

bool IsGreekLetter(char16_t code) {
  const uint32_t kind = classifyUni(code);
  return code != kMicroSign && (kind & kUniScriptMask) == kUniGreek && (kind & kUniLetter);
}

void ReadMuInGreekWords(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(kSmallMu)) return;
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (symbols[i].code != kMicroSign) continue;
    const bool greek_before = i > 0 && !symbols[i].starts_word && IsGreekLetter(symbols[i - 1].code);
    const bool greek_after =
        i + 1 < symbols.size() && !symbols[i + 1].starts_word && IsGreekLetter(symbols[i + 1].code);
    if (greek_before || greek_after) symbols[i].code = kSmallMu;
  }
}

// The Thai vowel sara am is written as a small ring over the consonant and a sara aa after it, and has a code of its
// own that the written language always uses. The recogniser gives the ring and the sara aa as two codes, or, where a
// tone mark stands on the same consonant and the ring sits on top of it, reads the ring as the tone mark once more: a
// consonant carries one tone mark at most.
constexpr char16_t kFirstThaiToneMark = u'\u0E48', kLastThaiToneMark = u'\u0E4B';
constexpr char16_t kSaraAa = u'\u0E32', kSaraAm = u'\u0E33', kNikhahit = u'\u0E4D';

bool IsThaiToneMark(char16_t code) { return code >= kFirstThaiToneMark && code <= kLastThaiToneMark; }

void ReadSaraAm(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(kSaraAm)) return;
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    const Symbol& before = i > 0 ? symbols[i - 1] : symbols[i];
    const Symbol& ring = symbols[i];
    Symbol& vowel = symbols[i + 1];
    const bool second_tone_mark = i > 0 && IsThaiToneMark(ring.code) && before.code == ring.code && !ring.starts_word;
    if (vowel.code != kSaraAa || vowel.starts_word || (ring.code != kNikhahit && !second_tone_mark)) continue;
    vowel.code = kSaraAm;
    vowel.alternatives.clear();
    vowel.uncertainty = std::max(vowel.uncertainty, ring.uncertainty);
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// In a face whose ring is small, the recogniser may read the ring of a sara am as the tone mark mai ek, a plain stroke
// that never encloses white. The ink under the mark tells them apart: a ring read so is the sara am with the sara aa
// after it.
constexpr char16_t kMaiEk = u'\u0E48';

// Whether the ink of a blob surrounds white that no path from outside its box reaches, as the ink of a ring does.
bool EnclosesWhite(const Blob& blob) {
  const int width = Width(blob.box) + 2, height = Height(blob.box) + 2;  // a white frame around the ink
  enum : uint8_t { kWhite, kInk, kOutside };
  std::vector<uint8_t> cells(static_cast<size_t>(width) * static_cast<size_t>(height), kWhite);
  const auto cell = [&](int x, int y) -> uint8_t& { return cells[static_cast<size_t>(y) * width + x]; };
  for (const InkRun& run : blob.runs) {
    for (int x = run.left; x < run.right; ++x) cell(x - blob.box.left + 1, run.y - blob.box.top + 1) = kInk;
  }
  std::vector<POINT> open = {{0, 0}};
  cell(0, 0) = kOutside;
  while (!open.empty()) {
    const POINT point = open.back();
    open.pop_back();
    for (const POINT step : {POINT{1, 0}, POINT{-1, 0}, POINT{0, 1}, POINT{0, -1}}) {
      const int x = point.x + step.x, y = point.y + step.y;
      if (x < 0 || y < 0 || x >= width || y >= height || cell(x, y) != kWhite) continue;
      cell(x, y) = kOutside;
      open.push_back({x, y});
    }
  }
  return std::ranges::count(cells, kWhite) > 0;
}

void ReadRingsAsSaraAm(std::vector<Symbol>& symbols, std::span<const Blob> ink, const Alphabet& alphabet) {
  if (!alphabet.Allows(kSaraAm)) return;
  // The ring of the mark stands wholly above the sara aa after it, clear of the loops of the consonant below.
  const auto is_ring = [&](const RECT& mark, const RECT& vowel) {
    return std::ranges::any_of(ink, [&](const Blob& blob) {
      return Contains(mark, Center(blob.box)) && blob.box.bottom <= vowel.top && EnclosesWhite(blob);
    });
  };
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    const Symbol& mark = symbols[i];
    Symbol& vowel = symbols[i + 1];
    if (mark.code != kMaiEk || vowel.code != kSaraAa || vowel.starts_word || IsEmpty(mark.box) || IsEmpty(vowel.box) ||
        !is_ring(mark.box, vowel.box)) {
      continue;
    }
    vowel.code = kSaraAm;
    vowel.alternatives.clear();
    vowel.uncertainty = std::max(vowel.uncertainty, mark.uncertainty);
    vowel.box = Union(vowel.box, mark.box);
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// A word's letters: all of one script, of several, or none.
enum class WordScript { kNoLetters, kLatin, kCyrillic, kGreek, kMixed };

WordScript ScriptOfLetter(char16_t code) {
  switch (classifyUni(code) & kUniScriptMask) {
    case kUniLatin: return WordScript::kLatin;
    case kUniCyrillic: return WordScript::kCyrillic;
    case kUniGreek: return WordScript::kGreek;
    default: return WordScript::kMixed;
  }
}

struct Word {
  size_t first, end;  // its symbols
  WordScript script = WordScript::kNoLetters;
};

std::vector<Word> WordsOf(std::span<const Symbol> symbols) {
  std::vector<Word> words;
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (words.empty() || symbols[i].starts_word) words.push_back({i, i});
    Word& word = words.back();
    word.end = i + 1;
    if (!isalpha_uni(symbols[i].code)) continue;
    const WordScript script = ScriptOfLetter(symbols[i].code);
    word.script = word.script == WordScript::kNoLetters || word.script == script ? script : WordScript::kMixed;
  }
  return words;
}

// The letters of a word, when it holds nothing else between the marks at its ends.
std::optional<std::vector<Symbol>> LettersAlone(std::span<const Symbol> word) {
  const auto is_letter = [](const Symbol& symbol) { return isalpha_uni(symbol.code); };
  const auto first_letter = std::ranges::find_if(word, is_letter);
  const auto past_last_letter = std::find_if(word.rbegin(), word.rend(), is_letter).base();
  if (first_letter >= past_last_letter || !std::all_of(first_letter, past_last_letter, is_letter)) return {};
  return std::vector<Symbol>(first_letter, past_last_letter);
}

// Capitals alone, at least this many: an abbreviation or a name set in capitals.
constexpr size_t kFewestCapitalsOfAnAbbreviation = 2;

bool AreCapitals(std::span<const Symbol> letters) {
  return letters.size() >= kFewestCapitalsOfAnAbbreviation &&
         std::ranges::all_of(letters, [](const Symbol& symbol) { return isupper_uni(symbol.code); });
}

// Whether a word is Latin capitals alone, as an abbreviation or a name set in capitals is ("NASA", "IBM").
bool IsLatinCapitalsAlone(std::span<const Symbol> symbols, const Word& word) {
  if (word.script != WordScript::kLatin) return false;
  const auto letters = LettersAlone(symbols.subspan(word.first, word.end - word.first));
  return letters && AreCapitals(*letters);
}

// The nearest word with letters before or after `word` in the line, or nothing; words that `passed_over` names are
// passed over.
const Word* LetteredNeighbour(std::span<const Word> words, size_t word, int step,
                              const std::function<bool(const Word&)>& passed_over = {}) {
  for (auto i = static_cast<std::ptrdiff_t>(word) + step; i >= 0 && i < std::ssize(words); i += step) {
    if (words[i].script != WordScript::kNoLetters && !(passed_over && passed_over(words[i]))) return &words[i];
  }
  return nullptr;
}

int ScriptGroupOf(WordScript script) {
  switch (script) {
    case WordScript::kLatin: return SCRIPT_LATIN;
    case WordScript::kCyrillic: return SCRIPT_CYRILLIC;
    case WordScript::kGreek: return SCRIPT_GREEK;
    default: return 0;
  }
}

// The script of the lettered words beside a word, where they agree: kMixed where they do not, kNoLetters where there
// are none.
WordScript ScriptAround(const Word* before, const Word* after) {
  if (before && after) return before->script == after->script ? before->script : WordScript::kMixed;
  return before ? before->script : after ? after->script : WordScript::kNoLetters;
}

// A capital standing alone as a word: of Greek or Cyrillic text, the article or preposition that begins a sentence
// ("Η", "В"), and no abbreviation.
bool IsLoneCapital(std::span<const Symbol> letters) { return letters.size() == 1 && isupper_uni(letters.front().code); }

// A capital followed by small letters, as a word begins a sentence.
bool IsCapitalized(std::span<const Symbol> letters) {
  return letters.size() >= 2 && isupper_uni(letters.front().code) &&
         std::all_of(letters.begin() + 1, letters.end(), [](const Symbol& symbol) { return islower_uni(symbol.code); });
}

// What the recogniser is known to read wrongly in a line, mended before the symbols are fitted to the alphabet.
void MendReading(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  JoinQuotePairs(symbols, alphabet);
  ReadMuInGreekWords(symbols, alphabet);
  ReadSaraAm(symbols, alphabet);
}

// The characters that the recogniser may give for the alphabet's: its own, the fancy forms of its plain ones and, for
// Greek, the letters of polytonic print and its apostrophes, which are written in their monotonic forms. Confined to
// monotonic letters, the recogniser drops a letter of polytonic print whole, where it strays to one that cannot be
// written, as a psili read for an apostrophe.
std::string WhitelistOf(const Alphabet& alphabet) {
  std::u16string characters = alphabet.characters + u' ';
  for (const char16_t fancy : kFancy) {
    if (alphabet.Allows(PlainForm(fancy, alphabet))) characters += fancy;
  }
  for (char16_t code = kFirstPolytonic; code <= kLastPolytonic; ++code) {
    if (alphabet.Allows(code)) continue;
    const bool fits = alphabet.Allows(PlainForm(code, alphabet)) || alphabet.Allows(PlainForm(code, alphabet, true));
    if (fits && (isalpha_uni(code) || IsIn(kGreekApostrophes, code))) characters += code;
  }
  return ToUtf8(characters);
}

// Latin letters and digits, one "@" and a dot after it, with nothing but ".", "-", "_" and "+" between.
bool LooksLikeAddress(std::span<const Symbol> symbols) {
  constexpr std::u16string_view kJoiners = u".-_+";
  int ats = 0;
  bool dot_after_at = false;
  for (const Symbol& symbol : symbols) {
    const char16_t code = symbol.code;
    if (code == u'@') {
      ++ats;
    } else if (code == u'.') {
      dot_after_at = dot_after_at || ats > 0;
    } else if (!(isalpha_uni(code) && ScriptOfLetter(code) == WordScript::kLatin) && !isdigit_uni(code) &&
               !IsIn(kJoiners, code)) {
      return false;
    }
  }
  return ats == 1 && dot_after_at;
}

}  // namespace

namespace {

// Han characters, kana, Hangul and Thai: the letters of the Asian scripts whose lines are read with English beside.
bool IsAsianCharacter(char16_t code) {
  const uint32_t script = classifyUni(code) & kUniScriptMask;
  return script == kUniCjk || script == kUniKana || script == kUniHangul || script == kUniThai;
}

// The symbols from `first` to the next that starts a word.
size_t EndOfWord(const std::vector<Symbol>& symbols, size_t first) {
  size_t end = first + 1;
  while (end < symbols.size() && !symbols[end].starts_word) ++end;
  return end;
}

bool IsLatinGuess(std::span<const Symbol> word) {
  const auto asian = [](const Symbol& symbol) { return IsAsianCharacter(symbol.code); };
  const auto letter_or_digit = [](const Symbol& symbol) {
    return isalpha_uni(symbol.code) || isdigit_uni(symbol.code);
  };
  return std::ranges::none_of(word, asian) && std::ranges::any_of(word, letter_or_digit);
}

// The columns of a symbol on the page: its box, or where the recogniser saw it.
std::pair<int, int> ColumnsOf(const Symbol& symbol) {
  if (!IsEmpty(symbol.box)) return {symbol.box.left, symbol.box.right};
  return {symbol.rough_centre, symbol.rough_centre + 1};
}

double MeanConfidence(std::span<const Symbol> symbols) {
  double sum = 0;
  for (const Symbol& symbol : symbols) sum += 100 - symbol.uncertainty;
  return symbols.empty() ? 0 : sum / static_cast<double>(symbols.size());
}

int MiddleOf(const Symbol& symbol) {
  const auto [from, to] = ColumnsOf(symbol);
  return (from + to) / 2;
}

std::u16string TextOf(std::span<const Symbol> symbols) {
  std::u16string text;
  for (const Symbol& symbol : symbols) text += symbol.code;
  return text;
}

// The symbols of `alone` whose middles stand in the columns of `word`, when they are what may stand for it: the range
// of their places in `alone`, empty otherwise. A word of letters that the dictionaries do not know weighs less against
// symbols without a figure: the Asian data reads a Latin word of technical text, such as the name of a command, as
// figures and a letter or two.
std::pair<size_t, size_t> AsianReadingOf(std::span<const Symbol> word, const std::vector<Symbol>& alone,
                                         const KnownWord& known) {
  int left = INT_MAX, right = INT_MIN;
  for (const Symbol& symbol : word) {
    const auto [from, to] = ColumnsOf(symbol);
    left = std::min(left, from), right = std::max(right, to);
  }
  const auto within = [&](const Symbol& symbol) { return MiddleOf(symbol) >= left && MiddleOf(symbol) < right; };
  const auto first = std::ranges::find_if(alone, within);
  const auto end = std::find_if_not(first, alone.end(), within);
  const std::span<const Symbol> own(first, end);
  const auto asian = [](const Symbol& symbol) { return IsAsianCharacter(symbol.code); };
  const auto of_asian_text = [](const Symbol& symbol) {
    return IsAsianCharacter(symbol.code) || isdigit_uni(symbol.code) || ispunct_uni(symbol.code);
  };
  if (std::ranges::none_of(own, asian) || !std::ranges::all_of(own, of_asian_text)) return {};
  const double own_confidence = MeanConfidence(own), guess_confidence = MeanConfidence(word);
  const bool has_letter = std::ranges::any_of(word, [](const Symbol& symbol) { return isalpha_uni(symbol.code); });
  const bool has_figure = std::ranges::any_of(own, [](const Symbol& symbol) { return isdigit_uni(symbol.code); });
  if (own_confidence < guess_confidence &&
      (own_confidence + kWeightOfAKnownWord < guess_confidence || !has_letter || has_figure || known(TextOf(word))))
    return {};
  return {static_cast<size_t>(first - alone.begin()), static_cast<size_t>(end - alone.begin())};
}

}  // namespace

bool HasLatinGuess(const std::vector<Symbol>& symbols) {
  for (size_t first = 0; first < symbols.size(); first = EndOfWord(symbols, first)) {
    if (IsLatinGuess(std::span(symbols).subspan(first, EndOfWord(symbols, first) - first))) return true;
  }
  return false;
}

void ChooseAsianSymbols(std::vector<Symbol>& read, const std::vector<Symbol>& alone, const KnownWord& known) {
  std::vector<Symbol> chosen;
  // Where the Asian reading took a word's place, the white after it is a space as that reading has it: the syllables
  // read as a Latin word stood apart from those after them, which are one word with them.
  std::optional<size_t> after_own;
  for (size_t first = 0; first < read.size();) {
    const size_t end = EndOfWord(read, first);
    const std::span<const Symbol> word = std::span(read).subspan(first, end - first);
    const auto [own_first, own_end] =
        IsLatinGuess(word) ? AsianReadingOf(word, alone, known) : std::pair<size_t, size_t>();
    if (own_first == own_end) {
      chosen.insert(chosen.end(), word.begin(), word.end());
      if (after_own && MiddleOf(alone[*after_own]) >= ColumnsOf(word.front()).first &&
          MiddleOf(alone[*after_own]) < ColumnsOf(word.front()).second) {
        chosen[chosen.size() - word.size()].starts_word = alone[*after_own].starts_word;
      }
      after_own.reset();
    } else {
      chosen.insert(chosen.end(), alone.begin() + static_cast<ptrdiff_t>(own_first),
                    alone.begin() + static_cast<ptrdiff_t>(own_end));
      chosen[chosen.size() - (own_end - own_first)].starts_word =
          own_first == 0 ? word.front().starts_word : alone[own_first].starts_word;
      after_own = own_end < alone.size() ? std::optional(own_end) : std::nullopt;
    }
    first = end;
  }
  read = std::move(chosen);
}

void ReadLatinWordsSpeltInTheScript(const LineImage& image, const RECT& ink, const Alphabet& alphabet,
                                    std::vector<Symbol>& symbols) {
  if (alphabet.latin_languages == alphabet.languages) return;
  // A Roman numeral is written in Latin letters whatever the languages: without one of them the Latin data reads it.
  const std::string latin_data =
      alphabet.latin_languages.empty() ? std::string(kDataOfRomanNumerals) : alphabet.latin_languages;
  std::optional<std::vector<Symbol>> latin;
  const auto read_in_latin = [&] {
    if (!latin) {
      latin = RecognizeLine(image, latin_data, {});
      DropMarksBesideInk(*latin, ink);
    }
    return *latin;
  };
  WriteRomanNumeralsAsReadInLatin(symbols, alphabet, read_in_latin);
  WriteDoubtfulFiguresAsReadInLatin(symbols, alphabet, read_in_latin);
  WritePercentSignsAsReadInLatin(symbols, alphabet, read_in_latin);
  WriteQuestionMarksAsReadInLatin(symbols, alphabet, ink.right, read_in_latin);
  WriteOrdinalOnesAsReadInLatin(symbols, alphabet, read_in_latin);
  if (alphabet.latin_languages.empty()) return;
  WriteAddressesAsReadInLatin(symbols, alphabet, read_in_latin);
  WriteCapitalsAsReadInLatin(symbols, alphabet, read_in_latin);
}

void WriteAddressesAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                 const std::function<std::vector<Symbol>()>& read_in_latin) {
  const auto is_at = [](const Symbol& symbol) { return symbol.code == u'@'; };
  const std::vector<Word> words = WordsOf(symbols);
  bool read = false;
  std::vector<Symbol> latin;
  std::vector<Word> latin_words;
  std::vector<size_t> taken_ats;  // the places in the Latin reading of the "@"s of the addresses written
  for (size_t index = words.size(); index-- > 0;) {
    const Word& word = words[index];
    const auto at = std::find_if(symbols.begin() + static_cast<std::ptrdiff_t>(word.first),
                                 symbols.begin() + static_cast<std::ptrdiff_t>(word.end), is_at);
    if (word.script == WordScript::kLatin || word.script == WordScript::kNoLetters ||
        at == symbols.begin() + static_cast<std::ptrdiff_t>(word.end)) {
      continue;
    }
    if (!read) {
      latin = read_in_latin();
      latin_words = WordsOf(latin);
      read = true;
    }
    // The Latin reading's "@" nearest to the word's, and the word that holds it; a space read before an "@" parts an
    // address from its local part, in either reading.
    const auto nearest = std::ranges::min_element(latin, {}, [&](const Symbol& symbol) {
      return is_at(symbol) ? std::abs(symbol.rough_centre - at->rough_centre) : INT_MAX;
    });
    if (nearest == latin.end() || !is_at(*nearest)) continue;
    const auto place = static_cast<size_t>(nearest - latin.begin());
    // Both parts of an address that a space parted may keep an "@": the address takes the place of one of them.
    if (std::ranges::find(taken_ats, place) != taken_ats.end()) continue;
    auto other = std::ranges::find_if(latin_words, [&](const Word& w) { return w.first <= place && place < w.end; });
    size_t other_first = other->first, first = word.first;
    if (nearest->starts_word && other != latin_words.begin()) other_first = std::prev(other)->first;
    const std::span<const Symbol> read(latin.begin() + static_cast<std::ptrdiff_t>(other_first),
                                       latin.begin() + static_cast<std::ptrdiff_t>(other->end));
    // The word before one that begins with the "@" is its local part where it begins where the Latin reading's
    // address does, within two letters.
    if (at == symbols.begin() + static_cast<std::ptrdiff_t>(word.first) && index > 0 && read.size() > 1) {
      const int pitch = (read.back().rough_centre - read.front().rough_centre) / static_cast<int>(read.size() - 1);
      const int start = symbols[words[index - 1].first].rough_centre;
      if (std::abs(start - read.front().rough_centre) <= 2 * pitch) first = words[index - 1].first;
    }
    const std::span<const Symbol> own(symbols.begin() + static_cast<std::ptrdiff_t>(first),
                                      symbols.begin() + static_cast<std::ptrdiff_t>(word.end));
    if (!LooksLikeAddress(read) ||
        !std::ranges::all_of(read, [&](const Symbol& symbol) { return alphabet.Allows(symbol.code); })) {
      continue;
    }
    const bool starts_word = own.front().starts_word;
    const std::vector<Symbol> replacement(read.begin(), read.end());
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(first),
                  symbols.begin() + static_cast<std::ptrdiff_t>(word.end));
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(first), replacement.begin(), replacement.end());
    for (size_t i = 0; i < replacement.size(); ++i) symbols[first + i].starts_word = i == 0 && starts_word;
    taken_ats.push_back(place);
    if (first < word.first) --index;
  }
}

namespace {

// An abbreviation in capitals that all have twins in the other script: two letters are too few to tell one, unless
// words of small letters of the script stand on both sides of them and no Latin dictionary knows them ("της ΕΕ την").
constexpr size_t kFewestLettersOfATwinnedAbbreviation = 3;
constexpr size_t kFewestLettersOfATwinnedAbbreviationAmidTheScript = 2;

bool IsRomanNumeral(std::u16string_view letters);

bool InSmallLetters(std::span<const Symbol> symbols, const Word* word) {
  return word && std::any_of(symbols.begin() + static_cast<std::ptrdiff_t>(word->first),
                             symbols.begin() + static_cast<std::ptrdiff_t>(word->end),
                             [](const Symbol& symbol) { return islower_uni(symbol.code); });
}

// Whether a word stands beside a word with small letters.
bool StandsBesideSmallLetters(std::span<const Symbol> symbols, std::span<const Word> words, size_t index) {
  return InSmallLetters(symbols, LetteredNeighbour(words, index, -1)) ||
         InSmallLetters(symbols, LetteredNeighbour(words, index, +1));
}

// Whether a word stands between words with small letters.
bool StandsBetweenSmallLetters(std::span<const Symbol> symbols, std::span<const Word> words, size_t index) {
  return InSmallLetters(symbols, LetteredNeighbour(words, index, -1)) &&
         InSmallLetters(symbols, LetteredNeighbour(words, index, +1));
}

// Whether a word of Latin capitals whose letters all have twins, read amid a text of the other script and beside a
// word of small letters, is that script's word set in capitals, as an abbreviation of the script is ("Η ΕΡΤ θα", "του
// ΟΗΕ"): the script's dictionaries know its twins, or the Latin ones know it neither in capitals, as they know a
// Latin abbreviation ("MIT"), nor in small letters, as they know a word. `twin` gives each letter's twin.
bool IsCapitalsOfTheScript(std::span<const Symbol> letters, const std::function<char16_t(char16_t)>& twin,
                           bool beside_small_letters, bool between_small_letters, const Alphabet& alphabet) {
  const size_t fewest =
      between_small_letters ? kFewestLettersOfATwinnedAbbreviationAmidTheScript : kFewestLettersOfATwinnedAbbreviation;
  if (letters.size() < fewest || !beside_small_letters || !alphabet.known_in_latin) return false;
  std::u16string in_the_script, small;
  for (const Symbol& symbol : letters) {
    in_the_script += twin(symbol.code);
    small += static_cast<char16_t>(tolower_uni(symbol.code));
  }
  if (letters.size() < kFewestLettersOfATwinnedAbbreviation && IsRomanNumeral(TextOf(letters))) return false;
  if (alphabet.known && alphabet.known(in_the_script)) return true;
  return !alphabet.known_in_latin(TextOf(letters)) && !alphabet.known_in_latin(small);
}

// One pass over the words of a line: the first writes the words with small letters and the lone capitals in the
// script around them, the second the words of capitals alone.
void WriteTwinsOfWordsInTheScriptAround(std::vector<Symbol>& symbols, const Alphabet& alphabet, bool capitals_pass) {
  const std::vector<Word> words = WordsOf(symbols);
  for (size_t i = 0; i < words.size(); ++i) {
    const Word& word = words[i];
    // An abbreviation or a name in Latin capitals stands in the text of any script, and tells nothing of the script
    // that a word of Latin twins beside it is written in ("To CERN και").
    const auto abbreviation = [&](const Word& other) {
      return word.script == WordScript::kLatin && IsLatinCapitalsAlone(symbols, other);
    };
    const Word *before = LetteredNeighbour(words, i, -1, abbreviation),
               *after = LetteredNeighbour(words, i, +1, abbreviation);
    const WordScript around = ScriptAround(before, after);
    const bool to_latin = around == WordScript::kLatin;
    const WordScript other = to_latin ? word.script : around;
    if (word.script == around || !ScriptGroupOf(word.script) || !(alphabet.scripts & ScriptGroupOf(around)) ||
        (word.script != WordScript::kLatin && !to_latin) ||
        (other != WordScript::kCyrillic && other != WordScript::kGreek)) {
      continue;
    }
    const LookAlikes& twins = other == WordScript::kCyrillic ? kCyrillicLookAlikes : kGreekLookAlikes;
    const std::u16string_view from = to_latin ? twins.letters : twins.latin,
                              to = to_latin ? twins.latin : twins.letters;
    const auto twin = [&](char16_t code) {
      const size_t place = from.find(code);
      return place == from.npos || !alphabet.Allows(to[place]) ? char16_t{0} : to[place];
    };
    const std::span<Symbol> all = std::span(symbols).subspan(word.first, word.end - word.first);
    std::vector<Symbol> letters;
    std::ranges::copy_if(all, std::back_inserter(letters),
                         [](const Symbol& symbol) { return isalpha_uni(symbol.code); });
    if (!std::ranges::all_of(letters, [&](const Symbol& symbol) { return twin(symbol.code) != 0; })) continue;
    const bool at_edge = !before || !after;
    if (to_latin && at_edge &&
        std::ranges::none_of(all, [](const Symbol& symbol) { return isdigit_uni(symbol.code); })) {
      continue;
    }
    const bool has_small = std::ranges::any_of(letters, [](const Symbol& symbol) { return islower_uni(symbol.code); });
    if (capitals_pass) {
      if (to_latin || has_small || at_edge ||
          !IsCapitalsOfTheScript(letters, twin, StandsBesideSmallLetters(symbols, words, i),
                                 StandsBetweenSmallLetters(symbols, words, i), alphabet)) {
        continue;
      }
    } else if (!to_latin && !IsLoneCapital(letters) && (!has_small || (at_edge && !IsCapitalized(letters)))) {
      continue;
    }
    for (Symbol& symbol : all) {
      if (!isalpha_uni(symbol.code)) continue;
      symbol.alternatives.insert(symbol.alternatives.begin(), symbol.code);
      symbol.code = twin(symbol.code);
      std::erase(symbol.alternatives, symbol.code);
    }
  }
}

// The language whose words open with an elision, and those words, in small letters: the apostrophe stands for the
// "i" of "it" that the word has lost.
constexpr std::string_view kLanguageOfElidedWords = "eng";
constexpr std::u16string_view kElidedWords[] = {u"tis", u"twas", u"twere", u"twill", u"twould", u"tisn", u"twasn"};

// Whether the word that starts at `first` is one of the elided words, in small letters or with a capital first.
bool IsElidedWord(std::span<const Symbol> symbols, size_t first) {
  std::u16string word;
  for (size_t at = first; at < symbols.size() && (at == first || !symbols[at].starts_word); ++at) {
    if (!isalpha_uni(symbols[at].code)) break;
    word += at == first ? static_cast<char16_t>(tolower_uni(symbols[at].code)) : symbols[at].code;
  }
  return std::ranges::find(kElidedWords, word) != std::end(kElidedWords);
}

// Whether the mark at `i` is a single stroke's mark before an elided word: the apostrophe of "’Twas" stands as close
// before its T as a serif broken off the bar would.
bool OpensAnElidedWord(std::span<const Symbol> symbols, size_t i) {
  constexpr std::u16string_view kSingleStrokeMarks = u"'`‘";
  return IsIn(kSingleStrokeMarks, symbols[i].code) && i + 1 < symbols.size() && IsElidedWord(symbols, i + 1);
}

}  // namespace

void WriteTwinsInTheScriptAround(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  if (!(alphabet.scripts & SCRIPT_LATIN) || !(alphabet.scripts & (SCRIPT_CYRILLIC | SCRIPT_GREEK))) return;
  WriteTwinsOfWordsInTheScriptAround(symbols, alphabet, false);
}

void WriteCapitalsOfTheScriptAround(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  if (!(alphabet.scripts & SCRIPT_LATIN) || !(alphabet.scripts & (SCRIPT_CYRILLIC | SCRIPT_GREEK))) return;
  WriteTwinsOfWordsInTheScriptAround(symbols, alphabet, true);
}

// Small letters of Greek and Cyrillic whose tops stand at the x-height, which measure the small letters of a line.
constexpr std::u16string_view kLettersToTheXHeight = u"αεικμνοπρστυχωγηςавгежзиклмнопрстухцчшщъыьэюя";
constexpr size_t kLeastLettersToMeasure = 3;
// A small letter rises above the baseline no more than this many x-heights of its line; a capital rises to the
// capital height, some two fifths higher.
constexpr double kHighestSmallLetterRise = 1.15;

// The median rise above the baseline of the line's Greek and Cyrillic small letters that reach the x-height, where
// there are enough of them to tell it.
std::optional<int> XHeightOfSmallLetters(std::span<const Symbol> symbols, const TextLine& line) {
  std::vector<int> rises;
  for (const Symbol& symbol : symbols) {
    if (IsEmpty(symbol.box) || kLettersToTheXHeight.find(symbol.code) == kLettersToTheXHeight.npos) continue;
    rises.push_back(line.BaselineAt(Center(symbol.box).x) - symbol.box.top);
  }
  if (rises.size() < kLeastLettersToMeasure) return std::nullopt;
  return Median(std::move(rises));
}

void WriteSmallTwinsReadAsCapitals(std::vector<Symbol>& symbols, const Alphabet& alphabet, const TextLine& line) {
  if (!(alphabet.scripts & SCRIPT_LATIN) || !(alphabet.scripts & (SCRIPT_CYRILLIC | SCRIPT_GREEK))) return;
  const std::optional<int> x_height = XHeightOfSmallLetters(symbols, line);
  if (!x_height || *x_height <= 0) return;
  const std::vector<Word> words = WordsOf(symbols);
  for (size_t i = 0; i < words.size(); ++i) {
    const Word& word = words[i];
    const Word *before = LetteredNeighbour(words, i, -1), *after = LetteredNeighbour(words, i, +1);
    if (word.script != WordScript::kLatin || !before || !after) continue;
    const WordScript around = ScriptAround(before, after);
    if ((around != WordScript::kCyrillic && around != WordScript::kGreek) ||
        !(alphabet.scripts & ScriptGroupOf(around)))
      continue;
    const LookAlikes& twins = around == WordScript::kCyrillic ? kCyrillicLookAlikes : kGreekLookAlikes;
    const auto small_twin = [&](const Symbol& symbol) {
      const size_t place = twins.latin.find(symbol.code);
      if (place == twins.latin.npos || !isupper_uni(symbol.code)) return char16_t{0};
      const auto small = static_cast<char16_t>(tolower_uni(twins.letters[place]));
      return alphabet.Allows(small) ? small : char16_t{0};
    };
    const auto small_by_height = [&](const Symbol& symbol) {
      return !IsEmpty(symbol.box) && small_twin(symbol) &&
             line.BaselineAt(Center(symbol.box).x) - symbol.box.top <= kHighestSmallLetterRise * *x_height;
    };
    const std::span<Symbol> all = std::span(symbols).subspan(word.first, word.end - word.first);
    const auto letters = std::ranges::count_if(all, [](const Symbol& symbol) { return isalpha_uni(symbol.code); });
    if (letters < 2 || !std::ranges::all_of(all, [&](const Symbol& symbol) {
          return !isalpha_uni(symbol.code) || small_by_height(symbol);
        })) {
      continue;
    }
    for (Symbol& symbol : all) {
      if (!isalpha_uni(symbol.code)) continue;
      const char16_t small = small_twin(symbol);
      symbol.alternatives.insert(symbol.alternatives.begin(), symbol.code);
      symbol.code = small;
      std::erase(symbol.alternatives, symbol.code);
    }
  }
}

// Whether the ink within `box` lies mostly in its upper half, as in a piece that hangs from a bar.
bool HangsFromItsTop(const RECT& box, std::span<const Blob> ink) {
  const HalvesInk halves = InkOfHalves(box, ink);
  return halves.upper > 0 && halves.upper >= kHangingSerifWeight * halves.lower;
}

// The most ink in one row of `box` among the rows from `top` to `bottom`, of the blobs whose middle lies in the box.
int WidestRowOfOwnInk(const RECT& box, int top, int bottom, std::span<const Blob> ink) {
  std::vector<int> rows(static_cast<size_t>(std::max(bottom - top, 0)));
  for (const Blob& blob : ink) {
    if (!Contains(box, Center(blob.box))) continue;
    for (const InkRun& run : blob.runs) {
      const int width = std::min(run.right, box.right) - std::max(run.left, box.left);
      if (run.y >= top && run.y < bottom && width > 0) rows[static_cast<size_t>(run.y - top)] += width;
    }
  }
  return rows.empty() ? 0 : std::ranges::max(rows);
}

// Whether the ink in `box` is a mark of its own standing on its foot, as an opening quotation mark does.
bool IsMarkOnItsFoot(const RECT& box, std::span<const Blob> ink) {
  const bool own = std::ranges::any_of(ink, [&](const Blob& blob) { return Contains(box, Center(blob.box)); });
  const HalvesInk halves = InkOfHalves(box, ink);
  if (!own || Width(box) < kNarrowestQuote * Height(box)) return false;
  if (halves.lower == 0 || halves.lower < kQuoteFootWeight * halves.upper) return false;
  const int third = std::max(Height(box) / kThirdsOfAQuote, 1);
  return WidestRowOfOwnInk(box, box.bottom - third, box.bottom, ink) >
         WidestRowOfOwnInk(box, box.top, box.top + third, ink);
}

// Whether `box` holds the ink of two strokes or more: a serif broken off a bar is one piece.
bool HoldsTwoStrokes(const RECT& box, std::span<const Blob> ink) {
  constexpr std::ptrdiff_t kStrokesOfTwoMarks = 2;
  return std::ranges::count_if(ink, [&](const Blob& blob) { return Contains(box, Center(blob.box)); }) >=
         kStrokesOfTwoMarks;
}

void DropSerifsReadAsQuotes(std::vector<Symbol>& symbols, int x_height, std::span<const Blob> ink) {
  constexpr std::u16string_view kOpeningQuotes = u"'`\"‘“";
  const double widest_gap = kWidestSerifGap * x_height;
  const double widest_hanging_gap = kWidestHangingSerifGap * x_height;
  const double narrowest_double_quote = kNarrowestDoubleQuote * x_height;
  for (size_t i = 0; i + 1 < symbols.size();) {
    const Symbol &mark = symbols[i], &letter = symbols[i + 1];
    const int gap = letter.box.left - mark.box.right;
    const bool serif = IsIn(kOpeningQuotes, mark.code) && (mark.starts_word || i == 0) && !letter.starts_word &&
                       IsIn(kCapitalsWithAFreeTopLeft, letter.code) && Width(mark.box) > 0 && Width(letter.box) > 0 &&
                       !(IsIn(kDoubleQuotes, mark.code) &&
                         (Width(mark.box) >= narrowest_double_quote || HoldsTwoStrokes(mark.box, ink))) &&
                       !IsMarkOnItsFoot(mark.box, ink) && !OpensAnElidedWord(symbols, i) &&
                       (gap <= widest_gap || (gap <= widest_hanging_gap && HangsFromItsTop(mark.box, ink)));
    if (!serif) {
      ++i;
      continue;
    }
    symbols[i + 1].starts_word = mark.starts_word;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void DropQuotesCutFromTheirLetters(std::vector<Symbol>& symbols, std::span<const Blob> ink) {
  constexpr std::u16string_view kOpeningQuotes = u"'\"‘“`";
  const auto cut_from = [&](const Symbol& mark, const Symbol& letter) {
    if (!IsIn(kOpeningQuotes, mark.code) || !isalpha_uni(letter.code) || letter.starts_word || IsEmpty(mark.box) ||
        IsEmpty(letter.box) || mark.box.bottom <= Center(letter.box).y) {
      return false;
    }
    bool under = false;
    for (const Blob& blob : ink) {
      if (!IsOverlapRects(blob.box, mark.box)) continue;
      if (!IsOverlapRects(blob.box, letter.box)) return false;
      under = true;
    }
    return under;
  };
  for (size_t i = 0; i + 1 < symbols.size();) {
    if (!(symbols[i].starts_word || i == 0) || !cut_from(symbols[i], symbols[i + 1])) {
      ++i;
      continue;
    }
    symbols[i + 1].starts_word = symbols[i].starts_word;
    symbols[i + 1].box = Union(symbols[i + 1].box, symbols[i].box);
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool DropQuotesReadOnAsianCharacters(std::vector<Symbol>& symbols, std::span<const Blob> ink) {
  // A stroke that stands apart inside the outline of a blob of the character, as the dots over the left half of 数
  // do under the stroke that sweeps round them, is the character's own ink even where the box that the recogniser
  // gave the character leaves it out.
  const auto within_the_character = [&](const Blob& stroke, const Symbol& mark, const Symbol& character) {
    return std::ranges::any_of(ink, [&](const Blob& blob) {
      return IsOverlapRects(blob.box, mark.box) && IsOverlapRects(blob.box, character.box) &&
             Contains(blob.box, stroke.box);
    });
  };
  const auto shares_all_its_ink = [&](const Symbol& mark, const Symbol& character) {
    if (!IsAsianCharacter(character.code) || IsEmpty(mark.box) || IsEmpty(character.box)) return false;
    bool under = false;
    for (const Blob& blob : ink) {
      if (!IsOverlapRects(blob.box, mark.box)) continue;
      if (!IsOverlapRects(blob.box, character.box) && !within_the_character(blob, mark, character)) return false;
      under = true;
    }
    return under;
  };
  const size_t count = symbols.size();
  for (size_t i = 0; i < symbols.size();) {
    const Symbol& mark = symbols[i];
    const bool on_a_character = (IsIn(kDoubleQuotes, mark.code) || IsIn(kSingleQuotes, mark.code)) &&
                                ((i > 0 && shares_all_its_ink(mark, symbols[i - 1])) ||
                                 (i + 1 < symbols.size() && shares_all_its_ink(mark, symbols[i + 1])));
    if (!on_a_character) {
      ++i;
      continue;
    }
    if (i + 1 < symbols.size() && mark.starts_word) symbols[i + 1].starts_word = true;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return symbols.size() < count;
}

// The strokes of one double quotation mark; quotes read on more ink are more than one mark.
constexpr std::ptrdiff_t kStrokesOfADoubleQuote = 2;
// The marks that the recogniser makes of the second stroke of a double quote whose heads are heavy, as old faces set
// them: "“*I" and "find.’?" for "“I" and "find.”". Such a mark stands no taller than the quote read beside it, where
// a true question mark or asterisk stands as tall as the letters, and it brings no stroke of its own.
constexpr std::u16string_view kMarksReadOnAQuoteStroke = u"*?";
constexpr double kTallestStrokePerQuoteHeight = 1.5;

void JoinQuotesReadOnOneMark(std::vector<Symbol>& symbols, std::span<const Blob> ink) {
  // The kind of a quote is its place in the lists of single and double ones: which way it turns.
  const auto kind_of = [](char16_t code) { return std::min(kSingleQuotes.find(code), kDoubleQuotes.find(code)); };
  const auto strokes_under = [&](const RECT& box) {
    return std::ranges::count_if(ink, [&](const Blob& blob) { return Contains(box, Center(blob.box)); });
  };
  // A quote joined may take in the next one as well: three quotes read on the strokes of one mark.
  for (size_t i = 0; i + 1 < symbols.size();) {
    Symbol &first = symbols[i], &second = symbols[i + 1];
    const size_t kind = kind_of(first.code);
    const bool two_quotes =
        kind_of(second.code) == kind && (IsIn(kDoubleQuotes, first.code) || IsIn(kDoubleQuotes, second.code));
    const bool a_stroke_read_as_a_mark = IsIn(kMarksReadOnAQuoteStroke, second.code) &&
                                         Height(second.box) <= kTallestStrokePerQuoteHeight * Height(first.box);
    const bool joined = kind != kDoubleQuotes.npos && (two_quotes || a_stroke_read_as_a_mark) && !second.starts_word &&
                        !IsEmpty(first.box) && !IsEmpty(second.box) &&
                        strokes_under(Union(first.box, second.box)) <= kStrokesOfADoubleQuote;
    if (!joined) {
      ++i;
      continue;
    }
    first.code = kDoubleQuotes[kind];
    first.alternatives.clear();
    JoinWithNext(symbols, i);
  }
}

// The strokes of a double quote are alike and set close: no farther apart than this, in widths of a stroke, and of
// heights within this ratio of each other. Old faces set thin strokes wider apart than their width: at 300 dpi,
// strokes 5 pixels wide stand 8 apart.
constexpr double kWidestStrokeGap = 2;
constexpr double kMostStrokeHeightRatio = 1.4;
// A single stroke of a quote is narrower than this share of its height.
constexpr double kWidestSingleStroke = 0.8;

// The share of a stroke's width by which the columns of the two strokes of an italic quote may overlap.
constexpr double kMostLeaningStrokeOverlap = 0.5;

bool IsSecondStroke(const RECT& stroke, const RECT& quote) {
  const int gap = std::max(stroke.left - quote.right, quote.left - stroke.right);
  const double ratio = static_cast<double>(std::max(Height(stroke), Height(quote))) /
                       std::max(std::min(Height(stroke), Height(quote)), 1);
  return gap >= 0 && gap <= kWidestStrokeGap * Width(quote) && ratio <= kMostStrokeHeightRatio &&
         2 * OverlapHeight(stroke, quote) >= std::min(Height(stroke), Height(quote));
}

void ReadOpeningQuotesReadAsAsterisks(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet) {
  constexpr char16_t kAsterisk = u'*', kOpeningDoubleQuote = u'\u201C';
  if (!alphabet.Allows(kOpeningDoubleQuote)) return;
  for (Symbol& mark : symbols) {
    if (mark.code != kAsterisk || !mark.starts_word || IsEmpty(mark.box) || mark.alternatives.empty() ||
        mark.alternatives.front() != kOpeningDoubleQuote)
      continue;
    std::vector<const Blob*> strokes;
    for (const Blob& blob : ink) {
      if (Contains(mark.box, Center(blob.box))) strokes.push_back(&blob);
    }
    if (strokes.size() != 2 || !IsSecondStroke(strokes[1]->box, strokes[0]->box)) continue;
    mark.alternatives.front() = mark.code;
    mark.code = kOpeningDoubleQuote;
  }
}

void ReadLowQuotesReadAsCommas(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr char16_t kLowDoubleQuote = u'\u201E';
  constexpr std::u16string_view kReadings = u",s", kStrokesReadAsStops = u".,";
  if (!alphabet.Allows(kLowDoubleQuote)) return;
  for (size_t at = 0; at + 1 < symbols.size(); ++at) {
    Symbol& mark = symbols[at];
    // A letter s within a word is the word's own.
    if (!IsIn(kReadings, mark.code) || IsEmpty(mark.box) || (mark.code == u's' && !mark.starts_word)) continue;
    RECT box = mark.box;
    size_t end = at + 1;
    if (IsIn(kStrokesReadAsStops, symbols[end].code) && !symbols[end].starts_word && !IsEmpty(symbols[end].box)) {
      box = Union(box, symbols[end].box);
      ++end;
    }
    if (end == symbols.size() || !isalpha_uni(symbols[end].code)) continue;
    std::vector<const Blob*> strokes;
    for (const Blob& blob : line.blobs) {
      if (Contains(box, Center(blob.box))) strokes.push_back(&blob);
    }
    if (strokes.size() != 2 || !IsSecondStroke(strokes[1]->box, strokes[0]->box)) continue;
    // The quote stands below the middle of the small letters, where a comma hangs from the baseline.
    const int middle = line.MiddleAt((box.left + box.right) / 2);
    if (std::ranges::any_of(strokes, [&](const Blob* stroke) { return stroke->box.top < middle; })) continue;
    mark.code = kLowDoubleQuote;
    mark.alternatives.clear();
    mark.box = box;
    mark.starts_word = true;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(at + 1),
                  symbols.begin() + static_cast<std::ptrdiff_t>(end));
  }
}

namespace {

// The stroke at the left of a letter's box that is no ink of the letter's own: the recogniser set the box of the t of
// "—’twas" over the apostrophe before it. Other ink of the letter stands in its box, and the stroke ends before it.
// A letter that touches the next one ("tw" joined at the bar of the t) has its box cut from their joint blob by
// columns, and the blob's middle may lie beyond it: that blob is the letter's ink too.
const Blob* StrokeStrayedIntoLetter(const Symbol& letter, std::span<const Blob> ink) {
  const auto holds = [&](const Blob& blob) {
    return Contains(letter.box, Center(blob.box)) || (letter.shares_ink && IsOverlapRects(letter.box, blob.box));
  };
  const Blob* first = nullptr;
  size_t inside = 0;
  for (const Blob& blob : ink) {
    if (!holds(blob)) continue;
    ++inside;
    if (!first || blob.box.left < first->box.left) first = &blob;
  }
  if (inside < 2 || !Contains(letter.box, Center(first->box))) return nullptr;
  constexpr int kMostOverlap = 2;  // pixels of the letter's columns that the stroke may reach into
  const bool apart = std::ranges::all_of(ink, [&](const Blob& blob) {
    return &blob == first || !holds(blob) || first->box.right <= blob.box.left + kMostOverlap;
  });
  return apart ? first : nullptr;
}

}  // namespace

void ReadApostrophesAfterOpeningDoubleQuotes(std::vector<Symbol>& symbols, std::span<const Blob> ink,
                                             const Alphabet& alphabet) {
  constexpr char16_t kOpeningDoubleQuote = u'\u201C', kApostrophe = u'\u2019', kOpeningSingleQuote = u'\u2018';
  const auto claimed = [&](const RECT& box) {
    return std::ranges::any_of(symbols, [&](const Symbol& symbol) { return Contains(symbol.box, Center(box)); });
  };
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    const Symbol &quote = symbols[i], &letter = symbols[i + 1];
    if (quote.code != kOpeningDoubleQuote || IsEmpty(quote.box) || IsEmpty(letter.box) || letter.starts_word ||
        !isalpha_uni(letter.code))
      continue;
    // A quote whose box took in one stroke only leaves its own second stroke beside it.
    const auto strokes_of_quote =
        std::ranges::count_if(ink, [&](const Blob& blob) { return Contains(quote.box, Center(blob.box)); });
    if (strokes_of_quote != kStrokesOfADoubleQuote) continue;
    std::vector<const Blob*> strokes;
    for (const Blob& blob : ink) {
      if (blob.box.left >= quote.box.right && blob.box.right <= letter.box.left && Width(blob.box) < Width(quote.box) &&
          IsSecondStroke(blob.box, quote.box) && !claimed(blob.box))
        strokes.push_back(&blob);
    }
    // Or the recogniser set the letter's box over the apostrophe too: the stroke at its left, apart from the letter's
    // own ink, that stands as the quote's strokes do.
    const Blob* strayed = strokes.empty() ? StrokeStrayedIntoLetter(letter, ink) : nullptr;
    if (strayed && Width(strayed->box) < Width(quote.box) && IsSecondStroke(strayed->box, quote.box))
      strokes.push_back(strayed);
    if (strokes.size() != 1) continue;
    const HalvesInk halves = InkOfHalves(strokes.front()->box, ink);
    const char16_t code = halves.upper >= halves.lower ? kApostrophe : kOpeningSingleQuote;
    if (!alphabet.Allows(PlainForm(code, alphabet))) continue;
    const RECT box = strokes.front()->box;
    if (strayed == strokes.front()) {
      RECT own{};
      for (const Blob& blob : ink) {
        if (&blob != strayed && Contains(letter.box, Center(blob.box))) own = Union(own, blob.box);
      }
      if (!IsEmpty(own)) symbols[i + 1].box = own;
    }
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   Symbol{.code = code,
                          .uncertainty = quote.uncertainty,
                          .rough_centre = (box.left + box.right) / 2,
                          .box = box,
                          .body = box});
    ++i;
  }
}

namespace {

// A stroke left out is a print of the line's own single quotes where its height, width and top differ from one of
// theirs by no more than this share of the larger, or a pixel more.
constexpr double kMostQuotePrintDifference = 0.2;

bool IsPrintOf(const RECT& stroke, const RECT& quote) {
  const auto alike = [](int a, int b) { return std::abs(a - b) <= kMostQuotePrintDifference * std::max(a, b) + 1; };
  return alike(Height(stroke), Height(quote)) && alike(Width(stroke), Width(quote)) &&
         std::abs(stroke.top - quote.top) <= kMostQuotePrintDifference * std::max(Height(stroke), Height(quote)) + 1;
}

// Small letters that reach from the baseline to the x-height and no further: the line's small letters are measured
// on them, where it has at least this many.
constexpr std::u16string_view kXHeightLetters = u"acemnorsuvwxz";
constexpr size_t kFewestLettersToMeasure = 3;
// A quote hangs over the small letters: its foot no lower than their top, less this share of their height, its top
// at least this share above them and no higher than a letter rises over them.
constexpr double kQuoteFootSlack = 0.2;
constexpr double kLeastQuoteRise = 0.2;
constexpr double kHighestQuoteRise = 1.0;

// The median top and height of the line's small letters, where it has enough of them.
std::optional<std::pair<int, int>> SmallLettersOf(std::span<const Symbol> symbols) {
  std::vector<int> tops, heights;
  for (const Symbol& symbol : symbols) {
    if (IsEmpty(symbol.box) || kXHeightLetters.find(symbol.code) == std::u16string_view::npos) continue;
    tops.push_back(symbol.box.top);
    heights.push_back(Height(symbol.box));
  }
  if (tops.size() < kFewestLettersToMeasure) return std::nullopt;
  return std::pair{Median(tops), Median(heights)};
}

// Whether a stroke hangs over the small letters, topped at `top` and `height` high, as a quote does: taller than
// wide, rising over them no higher than their ascenders, its foot no lower than their top.
bool HangsAsAQuote(const RECT& stroke, const std::pair<int, int>& small_letters) {
  const auto [top, height] = small_letters;
  return Height(stroke) >= Width(stroke) && stroke.bottom <= top + kQuoteFootSlack * height &&
         stroke.top <= top - kLeastQuoteRise * height && stroke.top >= top - kHighestQuoteRise * height;
}

bool ReadsIn(std::string_view languages, std::string_view language) {
  for (size_t start = 0; start <= languages.size();) {
    const size_t end = std::min(languages.find('+', start), languages.size());
    if (languages.substr(start, end - start) == language) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void ReadSingleQuotesLeftOut(std::vector<Symbol>& symbols, std::span<const Blob> ink, const Alphabet& alphabet) {
  constexpr std::u16string_view kMarksEndingASentence = u"!?";
  constexpr char16_t kApostrophe = u'\u2019', kOpeningSingleQuote = u'\u2018';
  const auto blobs_under = [&](const RECT& box) {
    std::vector<const Blob*> under;
    for (const Blob& blob : ink) {
      if (Contains(box, Center(blob.box))) under.push_back(&blob);
    }
    return under;
  };
  // The prints of the quotes read on the line, each on a stroke of its own.
  std::vector<RECT> prints;
  for (const Symbol& symbol : symbols) {
    if (symbol.code != kApostrophe && symbol.code != kOpeningSingleQuote) continue;
    if (const std::vector<const Blob*> under = blobs_under(symbol.box); under.size() == 1)
      prints.push_back(under.front()->box);
  }
  // On a line that reads no single quote elsewhere, a stroke is one where it hangs over the small letters as a quote.
  const std::optional<std::pair<int, int>> small_letters = prints.empty() ? SmallLettersOf(symbols) : std::nullopt;
  const bool elided_words = ReadsIn(alphabet.languages, kLanguageOfElidedWords);
  const std::optional<std::pair<int, int>> elided_small_letters =
      elided_words ? (prints.empty() ? small_letters : SmallLettersOf(symbols)) : std::nullopt;
  if (prints.empty() && !small_letters) return;
  const auto claimed = [&](const RECT& box) {
    return std::ranges::any_of(symbols, [&](const Symbol& symbol) { return Contains(symbol.box, Center(box)); });
  };
  const auto is_quote = [](char16_t code) { return IsIn(kSingleQuotes, code) || IsIn(kDoubleQuotes, code); };
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    const Symbol &before = symbols[i], &after = symbols[i + 1];
    if (IsEmpty(before.box) || IsEmpty(after.box) || is_quote(after.code)) continue;
    // The apostrophe that opens an elided word ("it ’twas", "’Tis") stands in the word space before it, nearer to the
    // word it belongs to, and the recogniser leaves it out at times in small print, where it is no more than a short
    // stroke: there a stroke that hangs over the small letters as a quote does, after any word, is that apostrophe,
    // after one that a closing quote ends too ("long.” ’Twas").
    const bool opens_elided_word =
        after.starts_word && elided_words && IsElidedWord(symbols, i + 1) && !IsIn(kSingleQuotes, after.code);
    // So does an opening quote that starts the word after a closing one, "left.’ ‘Her", in the word space nearer to the
    // word it opens, as the second stroke of a double quote is not.
    const bool opens_after_a_quote = is_quote(before.code) && after.starts_word && isupper_uni(after.code);
    if (is_quote(before.code) && !opens_elided_word && !opens_after_a_quote) continue;
    // After a letter or a figure a stroke is as often a piece of a worn letter or a speck as a quote.
    if ((isalpha_uni(before.code) || isdigit_uni(before.code)) && !opens_elided_word) continue;
    std::vector<const Blob*> strokes;
    for (const Blob& blob : ink) {
      if (blob.box.left >= before.box.right && blob.box.right <= after.box.left && !claimed(blob.box))
        strokes.push_back(&blob);
    }
    // An elision runs on into a small letter with no space, "—’twas": there the letter after may have taken the stroke
    // into its box, and a stroke shaped as a quote is one on a line that reads no other. Before a capital the stroke is
    // as often a piece of its arm that the scan broke off, and in a word space a speck.
    const bool elision = islower_uni(after.code) && !after.starts_word;
    const Blob* strayed = strokes.empty() && (elision || opens_elided_word || opens_after_a_quote)
                              ? StrokeStrayedIntoLetter(after, ink)
                              : nullptr;
    if (strayed) strokes.push_back(strayed);
    // Or the recogniser boxed the letters one place off: the letter's box holds the stroke alone, and the box of the
    // letter after it holds that letter's ink beside its own ("’tw" boxed as "t" on the stroke and "w" on "tw"). Where
    // the two letters touch, as the bar of a t runs into a w in small print, that box holds their one blob.
    std::vector<const Blob*> shifted;
    if (strokes.empty() && (elision || opens_elided_word) && i + 2 < symbols.size() && !symbols[i + 2].starts_word) {
      const std::vector<const Blob*> under = blobs_under(after.box);
      shifted = blobs_under(symbols[i + 2].box);
      const bool touching = opens_elided_word && shifted.size() == 1;
      if (under.size() == 1 && (shifted.size() >= 2 || touching)) {
        std::ranges::sort(shifted, {}, [](const Blob* blob) { return blob->box.left; });
        strokes.push_back(under.front());
      } else {
        shifted.clear();
      }
    }
    if (strokes.size() != 1) continue;
    const RECT box = strokes.front()->box;
    // The letter's own ink starts after the stroke that strayed into its box.
    RECT own = shifted.empty() ? after.box : shifted.front()->box;
    if (strayed) {
      own = {};
      for (const Blob& blob : ink) {
        if (&blob != strayed && Contains(after.box, Center(blob.box))) own = Union(own, blob.box);
      }
      // Ink that the letter shares with the next one is cut by columns: the letter's box starts at that ink.
      if (IsEmpty(own)) {
        own = after.box;
        own.left = after.box.right;
        for (const Blob& blob : ink) {
          if (&blob != strayed && IsOverlapRects(after.box, blob.box)) own.left = std::min(own.left, blob.box.left);
        }
      }
    }
    // After the mark that ends a sentence, a closing quote of worn print may have lost its tail: the head that is left,
    // as wide as the line's quotes and level with their tops, no shorter than half of them, is the quote.
    const bool after_an_end_mark = IsIn(kMarksEndingASentence, before.code);
    const auto worn_print = [&](const RECT& print) {
      return after_an_end_mark && 2 * Height(box) >= Height(print) && Height(box) <= Height(print) &&
             IsPrintOf({box.left, box.top, box.right, box.top + Height(print)}, print);
    };
    const bool print = std::ranges::any_of(prints, [&](const RECT& print) { return IsPrintOf(box, print); }) ||
                       std::ranges::any_of(prints, worn_print);
    if (opens_after_a_quote && !opens_elided_word && !(print && box.left - before.box.right > own.left - box.right))
      continue;
    const bool elided_apostrophe = opens_elided_word && own.left - box.right < box.left - before.box.right &&
                                   elided_small_letters && HangsAsAQuote(box, *elided_small_letters);
    if (!print && !(elision && small_letters && HangsAsAQuote(box, *small_letters)) && !elided_apostrophe) continue;
    const HalvesInk halves = InkOfHalves(box, ink);
    const char16_t code = halves.upper >= halves.lower ? kApostrophe : kOpeningSingleQuote;
    if (!alphabet.Allows(PlainForm(code, alphabet))) continue;
    // A quote joins the word it stands nearer to: a closing one the word before a space, an opening one the word
    // after it.
    Symbol quote{.code = code,
                 .uncertainty = std::max(before.uncertainty, after.uncertainty),
                 .rough_centre = (box.left + box.right) / 2,
                 .box = box,
                 .body = box};
    // The letter keeps its own ink alone.
    if (strayed) symbols[i + 1].box = own;
    if (shifted.size() == 1) {
      ShareOutInk(*shifted.front(), std::span(symbols).subspan(i + 1, 2));
    } else if (!shifted.empty()) {
      symbols[i + 1].box = shifted.front()->box;
      RECT rest{};
      for (const Blob* blob : std::span(shifted).subspan(1)) rest = Union(rest, blob->box);
      symbols[i + 2].box = rest;
    }
    if (after.starts_word && box.left - before.box.right > after.box.left - box.right) {
      quote.starts_word = true;
      symbols[i + 1].starts_word = false;
    }
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, quote);
    ++i;
  }
}

namespace {

// A stroke that binarizing broke in two: the pieces one over the other, sharing at least half the columns of the
// narrower, with white rows between them no more than the taller piece is high.
constexpr size_t kPiecesOfABrokenStroke = 2;

bool AreOneOverTheOther(const RECT& one, const RECT& other) {
  const RECT& upper = one.top <= other.top ? one : other;
  const RECT& lower = one.top <= other.top ? other : one;
  const int gap = lower.top - upper.bottom;
  return 2 * OverlapWidth(one, other) >= std::min(Width(one), Width(other)) && gap >= 0 &&
         gap <= std::max(Height(one), Height(other));
}

}  // namespace

void ReadSingleQuotesReadAsDouble(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet) {
  constexpr char16_t kApostrophe = u'\u2019', kOpeningSingleQuote = u'\u2018';
  const auto claimed = [&](const RECT& box) {
    return std::ranges::any_of(symbols, [&](const Symbol& symbol) { return Contains(symbol.box, Center(box)); });
  };
  const auto is_quote = [](char16_t code) { return IsIn(kSingleQuotes, code) || IsIn(kDoubleQuotes, code); };
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& quote = symbols[i];
    const size_t kind = kDoubleQuotes.find(quote.code);
    if (kind == kDoubleQuotes.npos || IsEmpty(quote.box)) continue;
    // In a run of quotes, "“‘This", the recogniser shares the strokes out among them as it will.
    const bool after_a_quote = i > 0 && !quote.starts_word && is_quote(symbols[i - 1].code);
    const bool before_a_quote = i + 1 < symbols.size() && !symbols[i + 1].starts_word && is_quote(symbols[i + 1].code);
    if (after_a_quote || before_a_quote) continue;
    std::vector<const Blob*> strokes;
    for (const Blob& blob : ink) {
      if (Contains(quote.box, Center(blob.box))) strokes.push_back(&blob);
    }
    // The thin tail of a single quote that binarizing broke off its head lies under it, where the second stroke of a
    // double quote stands beside the first: the two pieces are one stroke, and its heavier half tells which way it
    // turns, whatever the recogniser thought of.
    const bool broken =
        strokes.size() == kPiecesOfABrokenStroke && AreOneOverTheOther(strokes[0]->box, strokes[1]->box);
    if (strokes.size() != 1 && !broken) continue;
    const RECT stroke = broken ? Union(strokes[0]->box, strokes[1]->box) : strokes.front()->box;
    char16_t single = kSingleQuotes[kind];
    if (broken) {
      const HalvesInk halves = InkOfHalves(stroke, ink);
      single = halves.upper >= halves.lower ? kApostrophe : kOpeningSingleQuote;
    }
    if ((!broken && !IsIn(quote.alternatives, single)) || !alphabet.Allows(PlainForm(single, alphabet))) continue;
    // Two strokes run together into one blob make a mark as wide as it is high.
    if (Width(stroke) > kWidestSingleStroke * Height(stroke)) continue;
    if (std::ranges::any_of(ink,
                            [&](const Blob& blob) { return IsSecondStroke(blob.box, stroke) && !claimed(blob.box); }))
      continue;
    std::erase(quote.alternatives, single);
    quote.alternatives.insert(quote.alternatives.begin(), quote.code);
    quote.code = single;
  }
}

namespace {

// Whether `stroke` is ink of `symbol`'s own. A comma or a full stop stands on the baseline, and where a closing quote
// is set close over it the recogniser's box of the mark reaches up over the quote's first stroke ("man,”"): a stroke
// wholly in the upper half of such a box is not the mark's.
bool IsInkOf(const Symbol& symbol, const RECT& stroke) {
  if (!Contains(symbol.box, Center(stroke))) return false;
  const bool low_mark = symbol.code == u',' || symbol.code == u'.';
  return !low_mark || 2 * stroke.bottom > symbol.box.top + symbol.box.bottom;
}

// In small print a stroke of a double quote may touch the letter beside it and be one blob with it: the second stroke
// of an opening quote the letter after it, "“her", the first of a closing one the letter before it, "morning”". Such a
// stroke is the blob's outermost ink on the quote's side in the rows of the quote's other stroke, stands apart from
// the letter's own ink in most of them, is of the other stroke's height, and ends there: the stem or arm of a letter
// runs on below.
std::optional<RECT> StrokeJoinedToLetter(const RECT& quote, const Blob& letter, bool letter_after,
                                         std::span<const Blob> ink) {
  const int width = Width(quote);
  const int gap = letter_after ? letter.box.left - quote.right : quote.left - letter.box.right;
  // The letter reaches well below the quote: a blob no deeper than the quote is a mark of its own, or a piece of a
  // letter broken apart. Italic strokes lean, and the columns of the two may overlap by a little: the foot of the
  // second stroke stands left of the first one's head.
  if (gap < -kMostLeaningStrokeOverlap * width || gap > kWidestStrokeGap * width ||
      letter.box.top > quote.top + Height(quote) / 2 || letter.box.bottom < quote.bottom + Height(quote) / 2)
    return std::nullopt;
  // How far into the letter's blob the stroke may reach from its edge on the quote's side.
  const int reach = (3 * width) / 2;
  const auto inward = [&](const InkRun& run) {
    return letter_after ? run.right - letter.box.left : letter.box.right - run.left;
  };
  RECT stroke{};
  int apart_rows = 0;
  for (int y = quote.top; y < quote.bottom; ++y) {
    const InkRun* outermost = nullptr;
    for (const InkRun& run : letter.runs) {
      if (run.y == y && (outermost == nullptr || inward(run) < inward(*outermost))) outermost = &run;
    }
    // Where the stroke touches the letter the row's outermost run reaches on into it: that row tells nothing of the
    // stroke's width. In the others it stands apart, beside the letter's ink or over it.
    if (outermost == nullptr || inward(*outermost) >= reach) continue;
    stroke = Union(stroke, {outermost->left, y, outermost->right, y + 1});
    ++apart_rows;
  }
  if (IsEmpty(stroke) || 2 * apart_rows < Height(quote)) return std::nullopt;
  const double ratio = static_cast<double>(std::max(Height(stroke), Height(quote))) /
                       std::max(std::min(Height(stroke), Height(quote)), 1);
  if (ratio > kMostStrokeHeightRatio) return std::nullopt;
  // Just under the quote the stroke's tail may still join the letter's ink, a closing quote's to the ear of a g. Any
  // ink below that is the rest of a letter whose top came apart from it, as a faint bar from its stem.
  const int below_top = quote.bottom + Height(quote) / 4, below_end = quote.bottom + (3 * Height(quote)) / 4;
  for (const Blob& blob : ink) {
    if (blob.box.top >= below_end || blob.box.bottom <= below_top || blob.box.left >= stroke.right ||
        blob.box.right <= stroke.left)
      continue;
    for (const InkRun& run : blob.runs) {
      if (run.y >= below_top && run.y < below_end && run.left < stroke.right && run.right > stroke.left)
        return std::nullopt;
    }
  }
  return stroke;
}

}  // namespace

void ReadApostrophesOfElidedWords(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet) {
  constexpr char16_t kApostrophe = u'\u2019', kAsterisk = u'*', kOpeningSingleQuote = u'\u2018', kDegree = u'\u00B0';
  if (!ReadsIn(alphabet.languages, kLanguageOfElidedWords) || !alphabet.Allows(PlainForm(kApostrophe, alphabet)))
    return;
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    // An opening single quote too: in italic the apostrophe leans as the quote does, and a quoted elided word has both.
    const bool misread = IsIn(kDoubleQuotes, mark.code) || mark.code == kAsterisk || mark.code == kOpeningSingleQuote ||
                         mark.code == kDegree;
    if (!misread || !mark.starts_word || IsEmpty(mark.box) || symbols[i + 1].starts_word ||
        !IsElidedWord(symbols, i + 1)) {
      continue;
    }
    std::vector<const Blob*> strokes, touching;
    for (const Blob& blob : ink) {
      if (Contains(mark.box, Center(blob.box))) strokes.push_back(&blob);
      if (IsOverlapRects(blob.box, mark.box)) touching.push_back(&blob);
    }
    // At 200 dpi and in gray the apostrophe kerned over the T touches its bar, and the two are one blob: the mark's box
    // holds the apostrophe's columns of it, the rest is the T's.
    const bool touches_its_letter = strokes.empty() && touching.size() == 1 &&
                                    IsOverlapRects(touching.front()->box, symbols[i + 1].box) &&
                                    touching.front()->box.left >= mark.box.left;
    if (strokes.size() != 1 && !touches_its_letter) continue;
    const RECT stroke = touches_its_letter ? mark.box : strokes.front()->box;
    // Two strokes run together into one blob make a mark as wide as it is high, and an asterisk's arms as well.
    if (Width(stroke) > kWidestSingleStroke * Height(stroke)) continue;
    const std::optional<std::pair<int, int>> small_letters = SmallLettersOf(symbols);
    if (!small_letters || !HangsAsAQuote(stroke, *small_letters)) continue;
    std::erase(mark.alternatives, kApostrophe);
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    mark.code = kApostrophe;
  }
}

namespace {

constexpr char16_t kStraightApostrophe = u'\'';

// Whether the symbol at `i` stands between two letters of one word.
bool InsideAWord(std::span<const Symbol> symbols, size_t i) {
  return i > 0 && i + 1 < symbols.size() && !symbols[i].starts_word && !symbols[i + 1].starts_word &&
         isalpha_uni(symbols[i - 1].code) && isalpha_uni(symbols[i + 1].code);
}

}  // namespace

void FormsOfQuotes::Add(std::span<const Symbol> symbols) {
  constexpr std::u16string_view kCurved = u"\u2018\u2019\u201C\u201D", kStraight = u"'\"";
  for (const Symbol& symbol : symbols) {
    if (IsIn(kCurved, symbol.code)) ++curved;
    if (IsIn(kStraight, symbol.code)) ++straight;
  }
}

// The blob of a letter's box that stands at its right end (or its left), with the box of the rest of the ink in the
// box: a mark beside the letter that the letter's box took in. The mark reaches no farther in than the middle of the
// rest, and starts beyond it or level with its edge: an apostrophe kerned over a d leans into the column of its stem.
std::optional<std::pair<const Blob*, RECT>> StrokeAtTheSideOf(const RECT& box, std::span<const Blob> ink, bool right) {
  std::vector<const Blob*> under;
  for (const Blob& blob : ink) {
    if (Contains(box, Center(blob.box))) under.push_back(&blob);
  }
  if (under.size() < 2) return std::nullopt;
  const auto end = right ? std::ranges::max_element(under, {}, [](const Blob* blob) { return blob->box.right; })
                         : std::ranges::min_element(under, {}, [](const Blob* blob) { return blob->box.left; });
  RECT rest{};
  for (const Blob* blob : under) {
    if (blob != *end) rest = IsEmpty(rest) ? blob->box : Union(rest, blob->box);
  }
  const RECT& side = (*end)->box;
  const int middle = Center(rest).x;
  if (right ? side.right < rest.right || side.left < middle : side.left > rest.left || side.right > middle)
    return std::nullopt;
  return std::pair{*end, rest};
}

void ReadApostrophesLeftOutOfWords(std::vector<Symbol>& symbols, std::span<const Blob> ink, const Alphabet& alphabet) {
  constexpr std::u16string_view kApostrophes = u"'\u2019";
  // The apostrophes read inside words of the line, each on a stroke of its own, with the form it was read in.
  std::vector<std::pair<RECT, char16_t>> prints;
  for (size_t i = 0; i < symbols.size(); ++i) {
    const Symbol& symbol = symbols[i];
    if (!IsIn(kApostrophes, symbol.code) || !InsideAWord(symbols, i)) continue;
    const Blob* only = nullptr;
    int under = 0;
    for (const Blob& blob : ink) {
      if (Contains(symbol.box, Center(blob.box))) ++under, only = &blob;
    }
    if (under == 1) prints.emplace_back(only->box, symbol.code);
  }
  if (prints.empty()) return;
  const std::optional<std::pair<int, int>> small_letters = SmallLettersOf(symbols);
  if (!small_letters) return;
  const auto claimed = [&](const RECT& box) {
    return std::ranges::any_of(symbols, [&](const Symbol& symbol) { return Contains(symbol.box, Center(box)); });
  };
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    const Symbol &before = symbols[i], &after = symbols[i + 1];
    if (IsEmpty(before.box) || IsEmpty(after.box) || after.starts_word || !isalpha_uni(before.code) ||
        !isalpha_uni(after.code))
      continue;
    const Blob* stroke = nullptr;
    int strokes = 0;
    for (const Blob& blob : ink) {
      if (blob.box.left >= before.box.right && blob.box.right <= after.box.left && !claimed(blob.box))
        ++strokes, stroke = &blob;
    }
    // Or the box of a letter beside it took the stroke in, at the letter's end next to it, apart from its own ink:
    // between small letters, where a capital's arm or a piece of its bowl that the scan broke off stands as high.
    std::optional<std::pair<size_t, RECT>> own;
    if (strokes == 0 && islower_uni(before.code) && islower_uni(after.code)) {
      for (const size_t at : {i, i + 1}) {
        std::optional<std::pair<const Blob*, RECT>> strayed = StrokeAtTheSideOf(symbols[at].box, ink, at == i);
        if (strayed && HangsAsAQuote(strayed->first->box, *small_letters)) {
          stroke = strayed->first, strokes = 1;
          own.emplace(at, strayed->second);
          break;
        }
      }
    }
    if (strokes != 1 || !HangsAsAQuote(stroke->box, *small_letters)) continue;
    // The form of the apostrophe whose print the stroke is; where both forms match, the one read more often.
    int straight = 0, curved = 0;
    for (const auto& [print, code] : prints) {
      if (IsPrintOf(stroke->box, print)) ++(code == u'\'' ? straight : curved);
    }
    if (straight == 0 && curved == 0) continue;
    const char16_t code = straight >= curved ? u'\'' : kApostrophe;
    if (!alphabet.Allows(PlainForm(code, alphabet))) continue;
    const RECT box = stroke->box;
    const Symbol mark{.code = code,
                      .uncertainty = std::max(before.uncertainty, after.uncertainty),
                      .rough_centre = (box.left + box.right) / 2,
                      .box = box,
                      .body = box};
    if (own) symbols[own->first].box = own->second;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, mark);
    ++i;
  }
}

namespace {

// The page's apostrophes and commas that are measured to tell the form: too few leave it to the recogniser.
constexpr size_t kFewestApostrophesMeasured = 8;
constexpr size_t kFewestCommasMeasured = 5;
// A curved apostrophe stands as wide as the page's commas, less a pixel that the threshold takes off its head's round
// at times; a straight one, a wedge or an upright stroke, two thirds as wide or less.
constexpr double kNarrowestCurvedApostrophe = 0.9;
constexpr double kWidestStraightApostrophe = 2.0 / 3;
// Fewer marks than these show no shape of the page's print.
constexpr size_t kFewestApostrophesShaped = 2;
constexpr size_t kFewestCommasShaped = 3;
// The slants of the page's apostrophes and commas, in widths of their boxes, apart by no more than this where the
// apostrophe is the comma's shape raised; a wedge that leans another way, as a prime, stands far apart.
constexpr double kMostSlantApartOfACurvedApostrophe = 0.12;
constexpr double kLeastSlantApartOfAWedge = 0.3;
constexpr double kLeastSlantApartOfATallWedge = 0.2;
// A wedge stands taller than the page's commas by this share of their height or more.
constexpr double kLeastHeightOfAWedge = 1.05;
// A comma's tail that turns aside by this much of its width shows the comma's shape.
constexpr double kLeastLeanOfACommasTail = 0.12;

bool IsApostrophe(char16_t code) { return code == kApostrophe || code == kStraightApostrophe; }

constexpr std::u16string_view kCurvedDoubleQuotes = u"\u201C\u201D\u201E";

// Whether the symbol at `i` is a comma that ends a word after a letter.
bool EndsAWordAsAComma(std::span<const Symbol> symbols, size_t i) {
  return symbols[i].code == u',' && i > 0 && !symbols[i].starts_word && isalpha_uni(symbols[i - 1].code) &&
         (i + 1 == symbols.size() || symbols[i + 1].starts_word);
}

// How far the middle of the upper third of a mark's rows of ink stands right of that of its lower third, in widths
// of its box; nothing where the mark has too few rows.
std::optional<double> SlantOf(const RECT& box, std::span<const Blob> ink) {
  const int height = box.bottom - box.top;
  if (height < 3 || Width(box) <= 0) return std::nullopt;
  std::vector<int> left(static_cast<size_t>(height), INT_MAX), right(static_cast<size_t>(height), INT_MIN);
  for (const Blob& blob : ink) {
    if (!IsOverlapRects(blob.box, box)) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y < box.top || run.y >= box.bottom) continue;
      const int from = std::max(run.left, box.left), to = std::min(run.right, box.right);
      if (from >= to) continue;
      const size_t row = static_cast<size_t>(run.y - box.top);
      left[row] = std::min(left[row], from);
      right[row] = std::max(right[row], to);
    }
  }
  std::vector<int> middles;  // twice
  for (size_t row = 0; row < left.size(); ++row)
    if (left[row] < right[row]) middles.push_back(left[row] + right[row]);
  const size_t third = (middles.size() + 2) / 3;
  if (middles.size() < 3) return std::nullopt;
  double upper = 0, lower = 0;
  for (size_t k = 0; k < third; ++k) {
    upper += middles[k];
    lower += middles[middles.size() - 1 - k];
  }
  return (upper - lower) / (2.0 * static_cast<double>(third) * Width(box));
}

}  // namespace

void ApostrophesOfPage::Add(std::span<const Symbol> symbols) {
  for (size_t i = 0; i < symbols.size(); ++i) {
    const Symbol& mark = symbols[i];
    if (IsEmpty(mark.box)) continue;
    const bool apostrophe = IsApostrophe(mark.code) && InsideAWord(symbols, i), comma = EndsAWordAsAComma(symbols, i);
    if (apostrophe) apostrophe_widths_.push_back(Width(mark.box));
    if (comma) comma_widths_.push_back(Width(mark.box));
    if (apostrophe) apostrophe_heights_.push_back(Height(mark.box));
    if (comma) comma_heights_.push_back(Height(mark.box));
    if ((!apostrophe && !comma) || !mark.slant) continue;
    (apostrophe ? apostrophe_slants_ : comma_slants_).push_back(*mark.slant);
  }
  for (const Symbol& mark : symbols) {
    if (IsIn(kCurvedDoubleQuotes, mark.code)) ++curved_double_quotes_;
    if (mark.code == u'"') ++straight_double_quotes_;
  }
}

void MeasureSlantsOfApostrophes(std::span<Symbol> symbols, std::span<const Blob> ink) {
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    if (IsEmpty(mark.box)) continue;
    if ((IsApostrophe(mark.code) && InsideAWord(symbols, i)) || EndsAWordAsAComma(symbols, i))
      mark.slant = SlantOf(mark.box, ink);
  }
}

// The mean of the middle half of the widths: a mark is a few pixels wide, and a median of whole pixels is too coarse
// to tell a stroke of two pixels from a comma of three.
double ApostrophesOfPage::MiddleMean(std::vector<int> widths) {
  std::ranges::sort(widths);
  const size_t first = widths.size() / 4, end = widths.size() - widths.size() / 4;
  double sum = 0;
  for (size_t i = first; i < end; ++i) sum += widths[i];
  return sum / static_cast<double>(end - first);
}

double ApostrophesOfPage::MiddleMean(std::vector<double> measures) {
  std::ranges::sort(measures);
  const size_t first = measures.size() / 4, end = measures.size() - measures.size() / 4;
  double sum = 0;
  for (size_t i = first; i < end; ++i) sum += measures[i];
  return sum / static_cast<double>(end - first);
}

std::optional<double> ApostrophesOfPage::SlantApart() const {
  if (apostrophe_slants_.size() < kFewestApostrophesShaped || comma_slants_.size() < kFewestCommasShaped)
    return std::nullopt;
  return std::abs(MiddleMean(apostrophe_slants_) - MiddleMean(comma_slants_));
}

bool ApostrophesOfPage::CommasLean() const {
  return comma_slants_.size() >= kFewestCommasShaped && std::abs(MiddleMean(comma_slants_)) >= kLeastLeanOfACommasTail;
}

ApostrophesOfPage::Form ApostrophesOfPage::FormByInk() const {
  const std::optional<double> slant_apart = SlantApart();
  if (apostrophe_widths_.size() < kFewestApostrophesShaped || comma_widths_.size() < kFewestCommasShaped)
    return Form::kUnknown;
  const double share = MiddleMean(apostrophe_widths_) / MiddleMean(comma_widths_);
  Form form = share >= kNarrowestCurvedApostrophe  ? Form::kCurved
              : share <= kWidestStraightApostrophe ? Form::kStraight
                                                   : Form::kUnknown;
  // A mark about as wide as the commas that leans another way than theirs is a wedge, not the comma's shape raised;
  // and so is one that leans less far apart but stands taller than the commas, as a curved apostrophe, the comma's
  // own shape, does not.
  const bool taller = MiddleMean(apostrophe_heights_) >= kLeastHeightOfAWedge * MiddleMean(comma_heights_);
  if (form != Form::kStraight && slant_apart &&
      (*slant_apart >= kLeastSlantApartOfAWedge || (taller && *slant_apart >= kLeastSlantApartOfATallWedge)))
    form = Form::kStraight;
  // Of a few marks the widths alone tell too little: the comma's shape, its width and the lean of its tail, tells
  // curved ones. Where the page's commas stand upright, as those of a sans face drawn a few pixels wide, an upright
  // stroke as wide as they are shows the same slant, and nothing tells.
  const bool measured_enough =
      apostrophe_widths_.size() >= kFewestApostrophesMeasured && comma_widths_.size() >= kFewestCommasMeasured;
  const bool commas_shape = form == Form::kCurved && CommasLean() && *slant_apart <= kMostSlantApartOfACurvedApostrophe;
  if (!measured_enough && !commas_shape) return Form::kUnknown;
  const int agreeing = form == Form::kCurved ? curved_double_quotes_ : straight_double_quotes_;
  const int other = form == Form::kCurved ? straight_double_quotes_ : curved_double_quotes_;
  return other > agreeing ? Form::kUnknown : form;
}

void WriteApostrophesInWordsInForm(std::span<Symbol> symbols, ApostrophesOfPage::Form form, const Alphabet& alphabet) {
  if (form == ApostrophesOfPage::Form::kUnknown) return;
  const char16_t written = form == ApostrophesOfPage::Form::kCurved ? kApostrophe : kStraightApostrophe;
  if (!alphabet.Allows(written)) return;
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    if (!IsApostrophe(mark.code) || mark.code == written || !InsideAWord(symbols, i)) continue;
    std::erase(mark.alternatives, written);
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    mark.code = written;
  }
}

void ReadApostrophesInWordsCurved(std::span<Symbol> symbols) {
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    if (mark.code != kStraightApostrophe || !InsideAWord(symbols, i) || !IsIn(mark.alternatives, kApostrophe)) continue;
    std::erase(mark.alternatives, kApostrophe);
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    mark.code = kApostrophe;
  }
}

namespace {

// Small letters of plain Latin with no dot or accent over them: a stroke over such a letter is none of its own. A
// capital's bar and serifs stand as high as a quote, and old faces' T and B lose pieces of them that print as strokes.
bool IsUndottedSmallLatinLetter(char16_t code) { return code >= u'a' && code <= u'z' && code != u'i' && code != u'j'; }

// In italic the letter after an opening quote leans back under it: the box of a p, an f or an a reaches left
// under the quote's second stroke, and the stroke's middle falls in it; and the stroke's foot stands left of the
// first one's head. A stroke right of the quote, a print of the quote's own stroke that hangs over the small letters
// as a quote does, is no ink of the letters under it where each is a small letter that holds other ink besides,
// reaching down among the small letters. The dot of an i and an accent are their letter's own.
bool LeansUnderOpeningQuote(const Symbol& quote, const Blob& stroke, std::span<const Symbol> symbols,
                            std::span<const Blob> ink, const std::optional<std::pair<int, int>>& small_letters) {
  constexpr size_t kOpeningKind = 0;
  const int gap = stroke.box.left - quote.box.right;
  if (kSingleQuotes.find(quote.code) != kOpeningKind || !small_letters ||
      gap < -kMostLeaningStrokeOverlap * Width(quote.box) || gap > kWidestStrokeGap * Width(quote.box) ||
      !IsPrintOf(stroke.box, quote.box) || !HangsAsAQuote(stroke.box, *small_letters))
    return false;
  return std::ranges::all_of(symbols, [&](const Symbol& symbol) {
    const bool under = symbol.box.left < stroke.box.right && symbol.box.right > stroke.box.left;
    if (&symbol == &quote || IsEmpty(symbol.box) || (!under && !IsInkOf(symbol, stroke.box))) return true;
    return IsUndottedSmallLatinLetter(symbol.code) && std::ranges::any_of(ink, [&](const Blob& other) {
             return &other != &stroke && IsInkOf(symbol, other.box) && other.box.bottom > small_letters->first;
           });
  });
}

}  // namespace

namespace {

// Whether a box holds two blobs alone, and they are the alike strokes of one quote set side by side, each hanging over
// the small letters.
bool HoldsTheTwoStrokesOfAQuote(const RECT& box, std::span<const Blob> ink, const std::pair<int, int>& small_letters) {
  std::vector<const Blob*> strokes;
  for (const Blob& blob : ink) {
    if (Contains(box, Center(blob.box))) strokes.push_back(&blob);
  }
  if (strokes.size() != static_cast<size_t>(kStrokesOfADoubleQuote)) return false;
  std::ranges::sort(strokes, {}, [](const Blob* blob) { return blob->box.left; });
  const auto quote_stroke = [&](const Blob* stroke) {
    return Width(stroke->box) <= kWidestSingleStroke * Height(stroke->box) && HangsAsAQuote(stroke->box, small_letters);
  };
  return std::ranges::all_of(strokes, quote_stroke) && IsSecondStroke(strokes[1]->box, strokes[0]->box);
}

}  // namespace

void ReadDoubleQuotesReadAsSingle(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet) {
  const auto claimed = [&](const RECT& box) {
    return std::ranges::any_of(symbols, [&](const Symbol& symbol) { return IsInkOf(symbol, box); });
  };
  const std::optional<std::pair<int, int>> small_letters = SmallLettersOf(symbols);
  for (Symbol& quote : symbols) {
    const size_t kind = kSingleQuotes.find(quote.code);
    if (kind == kSingleQuotes.npos || IsEmpty(quote.box)) continue;
    if (!alphabet.Allows(PlainForm(kDoubleQuotes[kind], alphabet))) continue;
    // The quote's own box may hold both strokes already, as it does on a heavy face's closing quote after a comma.
    if (small_letters && HoldsTheTwoStrokesOfAQuote(quote.box, ink, *small_letters)) {
      quote.alternatives.insert(quote.alternatives.begin(), quote.code);
      quote.code = kDoubleQuotes[kind];
      std::erase(quote.alternatives, quote.code);
      continue;
    }
    const auto second = std::ranges::find_if(ink, [&](const Blob& blob) {
      return (IsSecondStroke(blob.box, quote.box) && !claimed(blob.box)) ||
             LeansUnderOpeningQuote(quote, blob, symbols, ink, small_letters);
    });
    if (second == ink.end()) {
      // The opening and the closing quote.
      if (kind > 1) continue;
      std::optional<RECT> joined;
      for (const Blob& blob : ink) {
        if ((joined = StrokeJoinedToLetter(quote.box, blob, /*letter_after=*/kind == 0, ink))) break;
      }
      if (!joined) continue;
      quote.alternatives.insert(quote.alternatives.begin(), quote.code);
      quote.code = kDoubleQuotes[kind];
      std::erase(quote.alternatives, quote.code);
      quote.box = Union(quote.box, *joined);
      continue;
    }
    quote.alternatives.insert(quote.alternatives.begin(), quote.code);
    quote.code = kDoubleQuotes[kind];
    std::erase(quote.alternatives, quote.code);
    quote.box = Union(quote.box, second->box);
    // The mark under the quote keeps its own ink alone.
    for (Symbol& mark : symbols) {
      if (&mark == &quote || !Contains(mark.box, Center(second->box))) continue;
      RECT own{};
      for (const Blob& blob : ink) {
        if (&blob != &*second && IsInkOf(mark, blob.box)) own = Union(own, blob.box);
      }
      if (!IsEmpty(own)) mark.box = own;
    }
  }
}

namespace {

// Two blobs are prints of one figure where they differ in height, top and width by no more than this share of the
// larger, or a pixel more, binarizing cutting their edges apart, and in ink by no more than this share of the more.
constexpr double kMostPrintDifference = 0.12;
constexpr double kMostInkDifference = 0.25;
// At most this many heights of the figure apart: the gap between two figures of one number.
constexpr double kWidestRepeatGap = 0.5;
// A figure is at least this share of the height of the line's letters: specks and stops are shorter.
constexpr double kShortestFigure = 0.75;

bool AreAlikePrints(const Blob& one, const Blob& other) {
  const auto alike = [](int a, int b) { return std::abs(a - b) <= kMostPrintDifference * std::max(a, b) + 1; };
  const RECT &a = one.box, &b = other.box;
  return alike(Height(a), Height(b)) && alike(Width(a), Width(b)) &&
         std::abs(a.top - b.top) <= kMostPrintDifference * std::max(Height(a), Height(b)) + 1 &&
         std::abs(one.ink - other.ink) <= kMostInkDifference * std::max(one.ink, other.ink);
}

// The blob of `ink` beside `print` on the side `step` (+1 right, -1 left) that is another print of it.
const Blob* NextPrintBeside(const Blob& print, int step, std::span<const Blob> ink) {
  const int widest_gap = static_cast<int>(kWidestRepeatGap * Height(print.box));
  const Blob* nearest = nullptr;
  int least_gap = INT32_MAX;
  for (const Blob& blob : ink) {
    const int gap = step > 0 ? blob.box.left - print.box.right : print.box.left - blob.box.right;
    if (gap < 0 || gap > widest_gap || gap >= least_gap || !AreAlikePrints(blob, print)) continue;
    nearest = &blob, least_gap = gap;
  }
  return nearest;
}

// Puts a copy of `read` on each of `blobs` in place of the symbol at `at`, the first copy starting a word where `read`
// did, and gives how many now stand there.
size_t PutOnEachBlob(std::vector<Symbol>& symbols, size_t at, const Symbol& read, std::span<const Blob* const> blobs) {
  std::vector<Symbol> row;
  for (const Blob* blob : blobs) {
    Symbol& copy = row.emplace_back(read);
    copy.box = copy.body = blob->box;
    copy.rough_centre = Center(blob->box).x;
    copy.starts_word = row.size() == 1 && read.starts_word;
  }
  symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(at));
  symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(at), row.begin(), row.end());
  return row.size();
}

}  // namespace

// The strokes that a number repeats close together: the figure one, and the capital I of the roman numerals ("II",
// "III", "VII").
constexpr std::u16string_view kRepeatedStrokes = u"1I";
constexpr std::u16string_view kRomanNumeralLetters = u"IVXLCDM";

namespace {

// Whether the letters of the word at `i`, the run of letters around it that no word's start breaks, are all those of
// a roman numeral. An I beside other letters may hold the stroke of an l as much as that of another I: "l'Italie".
bool IsInARomanNumeral(std::span<const Symbol> symbols, size_t i) {
  const auto [first, end] = LettersOfWordAt(symbols, i);
  return std::all_of(symbols.begin() + static_cast<std::ptrdiff_t>(first),
                     symbols.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Symbol& symbol) { return IsIn(kRomanNumeralLetters, symbol.code); });
}

}  // namespace

void ReadRepeatedOnesReadAsOne(const TextLine& line, std::vector<Symbol>& symbols) {
  const auto claimed = [&](const RECT& box) {
    return std::ranges::any_of(symbols, [&](const Symbol& symbol) { return Contains(symbol.box, Center(box)); });
  };
  // A sign beside it with no ink of its own was read on the same prints.
  const auto inkless_twin = [&](size_t at, char16_t code) {
    return at < symbols.size() && symbols[at].code == code && IsEmpty(symbols[at].box);
  };
  for (size_t i = 0; i < symbols.size(); ++i) {
    const char16_t stroke = symbols[i].code;
    if (kRepeatedStrokes.find(stroke) == kRepeatedStrokes.npos || IsEmpty(symbols[i].box)) continue;
    if (stroke == u'I' && !IsInARomanNumeral(symbols, i)) continue;
    // The figure's own print: the one blob that its box holds, or where the box holds a row of alike prints, those.
    std::vector<const Blob*> prints;
    for (const Blob& blob : line.blobs) {
      if (Contains(symbols[i].box, Center(blob.box))) prints.push_back(&blob);
    }
    std::ranges::sort(prints, {}, [](const Blob* blob) { return blob->box.left; });
    if (prints.empty() || Height(prints.front()->box) < kShortestFigure * line.size ||
        std::ranges::any_of(prints, [&](const Blob* print) { return !AreAlikePrints(*print, *prints.front()); }))
      continue;
    for (const int step : {+1, -1}) {
      const Blob* last = step > 0 ? prints.back() : prints.front();
      while ((last = NextPrintBeside(*last, step, line.blobs)) && !claimed(last->box))
        prints.insert(step > 0 ? prints.end() : prints.begin(), last);
    }
    if (prints.size() < 2 || inkless_twin(i - 1, stroke) || inkless_twin(i + 1, stroke)) continue;
    const Symbol figure = symbols[i];
    i += PutOnEachBlob(symbols, i, figure, prints) - 1;
  }
}

namespace {

// The band of a capital I's height, from this share of it to the next, that crosses its stem between the serifs.
constexpr double kStemBandTop = 0.35, kStemBandBottom = 0.65;
// The most I's that end a roman numeral.
constexpr size_t kMostTrailingIs = 3;
// A stem, crossed between the serifs, is no wider than this share of its height.
constexpr double kWidestStemBetweenSerifs = 0.3;

// A stem stands upright: across the band, its middle moves no more than this share of its height, where the arm of
// a V or an X beside it slants.
constexpr double kMostStemSlant = 0.1;
// Its ink fills its middle column over this share of the rows between its serifs, which reach this share of its
// height in from its top and its foot.
constexpr double kLeastStemLength = 0.9, kSerifDepth = 0.15;

// The stems that stand in the columns from `from` to `to` of the tall prints of the line, as the rows of the band
// between the serifs cross them, where most rows cross the same number of strokes: the columns of each upright one
// after the strokes that slant, as the arm of the letter before the I's does where their serifs join it.
std::vector<std::pair<int, int>> StemsBetweenSerifs(const TextLine& line, int from, int to) {
  // Every row of the tall prints in those columns, and those of the band.
  std::map<int, std::vector<std::pair<int, int>>> rows, band;
  int height = 0, top = INT_MAX, bottom = INT_MIN;
  for (const Blob& blob : line.blobs) {
    const int tall = Height(blob.box);
    if (tall < kShortestFigure * line.size || blob.box.right <= from || blob.box.left >= to) continue;
    height = std::max(height, tall), top = std::min(top, blob.box.top), bottom = std::max(bottom, blob.box.bottom);
    const int band_top = blob.box.top + static_cast<int>(kStemBandTop * tall);
    const int band_bottom = blob.box.top + static_cast<int>(kStemBandBottom * tall);
    for (const InkRun& run : blob.runs) {
      const int middle = (run.left + run.right) / 2;
      if (middle < from || middle >= to) continue;
      rows[run.y].emplace_back(run.left, run.right);
      if (run.y < band_top || run.y >= band_bottom) continue;
      if (run.right - run.left > kWidestStemBetweenSerifs * tall) return {};
      band[run.y].emplace_back(run.left, run.right);
    }
  }
  std::map<size_t, int> counts;
  for (auto& [y, runs] : band) {
    std::ranges::sort(runs);
    ++counts[runs.size()];
  }
  if (counts.empty()) return {};
  const auto [strokes, rows_crossing] =
      *std::ranges::max_element(counts, {}, [](const auto& count) { return count.second; });
  if (2 * rows_crossing <= static_cast<int>(band.size())) return {};
  std::vector<int> least(strokes, INT_MAX), most(strokes, INT_MIN);
  std::vector<std::pair<int, int>> columns(strokes, {INT_MAX, INT_MIN});
  for (const auto& [y, runs] : band) {
    if (runs.size() != strokes) continue;
    for (size_t k = 0; k < strokes; ++k) {
      const int middle = runs[k].first + runs[k].second;  // twice the middle
      least[k] = std::min(least[k], middle), most[k] = std::max(most[k], middle);
      columns[k] = {std::min(columns[k].first, runs[k].first), std::max(columns[k].second, runs[k].second)};
    }
  }
  // A stem runs down its column from serif to serif, where the crossing of an X stands upright in the band alone.
  const int stem_top = top + static_cast<int>(kSerifDepth * (bottom - top));
  const int stem_bottom = bottom - static_cast<int>(kSerifDepth * (bottom - top));
  const auto runs_down = [&](size_t k) {
    const int middle = (columns[k].first + columns[k].second) / 2;
    int inked = 0;
    for (int y = stem_top; y < stem_bottom; ++y) {
      const auto row = rows.find(y);
      inked += row != rows.end() && std::ranges::any_of(row->second, [&](const auto& run) {
                 return run.first <= middle && middle < run.second;
               });
    }
    return inked >= kLeastStemLength * (stem_bottom - stem_top);
  };
  const auto upright = [&](size_t k) { return most[k] - least[k] <= 2 * kMostStemSlant * height && runs_down(k); };
  size_t slanting = 0;
  while (slanting < strokes && !upright(slanting)) ++slanting;
  for (size_t k = slanting; k < strokes; ++k) {
    if (!upright(k)) return {};
  }
  return {columns.begin() + static_cast<std::ptrdiff_t>(slanting), columns.end()};
}

}  // namespace

void ReadStemsJoinedBySerifs(const TextLine& line, std::vector<Symbol>& symbols) {
  if (line.size <= 0) return;
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (symbols[i].code != u'I' || IsEmpty(symbols[i].box) || !IsInARomanNumeral(symbols, i)) continue;
    const auto [first, end] = LettersOfWordAt(symbols, i);
    // The I's that end the numeral, read on the ink right of the letter before them.
    size_t run = end;
    while (run > first && symbols[run - 1].code == u'I' && !IsEmpty(symbols[run - 1].box)) --run;
    if (run != i) {
      i = end - 1;
      continue;
    }
    // The letter before may hold the first of them, where a serif joins its print to theirs.
    const int from = run > first ? Center(symbols[run - 1].box).x : symbols[run].box.left;
    int to = from;
    for (size_t k = run; k < end; ++k) to = std::max(to, symbols[k].box.right);
    const std::vector<std::pair<int, int>> stems = StemsBetweenSerifs(line, from, to);
    const size_t read = end - run;
    if (stems.size() <= read || stems.size() > kMostTrailingIs) {
      i = end - 1;
      continue;
    }
    std::vector<Symbol> is;
    for (const auto& [left, right] : stems) {
      Symbol& stem = is.emplace_back(symbols[run]);
      stem.box = stem.body = {left, symbols[run].box.top, right, symbols[run].box.bottom};
      stem.rough_centre = (left + right) / 2;
      stem.starts_word = is.size() == 1 && symbols[run].starts_word;
    }
    if (run > first) symbols[run - 1].box.right = std::min(symbols[run - 1].box.right, stems.front().first);
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(run),
                  symbols.begin() + static_cast<std::ptrdiff_t>(end));
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(run), is.begin(), is.end());
    i = run + is.size() - 1;
  }
}

constexpr char16_t kDegreeSign = u'\u00B0';
constexpr char16_t kCopyrightSign = u'\u00A9';

void ReadZerosOnTheBaseline(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(u'0')) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol& ring = symbols[i];
    if (ring.code != kDegreeSign || ring.starts_word || !isdigit_uni(symbols[i - 1].code) || IsEmpty(ring.box))
      continue;
    // A degree sign stands at the top of the figures, its foot well above the baseline; a zero's lower half reaches
    // down to it.
    const int baseline = line.BaselineAt(Center(ring.box).x);
    if (baseline - ring.box.bottom > Height(ring.box) / 2) continue;
    ring.alternatives.insert(ring.alternatives.begin(), ring.code);
    std::erase(ring.alternatives, u'0');
    ring.code = u'0';
  }
}

// The marks that the recogniser reads for a degree sign, and the letters of the scales a degree sign stands before.
constexpr std::u16string_view kMarksReadForDegreeSigns = u"*\"%”“'’‘º";
constexpr std::u16string_view kScales = u"CF";

void ReadDegreeSignsBeforeScales(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(kDegreeSign)) return;
  for (size_t i = 1; i + 1 < symbols.size(); ++i) {
    Symbol& ring = symbols[i];
    const Symbol& scale = symbols[i + 1];
    const bool ends_word = i + 2 == symbols.size() || symbols[i + 2].starts_word ||
                           (!isalpha_uni(symbols[i + 2].code) && !isdigit_uni(symbols[i + 2].code));
    if (!IsIn(kMarksReadForDegreeSigns, ring.code) || !isdigit_uni(symbols[i - 1].code) || scale.starts_word ||
        !IsIn(kScales, scale.code) || !ends_word || IsEmpty(ring.box) || IsEmpty(scale.box)) {
      continue;
    }
    const int baseline = line.BaselineAt(Center(ring.box).x);
    if (baseline - ring.box.bottom <= Height(ring.box) / 2 || ring.box.bottom > Center(scale.box).y) continue;
    ring.alternatives.insert(ring.alternatives.begin(), ring.code);
    std::erase(ring.alternatives, kDegreeSign);
    ring.code = kDegreeSign;
  }
}

namespace {

// The marks read for a degree sign that are no single stroke: a ring is told from them by its ink.
constexpr std::u16string_view kMarksReadForRings = u"*\"”“";

// Whether the ink of the blob closes in white: a pixel of its box that no path of white within the box joins to the
// box's edge.
bool ClosesInWhite(const Blob& blob) {
  const int width = Width(blob.box), height = Height(blob.box);
  if (width < 3 || height < 3) return false;
  enum Cell : uint8_t { kWhite, kInk, kReached };
  std::vector<uint8_t> cells(static_cast<size_t>(width) * height, kWhite);
  const auto at = [&](int x, int y) -> uint8_t& { return cells[static_cast<size_t>(y) * width + x]; };
  for (const InkRun& run : blob.runs) {
    for (int x = run.left; x < run.right; ++x) at(x - blob.box.left, run.y - blob.box.top) = kInk;
  }
  std::vector<POINT> open;
  const auto reach = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height || at(x, y) != kWhite) return;
    at(x, y) = kReached;
    open.push_back({x, y});
  };
  for (int x = 0; x < width; ++x) {
    reach(x, 0);
    reach(x, height - 1);
  }
  for (int y = 0; y < height; ++y) {
    reach(0, y);
    reach(width - 1, y);
  }
  while (!open.empty()) {
    const POINT cell = open.back();
    open.pop_back();
    reach(cell.x - 1, cell.y);
    reach(cell.x + 1, cell.y);
    reach(cell.x, cell.y - 1);
    reach(cell.x, cell.y + 1);
  }
  return std::ranges::find(cells, kWhite) != cells.end();
}

}  // namespace

void ReadDegreeSignsByTheirRing(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(kDegreeSign)) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol& ring = symbols[i];
    const bool ends_word = i + 1 == symbols.size() || symbols[i + 1].starts_word ||
                           (!isalpha_uni(symbols[i + 1].code) && !isdigit_uni(symbols[i + 1].code));
    if (!IsIn(kMarksReadForRings, ring.code) || ring.starts_word || !isdigit_uni(symbols[i - 1].code) || !ends_word ||
        IsEmpty(ring.box))
      continue;
    const int baseline = line.BaselineAt(Center(ring.box).x);
    if (baseline - ring.box.bottom <= Height(ring.box) / 2) continue;
    const Blob* only = nullptr;
    int blobs = 0;
    for (const Blob& blob : line.blobs) {
      if (!Contains(ring.box, Center(blob.box))) continue;
      only = &blob;
      ++blobs;
    }
    if (blobs != 1 || !ClosesInWhite(*only)) continue;
    ring.alternatives.insert(ring.alternatives.begin(), ring.code);
    std::erase(ring.alternatives, kDegreeSign);
    ring.code = kDegreeSign;
  }
}

void ReadDegreeSignsLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(kDegreeSign)) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    const Symbol &figure = symbols[i - 1], &scale = symbols[i];
    const bool ends_word = i + 1 == symbols.size() || symbols[i + 1].starts_word ||
                           (!isalpha_uni(symbols[i + 1].code) && !isdigit_uni(symbols[i + 1].code));
    if (!IsIn(kScales, scale.code) || !isdigit_uni(figure.code) || !ends_word || IsEmpty(figure.box) ||
        IsEmpty(scale.box))
      continue;
    // The scale's own ink: the blobs of its box right of any ring that the box took in.
    const auto in_scale = [&](const Blob& blob) { return Contains(scale.box, blob.box); };
    const auto is_ring = [&](const Blob& blob) {
      const int baseline = line.BaselineAt(Center(blob.box).x);
      return baseline - blob.box.bottom > Height(blob.box) / 2 && blob.box.bottom <= Center(scale.box).y &&
             ClosesInWhite(blob);
    };
    const auto unclaimed = [&](const Blob& blob) {
      return std::ranges::none_of(symbols,
                                  [&](const Symbol& symbol) { return !IsEmpty(Intersection(symbol.box, blob.box)); });
    };
    const Blob* ring = nullptr;
    RECT letter = scale.box;
    for (const Blob& blob : line.blobs) {
      if (blob.box.left < figure.box.right || blob.box.right > scale.box.left || !unclaimed(blob) || !is_ring(blob))
        continue;
      ring = &blob;
    }
    if (!ring) {
      const Blob* leftmost = nullptr;
      for (const Blob& blob : line.blobs) {
        if (in_scale(blob) && (!leftmost || blob.box.left < leftmost->box.left)) leftmost = &blob;
      }
      RECT rest{};
      for (const Blob& blob : line.blobs) {
        if (&blob != leftmost && in_scale(blob)) rest = IsEmpty(rest) ? blob.box : Union(rest, blob.box);
      }
      if (!leftmost || IsEmpty(rest) || leftmost->box.right >= rest.left || !is_ring(*leftmost)) continue;
      ring = leftmost;
      letter = rest;
    }
    Symbol read{.code = kDegreeSign,
                .uncertainty = scale.uncertainty,
                .starts_word = scale.starts_word,
                .rough_centre = Center(ring->box).x,
                .box = ring->box,
                .body = ring->box};
    symbols[i].starts_word = false;
    symbols[i].box = letter;
    symbols[i].body = letter;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i), std::move(read));
    ++i;
  }
}

// How far the foot of a capital I may lie from the baseline, in letter sizes; the vertical bar reaches below it about
// as far as the descenders do.
constexpr double kFarthestStemFoot = 0.12;

void ReadLoneBarsOnTheBaseline(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(u'I') || line.size <= 0) return;
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& bar = symbols[i];
    const bool alone = (i == 0 || bar.starts_word) && (i + 1 == symbols.size() || symbols[i + 1].starts_word);
    if (bar.code != u'|' || !alone || IsEmpty(bar.box)) continue;
    const int baseline = line.BaselineAt(Center(bar.box).x);
    if (std::abs(bar.box.bottom - baseline) > kFarthestStemFoot * line.size) continue;
    bar.alternatives.insert(bar.alternatives.begin(), bar.code);
    std::erase(bar.alternatives, u'I');
    bar.code = u'I';
  }
}

// A list's mark that begins a line, "(c)" or "(a)", is read as a copyright or an at sign where the recogniser took
// the letter with a parenthesis, or both, for the sign's ring: "©)", "(©", "(©)", or the sign alone. No text opens a
// line with a sign in parentheses. A sign alone that opens a line, a copyright sign or a misread "d'", sits on the
// baseline, where the parentheses of a mark reach below it as descenders do.
void ReadListMarksReadAsSigns(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr size_t kLongestMark = 3;
  size_t end = 1;
  while (end < symbols.size() && !symbols[end].starts_word) ++end;
  if (symbols.empty() || end > kLongestMark || end == symbols.size() || !isalpha_uni(symbols[end].code)) return;
  const bool opened = symbols.front().code == u'(', closed = symbols[end - 1].code == u')';
  if (end != size_t{1} + opened + closed) return;
  Symbol& sign = symbols[opened];
  const char16_t letter = sign.code == kCopyrightSign ? u'c' : sign.code == u'@' ? u'a' : 0;
  if (!letter || !alphabet.Allows(letter) || !alphabet.Allows(u'(') || !alphabet.Allows(u')')) return;
  if (!opened && !closed) {
    if (line.size <= 0 || IsEmpty(sign.box)) return;
    const int baseline = line.BaselineAt(Center(sign.box).x);
    if (sign.box.bottom - baseline <= kFarthestStemFoot * line.size) return;
  }
  sign.alternatives.insert(sign.alternatives.begin(), sign.code);
  std::erase(sign.alternatives, letter);
  sign.code = letter;
  // The parentheses that the sign's box took in are set at its sides.
  const int third = Width(sign.box) / 3;
  Symbol bracket = sign;
  bracket.alternatives.clear();
  bracket.starts_word = false;
  if (!closed) {
    bracket.code = u')';
    bracket.box.left = bracket.body.left = sign.box.right - third;
    sign.box.right = sign.body.right = bracket.box.left;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(opened) + 1, bracket);
  }
  if (!opened) {
    Symbol& letter_symbol = symbols.front();
    bracket.code = u'(';
    bracket.box = bracket.body = letter_symbol.box;
    bracket.box.right = bracket.body.right = letter_symbol.box.left + third;
    bracket.starts_word = letter_symbol.starts_word;
    letter_symbol.box.left = letter_symbol.body.left = bracket.box.right;
    letter_symbol.starts_word = false;
    symbols.insert(symbols.begin(), bracket);
  }
}

namespace {

bool Overlaps(const RECT& one, const RECT& other) { return !IsEmpty(Intersection(one, other)); }

// Whether the box of the symbol at `i` holds ink, and all the ink that stands in the white between the symbols beside
// it, each piece whole: a box that columns cut from the ink of letters that touch holds the stem of a letter, and one
// that SnapToInk placed on a piece broken off the letter beside it leaves the mark's own ink out.
bool HoldsTheInkOfItsWhite(std::span<const Symbol> symbols, size_t i, std::span<const Blob> ink) {
  const RECT& box = symbols[i].box;
  const int from = i > 0 && !IsEmpty(symbols[i - 1].box) ? symbols[i - 1].box.right : INT_MIN;
  const int to = i + 1 < symbols.size() && !IsEmpty(symbols[i + 1].box) ? symbols[i + 1].box.left : INT_MAX;
  bool any = false;
  for (const Blob& blob : ink) {
    const bool in_the_white = blob.box.left >= from && blob.box.right <= to;
    if (!Overlaps(blob.box, box) && !in_the_white) continue;
    if (!Contains(box, blob.box)) return false;
    any = true;
  }
  return any;
}

}  // namespace

// How high above the baseline the top of a small letter without an ascender reaches at the least, in x-heights.
constexpr double kLowestSmallLetterTop = 0.75;

void ReadLoneMarksAtTheXHeightAsLetters(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  constexpr std::u16string_view kQuoteMarks = u"'\"`‘’‚‹›“”„«»";
  const int x_height = line.x_height > 0 ? line.x_height : line.size;
  if (x_height <= 0) return;
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    const bool alone = (i == 0 || mark.starts_word) && (i + 1 == symbols.size() || symbols[i + 1].starts_word);
    if (!alone || !IsIn(kQuoteMarks, mark.code) || IsEmpty(mark.box)) continue;
    if (!HoldsTheInkOfItsWhite(symbols, i, line.blobs)) continue;
    const int baseline = line.BaselineAt(Center(mark.box).x);
    const bool on_the_baseline = std::abs(mark.box.bottom - baseline) <= kFarthestStemFoot * line.size;
    if (!on_the_baseline || baseline - mark.box.top < kLowestSmallLetterTop * x_height) continue;
    const auto letter = std::ranges::find_if(mark.alternatives, [&](char16_t code) {
      return isalpha_uni(code) && islower_uni(code) && alphabet.Allows(code);
    });
    if (letter == mark.alternatives.end()) continue;
    const char16_t code = *letter;
    mark.alternatives.erase(letter);
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    mark.code = code;
  }
}

// The ano teleia stands at least this share of the x-height above the baseline; the lower dot of a colon sits on it.
constexpr double kLowestAnoTeleiaFoot = 0.3;
constexpr char16_t kMiddleDot = u'\u00B7';

namespace {

// What the ano teleia closes a clause after: a Greek letter, or a number or a percentage ("το 2021·", "το 17%·").
bool EndsAClause(char16_t code) { return IsGreekLetter(code) || isdigit_uni(code) || code == u'%'; }

// The boxes of the line's blobs in the columns of a mark read between letters, within two x-heights above the
// baseline and one below it: the dots of a colon, or the dot and the tail of a question mark.
std::vector<RECT> PiecesOfAMark(const TextLine& line, const RECT& mark, int baseline, int x_height) {
  std::vector<RECT> pieces;
  for (const Blob& blob : line.blobs) {
    if (OverlapWidth(blob.box, mark) > 0 && blob.box.bottom > baseline - x_height * 2 &&
        blob.box.top < baseline + x_height)
      pieces.push_back(blob.box);
  }
  return pieces;
}

// The recogniser may place a mark at the end of the letter before it, so that its box snaps to a corner of that
// letter's ink: the mark's own ink then starts within the columns that the recogniser gave it, or within half an
// x-height after them, and before the symbol that follows.
std::vector<RECT> PiecesStartingAtAMark(const TextLine& line, const RECT& mark, const Symbol* next, int baseline,
                                        int x_height) {
  const int last = std::min(mark.right + x_height / 2, next && !IsEmpty(next->box) ? next->box.left : INT_MAX);
  std::vector<RECT> pieces;
  for (const Blob& blob : line.blobs) {
    if (blob.box.left >= mark.left && blob.box.left < last && blob.box.bottom > baseline - x_height * 2 &&
        blob.box.top < baseline + x_height)
      pieces.push_back(blob.box);
  }
  return pieces;
}

bool IsRaisedDot(std::span<const RECT> pieces, int baseline, int x_height) {
  return pieces.size() == 1 && baseline - pieces.front().bottom >= kLowestAnoTeleiaFoot * x_height &&
         2 * Height(pieces.front()) <= x_height && 2 * Width(pieces.front()) <= x_height;
}

}  // namespace

void ReadRaisedDotsAsAnoTeleia(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  const int x_height = line.x_height > 0 ? line.x_height : line.size;
  if (x_height <= 0 || !(alphabet.scripts & SCRIPT_GREEK) || !alphabet.Allows(kMiddleDot)) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    if (mark.code != u':' || mark.starts_word || IsEmpty(mark.box) || !EndsAClause(symbols[i - 1].code)) continue;
    const int baseline = line.BaselineAt(Center(mark.box).x);
    const std::vector<RECT> pieces = PiecesOfAMark(line, mark.box, baseline, x_height);
    const bool raised = pieces.size() == 1 && baseline - pieces.front().bottom >= kLowestAnoTeleiaFoot * x_height;
    const Symbol* next = i + 1 < symbols.size() ? &symbols[i + 1] : nullptr;
    // The recogniser may give the mark the box of the letter before it, a blob of the letter's height that fills
    // the mark's columns ("λεωφορεία·" in Lato): that ink is the letter's, and the mark's own starts after it.
    std::vector<RECT> starting = PiecesStartingAtAMark(line, mark.box, next, baseline, x_height);
    std::erase_if(starting, [&](const RECT& piece) { return piece == mark.box && 2 * Height(piece) > x_height; });
    if (!raised && !IsRaisedDot(starting, baseline, x_height)) continue;
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    mark.code = kMiddleDot;
  }
}

void ReadQuestionMarksReadAsColons(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  // Of the line's x-height: how far the comma's tail reaches below the baseline at the least.
  constexpr double kShortestTailBelowBaseline = 0.12;
  const int x_height = line.x_height > 0 ? line.x_height : line.size;
  if (x_height <= 0 || !(alphabet.scripts & SCRIPT_GREEK) || !alphabet.Allows(u';')) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    if (mark.code != u':' || mark.starts_word || IsEmpty(mark.box) || !IsGreekLetter(symbols[i - 1].code)) continue;
    const int baseline = line.BaselineAt(Center(mark.box).x);
    const std::vector<RECT> pieces = PiecesOfAMark(line, mark.box, baseline, x_height);
    if (pieces.size() != 2) continue;
    const RECT& lower = pieces[0].bottom > pieces[1].bottom ? pieces[0] : pieces[1];
    const RECT& upper = &lower == &pieces[0] ? pieces[1] : pieces[0];
    if (upper.bottom > lower.top || Height(lower) <= Width(lower) ||
        lower.bottom - baseline < kShortestTailBelowBaseline * x_height) {
      continue;
    }
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    std::erase(mark.alternatives, u';');
    mark.code = u';';
  }
}

namespace {

// The share of a mark's height, from its foot up, that holds the foot of its ink.
constexpr double kFootOfAMark = 0.2;
// A question mark's dot is no wider than this share of its hook; the bar a 2 stands on is as wide as its bowl.
constexpr double kWidestDotUnderAHook = 0.5;

// Whether the ink of a mark, one piece, ends below in a narrow foot under its middle, as a question mark whose dot wear
// or blur joined to its hook does: a 2 stands on a bar as wide as its bowl.
bool EndsInADotUnderItsMiddle(const TextLine& line, const RECT& box) {
  std::vector<std::pair<int, int>> rows(static_cast<size_t>(std::max(0, Height(box))),
                                        {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()});
  for (const Blob& blob : line.blobs) {
    if (!IsOverlapRects(blob.box, box)) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y < box.top || run.y >= box.bottom) continue;
      const int left = std::max(run.left, box.left), right = std::min(run.right, box.right);
      if (left >= right) continue;
      auto& row = rows[static_cast<size_t>(run.y - box.top)];
      row = {std::min(row.first, left), std::max(row.second, right)};
    }
  }
  std::erase_if(rows, [](const std::pair<int, int>& row) { return row.first >= row.second; });
  const auto foot_rows = static_cast<std::ptrdiff_t>(std::lround(kFootOfAMark * static_cast<double>(rows.size())));
  if (foot_rows < 2 || std::ssize(rows) < 3 * foot_rows) return false;
  const auto width = [](const std::pair<int, int>& row) { return row.second - row.first; };
  int widest = 0, foot_left = std::numeric_limits<int>::max(), foot_right = std::numeric_limits<int>::min();
  for (const auto& row : rows) widest = std::max(widest, width(row));
  for (auto row = rows.end() - foot_rows; row != rows.end(); ++row) {
    foot_left = std::min(foot_left, row->first);
    foot_right = std::max(foot_right, row->second);
  }
  const int middle = Center(box).x;
  return foot_right - foot_left <= kWidestDotUnderAHook * widest && foot_left <= middle && middle < foot_right;
}

}  // namespace

void ReadQuestionMarksReadAsTwos(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  // Of the line's x-height: the largest dot, how far its foot may stand off the baseline, and the shortest hook.
  constexpr double kLargestDot = 0.45, kFarthestFootOffTheBaseline = 0.15, kShortestHook = 0.8;
  // A dot is about as wide as high: neither side is more than this many times the other.
  constexpr int kMostDotElongation = 2;
  const int x_height = line.x_height > 0 ? line.x_height : line.size;
  if (x_height <= 0 || !alphabet.Allows(u'?')) return;
  const auto figure_at = [&](size_t at) { return at < symbols.size() && isdigit_uni(symbols[at].code); };
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    if (mark.code != u'2' || IsEmpty(mark.box)) continue;
    // A figure of a number is one figure among others.
    if ((i > 0 && !mark.starts_word && figure_at(i - 1)) ||
        (i + 1 < symbols.size() && !symbols[i + 1].starts_word && figure_at(i + 1))) {
      continue;
    }
    const int baseline = line.BaselineAt(Center(mark.box).x);
    const std::vector<RECT> pieces = PiecesOfAMark(line, mark.box, baseline, x_height);
    // Worn or blurred, the dot runs into the hook: one piece that stands on the baseline on a narrow foot.
    if (pieces.size() == 1 && Height(mark.box) >= kShortestHook * x_height &&
        std::abs(mark.box.bottom - baseline) <= kFarthestFootOffTheBaseline * x_height + 1 &&
        EndsInADotUnderItsMiddle(line, mark.box)) {
      mark.alternatives.insert(mark.alternatives.begin(), mark.code);
      std::erase(mark.alternatives, u'?');
      mark.code = u'?';
      continue;
    }
    if (pieces.size() != 2) continue;
    const RECT& dot = pieces[0].bottom > pieces[1].bottom ? pieces[0] : pieces[1];
    const RECT& hook = &dot == &pieces[0] ? pieces[1] : pieces[0];
    const int dot_width = Width(dot), dot_height = Height(dot);
    const bool dot_shaped = std::max(dot_width, dot_height) <= kLargestDot * x_height &&
                            dot_width <= kMostDotElongation * dot_height &&
                            dot_height <= kMostDotElongation * dot_width;
    const bool on_the_baseline = std::abs(dot.bottom - baseline) <= kFarthestFootOffTheBaseline * x_height + 1;
    const int dot_middle = Center(dot).x;
    if (!dot_shaped || !on_the_baseline || hook.bottom >= dot.top || Height(hook) < kShortestHook * x_height ||
        dot_middle < hook.left || dot_middle >= hook.right) {
      continue;
    }
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    std::erase(mark.alternatives, u'?');
    mark.code = u'?';
  }
}

// A wave rises and falls: its ink spans three rows at the least, and stands taller than this share of the letter size.
constexpr int kFewestWaveRows = 3;
constexpr double kFlattestWave = 0.1;
constexpr std::u16string_view kDashCodes = u"-\u2010\u2011\u2012\u2013\u2014\u2015\u2212";

void ReadFlatTildesAsDashes(const TextLine& line, std::span<Symbol> symbols) {
  for (Symbol& tilde : symbols) {
    if (tilde.code != u'~' || IsEmpty(tilde.box)) continue;
    const int height = Height(tilde.box);
    if (height >= kFewestWaveRows && height > kFlattestWave * line.size) continue;
    const auto dash = std::ranges::find_if(tilde.alternatives, [](char16_t code) { return IsIn(kDashCodes, code); });
    const char16_t code = dash == tilde.alternatives.end() ? u'-' : *dash;
    tilde.alternatives.insert(tilde.alternatives.begin(), tilde.code);
    std::erase(tilde.alternatives, code);
    tilde.code = code;
  }
}

namespace {

// The dashes of a row stand apart by the white of their sides, where a dash that a scan broke leaves a pixel or two
// between its pieces: this share of the letters' height at the least.
constexpr double kNarrowestDashGap = 0.1;

bool AreSetApart(std::span<const Blob* const> bars, int size) {
  for (size_t i = 1; i < bars.size(); ++i) {
    if (bars[i]->box.left - bars[i - 1]->box.right < kNarrowestDashGap * size) return false;
  }
  return true;
}

}  // namespace

void ReadRowsOfDashesReadAsOne(const TextLine& line, std::vector<Symbol>& symbols) {
  const auto claimed_by_another = [&](size_t at, const Blob& bar) {
    for (size_t i = 0; i < symbols.size(); ++i) {
      if (i != at && Contains(symbols[i].box, Center(bar.box))) return true;
    }
    return false;
  };
  std::vector<const Blob*> ink;
  for (const Blob& blob : line.blobs) ink.push_back(&blob);
  std::ranges::sort(ink, {}, [](const Blob* blob) { return blob->box.left; });
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (IsEmpty(symbols[i].box)) continue;
    // The bars under the symbol's box, and those beside them that no symbol was read on.
    const auto first =
        std::ranges::find_if(ink, [&](const Blob* blob) { return Contains(symbols[i].box, Center(blob->box)); });
    if (first == ink.end()) continue;
    auto last = first;
    while (std::next(last) != ink.end() && Contains(symbols[i].box, Center((*std::next(last))->box))) ++last;
    std::vector<const Blob*> bars(first, std::next(last));
    if (bars.size() == 1 && !IsIn(kDashCodes, symbols[i].code)) continue;
    while (std::next(last) != ink.end() && !claimed_by_another(i, **std::next(last))) {
      std::vector<const Blob*> longer = bars;
      longer.push_back(*std::next(last));
      if (!IsRowOfDashes(longer, line)) break;
      bars = std::move(longer);
      ++last;
    }
    if (bars.size() < 2 || !IsRowOfDashes(bars, line) || !AreSetApart(bars, line.size) ||
        std::ranges::any_of(bars, [&](const Blob* bar) { return claimed_by_another(i, *bar); }))
      continue;
    Symbol dash = symbols[i];
    if (!IsIn(kDashCodes, dash.code)) {
      dash.alternatives.insert(dash.alternatives.begin(), dash.code);
      dash.code = u'-';
      std::erase(dash.alternatives, dash.code);
    }
    i += PutOnEachBlob(symbols, i, dash, bars) - 1;
  }
}

namespace {

// How long a dash is drawn, by its code, from the shortest: a hyphen or a minus, an en or figure dash, an em or
// quotation dash.
enum class DashLength { kHyphen, kEn, kEm };

DashLength DashLengthOf(char16_t code) {
  constexpr std::u16string_view kEnDashes = u"\u2012\u2013", kEmDashes = u"\u2014\u2015";
  return IsIn(kEmDashes, code) ? DashLength::kEm : IsIn(kEnDashes, code) ? DashLength::kEn : DashLength::kHyphen;
}

}  // namespace

void JoinDashesReadOnOneBar(const TextLine& line, std::vector<Symbol>& symbols) {
  // The pieces of ink under two symbols, from the left: one bar, or a bar that a scan broke, whose pieces stand level
  // and closer than the dashes of a row do.
  const auto one_bar_under = [&](const Symbol& first, const Symbol& second) {
    const RECT both = Union(first.box, second.box);
    std::vector<const Blob*> pieces;
    for (const Blob& blob : line.blobs) {
      if (IsOverlapRects(blob.box, both)) pieces.push_back(&blob);
    }
    std::ranges::sort(pieces, {}, [](const Blob* blob) { return blob->box.left; });
    if (pieces.empty() || AreSetApart(pieces, line.size)) return pieces.size() == 1;
    for (size_t i = 1; i < pieces.size(); ++i) {
      if (2 * OverlapHeight(pieces[i]->box, pieces[i - 1]->box) <
          std::min(Height(pieces[i]->box), Height(pieces[i - 1]->box))) {
        return false;
      }
    }
    return std::ranges::any_of(pieces, [&](const Blob* piece) { return IsOverlapRects(piece->box, first.box); }) &&
           std::ranges::any_of(pieces, [&](const Blob* piece) { return IsOverlapRects(piece->box, second.box); });
  };
  for (size_t i = 0; i + 1 < symbols.size();) {
    Symbol &first = symbols[i], &second = symbols[i + 1];
    const bool joined = IsIn(kDashCodes, first.code) && IsIn(kDashCodes, second.code) &&
                        DashLengthOf(first.code) != DashLengthOf(second.code) && !second.starts_word &&
                        !IsEmpty(first.box) && !IsEmpty(second.box) && one_bar_under(first, second);
    if (!joined) {
      ++i;
      continue;
    }
    if (DashLengthOf(second.code) > DashLengthOf(first.code)) first.code = second.code;
    first.alternatives.clear();
    JoinWithNext(symbols, i);
  }
}

// The bands of rows at a letter's top and foot whose ink is compared, in shares of its height. The ink of an I spans
// alike at its top and its foot, the shorter span at least this share of the longer, where a T stands on its stem
// alone under its bar, and a T whose bar broke off keeps the foot serifs under a bare stem. An I is narrow, no wider
// than this share of its height, where the bar of a T is about as wide as the letter is high.
constexpr double kSerifBand = 0.15;
constexpr double kLeastSerifSymmetry = 0.75;
constexpr double kWidestI = 0.65;

namespace {

// From the leftmost to the rightmost pixel in rows [top, bottom) of the blobs of `ink` that lie within `box` and
// across its middle column, the letter's stem: the o of a kerned "To" and the i of "Ti" tuck under the bar of the T;
// 0 without ink.
int InkSpan(const RECT& box, int top, int bottom, std::span<const Blob> ink) {
  const int middle = Center(box).x;
  int left = INT_MAX, right = INT_MIN;
  for (const Blob& blob : ink) {
    if (!Contains(box, blob.box) || blob.box.left > middle || blob.box.right <= middle) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y < top || run.y >= bottom) continue;
      left = std::min(left, run.left);
      right = std::max(right, run.right);
    }
  }
  return right > left ? right - left : 0;
}

// Whether other ink stands at the top of `box` in rows [top, bottom) on both sides of it, within the reach of a T's
// arms, about a third of its height: the bar of a T boxed on its stem alone, broken off it at a coarse resolution. A
// quotation mark before an I stands on one side alone.
bool ArmsBeside(const RECT& box, int top, int bottom, std::span<const Blob> ink) {
  constexpr double kArmReach = 0.35;  // in heights of the letter
  const int reach = static_cast<int>(kArmReach * Height(box));
  bool left = false, right = false;
  for (const Blob& blob : ink) {
    if (!IsOverlapRects(blob.box, Inflate(box, reach, 0)) || Contains(box, blob.box)) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y < top || run.y >= bottom) continue;
      left = left || (run.right <= box.left && run.right >= box.left - reach);
      right = right || (run.left >= box.right && run.left <= box.right + reach);
    }
  }
  return left && right;
}

}  // namespace

namespace {

// The letters that Romanian prints with a comma below and older faces and texts with a cedilla, each with its other
// form. Their shapes differ only in the mark, which the recogniser tells apart poorly.
constexpr std::pair<char16_t, char16_t> kCommasBelowAndCedillas[] = {
    {u'\u0219', u'\u015F'}, {u'\u021B', u'\u0163'}, {u'\u0218', u'\u015E'}, {u'\u021A', u'\u0162'}};
// A comma below is a narrow stroke, about half as wide as it is high; a cedilla is a hook about as wide as it is high.
constexpr double kWidestCommaBelow = 0.85;
// A mark stands clear of its letter across this many blank rows or more. The stem of a capital's cedilla is thin where
// it meets the foot, and the threshold of a gray scan cuts it there now and then, leaving its curl a row below, as
// narrow as a comma; a comma below stands apart by a gap of its face's own.
constexpr int kClearOfTheLetter = 2;
// A page prints its commas below apart from their letters where this many of its marks stand clear of them as commas,
// and this many times as many as marks clear of them of other shapes: at 150 dpi gray a good share of its commas run
// into their letters.
constexpr int kFewestCommasClear = 2;
constexpr int kCommasClearOverOthers = 3;

// A comma's stroke slants across this share of the mark's width or more, from its top down to its tip, each of its rows
// no wider than this share of the mark; its rows' middles step leftwards or stand, and a row of a thin stroke drawn a
// pixel off its line may step back by a pixel. A cedilla's curl swings out to the right and back.
constexpr double kLeastStrokeSlant = 1.0 / 3;
constexpr double kWidestStrokeRow = 0.75;
constexpr int kStrokeWobble = 1;  // in half pixels

// Whether the rows of ink within `box` make a straight stroke that slants down to the left.
bool SlantsDownToTheLeft(const RECT& box, std::span<const Blob> ink) {
  std::vector<std::pair<int, int>> rows(static_cast<size_t>(std::max(0, Height(box))), {INT_MAX, INT_MIN});
  for (const Blob& blob : ink) {
    for (const InkRun& run : blob.runs) {
      const int left = std::max(run.left, box.left), right = std::min(run.right, box.right);
      if (run.y < box.top || run.y >= box.bottom || left >= right) continue;
      auto& row = rows[static_cast<size_t>(run.y - box.top)];
      row = {std::min(row.first, left), std::max(row.second, right)};
    }
  }
  std::erase_if(rows, [](const auto& row) { return row.first >= row.second; });
  if (rows.size() < 2) return false;
  int highest_middle = INT_MIN;  // twice the middle of the rightmost row so far
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto [left, right] = rows[i];
    if (right - left > kWidestStrokeRow * Width(box)) return false;
    if (i > 0 && left + right > rows[i - 1].first + rows[i - 1].second + kStrokeWobble) return false;
    highest_middle = std::max(highest_middle, left + right);
  }
  const int tip_middle = rows.back().first + rows.back().second;
  return highest_middle - tip_middle >= 2 * kLeastStrokeSlant * Width(box);
}

// The comma-below form and the cedilla form of a letter that has both, or nothing.
std::optional<std::pair<char16_t, char16_t>> FormsOfMarkBelow(char16_t code) {
  const auto pair = std::ranges::find_if(
      kCommasBelowAndCedillas, [&](const auto& forms) { return code == forms.first || code == forms.second; });
  if (pair == std::end(kCommasBelowAndCedillas)) return std::nullopt;
  return *pair;
}

// `read` becomes the reading, and the reading the likeliest alternative.
void ReplaceReading(Symbol& letter, char16_t read) {
  std::erase(letter.alternatives, read);
  letter.alternatives.insert(letter.alternatives.begin(), letter.code);
  letter.code = read;
}

}  // namespace

void ReadCommasBelowAndCedillasByTheirInk(std::span<Symbol> symbols, std::span<const Blob> ink,
                                          const Alphabet& alphabet) {
  for (Symbol& letter : symbols) {
    const auto pair = FormsOfMarkBelow(letter.code);
    if (!pair || !alphabet.Allows(pair->first) || !alphabet.Allows(pair->second) || IsEmpty(letter.body) ||
        letter.shares_ink) {
      continue;
    }
    char16_t read = letter.code;
    if (letter.body.bottom >= letter.box.bottom) {
      read = pair->second;  // the mark hangs from the letter's foot: a cedilla, or a comma run into it
      letter.mark_below = MarkBelow::kHanging;
    } else {
      RECT mark{};
      for (const Blob& blob : ink) {
        if (blob.box.top >= letter.body.bottom && Contains(letter.box, Center(blob.box))) mark = Union(mark, blob.box);
      }
      if (IsEmpty(mark)) continue;
      // The comma of a small or round face is short, hardly taller than wide, but its rows taper into its tail; that of
      // a sans face is a straight stroke that slants down to the left.
      const bool comma = Width(mark) < kWidestCommaBelow * Height(mark) || TapersIntoATail(mark, ink) ||
                         SlantsDownToTheLeft(mark, ink);
      if (comma) read = pair->first;
      letter.mark_below = mark.top - letter.body.bottom < kClearOfTheLetter ? MarkBelow::kNear
                          : comma                                           ? MarkBelow::kCommaClear
                                                                            : MarkBelow::kOtherClear;
    }
    if (read != letter.code) ReplaceReading(letter, read);
  }
}

void MarksBelowOfPage::Add(std::span<const Symbol> symbols) {
  for (const Symbol& letter : symbols) {
    commas_clear_ += letter.mark_below == MarkBelow::kCommaClear;
    others_clear_ += letter.mark_below == MarkBelow::kOtherClear;
  }
}

bool MarksBelowOfPage::PrintsCommas() const {
  return commas_clear_ >= kFewestCommasClear && commas_clear_ >= kCommasClearOverOthers * others_clear_;
}

void ReadCommasRunIntoTheirLetters(std::span<Symbol> symbols) {
  for (Symbol& letter : symbols) {
    const auto pair = FormsOfMarkBelow(letter.code);
    if (pair && letter.mark_below == MarkBelow::kHanging && letter.code == pair->second)
      ReplaceReading(letter, pair->first);
  }
}

void ReadSerifedIsReadAsT(std::span<Symbol> symbols, std::span<const Blob> ink) {
  for (Symbol& letter : symbols) {
    if (letter.code != u'T' || IsEmpty(letter.box)) continue;
    const RECT& box = letter.box;
    if (Width(box) > kWidestI * Height(box)) continue;
    const int band = std::max(1, static_cast<int>(kSerifBand * Height(box)));
    const int top = InkSpan(box, box.top, box.top + band, ink);
    const int foot = InkSpan(box, box.bottom - band, box.bottom, ink);
    if (top == 0 || foot == 0 || std::min(top, foot) < kLeastSerifSymmetry * std::max(top, foot)) continue;
    if (ArmsBeside(box, box.top, box.top + band, ink)) continue;
    letter.alternatives.insert(letter.alternatives.begin(), letter.code);
    std::erase(letter.alternatives, u'I');
    letter.code = u'I';
  }
}

namespace {

// The columns of a letter's stem in `box`: the median left and right of its ink over the middle third of its rows.
std::pair<int, int> StemOf(const RECT& box, std::span<const Blob> ink) {
  std::map<int, std::pair<int, int>> rows;
  const int third = Height(box) / 3;
  for (const Blob& blob : ink) {
    if (!Contains(box, Center(blob.box))) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y < box.top + third || run.y >= box.bottom - third) continue;
      auto [row, added] = rows.try_emplace(run.y, run.left, run.right);
      if (!added) row->second = {std::min(row->second.first, run.left), std::max(row->second.second, run.right)};
    }
  }
  std::vector<int> lefts, rights;
  for (const auto& [y, span] : rows) lefts.push_back(span.first), rights.push_back(span.second);
  if (lefts.empty()) return {0, 0};
  return {Median(lefts), Median(rights)};
}

// How far the ink of the top band of `box` reaches to the left and to the right of the stem [left, right).
std::pair<int, int> TopReach(const RECT& box, const std::pair<int, int>& stem, std::span<const Blob> ink) {
  const int band = std::max(1, static_cast<int>(kSerifBand * Height(box)));
  int left = stem.first, right = stem.second;
  for (const Blob& blob : ink) {
    if (!Contains(box, Center(blob.box))) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y >= box.top + band) continue;
      left = std::min(left, run.left);
      right = std::max(right, run.right);
    }
  }
  return {stem.first - left, right - stem.second};
}

}  // namespace

void ReadCapitalIsReadAsOne(std::span<Symbol> symbols, std::span<const Blob> ink, const Alphabet& alphabet) {
  if (!alphabet.Allows(u'I')) return;
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    Symbol& one = symbols[i];
    const Symbol& next = symbols[i + 1];
    if (one.code != u'1' || IsEmpty(one.box) || !one.starts_word || !next.starts_word || !isalpha_uni(next.code) ||
        (i > 0 && isdigit_uni(symbols[i - 1].code)))
      continue;
    const std::pair<int, int> stem = StemOf(one.box, ink);
    if (stem.second <= stem.first) continue;
    const auto [left, right] = TopReach(one.box, stem, ink);
    if (right < 1 || 2 * right < left) continue;
    one.alternatives.insert(one.alternatives.begin(), one.code);
    std::erase(one.alternatives, u'I');
    one.code = u'I';
  }
}

// Stems of one letter's height: each at least this share of the box's height, and no wider than this share of it.
constexpr double kShortestStem = 0.9;
constexpr double kWidestStem = 0.45;

void ReadDoubledStemsReadAsOne(std::vector<Symbol>& symbols, std::span<const Blob> ink) {
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (symbols[i].code != u'l' || IsEmpty(symbols[i].box)) continue;
    const RECT box = symbols[i].box;
    std::vector<RECT> stems;
    bool other_ink = false;
    for (const Blob& blob : ink) {
      if (!Contains(box, blob.box)) continue;
      const bool stem = Height(blob.box) >= kShortestStem * Height(box) && Width(blob.box) <= kWidestStem * Width(box);
      (stem ? stems.push_back(blob.box) : void(other_ink = true));
    }
    if (other_ink || stems.size() != 2) continue;
    std::ranges::sort(stems, {}, &RECT::left);
    if (stems[0].right >= stems[1].left) continue;
    Symbol second = symbols[i];
    second.starts_word = false;
    second.box = second.body = stems[1];
    second.rough_centre = Center(stems[1]).x;
    symbols[i].box = symbols[i].body = stems[0];
    symbols[i].rough_centre = Center(stems[0]).x;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(second));
    ++i;
  }
}

namespace {

constexpr std::u16string_view kDecimalPoints = u".,";

bool IsHexDigit(char16_t code) {
  return isdigit_uni(code) || (code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F');
}

// Whether the at sign `i` stands among figures as a zero does: the reading of its neighbours as it stands, within its
// word.
bool StandsAsAZero(std::span<const Symbol> symbols, size_t i) {
  const auto in_word = [&](size_t at) { return at < symbols.size() && at > 0 && !symbols[at].starts_word; };
  const bool figure_after = in_word(i + 1) && isdigit_uni(symbols[i + 1].code);
  const bool letter_after = in_word(i + 1) && isalpha_uni(symbols[i + 1].code);
  const bool figure_before = in_word(i) && isdigit_uni(symbols[i - 1].code);
  const bool two_after = in_word(i + 1) && in_word(i + 2);
  const bool opens_hex = two_after && symbols[i + 1].code == u'x' && IsHexDigit(symbols[i + 2].code);
  const bool opens_decimal = two_after && IsIn(kDecimalPoints, symbols[i + 1].code) && isdigit_uni(symbols[i + 2].code);
  return figure_after || opens_hex || opens_decimal || (figure_before && !letter_after);
}

// What a decimal point or a thousands separator looks like beside the figures of its line, in letter sizes: a solid
// dot no wider or taller than this, standing on the baseline; a comma reaches below it, as far as a tail does.
constexpr double kWidestPoint = 0.3;
constexpr double kSmallestPoint = 0.08;  // smaller ink is a speck
constexpr double kPointAboveBaseline = 0.12;
constexpr double kCommaBelowBaseline = 0.45;
constexpr double kLeastPointFill = 0.5;   // share of its box that a dot's ink fills
constexpr int kMostPointElongation = 2;   // a dot's longer side over its shorter one, at most
constexpr double kWidestFigureGap = 1.0;  // between two figures of one number, in letter sizes: a 1 stands narrow
constexpr int kBaselineSlack = 1;         // pixels

// The separator that a blob beside the figures of a number is, or 0 where it is none.
char16_t SeparatorOf(const Blob& blob, int baseline, int size) {
  const int width = Width(blob.box), height = Height(blob.box);
  const double widest = kWidestPoint * size, smallest = std::max(kSmallestPoint * size, 1.0);
  if (width > widest || width < smallest || height < smallest) return 0;
  if (blob.ink < kLeastPointFill * width * height) return 0;
  const int slack = static_cast<int>(std::lround(kPointAboveBaseline * size)) + kBaselineSlack;
  if (blob.box.bottom < baseline - slack) return 0;
  if (blob.box.bottom <= baseline + slack)
    return height <= widest && std::max(width, height) <= kMostPointElongation * std::min(width, height) ? u'.' : 0;
  const bool comma_top = blob.box.top <= baseline + slack && blob.box.top >= baseline - slack - height / 2;
  return comma_top && blob.box.bottom <= baseline + kCommaBelowBaseline * size && height > width ? u',' : 0;
}

// The ink of a figure or a letter without a separator that its box took in: the recogniser places a symbol beside a
// dot it left out, and the snapping to the ink gives the symbol the dot as well, as the overhang of an f does the stop
// kerned under it.
RECT InkWithoutSeparators(const TextLine& line, const Symbol& symbol) {
  RECT ink{};
  for (const Blob& blob : line.blobs) {
    const bool inside = Contains(symbol.box, blob.box);
    if (inside && SeparatorOf(blob, line.BaselineAt(Center(blob.box).x), line.size) == 0) ink = Union(ink, blob.box);
  }
  return IsEmpty(ink) ? symbol.box : ink;
}

// Whether `comma` is the ink of a comma just after the full stop `stop` of the same print: a mark no wider than a
// point, taller than wide, whose head stands level with the stop and holds as much ink, and whose tail reaches below
// the stop by half the stop's height at least. In small print the tail is only a pixel or two, too short for a
// thousands separator's. A speck of dust beside a stop is smaller than it, or stands higher or lower, and a stop after
// a broken-off piece of its letter's serif is hardly taller than the piece.
bool IsCommaAfter(const Blob& stop, const Blob& comma, const TextLine& line) {
  constexpr double kLeastTailPerStop = 0.5;
  const int width = Width(comma.box), height = Height(comma.box);
  const int head_slack = std::max(Height(stop.box) / 2, 1);
  if (height < (1 + kLeastTailPerStop) * Height(stop.box)) return false;
  return width <= kWidestPoint * line.size && height > width && comma.ink >= kLeastPointFill * width * height &&
         comma.ink >= stop.ink && std::abs(comma.box.top - stop.box.top) <= head_slack &&
         comma.box.bottom > stop.box.bottom &&
         comma.box.bottom <= line.BaselineAt(Center(comma.box).x) + kCommaBelowBaseline * line.size;
}

}  // namespace

// A hyphen is a bar, far wider than it is thick; a point is about as wide as it is high. Ink no wider than this
// many times its height is a point's.
constexpr double kMostPointWidthPerHeight = 1.4;

void ReadPointsReadAsHyphens(const TextLine& line, std::span<Symbol> symbols, const Alphabet& alphabet) {
  if (line.size <= 0 || !alphabet.Allows(u'.')) return;
  const auto figure = [&](size_t i) { return isdigit_uni(symbols[i].code); };
  for (size_t i = 1; i + 1 < symbols.size(); ++i) {
    Symbol& mark = symbols[i];
    if (mark.code != u'-' || IsEmpty(mark.box) || mark.starts_word || symbols[i + 1].starts_word) continue;
    if (!figure(i - 1) || !figure(i + 1)) continue;
    const int width = Width(mark.box), height = Height(mark.box);
    if (height <= 0 || height > kWidestPoint * line.size || width > kMostPointWidthPerHeight * height) continue;
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    std::erase(mark.alternatives, u'.');
    mark.code = u'.';
  }
}

void ReadZerosReadAsAtSigns(std::span<Symbol> symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(u'0')) return;
  // A zero read makes a figure beside the at sign before it, as in "<@@11".
  for (bool read_one = true; read_one;) {
    read_one = false;
    for (size_t i = 0; i < symbols.size(); ++i) {
      Symbol& sign = symbols[i];
      const bool likeliest_other_a_zero = !sign.alternatives.empty() && sign.alternatives.front() == u'0';
      if (sign.code != u'@' || !likeliest_other_a_zero || !StandsAsAZero(symbols, i)) continue;
      sign.alternatives.front() = sign.code;
      sign.code = u'0';
      read_one = true;
    }
  }
}

// A bullet before a list item is a solid dot, which the recogniser reads as the round marks and letters it most looks
// like ("*", "+", "¢", "©", "@", "e"), or as two of them; its ink tells it, as nothing else that stands there
// is a solid dot up among the letters.
void ReadListBulletsByTheirInk(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr char16_t kBullet = u'\u2022';
  if (symbols.empty() || line.size <= 0 || !alphabet.Allows(kBullet)) return;
  const auto dot = std::ranges::min_element(line.blobs, {}, [](const Blob& blob) { return blob.box.left; });
  if (dot == line.blobs.end() || !StandsAsBullet(*dot, line)) return;
  // The symbols read on the dot alone, with no other ink of the line in their boxes.
  const auto on_the_dot = [&](const Symbol& symbol) {
    return !IsEmpty(symbol.box) && IsOverlapRects(symbol.box, dot->box) &&
           std::ranges::none_of(
               line.blobs, [&](const Blob& blob) { return &blob != &*dot && IsOverlapRects(blob.box, symbol.box); });
  };
  const auto read_on_it = std::ranges::find_if_not(symbols, on_the_dot);
  if (read_on_it == symbols.begin() || (read_on_it != symbols.end() && !read_on_it->starts_word)) return;
  Symbol& mark = symbols.front();
  if (mark.code != kBullet) mark.alternatives.insert(mark.alternatives.begin(), mark.code);
  mark.code = kBullet;
  for (auto other = symbols.begin() + 1; other != read_on_it; ++other) {
    mark.box = Union(mark.box, other->box);
    mark.body = Union(mark.body, other->body);
  }
  symbols.erase(symbols.begin() + 1, read_on_it);
}

namespace {

// A ring bullet is a small round loop of ink with white inside it, smaller than the line's "o" and clear of the
// baseline, where an "o" sits on it.
constexpr double kLeastRingSize = 0.25;   // of the x-height, as the smallest bullet
constexpr double kLargestRingSize = 0.8;  // of the x-height: an "o" fills it
constexpr double kWidestRingShape = 1.4;  // the longer side over the shorter
constexpr double kLeastRingLift = 0.06;   // of the x-height, between the ring's bottom and the baseline
constexpr double kLeastRingGap = 0.25;    // of the letter height, between the ring and the item's first letter

bool StandsAsRingBullet(const Blob& ring, const TextLine& line) {
  const RECT& box = ring.box;
  const int x_height = line.x_height > 0 ? line.x_height : line.size;
  const int length = std::max(Width(box), Height(box)), breadth = std::min(Width(box), Height(box));
  if (x_height <= 0 || breadth < kLeastRingSize * x_height || length > kLargestRingSize * x_height ||
      length > kWidestRingShape * breadth || !HoldsItsSidesApart(ring)) {
    return false;
  }
  const int baseline = line.BaselineAt(Center(box).x);
  return baseline - box.bottom >= std::max(1.0, kLeastRingLift * x_height) && box.bottom > baseline - x_height;
}

}  // namespace

void ReadListRingsByTheirInk(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  // The ring is no character that a zone's set can enable on its own: it is read where the set allows bullets.
  constexpr char16_t kRingBullet = u'\u25E6', kBullet = u'\u2022';
  if (symbols.size() < 2 || line.size <= 0 || !alphabet.Allows(kBullet)) return;
  const auto ring = std::ranges::min_element(line.blobs, {}, [](const Blob& blob) { return blob.box.left; });
  if (ring == line.blobs.end() || !StandsAsRingBullet(*ring, line)) return;
  // The mark is a word of its own, read on the ring alone, and the item's text starts a space after it.
  Symbol& mark = symbols.front();
  const Symbol& next = symbols[1];
  if (IsEmpty(mark.box) || !IsOverlapRects(mark.box, ring->box) || !next.starts_word) return;
  const bool mark_on_the_ring_alone = std::ranges::none_of(
      line.blobs, [&](const Blob& blob) { return &blob != &*ring && IsOverlapRects(blob.box, mark.box); });
  int next_ink = INT_MAX;
  for (const Blob& blob : line.blobs) {
    if (&blob != &*ring) next_ink = std::min(next_ink, blob.box.left);
  }
  if (!mark_on_the_ring_alone || next_ink - ring->box.right < kLeastRingGap * line.size) return;
  if (mark.code != kRingBullet) mark.alternatives.insert(mark.alternatives.begin(), mark.code);
  mark.code = kRingBullet;
}

void DropPointsWithoutInkBetweenFigures(const TextLine& line, std::vector<Symbol>& symbols) {
  if (line.size <= 0) return;
  // A sliver of a figure beside the mark, or a piece of it shaped as no dot, as the tip of a 4's arm and the foot of
  // its stem are: a dot of the print, however small, is a blob of its own, and one that touches a figure is cut from it
  // whole, as small and as round as a dot.
  const double smallest = std::max(kSmallestPoint * line.size, 1.0), widest = kWidestPoint * line.size;
  const auto piece_of_a_figure = [&](const Symbol& mark, const Symbol& before, const Symbol& after) {
    const int width = Width(mark.box), height = Height(mark.box);
    const bool sliver = width < smallest && height < smallest;
    const bool dot_shaped = width <= widest && height <= widest &&
                            std::max(width, height) <= kMostPointElongation * std::min(width, height);
    return (sliver || !dot_shaped) && std::ranges::any_of(line.blobs, [&](const Blob& blob) {
             return Contains(blob.box, mark.box) && (Overlaps(blob.box, before.box) || Overlaps(blob.box, after.box));
           });
  };
  const auto dot_between = [&](const Symbol& before, const Symbol& after) {
    const int from = Center(before.box).x, to = Center(after.box).x;
    return std::ranges::any_of(line.blobs, [&](const Blob& blob) {
      const int middle = Center(blob.box).x;
      return middle > from && middle < to && SeparatorOf(blob, line.BaselineAt(middle), line.size) != 0;
    });
  };
  const auto without_ink = [&](size_t i) {
    if (i == 0 || i + 1 >= symbols.size()) return false;
    const Symbol &mark = symbols[i], &before = symbols[i - 1], &after = symbols[i + 1];
    if (!IsIn(kDecimalPoints, mark.code) || !isdigit_uni(before.code) || !isdigit_uni(after.code) || mark.starts_word ||
        after.starts_word || IsEmpty(before.box) || IsEmpty(after.box)) {
      return false;
    }
    return (IsEmpty(mark.box) || piece_of_a_figure(mark, before, after)) && !dot_between(before, after);
  };
  for (size_t i = symbols.size(); i-- > 0;) {
    if (without_ink(i)) symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void ReadSeparatorsLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  if (line.size <= 0) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    const Symbol &before = symbols[i - 1], &after = symbols[i];
    if (!isdigit_uni(before.code) || !isdigit_uni(after.code) || after.starts_word) continue;
    if (IsEmpty(before.box) || IsEmpty(after.box)) continue;
    const RECT left = InkWithoutSeparators(line, before), right = InkWithoutSeparators(line, after);
    if (right.left - left.right > kWidestFigureGap * line.size) continue;
    // The dot may lie in the box of one of the two figures, never in that of another symbol.
    const auto unclaimed = [&](const RECT& box) {
      return std::ranges::none_of(symbols, [&](const Symbol& symbol) {
        return &symbol != &before && &symbol != &after && Overlaps(symbol.box, box);
      });
    };
    const auto separator = std::ranges::find_if(line.blobs, [&](const Blob& blob) {
      return blob.box.left >= left.right && blob.box.right <= right.left && unclaimed(blob.box) &&
             SeparatorOf(blob, line.BaselineAt(Center(blob.box).x), line.size) != 0;
    });
    if (separator == line.blobs.end()) continue;
    const char16_t code = SeparatorOf(*separator, line.BaselineAt(Center(separator->box).x), line.size);
    if (!alphabet.Allows(code)) continue;
    Symbol read{.code = code,
                .uncertainty = std::max(before.uncertainty, after.uncertainty),
                .rough_centre = Center(separator->box).x,
                .box = separator->box,
                .body = separator->box};
    symbols[i - 1].box = left;
    symbols[i].box = right;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i), std::move(read));
    ++i;
  }
}

namespace {

// The mark that the ink past a line's reading makes after the last symbol, `last`: none where it is no mark that
// closes there.
char16_t MarkPastTheReading(const TextLine& line, const Symbol& last, std::span<const Blob* const> pieces) {
  // A stop rests on the baseline, where a speck may lie a little over it: in letter sizes, and at least this many
  // pixels.
  constexpr double kMostRiseOverTheBaseline = 0.1;
  constexpr int kFewestPixels = 2;
  // A quote hangs over the small letters, its foot this many letter sizes over the baseline at least, and its top no
  // lower than the top of the mark before it, less this share of that mark's height.
  constexpr double kLowestQuoteFoot = 0.5;
  constexpr double kQuoteTopSlack = 0.2;
  // The two strokes of a double quote stand level and close: their tops this share of their height apart at most, and
  // the gap between them no wider than this many widths of a stroke.
  constexpr double kLevelStrokes = 0.25;
  constexpr double kWidestStrokeGap = 1.5;
  constexpr char16_t kClosingDoubleQuote = u'\u201D';
  const int baseline = line.BaselineAt(Center(pieces.front()->box).x);
  if (isalpha_uni(last.code) || isdigit_uni(last.code)) {
    const Blob& mark = *pieces.front();
    const int most_rise = std::max(kFewestPixels, static_cast<int>(std::lround(kMostRiseOverTheBaseline * line.size)));
    if (pieces.size() != 1 || baseline - mark.box.bottom > most_rise) return 0;
    return SeparatorOf(mark, baseline, line.size);
  }
  const auto stroke = [&](const Blob& blob) {
    const RECT& box = blob.box;
    return Height(box) > Width(box) && Height(box) < line.size &&
           box.bottom <= baseline - kLowestQuoteFoot * line.size &&
           box.top <= last.box.top + kQuoteTopSlack * Height(last.box);
  };
  if (!std::ranges::all_of(pieces, [&](const Blob* piece) { return stroke(*piece); })) return 0;
  if (pieces.size() == 1) return kApostrophe;
  const RECT &first = pieces.front()->box, &second = pieces.back()->box;
  const bool level = std::abs(first.top - second.top) <= kLevelStrokes * std::max(Height(first), Height(second));
  const bool close = second.left - first.right <= kWidestStrokeGap * std::max(Width(first), Width(second));
  return level && close ? kClosingDoubleQuote : 0;
}

}  // namespace

void ReadMarksLeftOutAtTheLineEnd(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  // A mark is set after its word's last letter, or a closing quote after the stop or the question or exclamation mark
  // that ends the sentence, about as close as the letters of a word stand: in letter sizes.
  constexpr double kWidestGapBeforeAMark = 0.4;
  // The letters over whose arm, bar or serif a face kerns the stop after them. Under any other the ink is a piece that
  // binarizing cut from the letter, such as the end of a c's lower stroke.
  constexpr std::u16string_view kLettersKernedOverAStop = u"rfvwyFPTVWY7";
  // The marks that a closing quote follows.
  constexpr std::u16string_view kMarksBeforeAClosingQuote = u".,!?";
  constexpr size_t kMostPieces = 2;  // the strokes of a double quote
  if (line.size <= 0 || line.stops || line.lone_dash || symbols.empty()) return;
  const Symbol& last = symbols.back();
  const bool letter = isalpha_uni(last.code) || isdigit_uni(last.code);
  if (IsEmpty(last.box) || !(letter || IsIn(kMarksBeforeAClosingQuote, last.code))) return;
  // The snapping to the ink may have given the last letter the stop's ink as well, as it gives a letter a dot that
  // the recogniser left out beside it.
  const RECT ink = letter ? InkWithoutSeparators(line, last) : last.box;
  // The ink past the last symbol, from left to right: one mark, or the two strokes of a double quote; or the
  // recogniser left out more than a mark. A face may kern the stop under the arm of an r or the bar of a T.
  std::vector<const Blob*> pieces;
  for (const Blob& blob : line.blobs) {
    if (blob.box.right > ink.right) pieces.push_back(&blob);
  }
  if (pieces.empty() || pieces.size() > kMostPieces) return;
  std::ranges::sort(pieces, {}, [](const Blob* piece) { return piece->box.left; });
  const RECT& first = pieces.front()->box;
  if (first.left - ink.right > kWidestGapBeforeAMark * line.size) return;
  if (first.left < ink.right && !(letter && IsIn(kLettersKernedOverAStop, last.code))) return;
  const bool claimed = std::ranges::any_of(symbols.begin(), symbols.end() - 1, [&](const Symbol& symbol) {
    return !IsEmpty(symbol.box) &&
           std::ranges::any_of(pieces, [&](const Blob* piece) { return Overlaps(symbol.box, piece->box); });
  });
  if (claimed) return;
  const char16_t mark = MarkPastTheReading(line, last, pieces);
  if (mark == 0) return;
  const char16_t code = PlainForm(mark, alphabet);
  if (!alphabet.Allows(code)) return;
  RECT box{};
  for (const Blob* piece : pieces) box = Union(box, piece->box);
  const int uncertainty = last.uncertainty;
  symbols.back().box = ink;
  symbols.push_back({.code = code, .uncertainty = uncertainty, .rough_centre = Center(box).x, .box = box, .body = box});
}

// The ano teleia of Greek closes a clause with a dot raised to the middle of the small letters or to their top, set
// close after the last letter or figure of a word ("το 2021· η"). A face may set it no larger than a full stop, and
// there, alone over the baseline, it is as dust is to the line finder, which leaves it out with the specks. On a line
// of Greek it is told among them: a solid dot of a point's size, its foot well over the baseline and its top no higher
// than the small letters', after the word's last letter or figure and nearer to it than to the next word. The narrow
// figure one of some faces stands farther from it than half the letters' height.
namespace {

// The foot of a word's letters: the highest foot of its blobs a letter's height tall, where that stands above the
// line's baseline. A word whose letters mostly reach below the baseline ("γραμμές" in a face whose ς descends) pulls
// the line's fit down under it, and a full stop on the true baseline would look raised.
int FootOfTheWord(const TextLine& line, std::span<const Symbol> word, int baseline) {
  constexpr double kShortestLetter = 0.33;  // of the line's letter size
  int foot = baseline;
  for (const Blob& blob : line.blobs) {
    if (Height(blob.box) < kShortestLetter * line.size) continue;
    const int centre = Center(blob.box).x;
    if (std::ranges::any_of(word, [&](const Symbol& symbol) {
          return !IsEmpty(symbol.box) && centre >= symbol.box.left && centre < symbol.box.right;
        }))
      foot = std::min(foot, blob.box.bottom);
  }
  return foot;
}

}  // namespace

void ReadAnoTeleiaLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr double kWidestGapBefore = 0.75;  // letter sizes between the word's ink and the dot
  if (line.size <= 0 || line.specks.empty() || !(alphabet.scripts & SCRIPT_GREEK) || !alphabet.Allows(kMiddleDot)) {
    return;
  }
  // Measured on the line's Greek small letters: the size of a line of Greek takes in its capitals and ascenders.
  const std::optional<int> small_letters = XHeightOfSmallLetters(symbols, line);
  if (!small_letters || *small_letters <= 0) return;
  const int x_height = *small_letters;
  const auto is_point = [&](const Blob& blob) {
    const int width = Width(blob.box), height = Height(blob.box);
    const double widest = kWidestPoint * line.size, smallest = std::max(kSmallestPoint * line.size, 1.0);
    return width <= widest && height <= widest && width >= smallest && height >= smallest &&
           blob.ink >= kLeastPointFill * width * height &&
           std::max(width, height) <= kMostPointElongation * std::min(width, height);
  };
  const auto is_raised_point = [&](const Blob& blob, int foot) {
    return is_point(blob) && foot - blob.box.bottom >= kLowestAnoTeleiaFoot * x_height &&
           foot - blob.box.top <= kHighestSmallLetterRise * x_height;
  };
  const auto unclaimed = [&](const RECT& box) {
    return std::ranges::none_of(symbols, [&](const Symbol& symbol) { return Overlaps(symbol.box, box); });
  };
  // A colon that the recogniser left out is two such points, one over the other: the upper is no ano teleia.
  const auto other_dot_of_a_colon = [&](const Blob& dot) {
    const auto stacked = [&](const Blob& blob) {
      return &blob != &dot && OverlapWidth(blob.box, dot.box) > 0 &&
             (blob.box.top >= dot.box.bottom || blob.box.bottom <= dot.box.top) && is_point(blob) &&
             unclaimed(blob.box);
    };
    const auto speck = std::ranges::find_if(line.specks, stacked);
    if (speck != line.specks.end()) return &*speck;
    const auto blob = std::ranges::find_if(line.blobs, stacked);
    return blob != line.blobs.end() ? &*blob : nullptr;
  };
  for (size_t i = symbols.size(); i-- > 0;) {
    const Symbol& last = symbols[i];
    const bool ends_word = i + 1 == symbols.size() || symbols[i + 1].starts_word;
    if (!ends_word || IsEmpty(last.box) || !EndsAClause(last.code)) continue;
    size_t first = i;
    while (first > 0 && !symbols[first].starts_word) --first;
    const int foot =
        FootOfTheWord(line, std::span(symbols).subspan(first, i + 1 - first), line.BaselineAt(Center(last.box).x));
    const int next_left = i + 1 < symbols.size() && !IsEmpty(symbols[i + 1].box) ? symbols[i + 1].box.left : INT_MAX;
    const auto dot = std::ranges::find_if(line.specks, [&](const Blob& blob) {
      const int gap = blob.box.left - last.box.right;
      return gap >= 0 && gap <= kWidestGapBefore * line.size && blob.box.right <= next_left &&
             (next_left == INT_MAX || gap < next_left - blob.box.right) && unclaimed(blob.box) &&
             is_raised_point(blob, foot);
    });
    if (dot == line.specks.end()) continue;
    Symbol read{.code = kMiddleDot,
                .uncertainty = last.uncertainty,
                .rough_centre = Center(dot->box).x,
                .box = dot->box,
                .body = dot->box};
    if (const Blob* other = other_dot_of_a_colon(*dot)) {
      if (!alphabet.Allows(u':')) continue;
      read.code = u':';
      read.box = read.body = Union(dot->box, other->box);
    }
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(read));
  }
}

void ReadStopsBeforeCommasLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  // The stop and the comma after an abbreviation stand closer than the letters of a word do.
  constexpr double kWidestMarkGap = 0.35;  // in letter sizes
  // A quotation may close after the comma ("of this par.,” held"): its strokes stand right of the two marks.
  constexpr std::u16string_view kClosingQuotes = u"\u2019\u201D'\"";
  if (line.size <= 0 || !alphabet.Allows(u'.') || !alphabet.Allows(u',')) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol &letter = symbols[i - 1], &mark = symbols[i];
    if ((mark.code != u'.' && mark.code != u',') || mark.starts_word || !isalpha_uni(letter.code)) continue;
    if (IsEmpty(mark.box) || IsEmpty(letter.box)) continue;
    size_t word_end = i + 1;
    while (word_end < symbols.size() && !symbols[word_end].starts_word && IsIn(kClosingQuotes, symbols[word_end].code))
      ++word_end;
    if (word_end < symbols.size() && !symbols[word_end].starts_word) continue;
    const RECT letter_ink = InkWithoutSeparators(line, letter);
    const int to = i + 1 < symbols.size() ? symbols[i + 1].box.left : INT_MAX;
    // The letter's box gives back the dot kerned under it, which its ink leaves out.
    const auto claimed_by_other = [&](const RECT& box) {
      return std::ranges::any_of(symbols, [&](const Symbol& symbol) {
        return &symbol != &mark && &symbol != &letter && Overlaps(symbol.box, box);
      });
    };
    // The mark's own ink, and ink close beside it that no other symbol's box takes in.
    std::vector<const Blob*> marks;
    for (const Blob& blob : line.blobs) {
      if (blob.box.left <= Center(letter_ink).x || blob.box.right > to || Contains(letter_ink, blob.box)) continue;
      const int gap = std::max(blob.box.left - mark.box.right, mark.box.left - blob.box.right);
      if (Contains(mark.box, blob.box) || (!claimed_by_other(blob.box) && gap <= kWidestMarkGap * line.size))
        marks.push_back(&blob);
    }
    if (marks.size() != 2) continue;
    std::ranges::sort(marks, {}, [](const Blob* blob) { return blob->box.left; });
    const Blob &stop = *marks[0], &comma = *marks[1];
    if (comma.box.left - stop.box.right > kWidestMarkGap * line.size) continue;
    if (SeparatorOf(stop, line.BaselineAt(Center(stop.box).x), line.size) != u'.' || !IsCommaAfter(stop, comma, line))
      continue;
    Symbol left_out = mark;
    left_out.alternatives.clear();
    mark.code = u'.';
    mark.box = mark.body = stop.box;
    mark.rough_centre = Center(stop.box).x;
    left_out.code = u',';
    left_out.box = left_out.body = comma.box;
    left_out.rough_centre = Center(comma.box).x;
    letter.box = letter_ink;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(left_out));
    ++i;
  }
}

namespace {

// The full stop or comma that a blob is on the baseline of a line whose small letters are `x_height` high, or 0 where
// it is neither: a solid dot, as wide as a heavy face sets one, resting on the baseline, or a mark no wider whose head
// stands on it and whose tail hangs below it, less than a small letter high. Smaller ink is a speck.
char16_t StopOnTheBaseline(const Blob& blob, int baseline, int x_height) {
  constexpr double kWidestStop = 0.45;       // in x-heights
  constexpr double kHighestCommaHead = 0.5;  // in x-heights over the baseline
  // A comma's head and tapering tail fill less of its box than a dot does.
  constexpr double kLeastCommaFill = 0.3;
  const int width = Width(blob.box), height = Height(blob.box);
  const double smallest = std::max(kSmallestPoint * x_height, 1.0);
  if (width > kWidestStop * x_height || width < smallest || height < smallest) return 0;
  const bool on_the_baseline = std::abs(blob.box.bottom - baseline) <= kBaselineSlack;
  if (on_the_baseline && height <= kWidestStop * x_height && blob.ink >= kLeastPointFill * width * height &&
      std::max(width, height) <= kMostPointElongation * std::min(width, height))
    return u'.';
  const bool comma = blob.box.top >= baseline - kHighestCommaHead * x_height && blob.box.top < baseline &&
                     blob.box.bottom > baseline + kBaselineSlack && height <= x_height && width < height &&
                     blob.ink >= kLeastCommaFill * width * height;
  return comma ? u',' : 0;
}

// The letter's boxes without the ink of a mark that they took in, where other ink of the letter's own is left in them.
void GiveBackInk(Symbol& letter, const Blob& mark, std::span<const Blob> ink) {
  const auto without_mark = [&](const RECT& box) {
    RECT own{};
    for (const Blob& blob : ink) {
      if (&blob != &mark && Contains(box, Center(blob.box))) own = Union(own, blob.box);
    }
    return IsEmpty(own) || !Contains(box, Center(mark.box)) ? box : own;
  };
  letter.box = without_mark(letter.box);
  letter.body = without_mark(letter.body);
}

}  // namespace

void ReadClosingQuotesReadAsTheirStops(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr char16_t kClosingQuote = u'\u2019', kClosingDoubleQuote = u'\u201D';
  if (line.size <= 0) return;
  const std::optional<std::pair<int, int>> small_letters = SmallLettersOf(symbols);
  if (!small_letters || small_letters->second <= 0) return;
  const int x_height = small_letters->second;
  // The letter's box may have taken in the stop kerned under it, as a w's right arm overhangs it.
  const auto claimed_by_other = [&](const RECT& box, const Symbol& letter) {
    return std::ranges::any_of(
        symbols, [&](const Symbol& symbol) { return &symbol != &letter && Contains(symbol.box, Center(box)); });
  };
  constexpr size_t kMostStrokes = 2;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol &letter = symbols[i - 1], &mark = symbols[i];
    if ((mark.code != u'.' && mark.code != u',') || mark.starts_word || IsEmpty(mark.box) ||
        !isalpha_uni(letter.code) || IsEmpty(letter.box)) {
      continue;
    }
    // A quote read after the mark holds strokes of its own: the mark's stroke may be the first of them.
    if (i + 1 < symbols.size() && !symbols[i + 1].starts_word &&
        (IsIn(kSingleQuotes, symbols[i + 1].code) || IsIn(kDoubleQuotes, symbols[i + 1].code))) {
      continue;
    }
    // The mark's box may hold its own dot beside the strokes, the two read as the stop alone.
    std::vector<const Blob*> strokes;
    const Blob* own_point = nullptr;
    for (const Blob& blob : line.blobs) {
      if (!Contains(mark.box, Center(blob.box))) continue;
      if (!own_point && StopOnTheBaseline(blob, line.BaselineAt(Center(blob.box).x), x_height) == mark.code) {
        own_point = &blob;
      } else {
        strokes.push_back(&blob);
      }
    }
    const auto hangs_as_a_quote = [&](const Blob* stroke) {
      return Width(stroke->box) <= kWidestSingleStroke * Height(stroke->box) &&
             HangsAsAQuote(stroke->box, *small_letters);
    };
    if (strokes.empty() || strokes.size() > kMostStrokes || !std::ranges::all_of(strokes, hangs_as_a_quote)) continue;
    RECT quote_box{};
    for (const Blob* stroke : strokes) quote_box = Union(quote_box, stroke->box);
    // The stop stands on the baseline between the letter and the quote, left to no symbol; binarizing may run it a
    // pixel under the quote's first column. A face that kerns the quote over it sets it under the quote.
    constexpr int kOverlap = 1;
    const auto point = own_point
                           ? std::ranges::find_if(line.blobs, [&](const Blob& blob) { return &blob == own_point; })
                           : std::ranges::find_if(line.blobs, [&](const Blob& blob) {
                               const int middle = Center(blob.box).x;
                               return middle > Center(letter.box).x && blob.box.right <= quote_box.left + kOverlap &&
                                      !claimed_by_other(blob.box, letter) &&
                                      StopOnTheBaseline(blob, line.BaselineAt(middle), x_height) == mark.code;
                             });
    if (point == line.blobs.end()) continue;
    const char16_t quote = strokes.size() == kMostStrokes ? kClosingDoubleQuote : kClosingQuote;
    if (!alphabet.Allows(PlainForm(quote, alphabet))) continue;
    Symbol read_quote{.code = quote,
                      .uncertainty = mark.uncertainty,
                      .rough_centre = Center(quote_box).x,
                      .box = quote_box,
                      .body = quote_box};
    mark.box = mark.body = point->box;
    mark.rough_centre = Center(point->box).x;
    GiveBackInk(letter, *point, line.blobs);
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(read_quote));
    ++i;
  }
}

void ReadStopsUnderClosingQuotesLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr std::u16string_view kClosingQuotes = u"\u2019\u201D'\"";
  if (line.size <= 0) return;
  // A heavy face's stop is wide beside its small letters, wider than a separator between figures.
  const std::optional<std::pair<int, int>> small_letters = SmallLettersOf(symbols);
  const int x_height = small_letters ? small_letters->second : 0;
  const auto stop_of = [&](const Blob& blob, int baseline) {
    const char16_t separator = SeparatorOf(blob, baseline, line.size);
    return separator || x_height <= 0 ? separator : StopOnTheBaseline(blob, baseline, x_height);
  };
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol &letter = symbols[i - 1], &quote = symbols[i];
    if (!IsIn(kClosingQuotes, quote.code) || quote.starts_word || !isalpha_uni(letter.code)) continue;
    if (IsEmpty(letter.box) || IsEmpty(quote.box)) continue;
    // The quote closes its word: a quote between letters is an apostrophe.
    if (i + 1 < symbols.size() && !symbols[i + 1].starts_word) continue;
    const RECT letter_ink = InkWithoutSeparators(line, letter);
    if (IsEmpty(letter_ink)) continue;
    const auto claimed_by_other = [&](const RECT& box) {
      return std::ranges::any_of(symbols, [&](const Symbol& symbol) {
        return &symbol != &letter && &symbol != &quote && Overlaps(symbol.box, box);
      });
    };
    const auto stop = std::ranges::find_if(line.blobs, [&](const Blob& blob) {
      const int middle = Center(blob.box).x;
      return middle > letter_ink.right && middle < quote.box.right && !claimed_by_other(blob.box) &&
             stop_of(blob, line.BaselineAt(middle)) != 0;
    });
    if (stop == line.blobs.end()) continue;
    const char16_t code = stop_of(*stop, line.BaselineAt(Center(stop->box).x));
    if (!alphabet.Allows(code)) continue;
    Symbol read{.code = code,
                .uncertainty = quote.uncertainty,
                .rough_centre = Center(stop->box).x,
                .box = stop->box,
                .body = stop->box};
    letter.box = letter_ink;
    RECT quote_ink{};
    for (const Blob& blob : line.blobs) {
      if (&blob != &*stop && Contains(quote.box, blob.box) &&
          !SeparatorOf(blob, line.BaselineAt(Center(blob.box).x), line.size))
        quote_ink = Union(quote_ink, blob.box);
    }
    if (!IsEmpty(quote_ink)) quote.box = quote.body = quote_ink;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i), std::move(read));
    ++i;
  }
}

void ReadCommasAndQuotesReadAsQuestionMarks(const TextLine& line, std::vector<Symbol>& symbols,
                                            const Alphabet& alphabet) {
  // The foot of a quotation mark stands above the small letters' middle; the hook of a question mark reaches lower.
  constexpr double kLowestQuoteFoot = 0.5;   // in x-heights over the baseline
  constexpr double kHighestCommaHead = 0.5;  // in x-heights over the baseline
  constexpr char16_t kClosingQuote = u'\u2019', kClosingDoubleQuote = u'\u201D';
  const int x_height = line.x_height ? line.x_height : line.size;
  if (x_height <= 0 || !alphabet.Allows(u',')) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol &letter = symbols[i - 1], &mark = symbols[i];
    if (mark.code != u'?' || mark.starts_word || IsEmpty(mark.box) || !isalpha_uni(letter.code)) continue;
    const int baseline = line.BaselineAt(Center(mark.box).x);
    const Blob* comma = nullptr;
    std::vector<const Blob*> strokes;
    bool other_ink = false;
    // A comma's head stands on the baseline and its tail hangs below it, where a question mark's dot rests on it.
    const auto is_comma = [&](const Blob& blob) {
      return blob.box.top >= baseline - kHighestCommaHead * x_height && blob.box.top < baseline &&
             blob.box.bottom > baseline + kBaselineSlack && Height(blob.box) <= x_height &&
             Width(blob.box) < Height(blob.box);
    };
    for (const Blob& blob : line.blobs) {
      if (!Contains(mark.box, Center(blob.box))) continue;
      if (is_comma(blob) && !comma) {
        comma = &blob;
      } else if (blob.box.bottom <= baseline - kLowestQuoteFoot * x_height) {
        strokes.push_back(&blob);
      } else {
        other_ink = true;
      }
    }
    if (!comma || strokes.empty() || strokes.size() > 2 || other_ink) continue;
    const char16_t quote = strokes.size() == 2 ? kClosingDoubleQuote : kClosingQuote;
    if (!alphabet.Allows(PlainForm(quote, alphabet))) continue;
    RECT quote_box{};
    for (const Blob* stroke : strokes) quote_box = Union(quote_box, stroke->box);
    Symbol read_quote{.code = quote,
                      .uncertainty = mark.uncertainty,
                      .rough_centre = Center(quote_box).x,
                      .box = quote_box,
                      .body = quote_box};
    mark.code = u',';
    mark.alternatives.clear();
    mark.box = mark.body = comma->box;
    mark.rough_centre = Center(comma->box).x;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(read_quote));
    ++i;
  }
}

void ReadStopsAndQuotesReadAsOneMark(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr std::u16string_view kMarksOfAStopAndAQuote = u":;!?}";
  // A quote's foot stands near the small letters' top, where the stroke of an exclamation mark whose thin end the scan
  // lost, or the hook of a question mark, still reaches lower down; its top rises over them by a share of their
  // height, and it is shorter than they are by a good share, as those strokes are not.
  constexpr double kLowestQuoteFoot = 0.85;  // in x-heights over the baseline
  constexpr double kLowestQuoteTop = 1.0 + kLeastQuoteRise;
  constexpr double kTallestQuote = 0.7;  // in x-heights
  constexpr char16_t kClosingQuote = u'\u2019', kClosingDoubleQuote = u'\u201D';
  constexpr size_t kMostStrokes = 2;
  const int x_height = line.x_height ? line.x_height : line.size;
  if (x_height <= 0 || line.size <= 0) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol &letter = symbols[i - 1], &mark = symbols[i];
    if (!IsIn(kMarksOfAStopAndAQuote, mark.code) || mark.starts_word || IsEmpty(mark.box) || !isalpha_uni(letter.code))
      continue;
    const int baseline = line.BaselineAt(Center(mark.box).x);
    const Blob* stop = nullptr;
    char16_t stop_code = 0;
    std::vector<const Blob*> strokes;
    bool other_ink = false;
    for (const Blob& blob : line.blobs) {
      if (!Contains(mark.box, Center(blob.box))) continue;
      const char16_t separator = stop ? 0 : StopOnTheBaseline(blob, baseline, x_height);
      if (separator) {
        stop = &blob;
        stop_code = separator;
      } else if (blob.box.bottom <= baseline - kLowestQuoteFoot * x_height &&
                 blob.box.top <= baseline - kLowestQuoteTop * x_height &&
                 Height(blob.box) <= kTallestQuote * x_height) {
        strokes.push_back(&blob);
      } else {
        other_ink = true;
      }
    }
    if (!stop || strokes.empty() || strokes.size() > kMostStrokes || other_ink) continue;
    RECT quote_box{};
    for (const Blob* stroke : strokes) quote_box = Union(quote_box, stroke->box);
    // The quote stands after its stop, or over it, kerned; the two strokes of a double quote run into one blob in
    // small print.
    if (Center(quote_box).x < Center(stop->box).x) continue;
    const bool double_quote =
        strokes.size() == kMostStrokes || Width(quote_box) > kWidestSingleStroke * Height(quote_box);
    const char16_t quote = double_quote ? kClosingDoubleQuote : kClosingQuote;
    if (!alphabet.Allows(stop_code) || !alphabet.Allows(PlainForm(quote, alphabet))) continue;
    Symbol read_quote{.code = quote,
                      .uncertainty = mark.uncertainty,
                      .rough_centre = Center(quote_box).x,
                      .box = quote_box,
                      .body = quote_box};
    // The second stroke of a double quote may stand beyond the mark, read as a single quote of its own.
    if (i + 1 < symbols.size() && !double_quote) {
      Symbol& next = symbols[i + 1];
      const bool closing_single = next.code == kClosingQuote || next.code == u'\'';
      const RECT both = Union(quote_box, next.box);
      const auto strokes_in_both =
          std::ranges::count_if(line.blobs, [&](const Blob& blob) { return Contains(both, Center(blob.box)); });
      if (closing_single && !next.starts_word && !IsEmpty(next.box) &&
          static_cast<size_t>(strokes_in_both) == kMostStrokes &&
          alphabet.Allows(PlainForm(kClosingDoubleQuote, alphabet))) {
        read_quote.code = kClosingDoubleQuote;
        read_quote.box = read_quote.body = both;
        read_quote.rough_centre = Center(both).x;
        symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      }
    }
    mark.code = stop_code;
    mark.alternatives.clear();
    mark.box = mark.body = stop->box;
    mark.rough_centre = Center(stop->box).x;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(read_quote));
    ++i;
  }
}

void ReadStopsOfListNumbersLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr std::ptrdiff_t kLongestListNumber = 3;  // figures
  constexpr std::ptrdiff_t kLongestRomanMark = 4;   // capitals, as "VIII"
  constexpr std::u16string_view kRomanMarkLetters = u"IVX";
  if (line.size <= 0 || symbols.empty() || !alphabet.Allows(u'.')) return;
  const auto word_end =
      std::find_if(symbols.begin() + 1, symbols.end(), [](const Symbol& symbol) { return symbol.starts_word; });
  const std::ptrdiff_t figures = std::distance(symbols.begin(), word_end);
  const bool number = figures <= kLongestListNumber && std::all_of(symbols.begin(), word_end, [](const Symbol& symbol) {
                        return isdigit_uni(symbol.code);
                      });
  const bool roman = figures <= kLongestRomanMark && std::all_of(symbols.begin(), word_end, [&](const Symbol& symbol) {
                       return IsIn(kRomanMarkLetters, symbol.code);
                     });
  if (!number && !roman) return;
  Symbol& last = symbols[static_cast<size_t>(figures - 1)];
  if (IsEmpty(last.box)) return;
  const RECT ink = InkWithoutSeparators(line, last);
  const auto unclaimed = [&](const RECT& box) {
    return std::ranges::none_of(symbols,
                                [&](const Symbol& symbol) { return &symbol != &last && Overlaps(symbol.box, box); });
  };
  const auto stop = std::ranges::find_if(line.blobs, [&](const Blob& blob) {
    return blob.box.left >= ink.right && blob.box.left - ink.right <= kWidestFigureGap * line.size &&
           unclaimed(blob.box) && SeparatorOf(blob, line.BaselineAt(Center(blob.box).x), line.size) == u'.';
  });
  if (stop == line.blobs.end()) return;
  Symbol read{.code = u'.',
              .uncertainty = last.uncertainty,
              .rough_centre = Center(stop->box).x,
              .box = stop->box,
              .body = stop->box};
  last.box = ink;
  symbols.insert(symbols.begin() + figures, std::move(read));
}

namespace {

// The share of the stem's height beyond which a mark is no full stop beside it.
constexpr double kTallestStopBesideStem = 0.35;
// The width of a capital I's stem, serifs and all, is at most this share of its height; an L's foot is wider. The
// serifs of a wide face reach farther, and tell an I from an L by the balance of its foot.
constexpr double kWidestCapitalIStem = 0.45, kWidestSerifedIStem = 0.55;
// A piece of a letter read as an I ends more than this share of the letter size above the baseline; one that lies
// within the print of the letter before it, more than the second.
constexpr double kHighestPieceFoot = 0.25, kHighestPieceFootWithinLetter = 0.1;

// Whether `mark` stands as the full stop after `stem`: a small mark right of the stem, whose foot sits where the stem's
// does, on the baseline.
bool IsStopAfterStem(const Blob& mark, const Blob& stem, const TextLine& line) {
  const int height = Height(stem.box);
  return mark.box.left >= Center(stem.box).x && Height(mark.box) <= kTallestStopBesideStem * height &&
         Width(mark.box) <= kTallestStopBesideStem * height &&
         std::abs(mark.box.bottom - stem.box.bottom) <= kMostPrintDifference * height + 1 &&
         SeparatorOf(mark, line.BaselineAt(Center(mark.box).x), line.size) == u'.';
}

// Whether a print is an I whose foot serifs reach as far to either side of its stem, as a wide face sets them, where
// the foot of an L reaches out to the right alone: the ink of its lowest rows, a fifth of its height, lies about as
// much left of the stem as right of it.
bool IsBalancedStem(const Blob& print) {
  constexpr double kFootRows = 0.2;       // of the height
  constexpr double kMostImbalance = 1.5;  // the ink of one side of the foot by that of the other
  constexpr double kStemColumnInk = 0.8;  // of the most inked column
  const int width = Width(print.box), height = Height(print.box);
  if (width <= 0 || height <= 0 || width > kWidestSerifedIStem * height) return false;
  std::vector<int> column_ink(width);
  for (const InkRun& run : print.runs) {
    for (int x = run.left; x < run.right; ++x) ++column_ink[x - print.box.left];
  }
  // The stem: the columns inked nearly from top to bottom.
  const int most = std::ranges::max(column_ink);
  int stem_left = print.box.right, stem_right = print.box.left;
  for (int x = 0; x < width; ++x) {
    if (column_ink[x] < kStemColumnInk * most) continue;
    stem_left = std::min(stem_left, print.box.left + x);
    stem_right = std::max(stem_right, print.box.left + x + 1);
  }
  const int foot_top = print.box.bottom - std::max(static_cast<int>(kFootRows * height), 1);
  int left = 0, right = 0;
  for (const InkRun& run : print.runs) {
    if (run.y < foot_top) continue;
    left += std::max(std::min(run.right, stem_left) - run.left, 0);
    right += std::max(run.right - std::max(run.left, stem_right), 0);
  }
  return left > 0 && right <= kMostImbalance * left && left <= kMostImbalance * right;
}

}  // namespace

// Drops the I's among `symbols` from `first` up to `end` that the recogniser read on a piece of the letter before
// them, as on the right arm of a V: their box holds the middle of no print, and their ink, cut by columns from the
// letter's, ends well above the baseline, where an I's stem stands on it; within the columns of the letter's print,
// above it at all. Gives how many it dropped.
size_t DropPiecesOfLettersReadAsI(const TextLine& line, std::vector<Symbol>& symbols, size_t first, size_t end) {
  size_t dropped = 0;
  for (size_t k = end; k-- > first;) {
    const Symbol& piece = symbols[k];
    if (k == first || piece.code != u'I' || IsEmpty(piece.box) || piece.starts_word) continue;
    const bool holds_a_print =
        std::ranges::any_of(line.blobs, [&](const Blob& blob) { return Contains(piece.box, Center(blob.box)); });
    // The print of the letter before it spans the piece's columns, as a V's spans its right arm.
    const bool within_letter_before = std::ranges::any_of(line.blobs, [&](const Blob& blob) {
      return Contains(symbols[k - 1].box, Center(blob.box)) && blob.box.left <= piece.box.left &&
             piece.box.right <= blob.box.right;
    });
    const int baseline = line.BaselineAt(Center(piece.box).x);
    const double highest_foot = within_letter_before ? kHighestPieceFootWithinLetter : kHighestPieceFoot;
    if (holds_a_print || baseline - piece.box.bottom <= highest_foot * line.size) continue;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(k));
    ++dropped;
  }
  return dropped;
}

namespace {

// Whether the letters of the line's first word, up to `end`, are the mark of a list's item: a stop or a closing
// parenthesis closes them, and the item's text stands farther off than a word space, as the mark's indent sets it.
bool OpensAListItem(std::span<const Symbol> symbols, size_t end) {
  if (end + 1 >= symbols.size() || end == 0) return false;
  const Symbol &closing = symbols[end], &item = symbols[end + 1], &letter = symbols[end - 1];
  if (closing.starts_word || (closing.code != u'.' && closing.code != u')') || !item.starts_word) return false;
  if (IsEmpty(closing.box) || IsEmpty(item.box) || IsEmpty(letter.box)) return false;
  return item.box.left - closing.box.right >= Height(letter.box);
}

}  // namespace

void ReadSmallLsOfRomanNumeralsAsI(std::vector<Symbol>& symbols) {
  constexpr int kSlack = 1;  // pixels by which the stem's box may differ from the I's
  const auto is_capitals = [&](size_t first, size_t end) {
    return end - first >= 2 && std::all_of(symbols.begin() + static_cast<std::ptrdiff_t>(first),
                                           symbols.begin() + static_cast<std::ptrdiff_t>(end),
                                           [](const Symbol& symbol) { return isupper_uni(symbol.code); });
  };
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& stem = symbols[i];
    if (stem.code != u'l' || IsEmpty(stem.box)) continue;
    const auto [first, end] = LettersOfWordAt(symbols, i);
    if (first == 0) {
      if (!OpensAListItem(symbols, end)) continue;
    } else {
      const auto [before, before_end] = LettersOfWordAt(symbols, first - 1);
      if (!is_capitals(before, before_end)) continue;
    }
    bool numeral = true, beside_an_i = false;
    for (size_t k = first; k < end; ++k) {
      if (k == i) continue;
      const Symbol& other = symbols[k];
      // Another small l of the word may be another I read so: "Ill." for "III.".
      numeral = numeral && (IsIn(kRomanNumeralLetters, other.code) || other.code == u'l');
      beside_an_i = beside_an_i || (other.code == u'I' && std::abs(other.box.top - stem.box.top) <= kSlack &&
                                    std::abs(other.box.bottom - stem.box.bottom) <= kSlack);
    }
    if (!numeral || !beside_an_i) continue;
    stem.alternatives.insert(stem.alternatives.begin(), stem.code);
    stem.code = u'I';
    std::erase(stem.alternatives, stem.code);
  }
}

void ReadStemsOfRomanNumeralsReadAsL(const TextLine& line, std::vector<Symbol>& symbols) {
  if (line.size <= 0) return;
  const auto claimed = [&](const RECT& box) {
    return std::ranges::any_of(symbols, [&](const Symbol& symbol) { return Contains(symbol.box, Center(box)); });
  };
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (symbols[i].code != u'L' || IsEmpty(symbols[i].box) || !IsInARomanNumeral(symbols, i)) continue;
    std::vector<const Blob*> stems, marks;
    for (const Blob& blob : line.blobs) {
      if (!Contains(symbols[i].box, Center(blob.box))) continue;
      (Height(blob.box) >= kShortestFigure * line.size ? stems : marks).push_back(&blob);
    }
    std::ranges::sort(stems, {}, [](const Blob* blob) { return blob->box.left; });
    const auto too_wide = [&](const Blob* stem) {
      return Width(stem->box) > kWidestCapitalIStem * Height(stem->box) &&
             !(stems.size() == 1 && IsBalancedStem(*stem));
    };
    if (stems.empty() || marks.size() > 1 || std::ranges::any_of(stems, [&](const Blob* stem) {
          return too_wide(stem) || !AreAlikePrints(*stem, *stems.front());
        }))
      continue;
    const Blob& last = *stems.back();
    if (!marks.empty() && !IsStopAfterStem(*marks.front(), last, line)) continue;
    // An L is one piece of ink: stems apart, or a stem with a stop apart at its foot, are I's. A lone stem is an I
    // where it prints as another I of the numeral does.
    const auto [first, end] = LettersOfWordAt(symbols, i);
    const bool like_an_i =
        std::any_of(symbols.begin() + static_cast<std::ptrdiff_t>(first),
                    symbols.begin() + static_cast<std::ptrdiff_t>(end), [&](const Symbol& other) {
                      return other.code == u'I' && std::ranges::any_of(line.blobs, [&](const Blob& b) {
                               return Contains(other.box, Center(b.box)) && AreAlikePrints(b, last);
                             });
                    });
    if (stems.size() == 1 && marks.empty() && !like_an_i && !IsBalancedStem(last)) continue;
    Symbol letter = symbols[i];
    letter.alternatives.insert(letter.alternatives.begin(), letter.code);
    letter.code = u'I';
    std::erase(letter.alternatives, letter.code);
    i += PutOnEachBlob(symbols, i, letter, stems) - 1;
    i -= DropPiecesOfLettersReadAsI(line, symbols, first, i);
    if (i + 1 < symbols.size() && (symbols[i + 1].code == u'.' || !symbols[i + 1].starts_word)) continue;
    // The stop, where the L's box does not hold it, stands close after the stem, taken in by no symbol.
    const Blob* stop = marks.empty() ? nullptr : marks.front();
    for (const Blob& blob : line.blobs) {
      if (stop) break;
      const int gap = blob.box.left - last.box.right;
      if (gap >= 0 && gap <= kWidestRepeatGap * line.size && !claimed(blob.box) && IsStopAfterStem(blob, last, line))
        stop = &blob;
    }
    if (!stop) continue;
    Symbol read{.code = u'.',
                .uncertainty = letter.uncertainty,
                .rough_centre = Center(stop->box).x,
                .box = stop->box,
                .body = stop->box};
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(read));
    ++i;
  }
}

namespace {

// A minus sign that the box of the figure after it took in, as the snapping to the ink gives a symbol ink beside it
// that no symbol took: a bar at the left end of the box, with white between it and the figure's own ink. The crossbar
// of a 4 stands at a minus sign's height, and worn print breaks it off the figure: a 4 keeps it. Gives the bar and
// the box of the figure's own ink.
std::optional<std::pair<const Blob*, RECT>> MinusTakenInto(const TextLine& line, const Symbol& figure) {
  if (figure.code == u'4') return std::nullopt;
  const RECT& box = figure.box;
  const Blob* leftmost = nullptr;
  for (const Blob& blob : line.blobs) {
    if (Contains(box, blob.box) && (!leftmost || blob.box.left < leftmost->box.left)) leftmost = &blob;
  }
  if (!leftmost) return std::nullopt;
  RECT rest{};
  for (const Blob& blob : line.blobs) {
    if (&blob != leftmost && Contains(box, blob.box)) rest = IsEmpty(rest) ? blob.box : Union(rest, blob.box);
  }
  if (IsEmpty(rest) || leftmost->box.right >= rest.left || !IsMinusOf(*leftmost, line)) return std::nullopt;
  return std::pair{leftmost, rest};
}

}  // namespace

void ReadMinusSignsLeftOut(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  // A minus stands close before its figure, a dash farther off is a word of its own.
  constexpr double kWidestMinusGap = 0.5;  // in letter sizes
  if (line.size <= 0 || !alphabet.Allows(u'-')) return;
  // Read, the stubby bar of a minus binarized three rows thick comes out as a tilde too thick for a flat one.
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    Symbol& tilde = symbols[i];
    if (tilde.code != u'~' || IsEmpty(tilde.box) || !isdigit_uni(symbols[i + 1].code) || symbols[i + 1].starts_word)
      continue;
    const auto bars =
        std::ranges::count_if(line.blobs, [&](const Blob& blob) { return Overlaps(tilde.box, blob.box); });
    const auto bar = std::ranges::find_if(line.blobs, [&](const Blob& blob) { return Contains(tilde.box, blob.box); });
    if (bars != 1 || bar == line.blobs.end() || !IsMinusOf(*bar, line)) continue;
    tilde.alternatives.insert(tilde.alternatives.begin(), tilde.code);
    tilde.code = u'-';
    std::erase(tilde.alternatives, tilde.code);
  }
  for (size_t i = 0; i < symbols.size(); ++i) {
    const Symbol& figure = symbols[i];
    if (!isdigit_uni(figure.code) || !figure.starts_word || IsEmpty(figure.box)) continue;
    if (i > 0 && IsEmpty(symbols[i - 1].box)) continue;
    const RECT ink = InkWithoutSeparators(line, figure);
    const int after = i > 0 ? symbols[i - 1].box.right : INT_MIN;
    const auto unclaimed = [&](const RECT& box) {
      return std::ranges::none_of(symbols, [&](const Symbol& symbol) { return Overlaps(symbol.box, box); });
    };
    const auto beside = std::ranges::find_if(line.blobs, [&](const Blob& blob) {
      return blob.box.left >= after && blob.box.right <= ink.left &&
             ink.left - blob.box.right <= kWidestMinusGap * line.size && unclaimed(blob.box) && IsMinusOf(blob, line);
    });
    const Blob* minus = beside == line.blobs.end() ? nullptr : &*beside;
    if (!minus) {
      const std::optional<std::pair<const Blob*, RECT>> taken = MinusTakenInto(line, figure);
      if (!taken || taken->second.left - taken->first->box.right > kWidestMinusGap * line.size) continue;
      minus = taken->first;
      symbols[i].box = taken->second;
      symbols[i].body = taken->second;
    }
    Symbol read{.code = u'-',
                .uncertainty = figure.uncertainty,
                .starts_word = true,
                .rough_centre = Center(minus->box).x,
                .box = minus->box,
                .body = minus->box};
    symbols[i].starts_word = false;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(i), std::move(read));
    ++i;
  }
}

void DropMarksBesideInk(std::vector<Symbol>& symbols, const RECT& ink) {
  constexpr std::u16string_view kMarks = u"'`\"‘’‚“”„.,:;()";
  for (size_t i = 0; i < symbols.size();) {
    const Symbol& symbol = symbols[i];
    const bool beside_ink = symbol.rough_centre < ink.left || symbol.rough_centre >= ink.right;
    if (!IsIn(kMarks, symbol.code) || !beside_ink) {
      ++i;
      continue;
    }
    if (symbol.starts_word && i + 1 < symbols.size()) symbols[i + 1].starts_word = true;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The network, shown a short line framed in white, such as the entry of a table's cell, at times reads a mark at an
// end of it beside the first or last letter: a "(" or "‘" before, a "." or "," after. Such a mark has no ink of its
// own: it stands at the letter's column, within the letter's blob. A mark that the page prints there stands in a blob
// of its own, or at least half a letter away from the letter's middle. Apart by no more than this share of the
// letter size, in columns of the page,
constexpr double kSameStepPerSize = 0.1;
constexpr std::u16string_view kMarksAtEnds = u"'`\"‘’‚“”„.,:;()";

// The blob of the stretch that holds column `x` on the row of the line, if any.
const Blob* BlobAtColumn(const Stretch& stretch, int x) {
  const auto found =
      std::ranges::find_if(stretch.blobs, [&](const Blob* blob) { return blob->box.left <= x && x < blob->box.right; });
  return found == stretch.blobs.end() ? nullptr : *found;
}

void DropMarksWithoutInkAtEnds(std::vector<Symbol>& symbols, const Stretch& stretch, const TextLine& line) {
  const int same_step = std::max(static_cast<int>(std::lround(kSameStepPerSize * line.size)), 1);
  const auto without_ink = [&](const Symbol& mark, const Symbol& letter) {
    if (!IsIn(kMarksAtEnds, mark.code) || IsIn(kMarksAtEnds, letter.code)) return false;
    if (std::abs(mark.rough_centre - letter.rough_centre) > same_step) return false;
    const Blob* blob = BlobAtColumn(stretch, letter.rough_centre);
    return blob && blob == BlobAtColumn(stretch, mark.rough_centre);
  };
  if (symbols.size() >= 2 && without_ink(symbols.back(), symbols[symbols.size() - 2])) symbols.pop_back();
  if (symbols.size() >= 2 && without_ink(symbols[0], symbols[1])) {
    if (symbols[0].starts_word) symbols[1].starts_word = true;
    symbols.erase(symbols.begin());
  }
}

// The marks of the blobs of a stretch, as a dinkus prints them: one blob, or pieces of one sign as high as it is wide
// that a thin join cut apart. A short word of letters set close is wider than it is high.
std::vector<Mark> MarksOf(const Stretch& stretch) {
  constexpr double kWidestPieced = 1.25, kTallestPieced = 1.25;  // a pieced mark's width and height by its other side
  std::vector<RECT> boxes;
  for (const Blob* blob : stretch.blobs) boxes.push_back(blob->box);
  std::vector<Mark> marks = GroupIntoMarks(boxes);
  const auto one_sign = [&](const Mark& mark) {
    const int width = Width(mark.box), height = Height(mark.box);
    return mark.blobs.size() == 1 || (width <= kWidestPieced * height && height <= kTallestPieced * width);
  };
  if (std::ranges::all_of(marks, one_sign)) return marks;
  // Not signs: each blob is a mark of its own, as in a stretch of letters.
  marks.clear();
  for (size_t blob = 0; blob < boxes.size(); ++blob) marks.push_back({boxes[blob], {blob}});
  return marks;
}

// A line of three or more like marks set well apart, each a stretch of its own, is a dinkus between two sections.
bool IsDinkusLine(const std::vector<Stretch>& stretches) {
  constexpr size_t kFewestMarks = 3;
  if (stretches.size() < kFewestMarks) return false;
  std::vector<RECT> marks;
  for (const Stretch& stretch : stretches) marks.push_back(stretch.box);
  // The stretches' boxes tell most lines apart from a dinkus; only a row of like boxes is looked at blob by blob.
  return IsDinkus(std::move(marks)) &&
         std::ranges::all_of(stretches, [](const Stretch& stretch) { return MarksOf(stretch).size() == 1; });
}

std::vector<Stretch> OneStretchForEachMark(const std::vector<Stretch>& stretches) {
  std::vector<Stretch> marks;
  for (const Stretch& stretch : stretches) {
    for (const Mark& mark : MarksOf(stretch)) {
      Stretch& own = marks.emplace_back(Stretch{.box = mark.box});
      for (const size_t blob : mark.blobs) own.blobs.push_back(stretch.blobs[blob]);
    }
  }
  std::ranges::stable_sort(marks, {}, [](const Stretch& mark) { return mark.box.left; });
  return marks;
}

// The asterisks of a dinkus are its text, at its ends as well.
bool IsAsteriskOfDinkus(const std::vector<Symbol>& read, bool dinkus) {
  return dinkus && !read.empty() && std::ranges::all_of(read, [](const Symbol& symbol) { return symbol.code == u'*'; });
}

// Whether the recogniser read no letter or figure.
bool HoldsMarksAlone(std::span<const Symbol> read) {
  return std::ranges::none_of(
      read, [](const Symbol& symbol) { return isalpha_uni(symbol.code) || isdigit_uni(symbol.code); });
}

// A speck in the margin, beside the ink of the page's edge or well apart from the text, stands as a stretch of its
// own at an end of the line, and the recogniser makes a quote, a stop or a stroke of it. Text never ends or begins a
// line with marks alone standing that far from its words.
bool IsStrayEnd(const std::vector<Symbol>& read, size_t stretch, size_t stretches) {
  const bool at_end = stretch == 0 || stretch + 1 == stretches;
  return stretches > 1 && at_end && HoldsMarksAlone(read);
}

// Whether the ink of a stretch hangs wholly below the line's baseline, as no letter, figure or mark of the line does:
// even a descender starts above it. A speck or a stroke of a frame in the white between two lines, well apart from the
// text, is taken into the line above, and the recogniser reads a stroke there as an "I" or a "1".
bool LiesUnderTheBaseline(const Stretch& stretch, const TextLine& line) {
  return stretch.box.top > line.BaselineAt(Center(stretch.box).x);
}

bool LiesUnderTheBaseline(const Blob& blob, const TextLine& line) {
  return blob.box.top > line.BaselineAt(Center(blob.box).x);
}

// A speck just past a line's last stop, or just before its first letter, may stand close enough to share the stretch
// of the words beside it, and the recogniser reads it as a second stop ("executioners. ."). Where it lies wholly under
// the baseline, beyond all the other ink of the stretch, so that it is no broken-off tail of a letter over it, and
// beside ink that does not lie so, as the next dot of a leader set low does, it is left out of the stretch.
Stretch WithoutInkUnderItsEnd(Stretch stretch, const TextLine& line, bool at_the_right) {
  if (stretch.blobs.size() < 2) return stretch;
  std::vector<const Blob*> order = stretch.blobs;
  std::ranges::stable_sort(order, {},
                           [&](const Blob* blob) { return at_the_right ? -blob->box.right : blob->box.left; });
  const Blob& speck = *order[0];
  const Blob& beside = *order[1];
  const bool beyond = std::ranges::all_of(order | std::views::drop(1), [&](const Blob* blob) {
    return at_the_right ? blob->box.right <= speck.box.left : blob->box.left >= speck.box.right;
  });
  if (!beyond || !LiesUnderTheBaseline(speck, line) || LiesUnderTheBaseline(beside, line)) return stretch;
  std::erase(stretch.blobs, &speck);
  stretch.box = {};
  for (const Blob* blob : stretch.blobs) stretch.box = IsEmpty(stretch.box) ? blob->box : Union(stretch.box, blob->box);
  return stretch;
}

// The stretches of the line without a speck under either end of the line.
std::vector<Stretch> WithoutInkUnderTheEnds(std::vector<Stretch> stretches, const TextLine& line) {
  if (stretches.empty()) return stretches;
  stretches.back() = WithoutInkUnderItsEnd(std::move(stretches.back()), line, true);
  stretches.front() = WithoutInkUnderItsEnd(std::move(stretches.front()), line, false);
  return stretches;
}

// What the recogniser read in one stretch of a line, and whether that is no text: marks alone, or ink under the line,
// which at an end of the line are specks.
struct StretchReading {
  std::vector<Symbol> symbols;
  bool no_text = false;
};

// The readings of the stretches in order, without those of no text at either end. A speck between the text and a
// mark of the page's edge, both far beyond the line's last word, stands between two stretches, and once the mark is
// left out it ends the line all the same: so every stretch of no text before the first stretch of text and after the
// last is left out. A line of no text, with nothing to stand by, loses only its first and last stretches.
std::vector<Symbol> WithoutStrayEnds(std::vector<StretchReading> readings) {
  const auto text = [](const StretchReading& reading) { return !reading.no_text; };
  const auto first_text = std::ranges::find_if(readings, text);
  const auto last_text = std::ranges::find_if(readings | std::views::reverse, text);
  const size_t count = readings.size();
  const size_t first = first_text == readings.end() ? std::min<size_t>(1, count - 1) : first_text - readings.begin();
  const size_t end = first_text == readings.end() ? std::max<size_t>(count - 1, 1)
                                                  : count - static_cast<size_t>(last_text - readings.rbegin());
  std::vector<Symbol> symbols;
  for (size_t index = 0; index < count; ++index) {
    const bool stray = readings[index].no_text && count > 1 && (index < first || index >= end);
    if (!stray) symbols.insert(symbols.end(), readings[index].symbols.begin(), readings[index].symbols.end());
  }
  return symbols;
}

void ReadOldStyleOnesAmongFigures(std::span<Symbol> read, const Alphabet& alphabet) {
  const auto like_one = [](const Symbol& symbol) { return symbol.code == u'I' || symbol.code == u'l'; };
  const auto figure = [](const Symbol& symbol) { return isdigit_uni(symbol.code); };
  if (!alphabet.Allows(u'1') || std::ranges::none_of(read, figure) ||
      !std::ranges::all_of(read, [&](const Symbol& symbol) { return figure(symbol) || like_one(symbol); }))
    return;
  for (Symbol& symbol : read) {
    if (like_one(symbol)) symbol.code = u'1';
  }
}

void ReadLoneFiguresReadAsMarks(std::span<Symbol> read, const RECT& ink, int letter_size, const Alphabet& alphabet) {
  if (read.size() != 1 || Height(ink) < letter_size) return;
  Symbol& mark = read.front();
  if (isalpha_uni(mark.code) || isdigit_uni(mark.code) || mark.alternatives.empty()) return;
  const char16_t figure = mark.alternatives.front();
  if (!isdigit_uni(figure) || !alphabet.Allows(figure)) return;
  mark.alternatives.front() = mark.code;
  mark.code = figure;
}

bool Alphabet::Allows(char16_t code) const {
  return characters.empty() || std::ranges::binary_search(characters, code);
}

namespace {

// Vietnamese marks almost every syllable with its tone, and the letters of many a syllable without their marks spell an
// English word ("Cam" for "Cảm", "ban" for "bản"). Read beside Vietnamese, the English data may take such a syllable
// for its own where the mark is small on the page, a hook or a dot of a few pixels, and the marks are lost; the
// Vietnamese data alone reads them.
constexpr std::string_view kLanguageOfMarkedSyllables = "vie";

// The text with its letters' marks left out; the stroke through the Vietnamese đ counts as one.
std::u16string WithoutMarks(std::u16string_view text) {
  std::u16string plain;
  for (const char16_t code : text) {
    if (code == u'đ' || code == u'Đ') {
      plain += code == u'đ' ? u'd' : u'D';
      continue;
    }
    for (const char16_t part : decompose_uni(code)) {
      if (bidiclass_uni(part) != BidiClass::kNonSpacingMark) plain += part;
    }
  }
  return plain;
}

// The English data knows the letters of Latin-1 alone, with the accents of the Western languages: of a Vietnamese
// syllable, it reads the letters without their marks, or with an accent of its own ("Dé" for "Để").
constexpr char16_t kFirstLetterPastLatin1 = u'\u0100';

bool IsPastLatin1(char16_t code) { return code >= kFirstLetterPastLatin1; }

bool IsWordOfEnglishLetters(std::span<const Symbol> word) {
  const std::u16string text = TextOf(word);
  return std::ranges::any_of(text, [](char16_t code) { return isalpha_uni(code); }) &&
         std::ranges::all_of(text, [](char16_t code) {
           return !isalpha_uni(code) || (ScriptOfLetter(code) == WordScript::kLatin && !IsPastLatin1(code));
         });
}

// Whether `own`, the Vietnamese data's reading in the place of a word `read` of English letters, is the same letters
// with other marks: any marks where `read` has none, or else marks that only Vietnamese writes.
bool IsReadingWithItsMarks(std::u16string_view own, std::u16string_view read) {
  if (own == read || WithoutMarks(own) != WithoutMarks(read)) return false;
  return WithoutMarks(read) == read || std::ranges::any_of(own, IsPastLatin1);
}

// The columns of each word of a line: they reach halfway to the words beside it, as the recogniser places each
// symbol at a column of its own, and two readings of a line place the first and last letters of a word a little apart.
// A word's last letter that the recogniser gave late, at a column past the word after it, as it may give the last
// letter of a heading's word ("литература" before "XIX"), bounds neither word: the word before ends at its last
// letter before the next word's first.
std::vector<std::pair<int, int>> ColumnsOfWords(std::span<const Symbol> symbols, std::span<const Word> words) {
  std::vector<std::pair<int, int>> columns;
  const auto last_before = [&](const Word& word, int limit) {
    int last = MiddleOf(symbols[word.first]);
    for (size_t at = word.first; at < word.end; ++at) {
      if (MiddleOf(symbols[at]) < limit) last = std::max(last, MiddleOf(symbols[at]));
    }
    return last;
  };
  for (size_t index = 0; index < words.size(); ++index) {
    const auto middle = [&](size_t at) { return MiddleOf(symbols[at]); };
    const int first = middle(words[index].first);
    const int left = index == 0 ? INT_MIN : (std::min(last_before(words[index - 1], first), first) + first) / 2;
    const int right =
        index + 1 == words.size() ? INT_MAX : (middle(words[index].end - 1) + middle(words[index + 1].first)) / 2;
    columns.emplace_back(left, right);
  }
  return columns;
}

// The symbols of another reading of the line that stand within a word's columns. The recogniser may give a symbol
// late, at a column past the symbols that follow it, as the last letter of a word placed beyond the short word after
// it ("исследователя из" read as "...atena" "uz" with its "a" past "uz"): such a symbol starts no word's reading.
std::span<const Symbol> ReadingWithin(std::span<const Symbol> reading, std::pair<int, int> columns) {
  const auto [left, right] = columns;
  const auto within = [&](const Symbol& symbol) { return MiddleOf(symbol) >= left && MiddleOf(symbol) < right; };
  const auto given_late = [&](auto at) { return at + 1 != reading.end() && MiddleOf(*at) > MiddleOf(*(at + 1)); };
  auto first = std::ranges::find_if(reading, within);
  while (first != reading.end() && within(*first) && given_late(first)) ++first;
  if (first != reading.end() && !within(*first)) first = std::find_if(first, reading.end(), within);
  return {first, std::find_if_not(first, reading.end(), within)};
}

// Puts `replacement` in the place of a word's symbols; its first symbol starts a word where the word's first did.
void ReplaceWord(std::vector<Symbol>& symbols, const Word& word, std::span<const Symbol> replacement) {
  const bool starts_word = symbols[word.first].starts_word;
  const std::vector<Symbol> taken(replacement.begin(), replacement.end());
  symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(word.first),
                symbols.begin() + static_cast<std::ptrdiff_t>(word.end));
  symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(word.first), taken.begin(), taken.end());
  for (size_t i = 0; i < taken.size(); ++i) symbols[word.first + i].starts_word = i == 0 && starts_word;
}

// Whether the capitals of a word whose letters all have twins, read in Latin as `latin`, are a Latin abbreviation:
// the Latin dictionaries know them in capitals and not in small letters, and they stand beside a word of small
// letters. A word of the script set in its capitals carries no accent, so that the script's dictionaries may not know
// it ("ΤΟΤΕ" for "τότε"), and the Latin ones may know its twins as they know any word in capitals ("TOTE" for
// "tote"); and a title or a heading may be set in capitals alone.
bool IsKnownAbbreviation(std::span<const Symbol> latin, bool beside_small_letters, const Alphabet& alphabet) {
  if (latin.size() < kFewestLettersOfATwinnedAbbreviation || !beside_small_letters || !alphabet.known_in_latin)
    return false;
  std::u16string small;
  for (const Symbol& symbol : latin) small += static_cast<char16_t>(tolower_uni(symbol.code));
  return alphabet.known_in_latin(TextOf(latin)) && !alphabet.known_in_latin(small);
}

// Whether the script's data read a word far surer than the Latin data read its columns. The capitals of a Latin
// abbreviation that have no twin in the script are no letters of its data, which reads them unsure; the capitals of
// an abbreviation of the script that have no twin in Latin are none of the Latin data's ("ΕΛΣΤΑΤ", which it read
// "EALTAT" unsure of every letter, where the Greek data was sure of each).
bool IsFarSurer(std::span<const Symbol> read, std::span<const Symbol> latin) {
  constexpr int kFarSurer = 30;  // in uncertainty, of the least sure symbol of each reading
  const auto least_sure = [](std::span<const Symbol> reading) {
    return std::ranges::max(reading | std::views::transform(&Symbol::uncertainty));
  };
  return !read.empty() && !latin.empty() && least_sure(latin) - least_sure(read) > kFarSurer;
}

}  // namespace

void WriteCapitalsAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                const std::function<std::vector<Symbol>()>& read_in_latin) {
  if (alphabet.twin_script_languages.empty() || alphabet.latin_languages.empty()) return;
  const std::vector<Word> words = WordsOf(symbols);
  std::vector<size_t> capitals;
  std::vector<bool> beside_small_letters;  // of each word of capitals, taken before any takes the Latin reading
  for (size_t index = 0; index < words.size(); ++index) {
    const Word& word = words[index];
    if (word.script != WordScript::kCyrillic && word.script != WordScript::kGreek) continue;
    const auto letters = LettersAlone(std::span(symbols).subspan(word.first, word.end - word.first));
    if (!letters || !AreCapitals(*letters) || (alphabet.known && alphabet.known(TextOf(*letters)))) continue;
    capitals.push_back(index);
    beside_small_letters.push_back(StandsBesideSmallLetters(symbols, words, index));
  }
  if (capitals.empty()) return;
  const std::vector<std::pair<int, int>> columns = ColumnsOfWords(symbols, words);
  const std::vector<Symbol> latin = read_in_latin();
  for (size_t capital = capitals.size(); capital-- > 0;) {
    const Word& word = words[capitals[capital]];
    const std::span<const Symbol> read = std::span(symbols).subspan(word.first, word.end - word.first);
    const std::span<const Symbol> own = ReadingWithin(latin, columns[capitals[capital]]);
    const std::vector<Word> own_words = WordsOf(own);
    const auto own_letters = LettersAlone(own);
    const LookAlikes& twins = word.script == WordScript::kCyrillic ? kCyrillicLookAlikes : kGreekLookAlikes;
    if (own_words.size() != 1 || own_words.front().script != WordScript::kLatin || !own_letters ||
        !AreCapitals(*own_letters) ||
        std::ranges::any_of(own, [&](const Symbol& symbol) { return !alphabet.Allows(symbol.code); })) {
      continue;
    }
    const size_t letters_read = LettersAlone(read)->size();
    if (own_letters->size() != letters_read &&
        (own_letters->size() < letters_read ||
         !IsKnownAbbreviation(*own_letters, beside_small_letters[capital], alphabet))) {
      continue;
    }
    const bool all_twins = std::ranges::all_of(
        *own_letters, [&](const Symbol& symbol) { return twins.latin.find(symbol.code) != twins.latin.npos; });
    if (all_twins && !IsKnownAbbreviation(*own_letters, beside_small_letters[capital], alphabet)) continue;
    if (IsFarSurer(read, own)) continue;
    ReplaceWord(symbols, word, own);
  }
}

namespace {

// The letters of the Roman numerals, and the capitals of Cyrillic that the Russian data reads for them, alone or for
// two or three of them: "Х" for X, "І" for I, "С" for C, "М" for M, "И" for IX or XI, "П" for II, "Ш" for III, "У"
// for V, "Т" or "Г" for I; the Ukrainian data reads the last I of a numeral as "Ї" ("ХІЇ" for XII).
constexpr std::u16string_view kRomanLetters = u"IVXLCDM";
constexpr std::u16string_view kCyrillicReadingsOfRomanLetters = u"ХІСМИПШУТГЇ";
// Those of them that stand for two or three strokes of a numeral.
constexpr std::u16string_view kCyrillicReadingsOfSeveralRomanLetters = u"ИПШ";

// Whether the letters make a Roman numeral in its usual form: thousands, hundreds, tens and units, each a letter
// repeated up to three times, or a letter of five, or a letter before one of five or ten times its value.
bool IsRomanNumeral(std::u16string_view letters) {
  if (letters.empty()) return false;
  constexpr std::u16string_view kDigits[3][10] = {
      {u"", u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX"},
      {u"", u"X", u"XX", u"XXX", u"XL", u"L", u"LX", u"LXX", u"LXXX", u"XC"},
      {u"", u"C", u"CC", u"CCC", u"CD", u"D", u"DC", u"DCC", u"DCCC", u"CM"}};
  size_t at = 0;
  while (at < letters.size() && at < 3 && letters[at] == u'M') ++at;
  for (int place = 2; place >= 0; --place) {
    size_t longest = 0;
    for (const std::u16string_view digit : kDigits[place]) {
      if (digit.size() > longest && letters.substr(at).starts_with(digit)) longest = digit.size();
    }
    at += longest;
  }
  return at == letters.size();
}

// The Russian data reads the stem of an I between the other letters of a numeral now and then as a bracket, a bar or
// an exclamation mark ("Х[Х" for "XIX").
constexpr std::u16string_view kStrokesReadForI = u"[]|!";

// The symbols of a word from its first letter to its last, where they are all Cyrillic readings of the letters of
// Roman numerals, or strokes read for an I between them.
std::optional<std::vector<Symbol>> NumeralReadInCyrillic(std::span<const Symbol> word) {
  const auto is_letter = [](const Symbol& symbol) { return isalpha_uni(symbol.code); };
  const auto first = std::ranges::find_if(word, is_letter);
  const auto past_last = std::find_if(word.rbegin(), word.rend(), is_letter).base();
  if (first >= past_last || !std::all_of(first, past_last, [](const Symbol& symbol) {
        return IsIn(kCyrillicReadingsOfRomanLetters, symbol.code) || IsIn(kStrokesReadForI, symbol.code);
      })) {
    return std::nullopt;
  }
  return std::vector<Symbol>(first, past_last);
}

// The Latin data reads the last I of a numeral now and then as a small l ("XIl" for XII): among capitals of the
// numerals, that is the capital.
std::vector<Symbol> CapitalsOfANumeral(std::span<const Symbol> reading) {
  std::vector<Symbol> capitals(reading.begin(), reading.end());
  const auto is_capital = [](const Symbol& symbol) { return IsIn(kRomanLetters, symbol.code); };
  const auto is_small_l = [](const Symbol& symbol) { return symbol.code == u'l'; };
  const auto letters = LettersAlone(capitals);
  if (!letters || !std::ranges::any_of(*letters, is_capital) ||
      !std::ranges::all_of(*letters, [&](const Symbol& symbol) { return is_capital(symbol) || is_small_l(symbol); })) {
    return capitals;
  }
  for (Symbol& symbol : capitals) {
    if (is_small_l(symbol)) symbol.code = u'I';
  }
  return capitals;
}

}  // namespace

void WriteRomanNumeralsAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                     const std::function<std::vector<Symbol>()>& read_in_latin) {
  if (!(alphabet.scripts & SCRIPT_CYRILLIC) ||
      !std::ranges::all_of(kRomanLetters, [&](char16_t letter) { return alphabet.Allows(letter); })) {
    return;
  }
  const std::vector<Word> words = WordsOf(symbols);
  struct Candidate {
    size_t word, read_letters;
    bool known;  // a word that the dictionaries know
  };
  std::vector<Candidate> candidates;
  for (size_t index = 0; index < words.size(); ++index) {
    const Word& word = words[index];
    if (word.script != WordScript::kCyrillic) continue;
    const auto letters = NumeralReadInCyrillic(std::span(symbols).subspan(word.first, word.end - word.first));
    if (!letters) continue;
    // A word that the dictionaries know, as the abbreviation "ХПІ" and the letter's name "ХИ" are, is a numeral only
    // where the Latin reading splits a letter of it into more of the numeral's strokes ("XIII", "XII"), and is about
    // as sure of them as the script's data of the word.
    const bool known = alphabet.known && alphabet.known(TextOf(*letters));
    if (known && !std::ranges::any_of(*letters, [](const Symbol& symbol) {
          return IsIn(kCyrillicReadingsOfSeveralRomanLetters, symbol.code);
        })) {
      continue;
    }
    // A lone capital before a full stop is the initial of a name ("А. П. Чехов").
    if (letters->size() == 1 && symbols[word.end - 1].code == u'.') continue;
    candidates.push_back({index, letters->size(), known});
  }
  if (candidates.empty()) return;
  const std::vector<std::pair<int, int>> columns = ColumnsOfWords(symbols, words);
  const std::vector<Symbol> latin = read_in_latin();
  for (size_t candidate = candidates.size(); candidate-- > 0;) {
    const auto [index, read_letters, known] = candidates[candidate];
    const Word& word = words[index];
    std::vector<Symbol> own = CapitalsOfANumeral(ReadingWithin(latin, columns[index]));
    const auto own_letters = LettersAlone(own);
    // A lone letter of the script ("С", "И") may be a word of its own; a numeral of one letter is left as read, and a
    // word that the dictionaries know whose letters the Latin reading does not split.
    if (WordsOf(own).size() != 1 || !own_letters || own_letters->size() < 2 || !IsRomanNumeral(TextOf(*own_letters)) ||
        read_letters > own_letters->size() || (known && read_letters == own_letters->size()) ||
        std::ranges::any_of(own, [&](const Symbol& symbol) { return !alphabet.Allows(symbol.code); })) {
      continue;
    }
    // A word that the dictionaries know stays where the script's data was far surer of it than the Latin data of the
    // numeral: that is the abbreviation itself, in a face whose letters the Latin data reads as strokes.
    if (known && IsFarSurer(std::span(symbols).subspan(word.first, word.end - word.first), own)) continue;
    ReplaceWord(symbols, word, own);
  }
}

namespace {

// The marks that part the figures of a number.
constexpr std::u16string_view kNumberMarks = u",.";

bool IsNumberRead(std::span<const Symbol> word) {
  return std::ranges::any_of(word, [](const Symbol& symbol) { return isdigit_uni(symbol.code); }) &&
         std::ranges::all_of(
             word, [](const Symbol& symbol) { return isdigit_uni(symbol.code) || IsIn(kNumberMarks, symbol.code); });
}

// The signs before a change given as a percentage. A table sets them before its changes ("+17%"), and the script's
// data, reading the percentage as figures, drops the sign or reads it as a letter or a mark ("17956", "ч1796",
// "«8,926").
constexpr std::u16string_view kSignsOfAChange = u"+-\u2212";

// The figures of a number as read: all its symbols, or all but the first where that alone is no figure or mark of a
// number, the sign of a change read as another symbol.
std::span<const Symbol> FiguresOf(std::span<const Symbol> read) {
  if (read.size() > 1 && !IsNumberRead(read.first(1)) && !IsIn(kNumberMarks, read.front().code)) {
    return read.subspan(1);
  }
  return read;
}

bool EndsInFiguresReadForAPercentSign(std::span<const Symbol> word) {
  constexpr size_t kFiguresForTheSign = 2;
  if (word.size() < kFewestSymbolsOfAPercentage) return false;
  const std::u16string ending = TextOf(word.last(kFiguresForTheSign));
  return std::ranges::count(kFiguresReadForAPercentSign, std::u16string_view(ending)) > 0;
}

// The marks that may close a percentage within its word: a full stop, a comma, a colon or a semicolon, the ano teleia
// and a closing bracket.
constexpr std::u16string_view kMarksAfterAPercentage = u".,:;\u00B7\u0387)";

// A word's symbols up to the marks that close it after its last figure or percent sign ("27%." is "27%" and ".").
std::span<const Symbol> WithoutClosingMarks(std::span<const Symbol> word) {
  size_t end = word.size();
  while (end > 0 && IsIn(kMarksAfterAPercentage, word[end - 1].code)) --end;
  return word.first(end);
}

}  // namespace

namespace {

// The brackets that may open a number within its word ("(+19%)").
constexpr std::u16string_view kMarksBeforeANumber = u"([";

// A word's symbols after the brackets that open it.
std::span<const Symbol> WithoutOpeningMarks(std::span<const Symbol> word) {
  size_t first = 0;
  while (first < word.size() && IsIn(kMarksBeforeANumber, word[first].code)) ++first;
  return word.subspan(first);
}

// Whether a reading is a number, with the sign of a change before it and a percent sign after it or without them.
bool IsNumberWithSigns(std::span<const Symbol> read) {
  if (!read.empty() && IsIn(kSignsOfAChange, read.front().code)) read = read.subspan(1);
  if (!read.empty() && read.back().code == u'%') read = read.first(read.size() - 1);
  return IsNumberRead(read);
}

// The closing marks that stay after the Latin reading of a number: the script's data knows its own, as the ano
// teleia that the Latin data reads as a colon. Where the Latin reading has no mark there, a stop or a comma that the
// script's data read last is the foot of a percent sign's lower ring or a speck.
std::span<const Symbol> MarksAfterTheLatinNumber(std::span<const Symbol> marks, bool latin_has_marks) {
  if (!latin_has_marks) {
    while (!marks.empty() && IsIn(kNumberMarks, marks.back().code)) marks = marks.first(marks.size() - 1);
  }
  return marks;
}

}  // namespace

void WriteDoubtfulFiguresAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                       const std::function<std::vector<Symbol>()>& read_in_latin) {
  if (alphabet.twin_script_languages.empty()) return;
  const auto doubted = [](const Symbol& symbol) { return symbol.uncertainty >= kLeastDoubtOfFiguresReadAgain; };
  const std::vector<Word> words = WordsOf(symbols);
  std::vector<size_t> numbers;
  for (size_t index = 0; index < words.size(); ++index) {
    const Word& word = words[index];
    const std::span<const Symbol> read =
        WithoutOpeningMarks(WithoutClosingMarks(std::span(symbols).subspan(word.first, word.end - word.first)));
    if (IsNumberRead(FiguresOf(read)) && std::ranges::any_of(read, doubted)) numbers.push_back(index);
  }
  if (numbers.empty()) return;
  const std::vector<std::pair<int, int>> columns = ColumnsOfWords(symbols, words);
  const std::vector<Symbol> latin = read_in_latin();
  for (size_t number = numbers.size(); number-- > 0;) {
    const Word& word = words[numbers[number]];
    const std::span<const Symbol> whole = std::span(symbols).subspan(word.first, word.end - word.first);
    const std::span<const Symbol> closed = WithoutClosingMarks(whole);
    const std::span<const Symbol> read = WithoutOpeningMarks(closed);
    const std::span<const Symbol> within = ReadingWithin(latin, columns[numbers[number]]);
    if (WordsOf(within).size() != 1 || std::ranges::any_of(within, doubted)) continue;
    const std::span<const Symbol> latin_closed = WithoutClosingMarks(within);
    const std::span<const Symbol> own = WithoutOpeningMarks(latin_closed);
    const std::span<const Symbol> opening = closed.first(closed.size() - read.size());
    if (!IsNumberWithSigns(own) || TextOf(opening) != TextOf(latin_closed.first(latin_closed.size() - own.size())) ||
        TextOf(own) == TextOf(read)) {
      continue;
    }
    std::vector<Symbol> written(opening.begin(), opening.end());
    written.insert(written.end(), own.begin(), own.end());
    const std::span<const Symbol> marks =
        MarksAfterTheLatinNumber(whole.subspan(closed.size()), latin_closed.size() < within.size());
    written.insert(written.end(), marks.begin(), marks.end());
    ReplaceWord(symbols, word, written);
  }
}

namespace {

// Rewrites the words of a line that `picked` takes (given the line's words, a word's place among them and its symbols
// without the marks that close it) from the reading of the line in another script's data, which `read_other` makes
// once and only when a word was picked. `rewrite` gets each picked word, the last first so that rewriting one leaves
// the places of those before it as they stand, with its symbols, those without its closing marks, and the symbols of
// the other reading within its columns.
template <typename Picked, typename Rewrite>
void RewritePickedWords(std::vector<Symbol>& symbols, const std::function<std::vector<Symbol>()>& read_other,
                        Picked picked, Rewrite rewrite) {
  const std::vector<Word> words = WordsOf(symbols);
  std::vector<size_t> numbers;
  for (size_t index = 0; index < words.size(); ++index) {
    const Word& word = words[index];
    if (picked(words, index, WithoutClosingMarks(std::span(symbols).subspan(word.first, word.end - word.first)))) {
      numbers.push_back(index);
    }
  }
  if (numbers.empty()) return;
  const std::vector<std::pair<int, int>> columns = ColumnsOfWords(symbols, words);
  const std::vector<Symbol> other = read_other();
  for (size_t number = numbers.size(); number-- > 0;) {
    const Word& word = words[numbers[number]];
    const std::span<const Symbol> whole = std::span(symbols).subspan(word.first, word.end - word.first);
    rewrite(word, whole, WithoutClosingMarks(whole), ReadingWithin(other, columns[numbers[number]]));
  }
}

// A percentage as another script's data read it (`own`, without the marks that close `within`), followed by the marks
// that closed the word as read (`whole` past `read`). Where the other reading has no mark there, the marks of a
// number that were read last are the foot of the sign's lower ring, and are dropped.
std::vector<Symbol> PercentageWithItsMarks(std::span<const Symbol> own, std::span<const Symbol> within,
                                           std::span<const Symbol> whole, std::span<const Symbol> read) {
  std::span<const Symbol> marks = whole.subspan(read.size());
  if (own.size() == within.size()) {
    while (!marks.empty() && IsIn(kNumberMarks, marks.back().code)) marks = marks.first(marks.size() - 1);
  }
  std::vector<Symbol> percentage(own.begin(), own.end());
  percentage.insert(percentage.end(), marks.begin(), marks.end());
  return percentage;
}

}  // namespace

void WritePercentSignsAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                    const std::function<std::vector<Symbol>()>& read_in_latin) {
  if (alphabet.twin_script_languages.empty() || !alphabet.Allows(u'%')) return;
  const auto picked = [](const std::vector<Word>&, size_t, std::span<const Symbol> read) {
    const bool doubtful =
        std::ranges::any_of(
            read, [](const Symbol& symbol) { return symbol.uncertainty >= kLeastDoubtOfAPercentageReadAsFigures; }) ||
        EndsInFiguresReadForAPercentSign(read);
    return read.size() >= kFewestSymbolsOfAPercentage && doubtful && IsNumberRead(FiguresOf(read));
  };
  RewritePickedWords(symbols, read_in_latin, picked,
                     [&](const Word& word, std::span<const Symbol> whole, std::span<const Symbol> read,
                         std::span<const Symbol> within) {
                       if (WordsOf(within).size() != 1) return;
                       const std::span<const Symbol> own = WithoutClosingMarks(within);
                       // The Latin reading is the number's figures as read, and the sign after them, with the plus or
                       // the minus of a change before them where the script's data dropped it or read it as some other
                       // symbol.
                       const std::span<const Symbol> read_figures = FiguresOf(read);
                       const size_t sign = !own.empty() && IsIn(kSignsOfAChange, own.front().code) ? 1 : 0;
                       if ((read_figures.size() < read.size() && !sign) || own.size() < sign + 2 ||
                           own.back().code != u'%' || own.size() - sign > read_figures.size()) {
                         return;
                       }
                       const std::span<const Symbol> figures = own.subspan(sign, own.size() - sign - 1);
                       const auto begins_with_figures = [&](std::span<const Symbol> read_as) {
                         return read_as.size() >= figures.size() &&
                                TextOf(figures) == TextOf(read_as.first(figures.size()));
                       };
                       // The sign of a change may be read as a figure before them ("31,290" for "+1,2%").
                       if (!IsNumberRead(figures) ||
                           !(begins_with_figures(read_figures) ||
                             (sign && read_figures.size() > 1 && begins_with_figures(read_figures.subspan(1))))) {
                         return;
                       }
                       // The marks after the number stay as the script's data read them, which knows its own, as the
                       // ano teleia that it may read as a colon.
                       ReplaceWord(symbols, word, PercentageWithItsMarks(own, within, whole, read));
                     });
}

namespace {

// Whether figures read before a percent sign make a share of no more than a whole: a number read with figures more
// than that ("2024", "2016") is a year or an amount, and is not read again.
bool IsUsualPercentage(std::u16string_view figures) {
  constexpr int kWhole = 100;
  int whole = 0;
  for (const char16_t figure : figures.substr(0, std::min(figures.find_first_of(u",."), figures.size()))) {
    if (!isdigit_uni(figure)) return false;
    whole = whole * 10 + (figure - u'0');
    if (whole > kWhole) return false;
  }
  return true;
}

// Whether a number was read as `figures` and the figures that the Latin data other than English reads for a percent
// sign after them; with no `figures`, whether it ends in such figures after one of its own at the least.
bool EndsInFiguresForTheSign(std::span<const Symbol> read, std::optional<std::u16string_view> figures = std::nullopt) {
  const std::u16string text = TextOf(read);
  return std::ranges::any_of(kLatinFiguresReadForAPercentSign, [&](std::u16string_view ending) {
    if (text.size() <= ending.size() || !text.ends_with(ending)) return false;
    const std::u16string_view before = std::u16string_view(text).substr(0, text.size() - ending.size());
    return figures ? before == *figures : isdigit_uni(before.back()) && IsUsualPercentage(before);
  });
}

// Whether a number begins with the figures that the Turkish data reads for a percent sign before it, with a share of
// no more than a whole after them; with `figures`, whether those that follow them are `figures`.
bool BeginsWithFiguresForTheSign(std::span<const Symbol> read,
                                 std::optional<std::u16string_view> figures = std::nullopt) {
  const std::u16string text = TextOf(read);
  return std::ranges::any_of(kLatinFiguresReadForASignBefore, [&](std::u16string_view start) {
    if (text.size() <= start.size() || !text.starts_with(start)) return false;
    const std::u16string_view after = std::u16string_view(text).substr(start.size());
    return figures ? after == *figures : isdigit_uni(after.front()) && IsUsualPercentage(after);
  });
}

// A percent sign set apart from its number and read as the two figures of its rings ("11,3 96," for "11,3 %,").
bool IsSignReadAsFigures(std::span<const Symbol> read) {
  const std::u16string text = TextOf(read);
  return text.size() == 2 && std::ranges::count(kLatinFiguresReadForAPercentSign, std::u16string_view(text)) > 0;
}

}  // namespace

void WritePercentSignsAsReadInEnglish(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                      const std::function<std::vector<Symbol>()>& read_in_english) {
  if (alphabet.scripts != SCRIPT_LATIN || ReadsIn(alphabet.languages, kDataOfPercentSigns) || !alphabet.Allows(u'%')) {
    return;
  }
  const bool signs_before = ReadsIn(alphabet.languages, kLanguageOfSignsBeforeNumbers);
  const auto picked = [&](const std::vector<Word>& words, size_t index, std::span<const Symbol> read) {
    return (read.size() >= kFewestSymbolsOfAPercentage && IsNumberRead(read) && EndsInFiguresForTheSign(read)) ||
           (signs_before && IsNumberRead(read) && BeginsWithFiguresForTheSign(read)) ||
           (index > 0 && IsSignReadAsFigures(read) &&
            IsNumberRead(WithoutClosingMarks(
                std::span(symbols).subspan(words[index - 1].first, words[index - 1].end - words[index - 1].first))));
  };
  RewritePickedWords(
      symbols, read_in_english, picked,
      [&](const Word& word, std::span<const Symbol> whole, std::span<const Symbol> read,
          std::span<const Symbol> within) {
        const std::span<const Symbol> own = WithoutClosingMarks(within);
        if (IsSignReadAsFigures(read)) {
          if (own.size() != 1 || own.front().code != u'%') return;
          std::vector<Symbol> sign(own.begin(), own.end());
          sign.insert(sign.end(), whole.begin() + static_cast<std::ptrdiff_t>(read.size()), whole.end());
          ReplaceWord(symbols, word, sign);
          return;
        }
        // The English reading is the sign and the figures after those read for it.
        if (signs_before && own.size() >= 2 && own.front().code == u'%') {
          const std::span<const Symbol> figures = own.subspan(1);
          if (IsNumberRead(figures) && WordsOf(figures).size() == 1 &&
              BeginsWithFiguresForTheSign(read, TextOf(figures))) {
            ReplaceWord(symbols, word, PercentageWithItsMarks(own, within, whole, read));
          }
          return;
        }
        // The English reading is the figures before those read for the sign, and the sign, set apart from them or not.
        if (own.size() < 2 || own.back().code != u'%' || WordsOf(own).size() > 2) return;
        const std::span<const Symbol> figures = own.first(own.size() - 1);
        if (!IsNumberRead(figures) || WordsOf(figures).size() != 1 || !EndsInFiguresForTheSign(read, TextOf(figures))) {
          return;
        }
        const bool sign_apart = own.back().starts_word;
        ReplaceWord(symbols, word, PercentageWithItsMarks(own, within, whole, read));
        symbols[word.first + own.size() - 1].starts_word = sign_apart;
      });
}

namespace {

// Thai parts the thousands of a number with commas and its fraction with a stop, as English does; its data reads some
// of the commas as stops ("142.000" for "142,000"), where the English data reads them as they stand.
constexpr std::string_view kLanguageOfCommaGroups = "tha";
constexpr size_t kFiguresOfAGroup = 3;

// Whether a number read has a stop before a group of three figures that closes it or that a stop or comma closes.
bool HasAStopBeforeAGroup(std::span<const Symbol> read) {
  if (!IsNumberRead(read) || !isdigit_uni(read.front().code)) return false;
  for (size_t at = 0; at < read.size(); ++at) {
    if (read[at].code != u'.') continue;
    size_t end = at + 1;
    while (end < read.size() && isdigit_uni(read[end].code)) ++end;
    if (end - at - 1 == kFiguresOfAGroup && (end == read.size() || IsIn(kNumberMarks, read[end].code))) return true;
  }
  return false;
}

}  // namespace

void WriteGroupCommasAsReadInEnglish(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                     const std::function<std::vector<Symbol>()>& read_in_english) {
  if (!ReadsIn(alphabet.languages, kLanguageOfCommaGroups) || ReadsIn(alphabet.languages, kDataOfPercentSigns)) return;
  RewritePickedWords(
      symbols, read_in_english,
      [](const std::vector<Word>&, size_t, std::span<const Symbol> read) { return HasAStopBeforeAGroup(read); },
      [&](const Word& word, std::span<const Symbol>, std::span<const Symbol> read, std::span<const Symbol> within) {
        const std::span<const Symbol> own = WithoutClosingMarks(within);
        if (own.size() != read.size() || WordsOf(own).size() != 1) return;
        // Only the marks may differ, and only stops read for the English reading's commas.
        for (size_t at = 0; at < read.size(); ++at) {
          if (own[at].code != read[at].code && (read[at].code != u'.' || own[at].code != u',')) return;
        }
        for (size_t at = 0; at < read.size(); ++at) symbols[word.first + at].code = own[at].code;
      });
}

void WriteAtSignsAsReadInEnglish(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                 const std::function<std::vector<Symbol>()>& read_in_english) {
  constexpr size_t kMostSymbolsReadForTheSign = 2, kFewestLettersOfALocalPart = 2;
  if (alphabet.scripts != SCRIPT_LATIN || ReadsIn(alphabet.languages, kDataOfAtSigns) || !alphabet.Allows(u'@')) return;
  if (std::ranges::any_of(symbols, [](const Symbol& symbol) { return symbol.code == u'@'; })) return;
  // A domain: a stop between letters.
  const bool has_domain =
      std::ranges::any_of(std::views::iota(size_t{1}, symbols.size() > 1 ? symbols.size() - 1 : 1), [&](size_t at) {
        return symbols[at].code == u'.' && isalpha_uni(symbols[at - 1].code) && isalpha_uni(symbols[at + 1].code) &&
               !symbols[at + 1].starts_word;
      });
  if (!has_domain) return;
  const std::vector<Symbol> english = read_in_english();
  const std::vector<Word> english_words = WordsOf(english);
  for (size_t index = english_words.size(); index-- > 0;) {
    const Word& word = english_words[index];
    std::span<const Symbol> address =
        WithoutClosingMarks(std::span(english).subspan(word.first, word.end - word.first));
    if (!LooksLikeAddress(address)) continue;
    // A space read before the sign parts the address from its local part.
    if (address.front().code == u'@' && index > 0) {
      const Word& before = english_words[index - 1];
      address = std::span(english).subspan(before.first, word.first - before.first + address.size());
    }
    const auto sign = std::ranges::find_if(address, [](const Symbol& symbol) { return symbol.code == u'@'; });
    const size_t local = static_cast<size_t>(sign - address.begin());
    const std::u16string domain = TextOf(std::span(sign + 1, address.end()));
    if (local == 0) continue;
    // The symbols of the line in the address's columns, without the marks that close them.
    const int left = MiddleOf(address.front()) -
                     (MiddleOf(address.back()) - MiddleOf(address.front())) / static_cast<int>(2 * address.size());
    const int right = MiddleOf(address.back()) +
                      (MiddleOf(address.back()) - MiddleOf(address.front())) / static_cast<int>(2 * address.size());
    size_t first = 0;
    while (first < symbols.size() && MiddleOf(symbols[first]) < left) ++first;
    size_t end = first;
    while (end < symbols.size() && MiddleOf(symbols[end]) <= right) ++end;
    while (end > first && IsIn(kMarksAfterAPercentage, symbols[end - 1].code)) --end;
    if (first == end || !symbols[first].starts_word ||
        (end < symbols.size() && !symbols[end].starts_word && !IsIn(kMarksAfterAPercentage, symbols[end].code))) {
      continue;
    }
    const std::span<const Symbol> own(symbols.begin() + static_cast<std::ptrdiff_t>(first),
                                      symbols.begin() + static_cast<std::ptrdiff_t>(end));
    // The line's own reading keeps its letters, which the English data may not know ("ber" for "bær"): only the
    // symbols between the local part and the domain, as many as the sign may be read as, give way to the sign.
    if (local < kFewestLettersOfALocalPart || own.size() < local + domain.size() ||
        own.size() > local + domain.size() + kMostSymbolsReadForTheSign || !TextOf(own).ends_with(domain) ||
        !std::ranges::all_of(own.first(local), [](const Symbol& symbol) {
          return isalpha_uni(symbol.code) || isdigit_uni(symbol.code);
        })) {
      continue;
    }
    // The two readings of the local part differ in one letter at the most.
    size_t differing = 0;
    for (size_t at = 0; at < local; ++at) differing += own[at].code != address[at].code;
    if (differing > 1) continue;
    std::vector<Symbol> written(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(local));
    written.push_back(*sign);
    written.insert(written.end(), own.end() - static_cast<std::ptrdiff_t>(domain.size()), own.end());
    const bool starts_word = own.front().starts_word;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(first),
                  symbols.begin() + static_cast<std::ptrdiff_t>(end));
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(first), written.begin(), written.end());
    for (size_t i = 0; i < written.size(); ++i) symbols[first + i].starts_word = i == 0 && starts_word;
    return;
  }
}

namespace {

// The capitals and strokes that the Greek data reads for a one before the ending of an ordinal, and those endings.
constexpr std::u16string_view kGreekReadingsOfOne = u"\u03A4\u038A\u0399\u0393[|";
constexpr std::u16string_view kOrdinalEndings[] = {u"η", u"ης", u"ο", u"ος", u"ου", u"α", u"ων", u"ες", u"οι"};

bool IsOrdinalEnding(std::span<const Symbol> letters) {
  return !letters.empty() && std::ranges::count(kOrdinalEndings, TextOf(letters)) > 0;
}

}  // namespace

void WriteOrdinalOnesAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                   const std::function<std::vector<Symbol>()>& read_in_latin) {
  if (!(alphabet.scripts & SCRIPT_GREEK) || !alphabet.Allows(u'1')) return;
  const std::vector<Word> words = WordsOf(symbols);
  const auto symbols_of = [&](const Word& word) {
    return std::span(symbols).subspan(word.first, word.end - word.first);
  };
  struct Ordinal {
    size_t word;
    bool ending_apart;  // read as a word of its own
  };
  std::vector<Ordinal> ordinals;
  for (size_t index = 0; index < words.size(); ++index) {
    const std::span<const Symbol> read = symbols_of(words[index]);
    if (!IsIn(kGreekReadingsOfOne, read.front().code)) continue;
    // A word of the script, as the articles "Το" and "Τα" are, is read as it stands.
    if (IsOrdinalEnding(read.subspan(1)) && !(alphabet.known && alphabet.known(TextOf(read)))) {
      ordinals.push_back({index, false});
    } else if (read.size() == 1 && index + 1 < words.size() && IsOrdinalEnding(symbols_of(words[index + 1]))) {
      ordinals.push_back({index, true});
    }
  }
  if (ordinals.empty()) return;
  const std::vector<Symbol> latin = read_in_latin();
  for (const auto [index, ending_apart] : ordinals) {
    Symbol& one = symbols[words[index].first];
    const auto [left, right] = ColumnsOf(one);
    const bool read_as_one = std::ranges::any_of(latin, [&](const Symbol& symbol) {
      return symbol.code == u'1' && MiddleOf(symbol) >= left && MiddleOf(symbol) < right;
    });
    if (!read_as_one) continue;
    one.alternatives.insert(one.alternatives.begin(), one.code);
    std::erase(one.alternatives, u'1');
    one.code = u'1';
    if (ending_apart) symbols[words[index + 1].first].starts_word = false;
  }
}

namespace {

// The recogniser's data that has no question mark, and what it reads for one after a word: a figure or a letter of its
// shape, or, unsure of it, a mark of the line's punctuation (a full stop, a quotation mark, a guillemet). The data
// reads the text's own marks sure of them.
constexpr std::string_view kDataWithoutQuestionMarks[] = {"srp"};
constexpr std::u16string_view kReadingsOfAQuestionMark = u"27\u0433";
constexpr std::u16string_view kMarksReadUnsureForAQuestionMark = u".\"\u201C\u201D\u00BB";
constexpr int kLeastDoubtOfAMarkReadForAQuestionMark = 40;

bool IsReadForAQuestionMark(const Symbol& symbol) {
  return IsIn(kReadingsOfAQuestionMark, symbol.code) || (IsIn(kMarksReadUnsureForAQuestionMark, symbol.code) &&
                                                         symbol.uncertainty >= kLeastDoubtOfAMarkReadForAQuestionMark);
}

// The gap after a word, between the middles of its last symbol and of the next word's first, in which the recogniser
// left out a question mark is wider than the line's usual gap between words by about the mark's width; this share of
// the line's pitch between letters is the least taken for it. Past the line's last word, where the ink ends about half
// a letter after the last symbol's middle, the gap to the end of the ink must be wider than this many pitches.
constexpr double kLeastWideningForAMark = 0.5;
constexpr double kLeastReachOfAMarkAtTheEnd = 1.0;
// Gaps between words, and steps between letters, that the line must give to be measured.
constexpr size_t kFewestGapsMeasured = 2;

struct Spacing {
  int letter_pitch = 0, word_gap = 0;
};

// The line's usual steps between the middles of neighbouring letters of a word and between words.
std::optional<Spacing> SpacingOf(std::span<const Symbol> symbols, std::span<const Word> words) {
  std::vector<int> steps, gaps;
  for (size_t index = 0; index < words.size(); ++index) {
    const Word& word = words[index];
    for (size_t at = word.first + 1; at < word.end; ++at)
      steps.push_back(MiddleOf(symbols[at]) - MiddleOf(symbols[at - 1]));
    if (index + 1 < words.size())
      gaps.push_back(MiddleOf(symbols[words[index + 1].first]) - MiddleOf(symbols[word.end - 1]));
  }
  if (steps.size() < kFewestGapsMeasured || gaps.size() < kFewestGapsMeasured) return std::nullopt;
  const Spacing spacing{Median(steps), Median(gaps)};
  if (spacing.letter_pitch <= 0) return std::nullopt;
  return spacing;
}

}  // namespace

void WriteQuestionMarksAsReadInLatin(std::vector<Symbol>& symbols, const Alphabet& alphabet, int ink_right,
                                     const std::function<std::vector<Symbol>()>& read_in_latin) {
  const bool lacks_the_mark = std::ranges::any_of(
      kDataWithoutQuestionMarks, [&](std::string_view data) { return ReadsIn(alphabet.twin_script_languages, data); });
  if (!lacks_the_mark || !alphabet.Allows(u'?')) return;
  const std::vector<Word> words = WordsOf(symbols);
  const std::optional<Spacing> spacing = SpacingOf(symbols, words);
  std::vector<size_t> questions;  // the words whose last symbol was read for a question mark
  std::vector<size_t> left_out;   // the words of letters after which the gap may hold a mark left out
  for (size_t index = 0; index < words.size(); ++index) {
    const Word& word = words[index];
    if (word.end - word.first < 2) continue;
    const char16_t last = symbols[word.end - 1].code, before = symbols[word.end - 2].code;
    if (IsReadForAQuestionMark(symbols[word.end - 1]) && ScriptOfLetter(before) == WordScript::kCyrillic &&
        isalpha_uni(before)) {
      questions.push_back(index);
      continue;
    }
    if (!spacing || !isalpha_uni(last) || ScriptOfLetter(last) != WordScript::kCyrillic) continue;
    const int end = MiddleOf(symbols[word.end - 1]);
    const bool wide = index + 1 < words.size() ? MiddleOf(symbols[words[index + 1].first]) - end - spacing->word_gap >
                                                     kLeastWideningForAMark * spacing->letter_pitch
                                               : ink_right - end > kLeastReachOfAMarkAtTheEnd * spacing->letter_pitch;
    if (wide) left_out.push_back(index);
  }
  if (questions.empty() && left_out.empty()) return;
  const std::vector<std::pair<int, int>> columns = ColumnsOfWords(symbols, words);
  const std::vector<Symbol> latin = read_in_latin();
  for (const size_t index : questions) {
    // The Latin data reads the word's letters as it may, and the mark that ends them as it is; the columns may take in
    // the first letters of the next word. The recogniser may give the mark late, past the word's columns, at the place
    // where the script's data gave the symbol read for it.
    Symbol& mark = symbols[words[index].end - 1];
    const std::span<const Symbol> within = ReadingWithin(latin, columns[index]);
    const auto question = std::ranges::find(within | std::views::reverse, u'?', &Symbol::code);
    const bool ends_the_word = question != (within | std::views::reverse).end() &&
                               (question.base() == within.end() || question.base()->starts_word);
    const auto [left, right] = ColumnsOf(mark);
    const bool at_the_mark = std::ranges::any_of(latin, [&](const Symbol& symbol) {
      return symbol.code == u'?' && MiddleOf(symbol) >= left && MiddleOf(symbol) < right;
    });
    if (!ends_the_word && !at_the_mark) continue;
    mark.alternatives.insert(mark.alternatives.begin(), mark.code);
    std::erase(mark.alternatives, u'?');
    mark.code = u'?';
  }
  // The recogniser may also leave the mark out, most often after a word that the dictionaries know: a question mark of
  // the Latin reading in the gap after the word's last letter, short of the next word's first, is its mark.
  for (size_t candidate = left_out.size(); candidate-- > 0;) {
    const Word& word = words[left_out[candidate]];
    const int from = MiddleOf(symbols[word.end - 1]);
    const int to = word.end < symbols.size() ? MiddleOf(symbols[word.end]) : INT_MAX;
    const auto mark = std::ranges::find_if(latin, [&](const Symbol& symbol) {
      return symbol.code == u'?' && MiddleOf(symbol) > from && MiddleOf(symbol) < to;
    });
    if (mark == latin.end()) continue;
    const Symbol question{
        .code = u'?', .uncertainty = mark->uncertainty, .rough_centre = mark->rough_centre, .box = mark->box};
    symbols.insert(symbols.begin() + static_cast<ptrdiff_t>(word.end), question);
  }
}

void ReadMarksOfSyllables(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                          const std::function<std::vector<Symbol>()>& read_alone) {
  if (alphabet.languages == kLanguageOfMarkedSyllables || !ReadsIn(alphabet.languages, kLanguageOfMarkedSyllables))
    return;
  const std::vector<Word> words = WordsOf(symbols);
  const auto of_english_letters = [&](const Word& word) {
    return IsWordOfEnglishLetters(std::span(symbols).subspan(word.first, word.end - word.first));
  };
  if (std::ranges::none_of(words, of_english_letters)) return;
  const std::vector<std::pair<int, int>> columns = ColumnsOfWords(symbols, words);
  const std::vector<Symbol> alone = read_alone();
  for (size_t index = words.size(); index-- > 0;) {
    const Word& word = words[index];
    if (!of_english_letters(word)) continue;
    const std::span<const Symbol> read = std::span(symbols).subspan(word.first, word.end - word.first);
    const std::span<const Symbol> marked = ReadingWithin(alone, columns[index]);
    // Only the marks may differ: the letters are those read beside the other languages.
    if (!IsReadingWithItsMarks(TextOf(marked), TextOf(read)) ||
        std::ranges::any_of(marked, [&](const Symbol& symbol) { return !alphabet.Allows(symbol.code); })) {
      continue;
    }
    ReplaceWord(symbols, word, marked);
  }
}

namespace {

// A word of one Latin letter stays. One of two may be a unit or an abbreviation among the words of the other script
// ("km", "Dr"), or one of the script's own short words that the English data spells in Latin ("Ot" for "Οι", "Fa" for
// "θα", "Me" for "Με"): it gives way only to a word that the script's dictionaries know.
constexpr size_t kFewestLettersOfAGuessReadAgain = 2;
constexpr size_t kFewestLettersOfAGuessOfNoKnownWord = 3;
// A Latin word of the text, such as a product's name, reads with a confidence of about 98; the Latin spelling of a
// word of the other script with far less.
constexpr double kSurestLatinGuess = 80;
// The short words of Greek, its articles and prepositions, the English data takes for English words or Latin words of
// as many letters with more confidence than a longer word ("and" for "από" at 81 to 85, "tig" for "τις" at 87, "Kal"
// for "και" at 91), though mostly with less than a Latin word of the text. Such a guess takes the script's reading
// only where that holds as many letters, and where it is surer than a longer guess, only where the script's
// dictionaries know that reading: the English data reads a Latin word of the text so short, "xls" or "pdf", at 80 to
// 95 as well, and the script's data makes "χις" of it.
constexpr size_t kLettersOfAShortGuess = 3;
constexpr double kSurestShortLatinGuess = 95;
// The script's reading of a longer guess holds at least half as many letters: a speck read as one letter does not
// stand for a word.
constexpr double kLettersReadAlonePerGuessLetter = 0.5;

size_t LetterCountOf(std::span<const Symbol> word) {
  return static_cast<size_t>(
      std::ranges::count_if(word, [](const Symbol& symbol) { return isalpha_uni(symbol.code); }));
}

bool IsShortGuess(std::span<const Symbol> word) { return LetterCountOf(word) <= kLettersOfAShortGuess; }

// A word of Latin letters read with little confidence: what may be the Latin spelling of a word of the other script.
bool IsDoubtfulLatin(std::span<const Symbol> symbols, const Word& word) {
  const std::span<const Symbol> letters = symbols.subspan(word.first, word.end - word.first);
  return word.script == WordScript::kLatin &&
         MeanConfidence(letters) < (IsShortGuess(letters) ? kSurestShortLatinGuess : kSurestLatinGuess);
}

// Whether the script's reading `own` of a guess `read` stands for the word: it holds enough letters, and a guess of two
// letters, or a short guess surer than a longer one could be, gives way only to a word that the script's dictionary
// knows.
bool StandsForTheGuess(std::span<const Symbol> read, std::span<const Symbol> own, const Alphabet& alphabet) {
  const auto letters = static_cast<double>(LetterCountOf(read));
  const double least = IsShortGuess(read) ? letters : kLettersReadAlonePerGuessLetter * letters;
  if (static_cast<double>(LetterCountOf(own)) < least) return false;
  const bool known = alphabet.known && alphabet.known(TextOf(own));
  if (LetterCountOf(read) < kFewestLettersOfAGuessOfNoKnownWord) return known;
  if (!IsShortGuess(read) || MeanConfidence(read) < kSurestLatinGuess) return true;
  return known;
}

bool IsUnknownLatin(std::span<const Symbol> symbols, const Word& word, const Alphabet& alphabet);

// The most letters of a short Latin word with small letters, which the English data reads surely for a short word of
// the other script, as a word that the Latin dictionaries know too ("kat" for "και" beside "tou" for "του").
constexpr size_t kMostLettersOfAShortLatinWord = 3;

bool IsShortLatinWord(std::span<const Symbol> symbols, const Word& word) {
  if (word.script != WordScript::kLatin) return false;
  const auto letters = LettersAlone(symbols.subspan(word.first, word.end - word.first));
  return letters && letters->size() >= kFewestLettersOfAGuessReadAgain &&
         letters->size() <= kMostLettersOfAShortLatinWord &&
         std::ranges::any_of(*letters, [](const Symbol& symbol) { return islower_uni(symbol.code); });
}

// Such a word with a letter that has no twin in the script around it: one of twins alone ("To" for "Το") is the twins'
// rule's to write.
bool IsShortLatinGuess(std::span<const Symbol> symbols, const Word& word, WordScript around) {
  if ((around != WordScript::kCyrillic && around != WordScript::kGreek) || !IsShortLatinWord(symbols, word))
    return false;
  const LookAlikes& twins = around == WordScript::kCyrillic ? kCyrillicLookAlikes : kGreekLookAlikes;
  const auto letters = LettersAlone(symbols.subspan(word.first, word.end - word.first));
  return std::ranges::any_of(*letters,
                             [&](const Symbol& symbol) { return twins.latin.find(symbol.code) == twins.latin.npos; });
}

// The script of the nearest lettered words on each side of a word that are not doubtful Latin themselves: a noisy
// line may hold two such guesses side by side. Latin capitals alone are passed over as well: an abbreviation or a name
// in capitals stands in the text of any script ("με τη NASA την" read "pe th NASA thv"), and tells nothing of it; and
// so are short Latin words, which may be guesses as sure as they are short.
WordScript ScriptAroundGuess(std::span<const Symbol> symbols, std::span<const Word> words, size_t index,
                             const Alphabet& alphabet) {
  const auto nearest = [&](int step) -> const Word* {
    for (auto i = static_cast<std::ptrdiff_t>(index) + step; i >= 0 && i < std::ssize(words); i += step) {
      if (words[i].script != WordScript::kNoLetters && !IsDoubtfulLatin(symbols, words[i]) &&
          !IsLatinCapitalsAlone(symbols, words[i]) && !IsUnknownLatin(symbols, words[i], alphabet) &&
          !IsShortLatinWord(symbols, words[i]))
        return &words[i];
    }
    return nullptr;
  };
  return ScriptAround(nearest(-1), nearest(+1));
}

// A word of Latin letters, small ones among them, that the Latin dictionaries know neither as read nor in small
// letters: the English data spells some words of the other script surely in Latin letters ("Kevtpo" for "κέντρο",
// "tpevo" for "τρένο" in Vollkorn), as it spells no word of the text.
bool IsUnknownLatin(std::span<const Symbol> symbols, const Word& word, const Alphabet& alphabet) {
  if (word.script != WordScript::kLatin || !alphabet.known_in_latin) return false;
  const auto letters = LettersAlone(symbols.subspan(word.first, word.end - word.first));
  if (!letters || letters->size() < kFewestLettersOfAGuessOfNoKnownWord ||
      std::ranges::none_of(*letters, [](const Symbol& symbol) { return islower_uni(symbol.code); }))
    return false;
  std::u16string small;
  for (const Symbol& symbol : *letters) small += static_cast<char16_t>(tolower_uni(symbol.code));
  return !alphabet.known_in_latin(TextOf(*letters)) && !alphabet.known_in_latin(small);
}

// A Latin guess among words of the other script: letters of Latin alone, small ones among them, at least a few, with
// no figure and no sign between them, read with little confidence, and lettered words of that script on both sides, or
// on the one side where the line ends on the other. The English data reads some of the script's words of two letters
// as surely as a Latin word of the text ("ws" for "ως" at 100, "Ot" for "Οι" at 97): a word of two letters, which gives
// way only to a word that the script's dictionaries know, is read again however sure of it the recogniser is, where a
// letter of it has no twin in the script. One of twins alone ("To" for "Το") is the twins' rule's to write.
bool IsLatinGuessAmongTwins(std::span<const Symbol> symbols, std::span<const Word> words, size_t index,
                            const Alphabet& alphabet) {
  const Word& word = words[index];
  const std::span<const Symbol> letters = symbols.subspan(word.first, word.end - word.first);
  const bool sure_short =
      LetterCountOf(letters) < kFewestLettersOfAGuessOfNoKnownWord && !IsDoubtfulLatin(symbols, word);
  if (word.script != WordScript::kLatin || (!sure_short && !IsDoubtfulLatin(symbols, word)) ||
      LetterCountOf(letters) < kFewestLettersOfAGuessReadAgain)
    return false;
  // Letters alone between the marks at its ends: an address or a name with figures or signs inside is Latin.
  const auto is_letter = [](const Symbol& symbol) { return isalpha_uni(symbol.code); };
  const auto first_letter = std::ranges::find_if(letters, is_letter);
  const auto past_last_letter = std::find_if(letters.rbegin(), letters.rend(), is_letter).base();
  if (!std::all_of(first_letter, past_last_letter, is_letter)) return false;
  if (std::ranges::any_of(letters, [](const Symbol& symbol) { return isdigit_uni(symbol.code); })) return false;
  if (std::ranges::none_of(letters, [](const Symbol& symbol) { return islower_uni(symbol.code); })) return false;
  const WordScript around = ScriptAroundGuess(symbols, words, index, alphabet);
  if (sure_short) {
    const LookAlikes& twins = around == WordScript::kCyrillic ? kCyrillicLookAlikes : kGreekLookAlikes;
    const auto untwinned = [&](const Symbol& symbol) {
      return isalpha_uni(symbol.code) && twins.latin.find(symbol.code) == std::u16string_view::npos;
    };
    if (std::ranges::none_of(letters, untwinned)) return false;
  }
  return around == WordScript::kCyrillic || around == WordScript::kGreek || around == WordScript::kNoLetters;
}

// A capital and a full stop: the initial of a name, "А." of "А. П. Чехов".
bool IsInitial(std::span<const Symbol> word) {
  return word.size() == 2 && isalpha_uni(word.front().code) && isupper_uni(word.front().code) &&
         word.back().code == u'.';
}

// The English data beside a Cyrillic or Greek one reads an initial whose capital has no Latin twin as Latin capitals
// or a sign of its shape: "II." for "П.", "I." for "Г.", "®." for "Ф.". So read, one or two of them before a full
// stop, beside another initial of a name that the script spells, it is the script's initial where the script's data
// reads one in its columns: a Roman numeral ends no name's initials ("Екатерине II. Город"), and the initials of a
// name spelt in Latin letters ("J. R. R. Tolkien") are Latin.
constexpr size_t kMostSymbolsOfAnInitialReadInLatin = 2;

bool IsInitialReadInLatin(std::span<const Symbol> symbols, std::span<const Word> words, size_t index) {
  const auto symbols_of = [&](const Word& word) { return symbols.subspan(word.first, word.end - word.first); };
  const std::span<const Symbol> read = symbols_of(words[index]);
  if (read.size() < 2 || read.size() > kMostSymbolsOfAnInitialReadInLatin + 1 || read.back().code != u'.') {
    return false;
  }
  const auto latin_capital_or_sign = [](const Symbol& symbol) {
    return isalpha_uni(symbol.code) ? isupper_uni(symbol.code) && ScriptOfLetter(symbol.code) == WordScript::kLatin
                                    : isothersymbol_uni(symbol.code);
  };
  if (!std::all_of(read.begin(), read.end() - 1, latin_capital_or_sign)) return false;
  const auto initial_at = [&](size_t at) { return at < words.size() && IsInitial(symbols_of(words[at])); };
  if (!(index > 0 && initial_at(index - 1)) && !initial_at(index + 1)) return false;
  // The name after the initials.
  size_t name = index + 1;
  while (name < words.size() && (initial_at(name) || words[name].script == WordScript::kNoLetters)) ++name;
  return name < words.size() &&
         (words[name].script == WordScript::kCyrillic || words[name].script == WordScript::kGreek);
}

// The script's reading of an initial read in Latin: one capital of a script other than Latin and a full stop.
bool IsInitialOfTheScript(std::span<const Symbol> own, const Alphabet& alphabet) {
  if (!IsInitial(own)) return false;
  const WordScript script = ScriptOfLetter(own.front().code);
  return script != WordScript::kLatin && (alphabet.scripts & ScriptGroupOf(script));
}

// A small letter and a full stop: a word abbreviated to its first letter, "κ." of "ο κ. Παπαδόπουλος".
bool IsAbbreviationToALetter(std::span<const Symbol> word) {
  return word.size() == 2 && isalpha_uni(word.front().code) && islower_uni(word.front().code) &&
         word.back().code == u'.';
}

// The English data beside a Greek or Cyrillic one reads such an abbreviation of the script with the Latin letter of
// its shape ("k." for "κ."). One whose letter has a twin in the script is the twins' rule's to write; a word of one
// Latin letter stays otherwise, as a unit or a Latin abbreviation may stand in the text of any script.
bool IsAbbreviationReadInLatin(std::span<const Symbol> symbols, const Word& word, WordScript around) {
  if (word.script != WordScript::kLatin || (around != WordScript::kCyrillic && around != WordScript::kGreek)) {
    return false;
  }
  const std::span<const Symbol> read = symbols.subspan(word.first, word.end - word.first);
  const LookAlikes& twins = around == WordScript::kCyrillic ? kCyrillicLookAlikes : kGreekLookAlikes;
  return IsAbbreviationToALetter(read) && twins.latin.find(read.front().code) == twins.latin.npos;
}

// The script's abbreviation read alone in the Latin one's columns: its small letter and the stop.
bool IsAbbreviationOfTheScript(std::span<const Symbol> own, WordScript around, const Alphabet& alphabet) {
  return IsAbbreviationToALetter(own) && ScriptOfLetter(own.front().code) == around &&
         alphabet.Allows(own.front().code);
}

}  // namespace

void ReadLatinGuessesInTheScriptAround(std::vector<Symbol>& symbols, const Alphabet& alphabet,
                                       const std::function<std::vector<Symbol>()>& read_alone) {
  if (alphabet.twin_script_languages.empty() || alphabet.latin_languages.empty()) return;
  const std::vector<Word> words = WordsOf(symbols);
  // Each guess with the script around it, taken before any guess takes the script's reading, and whether it gives
  // way only to a word that the script's dictionaries know: a sure Latin word that the Latin ones do not know does.
  struct Guess {
    size_t index;
    WordScript around;
    bool only_to_a_known_word;
    bool initial = false;
    bool abbreviation = false;
  };
  std::vector<Guess> guesses;
  for (size_t index = 0; index < words.size(); ++index) {
    const WordScript around = ScriptAroundGuess(symbols, words, index, alphabet);
    if (IsInitialReadInLatin(symbols, words, index)) {
      guesses.push_back({index, around, false, true});
    } else if (IsAbbreviationReadInLatin(symbols, words[index], around)) {
      guesses.push_back({index, around, false, false, true});
    } else if (IsLatinGuessAmongTwins(symbols, words, index, alphabet)) {
      guesses.push_back({index, around, false});
    } else if ((IsUnknownLatin(symbols, words[index], alphabet) &&
                (around == WordScript::kCyrillic || around == WordScript::kGreek)) ||
               IsShortLatinGuess(symbols, words[index], around)) {
      guesses.push_back({index, around, true});
    }
  }
  if (guesses.empty()) return;
  const std::vector<std::pair<int, int>> columns = ColumnsOfWords(symbols, words);
  const std::vector<Symbol> alone = read_alone();
  for (auto guess = guesses.rbegin(); guess != guesses.rend(); ++guess) {
    const auto [index, around, only_to_a_known_word, initial, abbreviation] = *guess;
    const Word& word = words[index];
    const std::span<const Symbol> read = std::span(symbols).subspan(word.first, word.end - word.first);
    const std::span<const Symbol> own = ReadingWithin(alone, columns[index]);
    if (initial) {
      if (IsInitialOfTheScript(own, alphabet) && alphabet.Allows(own.front().code)) ReplaceWord(symbols, word, own);
      continue;
    }
    if (abbreviation) {
      if (IsAbbreviationOfTheScript(own, around, alphabet)) ReplaceWord(symbols, word, own);
      continue;
    }
    const std::vector<Word> own_words = WordsOf(own);
    const bool of_the_script = around == WordScript::kNoLetters
                                   ? own_words.size() == 1 && ScriptGroupOf(own_words.front().script) != SCRIPT_LATIN &&
                                         (alphabet.scripts & ScriptGroupOf(own_words.front().script))
                                   : own_words.size() == 1 && own_words.front().script == around;
    if (!of_the_script || !StandsForTheGuess(read, own, alphabet) ||
        std::ranges::any_of(own, [&](const Symbol& symbol) { return !alphabet.Allows(symbol.code); })) {
      continue;
    }
    if (only_to_a_known_word) {
      const auto own_letters = LettersAlone(own);
      if (!own_letters || !alphabet.known || !alphabet.known(TextOf(*own_letters))) continue;
    }
    ReplaceWord(symbols, word, own);
  }
}

namespace {

// The letters of the Latin, Greek and Cyrillic scripts stand on one baseline, which a curled line bends; those of
// Arabic and Hebrew and the signs of Asian scripts reach below it or stand without one, and the feet of their strokes
// give no course to level a line by: levelled, a Latin word among them was bent out of shape.
constexpr int kScriptsOnABaseline = SCRIPT_COMMON | SCRIPT_LATIN | SCRIPT_GREEK | SCRIPT_CYRILLIC;

std::vector<Symbol> ReadStretch(const TextLine& line, const Stretch& stretch, const Alphabet& alphabet,
                                Rendering rendering, const GraySource& gray) {
  GraySource shown = gray;
  shown.levels_bends = (alphabet.scripts & ~kScriptsOnABaseline) == 0;
  const LineImage image = RenderLine(line, stretch, rendering, shown);
  std::vector<Symbol> read = RecognizeLine(image, alphabet.languages, {});
  DropMarksBesideInk(read, stretch.box);
  DropMarksWithoutInkAtEnds(read, stretch, line);
  MendReading(read, alphabet);
  // A whitelist spoils the recogniser's confidences, so it is given one only when it has strayed.
  if (!FitToAlphabet(read, alphabet)) {
    std::vector<Symbol> confined = RecognizeLine(image, alphabet.languages, WhitelistOf(alphabet));
    DropMarksBesideInk(confined, stretch.box);
    DropMarksWithoutInkAtEnds(confined, stretch, line);
    MendReading(confined, alphabet);
    FitToAlphabet(confined, alphabet);
    if (!confined.empty()) read = std::move(confined);
  }
  ReadLatinWordsSpeltInTheScript(image, stretch.box, alphabet, read);
  std::optional<std::vector<Symbol>> english;
  const auto read_in_english = [&] {
    if (!english) {
      english = RecognizeLine(image, std::string(kDataOfPercentSigns), {});
      DropMarksBesideInk(*english, stretch.box);
    }
    return *english;
  };
  WritePercentSignsAsReadInEnglish(read, alphabet, read_in_english);
  WriteAtSignsAsReadInEnglish(read, alphabet, read_in_english);
  WriteGroupCommasAsReadInEnglish(read, alphabet, read_in_english);
  ReadMarksOfSyllables(read, alphabet, [&] {
    std::vector<Symbol> alone = RecognizeLine(image, std::string(kLanguageOfMarkedSyllables), {});
    DropMarksBesideInk(alone, stretch.box);
    MendReading(alone, alphabet);
    return alone;
  });
  ReadLatinGuessesInTheScriptAround(read, alphabet, [&] {
    std::vector<Symbol> alone = RecognizeLine(image, alphabet.twin_script_languages, {});
    DropMarksBesideInk(alone, stretch.box);
    MendReading(alone, alphabet);
    FitToAlphabet(alone, alphabet);
    return alone;
  });
  return read;
}

// A dot leader, as a price list or a table of contents sets it between an entry and its number: a row of full stops
// on the baseline. Given the row, the recogniser reads a few dots and then letters, and the words beside the row in
// the wrong case or not at all; so the row is read from its ink, and the text on each side of it apart from it. Three
// or four dots are an ellipsis or an omission, and the recogniser reads them well.
constexpr size_t kLeastLeaderDots = 6;
// Between the centres of neighbouring dots, in letter sizes. A book sets its leaders' dots a blank apart, which in a
// face with small letters is more than their height: such a row, taken for separate stops, was read as strings of
// letters ("eeecee"). Stops further apart end sentences or abbreviations.
constexpr double kWidestLeaderPitch = 1.5;
// A leader's dot, in letter sizes each way: the noise of a scan makes some a pixel or two taller than a full stop.
constexpr double kLargestLeaderDot = 0.35;
// Of a leader's usual pitch, by which the pitch of its first two dots may exceed it.
constexpr double kLeaderPitchSpread = 0.35;
// A row of dots larger than a full stop, up to this many letter sizes each way, is a leader by its regularity alone:
// its dots alike, at one even pitch. Dots drawn as large as a third of the small letters, or grown so by the blur
// of a gray scan, stood some a pixel over the full stop's size, and the row, cut at each of them, was read as
// letters ("seeee"). Letters of that size are rare, and no row of them is as even.
constexpr double kLargestRegularLeaderDot = 0.5;
// Of the row's usual pitch and dot size, by which each may differ from them in a row found by its regularity.
constexpr double kRegularPitchSpread = 0.15;
// Such a row's dots may stand further apart than a full stop's leader, up to this many letter sizes: a typesetter
// sets larger dots wider, and a typewriter sets its stops in every other cell of its face, more than two and a half
// letter sizes apart; such a leader, cut at its first wide step, was read as letters ("ee ee ee").
constexpr double kWidestRegularLeaderPitch = 3;
constexpr double kRegularSizeSpread = 0.25;
constexpr int kRegularSlack = 2;  // pixels either may differ by in any case
// The middle of a leader's dot that stands above the baseline stays below this share of the x-height over it; a
// hyphen's stands at about half.
constexpr double kHighestRaisedDotMiddle = 0.4;

struct Piece {
  Stretch stretch;
  bool leader = false;
};

int LeaderSlack(const TextLine& line) {
  return static_cast<int>(std::lround(kPointAboveBaseline * line.size)) + kBaselineSlack;
}

// A solid dot no larger than a full stop of the line's print, wherever it stands.
bool IsDotShaped(const Blob& blob, const TextLine& line) {
  const int width = Width(blob.box), height = Height(blob.box);
  return std::max(width, height) <= kLargestLeaderDot * line.size && blob.ink >= kLeastPointFill * width * height;
}

// A solid dot up to the size of the dots of a regular leader.
bool IsLargeDotShaped(const Blob& blob, const TextLine& line) {
  const int width = Width(blob.box), height = Height(blob.box);
  return std::max(width, height) <= kLargestRegularLeaderDot * line.size &&
         std::max(width, height) <= kMostPointElongation * std::min(width, height) &&
         blob.ink >= kLeastPointFill * width * height;
}

// A dot stands on the baseline, or above it by up to its own height: the round letters and figures that the baseline
// is measured on reach a little below it, and a dot binarized from gray or enlarged loses rows at its foot, so that
// the dots of a 200 dpi gray scan stood a dot's height above it and were read as letters ("eeece"). A dot that high
// is still well below the middle of the letters, where a rule's dashes or a raised dot would stand; in small print
// the slack and a dot's height reach that middle, and a row of hyphens, six pixels by four at 6 points and 300 dpi
// with its foot five pixels above the baseline, was read as a leader of full stops.
bool StandsOnTheBaseline(const Blob& blob, const TextLine& line, int baseline) {
  const int rise = baseline - blob.box.bottom;
  if (rise < -LeaderSlack(line) || rise > LeaderSlack(line) + Height(blob.box)) return false;
  const double middle = rise + Height(blob.box) / 2.0;
  const int x_height = line.x_height ? line.x_height : line.size;
  return rise <= LeaderSlack(line) || middle < kHighestRaisedDotMiddle * x_height;
}

// A dot whose foot hangs below the baseline, no deeper than a comma's: a face or a typewriter that sets its leader's
// dots low, or a scan that thickens them downwards, leaves a whole row of them under the baseline, which the rule of
// the dot on the baseline refused, and the row was read as letters ("cece eee"). A comma's depth is measured against
// the capitals and figures where the line has them: a contents line of one capital, its size that of its small letters,
// is as deep as its neighbours sized by their capitals.
bool HangsBelowTheBaseline(const Blob& blob, const TextLine& line, int baseline) {
  const int drop = blob.box.bottom - baseline;
  return drop > LeaderSlack(line) && drop <= kCommaBelowBaseline * std::max(line.size, line.Ascent());
}

// The next dot of a row whose foot stands level with the dot before it. The row is followed from dot to dot: across
// a leader the line has no letters to measure its baseline on, and on a page scanned a little askew the baseline
// measured on the letters at either end misses the middle of a long row by more than a dot's height.
bool ContinuesLeader(const Blob& blob, const Blob& before, const TextLine& line) {
  return IsDotShaped(blob, line) && std::abs(blob.box.bottom - before.box.bottom) <= LeaderSlack(line);
}

int MedianOf(std::vector<int> values) {
  std::ranges::nth_element(values, values.begin() + values.size() / 2);
  return values[values.size() / 2];
}

// Whether the dots of a row are alike and evenly set: each pitch and each dot's size within a small share of the
// row's usual one.
bool IsEvenRow(std::span<const Blob* const> row) {
  std::vector<int> pitches, sizes;
  for (size_t i = 0; i < row.size(); ++i) {
    sizes.push_back(std::max(Width(row[i]->box), Height(row[i]->box)));
    if (i > 0) pitches.push_back(Center(row[i]->box).x - Center(row[i - 1]->box).x);
  }
  const auto near = [](int value, int usual, double spread) {
    return std::abs(value - usual) <= std::max<double>(kRegularSlack, spread * usual);
  };
  const int pitch = MedianOf(pitches), size = MedianOf(sizes);
  return std::ranges::all_of(pitches, [&](int p) { return near(p, pitch, kRegularPitchSpread); }) &&
         std::ranges::all_of(sizes, [&](int d) { return near(d, size, kRegularSizeSpread); });
}

// A dotted rule drawn under a table's row runs the width of its cells, beneath their words as well as between and
// after them, and the line's letters part it into rows of dots that hang below the baseline as a low leader's do.
// A leader runs from an entry to its number, and nothing of it stands under the entry's letters. This many dots at the
// row's foot beneath the letters of the line make it a rule.
constexpr int kRuleDotsUnderLetters = 2;

// Whether dots at the foot of the row, outside it, stand beneath letters of the line.
bool RunsUnderTheLetters(std::span<const Blob* const> row, const TextLine& line) {
  std::vector<int> feet;
  for (const Blob* dot : row) feet.push_back(dot->box.bottom);
  const int foot = MedianOf(std::move(feet));
  const auto at_the_foot = [&](const Blob& blob) {
    return IsDotShaped(blob, line) && std::abs(blob.box.bottom - foot) <= LeaderSlack(line) &&
           std::ranges::find(row, &blob) == row.end();
  };
  const auto is_letter_over = [&](const Blob& letter, const Blob& dot) {
    return !IsDotShaped(letter, line) && letter.box.bottom <= dot.box.top && OverlapWidth(letter.box, dot.box) > 0;
  };
  const auto under_a_letter = [&](const Blob& dot) {
    return at_the_foot(dot) &&
           std::ranges::any_of(line.blobs, [&](const Blob& letter) { return is_letter_over(letter, dot); });
  };
  return std::ranges::count_if(line.blobs, under_a_letter) >= kRuleDotsUnderLetters;
}

// Letters beside a row of dots that its baseline is measured on, in letter sizes: commas, quotes and specks are
// shorter, and small letters on a line that capitals and figures size stand higher.
constexpr double kShortestLetterBesideRow = 0.5;
constexpr size_t kLettersBesideRow = 7;  // the nearest ones on each side

// Where the baseline stands at the end of the letters on one side of a row: the column of the letter nearest to the
// row, and the foot of the nearest letters, taken short of the middle as descenders lie below it.
struct BaselineEnd {
  int x = 0;
  int baseline = 0;
};

std::optional<BaselineEnd> BaselineBeside(std::span<const Blob* const> row, const TextLine& line, bool after) {
  std::vector<const Blob*> letters;
  for (const Blob& blob : line.blobs) {
    const bool beside = after ? blob.box.left >= row.back()->box.right : blob.box.right <= row.front()->box.left;
    if (beside && !IsDotShaped(blob, line) && Height(blob.box) >= kShortestLetterBesideRow * line.size)
      letters.push_back(&blob);
  }
  if (letters.empty()) return std::nullopt;
  const auto distance = [&](const Blob* letter) {
    return after ? letter->box.left - row.back()->box.right : row.front()->box.left - letter->box.right;
  };
  std::ranges::sort(letters, {}, distance);
  letters.resize(std::min(letters.size(), kLettersBesideRow));
  std::vector<int> feet;
  for (const Blob* letter : letters) feet.push_back(letter->box.bottom);
  std::ranges::sort(feet);
  return BaselineEnd{Center(letters.front()->box).x, feet[(feet.size() - 1) * 2 / 5]};
}

// The baseline under a row of dots, by column. Between an entry and its number it runs from the foot of the one to
// that of the other: on a page scanned a little askew, a line whose spine holds only its capitals and figures has
// its baseline measured on the figures along the whole leader, which stood so far over the entry's letters that a
// low leader's dots beside them hung deeper than a comma, and the row was read as letters ("cece eee ttt").
class BaselineUnder {
 public:
  BaselineUnder(std::span<const Blob* const> row, const TextLine& line)
      : line_(line), before_(BaselineBeside(row, line, false)), after_(BaselineBeside(row, line, true)) {}

  int At(int x) const {
    if (!before_ || !after_ || after_->x <= before_->x) return line_.BaselineAt(x);
    const double share = static_cast<double>(x - before_->x) / (after_->x - before_->x);
    return static_cast<int>(std::lround(std::lerp(before_->baseline, after_->baseline, share)));
  }

 private:
  const TextLine& line_;
  std::optional<BaselineEnd> before_, after_;
};

// Whether a row of dots stands where a leader does: some dot on the baseline, or, where the row is alike and even, all
// of them hanging below it, and none under the line's letters. Dots that high over it, or that low under it, are a
// rule's or another line's.
bool StandsAtTheFootOfTheLine(std::span<const Blob* const> row, const TextLine& line, bool even) {
  const BaselineUnder baseline(row, line);
  const auto on = [&](const Blob* dot) { return StandsOnTheBaseline(*dot, line, baseline.At(Center(dot->box).x)); };
  const auto under = [&](const Blob* dot) {
    return HangsBelowTheBaseline(*dot, line, baseline.At(Center(dot->box).x));
  };
  return std::ranges::any_of(row, on) || (even && std::ranges::all_of(row, under) && !RunsUnderTheLetters(row, line));
}

// Whether a row of large dots is a leader by its regularity: enough dots, alike and evenly set, at the foot of the
// line.
bool IsRegularLeader(std::span<const Blob* const> row, const TextLine& line) {
  return row.size() >= kLeastLeaderDots && IsEvenRow(row) && StandsAtTheFootOfTheLine(row, line, true);
}

// The end of the row of large dots that starts at `first`, each standing level with the one before it.
size_t EndOfLargeDots(std::span<const Blob* const> blobs, size_t first, const TextLine& line, double widest_pitch) {
  size_t end = first + 1;
  while (end < blobs.size() && IsLargeDotShaped(*blobs[end], line) &&
         std::abs(blobs[end]->box.bottom - blobs[end - 1]->box.bottom) <= LeaderSlack(line) &&
         Center(blobs[end]->box).x - Center(blobs[end - 1]->box).x <= widest_pitch) {
    ++end;
  }
  return end;
}

// Whether the first dot of a row is the full stop of the entry before it, as after an abbreviation ("3 in. ....."): a
// space parts it from the leader, whose dots stand at an even pitch, so it stands further from the next dot than
// the leader's dots from each other.
bool IsStopBeforeLeader(std::span<const Blob* const> row) {
  if (row.size() <= kLeastLeaderDots) return false;
  const auto pitch = [&](size_t i) { return Center(row[i]->box).x - Center(row[i - 1]->box).x; };
  std::vector<int> pitches;
  for (size_t i = 2; i < row.size(); ++i) pitches.push_back(pitch(i));
  std::ranges::nth_element(pitches, pitches.begin() + pitches.size() / 2);
  const int usual = pitches[pitches.size() / 2];
  return pitch(1) > (1 + kLeaderPitchSpread) * usual;
}

Stretch StretchOf(std::span<const Blob* const> blobs) {
  Stretch stretch;
  for (const Blob* blob : blobs) {
    stretch.blobs.push_back(blob);
    stretch.box = Union(stretch.box, blob->box);
  }
  return stretch;
}

// A solid dot of any size: nearly as high as it is wide, and filled.
bool IsSolidDot(const Blob& blob) {
  const int width = Width(blob.box), height = Height(blob.box);
  return std::max(width, height) <= kMostPointElongation * std::min(width, height) &&
         blob.ink >= kLeastPointFill * width * height;
}

// The stretch cut at its dot leaders into the text before, each leader and the text after; the stretch alone where it
// holds none. Its blobs run from left to right.
std::vector<Piece> PiecesOf(const TextLine& line, const Stretch& stretch) {
  const std::span<const Blob* const> blobs = stretch.blobs;
  const double widest_pitch = kWidestLeaderPitch * line.size;
  const auto pitch = [&](size_t i) { return Center(blobs[i]->box).x - Center(blobs[i - 1]->box).x; };
  std::vector<Piece> pieces;
  size_t text_start = 0;
  for (size_t first = 0; first < blobs.size();) {
    if (IsLargeDotShaped(*blobs[first], line)) {
      const size_t end = EndOfLargeDots(blobs, first, line, kWidestRegularLeaderPitch * line.size);
      // The first dot may be the entry's full stop, as below; the rest are as regular without it.
      const size_t start =
          first > text_start && IsStopBeforeLeader(blobs.subspan(first, end - first)) ? first + 1 : first;
      if (IsRegularLeader(blobs.subspan(start, end - start), line)) {
        if (start > text_start) pieces.push_back({StretchOf(blobs.subspan(text_start, start - text_start))});
        pieces.push_back({StretchOf(blobs.subspan(start, end - start)), true});
        text_start = first = end;
        continue;
      }
    }
    if (!IsDotShaped(*blobs[first], line)) {
      ++first;
      continue;
    }
    size_t end = first + 1;
    while (end < blobs.size() && ContinuesLeader(*blobs[end], *blobs[end - 1], line) && pitch(end) <= widest_pitch)
      ++end;
    if (first > text_start && IsStopBeforeLeader(blobs.subspan(first, end - first))) ++first;
    // Some dot of the row stands on the line's baseline, where the letters beside it are measured, or all of an even
    // row hang below it.
    const auto row = blobs.subspan(first, end - first);
    if (end - first >= kLeastLeaderDots && StandsAtTheFootOfTheLine(row, line, IsEvenRow(row))) {
      if (first > text_start) pieces.push_back({StretchOf(blobs.subspan(text_start, first - text_start))});
      pieces.push_back({StretchOf(blobs.subspan(first, end - first)), true});
      text_start = end;
    }
    first = end;
  }
  if (pieces.empty()) return {{stretch}};
  if (text_start < blobs.size()) pieces.push_back({StretchOf(blobs.subspan(text_start))});
  pieces.front().stretch.initial = stretch.initial;
  for (Piece& piece : pieces) piece.stretch.own_height = stretch.own_height;
  return pieces;
}

// A line that is nothing but a row of solid dots, as a leader set apart from its entry and its number: the line's size
// is the dots' own, so no dot of it is small beside the letters, and read by the recogniser the row came out as
// strings of letters ("RRR eee"), a row of small dots enlarged to the recogniser's height costing more columns than
// the rest of the page, or, its dots far apart, one reading for each dot. Its regularity tells it a leader all the
// same, and it is read from its ink.
bool IsLeaderAlone(const TextLine& line) {
  std::vector<const Blob*> dots;
  for (const Blob& blob : line.blobs) {
    if (!IsSolidDot(blob)) return false;
    dots.push_back(&blob);
  }
  std::ranges::sort(dots, {}, [](const Blob* dot) { return dot->box.left; });
  return IsRegularLeader(dots, line);
}

// A full stop for each dot of a leader, the row one word.
std::vector<Symbol> DotsOf(const Stretch& leader) {
  std::vector<Symbol> dots;
  for (const Blob* dot : leader.blobs) {
    dots.push_back({.code = u'.',
                    .starts_word = dots.empty(),
                    .rough_centre = Center(dot->box).x,
                    .box = dot->box,
                    .body = dot->box,
                    .leader_dot = true});
  }
  return dots;
}

std::vector<Symbol> ReadAroundLeaders(const TextLine& line, const Stretch& stretch, const Alphabet& alphabet,
                                      Rendering rendering, const GraySource& gray, Leaders leaders) {
  if (leaders == Leaders::kWithTheirEntries) return ReadStretch(line, stretch, alphabet, rendering, gray);
  std::vector<Symbol> read;
  for (const Piece& piece : PiecesOf(line, stretch)) {
    const std::vector<Symbol> part =
        piece.leader ? DotsOf(piece.stretch) : ReadStretch(line, piece.stretch, alphabet, rendering, gray);
    read.insert(read.end(), part.begin(), part.end());
  }
  return read;
}

// A line of no more letters than this may be a page number or a numeral.
constexpr size_t kFewLetters = 4;
// A line whose median letter reaches less than this share of its ascent shows its x-height: ascenders rise above it.
constexpr double kXHeightShown = 0.85;
// The recogniser's layout of a line: ascenders rise half an x-height above the x-height.
constexpr double kXHeightPerAscent = 2.0 / 3;
constexpr int kMostUncertain = 100;

double MeanUncertainty(const std::vector<Symbol>& read) {
  if (read.empty()) return kMostUncertain;
  double sum = 0;
  for (const Symbol& symbol : read) sum += symbol.uncertainty;
  return sum / static_cast<double>(read.size());
}

// Whether a reading holds capitals or figures and no small letters, as a line framed as one of capitals should.
bool IsCapitalsOrFigures(const std::vector<Symbol>& read) {
  const auto small = [](const Symbol& symbol) { return isalpha_uni(symbol.code) && !isupper_uni(symbol.code); };
  const auto tall = [](const Symbol& symbol) { return isdigit_uni(symbol.code) || isupper_uni(symbol.code); };
  return std::ranges::none_of(read, small) && std::ranges::any_of(read, tall);
}

// Whether a stretch of a few blobs reads as figures alone, as a page number does.
bool IsFewFigures(const std::vector<Symbol>& read, const Stretch& stretch) {
  return !read.empty() && stretch.blobs.size() <= kFewLetters &&
         std::ranges::all_of(read, [](const Symbol& symbol) { return isdigit_uni(symbol.code); });
}

// Whether a stretch of a few blobs reads as figures with marks or letters like a one among them, as a page number
// framed in the rows of its line does where an old-style 1, shorter than the other figures, comes out as a quote, a
// stroke or a small l: "“4" for "14", "4!" or "4l" for "41".
bool IsFiguresWithOthers(const std::vector<Symbol>& read, const Stretch& stretch) {
  const auto figure = [](const Symbol& symbol) { return isdigit_uni(symbol.code); };
  const auto other = [](const Symbol& symbol) {
    return ispunct_uni(symbol.code) || symbol.code == u'I' || symbol.code == u'l';
  };
  return stretch.blobs.size() <= kFewLetters && std::ranges::any_of(read, figure) && std::ranges::any_of(read, other) &&
         std::ranges::all_of(read, [&](const Symbol& symbol) { return figure(symbol) || other(symbol); });
}

// Whether a reading is figures and one stop after them, as the number of a list's item is: "1.", "12)".
bool IsNumberWithStop(const std::vector<Symbol>& read) {
  return read.size() >= 2 && ispunct_uni(read.back().code) &&
         std::ranges::all_of(read | std::views::take(read.size() - 1),
                             [](const Symbol& symbol) { return isdigit_uni(symbol.code); });
}

// Whether the stretch that opens a line may be a list's number misread: a few blobs of which the last is a stop by its
// shape, read with a symbol left out or with a figure but not as figures and a stop. Framed in the rows of its line,
// "1." comes out as "1", "L" or "4-", and "4." as "A".
bool IsMisreadNumberWithStop(const std::vector<Symbol>& read, const Stretch& stretch, const TextLine& line) {
  if (stretch.blobs.size() < 2 || stretch.blobs.size() > kFewLetters || line.size <= 0 || IsNumberWithStop(read))
    return false;
  const Blob& last = *std::ranges::max(stretch.blobs, {}, [](const Blob* blob) { return blob->box.left; });
  if (SeparatorOf(last, line.BaselineAt(Center(last.box).x), line.size) != u'.') return false;
  const bool lost_one = read.size() < stretch.blobs.size();
  return lost_one || std::ranges::any_of(read, [](const Symbol& symbol) { return isdigit_uni(symbol.code); });
}

// Figures stand apart, each a blob of its own: a reading of as many figures as the stretch has blobs has lost none,
// and is kept over one that has, however sure that one is.
bool IsBetterFigures(const std::vector<Symbol>& read, const std::vector<Symbol>& than, const Stretch& stretch) {
  const bool whole = read.size() == stretch.blobs.size(), other_whole = than.size() == stretch.blobs.size();
  if (whole != other_whole) return whole;
  return MeanUncertainty(read) < MeanUncertainty(than);
}

// An amount of money or a measure stands on more blobs than a page number: "490.83", "1,250".
constexpr size_t kMostAmountBlobs = 8;

// Whether a reading is an amount: figures with a point or a comma between them, a symbol on every blob.
bool IsAmount(const std::vector<Symbol>& read, const Stretch& stretch) {
  const auto figure = [](const Symbol& symbol) { return isdigit_uni(symbol.code); };
  const auto stop = [](const Symbol& symbol) { return symbol.code == u'.' || symbol.code == u','; };
  if (read.size() < 3 || read.size() != stretch.blobs.size() || !figure(read.front()) || !figure(read.back()))
    return false;
  return std::ranges::any_of(read, stop) &&
         std::ranges::all_of(read, [&](const Symbol& symbol) { return figure(symbol) || stop(symbol); });
}

// Whether a stretch of more blobs than a page number's, with a figure among what was read, may be an amount misread.
// Old-style figures rise to the x-height and the 3, 4, 5, 7 and 9 hang below the baseline: framed in the rows of its
// line, an amount's point comes out raised off the figures' foot, and the recogniser drops it or reads a hyphen
// ("49083", "933-71"), and the figures that hang read as capitals ("TTL99" for "171.99").
bool MayBeMisreadAmount(const std::vector<Symbol>& read, const Stretch& stretch) {
  return stretch.blobs.size() > kFewLetters && stretch.blobs.size() <= kMostAmountBlobs && !IsAmount(read, stretch) &&
         std::ranges::any_of(read, [](const Symbol& symbol) { return isdigit_uni(symbol.code); });
}

// Whether a stretch of four blobs or more, read with fewer symbols than it has blobs and as nothing but capitals,
// figures and stops, may be an amount whose figures were taken for capitals: framed in the rows of its line, the
// figures of an amount in a table cell that stands alone read as the capitals they look like, and its point is lost
// among them ("TTL" for "71.71", "OAL" for "9.41", "8.4" for "8.14").
bool MayBeAmountReadAsCapitals(const std::vector<Symbol>& read, const Stretch& stretch) {
  const auto capital_or_figure = [](const Symbol& symbol) {
    return isupper_uni(symbol.code) || isdigit_uni(symbol.code) || symbol.code == u'.' || symbol.code == u',';
  };
  return stretch.blobs.size() >= kFewLetters && stretch.blobs.size() <= kMostAmountBlobs && !read.empty() &&
         read.size() < stretch.blobs.size() && std::ranges::all_of(read, capital_or_figure);
}

// The line framed as a line of capitals or figures of the same height would be: by the recogniser's layout of a line,
// with an x-height of two thirds of the ascent, where the line's own letters show none. Nothing for other lines.
std::optional<TextLine> AsCapitals(const TextLine& line) {
  if (line.spine.size() > kFewLetters || line.size < kXHeightShown * line.Ascent()) return std::nullopt;
  TextLine capitals = line;
  capitals.x_height = std::max(static_cast<int>(std::lround(kXHeightPerAscent * line.Ascent())), 1);
  return capitals;
}

// The language of the abbreviations below.
constexpr std::string_view kLanguageOfAbbreviations = "eng";
// The few words of small letters that set a full stop inside a sentence, before a small letter ("etc. and", "per
// cent. of", "cf. the"). Words of a single letter are not judged. Registers, directories and notes cut trades, ranks
// and references short to words of the language ("gent. and", "lab. of this par.", "ref. to"): the dictionaries know
// them, so only this list keeps their stops.
constexpr std::u16string_view kAbbreviationsBeforeSmallLetters[] = {
    u"cf",   u"vs",   u"pp",   u"ch",   u"op",   u"ff",    u"ed",   u"eds",    u"no",   u"nos",  u"sq",
    u"ft",   u"lb",   u"lbs",  u"oz",   u"etc",  u"viz",   u"cent", u"approx", u"resp", u"incl", u"ibid",
    u"ult",  u"inst", u"prox", u"seq",  u"esp",  u"trans", u"vol",  u"vols",   u"fig",  u"figs", u"hrs",
    u"min",  u"mins", u"sec",  u"secs", u"abbr", u"lit",   u"var",  u"gent",   u"lab",  u"par",  u"bur",
    u"chap", u"sect", u"col",  u"cols", u"ref",  u"refs",  u"div",  u"pub",    u"fem"};

// Whether the word that starts at `first` is the label of a list's item: a lone letter and a mark, a bracket or a stop
// ("b)"), however the mark was read.
bool IsItemLabel(std::span<const Symbol> symbols, size_t first) {
  return first + 1 < symbols.size() && !symbols[first + 1].starts_word && !isalpha_uni(symbols[first + 1].code);
}

// Whether a letter read small rises as high over the baseline as a capital: the small letters without an ascender
// stand no higher than the line's size, and a capital read as its small twin ("installation" for "Installation")
// stands well over it.
bool RisesAsACapital(const Symbol& letter, const TextLine& line) {
  constexpr std::u16string_view kAscenders = u"bdfhklt";
  constexpr double kLowestCapital = 1.2;  // of the small letters' height
  if (kAscenders.find(letter.code) != std::u16string_view::npos || IsEmpty(letter.body)) return false;
  const int x_height = line.x_height > 0 ? line.x_height : line.size;
  return line.BaselineAt(Center(letter.body).x) - letter.body.top > kLowestCapital * x_height;
}

// The endings of the names of files and of the web that follow a stop between small letters ("index.html").
constexpr std::u16string_view kEndingsOfNames[] = {u"com", u"org", u"net", u"edu", u"gov", u"html", u"htm",
                                                   u"pdf", u"txt", u"doc", u"xml", u"jpg", u"png"};

// The small letters of the word that goes on after a stop set between small letters, up to its end or to the marks
// that end it: empty where a letter, a figure or a sign of an address follows them before the word ends.
std::u16string SmallLettersAfter(std::span<const Symbol> symbols, size_t stop) {
  std::u16string letters;
  size_t at = stop + 1;
  for (; at < symbols.size() && !symbols[at].starts_word && islower_uni(symbols[at].code); ++at) {
    letters += symbols[at].code;
  }
  for (; at < symbols.size() && !symbols[at].starts_word; ++at) {
    if (isalpha_uni(symbols[at].code) || isdigit_uni(symbols[at].code) || symbols[at].code == u'@' ||
        symbols[at].code == u'/') {
      return {};
    }
  }
  return letters;
}

// A comma's weight is in its head: the upper half of its box holds this many times the ink of the lower half, where
// its tail is, however short the blur or the wear left the tail. A full stop, and a speck, is about as heavy in both.
constexpr double kCommaHeadWeight = 1.5;

// Whether a mark read as a stop inside a sentence is a comma whose tail the blur or the wear of the print cut short: it
// is larger than every speck the line finder left out beside the line, so that it is print and not dust, it hangs
// below the baseline as a comma's tail does and a full stop does not, from a head or as a mark taller than wide, and
// the recogniser saw a comma in it.
bool IsCommaReadAsAStop(const Symbol& stop, const TextLine& line) {
  if (std::ranges::find(stop.alternatives, u',') == stop.alternatives.end()) return false;
  if (stop.box.bottom <= line.BaselineAt(Center(stop.box).x)) return false;
  const HalvesInk halves = InkOfHalves(stop.box, line.blobs);
  const bool hangs = halves.upper > 0 && halves.upper >= kCommaHeadWeight * halves.lower;
  if (!hangs && !IsCommaShaped(stop.box)) return false;
  const int side = std::max(Width(stop.box), Height(stop.box));
  return std::ranges::all_of(line.specks,
                             [&](const Blob& speck) { return std::max(Width(speck.box), Height(speck.box)) < side; });
}

// A speck of dust set close after a word on a dusty line stands where a full stop stands, at its size, and was read as
// one ("the sea. was calm"), or, where it took the word space, as a stop between two words ("found.a small house"):
// its shape does not tell it from a stop. The language does: a full stop inside a line ends a sentence, and the next
// starts with a capital or a figure. A stop read after a word of two small letters or more and before a word of small
// letters, or between two such words, on a line beside which the line finder left specks out, is dust, except after
// an abbreviation that the language sets so, before the label of a list's item ("date. b) The work"), before a capital
// that the recogniser read small, and before the ending of the name of a file or of the web. The abbreviations are
// English ones; other languages set their own ("bzw. die", "env. la"), so the rule holds only where English is read.
// No list holds every abbreviation a text may use, and a glossary or a register sets its own ("dau. daughter", "esq.
// esquire", "yeo. yeoman"): a stop after a word that the dictionaries do not know stays. Cut short, the word is what
// the stop marks, while dust falls mostly after the words of the language, as they fill its lines.
void DropStopsOfSpecksInsideSentences(const TextLine& line, std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  constexpr size_t kFewestLettersBefore = 2;
  if (line.specks.empty() || !ReadsIn(alphabet.languages, kLanguageOfAbbreviations)) return;
  for (size_t i = 1; i + 1 < symbols.size();) {
    const Symbol& stop = symbols[i];
    const Symbol& next = symbols[i + 1];
    bool inside = stop.code == u'.' && !stop.starts_word && !stop.leader_dot && islower_uni(next.code) &&
                  !RisesAsACapital(next, line);
    if (inside && next.starts_word) {
      inside = !IsItemLabel(symbols, i + 1);
    } else if (inside) {
      const std::u16string after = SmallLettersAfter(symbols, i);
      inside = !after.empty() && std::ranges::find(kEndingsOfNames, after) == std::end(kEndingsOfNames);
    }
    if (!inside) {
      ++i;
      continue;
    }
    size_t first = i;
    while (first > 0 && !symbols[first].starts_word && islower_uni(symbols[first - 1].code)) --first;
    const bool whole_word = symbols[first].starts_word || first == 0;
    std::u16string word;
    for (size_t at = first; at < i; ++at) word += symbols[at].code;
    const bool listed =
        std::ranges::find(kAbbreviationsBeforeSmallLetters, word) != std::end(kAbbreviationsBeforeSmallLetters);
    const bool abbreviation = listed || (alphabet.known_in_latin && !alphabet.known_in_latin(word));
    const bool judged = whole_word && i - first >= kFewestLettersBefore;
    // Dust goes, with the word space that it took. The stop of an abbreviation of the list stays, and the word after it
    // starts a word of its own ("gent.held" is "gent. held"); a word that the dictionaries do not know may be the
    // first part of an address ("www.example"), and keeps its letters as read.
    if (judged && (!abbreviation || listed)) symbols[i + 1].starts_word = true;
    if (judged && !abbreviation && IsCommaReadAsAStop(stop, line)) {
      Symbol& comma = symbols[i];
      std::erase(comma.alternatives, u',');
      comma.alternatives.insert(comma.alternatives.begin(), comma.code);
      comma.code = u',';
      ++i;
    } else if (judged && !abbreviation) {
      symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// A speck of dust against the first letter of a word on a dusty line, level with the letters' tops or their middle, is
// read as an opening quote or a hyphen before the word ("of 'warranty", "the violation -by"): at a stop's size it
// looks like a piece of a letter, and by its shape it cannot be told from one. The language tells it: a quote opened
// before a word of small letters inside a line is closed after it, most often on the same line, and a hyphen stands
// between the parts of a word or at the line's end, not before a word of small letters that follows another. On a line
// beside which the line finder left specks out, such a quote that no quote closes later on the line, and such a hyphen
// at the line's start or after a word, are dust where they are no larger than a speck and the recogniser is unsure of
// them: a quote of the print that a later line closes stands as tall as half the small letters, and is read sure.
void DropMarksOfSpecksBeforeWords(const TextLine& line, std::vector<Symbol>& symbols) {
  constexpr std::u16string_view kOpeningQuotes = u"'\"‘“`";
  constexpr std::u16string_view kClosingQuotes = u"'\"’”";
  constexpr std::u16string_view kHyphens = u"-‐";
  // A quotation mark of the print is nearly as tall as the small letters, where dust read as one is a speck.
  constexpr double kLargestSpeckMark = 0.55;  // of the small letters' height
  // The recogniser is sure of a quotation mark of the print, as it is of no speck: of this uncertainty at most.
  constexpr int kSureOfAMark = 5;
  if (line.specks.empty()) return;
  for (size_t i = 0; i + 1 < symbols.size();) {
    const Symbol& mark = symbols[i];
    const Symbol& next = symbols[i + 1];
    const bool speck_sized = std::max(Width(mark.box), Height(mark.box)) < kLargestSpeckMark * line.size;
    const bool before_small_letter = speck_sized && mark.uncertainty > kSureOfAMark && (mark.starts_word || i == 0) &&
                                     !next.starts_word && islower_uni(next.code);
    const bool quote = IsIn(kOpeningQuotes, mark.code) &&
                       std::none_of(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1, symbols.end(),
                                    [&](const Symbol& symbol) { return IsIn(kClosingQuotes, symbol.code); });
    const bool hyphen =
        IsIn(kHyphens, mark.code) && (i == 0 || isalpha_uni(symbols[i - 1].code) || isdigit_uni(symbols[i - 1].code));
    if (before_small_letter && (quote || hyphen)) {
      symbols[i + 1].starts_word = true;
      symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// How unsure a stop is that was told by its shape alone: as unsure as a letter that the recogniser doubts.
constexpr int kStopsByShape = 40;

// The recogniser reads a row of dashes or stops set close, "--" or "...", as one: the white between them is too narrow
// for it to see two. Where every blob of the stretch is such a mark, each is one, read as `read` is.
std::vector<Symbol> OneOnEachBlob(const Symbol& read, const Stretch& stretch) {
  std::vector<Symbol> symbols;
  for (const Blob* blob : stretch.blobs) {
    Symbol& symbol = symbols.emplace_back(read);
    symbol.starts_word = symbols.size() == 1 && read.starts_word;
    symbol.rough_centre = Center(blob->box).x;
  }
  return symbols;
}

// How wide a blob may be, in its heights, to be one letter read twice: a round or a wide letter stands little wider
// than high, two of them touching twice as wide.
constexpr double kWidestLetterReadTwice = 1.6;

// Shown a letter alone whose capital and small letter differ little, C, O, P, S, V, W, X or Z as the label of a
// diagram or a list's marker, the recogniser weighs the two cases over the letter's columns and reads both, one after
// the other ("Cc", "Vv", "Pp"), each with the other as its alternative, or reads the letter twice ("oo"). Two such
// readings in one word, where both stand on the columns of one blob or of the pieces of one, are one letter: the surer
// reading, with its twin as its alternative. Two letters printed apart stand on two blobs, and the same letter twice
// stands on one only where the two touch, as wide as two letters; the height of the ink settles the case later.
char16_t OtherCase(char16_t code) {
  const char32_t other = isupper_uni(code) ? tolower_uni(code) : toupper_uni(code);
  return other <= UINT16_MAX ? static_cast<char16_t>(other) : code;
}

// Whether the letters at `place` and after it are the only letters of their word.
bool AreOnlyLettersOfWord(const std::vector<Symbol>& read, size_t place) {
  size_t first = place, end = place + 2;
  while (first > 0 && !read[first].starts_word) --first;
  while (end < read.size() && !read[end].starts_word) ++end;
  for (size_t at = first; at < end; ++at) {
    if (at != place && at != place + 1 && isalpha_uni(read[at].code)) return false;
  }
  return true;
}

void JoinTwinsReadOnOneLetter(std::vector<Symbol>& read, const Stretch& stretch) {
  // A letter broken by the scan stands on pieces whose columns overlap.
  std::vector<RECT> letters;
  for (const Blob* blob : stretch.blobs) letters.push_back(blob->box);
  std::ranges::sort(letters, {}, &RECT::left);
  std::vector<RECT> joined;
  for (const RECT& box : letters) {
    if (!joined.empty() && box.left < joined.back().right) {
      joined.back() = Union(joined.back(), box);
    } else {
      joined.push_back(box);
    }
  }
  const auto letter_under = [&](const Symbol& one, const Symbol& other) -> const RECT* {
    for (const RECT& box : joined) {
      const auto within = [&](int column) { return column >= box.left && column < box.right; };
      if (within(one.rough_centre) && within(other.rough_centre)) return &box;
    }
    return nullptr;
  };
  const auto holds = [](const Symbol& symbol, char16_t code) {
    return symbol.alternatives.find(code) != std::u16string::npos;
  };
  const auto other_cases = [&](const Symbol& one, const Symbol& other) {
    return one.code != other.code && isalpha_uni(one.code) && tolower_uni(one.code) == tolower_uni(other.code) &&
           holds(one, other.code) && holds(other, one.code);
  };
  for (size_t i = 0; i + 1 < read.size(); ++i) {
    Symbol &one = read[i], &other = read[i + 1];
    if (other.starts_word) continue;
    const RECT* letter = letter_under(one, other);
    if (!letter) continue;
    const bool twice = one.code == other.code && AreCaseTwins(one.code, OtherCase(one.code)) &&
                       Width(*letter) <= kWidestLetterReadTwice * Height(*letter) && AreOnlyLettersOfWord(read, i);
    if (!twice && !other_cases(one, other)) continue;
    const bool starts_word = one.starts_word;
    if (other.uncertainty < one.uncertainty) one = std::move(other);
    one.starts_word = starts_word;
    read.erase(read.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

// Whether a stretch that begins a line may be the mark of a list item set well before its text, as "(a)", "(iv)" or
// "12.": a few blobs, no wider than a few letters.
bool MayBeListMark(const Stretch& stretch, const TextLine& line) {
  constexpr int kMostBlobs = 6;
  constexpr int kWidestInLetters = 3;
  return !stretch.blobs.empty() && static_cast<int>(stretch.blobs.size()) <= kMostBlobs &&
         Width(stretch.box) <= kWidestInLetters * line.size;
}

// Whether a blob is shaped as a parenthesis or a bracket: a thin stroke standing higher than the letters it holds.
bool IsParenthesisShaped(const Blob& blob, const TextLine& line) {
  constexpr int kLeastHeightOverWidth = 2;
  return Height(blob.box) > line.size && Height(blob.box) >= kLeastHeightOverWidth * Width(blob.box);
}

std::vector<const Blob*> BlobsLeftToRight(const Stretch& stretch) {
  std::vector<const Blob*> order = stretch.blobs;
  std::ranges::sort(order, {}, [](const Blob* blob) { return blob->box.left; });
  return order;
}

// Whether a stretch's first and last blobs are parentheses with ink between them.
bool IsBracketed(const Stretch& stretch, const TextLine& line) {
  constexpr size_t kFewestBlobs = 3;
  if (stretch.blobs.size() < kFewestBlobs) return false;
  const std::vector<const Blob*> order = BlobsLeftToRight(stretch);
  return IsParenthesisShaped(*order.front(), line) && IsParenthesisShaped(*order.back(), line);
}

// A mark in parentheses whose parentheses the recogniser reads with its letter as one sign ("(1" as "@"): the
// letters or figures between the parentheses are read on their own, and the parentheses set around them.
void ReadBetweenParentheses(std::vector<Symbol>& read, const Stretch& mark, const TextLine& line,
                            const std::function<std::vector<Symbol>(const Stretch&)>& read_run) {
  constexpr size_t kMostLetters = 4;
  if (!IsBracketed(mark, line)) return;
  const std::vector<const Blob*> order = BlobsLeftToRight(mark);
  const Blob &opening = *order.front(), &closing = *order.back();
  Stretch inside;
  inside.blobs.assign(order.begin() + 1, order.end() - 1);
  for (const Blob* blob : inside.blobs) inside.box = IsEmpty(inside.box) ? blob->box : Union(inside.box, blob->box);
  std::vector<Symbol> letters = read_run(inside);
  const auto letter_or_figure = [](const Symbol& symbol) {
    return isalpha_uni(symbol.code) || isdigit_uni(symbol.code);
  };
  if (letters.empty() || letters.size() > kMostLetters || !std::ranges::all_of(letters, letter_or_figure)) return;
  const auto parenthesis = [](char16_t code, const Blob& blob) {
    return Symbol{.code = code, .starts_word = false, .rough_centre = Center(blob.box).x};
  };
  std::vector<Symbol> marks{parenthesis(u'(', opening)};
  marks.front().starts_word = true;
  for (Symbol& symbol : letters) {
    symbol.starts_word = false;
    marks.push_back(std::move(symbol));
  }
  marks.push_back(parenthesis(u')', closing));
  read = std::move(marks);
}

// Shown alone, the recogniser reads a list's mark in parentheses, as "(1)" or "(ii)", as "@" or as parentheses without
// their letter, and that reading, holding no letter or figure, would be dropped as a speck's. Shown with the item
// after it, the mark is read in its context; the wide gap between them may read as letters, so only what was read over
// the mark's own ink is taken, and only where it holds a letter or figure.
void ReadListMarkBesideItsItem(std::vector<Symbol>& read, const Stretch& mark, const Stretch& item,
                               const TextLine& line,
                               const std::function<std::vector<Symbol>(const Stretch&)>& read_run) {
  Stretch both = mark;
  both.blobs.insert(both.blobs.end(), item.blobs.begin(), item.blobs.end());
  both.box = Union(mark.box, item.box);
  std::vector<Symbol> over_mark;
  for (Symbol& symbol : read_run(both)) {
    if (symbol.rough_centre >= mark.box.left && symbol.rough_centre < mark.box.right) {
      over_mark.push_back(std::move(symbol));
    }
  }
  // A mark whose ink ends in parentheses is taken only with both of them read.
  const auto opening = [](char16_t code) { return code == u'(' || code == u'[' || code == u'{'; };
  const auto closing = [](char16_t code) { return code == u')' || code == u']' || code == u'}'; };
  const bool bracketed = IsBracketed(mark, line);
  if (!over_mark.empty() && !HoldsMarksAlone(over_mark) &&
      (!bracketed || (opening(over_mark.front().code) && closing(over_mark.back().code)))) {
    over_mark.front().starts_word = true;
    read = std::move(over_mark);
    return;
  }
  ReadBetweenParentheses(read, mark, line, read_run);
}

// A list's mark that begins a line, as "(a)", opens with the parenthesis that closes it; the recogniser reads the
// opening one of a thin face as a brace ("{a)"), which no text pairs with a closing parenthesis.
void ReadBraceOpeningAMarkAsParenthesis(std::vector<Symbol>& symbols) {
  constexpr size_t kLongestMark = 6;
  if (symbols.empty() || symbols.front().code != u'{') return;
  for (size_t i = 1; i < symbols.size() && i < kLongestMark; ++i) {
    const char16_t code = symbols[i].code;
    if (symbols[i].starts_word || code == u'}' || code == u'(' || code == u'{') return;
    if (code == u')') {
      symbols.front().code = u'(';
      return;
    }
  }
}

// Reads the line by its stretches; `apart` where each blob is read as a stretch of its own.
std::vector<Symbol> ReadStretches(const TextLine& line, const std::vector<Stretch>& stretches, bool apart,
                                  const Alphabet& alphabet, Rendering rendering, const GraySource& gray,
                                  Leaders leaders) {
  std::vector<StretchReading> readings(stretches.size());
  const bool dinkus = IsDinkusLine(stretches);
  // A line of a few letters that stand as high as capitals, such as the figures of a page number, tells nothing of
  // its x-height: framed by their height, as small letters are, they come out as small as small letters, and the
  // recogniser reads "11" as "n". It is read framed both ways, and the surer reading is kept. So are the asterisks of
  // a dinkus, which in some faces, framed as small letters, read as letters ("ae").
  const std::optional<TextLine> capitals = AsCapitals(line);
  std::vector<Stretch> capital_stretches = capitals ? StretchesOf(*capitals) : std::vector<Stretch>{};
  if (apart) capital_stretches = OneStretchForEachMark(capital_stretches);
  const bool leader_alone = leaders != Leaders::kWithTheirEntries && IsLeaderAlone(line);
  for (size_t index = 0; index < stretches.size(); ++index) {
    const Stretch& stretch = stretches[index];
    if (leader_alone) {
      readings[index].symbols = DotsOf(stretch);
      continue;
    }
    Trace(LogModule::kRecognition, "stretch %d of %d", static_cast<int>(index), static_cast<int>(stretches.size()));
    std::vector<Symbol> read = ReadAroundLeaders(line, stretch, alphabet, rendering, gray, leaders);
    JoinTwinsReadOnOneLetter(read, stretch);
    if (capitals) {
      Trace(LogModule::kRecognition, "stretch %d read again framed as capitals", static_cast<int>(index));
      std::vector<Symbol> other =
          ReadAroundLeaders(*capitals, capital_stretches[index], alphabet, rendering, gray, leaders);
      JoinTwinsReadOnOneLetter(other, capital_stretches[index]);
      if ((IsCapitalsOrFigures(other) || IsAsteriskOfDinkus(other, dinkus)) &&
          MeanUncertainty(other) < MeanUncertainty(read))
        read = std::move(other);
    }
    const bool figures = IsFewFigures(read, stretch);
    const bool number_misread = index == 0 && IsMisreadNumberWithStop(read, stretch, line);
    if (figures || IsFiguresWithOthers(read, stretch) || number_misread) {
      Trace(LogModule::kRecognition, "stretch %d read again framed by its own ink", static_cast<int>(index));
      Stretch alone = stretch;
      alone.own_height = true;
      std::vector<Symbol> other = ReadAroundLeaders(line, alone, alphabet, rendering, gray, leaders);
      ReadOldStyleOnesAmongFigures(other, alphabet);
      // Others among figures are taken back only for a figure on every blob. A list's number that lost its stop or
      // was read as a letter or a figure and a dash is taken back where it reads with a symbol on every blob.
      const bool whole = other.size() == stretch.blobs.size();
      const bool better = figures ? IsBetterFigures(other, read, stretch) : whole;
      const bool number = IsNumberWithStop(other) && whole;
      if (((IsFewFigures(other, alone) || (figures && number)) && better) || (number_misread && number)) {
        read = std::move(other);
        // The stop's shape is that of a full stop, however it was read.
        if (number_misread && number) read.back().code = u'.';
      }
    }
    const bool capitals_lost_a_blob = MayBeAmountReadAsCapitals(read, stretch);
    if (MayBeMisreadAmount(read, stretch) || capitals_lost_a_blob) {
      Trace(LogModule::kRecognition, "stretch %d read again as an amount framed by its own ink",
            static_cast<int>(index));
      Stretch alone = stretch;
      alone.own_height = true;
      std::vector<Symbol> other = ReadAroundLeaders(line, alone, alphabet, rendering, gray, leaders);
      // Figures stand apart: an amount read with a symbol on every blob is kept over capitals that lost one of them.
      if (IsAmount(other, stretch) && (capitals_lost_a_blob || MeanUncertainty(other) < MeanUncertainty(read)))
        read = std::move(other);
    }
    if (index == 0 && IsStrayEnd(read, index, stretches.size()) && MayBeListMark(stretch, line)) {
      Trace(LogModule::kRecognition, "stretch 0 read again beside the next as a list's mark");
      ReadListMarkBesideItsItem(read, stretch, stretches[1], line, [&](const Stretch& run) {
        return ReadAroundLeaders(line, run, alphabet, rendering, gray, leaders);
      });
    }
    if (IsStrayEnd(read, index, stretches.size())) ReadLoneFiguresReadAsMarks(read, stretch.box, line.size, alphabet);
    // A stretch of dashes alone, as an answer left blank after its label is, reads with little confidence, and at an
    // end of the line it would be dropped with the marks of specks.
    const bool dashes = line.lone_dash || IsRowOfDashes(stretch.blobs, line) ||
                        std::ranges::all_of(stretch.blobs, [&](const Blob* blob) { return IsDashOf(*blob, line); });
    if (dashes && (stretch.blobs.size() == 1 ? ReadAsLoneDash(read) : ReadAsDashes(read))) {
      if (read.size() < stretch.blobs.size()) read = OneOnEachBlob(read.front(), stretch);
      readings[index].symbols = std::move(read);
      continue;
    }
    // Dashes alone in a cell were framed by their shape; read as a stop or as letters ("os"), they are dashes still.
    // So is a bar of a dash's shape alone in its stretch, read as an equals sign or an underscore without a dash among
    // its readings: an equals sign has two bars.
    const bool bar_alone = stretch.blobs.size() == 1 && dashes && LooksLikeADashAlone(read);
    if (line.lone_dash || bar_alone) {
      readings[index].symbols =
          OneOnEachBlob(Symbol{.code = u'-', .uncertainty = kStopsByShape, .starts_word = true}, stretch);
      continue;
    }
    // Shown alone, a row of stops is read as fewer stops, as other marks or letters ("os"), or as nothing at all;
    // their shape tells them.
    if (line.stops) {
      const Symbol stop = !read.empty() && ReadAsStops(read)
                              ? read.front()
                              : Symbol{.code = u'.', .uncertainty = kStopsByShape, .starts_word = true};
      readings[index].symbols = OneOnEachBlob(stop, stretch);
      continue;
    }
    readings[index].no_text =
        (HoldsMarksAlone(read) && !IsAsteriskOfDinkus(read, dinkus)) || LiesUnderTheBaseline(stretch, line);
    readings[index].symbols = std::move(read);
  }
  std::vector<Symbol> symbols = WithoutStrayEnds(std::move(readings));
  ReadBraceOpeningAMarkAsParenthesis(symbols);
  WriteTwinsInTheScriptAround(symbols, alphabet);
  SnapToInk(line, symbols);
  const auto read_again = [&](const Stretch& run) {
    return ReadAroundLeaders(line, run, alphabet, rendering, gray, leaders);
  };
  if (ReadLettersLeftInSpaces(line, symbols, read_again)) SnapToInk(line, symbols);
  if (ReadSmallCapitalsAsCapitals(line, symbols, read_again)) SnapToInk(line, symbols);
  WriteSmallTwinsReadAsCapitals(symbols, alphabet, line);
  WriteCapitalsOfTheScriptAround(symbols, alphabet);
  if (DropQuotesReadOnAsianCharacters(symbols, line.blobs)) SnapToInk(line, symbols);
  DropQuotesCutFromTheirLetters(symbols, line.blobs);
  ReadCommasBelowAndCedillasByTheirInk(symbols, line.blobs, alphabet);
  ReadRingsAsSaraAm(symbols, line.blobs, alphabet);
  DropPointsWithoutInkBetweenFigures(line, symbols);
  ReadDegreeSignsBeforeScales(line, symbols, alphabet);
  ReadDegreeSignsByTheirRing(line, symbols, alphabet);
  ReadDegreeSignsLeftOut(line, symbols, alphabet);
  ReadWideGapsAsSpaces(line, symbols);
  ReadSpacesAfterMarksClosingWords(line, symbols);
  ReadSpacesBetweenFigureGroups(line, symbols);
  ReadSpacesBeforeSignsAfterFigures(line, symbols);
  ReadLettersSpacedOutAsTheirWords(line, symbols);
  JoinQuotesReadOnOneMark(symbols, line.blobs);
  ReadApostrophesAfterOpeningDoubleQuotes(symbols, line.blobs, alphabet);
  ReadSingleQuotesLeftOut(symbols, line.blobs, alphabet);
  ReadApostrophesLeftOutOfWords(symbols, line.blobs, alphabet);
  ReadSingleQuotesReadAsDouble(symbols, line.blobs, alphabet);
  ReadApostrophesOfElidedWords(symbols, line.blobs, alphabet);
  ReadZerosOnTheBaseline(line, symbols, alphabet);
  ReadLoneBarsOnTheBaseline(line, symbols, alphabet);
  ReadListMarksReadAsSigns(line, symbols, alphabet);
  ReadLoneMarksAtTheXHeightAsLetters(line, symbols, alphabet);
  ReadRaisedDotsAsAnoTeleia(line, symbols, alphabet);
  ReadQuestionMarksReadAsColons(line, symbols, alphabet);
  ReadQuestionMarksReadAsTwos(line, symbols, alphabet);
  ReadFlatTildesAsDashes(line, symbols);
  ReadPointsReadAsHyphens(line, symbols, alphabet);
  ReadRowsOfDashesReadAsOne(line, symbols);
  JoinDashesReadOnOneBar(line, symbols);
  ReadSerifedIsReadAsT(symbols, line.blobs);
  ReadCapitalIsReadAsOne(symbols, line.blobs, alphabet);
  ReadDoubledStemsReadAsOne(symbols, line.blobs);
  ReadZerosReadAsAtSigns(symbols, alphabet);
  ReadListBulletsByTheirInk(line, symbols, alphabet);
  ReadListRingsByTheirInk(line, symbols, alphabet);
  ReadSeparatorsLeftOut(line, symbols, alphabet);
  ReadMarksLeftOutAtTheLineEnd(line, symbols, alphabet);
  ReadStopsOfListNumbersLeftOut(line, symbols, alphabet);
  ReadStopsBeforeCommasLeftOut(line, symbols, alphabet);
  ReadStopsUnderClosingQuotesLeftOut(line, symbols, alphabet);
  ReadClosingQuotesReadAsTheirStops(line, symbols, alphabet);
  ReadAnoTeleiaLeftOut(line, symbols, alphabet);
  ReadCommasAndQuotesReadAsQuestionMarks(line, symbols, alphabet);
  ReadStopsAndQuotesReadAsOneMark(line, symbols, alphabet);
  ReadMinusSignsLeftOut(line, symbols, alphabet);
  ReadHyphensLeftOutOfCompounds(line, symbols, alphabet);
  ReadDoubleQuotesReadAsSingle(symbols, line.blobs, alphabet);
  ReadStemsOfRomanNumeralsReadAsL(line, symbols);
  ReadSmallLsOfRomanNumeralsAsI(symbols);
  ReadOpeningQuotesReadAsAsterisks(symbols, line.blobs, alphabet);
  ReadLowQuotesReadAsCommas(line, symbols, alphabet);
  ReadRepeatedOnesReadAsOne(line, symbols);
  ReadStemsJoinedBySerifs(line, symbols);
  DropSerifsReadAsQuotes(symbols, line.size, line.blobs);
  JoinOpeningQuotesToTheirWords(symbols);
  JoinClosingQuotesToTheirWords(symbols);
  ReadDashesBeforeNumbersAsMinusSigns(symbols);
  JoinDashesSetOffByThinSpaces(symbols);
  JoinWordsReadApartAfterAnInnerMark(symbols);
  JoinWordsReadApartAtAStop(symbols);
  DropStopsOfSpecksInsideSentences(line, symbols, alphabet);
  DropMarksOfSpecksBeforeWords(line, symbols);
  DropStrayMarksAtTheEnd(symbols);
  SettleCaseByHeight(symbols);
  ReadLowTsReadAsC(symbols);
  SettleFullStopsByTail(symbols, line.blobs, gray.enlargement);
  MeasureSlantsOfApostrophes(symbols, line.blobs);
  return symbols;
}

// Marks of one sign print alike, whole or in the pieces that binarizing cut them into: their boxes and their ink.
bool AreAlikeMarks(const Stretch& one, const Stretch& other) {
  const auto ink = [](const Stretch& mark) {
    int pixels = 0;
    for (const Blob* blob : mark.blobs) pixels += blob->ink;
    return pixels;
  };
  const auto alike = [](int a, int b) { return std::abs(a - b) <= kMostPrintDifference * std::max(a, b) + 1; };
  const RECT &a = one.box, &b = other.box;
  return alike(Height(a), Height(b)) && alike(Width(a), Width(b)) &&
         std::abs(a.top - b.top) <= kMostPrintDifference * std::max(Height(a), Height(b)) + 1 &&
         std::abs(ink(one) - ink(other)) <= kMostInkDifference * std::max(ink(one), ink(other));
}

// The marks of a dinkus print alike, so that they are one sign: where the recogniser, reading them one by one, took
// one of them for an asterisk and others for letters ("k w", "O K * O k"), which no word is, each of them is the
// asterisk, on its print, as sure as its shape and its likeness to the others make it. So is each where every mark is
// shaped as an asterisk, however the recogniser read them: a small asterisk binarized to 1 bit, its arms a pixel or two
// thick, reads as "o" or "k" ("oe" for "* * *").
std::optional<std::vector<Symbol>> AsteriskOnEachMark(const std::vector<Stretch>& marks,
                                                      const std::vector<Symbol>& read) {
  if (!std::ranges::all_of(marks, [&](const Stretch& mark) { return AreAlikeMarks(mark, marks.front()); }))
    return std::nullopt;
  const auto asterisk = std::ranges::find(read, u'*', &Symbol::code);
  const bool star_shaped =
      std::ranges::all_of(marks, [](const Stretch& mark) { return IsStarShaped(mark.blobs, mark.box); });
  if (asterisk == read.end() && !star_shaped) return std::nullopt;
  const int uncertainty = asterisk == read.end() ? kStopsByShape : std::min(asterisk->uncertainty, kStopsByShape);
  std::vector<Symbol> asterisks;
  for (const Stretch& mark : marks) {
    const RECT& box = mark.box;
    asterisks.push_back({.code = u'*',
                         .uncertainty = uncertainty,
                         .starts_word = true,
                         .rough_centre = Center(box).x,
                         .box = box,
                         .body = box});
  }
  return asterisks;
}

// Shown alone, a small asterisk is read with little confidence, and a line of three hopeless symbols was dropped
// with the specks of dirt. The asterisks of a dinkus, alike and set evenly in their row, are as sure as their shape.
std::vector<Symbol> AsSureAsTheirShape(std::vector<Symbol> asterisks) {
  for (Symbol& asterisk : asterisks) asterisk.uncertainty = std::min(asterisk.uncertainty, kStopsByShape);
  return asterisks;
}

// The asterisks of a dinkus, one on each of its marks: as read, where each mark was read as one, and otherwise by
// their likeness; none where the marks are no asterisks. Shown alone, a mark may also be read as nothing at all.
std::optional<std::vector<Symbol>> AsterisksOfDinkus(const std::vector<Stretch>& marks, std::vector<Symbol> read) {
  if (IsAsteriskOfDinkus(read, true) && read.size() == marks.size()) return AsSureAsTheirShape(std::move(read));
  return AsteriskOnEachMark(marks, read);
}

}  // namespace

std::vector<Symbol> ReadLine(const TextLine& line, const Alphabet& alphabet, Rendering rendering,
                             const GraySource& gray, Leaders leaders) {
  const std::vector<Stretch> stretches = WithoutInkUnderTheEnds(StretchesOf(line), line);
  // The marks of a dinkus set close share a stretch, where the recogniser, shown them by their own height, takes them
  // for letters ("OK OK"). Read one by one, as those set far apart are, they are kept where all of them read as
  // asterisks; capitals spaced out in a heading ("M O A T") keep their reading as one word.
  const std::vector<Stretch> marks = OneStretchForEachMark(stretches);
  if (marks.size() > stretches.size() && IsDinkusLine(marks)) {
    std::vector<Symbol> apart = ReadStretches(line, marks, true, alphabet, rendering, gray, leaders);
    if (std::optional<std::vector<Symbol>> asterisks = AsterisksOfDinkus(marks, apart)) return *std::move(asterisks);
  }
  std::vector<Symbol> read = ReadStretches(line, stretches, false, alphabet, rendering, gray, leaders);
  // The marks of a dinkus set far apart are a stretch each.
  if (IsDinkusLine(stretches)) {
    if (std::optional<std::vector<Symbol>> asterisks = AsterisksOfDinkus(stretches, read)) return *std::move(asterisks);
  }
  return read;
}

}  // namespace velmora::reader
