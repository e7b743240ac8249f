#include "layout/decomp/refine/refine.h"

#include <algorithm>
#include <cstdlib>
#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/bit_rects.h"
#include "imaging/lines/rule_erasure.h"
#include "layout/decomp/refine/text_lines.h"
#include "layout/decomp/refine/white_print_bars.h"
#include "layout/segment/segmentation.h"
#include "page/page.h"
#include "support/error.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

using Segments = std::vector<DECOMPSEGM>;

constexpr int kEndSlack = 2;       // pixels by which the end of a rule may miss the rule it meets
constexpr int kRuleWordParts = 2;  // of an inch: the shortest rule whose own dots are taken for a word

void AppendWords(DECOMPSTATE& state, int block, const Segments& segments) {
  for (const DECOMPSEGM& segment : segments) {
    if (segment.rect.left < segment.rect.right)
      state.words.push_back({.rect = segment.rect, .aux = segment.body_height, .block = block});
  }
}

void ClipByPicture(Segments& segments, const RECT& picture) {
  for (DECOMPSEGM& segment : segments) {
    RECT& box = segment.rect;
    if (!IsOverlapRects(picture, box) || box.top <= picture.top || box.bottom >= picture.bottom) continue;
    if (box.left > picture.left) box.left = picture.right;
    if (box.right < picture.right) box.right = picture.left;
  }
}

// Whether the end of an upright rule at `y` meets a level rule, as the sides of a frame and the rules of a table do.
bool MeetsLevelRule(const DECOMPSTATE& state, const DECOMPRULE& upright, int y) {
  return std::ranges::any_of(state.hLines, [&](const DECOMPRULE& level) {
    const int reach = (upright.width + level.width) / 2 + kEndSlack;
    return upright.x >= level.left - reach && upright.x <= level.right + reach && std::abs(y - level.y) <= reach;
  });
}

// Where the letters end that an upright rule may be the stem of: the stems of an underlined word run on into the
// underline that they stand on.
int FootOfStem(const DECOMPSTATE& state, const DECOMPRULE& upright) {
  int foot = upright.bottom;
  for (const DECOMPRULE& level : state.hLines) {
    const int reach = (upright.width + level.width) / 2 + kEndSlack;
    if (upright.x >= level.left - reach && upright.x <= level.right + reach &&
        std::abs(upright.bottom - level.bottom) <= reach) {
      foot = std::min(foot, level.top);
    }
  }
  return foot;
}

// Strokes of large letters pass for rules. Within the lines of a block that others follow, any rule that lies in a word
// is one. The stems of a heading, which stands alone or last in its block, and the thin stems that fall between the
// words of a line, are found as upright rules too: an upright rule within the band of a text line is a stem when one of
// its ends is free, while the sides of a frame around one line of text and the rules of a table meet other rules at
// both ends.
void DecompDropRulesInText(DECOMPSTATE& state) {
  const int near_x = state.inchX / 50, near_y = state.inchY / 50, far_x = state.inchX / 10, far_y = state.inchY / 10;
  const auto upright_in = [&](const RECT& box, const DECOMPRULE& rule, int foot) {
    return rule.x >= box.left - near_x && rule.x <= box.right + near_x && rule.top >= box.top - far_y &&
           foot <= box.bottom + near_y;
  };
  struct Upright {
    int foot;
    bool framed;
    bool in_text = false;
  };
  std::vector<Upright> uprights;
  for (const DECOMPRULE& rule : state.vLines) {
    const bool framed = MeetsLevelRule(state, rule, rule.top) && MeetsLevelRule(state, rule, rule.bottom);
    uprights.push_back({.foot = FootOfStem(state, rule), .framed = framed});
  }
  const auto mark_rules_in = [&](const RECT& box) {
    for (size_t i = 0; i < uprights.size(); ++i) {
      uprights[i].in_text = uprights[i].in_text || upright_in(box, state.vLines[i], state.vLines[i].bottom);
    }
  };
  // Thin stems, as of "ill" ending a word, may fall outside the words of their line: a stem in the line's band and
  // within a letter's gap of it, or of a stem already taken, is one of its letters. Large print sets its letters
  // further apart.
  const auto mark_stems_along = [&](RECT reach) {
    for (bool grown = true; grown;) {
      grown = false;
      for (size_t i = 0; i < uprights.size(); ++i) {
        const DECOMPRULE& rule = state.vLines[i];
        Upright& upright = uprights[i];
        const int gap = std::max(far_x, rule.length / 2);
        if (upright.framed || !upright_in(Inflate(reach, gap, 0), rule, upright.foot)) continue;
        upright.in_text = true;
        if (rule.x >= reach.left && rule.x <= reach.right) continue;
        reach.left = std::min(reach.left, rule.x);
        reach.right = std::max(reach.right, rule.x);
        grown = true;
      }
    }
  };
  for (const DECOMPBLOCK& block : state.UsedBlocks()) {
    for (int line = 0; line < block.lineCount; ++line) {
      const DECOMPTEXTLINE& text_line = LinesOf(state, block)[line];
      mark_stems_along(text_line.rect);
      if (line + 1 == block.lineCount) continue;
      for (const DECOMPWORD& word : WordsOf(state, text_line)) {
        const RECT& box = word.rect;
        mark_rules_in(box);
        std::erase_if(state.hLines, [&](const DECOMPRULE& rule) {
          const bool spans = rule.left < box.left + near_x && rule.right > box.right - near_x;
          const bool underlines = spans && rule.y > box.bottom - near_y;
          // The dots of a dithered rule, with those of the rules across it, make a word of their own that the rule
          // spans from end to end, alone in its line. The serifed tops of the small letters of a long word can join
          // into a rule that spans it too, at low resolution, but that word stands among the others of its line.
          const bool is_the_word = spans && rule.length >= state.inchX / kRuleWordParts && text_line.wordCount == 1;
          return rule.y >= box.top - near_y && rule.y <= box.bottom + near_y && rule.x >= box.left - far_x &&
                 rule.right <= box.right + far_x && !underlines && !is_the_word;
        });
      }
    }
  }
  for (size_t i = uprights.size(); i-- > 0;) {
    if (uprights[i].in_text) state.vLines.erase(state.vLines.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Text blocks in which nothing was found leave the table.
void DecompWordsFromSegments(DECOMPSTATE& state, std::vector<Segments> lists) {
  int kept = 0;
  for (int i = 0; i < state.blockCount; ++i) {
    if (DecompIsTextBlock(state, i) && lists[i].empty()) continue;
    std::swap(state.blocks[kept], state.blocks[i]);
    std::swap(lists[kept++], lists[i]);
  }
  state.blockCount = kept;
  state.words.clear();
  for (int i = 0; i < kept; ++i) {
    for (const DECOMPBLOCK& other : state.UsedBlocks()) {
      const bool is_picture = other.type == BlockKind::kPhoto || other.done;
      if (is_picture && &other != &state.blocks[i] && !state.blocks[i].IsDead() &&
          IsOverlapRects(other.rect, state.blocks[i].rect)) {
        ClipByPicture(lists[i], other.rect);
      }
    }
    AppendWords(state, i, lists[i]);
  }
  DecompBuildLines(state);
  DecompDropRulesInText(state);
}

bool IsInk(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

// Whether the longest run of ink of a row spans nearly all of the row's ink, from its first pixel to its last. A
// speck beside the run stays outside that span only where white parts it from the run.
bool IsOneRun(const uint8_t* row, int left, int right) {
  constexpr int kRunParts = 5;  // the longest run covers four fifths of the span or more
  int first = -1, last = -1, longest = 0;
  for (int x = left, run = 0; x < right; ++x) {
    if (!IsInk(row, x)) {
      run = 0;
      continue;
    }
    if (first < 0) first = x;
    last = x;
    longest = std::max(longest, ++run);
  }
  return first >= 0 && kRunParts * longest >= (kRunParts - 1) * (last - first + 1);
}

// A patch of a drawing, an oval or a triangle of solid ink, that the line search took for one word of large print.
// Letters leave white between their strokes and between each other, so that most rows of a word cross several runs
// of ink; even white letters set in a black band leave it full of holes. A patch is inked over most of its box, and
// nearly every row of it is one run.
bool IsSolidShape(const CImage& image, const RECT& rect) {
  constexpr int kLeastSizeParts = 4;    // a quarter of an inch each way
  constexpr int kInkedParts = 2;        // more than half of the box inked
  constexpr int kBrokenRowsParts = 10;  // at most a tenth of the rows more than one run
  const SIZE inch = image.GetResolution();
  const RECT box = Intersection(rect, image.Bounds());
  const int width = Width(box), height = Height(box);
  if (kLeastSizeParts * width < inch.cx || kLeastSizeParts * height < inch.cy) return false;
  const int64_t ink = CountBitsInRect(image.Row(0), image.Stride(), box.left, box.top, width, height);
  if (kInkedParts * ink <= int64_t{width} * height) return false;
  int broken_rows = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    broken_rows += !IsOneRun(image.Row(y), box.left, box.right);
    if (kBrokenRowsParts * broken_rows > height) return false;
  }
  return true;
}

bool AreSolidShapes(const CImage& image, const Segments& segments) {
  return !segments.empty() &&
         std::ranges::all_of(segments, [&](const DECOMPSEGM& segment) { return IsSolidShape(image, segment.rect); });
}

// Where a rule, as it was found from end to end, runs at column `x`: a page scanned askew tilts its rules, and a rule
// erased level with its middle would miss its ends and clear the feet of the letters that stand there instead.
int HeightOnRule(const DECOMPRULE& rule, int x) {
  const int64_t run = rule.right - rule.left, rise = rule.bottom - rule.top;
  if (run == 0) return rule.y;
  return static_cast<int>(rule.top + rise * (x - rule.left) / run);
}

// A copy of the work image without the rules that rows of print stand on, or none when there are none. Joined to the
// rule, the letters of such a row are one long object that no line of words takes in; a letter's stroke that runs
// across the rule keeps its foot.
ImagePtr WithoutRulesUnderPrint(const DECOMPSTATE& state) {
  if (state.rulesUnderPrint.empty()) return nullptr;
  ImagePtr copy = state.workImage->Copy();
  if (!copy) return nullptr;
  std::vector<RLINE> rules;
  for (const DECOMPRULE& rule : state.rulesUnderPrint) {
    const int from = rule.x, to = rule.x + rule.length;
    rules.push_back({.x1 = from,
                     .y1 = HeightOnRule(rule, from),
                     .x2 = to,
                     .y2 = HeightOnRule(rule, to),
                     .width = rule.width,
                     .flags = static_cast<uint16_t>(RL_HORIZONTAL)});
  }
  const ImageWriteLock writing(*copy);
  if (!writing) return nullptr;
  EraseRules(*copy, rules);
  copy->SetParentPage(state.workImage->GetParentPage());
  return copy;
}

RECERR Segment(const CImage& image, const DECOMPSTATE& state, const RECT& rect, bool measure_clutter,
               Segmentation& found) {
  const RECT area = Intersection(rect, image.Bounds());
  if (IsEmpty(area)) return REC_OK;
  return DecompSegment(image, &area, {.exclude_border_objects = state.doGrids, .measure_clutter = measure_clutter},
                       found);
}

// The blocks of white print that are true bars of it, to be searched for words turned black on white. In the bar as
// it stands the search finds only the counters of the letters, black islands in white strokes, or nothing at all, and
// a block without words leaves the page with its text. A dark band that only passes for such a bar stays as it is:
// turned, the band of a plate or the holes of a screen become specks that the search takes for words.
std::vector<bool> BarsOfWhitePrint(const DECOMPSTATE& state, const CImage& image) {
  std::vector<bool> bars;
  for (const DECOMPBLOCK& block : state.UsedBlocks())
    bars.push_back(block.whitePrint && !block.IsDead() && IsBarOfWhitePrint(image, block.rect));
  return bars;
}

// A copy of the work image in which those bars are turned, or none when the page has none.
ImagePtr WithWhitePrintTurned(const DECOMPSTATE& state, const CImage& image, const std::vector<bool>& bars) {
  if (std::ranges::none_of(bars, std::identity{})) return nullptr;
  ImagePtr copy = image.Copy();
  if (!copy) return nullptr;
  size_t index = 0;
  for (const DECOMPBLOCK& block : state.UsedBlocks()) {
    const RECT band = Intersection(block.rect, copy->Bounds());
    if (bars[index++] && !copy->InvertRect(&band)) return nullptr;
  }
  copy->SetParentPage(image.GetParentPage());
  return copy;
}

}  // namespace

void DecompInitWordArrays(DECOMPSTATE& state, CImage& image, DECOMPRESULT* record) {
  state.workImage = &image;
  state.inchX = std::max(image.GetResolution().cx, 1);
  state.inchY = std::max(image.GetResolution().cy, 1);
  state.resultRecord = record;
  if (record) *record = {};
  state.words.clear();
  state.textLines.clear();
}

void DecompFreeWordArrays(DECOMPSTATE& state) {
  if (DECOMPRESULT* record = std::exchange(state.resultRecord, nullptr)) {
    record->words = std::move(state.words);
    record->textLines = std::move(state.textLines);
  }
  state.words.clear();
  state.textLines.clear();
}

RECERR DecompSegmentBlocks(DECOMPSTATE& state, bool table_mode) {
  constexpr int kClutterOfDrawing = 6, kClutterOfPhoto = 11;
  const ImagePtr cleared = WithoutRulesUnderPrint(state);
  CImage* const work = state.workImage;
  const ScopeExit restore([&] { state.workImage = work; });
  if (cleared) state.workImage = cleared.get();
  const std::vector<bool> bars = BarsOfWhitePrint(state, *state.workImage);
  const ImagePtr turned = WithWhitePrintTurned(state, *state.workImage, bars);
  std::vector<Segments> lists;
  size_t index = 0;
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    const bool turn = turned && bars[index++];
    block.lineCount = block.markFlags = 0;
    Segments& list = lists.emplace_back();
    if (state.doGrids && !DecompIsTextBlock(block)) continue;
    Segmentation found;
    const CImage& image = turn ? *turned : *state.workImage;
    RETURN_IF_FAILED(Segment(image, state, block.rect, !table_mode, found));
    list = std::move(found.segments);
    if (list.empty() && state.page && state.page->isTextualPdf()) block.type = BlockKind::kGraphic;
    if (found.clutter >= kClutterOfDrawing) {
      block.type = found.clutter >= kClutterOfPhoto ? BlockKind::kPhoto : BlockKind::kGraphic;
    } else if (DecompIsTextBlock(block) && AreSolidShapes(*state.workImage, list)) {
      block.type = BlockKind::kGraphic;
    } else if (found.fixed_pitch) {
      block.markFlags |= kTextFixedPitch;
    }
  }
  state.workImage = work;
  DecompWordsFromSegments(state, std::move(lists));
  return REC_OK;
}

RECERR DecompSegmentBlocksFromRects(DECOMPSTATE& state, std::span<const RECT> words) {
  std::vector<Segments> lists;
  for (DECOMPBLOCK& block : state.UsedBlocks()) {
    block.lineCount = block.markFlags = 0;
    Segments& list = lists.emplace_back();
    for (const RECT& word : words) {
      const RECT shared = Intersection(word, block.rect);
      if (DecompIsTextBlock(block) && Width(shared) > state.inchX / 30 && Height(shared) > state.inchY / 30) {
        list.push_back({.rect = word, .body_height = Height(word)});
      }
    }
  }
  DecompWordsFromSegments(state, std::move(lists));
  return REC_OK;
}

void DecompDeleteBlock(DECOMPSTATE& state, int block) {
  const int lines =
      static_cast<int>(std::erase_if(state.textLines, [&](const DECOMPTEXTLINE& line) { return line.block == block; }));
  const int words =
      static_cast<int>(std::erase_if(state.words, [&](const DECOMPWORD& word) { return word.block == block; }));
  for (DECOMPWORD& word : state.words) word.block -= word.block > block;
  for (DECOMPTEXTLINE& line : state.textLines) {
    if (line.block <= block) continue;
    --line.block;
    line.firstWord -= words;
  }
  for (int i = block; i + 1 < state.blockCount; ++i) {
    state.blocks[i] = state.blocks[i + 1];
    state.blocks[i].firstLine -= lines;
  }
  state.blocks[--state.blockCount].table.reset();
}

RECERR DecompAddBlockAndSegment(DECOMPSTATE& state, DECOMPBLOCK block) {
  if (!state.HasRoom()) return SetError(MEM_NOMEMORY_ERR);
  Segmentation found;
  RETURN_IF_FAILED(Segment(*state.workImage, state, block.rect, false, found));
  for (const DECOMPBLOCK& other : state.UsedBlocks()) {
    std::erase_if(found.segments, [&](const DECOMPSEGM& segment) {
      return other.type == BlockKind::kPhoto && IsOverlapRects(other.rect, segment.rect);
    });
  }
  DecompDemoteTable(block, block.type == BlockKind::kTable ? BlockKind::kPlain : block.type);
  block.markFlags = found.fixed_pitch * kTextFixedPitch;

  const int index = state.blockCount++;
  const size_t first_word = state.words.size();
  state.blocks[index] = std::move(block);
  AppendWords(state, index, found.segments);
  AppendLines(state, index, std::span(state.words).subspan(first_word), true);
  AnalyseLines(state, state.blocks[index]);
  return REC_OK;
}

void DecompBlockLeftFromLines(DECOMPSTATE& state, int index) {
  DECOMPBLOCK& block = state.blocks[index];
  if (block.lineCount > 0)
    block.rect.left = std::ranges::min(LinesOf(state, block), {}, [](const DECOMPTEXTLINE& line) {
                        return line.rect.left;
                      }).rect.left;
}

void DecompBlockRightFromLines(DECOMPSTATE& state, int index) {
  DECOMPBLOCK& block = state.blocks[index];
  if (block.lineCount > 0)
    block.rect.right = std::ranges::max(LinesOf(state, block), {}, [](const DECOMPTEXTLINE& line) {
                         return line.rect.right;
                       }).rect.right;
}

void DecompMergeBlocks(DECOMPSTATE& state, int a, int b) {
  const auto [kept, gone] = std::minmax(a, b);
  // An empty rectangle adds nothing: a block that took zeros from it would be packed out later with its lines.
  state.blocks[kept].rect = Union(state.blocks[kept].rect, state.blocks[gone].rect);
  for (DECOMPWORD& word : state.words) {
    if (word.block == gone) word.block = kept;
  }
  DecompDeleteBlock(state, gone);
  DecompBuildLines(state);
}

int NeighbourInColumn(const DECOMPSTATE& state, int block, bool below, bool (*wanted)(const DECOMPBLOCK&)) {
  const RECT& rect = state.blocks[block].rect;
  int nearest = -1, least = INT32_MAX;
  for (int i = 0; i < state.blockCount; ++i) {
    const RECT& other = state.blocks[i].rect;
    const int gap = below ? other.top - rect.bottom : rect.top - other.bottom;
    if (i == block || other.right < rect.left || other.left > rect.right || gap < 0 || gap >= least) continue;
    if (wanted && !wanted(state.blocks[i])) continue;
    nearest = i;
    least = gap;
  }
  return nearest;
}

bool HitsThirdBlock(const DECOMPSTATE& state, const RECT& rect, int a, int b) {
  for (int i = 0; i < state.blockCount; ++i) {
    if (i != a && i != b && IsOverlapRects(rect, state.blocks[i].rect)) return true;
  }
  return false;
}

}  // namespace velmora
