// The second engine: reads again, at another scale and from the gray image, the doubtful words in pieces of their
// lines.
#include "engine/entries.h"
#include "engines/reader/reader.h"
#include "page/letters/letter_store.h"

namespace velmora {

RECERR InitZelto() { return reader::Start(); }

void ShutdownRecognition() { reader::Stop(); }

RECERR ZeltoRecognize(CPage* page, PROGMON_CB* progress, void* context, const CLetterCont* reference,
                      CLetterCont* letters, int mode) {
  // The mode is the trade-off that the caller reads at. The combined engines ask for the accurate reading whatever the
  // settings' trade-off, for there this engine only reads again what the first engine doubts; reading alone, it is
  // handed the settings' trade-off.
  const reader::Request request = {.module = RM_PLIXFONT_ZLT,
                                   .rendering = reader::Rendering::kRescaled,
                                   .references = {reference},
                                   .reread = reader::Reread::kDoubtfulWords,
                                   .trade_off = static_cast<RMTRADEOFF>(mode),
                                   .progress = {progress, context, PID_RECOGNITION1}};
  return reader::ReadPage(*page, request, *letters);
}

// This engine keeps nothing with a page beyond the library's own mark, has no pass of its own before post-processing,
// and does not tell generated characters from scanned ones.
RECERR FreeZeltoData(CPage*, bool) { return REC_OK; }
RECERR ZeltoPCON1(int, CPage*) { return REC_OK; }
int GeneratedChars(const CImage*) { return 0; }

// Entries that the wrapper asks for, and the library never calls by name. Layers are values that free themselves, and
// work is cancelled through the progress callback.
extern "C" {

RECERR InitRecognition() { return InitZelto(); }
void QuitZelto() { ShutdownRecognition(); }
RECERR CancelProcess() { return SetError(API_NOTSUPPORTED_ERR, "CancelProcess"); }
void DeleteMrcInfo(void*) {}
void DeleteMrcLayers(MrcLayers* layers) { layers->clear(); }
void DeleteMrcMemLayers(Bytes* layers) { layers->clear(); }

}  // extern "C"

}  // namespace velmora
