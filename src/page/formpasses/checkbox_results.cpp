#include "page/formpasses/checkbox_results.h"

#include "image/image.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {

constexpr int kCheckboxResultShift = 16;  // where the letter's uncertainty lies in a check-box zone's user data

RECERR ImgFormStoreCheckboxInfo(CPage& page) {
  CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  CLetterCont& letters = page.GetLetters();
  // The mark module reads each box into its mark and a space after it; the zone keeps the mark.
  int previous_zone = -1;
  for (int i = 0; i < letters.Count(); ++i) {
    const LETTER& letter = letters[i];
    CZone* zone = page.OCRZone(letter.zone);
    if (!zone || letter.zone == previous_zone) continue;
    previous_zone = letter.zone;
    zone->userdata = letter.code | (uint32_t{letter.uncertainty} << kCheckboxResultShift);
    zone->type = ZT_IGNORE;
    zone->fm = FM_NO_OCR;
    for (const RECT& rect : zone->Rects()) image->ClearRect(&rect);
  }
  letters.Free();
  return REC_OK;
}

}  // namespace velmora
