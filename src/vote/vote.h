// The entry points of the voting layer: the votes between two and three engine results, the lazy agent manager,
// the debug dumps, and the word and phrase bounds of a letter container. Every entry runs under the caller's vote
// lock: votes never run at the same time.
#pragma once

#include <velmora/letters.h>
#include <velmora/types.h>

#include <cstdint>

namespace velmora {

class CLetterCont;
class CPage;
class CVoteRes;
class CVSynchManager;
class CVoteSync;
template <class T, class ARG>
class CVArray;
struct ADAPTWORD;

// ---- Tunables of the vote ----

// Bits of _tarnel_fontattrib_copy.
enum FontAttributeCopy : int { COPY_FA = 1, MERGE_FA = 2 };
int FontAttributeCopyMode();
bool SaveVotes();
const char* SaveVotesPath();
// Bits of _pdmerge_mode, read by the merge with a PDF's text layer.
int PdfMergeMode();
// Kernel.OcrMgr.PDF.ConverterMode: the PDF's text is kept as it stands.
bool PdfConverterMode();

// ---- Life of the voting layer ----

// Makes the agent manager when there is none.
RECERR initVote();
// Releases the shared expert data and the agent manager.
RECERR _VoteQuit();

// ---- The votes ----

// Merges the results of two passes into `result` (which should be empty). check is the page's spell-check handle.
RECERR VoteUltoA(CLetterCont* result, CPage* page, void* check, CLetterCont* strong, CLetterCont* weak);
// The same for three passes; with fewer than three non-empty inputs it copies or votes between two.
RECERR VoteUltoB(CLetterCont* result, CPage* page, void* check, CLetterCont* strong, CLetterCont* medium,
                 CLetterCont* weak);

// ---- The readings that the engines disagree on, offered as alternatives of the voted words ----

struct ALTERNSTR {
  char16_t* text = nullptr;  // owned, NUL-terminated
  uint16_t length = 0;
  uint8_t source = 0;  // kReadingOfFirst, kReadingOfSecond or kReadingOfThird
};
inline constexpr uint8_t kReadingOfFirst = 5;
inline constexpr uint8_t kReadingOfSecond = 4;
inline constexpr uint8_t kReadingOfThird = 3;

struct WORDALTERN {
  int count = 0;
  ALTERNSTR* readings = nullptr;  // owned; capacity is the count rounded up to a multiple of 8
  RECT area = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  LETTER* taker = nullptr;  // the first voted letter that received these readings
};
static_assert(sizeof(WORDALTERN) == 40);

// The records of one vote.
struct WordAlternRecords {
  int count = 0;
  WORDALTERN* records = nullptr;
};
// Sets the record count; throws RECERR MEM_NOMEMORY_ERR when memory runs out.
void resizeAlternRecords(WordAlternRecords& records, int n);
// Frees every reading and the records.
void freeAlternRecords(WordAlternRecords& records);

// The 24-byte records of the merge with a PDF's text layer; the last 8 bytes point to a buffer the record owns.
struct BufferRecord {
  uint32_t count = 0;
  uint32_t reserved[3] = {};
  void* buffer = nullptr;
};
static_assert(sizeof(BufferRecord) == 24);
struct BufferRecords {
  int count = 0;
  BufferRecord* records = nullptr;
};
void ResizeBufferRecords(BufferRecords& records, int n);

// ---- Debug dumps and bounds ----

void VoteSaveResLcs(const char* path, const CVoteRes* result, bool markChanged);
void VoteSaveLettersLcs(const char* path, int count, LETTER* letters, const CLetterCont* model);

// The first letter of the word or space run around *position; *position moves after it.
int getWordBounds(int* position, const CLetterCont* cont);
// The first letter of the phrase around *position; *position moves after it.
int getPhraseBounds(int* position, const CLetterCont* cont);

// Exported; does nothing.
void exitTHRfromWiew();

}  // namespace velmora
