/*
 * Works out what the protection of a PDF allows and keeps the password that was accepted.
 * ReadStatus stores the status, the restrictions and the password form in the CPDF, and the other
 * functions turn them into an encryption level, a verdict or a converted password.
 * SetPdfPassword8Bit replaces the stored restrictions with those that the module reports for the
 * password tried. The document is opened without a password first, and its handle is shared with
 * page loading.
 */
#include "core/settings/keys/pdf.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/pdf/password_forms.h"
#include "imagefile/pdf/pdf_access.h"
#include "page/pdf/pdf_settings.h"

namespace velmora {

CBoolSetting sts_ImfPDFLoadNULL("Kernel.IMF.PDF.LoadNULL", STS_HIDDEN, false);

namespace {

// Bit 0 of Kernel.Imf.PDF.LoadFlags: pages are loaded without their text.
constexpr int kLoadWithoutText = 0x1;

// The encryption levels that the status and the restrictions give.
enum EncryptionLevel : int {
  kLevelNone = 0,
  kLevelWeakCopyGuard = 2,
  kLevelLockedWeak = 3,
  kLevelStrong = 5,
  kLevelStrongCopyGuard = 7,
  kLevelUnknown = 8,
};

bool IsPdfFormat(const CIMF& file) {
  return file.nType == FT_PDF && (file.nFormat == FF_PDF || file.nFormat == FF_PDF_GOOD);
}

// IMF_PROTECTED_ERR counts as success here: a locked document must still get as far as having its
// status read and a password tried.
RECERR OpenWithoutPassword(CPDF& file) {
  if (file.karvo_document) return REC_OK;
  const RECERR opened = KarvoModule().PdOpen(file.szFileName.c_str(), nullptr, &file.karvo_document, nullptr);
  return Failed(opened) && opened != IMF_PROTECTED_ERR ? opened : REC_OK;
}

RECERR ReadStatus(CPDF& file) {
  if (file.status_read) return REC_OK;
  RETURN_IF_FAILED(PDFLibInit());
  RETURN_IF_FAILED(OpenWithoutPassword(file));
  uint8_t unicode = 0;
  const RECERR read =
      KarvoModule().PdGetPwdStatus(file.karvo_document, &file.password_status, &file.restrictions, &unicode);
  file.unicode_passwords = unicode != 0;
  file.status_read = true;
  return read;
}

}  // namespace

RECERR GetPdfEncLevel(CPDF& file, int* level) {
  if (IsPdfFormat(file)) {
    RETURN_IF_FAILED(PDFLibInit());
    RETURN_IF_FAILED(OpenWithoutPassword(file));
    ReadStatus(file);
  }
  const uint32_t status = file.password_status, restrictions = file.restrictions;
  if (status & kKarvoUnknownSecurity) {
    *level = kLevelUnknown;
  } else if (status & kKarvoUserPassword) {
    // With a user password, a locked document gives 3 before the key is looked at; otherwise a
    // strong key gives 5, or 7 if copying is forbidden. Without a user password the restrictions
    // are not consulted.
    if (restrictions & kKarvoLocked) {
      *level = kLevelLockedWeak;
    } else if (status & kKarvoStrongKey) {
      *level = restrictions & kKarvoNoCopying ? kLevelStrongCopyGuard : kLevelStrong;
    } else {
      *level = restrictions & kKarvoNoCopying ? kLevelWeakCopyGuard : kLevelNone;
    }
  } else {
    *level = status & kKarvoStrongKey ? kLevelStrong : kLevelNone;
  }
  return REC_OK;
}

RECERR GetPdfProhibition(uint32_t restrictions, uint32_t mode) {
  if (sts_ImfPDFPermissiveLoad != 0) return REC_OK;
  const bool extraction_refused = (mode & kPdfModeExtractCheck) && (restrictions & kKarvoExtractionGuard);
  // A mode with neither load bit is judged on extraction alone, so mode 0 gives REC_OK.
  if (!(mode & (kPdfModeLoadCheck | kPdfModeLoading))) return extraction_refused ? IMF_PROTECTED_ERR : REC_OK;
  const uint32_t locked_all = kKarvoLocked | kKarvoNoCopying | kKarvoNoAccessibility;
  if ((restrictions & locked_all) == locked_all) return IMF_PROTECTED_ERR;
  const bool without_text = (sts_imfLoadPdfFlags & kLoadWithoutText) != 0;
  const bool load_null = sts_ImfPDFLoadNULL, extract = sts_ImfPDFEnableExtract;
  // A locked document passes when LoadNULL or extraction is enabled and the text is to be loaded.
  // With extraction alone it can still end in the warning below; with LoadNULL that warning is not
  // given.
  if ((restrictions & kKarvoLocked) && !((load_null || extract) && !without_text)) return IMF_PROTECTED_ERR;
  if ((restrictions & kKarvoNoCopying) && !without_text && load_null &&
      ((restrictions & kKarvoNoAccessibility) || !extract)) {
    return IMF_PROTECTED_ERR;
  }
  if (extraction_refused) return IMF_PROTECTED_ERR;
  const bool text_protected = (restrictions & kKarvoLocked) || ((restrictions & kKarvoNoCopying) && !extract);
  // With both settings off and text wanted, a document that merely forbids copying gets the
  // warning; enabling extraction turns that into REC_OK.
  return text_protected && !without_text && !load_null ? IMF_UNKNOWNCOUNT_WARN : REC_OK;
}

RECERR GetPDFRestrictions(CIMF& file, uint32_t mode, uint32_t* flags) {
  *flags = 0;
  CPDF* pdf = AsPdf(&file);
  if (!pdf || !IsPdfFormat(file)) return REC_OK;
  RETURN_IF_FAILED(ReadStatus(*pdf));
  RECERR tried = REC_OK;
  if (pdf->password.Empty()) {
    tried = KarvoModule().PdTryPassword(pdf->karvo_document, nullptr, flags);
  } else {
    const ProtectedText::Open clear(pdf->password);
    tried = KarvoModule().PdTryPassword(pdf->karvo_document, clear.c_str(), flags);
  }
  if (Failed(tried)) return tried;
  // `flags` is filled even when the verdict is a refusal; BitmapStmInfo ignores the verdict and
  // tests the flags itself.
  return GetPdfProhibition(*flags, mode);
}

RECERR SetPdfPassword8Bit(CPDF& file, const char* password, uint32_t mode) {
  RETURN_IF_FAILED(PDFLibInit());
  RETURN_IF_FAILED(OpenWithoutPassword(file));
  RETURN_IF_FAILED(ReadStatus(file));
  // A password that fails leaves none kept: the file stays as it was without one.
  file.password.Clear();
  file.password_given = false;
  uint32_t restrictions = 0;
  RETURN_IF_FAILED(KarvoModule().PdTryPassword(file.karvo_document, password, &restrictions));
  RECERR result = REC_OK;
  if (CStsTreeNode* node = file.GetDocPropertyNode(true)) {
    result = KarvoModule().PdGetDocumentInfo2STS(node, file.karvo_document);
    if (Failed(result)) return result;
  }
  // Stored before the verdict below, so a later IMF_PROTECTED_ERR does not mean that the password
  // was wrong. A null password stores nothing but still counts as given.
  if (password) file.password.Set(password);
  file.password_given = true;
  file.restrictions = restrictions;
  // The page count may be readable now.
  file.page_count_known = false;
  file.ForgetPages();
  file.ForgetRendering();
  // Mode 0 leaves the settings out and judges by the restriction bits alone.
  if (mode != 0) return GetPdfProhibition(restrictions, mode);
  if (restrictions & kKarvoLocked) return IMF_PROTECTED_ERR;
  if (restrictions & kKarvoNoCopying) return IMF_UNKNOWNCOUNT_WARN;
  return result;
}

RECERR ConvertPdfPasswordWTo8Bit(CPDF& file, std::u16string_view password, std::string* out) {
  out->clear();
  // The status decides the form, so it must be known first: é becomes the two bytes C3 A9 in UTF-8
  // but the single byte E9 on the Western Windows page.
  if (!file.status_read) {
    if (const RECERR read = ReadStatus(file); read != REC_OK) return read;
  }
  return ConvertPdfPasswordWTo8BitP(file.unicode_passwords, password, out);
}

}  // namespace velmora
