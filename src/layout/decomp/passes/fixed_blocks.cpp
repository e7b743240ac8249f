// Sets the graphics, frames and rules apart from the text, and tidies them.
#include "layout/decomp/passes/steps.h"

#include <vector>
#include "image/components/segmentation.h"
#include "image/image.h"
#include "imaging/binarize/gray_conversion.h"
#include "imaging/binarize/histograms.h"
#include "page/page.h"
#include "support/error.h"

namespace velmora {
namespace {

// The shadow of the scanner's lid along the top or bottom of the page.
bool IsEdgeStrip(const DECOMPSTATE& state, const RECT& rect) {
  const int margin = state.unitDiv30;
  return rect.left < margin && rect.right > state.pageWidth - margin && Height(rect) < state.unit &&
         (rect.top < margin || rect.bottom > state.pageHeight - margin);
}

// Only a graphic that overlaps nothing can be a photograph.
void JoinGraphics(DECOMPSTATE& state, int index, int other) {
  DECOMPBLOCK& graphic = state.blocks[index];
  DecompAbsorbBlock(state, index, other);
  graphic.level = kLevelDead;
  if (DecompRectHitsLiveBlock(state, graphic.rect)) {
    graphic.type = BlockKind::kGraphic;
  } else if (state.blocks[other].type == BlockKind::kPhoto) {
    graphic.type = BlockKind::kPhoto;
  }
  graphic.level = kLevelLive;
}

// Takes in the small blocks around a graphic, up to and including the first other graphic. True when it met one.
bool AbsorbAroundGraphic(DECOMPSTATE& state, int index) {
  for (auto [j, other] : LiveBlocks(state)) {
    const RECT reach = Inflate(state.blocks[index].rect, state.unitDiv30, state.unitDiv30);
    if (j == index || !DecompRectsOverlap(reach, other.rect)) continue;
    const bool large = Width(other) >= state.unit && Height(other) >= state.unitDiv5;
    if (!large && Contains(reach, other.rect)) {
      DecompAbsorbBlock(state, index, j);
    } else if (other.IsGraphic()) {
      JoinGraphics(state, index, j);
      return true;
    }
  }
  return false;
}

void DecompAbsorbIntoGraphics(DECOMPSTATE& state) {
  for (auto [i, graphic] : LiveFixed(state)) {
    if (!graphic.IsGraphic()) continue;
    if (IsEdgeStrip(state, graphic.rect)) {
      DecompDropBlock(state, i);
      continue;
    }
    while (AbsorbAroundGraphic(state, i)) continue;
  }
}

void FillFrame(DECOMPSTATE& state, int graphic, const DECOMPBLOCK& frame) {
  DecompGrowRect(state.blocks[graphic].rect, frame.rect2);
  DecompMakeGraphic(state, graphic);
}

// The graphics must cover half of a small frame, and up to nine tenths of a large one.
void FillFrameOfGraphics(DECOMPSTATE& state, const DECOMPBLOCK& frame) {
  constexpr int64_t kSmallFrame = 10, kLargeFrame = 50;  // square units
  constexpr int kBasePercent = 40;
  int first = -1;
  int64_t covered = 0;
  for (auto [i, graphic] : LiveFixed(state)) {
    if (!graphic.IsGraphic() || !Contains(frame.rect2, graphic.rect)) continue;
    if (first < 0) first = i;
    covered += DecompBlockArea(graphic);
  }
  const int64_t area = Area(frame.rect2);
  const int64_t percent = kBasePercent + std::clamp(area / state.unitSq, kSmallFrame, kLargeFrame);
  if (covered > percent * (area / 100)) FillFrame(state, first, frame);
}

void DecompFramedGraphics(DECOMPSTATE& state) {
  for (auto [i, graphic] : LiveFixed(state)) {
    if (!graphic.IsGraphic()) continue;
    for (auto [k, frame] : LiveFixed(state)) {
      const RECT reach = Inflate(graphic.rect, state.unitDiv2 - 1, state.unitDiv4 - 1);
      if (IsFrame(frame) && Contains(reach, frame.rect2)) FillFrame(state, i, frame);
    }
  }
  for (auto [k, frame] : LiveFixed(state)) {
    if (IsFrame(frame)) FillFrameOfGraphics(state, frame);
  }
}

// Whether another horizontal rule ends where this one does, so that the end is meant to be there.
bool EndIsAligned(const DECOMPSTATE& state, int rule, decltype(&RECT::left) end) {
  for (auto [j, other] : LiveFixed(state)) {
    if (j != rule && IsHorizontalRule(other) && Near(other.rect.*end, state.blocks[rule].rect.*end, state.unitDiv8)) {
      return true;
    }
  }
  return false;
}

// Lengthens a rule by one thin block, of whatever kind, that continues it.
bool JoinNextSegment(DECOMPSTATE& state, int index) {
  DECOMPBLOCK& rule = state.blocks[index];
  const bool vertical = rule.subKind != kSubHorizontal;
  const bool start_open = vertical || !EndIsAligned(state, index, &RECT::left);
  const bool end_open = vertical || !EndIsAligned(state, index, &RECT::right);
  RECT line = TransposedIf(vertical, rule.rect);
  for (auto [j, other] : LiveBlocks(state)) {
    const RECT piece = TransposedIf(vertical, other.rect);
    if (j == index || Height(piece) >= state.unitDiv20 || !Near(piece.top, line.top, state.unitDiv20)) continue;
    if (end_open && Between(0, piece.left - line.right, state.unitDiv8 - 1)) {
      line.right = piece.right;
    } else if (start_open && Between(0, line.left - piece.right, state.unitDiv8 - 1)) {
      line.left = piece.left;
    } else {
      continue;
    }
    rule.rect = TransposedIf(vertical, line);
    DecompDropBlock(state, j);
    return true;
  }
  return false;
}

enum class Component { kSpeck, kLetter, kStroke };

// A speck counts for neither: the dots of a tint or of a screen, the points of the text. A letter of a line set in a
// frame is neither long and thin like a stroke of hatching nor taller than a large letter, and has ink over a fifth of
// its box at least, where a ring or an arc drawn in a thin line has less.
Component KindOfComponent(const DECOMPSTATE& state, const CImage& image, const RECT& box) {
  constexpr int kMaxAspect = 5, kLeastInkParts = 5;
  const int width = Width(box), height = Height(box);
  if (width < state.unitDiv50 && height < state.unitDiv50) return Component::kSpeck;
  if (height > kMaxAspect * width || width > kMaxAspect * height || height > state.unitDiv4) return Component::kStroke;
  std::vector<uint16_t> counts(width);
  if (Failed(ImageRowHist(&image, &box, counts.data()))) return Component::kLetter;
  int64_t ink = 0;
  for (const uint16_t count : counts) ink += count;
  return kLeastInkParts * ink >= int64_t{width} * height ? Component::kLetter : Component::kStroke;
}

// A block of the figure: more of its components are strokes than letters.
bool IsFigurePiece(const DECOMPSTATE& state, const CImage& image, const RECT& area) {
  int letters = 0, strokes = 0;
  ImageSegmentation(&image, &area, [&](const ImageObject& object) {
    const Component kind = KindOfComponent(state, image, object.box);
    letters += kind == Component::kLetter;
    strokes += kind == Component::kStroke;
    return true;
  });
  return letters < strokes;
}

// The drawn pieces reach over more than half of the frame's inside one way: a diagram may set its circles in a row.
bool FillsFrame(const RECT& inside, const RECT& drawing) {
  constexpr int kFilledParts = 2;
  return kFilledParts * Width(drawing) > Width(inside) || kFilledParts * Height(drawing) > Height(inside);
}

// A smooth plate of a gray page, a photograph or a wash, lighter than the cut between its print and its paper: its
// black-and-white image keeps the plate's frame and nothing of the plate. The frame looked empty, and the page was
// zoned as if no picture stood there, its caption read as a line of the text beside it. The gray page still holds the
// plate's tones.
class GrayPlates {
 public:
  explicit GrayPlates(const DECOMPSTATE& state) : state_(state) {
    const CImage* gray = state.page ? state.page->GetImage(II_CURRENT) : nullptr;
    if (!gray || !IsPlainGray(*gray) || state.dpiX <= 0 || state.dpiY <= 0) return;
    gray_ = gray;
    scale_x_ = static_cast<double>(gray->GetResolution().cx) / state.dpiX;
    scale_y_ = static_cast<double>(gray->GetResolution().cy) / state.dpiY;
    paper_ = PaperLevel();
  }

  // Whether most of the area, in the work image's pixels, is of a tone well below the paper's.
  bool HoldsAPlate(const RECT& area) const {
    constexpr int kToneBelowPaper = 24;  // levels
    constexpr int kToneParts = 2;        // over half of the area
    if (!gray_) return false;
    const RECT rect = InGray(area);
    if (IsEmpty(rect)) return false;
    int64_t toned = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      const uint8_t* row = gray_->Row(y);
      for (int x = rect.left; x < rect.right; ++x) toned += row[x] + kToneBelowPaper < paper_;
    }
    return kToneParts * toned > Area(rect);
  }

 private:
  // The level that a tenth of the page is lighter than: paper on any page but one almost filled with pictures.
  int PaperLevel() const {
    constexpr int kPaperShare = 10;  // a tenth
    std::array<int64_t, 256> levels{};
    for (int y = 0; y < gray_->Height(); ++y) {
      const uint8_t* row = gray_->Row(y);
      for (int x = 0; x < gray_->Width(); ++x) ++levels[row[x]];
    }
    const int64_t lighter = int64_t{gray_->Width()} * gray_->Height() / kPaperShare;
    int64_t count = 0;
    for (int level = 255; level > 0; --level) {
      count += levels[static_cast<size_t>(level)];
      if (count >= lighter) return level;
    }
    return 0;
  }
  RECT InGray(const RECT& area) const {
    const RECT page = Offset(area, state_.originX, state_.originY);
    const RECT rect{static_cast<int>(page.left * scale_x_), static_cast<int>(page.top * scale_y_),
                    static_cast<int>(page.right * scale_x_), static_cast<int>(page.bottom * scale_y_)};
    return Intersection(rect, RectOfSize(gray_->GetSize()));
  }

  const DECOMPSTATE& state_;
  const CImage* gray_ = nullptr;
  double scale_x_ = 1, scale_y_ = 1;
  int paper_ = 0;
};

// A frame that holds a gray plate that binarizing left white: an inch or so each way, with nothing in it.
bool IsEmptyPlateFrame(DECOMPSTATE& state, const DECOMPBLOCK& frame) {
  constexpr int kBorderParts = 2;  // a frame over more than half of the page holds the text of the page
  const RECT& inside = frame.rect2;
  if (Width(inside) < state.unit || Height(inside) < state.unitDiv2 ||
      kBorderParts * Area(inside) > int64_t{state.pageWidth} * state.pageHeight)
    return false;
  return !DecompRectHitsLiveBlock(state, Inflate(inside, -state.unitDiv30, -state.unitDiv30));
}

}  // namespace

void DecompTakeEmptyFramesOfGrayPlates(DECOMPSTATE& state) {
  std::vector<RECT> empty;
  for (auto [k, frame] : LiveFixed(state)) {
    if (IsFrame(frame) && IsEmptyPlateFrame(state, frame)) empty.push_back(frame.rect2);
  }
  if (empty.empty()) return;
  // The gray page is measured only where an empty frame asks for it.
  const GrayPlates plates(state);
  std::vector<RECT> found;
  for (const RECT& inside : empty) {
    if (plates.HoldsAPlate(Inflate(inside, -state.unitDiv30, -state.unitDiv30))) found.push_back(inside);
  }
  for (const RECT& inside : found) {
    if (DECOMPBLOCK* picture = DecompInsertFixedBlock(state, inside)) {
      picture->type = BlockKind::kPhoto;
      ++state.graphicCount;
    }
  }
}

void DecompTakeFramedFigurePieces(DECOMPSTATE& state, const CImage& image) {
  constexpr int kBorderParts = 2;  // a frame over more than half of the page holds the text of the page
  const RECT page = RectOfSize(image.GetSize());
  std::vector<int> new_pictures;
  for (auto [k, frame] : LiveFixed(state)) {
    if (!IsFrame(frame)) continue;
    const RECT inside = frame.rect2;
    if (IsEmpty(inside) || kBorderParts * Area(inside) > int64_t{state.pageWidth} * state.pageHeight) continue;
    const RECT within = Inflate(inside, state.unitDiv30, state.unitDiv30);
    int picture = -1;
    for (auto [g, graphic] : LiveFixed(state)) {
      if (graphic.IsGraphic() && Contains(within, graphic.rect)) picture = g;
    }
    std::vector<int> pieces;
    RECT drawing = picture >= 0 ? state.blocks[picture].rect : RECT{};
    for (auto [i, block] : LiveOpen(state)) {
      if (!Contains(within, block.rect)) continue;
      const RECT area = Intersection(block.rect, page);
      if (IsEmpty(area) || !IsFigurePiece(state, image, area)) continue;
      pieces.push_back(i);
      drawing = IsEmpty(drawing) ? block.rect : Union(drawing, block.rect);
    }
    if (pieces.empty() || !FillsFrame(inside, drawing)) continue;
    if (picture < 0) {
      picture = pieces.front();
      pieces.erase(pieces.begin());
      state.blocks[picture].type = BlockKind::kGraphic;
      new_pictures.push_back(picture);
    }
    for (const int i : pieces) DecompAbsorbBlock(state, picture, i);
  }
  // Making a block fixed moves only the open blocks before it, so the later indices stay valid.
  std::sort(new_pictures.begin(), new_pictures.end());
  for (const int i : new_pictures) DecompMakeFixed(state, i);
}

void DecompMakeGraphic(DECOMPSTATE& state, int block) {
  DECOMPBLOCK& graphic = state.blocks[block];
  graphic.type = BlockKind::kPhoto;
  for (auto [j, other] : LiveBlocks(state)) {
    if (j != block && Contains(graphic.rect, other.rect)) DecompDropBlock(state, j);
  }
}

void DecompGroupFixedBlocks(DECOMPSTATE& state) {
  state.fixedCount = 0;
  for (int i = 0; i < state.blockCount; ++i) {
    if (state.blocks[i].IsGraphic() || state.blocks[i].IsRuleOrFrame()) DecompMakeFixed(state, i);
  }
}

void DecompMergeGraphics(DECOMPSTATE& state) {
  DecompAbsorbIntoGraphics(state);
  DecompFramedGraphics(state);
}

void DecompJoinLineSegments(DECOMPSTATE& state) {
  for (auto [i, rule] : LiveFixed(state)) {
    while (IsRule(rule) && JoinNextSegment(state, i)) continue;
  }
}

void DecompDropShortLines(DECOMPSTATE& state) {
  for (auto [i, rule] : LiveFixed(state)) {
    const int length = rule.subKind == kSubHorizontal ? Width(rule) : Height(rule);
    if (IsRule(rule) && length < state.unit) DecompDropBlock(state, i);
  }
}

// The block takes what the frame holds, not the frame's box: its rules, a thick one or the arcs of round corners,
// read with the text as letters and lines of their own.
void DecompFillSmallFrames(DECOMPSTATE& state) {
  constexpr int kClearance = 2;
  for (auto [k, frame] : LiveFixed(state)) {
    if (!IsFrame(frame) || Height(frame.rect2) >= state.unit) continue;
    std::vector<int> contents;
    for (auto [i, block] : LiveOpen(state)) {
      if (Contains(frame.rect2, block.rect)) contents.push_back(i);
    }
    if (contents.empty()) continue;
    DECOMPBLOCK& filled = state.blocks[contents.front()];
    filled.rect = Intersection(BoxOf(state, contents), Inflate(frame.rect2, 0, -kClearance));
    filled.type = BlockKind::kPlain;
    DropBlocks(state, std::span(contents).subspan(1));
  }
}

void DecompDropOpenLines(DECOMPSTATE& state) {
  for (auto [i, rule] : LiveFixed(state)) {
    if (!IsRule(rule)) continue;
    const bool separates_nothing = rule.subKind == kSubHorizontal
                                       ? DecompFreeAbove(state, i) || DecompFreeBelow(state, i)
                                       : DecompFreeLeft(state, i) || DecompFreeRight(state, i);
    if (separates_nothing) DecompDropBlock(state, i);
  }
}

}  // namespace velmora
