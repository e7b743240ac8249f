#include "engine/arabic/word_fixes.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/arabic/fix_context.h"
#include "engine/wrappers/arabic.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "spell/spell.h"
#include "spell/spell_settings.h"

namespace velmora {
namespace {

constexpr char16_t kTanween = u'\u064B';     // fathatan, written over a letter
constexpr char16_t kTehMarbuta = u'\u0629';  // ends a word
constexpr char16_t kQuestionMark = u'\u061F';
constexpr char16_t kWithTanween = 0x3000;  // added to a letter's code in the word text when tanween follows it
constexpr char16_t kFirstMark = u'\u064B', kLastMark = u'\u065F';
constexpr char16_t kFirstArabic = u'\u0621', kLastArabic = u'\u065F';
constexpr size_t kLongestKnownWord = 63;
constexpr size_t kShortestRewrite = 3;
constexpr size_t kMostTanweenCopies = 5;
constexpr char16_t kAlef = u'\u0627', kAlefHamzaAbove = u'\u0623';
constexpr char16_t kNoon = u'\u0646', kFeh = u'\u0641', kReh = u'\u0631', kWaw = u'\u0648';
constexpr char16_t kMeem = u'\u0645', kAin = u'\u0639', kZain = u'\u0632';
constexpr char16_t kAlefMaksura = u'\u0649', kYeh = u'\u064A';
// The least white pixels closed in by a letter's ink that make a loop rather than a speck of noise.
constexpr int kLeastLoopPixels = 2;
// How far above an alef's stroke its hamza may stand, and how high it may be, in heights of the alef.
constexpr double kHamzaReach = 0.5;
// The largest a dot may be, as a part of the line's height: a piece of ink any larger is a letter's stroke.
constexpr int kDotsInLineHeight = 3;

enum class Kind { kArabic, kArabicWithTanween, kOther, kPunctuation, kLineEnd };

struct WordChar {
  char16_t code;
  int letter;  // index in the store
  Kind kind;
};
using Word = std::vector<WordChar>;

struct Rule {
  std::u16string_view pattern;
  std::initializer_list<std::u16string_view> replacements;
};

// The rules are written in the order in which the letters stand on the page, left to right; the word text is in
// reading order, right to left, so they are read backwards.
const Rule kGeneralRules[] = {
    {u"\u0646\u0644", {u"\u0626\u0627", u"\u0626\u062F"}},
    {u"\u0649\u0646", {u"\u064A\u0636"}},
    {u"\u0646", {u"\u0626", u"\u0641", u"\u0630", u"\u062A"}},
    {u"\u0649", {u"\u064A"}},
    {u"\u0644\u0644", {u"\u064A\u064A"}},
    {u"\u062F\u0644", {u"\u064A\u064A"}},
    {u"\u0633", {u"\u064A\u064A"}},
    {u"\u0623\u0628", {u"\u3627\u064A"}},
    {u"\u0623", {u"\u3627"}},
    {u"\u3627", {u"\u062A"}},
    {u"\u0627\u0627", {u"\u0644\u0627"}},
    {u"\u0627\u0644", {u"\u0626\u0627"}},
    {u"\u0627", {u"\u0623"}},
    {u"\u0645", {u"\u0639"}},
    {u"\u063A", {u"\u062A\u0639"}},
    {u"\u0641\u0631", {u"\u0636\u0648"}},
    {u"\u0631", {u"\u0648"}},
    {u"\u0632", {u"\u0631"}},
    {u"\u062B", {u"\u062A"}},
    {u"\u062A", {u"\u062B"}},
    {u"\u0623\u064A\u0646", {u"\u3627\u064A\u0626"}},
};
const Rule kPunctuationRules[] = {{u"\u061F", {u"\u0643"}}};
const Rule kOtherRules[] = {{u"\u0660\u0645", {u"\u0633"}}, {u"\u0645\u0660\u0661\u062F", {u"\u0634\u062A"}}};
// What a teh marbuta inside a word may have been.
constexpr std::u16string_view kTehMarbutaReadings = u"\u0642\u062C\u0647\u0630\u062A";

constexpr std::u16string_view kPunctuation =
    u" !\"%'*+,-./:;?\\_()[]{}\u00AB\u00BB\u060C\u061B\u061F\u066A\u06D4\u2013\u2014\u2018\u2019\u201C\u201D";

bool IsArabicLetter(char16_t code) {
  return (code >= kFirstArabic && code <= kLastArabic) ||
         (code >= kFirstArabic + kWithTanween && code <= u'\u064A' + kWithTanween);
}
bool IsArabicKind(Kind kind) { return kind == Kind::kArabic || kind == Kind::kArabicWithTanween; }

std::u16string Reversed(std::u16string_view text) { return {text.rbegin(), text.rend()}; }

class WordFixer {
 public:
  WordFixer(CLetterCont& letters, HCHK speller, const CImage* image)
      : letters_(letters), speller_(speller), image_(image) {}

  void Run() {
    Word word;
    int teh_marbutas = 0;
    for (int index = 0; index < letters_.Count(); ++index) {
      const LETTER& letter = letters_[index];
      if (letter.code >= kFirstMark && letter.code <= kLastMark) {
        // Tanween is written over a letter: after a digit or a mark it would make that character pass for an Arabic
        // letter carrying it.
        if (letter.code == kTanween && !word.empty() && IsArabicKind(word.back().kind)) {
          word.back().code = static_cast<char16_t>(word.back().code + kWithTanween);
          word.back().kind = Kind::kArabicWithTanween;
        }
        continue;
      }
      if (IsSpace(letter)) {
        index += EndWord(word, teh_marbutas);
        continue;
      }
      const bool line_end = EndsLine(letter);
      const Kind kind = line_end                                                 ? Kind::kLineEnd
                        : kPunctuation.find(letter.code) != std::u16string::npos ? Kind::kPunctuation
                        : !IsArabicLetter(letter.code)                           ? Kind::kOther
                                                                                 : Kind::kArabic;
      word.push_back({letter.code, index, kind});
      teh_marbutas += letter.code == kTehMarbuta;
      if (line_end) index += EndWord(word, teh_marbutas);
    }
    EndWord(word, teh_marbutas);
  }

 private:
  // Returns the letters that the fixes added, so that the walk goes on after them.
  int EndWord(Word& word, int& teh_marbutas) {
    int added = 0;
    const bool plain = std::ranges::none_of(
        word, [](const WordChar& c) { return c.kind == Kind::kOther || c.kind == Kind::kPunctuation; });
    if (!word.empty() && !(plain && Known(TextOf(word, 0, word.size())))) added = FixArabicWord(word, teh_marbutas);
    word.clear();
    teh_marbutas = 0;
    return added;
  }

  static std::u16string TextOf(const Word& word, size_t from, size_t to) {
    std::u16string text;
    for (size_t i = from; i < to; ++i) text += word[i].code;
    return text;
  }

  bool Known(const std::u16string& text) const {
    if (text.empty() || text.size() > kLongestKnownWord || text.find(char16_t{CODE_REJECTED}) != std::u16string::npos)
      return false;
    // The speller knows the letters without their tanween.
    std::u16string plain;
    for (const char16_t code : text) plain += code >= kWithTanween ? static_cast<char16_t>(code - kWithTanween) : code;
    int verdict = kVerdictUnjudged;
    return ChkLangWord(speller_, LANG_ARA, plain.c_str(), &verdict, nullptr) == REC_OK && verdict > kVerdictUnjudged;
  }

  int FixArabicWord(Word& word, int teh_marbutas) {
    if (teh_marbutas == 0) return CheckPart(word, 0, word.size()).added;
    std::vector<size_t> splits = SplitAtTehMarbuta(word);
    std::vector<size_t> bounds = {0};
    bounds.insert(bounds.end(), splits.begin(), splits.end());
    bounds.push_back(word.size());
    // Measured before the rewrites move the letters.
    std::vector<bool> dots_only(bounds.size() - 1);
    for (size_t part = 0; part < dots_only.size(); ++part)
      dots_only[part] = ShowsNoLetter(word, bounds[part], bounds[part + 1]);
    // From the last part to the first, so that the letters that a rewrite adds leave the earlier parts in place.
    std::vector<Outcome> outcomes(bounds.size() - 1);
    for (size_t part = outcomes.size(); part-- > 0;) outcomes[part] = CheckPart(word, bounds[part], bounds[part + 1]);
    int added = 0;
    for (const Outcome& outcome : outcomes) added += outcome.added;
    // A split point moved with the letters that the rewrites of the parts before it added.
    int shift = added;
    for (size_t split = splits.size(); split-- > 0;) {
      shift -= outcomes[split + 1].added;
      if (!outcomes[split].passed && !outcomes[split + 1].passed) continue;
      if (HoldsOneLetter(word, bounds[split], bounds[split + 1]) ||
          HoldsOneLetter(word, bounds[split + 1], bounds[split + 2]) || dots_only[split] || dots_only[split + 1]) {
        continue;
      }
      const int index = word[splits[split]].letter + shift;
      letters_.InsertSpace(index, letters_[index].left, 1, false);
      ++added;
    }
    return added;
  }

  // A split that leaves one Arabic letter apart makes no word: Arabic writes none of one letter. After a teh marbuta,
  // the lone letter with a mark beside it is the recogniser's reading of a mark that it did not know, such as the
  // box that a face without a full stop draws in its place.
  static bool HoldsOneLetter(const Word& word, size_t from, size_t to) {
    return std::count_if(word.begin() + from, word.begin() + to,
                         [](const WordChar& c) { return IsArabicKind(c.kind); }) == 1;
  }

  // The segments of Arabic letters that the speller does not know, with a teh marbuta before their end: each is read
  // as another letter until one makes the segment known; where none does, the word is split after it.
  std::vector<size_t> SplitAtTehMarbuta(Word& word) {
    std::vector<size_t> splits;
    for (size_t start = 0; start < word.size();) {
      if (!IsArabicKind(word[start].kind)) {
        ++start;
        continue;
      }
      size_t end = start;
      while (end < word.size() && IsArabicKind(word[end].kind)) ++end;
      std::u16string segment = TextOf(word, start, end);
      if (end - start > 1 && !Known(segment)) {
        const size_t found_before = splits.size();
        for (size_t position = start; position + 1 < end; ++position) {
          if (word[position].code != kTehMarbuta) continue;
          if (ReadTehMarbutaAnew(word, position, segment, start)) {
            splits.resize(found_before);
            break;
          }
          splits.push_back(position + 1);
        }
      }
      start = end;
    }
    return splits;
  }

  bool ReadTehMarbutaAnew(Word& word, size_t position, std::u16string& segment, size_t start) {
    for (const char16_t reading : kTehMarbutaReadings) {
      segment[position - start] = reading;
      if (!Known(segment)) continue;
      LETTER& letter = letters_[word[position].letter];
      const char16_t old = letter.code;
      letter.code = reading;
      letters_.AddChoice(letter, {&old, 1});
      word[position].code = reading;
      return true;
    }
    segment[position - start] = kTehMarbuta;
    return false;
  }

  struct Outcome {
    bool passed = false;
    int added = 0;
  };

  Outcome CheckPart(Word& word, size_t from, size_t to) {
    if (from >= to) return {};
    if (Known(TextOf(word, from, to))) return {true, 0};
    const auto holds = [&](Kind kind) {
      return std::any_of(word.begin() + from, word.begin() + to, [&](const WordChar& c) { return c.kind == kind; });
    };
    if (holds(Kind::kPunctuation)) {
      if (KnownBetweenMarks(word, from, to)) return {true, 0};
      if (const auto added = RewriteByTable(word, from, to, kPunctuationRules)) return {true, *added};
    }
    if (holds(Kind::kOther)) {
      if (const auto added = RewriteByTable(word, from, to, kOtherRules)) return {true, *added};
    }
    // The runs of Arabic letters from the left of the page, that is from the end of the reading order.
    for (size_t end = to; end > from;) {
      if (!IsArabicKind(word[end - 1].kind)) {
        --end;
        continue;
      }
      size_t start = end;
      while (start > from && IsArabicKind(word[start - 1].kind)) --start;
      if (end - start < kShortestRewrite || !Known(TextOf(word, start, end))) {
        if (const auto added = RewriteByTable(word, start, end, kGeneralRules)) return {true, *added};
      }
      end = start;
    }
    return {};
  }

  // Whether the stretch is a known word with marks around it: a question mark that ends a known word is its
  // punctuation, not a misread kaf. One that starts the word may be the kaf.
  bool KnownBetweenMarks(const Word& word, size_t from, size_t to) const {
    const auto is_mark = [&](size_t i) { return kPunctuation.find(word[i].code) != std::u16string_view::npos; };
    while (from < to && is_mark(from) && word[from].code != kQuestionMark) ++from;
    while (to > from && is_mark(to - 1)) --to;
    if (from == to ||
        !std::all_of(word.begin() + from, word.begin() + to, [](const WordChar& c) { return IsArabicKind(c.kind); })) {
      return false;
    }
    return Known(TextOf(word, from, to));
  }

  // The first rewrite of the table, occurrence and replacement, that makes the stretch known. The occurrences of a
  // pattern are tried from the left of the page, as the rules are written: the dictionary takes a hamza on the
  // article's alef for a question, so shown "الاب" it knows both "الأب" and "ألاب".
  std::optional<int> RewriteByTable(Word& word, size_t from, size_t to, std::span<const Rule> rules) {
    const std::u16string text = TextOf(word, from, to);
    for (const Rule& rule : rules) {
      const std::u16string pattern = Reversed(rule.pattern);
      const auto next_to_the_left = [&](size_t at) {
        return at == 0 ? std::u16string::npos : text.rfind(pattern, at - 1);
      };
      for (size_t at = text.rfind(pattern); at != std::u16string::npos; at = next_to_the_left(at)) {
        for (const std::u16string_view replacement : rule.replacements) {
          std::u16string candidate = text;
          candidate.replace(at, pattern.size(), Reversed(replacement));
          if (candidate.size() < kShortestRewrite || !Known(candidate)) continue;
          if (!ShownOnThePage(word, from + at, pattern, Reversed(replacement))) continue;
          return ApplyRewrite(word, from + at, pattern.size(), Reversed(replacement));
        }
      }
    }
    return std::nullopt;
  }

  // Whether the page shows what a rewrite adds, and does not show what it takes away. The speller knows an alef with
  // hamza at the start of nearly any word as the question particle, and inside many as a verb's prefix, so a bare alef
  // that the recogniser read whole takes a hamza only where a mark stands over it. It knows most words with a feh or a
  // waw in place of a noon or a reh as well, and those take the letter with a loop only where the loop is on the page.
  // The same holds the other way: a meem whose loop is on the page stays a meem rather than the open ain, and a zain
  // whose dot is on the page stays a zain rather than a reh.
  bool ShownOnThePage(const Word& word, size_t at, std::u16string_view pattern, std::u16string_view replacement) {
    for (size_t i = 0; i < pattern.size() && i < replacement.size(); ++i) {
      const LETTER& letter = letters_[word[at + i].letter];
      const auto rewrites = [&](char16_t from, char16_t to) { return pattern[i] == from && replacement[i] == to; };
      if (rewrites(kAlef, kAlefHamzaAbove) && !HasMarkAbove(letter)) return false;
      if (rewrites(kAlefMaksura, kYeh) && !HasDotBelow(letter)) return false;
      if (replacement[i] >= kWithTanween && !EndsWord(word, at + i)) return false;
      if ((rewrites(kNoon, kFeh) || rewrites(kReh, kWaw)) && !HasLoop(letter)) return false;
      if (!image_) continue;
      if (rewrites(kMeem, kAin) && HasLoop(letter)) return false;
      if (rewrites(kZain, kReh) && (HasDotInside(letter) || HasMarkAbove(letter))) return false;
    }
    return true;
  }

  // Whether no Arabic letter follows the character in its word, in reading order.
  static bool EndsWord(const Word& word, size_t at) {
    return std::none_of(word.begin() + at + 1, word.end(), [](const WordChar& c) { return IsArabicKind(c.kind); });
  }

  // Whether white that the letter's ink closes in lies in its box: the loop of a feh or a waw, which a noon or a reh
  // does not have.
  // The letter's box as cells, 1 where it holds ink and 0 where it is white, row by row.
  std::vector<uint8_t> InkOf(const LETTER& letter) {
    if (!finder_) finder_.emplace(image_);
    const int width = letter.width, height = letter.height;
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
      for (const PixelRun run : finder_->Runs(letter.top + y, letter.left, Right(letter), width)) {
        std::fill(ink.begin() + y * width + (run.start - letter.left),
                  ink.begin() + y * width + (run.end - letter.left), 1);
      }
    }
    return ink;
  }

  // Whether a piece of ink no larger than a dot stands apart inside the letter's box, above the base line and clear of
  // the box's edges. The recogniser's box of a joined letter may reach over its neighbour's stroke, so the walk up
  // from the middle that finds a hamza can miss the dot of a zain that stands beside that stroke.
  bool HasDotInside(const LETTER& letter) {
    if (letter.width < 3 || letter.height < 3) return false;
    const int width = letter.width, height = letter.height;
    const int largest = std::max(1, std::max<int>(letter.textSize, height) / kDotsInLineHeight);
    return std::ranges::any_of(PiecesOf(letter), [&](const RECT& piece) {
      const bool clear = piece.left > 0 && piece.top > 0 && piece.right < width && piece.bottom < height;
      const bool small = Width(piece) <= largest && Height(piece) <= largest;
      return clear && small && letter.top + piece.bottom <= letter.baseLine;
    });
  }

  // Whether the ink in the box of the word's characters from `from` to `to` is dots alone, none of them as large as a
  // letter's stroke, or the hollow box that a face draws for a character that it lacks: the full stop or colon that
  // ends a line, which the recogniser may read as a lam-alef or two alefs after the word's teh marbuta. Such letters
  // are no word to set apart.
  bool ShowsNoLetter(const Word& word, size_t from, size_t to) {
    if (!image_ || from >= to) return false;
    LETTER part = letters_[word[from].letter];
    RECT box = Box(part);
    for (size_t i = from; i < to; ++i) box = Union(box, Box(letters_[word[i].letter]));
    SetBox(part, box);
    if (part.width < 1 || part.height < 1) return false;
    const int largest = std::max(1, part.textSize / kDotsInLineHeight);
    const std::vector<RECT> pieces = PiecesOf(part);
    if (pieces.size() == 1 && IsHollowBox(part, pieces.front())) return true;
    return !pieces.empty() && std::ranges::all_of(pieces, [&](const RECT& piece) {
      return Width(piece) <= largest && Height(piece) <= largest;
    });
  }

  // Whether the piece of ink, on the letter's box, is the outline of a rectangle: its edge rows and columns inked
  // through, white inside.
  bool IsHollowBox(const LETTER& letter, const RECT& piece) {
    if (Width(piece) < 3 || Height(piece) < 3) return false;
    const std::vector<uint8_t> ink = InkOf(letter);
    const auto inked = [&](int x, int y) { return ink[static_cast<size_t>(y) * letter.width + x] != 0; };
    int inside_white = 0;
    for (int y = piece.top; y < piece.bottom; ++y) {
      for (int x = piece.left; x < piece.right; ++x) {
        const bool edge = y == piece.top || y == piece.bottom - 1 || x == piece.left || x == piece.right - 1;
        if (edge && !inked(x, y)) return false;
        inside_white += !edge && !inked(x, y);
      }
    }
    return 2 * inside_white >= (Width(piece) - 2) * (Height(piece) - 2);
  }

  // The boxes of the pieces of ink in the letter's box, on the box, each piece cut off at the box's edges.
  std::vector<RECT> PiecesOf(const LETTER& letter) {
    const int width = letter.width, height = letter.height;
    std::vector<uint8_t> ink = InkOf(letter);
    std::vector<RECT> pieces;
    std::vector<int> open;
    for (int start = 0; start < width * height; ++start) {
      if (ink[start] != 1) continue;
      int left = width, right = -1, top = height, bottom = -1;
      ink[start] = 2;
      open.push_back(start);
      while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        const int x = at % width, y = at / width;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            uint8_t& cell = ink[static_cast<size_t>(ny) * width + nx];
            if (cell == 1) cell = 2, open.push_back(ny * width + nx);
          }
        }
      }
      pieces.push_back({left, top, right + 1, bottom + 1});
    }
    return pieces;
  }

  bool HasLoop(const LETTER& letter) {
    if (!image_ || letter.width < 3 || letter.height < 3) return true;
    const int width = letter.width, height = letter.height;
    std::vector<uint8_t> ink = InkOf(letter);
    // The white reached from the box's edge is open; any other white is closed in.
    std::vector<int> open;
    const auto reach = [&](int x, int y) {
      uint8_t& cell = ink[static_cast<size_t>(y) * width + x];
      if (cell == 0) cell = 2, open.push_back(y * width + x);
    };
    for (int x = 0; x < width; ++x) reach(x, 0), reach(x, height - 1);
    for (int y = 0; y < height; ++y) reach(0, y), reach(width - 1, y);
    while (!open.empty()) {
      const int at = open.back();
      open.pop_back();
      const int x = at % width, y = at / width;
      if (x > 0) reach(x - 1, y);
      if (x + 1 < width) reach(x + 1, y);
      if (y > 0) reach(x, y - 1);
      if (y + 1 < height) reach(x, y + 1);
    }
    return std::ranges::count(ink, uint8_t{0}) >= kLeastLoopPixels;
  }

  // Rows are walked up from the middle of the letter's box through its stroke; above the first row without ink in
  // the letter's columns, ink in those columns within a hamza's reach counts as a mark. The columns beside them are
  // left out, as the tall letters next to an alef reach as high as a hamza. A stroke that runs past that reach, or a
  // page without an OCR image, tells nothing, and the mark is taken as there.
  bool HasMarkAbove(const LETTER& letter) {
    if (!image_) return true;
    if (!finder_) finder_.emplace(image_);
    const int reach = std::max(1, static_cast<int>(kHamzaReach * letter.height));
    int y = letter.top + letter.height / 2;
    while (y >= letter.top - reach && !finder_->Runs(y, letter.left, Right(letter), 1).empty()) --y;
    const int gap = y;
    if (gap < letter.top - reach) return true;
    for (; y >= gap - reach && y >= 0; --y) {
      if (!finder_->Runs(y, letter.left, Right(letter), 1).empty()) return true;
    }
    return false;
  }

  // Whether a dot stands apart under the base line in the letter's columns, down to a hamza's reach below its box: the
  // two dots of a yeh, which an alef maksura of the same stroke does not have. The bowl of the tail, cut off at the
  // base line, reaches the edge of that strip and is no dot.
  bool HasDotBelow(const LETTER& letter) {
    if (!image_) return true;
    const int reach = std::max(1, static_cast<int>(kHamzaReach * letter.height));
    const int top = std::max<int>(letter.baseLine, 0);
    const int bottom = std::min(Bottom(letter) + reach, image_->Height());
    if (letter.width < 3 || bottom - top < 3) return false;
    LETTER strip = letter;
    SetBox(strip, {letter.left, top, Right(letter), bottom});
    const int largest = std::max(1, std::max<int>(letter.textSize, letter.height) / kDotsInLineHeight);
    return std::ranges::any_of(PiecesOf(strip), [&](const RECT& piece) {
      const bool clear = piece.left > 0 && piece.top > 0 && piece.right < strip.width && piece.bottom < strip.height;
      return clear && Width(piece) <= largest && Height(piece) <= largest;
    });
  }

  // Replaces the letters of the word's characters from `at` by one letter for each character of the replacement, in
  // the box of them all. Returns the letters added.
  int ApplyRewrite(const Word& word, size_t at, size_t length, const std::u16string& replacement) {
    const int first = word[at].letter;
    int last = word[at + length - 1].letter;
    if (word[at + length - 1].kind == Kind::kArabicWithTanween) ++last;
    const int covered = last - first + 1;
    LETTER model = letters_[first];
    RECT box = Box(model);
    for (int index = first; index <= last; ++index) box = Union(box, Box(letters_[index]));
    SetBox(model, box);
    model.cntChoices = 0;
    model.choiceOffset = 0;
    // The ends that the last covered letter carried stay at the end of the replacement.
    const uint16_t ends = letters_[last].layout & (POS_END_MASK | POS_WORD_END);
    ClearLayout(model, POS_END_MASK | POS_WORD_END);
    letters_.DeleteLetters(first, covered);
    int index = first;
    size_t tanween_copies = 0;
    for (const char16_t code : replacement) {
      LETTER letter = model;
      const bool with_tanween = code >= kWithTanween;
      letter.code = with_tanween ? static_cast<char16_t>(code - kWithTanween) : code;
      letters_.InsertLetter(index++, letter);
      if (with_tanween && tanween_copies++ < kMostTanweenCopies) {
        letter.code = kTanween;
        letters_.InsertLetter(index++, letter);
      }
    }
    SetLayout(letters_[index - 1], ends);
    return index - first - covered;
  }

  CLetterCont& letters_;
  const HCHK speller_;
  const CImage* image_;  // the OCR image, 1 bit per pixel, or null
  std::optional<RowRunFinder> finder_;
};

}  // namespace

RECERR FixWordsBySpell(CPage& page, CLetterCont& letters) {
  const HCHK speller = page.GetHCHK();
  if (!sts_SpellEnabled || sts_ArabicEnableFixBySpell == 0 || !speller) return REC_OK;
  WordFixer(letters, speller, MakeFixContext(page, letters).image).Run();
  return REC_OK;
}

}  // namespace velmora
