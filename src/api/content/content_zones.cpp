/*
 * Supplies the small steps that content boxes are built from: picking a language for new letters,
 * making a zone, appending it to the page and reading the image's resolution.
 */
#include <velmora/languages.h>

#include "api/content/content_boxes.h"
#include "image/image.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {

// The lowest index whose entry is 1; a failed query also gives 0.
int NewLetterLanguage() {
  LANG_ENA languages = {};
  if (Failed(ChrGetLanguages(languages))) return 0;
  for (int i = 0; i < LANG_SIZE; ++i) {
    if (languages[i] == 1) return i;
  }
  return 0;
}

ZONE ContentZone(const RECT& box, ZONETYPE type) {
  ZONE zone;
  ClearZONE(zone);
  zone.rect = box;
  zone.type = type;
  return zone;
}

RECERR AppendOCRZone(CPage& page, const ZONE& zone) {
  // Taken before the insertion, the count is the new zone's index.
  const int index = page.OCRZoneCount();
  if (!page.InsertOCRZone(index, zone)) return LastError();
  page.SetOCRZoneOrder(index, index);
  page.SetOCRZoneUserZoneIndex(index, index);
  return REC_OK;
}

RECERR CurrentResolution(CPage& page, int* dpi) {
  const CImage* image = page.CreateImage(II_CURRENT);
  if (!image) return SetError(IMG_NOIMAGE_ERR, "current image");
  *dpi = image->GetResolution().cx;
  return REC_OK;
}

}  // namespace velmora
