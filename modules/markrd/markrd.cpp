// The mark engine: tells marked check boxes from empty ones by the ink inside their frames.
#include <algorithm>

#include "engine/entries.h"
#include "engine/module_progress.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kVersion = 100;
constexpr int kFrameShare = 5;       // the frame of a box lies in the outer fifth of its ink on each side
constexpr int kMarkedInkShare = 25;  // a box is marked when more than one in so many pixels inside its frame is ink

// The wrapper sets the callback just before each recognition, on the thread that recognises.
thread_local ModuleProgress progress;

int64_t InkIn(const CImage& image, const RECT& area) {
  int64_t ink = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) ink += IsBlackPixel(image, x, y);
  }
  return ink;
}

RECT InkBox(const CImage& image, const RECT& area) {
  RECT box = kInvertedRect;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (IsBlackPixel(image, x, y)) box = BoundingBox(box, {x, y, x + 1, y + 1});
    }
  }
  return box;
}

// The box's frame is the outline of its ink; what lies well inside it is the mark.
bool IsMarked(const CImage& image, const RECT& zone) {
  const RECT area = Intersection(zone, image.Bounds());
  const RECT ink = InkBox(image, area);
  if (IsEmpty(ink)) return false;
  const RECT inside = Inflate(ink, -(Width(ink) / kFrameShare + 1), -(Height(ink) / kFrameShare + 1));
  if (IsEmpty(inside)) return false;
  return InkIn(image, inside) * kMarkedInkShare > Area(inside);
}

bool IsMarkZone(const CZone& zone) { return zone.rm == RM_OMR && zone.fm != FM_NO_OCR && zone.type != ZT_GRAPHIC; }

// The mark's letter covers the zone, and a space after it ends the zone.
void AddLetters(const RECT& zone, int index, bool marked, CLetterCont& letters) {
  LETTER mark = MakeLetter(marked ? u'1' : u'0');
  SetBox(mark, zone);
  LETTER end = MakeLetter(CODE_SPACE);
  SetBox(end, {zone.right, zone.top, zone.right, zone.bottom});
  SetLayout(end, POS_LINE_END | POS_ZONE_END);
  for (LETTER* letter : {&mark, &end}) {
    letter->zone = static_cast<uint16_t>(index);
    SetModuleId(*letter, RM_OMR);
    letters.AddLetter(*letter);
  }
}

}  // namespace

extern "C" {

RECERR OmrInit() { return REC_OK; }
void OmrQuit() {}
int GetOMRVersion() { return kVersion; }

void OmrSetCallback(PROGMON_CB* callback, void* context) { progress.Set(callback, context); }

RECERR OmrRecognize(CPage* page, CLetterCont* letters, RMTRADEOFF) try {
  const CImage* image = page->GetImage(II_OCR);
  if (!image) image = page->CreateImage(II_BW);
  if (!image) return SetError(IMG_NOIMAGE_ERR);
  if (image->GetBitsPerPixel() != 1) return SetError(IMG_BITSPERPIXEL_ERR);
  const ImageReadLock reading(*image);
  if (!reading) return GetImgErrorCode();

  const int zones = page->OCRZoneCount();
  for (int index = 0; index < zones; ++index) {
    const CZone& zone = *page->OCRZone(index);
    if (!IsMarkZone(zone)) continue;
    AddLetters(zone.rect, index, IsMarked(*image, zone.rect), *letters);
    RETURN_IF_FAILED(progress.Report(index + 1, zones));
  }
  return REC_OK;
} catch (const std::bad_alloc&) {
  return SetError(MEM_NOMEMORY_ERR);
}

}  // extern "C"

}  // namespace velmora
