#include "layout/decomp/scan/reduced_bitmap.h"

#include <algorithm>
#include "geometry/rect.h"
#include "layout/decomp/block_queries.h"
#include "layout/decomp/block_tests.h"
#include "layout/decomp/passes/object_shapes.h"

namespace velmora {
namespace {

// How many small holes of one object are listed, so that their outlines can be taken out again.
constexpr size_t kMostSmallHoleSeeds = 1024;

class LargeObject {
 public:
  LargeObject(DECOMPSTATE& state, CImage& image) : state_(state), image_(image) {}

  void Classify(DECOMPBLOCK* graphic) {
    if (TakeClosedFrame() || TakeOpenFrame() || TakeRuledTable() || TakeFramedDrawing() || TakeLineArt()) return;
    if (!graphic) return TakeGraphic();
    graphic->rect = Union(graphic->rect, rect_);
    DecompEraseObjectRows(state_, box_);
  }

  // A frame too small for the other tests: a ring that encloses nearly all of its box round one white box.
  bool TakeSmallFrame() const {
    if (TakeClosedFrame()) return true;
    ClearCells(state_, state_.markImage, with_marks_);
    return false;
  }

 private:
  const uint8_t* Ink(int y) const { return CellRows(state_, state_.redImage)[y]; }
  const uint8_t* Marks(int y) const { return CellRows(state_, state_.markImage)[y]; }
  bool FillsItsBox() const { return box_area_ - area_ < box_area_ / 15; }
  static bool IsRectangular(const TracedOutline& hole) { return GetArea(hole.box) - hole.area < GetArea(hole.box) / 5; }

  void EraseBox() const {
    ClearCells(state_, state_.redImage, box_);
    ClearCells(state_, state_.markImage, with_marks_);
  }
  // What lies in its holes is left for the scan, which must therefore know their outlines.
  void MarkHoleOutlines() const {
    OrBitsRect2(state_.copyImage, state_.redRowBytes, state_.markImage, state_.redRowBytes, box_.left, box_.top,
                with_marks_.right, box_.bottom);
  }
  void EraseKeepingContents() const {
    MarkHoleOutlines();
    DecompEraseMarkedSpans(state_, box_);
  }
  // A table's rules go, but the letters that touched them, which the reduction joined to them, stay for the scan as
  // well.
  void EraseRulesKeepingLetters() const {
    MarkHoleOutlines();
    DecompEraseStrokesKeepingLetters(state_, box_);
  }
  bool TakeAsFrame() const {
    EraseKeepingContents();
    for (const BlockSubKind side : {kSubTop, kSubBottom, kSubLeft, kSubRight}) AddFixedLine(state_, rect_, side);
    return true;
  }

  bool TakeClosedFrame() const {
    if (box_area_ - area_ > box_area_ / 15) return false;
    const int y = (box_.top + box_.bottom) / 2;
    const RECT inside = Inflate(box_, -state_.CellsX(6), -state_.CellsY(6));
    for (auto [x, end] = FindNextBlackPair(Marks(y), box_.right, box_.left);
         x < end && x < state_.seedX + state_.CellsX(3);) {
      const int white = FindNextWhitePixel(Ink(y), end, x);
      if (white >= end) break;
      const TracedOutline hole = DecompMeasureContour(state_, {white, y});
      if (hole.area > 0 && IsRectangular(hole) && Contains(hole.box, inside)) {
        DecompMarkOuterContour(state_, state_.markImage, {white, y});
        return TakeAsFrame();
      }
      x = FindNextBlackPixel(Ink(y), end, white);
    }
    return false;
  }

  // The ink between the pairs of marks of each row of the object, where it falls within `within`.
  int InkBetweenMarks(const RECT& within) const {
    int ink = 0;
    for (int y = std::max(within.top, box_.top); y < std::min(within.bottom, box_.bottom); ++y) {
      for (BlackPair span = {0, box_.left - 1}; span.next + 1 < box_.right;) {
        span = FindNextBlackPair(Marks(y), box_.right, span.next + 1);
        const int from = std::max(span.first, within.left), to = std::min(span.next, within.right);
        if (from < to) ink += static_cast<int>(CountRowBits(Ink(y), from, to));
      }
    }
    return ink;
  }

  // A drawing joined to the frame around it leaves holes of no particular shape and ink of its own well inside the
  // frame. A frame around text keeps its inside white up to the letters, which are objects of their own, and a ruled
  // grid leaves holes that are nearly rectangular cells. The rim of a tinted box, which the despeckling left as dots,
  // is ragged, and the words of its first and last lines that touch it join it; but most of its letters still stand
  // apart in its hole, where the names among the strokes of a drawing are fewer than twice its strokes.
  bool HoldsDrawing() const {
    constexpr int kDrawingInkParts = 10;                     // a tenth of the inside
    constexpr int kLettersApartParts = 1, kJoinedParts = 2;  // twice the ink that reaches in from the rim
    const RECT inside = Inflate(box_, -state_.CellsX(5), -state_.CellsY(5));
    if (hole_area_ == 0 || IsEmpty(inside) || !HasShapelessHoles()) return false;
    const int joined_ink = InkBetweenMarks(inside);
    return kDrawingInkParts * joined_ink > GetArea(inside) &&
           kLettersApartParts * large_hole_ink_ < kJoinedParts * joined_ink;
  }
  // A hole that could hold a word is a third of an inch square, as in the test of line art for text in its holes.
  int WordHole() const { return state_.CellsY(3) * state_.CellsX(3); }
  bool HasShapelessHoles() const { return hole_box_area_ - hole_area_ >= hole_box_area_ / 8; }

  bool TakeOpenFrame() const {
    const int width = Width(box_), height = Height(box_);
    if (area_ > state_.CellsX(6) * height + state_.CellsY(6) * width || width < state_.CellsX()) return false;
    const RECT middle = Inflate(box_, -(width / 3), -(height / 3));
    const RECT inside = Inflate(box_, -std::min(width / 3, state_.CellsX(6)), -std::min(height / 3, state_.CellsY(6)));
    const auto is_marked = [&](const RECT& area) { return CountCells(state_, state_.markImage, area) > 0; };
    const RECT sides[] = {{middle.left, box_.top, middle.right, inside.top},
                          {middle.left, inside.bottom, middle.right, box_.bottom},
                          {box_.left, middle.top, inside.left, middle.bottom},
                          {inside.right, middle.top, box_.right, middle.bottom}};
    return std::ranges::all_of(sides, is_marked) && !is_marked(inside) && TakeAsFrame();
  }

  // Leaves the outlines of the large holes marked; the small ones count as part of the object.
  void MeasureHoles() {
    inner_black_ = InkBetweenMarks(box_);
    std::vector<POINT> small_holes;
    for (int y = box_.top; y < box_.bottom; ++y) {
      for (int x = box_.left; x < box_.right;) {
        const BlackPair span = FindNextBlackPair(Marks(y), box_.right, x);
        const int white = FindNextWhitePixel(Ink(y), span.next, span.first);
        x = white + 1;
        if (white >= span.next) continue;
        const TracedOutline hole = DecompMarkOuterContour(state_, state_.markImage, {white, y});
        hole_area_ += hole.area;
        hole_box_area_ += GetArea(hole.box);
        largest_hole_ = std::max(largest_hole_, hole.area);
        if (hole.area < state_.unitCell5Sq) {
          // Past the listed ones, small holes keep their outlines and are left for the scan like large ones.
          if (small_holes.size() < kMostSmallHoleSeeds) small_holes.push_back({white, y});
        } else {
          ++large_holes_;
          if (IsRectangular(hole)) rectangular_hole_area_ += hole.area;
          if (IsEmpty(caption_strip_) && IsRectangular(hole) && IsCaptionStrip(hole.box)) caption_strip_ = hole.box;
        }
      }
    }
    for (const POINT seed : small_holes) DecompMarkContourXor(state_, state_.markImage, seed);
    // The outlines of the large holes are still marked, and so pair up with the object's own: what lies between the
    // pairs now is the object's ink without what the large holes hold.
    large_hole_ink_ = inner_black_ - InkBetweenMarks(box_);
  }

  // A white band across the top or the foot of a picture within its frame, one or two lines high, that holds some
  // letters: the picture's caption or credit, set inside the frame.
  bool IsCaptionStrip(const RECT& hole) const {
    constexpr int kAcrossParts = 4, kAcrossShare = 3;  // three quarters of the picture's width or more
    constexpr int kLettersParts = 4;                   // a quarter of a fifth of an inch square: a few letters
    const bool at_edge = IsAtHead(hole) || hole.bottom >= box_.bottom - state_.CellsY(6);
    return kAcrossParts * Width(hole) >= kAcrossShare * Width(box_) && Height(hole) <= state_.CellsY(2) && at_edge &&
           kLettersParts * CountCells(state_, state_.redImage, hole) >= state_.unitCell5Sq;
  }

  bool IsAtHead(const RECT& hole) const { return hole.top <= box_.top + state_.CellsY(6); }

  bool TakeRuledTable() {
    constexpr int kManyCells = 80, kCellsOfBorder = 9;
    MeasureHoles();
    if (DecompRectMatchesFrame(state_, rect_)) return HoldsDrawing() ? TakeAsPicture() : TakeAsFrame();
    const bool many = large_holes_ >= kManyCells;
    if (hole_area_ <= (many ? 7 * area_ / 10 : 3 * area_ / 4) || !FillsItsBox() ||
        hole_box_area_ - hole_area_ >= hole_box_area_ / (many ? 6 : 8) || largest_hole_ >= hole_area_ / 2) {
      return false;
    }
    if (large_holes_ <= kCellsOfBorder && box_area_ > 3 * state_.redArea / 4) return TakeAsFrame();

    AddFixed(BlockKind::kTable);
    const auto [left, top, right, bottom] = rect_;
    if (top >= 4) AddFixedLine(state_, {left, top - 4, right, top - 2}, kSubHorizontal);
    if (bottom + 4 < state_.pageHeight) AddFixedLine(state_, {left, bottom + 2, right, bottom + 4}, kSubHorizontal);
    if (left >= 4) AddFixedLine(state_, {left - 4, top, left - 2, bottom}, kSubVertical);
    if (right + 4 < state_.pageWidth) AddFixedLine(state_, {right + 2, top, right + 4, bottom}, kSubVertical);
    EraseBox();
    return true;
  }

  // A drawing that fills most of a frame of the line search without touching it, as the strokes of a map do where the
  // ring around them stands apart: the drawing is one picture, as it is where it touches its frame. Letters in a frame
  // are small objects of their own, and a grid in one leaves nearly rectangular cells, so neither is taken; a caption
  // beside the drawing within the frame stays text. On a finer scan the strokes of the same map fall apart into
  // pieces, none of which fills the frame alone, and the place names among them stand between the pieces still to
  // come: once the pieces met so far fill the frame together, its whole inside is the picture, as it is where the
  // drawing touches the frame. A border round most of the page holds text, and the ornaments above and below it are
  // pieces of no one drawing, and so are drawings that leave much of the box that they span to the text of a framed
  // box.
  bool TakeFramedDrawing() const {
    constexpr int kBorderParts = 2;  // a frame over more than half of the page
    // The pieces of one drawing lie side by side over the box that they span, their own boxes covering at least half
    // of it; the drawings of a framed text box stand in corners of the frame, the text between them.
    constexpr int kCoveredParts = 2, kCoveringParts = 1;
    if (hole_area_ == 0 || !HasShapelessHoles()) return false;
    const SIZE tolerance{state_.inchX / 30, state_.inchY / 30};
    state_.frameDrawings.resize(state_.frames.size());
    for (size_t i = 0; i < state_.frames.size(); ++i) {
      const RECT& frame = state_.frames[i].rect;
      if (!Contains(Inflate(frame, tolerance.cx, tolerance.cy), rect_)) continue;
      if (FillsFrame(frame, rect_)) return TakeAsPicture();
      if (kBorderParts * Area(frame) > int64_t{state_.pageWidth} * state_.pageHeight) continue;
      DECOMPSTATE::FramedPieces& pieces = state_.frameDrawings[i];
      pieces.box = Union(pieces.box, rect_);
      pieces.area += Area(rect_);
      if (FillsFrame(frame, pieces.box) && kCoveredParts * pieces.area >= kCoveringParts * Area(pieces.box))
        return TakeFrameAsPicture(Inflate(frame, -tolerance.cx, -tolerance.cy));
    }
    return false;
  }
  static bool FillsFrame(const RECT& frame, const RECT& drawing) {
    constexpr int kFilledParts = 2;  // more than half of the frame each way
    return kFilledParts * Width(drawing) > Width(frame) && kFilledParts * Height(drawing) > Height(frame);
  }

  // What the scan has met inside the frame so far belongs to the picture too; the frame's sides stay.
  bool TakeFrameAsPicture(const RECT& inside) const {
    for (DECOMPBLOCK& block : std::span(state_.blocks).first(state_.blockCount)) {
      if (!block.IsDead() && Contains(inside, block.rect)) block.level = kLevelDead;
    }
    state_.graphicCount += AddFixedAt(inside, BlockKind::kPhoto) != nullptr;
    const RECT cells = ToCells(state_, inside);
    ClearCells(state_, state_.redImage, cells);
    ClearCells(state_, state_.markImage, {cells.left, cells.top, cells.right + 1, cells.bottom});
    return true;
  }

  // Joined rules, the shadow of a page's edge, and the like.
  bool TakeLineArt() {
    const int width = Width(box_), height = Height(box_);
    other_ink_ = CountCells(state_, state_.redImage, box_) - area_ + hole_area_;
    DecompTraceStraightRuns(state_, {state_.seedX, state_.seedY});
    const bool in_corner =
        (box_.top < 2 || box_.bottom > state_.redHeight - 5) && (box_.left < 2 || box_.right > state_.redWidth - 5);
    const bool spans_page = width > state_.redWidth - 8 || height > state_.redHeight - 8;
    // A drawing mostly of ink is massive even around one large hole: the light part of a screened plate joined to
    // its frame, whose specks would otherwise be left in the hole to be read as lines of text. A frame around text
    // is a ring, its ink far less than half of its box.
    const bool mostly_ink = IsMostlyInk();
    const bool holds_text = HoldsText();
    // A row of boxes joined by arrows, as a diagram draws them: most of the object is the insides of its boxes, nearly
    // rectangular holes that hold the labels, though none of them is the larger part. Taken for a picture, the
    // labels were erased with it; they are left for the scan, as the text of a frame is.
    const bool is_boxes_with_labels = holds_text && 2 * rectangular_hole_area_ > area_;
    const bool is_massive = width >= state_.CellsX(2) && height >= state_.CellsY(2) && !in_corner &&
                            area_ >= box_area_ / 6 && hole_area_ <= state_.redArea / 4 &&
                            (largest_hole_ <= area_ / 3 || mostly_ink) &&
                            (box_area_ <= state_.redArea / 2 || mostly_ink) && !is_boxes_with_labels;
    const bool stands_free = !spans_page && height < 3 * width && width < 3 * height && 20 * other_ink_ < box_area_;
    if (is_massive || stands_free) return false;

    if (holds_text) {
      EraseKeepingContents();
    } else {
      AndBitsRect(state_.markImage, state_.copyImage, state_.redRowBytes, box_.left, box_.top, with_marks_.right,
                  box_.bottom);
      DecompEraseMarkedSpans(state_, box_);
    }
    DecompOutlineShapes(state_, !holds_text);
    return true;
  }

  void TakeGraphic() const {
    const bool leaves_margins = Width(rect_) < 9 * state_.pageWidth / 10 && Height(rect_) < 9 * state_.pageHeight / 10;
    const bool page_sized = Width(rect_) > 3 * state_.pageWidth / 4 && Height(rect_) > 3 * state_.pageHeight / 4;
    // The rules of a table drawn in dots, dashes or gray, which the reduction joins into one object of thin strokes
    // with its text among them: its rows alone, with no closed cell; a grid whose broken rules leave few cells, its
    // letters joined to them; or one frame around it all. Its words stand in lines, which the projection finds in the
    // page around its strokes; a plate's screen, even where its dots run together, holds none. Taken for a picture,
    // the whole table was lost to the reading; its strokes go, and its text is left for the scan, the letters that
    // touch its rules with the rest.
    if (IsDrawnInStrokes() && DecompProjectionTest(state_, image_, rect_) >= 1) return EraseRulesKeepingLetters();
    if (FillsItsBox()) {
      TakeAsPicture();
      return;
    }
    if (40 * other_ink_ < box_area_ && leaves_margins) {
      TakeIsolatedPicture();
      return;
    }
    if (page_sized) return EraseKeepingContents();
    // Rows that the projection takes for lines of text are the object's own ink when it has no hole that could hold
    // a word, or only empty ones: a screened plate whose dots run together, opened here and there where its tone
    // lightens, a silhouette. Erased with nothing kept, it would leave the lighter parts of its screen around it to be
    // read as text. The same holds for an object that is mostly ink: the dark part of a plate, whose lightest patches
    // open into holes that hold a few of its dots. Where the page sets it against the grid of the cells, the rows of
    // its screen can make the projection of lines of text; but letters joined into one object leave the white between
    // them and their lines, and are never mostly ink.
    if (large_holes_ == 0 || largest_hole_ <= WordHole() || large_hole_ink_ == 0 || IsMostlyInk()) {
      TakeAsPicture();
      return;
    }
    if (DecompProjectionTest(state_, image_, rect_) >= 1) return EraseKeepingContents();

    DECOMPBLOCK* graphic = AddFixed(BlockKind::kGraphic);
    state_.graphicCount += graphic != nullptr;
    DecompEraseObjectRows(state_, box_);
    if (DecompOutlineShapes(state_, true) && graphic) graphic->level = kLevelDead;
  }

  // An object with little other ink in its box. A drawing of strokes whose insides hold letters, as the boxes and
  // ovals of a flow chart hold their labels, is a diagram: its strokes go, its lines and boxes are kept as rules, and
  // the labels and the notes beside its lines are left for the scan. Taken for a picture, they were erased with it.
  // Anything else is one picture with its whole box: the specks of a screen around a plate's outline are more of the
  // plate.
  bool TakeIsolatedPicture() const {
    if (!HoldsText() || !IsDrawnInStrokes()) return TakeAsPicture();
    EraseKeepingContents();
    DecompOutlineShapes(state_, false);
    return true;
  }
  bool IsMostlyInk() const { return 2 * (area_ - hole_area_) >= box_area_; }
  bool HoldsText() const {
    return largest_hole_ > WordHole() && inner_black_ - area_ + hole_area_ > state_.unitCell5Sq;
  }
  // Strokes leave most of what they enclose white.
  bool IsDrawnInStrokes() const {
    constexpr int kStrokeInkParts = 4;  // the object's own ink is less than a quarter of its box
    return kStrokeInkParts * (area_ - hole_area_) < box_area_;
  }

  // A solid patch, a photo, or a framed picture: one graphic, and nothing of it is left for the scan but the caption
  // that its frame holds. Erased with the picture, the caption was lost.
  bool TakeAsPicture() const {
    if (IsEmpty(caption_strip_)) {
      state_.graphicCount += AddFixed(BlockKind::kPhoto) != nullptr;
      EraseBox();
      return true;
    }
    RECT picture = rect_;
    if (IsAtHead(caption_strip_)) {
      picture.top = caption_strip_.bottom * state_.cellH;
    } else {
      picture.bottom = caption_strip_.top * state_.cellH;
    }
    state_.graphicCount += AddFixedAt(picture, BlockKind::kPhoto) != nullptr;
    for (const RECT& piece : DecompSubtractRect(box_, caption_strip_)) ClearCells(state_, state_.redImage, piece);
    ClearCells(state_, state_.markImage, with_marks_);
    return true;
  }

  DECOMPBLOCK* AddFixed(BlockKind kind) const { return AddFixedAt(rect_, kind); }
  DECOMPBLOCK* AddFixedAt(const RECT& rect, BlockKind kind) const {
    DECOMPBLOCK* block = DecompInsertFixedBlock(state_, rect);
    if (block) block->type = kind;
    return block;
  }

  DECOMPSTATE& state_;
  CImage& image_;
  const RECT box_ = state_.objBox, rect_ = state_.curRect;
  const RECT with_marks_ = {box_.left, box_.top, box_.right + 1, box_.bottom};
  const int area_ = state_.objArea, box_area_ = state_.objBoxArea;
  int inner_black_ = 0;  // within its outline
  int other_ink_ = 0;    // in its box
  int hole_area_ = 0, hole_box_area_ = 0, largest_hole_ = 0, large_holes_ = 0;
  int rectangular_hole_area_ = 0;  // of the large holes that fill their boxes
  int large_hole_ink_ = 0;         // within the large holes
  RECT caption_strip_{};           // a large hole that holds the caption of a framed picture
};

}  // namespace

void ClassifyLargeObject(DECOMPSTATE& state, CImage& image, DECOMPBLOCK* graphic) {
  LargeObject(state, image).Classify(graphic);
}

bool TakeSmallFrame(DECOMPSTATE& state, CImage& image) { return LargeObject(state, image).TakeSmallFrame(); }

}  // namespace velmora
