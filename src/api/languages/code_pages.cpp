// Choosing, describing and enumerating code pages, and the two substitute symbols.
#include <velmora/code_pages.h>

#include "core/api_call.h"
#include "support/text.h"

using namespace velmora;

namespace {

// The W form of a call that delivers a name or description.
template <class GetUtf8>
RECERR GetWide(WCHAR* buffer, size_t buflen, GetUtf8 get) {
  char text[CHR_CP_NAME_SIZE] = "";
  const RECERR result = get(buffer ? text : nullptr, sizeof text);
  if (buffer && !Failed(result)) CopyText(buffer, static_cast<ptrdiff_t>(buflen), std::string_view(text));
  return result;
}

RECERR TraceName(RECERR result, const char* name, size_t buflen) {
  if (result == REC_OK && name && buflen > 0) ApiCall::Detail("CodePageName=%s", name);
  return result;
}

}  // namespace

RECERR kRecSetCodePageU8(int sid, const char* pCodePageName) {
  return ApiCall(sid, "sid=%i, pCodePageName=%s", sid, pCodePageName).NeedsLibrary().Run([&] {
    int id;
    if (const RECERR result = ChrFindCodePage(pCodePageName, &id); Failed(result))
      return SetError(result, pCodePageName);
    return ChrSetActCP(id);
  });
}

RECERR kRecSetCodePageA(int sid, const char* pCodePageName) { return kRecSetCodePageU8(sid, pCodePageName); }

RECERR kRecSetCodePageW(int sid, const WCHAR* pCodePageName) { return kRecSetCodePageU8(sid, Utf8Str(pCodePageName)); }

RECERR kRecGetCodePageU8(int sid, char* pCodePageName, size_t buflen) {
  return ApiCall(sid, "sid=%i, pCodePageName=%p, buflen=%Iu", sid, pCodePageName, buflen).NeedsLibrary().Run([&] {
    return TraceName(ChrGetActCPInfo(pCodePageName, buflen, nullptr, 0, nullptr, nullptr, nullptr), pCodePageName,
                     buflen);
  });
}

RECERR kRecGetCodePageA(int sid, char* pCodePageName, size_t buflen) {
  return kRecGetCodePageU8(sid, pCodePageName, buflen);
}

RECERR kRecGetCodePageW(int sid, WCHAR* pCodePageName, size_t buflen) {
  return GetWide(pCodePageName, buflen, [&](char* name, size_t size) { return kRecGetCodePageU8(sid, name, size); });
}

RECERR kRecGetCodePageInfoU8(const char* pCodePageName, char* pDesc, size_t buflen, CODEPAGE_TYPE* pCodePageType) {
  return ApiCall("pCodePageName=%s, pDesc=%p, buflen=%Iu, pCodePageType=%p", pCodePageName, pDesc, buflen,
                 pCodePageType)
      .NeedsLibrary()
      .Run([&]() -> RECERR {
        int id;
        if (const RECERR found = ChrFindCodePage(pCodePageName, &id); Failed(found)) return ApiCall::Unrecorded(found);
        if (id == CODEPAGE_AUTO) id = ChrGetDefaultCP();
        RETURN_IF_FAILED(ChrGetCPInfo(id, nullptr, 0, pDesc, buflen, pCodePageType, nullptr, nullptr));
        if (pDesc && buflen > 0 && pCodePageType) ApiCall::Detail("Desc=%s CodePageType=%i", pDesc, *pCodePageType);
        return REC_OK;
      });
}

RECERR kRecGetCodePageInfoA(const char* pCodePageName, char* pDesc, size_t buflen, CODEPAGE_TYPE* pCodePageType) {
  return kRecGetCodePageInfoU8(pCodePageName, pDesc, buflen, pCodePageType);
}

RECERR kRecGetCodePageInfoW(const WCHAR* pCodePageName, WCHAR* pDesc, size_t buflen, CODEPAGE_TYPE* pCodePageType) {
  return GetWide(pDesc, buflen, [&](char* description, size_t size) {
    return kRecGetCodePageInfoU8(Utf8Str(pCodePageName), description, size, pCodePageType);
  });
}

RECERR kRecCheckCodePage(int sid, WCHAR* pMissingChrs, size_t buflen) {
  return ApiCall(sid, "sid=%i, pMissingChrs=%p, buflen=%Iu", sid, pMissingChrs, buflen)
      .NeedsLibrary()
      .Needs(pMissingChrs != nullptr)
      .Run([&] {
        const RECERR result = ChrCheckSet(pMissingChrs, buflen * sizeof(WCHAR));
        if (result == REC_OK && buflen > 0) ApiCall::Detail("MissingChrs=%S", pMissingChrs);
        return result;
      });
}

RECERR kRecGetFirstCodePageU8(char* pCodePageName, size_t buflen) {
  return ApiCall("pCodePageName=%p, buflen=%Iu", pCodePageName, buflen).NeedsLibrary().Run([&] {
    return TraceName(ChrGetfirstSet(pCodePageName, buflen, nullptr), pCodePageName, buflen);
  });
}

RECERR kRecGetFirstCodePageA(char* pCodePageName, size_t buflen) {
  return kRecGetFirstCodePageU8(pCodePageName, buflen);
}

RECERR kRecGetFirstCodePageW(WCHAR* pCodePageName, size_t buflen) {
  return GetWide(pCodePageName, buflen, kRecGetFirstCodePageU8);
}

RECERR kRecGetNextCodePageU8(char* pCodePageName, size_t buflen) {
  return ApiCall("pCodePageName=%p, buflen=%Iu", pCodePageName, buflen).NeedsLibrary().Run([&] {
    return TraceName(ChrGetnextSet(pCodePageName, buflen, nullptr), pCodePageName, buflen);
  });
}

RECERR kRecGetNextCodePageA(char* pCodePageName, size_t buflen) { return kRecGetNextCodePageU8(pCodePageName, buflen); }

RECERR kRecGetNextCodePageW(WCHAR* pCodePageName, size_t buflen) {
  return GetWide(pCodePageName, buflen, kRecGetNextCodePageU8);
}

RECERR kRecSetRejectionSymbol(int sid, WCHAR wRej) {
  return ApiCall(sid, "sid=%i, wRej=0x%x[%C]", sid, wRej, wRej).Run([&] { return SetError(ChrSetRejected(wRej)); });
}

RECERR kRecGetRejectionSymbol(int sid, WCHAR* pwRej) {
  return ApiCall(sid, "sid=%i, pwRej=%p", sid, pwRej).Needs(pwRej != nullptr).Run([&] {
    const RECERR result = ChrGetRejected(pwRej);
    ApiCall::Detail("wRej=0x%x", *pwRej);
    return SetError(result);
  });
}

RECERR kRecSetMissingSymbol(int sid, WCHAR wMiss) {
  return ApiCall(sid, "sid=%i, wMiss=0x%x[%C]", sid, wMiss, wMiss).Run([&] { return SetError(ChrSetMissing(wMiss)); });
}

RECERR kRecGetMissingSymbol(int sid, WCHAR* pwMiss) {
  return ApiCall(sid, "sid=%i, pwMiss=%p", sid, pwMiss).Needs(pwMiss != nullptr).Run([&] {
    const RECERR result = ChrGetMissing(pwMiss);
    ApiCall::Detail("wMiss=0x%x", *pwMiss);
    return SetError(result);
  });
}
