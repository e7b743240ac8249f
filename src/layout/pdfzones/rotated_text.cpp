#include "layout/pdfzones/rotated_text.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/settings/keys/layout.h"
#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "image/image.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "layout/pdfzones/letter_repairs.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/deskew/page_deskew.h"

namespace velmora {
namespace {

constexpr int kUpright = 0, kColumn = 1, kUpward = 2, kDownward = 3;
// Upright snippets of more letters than this inside a column are text of their own.
constexpr int kLongestSnippet = 3;

constexpr int kFrameGlyphSize = 300;  // pixels
constexpr int kFrameMargin = 5;       // pixels

bool HasArea(const LETTER& letter) { return letter.width != 0 && letter.height != 0; }

struct TurnedPass {
  IMG_ROTATE turn, turn_back;
  ZONETYPE zone_type;
};

constexpr TurnedPass PassOf(PdfTurnedText kind) {
  switch (kind) {
    case PdfTurnedText::kUpward: return {ROT_RIGHT, ROT_LEFT, ZT_LEFTTEXT};
    case PdfTurnedText::kDownward: return {ROT_LEFT, ROT_RIGHT, ZT_RIGHTTEXT};
    case PdfTurnedText::kVertical: break;
  }
  return {ROT_LEFT, ROT_RIGHT, ZT_VERTTEXT};
}

bool IsTaken(PdfTurnedText kind, const LETTER& letter, bool marked) {
  if (kind == PdfTurnedText::kUpward) return DirectionCode(letter) == kUpward;
  return DirectionCode(letter) == kDownward || marked;
}

// A snippet lies in the column of the letter above it, or starts the next column to the left, or heads that column.
bool SnippetInColumn(const RECT& snippet, const LETTER& above, const LETTER& below) {
  const bool under_above = snippet.top >= above.top && snippet.right > above.left && snippet.left < Right(above);
  const bool over_below = Bottom(below) >= snippet.bottom && snippet.right > below.left && snippet.left < Right(below);
  const bool below_starts_next_column = below.top <= above.top && Right(below) <= above.left;
  const bool heads_next_column = snippet.top <= above.top && snippet.right <= above.left;
  return (under_above && over_below) || (under_above && below_starts_next_column) || (heads_next_column && over_below);
}

void MarkSnippet(std::span<const LETTER> letters, std::vector<uint8_t>& marks, int k) {
  const int n = static_cast<int>(letters.size());
  const int above = HasArea(letters[k - 1]) ? k - 1 : k - 2;
  if (above < 0 || DirectionCode(letters[above]) != kColumn) return;
  int upright = 1, below = -1;
  for (int m = k + 1; m < n; ++m) {
    if (!HasArea(letters[m])) continue;
    if (DirectionCode(letters[m]) != kUpright) {
      below = m;
      break;
    }
    if (++upright > kLongestSnippet) return;
  }
  if (below < 0 || DirectionCode(letters[below]) != kColumn) return;
  RECT snippet = kInvertedRect;
  for (int i = k; i < below; ++i) {
    if (HasArea(letters[i])) snippet = BoundingBox(snippet, Box(letters[i]));
  }
  if (!SnippetInColumn(snippet, letters[above], letters[below])) return;
  std::fill(marks.begin() + k, marks.begin() + below, 1);
}

std::unique_ptr<CImage> ImageFor(CPage& page, SIZE& size) {
  auto image = std::make_unique<CImage>();
  if (page.GetImage(II_BGLAYER)) {
    const CImage* bw = page.CreateImage(II_BW);
    if (!bw || !image->GetImageArea(bw, nullptr)) return nullptr;
    size = image->GetSize();
    return image;
  }
  size = page.GetOriginalSize();
  _IMG_INFO info{};
  page.GetOriginalImgInfo(&info);
  const tagIMAGE turned{
      .size = {info.Size.cy, info.Size.cx}, .resolution = {info.DPI.cy, info.DPI.cx}, .bits_per_pixel = 1};
  return image->Attach(turned) ? std::move(image) : nullptr;
}

bool AttachTwice(CPage& turned, std::unique_ptr<CImage> image) {
  auto copy = std::make_unique<CImage>();
  if (!copy->GetImageArea(image.get(), nullptr) &&
      !copy->Attach(tagIMAGE{.size = image->GetSize(), .resolution = image->GetResolution(), .bits_per_pixel = 1})) {
    return false;
  }
  return turned.Attach(II_CURRENT, std::move(image)) && turned.Attach(II_BW, std::move(copy));
}

// The page's OCR zones are done already, and its automatic and ignore zones keep their part. Without a background
// layer the temporary page is not turned, so the zones are turned here with its letters.
bool CopyZones(const CPage& page, CPage& turned, SIZE size, const TurnedPass& pass, bool turn_zones) {
  const auto insert = [&](ZONETYPE type, RECT rect, uint32_t userdata) {
    if (turn_zones) ImgRotateRect(size, &rect, pass.turn);
    CZone zone;
    zone.type = type;
    zone.userdata = userdata;
    zone.rect = rect;
    return turned.InsertUserZone(0, zone);
  };
  for (const auto& zone : page.OCRZones()) {
    for (const RECT& rect : zone->Rects()) {
      if (!insert(ZT_IGNORE, rect, 0)) return false;
    }
  }
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.type != ZT_AUTO && zone.type != ZT_IGNORE) continue;
    for (const RECT& rect : zone.Rects()) {
      if (!insert(zone.type, rect, static_cast<uint32_t>(i))) return false;
    }
  }
  return true;
}

void CopyLetters(PdfTurnedText kind, const CLetterCont& letters, std::span<const uint8_t> marks, SIZE size,
                 IMG_ROTATE turn, CLetterCont& target) {
  const std::span<const LETTER> all = letters.Letters();
  for (int i = 0; i < std::ssize(all); ++i) {
    const bool marked = i < std::ssize(marks) && marks[i] != 0;
    if (!HasArea(all[i]) || IsFrameGlyph(all, i) || !IsTaken(kind, all[i], marked)) continue;
    LETTER letter = all[i];
    RECT box = Box(letter);
    ImgRotateRect(size, &box, turn);
    SetBox(letter, box);
    SetDirectionCode(letter, kUpright);
    letter.ext = 0;
    target.AddLetter(letter);
  }
}

void CopyLines(const CPage& page, CPage& turned, SIZE size, IMG_ROTATE turn) {
  for (const RLINE& line : page.Lines()) turned.InsertLine(turned.LineCount(), ImgRotateLine(size, line, turn));
}

void TakeZonesBack(const CPage& turned, CPage& page, const TurnedPass& pass) {
  const CImage* bw = turned.GetImage(II_BW);
  const SIZE size = bw ? bw->GetSize() : SIZE{};
  for (const auto& found : turned.OCRZones()) {
    if (found->type != ZT_FLOW) continue;
    CZone zone = *found;
    RECT box = zone.rect;
    ImgRotateRect(size, &box, pass.turn_back);
    zone.type = pass.zone_type;
    zone.SetRects(std::span(&box, 1), 0);
    if (zone.u_zone_ind >= 0) {
      const CZone* source = turned.UserZone(zone.u_zone_ind);
      zone.u_zone_ind = source ? static_cast<int>(source->userdata) : ZoneProperties::kNoZone;
    }
    page.InsertOCRZone(page.OCRZoneCount(), zone);
  }
}

bool IsTurned(const LETTER& letter) {
  const int direction = DirectionCode(letter);
  return direction == kUpward || direction == kDownward;
}

// The next letter goes on the turned line of the one before: it runs the same way and follows it along the line, no
// further from it than the line is thick.
bool ContinuesTurnedLine(const LETTER& before, const LETTER& next) {
  if (!IsTurned(next) || DirectionCode(before) != DirectionCode(next)) return false;
  const int thickness = std::max(before.width, next.width);
  const bool across = next.left <= Right(before) && Right(next) >= before.left;
  const int gap = std::max(next.top - Bottom(before), before.top - Bottom(next));
  return across && gap <= thickness;
}

struct TurnedLine {
  int first, last;  // letter indices
};

std::vector<TurnedLine> TurnedLines(std::span<const LETTER> letters) {
  std::vector<TurnedLine> lines;
  const int n = static_cast<int>(letters.size());
  for (int first = 0; first < n;) {
    if (!IsTurned(letters[first]) || !HasArea(letters[first])) {
      ++first;
      continue;
    }
    int last = first;
    for (int next = first + 1; next < n; ++next) {
      if (!HasArea(letters[next])) continue;
      if (!ContinuesTurnedLine(letters[last], letters[next])) break;
      last = next;
    }
    lines.push_back({first, last});
    first = last + 1;
  }
  return lines;
}

// Two zones of turned text that a zone between them kept apart can grow over one line: the one gives way to the other,
// which takes in its box, so that the line is read once.
void MergeTurnedZonesOfOneLine(CPage& page, int first_zone) {
  for (int z = page.OCRZoneCount() - 1; z > first_zone; --z) {
    const CZone& later = *page.OCRZone(z);
    if (later.RectCount() != 1) continue;
    for (int earlier = first_zone; earlier < z; ++earlier) {
      const CZone& zone = *page.OCRZone(earlier);
      if (zone.RectCount() != 1 || zone.type != later.type) continue;
      const int64_t common = Area(Intersection(zone.rect, later.rect));
      if (2 * common <= std::min(Area(zone.rect), Area(later.rect))) continue;
      page.SetOCRZoneRect(earlier, BoundingBox(zone.rect, later.rect));
      page.DeleteOCRZone(z);
      break;
    }
  }
}

// The zones of turned text keep clear of the upright zones, and so end where a turned line enters one: each grows
// over the whole of the lines it holds, whose letters then follow their line into it.
void GrowTurnedZonesOverTheirLines(CPage& page, int first_zone, std::span<const LETTER> letters) {
  const std::vector<TurnedLine> lines = TurnedLines(letters);
  for (int z = first_zone; z < page.OCRZoneCount(); ++z) {
    const CZone& zone = *page.OCRZone(z);
    if (zone.RectCount() != 1) continue;
    RECT grown = zone.rect;
    for (const TurnedLine& line : lines) {
      RECT box = kInvertedRect;
      bool held = false;
      for (int i = line.first; i <= line.last; ++i) {
        if (!HasArea(letters[i])) continue;
        box = BoundingBox(box, Box(letters[i]));
        held |= Contains(zone.rect, Center(Box(letters[i])));
      }
      if (held) grown = BoundingBox(grown, box);
    }
    if (grown != zone.rect) page.SetOCRZoneRect(z, grown);
  }
  MergeTurnedZonesOfOneLine(page, first_zone);
}

}  // namespace

bool IsFrameGlyph(std::span<const LETTER> letters, int i) {
  const LETTER& frame = letters[i];
  if (frame.width < kFrameGlyphSize && frame.height < kFrameGlyphSize) return false;
  for (int m = 0; m < std::ssize(letters); ++m) {
    const LETTER& inner = letters[m];
    if (m == i || inner.width > frame.width || inner.height > frame.height) continue;
    // Inside the frame, not merely reaching into it: the box of a large letter, a drop capital of three lines, is as
    // tall as its font and reaches into the heading above it, whose letters it does not hold.
    if (inner.left >= frame.left + kFrameMargin && inner.top >= frame.top + kFrameMargin &&
        Right(inner) <= Right(frame) - kFrameMargin && Bottom(inner) <= Bottom(frame) - kFrameMargin) {
      return true;
    }
  }
  return false;
}

std::vector<uint8_t> MarkVerticalColumns(std::span<const LETTER> letters) {
  const int n = static_cast<int>(letters.size());
  std::vector<uint8_t> marks(n);
  for (int i = 0; i < n; ++i) marks[i] = DirectionCode(letters[i]) == kColumn;
  if (n < 3 || std::ranges::find(marks, 1) == marks.end()) return marks;
  for (int k = 1; k + 1 < n; ++k) {
    if (DirectionCode(letters[k]) == kUpright) MarkSnippet(letters, marks, k);
  }
  return marks;
}

void ZoneTurnedText(CPage& page, const PdfTurnedNotes& notes, std::span<const uint8_t> marks, bool hidden_text,
                    const CLetterCont& letters) {
  if (notes.vertical) {
    DecompPdfRotatedText(page, PdfTurnedText::kVertical, marks, hidden_text, letters);
    return;
  }
  const int first_turned_zone = page.OCRZoneCount();
  RECERR upward = REC_OK;
  if (notes.upward) upward = DecompPdfRotatedText(page, PdfTurnedText::kUpward, marks, hidden_text, letters);
  if (notes.downward && (!Failed(upward) || upward == ZONE_NOTFOUND_ERR)) {
    DecompPdfRotatedText(page, PdfTurnedText::kDownward, marks, hidden_text, letters);
  }
  GrowTurnedZonesOverTheirLines(page, first_turned_zone, letters.Letters());
}

namespace {

bool IsReadZone(const CZone& zone) { return zone.type == ZT_FLOW || zone.type == ZT_TABLE; }

// A zone that the image found and read turned, as a note in a margin, holds less of its line than the layer does: a
// word the image took for a speck, or the line's end, lies past it. Where its letters are the layer's turned ones, it
// gives way to the zone that the layer makes of the whole line; kept, it would cut that line in two and have both
// halves read it.
bool IsImageTurnedZone(const CZone& zone) { return IsTurnedText(zone.type) && zone.RectCount() == 1; }

// The letters of the layer that no upright zone reads: text turned a quarter, and the characters of vertical columns
// (`marks`, same indices).
struct OffUpright {
  std::span<const LETTER> letters;
  std::span<const uint8_t> marks;
  bool turned_too;  // whether turned text counts, or vertical columns alone

  bool operator()(size_t i) const { return marks[i] || (turned_too && IsTurned(letters[i])); }
};

// A zone that the image gave to lines of turned text or to vertical columns would have them read across, or each
// column as lines of one character: it gives way to the zones of that text.
void DropTurnedZones(CPage& page, const OffUpright& off) {
  for (int i = page.OCRZoneCount() - 1; i >= 0; --i) {
    const CZone& zone = *page.OCRZone(i);
    if (!IsReadZone(zone) && !IsImageTurnedZone(zone)) continue;
    int turned = 0, upright = 0;
    for (size_t k = 0; k < off.letters.size(); ++k) {
      const LETTER& letter = off.letters[k];
      if (letter.code == u' ' || !Contains(zone.rect, Center(Box(letter)))) continue;
      ++(off(k) ? turned : upright);
    }
    if (turned > upright) page.DeleteOCRZone(i);
  }
}

// A zone of upright lines that also holds turned text wholly beside them, as a label turned along the page's edge
// next to a table or a block of cards, would read that text across, a word to a line: the zone is cut back to its
// upright letters' side, so that the turned text is zoned as its own. Turned text among the upright lines stays.
void CutTurnedTextOffZones(CPage& page, const OffUpright& off) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (!IsReadZone(zone) || zone.RectCount() != 1) continue;
    RECT upright = kInvertedRect, turned = kInvertedRect;
    for (size_t k = 0; k < off.letters.size(); ++k) {
      const LETTER& letter = off.letters[k];
      if (letter.code == u' ' || !HasArea(letter) || !Contains(zone.rect, Center(Box(letter)))) continue;
      RECT& side = off(k) ? turned : upright;
      side = BoundingBox(side, Box(letter));
    }
    if (IsEmpty(upright) || IsEmpty(turned)) continue;
    RECT cut = zone.rect;
    if (turned.left > upright.right) {
      cut.right = turned.left - 1;
    } else if (turned.right < upright.left) {
      cut.left = turned.right + 1;
    } else {
      continue;
    }
    page.SetOCRZoneRect(i, cut);
  }
}

bool IsReadInZone(const CPage& page, const LETTER& letter) {
  const POINT middle = Center(Box(letter));
  return std::ranges::any_of(page.OCRZones(), [&](const auto& zone) {
    return zone->type != ZT_GRAPHIC && zone->type != ZT_IGNORE && Contains(zone->rect, middle);
  });
}

// A turned line whose end stands inside a zone of upright text, as a label turned over the head row of a table, would
// be read as two words, the one in its own zone and the other among the upright lines: where part of such a line is
// taken, the whole of it is.
void TakeWholeTurnedLines(std::span<const LETTER> letters, std::span<const TurnedLine> lines,
                          std::vector<uint8_t>& taken) {
  for (const TurnedLine& line : lines) {
    if (std::none_of(taken.begin() + line.first, taken.begin() + line.last + 1, [](uint8_t t) { return t != 0; })) {
      continue;
    }
    for (int i = line.first; i <= line.last; ++i) taken[i] |= IsTurned(letters[i]);
  }
}

}  // namespace

void ZoneTurnedTextLayer(CPage& page) {
  if (!page.isTextualPdf()) return;
  CLetterCont mapped, letters;
  letters.CopyFrom(*page.TransOr2Ocr_PDFINFO_LETTERS(&mapped, *page.GetPdfLetters()));
  // The layer's characters stacked one per line are its vertical columns, as the text layer's own road finds them.
  // Like there, they are zoned even when turned text is not looked for.
  const CImage* bw = page.GetImage(II_BW);
  JoinVerticalColumns(letters, bw && bw->HasPixels() ? bw : nullptr);
  const std::vector<uint8_t> column_marks = MarkVerticalColumns(letters.Letters());
  const OffUpright off{.letters = letters.Letters(), .marks = column_marks, .turned_too = sts_DecompFindRotatedText};
  bool any = false;
  for (size_t i = 0; i < off.letters.size() && !any; ++i) any = off(i);
  if (!any) return;
  // The engines read no turned zone of right-to-left lines: read across, such lines give at least some of their words.
  if (!IsArabicPage(page) && !IsHebrewPage(page)) {
    DropTurnedZones(page, off);
    CutTurnedTextOffZones(page, off);
  }
  std::vector<uint8_t> outside(off.letters.size());
  for (size_t i = 0; i < off.letters.size(); ++i) outside[i] = off(i) && !IsReadInZone(page, off.letters[i]);
  const std::vector<TurnedLine> lines = off.turned_too ? TurnedLines(off.letters) : std::vector<TurnedLine>{};
  TakeWholeTurnedLines(off.letters, lines, outside);
  std::vector<LETTER> taken;
  std::vector<uint8_t> marks;
  for (size_t i = 0; i < off.letters.size(); ++i) {
    if (!outside[i]) continue;
    taken.push_back(off.letters[i]);
    marks.push_back(column_marks[i]);
  }
  if (taken.empty()) return;
  const auto has = [&](int direction) {
    return std::ranges::any_of(taken, [&](const LETTER& letter) { return DirectionCode(letter) == direction; });
  };
  const PdfTurnedNotes notes = {
      .upward = has(kUpward), .downward = has(kDownward), .vertical = std::ranges::find(marks, 1) != marks.end()};
  CLetterCont kept;
  kept.Attach(std::move(taken));
  ZoneTurnedText(page, notes, marks, false, kept);
}

RECERR DecompPdfRotatedText(CPage& page, PdfTurnedText kind, std::span<const uint8_t> marks, bool hidden_text,
                            const CLetterCont& letters) {
  const TurnedPass pass = PassOf(kind);
  CPage turned;
  turned.SetPageDescriptor(page.GetPageDescriptor());
  SIZE size{};
  std::unique_ptr<CImage> image = ImageFor(page, size);
  if (!image || !AttachTwice(turned, std::move(image))) return MEM_NOMEMORY_ERR;
  const bool has_background = page.GetImage(II_BGLAYER) != nullptr;
  if (!CopyZones(page, turned, size, pass, !has_background)) return LastError();
  if (has_background) RETURN_IF_FAILED(ImgRotate(turned, pass.turn));
  CopyLetters(kind, letters, marks, size, pass.turn, turned.GetLetters());
  CopyLines(page, turned, size, pass.turn);

  const CLetterCont turned_letters = turned.GetLetters();
  if (const RECERR result = DecompPdf(turned, {.hiddenText = hidden_text, .letters = &turned_letters})) {
    return result;
  }
  TakeZonesBack(turned, page, pass);
  return REC_OK;
}

}  // namespace velmora
