// The barcode engine: reads the codes in the page's barcode zones, of the types that are enabled for each zone.
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bcread/symbologies.h"
#include "core/settings/keys/barcode.h"
#include "engine/entries.h"
#include "engine/module_progress.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr int kVersion = 100;
constexpr uint8_t kWhite = 255;

// The wrapper sets the types and the callback just before each recognition, on the thread that recognises.
struct ThreadState {
  BarTypeSet enabled = kCommonBarTypes;
  ModuleProgress progress;
};
thread_local ThreadState state;

RECERR RefuseUnreadable(BarTypeSet enabled) {
  const BarTypeSet unreadable = enabled & ~bcread::ReadableTypes();
  if (unreadable == 0) return REC_OK;
  std::string names;
  for (int type = 0; type < BAR_SIZE; ++type) {
    if (HasBarType(unreadable, type)) names += (names.empty() ? "" : ", ") + std::string(BarTypeName(type));
  }
  return SetError(BAR_NOTSUPPORTED_ERR, names);
}

enum class Turn { kNone, kClockwise, kHalf, kCounterclockwise };

// The gray levels of an area of the page image; ink is 0 in a 1-bit image.
class AreaPixels {
 public:
  AreaPixels(const CImage& image, const RECT& area)
      : width_(Width(area)), height_(Height(area)), gray_(size_t(width_) * height_, kWhite) {
    if (image.GetBitsPerPixel() == 1) {
      for (int y = 0; y < height_; ++y) {
        const uint8_t* row = image.Row(area.top + y);
        uint8_t* out = &gray_[size_t(y) * width_];
        for (int x = 0; x < width_; ++x) {
          const int column = area.left + x;
          if (row[column / 8] & 0x80 >> column % 8) out[x] = 0;
        }
      }
    } else {
      for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) gray_[size_t(y) * width_ + x] = GrayAt(image, area.left + x, area.top + y);
      }
    }
  }

  // Only what lies inside the zone's rectangles is read.
  void KeepOnly(std::span<const RECT> rects, POINT origin) {
    std::vector<uint8_t> kept(gray_.size(), kWhite);
    for (const RECT& rect : rects) {
      const RECT inside = Intersection(Offset(rect, -origin.x, -origin.y), {0, 0, width_, height_});
      for (int y = inside.top; y < inside.bottom; ++y) {
        const size_t row = size_t(y) * width_;
        std::copy(&gray_[row + inside.left], &gray_[row + inside.right], &kept[row + inside.left]);
      }
    }
    gray_ = std::move(kept);
  }

  ZXing::ImageView View() const { return {gray_.data(), width_, height_, ZXing::ImageFormat::Lum}; }

  // The area turned, for the codes whose bars lie across it, or that the decoder reads only one way up.
  ZXing::ImageView TurnedView(Turn turn) {
    const bool half = turn == Turn::kHalf;
    const int width = half ? width_ : height_, height = half ? height_ : width_;
    turned_.resize(gray_.size());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const POINT source = turn == Turn::kClockwise ? POINT{y, height_ - 1 - x}
                             : half                   ? POINT{width_ - 1 - x, height_ - 1 - y}
                                                      : POINT{width_ - 1 - y, x};
        turned_[size_t(y) * width + x] = gray_[size_t(source.y) * width_ + source.x];
      }
    }
    return {turned_.data(), width, height, ZXing::ImageFormat::Lum};
  }
  RECT FromTurned(const RECT& box, Turn turn) const {
    switch (turn) {
      case Turn::kClockwise: return {box.top, height_ - box.right, box.bottom, height_ - box.left};
      case Turn::kHalf: return {width_ - box.right, height_ - box.bottom, width_ - box.left, height_ - box.top};
      case Turn::kCounterclockwise: return {width_ - box.bottom, box.left, width_ - box.top, box.right};
      default: return box;
    }
  }
  RECT Bounds() const { return {0, 0, width_, height_}; }

  // A linear code is found on a few of its scan lines: its box grows across them for as long as its bars go on.
  RECT GrowAlongBars(RECT box, bool bars_upright) const {
    const auto has_ink = [&](int line) {
      const int first = bars_upright ? box.left : box.top, last = bars_upright ? box.right : box.bottom;
      for (int i = first; i < last; ++i) {
        if (bars_upright ? IsDark(i, line) : IsDark(line, i)) return true;
      }
      return false;
    };
    int& low = bars_upright ? box.top : box.left;
    int& high = bars_upright ? box.bottom : box.right;
    const int end = bars_upright ? height_ : width_;
    while (low > 0 && has_ink(low - 1)) --low;
    while (high < end && has_ink(high)) ++high;
    return box;
  }

  // The boxes of the patches of ink, seen in square cells of `cell` pixels: a cell with any ink is inked, and inked
  // cells that share a side belong to one patch.
  std::vector<RECT> InkPatches(int cell) const {
    const int columns = (width_ + cell - 1) / cell, rows = (height_ + cell - 1) / cell;
    std::vector<uint8_t> inked(size_t(columns) * rows, 0);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (IsDark(x, y)) inked[size_t(y / cell) * columns + x / cell] = 1;
      }
    }
    std::vector<RECT> patches;
    std::vector<POINT> pending;
    for (int start = 0; start < columns * rows; ++start) {
      if (!inked[start]) continue;
      inked[start] = 0;
      pending.push_back({start % columns, start / columns});
      RECT cells = kInvertedRect;
      while (!pending.empty()) {
        const POINT at = pending.back();
        pending.pop_back();
        cells = BoundingBox(cells, {at.x, at.y, at.x + 1, at.y + 1});
        for (const POINT next :
             {POINT{at.x - 1, at.y}, POINT{at.x + 1, at.y}, POINT{at.x, at.y - 1}, POINT{at.x, at.y + 1}}) {
          if (next.x < 0 || next.y < 0 || next.x >= columns || next.y >= rows) continue;
          uint8_t& next_inked = inked[size_t(next.y) * columns + next.x];
          if (next_inked) next_inked = 0, pending.push_back(next);
        }
      }
      patches.push_back(
          Intersection({cells.left * cell, cells.top * cell, cells.right * cell, cells.bottom * cell}, Bounds()));
    }
    return patches;
  }

  void Whiten(const RECT& rect) {
    const RECT inside = Intersection(rect, Bounds());
    for (int y = inside.top; y < inside.bottom; ++y)
      std::fill(&gray_[size_t(y) * width_ + inside.left], &gray_[size_t(y) * width_ + inside.right], kWhite);
  }

 private:
  static constexpr uint8_t kDarkest = 128;  // of paper
  bool IsDark(int x, int y) const { return gray_[size_t(y) * width_ + x] < kDarkest; }

  static uint8_t GrayAt(const CImage& image, int x, int y) {
    const uint32_t pixel = image.GetPixel(x, y);
    if (image.GetBitsPerPixel() == 8 && !image.IsPalette()) return static_cast<uint8_t>(pixel);
    uint8_t rgb[3] = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16)};
    if (image.IsPalette()) {
      const uint8_t* entry = image.GetPaletteAddress() + 3 * (pixel & 0xFF);
      std::copy_n(entry, 3, rgb);
    }
    return static_cast<uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
  }

  int width_, height_;
  std::vector<uint8_t> gray_, turned_;
};

ZXing::DecodeHints HintsFor(BarTypeSet enabled, bool bilevel) {
  ZXing::DecodeHints hints;
  hints.setFormats(bcread::FormatsFor(enabled))
      .setTryRotate(false)
      .setTryHarder(true)
      .setBinarizer(bilevel ? ZXing::Binarizer::BoolCast : ZXing::Binarizer::LocalAverage)
      .setTryCode39ExtendedMode(HasBarType(enabled, BAR_C39_EXT) && !HasBarType(enabled, BAR_C39))
      .setReturnCodabarStartEnd(sts_barCBSST.Get());
  return hints;
}

RECT BoxOf(const ZXing::Position& position) {
  RECT box = kInvertedRect;
  for (const ZXing::PointI& corner : position) box = BoundingBox(box, {corner.x, corner.y, corner.x + 1, corner.y + 1});
  return box;
}

struct Code {
  RECT box;
  BAR_TYPE type;
  std::u16string value;
};

std::u16string ValueOf(const ZXing::Result& result, bool binary) {
  if (!binary) return ToUtf16(result.text());
  std::u16string bytes;
  for (const uint8_t byte : result.bytes()) bytes += char16_t{byte};
  return bytes;
}

// A code that the decoder found in the area, with its box in the area.
struct Found {
  ZXing::Result result;
  Turn turn;
  RECT box;
};

// The decoder sees a Data Matrix only where both the middle row and the middle column of the image cross it, so each
// patch of ink is also read on its own, in a part of the area that is centred on it.
std::optional<Found> FindInPatches(const AreaPixels& pixels, const ZXing::DecodeHints& hints) {
  constexpr int kCell = 8;           // pixels: less than the quiet zone around a code
  constexpr int kSmallestCode = 16;  // pixels: a small code at the least module size that is printed
  constexpr int kMarginShare = 4;    // the white read around a patch, as a share of its larger side
  const ZXing::ImageView view = pixels.View();
  const RECT bounds = pixels.Bounds();
  for (const RECT& patch : pixels.InkPatches(kCell)) {
    if (Width(patch) < kSmallestCode || Height(patch) < kSmallestCode) continue;
    // The same margin on every side keeps the patch in the middle.
    const int margin = std::min({std::max(Width(patch), Height(patch)) / kMarginShare + kCell, patch.left, patch.top,
                                 bounds.right - patch.right, bounds.bottom - patch.bottom});
    const RECT part = Inflate(patch, margin, margin);
    if (part == bounds) continue;  // already read whole
    ZXing::Results found = ZXing::ReadBarcodes(view.cropped(part.left, part.top, Width(part), Height(part)), hints);
    if (found.empty()) continue;
    const RECT box = Offset(BoxOf(found.front().position()), part.left, part.top);
    return Found{std::move(found.front()), Turn::kNone, box};
  }
  return std::nullopt;
}

// The next code in the area: in the area as it stands, then turned, then for the codes that only patches reveal.
std::optional<Found> FindCode(AreaPixels& pixels, const ZXing::DecodeHints& hints,
                              const ZXing::DecodeHints& patch_hints) {
  for (const Turn turn : {Turn::kNone, Turn::kClockwise, Turn::kHalf, Turn::kCounterclockwise}) {
    ZXing::Results found = ZXing::ReadBarcodes(turn == Turn::kNone ? pixels.View() : pixels.TurnedView(turn), hints);
    if (found.empty()) continue;
    const RECT position = BoxOf(found.front().position());
    return Found{std::move(found.front()), turn, turn == Turn::kNone ? position : pixels.FromTurned(position, turn)};
  }
  if (patch_hints.formats().empty()) return std::nullopt;
  return FindInPatches(pixels, patch_hints);
}

// The codes of one zone, by their top edges. The decoder is asked for one code at a time, and each code that it finds
// is whitened before the next search: its own search for several codes in one image is not reliable.
std::vector<Code> ReadZone(const CImage& image, const CZone& zone, BarTypeSet enabled) {
  constexpr int kMostCodes = 64;  // in one zone
  constexpr int kMargin = 2;      // pixels around a code's box that are whitened with it
  constexpr int kQuarterTurn = 90, kHalfTurn = 180;
  constexpr int kQuietZonesPerInch = 10;
  // A zone found around a code may hold no more than its ink; the decoder needs white around it.
  const int quiet_zone = std::max(image.GetResolution().cx / kQuietZonesPerInch, kMargin);
  const RECT area = Intersection(Inflate(zone.rect, quiet_zone, quiet_zone), image.Bounds());
  if (IsEmpty(area) || enabled == 0) return {};
  AreaPixels pixels(image, area);
  pixels.KeepOnly(zone.Rects(), {area.left, area.top});
  bool binary = false;
  zone.GetBarBinary(&binary);
  ZXing::DecodeHints hints = HintsFor(enabled, image.GetBitsPerPixel() == 1);
  hints.setMaxNumberOfSymbols(1);
  ZXing::DecodeHints patch_hints = hints;
  patch_hints.setFormats(hints.formats() & ZXing::BarcodeFormat::DataMatrix);

  std::vector<Code> codes;
  for (int search = 0; search < kMostCodes; ++search) {
    std::optional<Found> found = FindCode(pixels, hints, patch_hints);
    if (!found) break;
    const ZXing::Result& result = found->result;
    const Turn turn = found->turn;
    RECT box = Intersection(found->box, pixels.Bounds());
    if (IsEmpty(box)) break;
    const bool linear = ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(result.format());
    const bool quarter = turn == Turn::kClockwise || turn == Turn::kCounterclockwise;
    const bool bars_upright = (result.orientation() + (quarter ? kQuarterTurn : 0)) % kHalfTurn == 0;
    if (linear) box = pixels.GrowAlongBars(box, bars_upright);
    pixels.Whiten(Inflate(box, kMargin, kMargin));
    const std::optional<BAR_TYPE> type = result.isValid() ? bcread::TypeOf(result, enabled) : std::nullopt;
    std::u16string value = type == BAR_C32 ? ToUtf16(*bcread::Code32Number(result.text())) : ValueOf(result, binary);
    if (type && !value.empty()) codes.push_back({Offset(box, area.left, area.top), *type, std::move(value)});
  }
  std::ranges::sort(codes, {}, [](const Code& code) { return std::pair(code.box.top, code.box.left); });
  return codes;
}

// The first letter of a code carries the code's whole box, the others a share of its width, and the last ends the
// code.
void AddLetters(const Code& code, int zone, CLetterCont& letters) {
  const int count = static_cast<int>(code.value.size());
  for (int i = 0; i < count; ++i) {
    LETTER letter = MakeLetter(code.value[i]);
    RECT box = code.box;
    if (i > 0) {
      box.left = code.box.left + Width(code.box) * i / count;
      box.right = std::max<int>(box.left + 1, code.box.left + Width(code.box) * (i + 1) / count);
    }
    SetBox(letter, box);
    letter.zone = static_cast<uint16_t>(zone);
    SetModuleId(letter, RM_BAR);
    SetBarcodeType(letter, code.type);
    if (i == count - 1) SetLayout(letter, POS_PARA_END);
    letters.AddLetter(letter);
  }
}

bool IsBarcodeZone(const CZone& zone) { return zone.rm == RM_BAR && zone.fm != FM_NO_OCR && zone.type != ZT_GRAPHIC; }

}  // namespace

extern "C" {

RECERR BarInit() { return REC_OK; }
void BarQuit() {}
int BarGetVer() { return kVersion; }

void BarSetCallback(PROGMON_CB* progress, void* context) { state.progress.Set(progress, context); }

RECERR BarSetEnabled(const int* types) {
  if (!types) return SetError(API_PARAMETER_ERR);
  if (std::any_of(types, types + BAR_SIZE, [](int value) { return value != 0 && value != 1; }))
    return SetError(API_PARAMETER_ERR);
  const BarTypeSet enabled = ToBarTypeSet(types);
  RETURN_IF_FAILED(RefuseUnreadable(enabled));
  state.enabled = enabled;
  return REC_OK;
}

RECERR BarGetEnabled(int* types) {
  if (!types) return SetError(API_PARAMETER_ERR);
  FromBarTypeSet(state.enabled, types);
  return REC_OK;
}

RECERR BarRecognize(CPage* page, CLetterCont* letters, RMTRADEOFF) try {
  const CImage* image = page->GetImage(II_OCR);
  if (!image) image = page->CreateImage(II_BW);
  if (!image) return SetError(IMG_NOIMAGE_ERR);
  const ImageReadLock reading(*image);
  if (!reading) return GetImgErrorCode();

  const int zones = page->OCRZoneCount();
  const int letters_before = letters->Count();
  for (int index = 0; index < zones; ++index) {
    const CZone& zone = *page->OCRZone(index);
    if (!IsBarcodeZone(zone)) continue;
    const BarTypeSet enabled = zone.barTypes != 0 ? zone.barTypes : state.enabled;
    RETURN_IF_FAILED(RefuseUnreadable(enabled));
    for (const Code& code : ReadZone(*image, zone, enabled)) AddLetters(code, index, *letters);
    RETURN_IF_FAILED(state.progress.Report(index + 1, zones));
  }
  return letters->Count() == letters_before ? NO_TXT_WARN : REC_OK;
} catch (const std::bad_alloc&) {
  return SetError(MEM_NOMEMORY_ERR);
}

}  // extern "C"

}  // namespace velmora
