// Zoning a page from the letters of its PDF text layer instead of its pixels: the letters are repaired, grouped into
// text blocks and grown into OCR zones that follow their lines; turned and vertical text get zones of their own.
// A text layer that does not match the page, or that would split it into far too many zones, leaves the page to be
// zoned from its image.
#pragma once

#include <velmora/types.h>

#include <vector>

namespace velmora {

class CLetterCont;
class CPage;

struct DecompPdfRequest {
  // With `textBounds` nothing is zoned: `blockCount` (then required) receives the number of text blocks and
  // `textBounds` their common bound. Without it `blockCount`, when given, receives the text-line count of a page that
  // is zoned from its image.
  int* blockCount = nullptr;
  RECT* textBounds = nullptr;
  // Leaves out the scanned-page test, the clean-up of rules drawn with letters, the legal-pleading header, zone shapes
  // and their growth, and turned text (vertical columns are still zoned).
  bool noExtras = false;
  // Receives where horizontal rules run through letters.
  std::vector<RECT>* ruleRects = nullptr;
  // For given letters only: whether vertical columns are to be looked for, and whether the letters are hidden text.
  bool makeMarks = false;
  bool hiddenText = false;
  // Letters in OCR-image coordinates; null reads the page's PDF text layer.
  const CLetterCont* letters = nullptr;
  // The zone count from which too many zones leave the page to the image road.
  int minZonesForFallback = 0;
  // A page without an image of its own, on which letters of another page are zoned apart, takes that page's size
  // and resolution from here; otherwise they are the black-and-white image's.
  const CPage* sizedLike = nullptr;
};

// Replaces the page's OCR zones. NO_TXT_WARN when neither layer has letters, ZONE_NOTFOUND_WARN when there are no
// letters, ZONE_NOTFOUND_ERR when no letter is kept and no zone made, or the code of reading the text layer or of
// the image road.
RECERR DecompPdf(CPage& page, const DecompPdfRequest& request);
// Zone location's form: everything automatic, without the extras. The page keeps that page description.
RECERR DecompPdf(CPage& page);

// Moves the letters of the PDF text layer that do not show on the page into its hidden text layer.
RECERR Send_Whites_2_Pdf_hiddenlayer(CPage& page);

}  // namespace velmora
