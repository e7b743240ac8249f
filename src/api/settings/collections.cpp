// The exported calls on settings collections and on what they carry beside their values.
#include <velmora/settings.h>

#include "core/api_call.h"
#include "core/doc_data.h"
#include "core/progress.h"
#include "support/critical_section.h"
#include "support/host_stream.h"
#include "support/settings/collection.h"
#include "support/settings/statistics.h"

using namespace velmora;

namespace {

// Runs `work` on the current collection's record, if it has one, while no other thread copies it.
void OnSession(FunctionRef<void(SessionRecord&)> work) {
  // Held for the whole of `work`, so keep the work short. The record is that of the collection
  // RmGetSID names, which is why callers use this inside the Run of a call opened with their sid.
  const SectionLock lock(Section::kCollections);
  if (SessionRecord* session = SessionData(RmGetSID())) work(*session);
}

void TraceCallback(PROGMON_CB* callback, void* context) {
  ApiCall::Detail("pCallBack=%p, pContext=%p", callback, context);
}

}  // namespace

// Returns the new collection's number, not an error code. `created` starts as kNoCollection, so a
// call that fails before or during creation returns that.
int kRecCreateSettingsCollection(int sid) {
  int created = kNoCollection;
  ApiCall(CoreCallSite("sid=%i"), sid).Run([&] {
    created = RmCreateSettingsCollection(sid);
    ApiCall::Detail("created=%i", created);
    // The code from this step does not reach the caller directly; it tells the frame that the call
    // failed.
    return created == kNoCollection ? API_COLLECTION_ERR : REC_OK;
  });
  return created;
}

RECERR kRecDeleteSettingsCollection(int sid) {
  // Clean-up code calls this after a failure, whose record must survive it.
  const SavedError unchanged;
  // The sid is passed as a logged argument and not as the collection to run in, because that
  // collection is about to be deleted. Needs checks that it exists.
  return ApiCall(CoreCallSite("sid=%i"), sid).Needs(SessionValid(sid)).Run([&] { RmDeleteSettingsCollection(sid); });
}

// These three go straight to the settings manager with no ApiCall around them.
int kSetSID(int sid) { return RmSetSID(sid); }
int kGetSID(void) { return RmGetSID(); }
int kGetSID4Log(void) { return RmGetSID4Log(); }

// Callback and context are stored under one lock, so a reader that takes the same lock cannot get
// the function of one registration with the context of another. A null callback is accepted.
RECERR kRecSetCBProgMon(int sid, PROGMON_CB* pCallBack, void* pContext) {
  return ApiCall(sid, CoreCallSite("sid=%i, pCallBack=%p, pContext=%p"), sid, pCallBack, pContext).Run([&] {
    OnSession([&](SessionRecord& session) {
      session.progress_callback = pCallBack;
      session.progress_context = pContext;
    });
  });
}

// Reads the pair under the lock that kRecSetCBProgMon writes it under.
RECERR kRecGetCBProgMon(int sid, PROGMON_CB** ppCallBack, void** ppContext) {
  return ApiCall(sid, CoreCallSite("sid=%i, ppCallBack=%p, ppContext=%p"), sid, ppCallBack, ppContext)
      .Needs(ppCallBack && ppContext)
      .Run([&] {
        OnSession([&](const SessionRecord& session) {
          *ppCallBack = session.progress_callback;
          *ppContext = session.progress_context;
          TraceCallback(*ppCallBack, *ppContext);
        });
      });
}

// Differs from kRecGetCBProgMon in the function it gives: VelmoraCallBack, not the registered
// callback, together with the context the session holds. The log shows this call as
// kRecGetCallback.
RECERR kRecGetInternalCallback(int sid, PROGMON_CB** ppCallBack, void** ppContext) {
  return ApiCall(sid, CoreCallSite{"sid=%i, ppCallBack=%p, ppContext=%p", "kRecGetCallback"}, sid, ppCallBack,
                 ppContext)
      .Needs(ppCallBack && ppContext)
      .Run([&] {
        *ppCallBack = VelmoraCallBack;
        OnSession([&](const SessionRecord& session) {
          *ppContext = session.progress_context;
          TraceCallback(*ppCallBack, *ppContext);
        });
      });
}

// The context argument is ignored; CallProgressCallback gets the monitor alone.
RECERR VelmoraCallBack(PROGRESSMONITOR* pMonitor, void* /*pUnused*/) { return CallProgressCallback(pMonitor); }

// The figures are copied out under the lock, and the log line is made from the caller's copy.
RECERR kRecGetStatistics(int sid, STATISTIC* pStat) {
  return ApiCall(sid, CoreCallSite("sid=%i, pStat=%p"), sid, pStat).Needs(pStat).Run([&] {
    OnSession([&](const SessionRecord& session) {
      *pStat = LoadStatistics(session);
      ApiCall::Detail(
          "iChrNumber=%i, iChrRejected=%i, iDecompTime=%i, iPreprocTime=%i, iReadingTime=%i, iRecognitionTime=%i, "
          "iScanTime=%i, iWordNumber=%i",
          pStat->iChrNumber, pStat->iChrRejected, pStat->iDecompTime, pStat->iPreprocTime, pStat->iReadingTime,
          pStat->iRecognitionTime, pStat->iScanTime, pStat->iWordNumber);
    });
  });
}

// Stores the caller's whole structure, so to change one figure, read the statistics first, alter
// that field and write them back.
RECERR kRecSetStatistics(int sid, const STATISTIC* pStat) {
  return ApiCall(sid, CoreCallSite("sid=%i, pStat=%p"), sid, pStat).Needs(pStat).Run([&] {
    OnSession([&](SessionRecord& session) { StoreStatistics(session, *pStat); });
  });
}

RECERR kRecSetIOStreamCB(const IOSTREAM_FUNCS* r_IOStreamfuncs) {
  return ApiCall(CoreCallSite("r_IOStreamfuncs=%p"), r_IOStreamfuncs).Run([&] {
    return RmSetStreamCB(r_IOStreamfuncs);
  });
}

// The answer is the handle itself and stays null if the call fails before creation. The caller
// keeps the handle until it passes it to kRecDeleteDocData.
HDOCDATA kRecCreateDocData(int sid) {
  HDOCDATA created = nullptr;
  ApiCall(sid, CoreCallSite("sid=%i"), sid).Run([&] {
    created = CDocData::Create();
    Trace(LogModule::kKernel, "hDD: %p", created);
  });
  return created;
}

// There is no code to return, hence RunVoid.
void kRecDeleteDocData(HDOCDATA hDD) {
  ApiCall(CoreCallSite("hDD=%p"), hDD).RunVoid([&] { CDocData::Delete(hDD); });
}
