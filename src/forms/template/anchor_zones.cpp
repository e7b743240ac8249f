/*
 * Creates anchor zones on a template page, fills them and changes their content or role. A new
 * zone starts over the whole black-and-white image; UpdateAnchorZone then moves it and fills its
 * anchor. Bitmaps are cropped from that image, while text and barcodes are recognized on a
 * temporary page with a single zone, after which the real zone shrinks to the letters found.
 * Changing content or role reads nothing from the image.
 */
#include "forms/template/anchor_zones.h"

#include <algorithm>

#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_error.h"
#include "layout/fit/fit_zones.h"
#include "page/anchors/anchor.h"
#include "page/images/page_geometry.h"
#include "page/images/page_pixels.h"
#include "page/letters/letter_store.h"
#include "page/letters/letter_text.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "preprocess/derived_images.h"
#include "recognition/recognize.h"
#include "support/format.h"
#include "support/settings/collection.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kLineFeed = u'\n';
constexpr uint16_t kFirstPrintable = 32;
constexpr uint16_t kFirstControlAbove = 127;
constexpr uint16_t kLastControlAbove = 159;
constexpr uint16_t kFirstLatin1Printable = 160;

bool EndsLine(const LETTER& letter) { return (letter.layout & POS_LINE_END) != 0; }
bool EndsBlock(const LETTER& letter) { return (letter.layout & POS_PARA_END) != 0; }

// A line feed in the result can come only from a line end, because a letter with code 10 is itself
// turned into U+FFFD. A space that ends a line is dropped: "a" and a line-ending space give "a"
// and a line feed, or just "a" if the space also ends the block.
void AppendPlain(std::u16string& text, const LETTER& letter) {
  const uint16_t code = letter.code;
  const bool control = code < kFirstPrintable || (code >= kFirstControlAbove && code <= kLastControlAbove);
  const char16_t shown = control ? kReplacement : static_cast<char16_t>(code);
  if (!EndsLine(letter)) {
    text += shown;
    return;
  }
  if (code != u' ') text += shown;
  if (!EndsBlock(letter)) text += kLineFeed;
}

void AppendEscaped(std::u16string& text, const LETTER& letter) {
  // Backslashes are doubled so that a real one cannot be taken for the start of an escape. Escaped
  // codes lie below 160, so two hex digits are enough: 10 becomes \x0a and 133 becomes \x85.
  const uint16_t code = letter.code;
  if (code == u'\\') {
    text += u"\\\\";
  } else if (code < kFirstLatin1Printable && (code < kFirstPrintable || code >= kFirstControlAbove)) {
    text += ToUtf16(Format("\\x%02x", code));
  } else if (!(code == u' ' && EndsLine(letter))) {
    text += static_cast<char16_t>(code);
  }
}

RECT BoxOf(const LETTER& letter) {
  return {letter.left, letter.top, letter.left + letter.width, letter.top + letter.height};
}

// Needs at least one letter, since front() on an empty span is undefined. Starting from the first
// letter's box instead of a zero rectangle keeps the origin out of the union.
RECT UnionOf(std::span<const LETTER> letters) {
  RECT box = BoxOf(letters.front());
  for (const LETTER& letter : letters.subspan(1)) box = BoundingBox(box, BoxOf(letter));
  return box;
}

std::unique_ptr<CAnchor> NewAnchor(int content) {
  switch (content) {
    case AC_TEXT: return std::make_unique<CTextAnchor>();
    case AC_BITMAP: return std::make_unique<CBitmapAnchor>();
    case AC_BARCODE: return std::make_unique<CBarcodeAnchor>();
    default: return nullptr;
  }
}

// Callers use the result without a null test, so this relies on ThrowError not returning.
CAnchor* RequireAnchor(const CPage& page, int index) {
  CAnchor* anchor = page.GetUserZoneAnchorInfo(index);
  if (!anchor) ThrowError(API_PARAMETER_ERR);
  return anchor;
}

// The rectangle in black-and-white coordinates.
RECERR ToBwCoordinates(const CPage& page, IMAGEINDEX ii, RECT& rect) {
  if (ii == II_BW || ii == II_OCR) return REC_OK;
  if (ii == II_ORIGINAL) RETURN_IF_FAILED(page.TransOr2Pre(rect, rect));
  return page.TransPre2Ocr(rect, rect);
}

// The letters of the first OCR zone of a page that was made to read one zone.
std::span<const LETTER> LettersOfFirstZone(const CPage& page) {
  // GetFromTo gives an inclusive range, hence the added 1: 0 to 4 is five letters. The span points
  // into the page's letter store, so the page must outlive it.
  int first = 0, last = 0;
  if (!page.GetLetters().GetFromTo(0, &first, &last)) return {};
  return page.GetLetters().Letters().subspan(first, last - first + 1);
}

// Reads one zone of a page made for it, in the collection that is current.
RECERR ReadSingleZone(CPage& temp, const ZONE& zone) {
  // Whichever step fails, the caller gets IMG_EMPTYANCHOR_ERR and not the cause.
  if (!GetSlotImg(&temp, II_BW)) return IMG_EMPTYANCHOR_ERR;
  if (UserZoneInsertRecord(temp, II_CURRENT, zone, 0) != REC_OK) return IMG_EMPTYANCHOR_ERR;
  if (FitUserZonesToContent(temp) != REC_OK) return IMG_EMPTYANCHOR_ERR;
  STATISTIC counted{};
  if (Failed(OcrRecognize(temp, counted))) return IMG_EMPTYANCHOR_ERR;
  return REC_OK;
}

ZONE ZoneToRead(const RECT& rect, FILLINGMETHOD method) {
  ZONE zone{};
  zone.rect = rect;
  zone.fm = method;
  return zone;
}

RECERR ReadTextAnchor(CPage& page, int index, CReadableAnchor& anchor, const RECT& rect) {
  std::unique_ptr<CPage> temp;
  // No rectangle is passed, so the whole image is taken over and the letters' positions need no
  // offset on this page, unlike those of a barcode.
  RETURN_IF_FAILED(ImgTransformFromPage(page.Handle(), II_BW, nullptr, nullptr, 1, &temp));
  RETURN_IF_FAILED(ReadSingleZone(*temp, ZoneToRead(rect, page.UserZone(index)->GetFillingMethod())));
  const std::span<const LETTER> letters = LettersOfFirstZone(*temp);
  const std::u16string text = LettersToText(letters, LetterTextForm::kPlain);
  if (text.empty()) return IMG_EMPTYANCHOR_ERR;
  const std::u16string first_line = text.substr(0, text.find(kLineFeed));
  if (first_line.empty()) return API_INTERNAL_ERR;
  // Pairs characters with letters by count: a first line "Name:" has 5 characters, so the first 5
  // letters belong to it. The minimum keeps first() within the span.
  const std::span<const LETTER> line = letters.first(std::min(first_line.size(), letters.size()));
  if (line.empty() || std::ranges::all_of(line, [](const LETTER& letter) { return IsAnchorSeparator(letter.code); }))
    return API_INTERNAL_ERR;
  page.SetUserZoneRect(index, UnionOf(line));
  SIZE resolution{};
  GetImgDPI(page, II_BW, resolution);
  anchor.SetResolution(resolution);
  return anchor.SetText(first_line);
}

RECERR ReadBarcodeAnchor(CPage& page, int index, IMAGEINDEX ii, CReadableAnchor& anchor, RECT rect) {
  if (ii == II_ORIGINAL) RETURN_IF_FAILED(page.TransOr2Pre(rect, rect));
  std::unique_ptr<CPage> temp;
  RETURN_IF_FAILED(ImgTransformFromPage(page.Handle(), II_CURRENT, &rect, nullptr, 1, &temp));
  const CZone& zone = *page.UserZone(index);
  // The temporary page holds just the crop, so its zone starts at 0,0: a rectangle from 200,100 to
  // 500,180 becomes 0,0 to 300,80.
  ZONE wanted = ZoneToRead({0, 0, Width(rect), Height(rect)}, FM_BARCODE);
  if (UserZoneInsertRecord(*temp, II_CURRENT, wanted, 0) != REC_OK) return IMG_EMPTYANCHOR_ERR;
  BAR_ENA types = {};
  bool binary = false;
  zone.GetBarTypes(types);
  zone.GetBarBinary(&binary);
  if (temp->SetUserZoneBarTypes(0, types) != REC_OK || temp->SetUserZoneBarBinary(0, binary) != REC_OK)
    return IMG_EMPTYANCHOR_ERR;
  STATISTIC counted{};
  if (Failed(OcrRecognize(*temp, counted))) return IMG_EMPTYANCHOR_ERR;
  const std::span<const LETTER> letters = temp->GetLetters().Letters();
  if (letters.empty() || (letters.size() == 1 && letters.front().code == kReplacement)) return IMG_EMPTYANCHOR_ERR;
  // The first value: up to the first letter after the first one that ends a block.
  size_t taken = letters.size();
  // With five letters and a block end on the third, i is 2 and taken becomes 3. Without a block
  // end, taken stays at 5.
  for (size_t i = 1; i < letters.size(); ++i) {
    if (EndsBlock(letters[i])) {
      taken = i + 1;
      break;
    }
  }
  const std::span<const LETTER> value = letters.first(taken);
  // Letter boxes are relative to the crop: a left edge of 15 in a crop that starts at 200 lies at
  // 215. The offset has to come before the conversion below, which expects page coordinates.
  RECT box = Offset(UnionOf(value), rect.left, rect.top);
  RETURN_IF_FAILED(page.TransPre2Ocr(box, box));
  page.SetUserZoneRect(index, box);
  SIZE resolution{};
  GetImgDPI(page, II_BW, resolution);
  anchor.SetResolution(resolution);
  // A binary value is written with escapes, so its control codes stay distinguishable in the text.
  // The view given to SetText points into records, which lives until the return.
  const std::vector<TextLineRecord> records = LettersToTextLines(value, binary);
  return anchor.SetText(records.empty() ? std::u16string_view() : std::u16string_view(records.front().text));
}

RECERR TakeBitmap(CPage& page, CBitmapAnchor& anchor, const RECT& rect) {
  const CImage* bw = GetSlotImg(&page, II_BW);
  // The former image is released before the crop is tried, so it is gone even when the crop fails.
  anchor.image = std::make_unique<CImage>();
  if (!bw || !anchor.image->GetImageArea(bw, &rect)) return GetImgErrorCode();
  return REC_OK;
}

// The mode decides how many slots count; an index left in a slot beyond that number is ignored.
std::span<const int> NamedReferences(const CZone& zone) {
  switch (zone.refAnchorMode) {
    case RAM_NONE: return {};
    case RAM_ONE: return std::span(zone.refAnchors).first(1);
    case RAM_TWO: return std::span(zone.refAnchors).first(2);
    default: return zone.refAnchors;
  }
}

}  // namespace

// A record is opened by the first letter after a block end, so empty input gives no records and a
// last block without an end mark is still kept. For A, then B ending a line, then C ending line
// and block, the text is AB, a line feed and C, or "ABC" in escape mode.
std::vector<TextLineRecord> LettersToTextLines(std::span<const LETTER> letters, bool escape) {
  std::vector<TextLineRecord> records;
  bool open = false;
  for (const LETTER& letter : letters) {
    if (!open) {
      records.push_back({BoxOf(letter), {}});
      open = true;
    }
    if (escape) {
      AppendEscaped(records.back().text, letter);
    } else {
      AppendPlain(records.back().text, letter);
    }
    if (EndsBlock(letter)) open = false;
  }
  return records;
}

// The first test also covers the space and control codes, which lie below 48. Digits, letters,
// '@', '=' and everything above '~' count as text.
bool IsAnchorSeparator(uint16_t code) {
  return code < u'0' || code == u':' || code == u';' || code == u'_' || code == u'`' || code == u'{' || code == u'|' ||
         code == u'}' || code == u'~';
}

RECERR InsertAnchorZone(CPage& page, int content, int role, int index) {
  const CImage* bw = GetSlotImg(&page, II_BW);
  if (content < AC_TEXT || content > AC_LETTERS || role < AT_POSITIONAL || role > AT_CHECK)
    return SetError(API_PARAMETER_ERR);
  if (index < 0 || index > page.UserZoneCount()) return SetError(ZONE_INDEX_ERR);
  if (!bw) return GetImgErrorCode();
  std::unique_ptr<CAnchor> anchor = NewAnchor(content);
  if (!anchor) return SetError(API_PARAMETER_ERR);
  // The default drift is measured at the page's resolution: a thirtieth of an inch measured in twips and rounded to
  // pixels may exceed the thirtieth that the template check allows a check anchor.
  anchor->type = static_cast<ANCHOR_TYPE>(role);
  anchor->SetResolution(bw->GetResolution());
  anchor->SetDefaultDrift();
  CZone zone;
  zone.type = ZT_IGNORE;
  zone.rect = bw->Bounds();
  zone.AttachAnchorInfo(std::move(anchor));
  return UserZoneInsert(page, II_BW, zone, index);
}

RECERR UpdateAnchorZone(CPage& page, IMAGEINDEX ii, const RECT& wanted, int index) {
  // Stays in force until the return, because the readers below recognize their temporary pages in
  // the current collection.
  const TemporaryCollection reading;
  if (!GetSlotImg(&page, II_BW)) return GetImgErrorCode();
  RETURN_IF_FAILED(CheckZoneIndex(page, ZoneList::kUser, index));
  // A zone without an anchor, or a rectangle that cannot be brought to the black-and-white image, is refused before
  // the zone is touched: a half-converted rectangle would misplace it.
  CAnchor* anchor = RequireAnchor(page, index);
  RECT rect = wanted;
  RETURN_IF_FAILED(ToBwCoordinates(page, ii, rect));
  // The page records a rectangle that it refuses without returning it; the old rectangle then stays.
  const unsigned errors_before = ThreadError().serial;
  page.SetUserZoneRect(index, rect);
  if (ThreadError().serial != errors_before && Failed(LastError())) return LastError();
  switch (anchor->GetType()) {
    case AC_TEXT: return ReadTextAnchor(page, index, *AsReadable(anchor), rect);
    case AC_BITMAP: return TakeBitmap(page, static_cast<CBitmapAnchor&>(*anchor), rect);
    // Gets the rectangle as the caller gave it, since ReadBarcodeAnchor does its own conversion
    // from ii; rect has already been converted.
    case AC_BARCODE: return ReadBarcodeAnchor(page, index, ii, *AsReadable(anchor), wanted);
    default: return SetError(API_PARAMETER_ERR);
  }
}

RECERR SetAnchorContent(CPage& page, int index, int content) {
  RETURN_IF_FAILED(CheckZoneIndex(page, ZoneList::kUser, index));
  if (content < AC_TEXT || content > AC_LETTERS) return SetError(API_PARAMETER_ERR);
  const CAnchor* old = RequireAnchor(page, index);
  // NewAnchor returns null for these two, and its result is used below without a null test.
  if (content == AC_LINE || content == AC_LETTERS) return SetError(API_PARAMETER_ERR);
  if (old->GetType() == content) return REC_OK;
  std::unique_ptr<CAnchor> made = NewAnchor(content);
  made->type = old->type;
  const CReadableAnchor* old_readable = AsReadable(old);
  if (CReadableAnchor* readable = AsReadable(made.get()); readable && old_readable) {
    // The results of both setters are ignored, so an expression or text that the new anchor
    // refuses does not stop the change.
    const SavedError unreported;
    readable->SetRegExp(old_readable->GetRegExp());
    if (!old_readable->GetText().empty()) readable->SetText(old_readable->GetText());
  }
  if (content != AC_BARCODE) page.SetUserZoneBarTypes(index, nullptr);
  // Has to come last: old and old_readable point to the anchor that this call replaces.
  return page.SetUserZoneAnchorInfo(index, std::move(made));
}

bool IsReferencedAnchor(const CPage& page, int index) {
  for (int i = 0; i < page.UserZoneCount(); ++i)
    if (std::ranges::find(NamedReferences(*page.UserZone(i)), index) != NamedReferences(*page.UserZone(i)).end())
      return true;
  return false;
}

RECERR SetAnchorType(CPage& page, int index, int role) {
  if (role < AT_POSITIONAL || role > AT_CHECK) return SetError(API_PARAMETER_ERR);
  RETURN_IF_FAILED(CheckZoneIndex(page, ZoneList::kUser, index));
  CAnchor* anchor = RequireAnchor(page, index);
  const auto wanted = static_cast<ANCHOR_TYPE>(role);
  if (anchor->type == wanted) return REC_OK;
  if (anchor->type == AT_REFERENCE && IsReferencedAnchor(page, index)) return SetError(API_PARAMETER_ERR);
  // Worked out before the type is overwritten. Entering or leaving the check role resets the drift
  // to its default; a change between other roles keeps the drift as it was set.
  const bool check_involved = anchor->type == AT_CHECK || wanted == AT_CHECK;
  anchor->type = wanted;
  if (check_involved) anchor->SetDefaultDrift();
  page.OnUserZoneChanged(false);
  return REC_OK;
}

}  // namespace velmora
