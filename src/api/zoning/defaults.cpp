// The exported calls for the settings that steer zoning and that zones inherit.
#include <velmora/characters.h>
#include <velmora/zoning.h>

#include "core/api_call.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/process.h"
#include "core/settings/keys/recognition.h"

using namespace velmora;

namespace {

// Shared by the getters of plain settings. The cast bridges the setting's stored type and the type
// in the exported signature, and the value is traced only after it has been written, which is safe
// because Needs has already refused a null pointer.
template <class Setting, class Value>
RECERR Read(ApiCall&& call, const Setting& setting, Value* value, PlacedFormat detail) {
  return call.Needs(value).Run([&] {
    *value = static_cast<Value>(setting.Get());
    ApiCall::Detail(detail, *value);
  });
}

}  // namespace

RECERR kRecSetPageDescription(int sid, uint32_t PageDesc) {
  // The bits are stored as given; no combination is refused here.
  return ApiCall(sid, "sid=%i, PageDesc=0x%x", sid, PageDesc).Run([&] { sts_DecompPageDesc = PageDesc; });
}

RECERR kRecGetPageDescription(int sid, uint32_t* pPageDesc) {
  return Read(ApiCall(sid, "sid=%i, pPageDesc=%p", sid, pPageDesc), sts_DecompPageDesc, pPageDesc, "PageDesc=0x%x");
}

RECERR kRecSetForceSingleColumn(int sid, INTBOOL bForceSingle) {
  return ApiCall(sid, "sid=%i, bForceSingle=%i", sid, bForceSingle).Run([&] {
    // Any nonzero value counts as true, so a caller who sets 2 reads back 1.
    sts_DecompForceSingleColumn = bForceSingle != 0;
  });
}

RECERR kRecGetForceSingleColumn(int sid, INTBOOL* pbForceSingle) {
  return Read(ApiCall(sid, "sid=%i, pbForceSingle=%p", sid, pbForceSingle), sts_DecompForceSingleColumn, pbForceSingle,
              "bForceSingle=%i");
}

RECERR kRecSetDefaultFillingMethod(int sid, FILLINGMETHOD type) {
  // The method is stored without a range check, so whatever uses the setting has to cope with the
  // value.
  return ApiCall(sid, "sid=%i, type=%i", sid, type).Run([&] { sts_OcrMgrDefaultFillingMethod = type; });
}

RECERR kRecGetDefaultFillingMethod(int sid, FILLINGMETHOD* ptype) {
  return Read(ApiCall(sid, "sid=%i, ptype=%p", sid, ptype), sts_OcrMgrDefaultFillingMethod, ptype, "type=%i");
}

RECERR kRecSetDefaultRecognitionModule(int sid, RECOGNITIONMODULE rm) {
  return ApiCall(sid, "sid=%i, rm=%i", sid, rm).Run([&] { sts_OcrMgrDefaultRecognitionModule = rm; });
}

RECERR kRecGetDefaultRecognitionModule(int sid, RECOGNITIONMODULE* prm) {
  return Read(ApiCall(sid, "sid=%i, prm=%p", sid, prm), sts_OcrMgrDefaultRecognitionModule, prm, "rm=%i");
}

RECERR kRecSetDefaultFilter(int sid, CHR_FILTER OcrEnchrs) {
  return ApiCall(sid, "sid=%i, OcrEnchrs=0x%x", sid, OcrEnchrs).Run([&] {
    // FILTER_DEFAULT means no change: the call succeeds and the filter set earlier stays in force.
    // It does not reset the filter.
    return OcrEnchrs == FILTER_DEFAULT ? REC_OK : ChrSetEnachrs(OcrEnchrs);
  });
}

RECERR kRecGetDefaultFilter(int sid, CHR_FILTER* pOcrEnachrs) {
  // Without a place for the filter the call only answers whether it could be read.
  return ApiCall(sid, "sid=%i, pOcrEnachrs=%p", sid, pOcrEnachrs).Run([&] {
    // The pointer may be null here, unlike in the getters built on Read, so the trace below has to
    // test it before reading through it.
    const RECERR result = ChrGetEnachrs(pOcrEnachrs);
    if (pOcrEnachrs) ApiCall::Detail("OcrEnachrs=0x%x", *pOcrEnachrs);
    return result;
  });
}

RECERR kRecSetTimeOut(int sid, int TimeOut) {
  // The value also decides how kRecLocateZones works: with -1 it locates zones directly, with any
  // other value it does so as a worker job.
  return ApiCall(sid, "sid=%i, TimeOut=%i", sid, TimeOut).Run([&] { sts_Timeout = TimeOut; });
}

RECERR kRecGetTimeOut(int sid, int* pTimeOut) {
  return Read(ApiCall(sid, "sid=%i, pTimeOut=%p", sid, pTimeOut), sts_Timeout, pTimeOut, "TimeOut=%i");
}
