/*
 * Groups the words of each block into text lines and rebuilds the line table from them.
 * DecompBuildLines first undoes earlier cuts and sorts the words by block; AppendLines then
 * numbers the lines, may shorten tall words and number again, and stores each line as a range of
 * indices into state.words. Reordering the words afterwards would therefore break the lines.
 */
#include "layout/decomp/refine/text_lines.h"

#include <algorithm>
#include <climits>
#include "geometry/rect.h"

namespace velmora {
namespace {

// A dash is too thin to overlap the text beside it reliably, so its band is made taller for the
// comparison.
RECT BandOf(const DECOMPSTATE& state, const DECOMPWORD& word) {
  return Inflate(word.rect, 0, word.flags & kWordFlat ? state.inchY / 30 : 0);
}

// Half of the smaller height decides, so a small mark can be level with a tall word: against a
// band 40 high, a box 10 high needs an overlap of more than 5.
bool OnSameLine(const RECT& band, const RECT& box) {
  return OverlapHeight(band, box) > std::min(Height(band), Height(box)) / 2;
}

// The line of the nearest word to the left that is level with this one; failing that, of the one that overlaps it most.
int LineFromTheLeft(std::span<const DECOMPWORD> earlier, const RECT& band) {
  // The first pass ignores overlaps of up to an eighth of the band's height, the second accepts
  // any. On equal overlap the lower word wins.
  for (const int least : {Height(band) / 8, 0}) {
    const DECOMPWORD *upper = nullptr, *lower = nullptr;
    for (auto word = earlier.rbegin(); word != earlier.rend() && !(upper && lower); ++word) {
      if (OnSameLine(band, word->rect)) return word->line;
      if (OverlapHeight(band, word->rect) <= least) continue;
      if (!upper && word->rect.top <= band.top) upper = &*word;
      if (!lower && word->rect.bottom >= band.bottom) lower = &*word;
    }
    if (upper && (!lower || OverlapHeight(band, upper->rect) > OverlapHeight(band, lower->rect))) return upper->line;
    if (lower) return lower->line;
  }
  // `earlier` must not be empty. It never is here, because the leftmost word always starts a line
  // and is not looked up.
  return earlier.front().line;
}

void DecompNumberLines(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<DECOMPWORD> words) {
  std::ranges::stable_sort(words, {}, [](const DECOMPWORD& word) { return word.rect.left; });
  std::vector<DECOMPWORD*> heads;
  for (DECOMPWORD& word : words) {
    word.flags &= ~(kWordStartsLine | kWordEndsLine);
    if (Height(word.rect) < state.inchY / 30 && Width(word.rect) > state.inchX / 4) word.flags |= kWordFlat;
    const RECT band = BandOf(state, word);
    // A word at or beyond the block's left edge has no predecessor by this test and so starts a
    // line.
    const auto precedes = [&](const DECOMPWORD& other) {
      return other.rect.left < word.rect.left && other.rect.right > block.rect.left &&
             block.rect.left < word.rect.left && OnSameLine(band, other.rect);
    };
    if (std::none_of(words.data(), &word, precedes)) heads.push_back(&word);
  }
  std::ranges::stable_sort(heads, {}, [](const DECOMPWORD* word) { return word->rect.bottom; });
  for (int line = 0; DECOMPWORD * head : heads) {
    head->flags |= kWordStartsLine;
    head->line = line++;
  }
  // Going from left to right ensures that every earlier word already has its line number.
  for (size_t i = 0; i < words.size(); ++i) {
    if (!(words[i].flags & kWordStartsLine)) words[i].line = LineFromTheLeft(words.first(i), BandOf(state, words[i]));
  }
  // Being stable, this keeps the words of each line in their order from left to right.
  std::ranges::stable_sort(words, {}, &DECOMPWORD::line);
}

template <class Visit>
void ForEachLine(std::span<DECOMPWORD> words, Visit visit) {
  for (auto first = words.begin(); first != words.end();) {
    const auto end = std::find_if(first, words.end(), [&](const DECOMPWORD& word) { return word.line != first->line; });
    visit(std::span(first, end));
    first = end;
  }
}

// An initial that spans several lines would tie them together. True when a word was cut.
bool DecompSplitTallWords(const DECOMPSTATE& state, std::span<DECOMPWORD> line) {
  int64_t width = 0, area = 0;
  int text_height = 0;
  for (const DECOMPWORD& word : line) {
    if (word.flags & kWordFlat) return false;
    width += Width(word.rect);
    area += Area(word.rect);
    // In a cut word aux holds its old bottom rather than a height, so it is skipped.
    if (!(word.flags & kWordCut)) text_height = std::max(text_height, word.aux);
  }
  if (text_height > state.inchY / 20 && text_height < state.inchY / 3 && Height(line[0].rect) > text_height * 3 / 2)
    line[0].flags |= kWordInitial;

  DECOMPWORD& tallest = *std::ranges::max_element(line, {}, [](const DECOMPWORD& word) { return Height(word.rect); });
  // The mean height is weighted by width. A word 60 wide and 120 high beside 540 of text 30 high
  // gives 23400 / 600 = 39, so the limit is 58 and the word is cut to 16200 / 540 = 30. The width
  // test also rules out a division by zero.
  if (width <= Width(tallest.rect) || Height(tallest.rect) <= area / width * 3 / 2) return false;
  const int bottom = tallest.rect.top + static_cast<int>((area - Area(tallest.rect)) / (width - Width(tallest.rect)));
  if (bottom >= tallest.rect.bottom) return false;
  tallest.aux = std::exchange(tallest.rect.bottom, bottom);
  tallest.flags |= kWordCut;
  return true;
}

}  // namespace

void AppendLines(DECOMPSTATE& state, int index, std::span<DECOMPWORD> words, bool cut_tall_words) {
  DECOMPBLOCK& block = state.blocks[index];
  DecompNumberLines(state, block, words);
  bool cut = false;
  if (cut_tall_words) ForEachLine(words, [&](std::span<DECOMPWORD> line) { cut |= DecompSplitTallWords(state, line); });
  // Shortened words overlap fewer neighbours, so lines that they had tied together can now
  // separate.
  if (cut) DecompNumberLines(state, block, words);

  block.firstLine = static_cast<int>(state.textLines.size());
  ForEachLine(words, [&](std::span<DECOMPWORD> line) {
    RECT box = kInvertedRect;
    for (const DECOMPWORD& word : line) box = BoundingBox(box, word.rect);
    line.back().flags |= kWordEndsLine;
    state.textLines.push_back(
        {index, static_cast<int>(line.size()), static_cast<int>(line.data() - state.words.data()), box});
  });
  block.lineCount = static_cast<int>(state.textLines.size()) - block.firstLine;
  if (block.lineCount < 2) block.markFlags &= ~kTextFixedPitch;
}

void DecompBuildLines(DECOMPSTATE& state) {
  for (DECOMPWORD& word : state.words) {
    // Clears every flag and gives cut words their full height again, so that a rebuild starts from
    // the whole boxes.
    if (std::exchange(word.flags, 0) & kWordCut) word.rect.bottom = word.aux;
  }
  std::ranges::stable_sort(state.words, {},
                           [](const DECOMPWORD& word) { return std::pair(word.block, word.rect.top); });
  state.textLines.clear();
  for (int i = 0; i < state.blockCount; ++i)
    AppendLines(state, i, std::ranges::equal_range(state.words, i, {}, &DECOMPWORD::block), state.doGrids);
  // Runs after all lines are appended, since the analysis holds spans into textLines that a
  // growing vector could invalidate.
  for (DECOMPBLOCK& block : state.UsedBlocks()) AnalyseLines(state, block);
}

}  // namespace velmora
