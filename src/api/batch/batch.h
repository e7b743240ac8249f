// What the plain and the threaded batch share: inputs, the document and the statistics.
#pragma once

#include <velmora/velmora.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/settings/collection.h"
#include "support/text.h"

namespace velmora {

struct PageFreer {
  void operator()(HPAGE page) const;
};
using OwnedPage = std::unique_ptr<RECPAGESTRUCT, PageFreer>;

struct ImageFileCloser {
  void operator()(HIMGFILE file) const { kRecCloseImgFile(file); }
};
using OwnedImageFile = std::unique_ptr<tagIMGFILEHANDLE, ImageFileCloser>;

// A file without pages gives IMF_PAGENUMBER_ERR. A failure goes into the error list, as on page `listed_as`.
RECERR OpenInput(const std::string& path, OwnedImageFile& file, int& page_count, int listed_as = 0);
// Likewise; after a failure `page` is the substitute that the settings ask for, if any.
RECERR LoadInputPage(const std::string& path, HIMGFILE file, int index, OwnedPage& page);
RECERR ProvideZones(HPAGE page, const char* zone_file);
// Frees the pixels of a page whose images nothing reads again; false when they stay.
bool ReleasePixelsOf(HPAGE page);

inline std::string AsUtf8(const char* text) { return std::string(ViewOf(text)); }
inline std::string AsUtf8(const WCHAR* text) { return ToUtf8(ViewOf(text)); }

// The subject under which the errors of one page are recorded: its file, and the page's numbers, from 0, in the file
// (or in its load thread's work) and in the batch.
std::string PageSection(const std::string& file, int page, int in_batch);

// Appends the files that a name or pattern stands for; none is recorded as FILE_NOTFOUND_ERR, and gives false.
bool ExpandInput(const std::string& name, std::vector<std::string>& files);
// Lists a name that stands for no file among the batch's errors, since the document lacks what the caller asked for.
void ListMissingInput(const std::string& name);

// The names before the first null or empty one.
template <class Char>
std::vector<std::string> NamesOf(const Char* const* list) {
  std::vector<std::string> names;
  for (; list && *list && **list; ++list) names.push_back(AsUtf8(*list));
  return names;
}

// One run of a batch: it starts the error list and the statistics afresh, and writes the document.
class Batch {
 public:
  Batch(std::string document, const char* csv_extension);

  const std::string& DocumentName() const { return document_; }
  // Whether the document is written from the pages' letters, zones and the descriptions of their images alone.
  bool WritesWithoutPixels() const;
  void RenameDocument(std::string name);

  // Before the first page of each input file; in searchable mode the document starts as a copy of the file.
  void BeginFile(const std::string& input);
  // A failure goes into the error list, under `input` and `listed_as`.
  RECERR Export(OwnedPage page, const std::string& input, int index, int listed_as);
  // Writes the pages that were held back.
  RECERR Flush();

  // The batch's result, given that of its last operation and the number of its pages.
  RECERR Finish(RECERR result, int pages);

 private:
  void Count(HPAGE page) const;
  void CopyInputToDocument(const std::string& input) const;
  // Writes the PDF documents that the batch created page by page again, each as one piece.
  void CompactCreatedPdfs();

  std::string document_;
  const DTXTOUTPUTFORMATS format_;
  const char* const csv_extension_;
  const bool searchable_;
  const int64_t start_;
  const std::unique_ptr<RECDOCDATASTRUCT, void (*)(HDOCDATA)> document_data_{kRecCreateDocData(RmGetSID()),
                                                                             kRecDeleteDocData};
  std::vector<OwnedPage> held_;  // for a format whose documents are written in one piece
  // The PDF documents that the batch created and then added its pages to, one update of the file a page.
  std::vector<std::string> created_pdfs_;
};

}  // namespace velmora
