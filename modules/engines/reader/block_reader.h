// Reading whole blocks of text with Tesseract's own division into lines and words. The scripts whose letters do not
// stand apart as blobs on a line (the joined Arabic hand, Thai with its marks above and below, vertical columns of
// Chinese and Japanese) are read this way, and so are the block capitals of handprint.
#pragma once

#include <velmora/image_types.h>
#include <velmora/zones.h>

#include <string>
#include <vector>

#include "engines/reader/reader.h"
#include "geometry/rect.h"

namespace velmora {
class CImage;
class CPage;
class CZone;
}  // namespace velmora

namespace velmora::reader {

struct BlockRequest {
  RECOGNITIONMODULE module;     // selects the OCR zones
  RECOGNITIONMODULE marked_as;  // the module that the letters name
  std::string fallback_languages = "eng";
  Progress progress;
  // Another engine has read the Latin words of the page: the zones of a right-to-left script are read with that
  // script's data alone, so that no Latin data reads their words as Latin ones.
  bool latin_read_apart = false;
};

// The Tesseract data for a language, "chi_sim" for Simplified Chinese; with `vertical`, that of vertical text where
// there is one.
std::string TesseractLanguage(LANGUAGES language, bool vertical);
// The recogniser's data for the lines of a language that is not Asian: its three-letter code, or the name of data
// that its code does not name.
std::string LineDataOf(LANGUAGES language);

// The languages that a zone is read in, in the order that the recogniser takes them: the zone's own, or else the
// page's enabled ones. Shown a line by itself, the recogniser keeps the first language's reading of the whole line, and
// the English one reads the ü of German as ii and leaves out the accents of French with confidence; every other Latin
// language has the letters of English, so among Latin languages English comes last. Beside another script, the
// languages stay in table order.
std::vector<LANGUAGES> LanguagesOfZone(const CPage& page, const CZone& zone);

// Appends the letters of the page's zones of `request.module` to `letters`: each word ends with POS_WORD_END and a
// space, each line with a line end, and every letter has its baseline (a column in vertical zones) and text height.
// NO_TXT_WARN when nothing was read; API_MODULEMISSING_ERR names a language package that is not installed.
RECERR ReadBlocks(CPage& page, const BlockRequest& request, CLetterCont& letters);

// A block of text that layout analysis found on a bilevel image.
struct TextBlock {
  RECT box;
  bool vertical;  // its lines run from top to bottom
};
std::vector<TextBlock> FindTextBlocks(const CImage& image);

// The turn that the text on the image has, and the skew of its lines in thousandths, positive when they fall to the
// right. Either output may be null.
RECERR AnalyseOrientation(const CImage& image, int* skew, IMG_ROTATE* orientation);

// Frees the recognisers of blocks that are not in use, and ends the thread that frees those left idle.
void UnloadBlockRecognizers();

}  // namespace velmora::reader
