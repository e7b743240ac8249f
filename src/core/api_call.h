// The frame of every exported call: collection switch, trace, checks, exception barrier and error record.
//
//   RECERR kRecDetectImgSkew(int sid, HPAGE hPage, int* pSlope) {
//     return ApiCall(sid, "sid=%i, hPage=%p, pSlope=%p", sid, hPage, pSlope)
//         .WithPage(hPage, [&](CPage& page) { return ImgDetectSkew(page, pSlope); });
//   }
#pragma once

#include <utility>

#include "support/error.h"
#include "support/function_ref.h"
#include "support/log.h"
#include "support/thread_state.h"

namespace velmora {

class CPage;

// The format of a call's arguments, with the name and place of the function in which it is written. The name is traced
// without its U8, A or W suffix; `{"sid=%i", "kRecOther"}` traces under another.
struct CallSite {
  CallSite(const char* format, const char* function = __builtin_FUNCTION(),  // NOLINT: implicit by design
           SourcePlace place = SourcePlace::Here(), LogModule log = LogModule::kApi)
      : format(format), function(function), place(place), log(log) {}
  const char* format;
  const char* function;
  SourcePlace place;
  // The log of the call's entry, detail and return lines; refusals and complaints always go to the API's.
  LogModule log;
  bool traced = true;
  // For the few calls whose established name in the trace keeps its U8 suffix.
  bool keeps_form = false;
  // Whether any failure of the call is an error of the call in the trace, not only the frame's refusals.
  bool failures_are_errors = false;
};

// The site of a call that starts, stops or configures the library. Every failure of one is traced as an error: a
// library that will not start, or a setting that will not take, is what an errors-only log is read for.
struct CoreCallSite : CallSite {
  CoreCallSite(const char* format, const char* function = __builtin_FUNCTION(),  // NOLINT: implicit by design
               SourcePlace place = SourcePlace::Here())
      : CallSite(format, function, place) {
    failures_are_errors = true;
  }
};

// The site of a small call that hosts make too often for a trace: it writes no entry, detail or return line.
struct UntracedCallSite : CallSite {
  explicit UntracedCallSite(const char* function = __builtin_FUNCTION(), SourcePlace place = SourcePlace::Here())
      : CallSite("", function, place) {
    traced = false;
  }
};

// The site of an image call that traces in the kernel's log, where readers of the image work look for it, however
// deeply it is nested in other calls.
struct KernelCallSite : CallSite {
  KernelCallSite(const char* format, const char* function = __builtin_FUNCTION(),  // NOLINT: implicit by design
                 SourcePlace place = SourcePlace::Here())
      : CallSite(format, function, place, LogModule::kKernel) {}
};

class [[nodiscard]] ApiCall {
 public:
  // A call that works in the collection `sid`. An id that is not in use refuses it with API_COLLECTION_ERR before any
  // other check, so that no value is set in, or read from, a collection that does not exist.
  template <class... Args>
  ApiCall(int sid, CallSite site, const Args&... args) : ApiCall(kInCollection, sid, site, args...) {
    NeedsCollection();
  }
  // A call that stays in the thread's current collection.
  template <class... Args>
  explicit ApiCall(CallSite site, const Args&... args) : ApiCall(kInCollection, RmGetSID(), site, args...) {}
  ~ApiCall();
  ApiCall(const ApiCall&) = delete;
  ApiCall& operator=(const ApiCall&) = delete;

  // Checks. The first that fails is the call's result, and the body does not run. The collection and the library
  // are checked where they are named; the arguments named with Needs after them, and in a page call after the page
  // handle too, so that a host learns first what is wrong with the library or the page. NeedsFirst checks an argument
  // where it is named, for the calls that answer for it before anything else, even before kRecInit.
  ApiCall& NeedsLibrary();     // API_NOTINIT_ERR before kRecInit
  ApiCall& NeedsCollection();  // API_COLLECTION_ERR for a sid that is not in use
  ApiCall& Needs(bool valid, const char* info = "", RECERR code = API_PARAMETER_ERR);
  ApiCall& NeedsFirst(bool valid, const char* info = "", RECERR code = API_PARAMETER_ERR);
  // As Needs, for a refusal that the call answers to its host alone, leaving the error of an earlier call readable.
  ApiCall& NeedsQuietly(bool valid, const char* info = "", RECERR code = API_PARAMETER_ERR);

  // Runs the body, which returns a RECERR or nothing. An exception becomes its code, and a failure that the body has
  // not recorded becomes the thread's last error. A RECERR thrown from the body is its result, as if returned.
  template <class Body>
  RECERR Run(Body&& body) {
    return RunBody([&]() -> RECERR {
      if (const RECERR refused = RefuseArgument(); refused != REC_OK) return refused;
      return ResultOf(body);
    });
  }

  // As Run, for the exported calls that return nothing: they trace their entry and no return line.
  template <class Body>
  void RunVoid(Body&& body) {
    writes_return_line_ = false;
    static_cast<void>(Run(std::forward<Body>(body)));
  }

  // As Run, for a body that takes a CPage&. This needs the library started, keeps the page alive (PAGE_HANDLE_ERR
  // for a handle that is no live page) and holds the page's lock, so that two threads on one page run one after the
  // other. The library and the handle are checked after the collection and before the arguments named with Needs.
  template <class Body>
  RECERR WithPage(HPAGE handle, Body&& body) {
    return RunOnPage(handle, [&](CPage& page) -> RECERR { return ResultOf(body, page); });
  }
  // For the calls that look at their page handle alone: before kRecInit they find no page rather than no library.
  ApiCall& ChecksOnlyThePage() {
    checks_library_ = false;
    return *this;
  }
  // For the calls that answer a handle that is no live page with a return line, as they answer their other refusals.
  ApiCall& TracesBadPage() {
    traces_bad_page_ = true;
    return *this;
  }
  // The same as WithPage, for the calls that were written when only some page calls held the lock.
  template <class Body>
  RECERR WithLockedPage(HPAGE handle, Body&& body) {
    return WithPage(handle, std::forward<Body>(body));
  }

  // Waits until no other thread is inside an exported call. The last stop waits so, because the pages, settings and
  // modules that it frees are what those calls use; a call that begins meanwhile finds the library stopped.
  static void WaitForOtherThreads();

  // Write a line under the name of the thread's innermost call: a result, and the reason for a refusal.
  template <class... Args>
  static void Detail(PlacedFormat format, const Args&... args) {
    if (LogEnabled()) TraceMessage(LogLevel::kTrace, format, {FormatArg(args)...});
  }
  template <class... Args>
  static void Complain(PlacedFormat format, const Args&... args) {
    if (LogEnabled(LogLevel::kError)) TraceMessage(LogLevel::kError, format, {FormatArg(args)...});
  }

  // Runs one step of a call's work, so that the work goes on after a fault in it, which the trace names after the
  // step: an exception other than a thrown RECERR is complained of as "<step> exception" and becomes its code.
  static RECERR Guarded(const char* step, FunctionRef<RECERR()> work);
  // A failure that the thread's innermost call answers as it answers a refused argument, from inside its body: its
  // return line is an error's.
  static RECERR Refused(RECERR code);
  // A failure that the thread's innermost call answers without putting it on the thread's record, where the call
  // reports a refusal to its host and leaves the error of an earlier call readable.
  static RECERR Unrecorded(RECERR code);
  // An answer of the thread's innermost call that it gives without a return line, where the host asked only for what
  // the call reports through its outputs.
  static RECERR WithoutReturnLine(RECERR code);

 private:
  enum InCollection { kInCollection };
  template <class... Args>
  ApiCall(InCollection, int sid, CallSite site, const Args&... args) : site_(site), collection_(sid) {
    Enter();
    if (site.traced && LogEnabled()) TraceEntry({FormatArg(args)...});
  }

  void Enter();

  template <class Body, class... Args>
  static RECERR ResultOf(Body& body, Args&... args) {
    if constexpr (std::is_void_v<decltype(body(args...))>) {
      body(args...);
      return REC_OK;
    } else {
      return body(args...);
    }
  }

  RECERR RunBody(FunctionRef<RECERR()> body);
  // The refusal of the first argument that Needs found wanting, recorded now; REC_OK when there is none.
  RECERR RefuseArgument();
  RECERR Refuse(RECERR code, const char* info);
  // Defined with the page handles, in api/page_call.cpp.
  RECERR RunOnPage(HPAGE handle, FunctionRef<RECERR(CPage&)> body);

  std::string_view Name() const;
  void TraceEntry(std::initializer_list<FormatArg> args) const;
  static void TraceMessage(LogLevel level, const PlacedFormat& format, std::initializer_list<FormatArg> args);

  CallSite site_;
  ScopedCollection collection_;
  ApiCall* outer_ = nullptr;
  RECERR refusal_ = REC_OK;
  RECERR argument_refusal_ = REC_OK;
  const char* argument_info_ = "";
  bool argument_unrecorded_ = false;
  // A call that returns nothing writes no return line, and neither does a call refused for the library or its page.
  bool writes_return_line_ = true;
  bool leaves_unrecorded_ = false;
  RECERR unrecorded_by_inner_ = REC_OK;
  // The frame refused the call for its collection or an argument: its return line goes to the API's log.
  bool refused_by_frame_ = false;
  bool checks_library_ = true;
  bool traces_bad_page_ = false;
};

}  // namespace velmora
