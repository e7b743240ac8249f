#include "api/batch/batch.h"

#include <velmora/velmora.h>

#include <algorithm>

#include "api/batch/error_list.h"
#include "api/page_source.h"
#include "core/settings/keys/output.h"
#include "core/settings/keys/profiles.h"
#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "output/output.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "support/file.h"
#include "support/format.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/settings/collection.h"
#include "support/settings/statistics.h"

namespace velmora {
namespace {

constexpr unsigned kStatistic = STS_READONLY | STS_TRANSIENT;
constexpr int kSearchablePdfIntent = 12;

CIntSetting sts_OutputFileName("Kernel.RPP.OutputFileName", 0, 0);
CIntSetting sts_ProcessTime("Kernel.RPP.Stat.ProcessTime", kStatistic, 0);
CIntSetting sts_PageProcessed("Kernel.RPP.Stat.PageProcessed", kStatistic, 0);
CIntSetting sts_Words("Kernel.RPP.Stat.Words", kStatistic, 0);
CIntSetting sts_Chars("Kernel.RPP.Stat.Chars", kStatistic, 0);

const char* ExtensionFor(DTXTOUTPUTFORMATS format) {
  switch (format) {
    case DTXT_PDFIOT:
    case DTXT_IOTPDF:
    case DTXT_IOTPDF_MRC: return ".pdf";
    case DTXT_XMLCOORD: return ".xml";
    case DTXT_BINARY: return ".lcs";
    default: return ".txt";
  }
}

bool IsPdf(DTXTOUTPUTFORMATS format) {
  return format == DTXT_PDFIOT || format == DTXT_IOTPDF || format == DTXT_IOTPDF_MRC;
}

bool IsWrittenInOnePiece(DTXTOUTPUTFORMATS format) {
  return format == DTXT_XMLCOORD || format == DTXT_GTXML || format == DTXT_ALTO || format == DTXT_HOCR;
}

bool IsWrittenFromLetters(DTXTOUTPUTFORMATS format) {
  switch (format) {
    case DTXT_TXTS:
    case DTXT_TXTCSV:
    case DTXT_TXTF:
    case DTXT_BINARY: return true;
    default: return IsWrittenInOnePiece(format);
  }
}

}  // namespace

void PageFreer::operator()(HPAGE page) const { kRecFreeImg(page); }

bool ReleasePixelsOf(HPAGE handle) {
  const CPageRef page(handle);
  return page && page->ReleasePixels();
}

RECERR OpenInput(const std::string& path, OwnedImageFile& file, int& page_count, int listed_as) {
  HIMGFILE handle = nullptr;
  RECERR result = kRecOpenImgFileU8(path.c_str(), &handle, 0, FF_ASFILE);
  const bool pages_lost = result == IMF_PARTIAL_WARN;
  if (!Failed(result)) {
    file.reset(handle);
    result = kRecGetImgFilePageCount(handle, &page_count);
  }
  // A file whose pages stay uncounted opens with no password that the batch has, as a PDF with a user password: it is
  // protected, not empty.
  if (result == IMF_UNKNOWNCOUNT_WARN && page_count <= 0) result = SetError(IMF_PROTECTED_ERR, path);
  if (!Failed(result)) result = page_count > 0 ? REC_OK : SetError(IMF_PAGENUMBER_ERR);
  // The pages that a damaged file still holds are read, and the batch's result tells that the document lacks others.
  if (!Failed(result) && pages_lost) {
    AddRPPError(path, SetError(DOC_PAGESMISSING_ERR, path), page_count);
    return REC_OK;
  }
  AddRPPError(path, result, listed_as);
  return result;
}

RECERR LoadInputPage(const std::string& path, HIMGFILE file, int index, OwnedPage& page) {
  HPAGE handle = nullptr;
  const RECERR result = kRecLoadImg(RmGetSID(), file, &handle, index);
  if (result == IMF_PAGENUMBER_ERR) return result;
  AddRPPError(path, result, index);
  if (Failed(result) && !handle) kRecGetSubsPage(RmGetSID(), &handle, result);
  page.reset(handle);
  return result;
}

RECERR ProvideZones(HPAGE page, const char* zone_file) {
  return zone_file ? kRecLoadZonesU8(page, zone_file) : kRecLocateZones(RmGetSID(), page);
}

std::string PageSection(const std::string& file, int page, int in_batch) {
  return Format("%s, page %d, page %d of the batch", file, page + 1, in_batch);
}

bool ExpandInput(const std::string& name, std::vector<std::string>& files) {
  const ErrorSection section(name);
  const size_t before = files.size();
  if (FileExists(name)) {
    files.push_back(name);
  } else if (name.find_first_of("*?") != name.npos) {
    std::ranges::move(FindFiles(name), std::back_inserter(files));
  }
  if (files.size() > before) return true;
  SetError(FILE_NOTFOUND_ERR, name);
  return false;
}

void ListMissingInput(const std::string& name) { AddRPPError(name, FILE_NOTFOUND_ERR, 0); }

Batch::Batch(std::string document, const char* csv_extension)
    : document_(std::move(document)),
      format_(sts_DTxtDirectTxtFormat.As<DTXTOUTPUTFORMATS>()),
      csv_extension_(csv_extension),
      searchable_(sts_profIntent == kSearchablePdfIntent),
      start_(RecGetTime()) {
  ClearRPPErrors();
  CleanTimeSts();
  for (CIntSetting* count : {&sts_PageProcessed, &sts_Words, &sts_Chars, &sts_RecChars}) *count = 0;
}

bool Batch::WritesWithoutPixels() const { return !searchable_ && IsWrittenFromLetters(format_); }

void Batch::BeginFile(const std::string& input) {
  if (sts_OutputFileName == 1) {
    Flush();
    const char* extension = format_ == DTXT_TXTCSV ? csv_extension_ : ExtensionFor(format_);
    document_.resize(document_.size() - FileNameOf(document_).size());
    document_.append(WithoutExtension(FileNameOf(input))).append(extension);
  }
  if (searchable_) CopyInputToDocument(input);
}

// A searchable document is the input file with the pages' text added: the copy replaces any file of that name and,
// being written anew, is never read-only.
void Batch::CopyInputToDocument(const std::string& input) const {
  Bytes content;
  RECERR result = ReadWholeFile(input, &content);
  if (!Failed(result)) result = ReplaceFile(document_, content);
  AddRPPError(input, result, 0);
}

void Batch::RenameDocument(std::string name) {
  // In searchable mode the document of the old name is already the copy of the input that the text goes into.
  if (searchable_ && name != document_ && FileExists(document_)) AddRPPError(document_, RenameFile(document_, name), 0);
  document_ = std::move(name);
}

void Batch::Count(HPAGE handle) const {
  const CPageRef page(handle);
  if (!page) return;
  // Counted page by page, so that a batch that the host stops tells how far it got.
  sts_PageProcessed += 1;
  sts_Chars += page->GetLetters().Count();
  sts_Words += static_cast<int>(std::ranges::count_if(page->GetLetters(), EndsWord));
}

RECERR Batch::Export(OwnedPage page, const std::string& input, int index, int listed_as) {
  HPAGE handle = page.get();
  Count(handle);
  if (document_data_) kRecSetDocData(handle, document_data_.get());
  RECERR result = REC_OK;
  if (searchable_) {
    result = kRecMakePagesSearchableU8(RmGetSID(), document_.c_str(), index, &handle, 1, II_ORIGINAL);
  } else if (IsWrittenInOnePiece(format_)) {
    // These formats are written from letters, zones and the images' descriptions: a batch that holds all its pages
    // until the end would otherwise grow by every page's pixels.
    ReleasePixelsOf(handle);
    held_.push_back(std::move(page));
  } else {
    // Only a document that the batch creates is written again at the end: a file that was there keeps its bytes.
    const bool creates_pdf = IsPdf(format_) && !FileExists(document_);
    result = kRecConvert2DTXTU8(RmGetSID(), &handle, 1, document_.c_str());
    if (creates_pdf && FileExists(document_)) created_pdfs_.push_back(document_);
  }
  AddRPPError(input, result, listed_as);
  return result;
}

RECERR Batch::Flush() {
  if (held_.empty()) return REC_OK;
  const std::vector<OwnedPage> pages = std::exchange(held_, {});
  std::vector<HPAGE> handles;
  for (const OwnedPage& page : pages) handles.push_back(page.get());
  const RECERR result =
      kRecConvert2DTXTU8(RmGetSID(), handles.data(), static_cast<int>(handles.size()), document_.c_str());
  AddRPPError(document_, result, 0);
  return result;
}

void Batch::CompactCreatedPdfs() {
  for (const std::string& path : std::exchange(created_pdfs_, {})) {
    // The document is complete and valid as its pages were appended: a compaction that fails is only traced.
    const SavedError saved;
    if (const RECERR compacted = DoCompactPdf(path.c_str()); Failed(compacted)) {
      Trace(LogModule::kBatch, "The PDF document %s stays as its pages were appended: %x", path,
            static_cast<unsigned>(compacted));
    }
  }
}

RECERR Batch::Finish(RECERR result, int pages) {
  if (const RECERR written = Flush(); Failed(written)) result = written;
  CompactCreatedPdfs();
  if (document_ != "." && !FileExists(document_)) {
    AddRPPError(document_, DOC_PARTIAL_WARN, 1);
    if (!Failed(result)) result = DOC_PARTIAL_WARN;
  }
  sts_PageProcessed = pages;
  sts_ProcessTime = static_cast<int>(RecGetTime() - start_);
  if (SessionRecord* session = SessionData(RmGetSID())) {
    StoreStatistics(*session, {.iChrNumber = sts_RecChars,
                               .iWordNumber = sts_Words,
                               .iChrRejected = Statistic(*session, &STATISTIC::iChrRejected),
                               .iRecognitionTime = 0,
                               .iReadingTime = sts_TimesRecognize,
                               .iScanTime = sts_TimesLoad,
                               .iPreprocTime = sts_TimesPreprocess,
                               .iDecompTime = sts_TimesLocateZones});
  }
  return CombineErrors(result, pages);
}

}  // namespace velmora
