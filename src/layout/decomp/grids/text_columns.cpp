#include "layout/decomp/grids/text_columns.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <tuple>
#include <utility>
#include <vector>

#include "core/tools/trimmed_mean.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/binarize/histograms.h"

namespace velmora {
namespace {

// Set by the segmentation on a block whose characters have one width; its word gaps line up by chance.
constexpr int kFixedPitchBlock = 0x200;

enum class BinMark { kNone, kValley, kValleyBody, kPeak };

struct DECOMPBIN {
  int height = 0;
  int smoothed = 0;
  BinMark mark = BinMark::kNone;
  ColumnGap gap;         // these two for a valley
  int valley_width = 0;  // in bins
};

// The profile from its first to its last bin that holds text.
class TextProfile {
 public:
  TextProfile(std::span<const RECT> words, int inch) : TextProfile(words, DefaultBinWidth(inch)) {}
  TextProfile(std::span<const RECT> words, int inch, int char_height)
      : TextProfile(
            words, BinWidth{std::clamp(char_height / kBinsOfCharacter, kNarrowestBin, DefaultBinWidth(inch).pixels)}) {}

  int Size() const { return static_cast<int>(bins_.size()); }
  int X(int bin) const { return (first_ + bin) * bin_width_; }
  int Pixels(int bins) const { return bins * bin_width_; }
  const DECOMPBIN& operator[](int bin) const { return bins_[bin]; }

  void DecompSmoothProfile() {
    Average(&DECOMPBIN::height, 2);
    Average(&DECOMPBIN::smoothed, 1);
  }

  void DecompMarkExtrema() {
    bool rising = true;
    for (int i = 0; i + 1 < Size(); ++i) {
      const int change = bins_[i + 1].smoothed - bins_[i].smoothed;
      if (rising ? change >= 0 : change <= 0) continue;
      bins_[i].mark = rising ? BinMark::kPeak : BinMark::kValley;
      rising = !rising;
    }
    bins_.back().mark = rising ? BinMark::kPeak : BinMark::kValley;
  }

  // Moves the marks from the smoothed profile to the extremes of the raw one.
  void DecompSettleValleys() {
    for (const int bin : Marked(BinMark::kValley)) SettleValley(bin);
    for (const int bin : Marked(BinMark::kPeak)) SettlePeak(bin);
    AlternateMarks();
  }

  void DecompValleyWidths() {
    for (const int valley : Marked(BinMark::kValley)) {
      bins_[valley].valley_width = 1;
      for (const int step : {-1, 1}) {
        for (int i = valley + step; Has(i) && !IsExtreme(i) && Level(i) <= Level(i - step) + bin_width_ / 2;
             i += step) {
          bins_[i].mark = BinMark::kValleyBody;
          ++bins_[valley].valley_width;
        }
      }
    }
  }

  // Keeps the valleys that lie deep between two peaks.
  void DecompFilterValleys(int mean_level, int min_depth) {
    int peak = -1, pending = -1;
    BinMark expected = BinMark::kPeak;
    for (int i = 0; i < Size(); ++i) {
      if (!IsExtreme(i)) continue;
      if (bins_[i].mark != expected) {
        bins_[i].mark = BinMark::kNone;
      } else if (expected == BinMark::kValley) {
        expected = BinMark::kPeak;
        if (pending < 0 || IsBetterValley(i, pending)) {
          pending = i;
        } else {
          bins_[i].mark = BinMark::kNone;
        }
      } else {
        expected = BinMark::kValley;
        if (pending >= 0) {
          const bool kept = SeparatesPeaks(pending, peak, i, mean_level, min_depth);
          bins_[pending].mark = kept ? BinMark::kValley : BinMark::kNone;
          // It may yet be kept against a later, higher peak.
          if (!kept && Level(peak) > Level(i)) continue;
        }
        peak = i;
        pending = -1;
      }
    }
    for (int i = std::max(peak, 0); i < Size(); ++i) bins_[i].mark = BinMark::kNone;
  }

  std::vector<int> Marked(BinMark mark) const {
    std::vector<int> marked;
    for (int i = 0; i < Size(); ++i) {
      if (bins_[i].mark == mark) marked.push_back(i);
    }
    return marked;
  }

  CMean Samples(BinMark mark, int DECOMPBIN::*value) const {
    CMean samples;
    for (const int bin : Marked(mark)) samples.Add(bins_[bin].*value);
    return samples;
  }

  int MeanLevel() const {
    CMean samples;
    for (const DECOMPBIN& bin : bins_) samples.Add(bin.height);
    return samples.Get(20, 1, 20, 1);
  }

  // The width of a valley halfway up to the mean level; a side that is not reached within `reach` is open.
  int BasinWidth(int valley, int mean_level, int reach) const {
    const int level = (Level(valley) + mean_level) / 2;
    const auto shore = [&](int step, int limit) {
      for (int i = valley + step; Has(i) && i != limit && Pixels(std::abs(i - valley)) <= reach; i += step) {
        if (Level(i) > level) return i;
      }
      return limit;
    };
    return Pixels(shore(1, Size()) - shore(-1, 0));
  }

 private:
  // The channels of a character grid in small type are only a few pixels wide.
  static constexpr int kBinsOfCharacter = 8, kNarrowestBin = 2;

  struct BinWidth {
    int pixels;
  };
  TextProfile(std::span<const RECT> words, BinWidth bin_width) : bin_width_(bin_width.pixels) {
    DecompTextProfile(words);
  }
  static BinWidth DefaultBinWidth(int inch) { return {std::max(inch / 40, 4)}; }

  bool Has(int bin) const { return bin >= 0 && bin < Size(); }
  int Level(int bin) const { return bins_[bin].height; }
  bool IsExtreme(int bin) const { return bins_[bin].mark == BinMark::kValley || bins_[bin].mark == BinMark::kPeak; }

  void DecompTextProfile(std::span<const RECT> words) {
    RECT bounds = kInvertedRect;
    for (const RECT& word : words) bounds = BoundingBox(bounds, word);
    bounds.left = std::max(bounds.left, 0);
    if (IsEmpty(bounds)) return;
    first_ = bounds.left / bin_width_;
    bins_.resize((bounds.right - 1) / bin_width_ - first_ + 1);
    const auto covered = [&](const RECT& rect, int bin) { return OverlapWidth(rect, {X(bin), 0, X(bin + 1), 0}); };

    std::vector<int64_t> sums(bins_.size());
    for (const RECT& word : words) {
      for (int i = std::max(word.left / bin_width_ - first_, 0); X(i) < word.right; ++i) {
        sums[i] += int64_t{Height(word)} * covered(word, i);
      }
    }
    for (int i = 0; i < Size(); ++i) bins_[i].height = static_cast<int>(sums[i] / covered(bounds, i));
  }

  // A running average into `smoothed`. Run over `smoothed` itself, it takes rewritten values out of its sum.
  void Average(int DECOMPBIN::*source, int reach) {
    int64_t sum = 0;
    int count = 0;
    for (int i = -reach; i < Size(); ++i) {
      if (Has(i + reach)) sum += bins_[i + reach].*source, ++count;
      if (Has(i - reach - 1)) sum -= bins_[i - reach - 1].*source, --count;
      if (i >= 0) bins_[i].smoothed = static_cast<int>(sum / count);
    }
  }

  struct Plateau {
    int near, far;
  };
  // The last level stretch that a walk reaches while the profile goes only down (`sign` -1) or only up (1).
  Plateau Slide(int from, int step, int sign) const {
    Plateau plateau{from, from};
    for (int i = from + step; Has(i) && sign * (Level(i) - Level(i - step)) >= 0; i += step) {
      if (Level(i) != Level(i - step)) plateau.near = i;
      plateau.far = i;
    }
    return plateau;
  }

  void SettleValley(int bin) {
    const Plateau left = Slide(bin, -1, -1), right = Slide(bin, 1, -1);
    const bool left_is_lower = Level(left.far) < Level(right.far);
    const int first = Level(left.far) <= Level(right.far) ? left.far : right.near;
    const int last = left_is_lower ? left.near : right.far;
    bins_[bin].mark = BinMark::kNone;
    DECOMPBIN& valley = bins_[left_is_lower ? left.far : right.far];
    valley.mark = BinMark::kValley;
    valley.gap = {X(first), X(last + 1) - 1};
  }

  void SettlePeak(int bin) {
    const int left = Slide(bin, -1, 1).far, right = Slide(bin, 1, 1).far;
    bins_[bin].mark = BinMark::kNone;
    bins_[Level(left) > Level(right) ? left : right].mark = BinMark::kPeak;
  }

  // Of two like marks in a row, the more extreme one stays.
  void AlternateMarks() {
    for (int i = 0, previous = -1; i < Size(); ++i) {
      if (!IsExtreme(i)) continue;
      if (previous >= 0 && bins_[previous].mark == bins_[i].mark) {
        const bool weaker = bins_[i].mark == BinMark::kValley ? Level(i) > Level(previous) : Level(i) < Level(previous);
        bins_[weaker ? i : previous].mark = BinMark::kNone;
        if (weaker) continue;
      }
      previous = i;
    }
  }

  bool IsBetterValley(int valley, int other) const {
    if (Level(valley) != Level(other)) return Level(valley) < Level(other);
    return bins_[valley].valley_width > bins_[other].valley_width;
  }

  bool SeparatesPeaks(int valley, int left, int right, int mean_level, int min_depth) const {
    const auto [lower, higher] = std::minmax({Level(left), Level(right)});
    const int depth = lower - Level(valley);
    return depth > min_depth && depth > 2 * Level(valley) && higher >= mean_level - 4 * bins_[valley].valley_width;
  }

  const int bin_width_;
  int first_ = 0;
  std::vector<DECOMPBIN> bins_;
};

// The words of each column between `edges`.
std::vector<std::vector<RECT>> WordsOfColumns(std::span<const RECT> words, std::span<const int> edges) {
  std::vector<std::vector<RECT>> columns(edges.size() - 1);
  for (const RECT& word : words) {
    const int x = Center(word).x;
    const auto column = std::ranges::upper_bound(edges, x) - edges.begin() - 1;
    if (column >= 0 && column < std::ssize(columns)) columns[column].push_back(word);
  }
  return columns;
}

// Whether every column between `edges` holds lines of running text, with more words to a line than the entries of a
// table's columns hold. The boxes may each hold a line's words run together; the white between the words parts them.
bool RowsHoldRunningText(const DECOMPSTATE& state, std::span<const RECT> boxes, std::span<const int> edges) {
  constexpr int kMostWordsOfAnEntry = 3;
  const std::vector<RECT> words = DecompInkPieces(state, boxes, DecompCharacterHeight(boxes));
  return std::ranges::all_of(WordsOfColumns(words, edges), [](const std::vector<RECT>& column) {
    return !column.empty() && std::ssize(column) > kMostWordsOfAnEntry * DecompRowsOf(column);
  });
}

// The edges of the columns that the gaps divide the text into, when they are of one width; otherwise none.
// `wide_gap` tells whether a gap is wider than a third of an inch, wider than a gutter.
std::vector<int> DecompRegularColumns(const DECOMPSTATE& state, const TextProfile& profile,
                                      std::span<const ColumnGap> gaps, bool& wide_gap) {
  std::vector<int> edges{profile.X(0)};
  wide_gap = false;
  for (const ColumnGap& gap : gaps) {
    wide_gap |= gap.end - gap.start > state.inchX / 3;
    edges.push_back((gap.start + gap.end) / 2);
  }
  edges.push_back(profile.X(profile.Size()));
  const int mean = (edges.back() - edges.front()) / static_cast<int>(gaps.size() + 1);
  for (size_t i = 1; i < edges.size(); ++i) {
    const int width = edges[i] - edges[i - 1];
    if (width < 0.9 * mean || width > 1.1 * mean) return {};
  }
  return edges;
}

bool DecompWideValley(const TextProfile& profile, int valley, int mean_level, int inch) {
  const ColumnGap& gap = profile[valley].gap;
  return gap.end - gap.start > inch / 5 || profile.BasinWidth(valley, mean_level, inch / 3) > inch / 3;
}

// A narrow column before a much wider one: the bullets or numbers of a list.
bool IsListIndent(const TextProfile& profile, int valley, int inch) {
  return profile.Pixels(profile.Size()) >= 2 * inch && profile.Pixels(valley) <= inch &&
         profile.Size() - valley >= 5 * valley;
}

// Chinese, Japanese and Korean text is often set on a grid: every character, punctuation included, stands in a
// cell of one pitch, so the gaps between the characters stand over each other from line to line like the channels
// between a table's columns. Its valleys recur at that pitch, or at a few times it where a valley was too shallow to
// be kept, and each column between them is one character wide and wider than the gaps. A table's columns hold words.
//
// Where every line leaves one cell empty at the same place, as the word spaces of a short Korean paragraph may, the
// valley spans that cell and the gaps on both sides of it, and stands for those two gaps. A gutter of two cells or
// more is a table's.
class GridTest {
 public:
  // With a `text_width`, most of the channels across it must show.
  GridTest(std::span<const ColumnGap> gaps, int char_height, int text_width = 0)
      : char_height_(char_height), text_width_(text_width) {
    if (gaps.empty() || char_height <= 0) return;
    narrow_ = NarrowGapWidth(gaps);
    for (const ColumnGap& gap : gaps) {
      if (IsEmptyCell(gap)) {
        AddChannel(gap.start, gap.start + narrow_, false);
        AddChannel(gap.end - narrow_, gap.end, true);
      } else {
        AddChannel(gap.start, gap.end, false);
      }
    }
  }

  bool IsGrid() const {
    constexpr int kMostPitchesAtFirst = 3;
    if (channels_.size() < kMinGaps) return false;
    const int nearest = std::ranges::min(distances_, {}, &Distance::pixels).pixels;
    for (int pitches = 1; pitches <= kMostPitchesAtFirst; ++pitches) {
      if (nearest > 0 && IsGridOf(static_cast<double>(nearest) / pitches)) return true;
    }
    return false;
  }

 private:
  static constexpr size_t kMinGaps = 3;
  // Where a valley was too shallow to be kept, its neighbours stand several pitches apart; but at least a third of
  // the channels of the grid must show.
  static constexpr int kMostPitches = 6, kMostPitchesOnAverage = 3;
  static constexpr double kPitchTolerance = 0.15;
  static constexpr double kNarrowestCell = 0.7, kWidestCell = 1.6;  // of the character height
  // Characters set far apart leave gaps as wide as themselves; those of a calendar stand further apart. The gaps are
  // taken on average, as the edges of each are found only to a bin of the profile.
  static constexpr double kWidestGap = 1.5;  // cells
  // Pieces of words show nearly every channel, and chance gaps in other text show far fewer.
  static constexpr double kShownChannels = 0.5;  // of those across the text
  // A valley wider than the narrow gaps by this much spans an empty cell.
  static constexpr double kEmptyCellWidening = 0.5;  // of the character height

  struct Distance {
    int pixels;
    bool across_empty_cell;  // from the gap before an empty cell to the one after it
  };

  static int NarrowGapWidth(std::span<const ColumnGap> gaps) {
    std::vector<int> widths;
    for (const ColumnGap& gap : gaps) widths.push_back(gap.end - gap.start);
    const auto middle = widths.begin() + std::ssize(widths) / 2;
    std::ranges::nth_element(widths, middle);
    return *middle;
  }

  bool IsEmptyCell(const ColumnGap& gap) const {
    return gap.end - gap.start - narrow_ > kEmptyCellWidening * char_height_;
  }

  void AddChannel(int start, int end, bool after_empty_cell) {
    if (!channels_.empty()) {
      const ColumnGap& previous = channels_.back();
      distances_.push_back({(start + end - previous.start - previous.end) / 2, after_empty_cell});
    }
    channels_.push_back({start, end});
  }

  static int PitchesIn(int distance, double pitch) { return static_cast<int>(std::lround(distance / pitch)); }

  // The nearest valleys lie a few pitches apart; the whole run of valleys then measures the pitch finely.
  bool IsGridOf(double pitch) const {
    int64_t pitches = 0, span = 0;
    for (const Distance& distance : distances_) pitches += PitchesIn(distance.pixels, pitch), span += distance.pixels;
    if (pitches == 0 || pitches > kMostPitchesOnAverage * std::ssize(distances_)) return false;
    pitch = static_cast<double>(span) / static_cast<double>(pitches);
    if (static_cast<double>(channels_.size()) < kShownChannels * text_width_ / pitch) return false;
    const bool on_pitch = std::ranges::all_of(distances_, [&](const Distance& distance) {
      const int count = PitchesIn(distance.pixels, pitch);
      const int most = distance.across_empty_cell ? 1 : kMostPitches;
      return count >= 1 && count <= most && std::abs(distance.pixels - count * pitch) <= kPitchTolerance * pitch;
    });
    int64_t gap_width = 0;
    for (const ColumnGap& channel : channels_) gap_width += channel.end - channel.start;
    const double gap = static_cast<double>(gap_width) / static_cast<double>(channels_.size()), cell = pitch - gap;
    return on_pitch && cell >= kNarrowestCell * char_height_ && cell <= kWidestCell * char_height_ &&
           gap < kWidestGap * cell;
  }

  const int char_height_, text_width_;
  int narrow_ = 0;
  std::vector<ColumnGap> channels_;
  std::vector<Distance> distances_;
};

constexpr int kLinesOfDepth = 4;

// Word spaces leave cells of a grid empty here and there, so that the characters beside a channel fill only some of
// the lines. The pieces of words show a channel at nearly every cell, so that the depth asked of the valleys can be
// less than for words without taking the chance gaps of other text for a grid.
int GridDepthLines(int lines) { return std::clamp((lines + 1) / 2, 1, kLinesOfDepth); }

// The valleys that stand for column gaps, and the levels of the profile around them.
struct Valleys {
  std::vector<int> bins;
  std::vector<ColumnGap> gaps;
  int contrast = 0, mean_level = 0, valley_level = 0, peak_level = 0;
};

// A valley is kept where the peaks beside it stand higher by `depth_lines` characters.
Valleys FindValleys(TextProfile& profile, int char_height, int depth_lines) {
  constexpr int kDepthAllowance = 17;
  Valleys found;
  profile.DecompSmoothProfile();
  profile.DecompMarkExtrema();
  found.contrast = profile.Samples(BinMark::kPeak, &DECOMPBIN::smoothed).Get(10, 1, 0, 0) -
                   profile.Samples(BinMark::kValley, &DECOMPBIN::smoothed).Get(0, 0, 10, 1);
  profile.DecompSettleValleys();
  profile.DecompValleyWidths();
  found.mean_level = profile.MeanLevel();
  profile.DecompFilterValleys(found.mean_level, char_height * depth_lines - kDepthAllowance);

  found.valley_level = profile.Samples(BinMark::kValley, &DECOMPBIN::height).Get(40, 1, 10, 1);
  found.peak_level = profile.Samples(BinMark::kPeak, &DECOMPBIN::height).Get(10, 1, 20, 1);
  found.bins = profile.Marked(BinMark::kValley);
  std::erase_if(found.bins,
                [&](int valley) { return profile[valley].height > (found.valley_level + found.mean_level) / 2; });
  for (const int valley : found.bins) found.gaps.push_back(profile[valley].gap);
  return found;
}

bool StandsOnGrid(const DECOMPSTATE& state, std::span<const RECT> boxes, int char_height, int lines, GridBoxes kind) {
  const bool pieces = kind == GridBoxes::kPieces;
  TextProfile profile = pieces ? TextProfile(boxes, state.inchX, char_height) : TextProfile(boxes, state.inchX);
  if (profile.Size() == 0) return false;
  const Valleys found =
      FindValleys(profile, char_height, pieces ? GridDepthLines(lines) : std::min(lines, kLinesOfDepth));
  return GridTest(found.gaps, char_height, pieces ? profile.Pixels(profile.Size()) : 0).IsGrid();
}

bool HasNoColumns(const Valleys& found, int char_height) {
  return found.bins.empty() || (found.bins.size() <= 2 && found.contrast <= 3 * char_height);
}

// The characters' height is that of the taller boxes where the lines that the line analysis measured are those of the
// parts of syllables, as on a grid spread wider than its lines stand apart.
bool IsOnCharacterGrid(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                       const Valleys& found) {
  const int char_height = std::max(block.charHeight, DecompCharacterHeight(words));
  return GridTest(found.gaps, char_height).IsGrid() ||
         StandsOnGrid(state, DecompInkPieces(state, words, char_height), char_height,
                      DecompRowsOf({words.begin(), words.end()}), GridBoxes::kPieces);
}

// Whether the lines are mostly of words of one character: no wider than high, as the boxes of Chinese, Japanese and
// Korean characters that stand apart are. The share is of the lines' length, not of the count of their words: the
// marks of lists of short items, "(1)" or "IV.", are as narrow, one before each item, and may be as many as the items'
// boxes, which still hold most of the lines' length.
bool AreSingleCharacters(std::span<const RECT> words, int char_height) {
  constexpr double kWidestCharacter = 1.2;  // of the character height
  int64_t narrow = 0, all = 0;
  for (const RECT& word : words) {
    all += Width(word);
    if (Width(word) <= kWidestCharacter * char_height) narrow += Width(word);
  }
  return 2 * narrow > all;
}

// The valleys for which `keep` holds, given the valley's bin and gap.
template <typename Keep>
Valleys KeptValleys(Valleys valleys, Keep keep) {
  for (size_t i = valleys.bins.size(); i-- > 0;) {
    if (keep(valleys.bins[i], valleys.gaps[i])) continue;
    valleys.bins.erase(valleys.bins.begin() + static_cast<ptrdiff_t>(i));
    valleys.gaps.erase(valleys.gaps.begin() + static_cast<ptrdiff_t>(i));
  }
  return valleys;
}

// The valleys at least a character wide that no more than one line crosses.
Valleys WhiteGaps(const Valleys& valleys, const TextProfile& profile, int char_height) {
  return KeptValleys(valleys, [&](int bin, const ColumnGap& gap) {
    return profile[bin].height <= char_height && gap.end - gap.start >= char_height;
  });
}

// The valleys that no line crosses, white from the block's top to its bottom.
Valleys UncrossedValleys(const Valleys& valleys, const TextProfile& profile) {
  Valleys white = KeptValleys(valleys, [&](int bin, const ColumnGap&) { return profile[bin].height == 0; });
  white.valley_level = 0;
  return white;
}

// Whether most rows of words run across the whole width of their column, in every column between `edges`: the lines
// of running text do, save the last of each paragraph, where the entries of a table's columns end where they will.
bool RowsFillTheirColumns(std::span<const RECT> words, std::span<const int> edges) {
  constexpr double kFilledWidth = 0.8;  // of the column's text
  constexpr double kFilledRows = 0.5;
  for (std::vector<RECT>& inside : WordsOfColumns(words, edges)) {
    if (inside.empty()) return false;
    const std::vector<RECT> rows = DecompRows(std::move(inside));
    RECT text = rows.front();
    for (const RECT& row : rows) text = BoundingBox(text, row);
    const auto filled =
        std::ranges::count_if(rows, [&](const RECT& row) { return Width(row) >= kFilledWidth * Width(text); });
    if (static_cast<double>(filled) <= kFilledRows * static_cast<double>(rows.size())) return false;
  }
  return true;
}

// The words of each row of a column, from left to right.
std::vector<std::vector<RECT>> WordsByRow(std::vector<RECT> words) {
  std::ranges::sort(words, {}, &RECT::top);
  std::vector<std::vector<RECT>> rows;
  int bottom = 0;
  for (const RECT& word : words) {
    if (rows.empty() || word.top >= bottom) {
      rows.emplace_back();
      bottom = word.bottom;
    }
    rows.back().push_back(word);
    bottom = std::max(bottom, word.bottom);
  }
  for (std::vector<RECT>& row : rows) std::ranges::sort(row, {}, &RECT::left);
  return rows;
}

using Rows = std::vector<std::vector<RECT>>;

// Whether more than half of the rows hold several words, and not nearly all of them as many: the lines of running
// text hold as many words as fit, while the entries of a table's column are often one word each, as numbers, dates
// and codes are, or of one form, as names of two words are.
bool RowsHoldSeveralWordsOfTheirOwn(const Rows& rows) {
  constexpr double kNearlyAll = 7.0 / 8;
  std::vector<int> rows_of_count;
  for (const std::vector<RECT>& row : rows) {
    if (row.size() >= rows_of_count.size()) rows_of_count.resize(row.size() + 1);
    ++rows_of_count[row.size()];
  }
  const auto count = static_cast<double>(rows.size());
  return rows.size() - rows_of_count[1] > count / 2 && std::ranges::max(rows_of_count) <= kNearlyAll * count;
}

// The spaces between the words of the rows, those at least as wide as `least`, the white between letters being
// narrower, and none that reaches over `across`.
std::vector<int> WordSpaces(const Rows& rows, int least = std::numeric_limits<int>::min(),
                            std::optional<int> across = std::nullopt) {
  std::vector<int> spaces;
  for (const std::vector<RECT>& row : rows) {
    for (size_t k = 1; k < row.size(); ++k) {
      const int space = row[k].left - row[k - 1].right;
      const bool over = across && row[k - 1].right <= *across && row[k].left >= *across;
      if (space >= least && !over) spaces.push_back(space);
    }
  }
  return spaces;
}

// The space that one in `parts` of the spaces is narrower than.
int SpaceOfShare(std::vector<int> spaces, int parts) {
  const auto at = spaces.begin() + std::ssize(spaces) / parts;
  std::ranges::nth_element(spaces, at);
  return *at;
}

// The middle width of the spaces between the words of the rows, when any row holds two words.
std::optional<int> WordSpace(const Rows& rows) {
  const std::vector<int> spaces = WordSpaces(rows);
  if (spaces.empty()) return std::nullopt;
  return std::max(SpaceOfShare(spaces, 2), 0);
}

// Whether the rows start at the column's right edge and end ragged on the left, as lines of Arabic or Hebrew do: their
// right ends agree more closely than their left ones.
bool RowsStartOnTheRight(const Rows& rows) {
  const auto spread = [&](auto edge) {
    const auto [least, most] = std::ranges::minmax(rows | std::views::transform(edge));
    return most - least;
  };
  return spread([](const std::vector<RECT>& row) { return row.back().right; }) <
         spread([](const std::vector<RECT>& row) { return row.front().left; });
}

// Whether more than half of the rows end where the first word of the next would not have fitted after them, with a
// space before it, as the lines of running text do but its paragraphs' last; the entries of a table end where they
// will. A row ends on the left where it starts on the right, and its next row's first word is the rightmost.
bool MostRowsEndFull(const Rows& rows, int left, int right) {
  const std::optional<int> space = WordSpace(rows);
  if (!space) return false;
  const bool from_right = RowsStartOnTheRight(rows);
  int full = 0;
  for (size_t r = 0; r + 1 < rows.size(); ++r) {
    const RECT& first_word = from_right ? rows[r + 1].back() : rows[r + 1].front();
    const int room = from_right ? rows[r].front().left - left : right - rows[r].back().right;
    full += Width(first_word) + *space > room;
  }
  return 2 * full > std::ssize(rows) - 1;
}

// Where the ink of each row ends before the middle of a gap, or a channel of word spaces, and where it begins after it,
// for the rows that hold ink on that side.
struct GapSides {
  std::vector<int> ends, starts;
  bool crossed = false;  // a row's ink runs across the middle
};

// The edges of a column agree within this part of the character height.
constexpr int kEdgeToleranceOfCharacter = 8;

constexpr ptrdiff_t kFewestEdgeRows = 3;

// Whether the rows keep to one edge on a side of the gap, as the lines of a column keep to its edge: those after a
// gutter start where their column begins, and those before it end where a justified column, or one of Arabic or
// Hebrew, has its right edge. Several rows must keep to the edge, and most of those on that side:
// a paragraph's indent moves a line off it. The words beside a channel of word spaces that stand over each other by
// chance start and end wherever the words before them have put them. `fewest` rows at least keep to it.
bool KeepsAColumnEdge(std::vector<int> edges, int tolerance, ptrdiff_t fewest = kFewestEdgeRows) {
  constexpr int kShareOfRows = 4;  // all but one in this many
  std::ranges::sort(edges);
  ptrdiff_t most = 0;
  for (auto first = edges.begin(), last = edges.begin(); last != edges.end(); ++last) {
    while (*last - *first > tolerance) ++first;
    most = std::max(most, last - first + 1);
  }
  return most >= std::max(fewest, kFewestEdgeRows) && kShareOfRows * most >= (kShareOfRows - 1) * std::ssize(edges);
}

// Where the words before and after the spaces that hold `x` end and start, over all the rows.
GapSides SidesOfSpacesAt(const Rows& rows, int x) {
  GapSides sides;
  for (const std::vector<RECT>& row : rows) {
    for (size_t k = 1; k < row.size(); ++k) {
      if (row[k - 1].right > x || row[k].left <= x) continue;
      sides.ends.push_back(row[k - 1].right);
      sides.starts.push_back(row[k].left);
    }
  }
  return sides;
}

// Whether the spaces between the words fall anywhere across the column, as those of running text do. An x between
// `left` and `right` that lies in a space of more than half of the rows counts against it only where the words beside
// those spaces keep to one edge on three rows in four, as the entries of a table's column start or end level with
// each other on nearly all its rows: amounts with grouped digits, or numbers with their units, line their spaces up
// from row to row. The loose lines of a narrow justified column hold three or four words, whose spaces stand near the
// thirds of the measure on most lines, but the words beside them start and end where the words before them have put
// them. Those words all end or start within a space of the x, so that three or four of them meet there by chance, as
// do the words after the spaces of four of the seven lines of a ragged column, which run on across the x elsewhere.
bool SpacesWander(const Rows& rows, int left, int right, int tolerance) {
  constexpr ptrdiff_t kLevelShareOfRows = 3, kRowParts = 4;
  std::vector<int> changes(static_cast<size_t>(right - left) + 1);
  for (const std::vector<RECT>& row : rows) {
    for (size_t k = 1; k < row.size(); ++k) {
      if (row[k].left <= row[k - 1].right) continue;
      ++changes[static_cast<size_t>(row[k - 1].right - left)];
      --changes[static_cast<size_t>(row[k].left - left)];
    }
  }
  int spaced = 0;
  for (size_t at = 0; at < changes.size(); ++at) {
    spaced += changes[at];
    if (2 * spaced <= std::ssize(rows)) continue;
    const GapSides sides = SidesOfSpacesAt(rows, left + static_cast<int>(at));
    const ptrdiff_t most_rows = (kLevelShareOfRows * std::ssize(rows) + kRowParts - 1) / kRowParts;
    if (KeepsAColumnEdge(sides.ends, tolerance, most_rows) || KeepsAColumnEdge(sides.starts, tolerance, most_rows))
      return false;
  }
  return true;
}

// Whether the rows of words of every column between `edges` read as the lines of running text.
bool RowsReadAsRunningText(std::span<const RECT> words, std::span<const int> edges) {
  for (size_t c = 1; c < edges.size(); ++c) {
    std::vector<RECT> inside;
    for (const RECT& word : words) {
      if (const int x = Center(word).x; x >= edges[c - 1] && x < edges[c]) inside.push_back(word);
    }
    if (inside.empty()) return false;
    RECT text = inside.front();
    for (const RECT& word : inside) text = BoundingBox(text, word);
    const Rows rows = WordsByRow(std::move(inside));
    if (rows.size() < 2 || !RowsHoldSeveralWordsOfTheirOwn(rows) || !MostRowsEndFull(rows, text.left, text.right) ||
        !SpacesWander(rows, text.left, text.right, DecompCharacterHeight(words) / kEdgeToleranceOfCharacter)) {
      return false;
    }
  }
  return true;
}

GapSides SidesOf(const Rows& rows, const ColumnGap& gap) {
  const int middle = (gap.start + gap.end) / 2;
  GapSides sides;
  for (const std::vector<RECT>& row : rows) {
    int end = std::numeric_limits<int>::min(), start = std::numeric_limits<int>::max();
    for (const RECT& word : row) {
      if (word.right <= middle) {
        end = std::max(end, word.right);
      } else if (word.left >= middle) {
        start = std::min(start, word.left);
      } else {
        sides.crossed = true;
      }
    }
    if (end != std::numeric_limits<int>::min()) sides.ends.push_back(end);
    if (start != std::numeric_limits<int>::max()) sides.starts.push_back(start);
  }
  return sides;
}

// The white that every row leaves through the gap, from the rightmost ink before its middle to the leftmost after it;
// 0 when a row's ink crosses the middle.
int WhiteThroughRows(const GapSides& sides) {
  if (sides.crossed || sides.ends.empty() || sides.starts.empty()) return 0;
  return std::max(std::ranges::min(sides.starts) - std::ranges::max(sides.ends), 0);
}

// A gutter leaves more white through the rows than this many word spaces.
constexpr double kWhiteGutterOfWordSpaces = 1.5;

// The width of a word space in type whose letters all have one width. The gaps there fall in two groups: a space
// spans a whole cell, or two where justified lines widen it, while the letters of a word leave only their side
// bearings between them, which beside narrow letters, points and commas part the ink of many words. The groups part at
// the widest step, by ratio, from one gap to the next below the widest tenth, and the middle of the spaces is taken:
// the middle of all gaps may be a gap between letters. None where few gaps lie between letters: the letters of the
// block fit snugly, as those of type whose letters have their own widths do, which the segmentation may take for one
// pitch where justified lines space their words evenly, and whose spaces stretch by any amount.
std::optional<int> PitchWordSpace(std::vector<int> gaps) {
  constexpr int kWidestShare = 10;
  constexpr int kLetterGapsShare = 5;  // at least one gap in this many lies between letters
  if (gaps.empty()) return std::nullopt;
  std::ranges::sort(gaps);
  const auto first = std::ranges::upper_bound(gaps, 0);
  const auto widest = gaps.end() - 1 - std::ssize(gaps) / kWidestShare;
  if (first >= widest) return std::nullopt;
  auto spaces = first + 1;
  for (auto gap = first + 1; gap <= widest; ++gap) {
    if (static_cast<int64_t>(*gap) * *(spaces - 1) > static_cast<int64_t>(*spaces) * *(gap - 1)) spaces = gap;
  }
  if (kLetterGapsShare * (spaces - gaps.begin()) < std::ssize(gaps)) return std::nullopt;
  return spaces[(gaps.end() - spaces) / 2];
}

// Whether the gap is a gutter: a white stream through the rows wider than the spaces between their words, those across
// the gap being its own. The valley of the profile may come out narrower than the gutter, which the rows of two
// justified columns set close together leave white at its full width: such a gutter counts when it is clearly wider
// than a word space. In narrow justified columns the lines that are set loose stretch their spaces as wide as a narrow
// gutter; a gutter there counts when the rows beside it keep to a column's edge and the white through them is wider
// than the spaces of the lines set tightest, which a quarter of the spaces are narrower than.
//
// In type whose letters all have one width the spaces do not stretch, and a river of them stands on the character
// grid, level on both sides as a gutter's rows are, but leaves no more white through them than a word space of the
// pitch: a gutter there must be wider than that, whatever the rows beside it.
bool IsGutter(const Rows& rows, const ColumnGap& gap, int char_height, bool fixed_pitch) {
  constexpr int kGutterOfWordSpaces = 2;
  constexpr int kTightShare = 4;
  const int middle = (gap.start + gap.end) / 2;
  const std::vector<int> spaces = WordSpaces(rows, std::numeric_limits<int>::min(), middle);
  if (spaces.empty()) return true;
  const std::optional<int> pitch_space = fixed_pitch ? PitchWordSpace(spaces) : std::nullopt;
  const int space = pitch_space.value_or(std::max(SpaceOfShare(spaces, 2), 0));
  const GapSides sides = SidesOf(rows, gap);
  const int white = WhiteThroughRows(sides);
  if (gap.end - gap.start > kGutterOfWordSpaces * space || white > kWhiteGutterOfWordSpaces * space) return true;
  const int least = char_height / kWordSpaceOfCharacter;
  const std::vector<int> word_spaces = WordSpaces(rows, least, middle);
  const int tight = pitch_space           ? *pitch_space
                    : word_spaces.empty() ? least
                                          : std::max(SpaceOfShare(word_spaces, kTightShare), least);
  const int tolerance = char_height / kEdgeToleranceOfCharacter;
  return white > tight && (KeepsAColumnEdge(sides.starts, tolerance) || KeepsAColumnEdge(sides.ends, tolerance));
}

// A test of whether a gap is a gutter of the block's rows of words.
auto GutterTest(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words) {
  return [rows = WordsByRow(DecompInkRuns(state, words, block.charHeight / kWordSpaceOfCharacter)),
          char_height = block.charHeight, fixed_pitch = (block.markFlags & kFixedPitchBlock) != 0](
             const ColumnGap& gap) { return IsGutter(rows, gap, char_height, fixed_pitch); };
}

// Whether every gap is a gutter. In type whose letters all have one width, the word spaces of a few rows may stand
// over each other by chance, as white as a gutter between the lines that cross it, but no wider than a word space; in
// justified type, the spaces of two or three lines may overlap where a short last line leaves the paragraph's foot
// white.
bool AreGuttersWiderThanWordSpaces(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                                   std::span<const ColumnGap> gaps) {
  return std::ranges::all_of(gaps, GutterTest(state, block, words));
}

// The widest white that a river of word spaces leaves through a line: in type whose letters all have one width, that
// of a gutter's least; -1 in other type, whose rivers are told from gutters by the rows' edges beside them, or where
// the gaps show no pitch.
int RiverWidth(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words) {
  if (!(block.markFlags & kFixedPitchBlock)) return -1;
  const std::optional<int> space =
      PitchWordSpace(WordSpaces(WordsByRow(DecompInkRuns(state, words, block.charHeight / kWordSpaceOfCharacter))));
  return space ? static_cast<int>(kWhiteGutterOfWordSpaces * *space) : -1;
}

// The valleys that are gutters, wider than the spaces between the words of the rows beside them.
Valleys GutterValleys(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                      const Valleys& valleys) {
  return KeptValleys(
      valleys, [is_gutter = GutterTest(state, block, words)](int, const ColumnGap& gap) { return is_gutter(gap); });
}

// Whether the gaps part the block into regular columns of running text; `columnCuts` then holds their middles. Text
// fills its columns, so that the profile stands near its peaks, unless many short paragraphs end their lines early,
// or lines end short of the column's width by as much as a word or two, or one column is longer than the other; then
// the rows of words say it. A gap wider than a third of an inch parts the columns of a table, unless lines of running
// text stand on both sides of it: pages are set in columns with gutters that wide, and lines that end short of their
// column widen the gap further. Even columns narrower than five thirds of an inch are more often a table's, and count
// as text only where their rows also read as running text: two columns of prose an inch wide are otherwise read row
// by row across the gutter. Every gap must be a gutter, not word spaces that meet by chance.
bool AreTextColumns(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                    const TextProfile& profile, const Valleys& found) {
  if (found.bins.size() > kMaxColumnCuts || found.valley_level != 0) return false;
  bool wide_gap = false;
  const std::vector<int> edges = DecompRegularColumns(state, profile, found.gaps, wide_gap);
  if (edges.empty()) return false;
  const bool narrow = (edges.back() - edges.front()) / static_cast<int>(edges.size() - 1) < 5 * state.inchX / 3;
  const bool text =
      (narrow ? !wide_gap &&
                    RowsReadAsRunningText(DecompInkRuns(state, words, block.charHeight / kWordSpaceOfCharacter), edges)
              : RowsHoldRunningText(state, words, edges) ||
                    (!wide_gap && (0.9 * found.peak_level < found.mean_level || RowsFillTheirColumns(words, edges)))) &&
      AreGuttersWiderThanWordSpaces(state, block, words, found.gaps);
  if (text) std::copy(edges.begin() + 1, edges.end() - 1, state.columnCuts.begin());
  return text;
}

// Whether the white gaps part the block into text columns once the valleys that lines cross are left out. The lines
// of narrow justified columns set loose stretch their word spaces, which stand over each other on most of the lines by
// chance and leave shallow valleys beside the white gutter; taken for the columns of a table, the block was read row
// by row across the gutter, the lines of its columns interleaved. A table's columns stay a table's: the white gaps
// must still part the block into regular columns of running text.
//
// The lines of a ragged column leave white channels of their own where the spaces of long lines stand beside the ends
// of short ones, white from top to bottom as a gutter is, but no wider than a word space and with no column's edge
// beside them: the columns are judged once more on the gutters alone.
bool AreTextColumnsPastWordSpaces(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                                  const TextProfile& profile, const Valleys& found) {
  const Valleys white = UncrossedValleys(found, profile);
  if (!white.bins.empty() && white.bins.size() < found.bins.size() &&
      AreTextColumns(state, block, words, profile, white)) {
    return true;
  }
  const Valleys gutters = GutterValleys(state, block, words, white);
  return !gutters.bins.empty() && gutters.bins.size() < white.bins.size() &&
         AreTextColumns(state, block, words, profile, gutters);
}

// Whether the row of words crosses one of the gaps: in type whose letters all have one width, a paragraph whose word
// spaces stand in one column over the gap, a river on the character grid, leaves the gap white through its lines, but
// its lines run on across the gap, leaving no more white there than `most_river`.
bool RowCrossesGaps(std::span<const RECT> words, const RECT& row, std::span<const ColumnGap> gaps, int most_river) {
  Rows row_words(1);
  for (const RECT& word : words) {
    if (Inside(row, word)) row_words.front().push_back(word);
  }
  return std::ranges::any_of(gaps, [&](const ColumnGap& gap) {
    // The lines of a column may reach into the edges of the gap, where the profile found it white only on most
    // lines; a line across the gap covers its middle.
    const int margin = (gap.end - gap.start) / 4;
    const bool covers = std::ranges::any_of(row_words.front(), [&](const RECT& word) {
      return word.left <= gap.end - margin && word.right >= gap.start + margin;
    });
    const GapSides sides = SidesOf(row_words, gap);
    const bool both_sides = !sides.ends.empty() && !sides.starts.empty();
    return covers || (both_sides && WhiteThroughRows(sides) <= most_river);
  });
}

// The gaps that hold one of the cuts in `columnCuts`.
std::vector<ColumnGap> CutGaps(const DECOMPSTATE& state, std::span<const ColumnGap> gaps) {
  std::vector<ColumnGap> cut;
  for (const ColumnGap& gap : gaps) {
    if (std::ranges::any_of(state.columnCuts,
                            [&](int x) { return x != kNoColumnCut && x >= gap.start && x <= gap.end; })) {
      cut.push_back(gap);
    }
  }
  return cut;
}

// The dust among the words of a line: words as low as a small letter or lower that stand beside no taller word. A
// line of print of more than a word or two holds a capital, an ascender or a descender, as tall as most of the block's
// words, and a word of small letters stands a word space or so from such a word of its line, level with it and on its
// baseline. Specks and blots that fell in the white between two lines hang over that baseline or below it, or are
// chained into a line of their own, none of whose words is taller.
class DustOfLines {
 public:
  DustOfLines(const DECOMPBLOCK& block, std::span<const RECT> words)
      : character_(DecompCharacterHeight(words)),
        word_space_((block.markFlags & kFixedPitchBlock) ? character_ : character_ / kWordSpaceShare) {}

  std::vector<RECT> Dust(std::span<const DECOMPWORD> line) const {
    std::vector<bool> print(line.size());
    for (size_t i = 0; i < line.size(); ++i) print[i] = !IsLow(line[i].rect);
    // Scripts with few tall letters, as Hebrew, set runs of words of small letters alone: each is print where it stands
    // beside one found so, and level with it.
    for (bool grown = true; grown;) {
      grown = false;
      for (size_t i = 0; i < line.size(); ++i) {
        if (print[i]) continue;
        for (size_t j = 0; j < line.size() && !print[i]; ++j) {
          print[i] = print[j] && IsPrintBeside(line[j].rect, line[i].rect);
        }
        grown |= print[i];
      }
    }
    std::vector<RECT> dust;
    for (size_t i = 0; i < line.size(); ++i) {
      if (!print[i]) dust.push_back(line[i].rect);
    }
    return dust;
  }

 private:
  // Parts of the height of the block's tall words. A word space of type whose letters all have one width is a whole
  // cell, over half of that height.
  static constexpr double kLowShare = 2.0 / 3.0;
  static constexpr int kWordSpaceShare = 2, kLevelShare = 8, kBaselineShare = 4, kSpacesApart = 2;

  bool IsLow(const RECT& word) const { return Height(word) < kLowShare * character_; }

  // Whether `print`, a word of print, stands a word space or so from `word`, with `word` level with it and standing on
  // its baseline, above its descenders if it has any. A narrow letter that ends a word, as a Hebrew vav or yod, may be
  // too small a piece of ink for the word's segment at low resolution, and leave the space beside it wider by as much
  // again.
  bool IsPrintBeside(const RECT& print, const RECT& word) const {
    const int apart = std::max(print.left - word.right, word.left - print.right);
    const int level = character_ / kLevelShare;
    return apart <= kSpacesApart * word_space_ && word.top >= print.top - level &&
           word.bottom <= print.bottom + level && word.bottom >= print.bottom - character_ / kBaselineShare;
  }

  int character_, word_space_;
};

// The words of the block less its dust, which runs across a gutter where no print does.
std::vector<RECT> WordsOfPrint(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words) {
  const DustOfLines dust_of_lines(block, words);
  std::vector<RECT> dust;
  const bool has_lines = block.firstLine >= 0 && block.firstLine + block.lineCount <= std::ssize(state.textLines);
  for (const DECOMPTEXTLINE& line : has_lines ? LinesOf(state, block) : std::span<const DECOMPTEXTLINE>{}) {
    std::ranges::copy(dust_of_lines.Dust(WordsOf(state, line)), std::back_inserter(dust));
  }
  std::vector<RECT> print;
  for (const RECT& word : words) {
    if (std::ranges::find(dust, word) == dust.end()) print.push_back(word);
  }
  return print;
}

// Whether the block is text columns under or over lines that run across their gaps: the lines of a paragraph above or
// below the columns, which the block took in, leave no gap white; lines of dust do not count as lines. The columns are
// judged on the longest run of rows that no line crosses, and `columnTop` and `columnBottom` receive where the columns
// begin and end.
//
// A line of the columns may cross a valley that the spaces of the other lines leave by chance in a column, and the
// run of rows that cross no valley begins below it; the columns take in the rows next to the run that cross none of
// the gutters where they are cut, as that line of each column was read across the gutter otherwise.
//
// The gutters of lists, `of_a_list`, of lists side by side or of a list whose items run on into a second column, are
// cut as they stand: the whites between the marks and the items of the columns are no columns of their own.
bool AreTextColumnsBetweenLines(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> block_words,
                                const Valleys& found, bool of_a_list = false) {
  constexpr int kFewestColumnRows = 2;
  if (found.gaps.empty() || found.gaps.size() > kMaxColumnCuts) return false;
  const std::vector<RECT> print = WordsOfPrint(state, block, block_words);
  const std::span<const RECT> words = print;
  const std::vector<RECT> rows = DecompRows({words.begin(), words.end()});
  const int most_river = RiverWidth(state, block, words);
  // A line of running text above or below a list's columns fills its measure and reaches into the middle of their
  // gutter, a word space falling where it will; the lines of the lists keep out of it.
  const auto reaches_into_gutter = [&](const RECT& row) {
    return std::ranges::any_of(found.gaps, [&](const ColumnGap& gap) {
      const int margin = (gap.end - gap.start) / 4;
      return std::ranges::any_of(words, [&](const RECT& word) {
        return Inside(row, word) && word.left < gap.end - margin && word.right > gap.start + margin;
      });
    });
  };
  const auto crosses = [&](const RECT& row) {
    return of_a_list ? reaches_into_gutter(row) : RowCrossesGaps(words, row, found.gaps, most_river);
  };
  auto first = rows.end(), last = rows.end();
  for (auto row = rows.begin(); row != rows.end();) {
    const auto run = std::find_if_not(row, rows.end(), crosses), run_end = std::find_if(run, rows.end(), crosses);
    if (run_end - run > last - first) first = run, last = run_end;
    row = run_end;
  }
  // With no line across the gaps, the columns are judged here only on their print, the dust in their gutter left out.
  const bool has_dust = print.size() < block_words.size();
  if (last - first < kFewestColumnRows || (last - first == std::ssize(rows) && !has_dust)) return false;
  const int top = first->top, bottom = (last - 1)->bottom;
  std::vector<RECT> inside;
  for (const RECT& word : words) {
    if (word.top >= top && word.bottom <= bottom) inside.push_back(word);
  }
  std::vector<ColumnGap> gutters = found.gaps;
  if (of_a_list) {
    for (size_t i = 0; i < found.gaps.size(); ++i) state.columnCuts[i] = (found.gaps[i].start + found.gaps[i].end) / 2;
  } else {
    TextProfile profile(inside, state.inchX);
    const Valleys columns =
        FindValleys(profile, block.charHeight, std::min(static_cast<int>(last - first), kLinesOfDepth));
    // The gap is as deep as the block's lines that no line crosses, which its valley in the whole block's profile
    // showed; the many narrow dips between words of justified lines leave the profile's contrast low all the same.
    if (columns.bins.empty() || !(AreTextColumns(state, block, inside, profile, columns) ||
                                  AreTextColumnsPastWordSpaces(state, block, inside, profile, columns))) {
      return false;
    }
    gutters = CutGaps(state, columns.gaps);
  }
  const auto crosses_gutter = [&](const RECT& row) {
    return of_a_list ? reaches_into_gutter(row) : RowCrossesGaps(words, row, gutters, most_river);
  };
  while (first != rows.begin() && !crosses_gutter(*(first - 1))) --first;
  while (last != rows.end() && !crosses_gutter(*last)) ++last;
  state.columnTop = first == rows.begin() ? block.rect.top : ((first - 1)->bottom + first->top) / 2;
  state.columnBottom = last == rows.end() ? block.rect.bottom : ((last - 1)->bottom + last->top) / 2;
  return true;
}

// A white that a run of neighbouring rows leaves between their words at one place, and the rows' extent.
struct RowRun {
  ColumnGap white;
  int top = 0, bottom = 0;
};

// The white that a run of neighbouring rows leaves between their words at one place, at least a character wide, for
// the longest such run of rows that is not all of them: the gutter of a passage of columns that paragraphs above or
// below it took into one block. Its few rows leave no valley in the profile of the whole block, whose lines run across
// the gutter, or only the chance valley that a river of word spaces leaves through those lines.
std::optional<RowRun> LongestRunOfRowsWithAWhite(std::span<const RECT> words, int char_height,
                                                 std::span<const ColumnGap> indents) {
  constexpr ptrdiff_t kFewestRows = 2;
  const std::vector<RECT> rows = DecompRows({words.begin(), words.end()});
  std::vector<std::vector<ColumnGap>> whites;
  for (const RECT& row : rows) {
    std::vector<RECT> inside;
    for (const RECT& word : words) {
      if (Inside(row, word)) inside.push_back(word);
    }
    std::ranges::sort(inside, {}, &RECT::left);
    std::vector<ColumnGap>& white = whites.emplace_back();
    int reach = inside.empty() ? 0 : inside.front().right;
    for (const RECT& word : inside) {
      const auto in_an_indent = [&](const ColumnGap& indent) { return reach < indent.end && word.left > indent.start; };
      if (word.left - reach >= char_height && std::ranges::none_of(indents, in_an_indent)) {
        white.push_back({reach, word.left});
      }
      reach = std::max(reach, word.right);
    }
  }
  std::optional<RowRun> longest_run;
  ptrdiff_t longest = kFewestRows - 1;
  for (size_t first = 0; first < whites.size(); ++first) {
    std::vector<ColumnGap> common = whites[first];
    size_t last = first + 1;
    for (; last < whites.size(); ++last) {
      std::vector<ColumnGap> next;
      for (const ColumnGap& gap : common) {
        for (const ColumnGap& white : whites[last]) {
          const ColumnGap both{std::max(gap.start, white.start), std::min(gap.end, white.end)};
          if (both.end - both.start >= char_height) next.push_back(both);
        }
      }
      if (next.empty()) break;
      common = std::move(next);
    }
    const auto run = static_cast<ptrdiff_t>(last - first);
    if (common.empty() || run <= longest || run == std::ssize(rows)) continue;
    longest = run;
    const ColumnGap widest =
        *std::ranges::max_element(common, {}, [](const ColumnGap& gap) { return gap.end - gap.start; });
    longest_run = RowRun{widest, rows[first].top, rows[last - 1].bottom};
  }
  return longest_run;
}

// Whether the ink of most rows on each side of the white covers at least half of that side's width, as the words of
// the lines of a column of running text, a word space apart, fill its measure. The short entries and figures of a
// table's cells cover a part of the width of the columns on each side, the white between its cells the rest.
bool RowsFillTheirMeasure(std::span<const RECT> runs, const ColumnGap& white) {
  constexpr double kInkShareOfMeasure = 0.5;
  const int middle = (white.start + white.end) / 2;
  for (const bool before : {true, false}) {
    std::vector<RECT> side;
    for (const RECT& ink : runs) {
      if ((Center(ink).x < middle) == before) side.push_back(ink);
    }
    if (side.empty()) return false;
    RECT measure = side.front();
    for (const RECT& ink : side) measure = BoundingBox(measure, ink);
    const Rows rows = WordsByRow(std::move(side));
    const auto filled = std::ranges::count_if(rows, [&](const std::vector<RECT>& row) {
      int ink = 0;
      for (const RECT& word : row) ink += Width(word);
      return ink >= kInkShareOfMeasure * Width(measure);
    });
    if (2 * filled <= std::ssize(rows)) return false;
  }
  return true;
}

bool AreMarksBeforeItems(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words, int left,
                         int right);

// Where each row's ink after the white ends.
std::vector<int> RowEndsAfter(std::span<const RECT> runs, const ColumnGap& white) {
  const int middle = (white.start + white.end) / 2;
  std::vector<int> ends;
  for (const std::vector<RECT>& row : WordsByRow(std::vector<RECT>(runs.begin(), runs.end()))) {
    int end = std::numeric_limits<int>::min();
    for (const RECT& word : row) {
      if (word.left >= middle) end = std::max(end, static_cast<int>(word.right));
    }
    if (end != std::numeric_limits<int>::min()) ends.push_back(end);
  }
  return ends;
}

// Whether the block holds a passage of text columns between lines that run across their gutter, which only the rows
// of the passage leave white. The lines of a column keep to its edge beside the gutter, where the wide spaces after
// the sentences of a few lines of running text, white over each other by chance, have words beside them that start
// and end where they will. The cells of a table's rows, which start level beside the white between two of its
// columns, leave most of their columns' width white.
//
// `indents`, the whites between a list's marks and its items, are no gutters. A list whose items run on into a second
// column is a column of text whose rows begin with a mark, or under the item's first word where an item takes more
// lines; its short items leave most of the column white.
bool AreTextColumnsInARunOfRows(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                                std::span<const ColumnGap> indents = {}) {
  if (block.charHeight <= 0) return false;
  const std::optional<RowRun> run = LongestRunOfRowsWithAWhite(words, block.charHeight, indents);
  if (!run) return false;
  std::vector<RECT> inside;
  for (const RECT& word : words) {
    if (word.top >= run->top && word.bottom <= run->bottom) inside.push_back(word);
  }
  const std::vector<RECT> runs = DecompInkRuns(state, inside, block.charHeight / kWordSpaceOfCharacter);
  const GapSides sides = SidesOf(WordsByRow(runs), run->white);
  const int tolerance = block.charHeight / kEdgeToleranceOfCharacter;
  // Lists set side by side under a paragraph, or between two, are columns however short their items: the rows on each
  // side of the white open with marks, and the items after the white end where they will. The rows of a justified
  // paragraph that a river of word spaces runs down may open with short words too, but they end on the column's edge.
  const bool list_after = AreMarksBeforeItems(state, block, inside, run->white.end, INT32_MAX);
  const bool lists_side_by_side = list_after &&
                                  AreMarksBeforeItems(state, block, inside, INT32_MIN / 2, run->white.start) &&
                                  !KeepsAColumnEdge(RowEndsAfter(runs, run->white), tolerance);
  if (list_after && (!indents.empty() || lists_side_by_side)) {
    Valleys found;
    found.gaps.push_back(run->white);
    return AreTextColumnsBetweenLines(state, block, words, found, true);
  }
  if (!KeepsAColumnEdge(sides.starts, tolerance) && !KeepsAColumnEdge(sides.ends, tolerance)) return false;
  if (!RowsFillTheirMeasure(runs, run->white)) return false;
  Valleys found;
  found.gaps.push_back(run->white);
  return AreTextColumnsBetweenLines(state, block, words, found);
}

// Whether the rows of each column run at their own pitch, between those of the next column rather than level with
// them: the entries of an index or a list run on down their column, and a heading, a sub-entry or a blank line in one
// column shifts its rows against the next. The cells of a table's row stand level, and so do their first lines when a
// cell wraps. A row is level with another whose top or bottom lies within a quarter of its height.
bool RowsFallBetweenColumns(std::span<const RECT> words, std::span<const int> edges) {
  constexpr int kFewestRows = 8;
  constexpr int kLevelOfHeight = 4;
  std::vector<std::vector<RECT>> columns;
  for (std::vector<RECT>& inside : WordsOfColumns(words, edges)) columns.push_back(DecompRows(std::move(inside)));
  const auto is_level = [](const RECT& row, const RECT& other) {
    const int tolerance = Height(row) / kLevelOfHeight;
    return std::abs(row.top - other.top) <= tolerance || std::abs(row.bottom - other.bottom) <= tolerance;
  };
  for (size_t c = 1; c < columns.size(); ++c) {
    const bool left_fewer = columns[c - 1].size() <= columns[c].size();
    const std::vector<RECT>& fewer = left_fewer ? columns[c - 1] : columns[c];
    const std::vector<RECT>& more = left_fewer ? columns[c] : columns[c - 1];
    if (std::ssize(fewer) < kFewestRows) return false;
    const auto level = std::ranges::count_if(fewer, [&](const RECT& row) {
      return std::ranges::any_of(more, [&](const RECT& other) { return is_level(row, other); });
    });
    if (2 * level >= std::ssize(fewer)) return false;
  }
  return true;
}

// Whether a word reaches into the middle half of the gap: a line that runs across the gap, whose words a cut there
// would split between two columns. The narrow dips between the entries of one column may be crossed, as no cut is
// made there.
bool IsCrossedByLine(std::span<const RECT> words, const ColumnGap& gap) {
  const int quarter = (gap.end - gap.start) / 4;
  return std::ranges::any_of(
      words, [&](const RECT& word) { return word.left < gap.end - quarter && word.right > gap.start + quarter; });
}

// Whether the white gaps wider than a gutter part the block into columns of entries, as an index's or a list's, rather
// than a table's: short entries leave their columns ragged and the gaps wide, but their rows fall between each other
// from column to column. `columnCuts` then holds the gaps' middles. Narrower dips between such columns' entries are
// left to the columns themselves.
bool AreColumnsOfEntries(DECOMPSTATE& state, std::span<const RECT> words, const TextProfile& profile,
                         const Valleys& found) {
  std::vector<int> edges{profile.X(0)};
  for (const ColumnGap& gap : found.gaps) {
    if (gap.end - gap.start <= state.inchX / 3) continue;
    if (IsCrossedByLine(words, gap)) return false;
    edges.push_back((gap.start + gap.end) / 2);
  }
  edges.push_back(profile.X(profile.Size()));
  const auto cuts = std::ssize(edges) - 2;
  if (cuts < 1 || cuts > kMaxColumnCuts || !RowsFallBetweenColumns(words, edges)) return false;
  std::copy(edges.begin() + 1, edges.end() - 1, state.columnCuts.begin());
  return true;
}

// Whether the gap parts a listing from the comments set at a tab stop beside its code, in type whose letters all have
// one width: the white between the code's ragged ends and the comments is as wide as a table's gap, and the spaces of
// the comments line up by chance into more gaps. Taken for a table, the comments were cut into cells, and the short
// ones lost their first words. No line runs across the gap; the code's rows are ragged, as a listing's are, many
// ending well short of the widest; the comments stand on fewer rows than the code, each on a row of it, and each
// begins at the tab stop. The other columns of a table whose first is ragged hold an entry on nearly every row, or
// begin where their entries will.
bool PartsCommentsFromCode(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                           const ColumnGap& gap) {
  constexpr int kShortRowParts = 4;   // a row this share of the code's width short of its right edge is short
  constexpr int kShortRowsParts = 3;  // at least this share of a listing's rows are short
  const int middle = (gap.start + gap.end) / 2;
  std::vector<RECT> code, notes;
  for (const RECT& word : words) {
    if (word.left < middle && word.right > middle) return false;
    (word.right <= middle ? code : notes).push_back(word);
  }
  const std::vector<RECT> code_rows = DecompRows(std::move(code)), note_rows = DecompRows(std::move(notes));
  if (note_rows.empty() || note_rows.size() >= code_rows.size()) return false;
  const int greatest_right = std::ranges::max(code_rows | std::views::transform(&RECT::right));
  const int code_left = std::ranges::min(code_rows | std::views::transform(&RECT::left));
  const int short_end = greatest_right - (greatest_right - code_left) / kShortRowParts;
  const auto short_rows = std::ranges::count_if(code_rows, [&](const RECT& row) { return row.right < short_end; });
  if (kShortRowsParts * short_rows < std::ssize(code_rows)) return false;
  const int letter = state.inchX * block.charHeight / state.inchY;
  const int tab_stop = std::ranges::min(note_rows | std::views::transform(&RECT::left));
  const auto at_tab_stop_on_a_row = [&](const RECT& note) {
    return note.left - tab_stop <= letter && std::ranges::any_of(code_rows, [&](const RECT& row) {
             return row.top < note.bottom && note.top < row.bottom;
           });
  };
  return std::ranges::all_of(note_rows, at_tab_stop_on_a_row);
}

bool IsListingWithComments(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                           const Valleys& found) {
  return (block.markFlags & kFixedPitchBlock) && std::ranges::any_of(found.gaps, [&](const ColumnGap& gap) {
           return PartsCommentsFromCode(state, block, words, gap);
         });
}

// Whether the one valley is a river of word spaces through a column of running text: the loose lines of a narrow
// justified column stretch their spaces, which stand over each other on most of its lines by chance and leave a shallow
// valley that the other lines cross. A table's gap between two columns is white through its rows, or crossed by a
// heading that spans it, and the entries on one side of it start or end level; the lines of a column of prose run on
// across the valley and fill the column's measure, and the words beside their spaces start and end where the words
// before them have put them.
bool IsColumnWithARiver(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                        const TextProfile& profile, const Valleys& found) {
  if (found.bins.size() != 1 || found.valley_level == 0) return false;
  const std::vector<RECT> runs = DecompInkRuns(state, words, block.charHeight / kWordSpaceOfCharacter);
  const std::vector<int> measure{profile.X(0), profile.X(profile.Size())};
  return IsCrossedByLine(runs, found.gaps.front()) && RowsReadAsRunningText(runs, measure);
}

// Whether the valleys are rivers of word spaces: the spaces of a loose justified paragraph, stretched as wide as a
// narrow gutter, stand over each other by chance down a few lines and leave valleys anywhere across it, crossed by the
// lines that keep them from reaching the foot, or white down all of them. No valley is a gutter, whose white through
// the rows is wider than a word space, and beside most of them the words keep to no edge: they start and end where
// the words before them have put them, and only now and then do three of a few lines meet level by chance. The narrow
// cells of a calendar or of a table of figures, parted by no more white than the spaces between them, start or end
// level from row to row. Read as a table, the paragraph's lines were cut
// into cells at the rivers, and a short last line was read as the wrapped part of the first cell of the line above it.
bool AreRiversOfWordSpaces(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                           const Valleys& found) {
  if (block.charHeight <= 0 || found.bins.empty() || !GutterValleys(state, block, words, found).bins.empty()) {
    return false;
  }
  const Rows rows = WordsByRow(DecompInkRuns(state, words, block.charHeight / kWordSpaceOfCharacter));
  const int tolerance = block.charHeight / kEdgeToleranceOfCharacter;
  const auto edged = std::ranges::count_if(found.gaps, [&](const ColumnGap& gap) {
    const GapSides sides = SidesOf(rows, gap);
    return KeepsAColumnEdge(sides.starts, tolerance) || KeepsAColumnEdge(sides.ends, tolerance);
  });
  return 2 * edged < std::ssize(found.gaps);
}

// Whether the words between two gaps are the marks of a list that stands beside another column: "1.", "(a)", "iii."
// or bullets, on several rows, each as narrow as a few letters and followed on its row by its item's text
// beyond the second gap, which is narrower than the first: a list's marks stand nearer their items than the column
// before them, where the figures after the points of amounts set flush right stand nearer the amounts before them.
// The gap between the marks and their items is the list's own indent, no gutter of a table: a paragraph set beside a
// list of wide marks would be read as a table of three columns, its lines cut off by the list's rows.
bool IsColumnOfListMarks(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                         const ColumnGap& before, const ColumnGap& after) {
  // Most marks are no wider than two letters' height, three in four of them at least; the longest roman numerals,
  // "(viii)", take a little more. The commands or codes of a table's first column are longer, many of them.
  constexpr double kMarkInCharacters = 2.0, kWidestMarkInCharacters = 2.5;
  constexpr int kUsualMarksParts = 4, kUsualMarksShare = 3;
  constexpr int kFewestItems = 3;
  const double character = static_cast<double>(state.inchX) * block.charHeight / state.inchY;
  const int usual = static_cast<int>(kMarkInCharacters * character);
  const int widest = static_cast<int>(kWidestMarkInCharacters * character);
  std::vector<RECT> marks, items;
  for (const RECT& word : words) {
    const int middle = Center(word).x;
    if (middle > before.end && middle < after.start) {
      marks.push_back(word);
    } else if (word.left >= after.end) {
      items.push_back(word);
    }
  }
  const std::vector<RECT> rows = DecompRows(std::move(marks));
  const auto width = [](const ColumnGap& gap) { return gap.end - gap.start; };
  if (std::ssize(rows) < kFewestItems || width(after) >= width(before)) return false;
  const auto on_a_row = [&](const RECT& mark) {
    return std::ranges::any_of(items,
                               [&](const RECT& item) { return item.top < mark.bottom && mark.top < item.bottom; });
  };
  const auto usual_marks = std::ranges::count_if(rows, [&](const RECT& mark) { return Width(mark) <= usual; });
  return std::ranges::all_of(rows, [&](const RECT& mark) { return Width(mark) <= widest; }) &&
         kUsualMarksParts * usual_marks >= kUsualMarksShare * std::ssize(rows) && std::ranges::all_of(rows, on_a_row);
}

// The valleys less those that part a list's marks from its items, where the marks stand first in the block or after
// another column; `lists_after` receives the gaps that such lists follow.
Valleys WithoutListIndents(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                           Valleys found, std::vector<ColumnGap>& lists_after) {
  constexpr ColumnGap kBlockStart{INT32_MIN / 2, INT32_MIN / 4};  // wider than any gap, and before the block
  for (size_t i = 0; i < found.gaps.size();) {
    if (IsColumnOfListMarks(state, block, words, i == 0 ? kBlockStart : found.gaps[i - 1], found.gaps[i])) {
      if (i > 0) lists_after.push_back(found.gaps[i - 1]);
      found.gaps.erase(found.gaps.begin() + static_cast<std::ptrdiff_t>(i));
      found.bins.erase(found.bins.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return found;
}

// Whether the block is a paragraph beside a list: its one gap parts lines of running text from the list that follows
// it, whose items hold as many words. The two are text columns, however wide the gutter between them: a table of two
// columns read row by row would set each line of the paragraph before an item of the list. `columnCuts` then holds
// the gutter's middle.
bool IsParagraphBesideAList(DECOMPSTATE& state, std::span<const RECT> words, const TextProfile& profile,
                            const Valleys& apart, std::span<const ColumnGap> lists_after) {
  if (apart.gaps.size() != 1 || lists_after.size() != 1 || apart.gaps[0].start != lists_after[0].start) return false;
  const int cut = (apart.gaps[0].start + apart.gaps[0].end) / 2;
  const std::vector<int> edges{profile.X(0), cut, profile.X(profile.Size())};
  if (!RowsHoldRunningText(state, words, edges)) return false;
  state.columnCuts[0] = cut;
  return true;
}

// Whether the rows of the column between `left` and `right` begin with a list's mark before its item: a word no wider
// than three letters' height, with more of the row after it. The marks of a list such as "(i)" to "(viii)" differ in
// width, and the white after the widest may leave no valley of its own between the marks and the items. A row whose
// mark the segmentation lost begins where the items begin.
bool AreMarksBeforeItems(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words, int left,
                         int right) {
  constexpr double kWidestMarkInCharacters = 3.0;
  constexpr int kFewestItems = 3;
  const int widest = static_cast<int>(kWidestMarkInCharacters * state.inchX * block.charHeight / state.inchY);
  std::vector<RECT> column;
  for (const RECT& word : words) {
    if (word.left >= left && Center(word).x < right) column.push_back(word);
  }
  std::vector<int> item_lefts;
  std::vector<int> unmarked;  // the left edges of rows that begin without a mark
  for (const RECT& row : DecompRows(column)) {
    std::vector<RECT> in_row;
    for (const RECT& word : column) {
      if (word.top < row.bottom && row.top < word.bottom) in_row.push_back(word);
    }
    std::ranges::sort(in_row, {}, [](const RECT& word) { return word.left; });
    if (in_row.size() >= 2 && Width(in_row.front()) <= widest) {
      item_lefts.push_back(in_row[1].left);
    } else if (!in_row.empty()) {
      unmarked.push_back(in_row.front().left);
    }
  }
  if (std::ssize(item_lefts) < kFewestItems) return false;
  const auto [least, most] = std::ranges::minmax(item_lefts);
  // Items of several lines leave more rows without a mark than with one; their items then start on one edge.
  if (unmarked.size() > item_lefts.size() && most - least > block.charHeight / 2) return false;
  return std::ranges::all_of(unmarked, [&, least = least, most = most](int x) {
    return x >= least - block.charHeight / 2 && x <= most + block.charHeight / 2;
  });
}

// Whether the block is lists set side by side: the first column is a list, its marks first in the block, and a list
// follows every gap that is left once the lists' own indents are taken out. Each list is a column of its own, however
// short its items and however level its rows with those of the list beside it: read as a table, row by row across, the
// items of the lists would be interleaved. A table whose first column holds no marks, and a list beside a table, stay
// as they are. `columnCuts` then holds the gaps' middles.
bool AreListsSideBySide(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words, const Valleys& found,
                        const Valleys& apart, std::span<const ColumnGap> lists_after) {
  constexpr ColumnGap kBlockStart{INT32_MIN / 2, INT32_MIN / 4};  // wider than any gap, and before the block
  if (apart.gaps.empty() || std::ssize(apart.gaps) > kMaxColumnCuts || found.gaps.size() <= apart.gaps.size()) {
    return false;
  }
  // Narrow marks, "1." to "5." in old-style figures, leave too little ink before the white after them for a valley of
  // their own, and the first gap found is then the gutter after the first list: its marks still open its rows.
  const bool first_is_a_list = IsColumnOfListMarks(state, block, words, kBlockStart, found.gaps.front()) ||
                               AreMarksBeforeItems(state, block, words, kBlockStart.start, apart.gaps.front().start);
  if (!first_is_a_list) return false;
  const auto followed_by_a_list = [&](size_t i) {
    const ColumnGap& gap = apart.gaps[i];
    const int end = i + 1 < apart.gaps.size() ? apart.gaps[i + 1].start : INT32_MAX;
    return std::ranges::any_of(lists_after, [&](const ColumnGap& list) { return list.start == gap.start; }) ||
           AreMarksBeforeItems(state, block, words, gap.end, end);
  };
  for (size_t i = 0; i < apart.gaps.size(); ++i) {
    if (!followed_by_a_list(i)) return false;
  }
  // A paragraph above or below the lists that the block took in runs across their gutters: the lists are the rows
  // between.
  const auto reaches_into_a_gutter = [&](const RECT& word) {
    return std::ranges::any_of(apart.gaps, [&](const ColumnGap& gap) {
      const int margin = (gap.end - gap.start) / 4;
      return word.left < gap.end - margin && word.right > gap.start + margin;
    });
  };
  if (std::ranges::any_of(words, reaches_into_a_gutter)) {
    state.columnsAreLists = AreTextColumnsBetweenLines(state, block, words, apart, true);
    return state.columnsAreLists;
  }
  for (size_t i = 0; i < apart.gaps.size(); ++i) state.columnCuts[i] = (apart.gaps[i].start + apart.gaps[i].end) / 2;
  state.columnsAreLists = true;
  return true;
}

// Whether the rows of `text`, the ink runs on one side of a gutter, are a column of running text set beside the rows
// of `entries` on the other, rather than a table's column of wrapped cells: its lines read as running text, with more
// words to a line than a table's entries hold, and run on above or below the entries, while every line beside them
// stands level with a row of entries. A cell that wraps leaves lines of its own between the rows of the table, whose
// other cells stand level only with each cell's first line; a paragraph set beside a table at the table's pitch has a
// line level with every row of it, and its lines before and after, its short last lines among them, were taken for
// the wrapped lines of the first and last rows' cells, or set beside the table's rows as cells of their own. Where the
// block holds only the lines beside the table, those lines are justified: they end level, all but a paragraph's last,
// where the entries of a table's column end where they will.
bool IsTextColumnBesideEntries(std::span<const RECT> text, std::vector<RECT> entries, int char_height) {
  constexpr int kFewestLines = 4;
  constexpr int kFewestLinesPast = 2;
  constexpr int kMostWordsOfAnEntry = 3;
  constexpr int kLevelOfHeight = 4;
  if (text.empty() || entries.empty()) return false;
  const Rows lines = WordsByRow({text.begin(), text.end()});
  if (std::ssize(lines) < kFewestLines || std::ssize(text) <= kMostWordsOfAnEntry * std::ssize(lines)) return false;
  RECT measure = text.front();
  for (const RECT& run : text) measure = BoundingBox(measure, run);
  const std::vector<int> edges{measure.left, measure.right + 1};
  if (!RowsReadAsRunningText(text, edges)) return false;
  const std::vector<RECT> rows = DecompRows(std::move(entries));
  const int top = rows.front().top, bottom = rows.back().bottom;
  int past = 0;
  std::vector<int> ends;
  for (const std::vector<RECT>& line : lines) {
    ends.push_back(line.back().right);
    RECT box = line.front();
    for (const RECT& run : line) box = BoundingBox(box, run);
    if (box.bottom <= top || box.top >= bottom) {
      ++past;
      continue;
    }
    const int tolerance = Height(box) / kLevelOfHeight;
    const auto level = [&](const RECT& row) {
      return std::abs(row.top - box.top) <= tolerance || std::abs(row.bottom - box.bottom) <= tolerance;
    };
    if (std::ranges::none_of(rows, level)) return false;
  }
  return past >= kFewestLinesPast || KeepsAColumnEdge(ends, char_height / kEdgeToleranceOfCharacter, kFewestLines);
}

// Whether a gutter parts a column of running text from a table beside it. The two are columns of their own, and the
// table is judged again alone. `columnCuts` then holds the gutter's middle.
bool IsRunningTextBesideATable(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words,
                               const Valleys& found) {
  if (block.charHeight <= 0) return false;
  const std::vector<RECT> runs = DecompInkRuns(state, words, block.charHeight / kWordSpaceOfCharacter);
  for (const ColumnGap& gap : found.gaps) {
    if (gap.end - gap.start <= state.inchX / 5 || IsCrossedByLine(words, gap)) continue;
    const int cut = (gap.start + gap.end) / 2;
    std::vector<RECT> before, after;
    for (const RECT& run : runs) (Center(run).x < cut ? before : after).push_back(run);
    if (IsTextColumnBesideEntries(before, after, block.charHeight) ||
        IsTextColumnBesideEntries(after, before, block.charHeight)) {
      state.columnCuts[0] = cut;
      return true;
    }
  }
  return false;
}

bool IsTable(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words, const TextProfile& profile,
             const Valleys& found) {
  const std::vector<int>& valleys = found.bins;
  if (IsListingWithComments(state, block, words, found)) return false;
  if (AreTextColumns(state, block, words, profile, found) ||
      AreTextColumnsPastWordSpaces(state, block, words, profile, found) ||
      AreTextColumnsBetweenLines(state, block, words, found) || AreColumnsOfEntries(state, words, profile, found) ||
      AreTextColumnsInARunOfRows(state, block, words)) {
    return false;
  }
  const auto is_wide = [&](int valley) { return DecompWideValley(profile, valley, found.mean_level, state.inchX); };
  if ((block.markFlags & kFixedPitchBlock) && std::ranges::none_of(valleys, is_wide)) return false;
  if (IsColumnWithARiver(state, block, words, profile, found) || AreRiversOfWordSpaces(state, block, words, found)) {
    return false;
  }
  return valleys.size() > 1 || !IsListIndent(profile, valleys[0], state.inchX);
}

// The stretches of a row of pixel counts that hold ink, as [begin, end) offsets.
std::vector<std::pair<int, int>> InkStretches(std::span<const uint16_t> counts) {
  std::vector<std::pair<int, int>> stretches;
  const auto is_ink = [](uint16_t count) { return count > 0; };
  for (auto white = counts.begin(); white != counts.end();) {
    const auto ink = std::find_if(white, counts.end(), is_ink);
    if (ink == counts.end()) break;
    const auto end = std::find_if_not(ink, counts.end(), is_ink);
    stretches.emplace_back(static_cast<int>(ink - counts.begin()), static_cast<int>(end - counts.begin()));
    white = end;
  }
  return stretches;
}

// The counts of the ink pixels in each row of a rectangle of the work image, or in each column; empty on a failure.
std::vector<uint16_t> InkCounts(const DECOMPSTATE& state, const RECT& area, bool of_rows) {
  std::vector<uint16_t> counts(std::max(of_rows ? Height(area) : Width(area), 0), 0);
  const RECERR found = of_rows ? ImageLineHist(state.workImage, &area, counts.data())
                               : ImageRowHist(state.workImage, &area, counts.data());
  if (counts.empty() || Failed(found)) counts.clear();
  return counts;
}

// Whether a piece of ink, the columns of a word that hold ink with white on both sides, is specks alone: each mark in
// it no wider and no taller than a small part of the characters' height, smaller than the smallest letter. The piece
// is cut along the white rows between its marks, and each band along the white columns between them, and so on a few
// times over, as specks lie beside and over each other anywhere. The stops, commas and hyphens of the print are as
// small, and count for nothing in the columns.
bool IsSpecks(const DECOMPSTATE& state, const RECT& piece, int most, int cuts_left = 4) {
  const std::vector<uint16_t> rows = InkCounts(state, piece, true);
  if (rows.empty()) return false;
  for (const auto& [top, bottom] : InkStretches(rows)) {
    const RECT band{piece.left, piece.top + top, piece.right, piece.top + bottom};
    const std::vector<uint16_t> columns = InkCounts(state, band, false);
    if (columns.empty()) return false;
    for (const auto& [left, right] : InkStretches(columns)) {
      const RECT mark{band.left + left, band.top, band.left + right, band.bottom};
      if (Width(mark) <= most && Height(mark) <= most) continue;
      if (cuts_left == 0 || mark == piece || !IsSpecks(state, mark, most, cuts_left - 1)) return false;
    }
  }
  return true;
}

// The words of a dusty page less the specks chained into them: specks that fell in a gutter beside the first or last
// letters of the lines, or between the last word of a line and the first of the line beside it, are taken into their
// words, which then reach into the gutter or across it and fill the white that parts the columns. A word is cut where
// its specks left a white wider than a character, which no word space of print is; a word of specks alone is left out.
std::vector<RECT> WordsLessSpecks(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words) {
  constexpr int kSpeckOfCharacter = 3;  // parts of the character height
  constexpr int kNoneBridged = 1;       // pieces of ink are the runs of columns that hold ink, white between them
  const int char_height = block.charHeight, most_speck = char_height / kSpeckOfCharacter;
  std::vector<RECT> kept;
  for (const RECT& word : words) {
    const RECT area = Intersection(word, state.workImage->Bounds());
    if (IsEmpty(area)) continue;
    std::optional<RECT> print;
    for (const RECT& piece : DecompInkRuns(state, {&area, 1}, kNoneBridged)) {
      if (IsSpecks(state, piece, most_speck)) continue;
      if (print && piece.left - print->right > char_height) {
        kept.push_back(*print);
        print.reset();
      }
      print = print ? BoundingBox(*print, piece) : piece;
    }
    if (print) kept.push_back(*print);
  }
  return kept;
}

TextColumns FindTextColumns(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words) {
  TextColumns columns;
  TextProfile profile(words, state.inchX);
  if (profile.Size() == 0) return columns;
  const Valleys found = FindValleys(profile, block.charHeight, std::min(block.lineCount, kLinesOfDepth));
  columns.gaps = found.gaps;
  // Lines above or below columns of text that run across their gap make the gap shallow. The gaps between the words
  // of all lines make the profile's contrast low, however white and deep the gutter between two columns is: few lines,
  // or lines that end short of their columns' width, stack too few words to stand out against them.
  if (HasNoColumns(found, block.charHeight)) {
    if (found.bins.empty() || !(AreTextColumns(state, block, words, profile, found) ||
                                AreTextColumnsBetweenLines(state, block, words, found)))
      AreTextColumnsInARunOfRows(state, block, words);
    return columns;
  }
  const int char_height = DecompCharacterHeight(words);
  const bool of_words = block.charHeight > 0 && !AreSingleCharacters(words, char_height);
  std::vector<ColumnGap> lists_after;
  const Valleys apart = of_words ? WithoutListIndents(state, block, words, found, lists_after) : Valleys{};
  // Lists side by side leave whites between their marks and items, and gutters between the lists, at distances that
  // may pass for the channels of a grid of characters; their words are words, not characters that stand apart.
  if (of_words && AreListsSideBySide(state, block, words, found, apart, lists_after)) return columns;
  if (IsOnCharacterGrid(state, block, words, found)) return columns;
  if (of_words) {
    // The white between a list's marks and its items is all that the block's profile shows where the list's items run
    // on into a second column beside the first: the lines above or below that cross its gutter, and the first
    // column's items under the second's last, fill the gutter. The gutter is looked for in the rows of the two.
    if (apart.gaps.empty()) {
      AreTextColumnsInARunOfRows(state, block, words, found.gaps);
      return columns;
    }
    if (IsParagraphBesideAList(state, words, profile, apart, lists_after)) return columns;
    if (IsRunningTextBesideATable(state, block, words, apart)) return columns;
    columns.is_table = !apart.bins.empty() && IsTable(state, block, words, profile, apart);
    // A table zone drawn by the user keeps every gap, its list's marks a column of their own.
    if (columns.is_table) columns.gaps = apart.gaps;
    return columns;
  }
  // Lines of characters that stand apart, as those of Chinese, Japanese or Korean set loosely or tracked, make a word
  // of each character, and may hold no word as wide as those that the line analysis measures, which leaves the block
  // no character height; the valleys found without one are every dip between two characters. Columns must be as
  // deep as the characters' own height, and, as a table's entries are short too, as wide as a character, with no
  // more than one line across them: where the characters of prose stand apart, the gaps between them meet by chance,
  // narrow, with other lines running on.
  TextProfile measured(words, state.inchX);
  const Valleys deep = FindValleys(measured, block.charHeight > 0 ? block.charHeight : char_height,
                                   std::min(block.lineCount, kLinesOfDepth));
  columns.gaps = deep.gaps;
  const Valleys white = WhiteGaps(deep, measured, char_height);
  columns.is_table = !HasNoColumns(white, char_height) && IsTable(state, block, words, measured, white);
  return columns;
}

// How many rows of the block the columns found take up: none without a cut, all of them unless lines across the gaps
// bound them.
int RowsOfColumns(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  if (state.columnCuts.front() == kNoColumnCut) return 0;
  return state.columnTop == kNoColumnCut ? Height(block.rect) : state.columnBottom - state.columnTop;
}

}  // namespace

// On a page thick with dust, the columns that its words do not show, or show only between lines that the specks
// chained across the gutter, are looked for once more among the words less their specks.
TextColumns DecompFindTextColumns(DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> words) {
  const TextColumns columns = FindTextColumns(state, block, words);
  const int rows = RowsOfColumns(state, block);
  if (rows == Height(block.rect) || state.lineLetterCells.empty() || !state.workImage || block.charHeight <= 0) {
    return columns;
  }
  const std::vector<RECT> print = WordsLessSpecks(state, block, words);
  if (print.empty() || std::ranges::equal(print, words)) return columns;
  const auto found = std::tuple(state.columnCuts, state.columnTop, state.columnBottom, state.columnsAreLists);
  state.columnCuts.fill(kNoColumnCut);
  state.columnTop = state.columnBottom = kNoColumnCut;
  state.columnsAreLists = false;
  const TextColumns of_print = FindTextColumns(state, block, print);
  if (RowsOfColumns(state, block) > rows) return of_print;
  std::tie(state.columnCuts, state.columnTop, state.columnBottom, state.columnsAreLists) = found;
  return columns;
}

int DecompCharacterHeight(std::span<const RECT> words) {
  std::vector<int> heights;
  for (const RECT& word : words) heights.push_back(Height(word));
  if (heights.empty()) return 0;
  const auto tall = heights.begin() + std::ssize(heights) * 9 / 10;
  std::ranges::nth_element(heights, tall);
  return *tall;
}

std::vector<RECT> DecompRows(std::vector<RECT> boxes) {
  std::ranges::sort(boxes, {}, &RECT::top);
  std::vector<RECT> rows;
  for (const RECT& box : boxes) {
    if (rows.empty() || box.top >= rows.back().bottom) {
      rows.push_back(box);
    } else {
      rows.back() = BoundingBox(rows.back(), box);
    }
  }
  return rows;
}

int DecompRowsOf(std::vector<RECT> boxes) { return static_cast<int>(DecompRows(std::move(boxes)).size()); }

std::vector<RECT> DecompInkPieces(const DECOMPSTATE& state, std::span<const RECT> words, int character) {
  // The white between the parts of a Hangul syllable or a Han character is narrower.
  constexpr int kWhiteBetweenCharacters = 6;  // parts of the character height
  return DecompInkRuns(state, words, character / kWhiteBetweenCharacters);
}

std::vector<RECT> DecompInkRuns(const DECOMPSTATE& state, std::span<const RECT> words, int bridged) {
  if (!state.workImage) return {words.begin(), words.end()};
  std::vector<RECT> pieces;
  std::vector<uint16_t> counts;
  const auto is_ink = [](uint16_t count) { return count > 0; };
  for (const RECT& word : words) {
    const RECT area = Intersection(word, state.workImage->Bounds());
    counts.assign(std::max(Width(area), 0), 0);
    if (IsEmpty(area) || Failed(ImageRowHist(state.workImage, &area, counts.data()))) {
      pieces.push_back(word);
      continue;
    }
    const size_t first = pieces.size();
    for (auto white = counts.begin(); white != counts.end();) {
      const auto ink = std::find_if(white, counts.end(), is_ink);
      const auto end = std::find_if_not(ink, counts.end(), is_ink);
      const int left = area.left + static_cast<int>(ink - counts.begin()), right = left + static_cast<int>(end - ink);
      if (ink == end) break;
      if (pieces.size() > first && left - pieces.back().right < bridged) {
        pieces.back().right = right;
      } else {
        pieces.push_back({left, word.top, right, word.bottom});
      }
      white = end;
    }
  }
  return pieces;
}

bool DecompIsCharacterGrid(const DECOMPSTATE& state, const DECOMPBLOCK& block, std::span<const RECT> boxes,
                           GridBoxes kind) {
  return StandsOnGrid(state, boxes, block.charHeight, block.lineCount, kind);
}

}  // namespace velmora
