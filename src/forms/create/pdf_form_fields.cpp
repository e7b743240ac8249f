/*
 * Turns the form fields a PDF declares into zones, then refines those zones in passes over the
 * page's user zones. MakeAcroFormZones only appends to the caller's list, while the three passes
 * read user zones, so the new zones must be inserted in the page between the two stages. Field
 * rectangles are checked against the black-and-white image, and the letters compared with them
 * come from PdfLettersOf. KeepSurroundingLetters measures from each zone's rectangle as it stands,
 * so it belongs after the passes that may change that rectangle.
 */
#include "forms/create/pdf_form_fields.h"

#include <algorithm>
#include <optional>
#include <set>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/form/form_field.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// A field rectangle moved off the labels is kept only while it keeps this much of its size and place.
constexpr int kKeptShareNumerator = 3, kKeptShareDenominator = 4;
// Pixels. The shift limits catch what the share test lets through: a rectangle 200 high that loses
// 50 at its top keeps exactly three quarters, but 50 is over 20 and the move is refused.
constexpr int kMostTopShift = 20;
constexpr int kMostLeftShift = 30;

// A check-box glyph that lies mostly inside its rectangle belongs to it; one that lies mostly outside does not.
constexpr double kMostlyInside = 0.75;
// A share between the two limits, such as 0.5, sets neither mark, so the letter keeps the mark its
// code gave it.
constexpr double kMostlyOutside = 0.25;

// Frame lines are looked for this far inside a fill-in zone's edges, and fill more than this share of its side.
constexpr int kFrameDepth = 10;
constexpr int kFrameShareNumerator = 4, kFrameShareDenominator = 5;
// Zones smaller than a third by an eighth of an inch hold no frame worth looking for.
constexpr int kLeastFrameResolution = 200;
constexpr int kFrameWidthPerInch = 3;
constexpr int kFrameHeightPerInch = 8;

// The letters printed this far around a field are kept with it.
constexpr int kSurroundingMargin = 10;

bool IsPrintedLetter(const LETTER& letter) {
  return !IsSuspect(letter) && letter.width > 0 && letter.height > 0 && !IsSpace(letter);
}

// A letter that merely borders the rectangle shares no area with it and does not count. A side
// moved back to a letter's edge is therefore clear of that letter.
bool Touches(const RECT& rect, const LETTER& letter) { return Area(Intersection(rect, Box(letter))) > 0; }

// Without a black-and-white image the size is 0 by 0 and no rectangle passes; MakeAcroFormZones
// then adds no zone but still returns REC_OK if the PDF has fields.
bool UsableRect(const RECT& rect, SIZE image) {
  return rect.left < rect.right && rect.top < rect.bottom && rect.left >= 0 && rect.top >= 0 &&
         rect.right <= image.cx && rect.bottom <= image.cy;
}

// The range test relies on the kinds from kText to kLastFilledIn being numbered in one run. Radio
// groups are not accepted here; the caller admits them separately.
bool UsableAlone(uint32_t kind) {
  return kind == PDACROFORMFIELD::kCheckBox || kind == PDACROFORMFIELD::kButton ||
         (kind >= PDACROFORMFIELD::kText && kind <= PDACROFORMFIELD::kLastFilledIn);
}

// The indexes of the widgets chained to a group field; the chain ends where it leaves the array or repeats itself.
std::vector<size_t> ChainedTo(const PDACROFORMFIELD& field, std::span<const PDACROFORMFIELD> fields) {
  std::vector<size_t> chained;
  // next_kid counts from 1 and 0 ends the chain: a value of 3 names fields[2], and 2 is the index
  // returned.
  for (uint32_t next = field.next_kid; next != 0 && next <= fields.size(); next = fields[next - 1].next_kid) {
    // Without this test a chain that loops back would never end. It also keeps a group from being
    // listed among its own widgets.
    if (&fields[next - 1] == &field || std::ranges::count(chained, next - 1) != 0) break;
    chained.push_back(next - 1);
  }
  return chained;
}

// Whether a zone's input areas are moved off the labels that stick into them.
bool MovesOffLabels(const CZone& zone) {
  if (zone.type != ZT_FLOW) return false;
  if (zone.fm == FM_OMR) return true;
  // A fill-in zone with several rectangles is left alone, whereas a check-mark zone qualifies
  // above with any number.
  return (zone.fm == FM_DEFAULT || zone.fm == FM_PLIXFONT) && zone.RectCount() <= 1;
}

bool KeepsItsPlace(const RECT& moved, const RECT& original) {
  // Cross-multiplied in 64 bits, so nothing is rounded: from a width of 100, 75 is kept (300 >=
  // 300) and 74 is refused (296). A rectangle that the letters emptied fails here too.
  return int64_t{Width(moved)} * kKeptShareDenominator >= int64_t{Width(original)} * kKeptShareNumerator &&
         moved.top - original.top <= kMostTopShift &&
         int64_t{Height(moved)} * kKeptShareDenominator >= int64_t{Height(original)} * kKeptShareNumerator &&
         moved.left - original.left <= kMostLeftShift;
}

// Rectangles are judged one by one: a refused move leaves that rectangle as it was while the
// others may still move.
void MoveOffLabels(CZone& zone, std::span<const LETTER> letters) {
  std::vector<RECT> rects(zone.Rects().begin(), zone.Rects().end());
  bool moved_any = false;
  for (RECT& rect : rects) {
    const RECT moved = MovedOffLetters(rect, letters);
    if (moved == rect || !KeepsItsPlace(moved, rect)) continue;
    rect = moved;
    moved_any = true;
  }
  if (moved_any) zone.SetRects(rects);
}

enum class Side { kLeft, kRight, kTop, kBottom };

// Moves one side only, the one that loses least. For a rectangle from 100 to 200 across and 50 to
// 80 down, and a box from 95 to 110 and 55 to 75, the depths are 10, 105, 25 and 25, so the left
// side goes to 110. The two must overlap: otherwise a depth could be zero or negative, win, and
// stretch the rectangle. The result may be empty, which callers have to check.
RECT PulledBackFrom(RECT rect, const RECT& box) {
  const std::pair<int, Side> depths[] = {{box.right - rect.left, Side::kLeft},
                                         {rect.right - box.left, Side::kRight},
                                         {box.bottom - rect.top, Side::kTop},
                                         {rect.bottom - box.top, Side::kBottom}};
  // The first of the smallest wins a tie.
  const auto least = std::ranges::min_element(depths, {}, &std::pair<int, Side>::first);
  switch (least->second) {
    case Side::kLeft: rect.left = box.right; break;
    case Side::kRight: rect.right = box.left; break;
    case Side::kTop: rect.top = box.bottom; break;
    case Side::kBottom: rect.bottom = box.top; break;
  }
  return rect;
}

// A letter met in one of a check-mark zone's rectangles.
struct MarkLetter {
  RECT box;
  char16_t code;
  // Index into the zone's rectangles. A letter that touches two of them is entered twice, once for
  // each, and marked separately.
  size_t rect;
  // Both can be set, when a letter refused for its code still lies mostly in the rectangle;
  // outside then wins.
  bool inside = false, outside = false;
};

// Each rectangle takes in its letters marked inside and gives way to those marked outside. A rectangle that
// would vanish stays as it was.
void FitToMarks(std::vector<RECT>& rects, const std::vector<MarkLetter>& found) {
  for (size_t r = 0; r < rects.size(); ++r) {
    RECT rect = rects[r];
    for (const MarkLetter& letter : found)
      if (letter.rect == r && letter.inside && !letter.outside) rect = BoundingBox(rect, letter.box);
    // Growth comes first because taking in a glyph can bring the rectangle onto a neighbouring
    // letter, which this loop then clears. The overlap is measured anew for each letter, since an
    // earlier pull may already have freed the rectangle from it.
    for (const MarkLetter& letter : found)
      if (letter.rect == r && letter.outside && Area(Intersection(rect, letter.box)) > 0)
        rect = PulledBackFrom(rect, letter.box);
    if (!IsEmpty(rect)) rects[r] = rect;
  }
}

// The character codes that every rectangle holding letters holds: the glyph of the check boxes.
std::set<char16_t> GlyphCodes(const std::vector<MarkLetter>& found, size_t rect_count) {
  // Unset means no rectangle with letters has been met yet; an empty set means the rectangles
  // share no code. With codes {A, X}, {X} and none, the result is {X}. A single rectangle yields
  // all its own codes, so its letters are not marked outside by code.
  std::optional<std::set<char16_t>> common;
  for (size_t r = 0; r < rect_count; ++r) {
    std::set<char16_t> codes;
    for (const MarkLetter& letter : found)
      if (letter.rect == r) codes.insert(letter.code);
    if (codes.empty()) continue;
    if (!common) {
      common = std::move(codes);
      continue;
    }
    std::erase_if(*common, [&](char16_t code) { return !codes.contains(code); });
  }
  return common.value_or(std::set<char16_t>{});
}

double ShareInside(const RECT& box, const RECT& rect) {
  const int64_t area = Area(box);
  return area == 0 ? 0.0 : static_cast<double>(Area(Intersection(box, rect))) / static_cast<double>(area);
}

bool IsCheckMarkZone(const CZone& zone) { return zone.type == ZT_FLOW && zone.fm == FM_OMR && zone.RectCount() > 0; }

// Both sizes must be exceeded: at 300 dpi that takes at least 101 pixels of width (303 > 300) and
// 38 of height (304 > 300).
bool MayHaveFrame(const CZone& zone, SIZE dpi) {
  return zone.type == ZT_FLOW && zone.fm == FM_DEFAULT && zone.RectCount() <= 1 &&
         Width(zone.rect) * kFrameWidthPerInch > dpi.cx && Height(zone.rect) * kFrameHeightPerInch > dpi.cy;
}

// Any nonzero pixel counts as black, which suits the one-bit images handed in by
// PullInsideFrameLines; that caller holds the read lock during the count.
int BlackInRow(const CImage& image, int y, int left, int right) {
  int count = 0;
  for (int x = left; x < right; ++x) count += image.GetPixel(x, y) != 0;
  return count;
}

int BlackInColumn(const CImage& image, int x, int top, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) count += image.GetPixel(x, y) != 0;
  return count;
}

// Strictly more than the share: a side of 100 needs 81 black pixels, and 80 are not enough.
bool IsFrameLine(int black, int length) {
  return int64_t{black} * kFrameShareDenominator > int64_t{length} * kFrameShareNumerator;
}

// Each edge moves just inside the innermost frame line found within the frame depth inside it.
RECT InsideFrame(const CImage& image, const RECT& zone) {
  const RECT area = Intersection(zone, image.Bounds());
  if (IsEmpty(area)) return zone;
  // Taken from the zone and not from its part within the image, so a line must fill the share of
  // the whole side even where the zone sticks out.
  const int width = Width(zone), height = Height(zone);
  RECT pulled = zone;
  // The scans run inward without stopping, so a later hit replaces an earlier one. With the top at
  // 100 and lines in rows 102 and 103, the new top is 104. Right and bottom edges are exclusive,
  // so those scans store the line's own position instead of one beyond it.
  for (int y = area.top; y < std::min(area.top + kFrameDepth, area.bottom); ++y)
    if (IsFrameLine(BlackInRow(image, y, area.left, area.right), width)) pulled.top = y + 1;
  for (int y = area.bottom - 1; y >= std::max(area.bottom - kFrameDepth, area.top); --y)
    if (IsFrameLine(BlackInRow(image, y, area.left, area.right), width)) pulled.bottom = y;
  for (int x = area.left; x < std::min(area.left + kFrameDepth, area.right); ++x)
    if (IsFrameLine(BlackInColumn(image, x, area.top, area.bottom), height)) pulled.left = x + 1;
  for (int x = area.right - 1; x >= std::max(area.right - kFrameDepth, area.left); --x)
    if (IsFrameLine(BlackInColumn(image, x, area.top, area.bottom), height)) pulled.right = x;
  // When opposite edges meet or cross, the zone comes back unchanged, which the caller reads as
  // nothing to write.
  return IsEmpty(pulled) ? zone : pulled;
}

SIZE ImageSizeOf(CPage& page) {
  const CImage* bw = page.CreateImage(II_BW);
  return bw ? bw->GetSize() : SIZE{0, 0};
}

}  // namespace

std::vector<LETTER> PdfLettersOf(const CPage& page) {
  const CLetterCont* pdf = page.GetPdfLetters();
  if (!pdf) return {};
  CLetterCont converted;
  const CLetterCont* letters = page.TransOr2Ocr_PDFINFO_LETTERS(&converted, *pdf);
  if (!letters) return {};
  // Copied so that word ends can be added without changing the page's own letters, and so that the
  // result outlives `converted`.
  std::vector<LETTER> copy(letters->Letters().begin(), letters->Letters().end());
  // A text layer separates its words by spaces alone; the word they close ends where they begin.
  for (size_t i = 0; i + 1 < copy.size(); ++i)
    if (!IsSpace(copy[i]) && IsSpace(copy[i + 1])) copy[i].layout |= POS_WORD_END;
  return copy;
}

std::vector<LETTER> PdfLettersWithoutFieldValues(const CPage& page) {
  std::vector<LETTER> letters = PdfLettersOf(page);
  PDFINFO* info = page.GetPdfInfo();
  unsigned flags = 0;
  PDACROFORMFIELD* fields = nullptr;
  unsigned count = 0;
  // A failure to read the flags or the fields is not reported; the caller then gets every letter,
  // values included.
  if (GetLoadFlagsFromPdfInfo(info, &flags) != REC_OK || (flags & PDFINFO::kFieldValuesInText) == 0 ||
      GetAcroFormFieldsFromPdfInfo(info, &fields, &count) != REC_OK || count == 0)
    return letters;
  // The fields' ranges index the letters as PdfLettersOf returns them, so that function must
  // neither drop nor reorder any. Values are marked first and left out afterwards, because
  // removing them at once would shift the indexes of later fields.
  std::vector<bool> value(letters.size(), false);
  for (const PDACROFORMFIELD& field : std::span(fields, count)) {
    // letterEnd is exclusive and cut to the letters present; a range that starts beyond them marks
    // nothing.
    const size_t end = std::min<size_t>(field.letterEnd, letters.size());
    for (size_t i = field.letterStart; i < end; ++i) value[i] = true;
  }
  std::vector<LETTER> kept;
  for (size_t i = 0; i < letters.size(); ++i)
    if (!value[i]) kept.push_back(letters[i]);
  return kept;
}

// Letters are taken in order, each tested against the rectangle as already moved, so a label is
// cleared step by step. With the left side at 105 and letters from 100 to 110 and 110 to 120, it
// goes to 110 and then to 120. No limit is set on the total move here; MoveOffLabels applies one
// through KeepsItsPlace.
RECT MovedOffLetters(RECT rect, std::span<const LETTER> letters) {
  for (const LETTER& letter : letters) {
    if (!IsPrintedLetter(letter) || !Touches(rect, letter)) continue;
    rect = PulledBackFrom(rect, Box(letter));
  }
  return rect;
}

RECERR MakeAcroFormZones(CPage& page, std::vector<std::unique_ptr<CZone>>& zones) {
  PDACROFORMFIELD* records = nullptr;
  unsigned count = 0;
  RETURN_IF_FAILED(GetAcroFormFieldsFromPdfInfo(page.GetPdfInfo(), &records, &count));
  if (count == 0) return ZONE_NOTFOUND_WARN;
  const std::span<const PDACROFORMFIELD> fields(records, count);
  const SIZE image = ImageSizeOf(page);
  const std::vector<LETTER> letters = PdfLettersOf(page);

  const auto usable = [&](const PDACROFORMFIELD& field) { return field.present && UsableRect(field.rect, image); };
  // The widgets of a group of check boxes are read with it, never alone.
  std::vector<bool> in_group(fields.size(), false);
  // This pass must finish before any zone is made, because a widget may stand before its group in
  // the array. An unusable group claims no widgets, so they can still get zones of their own.
  for (const PDACROFORMFIELD& field : fields) {
    if (field.kind != PDACROFORMFIELD::kRadioGroup || !usable(field)) continue;
    for (const size_t widget : ChainedTo(field, fields)) in_group[widget] = true;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    const PDACROFORMFIELD& field = fields[i];
    if (in_group[i] || !usable(field)) continue;
    if (!UsableAlone(field.kind) && field.kind != PDACROFORMFIELD::kRadioGroup) continue;
    auto zone = std::make_unique<CZone>(field, fields);
    if (MovesOffLabels(*zone)) MoveOffLabels(*zone, letters);
    zones.push_back(std::move(zone));
  }
  return REC_OK;
}

void FitCheckMarkZones(CPage& page) {
  const std::vector<LETTER> letters = PdfLettersOf(page);
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (!IsCheckMarkZone(zone)) continue;
    std::vector<RECT> rects(zone.Rects().begin(), zone.Rects().end());
    std::vector<MarkLetter> found;
    for (size_t r = 0; r < rects.size(); ++r)
      for (const LETTER& letter : letters)
        if (IsPrintedLetter(letter) && Touches(rects[r], letter)) found.push_back({Box(letter), letter.code, r});
    if (found.empty()) continue;

    // In this first round no letter is marked inside yet, so the rectangles can only shrink away
    // from letters whose code is not shared.
    const std::set<char16_t> glyphs = GlyphCodes(found, rects.size());
    for (MarkLetter& letter : found) letter.outside = !glyphs.contains(letter.code);
    FitToMarks(rects, found);
    for (MarkLetter& letter : found) {
      // Measured against the rectangles as the first round left them. A glyph with 16 of its 20
      // columns inside has a share of 0.8 and is taken in whole; one with 4 of 20 has 0.2 and is
      // pushed out.
      const double share = ShareInside(letter.box, rects[letter.rect]);
      if (share > kMostlyInside) letter.inside = true;
      if (share < kMostlyOutside) letter.outside = true;
    }
    FitToMarks(rects, found);
    page.SetUserZoneLayout(i, rects);
  }
}

void PullInsideFrameLines(CPage& page) {
  const CImage* current = page.GetImage(II_CURRENT);
  const CImage* image = current && current->GetBitsPerPixel() == 1 ? current : page.CreateImage(II_BW);
  if (!image) return;
  const ImageReadLock reading(*image);
  if (!reading) return;
  const SIZE resolution = image->GetResolution();
  // The floor keeps the size test meaningful when an image states a low or zero resolution: at 200
  // dpi a zone still needs 67 by 26 pixels.
  const SIZE dpi = {std::max<int>(resolution.cx, kLeastFrameResolution),
                    std::max<int>(resolution.cy, kLeastFrameResolution)};
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (!MayHaveFrame(zone, dpi)) continue;
    const RECT inside = InsideFrame(*image, zone.rect);
    // Writing one rectangle loses nothing, since MayHaveFrame admits zones with at most one.
    if (inside != zone.rect) page.SetUserZoneLayout(i, std::span(&inside, 1));
  }
}

void KeepSurroundingLetters(CPage& page) {
  const std::vector<LETTER> letters = PdfLettersOf(page);
  const SIZE image = ImageSizeOf(page);
  const RECT bounds = {0, 0, image.cx, image.cy};
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    CZone& zone = *page.UserZone(i);
    if (!zone.formField || zone.type == ZT_IGNORE) continue;
    // Kept per zone: a letter near two rectangles of one zone is stored once, but a letter near
    // two fields is stored with both.
    std::vector<bool> taken(letters.size(), false);
    std::vector<LETTER> around;
    for (const RECT& rect : zone.Rects()) {
      const RECT area = Intersection(Inflate(rect, kSurroundingMargin, kSurroundingMargin), bounds);
      for (size_t j = 0; j < letters.size(); ++j) {
        if (taken[j] || !Touches(area, letters[j])) continue;
        taken[j] = true;
        around.push_back(letters[j]);
      }
    }
    if (around.empty()) continue;
    uint16_t left = around.front().left, top = around.front().top;
    for (const LETTER& letter : around) {
      left = std::min(left, letter.left);
      top = std::min(top, letter.top);
    }
    CLetterCont relative;
    // The common top left corner is subtracted, so the unsigned coordinates cannot fall below
    // zero; the offsets passed below carry the sign. For a zone at 200 with letters at 192 and
    // 205, the letters are stored at 0 and 13 and the offset is -8.
    for (LETTER letter : around) {
      letter.left = static_cast<uint16_t>(letter.left - left);
      letter.top = static_cast<uint16_t>(letter.top - top);
      relative.AddLetter(letter);
    }
    const POINT origin = {left, top};
    zone.formField->InitEnvLetters(relative, origin.x - zone.rect.left, origin.y - zone.rect.top);
  }
}

}  // namespace velmora
