#include "engines/reader/block_text.h"

#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>

#include "support/text.h"
#include "support/unicode.h"
#include "text/characters/classify.h"

namespace velmora::reader {
namespace {

using tesseract::RIL_SYMBOL;
using tesseract::RIL_TEXTLINE;
using tesseract::RIL_WORD;

// Two readings of a word stand in the same place when their boxes share at least this much of each one's area.
constexpr double kLeastSharedArea = 0.5;

// Two readings of a word on one line stand in the same place when they share at least this much of each one's width.
constexpr double kLeastSharedWidth = 0.5;

// Ink in a word's box lower than this share of the box's height is no letter's: a speck, or a full stop.
constexpr double kLeastLetterHeight = 0.25;

RECT BoxOf(const tesseract::PageIterator& result, tesseract::PageIteratorLevel level) {
  int left = 0, top = 0, right = 0, bottom = 0;
  result.BoundingBox(level, &left, &top, &right, &bottom);
  return {left, top, right, bottom};
}

std::string TextAt(const tesseract::ResultIterator& result, tesseract::PageIteratorLevel level) {
  const std::unique_ptr<char[]> owned(result.GetUTF8Text(level));
  return std::string(Trim(ViewOf(owned.get())));
}

BlockLine LineAt(const tesseract::ResultIterator& result) {
  BlockLine line{.box = BoxOf(result, RIL_TEXTLINE), .right_to_left = !result.ParagraphIsLtr()};
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (result.Baseline(RIL_TEXTLINE, &x1, &y1, &x2, &y2)) line.baseline = (y1 + y2) / 2;
  // The whole height, and the reach of the ascenders above the x-height and of the descenders below the baseline,
  // which is negative.
  float height = 0, descenders = 0, ascenders = 0;
  result.RowAttributes(&height, &descenders, &ascenders);
  if (height > 0)
    line.row =
        RowModel{.ascent = height + descenders, .x_height = height + descenders - ascenders, .descent = -descenders};
  return line;
}

BlockWord WordAt(const tesseract::ResultIterator& result) {
  const char* data = result.WordRecognitionLanguage();
  return {.box = BoxOf(result, RIL_WORD),
          .confidence = result.Confidence(RIL_WORD),
          .follows_space = result.BlanksBeforeWord() > 0,
          .left_to_right = result.WordDirection() == tesseract::DIR_LEFT_TO_RIGHT,
          .data = data ? data : ""};
}

bool IsDirectionMark(char32_t character) {
  return character == U'\u200E' || character == U'\u200F' || character == U'\u061C';
}

bool IsLetterOfScript(char32_t character) {
  return IsRightToLeftCharacter(character) && !isdigit_uni(character) && !IsDirectionMark(character);
}

// The vowel points and cantillation marks of Hebrew, which its dictionaries leave out: a word is looked up by its
// letters alone, as most Hebrew is written.
bool IsHebrewPoint(char16_t unit) {
  return (classifyUni(unit) & kUniScriptMask) == kUniHebrew && bidiclass_uni(unit) == BidiClass::kNonSpacingMark;
}

// The word as a dictionary takes it.
std::u16string Unmarked(std::string_view text) {
  std::u16string word = ToUtf16(text);
  std::erase_if(word, [](char16_t unit) { return IsDirectionMark(unit) || IsHebrewPoint(unit); });
  return word;
}

// Letters of the right-to-left script with their points and the punctuation around them: no digit, no Latin letter,
// no sign such as % that the script's data puts for a Latin letter that it cannot read.
bool IsWordOfScript(std::string_view text) {
  bool has_letter = false;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (IsLetterOfScript(character)) {
      has_letter = true;
    } else if (bidiclass_uni(character) != BidiClass::kNonSpacingMark && !ispunct_uni(character) &&
               !IsDirectionMark(character)) {
      return false;
    }
  }
  return has_letter;
}

bool HasLetter(std::string_view text) {
  while (!text.empty()) {
    if (isalpha_uni(TakeCharacter(text))) return true;
  }
  return false;
}

// Han characters, kana and Hangul: the letters of Chinese, Japanese and Korean.
bool IsAsianLetter(char32_t character) {
  const uint32_t script = classifyUni(character) & kUniScriptMask;
  return script == kUniCjk || script == kUniKana || script == kUniHangul;
}

// Asian letters with the figures and punctuation between them ("2024년", "3月"), and at least one such letter.
bool IsAsianWord(std::string_view text) {
  bool has_letter = false;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (IsAsianLetter(character)) {
      has_letter = true;
    } else if (!ispunct_uni(character) && !isdigit_uni(character)) {
      return false;
    }
  }
  return has_letter;
}

bool HasLetterOrDigit(std::string_view text) {
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (isalpha_uni(character) || isdigit_uni(character)) return true;
  }
  return false;
}

bool SharesMostOf(const RECT& a, const RECT& b) {
  const int64_t shared = Area(Intersection(a, b));
  return shared >= kLeastSharedArea * Area(a) && shared >= kLeastSharedArea * Area(b);
}

// The words of `alone` that stand where `box` does, in their reading order: each lies mostly within the box's width
// on the line, and together they cover most of it. None where a word reaches far past the box. The words of a line
// stand side by side, and the two data may give one word's box different heights: the English data gives a short
// guess the height of its own letters ("my" over the x-height of "צוות").
std::vector<const BlockWord*> WordsInPlace(const BlockText& alone, const RECT& box) {
  std::vector<const BlockWord*> found;
  RECT covered{};
  for (const BlockLine& line : alone) {
    if (!IsOverlapRects(line.box, box)) continue;
    for (const BlockWord& word : line.words) {
      if (!IsOverlapRects(word.box, box)) continue;
      if (OverlapWidth(word.box, box) < kLeastSharedWidth * Width(word.box)) return {};
      found.push_back(&word);
      covered = found.size() == 1 ? word.box : Union(covered, word.box);
    }
  }
  const int shared = OverlapWidth(covered, box);
  if (found.empty() || shared < kLeastSharedWidth * Width(covered) || shared < kLeastSharedWidth * Width(box))
    return {};
  return found;
}

size_t LetterCount(std::string_view text) {
  size_t letters = 0;
  while (!text.empty()) letters += isalpha_uni(TakeCharacter(text)) ? 1 : 0;
  return letters;
}

// The letters of the right-to-left script in the text, without their points.
size_t LettersOfScript(std::string_view text) {
  size_t letters = 0;
  while (!text.empty()) letters += IsLetterOfScript(TakeCharacter(text)) ? 1 : 0;
  return letters;
}

// The recogniser's mean confidence in the symbols of the word that are not vowel points: the Latin reading of a pointed
// word has no symbols for its points, which the recogniser reads as symbols of their own and is less sure of than of
// the letters under them. A word of points alone is weighed by them.
float MeanConfidenceOfLetters(const BlockWord& word) {
  BlockWord letters = word;
  std::erase_if(letters.symbols, [](const BlockSymbol& symbol) {
    const std::u16string text = ToUtf16(symbol.text);
    return !text.empty() && std::ranges::all_of(text, IsHebrewPoint);
  });
  return MeanConfidence({letters.symbols.empty() ? word : letters});
}

// Most strings of two or three Latin letters are words or abbreviations of the English dictionary, so that a Latin
// guess so short ("man", "nay") is known tells little about it.
constexpr size_t kFewestLettersOfATellingGuess = 4;

// The recogniser is at least this sure, on the mean, of the letters of a word of the script that a lone Latin guess
// gives way to, in its percent.
constexpr float kSureLettersOfAScriptWord = 90;

// Whether the recogniser read vowel points on the word: Latin letters have none.
bool HasHebrewPoint(std::string_view text) { return std::ranges::any_of(ToUtf16(text), IsHebrewPoint); }

// The script's reading of the place of a Latin guess, as one word: one word of the script, or several that the
// dictionaries all know, weighed by their symbols together and by the mean of their confidences.
struct ScriptReading {
  BlockWord word;
  bool known = false;
};

std::optional<ScriptReading> ScriptReadingOf(std::span<const BlockWord* const> lettered, const KnownWord& known) {
  if (lettered.empty()) return std::nullopt;
  ScriptReading reading{.word = *lettered.front(), .known = true};
  reading.word.symbols.clear();
  double confidence = 0;
  for (const BlockWord* word : lettered) {
    const std::string text = word->Text();
    if (!IsWordOfScript(text)) return std::nullopt;
    reading.known = reading.known && known(Unmarked(text));
    confidence += word->confidence;
    reading.word.symbols.insert(reading.word.symbols.end(), word->symbols.begin(), word->symbols.end());
  }
  // Several words stand for one guess only where each is a word that the dictionaries know.
  if (lettered.size() > 1 && !reading.known) return std::nullopt;
  reading.word.confidence = static_cast<float>(confidence / static_cast<double>(lettered.size()));
  return reading;
}

// Where a guess stands: among the words of the script on its line, and in a block mostly of the script.
struct GuessPlace {
  bool among_script = false;
  bool in_block_of_script = false;
};

bool ScriptReadingWins(const BlockWord& guess, const ScriptReading& reading, const KnownWord& known, GuessPlace place) {
  const BlockWord& own = reading.word;
  const std::string own_text = own.Text(), guess_text = guess.Text();
  const bool own_known = reading.known, guess_in_dictionary = known(Unmarked(guess_text));
  // Figures give way only to a word that the dictionaries know: numbers are figures in the script's text too.
  if (!HasLetter(guess_text) && !own_known) return false;
  const bool guess_known = guess_in_dictionary && LetterCount(guess_text) >= kFewestLettersOfATellingGuess;
  // A Latin word that stands alone among the words of the script is a word the dictionaries know and long enough
  // to tell, as an address or a name of a product is, or an abbreviation, which the script's data reads in fewer
  // letters than it has ("סע" for "PDF"); a short string of Latin letters there, such as "Wan" for "הַגֶּשֶׁר", is
  // a pointed word of the script that the recogniser read in the Latin letters it was surest of, word for word far
  // surer than of the script's reading with its points. So is a known Latin word where the script's reading holds
  // vowel points, which no Latin word has ("wand" for "לְהָבִיא"). In a block mostly of the script, a word of the
  // script that the recogniser misread ("יע" for "יש") and that the dictionaries therefore do not know stands against
  // such a guess as well ("w\"" there): the line's script and the zone's tell it, not the word's confidence, which
  // for a misread word of the script is low. A pointed reading that no dictionary knows may be the script's data
  // making points of Latin letters, and stands only with the dictionaries' word.
  const bool own_stands = own_known || (place.in_block_of_script && !HasHebrewPoint(own_text));
  if (place.among_script && HasLetter(guess_text) && (!guess_known || HasHebrewPoint(own_text)) && own_stands &&
      LettersOfScript(own_text) >= LetterCount(guess_text) && MeanConfidenceOfLetters(own) >= kSureLettersOfAScriptWord)
    return true;
  const float weight = own_known == guess_known ? 0 : own_known ? kWeightOfAKnownWord : -kWeightOfAKnownWord;
  if (own.confidence + weight >= guess.confidence) return true;
  // The word confidences say little between them unless the guess is a telling word that the dictionaries know and
  // the script's reading is not: of a long word of the script in a noisy line, or of a word with its vowel points,
  // which the recogniser's own word list holds without them, it may be sure of each symbol and of the word hardly at
  // all, while a short Latin word comes out far surer. The reading whose letters it is on the mean as sure of stays.
  return (own_known || !guess_known) && MeanConfidenceOfLetters(own) >= MeanConfidenceOfLetters(guess);
}

// The recogniser gives the words of a right-to-left line in reading order, but a run of Latin words from the left, as
// they read. A word of such a run that is now of the line's own script stands apart from the words of the run beside
// it: the pieces of the run, which lies from `first` to `end` on the line, take their places from the right.
void OrderRunFromTheRight(std::vector<BlockWord>& words, size_t first, size_t end, const std::vector<bool>& replaced) {
  std::vector<std::vector<BlockWord>> pieces;
  for (size_t i = first; i < end; ++i) {
    if (pieces.empty() || replaced[i] || replaced[i - 1]) pieces.emplace_back();
    pieces.back().push_back(std::move(words[i]));
  }
  const bool follows_space = pieces.front().front().follows_space;
  size_t place = first;
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    for (BlockWord& word : *piece) {
      word.follows_space = place == first ? follows_space : true;
      words[place++] = std::move(word);
    }
  }
}

// A line of the script that the recogniser took for one that reads from the left, its words in that order, now
// reads from the right: its words from the right, each run of those that read from the left, as Latin words and
// figures do, in its own order.
void ReadFromTheRight(BlockLine& line) {
  std::vector<BlockWord>& words = line.words;
  const bool follows_space = words.front().follows_space;
  std::ranges::stable_sort(words, std::greater<>(), [](const BlockWord& word) { return Center(word.box).x; });
  for (auto run = words.begin(); run != words.end();) {
    const auto end = std::find_if(run, words.end(), [](const BlockWord& word) { return !word.left_to_right; });
    std::reverse(run, end);
    run = std::find_if(end, words.end(), [](const BlockWord& word) { return word.left_to_right; });
  }
  for (BlockWord& word : words) word.follows_space = true;
  words.front().follows_space = follows_space;
  line.right_to_left = true;
}

bool IsOfScript(const BlockWord& word, std::span<const std::string> script_data) {
  return std::ranges::count(script_data, word.data) && HasLetter(word.Text());
}

// Whether the script's words are at least half of the lines' words that hold a letter.
bool IsMostlyOfScript(std::span<const BlockLine> lines, std::span<const std::string> script_data) {
  ptrdiff_t lettered = 0, of_script = 0;
  for (const BlockLine& line : lines) {
    lettered += std::ranges::count_if(line.words, [](const BlockWord& word) { return HasLetter(word.Text()); });
    of_script +=
        std::ranges::count_if(line.words, [&](const BlockWord& word) { return IsOfScript(word, script_data); });
  }
  return 2 * of_script >= lettered;
}

// The runs of the line's words that stand from left to right and hold a word now read in the line's own script.
void RestoreReadingOrder(BlockLine& line, const std::vector<bool>& replaced) {
  std::vector<BlockWord>& words = line.words;
  for (size_t first = 0; first < words.size();) {
    size_t end = first + 1;
    while (end < words.size() && words[end].box.left > words[end - 1].box.left) ++end;
    if (end - first > 1 && std::any_of(replaced.begin() + first, replaced.begin() + end, std::identity())) {
      OrderRunFromTheRight(words, first, end, replaced);
    }
    first = end;
  }
}

// A measured ascender line is where the tall letters end, and the lines that hold them reach it within a pixel or
// two. The layout counts no letter as an ascender that rises less than a quarter of an x-height above the others, so
// where the ink of most lines stops short of its ascender line by more than that, in x-heights, it was guessed.
constexpr double kGuessedAscenderShortfall = 0.25;

double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::ranges::nth_element(values, middle);
  return *middle;
}

}  // namespace

std::vector<RECT> FramesAtTheInksAscent(const BlockText& text, int padding) {
  std::vector<RECT> frames(text.size());
  // In x-heights of each line, so that lines of other sizes in the block weigh alike.
  std::vector<double> shortfalls, ink_ascents;
  for (const BlockLine& line : text) {
    if (!line.baseline || !line.row || line.row->x_height <= 0) continue;
    const RowModel& row = *line.row;
    shortfalls.push_back((line.box.top - (*line.baseline - row.ascent)) / row.x_height);
    ink_ascents.push_back((*line.baseline - line.box.top) / row.x_height);
  }
  if (shortfalls.empty() || Median(shortfalls) <= kGuessedAscenderShortfall) return frames;
  const double ink_ascent = Median(ink_ascents);
  for (size_t i = 0; i < text.size(); ++i) {
    const BlockLine& line = text[i];
    if (!line.baseline || !line.row || line.row->x_height <= 0) continue;
    const int baseline = *line.baseline;
    const int top = std::min(line.box.top, static_cast<int>(std::lround(baseline - ink_ascent * line.row->x_height)));
    // Lines whose own ink reaches the layout's ascender line keep the frame that it gave them.
    if (top <= std::lround(baseline - line.row->ascent)) continue;
    const int bottom = std::max(line.box.bottom, static_cast<int>(std::lround(baseline + line.row->descent)));
    frames[i] = {line.box.left - padding, top - padding, line.box.right + padding, bottom + padding};
  }
  return frames;
}

std::vector<RECT> FramesAroundTheInk(const BlockText& text, double white_per_height, int padding) {
  std::vector<RECT> frames;
  for (const BlockLine& line : text) {
    const int white = static_cast<int>(std::lround(white_per_height * Height(line.box)));
    frames.push_back(Inflate(line.box, padding, white));
  }
  return frames;
}

float MeanConfidence(const std::vector<BlockWord>& words) {
  double sum = 0;
  size_t count = 0;
  for (const BlockWord& word : words) {
    for (const BlockSymbol& symbol : word.symbols) sum += symbol.confidence, ++count;
  }
  return count ? static_cast<float>(sum / count) : 0.0f;
}

std::string BlockWord::Text() const {
  std::string text;
  for (const BlockSymbol& symbol : symbols) text += symbol.text;
  return text;
}

namespace {

// Whether the recogniser's box of a symbol says where it stands in its word. In lines that run down the page the
// recogniser gives its symbols boxes of no width at the left edge of the area read, outside their word.
bool PlacesSymbol(const RECT& symbol, const RECT& word) {
  return Width(symbol) > 0 && Height(symbol) > 0 && !IsEmpty(Intersection(symbol, word));
}

// The symbols of a word some of whose boxes say nothing get equal shares of the word's box along its length: down
// the word when it is taller than wide, across it otherwise.
void PlaceSymbolsInWord(BlockWord& word) {
  const auto placed = [&](const BlockSymbol& symbol) { return PlacesSymbol(symbol.box, word.box); };
  if (word.symbols.empty() || std::ranges::all_of(word.symbols, placed)) return;
  const bool down = Height(word.box) > Width(word.box);
  const int start = down ? word.box.top : word.box.left;
  const int length = down ? Height(word.box) : Width(word.box);
  const auto count = static_cast<int64_t>(word.symbols.size());
  for (int64_t i = 0; i < count; ++i) {
    RECT& box = word.symbols[static_cast<size_t>(i)].box;
    box = word.box;
    const int from = start + static_cast<int>(length * i / count);
    const int to = start + static_cast<int>(length * (i + 1) / count);
    (down ? box.top : box.left) = from;
    (down ? box.bottom : box.right) = to;
  }
}

}  // namespace

BlockText BlockTextOf(tesseract::ResultIterator& result) {
  BlockText text;
  do {
    if (text.empty() || result.IsAtBeginningOf(RIL_TEXTLINE)) text.push_back(LineAt(result));
    BlockLine& line = text.back();
    if (line.words.empty() || result.IsAtBeginningOf(RIL_WORD)) line.words.push_back(WordAt(result));
    line.words.back().symbols.push_back(
        {TextAt(result, RIL_SYMBOL), BoxOf(result, RIL_SYMBOL), result.Confidence(RIL_SYMBOL)});
  } while (result.Next(RIL_SYMBOL));
  for (BlockLine& line : text) {
    for (BlockWord& word : line.words) PlaceSymbolsInWord(word);
  }
  return text;
}

bool IsOtherScriptGuess(const BlockWord& word, std::span<const std::string> script_data) {
  return !std::ranges::count(script_data, word.data) && HasLetterOrDigit(word.Text());
}

namespace {

// Whether the word of the line at `index` stands among words of the script: no word beside it, read by other data,
// is a Latin word that the dictionaries know. The ends of the line count as the script's, and so do the Latin scraps
// that the recogniser makes of pointed words and of the noise beside them ("!HPN? Wp"), and the guesses that
// `gives_way` marks as giving way to the script's reading.
// A run of guesses weighed as one, from `index` to `end`, stands among the words beside the run.
bool StandsAmongScript(const std::vector<BlockWord>& words, size_t index, size_t end,
                       std::span<const std::string> script_data, const KnownWord& known,
                       const std::vector<bool>& gives_way) {
  const auto latin = [&](size_t at) {
    if (at >= words.size() || gives_way[at] || !IsOtherScriptGuess(words[at], script_data)) return false;
    const std::string text = words[at].Text();
    return HasLetter(text) && known(Unmarked(text));
  };
  return !latin(index - 1) && !latin(end);
}

// Whether a word of `alone` lies over most of the width of both boxes, the places of two guesses side by side.
bool IsWordOverBoth(const BlockText& alone, const RECT& first, const RECT& second) {
  const auto over = [](const RECT& word, const RECT& place) {
    return IsOverlapRects(word, place) && OverlapWidth(word, place) >= kLeastSharedWidth * Width(place);
  };
  for (const BlockLine& line : alone) {
    for (const BlockWord& word : line.words) {
      if (over(word.box, first) && over(word.box, second)) return true;
    }
  }
  return false;
}

// Guesses side by side as one guess over their places, of their mean confidence.
BlockWord GuessOverRun(std::span<const BlockWord> run) {
  BlockWord guess = run.front();
  double confidence = 0;
  for (const BlockWord& word : run.subspan(1)) {
    guess.box = Union(guess.box, word.box);
    guess.symbols.insert(guess.symbols.end(), word.symbols.begin(), word.symbols.end());
  }
  for (const BlockWord& word : run) confidence += word.confidence;
  guess.confidence = static_cast<float>(confidence / static_cast<double>(run.size()));
  return guess;
}

// The words read in the place of a guess that hold a letter: the script's data may read a list's number, or a figure
// beside a word, as a word of its own where the guess holds both ("pat" for "1. אֵין"), and a short Latin guess may
// stand where two words of the script do ("Wan" for "סְגִירַת הַגֶּשֶׁר").
std::vector<const BlockWord*> LetteredWordsAmong(std::span<const BlockWord* const> words) {
  std::vector<const BlockWord*> lettered;
  for (const BlockWord* word : words) {
    if (HasLetter(word->Text())) lettered.push_back(word);
  }
  return lettered;
}

}  // namespace

bool IsFigure(const BlockSymbol& symbol) {
  std::string_view rest = symbol.text;
  if (rest.empty() || !isdigit_uni(TakeCharacter(rest))) return false;
  while (!rest.empty()) {
    if (!IsDirectionMark(TakeCharacter(rest))) return false;
  }
  return true;
}

namespace {

// The figures that the recogniser reads for the percent sign: one or two.
constexpr size_t kMostFiguresReadForTheSign = 2;

bool IsStop(const BlockSymbol& symbol) { return symbol.text == "." || symbol.text == ","; }

// The symbols of a word, from `first` to `end`, that may be a percentage read as figures: a figure of its own and
// those of the sign at the least, or the percent sign among figures, with stops and commas only between and around
// them; and those figures.
struct PossiblePercentage {
  size_t first = 0, end = 0;
  std::string figures;
};

std::optional<PossiblePercentage> PossiblePercentageIn(const std::vector<BlockSymbol>& symbols) {
  constexpr size_t kFewestFigures = 3, kFewestFiguresBesideTheSign = 2;
  const auto of_number = [](const BlockSymbol& symbol) {
    return IsFigure(symbol) || IsStop(symbol) || symbol.text == "%";
  };
  const auto first = std::ranges::find_if(symbols, IsFigure);
  if (first == symbols.end()) return std::nullopt;
  auto start = first;
  while (start != symbols.begin() && of_number(*(start - 1))) --start;
  const auto end = std::find_if_not(first, symbols.end(), of_number);
  // Figures elsewhere in the word, past a letter, make it no percentage.
  if (std::any_of(end, symbols.end(), IsFigure)) return std::nullopt;
  PossiblePercentage possible{
      static_cast<size_t>(start - symbols.begin()), static_cast<size_t>(end - symbols.begin()), {}};
  bool has_sign = false;
  size_t count = 0;
  for (auto symbol = start; symbol != end; ++symbol) {
    if (symbol->text == "%") has_sign = true;
    if (IsFigure(*symbol)) possible.figures += symbol->text, ++count;
  }
  if (count < (has_sign ? kFewestFiguresBesideTheSign : kFewestFigures)) return std::nullopt;
  return possible;
}

// The Latin reading of a percentage as its number and the sign after it, without the marks around them; nothing
// when it is not one. Read from the left, the sign stands after the number, or before it where the line sets it on
// the number's left.
std::optional<std::vector<BlockSymbol>> PercentageOf(const std::vector<BlockWord>& latin) {
  if (latin.size() != 1) return std::nullopt;
  std::vector<BlockSymbol> percentage = latin.front().symbols;
  while (!percentage.empty() && IsStop(percentage.back())) percentage.pop_back();
  percentage.erase(percentage.begin(), std::ranges::find_if_not(percentage, IsStop));
  if (percentage.size() >= 2 && percentage.front().text == "%") {
    std::rotate(percentage.begin(), percentage.begin() + 1, percentage.end());
  }
  if (percentage.size() < 2 || percentage.back().text != "%" ||
      !std::all_of(percentage.begin(), percentage.end() - 1, IsFigure))
    return std::nullopt;
  return percentage;
}

}  // namespace

void ReadPercentSignsReadAsFigures(BlockText& text, const LatinReadingOf& read_in_latin) {
  for (BlockLine& line : text) {
    if (!line.right_to_left || IsEmpty(line.box)) continue;
    for (BlockWord& word : line.words) {
      const std::optional<PossiblePercentage> possible = PossiblePercentageIn(word.symbols);
      if (!possible) continue;
      const auto first = word.symbols.begin() + static_cast<ptrdiff_t>(possible->first);
      const auto end = word.symbols.begin() + static_cast<ptrdiff_t>(possible->end);
      // The stops and commas are left out of the box read: the Latin data reads the ink of an Arabic comma as a
      // quotation mark that hides the number.
      RECT box{};
      for (auto symbol = first; symbol != end; ++symbol) {
        if (!IsStop(*symbol)) box = IsEmpty(box) ? symbol->box : Union(box, symbol->box);
      }
      if (IsEmpty(box)) continue;
      std::optional<std::vector<BlockSymbol>> percentage = PercentageOf(read_in_latin(line, box));
      if (!percentage) continue;
      std::string read;
      for (auto symbol = percentage->begin(); symbol != percentage->end() - 1; ++symbol) read += symbol->text;
      const std::string& figures = possible->figures;
      if (read.size() >= figures.size() || figures.size() - read.size() > kMostFiguresReadForTheSign ||
          (!figures.starts_with(read) && !figures.ends_with(read)))
        continue;
      for (auto symbol = first; symbol != end; ++symbol) {
        if (IsStop(*symbol)) percentage->push_back(*symbol);
      }
      const bool whole_word = possible->first == 0 && possible->end == word.symbols.size();
      word.symbols.erase(first, end);
      word.symbols.insert(word.symbols.begin() + static_cast<ptrdiff_t>(possible->first), percentage->begin(),
                          percentage->end());
      if (whole_word) word.left_to_right = true;
    }
  }
}

void PutClosingMarksAfterNumbers(BlockText& text) {
  constexpr std::string_view kClosingMarks[] = {".", ",", ":", ";"};
  const auto closing = [&](const BlockSymbol& symbol) { return std::ranges::count(kClosingMarks, symbol.text) > 0; };
  for (BlockLine& line : text) {
    if (!line.right_to_left) continue;
    for (BlockWord& word : line.words) {
      const auto marks_end = std::ranges::find_if_not(word.symbols, closing);
      if (marks_end == word.symbols.begin() || marks_end == word.symbols.end() ||
          !std::all_of(marks_end, word.symbols.end(), IsFigure))
        continue;
      std::rotate(word.symbols.begin(), marks_end, word.symbols.end());
    }
  }
}

namespace {

constexpr std::string_view kArabicComma = "\u060C", kArabicSemicolon = "\u061B", kHamza = "\u0621";
constexpr std::string_view kClosingGuillemet = "\u00BB";

bool IsArabicLetter(const BlockSymbol& symbol) {
  std::string_view rest = symbol.text;
  if (rest.empty()) return false;
  const uint32_t kind = classifyUni(TakeCharacter(rest));
  return (kind & kUniScriptMask) == kUniArabic && (kind & kUniLetter);
}

// The columns of the first run of ink from the left of a box, up to a column of white: the mark that ends a word of a
// right-to-left line, where the recogniser gave it a box that takes in the letter or the figure before it.
RECT LeftmostInkOf(const RECT& box, const InkPiecesOf& ink_pieces) {
  const auto has_ink = [&](int x) { return !ink_pieces({x, box.top, x + 1, box.bottom}).empty(); };
  int first = box.left;
  while (first < box.right && !has_ink(first)) ++first;
  int end = first;
  while (end < box.right && has_ink(end)) ++end;
  return first < box.right ? RECT{first, box.top, end, box.bottom} : box;
}

// A guillemet is two chevrons or arcs side by side, alike in height and foot. Set apart, the second is the next run of
// ink columns to the right, no further from the first than its width, within the band of the first's height and half
// of it above and below, where a letter's stroke beside a comma runs out of the band. Set close, the two stand as one
// run of columns whose middle rows cross ink twice; the comma's stroke crosses each row once.
bool IsAGuillemet(const RECT& ink, const InkPiecesOf& ink_pieces) {
  constexpr int kLeastLikeHeightPercent = 70;  // of the taller of the two
  const int width = ink.right - ink.left, height = ink.bottom - ink.top;
  const auto has_ink = [&](int x, int y) { return !ink_pieces({x, y, x + 1, y + 1}).empty(); };
  for (int y = ink.top + height / 3; y < ink.bottom - height / 3; ++y) {
    int runs = 0;
    for (int x = ink.left; x < ink.right; ++x) runs += has_ink(x, y) && (x == ink.left || !has_ink(x - 1, y));
    if (runs >= 2) return true;
  }
  const RECT band = {ink.right, ink.top - height / 2, ink.right + 3 * width, ink.bottom + height / 2};
  const RECT next = LeftmostInkOf(band, ink_pieces);
  if (next == band || next.left - ink.right > width) return false;
  const std::vector<RECT> pieces = ink_pieces(next);
  if (pieces.size() != 1) return false;
  const int next_height = pieces.front().bottom - pieces.front().top;
  return 100 * std::min(height, next_height) >= kLeastLikeHeightPercent * std::max(height, next_height) &&
         std::abs(pieces.front().bottom - ink.bottom) * 4 <= height;
}

// Where the foot of a mark read in the comma's place must stand: a guillemet's chevron, which may also pass for the
// comma's stroke, stands clear above the baseline.
enum class CommaFoot { kNotBelowTheBaseline, kOnTheBaseline };

// Whether the mark may be a Latin comma, which hangs below the baseline: after a figure it may, and stays; after an
// Arabic letter any comma is the Arabic one, and a foot dipping below the baseline is the round head of the turned
// comma in faces that draw it so, or a baseline found a little high.
enum class LatinComma { kPossible, kRuledOut };

// The Arabic comma, a comma turned over, is one stroke taller than it is wide that stands on the baseline, a good
// deal taller than a full stop and well short of the letters; the Latin comma hangs below the baseline, and a colon or
// a semicolon is two pieces of ink.
bool HasArabicCommaInk(const BlockLine& line, const BlockSymbol& mark, const InkPiecesOf& ink_pieces,
                       LatinComma latin_comma, CommaFoot foot = CommaFoot::kNotBelowTheBaseline) {
  constexpr int kTallnessPercent = 135;  // of the stroke's width
  constexpr int kLowestPercent = 14;     // of the line's height
  // Some faces draw the comma small, an eighth of the line's height (Cortoba): a stroke of so many rows at the least
  // is no full stop grown a row by its edge, as a dot of two or three rows may be.
  constexpr int kLowestPercentOfALongStroke = 11;  // of the line's height
  constexpr int kLeastRowsOfALongStroke = 6;
  constexpr int kHighestPercent = 40;                   // of the line's height
  constexpr int kBelowBaselinePercent = 25;             // of the stroke's height, where a Latin comma may stand there
  constexpr int kBelowBaselinePercentAfterLetter = 50;  // of the stroke's height
  constexpr int kBaselineSlack = 1;                     // pixels
  const auto LowestPercent = [&](int rows) {
    return rows >= kLeastRowsOfALongStroke ? kLowestPercentOfALongStroke : kLowestPercent;
  };
  const int line_height = line.box.bottom - line.box.top;
  if (!line.baseline || IsEmpty(mark.box) || line_height <= 0) return false;
  const std::vector<RECT> pieces = ink_pieces(LeftmostInkOf(mark.box, ink_pieces));
  if (pieces.size() != 1) return false;
  const RECT& ink = pieces.front();
  const int width = ink.right - ink.left, height = ink.bottom - ink.top;
  const int below_percent =
      latin_comma == LatinComma::kPossible ? kBelowBaselinePercent : kBelowBaselinePercentAfterLetter;
  const int slack = std::max(kBaselineSlack, below_percent * height / 100);
  const bool comma_stroke = width > 0 && 100 * height >= kTallnessPercent * width &&
                            100 * height >= LowestPercent(height) * line_height &&
                            100 * height <= kHighestPercent * line_height &&
                            2 * (ink.bottom - line.box.top) > line_height && ink.bottom - *line.baseline <= slack;
  if (!comma_stroke || foot == CommaFoot::kNotBelowTheBaseline) return comma_stroke;
  const int above_slack = std::max(kBaselineSlack, kBelowBaselinePercent * height / 100);
  return *line.baseline - ink.bottom <= above_slack && !IsAGuillemet(ink, ink_pieces);
}

bool HasArabicLetter(const BlockLine& line) {
  return std::ranges::any_of(line.words,
                             [](const BlockWord& word) { return std::ranges::any_of(word.symbols, IsArabicLetter); });
}

}  // namespace

void WriteArabicCommas(BlockText& text, const KnownWord& known, const InkPiecesOf& ink_pieces) {
  for (BlockLine& line : text) {
    if (!line.right_to_left || !HasArabicLetter(line)) continue;
    for (BlockWord& word : line.words) {
      std::vector<BlockSymbol>& symbols = word.symbols;
      if (symbols.size() < 2) continue;
      BlockSymbol& mark = symbols.back();
      const BlockSymbol& before = symbols[symbols.size() - 2];
      const bool after_letter = IsArabicLetter(before);
      if (!after_letter && !IsFigure(before)) continue;
      if (mark.text == "," && after_letter) {
        mark.text = kArabicComma;
        continue;
      }
      const bool read_as_other_mark =
          mark.text == "." || mark.text == "," || mark.text == ":" || mark.text == kArabicSemicolon;
      // A hamza ends words of their own ("السماء"): it is a misread comma only where the word is known without it.
      const auto known_without_hamza = [&] {
        const std::string whole = word.Text();
        return after_letter && !known(Unmarked(whole)) &&
               known(Unmarked(std::string_view(whole).substr(0, whole.size() - kHamza.size())));
      };
      if ((read_as_other_mark || (mark.text == kHamza && known_without_hamza())) &&
          HasArabicCommaInk(line, mark, ink_pieces, after_letter ? LatinComma::kRuledOut : LatinComma::kPossible)) {
        mark.text = kArabicComma;
      }
      // Arabic quotes with guillemets, and the data reads the comma as the closing one in some faces ("دينار»"): the
      // comma stands on the baseline as one stroke, the guillemet is two chevrons above it.
      if (mark.text == kClosingGuillemet && after_letter &&
          HasArabicCommaInk(line, mark, ink_pieces, LatinComma::kRuledOut, CommaFoot::kOnTheBaseline)) {
        mark.text = kArabicComma;
      }
    }
  }
}

namespace {

bool IsHebrewLetter(const BlockSymbol& symbol) {
  std::string_view rest = symbol.text;
  if (rest.empty()) return false;
  const uint32_t kind = classifyUni(TakeCharacter(rest));
  return (kind & kUniScriptMask) == kUniHebrew && (kind & kUniLetter);
}

}  // namespace

void WriteHebrewMaqafs(BlockText& text) {
  for (BlockLine& line : text) {
    if (!line.right_to_left) continue;
    for (BlockWord& word : line.words) {
      for (size_t i = 1; i + 1 < word.symbols.size(); ++i) {
        BlockSymbol& dash = word.symbols[i];
        const BlockSymbol& letter = word.symbols[i - 1];
        if (dash.text != "-" || !IsHebrewLetter(letter) || IsEmpty(dash.box) || IsEmpty(letter.box)) continue;
        if (2 * dash.box.bottom <= letter.box.top + letter.box.bottom) dash.text = "\u05BE";
      }
    }
  }
}

namespace {

// In ink, a hyphen is a third to four fifths as wide as a figure, an en dash as wide as one or a little wider, an em
// dash twice as wide; a hyphen between figures that spans this share of the figures' width at the least, and this
// share at the most, is taken for an en dash. Where the face draws the two nearly alike the line's hyphens narrower
// than that tell: the en dash is clearly wider than each of them.
constexpr double kNarrowestEnDashPerFigure = 0.85;
constexpr double kWidestEnDashPerFigure = 1.6;
constexpr double kNarrowestEnDashPerHyphen = 1.2;

// The usual width of the line's figures, 0 without one: the median, leaving out the narrow "1".
int UsualFigureWidth(const BlockLine& line) {
  std::vector<int> widths;
  for (const BlockWord& word : line.words) {
    for (const BlockSymbol& symbol : word.symbols) {
      if (IsFigure(symbol) && symbol.text != "1" && !IsEmpty(symbol.box)) widths.push_back(Width(symbol.box));
    }
  }
  if (widths.empty()) return 0;
  std::ranges::nth_element(widths, widths.begin() + static_cast<ptrdiff_t>(widths.size() / 2));
  return widths[widths.size() / 2];
}

// The figures of a range's two ends are about as many, "8:00–13:00", "14–18", "5–10"; a telephone number parts a
// short prefix from a long number, "04-8356789", and one of several parts holds another hyphen, "972-4-8356789".
// Whether the figures on either side of the dash at `dash`, up to the white of the word or another mark than those
// within numbers, stand so.
constexpr int kMostFiguresPerEndFigure = 2;

bool EndsOfARange(std::span<const BlockSymbol> symbols, size_t dash) {
  constexpr std::string_view kMarksWithinNumbers = "/.,:";
  const auto end_of = [&](auto first, auto last) {
    int figures = 0;
    for (auto it = first; it != last; ++it) {
      if (IsFigure(*it)) {
        ++figures;
      } else if (it->text == "-") {
        return -1;
      } else if (it->text.size() != 1 || kMarksWithinNumbers.find(it->text.front()) == std::string_view::npos) {
        break;
      }
    }
    return figures;
  };
  const int before = end_of(std::make_reverse_iterator(symbols.begin() + static_cast<ptrdiff_t>(dash)), symbols.rend());
  const int after = end_of(symbols.begin() + static_cast<ptrdiff_t>(dash + 1), symbols.end());
  if (before <= 0 || after <= 0) return false;
  return std::max(before, after) <= kMostFiguresPerEndFigure * std::min(before, after) + 1;
}

bool IsBoxedHyphen(const BlockSymbol& symbol) { return symbol.text == "-" && !IsEmpty(symbol.box); }

// The recogniser gives the figures of a number in a right-to-left line from the left, as one run read from the left,
// and a hyphen between figures keeps them so. An en dash parts the two ends of the range, which then read from the
// right: "13:00–8:00" as shown is "8:00–13:00" as read. The dash at `dash` is written as an en dash, and the ends
// about it, as far as their symbols run on from the left, change places.
void PutRangeInReadingOrder(std::vector<BlockSymbol>& symbols, size_t dash) {
  symbols[dash].text = "\u2013";
  size_t first = dash, last = dash;
  while (first > 0 && symbols[first - 1].box.left < symbols[first].box.left && !IsEmpty(symbols[first - 1].box))
    --first;
  while (last + 1 < symbols.size() && symbols[last + 1].box.left > symbols[last].box.left &&
         !IsEmpty(symbols[last + 1].box)) {
    ++last;
  }
  std::vector<BlockSymbol> reordered(symbols.begin() + static_cast<ptrdiff_t>(dash + 1),
                                     symbols.begin() + static_cast<ptrdiff_t>(last + 1));
  reordered.push_back(symbols[dash]);
  reordered.insert(reordered.end(), symbols.begin() + static_cast<ptrdiff_t>(first),
                   symbols.begin() + static_cast<ptrdiff_t>(dash));
  std::ranges::copy(reordered, symbols.begin() + static_cast<ptrdiff_t>(first));
}

}  // namespace

namespace {

// A piece of a number: figures and the marks that part them, with a figure among them, each boxed.
bool IsNumberPiece(const BlockWord& word) {
  constexpr std::string_view kInnerMarks = "/.,:-";
  bool figure = false;
  for (const BlockSymbol& symbol : word.symbols) {
    if (IsEmpty(symbol.box)) return false;
    if (IsFigure(symbol)) {
      figure = true;
    } else if (symbol.text.size() != 1 || kInnerMarks.find(symbol.text.front()) == std::string_view::npos) {
      return false;
    }
  }
  return figure;
}

// The widest white between two symbols of the word, 0 for a word of one symbol.
int WidestInnerGap(const BlockWord& word) {
  int widest = 0;
  for (size_t i = 1; i < word.symbols.size(); ++i) {
    widest = std::max(widest, word.symbols[i].box.left - word.symbols[i - 1].box.right);
  }
  return widest;
}

}  // namespace

void JoinNumbersReadApart(BlockText& text) {
  for (BlockLine& line : text) {
    if (!line.right_to_left) continue;
    std::vector<BlockWord>& words = line.words;
    for (size_t i = 0; i + 1 < words.size();) {
      BlockWord &right = words[i], &left = words[i + 1];
      const int gap = right.box.left - left.box.right;
      const bool apart = IsNumberPiece(right) && IsNumberPiece(left) && !IsEmpty(right.box) && !IsEmpty(left.box) &&
                         gap >= 0 && OverlapHeight(right.box, left.box) > 0 &&
                         gap <= std::max(WidestInnerGap(right), WidestInnerGap(left));
      if (!apart) {
        ++i;
        continue;
      }
      // The number reads from the left: the piece on the left comes first.
      left.symbols.insert(left.symbols.end(), right.symbols.begin(), right.symbols.end());
      left.box = Union(left.box, right.box);
      left.confidence = std::min(left.confidence, right.confidence);
      left.follows_space = right.follows_space;
      left.left_to_right = true;
      words.erase(words.begin() + static_cast<ptrdiff_t>(i));
      // The joined number may reach the white of a piece before it.
      if (i > 0) --i;
    }
  }
}

void WriteEnDashesBetweenFigures(BlockText& text) {
  for (BlockLine& line : text) {
    if (!line.right_to_left) continue;
    const int figure = UsualFigureWidth(line);
    if (figure == 0) continue;
    // The line's hyphens, leaving out those as wide as its en dashes.
    int widest_hyphen = 0;
    for (const BlockWord& word : line.words) {
      for (const BlockSymbol& symbol : word.symbols) {
        const int width = Width(symbol.box);
        if (IsBoxedHyphen(symbol) && width < kNarrowestEnDashPerFigure * figure)
          widest_hyphen = std::max(widest_hyphen, width);
      }
    }
    std::vector<std::pair<BlockWord*, size_t>> en_dashes;
    for (BlockWord& word : line.words) {
      for (size_t i = 1; i + 1 < word.symbols.size(); ++i) {
        const BlockSymbol& dash = word.symbols[i];
        if (!IsBoxedHyphen(dash) || !IsFigure(word.symbols[i - 1]) || !IsFigure(word.symbols[i + 1])) continue;
        const int width = Width(dash.box);
        if (width < kNarrowestEnDashPerFigure * figure || width > kWidestEnDashPerFigure * figure) continue;
        if (!EndsOfARange(word.symbols, i)) continue;
        if (width >= kNarrowestEnDashPerHyphen * widest_hyphen) en_dashes.emplace_back(&word, i);
      }
    }
    // Backwards, so that the places of the dashes still to write stand.
    for (auto it = en_dashes.rbegin(); it != en_dashes.rend(); ++it)
      PutRangeInReadingOrder(it->first->symbols, it->second);
  }
}

void WriteHebrewGereshes(BlockText& text, const std::function<int(const RECT&)>& ink_runs) {
  // Letters that a geresh turns into a sound of other languages: "ג׳" is the j of "ג׳ורג׳".
  constexpr std::string_view kLettersOfForeignSounds = "גזצץתדח";
  for (BlockLine& line : text) {
    if (!line.right_to_left) continue;
    for (BlockWord& word : line.words) {
      for (size_t i = 0; i < word.symbols.size(); ++i) {
        BlockSymbol& mark = word.symbols[i];
        const bool beside_letter = (i > 0 && IsHebrewLetter(word.symbols[i - 1])) ||
                                   (i + 1 < word.symbols.size() && IsHebrewLetter(word.symbols[i + 1]));
        if (mark.text != "*" || !beside_letter || IsEmpty(mark.box)) continue;
        // Between the letters of a word the mark is the gershayim of an acronym, whose two strokes may touch, but
        // for the geresh after a letter that stands for a sound of other languages ("ג׳ורג׳").
        const bool inside = i > 0 && i + 1 < word.symbols.size() && IsHebrewLetter(word.symbols[i + 1]);
        const bool after_foreign_sound =
            i > 0 && kLettersOfForeignSounds.find(word.symbols[i - 1].text) != kLettersOfForeignSounds.npos;
        const int strokes = ink_runs(mark.box);
        if (strokes == 2 || (strokes == 1 && inside && !after_foreign_sound)) {
          mark.text = "\u05F4";
        } else if (strokes == 1) {
          mark.text = "\u05F3";
        }
      }
    }
  }
}

void ChooseScriptWords(BlockText& read, const BlockText& alone, std::span<const std::string> script_data,
                       const KnownWord& known) {
  const bool block_of_script = IsMostlyOfScript(read, script_data);
  for (BlockLine& line : read) {
    const size_t count = line.words.size();
    std::vector<std::vector<const BlockWord*>> own(count);
    std::vector<std::optional<ScriptReading>> readings(count);
    for (size_t i = 0; i < count; ++i) {
      if (IsOtherScriptGuess(line.words[i], script_data)) own[i] = WordsInPlace(alone, line.words[i].box);
      readings[i] = ScriptReadingOf(LetteredWordsAmong(own[i]), known);
    }
    // The script's data may read two words as one where the space between them is narrow, over two guesses side by
    // side ("תודה:על" over "$y min"): that word has the place of neither guess alone. Guesses side by side with such
    // a word over them are weighed as one guess against the words over the run, and give way as one.
    std::vector<BlockWord> guesses = line.words;
    std::vector<size_t> ends(count);
    const auto guess = [&](size_t at) { return IsOtherScriptGuess(line.words[at], script_data); };
    for (size_t i = 0; i < count; ++i) {
      ends[i] = i + 1;
      if (!guess(i)) continue;
      size_t end = i + 1;
      while (end < count && guess(end) && IsWordOverBoth(alone, line.words[end - 1].box, line.words[end].box)) ++end;
      if (end - i < 2) continue;
      const BlockWord run = GuessOverRun(std::span(line.words).subspan(i, end - i));
      std::vector<const BlockWord*> over_run = WordsInPlace(alone, run.box);
      std::optional<ScriptReading> reading = ScriptReadingOf(LetteredWordsAmong(over_run), known);
      if (!reading) continue;
      guesses[i] = run;
      own[i] = std::move(over_run);
      readings[i] = std::move(reading);
      for (size_t inner = i + 1; inner < end; ++inner) readings[inner].reset();
      ends[i] = end;
      i = end - 1;
    }
    // Each guess is weighed among its neighbours as read, then again among them with those that give way to the
    // script's reading, a Latin guess beside another no longer.
    constexpr int kRoundsOfWeighing = 2;
    std::vector<bool> gives_way(count, false);
    for (int round = 0; round < kRoundsOfWeighing; ++round) {
      std::vector<bool> next(count, false);
      for (size_t i = 0; i < count; ++i) {
        const GuessPlace place = {
            .among_script = StandsAmongScript(line.words, i, ends[i], script_data, known, gives_way),
            .in_block_of_script = block_of_script};
        next[i] = readings[i] && ScriptReadingWins(guesses[i], *readings[i], known, place);
      }
      gives_way = std::move(next);
    }
    BlockLine chosen = line;
    chosen.words.clear();
    std::vector<bool> replaced;
    for (size_t i = 0; i < count; ++i) {
      const BlockWord& word = guesses[i];
      if (!gives_way[i]) {
        chosen.words.push_back(line.words[i]);
        replaced.push_back(false);
        continue;
      }
      for (const BlockWord* piece : own[i]) {
        BlockWord& taken = chosen.words.emplace_back(*piece);
        // A word read alone in the guess's place keeps its place.
        if (own[i].size() == 1) taken.box = word.box;
        taken.follows_space = piece == own[i].front() ? word.follows_space : piece->follows_space;
        replaced.push_back(true);
      }
      i = ends[i] - 1;
    }
    if (!std::ranges::count(replaced, true)) continue;
    if (line.right_to_left) {
      RestoreReadingOrder(chosen, replaced);
    } else if (IsMostlyOfScript(std::span(&chosen, 1), script_data)) {
      // Shown a list item or a table row of a few words of the script, some or all of which it takes for Latin, as it
      // takes words with their vowel points, the recogniser may make the line one that reads from the left.
      ReadFromTheRight(chosen);
    } else {
      // A line of Latin words with a word of the script among them stays a line of Latin.
      continue;
    }
    line = std::move(chosen);
  }
}

namespace {

bool HasDigit(std::string_view text) {
  while (!text.empty()) {
    if (isdigit_uni(TakeCharacter(text))) return true;
  }
  return false;
}

// Whether the words `own`, the Asian data's reading of the place of a Latin guess, take its place: when the
// recogniser is on the mean as sure of them as of the guess. Against a guess of letters that the dictionaries do not
// know, read as Asian characters without a figure, it is enough that it is nearly as sure of their symbols: its
// confidence in a word of Asian data may stand at nothing where it is sure of each of the word's characters, and a
// speck that it reads as a word of its own, sure of the mark, pulls the mean of the words down. A Latin word of
// technical text that the dictionaries do not know, such as the name of a command, the Asian data reads as figures
// and a letter or two. A guess too short to tell, such as the two capitals that the Latin data reads on two characters
// of a table's cell ("US" for 财务, "AD" for 周四), is mostly an abbreviation that the dictionaries know.
bool AsianReadingWins(const BlockWord& guess, bool guess_known, const std::vector<BlockWord>& own,
                      const std::string& own_text) {
  double words = 0;
  for (const BlockWord& word : own) words += word.confidence;
  if (words / static_cast<double>(own.size()) >= guess.confidence) return true;
  const bool telling = guess_known && LetterCount(guess.Text()) >= kFewestLettersOfATellingGuess;
  if (!HasLetter(guess.Text()) || HasDigit(own_text) || telling) return false;
  return MeanConfidence(own) + kWeightOfAKnownWord >= MeanConfidence({guess});
}

// The words of the Asian data's reading that stand in `box`, and their text: those whose centres lie in it, and those
// whose centres lie in no word of the block read, `read`, and which reach into the box more than into any other of
// its words; they would else be lost ("ロッ" and "カー" where the guess "YF" stands over the first and half the
// second).
struct AsianReading {
  std::vector<BlockWord> words;
  RECT box{};
  std::string text;
};

AsianReading AsianWordsIn(const BlockText& alone, const RECT& box, std::span<const RECT> read) {
  AsianReading reading;
  for (const BlockLine& other : alone) {
    for (const BlockWord& candidate : other.words) {
      const POINT centre = Center(candidate.box);
      const bool stray = IsOverlapRects(candidate.box, box) &&
                         std::ranges::none_of(read, [&](const RECT& word) { return Contains(word, centre); }) &&
                         Contains(box, *std::ranges::max_element(read, {}, [&](const RECT& word) {
                                    return Area(Intersection(word, candidate.box));
                                  }));
      if (!Contains(box, centre) && !stray) continue;
      reading.words.push_back(candidate);
      reading.box = Union(reading.box, candidate.box);
      reading.text += candidate.Text();
    }
  }
  return reading;
}

// Whether the Asian data's reading stands where the guess does. The two data may give the place different heights:
// the Latin data gives a guess the height of its own letters, capitals over the middle of the characters ("RA" for
// 来自 before a Latin name), so the reading may also share most of the guess's width and the guess's width most of the
// reading's, where the lower of the two lies mostly within the height of the other.
bool StandsInPlaceOf(const RECT& reading, const RECT& guess) {
  if (SharesMostOf(reading, guess)) return true;
  const int across = OverlapWidth(reading, guess), down = OverlapHeight(reading, guess);
  return across >= kLeastSharedWidth * Width(reading) && across >= kLeastSharedWidth * Width(guess) &&
         down >= kLeastSharedArea * std::min(Height(reading), Height(guess));
}

// The box of the ink of the letters in a guess's box: of the runs of columns with ink, apart from those whose ink
// is too low to be a letter's, such as a speck of the page beside the word, which the recogniser may take into the
// box of its last letter. The box itself where no run is tall enough.
RECT InkBoxOf(const RECT& box, const InkPiecesOf& ink_pieces) {
  const auto ink_of = [&](int left, int right) {
    RECT ink{};
    for (const RECT& piece : ink_pieces({left, box.top, right, box.bottom})) ink = Union(ink, piece);
    return ink;
  };
  RECT letters{};
  for (int x = box.left; x < box.right;) {
    if (IsEmpty(ink_of(x, x + 1))) {
      ++x;
      continue;
    }
    int end = x + 1;
    while (end < box.right && !IsEmpty(ink_of(end, end + 1))) ++end;
    const RECT run = ink_of(x, end);
    if (Height(run) >= kLeastLetterHeight * Height(box)) letters = Union(letters, run);
    x = end;
  }
  return IsEmpty(letters) ? box : letters;
}

// Whether the Asian data's reading stands in the place of a guess with the box `guess` and is of Asian characters.
// Both are measured on their ink: either reading may stretch a box over the white to specks beside the word, reading
// them as a letter or as long-vowel marks ("中村よりーリー").
bool IsOfAsianCharacters(const AsianReading& reading, const RECT& guess, const InkPiecesOf& ink_pieces) {
  return !reading.words.empty() && StandsInPlaceOf(InkBoxOf(reading.box, ink_pieces), InkBoxOf(guess, ink_pieces)) &&
         IsAsianWord(reading.text);
}

// Whether a word holds nothing but marks, as "+" for a stroke of a character.
bool IsMarksAlone(const BlockWord& word) { return !HasLetterOrDigit(word.Text()); }

// A short word of characters may come out as two Latin guesses, or a guess and a mark, with a gap between them where
// the centre of the Asian data's word lies ("Bei) as" for "陶器"), or in the mark: no guess alone holds it. A run of
// such guesses and marks, with at least one guess, takes the words whose centres lie in the run's box, when one of
// them lies in no guess's box and the Asian reading wins against the run as one guess.
void ChooseAsianWordsAcrossGuesses(BlockLine& line, const std::vector<bool>& guess_stays, const BlockText& alone,
                                   std::span<const RECT> read, const KnownWord& known, const InkPiecesOf& ink_pieces) {
  std::vector<BlockWord>& words = line.words;
  const auto in_run = [&](size_t at) { return guess_stays[at] || IsMarksAlone(words[at]); };
  std::vector<BlockWord> chosen;
  for (size_t first = 0; first < words.size();) {
    size_t end = first;
    while (end < words.size() && in_run(end)) ++end;
    if (end == first) {
      chosen.push_back(std::move(words[first++]));
      continue;
    }
    const auto run = std::span(words).subspan(first, end - first);
    BlockWord guess = run.front();
    guess.symbols.clear();
    bool guess_known = false, has_guess = false;
    double confidence = 0;
    for (size_t i = first; i < end; ++i) {
      const BlockWord& word = words[i];
      guess.box = Union(guess.box, word.box);
      guess.symbols.insert(guess.symbols.end(), word.symbols.begin(), word.symbols.end());
      confidence += word.confidence;
      has_guess = has_guess || guess_stays[i];
      guess_known = guess_known || (HasLetter(word.Text()) && known(Unmarked(word.Text())));
    }
    guess.confidence = static_cast<float>(confidence / static_cast<double>(run.size()));
    AsianReading own = AsianWordsIn(alone, guess.box, read);
    // The guesses alone were weighed against the words whose centres they hold.
    const bool between = std::ranges::any_of(own.words, [&](const BlockWord& candidate) {
      for (size_t i = first; i < end; ++i) {
        if (guess_stays[i] && Contains(words[i].box, Center(candidate.box))) return false;
      }
      return true;
    });
    if (run.size() > 1 && has_guess && between && IsOfAsianCharacters(own, guess.box, ink_pieces) &&
        AsianReadingWins(guess, guess_known, own.words, own.text)) {
      own.words.front().follows_space = run.front().follows_space;
      for (BlockWord& piece : own.words) chosen.push_back(std::move(piece));
    } else {
      for (BlockWord& word : run) chosen.push_back(std::move(word));
    }
    first = end;
  }
  words = std::move(chosen);
}

}  // namespace

bool IsLatinGuessInAsianText(const BlockWord& word, std::span<const std::string> asian_data) {
  return !std::ranges::count(asian_data, word.data) && HasLetterOrDigit(word.Text());
}

void ChooseAsianWords(BlockText& read, const BlockText& alone, std::span<const std::string> asian_data,
                      const KnownWord& known, const InkPiecesOf& ink_pieces) {
  std::vector<RECT> boxes;
  for (const BlockLine& line : read) {
    for (const BlockWord& word : line.words) boxes.push_back(word.box);
  }
  for (BlockLine& line : read) {
    std::vector<BlockWord> words;
    std::vector<bool> guess_stays;
    for (BlockWord& word : line.words) {
      if (!IsLatinGuessInAsianText(word, asian_data)) {
        words.push_back(std::move(word));
        guess_stays.push_back(false);
        continue;
      }
      // The Asian data reads a character or two to a word, so the guess may stand where several of its words do.
      AsianReading own = AsianWordsIn(alone, word.box, boxes);
      const bool guess_wins = !IsOfAsianCharacters(own, word.box, ink_pieces) ||
                              !AsianReadingWins(word, known(Unmarked(word.Text())), own.words, own.text);
      if (guess_wins) {
        words.push_back(std::move(word));
        guess_stays.push_back(true);
        continue;
      }
      own.words.front().follows_space = word.follows_space;
      for (BlockWord& piece : own.words) {
        words.push_back(std::move(piece));
        guess_stays.push_back(false);
      }
    }
    line.words = std::move(words);
    ChooseAsianWordsAcrossGuesses(line, guess_stays, alone, boxes, known, ink_pieces);
  }
}

namespace {

// UTF-8 as the recogniser writes its symbols.
constexpr std::string_view kSamekh = "\u05E1";
constexpr std::string_view kFinalMem = "\u05DD";

// The symbol of a word of the script that holds its last letter, in reading order.
BlockSymbol* LastLetterOf(BlockWord& word) {
  const auto last = std::ranges::find_if(word.symbols | std::views::reverse,
                                         [](const BlockSymbol& symbol) { return HasLetter(symbol.text); });
  return last == (word.symbols | std::views::reverse).end() ? nullptr : &*last;
}

}  // namespace

namespace {

// A letter that the recogniser reads for another whose shape it shares but for a gap or a stroke.
struct LookAlike {
  std::string_view read;
  std::string_view meant;
  bool not_last = false;  // the meant letter has a final form of its own and stands inside a word only
};

// The letters that the recogniser confuses on Hebrew pages and that a dictionary can tell apart: a he or a tav whose
// gap a heavy face closes reads as a het, a nun whose base is short as a gimel, and a mem whose corners a face rounds
// as a samekh. Kaf and bet are not among them: both readings of many words are words.
constexpr LookAlike kHebrewLookAlikes[] = {
    {.read = "\u05D7", .meant = "\u05D4"},
    {.read = "\u05D7", .meant = "\u05EA"},
    {.read = "\u05D2", .meant = "\u05E0"},
    {.read = kSamekh, .meant = "\u05DE", .not_last = true},
};

// Whether the dictionaries know `word` as it now reads.
bool IsKnown(const BlockWord& word, const KnownWord& known) { return known(Unmarked(word.Text())); }

// Writes `meant` in place of `symbol`'s letter and keeps it where `word` then becomes one that the dictionaries know.
bool KeepsLetterWhereKnown(BlockWord& word, BlockSymbol& symbol, std::string_view meant, const KnownWord& known) {
  const std::string read = symbol.text;
  symbol.text = meant;
  if (IsKnown(word, known)) return true;
  symbol.text = read;
  return false;
}

// The one look-alike swap of a letter that makes `word` a known word, written in; the word stays as read where no swap
// or more than one does.
void WriteOneLookAlike(BlockWord& word, const KnownWord& known) {
  BlockSymbol* const last = LastLetterOf(word);
  BlockSymbol* swapped = nullptr;
  std::string_view meant;
  for (BlockSymbol& symbol : word.symbols) {
    for (const LookAlike& look_alike : kHebrewLookAlikes) {
      if (symbol.text != look_alike.read || (look_alike.not_last && &symbol == last)) continue;
      if (!KeepsLetterWhereKnown(word, symbol, look_alike.meant, known)) continue;
      symbol.text = look_alike.read;
      if (swapped) return;
      swapped = &symbol;
      meant = look_alike.meant;
    }
  }
  if (swapped) swapped->text = meant;
}

// The letters that the recogniser reads, in reading order, on the arms of a shin of a heavy face: an ayin on its
// right and middle arms and a vav on its left one ("מעוה" for "משה").
constexpr std::string_view kAyin = "\u05E2", kVav = "\u05D5", kShin = "\u05E9";

// Whether the ink under two symbols side by side is one letter's: no white column parts the middles of their boxes.
// The boxes themselves may reach past the letter's ink on either side, to the edge of the letter beside it.
bool IsOneLettersInk(const BlockSymbol& first, const BlockSymbol& second, const InkPiecesOf& ink_pieces) {
  const RECT both = Union(first.box, second.box);
  const int from = std::min(Center(first.box).x, Center(second.box).x);
  const int to = std::max(Center(first.box).x, Center(second.box).x);
  if (IsEmpty(both)) return false;
  for (int x = from; x <= to; ++x) {
    if (ink_pieces({x, both.top, x + 1, both.bottom}).empty()) return false;
  }
  return true;
}

// Writes a shin for each ayin and vav read on one letter's ink, where the word is then one that the dictionaries know.
bool WriteShinsReadAsTwoLetters(BlockWord& word, const KnownWord& known, const InkPiecesOf& ink_pieces) {
  BlockWord written = word;
  bool joined = false;
  for (size_t i = 0; i + 1 < written.symbols.size(); ++i) {
    BlockSymbol &first = written.symbols[i], &second = written.symbols[i + 1];
    if (first.text != kAyin || second.text != kVav || !IsOneLettersInk(first, second, ink_pieces)) continue;
    first = {std::string(kShin), Union(first.box, second.box), std::min(first.confidence, second.confidence)};
    written.symbols.erase(written.symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    joined = true;
  }
  if (!joined || !IsKnown(written, known)) return false;
  word = std::move(written);
  return true;
}

}  // namespace

constexpr std::string_view kHe = "\u05D4", kHet = "\u05D7";

// Where in the box of a het or a he its left leg stands, as shares of the box's width from its left edge; the box may
// reach a little past the letter's ink, to the letter beside it.
constexpr double kLeftLegFrom = 0.05, kLeftLegTo = 0.45;
// The left leg of a he reaches down from below the roof to the baseline: at the least this share of the letter's
// height.
constexpr double kShortestLeftLeg = 0.4;

// Whether the ink of a letter read as a het is that of a he: in every column of its left leg, the leg stands apart
// from the roof over it, a white row or more between them, while the het's left leg joins its roof, if only in its
// inner columns where a face rounds the outer corner. A column that meets no leg, beside it, shows the roof alone.
bool ShowsTheGapOfAHe(const BlockSymbol& letter, const InkPiecesOf& ink_pieces) {
  const RECT& box = letter.box;
  const int width = Width(box), height = Height(box);
  if (IsEmpty(box)) return false;
  const int from = box.left + static_cast<int>(kLeftLegFrom * width);
  const int to = box.left + static_cast<int>(std::ceil(kLeftLegTo * width));
  bool leg_apart = false;
  for (int x = from; x < to; ++x) {
    const std::vector<RECT> pieces = ink_pieces({x, box.top, x + 1, box.bottom});
    const auto leg =
        std::ranges::find_if(pieces, [&](const RECT& piece) { return Height(piece) >= kShortestLeftLeg * height; });
    if (leg == pieces.end()) continue;
    // A leg that joins the ink over it, or a column without the roof over the leg, is no he's.
    if (leg == pieces.begin()) return false;
    leg_apart = true;
  }
  return leg_apart;
}

// Writes a he for each het whose ink shows the gap of a he, where the word stays one that the dictionaries know or was
// none as read: both "היו" and "חיו" are words, and only the ink tells them.
void WriteHesByTheirGap(BlockWord& word, const KnownWord& known, const InkPiecesOf& ink_pieces) {
  const bool known_as_read = IsKnown(word, known);
  for (BlockSymbol& symbol : word.symbols) {
    if (symbol.text != kHet || !ShowsTheGapOfAHe(symbol, ink_pieces)) continue;
    symbol.text = kHe;
    if (known_as_read && !IsKnown(word, known)) symbol.text = kHet;
  }
}

void WriteArabicHamzas(BlockText& text, const KnownWord& known) {
  constexpr std::string_view kAlefWithMadda = "\u0622", kAlefWithHamza = "\u0623";
  for (BlockLine& line : text) {
    if (!line.right_to_left) continue;
    for (BlockWord& word : line.words) {
      for (BlockSymbol& symbol : word.symbols) {
        if (symbol.text != kAlefWithMadda || IsKnown(word, known)) continue;
        if (KeepsLetterWhereKnown(word, symbol, kAlefWithHamza, known)) break;
      }
    }
  }
}

void WriteHebrewLookAlikes(BlockText& text, const KnownWord& known, const InkPiecesOf& ink_pieces) {
  for (BlockLine& line : text) {
    for (BlockWord& word : line.words) {
      BlockSymbol* last = IsWordOfScript(word.Text()) ? LastLetterOf(word) : nullptr;
      if (last) WriteHesByTheirGap(word, known, ink_pieces);
      if (!last || IsKnown(word, known)) continue;
      if (WriteShinsReadAsTwoLetters(word, known, ink_pieces)) continue;
      if (last->text == kSamekh && KeepsLetterWhereKnown(word, *last, kFinalMem, known)) continue;
      WriteOneLookAlike(word, known);
    }
  }
}

}  // namespace velmora::reader
