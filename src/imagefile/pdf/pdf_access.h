// What the library reads of an open PDF or XPS file beside its page images: the page information, the passwords and
// the restrictions.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "imagefile/pdf/pdf_file.h"
#include "page/pdf/pdf_info.h"

namespace velmora {

// ---- Page information

// Builds the record of a page; null after a failure.
RECERR GetPdfInfo(CPDF& file, int page, std::shared_ptr<PDFINFO>* info);
// Hands the boxes that the renderer measured to the record, or drops them for a page loaded as an image.
RECERR GetVornLetters(CPDF& file, PDFINFO& info);
// A deep copy; MEM_NOMEMORY_ERR, with no copy, when memory runs out.
RECERR CopyPdfInfo(const PDFINFO& source, std::shared_ptr<PDFINFO>* copy);

// ---- Pages and renderings of an open document

// A box of a page in points: the left, lower, right and upper edges as the document gives them.
using PdfPageBox = std::array<double, 4>;

// The media box, the crop box and the turn in degrees of a page (zero-based), as the document states them.
RECERR GetPdfPageAttribs(CIMF& file, int page, PdfPageBox* media, PdfPageBox* crop, int* rotation);
// Hands the map drawn beside the last page to the caller, who owns it; the handle keeps none, so a second call gives
// none.
RECERR GetPDFBGMap(CIMF& file, ImagePtr* map);
// Lets the library free what it keeps of the page it read last.
RECERR PdfSemiFree(CIMF& file, int mode);

// ---- Passwords and restrictions

// The bits of the mode word of a verdict.
enum PdfMode : uint32_t {
  kPdfModeLoadCheck = 0x04000000,
  kPdfModeExtractCheck = 0x08000000,
  kPdfModeLoading = 0x40000000,
};

enum ENCRYPT_LEVEL : int { kEncryptNone = 0 };

// Kernel.IMF.PDF.LoadNULL.
extern CBoolSetting sts_ImfPDFLoadNULL;

RECERR GetPdfEncLevel(CPDF& file, int* level);
// The verdict for the document's restrictions under `mode`: 0, the warning IMF_UNKNOWNCOUNT_WARN (the text is
// protected) or IMF_PROTECTED_ERR.
RECERR GetPDFRestrictions(CIMF& file, uint32_t mode, uint32_t* flags);
RECERR GetPdfProhibition(uint32_t restrictions, uint32_t mode);
// Tries the password and keeps it for the pages to come.
RECERR SetPdfPassword8Bit(CPDF& file, const char* password, uint32_t mode);
// The form that the open document takes.
RECERR ConvertPdfPasswordWTo8Bit(CPDF& file, std::u16string_view password, std::string* out);

}  // namespace velmora
