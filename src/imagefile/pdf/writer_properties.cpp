/*
 * Turns settings and a request into calls on a Karvo::CProperties object. FillWriterProperties
 * settles the PDF/A and PDF/UA kinds first, because the PDF/A kind then decides whether security
 * and linearisation are applied and whether JPEG 2000 may be used. A request without compression
 * ends after the general settings, so it leaves stream filters, precision, viewer and version
 * untouched. Both ways out report a refused password.
 */
#include "imagefile/pdf/writer_properties.h"

#include <utility>

#include <velmora/image_compression.h>

#include "core/settings/keys/image_file.h"
#include "core/settings/keys/mrc.h"
#include "core/settings/keys/pdf.h"
#include "core/settings/keys/pdf_security.h"

namespace velmora {
namespace {

// The compatibility values of Kernel.Imf.PDF.Compatibility.
enum Compatibility : int {
  kForceSize = 0,
  kForceQuality = 1,
  kPdfA = 8,
  kPdf16 = 9,
  kPdfA1A = 13,
};

// What one compatibility value stands for. A kind of 0 means that the document claims no
// conformance of that sort.
struct CompatibilityEntry {
  int compatibility;
  int version;  // -1: unchanged
  int pdfa_kind;
  int pdfua_kind;
};

constexpr CompatibilityEntry kCompatibilities[] = {
    {0, -1, 0, 0}, {1, -1, 0, 0}, {2, 5, 0, 0},  {3, 4, 0, 0},  {4, 3, 0, 0},   {5, 2, 0, 0},
    {6, 1, 0, 0},  {7, 0, 0, 0},  {8, 4, 1, 0},  {9, 6, 0, 0},  {10, 7, 0, 0},  {11, 7, 2, 0},
    {12, 7, 3, 0}, {13, 4, 4, 0}, {14, 7, 5, 0}, {15, 7, 6, 0}, {16, 7, 7, 0},  {17, 7, 8, 0},
    {18, 8, 0, 0}, {19, 7, 0, 1}, {20, 8, 0, 2}, {21, 8, 9, 0}, {22, 8, 10, 0}, {23, 8, 11, 0},
};

// Gives null for a value outside the table, such as 24 or -1; the callers then claim no
// conformance and set no version.
const CompatibilityEntry* FindCompatibility(int compatibility) {
  for (const CompatibilityEntry& entry : kCompatibilities) {
    if (entry.compatibility == compatibility) return &entry;
  }
  return nullptr;
}

// The security types of Kernel.Imf.PDF.PDFSecurity.Type.
enum SecurityType : int {
  // The values count up from 0 and are compared with the stored setting, so their order must stay
  // as it is.
  kSecurityNone,
  kSecurityStandard,
  kSecurityEnhanced,
  kSecurityAes,
  kSecurityAes256,
  kSecurityAes256X
};

// The formats of Kernel.IMF.PDF.ColorFormat and BWFormat.
constexpr int kColourJpeg2000 = 1;
constexpr int kBilevelJbig2 = 3;

// Kinds 1 and 4 are the two PDF/A-1 levels, those of compatibility 8 and 13. PDF/A-1 rests on PDF
// 1.4, which has no JPEG 2000 filter.
bool IsPdfA1(int kind) { return kind == 1 || kind == 4; }

}  // namespace

// Looks for the fewest decimals, up to 3, at which the size of a pixel in points, 72 / resolution,
// is exact. At 300 dpi 72 and 720 leave a remainder but 7200 does not, so 2 digits hold the pixel
// of 0.24 points.
int PrecisionForResolution(int resolution) {
  // Guards the remainder below against division by zero; an unknown resolution gives whole points.
  if (resolution <= 0) return 0;
  for (int digits = 0, unit = 72; digits <= 3; ++digits, unit *= 10) {
    if (unit % resolution == 0) return digits;
  }
  // No exact size was found, so finer pixels get more digits: 110 dpi gives 3, 170 gives 4 and
  // 1700 gives 5.
  if (resolution > 1440) return 5;
  return resolution >= 146 ? 4 : 3;
}

void ApplySecuritySettings(Karvo::CProperties& properties) {
  switch (sts_ImfPDFSecurityType.Get()) {
    case kSecurityStandard: properties.SetSecurityStandard(); break;
    case kSecurityEnhanced: properties.SetSecurityEnhanced(); break;
    case kSecurityAes: properties.SetSecurityAES(); break;
    case kSecurityAes256: properties.SetSecurityAES256(false); break;
    case kSecurityAes256X: properties.SetSecurityAES256(true); break;
    // Takes in kSecurityNone as well as values outside the enumeration.
    default: properties.SetSecurityNone(); break;
  }
  // For each of the two passwords the 8-bit setting wins, and the wide one is read only when that
  // is empty. With both empty, an empty wide password is passed on.
  if (const std::string user = sts_ImfPDFSecurityUserPassword8Bit.Get(); !user.empty()) {
    properties.SetUserPassword8Bit(user);
  } else {
    properties.SetUserPasswordW(sts_ImfPDFSecurityUserPassword.Get());
  }
  if (const std::string owner = sts_ImfPDFSecurityOwnerPassword8Bit.Get(); !owner.empty()) {
    properties.SetOwnerPassword8Bit(owner);
  } else {
    properties.SetOwnerPasswordW(sts_ImfPDFSecurityOwnerPassword.Get());
  }
  const std::pair<Karvo::Permission, const CBoolSetting*> permissions[] = {
      {Karvo::kEncryptMetadata, &sts_ImfPDFSecurityEncryptMetaData},
      {Karvo::kPrint, &sts_ImfPDFSecurityEnablePrint},
      {Karvo::kModify, &sts_ImfPDFSecurityEnableModify},
      {Karvo::kCopy, &sts_ImfPDFSecurityEnableCopy},
      {Karvo::kAdd, &sts_ImfPDFSecurityEnableAdd},
      {Karvo::kForms, &sts_ImfPDFSecurityEnableForms},
      {Karvo::kExtract, &sts_ImfPDFSecurityEnableExtract},
      {Karvo::kAssemble, &sts_ImfPDFSecurityEnableAssemble},
      {Karvo::kPrintHighQuality, &sts_ImfPDFSecurityEnablePrintQ},
  };
  for (const auto& [bit, setting] : permissions) properties.SetPermission(bit, setting->Get());
}

void ApplyViewerSettings(Karvo::CProperties& properties) {
  const int display = sts_ImfPDFOpenDisplayMode;
  // Values out of range fall back to 0, here and for the page layout.
  properties.SetOpenDisplayMode(display >= 1 && display <= 6 ? display : 0);
  const int after = sts_ImfPDFOpenFullScreenAfterMode;
  // Only 2, 3 and 5 are taken over; 4, for one, becomes 1.
  properties.SetOpenFullScreenAfterMode(after == 2 || after == 3 || after == 5 ? after : 1);
  const int layout = sts_ImfPDFOpenPageLayout;
  properties.SetOpenPageLayout(layout >= 1 && layout <= 6 ? layout : 0);
}

RECERR FillWriterProperties(Karvo::CProperties& properties, const WriterPropertyRequest& request) {
  // Streams and images.
  properties.SetCompressedXref(sts_pdfEnableObjStm);
  properties.SetMaxObjectsPerObjectStream(sts_pdfNumOfObjInStm);
  properties.SetAddFlateToJPEG(sts_pdfAddFlateToJPEG);
  // Both codecs start switched off, and the compression step below turns on what it wants. With
  // keep_image_pairs the choices already in the properties stand instead.
  if (!request.keep_image_pairs) {
    properties.SetUseJBIG2(false, false);
    properties.SetUseJPEG2000(false, false);
  }
  properties.SetWriterFlag(true);

  // Conformance.
  int compatibility = sts_pdfCompatibility;
  int pdfa_kind = 0, pdfua_kind = 0;
  // The PDF/A switch overrides the compatibility setting: with 19 set, which alone would claim
  // PDF/UA kind 1, the result is PDF/A kind 1, PDF/UA kind 0 and version 4.
  if (sts_ImfPDFPDFA) {
    pdfa_kind = 1;
    compatibility = kPdfA;
  } else if (const CompatibilityEntry* entry = FindCompatibility(compatibility)) {
    pdfa_kind = entry->pdfa_kind;
    pdfua_kind = entry->pdfua_kind;
  }
  properties.SetPdfAKind(pdfa_kind);
  properties.SetPdfUAKind(pdfua_kind);

  // Appending to the file of the handle.
  if (request.append) {
    properties.SetAppendFromFile(request.file_name);
    properties.SetAppendMode(1);
    // The password for the existing file comes from the first source that is not empty: the
    // request, the 8-bit and wide append settings, then the 8-bit process setting. The wide
    // process setting is the last resort and is passed on even when empty.
    if (request.open_password && !request.open_password->Empty()) {
      // The temporary Open lives to the end of this statement, so the view stays valid during the
      // call; keeping the view for longer would leave it dangling.
      properties.SetPasswordA(ProtectedText::Open(*request.open_password).view());
    } else if (const std::string text = sts_ImfPDFSecurityAppendFromPassword8Bit.Get(); !text.empty()) {
      properties.SetPasswordA(text);
    } else if (const std::u16string wide = sts_ImfPDFSecurityAppendFromPassword.Get(); !wide.empty()) {
      properties.SetPasswordW(wide);
    } else if (const std::string process = sts_ImfPDFSecurityProcessPassword8Bit.Get(); !process.empty()) {
      properties.SetPasswordA(process);
    } else {
      properties.SetPasswordW(sts_ImfPDFSecurityProcessPassword.Get());
    }
    properties.SetAppendFlag(true);
    properties.SetInsertPosition(0x7FFFFFFF);
    properties.SetStructureFlag(0, false), properties.SetStructureFlag(2, false), properties.SetStructureFlag(5, false);
  }

  // Security, which PDF/A forbids.
  if (pdfa_kind == 0) {
    ApplySecuritySettings(properties);
    if (request.with_linearisation) properties.SetLinearized(sts_ImfPDFLinearized);
  }

  // Image compressions by format.
  if (request.with_compression) {
    const bool plain = request.format == FF_PDF || request.format == FF_PDF_MRC;
    const int level = sts_nCompressionLevel;
    const bool fast = sts_CompressionTradeoff == COMPRESSION_FAST;
    const CEnumSetting& colour = plain ? sts_PDFColorFormat : sts_MRCColorFormat;
    const CEnumSetting& bilevel = plain ? sts_PDFBWFormat : sts_MRCBWFormat;
    // With a plain format and a level other than 0 the format settings are not consulted: the fast
    // tradeoff adds no codec, any other adds JBIG2 and, outside PDF/A-1, JPEG 2000. MRC formats,
    // and plain ones at level 0, follow their format settings in the other branch.
    if (plain && level != 0) {
      if (!fast) {
        properties.SetUseJBIG2(true, false);
        if (!IsPdfA1(pdfa_kind)) properties.SetUseJPEG2000(true, false);
      }
    } else {
      if (bilevel == kBilevelJbig2) properties.SetUseJBIG2(true, true);
      if (colour == kColourJpeg2000 && !IsPdfA1(pdfa_kind)) properties.SetUseJPEG2000(true, true);
    }
    properties.SetLevel3(true);
  }

  // General settings.
  properties.SetBWImageAsMask(sts_ImfPDFEnableBWImageAsMask);
  properties.SetSplitMaxSize(sts_ImfPDFSplitMaxSize);
  properties.SetSplitMaxPages(sts_ImfPDFSplitMaxPages);
  properties.SetAuthor(sts_ImfPDFAuthor.Get());
  properties.SetTitle(sts_ImfPDFTitle.Get());
  properties.SetSubject(sts_ImfPDFSubject.Get());
  properties.SetKeywords(sts_ImfPDFKeywords.Get());
  properties.SetEnableMetaData(sts_ImfPDFEnableMetaData);
  properties.SetCustomMetaData(sts_pdfCustomMetaData.Get());
  properties.SetCustomDocumentProperties(sts_ImfPDFCustomDocumentProperties.Get());

  if (!request.with_compression) return properties.PasswordRefused() ? IMF_PASSWORD_WARN : REC_OK;

  // Stream filters.
  Karvo::CCompression flate, none;
  // `none` is left as constructed and stands for an unfiltered stream where content compression is
  // off.
  flate.Set(Karvo::CCompression::kFlate);
  properties.SetStreamCompressionB(flate);
  properties.SetStreamCompressionA(sts_ImfPDFCompressContentStream ? flate : none);
  properties.SetStreamCompressionC(sts_ImfPDFCompressContentStream ? flate : none);

  // Precision and viewer.
  properties.SetRealPrecision(request.precision);
  ApplyViewerSettings(properties);

  // Version.
  if (compatibility == kForceSize) {
    // Smallest size cuts coordinates to 2 decimals. With lines written, a precision already below
    // 3 stays: 1 remains 1, while 3 becomes 2.
    if (!request.line_written || properties.GetRealPrecision() >= 3) properties.SetRealPrecision(2);
  } else if (const CompatibilityEntry* entry = FindCompatibility(compatibility); entry && entry->version >= 0) {
    properties.SetVersion(entry->version);
    properties.ApplyVersionLimits();
  }
  properties.SetKeepVersion(sts_pdfKeepVersion);
  return properties.PasswordRefused() ? IMF_PASSWORD_WARN : REC_OK;
}

}  // namespace velmora
