// The batch in which load threads and recognition threads feed the caller, who writes the document.
#include <velmora/velmora.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>

#include "api/batch/error_list.h"
#include "api/batch/page_pipe.h"
#include "api/batch/pages_ahead.h"
#include "core/api_call.h"
#include "core/settings/keys/process.h"
#include "core/tunables/tunable.h"
#include "imagefile/render/multi_copy_modules.h"
#include "recognition/results.h"
#include "support/error.h"
#include "support/memory.h"
#include "support/scope_exit.h"
#include "support/system.h"
#include "support/threads.h"

using namespace velmora;

namespace {

CIntSetting sts_PLen("Kernel.RPP.PLen", 0, 12);
CIntSetting sts_BlankPage("Kernel.RPP.BlankPage", 0, 0);

struct Request {
  std::string document = {};
  const char* zone_file = nullptr;
  std::function<void()> page_done = {};
  PROCPAGES_CB* step_callback = nullptr;
  void* step_context = nullptr;
  void* step_data = nullptr;
};

int PipeCapacity() {
  constexpr int kMostSlots = 24;
  if (sts_PLen > kMostSlots) sts_PLen = kMostSlots;
  return std::max(sts_PLen - 1, 1);
}

int RecognitionThreadCount() {
  const int wanted = sts_RPPEx_RecThreadCount, cores = std::max(RmGetnCores(), 1);
  return wanted == -1 || wanted == -2 ? cores : std::clamp(wanted, 1, cores);
}

// No more pages are recognised at once than the pipe holds, so threads beyond that would only take turns with the
// others; each keeps the memory that its pages left in its own heap, which a thread that reads no page would not add.
int PageThreadCount() { return std::min(RecognitionThreadCount(), PipeCapacity()); }

// A page that takes longer than this many milliseconds to load is worth rendering the later pages of its file ahead.
INT_THRESHOLD rpp_SlowPageMilliseconds("rpp_SlowPageMilliseconds", 150);

// The pages of a PDF are rendered by as many helpers as the rendering module has copies to serve them.
int RenderHelperCount() { return std::clamp(RecognitionThreadCount(), 1, CMultiModMng::kMaxCopies); }

// From the size and depth alone, which a file's description and the loaded page agree on, turned or not.
size_t PixelBytes(const IMG_INFO& info) {
  constexpr size_t kBitsPerByte = 8;
  const auto side = [](int pixels) { return static_cast<size_t>(std::max(pixels, 0)); };
  return (side(info.Size.cx) * info.BitsPerPixel + kBitsPerByte - 1) / kBitsPerByte * side(info.Size.cy);
}

// The bytes of a page's pixels as the file describes them, before it is loaded; 0 when the file cannot tell.
size_t DescribedPixels(HIMGFILE file, int index) {
  const SavedError unchanged;
  IMG_INFO info;
  return file && !Failed(kRecGetImgFilePageInfo(RmGetSID(), file, index, &info, nullptr)) ? PixelBytes(info) : 0;
}

size_t LoadedPixels(HPAGE page) {
  IMG_INFO info;
  return Failed(kRecGetImgInfo(RmGetSID(), page, II_ORIGINAL, &info)) ? 0 : PixelBytes(info);
}

bool EndsWork(STEPACTION answer) { return answer == SA_FINISH || answer == SA_ABORT; }
bool SkipsStep(STEPACTION answer) { return answer == SA_SKIP_STEP || answer == SA_ABORT; }

void AddWholePageZone(HPAGE page) {
  IMG_INFO info;
  int count = 0;
  if (Failed(kRecGetImgInfo(RmGetSID(), page, II_ORIGINAL, &info)) || Failed(kRecGetZoneCount(page, &count))) return;
  ZONE zone;
  kRecInitZone(&zone);
  zone.rect = {0, 0, info.Size.cx - 1, info.Size.cy - 1};
  zone.type = ZT_AUTO;
  kRecInsertZone(page, II_ORIGINAL, &zone, count);
}

class ThreadedBatch {
 public:
  ThreadedBatch(const Request& request, std::vector<std::string> files)
      : request_(request), files_(std::move(files)), batch_(request.document, ".csv") {}

  RECERR Run() {
    {
      std::vector<Thread> threads;
      const ScopeExit stop([&] { pipe_.Stop(); });
      for (int i = 0; i < loader_count_; ++i) threads.emplace_back([this] { Load(); });
      for (int i = PageThreadCount(); i > 0; --i) threads.emplace_back([this] { Recognize(); });
      while (std::optional<PAGESLOT> slot = pipe_.Pop()) {
        Export(std::move(*slot));
        if (request_.page_done) request_.page_done();
      }
    }
    for (size_t i = 0; i < files_.size(); ++i) {
      const ErrorSection section(files_[i]);
      SetError(file_codes_[i]);
    }
    return batch_.Finish(status_, popped_);
  }

 private:
  STEPACTION Report(PROCPAGES_STEP step, HPAGE page, void* data, int position) const {
    return request_.step_callback ? request_.step_callback(true, step, request_.step_context, page, data, position)
                                  : SA_CONTINUE;
  }

  void Load() {
    const ScopeExit leave([&] { pipe_.EndLoader(); });
    int sequence = 0;
    while (const std::optional<int> index = pipe_.TakeFile()) {
      const ScopeExit end([&] { pipe_.EndFile(*index); });
      if (!LoadFile(*index, sequence)) break;
    }
  }

  // False when the thread is to load no more. `sequence` counts the page indexes that the thread went through.
  bool LoadFile(int file_index, int& sequence) {
    const std::string& path = files_[file_index];
    const STEPACTION opening = Report(BEFORE_OPENIMGFILE, nullptr, ToUtf16(path).data(), file_index << 16);
    if (opening != SA_CONTINUE && opening != SA_SKIP_STEP) return true;
    OwnedImageFile file;
    int count = INT_MAX;
    if (opening == SA_CONTINUE && Failed(file_codes_[file_index] = OpenInput(path, file, count, sequence))) return true;

    // Without a caller who supplies or skips pages, the pages of a long PDF whose first page is slow to render are
    // rendered ahead of this thread; pages that load quickly, such as scans taken as they are, need no helpers.
    const bool may_load_ahead = file && !request_.step_callback && LoadsAhead(path, count);
    std::unique_ptr<PagesAhead> ahead;
    const int first = sequence;
    for (int index = 0; index < count; ++index) {
      sequence = first + index + 1;
      PAGESLOT slot = {.page = nullptr, .file_index = file_index, .page_index = index, .sequence = first + index};
      // Pages rendered ahead are loaded already; a page that the callback supplies instead is weighed once it is there.
      if (!pipe_.AwaitRoom(ahead ? 0 : DescribedPixels(file.get(), index))) return false;
      HPAGE supplied = nullptr;
      const STEPACTION before = Report(BEFORE_LOADIMGPAGE, nullptr, &supplied, slot.Position());
      slot.page.reset(supplied);
      if (!slot.page && before == SA_CONTINUE) {
        if (std::optional<PagesAhead::Loaded> loaded = ahead ? ahead->Take(index) : std::nullopt) {
          slot.code = loaded->code;
          slot.page = std::move(loaded->page);
        } else {
          const auto started = std::chrono::steady_clock::now();
          slot.code = file ? LoadInputPage(path, file.get(), index, slot.page) : IMF_PAGENUMBER_ERR;
          // The first page also pays for starting the renderer: the second tells how long a page takes.
          if (may_load_ahead && !ahead && index > 0 &&
              std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(rpp_SlowPageMilliseconds.Get())) {
            ahead = std::make_unique<PagesAhead>(path, count, RenderHelperCount(), PipeCapacity(), index + 1);
          }
        }
      }
      if (!slot.page) {
        // Without a file, a page that the callback does not supply ends the file, whatever its answer.
        if (EndsWork(before) || slot.code == IMF_PAGENUMBER_ERR || !file) break;
        file_codes_[file_index] = slot.code;
        continue;
      }
      slot.pixels = LoadedPixels(slot.page.get());
      const STEPACTION after = Report(AFTER_LOADIMGPAGE, slot.page.get(), nullptr, slot.Position());
      const bool ends_file = EndsWork(before) || (Failed(slot.code) && slot.code != IMG_SIZE_ERR);
      if (after == SA_ABORT || !pipe_.Push(std::move(slot)) || after == SA_FINISH) return false;
      if (ends_file) break;
    }
    return true;
  }

  void Recognize() {
    bool working = true;
    while (PAGESLOT* slot = pipe_.Get()) {
      bool pixels_released = false;
      const ScopeExit pass_on([&] { pipe_.SetRecognized(*slot, pixels_released); });
      if (working) working = RecognizePage(*slot, pixels_released);
    }
  }

  // False when the thread is to pass its later pages on untouched.
  bool RecognizePage(PAGESLOT& slot, bool& pixels_released) const {
    const std::string& path = files_[slot.file_index];
    std::u16string wide_path = ToUtf16(path);
    const HPAGE page = slot.page.get();
    const int sid = RmGetSID();
    bool working = true;
    const auto wanted = [&](PROCPAGES_STEP step, void* data = nullptr) {
      const STEPACTION answer = Report(step, page, data, slot.Position());
      working &= !EndsWork(answer);
      return !SkipsStep(answer);
    };
    // A page whose worker was given up is still in that worker's hands.
    RECERR code = REC_OK;
    if (wanted(BEFORE_PREPROCESS)) code = kRecPreprocessImg(sid, page);
    if (Failed(code) && code != API_HARDTIMEOUT_ERR) AddRPPError(path, std::exchange(code, REC_OK), slot.sequence);
    wanted(AFTER_PREPROCESS, wide_path.data());
    if (wanted(BEFORE_LOCATEZONE) && !Failed(code)) code = ProvideZones(page, request_.zone_file);
    wanted(AFTER_LOCATEZONE);
    // Recognition's result takes the place of zone location's: it tells what became of the page.
    if (wanted(BEFORE_RECOGNIZE) && code != API_HARDTIMEOUT_ERR) code = kRecRecognizeU8(sid, page, nullptr);
    AddRPPError(path, code, slot.sequence);
    wanted(AFTER_RECOGNIZE, wide_path.data());
    slot.code = Combined(slot.code, code);
    if (code == API_HARDTIMEOUT_ERR) {
      // The page stays with the worker that was given up, pixels and all, until it ends.
      slot.page.reset();
    } else if (releases_pixels_) {
      // The page may wait for those before it to be written; it is written from its letters and zones.
      pixels_released = ReleasePixelsOf(page);
    }
    return working;
  }

  void Export(PAGESLOT slot) {
    const std::string& path = files_[slot.file_index];
    if (std::exchange(exported_file_, slot.file_index) != slot.file_index) batch_.BeginFile(path);
    ++popped_;
    const ErrorSection section(PageSection(path, slot.sequence, popped_));
    SetError(slot.code);
    if (!exporting_ || !slot.page) return;
    const bool lacks_text = Failed(slot.code) || slot.code == ZONE_NOTFOUND_WARN || slot.code == NO_TXT_WARN;
    if (lacks_text && sts_BlankPage == 1) AddWholePageZone(slot.page.get());
    if (popped_ == 1 && !(exporting_ = ConfirmDocument(slot.page.get()))) return;

    const STEPACTION answer = Report(BEFORE_ADDPAGE, slot.page.get(), request_.step_data, slot.Position());
    exporting_ = !EndsWork(answer);
    const bool exported = answer == SA_CONTINUE || answer == SA_FINISH;
    status_ = exported ? batch_.Export(std::move(slot.page), path, slot.page_index, popped_) : REC_OK;
  }

  bool ConfirmDocument(HPAGE page) {
    constexpr int kNameUnits = 4096;
    if (!request_.step_callback) return true;
    WCHAR name[kNameUnits] = {};
    CopyText(name, kNameUnits, batch_.DocumentName());
    const STEPACTION answer = Report(BEFORE_EXPORT, page, name, kNameUnits);
    if (name[0]) batch_.RenameDocument(ToUtf8(ViewOfField(name)));
    return answer != SA_SKIP_STEP && !EndsWork(answer);
  }

  const Request& request_;
  const std::vector<std::string> files_;
  std::vector<RECERR> file_codes_ = std::vector<RECERR>(files_.size());
  Batch batch_;
  const int loader_count_ = std::clamp<int>(sts_RPPEx_LoadThreadCount, 1, std::max<int>(std::ssize(files_), 1));
  CPagePipe pipe_{PipeCapacity(), static_cast<int>(files_.size()), loader_count_};
  // Without a step callback nothing reads a recognised page's images before it is written.
  const bool releases_pixels_ = !request_.step_callback && batch_.WritesWithoutPixels();
  int popped_ = 0;
  int exported_file_ = -1;
  bool exporting_ = true;
  RECERR status_ = REC_OK;
};

// One threaded batch at a time in the process, whichever text form started it.
std::mutex one_batch;

template <class Char>
RECERR ProcessPages(int sid, const Char* document, const Char* const* inputs, Request request) {
  const CallSite site("sid=%i, pDocFile=%S, pImageFiles=%p, pTemplate=%S, pPPCB=%p, pPPContext=%p, pData=%p",
                      "kRecProcessPagesEx");
  return ApiCall(sid, site, sid, document, inputs, request.zone_file, request.step_callback, request.step_context,
                 request.step_data)
      .NeedsLibrary()
      .Run([&]() -> RECERR {
        const std::lock_guard lock(one_batch);
        // A batch that is refused leaves no records of the batch before it.
        ClearRPPErrors();
        // Without a list, only a step callback can supply pages, as a scanner does.
        if (!inputs && !request.step_callback) return SetError(API_MODULEMISSING_ERR, "(scanner)");
        if (!document) return API_PARAMETER_ERR;
        std::vector<std::string> files, missing;
        for (const std::string& name : NamesOf(inputs)) {
          if (name == "callback") {
            files.push_back(name);
          } else if (!ExpandInput(name, files)) {
            missing.push_back(name);
          }
        }
        if (inputs && files.empty()) return FILE_NOTFOUND_ERR;
        request.document = AsUtf8(document);
        KeepHeapsToPagesInWork();
        ThreadedBatch batch(request, std::move(files));
        std::ranges::for_each(missing, ListMissingInput);
        return batch.Run();
      });
}

template <class Char>
Request Telling(INTBOOL (*callback)(INTBOOL, void*, const Char**), void* context, const char* zone_file) {
  Request request;
  request.zone_file = zone_file;
  if (callback) {
    request.page_done = [=] {
      const Char* unused = nullptr;
      callback(true, context, &unused);
    };
  }
  return request;
}

}  // namespace

RECERR kRecProcessPagesExU8(int sid, const char* pDocFile, const char* const* pImageFiles, ONETOUCH_CB* pCallback,
                            void* pContext, const char* pTemplate) {
  return ProcessPages(sid, pDocFile, pImageFiles, Telling(pCallback, pContext, pTemplate));
}

RECERR kRecProcessPagesExA(int sid, const char* pDocFile, const char* const* pImageFiles, ONETOUCH_CB* pCallback,
                           void* pContext, const char* pTemplate) {
  return kRecProcessPagesExU8(sid, pDocFile, pImageFiles, pCallback, pContext, pTemplate);
}

RECERR kRecProcessPagesExW(int sid, const WCHAR* pDocFile, const WCHAR* const* pImageFiles, ONETOUCH_CBW* pCallback,
                           void* pContext, const WCHAR* pTemplate) {
  return ProcessPages(sid, pDocFile, pImageFiles, Telling(pCallback, pContext, Utf8Str(pTemplate)));
}

RECERR kRecProcessPagesEx2W(int sid, const WCHAR* pDocFile, const WCHAR* const* pImageFiles, const WCHAR* pTemplate,
                            PROCPAGES_CB* pPPCB, void* pPPContext, void* pData) {
  const Utf8Str zone_file(pTemplate);
  return ProcessPages(sid, pDocFile, pImageFiles,
                      {.zone_file = zone_file, .step_callback = pPPCB, .step_context = pPPContext, .step_data = pData});
}

RECERR kRecProcessPagesEx2A(int, const char*, const char* const*, const char*, PROCPAGES_CB*, void*, void*) {
  return API_NOTAVAILABLE_ERR;
}
