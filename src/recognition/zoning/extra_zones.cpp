// The zones that Kernel.Decomp.ExtraZonesOnPages names, and the background layer of PDF pages.
#include "recognition/zoning/extra_zones.h"

#include <algorithm>

#include "core/settings/keys/layout.h"
#include "core/settings/keys/pdf.h"
#include "geometry/rect.h"
#include "layout/page_description.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora {
namespace {

// Reads a text that lists zones page by page, inserts those of the current page as user zones, and
// sets what automatic zoning may still look for; it also switches the background layer of PDF
// pages. ZoneLocateExtraZones first sets the page to find nothing, then hands the text to
// ExtraZoneReader, which takes it apart from left to right with Tokens. Boxes are scaled to pixels
// of the chosen image and inserted from index 0, ahead of zones already there.
template <class... Args>
void Note(PlacedFormat format, const Args&... args) {
  Trace(LogModule::kLayout, format, args...);
}

// Consumes a view of the text from the front and holds no copy, so the string must outlive it.
// Take removes a token only on a full, case-sensitive match, which lets callers try one
// alternative after another.
class Tokens {
 public:
  explicit Tokens(std::u16string_view text) : text_(text) {}

  bool AtEnd() const { return text_.empty(); }
  bool Take(std::u16string_view token) {
    if (!text_.starts_with(token)) return false;
    text_.remove_prefix(token.size());
    return true;
  }
  void SkipBlanks() { SkipWhile(IsAsciiSpace); }
  void SkipSeparator() {
    SkipWhile([](char32_t c) { return c == ',' || IsAsciiSpace(c); });
  }
  void SkipBlock() {
    SkipWhile([](char32_t c) { return c != '}'; });
  }

  // A number too large for any page is held at a limit that the unit conversions cannot overflow.
  bool TakeInteger(int& value) {
    // The cap also keeps the int arithmetic below in range: at most 10 * 100,000,000 + 9 =
    // 1,000,000,009 is formed before std::min cuts it back, however many digits follow.
    constexpr int kLimit = 100'000'000;
    SkipBlanks();
    const bool negative = Take(u"-");
    if (!negative) Take(u"+");
    if (AtEnd() || !IsAsciiDigit(text_[0])) return false;
    for (value = 0; !AtEnd() && IsAsciiDigit(text_[0]); text_.remove_prefix(1)) {
      value = std::min(10 * value + (text_[0] - '0'), kLimit);
    }
    if (negative) value = -value;
    return true;
  }

 private:
  void SkipWhile(bool (*skipped)(char32_t)) {
    while (!AtEnd() && skipped(text_[0])) text_.remove_prefix(1);
  }

  std::u16string_view text_;
};

// Page and setting change together because CorrectedPageDesc starts from the setting, while
// ZoneLocator reads the page's own descriptor.
void DescribePage(CPage& page, unsigned descriptor) {
  page.SetPageDescriptor(descriptor);
  sts_DecompPageDesc = descriptor;
}

// New zones are inserted as ignore zones, so that the barcode checks pass over them, and activated at the end.
class ExtraZoneReader {
 public:
  ExtraZoneReader(CPage& page, std::u16string_view description) : page_(page), tokens_(description) {}

  RECERR Run() {
    full_page_ = tokens_.Take(u"FullPage ");
    if (!full_page_ && !tokens_.Take(u"ZonesOnly ")) return Malformed();
    if (!tokens_.Take(u"Original ") && tokens_.Take(u"Current ")) image_ = II_CURRENT;
    if (Failed(ImgGetInfo(page_, image_, &info_))) return Malformed();
    while (!tokens_.AtEnd()) RETURN_IF_FAILED(ReadPageBlock());
    return Activate();
  }

 private:
  enum class Unit { kPixel, kMillimetre, kHundredthInch };
  enum class Kind { kText, kBarcode, kAuto };

  static RECERR Malformed() { return SetError(IMG_DESCRIPTOR_ERR); }

  RECERR ReadPageBlock() {
    int number = 0;
    if (!tokens_.Take(u"Page") || !tokens_.TakeInteger(number) || !tokens_.Take(u"{")) return Malformed();
    tokens_.SkipBlanks();
    // The block of another page is passed over unparsed up to its brace, which the loop below then
    // takes. A unit named in it therefore has no effect on later blocks.
    if (number != page_.GetPage()) tokens_.SkipBlock();
    while (!tokens_.AtEnd() && !tokens_.Take(u"}")) {
      RETURN_IF_FAILED(ReadZone());
      tokens_.SkipSeparator();
    }
    tokens_.SkipBlanks();
    return REC_OK;
  }

  RECERR ReadZone() {
    constexpr int kMinSize = 50;
    // The unit is optional and stays in force for the zones that follow, across page blocks too:
    // after "mm Txt(...), Bar(...)" both boxes are in millimetres.
    if (tokens_.Take(u"px ")) {
      unit_ = Unit::kPixel;
    } else if (tokens_.Take(u"mm ")) {
      unit_ = Unit::kMillimetre;
    } else if (tokens_.Take(u"in ")) {
      unit_ = Unit::kHundredthInch;
    }
    tokens_.SkipBlanks();
    Kind kind = Kind::kText;
    if (tokens_.Take(u"Bar(")) {
      kind = Kind::kBarcode;
    } else if (tokens_.Take(u"Auto(")) {
      kind = Kind::kAuto;
    } else if (!tokens_.Take(u"Txt(")) {
      return Malformed();
    }

    RECT rect{};
    const bool complete = ReadCoordinate(rect.left, info_.DPI.cx) && ReadCoordinate(rect.top, info_.DPI.cy) &&
                          ReadCoordinate(rect.right, info_.DPI.cx) && ReadCoordinate(rect.bottom, info_.DPI.cy);
    if (!complete || !tokens_.Take(u")")) return Malformed();
    // A box may reach past the right or bottom edge and is cut there, but one that starts at a
    // negative coordinate is skipped below.
    rect.right = std::min(rect.right, info_.Size.cx - 1);
    rect.bottom = std::min(rect.bottom, info_.Size.cy - 1);
    Note("Next zone: %d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
    if (rect.left >= 0 && rect.top >= 0 && Width(rect) >= kMinSize && Height(rect) >= kMinSize) return Add(kind, rect);
    Note("Skipped");
    return REC_OK;
  }

  bool ReadCoordinate(int32_t& pixels, int64_t dpi) {
    constexpr int64_t kLimit = 1 << 29;
    int value = 0;
    if (!tokens_.TakeInteger(value)) return false;
    tokens_.SkipSeparator();
    // At 300 dpi, 50 mm gives 50 * 300 * 10 / 254 = 590 pixels, and 150 hundredths of an inch give
    // 450; fractions are dropped.
    const int64_t scaled = unit_ == Unit::kMillimetre ? value * dpi * 10 / 254 : value * dpi / 100;
    pixels = unit_ == Unit::kPixel ? value : static_cast<int32_t>(std::clamp(scaled, -kLimit, kLimit));
    return true;
  }

  RECERR Add(Kind kind, const RECT& rect) {
    if (kind == Kind::kAuto) return AddChecked(rect);
    if (kind == Kind::kBarcode) {
      Note("Adding barcode zone");
      return Insert(BarcodeZone(rect, EnabledBarcodeMethod()));
    }
    Note(full_page_ ? "Text zone not needed in FullPage mode" : "Adding text zone");
    return AddText(rect, CZone().filter);
  }

  // Tries the box as a barcode by really inserting it at count_. On success the zone stays and
  // becomes an ignore zone like the rest. After any other result it is removed, if the user zone
  // count shows that it went in, and the box is taken as text.
  RECERR AddChecked(const RECT& rect) {
    Note("Checking auto zone");
    const CZone zone = BarcodeZone(rect, EnabledBarcodeMethod());
    const int count_before = page_.UserZoneCount();
    if (ZoneCheckBarcode(page_, image_, &zone, count_) == REC_OK) {
      Note("Adding auto barcode zone");
      return page_.SetUserZoneType(count_++, ZT_IGNORE) ? REC_OK : LastError();
    }
    if (page_.UserZoneCount() > count_before) RETURN_IF_FAILED(UserZoneDelete(page_, count_));
    Note(full_page_ ? "Auto text zone not needed in FullPage mode" : "Adding auto text zone");
    return AddText(rect, FILTER_ALL);
  }

  RECERR AddText(const RECT& rect, CHR_FILTER filter) {
    // FullPage ends with automatic zoning of everything, which is left to find the text itself.
    if (full_page_) return REC_OK;
    CZone zone;
    zone.rect = rect;
    zone.filter = filter;
    return Insert(zone);
  }

  RECERR Insert(ZONE zone) {
    zone.type = ZT_IGNORE;
    return UserZoneInsertRecord(page_, image_, zone, count_++);
  }

  RECERR Activate() {
    constexpr RECT kPlaceholder{0, 0, 10, 10};
    page_.FreeOCRZoneBuffer();
    Note("Activating all %d zones", page_.UserZoneCount());
    for (int i = 0; i < page_.UserZoneCount(); ++i) page_.SetUserZoneType(i, ZT_FLOW);
    if (full_page_) {
      Note("Setting page descriptor to all AUTO");
      DescribePage(page_, kFindEverything);
    } else if (page_.UserZoneCount() == 0) {
      // Without any zone the whole page would be zoned.
      return UserZoneInsertRecord(page_, image_, BarcodeZone(kPlaceholder, FM_BARCODE), 0);
    }
    return REC_OK;
  }

  CPage& page_;
  Tokens tokens_;
  bool full_page_ = false;
  IMAGEINDEX image_ = II_ORIGINAL;
  IMG_INFO info_{};
  Unit unit_ = Unit::kPixel;
  // Zones added so far, and so the index of the next one; zones the page had before move up behind
  // them.
  int count_ = 0;
};

}  // namespace

RECERR ZoneLocateExtraZones(CPage& page, std::u16string_view description) {
  Note("hPage=%p, exzonestr=[%S]", &page, description);
  Note("Recognizing page #%d", page.GetPage());
  if (page.GetPage() < 0) return SetError(IMF_PAGENUMBER_ERR);
  Note("Setting page descriptor to all NO");
  DescribePage(page, kFindNothing);
  return ExtraZoneReader(page, description).Run();
}

void ZoneLocatePdfBgMode(CPage& page, bool& parse_background) {
  if (!page.isTextualPdf()) return;
  if (sts_ImfPDFUseTagInfo || (sts_DecompPageDesc & LZ_FORM)) parse_background = false;
  const bool hidden = page.GetPreprocFlags(Preproc::kBackgroundHidden) != 0;
  // Equal values mean a change is due: hidden but wanted, or shown but unwanted. Otherwise the
  // layer is already as asked and the images are kept.
  if (hidden != parse_background) return;
  // The layer can be seen only while it is not hidden.
  page.SetPreprocFlags(Preproc::kBackgroundHidden, 0);
  // Dropped so that the black-and-white image is made anew with the layer in its new state;
  // without a layer image there is nothing to redo.
  if (page.GetImage(II_BGLAYER)) page.DropImage(II_BW);
  if (!parse_background) page.SetPreprocFlags(Preproc::kBackgroundHidden, Preproc::kBackgroundHidden);
}

}  // namespace velmora
