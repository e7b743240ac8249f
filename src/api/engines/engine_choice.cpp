// The exported calls that choose how pages are zoned and read.
#include <velmora/recognition.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "api/page_call.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "engine/module_store.h"
#include "page/zones/zone.h"
#include "support/text.h"

using namespace velmora;

namespace {

int ZoneParamBytes(int offered) { return std::clamp<int>(offered, 0, sizeof(CZone::params)); }

ptrdiff_t BufferUnits(size_t size) { return static_cast<ptrdiff_t>(std::min<size_t>(size, PTRDIFF_MAX)); }

// The UTF-8 form cuts a long name short to the buffer.
RECERR GetTrainingFileName(int sid, char* buffer, size_t size) {
  return ApiCall(sid, {"sid=%i, pFileName=%p, buflen=%Iu", "kRecGetTrainingFileName"}, sid, static_cast<void*>(buffer),
                 size)
      .Needs(buffer)
      .Run([&] {
        CopyText(buffer, BufferUnits(size), sts_OcrMgrTrainingFileName.Get());
        ApiCall::Detail("pFileName=%s", buffer);
      });
}

// The other forms hand the name over whole or not at all, so that a host never opens a file of a name cut short. The
// buffer holds the empty name whenever the call fails.
template <class Char>
RECERR GetWholeTrainingFileName(int sid, Char* buffer, size_t size) {
  constexpr size_t kNameBytes = 4096;
  if (buffer && size > 0) buffer[0] = 0;
  char name[kNameBytes];
  RETURN_IF_FAILED(kRecGetTrainingFileNameU8(sid, name, kNameBytes));
  if (CopyText(buffer, BufferUnits(size), std::string_view(name))) return REC_OK;
  if (buffer && size > 0) buffer[0] = 0;
  return SetError(FILE_NAMELENGTH_ERR);
}

}  // namespace

RECERR kRecSetDecompMethod(int sid, DECOMP_METHOD Algorithm) {
  return ApiCall(sid, "sid=%i, Algorithm=%i", sid, Algorithm).Run([&] { sts_DecompMethod = Algorithm; });
}

RECERR kRecGetDecompMethod(int sid, DECOMP_METHOD* pAlgorithm) {
  return ApiCall(sid, "sid=%i, pAlgorithm=%p", sid, pAlgorithm).Needs(pAlgorithm).Run([&] {
    *pAlgorithm = sts_DecompMethod.As<DECOMP_METHOD>();
    ApiCall::Detail("Algorithm=%i", *pAlgorithm);
  });
}

// TO_DEFAULT gives the setting back its default; a value that names no trade-off is refused, since every reader of the
// setting would take it for a different one.
RECERR kRecSetRMTradeoff(int sid, RMTRADEOFF Tradeoff) {
  return ApiCall(sid, "sid=%i, Tradeoff=%i", sid, Tradeoff)
      .Needs(Tradeoff >= TO_DEFAULT && Tradeoff <= TO_FAST, "Tradeoff")
      .Run([&] { Tradeoff == TO_DEFAULT ? sts_ocrTradeoff.SetToDefault() : void(sts_ocrTradeoff = Tradeoff); });
}

RECERR kRecGetRMTradeoff(int sid, RMTRADEOFF* pTradeoff) {
  return ApiCall(sid, "sid=%i, pTradeoff=%p", sid, pTradeoff).Needs(pTradeoff).Run([&] {
    *pTradeoff = RecognitionTradeOff();
    ApiCall::Detail("Tradeoff=%i", *pTradeoff);
  });
}

RECERR kRecSetTrainingFileNameU8(int sid, const char* pFileName) {
  return ApiCall(sid, "sid=%i, pFileName=%s", sid, pFileName).Run([&] {
    sts_OcrMgrTrainingFileName = ViewOf(pFileName);
  });
}

RECERR kRecSetTrainingFileNameA(int sid, const char* pFileName) { return kRecSetTrainingFileNameU8(sid, pFileName); }

RECERR kRecSetTrainingFileNameW(int sid, const WCHAR* pFileName) {
  return kRecSetTrainingFileNameU8(sid, Utf8Str(pFileName));
}

RECERR kRecGetTrainingFileNameU8(int sid, char* pFileName, size_t buflen) {
  return GetTrainingFileName(sid, pFileName, buflen);
}

RECERR kRecGetTrainingFileNameA(int sid, char* pFileName, size_t buflen) {
  return GetWholeTrainingFileName(sid, pFileName, buflen);
}

RECERR kRecGetTrainingFileNameW(int sid, WCHAR* pFileName, size_t buflen) {
  return GetWholeTrainingFileName(sid, pFileName, buflen);
}

RECERR kRecSetRMSpecParams(int sid, RECOGNITIONMODULE engine, const char* pParam) {
  return ApiCall(sid, "sid=%i, engine=%i, pParam=%s", sid, engine, pParam).Run([&] {
    return OcrSetEngineSpecParams(engine, pParam, static_cast<int>(ViewOf(pParam).size()));
  });
}

RECERR kRecGetRMSpecParams(int sid, RECOGNITIONMODULE engine, char* pParam, int bufflen) {
  return ApiCall(sid, "sid=%i, engine=%i, pParam=%p, bufflen=%i", sid, engine, static_cast<void*>(pParam), bufflen)
      .Run([&] { return OcrGetEngineSpecParams(engine, pParam, bufflen); });
}

RECERR kRecSetEngineSpecZoneParams(int sid, HPAGE hPage, int zone, const void* pParam, int len) {
  return ApiCall(sid, "sid=%i, hPage=%p, zone=%i, pParam=%p, len=%i", sid, hPage, zone, pParam, len)
      .Needs(pParam && len >= 0)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        if (!page.UserZone(zone)) return API_PARAMETER_ERR;
        page.SetUserZoneParams(zone, pParam, ZoneParamBytes(len));
        return REC_OK;
      });
}

RECERR kRecGetEngineSpecZoneParams(int sid, HPAGE hPage, int zone, void* pParam, int bufflen) {
  return ApiCall(sid, "sid=%i, hPage=%p, zone=%i, pParam=%p, bufflen=%i", sid, hPage, zone, pParam, bufflen)
      .Needs(pParam)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        if (!page.UserZone(zone)) return ApiCall::Unrecorded(ApiCall::WithoutReturnLine(API_PARAMETER_ERR));
        std::memcpy(pParam, page.UserZone(zone)->params.data(), ZoneParamBytes(bufflen));
        return REC_OK;
      });
}
