/*
 * Turns the settings into the property set with which the PDF module writes.
 * DTXT_PDF_SetProperties looks up in a table what the compatibility setting demands; given
 * compressions, it hands the PDF/A kind to ChooseImageCompressions, which picks a codec for each
 * class of image. The version is set near the end and followed by ApplyVersionLimits and
 * FitPdfVersion, so a property that these should take into account belongs ahead of them. The
 * caller must have set the coordinate precision beforehand, because one branch lowers it.
 */
#include <velmora/image_compression.h>

#include "core/settings/keys/image_file.h"
#include "core/settings/keys/output.h"
#include "core/settings/keys/pdf.h"
#include "core/settings/keys/pdf_security.h"
#include "imagefile/pdf/mrc_layers.h"
#include "imagefile/pdf/writer_properties.h"
#include "output/pdf/pdf_document.h"

namespace velmora {
namespace {

constexpr int kFontModeOfText = 3;
// Values of the DirectTXT and image-file format settings.
constexpr int kBilevelJbig2 = 3;
constexpr int kColourJpeg2000 = 1;
enum Quality : int { kQualityMin = 0, kQualityGood = 1, kQualityLossless = 2 };
enum UseMrc : int { kMrcNo = 0, kMrcMin = 1, kMrcGood = 2, kMrcLossless = 3 };
constexpr int kMrcModeOfIotMrc = 3;
constexpr int kCompatibilityPdfA = 8, kForceSize = 0, kForceQuality = 1;

struct Conformance {
  int version;  // -1: unchanged
  int pdfa_kind;
  int pdfua_kind;
};

// Indexed by the compatibility setting, so the order of the entries is fixed. Entry 8, which the
// PDF/A switches force, asks for version 4 with PDF/A kind 1.
constexpr Conformance kConformances[] = {
    {-1, 0, 0}, {-1, 0, 0}, {5, 0, 0}, {4, 0, 0}, {3, 0, 0}, {2, 0, 0}, {1, 0, 0},  {0, 0, 0},
    {4, 1, 0},  {6, 0, 0},  {7, 0, 0}, {7, 2, 0}, {7, 3, 0}, {4, 4, 0}, {7, 5, 0},  {7, 6, 0},
    {7, 7, 0},  {7, 8, 0},  {8, 0, 0}, {7, 0, 1}, {8, 0, 2}, {8, 9, 0}, {8, 10, 0}, {8, 11, 0},
};

// A setting outside the table, such as 24 with its 24 entries, gives version -2. Being negative,
// it keeps SetVersion from being called, and both kinds are 0.
Conformance ConformanceOf(int compatibility) {
  if (compatibility < 0 || compatibility >= static_cast<int>(std::size(kConformances))) return {-2, 0, 0};
  return kConformances[compatibility];
}

bool IsPdfA1(int kind) { return kind == 1 || kind == 4; }

// `compressions` must point to three entries. A format that matches no branch leaves the first two
// as they came, while the third is set regardless.
void ChooseImageCompressions(int format, int pdfa_kind, Karvo::CProperties& properties,
                             Karvo::CImageCompression* compressions) {
  Karvo::CImageCompression& bilevel = compressions[0];
  Karvo::CImageCompression& colour = compressions[1];
  if (format == DTXT_IOTPDF || format == DTXT_IOTPDF_MRC) {
    const int level = sts_nCompressionLevel;
    const bool fast = sts_CompressionTradeoff == COMPRESSION_FAST;
    bool jbig2 = false, jpeg2000 = false;
    // A level other than 0 overrules the two format settings: the tradeoff alone decides, so
    // COMPRESSION_FAST means G4 and JPEG, and any other value JBIG2 and, where the PDF/A kind
    // permits it, JPEG 2000.
    if (level != 0) {
      jbig2 = !fast;
      jpeg2000 = !fast;
    } else {
      jbig2 = sts_PDFBWFormat == kBilevelJbig2;
      jpeg2000 = sts_PDFColorFormat == kColourJpeg2000;
    }
    properties.SetUseJBIG2(jbig2, true);
    bilevel.SetCode(jbig2 ? Karvo::kJbig2Lossless : Karvo::kG4);
    if (IsPdfA1(pdfa_kind)) {
      // PDF/A-1 does not allow JPEG 2000. The local flag is cleared along with the property
      // because the colour code below is chosen from it.
      jpeg2000 = false;
      properties.SetUseJPEG2000(false, false);
    } else {
      properties.SetUseJPEG2000(jpeg2000, true);
    }
    if (format == DTXT_IOTPDF) {
      colour.SetCode(SetJPGQuality(level, jpeg2000));
    } else {
      colour.SetCode(jpeg2000 ? Karvo::kJpeg2000Lossless : Karvo::kJpegLossless);
      if (level != 0) SetMRCLevelsSettings(level, kMrcLevelAll, GetMRCLevelTable(sts_CompressionTradeoff));
    }
  } else if (format == DTXT_PDFIOT) {
    if (sts_DTxtPdfBWFormat == kBilevelJbig2) {
      properties.SetUseJBIG2(true, true);
      bilevel.SetCode(sts_DTxtPdfBWQuality == kQualityLossless ? Karvo::kJbig2Lossless : Karvo::kJbig2Lossy);
    } else {
      properties.SetUseJBIG2(false, true);
      bilevel.SetCode(Karvo::kG4);
    }
    bool jpeg2000 = false;
    if (IsPdfA1(pdfa_kind)) {
      properties.SetUseJPEG2000(false, false);
    } else {
      jpeg2000 = sts_DTxtPdfColorFormat == kColourJpeg2000;
      properties.SetUseJPEG2000(jpeg2000, true);
    }
    const int quality = sts_DTxtPdfColorQuality;
    const int step = quality == kQualityGood ? 1 : quality == kQualityLossless ? 2 : 0;
    // The addition relies on the codes of each family following one another as minimum, good and
    // lossless. Good quality with JPEG 2000 gives kJpeg2000Min + 1; an unknown quality counts as
    // the minimum.
    colour.SetCode((jpeg2000 ? Karvo::kJpeg2000Min : Karvo::kJpegMin) + step);
  }
  Karvo::CImageCompression& other = compressions[2];
  other.Reset();
  other.SetCode(Karvo::kOtherImages);
  other.AddParameter(Karvo::CCompression::kFlate);
  properties.SetImageOutputFlag(true);
  if (format == DTXT_PDFIOT) {
    // The modes lie one below the setting: kMrcGood, which is 2, becomes mode 1. kMrcNo has no
    // case, so the mode keeps the value it had.
    switch (sts_DTxtPdfUseMRC.Get()) {
      case kMrcMin: properties.SetMRCMode(0); break;
      case kMrcGood: properties.SetMRCMode(1); break;
      case kMrcLossless: properties.SetMRCMode(2); break;
      default: break;
    }
  } else if (format == DTXT_IOTPDF_MRC) {
    properties.SetMRCMode(kMrcModeOfIotMrc);
  }
}

}  // namespace

void DTXT_PDF_SetProperties(int format, Karvo::CProperties& properties, Karvo::CImageCompression* compressions) {
  const SavedError saved;
  // SetPdfLanguageAndFonts runs after this and sets switches A and B anew when the settings list
  // usable fonts.
  properties.SetFontSwitchA(true), properties.SetFontSwitchB(true), properties.SetFontSwitchC(true);
  properties.SetNoFontEmbedding(!sts_DTxtPDFEmbedFonts);
  properties.SetFontMode(kFontModeOfText);
  properties.SetEmbedSubstitution(sts_ImfPDFFontEmbedSubstitution);
  properties.SetCompressedXref(sts_pdfEnableObjStm);
  properties.SetMaxObjectsPerObjectStream(sts_pdfNumOfObjInStm);
  properties.SetCreator(sts_ImfPDFCreator.Get());
  properties.SetProducer(sts_ImfPDFProducer.Get());
  properties.SetAuthor(sts_ImfPDFAuthor.Get());
  properties.SetTitle(sts_ImfPDFTitle.Get());
  properties.SetSubject(sts_ImfPDFSubject.Get());
  properties.SetKeywords(sts_ImfPDFKeywords.Get());
  properties.SetEnableMetaData(sts_ImfPDFEnableMetaData);
  properties.SetCustomMetaData(sts_pdfCustomMetaData.Get());
  properties.SetCustomDocumentProperties(sts_ImfPDFCustomDocumentProperties.Get());

  // Either PDF/A switch overrules the compatibility setting, whatever that holds.
  const int compatibility = sts_DTxtPDFPDFA || sts_ImfPDFPDFA ? kCompatibilityPdfA : sts_pdfCompatibility.Get();
  const Conformance conformance = ConformanceOf(compatibility);
  properties.SetPdfAKind(conformance.pdfa_kind);
  if (conformance.pdfa_kind == 0) properties.SetLinearized(sts_DTxtPDFLinearized || sts_ImfPDFLinearized);
  properties.SetPdfUAKind(conformance.pdfua_kind);

  Karvo::CCompression flate, none;
  flate.Set(Karvo::CCompression::kFlate);
  properties.SetStreamCompressionB(flate);
  properties.SetStreamCompressionA(sts_DTxtPDFCompressContentStream ? flate : none);
  properties.SetStreamCompressionC(sts_DTxtPDFCompressContentStream ? flate : none);

  if (compressions) {
    ChooseImageCompressions(format, conformance.pdfa_kind, properties, compressions);
    properties.SetBWImageAsMask(sts_ImfPDFEnableBWImageAsMask);
    // A limit of 0 or less counts as not set and gives way to the image-file setting.
    // DTXT_PDF_CreateInstance later reads both limits to decide whether parts on disk count as an
    // existing document.
    properties.SetSplitMaxSize(sts_DTxtPDFSplitMaxSize > 0 ? sts_DTxtPDFSplitMaxSize.Get()
                                                           : sts_ImfPDFSplitMaxSize.Get());
    properties.SetSplitMaxPages(sts_DTxtPDFSplitMaxPages > 0 ? sts_DTxtPDFSplitMaxPages.Get()
                                                             : sts_ImfPDFSplitMaxPages.Get());
    properties.SetAddFlateToJPEG(sts_pdfAddFlateToJPEG);
  }

  ApplySecuritySettings(properties);
  ApplyViewerSettings(properties);

  // Only the precision changes here: 3 or more decimal places become 2, while 0 to 2 stay. The
  // table has version -1 for this setting, so no version is set.
  if (compatibility == kForceSize) {
    if (properties.GetRealPrecision() >= 3) properties.SetRealPrecision(2);
  } else if (compatibility != kForceQuality && conformance.version >= 0) {
    properties.SetVersion(conformance.version);
    if (conformance.pdfa_kind != 0) properties.SetPdfAKind(conformance.pdfa_kind);
    if (conformance.pdfua_kind != 0) properties.SetPdfUAKind(conformance.pdfua_kind);
    properties.ApplyVersionLimits();
  }
  properties.SetKeepVersion(sts_pdfKeepVersion);
  properties.FitPdfVersion();
}

}  // namespace velmora
