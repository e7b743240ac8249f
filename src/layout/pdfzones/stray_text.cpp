#include "layout/pdfzones/stray_text.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "page/characters/letter_ink.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr int kUpright = 0;

// Whether the letter's middle lies in one of the rectangles of a zone: a zone grown around a letter beside it holds
// the letter's rectangle, not all of its bounding box.
bool LiesInAZone(const CPage& page, const LETTER& letter) {
  const POINT middle = Center(Box(letter));
  return std::ranges::any_of(page.OCRZones(), [&](const auto& zone) {
    return std::ranges::any_of(zone->Rects(), [&](const RECT& rect) { return Contains(rect, middle); });
  });
}

// Whether letters `first` and `first + 1` of the layer are neighbours in one word.
bool SameWord(std::span<const LETTER> letters, size_t first) {
  const LETTER& left = letters[first];
  return !EndsWord(left) && !EndsLine(left) && !IsSpace(left) && !IsSpace(letters[first + 1]);
}

// A word of the layer no further from the word before or after it on its line than this many of its letters' heights
// is read with that word's zone, even when zoning in the image left it out: thin strokes alone at a line's end, such
// as the Hebrew "וו", look like a rule or a speck to the pixels, and so does a list's bullet a little way before its
// line.
constexpr int kNearWordHeights = 2;

// Whether two words of a line, given by facing letters, stand no further apart than a few of their letters' heights.
bool StandNear(const LETTER& one, const LETTER& other) {
  const RECT a = Box(one), b = Box(other);
  const int height = std::max(Height(a), Height(b));
  const int gap = std::max(b.left - a.right, a.left - b.right);
  return gap >= 0 && gap <= kNearWordHeights * height;
}

// The letter that ends the word before letter `at` on its line, with or without spaces between them, when the two
// words stand near each other; none (`at` itself) otherwise.
size_t NearWordBefore(std::span<const LETTER> letters, size_t at) {
  size_t before = at;
  while (before > 0 && IsSpace(letters[before - 1]) && !EndsLine(letters[before - 1])) --before;
  if (before == 0 || EndsLine(letters[before - 1]) || IsSpace(letters[before - 1])) return at;
  if (before == at && !EndsWord(letters[at - 1])) return at;
  return StandNear(letters[before - 1], letters[at]) ? before - 1 : at;
}

// For each letter of the layer, the last letter of its word: found once for all, as a layer may draw a single word of
// many thousand glyphs.
std::vector<size_t> WordEnds(std::span<const LETTER> letters) {
  std::vector<size_t> ends(letters.size());
  for (size_t i = letters.size(); i-- > 0;) ends[i] = i + 1 < letters.size() && SameWord(letters, i) ? ends[i + 1] : i;
  return ends;
}

// The letter that starts the word after the word of letter `at`, which ends at letter `end`, on its line, with or
// without spaces between them, when the two words stand near each other; none (`at` itself) otherwise.
size_t NearWordAfter(std::span<const LETTER> letters, size_t at, size_t end) {
  if (EndsLine(letters[end])) return at;
  size_t after = end + 1;
  while (after < letters.size() && IsSpace(letters[after]) && !EndsLine(letters[after])) ++after;
  if (after == letters.size() || IsSpace(letters[after])) return at;
  return StandNear(letters[end], letters[after]) ? after : at;
}

// The text zone that holds the middle of a neighbour of letter `at` in its word, of the end of the word just before it
// on its line or of the start of the word just after it, and whose lines the letter's middle lies across; -1 when
// there is none. `word_end` is the last letter of the word of letter `at`.
int NeighboursZone(const CPage& page, std::span<const LETTER> letters, size_t at, size_t word_end) {
  const POINT middle = Center(Box(letters[at]));
  const auto zone_of = [&](const LETTER& neighbour) {
    const POINT held = Center(Box(neighbour));
    for (int i = 0; i < page.OCRZoneCount(); ++i) {
      const CZone& zone = *page.OCRZone(i);
      const RECT& rect = zone.rect;
      if (zone.type == ZT_FLOW && Contains(rect, held) && middle.y >= rect.top && middle.y < rect.bottom) return i;
    }
    return -1;
  };
  if (at > 0 && SameWord(letters, at - 1)) {
    if (const int zone = zone_of(letters[at - 1]); zone >= 0) return zone;
  }
  if (at + 1 < letters.size() && SameWord(letters, at)) {
    if (const int zone = zone_of(letters[at + 1]); zone >= 0) return zone;
  }
  if (const size_t before = NearWordBefore(letters, at); before != at) {
    if (const int zone = zone_of(letters[before]); zone >= 0) return zone;
  }
  const size_t after = NearWordAfter(letters, at, word_end);
  return after != at ? zone_of(letters[after]) : -1;
}

// A letter that sticks out of the zone of its word belongs to that zone, which grows to hold it: the ink of a
// full-width punctuation mark sits in one corner of its box, and a zone cut around the ink of a line may miss the
// box's middle. A zone grows no further than the page: the layer may go on drawing letters beyond its edge.
void GrowZonesOverWordEnds(CPage& page, std::span<const LETTER> letters) {
  SIZE size{};
  if (Failed(GetImgSize(page, II_BW, size))) size = {INT32_MAX, INT32_MAX};
  const RECT sheet{0, 0, size.cx, size.cy};
  const std::vector<size_t> word_ends = WordEnds(letters);
  for (size_t i = 0; i < letters.size(); ++i) {
    if (!IsUprightLayerText(letters[i]) || LiesInAZone(page, letters[i])) continue;
    const int zone = NeighboursZone(page, letters, i, word_ends[i]);
    if (zone < 0) continue;
    const RECT& bound = page.OCRZone(zone)->rect;
    const RECT box = Box(letters[i]);
    const RECT grown =
        Intersection(sheet, {box.left, std::max(box.top, bound.top), box.right, std::min(box.bottom, bound.bottom)});
    if (!IsEmpty(grown)) page.AddOCRZoneRectPizzaBox(zone, grown);
  }
}

// Ink this far around a letter's box is still the letter's: rounding to pixels and glyphs that overshoot their box.
constexpr int kLetterInkMargin = 2;
// A graphic zone whose ink lies outside its layer letters in no more than one pixel of this many is their text.
constexpr int64_t kPictureInkShare = 50;

// Whether the ink of a graphic zone is the drawing of layer letters and nothing else: type so small that the image's
// zoning took its lines for a picture. Such a zone is no picture; left in place it hides the text from the reading.
bool IsPictureOfLetters(const CImage& bw, const CZone& zone, std::span<const LETTER> letters) {
  for (const RECT& part : zone.Rects()) {
    RECT area = Intersection(part, RectOfSize(bw.GetSize()));
    if (IsEmpty(area)) continue;
    const auto locked = LockArea(&bw, &area, {1});
    if (!locked) return false;
    area = locked->rect;
    const int width = area.right - area.left;
    std::vector<bool> covered(static_cast<size_t>(width) * (area.bottom - area.top));
    for (const LETTER& letter : letters) {
      if (!IsUprightLayerText(letter)) continue;
      const RECT under = Intersection(area, Inflate(Box(letter), kLetterInkMargin, kLetterInkMargin));
      for (int y = under.top; y < under.bottom; ++y) {
        for (int x = under.left; x < under.right; ++x) covered[(y - area.top) * width + (x - area.left)] = true;
      }
    }
    int64_t lettered = 0, beyond = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      const uint8_t* row = locked->rows[y];
      for (int x = area.left; x < area.right; ++x) {
        if (IsBitSet(row, x)) ++(covered[(y - area.top) * width + (x - area.left)] ? lettered : beyond);
      }
    }
    if (lettered == 0 || beyond * kPictureInkShare > lettered + beyond) return false;
  }
  return true;
}

void DropGraphicsOfLetters(CPage& page, std::span<const LETTER> letters) {
  const CImage* bw = page.GetImage(II_BW);
  if (!bw || !bw->HasPixels()) return;
  for (int i = page.OCRZoneCount() - 1; i >= 0; --i) {
    const CZone& zone = *page.OCRZone(i);
    if (zone.type == ZT_GRAPHIC && zone.u_zone_ind < 0 && IsPictureOfLetters(*bw, zone, letters)) page.DeleteOCRZone(i);
  }
}

// Whether the letter's middle lies in one of the zone's rectangles.
bool MiddleLiesIn(const CZone& zone, const LETTER& letter) {
  const POINT middle = Center(Box(letter));
  return std::ranges::any_of(zone.Rects(), [&](const RECT& rect) { return Contains(rect, middle); });
}

// Whether a letter shares rows with the line so far.
bool ShareRows(const RECT& line, const RECT& letter) { return letter.top < line.bottom && line.top < letter.bottom; }

// The boxes of the lines of layer text whose letters lie in the zone: runs of upright letters in the layer's order
// that share rows and that no line end parts.
std::vector<RECT> LinesInZone(const CZone& zone, std::span<const LETTER> letters) {
  std::vector<RECT> lines;
  bool open = false;
  for (const LETTER& letter : letters) {
    if (IsUprightLayerText(letter) && MiddleLiesIn(zone, letter)) {
      const RECT box = Box(letter);
      if (open && ShareRows(lines.back(), box)) {
        lines.back() = Union(lines.back(), box);
      } else {
        lines.push_back(box);
      }
      open = true;
    } else if (!IsSpace(letter)) {
      open = false;
    }
    if (EndsLine(letter)) open = false;
  }
  return lines;
}

// The part of a graphic zone that a line of layer text takes: the line's box, stretched to each edge of the zone that
// lies less than a line's height away, so that no sliver of the picture's zone is left beside the line.
RECT CutOfLine(const RECT& zone, const RECT& line) {
  const RECT inked = Inflate(line, kLetterInkMargin, kLetterInkMargin);
  const int reach = Height(line);
  return {inked.left - zone.left < reach ? zone.left : inked.left, inked.top - zone.top < reach ? zone.top : inked.top,
          zone.right - inked.right < reach ? zone.right : inked.right,
          zone.bottom - inked.bottom < reach ? zone.bottom : inked.bottom};
}

// Cuts the lines of layer text `lines`, which lie in the graphic zone `i` of the original bounds `bound`, out of
// it. A zone holds no hole: a line that the picture surrounds, as a tint or a dotted ground lies around the words
// printed on it, parts the picture into what lies above the line and what lies below it, with the line's rows
// between; the picture's slivers beside the line go with those rows. Returns whether the zone is left empty.
bool CutLinesOutOfGraphic(CPage& page, int i, const RECT& bound, std::span<const RECT> lines) {
  for (size_t k = 0; k < lines.size(); ++k) {
    const RECT cut = CutOfLine(bound, lines[k]);
    if (Contains(cut, bound)) return true;
    if (page.SubOCRZoneRect(i, cut)) continue;
    CZone below = *page.OCRZone(i);
    const RECT upper_rows{bound.left, cut.top, bound.right, bound.bottom};
    const RECT lower_rows{bound.left, bound.top, bound.right, cut.bottom};
    if (cut.bottom < bound.bottom && below.SubRect(lower_rows, false, true) && page.InsertOCRZone(i + 1, below) &&
        CutLinesOutOfGraphic(page, i + 1, {bound.left, cut.bottom, bound.right, bound.bottom}, lines.subspan(k + 1))) {
      page.DeleteOCRZone(i + 1);
    }
    if (cut.top <= bound.top || !page.SubOCRZoneRect(i, upper_rows)) return true;
  }
  return false;
}

// The image's zoning grows a picture's zone over the text that stands just above, below or beside the picture, and
// the merge reads the text layer's letters there as part of the picture: they are lost. The lines of layer text are
// cut out of the graphic zones that the zoning made, and are zoned apart afterwards.
void CutLayerLinesOutOfGraphics(CPage& page, std::span<const LETTER> letters) {
  for (int i = page.OCRZoneCount() - 1; i >= 0; --i) {
    const CZone& zone = *page.OCRZone(i);
    if (zone.type != ZT_GRAPHIC || zone.u_zone_ind >= 0) continue;
    const RECT bound = zone.rect;
    if (CutLinesOutOfGraphic(page, i, bound, LinesInZone(zone, letters))) page.DeleteOCRZone(i);
  }
}

// A letter more than this many times as tall as the common letters of the layer is tried by its ink.
constexpr int kTallLetterRatio = 2;

// Whether most of a tall letter's own ink lies in a text zone, though the middle of its box lies in none: the box of a
// glyph is the cell of its font, and a drop capital's quotation mark, whose ink stands at the top of a cell four lines
// high, beside its paragraph's first line, is no stray text to be zoned apart.
bool InkLiesInAZone(const CPage& page, std::span<const LETTER> letters, size_t index, int common_height) {
  const CImage* bw = page.GetImage(II_BW);
  if (!bw || !bw->HasPixels() || letters[index].height <= kTallLetterRatio * common_height) return false;
  const int64_t own = OwnInkIn(*bw, Box(letters[index]), letters, index);
  return own > 0 && std::ranges::any_of(page.OCRZones(), [&](const auto& zone) {
           return zone->type == ZT_FLOW && 2 * OwnInkInZone(*bw, *zone, letters, index) > own;
         });
}

// The text layer that the merge reads into the page's zones. A page whose layer holds little more than a header or a
// footer is zoned from its image alone, and the merge still reads that layer into the zones found there.
const CLetterCont* MergedLayer(const CPage& page) {
  if (page.isTextualPdf()) return page.GetPdfLetters();
  return page.isPdfInfo() ? page.GetPdMergeLetters() : nullptr;
}

}  // namespace

bool IsUprightLayerText(const LETTER& letter) {
  return !IsSpace(letter) && letter.width > 0 && letter.height > 0 && DirectionCode(letter) == kUpright;
}

void ZoneStrayTextLayer(CPage& page) {
  const CLetterCont* layer = MergedLayer(page);
  if (!layer) return;
  CLetterCont mapped, letters;
  letters.CopyFrom(*page.TransOr2Ocr_PDFINFO_LETTERS(&mapped, *layer));
  std::vector<LETTER> stray = letters.Detach();
  DropGraphicsOfLetters(page, stray);
  CutLayerLinesOutOfGraphics(page, stray);
  GrowZonesOverWordEnds(page, stray);
  const int common_height = CommonLetterHeight(stray);
  std::vector<LETTER> unzoned;
  for (size_t i = 0; i < stray.size(); ++i) {
    const bool held =
        !IsUprightLayerText(stray[i]) || LiesInAZone(page, stray[i]) || InkLiesInAZone(page, stray, i, common_height);
    if (!held) unzoned.push_back(stray[i]);
  }
  stray = std::move(unzoned);
  if (stray.empty()) return;
  letters.Attach(std::move(stray));

  // The layer's own road zones the stray letters on a page of their own, which keeps the page's zones as they are.
  CPage apart;
  apart.SetPageDescriptor(page.GetPageDescriptor());
  if (Failed(DecompPdf(apart, {.noExtras = true, .letters = &letters, .sizedLike = &page}))) return;
  for (const auto& found : apart.OCRZones()) {
    if (found->type == ZT_FLOW) page.InsertOCRZone(page.OCRZoneCount(), *found);
  }
}

}  // namespace velmora
