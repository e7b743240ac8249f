// The driver of plain text, CSV and formatted text: the encoding, the file and the breaks between pages.
#include <velmora/code_pages.h>

#include <utility>

#include "core/settings/keys/output.h"
#include "output/text/csv.h"
#include "output/text/formatted_text.h"
#include "output/text/plain_text.h"
#include "output/text/text_settings.h"
#include "output/writers.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/file.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora {

CUStringSetting sts_PageBreak("Kernel.DTxt.PageBreak", 0, u"\f");
CUStringSetting sts_txt_LineBreak("Kernel.DTxt.txt.LineBreak", 0, u"\r\n");

namespace {

CBoolSetting sts_IntelByteOrder("Kernel.DTxt.IntelByteOrder", 0, true);
CUStringSetting sts_UnicodeFileHeader("Kernel.DTxt.UnicodeFileHeader", 0, u"\uFEFF");

// The text in a code page, without its terminator.
Bytes Encoded(const std::u16string& text, int code_page) {
  Bytes bytes(4 * text.size() + 4);
  size_t size = 0;
  const auto convert = [&] {
    return ChrConvUnicode2CPExportString(text.c_str(), code_page, bytes.data(), bytes.size(), &size);
  };
  RECERR result = convert();
  if (result == CHR_BUFFER_ERR) {
    bytes.resize(size);
    result = convert();
  }
  if (result != REC_OK) LogError(LogModule::kOutput, "Can't convert the unicode string correctly!! Try to continue!!");
  const size_t terminator = code_page == CODEPAGE_UNICODE ? sizeof(char16_t) : 1;
  bytes.resize(std::min(std::max(size, terminator), bytes.size()) - terminator);
  return bytes;
}

// Whether the letters of any page hold a character that the active code page cannot write: the one encoding of the
// file must hold them all, wherever in the document they stand.
bool OutgrowsActiveCodePage(Pages pages) {
  for (CPage* page : pages) {
    const PageLock lock(*page);
    for (const LETTER& letter : page->GetLetters().Letters()) {
      uint8_t byte = 0;
      if (letter.code != 0 && ChrConvUnicode2ActCP(letter.code, &byte) != REC_OK) return true;
    }
  }
  return false;
}

// The text goes out as UTF-16 when that is the active code page or the active code page is not known, and also when
// the code page is left to the system and the text does not fit the 8-bit page that it chose, which would lose
// letters.
bool WritesUnicode(Pages pages) {
  CODEPAGE_TYPE kind = CODEPAGE_TYPE_OTHER;
  if (ChrGetActCPInfo(nullptr, 0, nullptr, 0, &kind, nullptr, nullptr) != REC_OK) {
    LogError(LogModule::kOutput, "Can't get the codepage!! I write as unicode!!");
    return true;
  }
  const int active = ChrGetActCP();
  if (active == CODEPAGE_UNICODE) return true;
  if (!ChrActCPIsAuto() || active == CODEPAGE_UTF8) return false;
  return kind != CODEPAGE_TYPE_CJK && OutgrowsActiveCodePage(pages);
}

// The whole addition is written at once, so that a failure leaves the file as it was.
RECERR AppendText(const std::string& path, const std::u16string& text, bool new_file, bool unicode) {
  if (!unicode) return AppendToFile(path, Encoded(text, ChrGetActCP()));
  const std::u16string header = new_file ? sts_UnicodeFileHeader.Get().substr(0, 1) : u"";
  // A lone surrogate, which recognition can leave of a pair, would make the whole file unreadable as UTF-16.
  Bytes bytes = Encoded(WellFormedUtf16(text), CODEPAGE_UNICODE);
  bytes.insert(bytes.begin(), BytesOf(header).begin(), BytesOf(header).end());
  if (!sts_IntelByteOrder) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  return AppendToFile(path, bytes);
}

RECERR WritePages(DTXTOUTPUTFORMATS format, Pages pages, bool new_file, bool unicode, std::u16string& text) {
  bool first_in_file = new_file, zones_before = false;
  const RECERR result = WriteEachPage(pages, [&](CPage& page) {
    if (!std::exchange(first_in_file, false)) text += sts_PageBreak.Get();
    if (format == DTXT_TXTS) AppendPlainText(page.GetLetters().Letters(), text);
    if (format == DTXT_TXTF) AppendFormattedText(page, unicode, text);
    if (format == DTXT_TXTCSV) AppendCsvPage(page, zones_before, text);
    zones_before |= page.OCRZoneCount() > 0;
  });
  AppendCsvDocumentEnd(text);
  if (sts_DTxtIncludeSinglePageBreak && pages.size() == 1) text += sts_PageBreak.Get();
  return result;
}

RECERR WriteCsv(Pages pages, bool new_file, bool unicode, std::u16string& text) {
  RECERR note = REC_OK;
  if (WantsCsvDocumentRecord()) {
    if (AppendCsvDocumentRecord(pages, new_file, text)) return REC_OK;
    note = ZONE_NOTFOUND_WARN;
  }
  if (new_file && AppendCsvHeader(pages, text)) note = REC_OK;
  RETURN_IF_FAILED(WritePages(DTXT_TXTCSV, pages, new_file, unicode, text));
  return note;
}

}  // namespace

RECERR DTXT_TXT_Write2File(DTXTOUTPUTFORMATS format, Pages pages, const std::string& path) {
  const bool new_file = !FileExists(path), unicode = WritesUnicode(pages);
  std::u16string text;
  const RECERR result = format == DTXT_TXTCSV ? WriteCsv(pages, new_file, unicode, text)
                                              : WritePages(format, pages, new_file, unicode, text);
  RETURN_IF_FAILED(AppendText(path, text, new_file, unicode));
  return result;
}

}  // namespace velmora
