// A byte for each character, which gives back the data of binary barcodes.
#include <velmora/code_pages.h>

#include "core/settings/keys/barcode.h"
#include "core/settings/keys/recognition.h"
#include "output/writers.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/file.h"

namespace velmora {
namespace {

// The preset '^' is the answer if ChrGetCPMissing leaves the byte alone.
uint8_t MissingCharacter() {
  uint8_t substitute = '^';
  size_t written;
  ChrGetCPMissing(CODEPAGE_WINDOWS_ANSI, &substitute, sizeof substitute, &written);
  return substitute;
}

// Binary barcode data gets no line ends, as they would be bytes that the barcode never held.
// Otherwise a break of POS_BREAK_CR alone gives just '\r', and every other marker ends in '\n'.
void AppendLineEnd(const LETTER& marker, Bytes& bytes) {
  if (sts_OcrMgrBarBinary) return;
  if (HasLayout(marker, POS_BREAK_CR)) bytes.push_back('\r');
  if ((marker.layout & POS_BREAK_MASK) != POS_BREAK_CR) bytes.push_back('\n');
}

void AppendLetter(const LETTER& letter, Bytes& bytes) {
  int code = letter.code;
  if (code > UINT8_MAX) {
    // Recognition keeps control and binary values in a range of 256 codes.
    const int base = sts_OcrMgrCodesCtrlOffset;
    // With an offset of 1000, code 1013 becomes byte 13, while 1256 is past the 256 codes and
    // becomes the substitute.
    if (base < 0 || code < base || code - base > UINT8_MAX) return bytes.push_back(MissingCharacter());
    code -= base;
  }
  if (code != CODE_SPACE) return bytes.push_back(static_cast<uint8_t>(code));
  // A space of zero width marks a line end; a wider one stands for BlankCount blanks.
  if (letter.width == 0) return AppendLineEnd(letter, bytes);
  bytes.insert(bytes.end(), BlankCount(letter), static_cast<uint8_t>(code));
}

}  // namespace

RECERR DTXT_BIN_Write2File(Pages pages, const std::string& path) {
  Bytes bytes;
  const RECERR result = WriteEachPage(pages, [&](CPage& page) {
    for (const LETTER& letter : page.GetLetters()) AppendLetter(letter, bytes);
  });
  RETURN_IF_FAILED(AppendToFile(path, bytes));
  return result;
}

}  // namespace velmora
