#include "core/api_call.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "core/library_state.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

thread_local ApiCall* innermost_call = nullptr;

// The threads that are inside an exported call, each counted once however deeply its calls nest, and the stops that
// wait for them to leave.
constinit std::atomic<int> threads_in_calls = 0;
constinit std::atomic<int> waiting_stops = 0;

std::mutex& CallsLock() {
  static std::mutex lock;
  return lock;
}

std::condition_variable& CallsLeft() {
  static std::condition_variable left;
  return left;
}

}  // namespace

void ApiCall::Enter() {
  outer_ = std::exchange(innermost_call, this);
  if (outer_) return;
  threads_in_calls.fetch_add(1);
  ErrorRecord& record = ThreadError();
  record.call_start = record.serial;
}

ApiCall::~ApiCall() {
  innermost_call = outer_;
  if (outer_) return;
  threads_in_calls.fetch_sub(1);
  if (waiting_stops.load() > 0) {
    const std::lock_guard lock(CallsLock());
    CallsLeft().notify_all();
  }
}

void ApiCall::WaitForOtherThreads() {
  const int own = innermost_call ? 1 : 0;
  std::unique_lock lock(CallsLock());
  waiting_stops.fetch_add(1);
  CallsLeft().wait(lock, [own] { return threads_in_calls.load() <= own; });
  waiting_stops.fetch_sub(1);
}

ApiCall& ApiCall::NeedsLibrary() {
  if (refusal_ != REC_OK || LibraryStarted()) return *this;
  // A call before the start answers at once: nothing goes on record, and no return line follows its entry.
  refusal_ = API_NOTINIT_ERR;
  writes_return_line_ = false;
  leaves_unrecorded_ = true;
  return *this;
}

ApiCall& ApiCall::NeedsCollection() {
  if (refusal_ != REC_OK || SessionValid(RmGetSID())) return *this;
  refusal_ = API_COLLECTION_ERR;
  leaves_unrecorded_ = true;
  return *this;
}

ApiCall& ApiCall::Needs(bool valid, const char* info, RECERR code) {
  if (refusal_ != REC_OK || argument_refusal_ != REC_OK || valid) return *this;
  argument_refusal_ = code;
  argument_info_ = info;
  return *this;
}

ApiCall& ApiCall::NeedsQuietly(bool valid, const char* info, RECERR code) {
  if (refusal_ != REC_OK || argument_refusal_ != REC_OK || valid) return *this;
  argument_unrecorded_ = true;
  return Needs(valid, info, code);
}

ApiCall& ApiCall::NeedsFirst(bool valid, const char* info, RECERR code) {
  if (refusal_ == REC_OK && !valid) refusal_ = Refuse(code, info);
  return *this;
}

RECERR ApiCall::RefuseArgument() {
  if (argument_refusal_ == REC_OK) return REC_OK;
  leaves_unrecorded_ |= argument_unrecorded_;
  return Refuse(argument_refusal_, argument_info_);
}

RECERR ApiCall::Refuse(RECERR code, const char* info) {
  refused_by_frame_ = true;
  if (*info) Complain({"%s", site_.place}, info);
  // A refused argument goes on the thread's record, as a caught exception does, unless the call says otherwise: a
  // host that asks for the last error after a failed call should learn why it failed, not read success or the answer
  // of an older call.
  return leaves_unrecorded_ ? code : SetError(code, info, site_.place);
}

RECERR ApiCall::RunBody(FunctionRef<RECERR()> body) {
  RECERR result = refusal_;
  refused_by_frame_ = result != REC_OK;
  if (result == REC_OK) {
    const unsigned errors_before = ThreadError().serial;
    try {
      result = body();
    } catch (RECERR code) {
      result = code;
    } catch (...) {
      Complain({"%s exception", site_.place}, site_.function);
      result = CodeOfCurrentException(site_.place);
    }
    const bool recorded = ThreadError().serial != errors_before && LastError() == result;
    leaves_unrecorded_ |= result == unrecorded_by_inner_;
    if (Failed(result) && !recorded && !leaves_unrecorded_) SetError(result, {}, site_.place);
  }
  // A call that hands on the answer of an inner call leaves it as unrecorded as the inner call did.
  if (Failed(result) && leaves_unrecorded_ && outer_) outer_->unrecorded_by_inner_ = result;
  if (!writes_return_line_ || !site_.traced) return result;
  // Only the frame's own refusals are errors of most calls: a failure of the work was reported where it arose, and
  // its return line is an ordinary one, written where the call's entry went.
  const bool as_error = refused_by_frame_ || (site_.failures_are_errors && Failed(result));
  if (const LogLevel level = as_error ? LogLevel::kError : LogLevel::kTrace; LogEnabled(level)) {
    Log(as_error ? LogModule::kApi : site_.log, level, {"[%i] %s Return 0x%x", site_.place}, RmGetSID4Log(), Name(),
        result);
  }
  return result;
}

RECERR ApiCall::Guarded(const char* step, FunctionRef<RECERR()> work) {
  try {
    return work();
  } catch (RECERR code) {
    return code;
  } catch (...) {
    Complain("%s exception", step);
    return CodeOfCurrentException();
  }
}

RECERR ApiCall::Refused(RECERR code) {
  if (innermost_call) innermost_call->refused_by_frame_ = true;
  return code;
}

RECERR ApiCall::Unrecorded(RECERR code) {
  if (innermost_call) innermost_call->leaves_unrecorded_ = true;
  return code;
}

RECERR ApiCall::WithoutReturnLine(RECERR code) {
  if (innermost_call) innermost_call->writes_return_line_ = false;
  return code;
}

std::string_view ApiCall::Name() const {
  const std::string_view name = site_.function;
  if (site_.keeps_form) return name;
  if (name.ends_with("U8")) return name.substr(0, name.size() - 2);
  // A capital before the A or W makes it the end of an abbreviation, as in kRecGetImgBW.
  const bool has_form = name.size() > 2 && (name.ends_with('A') || name.ends_with('W')) && name[name.size() - 2] >= 'a';
  return name.substr(0, name.size() - has_form);
}

void ApiCall::TraceEntry(std::initializer_list<FormatArg> args) const {
  Trace(site_.log, {"[%i]>%s(%s);", site_.place}, RmGetSID4Log(), Name(), FormatArgs(site_.format, args));
}

void ApiCall::TraceMessage(LogLevel level, const PlacedFormat& format, std::initializer_list<FormatArg> args) {
  if (level == LogLevel::kTrace && innermost_call && !innermost_call->site_.traced) return;
  const LogModule log = level == LogLevel::kTrace && innermost_call ? innermost_call->site_.log : LogModule::kApi;
  Log(log, level, {"[%i] %s:%s", format.place}, RmGetSID4Log(), innermost_call ? innermost_call->Name() : "",
      FormatArgs(format.text, args));
}

}  // namespace velmora
