#include "engines/reader/marks.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engines/reader/asian_word_spaces.h"
#include "support/text.h"
#include "support/unicode.h"

namespace velmora::reader {
namespace {

constexpr char32_t kFirstFullWidth = 0xFF01, kLastFullWidth = 0xFF5E, kFullWidthOffset = 0xFEE0;
constexpr char32_t kIdeographicComma = 0x3001, kIdeographicFullStop = 0x3002;
constexpr char32_t kFullWidthColon = 0xFF1A, kFullWidthSemicolon = 0xFF1B;
// A full stop or comma is at most this share of the height of its line's letters above the baseline; a colon or
// semicolon reaches about as high as the middle of the letters. It lies wholly below the middle.
constexpr double kLargestMarkShare = 0.35;
constexpr double kMiddleShare = 0.5;
// How far the ink of a mark is looked for beyond the recogniser's box, as a share of that height.
constexpr double kColumnWidening = 0.1;
// A comma is at least this many times as high as it is wide; a full stop is round or square.
constexpr double kLeastCommaElongation = 1.5;
// A full stop's box is no taller than wide, give or take the pixel that a round dot gains in binarizing. The squat
// comma of a serif face with a heavy round head is taller than that.
constexpr double kMostFullStopElongation = 1.25;

// A symbol's place in a line: its word and its place in the word.
struct Place {
  size_t word, symbol;
};

std::vector<Place> PlacesOf(const BlockLine& line) {
  std::vector<Place> places;
  for (size_t word = 0; word < line.words.size(); ++word) {
    for (size_t symbol = 0; symbol < line.words[word].symbols.size(); ++symbol) places.push_back({word, symbol});
  }
  return places;
}

BlockSymbol& At(BlockLine& line, const Place& place) { return line.words[place.word].symbols[place.symbol]; }

// The one character of a symbol, or 0 for a symbol of several.
char32_t CharacterOf(const BlockSymbol& symbol) {
  std::string_view rest = symbol.text;
  if (rest.empty()) return 0;
  const char32_t character = TakeCharacter(rest);
  return rest.empty() ? character : 0;
}

std::string Utf8Of(char32_t character) {
  std::string text;
  AppendUtf8(text, character);
  return text;
}

// The column of the line under a symbol's box, widened on both sides: the recogniser's box of a mark may leave out the
// edge of its ink and take in the edge of a letter beside it, and ink of the letter joins the mark's into a piece too
// large for a mark.
RECT ColumnOf(const BlockLine& line, const BlockSymbol& symbol, int letter_height) {
  const int widening = static_cast<int>(std::lround(kColumnWidening * letter_height));
  return {symbol.box.left - widening, line.box.top, symbol.box.right + widening, line.box.bottom};
}

// The mark on the baseline that a colon, semicolon or ideographic comma `read` stands for, or 0 where the ink does not
// show one alone there. A dot of small print is too small to show its shape; the recogniser then saw the lower part of
// its colon or semicolon right.
char32_t LoneMarkOf(char32_t read, const std::vector<RECT>& ink, int line_top, int letter_height) {
  if (ink.size() != 1) return 0;
  const RECT& piece = ink.front();
  if (Height(piece) > kLargestMarkShare * letter_height || piece.top < line_top + kMiddleShare * letter_height) {
    return 0;
  }
  if (IsCommaShaped(piece)) return U',';
  if (IsFullStopShaped(piece)) return U'.';
  const char32_t half_width = HalfWidthOf(read);
  return half_width == U':' ? U'.' : half_width == U';' ? U',' : 0;
}

// Whether the symbol at `place` closes the first word of the line, and figures alone stand before it in the word, as
// the mark after a list's "4." or a numbered cell's figure does.
bool EndsTheLinesOpeningNumber(const BlockLine& line, const Place& place) {
  if (place.word != 0 || place.symbol == 0) return false;
  const std::vector<BlockSymbol>& symbols = line.words.front().symbols;
  if (place.symbol + 1 != symbols.size()) return false;
  return std::all_of(symbols.begin(), symbols.begin() + static_cast<ptrdiff_t>(place.symbol),
                     [](const BlockSymbol& figure) { return isdigit_uni(CharacterOf(figure)); });
}

// A colon or semicolon that may stand for a mark on the baseline, or, with `korean`, a full-width one or an
// ideographic comma.
bool IsToldByInk(char32_t character, bool korean) {
  return character == U':' || character == U';' ||
         (korean &&
          (character == kFullWidthColon || character == kFullWidthSemicolon || character == kIdeographicComma));
}

// The recogniser's Latin data reads the full stop after the number that opens a line of a list in Chinese or Japanese
// as a comma now and then, and is sure of it ("4，加藤さん"): a comma there whose column shows a round or square dot
// alone on the baseline is the full stop. A comma's tail makes it taller than wide; the ideographic comma that Chinese
// lists also write after their numbers ("1、") is not read as this comma and stays.
bool IsCommaAfterTheLinesOpeningNumber(char32_t character, const BlockLine& line, const Place& place) {
  return character != kIdeographicComma && HalfWidthOf(character) == U',' && EndsTheLinesOpeningNumber(line, place);
}

// The quotation marks that the recogniser reads on the white beside a character.
constexpr std::u32string_view kQuotationMarks = U"“”‘’\"'";

// Whether `mark`, read beside `character`, has no ink of its own: its box reaches into the character's, and the
// columns of its box on the far side of the character's box, over the line's rows, hold no ink.
bool HasNoInkBeside(const BlockSymbol& mark, const BlockSymbol& character, const BlockLine& line,
                    const InkPiecesOf& ink_pieces) {
  if (!IsAsianCharacter(character.text) || IsEmpty(character.box) || OverlapWidth(mark.box, character.box) <= 0)
    return false;
  const bool before = Center(mark.box).x < Center(character.box).x;
  const RECT own = before ? RECT{mark.box.left, line.box.top, character.box.left, line.box.bottom}
                          : RECT{character.box.right, line.box.top, mark.box.right, line.box.bottom};
  return IsEmpty(own) || ink_pieces(own).empty();
}

// The full stops and commas, half- and full-width, that the recogniser reads alone on the white between two cells.
constexpr std::u32string_view kStopsAndCommas = U".,\u3002\u3001\uFF0C\uFF0E";

// Drops the words whose marks were all dropped; each leaves its space before it to the word after it.
void DropEmptyWords(BlockLine& line) {
  for (size_t index = 0; index < line.words.size(); ++index) {
    if (!line.words[index].symbols.empty()) continue;
    if (index + 1 < line.words.size()) line.words[index + 1].follows_space |= line.words[index].follows_space;
  }
  std::erase_if(line.words, [](const BlockWord& word) { return word.symbols.empty(); });
}

// The full stop that ends the number opening a line of a list that reads from the right, "1.", where the first word
// is figures and that stop.
const BlockSymbol* ListStopOf(const BlockLine& line) {
  if (!line.right_to_left || line.words.size() < 2) return nullptr;
  const std::vector<BlockSymbol>& symbols = line.words.front().symbols;
  if (symbols.size() < 2 || CharacterOf(symbols.back()) != U'.' || IsEmpty(symbols.back().box) ||
      !std::all_of(symbols.begin(), symbols.end() - 1, IsFigure))
    return nullptr;
  return &symbols.back();
}

// The lines of a list whose numbers keep their stops; as many tell that the others' numbers end with one too.
constexpr size_t kLeastListStopsSeen = 2;
// How far into the box of a number's last figure its stop is looked for, in the widest of the stops read: they are
// boxed a pixel or two apart.
constexpr double kStopWidthsLookedAt = 1.5;

}  // namespace

void DropQuotesReadOnTheWhite(BlockText& text, const InkPiecesOf& ink_pieces) {
  for (BlockLine& line : text) {
    const std::vector<Place> places = PlacesOf(line);
    std::vector<Place> dropped;
    for (size_t index = 0; index < places.size(); ++index) {
      const BlockSymbol& mark = At(line, places[index]);
      if (IsEmpty(mark.box) || kQuotationMarks.find(CharacterOf(mark)) == std::u32string_view::npos) continue;
      const bool on_the_white =
          (index > 0 && HasNoInkBeside(mark, At(line, places[index - 1]), line, ink_pieces)) ||
          (index + 1 < places.size() && HasNoInkBeside(mark, At(line, places[index + 1]), line, ink_pieces));
      if (on_the_white) dropped.push_back(places[index]);
    }
    for (auto place = dropped.rbegin(); place != dropped.rend(); ++place) {
      BlockWord& word = line.words[place->word];
      word.symbols.erase(word.symbols.begin() + static_cast<ptrdiff_t>(place->symbol));
      word.box = {};
      for (const BlockSymbol& symbol : word.symbols) word.box = Union(word.box, symbol.box);
    }
    DropEmptyWords(line);
  }
}

void DropStopsReadOnTheWhite(BlockText& text, const InkPiecesOf& ink_pieces) {
  for (BlockLine& line : text) {
    const int letter_height = line.baseline.value_or(line.box.bottom) - line.box.top;
    if (letter_height <= 0) continue;
    for (size_t index = 1; index + 1 < line.words.size(); ++index) {
      BlockWord& word = line.words[index];
      if (word.symbols.size() != 1 || !word.follows_space || !line.words[index + 1].follows_space) continue;
      const BlockSymbol& mark = word.symbols.front();
      if (IsEmpty(mark.box) || kStopsAndCommas.find(CharacterOf(mark)) == std::u32string_view::npos) continue;
      if (ink_pieces(ColumnOf(line, mark, letter_height)).empty()) word.symbols.clear();
    }
    DropEmptyWords(line);
  }
}

char32_t HalfWidthOf(char32_t character) {
  if (character >= kFirstFullWidth && character <= kLastFullWidth) return character - kFullWidthOffset;
  if (character == kIdeographicComma) return U',';
  if (character == kIdeographicFullStop) return U'.';
  return character;
}

bool IsCommaShaped(const RECT& ink) { return Height(ink) >= kLeastCommaElongation * Width(ink); }

bool IsFullStopShaped(const RECT& ink) { return Height(ink) <= kMostFullStopElongation * Width(ink); }

bool AreTwoFormsOfOneMark(char32_t first, char32_t second) {
  return first != second && ispunct_uni(first) && ispunct_uni(second) && HalfWidthOf(first) == HalfWidthOf(second);
}

bool IsWrittenForm(char32_t character, MarkForm written) {
  return (HalfWidthOf(character) != character) == (written == MarkForm::kFullWidth);
}

void MergeMarksReadTwice(BlockText& text, MarkForm written) {
  for (BlockLine& line : text) {
    const std::vector<Place> places = PlacesOf(line);
    std::vector<Place> dropped;
    for (size_t index = 1; index < places.size(); ++index) {
      BlockSymbol& first = At(line, places[index - 1]);
      BlockSymbol& second = At(line, places[index]);
      if (!AreTwoFormsOfOneMark(CharacterOf(first), CharacterOf(second))) continue;
      // The mark stays where it was first read, before any space that the recogniser set between the two.
      if (!IsWrittenForm(CharacterOf(first), written)) first.text = second.text;
      first.box = Union(first.box, second.box);
      first.confidence = std::max(first.confidence, second.confidence);
      dropped.push_back(places[index]);
      ++index;
    }
    for (auto place = dropped.rbegin(); place != dropped.rend(); ++place) {
      std::vector<BlockSymbol>& symbols = line.words[place->word].symbols;
      symbols.erase(symbols.begin() + static_cast<ptrdiff_t>(place->symbol));
    }
    std::erase_if(line.words, [](const BlockWord& word) { return word.symbols.empty(); });
  }
}

void ReadLoneMarksByTheirInk(BlockText& text, const InkPiecesOf& ink_pieces, bool korean) {
  for (BlockLine& line : text) {
    const int baseline = line.baseline.value_or(line.box.bottom);
    const int letter_height = baseline - line.box.top;
    if (letter_height <= 0) continue;
    for (const Place& place : PlacesOf(line)) {
      BlockSymbol& symbol = At(line, place);
      const char32_t character = CharacterOf(symbol);
      const bool list_stop = IsCommaAfterTheLinesOpeningNumber(character, line, place);
      if (!list_stop && !IsToldByInk(character, korean)) continue;
      const char32_t mark =
          LoneMarkOf(character, ink_pieces(ColumnOf(line, symbol, letter_height)), line.box.top, letter_height);
      if (list_stop ? mark == U'.' : mark != 0) symbol.text = Utf8Of(mark);
    }
  }
}

void ReadListStopsInTheirNumbersBox(BlockText& text, const InkPiecesOf& ink_pieces) {
  std::vector<int> stop_widths;
  for (const BlockLine& line : text) {
    if (const BlockSymbol* stop = ListStopOf(line)) stop_widths.push_back(Width(stop->box));
  }
  if (stop_widths.size() < kLeastListStopsSeen) return;
  const int stop_width = *std::ranges::max_element(stop_widths);
  for (BlockLine& line : text) {
    const int letter_height = line.baseline.value_or(line.box.bottom) - line.box.top;
    if (!line.right_to_left || line.words.size() < 2 || letter_height <= 0) continue;
    std::vector<BlockSymbol>& symbols = line.words.front().symbols;
    if (symbols.empty() || !std::ranges::all_of(symbols, IsFigure) || IsEmpty(symbols.back().box)) continue;
    // The stop stands after the last figure, at its left.
    const RECT& figure = symbols.back().box;
    const int reach = static_cast<int>(std::lround(kStopWidthsLookedAt * stop_width));
    const std::vector<RECT> ink = ink_pieces({figure.left, line.box.top, figure.left + reach, line.box.bottom});
    if (ink.size() != 1 || LoneMarkOf(U'.', ink, line.box.top, letter_height) != U'.') continue;
    // A stop sits on the baseline, with white between it and the figure; the end of a figure's stroke stands above
    // the baseline, as a 4's bar does, or runs on into the figure, as a 2's foot does.
    const RECT& dot = ink.front();
    if (dot.bottom + Height(dot) < line.box.top + letter_height ||
        !ink_pieces({dot.right, dot.top, dot.right + 1, dot.bottom}).empty())
      continue;
    symbols.push_back({".", dot, symbols.back().confidence});
  }
}

}  // namespace velmora::reader
