/*
 * Writes a page's image into a PDF, either whole or split into masks and pictures that are
 * compressed separately, and keeps the level tables that steer the split. SaveMRCLayers opens a
 * temporary settings collection and calls SaveMRCLayers2, which picks the codecs, asks the
 * installed port for layers and hands them to WriteLayers, or adds the whole image when there are
 * none. Much of the data travels through settings rather than arguments: choosing the compressions
 * also stores the level's values, so it has to come before the layers are made and written.
 */
#include "imagefile/pdf/mrc_layers.h"

#include <algorithm>

#include "core/settings/keys/image_file.h"
#include "core/settings/keys/mrc.h"
#include "core/settings/keys/pdf.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/ports.h"
#include "page/page.h"
#include "support/format.h"
#include "support/log.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// The columns of a row in level_tables, in the order in which the numbers stand there; a field
// moved here must move in all twelve rows. For example, the eleventh number of the advanced row 3,
// 55, is kBackgroundQuality.
enum LevelField : int {
  kBackgroundMethod,
  kForegroundMethod,
  kSelectorMethod,
  kMultipleForegrounds,
  kConsolidation,
  kSmoothing,
  kDilatation,
  kBackgroundSubsample,
  kForegroundSubsample,
  kSelectorSubsample,
  kBackgroundQuality,
  kForegroundQuality,
  kImagetteQuality,
  kMrcVersion,
};

// The row that SetMRCLevelsSettings uses for level 0. ChooseCompressions indexes row 0 directly
// instead, which gives the same numbers as long as rows 0 and 3 are kept equal, as they are in
// both initial tables.
constexpr int kDefaultLevel = 3;
constexpr int kLowestLevel = 1, kHighestLevel = 5;
// Marks a quality that has not been set. The subsample rates use 0 for this instead, so the -1 in
// their selector column is copied like any other value.
constexpr int kUnsetQuality = -1;

// The advanced table, then the fast one, as one writable array.
std::array<MrcLevelTable, 2> level_tables = {{
    {{{0, 0, 0, 1, 3, 1, 1, 2, 3, 1, 55, 15, 60, 0},
      {1, 0, 0, 1, 3, 0, 3, 3, 3, -1, 40, 15, 60, 0},
      {1, 0, 0, 1, 3, 0, 0, 3, 3, -1, 60, 15, 60, 0},
      {0, 0, 0, 1, 3, 1, 1, 2, 3, 1, 55, 15, 60, 0},
      {0, 1, 0, 0, 0, 0, 0, 2, 3, 1, 55, 15, 60, 0},
      {0, 1, 0, 0, 3, 1, 2, 2, 4, 1, 40, 15, 60, 22}}},
    {{{0, 0, 0, 1, 3, 0, 1, 3, 3, 1, 75, 20, 75, 0},
      {0, 0, 0, 1, 3, 0, 3, 3, 3, -1, 45, 20, 75, 0},
      {0, 0, 0, 1, 3, 0, 1, 3, 3, -1, 60, 20, 75, 0},
      {0, 0, 0, 1, 3, 0, 1, 3, 3, 1, 75, 20, 75, 0},
      {0, 1, 0, 0, 1, 0, 0, 2, 3, 1, 75, 20, 75, 0},
      {0, 1, 0, 0, 3, 0, 2, 2, 4, 1, 60, 20, 75, 22}}},
}};

// The formats of Kernel.IMF.PDF.ColorFormat and BWFormat.
constexpr int kColourJpeg = 0, kColourJpeg2000 = 1;
// The same four values are also compared with the MRC colour and bilevel format settings.
constexpr int kBilevelG4 = 2, kBilevelJbig2 = 3;

// The three subsample settings and the level fields they take.
void FillUnsetSubsamples(const std::array<int, kMrcLevelFields>& entry) {
  // Pointers, so that the loop writes to the settings themselves.
  const std::pair<CIntSetting*, LevelField> rates[] = {{&sts_nMRCSubSampleBGLayer, kBackgroundSubsample},
                                                       {&sts_nMRCSubSampleFGLayer, kForegroundSubsample},
                                                       {&sts_nMRCSubSampleSelLayer, kSelectorSubsample}};
  for (const auto& [setting, field] : rates) {
    // Only a rate of 0 counts as unset. With the fast row 1, a background rate of 0 becomes 3,
    // while a rate of 4 stays 4.
    if (*setting == 0) *setting = entry[field];
  }
}

// Overwrites `quality` in either case: with the preset when one is set, otherwise with the table's
// value. At advanced level 5 a background preset of 80 gives 80, and an unset one gives 40.
void SetQuality(CIntSetting& quality, const CIntSetting& preset, int fallback) {
  quality = preset != kUnsetQuality ? preset.Get() : fallback;
}

void LogLayerSettings() {
  Trace(LogModule::kImageFile, "---IMF--- MRC.BGLayer.SubSampleRate: %d\n", sts_nMRCSubSampleBGLayer.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.BGLayer.EnableNewCreate: %d\n", sts_bMRCEnableNewBGCreate.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.BGLayer.EnableConsolidation: %d\n", sts_nMRCEnableBgConsolidation.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.BGLayer.EnableConsolidationGauss: %d\n",
        static_cast<int>(sts_bMRCEnableBgConsolidationGauss.Get()));
  Trace(LogModule::kImageFile, "---IMF--- MRC.BGLayer.UseDilatation: %d\n", sts_bMRCEnableUseBGDilatation.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.FGLayer.SubSampleRate: %d\n", sts_nMRCSubSampleFGLayer.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.FGLayer.EnableNewCreate: %d\n", sts_bMRCEnableNewFGCreate.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.SelLayer.SubSampleRate: %d\n", sts_nMRCSubSampleSelLayer.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.Selector.EnableNewCreate: %d\n", sts_bMRCEnableNewSelectorCreate.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.Selector.EnableMultiLayer: %d\n", sts_bMRCEnableMultiSelectorLayer.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.JPGQualityBG: %d\n", sts_nMRCJPGQualityBG.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.JPGQualityFG: %d\n", sts_nMRCJPGQualityFG.Get());
  Trace(LogModule::kImageFile, "---IMF--- MRC.UseLetters: %d\n",
        static_cast<int>(sts_bMRCEnableSelectorfromLetter.Get()));
}

// The compressions of one page and whether it is separated into layers.
struct PageCompressions {
  // Codec codes of the module: `colour` serves pictures of more than one bit per pixel and the
  // pictures of layers, `bilevel` one-bit pages and masks.
  int colour = Karvo::kJpegMin;
  int bilevel = Karvo::kG4;
  bool mrc = false;
};

// Turns the output format, the compression level and the trade-off into two codec codes and the
// choice between whole page and layers. It also changes settings on the way: JPEG qualities and,
// for layered formats, the values of a level, which WriteLayers reads later. `table` has to be the
// one that belongs to `fast`.
RECERR ChooseCompressions(IMF_FORMAT format, const Karvo::CProperties& generator, bool fast, const MrcLevelTable& table,
                          PageCompressions* chosen) {
  const bool jpx = generator.GetUseJPEG2000(), jbig2 = generator.GetUseJBIG2();
  const int level = sts_nCompressionLevel;
  switch (format) {
    case FF_PDF: {
      if (level < 0 || level > kHighestLevel) return API_PARAMETER_ERR;
      bool jpeg2000 = false;
      int bilevel_format = kBilevelJbig2;
      // A level from 1 to 5 lets the trade-off pick the codecs; level 0 leaves them to the two
      // format settings.
      if (level != 0) {
        jpeg2000 = !fast;
        bilevel_format = fast ? kBilevelG4 : kBilevelJbig2;
      } else {
        jpeg2000 = sts_PDFColorFormat == kColourJpeg2000;
        bilevel_format = sts_PDFBWFormat;
      }
      // JPEG 2000 is used only if the document's properties allow it, otherwise JPEG of the same
      // level: advanced level 3 gives kJpeg2000Level1 + 2 or kJpegLevel1 + 2. The call also resets
      // the JPEG quality for levels 1 to 5.
      chosen->colour = SetJPGQuality(level, jpeg2000 && jpx);
      // A format value other than kBilevelG4 counts as JBIG2, which falls back to G4 when the
      // document does not allow it.
      chosen->bilevel = bilevel_format == kBilevelG4 ? Karvo::kG4 : jbig2 ? Karvo::kJbig2Lossless : Karvo::kG4;
      return REC_OK;
    }
    case FF_PDF_MRC: {
      if (level < 0 || level > kHighestLevel) return API_PARAMETER_ERR;
      if (!fast && jpx) {
        chosen->colour = Karvo::kJpeg2000Lossless;
      } else {
        const auto& entry = level_tables[COMPRESSION_FAST][level];
        // These fills last only at level 0, where an unset background quality becomes 75. At any
        // other level the kMrcLevelAll call below replaces all three qualities with those of
        // `table`.
        if (sts_nMRCJPGQualityBG == kUnsetQuality) sts_nMRCJPGQualityBG = entry[kBackgroundQuality];
        if (sts_nMRCJPGQualityFG == kUnsetQuality) sts_nMRCJPGQualityFG = entry[kForegroundQuality];
        if (sts_nMRCJPGQualityIM == kUnsetQuality) sts_nMRCJPGQualityIM = entry[kImagetteQuality];
        chosen->colour = Karvo::kJpegLossless;
      }
      chosen->bilevel = fast ? Karvo::kG4 : jbig2 ? Karvo::kJbig2Lossless : Karvo::kG4;
      chosen->mrc = true;
      // Level 0 keeps the layer settings as they stand, which is what lets values stored by
      // SetMRCSettingsfromLevel take effect.
      if (level != 0) SetMRCLevelsSettings(level, kMrcLevelAll, &table);
      return REC_OK;
    }
    case FF_PDF_MIN:
    case FF_PDF_GOOD:
    case FF_PDF_LOSSLESS: {
      // 0, 1 or 2. This relies on the three formats being consecutive, and on the Min codec codes
      // being followed by those of the next two grades in the same order.
      const int step = format - FF_PDF_MIN;
      chosen->colour = (sts_MRCColorFormat == kColourJpeg2000 ? Karvo::kJpeg2000Min : Karvo::kJpegMin) + step;
      chosen->bilevel = sts_MRCBWFormat == kBilevelG4 ? Karvo::kG4
                        : format == FF_PDF_LOSSLESS   ? Karvo::kJbig2Lossless
                                                      : Karvo::kJbig2Lossy;
      return REC_OK;
    }
    case FF_PDF_MRC_MIN:
    case FF_PDF_MRC_GOOD:
    case FF_PDF_MRC_LOSSLESS: {
      // The same arithmetic as for the formats without layers; `step` also picks the level below.
      const int step = format - FF_PDF_MRC_MIN;
      if (sts_MRCColorFormat == kColourJpeg2000 && jpx && !fast) {
        chosen->colour = Karvo::kJpeg2000Min + step;
      } else {
        const MrcLevelTable& fast_table = level_tables[COMPRESSION_FAST];
        // The presets are filled from the fast table even when the trade-off is advanced but JPEG
        // has to be used. SetMRCLevelsSettings then prefers them to its own row, so the smallest
        // format gets a background quality of 45 rather than the 40 of the advanced table.
        if (sts_ImfPDFMRCJPGQualityBGMin == kUnsetQuality)
          sts_ImfPDFMRCJPGQualityBGMin = fast_table[1][kBackgroundQuality];
        if (sts_ImfPDFMRCJPGQualityBGGood == kUnsetQuality)
          sts_ImfPDFMRCJPGQualityBGGood = fast_table[3][kBackgroundQuality];
        if (sts_ImfPDFMRCJPGQualityBGMax == kUnsetQuality)
          sts_ImfPDFMRCJPGQualityBGMax = fast_table[5][kBackgroundQuality];
        if (sts_ImfPDFMRCJPGQualityFGMax == kUnsetQuality)
          sts_ImfPDFMRCJPGQualityFGMax = fast_table[5][kForegroundQuality];
        if (sts_ImfPDFMRCJPGQualityIMMax == kUnsetQuality)
          sts_ImfPDFMRCJPGQualityIMMax = fast_table[5][kImagetteQuality];
        chosen->colour = Karvo::kJpegMin + step;
      }
      if (sts_MRCBWFormat == kBilevelG4 || !jbig2) {
        chosen->bilevel = Karvo::kG4;
      } else {
        chosen->bilevel = fast                            ? Karvo::kG4
                          : format == FF_PDF_MRC_LOSSLESS ? Karvo::kJbig2Lossless
                                                          : Karvo::kJbig2Lossy;
      }
      chosen->mrc = true;
      // The format alone decides the level here; the compression level setting plays no part. The
      // presets have to be filled before this call, as it reads them.
      constexpr int kLevelOfFormat[] = {1, 3, 5};
      SetMRCLevelsSettings(kLevelOfFormat[step], kMrcLevelDefaults, &table);
      return REC_OK;
    }
    default:
      // Any other format is tried in layers with the settings as they stand, since no level is
      // applied.
      chosen->colour = Karvo::kJpegMin;
      chosen->bilevel = Karvo::kG4;
      chosen->mrc = true;
      return REC_OK;
  }
}

const char* CodecName(int code) {
  if (Karvo::IsJpegCodec(code)) return "jpg";
  return Karvo::IsJpeg2000Codec(code) ? "jp2k" : "";
}

// An 8-bit palette picture whose layer has a colour below 0x100. kNoColour is 0x1000000, so a
// layer without a colour never qualifies.
bool IsIndexed(const CImage& picture, uint32_t colour) {
  return picture.IsPalette() && picture.GetBitsPerPixel() == 8 && colour < 0x100;
}

// Adds one picture or mask to the page. Any answer other than REC_OK, a warning included, becomes
// IMF_WRITE_ERR with the picture's name. `mask_reference` goes in by value and `reference` by
// pointer, so a caller may use one variable for both.
RECERR AddPicture(const std::string& name, CImage& image, const Karvo::CPDF_Rectangle& rect, int kind,
                  int mask_reference, Karvo::CImageCompression& compression, Karvo::CPDFGen* generator, int* reference,
                  uint32_t colour) {
  const Karvo::CompressionBlock block{.compression = &compression};
  const RECERR added = KarvoModule().AddCIMAGE(0, name.c_str(), &image, &rect, kind, mask_reference, &block, generator,
                                               reference, colour);
  return added == REC_OK ? REC_OK : SetError(IMF_WRITE_ERR, name);
}

// Writes the layers in list order. `reference` carries the link between them: a mask's AddPicture
// call receives its address, and the next imagette or foreground passes it on as its mask.
// Reordering the layers, or writing a picture before its own mask, would break that link.
RECERR WriteLayers(const std::string& name, CPage& page, const std::vector<PdfMrcLayer>& layers, const RECT* area,
                   Karvo::CImageCompression& colour, Karvo::CImageCompression& bilevel, Karvo::CPDFGen* generator) {
  const CImage& image = *page.GetImage(II_CURRENT);
  const SIZE resolution = image.GetResolution();
  // Pixels to points, at 72 to the inch. PDF counts y upwards, so rows are subtracted from the
  // height: at 300 dpi an image 3300 pixels high is 792 points, and a layer's top at row 100 lies
  // at 792 - 24 = 768. With an `area`, the rows count from its top.
  const double x_scale = 72.0 / resolution.cx, y_scale = 72.0 / resolution.cy;
  const double page_height = (area ? area->bottom - area->top : image.Height()) * y_scale;
  const int background_quality = sts_nMRCJPGQualityBG, foreground_quality = sts_nMRCJPGQualityFG;
  const int imagette_quality = sts_nMRCJPGQualityIM;
  int reference = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    const PdfMrcLayer& layer = layers[i];
    const Karvo::CPDF_Rectangle placed{layer.left * x_scale, page_height - layer.top * y_scale, layer.right * x_scale,
                                       page_height - layer.bottom * y_scale};
    // Every value from 0x1000000 up means no colour, so 0xFFFFFFFF is brought down to kNoColour
    // before the comparisons below.
    const uint32_t layer_colour = std::min(layer.colour, Karvo::kNoColour);
    // A mask is written when it has a colour of its own or a picture to go with it; one with
    // neither is left out.
    if (layer.mask && (layer_colour != Karvo::kNoColour || layer.picture)) {
      if (i == 1) Trace(LogModule::kImageFile, "---IMF--- MRC mask format: %d", bilevel.Code());
      RETURN_IF_FAILED(AddPicture(Format("%s_sel%d", name, static_cast<int>(i)), *layer.mask, placed, 1, 0, bilevel,
                                  generator, &reference, layer_colour));
    }
    if (!layer.picture) continue;
    const bool indexed = IsIndexed(*layer.picture, layer_colour);
    std::string picture_name;
    int quality = background_quality;
    // The imagette bit is tested first and wins if the foreground bit is set as well; a picture
    // with neither bit is a background.
    if (layer.kind & PdfMrcLayer::kImagette) {
      picture_name = Format("%s_im%d", name, static_cast<int>(i));
      quality = imagette_quality;
      Trace(LogModule::kImageFile, "---IMF--- MRC imagette format: %d(%s), quality: %d", colour.Code(),
            CodecName(colour.Code()), quality);
    } else if (layer.kind & PdfMrcLayer::kForeground) {
      picture_name = Format("%s_fg%d", name, static_cast<int>(i));
      quality = foreground_quality;
      Trace(LogModule::kImageFile, "---IMF--- MRC foreground format: %d(%s), quality: %d", colour.Code(),
            CodecName(colour.Code()), quality);
    } else {
      picture_name = Format("%s_bg%d", name, static_cast<int>(i));
      // A background is never tied to a mask, so the reference left by an earlier one is dropped.
      reference = 0;
      Trace(LogModule::kImageFile, "---IMF--- MRC background format: %d(%s), quality: %d", colour.Code(),
            CodecName(colour.Code()), quality);
    }
    // AddPicture has no argument for the quality, so it is lent through the general JPEG setting
    // for this one call. The old value is put back before the result is checked, so that a failed
    // picture does not leave it changed.
    const int saved_quality = sts_ImfJPGQuality;
    if (!indexed) sts_ImfJPGQuality = quality;
    // An indexed picture goes in with its colour and without a mask; any other is tied to the last
    // reference and has no colour.
    const RECERR added = AddPicture(picture_name, *layer.picture, placed, 2, indexed ? 0 : reference, colour, generator,
                                    &reference, indexed ? layer_colour : Karvo::kNoColour);
    sts_ImfJPGQuality = saved_quality;
    RETURN_IF_FAILED(added);
  }
  return REC_OK;
}

RECERR SaveMRCLayers2(const char* name, CPage* page, const RECT* area, IMF_FORMAT format,
                      const Karvo::CPDF_Rectangle& rect, Karvo::CPDFGen* generator) {
  // The module's entries are null until this has succeeded, and the calls below use them
  // unchecked.
  RETURN_IF_FAILED(PDFLibInit());
  if (!page || !generator) return SetError(PAGE_HANDLE_ERR);
  CImage* image = page->GetImage(II_CURRENT);
  if (!image) return SetError(IMG_NOIMAGE_ERR);
  const bool fast = sts_CompressionTradeoff == COMPRESSION_FAST;
  const MrcLevelTable& table = *GetMRCLevelTable(fast ? COMPRESSION_FAST : COMPRESSION_ADVANCED);
  PageCompressions chosen;
  RETURN_IF_FAILED(ChooseCompressions(format, generator->Properties(), fast, table, &chosen));
  Karvo::CImageCompression colour, bilevel;
  colour.SetCode(chosen.colour);
  bilevel.SetCode(chosen.bilevel);
  const Karvo::CProperties& properties = generator->Properties();
  // Tagged PDF expects page content to be either part of the structure tree or marked as an
  // artifact; the page's picture is marked as the latter.
  const bool artifact = properties.IsPdfALevelA() || properties.IsTagged();
  if (artifact) KarvoModule().AddArtifactMC(0, 0, generator);

  std::vector<PdfMrcLayer> layers;
  bool separated = false;
  // A one-bit image has nothing to separate and is written whole even in a layered format.
  if (chosen.mrc && image->GetBitsPerPixel() > 1) {
    const MrcLayerPort* port = InstalledMrcLayerPort();
    const SavedError saved;
    // A missing port, a failed separation and an empty list are not errors: each leads to the
    // whole image being written below.
    separated = port && port->SeparateLayers(*page, area, &layers) == REC_OK && !layers.empty();
    if (!separated) Trace(LogModule::kImageFile, "---IMF--- MRC layers not separated: the page is written whole");
  }
  RECERR result = REC_OK;
  if (separated) {
    result = WriteLayers(name, *page, layers, area, colour, bilevel, generator);
  } else {
    int reference = 0;
    // `rect` places the whole image; WriteLayers works out its own places from the layers instead.
    result = AddPicture(name, *image, rect, 2, 0, image->GetBitsPerPixel() == 1 ? bilevel : colour, generator,
                        &reference, Karvo::kNoColour);
  }
  if (artifact && result == REC_OK) KarvoModule().EndCurrentArtifactMC(0, generator);
  return result;
}

// Not owned: whoever installs the port keeps it alive for as long as it is installed. While it is
// null, every page is written whole.
const MrcLayerPort* mrc_layer_port = nullptr;

}  // namespace

void InstallMrcLayerPort(const MrcLayerPort* port) { mrc_layer_port = port; }
const MrcLayerPort* InstalledMrcLayerPort() { return mrc_layer_port; }

MrcLevelTable* GetMRCLevelTable(int trade_off) {
  // Any value other than COMPRESSION_FAST selects the advanced table. The pointer leads into the
  // shared array, so a change made through it holds for later pages too, not only for the current
  // one.
  return &level_tables[trade_off == COMPRESSION_FAST ? COMPRESSION_FAST : COMPRESSION_ADVANCED];
}

// Copies one row of `table` into the MRC settings. kMrcLevelAll overwrites everything,
// kMrcLevelFillUnset touches only subsample rates and qualities that are unset, and
// kMrcLevelDefaults keeps rates already set, overwrites the methods and takes qualities from the
// presets. A null table or a level outside the rows changes nothing and reports nothing.
void SetMRCLevelsSettings(int level, int mode, const MrcLevelTable* table) {
  if (!table || level < 0 || level >= kMrcLevels) return;
  sts_bMRCSetMRCLevelsSettingsCalled = true;
  // Read from the row of the level asked for, before level 0 is turned into row 3, and stored in
  // every mode. In the initial tables it is 22 at level 5 and 0 elsewhere.
  sts_nMRCVersion = (*table)[level][kMrcVersion];
  const int used = level == 0 ? kDefaultLevel : level;
  const auto& entry = (*table)[used];
  if (mode == kMrcLevelAll) {
    sts_bMRCEnableNewBGCreate = entry[kBackgroundMethod];
    sts_bMRCEnableNewFGCreate = entry[kForegroundMethod];
    sts_bMRCEnableNewSelectorCreate = entry[kSelectorMethod];
    sts_bMRCEnableMultiSelectorLayer = entry[kMultipleForegrounds];
    sts_nMRCEnableBgConsolidation = entry[kConsolidation];
    sts_bMRCEnableBgConsolidationGauss = entry[kSmoothing] != 0;
    sts_bMRCEnableUseBGDilatation = entry[kDilatation];
    sts_nMRCSubSampleBGLayer = entry[kBackgroundSubsample];
    sts_nMRCSubSampleFGLayer = entry[kForegroundSubsample];
    sts_nMRCSubSampleSelLayer = entry[kSelectorSubsample];
    sts_nMRCJPGQualityBG = entry[kBackgroundQuality];
    sts_nMRCJPGQualityFG = entry[kForegroundQuality];
    sts_nMRCJPGQualityIM = entry[kImagetteQuality];
  } else if (mode == kMrcLevelFillUnset) {
    FillUnsetSubsamples(entry);
    // Unset qualities come from row 3 whatever the level, unlike the rates. At advanced level 5 an
    // unset foreground rate becomes 4, from row 5, but an unset background quality becomes 55, not
    // 40.
    const auto& defaults = (*table)[kDefaultLevel];
    if (sts_nMRCJPGQualityBG == kUnsetQuality) sts_nMRCJPGQualityBG = defaults[kBackgroundQuality];
    if (sts_nMRCJPGQualityFG == kUnsetQuality) sts_nMRCJPGQualityFG = defaults[kForegroundQuality];
    if (sts_nMRCJPGQualityIM == kUnsetQuality) sts_nMRCJPGQualityIM = defaults[kImagetteQuality];
  } else if (mode == kMrcLevelDefaults) {
    FillUnsetSubsamples(entry);
    sts_bMRCEnableNewBGCreate = entry[kBackgroundMethod];
    sts_bMRCEnableNewFGCreate = entry[kForegroundMethod];
    sts_bMRCEnableNewSelectorCreate = entry[kSelectorMethod];
    sts_bMRCEnableMultiSelectorLayer = entry[kMultipleForegrounds];
    sts_nMRCEnableBgConsolidation = entry[kConsolidation];
    sts_bMRCEnableBgConsolidationGauss = entry[kSmoothing] != 0;
    sts_bMRCEnableUseBGDilatation = entry[kDilatation];
    // Only the levels that ChooseCompressions derives from a format have presets. Level 3 leaves
    // the imagette quality as it stands, level 1 the foreground quality as well, and levels 2 and
    // 4 change no quality.
    if (used == 5) {
      SetQuality(sts_nMRCJPGQualityBG, sts_ImfPDFMRCJPGQualityBGMax, entry[kBackgroundQuality]);
      SetQuality(sts_nMRCJPGQualityFG, sts_ImfPDFMRCJPGQualityFGMax, entry[kForegroundQuality]);
      SetQuality(sts_nMRCJPGQualityIM, sts_ImfPDFMRCJPGQualityIMMax, entry[kImagetteQuality]);
    } else if (used == 3) {
      SetQuality(sts_nMRCJPGQualityBG, sts_ImfPDFMRCJPGQualityBGGood, entry[kBackgroundQuality]);
      SetQuality(sts_nMRCJPGQualityFG, sts_ImfPDFMRCJPGQualityFGGood, entry[kForegroundQuality]);
    } else if (used == 1) {
      SetQuality(sts_nMRCJPGQualityBG, sts_ImfPDFMRCJPGQualityBGMin, entry[kBackgroundQuality]);
    }
  }
  LogLayerSettings();
}

// Applies a level and also sets the codecs that go with the trade-off: JPEG and G4 for fast, JPEG
// 2000 and JBIG2 otherwise. ChooseCompressions reads these two format settings only for FF_PDF at
// level 0.
RECERR SetMRCSettingsfromLevelInside(int level, COMPRESSION_TRADEOFF trade_off, int mode) {
  if (level < 0 || level > kHighestLevel) return API_PARAMETER_ERR;
  if (trade_off == COMPRESSION_FAST) {
    SetMRCLevelsSettings(level, mode, GetMRCLevelTable(COMPRESSION_FAST));
    sts_PDFColorFormat = kColourJpeg;
    sts_PDFBWFormat = kBilevelG4;
  } else {
    SetMRCLevelsSettings(level, mode, GetMRCLevelTable(COMPRESSION_ADVANCED));
    sts_PDFColorFormat = kColourJpeg2000;
    sts_PDFBWFormat = kBilevelJbig2;
  }
  return REC_OK;
}

RECERR SetMRCSettingsfromLevel(int level, COMPRESSION_TRADEOFF trade_off) {
  // Refused while a compression level is set, because writing an FF_PDF_MRC page would then
  // replace these values with that level's own.
  if (sts_nCompressionLevel != 0) return API_PARAMETER_ERR;
  return SetMRCSettingsfromLevelInside(level, trade_off, kMrcLevelAll);
}

// Returns the codec code for a level, or 0 for a level outside 0 to 5. Level 0 gives the Good
// code; levels 1 to 5 count up from the Level1 code, which needs five consecutive codes.
int SetJPGQuality(int level, bool jpeg2000) {
  if (level < 0 || level > kHighestLevel) return 0;
  // Drops any quality set earlier, so that it does not stand beside the level's code; level 0
  // keeps it.
  if (level >= kLowestLevel) sts_ImfJPGQuality = kUnsetQuality;
  if (jpeg2000) return level == 0 ? Karvo::kJpeg2000Good : Karvo::kJpeg2000Level1 + level - 1;
  return level == 0 ? Karvo::kJpegGood : Karvo::kJpegLevel1 + level - 1;
}

RECERR SaveMRCLayers(int sid, const char* name, CPage* page, const RECT* area, IMF_FORMAT format,
                     const Karvo::CPDF_Rectangle& rect, Karvo::CPDFGen* generator) {
  // What the page's writing changes in the settings lasts only for this page.
  const TemporaryCollection scratch(sid >= 0 ? sid : RmGetSID());
  // The name is also the stem of the layers' names: without one, the first layer's mask is
  // "image_sel0". `scratch` has to stay alive until this call returns.
  return SaveMRCLayers2(name ? name : "image", page, area, format, rect, generator);
}

}  // namespace velmora
