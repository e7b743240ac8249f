// The batch that runs on the caller's thread.
#include <velmora/velmora.h>

#include <algorithm>
#include <functional>

#include "api/batch/batch.h"
#include "api/batch/error_list.h"
#include "core/api_call.h"

using namespace velmora;

namespace {

// False stops the batch.
using PageDone = std::function<bool(bool more, std::string& new_input)>;

// Takes pages one at a time through loading, preprocessing, zoning, recognition and export.
// `stopped_` ends both the page loop and the file loop once the callback declines to go on.
class PageByPage {
 public:
  PageByPage(std::string document, const char* zone_file, PageDone page_done)
      : batch_(std::move(document), ".txt"), zone_file_(zone_file), page_done_(std::move(page_done)) {}

  // Missing names are listed only when some other name gave a file; with no file at all, the code
  // returned is the whole answer and the error list stays empty.
  RECERR Run(const std::vector<std::string>& names) {
    std::vector<std::string> missing;
    for (const std::string& name : names) {
      if (!ExpandInput(name, files_)) missing.push_back(name);
    }
    if (files_.empty()) return FILE_NOTFOUND_ERR;
    std::ranges::for_each(missing, ListMissingInput);
    Trace(LogModule::kBatch, "Number of input files: %d", files_.size());

    RECERR opened = REC_OK;
    // The size is read anew on each turn, since ReadFile can append files that the callback names.
    // A file that fails to open ends the loop.
    for (size_t i = 0; i < files_.size() && !Failed(opened) && !stopped_; ++i)
      opened = ReadFile(files_[i], i + 1 == files_.size());
    if (!stopped_) return batch_.Finish(opened, pages_);
    // A stopped batch still writes its held pages, but skips Finish: its result is the last
    // trouble noted, not the combined one.
    const RECERR written = batch_.Flush();
    return written == REC_OK ? last_trouble_ : written;
  }

 private:
  // The path is a copy, since the callback may add files.
  RECERR ReadFile(const std::string path, bool is_last) {
    const ErrorSection section(path);
    OwnedImageFile file;
    int count = 0;
    RETURN_IF_FAILED(OpenInput(path, file, count));
    batch_.BeginFile(path);
    for (int index = 0; index < count && !stopped_; ++index) {
      // A page that was left out does not reach the callback.
      if (!ReadPage(path, file.get(), index) || !page_done_) continue;
      // False just for the last page of the last file: with 2 files, the second of 3 pages, that
      // is index 2, as 2 + 1 < 3 fails.
      const bool more = !is_last || index + 1 < count;
      std::string new_input;
      stopped_ = !page_done_(more, new_input);
      if (!more && !new_input.empty() && !ExpandInput(new_input, files_)) ListMissingInput(new_input);
    }
    return REC_OK;
  }

  // False for a page that is left out.
  bool ReadPage(const std::string& path, HIMGFILE file, int index) {
    // `running_` also counts pages that are then left out, unlike `pages_`, so the two can differ.
    const ErrorSection section(PageSection(path, index, ++running_));
    const auto survives = [&](RECERR result) {
      AddRPPError(path, Noted(result), index);
      return !Failed(result);
    };
    OwnedPage page;
    // Noted but not listed here, as LoadInputPage adds to the error list itself. A failed load may
    // still supply a substitute page, which goes through the remaining steps.
    Noted(LoadInputPage(path, file, index, page));
    if (!page || !survives(kRecPreprocessImg(RmGetSID(), page.get()))) return false;
    // ZONE_NOTFOUND_WARN bypasses `survives`, so a page without zones is neither listed nor noted
    // as trouble.
    if (const RECERR zoned = ProvideZones(page.get(), zone_file_); zoned != ZONE_NOTFOUND_WARN && !survives(zoned))
      return false;
    const RECERR read = kRecRecognizeU8(RmGetSID(), page.get(), nullptr);
    // The result of `survives` is ignored on purpose of flow: a page whose recognition failed is
    // still exported, except after a hard timeout.
    if (read != NO_TXT_WARN && read != ZONE_NOTFOUND_WARN) survives(read);
    if (read == API_HARDTIMEOUT_ERR) return false;
    // Export lists its own failure, and the page counts in `pages_` even then.
    Noted(batch_.Export(std::move(page), path, index, index));
    Trace(LogModule::kBatch, "page: %d", ++pages_);
    return true;
  }

  // Keeps the latest trouble, warnings included; a later REC_OK does not erase it.
  RECERR Noted(RECERR result) {
    if (result != REC_OK) last_trouble_ = result;
    return result;
  }

  Batch batch_;
  // Not owned: the caller's string must outlive the run.
  const char* const zone_file_;
  const PageDone page_done_;
  std::vector<std::string> files_;
  int pages_ = 0;
  int running_ = 0;  // pages begun in the batch
  bool stopped_ = false;
  RECERR last_trouble_ = REC_OK;
};

// `Char` is the width of the input names and of the name that the callback returns; the document
// and zone file arrive as narrow strings in either case.
template <class Char, class Callback>
RECERR ProcessPages(int sid, const char* document, const Char* const* inputs, Callback* callback, void* context,
                    const char* zone_file) {
  const CallSite site("sid=%i, pDocFile=%s, pImageFiles=%p, pCallback=%p, pContext=%p, pTemplate=%s",
                      "kRecProcessPages");
  return ApiCall(sid, site, sid, document, inputs, callback, context, zone_file).NeedsLibrary().Run([&]() -> RECERR {
    // A batch that is refused leaves no records of the batch before it.
    ClearRPPErrors();
    if (!inputs) return SetError(API_MODULEMISSING_ERR, "(scanner)");
    if (!document) return API_PARAMETER_ERR;
    const auto ask = [&](bool more, std::string& new_input) {
      const Char* name = nullptr;
      const bool go_on = callback(more, context, &name);
      // A name is taken up only after the last page; one given earlier is dropped.
      if (!more) new_input = AsUtf8(name);
      return go_on;
    };
    // Without a callback the function object is empty, which ReadFile tests before calling it.
    return PageByPage(document, zone_file, callback ? PageDone(ask) : nullptr).Run(NamesOf(inputs));
  });
}

}  // namespace

RECERR kRecProcessPagesU8(int sid, const char* pDocFile, const char* const* pImageFiles, ONETOUCH_CB* pCallback,
                          void* pContext, const char* pTemplate) {
  return ProcessPages(sid, pDocFile, pImageFiles, pCallback, pContext, pTemplate);
}

RECERR kRecProcessPagesA(int sid, const char* pDocFile, const char* const* pImageFiles, ONETOUCH_CB* pCallback,
                         void* pContext, const char* pTemplate) {
  return ProcessPages(sid, pDocFile, pImageFiles, pCallback, pContext, pTemplate);
}

RECERR kRecProcessPagesW(int sid, const WCHAR* pDocFile, const WCHAR* const* pImageFiles, ONETOUCH_CBW* pCallback,
                         void* pContext, const WCHAR* pTemplate) {
  return ProcessPages(sid, Utf8Str(pDocFile), pImageFiles, pCallback, pContext, Utf8Str(pTemplate));
}
