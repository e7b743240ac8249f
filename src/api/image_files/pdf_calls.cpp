// The exported calls of PDF files: passwords, restrictions, the rendering module's copies, linearising and splitting.
#include <velmora/pdf.h>

#include "api/image_files/file_call.h"
#include "core/settings/keys/pdf_security.h"
#include "imagefile/pdf/password_forms.h"
#include "imagefile/pdf/pdf_access.h"
#include "imagefile/pdf/protected_text.h"
#include "imagefile/render/pdf_optimiser.h"
#include "imagefile/render/vorn_bridge.h"
#include "support/scope_exit.h"
#include "support/text.h"

using namespace velmora;

namespace {

// The purposes of the mode word of the Ex calls.
constexpr uint32_t kPurposeMask = 0x30000000;
constexpr uint32_t kOpenPurpose = 0, kUserPurpose = 0x20000000;
constexpr uint32_t kKeepForProcessing = 0x0C000000;
constexpr uint32_t kSecurityTypeMask = 0xF;

bool IsNarrowMode(int mode) { return mode < 0; }
uint32_t PurposeOf(int mode) { return static_cast<uint32_t>(mode) & kPurposeMask; }

std::u16string_view WideView(const WCHAR* text) {
  return text ? std::u16string_view(reinterpret_cast<const char16_t*>(text)) : std::u16string_view();
}

// The 8-bit form that the handle's document takes; none for a file that is not a PDF, or without a password.
RECERR ConvertForHandle(CIMF& file, const WCHAR* password, std::optional<std::string>* converted) {
  CPDF* pdf = AsPdf(&file);
  if (!pdf || pdf->nType != FT_PDF || !password) return REC_OK;
  std::string text;
  RETURN_IF_FAILED(ConvertPdfPasswordWTo8Bit(*pdf, WideView(password), &text));
  converted->emplace(std::move(text));
  return REC_OK;
}

RECERR TryPassword(CIMF& file, const char* password, int mode) {
  CPDF* pdf = AsPdf(&file);
  if (!pdf || pdf->nType != FT_PDF) return REC_OK;
  return SetPdfPassword8Bit(*pdf, password, static_cast<uint32_t>(mode));
}

void Wipe(std::optional<std::string>& text) {
  if (text) WipeText(*text);
  text.reset();
}

void KeepForProcessing(int mode, RECERR tried, const char* password) {
  if ((static_cast<uint32_t>(mode) & kKeepForProcessing) && !Failed(tried)) {
    sts_ImfPDFSecurityProcessPassword8Bit = password ? password : "";
  }
}

RECERR SetPassword8Bit(HIMGFILE handle, const char* password, int mode) {
  const uint32_t purpose = PurposeOf(mode);
  if (purpose == kOpenPurpose) {
    if (!handle) return ApiCall::Unrecorded(MEM_NULLPTR_ERR);
    const RECERR tried = TryPassword(FileOf(handle), password, mode);
    KeepForProcessing(mode, tried, password);
    return tried;
  }
  if (purpose == kUserPurpose) {
    sts_ImfPDFSecurityType = static_cast<int>(static_cast<uint32_t>(mode) & kSecurityTypeMask);
    sts_ImfPDFSecurityUserPassword8Bit = password ? password : "";
    sts_ImfPDFSecurityUserPassword = u"";
  } else {
    sts_ImfPDFSecurityOwnerPassword8Bit = password ? password : "";
    sts_ImfPDFSecurityOwnerPassword = u"";
  }
  return REC_OK;
}

RECERR SetPasswordWide(HIMGFILE handle, const WCHAR* password, int mode) {
  const uint32_t purpose = PurposeOf(mode);
  if (purpose != kOpenPurpose) {
    RETURN_IF_FAILED(ImfSaveChkPdfPasswordW(password));
    if (purpose == kUserPurpose) {
      sts_ImfPDFSecurityType = static_cast<int>(static_cast<uint32_t>(mode) & kSecurityTypeMask);
      sts_ImfPDFSecurityUserPassword = WideView(password);
      sts_ImfPDFSecurityUserPassword8Bit = "";
    } else {
      sts_ImfPDFSecurityOwnerPassword = WideView(password);
      sts_ImfPDFSecurityOwnerPassword8Bit = "";
    }
    return REC_OK;
  }
  CIMF& file = FileOf(handle);
  std::optional<std::string> converted;
  RECERR result = ConvertForHandle(file, password, &converted);
  if (!Failed(result)) {
    result = TryPassword(file, converted ? converted->c_str() : nullptr, mode);
    KeepForProcessing(mode, result, converted ? converted->c_str() : nullptr);
  }
  Wipe(converted);
  return result;
}

// Each bit of a 16-bit unit's low byte, in order, and a zero.
std::string Narrowed(const WCHAR* password) {
  const std::u16string_view wide = WideView(password);
  std::string narrow;
  narrow.reserve(wide.size());  // grown, it would give back a buffer with a piece of the password
  for (const char16_t unit : wide) narrow.push_back(static_cast<char>(unit & 0xFF));
  return narrow;
}

// The body of the 8-bit passwords, in its own frame: the W form with a narrow mode and the 8-bit forms meet here, so
// a trace shows one entry for it whichever form the host called.
RECERR SetPasswordEx8Bit(int sid, HIMGFILE handle, const char* password, int mode) {
  return ApiCall(sid, {"sid=%i, hIFile=%p, password=%p, mode=%i", "kRecSetPdfPasswordEx8Bit"}, sid, handle,
                 static_cast<const void*>(password), mode)
      .Run([&] { return SetPassword8Bit(handle, password, mode); });
}

RECERR WithCopy(int miid, FunctionRef<RECERR(CVornModMng&)> body) {
  if (!IsVornCopy(miid)) return API_PARAMETER_ERR;
  return body(GetVornModMng());
}

}  // namespace

RECERR kRecSetPdfPasswordW(HIMGFILE hIFile, const WCHAR* pPassword) {
  return ApiCall({"hIFile=%p, password=%p", "kRecSetPdfPassword"}, hIFile, static_cast<const void*>(pPassword))
      .Run([&] { return hIFile ? SetPasswordWide(hIFile, pPassword, 0) : ApiCall::Unrecorded(API_PARAMETER_ERR); });
}

RECERR kRecSetPdfPasswordU8(HIMGFILE hIFile, const char* pPassword) {
  if (!pPassword) return kRecSetPdfPasswordW(hIFile, nullptr);
  std::u16string wide = ToUtf16(pPassword);
  const RECERR result = kRecSetPdfPasswordW(hIFile, reinterpret_cast<const WCHAR*>(wide.c_str()));
  WipeText(wide);
  return result;
}

RECERR kRecSetPdfPasswordA(HIMGFILE hIFile, const char* pPassword) { return kRecSetPdfPasswordU8(hIFile, pPassword); }

RECERR kRecSetPdfPasswordExW(int sid, HIMGFILE hIFile, const WCHAR* pPassword, int mode) {
  return ApiCall(sid, {"sid=%i, hIFile=%p, password=%p, mode=%i", "kRecSetPdfPasswordEx"}, sid, hIFile,
                 static_cast<const void*>(pPassword), mode)
      .Needs(hIFile != nullptr)
      .Run([&] {
        if (!IsNarrowMode(mode)) return SetPasswordWide(hIFile, pPassword, mode);
        std::string narrow = Narrowed(pPassword);
        const RECERR result = SetPasswordEx8Bit(sid, hIFile, pPassword ? narrow.c_str() : nullptr, mode);
        WipeText(narrow);
        return result;
      });
}

RECERR kRecSetPdfPasswordExU8(int sid, HIMGFILE hIFile, const char* pPassword, int mode) {
  if (IsNarrowMode(mode)) return SetPasswordEx8Bit(sid, hIFile, pPassword, mode);
  std::u16string wide = pPassword ? ToUtf16(pPassword) : std::u16string();
  const RECERR result =
      kRecSetPdfPasswordExW(sid, hIFile, pPassword ? reinterpret_cast<const WCHAR*>(wide.c_str()) : nullptr, mode);
  WipeText(wide);
  return result;
}

RECERR kRecSetPdfPasswordExA(int sid, HIMGFILE hIFile, const char* pPassword, int mode) {
  return kRecSetPdfPasswordExU8(sid, hIFile, pPassword, mode);
}

RECERR kRecGetPDFRestrictions(int sid, HIMGFILE hIFile, int mode, int* pRest) {
  return ApiCall(sid, "sid=%i, hIFile=%p, mode=%i, pRest=%p", sid, hIFile, mode, pRest)
      .Needs(hIFile != nullptr, "", MEM_NULLPTR_ERR)
      .Run([&] {
        unsigned flags = 0;
        const RECERR result = ImfGetPDFRestrictions(hIFile, mode, &flags);
        if (pRest) {
          *pRest = static_cast<int>(flags);
          ApiCall::Detail("Prohibit = %#x", flags);
        }
        return result;
      });
}

RECERR kRecGetPDFEncLevel(HIMGFILE hIFile, int* pEncLev) {
  return ApiCall("hIFile=%p, pEncLev=%p", hIFile, pEncLev)
      .Needs(hIFile != nullptr && pEncLev != nullptr, "", MEM_NULLPTR_ERR)
      .Run([&] {
        const RECERR result = ImfGetPDFEncLevel(hIFile, pEncLev);
        ApiCall::Detail("EncLevel = %#x", *pEncLev);
        return result;
      });
}

RECERR kRecIsPdfImageOnly(HIMGFILE hIFile, int page, int mode, int* pResult) {
  INTBOOL answer = 1;
  const RECERR result = ImfIsPdfImageOnly(hIFile, page, mode == 1, &answer);
  if (pResult) *pResult = answer ? 1 : 0;
  return result;
}

// ---- The rendering module's copies

RECERR kRecVornModMngInit(int sid) {
  return ApiCall(sid, "sid=%i", sid).Run([] { return GetVornModMng().Init(); });
}

RECERR kRecVornModMngUnInit(int sid) {
  return ApiCall(sid, "sid=%i", sid).Run([] { return GetVornModMng().UnInit(); });
}

RECERR kRecVornModMngUse(int sid) {
  return ApiCall(sid, "sid=%i", sid).Run([] { return GetVornModMng().Use(); });
}

RECERR kRecVornModMngUnUse(int sid) {
  return ApiCall(sid, "sid=%i", sid).Run([] { return GetVornModMng().Unuse(); });
}

RECERR kRecVornModMngUseModInst(int sid, int* miid) {
  return ApiCall(sid, "sid=%i miid=%p", sid, miid).Needs(miid != nullptr).Run([&] {
    if (!GetVornModMng().Enter(miid)) return API_INTERNAL_ERR;
    ApiCall::Detail("miid=%i", *miid);
    return REC_OK;
  });
}

RECERR kRecVornModMngUnUseModInst(int sid, int miid) {
  return ApiCall(sid, "sid=%i miid=%i", sid, miid).Run([&] {
    return WithCopy(miid, [&](CVornModMng& manager) { return manager.Leave(miid), REC_OK; });
  });
}

void kRecVornInit(int sid, int miid, const void* callbacks) {
  ApiCall(sid, "sid=%i miid=%i callbacks=%p", sid, miid, callbacks).RunVoid([&] {
    return WithCopy(miid, [&](CVornModMng& manager) {
      manager.DllInit(miid, static_cast<const VORN_CALLBACKS*>(callbacks));
      return REC_OK;
    });
  });
}

void kRecVornPassarg(int sid, int miid, const char* arg) {
  // A password that the host hands the module never reaches the trace.
  const bool secret = arg && std::string_view(arg).starts_with("/pass=");
  ApiCall(sid, "sid=%i miid=%i arg=%s", sid, miid, secret ? "/pass=..." : arg).RunVoid([&] {
    return WithCopy(miid, [&](CVornModMng& manager) { return manager.DllPassarg(miid, arg), REC_OK; });
  });
}

RECERR kRecVornDo(int sid, int miid) {
  return ApiCall(sid, "sid=%i miid=%i", sid, miid).Run([&] {
    return WithCopy(miid, [&](CVornModMng& manager) {
      const int answer = manager.DllDo(miid);
      ApiCall::Detail("rc=%i", answer);
      return static_cast<RECERR>(answer);
    });
  });
}

void kRecVornQuit(int sid, int miid) {
  ApiCall(sid, "sid=%i miid=%i", sid, miid).RunVoid([&] {
    return WithCopy(miid, [&](CVornModMng& manager) { return manager.DllQuit(miid), REC_OK; });
  });
}

// ---- The image-file layer's PDF calls

RECERR ImfLinearizePDF(const char* pInput, const char* pOutput, const char* pReserved) {
  if (!pInput || !pOutput) return API_PARAMETER_ERR;
  return PDFLinA(pInput, pOutput, pReserved ? pReserved : "");
}

RECERR ImfSplitPDF(const char* pInput, const char* pOutput, const char* pReserved, int splitSize, int splitPages) {
  if (!pInput || !pOutput) return API_PARAMETER_ERR;
  return PDFSplitA(pInput, pOutput, pReserved ? pReserved : "", splitSize, splitPages);
}

RECERR ImfGetPDFEncLevel(HIMGFILE hFile, int* pLevel) try {
  CPDF* pdf = AsPdf(&FileOf(hFile));
  if (!pdf || pdf->nType != FT_PDF || !pLevel) return REC_OK;
  return GetPdfEncLevel(*pdf, pLevel);
} catch (...) {
  return CodeOfCurrentException();
}

RECERR ImfGetPDFRestrictions(HIMGFILE hFile, int mode, unsigned* pFlags) try {
  if (!pFlags) return API_PARAMETER_ERR;
  *pFlags = 0;
  return GetPDFRestrictions(FileOf(hFile), static_cast<uint32_t>(mode), pFlags);
} catch (...) {
  return CodeOfCurrentException();
}

RECERR ImfSetPassword8Bit(HIMGFILE hFile, const char* pPassword, int mode) try {
  return TryPassword(FileOf(hFile), pPassword, mode);
} catch (...) {
  return CodeOfCurrentException();
}

RECERR ImfIsPdfTagged(HIMGFILE hFile, INTBOOL* pTagged) try {
  if (!pTagged) return API_PARAMETER_ERR;
  *pTagged = 0;
  CPDF* pdf = AsPdf(&FileOf(hFile));
  if (!pdf || pdf->nType != FT_PDF) return REC_OK;
  if (!pdf->bRead) return IMF_FILETYPE_ERR;
  if (!pdf->page_count_known) {
    int count = 0;
    pdf->GetPageCount(&count);
  }
  *pTagged = pdf->tagged;
  return REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

RECERR ImfConvertFile(HIMGFILE hTarget, IMF_FORMAT bilevelFormat, IMF_FORMAT grayFormat, IMF_FORMAT colourFormat,
                      HIMGFILE hPdf, int page, INTBOOL append) try {
  CIMF& target = FileOf(hTarget);
  CPDF* pdf = AsPdf(&FileOf(hPdf));
  if (!pdf || &target == pdf) return SetError(API_PARAMETER_ERR);
  pdf->conversion = {.active = true,
                     .output = &target,
                     .bilevel = bilevelFormat,
                     .gray = grayFormat,
                     .colour = colourFormat,
                     .chosen = bilevelFormat,
                     .append = append != 0};
  const ScopeExit done([&] { pdf->conversion.active = false; });
  RETURN_IF_FAILED(pdf->PreSetting(page));
  tagIMAGE description{};
  return pdf->LoadImageHeader(page, &description);
} catch (...) {
  return CodeOfCurrentException();
}

RECERR ImfIsPdfImageOnly(HIMGFILE hFile, int page, int, INTBOOL* pImageOnly) try {
  CPDF* pdf = AsPdf(&FileOf(hFile));
  if (!pdf) return IMF_FILETYPE_ERR;
  if (pImageOnly) *pImageOnly = 1;
  std::shared_ptr<PDFINFO> info;
  RETURN_IF_FAILED(GetPdfInfo(*pdf, page, &info));
  const bool has_text = GetTextFromPdfInfo(info.get(), PDF_GTLAYER::kVisible, nullptr, true) == REC_OK ||
                        GetTextFromPdfInfo(info.get(), PDF_GTLAYER::kHidden, nullptr, true) == REC_OK;
  if (pImageOnly) *pImageOnly = !has_text;
  return REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

RECERR ImfSaveChkPdfPasswordW(const WCHAR* pPassword) {
  std::string unused;
  return ConvertPdfPasswordWTo8BitP(false, WideView(pPassword), &unused, true);
}
