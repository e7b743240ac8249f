// The third engine: reads again, with heavier strokes, the words on which its references differ, in pieces of their
// lines.
#include <utility>

#include "core/library_state.h"
#include "engine/entries.h"
#include "engines/reader/reader.h"
#include "support/memory.h"

namespace velmora {
namespace {

// The numbered copies of the module are links to one file, so what sets a copy up is kept for each thread.
struct Setup {
  int faxed = 0;
  int sure_text = 0;
  int method = 0;
  int text_size_low = 0;
  int text_size_high = 0;
  int proportional = -1;
  int text_top_window = 0;
  reader::Progress progress;
  std::vector<const CLetterCont*> references;
};
thread_local Setup setup;

RECERR Store(int& place, int value) {
  place = value;
  return REC_OK;
}

RECERR NoTraining() { return SetError(API_NOTSUPPORTED_ERR, "character training"); }

}  // namespace

RECERR CoreInit(void*, void*) { return reader::Start(); }

void CoreQuit() { reader::Stop(); }

void CoreGetVer(uint16_t* version) { *version = kLibraryVersion; }

RECERR CoreSetCallback(PROGMON_CB* progress, void* context) {
  setup.progress = {progress, context, PID_RECOGNITION1};
  return REC_OK;
}

RECERR CorePutLetters(const CLetterCont* reference) {
  reference ? setup.references.push_back(reference) : setup.references.clear();
  return REC_OK;
}

RECERR CoreRecognize(CPage* page, CLetterCont* letters, RMTRADEOFF trade_off) {
  // This engine reads last, after those whose letters it is given. As a second pass it reads again only the words that
  // its references nearly gave up on.
  if (trade_off == kCoreSecondPass) trade_off = TO_BALANCED;
  const reader::Request request = {.module = RM_PLIXFONT_ZEM,
                                   .rendering = reader::Rendering::kHeavier,
                                   .references = setup.references,
                                   .reread = reader::Reread::kDisputedWords,
                                   .trade_off = trade_off,
                                   .progress = setup.progress,
                                   .reads_last = true};
  return reader::ReadPage(*page, request, *letters);
}

// The reader measures each line and takes languages from the page, so these hints change nothing. Those that have a
// getter are kept for it.
RECERR CoreSetLanguage(const int*) { return REC_OK; }
RECERR CoreSetDot24(int) { return REC_OK; }
RECERR CoreSetHCHK(void*) { return REC_OK; }
RECERR CoreSetFaxed(int faxed) { return Store(setup.faxed, faxed); }
RECERR CoreGetFaxed(int* faxed) { return Store(*faxed, setup.faxed); }
RECERR CoreSetSureText(int sure) { return Store(setup.sure_text, sure); }
RECERR CoreSetMethode(int mode, int, int) { return Store(setup.method, mode); }
RECERR CoreSetTextSizes(int low, int high) {
  return Store(setup.text_size_low, low), Store(setup.text_size_high, high);
}
RECERR CoreGetTextSizes(int* low, int* high) {
  return Store(*low, setup.text_size_low), Store(*high, setup.text_size_high);
}
RECERR CoreSetProportional(int proportional) { return Store(setup.proportional, proportional); }
RECERR CoreGetProportional(int* proportional) { return Store(*proportional, setup.proportional); }
RECERR CoreSetTextTopWindow(int on) { return Store(setup.text_top_window, on); }

RECERR CoreLoadTree(const char* training_file) { return training_file && *training_file ? NoTraining() : REC_OK; }

// Entries that the wrapper asks for, and the library never calls by name.
extern "C" {

RECERR CoreGetSureText(int* sure) { return Store(*sure, setup.sure_text); }
RECERR CoreGetMethode(int* mode) { return Store(*mode, setup.method); }
RECERR CoreGetTextTopWindow(int* on) { return Store(*on, setup.text_top_window); }
RECERR CoreGetWarning() { return REC_OK; }
void* CoreAllocMem(size_t size) { return D_RmAlloc(size); }
void* CoreReAllocMem(void* block, size_t size) { return D_RmReAlloc(block, size); }
void CoreFreeMem(void* block) { D_RmFree(block); }
void* CoreLockMem(void* block) { return block; }
void CoreUnlockMem(void*) {}

// The recogniser cannot be trained on single characters, so no training file can fix a page's letters either.
RECERR CoreGetTree() { return NoTraining(); }
int FixWithTrainingData(CPage*) { return static_cast<int>(NoTraining()); }
RECERR CoreSaveTree() { return NoTraining(); }
RECERR CoreEmptyTree() { return NoTraining(); }
RECERR CoreGetTreeInfo() { return NoTraining(); }
RECERR CoreStartLearn() { return NoTraining(); }
RECERR CoreLinkShape() { return NoTraining(); }
RECERR CoreDoLearn() { return NoTraining(); }
RECERR CoreCheckLearn() { return NoTraining(); }
RECERR CoreCanComposeInternal() { return NoTraining(); }
RECERR CoreComposeInternal() { return NoTraining(); }
RECERR CoreDecomposeInternal() { return NoTraining(); }
RECERR CoreInternalLength() { return NoTraining(); }
RECERR CoreSetActualImage() { return NoTraining(); }
RECERR CoreNextARTChar() { return NoTraining(); }
RECERR CoreGetARTChar() { return NoTraining(); }
RECERR CoreGetARTCharBitmap() { return NoTraining(); }
RECERR CoreSetARTChar() { return NoTraining(); }
RECERR CoreDelARTChar() { return NoTraining(); }
RECERR CoreGetusedMem() { return NoTraining(); }
RECERR CoreApplyTraining() { return NoTraining(); }

}  // extern "C"

}  // namespace velmora
