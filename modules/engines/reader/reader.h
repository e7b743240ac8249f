// The text reader behind the three engine modules. It cuts each zone into lines, has Tesseract's recogniser read them,
// and makes letters of the answers.
#pragma once

#include <velmora/engines.h>
#include <velmora/progress.h>
#include <velmora/zones.h>

#include <vector>

#include "engines/reader/line_image.h"
#include "support/error.h"

namespace velmora {
class CLetterCont;
class CPage;
}  // namespace velmora

namespace velmora::reader {

struct Progress {
  PROGMON_CB* callback = nullptr;
  void* context = nullptr;
  PROCESSID stage = PID_RECOGNITION1;
};

// The words that an engine with references reads itself, each in a piece of its line with the neighbours that keep
// its reading, or in the whole line where the pieces would show most of it. It copies the rest from the first
// reference.
enum class Reread {
  kDoubtfulWords,  // the words of which the reference is not sure
  kDisputedWords,  // the words that the references read otherwise; with a single reference, the doubtful ones
};

struct Request {
  RECOGNITIONMODULE module;  // selects the OCR zones, and marks the letters
  Rendering rendering = Rendering::kPlain;
  std::vector<const CLetterCont*> references;  // other engines' letters for the same page
  Reread reread = Reread::kDoubtfulWords;
  // TO_FAST copies every line of a reference, TO_BALANCED reads again only the words that it nearly gave up on. A
  // first reading at TO_FAST keeps no lines for later engines, as none reads after it.
  RMTRADEOFF trade_off = TO_ACCURATE;
  Progress progress;
  bool reads_last = false;  // no engine reads the page after this one, so the memory of the reading can go
};

// Count the modules' starts. Recognisers are loaded on first use and kept until the last stop, so a start cannot
// fail: it answers REC_OK, as a module's start entry does.
RECERR Start();
void Stop();

// Appends the text of the page's OCR image to `letters`; NO_TXT_WARN when there is none. An answer of the progress
// callback other than REC_OK ends the work and is returned, with the lines read so far. API_MODULEMISSING_ERR names a
// language whose data is not installed. Never throws.
RECERR ReadPage(CPage& page, const Request& request, CLetterCont& letters);

}  // namespace velmora::reader
