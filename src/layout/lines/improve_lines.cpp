#include "layout/lines/improve_lines.h"

#include <velmora/page.h>

#include <algorithm>

#include "image/image.h"
#include "imaging/lines/line_repair.h"
#include "page/images/page_image_edit.h"
#include "page/page.h"
#include "preprocess/lines/page_lines.h"

namespace velmora {
namespace {

constexpr int kEvery = -1;
constexpr int kMostGrayPasses = 3;  // a gray line is closed along its middle, not drawn anew

using LineWriter = bool (*)(CImage& image, POINT from, POINT to, bool centre);

bool ImgWriteLineAdaptor(CImage& image, POINT from, POINT to, bool /*centre*/) { return ImgWriteLine(image, from, to); }
bool Improve8(CImage& image, POINT from, POINT to, bool centre) { return ImgImproveLine8(image, from, to, centre); }
bool Improve24(CImage& image, POINT from, POINT to, bool centre) { return ImgImproveLine24(image, from, to, centre); }

LineWriter WriterFor(int depth) {
  switch (depth) {
    case 1: return ImgWriteLineAdaptor;
    case 8: return Improve8;
    case 24: return Improve24;
    default: return nullptr;
  }
}

// A line of width w is drawn as w - 1 paths side by side (one for a thin line), centred on it; a gray one as at most
// three.
int PassesFor(int width, int depth) {
  if (depth != 1) return std::min(width, kMostGrayPasses);
  return width >= 2 ? width - 1 : width;
}

void Redraw(CImage& image, const RLINE& line, POINT from, POINT to, int width, LineWriter write) {
  const int passes = PassesFor(width, image.GetBitsPerPixel());
  const bool horizontal = (line.flags & RL_DIRECTION_MASK) == RL_HORIZONTAL;
  for (int j = 0; j < passes; ++j) {
    const int shift = j - passes / 2;
    const POINT a = horizontal ? POINT{from.x, from.y + shift} : POINT{from.x + shift, from.y};
    const POINT b = horizontal ? POINT{to.x, to.y + shift} : POINT{to.x + shift, to.y};
    if (!write(image, a, b, j == passes / 2)) return;  // the next line is still drawn
  }
}

// Draws every solid line of the page, its ends and width mapped to the current image where the two differ.
void RedrawLines(CPage& page, CImage& image, LineWriter write) {
  const SavedError saved;  // a line that cannot be drawn only stays as it was
  const bool mapped = page.NeedTransfrom(II_OCR, II_CURRENT);
  for (int i = 0; i < page.LineCount(); ++i) {
    const RLINE& line = *page.Line(i);
    if (line.style != LS_SOLID) continue;
    POINT ends[] = {{line.x1, line.y1}, {line.x2, line.y2}};
    int width = line.width;
    if (mapped) {
      SIZE thickness = {width, width};
      if (Failed(page.TransOcr2Pre(ends, 2)) || Failed(page.TransOcr2Pre(thickness, thickness))) continue;
      width = std::max<int>(1, std::max(thickness.cx, thickness.cy));
    }
    Redraw(image, line, ends[0], ends[1], width, write);
  }
}

}  // namespace

RECERR ImproveLines(CPage& page, const RECT* area) {
  CImage* current = page.GetImage(II_CURRENT);
  if (!current || current->GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  page.DeleteLine(kEvery);
  RETURN_IF_FAILED(DecompSearchLines(page, true, area));
  RedrawLines(page, *page.GetImage(II_CURRENT), ImgWriteLineAdaptor);
  page.DropImageAfter(II_CURRENT);
  return REC_OK;
}

RECERR ImproveLinesEx(CPage& page, const CImage* image) {
  CImage* current = page.GetImage(II_CURRENT);
  const LineWriter write = current ? WriterFor(current->GetBitsPerPixel()) : nullptr;
  if (!write) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  RETURN_IF_FAILED(DecompSearchLinesEx(page, image, true));
  RedrawLines(page, *page.GetImage(II_CURRENT), write);
  page.DropImageAfter(II_CURRENT);
  return REC_OK;
}

}  // namespace velmora
