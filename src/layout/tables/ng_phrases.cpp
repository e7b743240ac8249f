// Phrase blocks: the words of one table cell, on one line or on lines under each other.
#include <velmora/characters.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/settings/keys/layout.h"
#include "core/tools/sort.h"
#include "layout/tables/ng_words.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "text/characters/classify.h"

namespace velmora {
namespace {

constexpr int kSizeTolerance = 4;
constexpr int kCapTolerance = 3;
constexpr int kEdgeTolerance = 9;  // pixels between a numeric line and its block's edge
constexpr int kCurrencyReach = 6;  // character sizes from a currency sign to its amount
constexpr int kSignReach = 2;
constexpr int kTinyBlock = 3;  // pixels
constexpr int kTinyArea = 13;
// A justified line of running text widens each of its word spaces alike, by whole character cells on a typewritten or
// monospaced page: its gaps differ by less than a cell, and none is wider than a few character sizes. Read as table
// material, such lines fall into phrases of a word or two whose edges, on the grid of character cells, line up from
// one line to the next as the columns of a table would. It takes a few gaps to tell such a line from a table row.
constexpr int kLeastJustifiedGaps = 3;
constexpr double kJustifiedGapSpread = 1.25;  // character sizes between the narrowest and the widest gap
constexpr int kWidestJustifiedGap = 3;        // character sizes
// Korean, Chinese and Japanese set on a grid of cells wider than their characters, or spread out to fill a line, stand
// each character apart from the next by more than a character size, and the recogniser gives most of them as words of
// their own. Read as table material, such lines fall into phrases of a character or two that line up from one line to
// the next on the grid, the columns of a table. Their characters keep the grid's pitch: from the middle of one
// character to the next is one cell, two across a word space that leaves a cell empty, three after a full stop that
// takes a cell of its own; most steps are of one cell. The recogniser gives a few characters boxes off their cells.
// Type spread out by letter spacing adds its word space, narrower than a character, to one pitch: the step across a
// word space is longer than a cell and shorter than two, and need not be whole cells. The cells of a table's columns do
// not repeat at one pitch along a row.
constexpr int kLeastGridCharacters = 5;
constexpr int kWidestGridStep = 3;            // cells from one character to the next
constexpr int kOffGridShare = 5;              // at most one step in so many may miss the grid
constexpr int kWordSpaceCells = 2;            // a letter-spaced step across a word space is shorter than so many cells
constexpr double kGridPitchTolerance = 0.25;  // of the pitch
constexpr double kWidestGridPitch = 3.5;      // character sizes

bool IsCurrency(char16_t code) {
  return code == u'$' || code == u'\u00A3' || code == u'\u00A5' || code == u'\u20AC' || code == u'S';
}

class PhraseBuilder {
 public:
  explicit PhraseBuilder(NGTABLE& table)
      : table_(table),
        legal_(sts_LegalPleading &&
               (table.legalParties == kPetitionerAndRespondent || table.legalParties == kPlaintiffAndDefendant)) {}

  void Run() {
    table_.yHead = kNoIndex;
    table_.itemCount = 0;
    for (NGWORD& word : table_.words) word.block = word.work = kNoIndex;
    MeasureJustifiedLines();
    for (int w = 0; w < static_cast<int>(table_.words.size()); ++w) {
      if (table_.words[w].block < 0) Build(w);
    }
  }

 private:
  NGWORD& W(int index) { return table_.words[index]; }

  // The widest gap that joins a word to the next one on its line: a character size, or on a justified line of
  // running text, or a line of characters spaced out on a grid, the widest of its gaps.
  int Reach(int word, int h) const { return std::max(h, justified_reach_[static_cast<size_t>(word)]); }

  void MeasureJustifiedLines() {
    justified_reach_.assign(table_.words.size(), 0);
    if (table_.zoneFlagged || table_.pageIsOneTable) return;
    for (int w = 0; w < static_cast<int>(table_.words.size()); ++w) {
      if (W(w).previous != kNoIndex) continue;
      std::vector<int> line{w};
      for (int next = W(w).next; next != kNoIndex; next = W(next).next) line.push_back(next);
      const int grid = std::max(CharacterGridReach(line, GridLetters::kEastAsian),
                                CharacterGridReach(line, GridLetters::kMonospaced));
      if (const int reach = std::max(JustifiedReach(line), grid); reach > 0) {
        for (const int i : line) justified_reach_[static_cast<size_t>(i)] = reach;
      }
    }
  }

  // One more than the widest gap of a justified line of text, or 0 for another line.
  int JustifiedReach(const std::vector<int>& line) const {
    if (static_cast<int>(line.size()) <= kLeastJustifiedGaps) return 0;
    if (!std::ranges::all_of(line, [&](int i) { return IsTextualWord(table_.words[i]); })) return 0;
    bool estimated;
    const int h = CharSize(table_.words[line.front()], estimated);
    int narrowest = INT32_MAX, widest = 0;
    for (size_t i = 1; i < line.size(); ++i) {
      const int gap = table_.words[line[i]].rect.left - table_.words[line[i - 1]].rect.right;
      narrowest = std::min(narrowest, gap), widest = std::max(widest, gap);
    }
    if (h <= 0 || narrowest < 0 || widest > kWidestJustifiedGap * h || widest - narrowest > kJustifiedGapSpread * h) {
      return 0;
    }
    return widest + 1;
  }

  static bool IsEastAsianLetter(char16_t code) {
    const uint32_t script = classifyUni(code) & kUniScriptMask;
    return script == kUniCjk || script == kUniKana || script == kUniHangul;
  }

  // One more than the widest gap of a line of East Asian characters spaced out on a grid, or 0 for another line.
  // Punctuation may stand beside the characters, off the grid; any other letter or digit makes the line no such line.
  // The recogniser places the letters inside a word only roughly, so a word's characters are taken as evenly spread
  // from the first, which starts the word, to the last, which ends it; the characters are square.
  //
  // A typewritten or monospaced page gives every letter, space and sign a cell of one pitch, and a space there is about
  // as wide as a capital is tall, so that the join test would part its lines at every word. Its letters stand each in
  // the middle of its cell, and its word spaces leave one empty cell, two after a full stop: every step from the last
  // letter of a word to the first of the next is two or three whole cells, whereas proportional type steps across a
  // space by some cell and a half. A table's gutter, typed or printed, leaves more cells empty than that, and its row
  // is no such line.
  enum class GridLetters { kEastAsian, kMonospaced };

  int CharacterGridReach(const std::vector<int>& line, GridLetters kind) const {
    const bool monospaced = kind == GridLetters::kMonospaced;
    std::vector<int> middles;
    std::vector<bool> starts_word;  // whether the character at the same place in middles is its word's first
    for (const int i : line) {
      const NGWORD& word = table_.words[i];
      int characters = 0, left = INT32_MAX, right = INT32_MIN;
      const size_t word_start = middles.size();
      for (int l = word.firstLetter; l < word.firstLetter + word.letterCount && l < table_.letterCount; ++l) {
        const LETTER& letter = table_.letters[l];
        if (monospaced && IsEastAsianLetter(letter.code)) return 0;
        if (!monospaced && !IsEastAsianLetter(letter.code)) {
          if (classifyUni(letter.code) & (kUniLetter | kUniDigit)) return 0;
          continue;
        }
        if (monospaced) {
          starts_word.push_back(middles.size() == word_start);
          middles.push_back(letter.left + letter.width / 2);
        }
        left = std::min(left, static_cast<int>(letter.left));
        right = std::max(right, letter.left + letter.width);
        ++characters;
      }
      if (characters == 0 || monospaced) continue;
      const int side = std::min(word.Height(), (right - left) / characters);
      const int first = left + side / 2, last = right - side / 2;
      for (int k = 0; k < characters; ++k) {
        starts_word.push_back(k == 0);
        middles.push_back(characters == 1 ? (left + right) / 2
                                          : first + static_cast<int>(int64_t{last - first} * k / (characters - 1)));
      }
    }
    if (static_cast<int>(middles.size()) < kLeastGridCharacters) return 0;
    std::vector<int> steps;
    for (size_t i = 1; i < middles.size(); ++i) steps.push_back(middles[i] - middles[i - 1]);
    std::ranges::nth_element(steps, steps.begin() + static_cast<ptrdiff_t>(steps.size() / 2));
    const int pitch = steps[steps.size() / 2];
    bool estimated;
    const int h = CharSize(table_.words[line.front()], estimated);
    if (pitch <= 0 || h <= 0 || pitch > kWidestGridPitch * h) return 0;
    int off_grid = 0;
    for (size_t i = 1; i < middles.size(); ++i) {
      const int step = middles[i] - middles[i - 1];
      const long cells = std::lround(1.0 * step / pitch);
      if (step <= 0 || step > (kWidestGridStep + 0.5) * pitch) return 0;
      const bool word_space =
          !monospaced && starts_word[i] && step > (1 + kGridPitchTolerance) * pitch && step < kWordSpaceCells * pitch;
      const bool on_grid =
          cells >= 1 && cells <= kWidestGridStep && std::abs(step - cells * pitch) <= kGridPitchTolerance * pitch;
      if (monospaced && starts_word[i] && !on_grid) return 0;
      off_grid += !word_space && !on_grid;
    }
    if (off_grid * kOffGridShare > static_cast<int>(middles.size()) - 1) return 0;
    int widest = 0;
    for (size_t i = 1; i < line.size(); ++i) {
      widest = std::max(widest, table_.words[line[i]].rect.left - table_.words[line[i - 1]].rect.right);
    }
    return widest + 1;
  }

  bool IsPartyWord(const NGWORD& word) const { return legal_ && word.Party() > 1; }

  int CharSize(const NGWORD& word, bool& estimated) const {
    estimated = false;
    const int size = table_.letters[word.firstLetter].textSize;
    const int cap = word.capHeight;
    if (size != 0) return cap != 0 && std::abs(cap - size) > kCapTolerance ? cap : size;
    if (cap > 0) return cap;
    estimated = true;
    return (word.Width() / std::max(1, word.letterCount) + word.Height()) / 2;
  }

  // Whether B after A on the first line may join it.
  bool JoinsFirstLine(int a_index, int b_index, int h) {
    NGWORD& a = W(a_index);
    NGWORD& b = W(b_index);
    bool candidate;
    if (a.letterCount == 1 && IsCurrencyStart(table_, a) && !IsTextualWord(b)) {
      candidate = b.rect.left < a.rect.right + kCurrencyReach * h;
    } else if (IsCurrencyStart(table_, a) && !IsTextualWord(a)) {
      candidate = false;
    } else if (IsSignWord(table_, a) && !IsTextualWord(b)) {
      candidate = b.rect.left < a.rect.right + kSignReach * h;
    } else if (b.rect.left >= a.rect.right + Reach(a_index, h)) {
      candidate = false;
    } else if (IsTextualWord(a)) {
      candidate = true;
    } else if (!IsTextualWord(b)) {
      candidate = false;
    } else {
      candidate = !(b.letterCount == 1 && FirstCode(table_, b) == u'S');
    }
    if (!candidate) return false;
    return !RefusedPunctuation(a, b_index) && b.rect.left >= a.rect.left && !SizesDiffer(a, b) && !IsPartyWord(a);
  }

  bool RefusedPunctuation(const NGWORD& before, int b_index) {
    const NGWORD& b = W(b_index);
    if (!IsPunctuationWord(b) || IsPunctuationWord(before)) return false;
    return b.letterCount > 1 || (b.next != kNoIndex && IsPunctuationWord(W(b.next)));
  }

  bool SizesDiffer(const NGWORD& a, const NGWORD& b) const {
    const int fa = SizeOf(table_, a), fb = SizeOf(table_, b);
    return fa != 0 && fb != 0 && std::abs(fa - fb) > kSizeTolerance;
  }

  struct Sums {
    int64_t left = 0, right = 0, capSum = 0, pointSum = 0;
    int capCount = 0;
  };

  void AddLine(const std::vector<int>& line, RECT& box, Sums& sums, int& point_lines) {
    RECT line_box = W(line.front()).rect;
    int last_point = -1;
    for (const int w : line) {
      const NGWORD& word = W(w);
      Widen(line_box, word.rect);
      if (word.capHeight > 0) sums.capSum += word.capHeight, ++sums.capCount;
      last_point = std::max(last_point, word.lastPointX);
    }
    Widen(box, line_box);
    sums.left += line_box.left;
    sums.right += line_box.right;
    if (last_point >= 0) sums.pointSum += last_point, ++point_lines;
  }

  void Build(int w) {
    bool estimated;
    int h = CharSize(W(w), estimated);
    std::vector<int> line{w};
    W(w).work = 1;
    if (!table_.pageIsOneTable) {
      for (int a = w; W(a).next != kNoIndex;) {
        const int b = W(a).next;
        if (W(b).block >= 0) break;
        if (!table_.zoneFlagged && !JoinsFirstLine(a, b, h)) break;
        line.push_back(b);
        W(b).work = 1;
        a = b;
      }
    }
    const bool only_points =
        std::ranges::all_of(line, [&](int i) { return W(i).pointCount + W(i).dashCount == W(i).letterCount; });
    if (only_points) {
      for (const int i : line) W(i).block = NGWORD::kPunctuationBlock, W(i).work = 1;
      return;
    }
    const int block = table_.NewItem();
    {
      NGITEM& item = table_.Item(block);
      item.kind = kTextBlock;
      item.align = kAlignUnknown;
      item.rect = W(w).rect;
      item.lineCount = 1;
      if (legal_ && W(w).Party() > 1 && IsLonePartyWord(w)) {
        item.kind = (W(w).Party() & (kPlaintiff | kPetitioner)) ? kPlaintiffBlock : kDefendantBlock;
      }
    }
    AppendToYList(block);
    Sums sums;
    int point_lines = 0;
    RECT box = W(w).rect;
    AddLine(line, box, sums, point_lines);
    LinkWords(block, line);
    int line_count = 1;
    std::vector<int> current = line;
    while (true) {
      std::vector<int> next_line;
      if (!GrowDown(block, box, current, h, next_line)) break;
      AddLine(next_line, box, sums, point_lines);
      LinkWords(block, next_line);
      ++line_count;
      current = next_line;
    }
    NGITEM& item = table_.Item(block);
    for (const int i : table_.WordsOf(block)) W(i).work = kNoIndex;
    item.rect = box;
    item.lineCount = line_count;
    item.avgLeft = static_cast<int>(sums.left / line_count);
    item.avgRight = static_cast<int>(sums.right / line_count);
    item.pointLines = point_lines;
    if (point_lines > 0) item.avgPointX = static_cast<int>(sums.pointSum / point_lines);
    if (sums.capCount > 0) {
      const int average = static_cast<int>(sums.capSum / sums.capCount);
      if (std::abs(average - h) > kCapTolerance || estimated) h = average;
    }
    item.charSize = h;
    item.resort = 0;
    const NGWORD& first = W(line.front());
    const bool single_dash = line.size() == 1 && first.letterCount == 1 && first.dashCount == 1;
    if (!table_.zoneFlagged && (item.Width() < kTinyBlock || item.Height() < kTinyBlock ||
                                item.Width() * item.Height() < kTinyArea || single_dash)) {
      RemoveLastFromYList(block);
    }
  }

  bool IsLonePartyWord(int w) {
    const NGWORD& word = W(w);
    const int inch = table_.resolutionX;
    bool next_ok = word.next == kNoIndex;
    if (!next_ok) {
      const NGWORD& next = W(word.next);
      next_ok = next.rect.left > word.rect.right + inch ||
                (next.letterCount < 5 && next.alphaCount < 2 && next.digitCount == 0);
    }
    const bool previous_ok = word.previous == kNoIndex || W(word.previous).rect.right < word.rect.left - inch;
    return next_ok && previous_ok;
  }

  void LinkWords(int block, const std::vector<int>& line) {
    NGITEM& item = table_.Item(block);
    for (const int w : line) {
      table_.AppendB(table_.Item(block).words, w);
      W(w).block = block;
      W(w).work = 1;
      W(w).flags &= ~NGWORD::kLineEnd;
    }
    W(line.back()).flags |= NGWORD::kLineEnd;
    (void)item;
  }

  // The next line of the block, gathered under the current one; false when the block grows no further.
  bool GrowDown(int block, const RECT& box, const std::vector<int>& current, int h, std::vector<int>& line) {
    int start = kNoIndex;
    for (const int w : current) {
      if (W(w).belowHead != kNoIndex) {
        start = table_.linksA[W(w).belowHead].value;
        break;
      }
    }
    if (start == kNoIndex || W(start).block >= 0 || W(start).work == 1) return false;
    const NGWORD& v = W(start);
    const NGWORD& first = W(current.front());
    if (!table_.zoneFlagged) {
      if (!IsTextualWord(v) && IsTextualWord(first)) return false;
      if (!IsTextualWord(v) && std::abs(box.left - v.rect.left) > kEdgeTolerance &&
          std::abs(box.right - v.rect.right) > kEdgeTolerance) {
        return false;
      }
      if (IsPunctuationWord(v) && v.letterCount > 1) return false;
      if (IsPartyWord(v)) return false;
    }
    line = {start};
    W(start).work = 1;
    bool valid = true;
    if (!table_.pageIsOneTable) {
      GrowLeft(box, h, line);
      valid = GrowRight(box, h, line);
    }
    if (table_.zoneFlagged || Accepts(block, box, current, line, h, valid)) return true;
    for (const int w : line) W(w).work = kNoIndex;
    return false;
  }

  void GrowLeft(const RECT& box, int h, std::vector<int>& line) {
    while (true) {
      NGWORD& q = W(line.front());
      if (q.previous == kNoIndex) return;
      const int p_index = q.previous;
      NGWORD& p = W(p_index);
      if (p.block >= 0 || p.work == 1) return;
      bool stop;
      if (p.letterCount == 1 && IsCurrencyStart(table_, p) && !IsTextualWord(q)) {
        stop = p.rect.right < box.left && p.rect.right + kCurrencyReach * h <= q.rect.left;
      } else if (IsCurrencyStart(table_, p) && !IsTextualWord(p)) {
        stop = true;
      } else if (IsSignWord(table_, p) && !IsTextualWord(q)) {
        stop = !(p.rect.right >= box.left || q.rect.left < p.rect.right + kSignReach * h);
      } else {
        stop = (p.rect.right < box.left && p.rect.right + Reach(p_index, h) <= q.rect.left) ||
               (!IsTextualWord(p) && !IsTextualWord(q)) ||
               (!IsTextualWord(p) &&
                ((q.letterCount == 1 && FirstCode(table_, q) == u'S') || IsCurrency(FirstCode(table_, q))));
      }
      if (stop) return;
      if (IsPunctuationWord(p) && !IsPunctuationWord(q) &&
          (p.letterCount > 1 || (p.next != kNoIndex && IsPunctuationWord(W(p.next)) && p.next != line.front()))) {
        return;
      }
      line.insert(line.begin(), p_index);
      p.work = 1;
    }
  }

  // True when the line is valid: it did not stop at a gap inside the block.
  bool GrowRight(const RECT& box, int h, std::vector<int>& line) {
    while (true) {
      NGWORD& a = W(line.back());
      if (a.next == kNoIndex) return true;
      const int b_index = a.next;
      NGWORD& b = W(b_index);
      if (b.block >= 0 || b.work == 1) return true;
      bool stop = false, gap = false;
      if (a.letterCount == 1 && IsCurrencyStart(table_, a) && !IsTextualWord(b)) {
        stop = !(b.rect.left < a.rect.right + kCurrencyReach * h);
      } else if (IsSignWord(table_, a) && !IsTextualWord(b)) {
        stop = !(b.rect.left < a.rect.right + kSignReach * h);
      } else if (b.rect.left >= a.rect.right + Reach(line.back(), h)) {
        stop = gap = true;
      } else if (!IsTextualWord(W(line.front())) && !IsTextualWord(b)) {
        stop = true;
      } else if (!IsTextualWord(a) && b.letterCount == 1 && IsCurrency(FirstCode(table_, b))) {
        stop = true;
      }
      if (!stop && RefusedPunctuation(a, b_index)) stop = true;
      if (stop) return !gap || b.rect.left > box.right;
      line.push_back(b_index);
      b.work = 1;
    }
  }

  bool Accepts(int block, const RECT& box, const std::vector<int>& current, const std::vector<int>& line, int h,
               bool valid) {
    if (!valid) return false;
    RECT line_box = W(line.front()).rect;
    for (const int w : line) Widen(line_box, W(w).rect);
    if (line_box.top > box.bottom + h) return false;
    if (SizesDiffer(W(line.front()), W(current.front()))) return false;
    RECT joined = box;
    Widen(joined, line_box);
    for (int item = table_.yHead; item != kNoIndex; item = table_.Item(item).nextY) {
      if (item != block && Overlapping(joined, table_.Item(item).rect)) return false;
    }
    for (const NGWORD& word : table_.words) {
      if (word.block == kNoIndex && word.work != 1 && Overlapping(joined, word.rect)) return false;
    }
    auto gathered = [&](int w) { return W(w).block == block || W(w).work == 1; };
    for (const int w : current) {
      for (int link = W(w).belowHead; link != kNoIndex; link = table_.linksA[link].next) {
        if (!gathered(table_.linksA[link].value)) return false;
      }
    }
    for (const int w : line) {
      for (int link = W(w).aboveHead; link != kNoIndex; link = table_.linksA[link].next) {
        if (!gathered(table_.linksA[link].value)) return false;
      }
    }
    return true;
  }

  void AppendToYList(int block) {
    if (table_.yHead == kNoIndex) {
      table_.yHead = block;
    } else {
      table_.Item(last_).nextY = block;
    }
    table_.Item(block).nextY = kNoIndex;
    previous_last_ = last_;
    last_ = block;
    ++table_.itemCount;
  }

  void RemoveLastFromYList(int block) {
    if (last_ != block) return;
    if (previous_last_ == kNoIndex) {
      table_.yHead = kNoIndex;
    } else {
      table_.Item(previous_last_).nextY = kNoIndex;
    }
    last_ = previous_last_;
    previous_last_ = kNoIndex;
    --table_.itemCount;
  }

  NGTABLE& table_;
  bool legal_;
  std::vector<int> justified_reach_;  // for each word: 0, or the reach of the justified line it stands on
  int last_ = kNoIndex, previous_last_ = kNoIndex;
};

}  // namespace

bool IsTextualWord(const NGWORD& word) { return word.alphaCount > word.letterCount / 4; }
bool IsPunctuationWord(const NGWORD& word) { return word.pointCount + word.dashCount == word.letterCount; }
char16_t FirstCode(const NGTABLE& table, const NGWORD& word) { return table.letters[word.firstLetter].code; }

bool IsCurrencyStart(NGTABLE& table, NGWORD& word) {
  const char16_t code = FirstCode(table, word);
  if (!IsCurrency(code)) return false;
  if (code == u'S' && word.letterCount == 1) word.alphaCount = 0;  // read as a dollar sign
  return true;
}

bool IsSignWord(const NGTABLE& table, const NGWORD& word) {
  if (word.letterCount != 1) return false;
  const char16_t code = FirstCode(table, word);
  return code == u'+' || code == u'-' || code == u'_' || code == u'\u00AD' || code == u'\u00B1' || code == u'\u2013' ||
         code == u'\u2014';
}

int SizeOf(const NGTABLE& table, const NGWORD& word) {
  const int size = table.letters[word.firstLetter].textSize;
  if (word.capHeight > 0 && std::abs(word.capHeight - size) > kSizeTolerance) return 0;
  return size;
}

int Compactness(const RECT& rect) {
  const int width = std::max(1, static_cast<int>(rect.right - rect.left));
  return (2 * static_cast<int>(rect.bottom - rect.top) + width) / (2 * width);
}

bool NgBuildPhrases(NGTABLE& table) {
  PhraseBuilder(table).Run();
  return true;
}

bool NgAddZoneItems(NGTABLE& table) {
  if (table.zoneIndex >= 0 || table.yHead == kNoIndex || !table.page) return true;
  std::vector<int> order = table.YList();
  auto add = [&](const RECT& rect, NgKind kind) {
    const int item = table.NewItem();
    NGITEM& obstacle = table.Item(item);
    obstacle.rect = rect;
    obstacle.kind = kind;
    obstacle.words = kNoIndex;
    obstacle.lineCount = 0;
    obstacle.resort = 0;
    order.push_back(item);
  };
  for (const auto& zone : table.page->OCRZones()) {
    if (zone->type == ZT_FLOW) continue;
    for (const RECT& rect : zone->Rects()) add(rect, kOcrZoneItem);
  }
  if (table.zoneIndex != kWholePageWithoutUserZones) {
    for (const auto& zone : table.page->UserZones()) {
      if (!zone) continue;
      for (const RECT& rect : zone->Rects()) add(rect, kUserZoneItem);
    }
  }
  table.SetYList(order);
  return true;
}

bool NgSortItemsByTop(NGTABLE& table) {
  if (table.itemCount == 0) return true;
  std::vector<int> order = table.YList();
  QSort(order, [&](int a, int b) {
    const RECT& ra = table.Item(a).rect;
    const RECT& rb = table.Item(b).rect;
    if (ra.top != rb.top) return ra.top < rb.top ? -1 : 1;
    return rb.bottom < ra.bottom ? -1 : (rb.bottom > ra.bottom ? 1 : 0);
  });
  table.SetYList(order);
  return true;
}

bool NgRelineBlock(NGTABLE& table, int block, int& word_count) {
  std::vector<int> words = table.WordsOf(block);
  QSort(words, [&](int a, int b) {
    const RECT& ra = table.Word(a).rect;
    const RECT& rb = table.Word(b).rect;
    if (rb.bottom < ra.top + 3 || rb.top > ra.bottom - 3) return ra.top < rb.top ? -1 : (ra.top > rb.top ? 1 : 0);
    return ra.left < rb.left ? -1 : (ra.left > rb.left ? 1 : 0);
  });
  int link = table.Item(block).words;
  for (const int w : words) {
    table.linksB[link].value = w;
    link = table.linksB[link].next;
  }
  int lines = words.empty() ? 0 : 1;
  int bottom_estimate = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    NGWORD& word = table.Word(words[i]);
    word.flags &= ~NGWORD::kLineEnd;
    if (i == 0) {
      bottom_estimate = word.rect.bottom;
      continue;
    }
    NGWORD& before = table.Word(words[i - 1]);
    const bool only_points = word.pointCount == word.letterCount;
    const bool starts_line = (bottom_estimate < word.rect.top && !only_points) || word.rect.left < before.rect.right;
    if (!starts_line) {
      bottom_estimate = (bottom_estimate + word.rect.bottom) / 2;
      continue;
    }
    before.flags |= NGWORD::kLineEnd;
    ++lines;
    bottom_estimate = word.rect.bottom;
  }
  if (!words.empty()) table.Word(words.back()).flags |= NGWORD::kLineEnd;
  word_count = static_cast<int>(words.size());
  table.Item(block).lineCount = lines;
  table.Item(block).resort = 0;
  return true;
}

void NgBlockStatistics(NGTABLE& table) {
  for (int block = table.yHead; block != kNoIndex; block = table.Item(block).nextY) {
    NGITEM& item = table.Item(block);
    if (item.kind != kTextBlock) continue;
    item.wideGapSum = item.wideGapCount = item.lineCount = item.wordCount = item.capLines = 0;
    item.pointCount = item.digitCount = item.letterCount = item.alphaCount = 0;
    bool line_start = true;
    int line = -1;
    const NGWORD* before = nullptr;
    for (const int w : table.WordsOf(block)) {
      NGWORD& word = table.Word(w);
      for (int i = 0; i < word.letterCount; ++i) {
        const char16_t code = table.letters[word.firstLetter + i].code;
        ++item.letterCount;
        if (ChrUIsAlpha(code)) ++item.alphaCount;
        if (ChrUIsDigit(code)) ++item.digitCount;
        if (code == u'.' || code == u',') ++item.pointCount;
      }
      if (line_start) {
        word.line = ++line;
        ++item.lineCount;
        if (!ChrUIsLower(FirstCode(table, word))) ++item.capLines;
      } else {
        word.line = line;
        const int gap = word.rect.left - before->rect.right;
        if (gap > item.charSize / 4) item.wideGapSum += gap, ++item.wideGapCount;
      }
      ++item.wordCount;
      line_start = (word.flags & NGWORD::kLineEnd) != 0;
      before = &word;
    }
    item.textual = item.alphaCount > item.letterCount / 4 ? 1 : 0;
  }
  if (table.pageIsOneTable) {
    // The row pitch of a page that is one table, and a gap in it that may close the header.
    CMean pitches;
    std::vector<std::pair<int, int>> rows;  // mean base line, top of its last word
    int64_t sum = 0;
    int count = 0, row_top = 0;
    for (int block = table.yHead; block != kNoIndex; block = table.Item(block).nextY) {
      const NGITEM& item = table.Item(block);
      if (item.kind != kTextBlock) continue;
      for (const int w : table.WordsOf(block)) {
        const NGWORD& word = table.Word(w);
        if (count > 0 && std::abs(word.baseline - static_cast<int>(sum / count)) > item.charSize) {
          rows.emplace_back(static_cast<int>(sum / count), row_top);
          sum = count = 0;
        }
        sum += word.baseline, ++count;
        row_top = word.rect.top;
      }
    }
    if (count > 0) rows.emplace_back(static_cast<int>(sum / count), row_top);
    std::vector<int> pitch_list;
    for (size_t i = 1; i < rows.size(); ++i) {
      if (rows[i - 1].first > 0 && rows[i - 1].first <= rows[i].first) {
        pitches.Add(rows[i].first - rows[i - 1].first);
        pitch_list.push_back(rows[i].first - rows[i - 1].first);
      }
    }
    table.rowPitch = pitches.Get(20, 1);
    const int pitch = table.rowPitch;
    int zone_top = 0, zone_bottom = table.imageHeight;
    if (table.zoneIndex >= 0 && table.page) {
      if (const CZone* zone = table.page->OCRZone(table.zoneIndex))
        zone_top = zone->rect.top, zone_bottom = zone->rect.bottom;
    }
    const int zone_middle = (zone_top + zone_bottom) / 2;
    int gap_start = 0, gap_end = 0;
    bool found = false;
    for (size_t i = 1; i < rows.size() && pitch > 0; ++i) {
      // A wide step from row r down to row m: the top of m's last word is where the rows under the gap begin.
      const int r = rows[i - 1].first, m = rows[i].first, t = rows[i].second;
      if (r <= 0) continue;
      if (2 * (m - r) >= 3 * pitch && t > gap_start) {
        if (t < zone_middle) {
          gap_start = t;
          if (t > gap_end) gap_end = 0;
        } else {
          gap_end = std::min(gap_end, t);
          found = true;
        }
      } else if (!found && gap_start < m && 2 * (m - r) < 3 * pitch && m > gap_end) {
        gap_end = m;
      }
    }
    const int near =
        static_cast<int>(std::ranges::count_if(pitch_list, [&](int p) { return std::abs(p - pitch) <= 6; }));
    if (gap_start > 0 && gap_end - gap_start > 20 * pitch && gap_end - gap_start > zone_middle &&
        near > 2 * static_cast<int>(pitch_list.size()) / 3) {
      table.headerHint = gap_start;
    }
  }
}

void NgFinishBlocks(NGTABLE& table) {
  for (int block = table.yHead; block != kNoIndex; block = table.Item(block).nextY) {
    NGITEM& item = table.Item(block);
    if (item.kind != kTextBlock) continue;
    if (item.resort) NgRelineBlock(table, block, item.wordCount);
    if (table.Item(block).align == kAlignUnknown && table.Item(block).lineCount > 1) NgAlignBlockLines(table, block);
  }
}

}  // namespace velmora
