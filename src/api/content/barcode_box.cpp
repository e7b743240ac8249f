// Code 39 barcodes drawn into a composed page, with their readable line below.
#include <velmora/page_content.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "api/content/content_boxes.h"
#include "api/page_call.h"
#include "font/installed/font_table.h"
#include "page/page.h"
#include "preprocess/page_images.h"
#include "support/text.h"

using namespace velmora;

namespace velmora {

// The published Code 39 table: five bars and four spaces per character, three of them wide. N and W are narrow and
// wide bars, n and w narrow and wide spaces.
struct Code39Character {
  char character;
  // Nine elements from left to right, bars and spaces taking turns, so a pattern starts and ends
  // with a bar.
  const char* pattern;
};
// Letters are listed in upper case alone, so a lower-case one finds no pattern and is skipped.
constexpr Code39Character kCode39[] = {
    {'0', "NnNwWnWnN"}, {'1', "WnNwNnNnW"}, {'2', "NnWwNnNnW"}, {'3', "WnWwNnNnN"}, {'4', "NnNwWnNnW"},
    {'5', "WnNwWnNnN"}, {'6', "NnWwWnNnN"}, {'7', "NnNwNnWnW"}, {'8', "WnNwNnWnN"}, {'9', "NnWwNnWnN"},
    {'A', "WnNnNwNnW"}, {'B', "NnWnNwNnW"}, {'C', "WnWnNwNnN"}, {'D', "NnNnWwNnW"}, {'E', "WnNnWwNnN"},
    {'F', "NnWnWwNnN"}, {'G', "NnNnNwWnW"}, {'H', "WnNnNwWnN"}, {'I', "NnWnNwWnN"}, {'J', "NnNnWwWnN"},
    {'K', "WnNnNnNwW"}, {'L', "NnWnNnNwW"}, {'M', "WnWnNnNwN"}, {'N', "NnNnWnNwW"}, {'O', "WnNnWnNwN"},
    {'P', "NnWnWnNwN"}, {'Q', "NnNnNnWwW"}, {'R', "WnNnNnWwN"}, {'S', "NnWnNnWwN"}, {'T', "NnNnWnWwN"},
    {'U', "WwNnNnNnW"}, {'V', "NwWnNnNnW"}, {'W', "WwWnNnNnN"}, {'X', "NwNnWnNnW"}, {'Y', "WwNnWnNnN"},
    {'Z', "NwWnWnNnN"}, {'-', "NwNnNnWnW"}, {'.', "WwNnNnWnN"}, {' ', "NwWnNnWnN"}, {'$', "NwNwNwNnN"},
    {'/', "NwNwNnNwN"}, {'+', "NwNnNwNwN"}, {'%', "NnNwNwNwN"}, {'*', "NwNnWnWnN"},
};
constexpr char kStartStop = '*';

// Element widths in 1/300 inch, and the band below the bars for the readable line, in pixels.
constexpr int kNarrowElement = 3, kWideElement = 8, kQuietZone = 33, kElementUnitsPerInch = 300;
constexpr int kTextBand = 100;
// The bars are 26 % as high as the symbol is wide.
constexpr int kHeightPercent = 26;
// The asterisks stand for the start and stop characters, which RenderCode39 adds to the bars
// itself.
constexpr const char* kReadableLine = "<center><tt><font size=\"10\">*%s*</font></tt></center>";

// Elements rounded up to whole pixels.
int Pixels(int units, int dpi) { return (units * dpi + kElementUnitsPerInch - 1) / kElementUnitsPerInch; }

// Null for a byte outside the table, which tells RenderCode39 what to leave out.
const char* PatternOf(unsigned char byte) {
  for (const Code39Character& entry : kCode39) {
    if (static_cast<unsigned char>(entry.character) == byte) return entry.pattern;
  }
  return nullptr;
}

// FillBar's last branch counts in whole bytes per pixel, so depths such as 2 are refused.
bool CanDraw(int bits_per_pixel) { return bits_per_pixel == 1 || bits_per_pixel == 4 || bits_per_pixel % 8 == 0; }

// Blackens a rectangle: set bits at 1 bit per pixel, zero nibbles at 4, zero bytes at the depths of whole bytes.
void FillBar(BarcodeBitmap& bitmap, int x, int y, int width, int height) {
  for (int row = y; row < y + height; ++row) {
    uint8_t* line = bitmap.pixels.data() + static_cast<size_t>(row) * bitmap.bytes_per_line;
    if (bitmap.bits_per_pixel == 1) {
      // The leftmost pixel is the highest bit: pixel 33 is bit 0x40 of byte 4. The OR keeps the
      // neighbours in that byte.
      for (int i = x; i < x + width; ++i) line[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    } else if (bitmap.bits_per_pixel == 4) {
      // An even pixel is the high nibble and an odd one the low; the mask clears it and keeps its
      // neighbour. Pixel 33 is the low half of byte 16.
      for (int i = x; i < x + width; ++i) line[i / 2] &= (i % 2) ? 0xF0 : 0x0F;
    } else {
      const int bytes = bitmap.bits_per_pixel / 8;
      std::fill_n(line + static_cast<size_t>(x) * bytes, static_cast<size_t>(width) * bytes, uint8_t{0});
    }
  }
}

// Draws characters side by side on a bitmap that is already white. The caller sets `x` to the
// first column, and each character moves it on. The bitmap is held by reference, so it must
// outlive the painter.
class Code39Painter {
 public:
  Code39Painter(BarcodeBitmap& bitmap, int narrow, int wide) : bitmap_(bitmap), narrow_(narrow), wide_(wide) {}

  // Spaces only move `x`. With widths of 3 and 8, six narrow and three wide elements take 42
  // pixels, and the narrow gap before the next character makes it 45.
  void Character(const char* pattern, bool with_gap) {
    for (const char* element = pattern; *element; ++element) {
      const int width = (*element == 'W' || *element == 'w') ? wide_ : narrow_;
      if (*element == 'N' || *element == 'W') FillBar(bitmap_, x, 0, width, bitmap_.height);
      x += width;
    }
    if (with_gap) x += narrow_;
  }

  int x = 0;

 private:
  BarcodeBitmap& bitmap_;
  const int narrow_, wide_;
};

BarcodeBitmap RenderCode39(std::string_view text, int bits_per_pixel, int dpi) {
  const int narrow = Pixels(kNarrowElement, dpi), wide = Pixels(kWideElement, dpi), quiet = Pixels(kQuietZone, dpi);
  // Six narrow elements and the gap make seven narrow widths.
  const int character_width = 7 * narrow + 3 * wide;
  BarcodeBitmap bitmap;
  bitmap.bits_per_pixel = bits_per_pixel;
  // The two added characters are the start and the stop. Counting each byte of the text, drawn or
  // not, keeps the bars inside the bitmap, since FillBar checks no bounds. At 300 dpi, two
  // characters give 45 * 4 + 2 * 33 = 246 pixels, and a height of 64.
  bitmap.width = character_width * (static_cast<int>(text.size()) + 2) + 2 * quiet;
  bitmap.height = (bitmap.width * kHeightPercent + 50) / 100;
  bitmap.bytes_per_line = (bitmap.width * bits_per_pixel + 7) / 8;
  // One bit per pixel has black as 1, the deeper formats as 0, so the background differs too.
  const uint8_t white = bits_per_pixel == 1 ? 0x00 : 0xFF;
  bitmap.pixels.assign(static_cast<size_t>(bitmap.bytes_per_line) * bitmap.height, white);

  Code39Painter painter(bitmap, narrow, wide);
  painter.x = quiet;
  painter.Character(PatternOf(kStartStop), true);
  for (const char byte : text) {
    const char* pattern = PatternOf(static_cast<unsigned char>(byte));
    if (!pattern) {
      bitmap.skipped = true;
      continue;
    }
    painter.Character(pattern, true);
  }
  // The quiet zone follows the stop character, so it needs no gap.
  painter.Character(PatternOf(kStartStop), false);
  return bitmap;
}

namespace {

// On success `box` comes back shrunk to the symbol and its line.
RECERR AddBarcodeBox(CPage& page, RECT& box, BAR_TYPE type, std::string_view text) {
  CImage* image = page.CreateImage(II_CURRENT);
  if (!image) return SetError(IMG_NOIMAGE_ERR, "current image");
  const int bits_per_pixel = image->GetBitsPerPixel();
  const SIZE resolution = image->GetResolution();
  if (type != BAR_C39) return SetError(BAR_NOTSUPPORTED_ERR, "bartype");
  if (!CanDraw(bits_per_pixel)) return SetError(IMG_BITSPERPIXEL_ERR, "page depth");

  const BarcodeBitmap bitmap = RenderCode39(text, bits_per_pixel, resolution.cx);
  const RECERR warning = bitmap.skipped ? BAR_SKIPPED_WARN : REC_OK;
  const int box_width = box.right - box.left, box_height = box.bottom - box.top;
  // Checked before `box` is changed, so a box that is too small goes back to the caller as it
  // came.
  if (box_width < bitmap.width || box_height < bitmap.height + kTextBand) return SetError(BAR_BOXSIZE_ERR, "pRect");

  // Bars and text band are centred as one block: in a box of 300 by 200, a symbol of 246 by 64
  // moves the left edge by 27 and the top by (200 - 64 - 100) / 2 = 18.
  box.left += (box_width - bitmap.width) / 2;
  box.top += (box_height - bitmap.height - kTextBand) / 2;
  box.right = box.left + bitmap.width;
  box.bottom = box.top + bitmap.height;
  const int bars_top = box.top, bars_bottom = box.bottom;

  std::unique_ptr<CPage> bars;
  // AddImageBox copies from a page, so the bars get a temporary one. The horizontal resolution
  // serves both axes because the elements were sized with it.
  RECERR result = ImgNewPage({bitmap.width, bitmap.height}, {resolution.cx, resolution.cx}, bits_per_pixel,
                             bitmap.pixels.data(), bitmap.bytes_per_line, &bars);
  if (!Failed(result)) result = AddImageBox(page, &box, *bars, nullptr);
  // From here `box` is the band under the bars, for the readable line.
  box.top = bars_bottom;
  box.bottom = bars_bottom + kTextBand;
  if (!Failed(result)) {
    // The line shows the text as given: read as markup, a "<" or "&" in it would change or break the line.
    const std::string line = Format(kReadableLine, EscapedMarkup(text));
    result = AddTextBox(page, box, 0, line.c_str(), kFontFilesOnly);
  }
  // The top returns to the bars, so that the caller's rectangle spans both parts.
  box.top = bars_top;
  // A failure outranks the warning about skipped bytes.
  return Failed(result) ? result : warning;
}

}  // namespace
}  // namespace velmora

RECERR kRecAddBarcodeBoxU8(int sid, HPAGE hPage, RECT* pRect, BAR_TYPE bartype, int flags, const char* text) {
  return ApiCall(sid, {"sid=%d, hPage=%p, pRect=%p, bartype=%d, flags=%d, text=%p", "kRecAddBarcodeBox"}, sid, hPage,
                 pRect, bartype, flags, text)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        if (!pRect) return SetError(API_PARAMETER_ERR, "pRect");
        ApiCall::Detail("pRect=[%i,%i,%i,%i]", pRect->left, pRect->top, pRect->right, pRect->bottom);
        return AddBarcodeBox(page, *pRect, bartype, ViewOf(text));
      });
}

RECERR kRecAddBarcodeBoxA(int sid, HPAGE hPage, RECT* pRect, BAR_TYPE bartype, int flags, const char* text) {
  return kRecAddBarcodeBoxU8(sid, hPage, pRect, bartype, flags, text);
}

// The converted text lives until the call returns. A character outside ASCII becomes several
// bytes, each without a pattern.
RECERR kRecAddBarcodeBoxW(int sid, HPAGE hPage, RECT* pRect, BAR_TYPE bartype, int flags, const WCHAR* text) {
  return kRecAddBarcodeBoxU8(sid, hPage, pRect, bartype, flags, Utf8Str(text));
}
