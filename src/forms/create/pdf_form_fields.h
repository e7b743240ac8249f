// A template from the fields of a PDF form: a zone for each field the PDF declares, kept clear of the printed labels,
// check boxes fitted to the glyphs that draw them, fill-in zones drawn inside their frames, and the letters printed
// around each field kept with it.
#pragma once

#include <velmora/errors.h>
#include <velmora/letters.h>
#include <velmora/types.h>

#include <memory>
#include <span>
#include <vector>

namespace velmora {

class CPage;
class CZone;

// The letters of the page's PDF text layer in the coordinates of its OCR image; empty without a text layer.
std::vector<LETTER> PdfLettersOf(const CPage& page);

// The PDF letters without those that hold the values of its form fields, where the text layer holds them.
std::vector<LETTER> PdfLettersWithoutFieldValues(const CPage& page);

// A zone for each usable form field of the page's PDF, in field order; ZONE_NOTFOUND_WARN when it has none.
RECERR MakeAcroFormZones(CPage& page, std::vector<std::unique_ptr<CZone>>& zones);

// The rectangle with each side that a letter reaches into moved back to that letter's far edge: of the four depths
// by which the letter reaches in, the smallest decides the side (on a tie left, right, top, bottom).
RECT MovedOffLetters(RECT rect, std::span<const LETTER> letters);

// For the user zones made from the fields, once they stand on the page.
void FitCheckMarkZones(CPage& page);
void PullInsideFrameLines(CPage& page);
void KeepSurroundingLetters(CPage& page);

}  // namespace velmora
