#include "engine/wrappers/handprint.h"

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <thread>
#include <vector>

#include "core/library_state.h"
#include "core/modules.h"
#include "core/settings/keys/engines.h"
#include "core/settings/keys/process.h"
#include "core/settings/keys/times.h"
#include "core/tunables/array_tunable.h"
#include "core/tunables/tunable.h"
#include "engine/entries.h"
#include "engine/loaded_module.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "page/zones/zone.h"
#include "support/file.h"
#include "support/log.h"
#include "support/system.h"
#include "support/thread_state.h"
#include "support/threads.h"

namespace velmora {
namespace {

constexpr int kMostCopies = 8;
constexpr auto kStartPatience = std::chrono::milliseconds(5000);
constexpr auto kStopPatience = std::chrono::milliseconds(2000);
constexpr char kTypewriterFile[] = "hndrecc.dll";
constexpr char kHandprintFile[] = "hndrec.dll";
// A module value that no engine takes: the zones of the other copy wrapper are left alone for the while.
constexpr auto kNoEngine = static_cast<RECOGNITIONMODULE>(18);

// Read by the engine modules by name.
CEnumSetting sts_yod_accuracy("Kernel.Ocr.YOD.Accuracy", 0, 0, {{"POOR", 0}, {"FIRM", 1}, {"DEPENDONERRPARAM", 2}});
CIntSetting sts_yod_reject_level("Kernel.Ocr.YOD.reject_level", 0, -1);
CBoolSetting sts_yod_noise_reduct("Kernel.Ocr.YOD.Typo.NoiseReduct", 0, true);
CEnumSetting sts_yod_char_space("Kernel.Ocr.YOD.Typo.CharSpace", 0, 0,
                                {{"SELFDETECT", 0}, {"PROPORTIONAL", 1}, {"EQUIDISTANT", 2}});
CEnumSetting sts_yod_line_context(
    "Kernel.Ocr.YOD.Typo.LINECONTEXT", 0, 2,
    {{"LINECONTEXT", 0}, {"NOLINECONTEXT", 1}, {"HARDLINECONTEXT", 2}, {"SOFTLINECONTEXT", 3}});
CEnumSetting sts_yod_rex_mode("Kernel.Ocr.YOD.Typo.RexMode", 0, 1,
                              {{"MULTILINES", 1}, {"ONLYONELINE", 2}, {"ONLYONECHAR", 3}});
CIntSetting sts_yod_line_space("Kernel.Ocr.YOD.line_space", 0, 0);
CIntSetting sts_yod_base_line("Kernel.Ocr.YOD.base_line", 0, 0);
CIntSetting sts_yod_char_space_min("Kernel.Ocr.YOD.char_space_min", 0, 0);
CIntSetting sts_yod_char_space_max("Kernel.Ocr.YOD.char_space_max", 0, 0);
CIntSetting sts_yod_kb_remove("Kernel.Ocr.YOD.KBRemove", 0, 3);
CBoolSetting sts_yod_word_seg("Kernel.Ocr.YOD.WordSeg", 0, false);
CBoolSetting sts_yod_use_trigram("Kernel.Ocr.YOD.UseTrigram", 0, true);
CTextSetting<char> sts_yod_param_file("Kernel.Ocr.YOD.UseParamFile", 0);
CBoolSetting sts_yod_exclude_english("Kernel.Ocr.YOD.ExcludeEnglish", 1, false);
CTextSetting<char> sts_yod_collect_file("Kernel.Ocr.YOD.collect.file", 1);
CIntSetting sts_yod_collect_min("Kernel.Ocr.YOD.collect.min", 1, 0);
CIntSetting sts_yod_collect_max("Kernel.Ocr.YOD.collect.max", 1, 0);
CIntSetting sts_yod_issue_hebrew("Kernel.Ocr.YOD.issue.hebrew", 1, 2045);
CIntSetting sts_yod_issue_thai("Kernel.Ocr.YOD.issue.thai", 1, 1);
// One value for the whole process, not one per settings collection.
CIntSetting sts_yod_lock_rec_loading("Global.Ocr.YOD.LockRECLoading", STS_RESOURCE | STS_INTERNAL, 0);

// The dumps that the engine modules write, and their display of substituted letters.
constexpr unsigned kDumpNameCapacity = 1024;
ARRAY_THRESHOLD save_tiffK("_save_tiffK", nullptr, kDumpNameCapacity);
ARRAY_THRESHOLD save_tiffKC("_save_tiffKC", nullptr, kDumpNameCapacity);
ARRAY_THRESHOLD save_tiffKF("_save_tiffKF", nullptr, kDumpNameCapacity);
ARRAY_THRESHOLD save_lcsK("_save_lcsK", nullptr, kDumpNameCapacity);
ARRAY_THRESHOLD save_txtK("_save_txtK", nullptr, kDumpNameCapacity);
ARRAY_THRESHOLD save_txtKA("_save_txtKA", nullptr, kDumpNameCapacity);
INT_THRESHOLD visualize_ersatz("_visualize_ersatz", 0);

int CopyCount() {
  const int wanted = sts_OcrMgrNWYST;
  return wanted >= 1 && wanted <= kMostCopies ? wanted : 1;
}

// With one copy the callers take their turns ("CS"); with more, each takes a copy of its own.
void TracePoolStep(const char* step, int index) {
  if (CopyCount() < 2) {
    Trace(LogModule::kRecognition, "%s: CS", step);
  } else {
    Trace(LogModule::kRecognition, "%s: %d", step, index);
  }
  Trace(LogModule::kRecognition, ".");
}

// The callback handed to the module: the copy threads cannot reach the host's, which runs on the caller's thread.
RECERR SilentProgress(PROGRESSMONITOR*, void*) { return REC_OK; }

}  // namespace

// One recognition posted to a copy. The caller and the copy thread share it, so that a caller that stops waiting
// leaves the thread a page that is kept alive and a letter store of its own.
struct OIcr2_DLL::Request {
  std::optional<CPageRef> page;
  CLetterCont letters;
  RMTRADEOFF trade_off = TO_ACCURATE;
  int sid = 0;
  HCHK check_handle = nullptr;
  // The caller holds the page's lock while it waits, and the copy thread works in its name.
  uint64_t caller = CurrentThreadId();
  RECERR result = REC_OK;
};

// A loaded module copy and the thread that makes every call into it. The thread shares the copy's state, not the
// copy: the last hold on a copy may go on its own thread, when a caller stopped waiting and the wrapper went.
class OIcr2_DLL::Copy {
 public:
  Copy(Module module, std::weak_ptr<Pool> pool, int index)
      : state_(std::make_shared<State>(std::move(module), std::move(pool), index)) {}
  ~Copy() { Stop(); }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  // Resolves the entries and starts the thread, which starts the module. Throws API_MODULEENTRY_ERR.
  RECERR Start(int& version) {
    State& state = *state_;
    state.Resolve();
    try {
      thread_ = std::thread([state = state_] { state->Run(); });
    } catch (...) {
      return SetError(API_INTERNAL_ERR, "copy thread");
    }
    std::unique_lock lock(state.mutex);
    if (!state.changed.wait_for(lock, kStartPatience, [&] { return state.started; })) {
      return SetError(API_TIMEOUT_ERR, "copy thread");
    }
    if (state.init_result == REC_OK) version = state.version;
    return state.init_result;
  }

  // Waits until the request is answered or `milliseconds` have passed (kWaitForever: no limit). A request that is
  // not answered in time keeps the copy, which its thread gives back to the pool once it has answered.
  bool Answer(const std::shared_ptr<Request>& request, int milliseconds, std::shared_ptr<Copy> self) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    state.request = request;
    state.self = std::move(self);
    state.changed.notify_all();
    const auto answered = [&] { return !state.request; };
    if (milliseconds == kWaitForever) {
      state.changed.wait(lock, answered);
    } else if (!state.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), answered)) {
      state.abandoned = true;
      return false;
    }
    state.self.reset();
    return true;
  }

  int Index() const { return state_->index; }

 private:
  struct State {
    State(Module module, std::weak_ptr<Pool> pool, int index)
        : module(std::move(module)), pool(std::move(pool)), index(index) {}
    void Resolve();
    void Run();
    void GiveBackAbandoned(std::unique_lock<std::mutex>& lock);

    Module module;
    const std::weak_ptr<Pool> pool;
    const int index;
    decltype(&ICRRecognize2) recognize = nullptr;
    decltype(&ICRSetCallback2) set_callback = nullptr;
    decltype(&ICRInit2) init = nullptr;
    decltype(&ICRGetVer2) get_version = nullptr;
    decltype(&ICRQuit2) quit = nullptr;
    decltype(&ICRTTSet2) set_parameters = nullptr;
    decltype(&SetICR2HCHK) set_check_handle = nullptr;

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, stop = false, ended = false, abandoned = false;
    RECERR init_result = REC_OK;
    int version = kNoVersion;
    std::shared_ptr<Request> request;
    std::shared_ptr<Copy> self;  // keeps the copy while a request that its caller gave up is out
  };

  void Stop() {
    if (!thread_.joinable()) return;
    State& state = *state_;
    {
      const std::lock_guard lock(state.mutex);
      state.stop = true;
    }
    state.changed.notify_all();
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
      return;
    }
    std::unique_lock lock(state.mutex);
    if (state.changed.wait_for(lock, kStopPatience, [&] { return state.ended; })) {
      lock.unlock();
      thread_.join();
    } else {
      // A module that hangs keeps its thread, and the thread the state; the process ends them.
      LogError(LogModule::kRecognition, "A handprint module copy did not stop in time");
      lock.unlock();
      thread_.detach();
    }
  }

  std::shared_ptr<State> state_;
  std::thread thread_;
};

// The copies that are free, and those only found, which are loaded when they are first taken.
class OIcr2_DLL::Pool {
 public:
  Pool(std::string file_name, int count) : file_name_(std::move(file_name)), free_count_(count) {
    for (int index = count; index-- > 0;) free_.push_back({index, nullptr});
  }

  const std::string& FileName() const { return file_name_; }

  // The copy, or null with its index when it is only found.
  std::optional<std::pair<int, std::shared_ptr<Copy>>> Take(int milliseconds) {
    if (!free_count_.Acquire(milliseconds)) return std::nullopt;
    const std::lock_guard lock(mutex_);
    auto taken = std::move(free_.back());
    free_.pop_back();
    return taken;
  }

  void Return(int index, std::shared_ptr<Copy> copy) {
    {
      const std::lock_guard lock(mutex_);
      free_.push_back({index, std::move(copy)});
    }
    free_count_.Release();
  }

  // The free copies; those still out stop when their last request is answered.
  std::vector<std::shared_ptr<Copy>> TakeAll() {
    const std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Copy>> copies;
    for (auto& [index, copy] : free_) copies.push_back(std::move(copy));
    free_.clear();
    return copies;
  }

 private:
  const std::string file_name_;
  std::mutex mutex_;
  std::vector<std::pair<int, std::shared_ptr<Copy>>> free_;
  Semaphore free_count_;
};

void OIcr2_DLL::Copy::State::Resolve() {
  module.Require("ICRRecognize2", recognize);
  module.Require("ICRSetCallback2", set_callback);
  module.Require("ICRInit2", init);
  module.Require("ICRGetVer2", get_version);
  module.Require("ICRQuit2", quit);
  module.Require("ICRTTSet2", set_parameters);
  module.Require("SetICR2HCHK", set_check_handle);
}

void OIcr2_DLL::Copy::State::Run() {
  void* context = nullptr;
  {
    const std::lock_guard lock(mutex);
    try {
      init_result = init(&context);
      if (init_result == REC_OK) get_version(&version);
    } catch (...) {
      init_result = API_EXCEPTION_ERR;
    }
    started = true;
    ended = init_result != REC_OK;
  }
  changed.notify_all();
  if (init_result != REC_OK) return;

  std::unique_lock lock(mutex);
  for (;;) {
    changed.wait(lock, [&] { return stop || request; });
    if (stop) break;
    const std::shared_ptr<Request> posted = request;
    lock.unlock();
    try {
      const ScopedCollection collection(posted->sid);
      const PageLockLoan loan(**posted->page, posted->caller);
      set_callback(context, SilentProgress, this);
      set_check_handle(context, posted->check_handle);
      posted->result = recognize(context, posted->page->Get(), &posted->letters, posted->trade_off);
    } catch (...) {
      posted->result = API_EXCEPTION_ERR;
    }
    lock.lock();
    request.reset();
    changed.notify_all();
    if (abandoned) GiveBackAbandoned(lock);
  }
  try {
    quit(context);
  } catch (...) {
    LogError(LogModule::kRecognition, "A handprint module copy threw while it stopped");
  }
  ended = true;
  changed.notify_all();
}

// A caller that stopped waiting left the copy out of the pool; it goes back only now that it is free again. When the
// wrapper has gone meanwhile, dropping the hold ends the copy, and with it this loop.
void OIcr2_DLL::Copy::State::GiveBackAbandoned(std::unique_lock<std::mutex>& lock) {
  abandoned = false;
  std::shared_ptr<Copy> copy = std::move(self);
  const std::shared_ptr<Pool> owner = pool.lock();
  lock.unlock();
  if (owner) owner->Return(index, std::move(copy));
  copy.reset();
  lock.lock();
}

OIcr2_DLL::OIcr2_DLL(const char* file_name)
    : OModule(file_name ? file_name : kHandprintFile, INFO_YOD, {FM_HANDPRINT}) {}

OIcr2_DLL::~OIcr2_DLL() { StopCopies(); }

bool OIcr2_DLL::IsLoaded() const {
  const std::lock_guard lock(lock_);
  return pool_ != nullptr;
}

int OIcr2_DLL::Version() const {
  const std::lock_guard lock(lock_);
  return version_;
}

RECERR OIcr2_DLL::PreInit() {
  const std::string path = PathOfCopy(FileName(), 0);
  if (!FileExists(path)) return SetError(API_MODULEMISSING_ERR, path);
  SetInfo(kLibraryVersion, REC_OK);
  return REC_OK;
}

RECERR OIcr2_DLL::Use() try {
  const std::lock_guard lock(lock_);
  state_ = REC_OK;
  if (pool_) return REC_OK;
  Module first;
  if (const RECERR loaded = first.Load(PathOfCopy(FileName(), 0)); loaded != REC_OK) {
    state_ = loaded;
    SetInfo(kNoVersion, loaded);
    return loaded;
  }
  int count = 1;
  while (count < CopyCount() && !PathOfCopy(FileName(), count).empty()) ++count;
  auto pool = std::make_shared<Pool>(FileName(), count);
  std::shared_ptr<Copy> copy;
  try {
    copy = std::make_shared<Copy>(std::move(first), pool, 0);
    state_ = copy->Start(version_);
  } catch (...) {
    LogError(LogModule::kRecognition, "OIcr2_Dll::Use RECERR exception");
    state_ = CodeOfCurrentException();
  }
  if (state_ != REC_OK) {
    SetInfo(kNoVersion, state_);
    return state_;
  }
  // Copy 0 is ready; the others start when they are first taken.
  auto taken = pool->Take(kWaitForever);
  pool->Return(taken->first, std::move(copy));
  pool_ = std::move(pool);
  SetInfo(version_, REC_OK);
  return REC_OK;
} catch (...) {
  SetInfo(kNoVersion, API_EXCEPTION_ERR);
  return SetError(API_EXCEPTION_ERR, FileName());
}

void OIcr2_DLL::StopCopies() {
  std::shared_ptr<Pool> pool;
  {
    const std::lock_guard lock(lock_);
    pool = std::move(pool_);
  }
  if (pool) pool->TakeAll();
}

RECERR OIcr2_DLL::Unuse() {
  {
    const std::lock_guard lock(lock_);
    if (resident_ || !pool_) return REC_OK;
  }
  StopCopies();
  return REC_OK;
}

void OIcr2_DLL::Quit() {
  StopCopies();
  OModule::Quit();
}

std::shared_ptr<OIcr2_DLL::Copy> OIcr2_DLL::EnterS(RECERR& result) {
  std::shared_ptr<Pool> pool;
  {
    const std::lock_guard lock(lock_);
    pool = pool_;
  }
  result = API_INTERNAL_ERR;
  if (!pool) return nullptr;
  auto taken = pool->Take(CopyCount() > 1 ? static_cast<int>(sts_Timeout) : kWaitForever);
  if (!taken) return nullptr;
  TracePoolStep("YOD::EnterS", taken->first);
  if (taken->second) {
    result = REC_OK;
    return std::move(taken->second);
  }
  // A copy that was only found is loaded and started now; one that cannot start is not handed out.
  try {
    Module module;
    result = module.Load(PathOfCopy(FileName(), taken->first));
    std::shared_ptr<Copy> copy;
    int version = kNoVersion;
    if (result == REC_OK) {
      copy = std::make_shared<Copy>(std::move(module), pool, taken->first);
      result = copy->Start(version);
    }
    if (result == REC_OK) return copy;
  } catch (...) {
    result = CodeOfCurrentException();
  }
  pool->Return(taken->first, nullptr);
  const std::lock_guard lock(lock_);
  state_ = result;
  return nullptr;
}

void OIcr2_DLL::LeaveS(std::shared_ptr<Copy> copy) {
  const int index = copy->Index();
  TracePoolStep("YOD::LeaveS", index);
  std::shared_ptr<Pool> pool;
  {
    const std::lock_guard lock(lock_);
    pool = pool_;
  }
  if (pool) pool->Return(index, std::move(copy));
}

RECERR OIcr2_DLL::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  {
    const std::lock_guard lock(lock_);
    if (state_ != REC_OK) return state_;
  }
  RECERR entered = REC_OK;
  std::shared_ptr<Copy> copy = EnterS(entered);
  if (!copy) return entered;

  auto request = std::make_shared<Request>();
  request->page.emplace(page.Handle());
  request->trade_off = trade_off;
  request->sid = RmGetSID();
  request->check_handle = page.GetHCHK();
  if (!*request->page) {
    LeaveS(std::move(copy));
    return SetError(API_INTERNAL_ERR, FileName());
  }
  const int timeout = sts_Timeout;
  if (!copy->Answer(request, timeout < 0 ? kWaitForever : timeout, copy)) {
    const std::lock_guard lock(lock_);
    state_ = SetError(API_TIMEOUT_ERR, FileName());
    return state_;
  }
  LeaveS(std::move(copy));
  letters.AddFrom(request->letters);
  return request->result;
}

OIcr2::OIcr2() : OModule(kHandprintFile, INFO_YOD, {FM_HANDPRINT}) {}

OIcr2::~OIcr2() = default;

RECERR OIcr2::PreInit() {
  if (!handprint_) handprint_ = std::make_unique<OIcr2_DLL>(FileName().c_str());
  if (!typewriter_) typewriter_ = std::make_unique<OIcr2_DLL>(kTypewriterFile);
  const RECERR handprint = handprint_->Init();
  const RECERR typewriter = typewriter_->Init();
  if (handprint == REC_OK || typewriter == REC_OK) return REC_OK;
  return Failed(handprint) || !Failed(typewriter) ? handprint : typewriter;
}

RECERR OIcr2::Use() { return REC_OK; }

RECERR OIcr2::Unuse() {
  const RECERR typewriter = typewriter_ ? typewriter_->Unuse() : REC_OK;
  const RECERR handprint = handprint_ ? handprint_->Unuse() : REC_OK;
  if (Failed(typewriter) || (!Failed(handprint) && typewriter != REC_OK)) return typewriter;
  return handprint;
}

void OIcr2::Quit() {
  if (typewriter_) typewriter_->Quit();
  if (handprint_) handprint_->Quit();
  OModule::Quit();
}

void OIcr2::SetResident(bool resident) {
  OModule::SetResident(resident);
  if (handprint_) handprint_->SetResident(resident);
  if (typewriter_) typewriter_->SetResident(resident);
}

namespace {

// Hands the zones of RM_YOD that `keep` rejects to no engine for a scope.
class [[nodiscard]] ZonesSetAside {
 public:
  template <class Keep>
  ZonesSetAside(CPage& page, Keep keep) {
    for (const auto& zone : page.OCRZones()) {
      if (zone->rm == RM_YOD && !keep(*zone)) zone->rm = kNoEngine, zones_.push_back(zone.get());
    }
  }
  ~ZonesSetAside() {
    for (CZone* zone : zones_) zone->rm = RM_YOD;
  }
  ZonesSetAside(const ZonesSetAside&) = delete;
  ZonesSetAside& operator=(const ZonesSetAside&) = delete;

 private:
  std::vector<CZone*> zones_;
};

bool IsHandprint(const CZone& zone) { return zone.fm == FM_HANDPRINT; }
bool IsTypewriter(const CZone& zone) { return !IsHandprint(zone); }

RECERR ReadWith(OIcr2_DLL* wrapper, const OModule::Callback& callback, CPage& page, CLetterCont& letters,
                RMTRADEOFF trade_off) {
  if (!wrapper) return API_MODULEMISSING_ERR;
  const RECERR used = wrapper->Use();
  if (used != REC_OK) return used;
  wrapper->SetCallback(callback.function, callback.context);
  return wrapper->Recognize(page, letters, trade_off);
}

void NoteFailure(RECERR result, const char* kind, const OIcr2_DLL* wrapper) {
  if (result == REC_OK) return;
  const std::string name = wrapper ? wrapper->FileName() : "YOD";
  Trace(LogModule::kRecognition, "rc = %#x when recognize %s with \"%s\"", result, kind, name);
  SetError(result, name);
}

}  // namespace

RECERR OIcr2::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  const TimedStep timed(sts_TimesRecICR2);
  const auto yod_zones = [&](bool (*kind)(const CZone&)) {
    return std::ranges::any_of(page.OCRZones(), [&](const auto& zone) { return zone->rm == RM_YOD && kind(*zone); });
  };
  const bool has_typewriter = yod_zones(IsTypewriter), has_handprint = yod_zones(IsHandprint);
  const Callback callback = GetCallback();

  RECERR typewriter = REC_OK, handprint = REC_OK;
  CLetterCont typewriter_letters;
  if (has_typewriter) {
    const ZonesSetAside aside(page, IsTypewriter);
    typewriter = ReadWith(typewriter_.get(), callback, page, has_handprint ? typewriter_letters : letters, trade_off);
  }
  if (has_handprint) {
    const ZonesSetAside aside(page, IsHandprint);
    std::unique_ptr<CPage> separate = page.SeparateHPAGEAutoHandprintProcess();
    handprint = ReadWith(handprint_.get(), callback, separate ? *separate : page, letters, trade_off);
  }
  if (has_typewriter && has_handprint) letters.MoveFromAndMerge(typewriter_letters);
  NoteFailure(handprint, "Hand", handprint_.get());
  NoteFailure(typewriter, "Plix", typewriter_.get());
  if (Failed(handprint) || (handprint != REC_OK && !Failed(typewriter))) return handprint;
  return typewriter;
}

}  // namespace velmora
