// A recognition area of a template search: one kind of recognition, and the search windows of all the anchors that
// need it, recognised once for every template.
#pragma once

#include <velmora/barcodes.h>
#include <velmora/letters.h>
#include <velmora/zones.h>

#include <memory>
#include <vector>

#include "forms/match/rec_word.h"

namespace velmora {

class CImage;

struct AnchorOcrArea {
  AnchorOcrArea();
  AnchorOcrArea(const AnchorOcrArea&) = delete;
  AnchorOcrArea& operator=(const AnchorOcrArea&) = delete;
  ~AnchorOcrArea();

  int kind = 0;  // the content of its anchors: AC_TEXT or AC_BARCODE
  int key = 0;   // the filling method of the anchor that created it; others join only with the same
  FILLINGMETHOD fillingMethod = FM_DEFAULT;
  BAR_ENA barTypes = {};
  int barcodeOption = 0;
  bool done = false;
  bool wholePage = false;  // a window covered the whole image
  std::unique_ptr<CImage> image;
  std::vector<LETTER> letters;
  std::vector<CRecWord> words;
  std::vector<LetterRun> runs;
  std::vector<RECT> windows;
};

}  // namespace velmora
