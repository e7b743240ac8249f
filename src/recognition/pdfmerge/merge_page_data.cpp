#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/pdfmerge/merge_steps.h"

namespace velmora {
namespace {

// The page keeps the letters of its first merge for every later one.
struct ParsedPdfRecord {
  CLetterCont letters;
};

}  // namespace

CLetterCont& ParsedPdfLetters(const CPage& page) { return page.GetRecord<ParsedPdfRecord>().letters; }

}  // namespace velmora
