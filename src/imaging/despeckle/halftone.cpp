#include "imaging/despeckle/halftone.h"

#include <algorithm>
#include <vector>

#include "core/tunables/tunable.h"
#include "image/combine/bitmap_logic.h"
#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "image/worker_pool.h"
#include "imaging/bwres/low_resolution.h"
#include "imaging/despeckle/patterns4x4.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/morphology.h"
#include "imaging/filters/separable_filter.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

// 1: a light screen needs ink in the block itself. 2: it needs more of it nearby.
INT_THRESHOLD img_despeckle_fix41("img_despeckle_fix41", 0);
INT_THRESHOLD img_despeckle_checkhtprint("img_despeckle_checkhtprint", 25);
INT_THRESHOLD img_despeckle_checkhtprintsegm("img_despeckle_checkhtprintsegm", 4);

constexpr int kWindowThreads = 8;
constexpr int kBlockPixels = kBlockSide * kBlockSide;
constexpr int kSmoothingSide = kScreenJudgingSide;
constexpr int kFullScale = 240;  // a smoothed count of kBlockPixels
constexpr int kFewestTextureBlocks = 10;

// What is counted in each block. The first five follow PatternClass.
enum Feature {
  kPrintWindows,
  kDenseWindows,
  kLightWindows,
  kWhiteWindows,
  kBlackWindows,
  kIsolated,
  kSpurs,
  kNotches,
  kFeatures
};
using FeatureMaps = std::array<ImagePtr, kFeatures>;

enum BlockClass : uint8_t { kNothing, kPlain, kDenseTexture, kLightTexture, kLightTextureWithoutGaps };

constexpr bool IsSpur(Window3x3 window) {
  return window.IsBlack() && !(window.TouchesAll(Window3x3::kHalfRings) && window.HasAny(Window3x3::kBeside) &&
                               window.HasAny(Window3x3::kAboveAndBelow));
}

// For each pattern, a 1 in the byte of each feature that it shows, so that one addition counts them all.
const uint64_t* FeatureCounts() {
  static const std::vector<uint64_t> table = [] {
    const auto one = [](int feature) { return uint64_t{1} << 8 * feature; };
    const Table3x3 spurs = MakeTable3x3(IsSpur);
    const std::span<const PatternClass> classes = PatternClasses();
    std::vector<uint64_t> counts(kPatternCodes);
    for (unsigned code = 0; code < kPatternCodes; ++code) {
      const Window3x3 window{InnerWindow(code, 0, 0)};
      if (classes[code] != PatternClass::kAnywhere) counts[code] = one(static_cast<int>(classes[code]) - 1);
      if (window.code == Window3x3::kCentre) counts[code] |= one(kIsolated);
      if (spurs[window.code]) counts[code] |= one(kSpurs);
      if (spurs[window.Inverted().code]) counts[code] |= one(kNotches);
    }
    return counts;
  }();
  return table.data();
}

FeatureMaps CountFeatures(const CImage& image) {
  const SIZE blocks = BlocksOf(image.GetSize());
  FeatureMaps maps;
  for (ImagePtr& map : maps) map = NewClearedImage(blocks, 8);
  const PaddedBits bits(image);
  const uint64_t* features = FeatureCounts();
  ParallelFor(blocks.cy, kWindowThreads, [&](int y) {
    std::array<uint8_t*, kFeatures> rows;
    for (int feature = 0; feature < kFeatures; ++feature) rows[feature] = maps[feature]->Row(y);
    for (int x = 0; x < blocks.cx; ++x) {
      const uint64_t counts = bits.SumOverBlock<4>(x, y, [features](unsigned code) { return features[code]; });
      for (int feature = 0; feature < kFeatures; ++feature) rows[feature][x] = counts >> 8 * feature;
    }
  });
  return maps;
}

// A light texture leaves the paper of its neighbourhood this white.
constexpr double kLightTexturePaper = 0.86;
// The most isolated black pixels for each pixel of paper in a light screen's neighbourhood: more are dust.
constexpr double kMostIsolatedOfLightScreen = 0.0015;

// How ragged the outlines of the blocks of a part of a page are.
struct Raggedness {
  int blocks = 0;
  int ragged = 0;  // with spurs or notches
  int inked = 0;
  int only_spurs = 0;  // inked ones
  int notched = 0;     // inked ones, with spurs or without
};

// Of the blocks for which `counted` holds.
template <typename Counted>
Raggedness RaggednessOf(const FeatureMaps& maps, const CImage& density, Counted counted) {
  constexpr int kInkedBlock = 5;
  Raggedness found;
  ForEachCell(density.Bounds(), [&](int x, int y) {
    if (!counted(x, y)) return;
    const bool spurs = Cell(*maps[kSpurs], x, y), notches = Cell(*maps[kNotches], x, y);
    ++found.blocks;
    found.ragged += spurs || notches;
    if (Cell(density, x, y) < kInkedBlock) return;
    ++found.inked;
    found.only_spurs += spurs && !notches;
    found.notched += notches;
  });
  return found;
}

// Print has smooth outlines; in a dithered page nearly every inked block has spurs or notches.
bool LooksDithered(const Raggedness& found, const CImage& density) {
  constexpr int kFineBlocksPerInch = 32;
  const double all_inked = std::max(found.inked, 1);
  const double limit = density.GetResolution().cx >= kFineBlocksPerInch ? 0.8 : 0.9;
  return (found.only_spurs + found.notched) / all_inked > limit ||
         (0.1 * found.only_spurs + 0.15 * found.notched) / all_inked +
                 static_cast<double>(found.ragged) / std::max(found.blocks, 1) >
             0.6;
}

// The areas of a page that are ragged all over, as a screened picture is: of print, only some blocks of a line have
// a spur or a notch, and the white between its lines has none.
ImagePtr RaggedAreas(const FeatureMaps& maps) {
  constexpr int kOpeningSteps = 2;  // the areas are at least 5 x 5 blocks
  ImagePtr areas = MaskWhere(maps[kSpurs]->GetSize(), [&](int x, int y) {
    return Cell(*maps[kSpurs], x, y) != 0 || Cell(*maps[kNotches], x, y) != 0;
  });
  ImgErosion8N(areas.get(), kOpeningSteps);
  ImgDilatation8N(areas.get(), kOpeningSteps);
  return areas;
}

// The share of paper in the blocks of a mask.
double PaperShare(const CImage& density, const CImage& mask) {
  int64_t blocks = 0, ink = 0;
  ForEachCell(density.Bounds(), [&](int x, int y) {
    if (!IsBlackPixel(mask, x, y)) return;
    ++blocks;
    ink += Cell(density, x, y);
  });
  return blocks == 0 ? 1.0 : 1.0 - static_cast<double>(ink) / (blocks * kBlockPixels);
}

int64_t CountOver(const CImage& map) {
  int64_t count = 0;
  ForEachCell(map.Bounds(), [&](int x, int y) { count += Cell(map, x, y); });
  return count;
}

// A block whose ink shows texture and not one window of print.
bool IsBareTexture(const FeatureMaps& maps, int x, int y) {
  return Cell(*maps[kPrintWindows], x, y) == 0 &&
         Cell(*maps[kDenseWindows], x, y) + Cell(*maps[kLightWindows], x, y) > 0;
}

// The blocks that lie in dithered or dotted rules, one mask for each direction: rows or columns of blocks, at least
// half an inch long, whose ink shows texture and not one window of print. Print breaks such a run at every letter, and
// the white between words and lines holds no ink, so even the lone dots and hairlines of small print in a light face
// make no long runs.
struct RuleRuns {
  SIZE size{};
  std::vector<uint8_t> across;  // in a run along a row
  std::vector<uint8_t> down;    // in a run down a column

  bool In(const std::vector<uint8_t>& mask, int x, int y) const {
    return x >= 0 && y >= 0 && x < size.cx && y < size.cy && mask[static_cast<size_t>(y) * size.cx + x] != 0;
  }
};

RuleRuns FindRuleRuns(const FeatureMaps& maps, const CImage& density) {
  RuleRuns runs{density.GetSize(), {}, {}};
  const SIZE size = runs.size;
  const int least_run = std::max(density.GetResolution().cx / 2, 2);
  const auto bare = [&](int x, int y) { return IsBareTexture(maps, x, y); };
  const auto mark_runs = [&](std::vector<uint8_t>& in_rule, int lines, int length, auto at) {
    in_rule.assign(static_cast<size_t>(size.cx) * size.cy, 0);
    for (int line = 0; line < lines; ++line) {
      int run = 0;
      for (int step = 0; step <= length; ++step) {
        const POINT block = at(line, step);
        if (step < length && bare(block.x, block.y)) {
          ++run;
          continue;
        }
        for (int back = run >= least_run ? run : 0; back > 0; --back) {
          const POINT member = at(line, step - back);
          in_rule[static_cast<size_t>(member.y) * size.cx + member.x] = 1;
        }
        run = 0;
      }
    }
  };
  mark_runs(runs.across, size.cy, size.cx, [](int y, int x) { return POINT{x, y}; });
  mark_runs(runs.down, size.cx, size.cy, [](int x, int y) { return POINT{x, y}; });
  return runs;
}

int64_t RuleBlocks(const FeatureMaps& maps, const CImage& density) {
  const RuleRuns runs = FindRuleRuns(maps, density);
  int64_t count = 0;
  for (size_t i = 0; i < runs.across.size(); ++i) count += runs.across[i] || runs.down[i];
  return count;
}

// Whether a block lies in a rule as thin as a rule is drawn: in a run along it whose neighbouring runs stack up to no
// more than two blocks across. A rule of dots one or two pixels thick spans at most two rows or columns of blocks,
// where a line of letters printed in gray as a dither makes runs of bare blocks as tall as its letters.
bool InThinRule(const RuleRuns& runs, int x, int y) {
  constexpr int kThickestRuleBlocks = 2;
  const auto thin = [&](const std::vector<uint8_t>& mask, int dx, int dy) {
    if (!runs.In(mask, x, y)) return false;
    int before = 0, after = 0;
    while (before <= kThickestRuleBlocks && runs.In(mask, x - dx * (before + 1), y - dy * (before + 1))) ++before;
    while (after <= kThickestRuleBlocks && runs.In(mask, x + dx * (after + 1), y + dy * (after + 1))) ++after;
    return before + after + 1 <= kThickestRuleBlocks;
  };
  return thin(runs.across, 0, 1) || thin(runs.down, 1, 0);
}

int64_t InkedBlocks(const CImage& density) {
  int64_t count = 0;
  ForEachCell(density.Bounds(), [&](int x, int y) { count += Cell(density, x, y) != 0; });
  return count;
}

// The areas of a page that bare texture covers all over, as it does a screened picture: at least 5 x 5 blocks. The
// letters of a line are never that tall.
ImagePtr BareTextureAreas(const FeatureMaps& maps) {
  constexpr int kOpeningSteps = 2;
  ImagePtr areas = MaskWhere(maps[kPrintWindows]->GetSize(), [&](int x, int y) { return IsBareTexture(maps, x, y); });
  ImgErosion8N(areas.get(), kOpeningSteps);
  ImgDilatation8N(areas.get(), kOpeningSteps);
  return areas;
}

// Whether a page holds letters printed in gray as a dither: blocks whose ink shows texture and not one window of
// print make up a share of the inked blocks, counted beside the paper (within a block of an empty one) and away from
// the areas that are ragged or bare all over, since a screened picture or a tinted box fills its neighbourhood with
// ink where letters leave paper between their words and lines. At the low resolutions that reading enlarges, the blur
// that turns such letters back to strokes makes print bold, so only letters dense enough to be lost otherwise count:
// blocks a fifth black or more. Where small print fills that much of a block, its strokes show the windows of print;
// only its hairlines and dots are bare, and they leave most of their blocks white. At a higher resolution the blur
// keeps print as it is, and the lone dots of a lighter gray, which the pepper filters take for specks, count too:
// blocks a tenth black or more, in a larger share than dust fills. The dots of a dotted or dithered rule, a thin row or
// column of such blocks running half an inch or more, are no letters.
bool HasDitheredLetters(const FeatureMaps& maps, const CImage& density, SIZE resolution) {
  struct LetterTest {
    int least_ink;
    int inked_blocks_per_letter_block;
  };
  constexpr LetterTest kDenseLetters = {kBlockPixels / 5, 128}, kLightLetters = {kBlockPixels / 10, 20};
  const LetterTest test = IsLowEvenResolution(resolution) ? kDenseLetters : kLightLetters;
  const auto inked_and_bare = [&](int x, int y) {
    return Cell(density, x, y) >= test.least_ink && IsBareTexture(maps, x, y);
  };
  // The areas and rules below only take blocks away from those inked and bare: where these are too few already, as on
  // a page of print, the page holds no dithered letters and the areas are not made.
  int64_t candidates = 0;
  ForEachCell(density.Bounds(), [&](int x, int y) { candidates += inked_and_bare(x, y); });
  const int64_t inked = InkedBlocks(density);
  if (candidates == 0 || candidates * test.inked_blocks_per_letter_block < inked) return false;
  const ImagePtr ragged = RaggedAreas(maps);
  const ImagePtr bare = BareTextureAreas(maps);
  const ImagePtr paper = MaskWhere(density.GetSize(), [&](int x, int y) { return Cell(density, x, y) == 0; });
  ImgDilatation8(paper.get());
  const RuleRuns rules = FindRuleRuns(maps, density);
  int64_t count = 0;
  ForEachCell(density.Bounds(), [&](int x, int y) {
    count += inked_and_bare(x, y) && IsBlackPixel(*paper, x, y) && !IsBlackPixel(*ragged, x, y) &&
             !IsBlackPixel(*bare, x, y) && !InThinRule(rules, x, y);
  });
  // A page without ink holds no letters, dithered or not.
  return count > 0 && count * test.inked_blocks_per_letter_block >= inked;
}

// Strokes of one or two pixels show spurs and notches in nearly every inked block, as a dither does; but the windows
// of small print are those of print, where in a dithered or screened page hardly one in twenty is. The edges of the
// holes of a dark screen look like print too, but print leaves most of its area white. Print of an ordinary size
// beside dithered gray or dotted rules looks the same, as its windows outnumber those of the rules; there the rules
// make the page look dithered, and the blurring that turns their dots to a gray line keeps such print readable. So
// does print beside a caption or a paragraph printed in gray as an ordered dither: the blur turns its letters back to
// gray strokes, where the enlargement for reading leaves their dots to a cut that splits the dither's own tones.
//
// Only at the low resolutions that reading enlarges is such print kept from the blurring: blurred there by windows
// of three scan pixels and enlarged by half, its strokes come out twice as bold and its counters close, where the
// enlargement for reading smooths its strokes and keeps them open. At a higher resolution the page is read as it is
// scanned, and the blurring is what fills the hairlines and the worn strokes that such a scan breaks or pierces.
bool IsSmallPrint(const CImage& image, const FeatureMaps& maps, const CImage& density) {
  constexpr int kTextureWindowsPerPrintWindow = 4;
  constexpr double kPrintPaper = 0.5;
  if (!IsLowEvenResolution(image.GetResolution())) return false;
  const int64_t texture = CountOver(*maps[kDenseWindows]) + CountOver(*maps[kLightWindows]);
  constexpr int kInkedBlocksPerRuleBlock = 8;  // rules fill at least one in this many inked blocks
  return CountOver(*maps[kPrintWindows]) * kTextureWindowsPerPrintWindow >= texture &&
         PaperShare(density, *RaggedAreas(maps)) >= kPrintPaper &&
         RuleBlocks(maps, density) * kInkedBlocksPerRuleBlock < InkedBlocks(density) &&
         !HasDitheredLetters(maps, density, image.GetResolution());
}

// A page is dithered when nearly all its ink is ragged. A plate under a screen is ragged all over, and beside a page
// of print it can make up most of the inked blocks; but it is no dithered page while its print looks like print:
// blurring the page would leave a fine light screen as a grid of specks, while the despeckling by blocks clears the
// screen and keeps the print. Where there is hardly any print beside the screen, the page is taken as the screen.
//
// A darker screen blurs to gray, and where the page is read as it is scanned, blurring is what takes the dots of its
// middle tones, which the despeckling by blocks leaves to be read as letters. At the low resolutions that reading
// enlarges, the blur of three scan pixels leaves the rim of such a screen as blobs and frayed strokes and makes the
// print beside it bold, while the plate, kept whole, is set apart from the text as a picture: there only the print
// decides, however much of the page the plate covers. Letters printed in gray as a dither beside the print make the
// page a dithered one at any resolution, however smooth the print is: the blur alone turns their dots back to strokes,
// where the enlargement for reading cuts them cell by cell at levels that split the dither's own tones, and the pepper
// filters take the lone dots of a light gray for specks.
bool IsHalftonePage(const FeatureMaps& maps, const CImage& density, SIZE resolution) {
  constexpr int kPrintShare = 10;  // of the inked blocks, at least one in this many is print
  if (HasDitheredLetters(maps, density, resolution)) return true;
  const Raggedness all = RaggednessOf(maps, density, [](int, int) { return true; });
  if (!LooksDithered(all, density)) return false;
  const ImagePtr screened = RaggedAreas(maps);
  if (!IsLowEvenResolution(resolution) && PaperShare(density, *screened) < kLightTexturePaper) return true;
  const Raggedness print = RaggednessOf(maps, density, [&](int x, int y) { return !IsBlackPixel(*screened, x, y); });
  return print.inked * kPrintShare < all.inked || LooksDithered(print, density);
}

RECERR Smooth(CImage& counts) {
  for (int y = 0; y < counts.Height(); ++y) {
    for (uint8_t& count : std::span(counts.Row(y), counts.Width())) count = count * kFullScale / kBlockPixels;
  }
  std::array<int, kSmoothingSide> box;
  box.fill(1);
  return SeparableFilter(&counts, nullptr, {box}, {box});
}

// From the smoothed counts around a block, and its own black pixels.
BlockClass ClassOfBlock(const FeatureMaps& maps, const CImage& mean_density, int ink, int x, int y) {
  constexpr int kLightScreenInk = 12;
  const auto mean = [&](Feature feature) -> int { return Cell(*maps[feature], x, y); };
  const int print = mean(kPrintWindows), dense = mean(kDenseWindows), light = mean(kLightWindows);
  if (print > std::max(dense, light)) return kPlain;
  if (dense == light || std::max(dense, light) == print) return kNothing;
  if (light > dense && img_despeckle_fix41 == 1 && ink < kLightScreenInk) return kNothing;

  const double paper = kFullScale - Cell(mean_density, x, y);
  const double isolated = paper > 0 ? mean(kIsolated) / paper : 1.0;
  if (dense > light && isolated >= 0.0007) {
    const int mixed = kFullScale - mean(kWhiteWindows) - mean(kBlackWindows);
    return dense >= 0.45 * mixed ? kDenseTexture : kPlain;
  }
  return paper / kFullScale >= kLightTexturePaper && isolated <= kMostIsolatedOfLightScreen ? kLightTexture : kPlain;
}

void FollowMajority(CImage& classes, bool only_lone_blocks) {
  const ImagePtr before = PrivateCopy(classes);
  std::vector<uint32_t> columns(classes.Width());  // a byte of votes for each class
  for (int y = 1; y + 1 < classes.Height(); ++y) {
    const uint8_t *above = before->Row(y - 1), *own = before->Row(y), *below = before->Row(y + 1);
    const auto vote = [](uint8_t value) { return 1u << 8 * value; };
    for (size_t x = 0; x < columns.size(); ++x) columns[x] = vote(above[x]) + vote(own[x]) + vote(below[x]);
    for (size_t x = 1; x + 1 < columns.size(); ++x) {
      const auto votes = [all = columns[x - 1] + columns[x] + columns[x + 1]](int value) {
        return all >> 8 * value & 0xFF;
      };
      if (votes(own[x]) > (only_lone_blocks ? 1 : 4)) continue;
      int winner = kNothing;
      for (const int value : {kPlain, kDenseTexture, kLightTexture})
        winner = votes(value) > votes(winner) ? value : winner;
      if (votes(winner) > votes(own[x])) Cell(classes, x, y) = winner;
    }
  }
}

// A light screen needs a well inked texture block close by.
void ConfirmByNeighbours(CImage& classes, const CImage& density) {
  const int least_ink = img_despeckle_fix41 == 2 ? 11 : 9;
  const ImagePtr confirmed = MaskWhere(classes.GetSize(), [&](int x, int y) {
    return Cell(classes, x, y) >= kDenseTexture && Cell(density, x, y) >= least_ink;
  });
  ImgDilatation8(confirmed.get());
  ForEachCell(classes.Bounds(), [&](int x, int y) {
    if (Cell(classes, x, y) == kLightTexture && !IsBlackPixel(*confirmed, x, y)) Cell(classes, x, y) = kPlain;
  });
}

// For each block, how many gaps of one or two pixels a closing fills around it.
ImagePtr ClosingGapMap(const CImage& image) {
  constexpr int kGapWeight = 64;
  const ImagePtr gaps = PrivateCopy(image);
  ImgDilatation8(gaps.get());
  ImgErosion8(gaps.get());
  XorImgs(gaps.get(), &image);
  ImagePtr map = NewClearedImage(BlocksOf(image.GetSize()), 8);
  const int side = img_despeckle_checkhtprintsegm;
  Segment4(gaps.get(), nullptr, side, 5 * side, [&](const ObjData& gap) {
    if (gap.area > 2) return true;
    const POINT block = BlockOfCentre(gap.box);
    uint8_t& cell = Cell(*map, block.x, block.y);
    cell = std::min(cell + (gap.area == 1 ? 2 : 1) * kGapWeight, 255);
    return true;
  });
  SeparableFilter(map.get(), nullptr, {kSoftBlurWeights}, {kSoftBlurWeights});
  return map;
}

void ApplyPrintCheck(const CImage& image, CImage& classes) {
  ImagePtr gaps;
  ForEachCell(classes.Bounds(), [&](int x, int y) {
    if (Cell(classes, x, y) != kLightTexture) return;
    if (!gaps) gaps = ClosingGapMap(image);
    if (Cell(*gaps, x, y) < img_despeckle_checkhtprint) Cell(classes, x, y) = kLightTextureWithoutGaps;
  });
}

int CountTextureBlocks(const CImage& classes) {
  int count = 0;
  ForEachCell(classes.Bounds(), [&](int x, int y) { count += Cell(classes, x, y) >= kDenseTexture; });
  return count;
}

ImagePtr MakeHalftoneMap(const CImage& classes) {
  if (CountTextureBlocks(classes) < kFewestTextureBlocks) return nullptr;
  ImagePtr screens = NewClearedImage(classes.GetSize(), 8, classes.GetResolution());
  ForEachCell(classes.Bounds(), [&](int x, int y) {
    if (Cell(classes, x, y) == kDenseTexture) Cell(*screens, x, y) = kDenseScreen;
    if (Cell(classes, x, y) == kLightTexture) Cell(*screens, x, y) = kScreen;
    if (Cell(classes, x, y) == kLightTextureWithoutGaps) Cell(*screens, x, y) = kScreenNearPrint;
  });
  return screens;
}

// A block amid the lone dots of a light screen: light texture on white paper, as a light screen's, with too many
// isolated pixels for one, and so thick with them that a quarter of the windows around it show them. Dust, however
// heavy it looks, leaves most of the windows of its neighbourhood white.
bool IsLoneDotBlock(const FeatureMaps& maps, const CImage& mean_density, int x, int y) {
  constexpr int kLeastLightWindows = kFullScale / 4;
  const auto mean = [&](Feature feature) -> int { return Cell(*maps[feature], x, y); };
  const int light = mean(kLightWindows);
  if (light < kLeastLightWindows || light <= mean(kDenseWindows) || light <= mean(kPrintWindows)) return false;
  const double paper = kFullScale - Cell(mean_density, x, y);
  return paper / kFullScale >= kLightTexturePaper && mean(kIsolated) > kMostIsolatedOfLightScreen * paper;
}

// Whether the blocks amid lone dots make up an area as large as the neighbourhood by which a block is judged a screen,
// as a tinted box or sidebar does; a patch of dust or a word's worth of fine print does not.
bool HasLoneDotScreen(const FeatureMaps& maps, const CImage& mean_density) {
  constexpr int kLeastBlocks = kScreenJudgingSide * kScreenJudgingSide;
  const ImagePtr mask =
      MaskWhere(mean_density.GetSize(), [&](int x, int y) { return IsLoneDotBlock(maps, mean_density, x, y); });
  bool found = false;
  ImageSegmentation(mask.get(), nullptr, [&](const ImageObject& group) {
    found = CountBlack(*mask, group.box) >= kLeastBlocks;
    return !found;
  });
  return found;
}

// The class of each block, from the features counted around it; none for a page dithered all over. The counts go
// as soon as they have told what they tell, since pages are analysed while others are read.
RECERR ClassifyBlocks(const CImage& image, const CImage& density, HalftoneFindings& findings, ImagePtr& classes) {
  FeatureMaps maps = CountFeatures(image);
  findings.whole_page = IsHalftonePage(maps, density, image.GetResolution());
  if (findings.whole_page) {
    findings.small_print = IsSmallPrint(image, maps, density);
    return REC_OK;
  }
  maps[kSpurs].reset();
  maps[kNotches].reset();
  const ImagePtr mean_density = PrivateCopy(density);
  RETURN_IF_FAILED(Smooth(*mean_density));
  for (int feature = 0; feature <= kIsolated; ++feature) RETURN_IF_FAILED(Smooth(*maps[feature]));
  findings.lone_dot_screen = HasLoneDotScreen(maps, *mean_density);
  classes = NewClearedImage(density.GetSize(), 8, density.GetResolution());
  ForEachCell(classes->Bounds(), [&](int x, int y) {
    Cell(*classes, x, y) = ClassOfBlock(maps, *mean_density, Cell(density, x, y), x, y);
  });
  return REC_OK;
}

}  // namespace

RECERR AnalyseHalftone(const CImage& image, HalftoneFindings* findings) {
  *findings = {};
  if (!HoldsWindow(image, kSmallestHalftoneSide)) return REC_OK;
  const auto area = LockArea(&image, nullptr, {1});
  if (!area) return GetImgErrorCode();
  const ImagePtr density = BlockDensities(image);
  ImagePtr classes;
  RETURN_IF_FAILED(ClassifyBlocks(image, *density, *findings, classes));
  if (!classes || CountTextureBlocks(*classes) == 0) return REC_OK;

  for (int pass = 0; pass < 3; ++pass) FollowMajority(*classes, false);
  ForEachCell(classes->Bounds(), [&](int x, int y) {
    if (Cell(*density, x, y) == 0 || Cell(*density, x, y) == kBlockPixels) Cell(*classes, x, y) = kNothing;
  });
  FollowMajority(*classes, true);
  ConfirmByNeighbours(*classes, *density);
  if (IsLowEvenResolution(image.GetResolution())) ApplyPrintCheck(image, *classes);
  findings->screens = MakeHalftoneMap(*classes);
  return REC_OK;
}

HalftoneFindings CheckHalftonePage(const CImage& image) {
  HalftoneFindings findings;
  AnalyseHalftone(image, &findings);
  return findings;
}

}  // namespace velmora
