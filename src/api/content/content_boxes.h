// What the content-box calls share: the letters' language, the OCR zone that each box adds, and the layout of
// letters in a box with the metrics of the installed fonts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <velmora/page.h>

#include "page/html/html_text_reader.h"

namespace velmora {

class CPage;
class CLetterCont;

// The first language of the collection's selection, or 0.
int NewLetterLanguage();

// Appends the zone as the page's last OCR zone, last in reading order.
RECERR AppendOCRZone(CPage& page, const ZONE& zone);

// A zone of `type` over the box, otherwise as kRecInitZone makes it.
ZONE ContentZone(const RECT& box, ZONETYPE type);

// Places the letters [first, end) in the box, line by line, aligned by their paragraphs' formats (missing ones are
// left-aligned), and sets the box's bottom to the last baseline. The font layer's error when neither a letter's face
// nor "Arial" can be had.
RECERR LayoutTextLetters(CLetterCont& letters, int first, int end, CPage& page, RECT& box,
                         std::span<const BlockFormat> formats, int fontTableFilter);

// The text box: the letters of the HTML, laid out, in a flow zone; with TEXTBOX_SHRINK_TO_FIT a text that reaches
// below the box is laid out once more, smaller.
RECERR AddTextBox(CPage& page, RECT& box, int flags, const char* text, int fontTableFilter);

// The horizontal resolution of the page's current image; IMG_NOIMAGE_ERR without one.
RECERR CurrentResolution(CPage& page, int* dpi);

// Copies the source's current image (all of it for a null rectangle) into the box and adds a graphic zone.
RECERR AddImageBox(CPage& page, const RECT* box, CPage& source, const RECT* source_box);

// The bars of a Code 39 symbol with its start and stop characters and quiet zones, drawn at a page's depth (1, 4 or
// whole bytes per pixel) and resolution; bytes without a pattern are left out and set `skipped`.
struct BarcodeBitmap {
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  int bytes_per_line = 0;
  bool skipped = false;
};
BarcodeBitmap RenderCode39(std::string_view text, int bits_per_pixel, int dpi);

}  // namespace velmora
