// The document library: collects recognised pages into documents, keeps documents as folders of page files, and
// converts a document into an output file through the library's text and document writers.
#include <velmora/code_pages.h>
#include <velmora/output.h>
#include <velmora/page_files.h>
#include <velmora/page_images.h>
#include <velmora/setting_types.h>
#include <velmora/settings_tree.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"
#include "support/format.h"
#include "support/text.h"
#include "testtools/document_entries.h"

namespace velmora::testtools {

// Keeps documents as lists of page handles, stores them as folders with one file a page, and
// converts them to an output file. A host holds a document as an HDOC, which is the object's
// address and counts only while it stands in the set of live documents in State. Documents enter
// that set when created or opened, and leave it when closed or at the last RecQuitPlus. The chosen
// output format and level lie in State too, shared by all documents, and RecConvert2DocA applies
// them for the length of one conversion. One mutex guards all of State.
struct QuorvantorDocument {
  std::string path;
  int folder_mode = 0;
  std::vector<HPAGE> pages;  // owned: freed when they leave the document
};

}  // namespace velmora::testtools

namespace velmora {
namespace {

using testtools::HDOC;
namespace fs = std::filesystem;

constexpr std::string_view kPageFilePrefix = "page";
constexpr std::string_view kPageFileExtension = ".qvl";
constexpr char kOutputSettings[] = "Quorvantor.Output";
constexpr char kCodePageSetting[] = "Quorvantor.Output.CodePage";
constexpr int kAppend = -1;
constexpr RECERR kBadDocument = API_PARAMETER_ERR;

// The output levels of the document API; the page-shaped ones keep the layout of the text.
enum OutputLevel { kAuto = 0, kNoFormat, kRetainFontAndParagraph, kTruePage, kFlowingPage, kSpreadsheet };

struct Converter {
  std::string_view name;
  DTXTOUTPUTFORMATS format;
};
// The size is written out, so a new row needs a higher count here or the table does not compile.
constexpr std::array<Converter, 8> kConverters = {{
    {"Converters.Text.Text", DTXT_TXTS},
    {"Converters.Text.CSV", DTXT_TXTCSV},
    {"Converters.Text.FormattedText", DTXT_TXTF},
    {"Converters.Text.XML", DTXT_XMLCOORD},
    {"Converters.Text.ALTO", DTXT_ALTO},
    {"Converters.Text.hOCR", DTXT_HOCR},
    {"Converters.PDF.ImageOnText", DTXT_IOTPDF},
    {"Converters.PDF.ImageOnTextMRC", DTXT_IOTPDF_MRC},
}};

struct State {
  std::mutex mutex;
  int starts = 0;
  std::set<HDOC> documents;
  DTXTOUTPUTFORMATS format = DTXT_TXTS;
  int level = kAuto;
};

State& TheState() {
  static State state;
  return state;
}

// Looks a handle up among the live documents; the caller holds the lock.
testtools::QuorvantorDocument* Live(State& state, HDOC document) {
  // The set is searched before the handle is used as a pointer, so a closed or made-up handle
  // gives null and is never dereferenced.
  return state.documents.contains(document) ? reinterpret_cast<testtools::QuorvantorDocument*>(document) : nullptr;
}

bool IsPage(int sid, HPAGE page) {
  IMG_INFO info = {};
  // A handle passes as a page when the library can describe its current image; null is turned away
  // before the call.
  return page && !Failed(kRecGetImgInfo(sid, page, II_CURRENT, &info));
}

bool IsPageIndex(const testtools::QuorvantorDocument& document, int index) {
  return index >= 0 && index < static_cast<int>(document.pages.size());
}

// Runs `work` on a live document under the lock.
template <class Work>
RECERR WithDocument(HDOC handle, Work work) {
  State& state = TheState();
  // The mutex is not recursive: `work` must not call an entry that takes it again, or the thread
  // waits for itself.
  const std::lock_guard lock(state.mutex);
  testtools::QuorvantorDocument* document = Live(state, handle);
  return document ? work(*document) : SetError(kBadDocument);
}

void FreePages(std::vector<HPAGE>& pages) {
  for (HPAGE page : pages) kRecFreeImg(page);
  pages.clear();
}

bool IsPageFile(const fs::path& path) {
  const std::string name = path.filename().string();
  // "page0001.qvl" passes, while "notes.qvl" and "page0001.txt" do not and are left alone when a
  // folder is loaded or removed.
  return name.starts_with(kPageFilePrefix) && path.extension() == kPageFileExtension;
}

std::vector<fs::path> PageFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code failure;
  // With the error code passed, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure)) {
    if (entry.is_regular_file() && IsPageFile(entry.path())) files.push_back(entry.path());
  }
  // A folder is listed in no set order. The zero-padded numbers make the order of names the order
  // of pages: "page0002.qvl" comes before "page0010.qvl".
  std::sort(files.begin(), files.end());
  return files;
}

// Removes a document file or folder: only page files of ours, and the folder once it is empty.
void RemoveDocument(const fs::path& path) {
  std::error_code failure;
  if (fs::is_directory(path, failure)) {
    for (const fs::path& file : PageFilesIn(path)) fs::remove(file, failure);
    // This removes an empty folder only; one that still holds other files stays, and the error is
    // dropped.
    fs::remove(path, failure);
  } else if (fs::is_regular_file(path, failure)) {
    fs::remove(path, failure);
  }
}

RECERR SavePage(int sid, HPAGE page, const fs::path& file) {
  RETURN_IF_FAILED(kRecSetSerializationFlag(page, SERIALIZE_LETTERS, 1));
  RETURN_IF_FAILED(kRecCreatePageFile(sid, page, file.string().c_str()));
  const RECERR saved = kRecSavePageFile(sid, page);
  // The page file is closed even when saving failed, and the error of the save goes before that of
  // the close.
  const RECERR closed = kRecClosePageFileNoSave(sid, page);
  return Failed(saved) ? saved : closed;
}

// Written beside the old document and put in its place only when every page is saved.
RECERR SaveDocument(int sid, const testtools::QuorvantorDocument& document, const fs::path& path) {
  const fs::path fresh = path.string() + ".new";
  // A folder left by an interrupted save must go first: create_directories returns false for one
  // that exists, which would fail the save below.
  RemoveDocument(fresh);
  std::error_code failure;
  if (!fs::create_directories(fresh, failure)) return SetError(FILE_CREATE_ERR, fresh.string());
  for (size_t i = 0; i < document.pages.size(); ++i) {
    // Numbers start at 1, so the page at index 11 becomes "page0012.qvl".
    const fs::path file = fresh / Format("%s%04d%s", kPageFilePrefix, static_cast<int>(i + 1), kPageFileExtension);
    if (const RECERR result = SavePage(sid, document.pages[i], file); Failed(result)) {
      RemoveDocument(fresh);
      return result;
    }
  }
  // The old document has to go before the rename, which cannot replace a folder that still has
  // files in it.
  RemoveDocument(path);
  fs::rename(fresh, path, failure);
  return failure ? SetError(FILE_WRITE_ERR, path.string()) : REC_OK;
}

// The Windows code page of the output settings, as the library's code page for one conversion. An id that names no
// code page of the library leaves the collection's own.
class OutputCodePage {
 public:
  explicit OutputCodePage(int sid) : sid_(sid) {
    HSETTING setting = nullptr;
    INTBOOL has_setting = 0;
    int windows_id = 0;
    // Each return from here on leaves changed_ false, so the destructor restores nothing. A
    // setting that does not exist, or an id of 0 or below, keeps the current code page.
    if (kRecSettingGetHandle(nullptr, kCodePageSetting, &setting, &has_setting) != REC_OK || !has_setting) return;
    if (kRecSettingGetInt(sid, setting, &windows_id) != REC_OK || windows_id <= 0) return;
    int id = 0;
    const CHR_CP_INFO* row = nullptr;
    if (ChrFindCodePageByMSID(static_cast<uint32_t>(windows_id), &id, &row) != REC_OK || !row) return;
    // The current name is taken before the change; if it cannot be read, nothing is changed, as
    // there would be nothing to go back to.
    if (kRecGetCodePageU8(sid, previous_, sizeof previous_) != REC_OK) return;
    changed_ = kRecSetCodePageU8(sid, row->name) == REC_OK;
  }
  ~OutputCodePage() {
    if (changed_) kRecSetCodePageU8(sid_, previous_);
  }
  // A copy would put the old code page back a second time, perhaps in the middle of another
  // conversion.
  OutputCodePage(const OutputCodePage&) = delete;
  OutputCodePage& operator=(const OutputCodePage&) = delete;

 private:
  int sid_;
  char previous_[CHR_CP_NAME_SIZE] = "";
  bool changed_ = false;
};

DTXTOUTPUTFORMATS FormatForLevel(DTXTOUTPUTFORMATS format, int level) {
  // Only plain text gives way to formatted text, at the true page and flowing page levels; CSV,
  // XML, PDF and the rest come back as they were at any level.
  if (format == DTXT_TXTS && (level == kTruePage || level == kFlowingPage)) return DTXT_TXTF;
  return format;
}

}  // namespace
}  // namespace velmora

using namespace velmora;
using velmora::testtools::HDOC;
using velmora::testtools::QuorvantorDocument;

extern "C" {

RECERR RecInitPlusA(const char* /*company*/, const char* /*product*/) {
  State& state = TheState();
  const std::lock_guard lock(state.mutex);
  ++state.starts;
  return REC_OK;
}

RECERR RecQuitPlus() {
  State& state = TheState();
  const std::lock_guard lock(state.mutex);
  // Starts are counted: after two calls of RecInitPlusA the first quit only lowers the count to 1,
  // and the second frees every live document with its pages. A quit without a start changes
  // nothing.
  if (state.starts > 0 && --state.starts == 0) {
    for (HDOC handle : state.documents) {
      auto* document = reinterpret_cast<QuorvantorDocument*>(handle);
      FreePages(document->pages);
      delete document;
    }
    state.documents.clear();
  }
  return REC_OK;
}

RECERR RecCreateDocA(int /*sid*/, const char* path, HDOC* document, int folder_mode) {
  if (!document) return SetError(API_PARAMETER_ERR);
  *document = nullptr;
  State& state = TheState();
  const std::lock_guard lock(state.mutex);
  if (state.starts == 0) return SetError(API_NOTINIT_ERR);
  auto* created = new QuorvantorDocument{path ? path : "", folder_mode, {}};
  *document = reinterpret_cast<HDOC>(created);
  // From here on Live finds the document; until RecCloseDoc or the last quit it is owned through
  // this set.
  state.documents.insert(*document);
  return REC_OK;
}

RECERR RecDeleteDocA(const char* path) {
  if (!path || !*path) return SetError(API_PARAMETER_ERR);
  RemoveDocument(path);
  return REC_OK;
}

RECERR RecInsertPage(int sid, HDOC handle, HPAGE page, int index) {
  return WithDocument(handle, [&](QuorvantorDocument& document) {
    if (!IsPage(sid, page)) return SetError(PAGE_HANDLE_ERR);
    const auto count = static_cast<int>(document.pages.size());
    if (index != kAppend && (index < 0 || index > count)) return SetError(API_PARAMETER_ERR);
    // With three pages, an index of 3 or kAppend adds at the end and 0 puts the page in front.
    // Once inserted, the page belongs to the document; when a check above fails it stays with the
    // caller.
    document.pages.insert(document.pages.begin() + (index == kAppend ? count : index), page);
    return REC_OK;
  });
}

RECERR RecDeletePage(int /*sid*/, HDOC handle, int index) {
  return WithDocument(handle, [&](QuorvantorDocument& document) {
    if (!IsPageIndex(document, index)) return SetError(API_PARAMETER_ERR);
    kRecFreeImg(document.pages[index]);
    // The pages behind the deleted one move down by one index.
    document.pages.erase(document.pages.begin() + index);
    return REC_OK;
  });
}

RECERR RecUpdatePage(int sid, HDOC handle, int index, HPAGE page) {
  return WithDocument(handle, [&](QuorvantorDocument& document) {
    if (!IsPage(sid, page)) return SetError(PAGE_HANDLE_ERR);
    if (!IsPageIndex(document, index)) return SetError(API_PARAMETER_ERR);
    // A page put back in its own place must not be freed, or the document would keep a dead
    // handle.
    if (document.pages[index] != page) kRecFreeImg(document.pages[index]);
    document.pages[index] = page;
    return REC_OK;
  });
}

RECERR RecCloseDoc(int /*sid*/, HDOC handle) {
  State& state = TheState();
  const std::lock_guard lock(state.mutex);
  QuorvantorDocument* document = Live(state, handle);
  if (!document) return SetError(kBadDocument);
  FreePages(document->pages);
  // Once the handle is out of the set, later calls with it return kBadDocument.
  state.documents.erase(handle);
  delete document;
  return REC_OK;
}

RECERR RecSaveDocA(int sid, HDOC handle, const char* path) {
  if (!path || !*path) return SetError(API_PARAMETER_ERR);
  // The lock is held until the last page is written, so no other thread can change or free the
  // pages meanwhile.
  return WithDocument(handle, [&](QuorvantorDocument& document) { return SaveDocument(sid, document, path); });
}

RECERR RecOpenDocA(int sid, const char* path, HDOC* handle) {
  if (!handle || !path) return SetError(API_PARAMETER_ERR);
  *handle = nullptr;
  std::error_code failure;
  if (!fs::is_directory(path, failure)) return SetError(FILE_NOTFOUND_ERR, path);
  // No lock is needed while the pages load, as no other thread can reach the document before its
  // handle enters the set.
  auto document = std::make_unique<QuorvantorDocument>();
  document->path = path;
  for (const fs::path& file : PageFilesIn(path)) {
    HPAGE page = nullptr;
    if (const RECERR result = kRecLoadPageFile(sid, file.string().c_str(), &page); Failed(result)) {
      // The vector holds bare handles, so the pages loaded so far are freed by hand; destroying
      // the document would not do it.
      FreePages(document->pages);
      return result;
    }
    document->pages.push_back(page);
  }
  State& state = TheState();
  const std::lock_guard lock(state.mutex);
  *handle = reinterpret_cast<HDOC>(document.release());
  state.documents.insert(*handle);
  return REC_OK;
}

RECERR RecSetOutputFormatA(int /*sid*/, const char* name) {
  if (!name) return SetError(API_PARAMETER_ERR);
  for (const Converter& converter : kConverters) {
    // The whole name must match, case included. An unknown name leaves the earlier format in
    // force.
    if (converter.name == name) {
      State& state = TheState();
      const std::lock_guard lock(state.mutex);
      state.format = converter.format;
      return REC_OK;
    }
  }
  return SetError(API_PARAMETER_ERR, name);
}

RECERR RecSetOutputLevel(int /*sid*/, int level) {
  if (level < kAuto || level > kSpreadsheet) return SetError(API_PARAMETER_ERR);
  State& state = TheState();
  const std::lock_guard lock(state.mutex);
  state.level = level;
  return REC_OK;
}

RECERR RecGetOutputSettingsHandle(int /*sid*/, HSETTING* handle) {
  if (!handle) return SetError(API_PARAMETER_ERR);
  HSETTING code_page = nullptr;
  // The code page setting is created before the handle of its parent is asked for; OutputCodePage
  // reads the same setting at each conversion.
  RETURN_IF_FAILED(kRecSettingCreateInt(&code_page, STS_INT, nullptr, kCodePageSetting, 0, 0, nullptr));
  return kRecSettingGetHandle(nullptr, kOutputSettings, handle, nullptr);
}

RECERR RecConvert2DocA(int sid, HDOC handle, const char* output) {
  if (!output || !*output) return SetError(API_PARAMETER_ERR);
  State& state = TheState();
  // Held through the whole conversion, which reads the pages and changes settings of the library
  // that must be put back before the next one starts.
  const std::lock_guard lock(state.mutex);
  const QuorvantorDocument* document = Live(state, handle);
  if (!document) return SetError(kBadDocument);
  if (document->pages.empty()) return SetError(PDF_NOFILE_ERR);
  DTXTOUTPUTFORMATS previous = DTXT_TXTS;
  kRecGetDTXTFormat(sid, &previous);
  RETURN_IF_FAILED(kRecSetDTXTFormat(sid, FormatForLevel(state.format, state.level)));
  // Lives to the end of the function, so its destructor restores the code page after the
  // conversion has run.
  const OutputCodePage code_page(sid);
  const RECERR result =
      kRecConvert2DTXTExU8(sid, document->pages.data(), static_cast<int>(document->pages.size()), II_ORIGINAL, output);
  // The earlier format is put back whether or not the conversion succeeded, and the caller gets
  // the result of the conversion.
  kRecSetDTXTFormat(sid, previous);
  return result;
}

}  // extern "C"
