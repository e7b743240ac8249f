/*
 * Defines the image settings: size limits, binarization, deskew, rotation, memory layout,
 * thumbnails and clean-up. Most definitions only register a key, flags and a default, and enum
 * settings add a list of names whose numbers are not always consecutive or unique.
 * WithinLargestImage is the one function; it reads the two maximum settings at the time of the
 * call, so a changed limit counts from the next check on.
 */
#include "core/settings/keys/image.h"

#include "core/settings/enum_types.h"

namespace velmora {

// A maximum of 0 switches the limit off, as WithinLargestImage shows. The default 8400 equals 28
// inches at 300 dpi.
CIntSetting sts_ImgMaxPixX("Kernel.Img.Max.Pix.X", 0, 8400);
CIntSetting sts_ImgMaxPixY("Kernel.Img.Max.Pix.Y", 0, 8400);
// The minimums are not part of WithinLargestImage; a caller that needs them must compare
// separately.
CIntSetting sts_ImgMinPixX("Kernel.Img.Min.Pix.X", 0, 16);
CIntSetting sts_ImgMinPixY("Kernel.Img.Min.Pix.Y", 0, 16);
CEnumSetting sts_ImgSerializationCompression("Kernel.Img.Serialization.Compression", STS_HIDDEN, 43,
                                             {{"FF_JPG2K", 44}});
CBoolSetting sts_ImgSerializationOriginalLossless("Kernel.Img.Serialization.Original.Lossless", STS_HIDDEN, false);
CIntSetting sts_ImgSerializationQuality("Kernel.Img.Serialization.Quality", STS_HIDDEN, 100);
CEnumSetting sts_ImgBinarizationSecondaryMode("Kernel.Img.Binarization.SecondaryMode", 0, 0, et_IMG_CONVERSION);
// The numbers skip 6: BIN_GBR is 7 although it is the seventh entry, counted from one, after
// BIN_BRADLEYROTH at 5. Do not derive a value from its position in the list.
CEnumSetting sts_ImgBinarizationSecondaryModeAutoMethod("Kernel.Img.Binarization.SecondaryMode.AutoMethod", 0, 0,
                                                        {{"BIN_AUTO", 0},
                                                         {"BIN_HIST", 1},
                                                         {"BIN_GRAD", 2},
                                                         {"BIN_MIX", 3},
                                                         {"BIN_CAM", 4},
                                                         {"BIN_BRADLEYROTH", 5},
                                                         {"BIN_GBR", 7}});
// The default -1 cannot be a real window size, so code that reads it must deal with a negative
// value before using it as a length.
CIntSetting sts_ImgBinarizationSecondaryModeWindowSize("Kernel.Img.Binarization.SecondaryMode.WindowSize", STS_HIDDEN,
                                                       -1);
CIntSetting sts_ImgBinarizationSecondaryModeParameter("Kernel.Img.Binarization.SecondaryMode.Parameter", STS_HIDDEN,
                                                      -1);
// Only the first four methods have names here, and the default is BIN_HIST, not BIN_AUTO as in the
// secondary mode.
CEnumSetting sts_ImgBinarizationPrimaryModeAutoMethod(
    "Kernel.Img.Binarization.PrimaryMode.AutoMethod", 0, 1,
    {{"BIN_AUTO", 0}, {"BIN_HIST", 1}, {"BIN_GRAD", 2}, {"BIN_MIX", 3}});
// An integer, not a boolean. The default -1 would count as true in a plain condition, so compare
// it with explicit values.
CIntSetting sts_ImgBinarizationUseGBRbin("Kernel.Img.Binarization.UseGBRbin", 0, -1);
CBoolSetting sts_asnUseGradBinMethod("Kernel.Img.Binarization.UseGradMethodForAsn", 0, false);
// Shares et_IMG_CONVERSION with the secondary mode but starts at 2 where that one starts at 0.
CEnumSetting sts_ImgBinarizationPrimaryMode("Kernel.Img.Binarization.PrimaryMode", 0, 2, et_IMG_CONVERSION);
CIntSetting sts_ImgBinarizationBrightness("Kernel.Img.Binarization.Brightness", 0, 50);
CIntSetting sts_ImgBinarizationThreshold("Kernel.Img.Binarization.Threshold", 0, 128);
// The three defaults add up to 256: 77 + 150 + 29. Nothing here rescales them, so changing one
// alone changes the sum.
CIntSetting sts_ImgDropoutColorRed("Kernel.Img.DropoutColor.Red", 0, 77);
CIntSetting sts_ImgDropoutColorGreen("Kernel.Img.DropoutColor.Green", 0, 150);
CIntSetting sts_ImgDropoutColorBlue("Kernel.Img.DropoutColor.Blue", 0, 29);
// The default 4 is RE_AUTO; only 0, RE_NO, is false in a plain condition.
CEnumSetting sts_imgResolEnhancement(
    "Kernel.Img.ResolutionEnhancement", 0, 4,
    {{"RE_NO", 0}, {"RE_YES", 1}, {"RE_LEGACY", 2}, {"RE_STANDARD", 3}, {"RE_AUTO", 4}});
CBoolSetting sts_ImgResolutionEnhancementEnabledForBW("Kernel.Img.ResolutionEnhancement.EnabledForBW", 0, true);
CBoolSetting sts_ImgResolutionRestore("Kernel.Img.Resolution.Restore", 0, true);
CEnumSetting sts_ImgInvert("Kernel.Img.Invert", 0, 2, {{"INV_NO", 0}, {"INV_YES", 1}, {"INV_AUTO", 2}});
// DSK_2D and DSK_AUTO are two names for 0. Either can be given for the default mode, but the
// number alone cannot tell which was used.
CEnumSetting sts_imgDeskew(
    "Kernel.Img.Deskew.Mode", 0, 0,
    {{"DSK_2D", 0}, {"DSK_AUTO", 0}, {"DSK_NO", 1}, {"DSK_SET", 2}, {"DSK_3D", 3}, {"DSK_AUTO3D", 4}});
CBoolSetting sts_ImgDeskewKeepPageSize("Kernel.Img.Deskew.KeepPageSize", 0, true);
CBoolSetting sts_ImgDeskew3DEnablePerspectiveCorrection("Kernel.Img.Deskew.3D.EnablePerspectiveCorrection", 0, true);
CBoolSetting sts_ImgDeskew3DEnableTextLineStraightening("Kernel.Img.Deskew.3D.EnableTextLineStraightening", 0, true);
CIntSetting sts_ImgDeskewSlope("Kernel.Img.Deskew.Slope", 0, 0);
// A flipped value is its unflipped one plus 128: ROT_RIGHT is 2 and ROT_RIGHT_FLIPPED is 130. The
// low seven bits thus give the turn and bit 7 the flip. ROT_AUTO has no flipped form, as 128 is
// not in the list.
CEnumSetting sts_imgRotation("Kernel.Img.Rotation", 0, 0,
                             {{"ROT_AUTO", 0},
                              {"ROT_NO", 1},
                              {"ROT_RIGHT", 2},
                              {"ROT_DOWN", 3},
                              {"ROT_LEFT", 4},
                              {"ROT_FLIPPED", 129},
                              {"ROT_RIGHT_FLIPPED", 130},
                              {"ROT_DOWN_FLIPPED", 131},
                              {"ROT_LEFT_FLIPPED", 132}});
CEnumSetting sts_ImgScreenCapture("Kernel.Img.ScreenCapture", 0, 0, {{"SCR_NO", 0}, {"SCR_AUTO", 1}, {"SCR_YES", 2}});
CBoolSetting sts_ImgRotationFastAsian("Kernel.Img.Rotation.FastAsian", 0, true);
CEnumSetting sts_ImgStretchMode("Kernel.Img.StretchMode", 0, 0,
                                {{"STRETCH_DELETE", 0}, {"STRETCH_OR", 1}, {"STRETCH_AND", 2}, {"STRETCH_AVG", 3}});
CEnumSetting sts_ImgLineOrder("Kernel.Img.LineOrder", 0, 0, {{"TOP_DOWN", 0}, {"BOTTOM_UP", 1}});
// The values are the alignment of a row in bytes, so they can be used directly in arithmetic. A
// row of 17 bytes stays 17 with 1, becomes 18 with the default 2 and 20 with 4.
CEnumSetting sts_ImgPadding("Kernel.Img.Padding", 0, 2,
                            {{"PAD_BYTEBOUNDARY", 1}, {"PAD_WORDBOUNDARY", 2}, {"PAD_DWORDBOUNDARY", 4}});
CEnumSetting sts_ImgRGBOrder("Kernel.Img.RGBOrder", 0, 0, {{"COLOR_RGB", 0}, {"COLOR_BGR", 1}});
CIntSetting sts_ImgBookSizeX("Kernel.Img.BookSize.X", 0, 0);
CIntSetting sts_ImgBookSizeY("Kernel.Img.BookSize.Y", 0, 0);
CBoolSetting sts_imgDespeckleMode("Kernel.Img.DespeckleMode", 0, true);
// The key says flags, but the values are alternatives: 1 | 2 gives 3, which is
// DESPECKLE_FORCE_MEDIUM, not lightest and light together. The default 0 has no name and forces
// none of the three.
CEnumSetting sts_ImgDespeckleFlags("Kernel.Img.Despeckle.Flags", STS_HIDDEN, 0,
                                   {{"DESPECKLE_FORCE_LIGHTEST", 1},
                                    {"DESPECKLE_FORCE_LIGHT", 2},
                                    {"DESPECKLE_FORCE_MEDIUM", 3}});
CBoolSetting sts_imgLineRemovalDetectOnly("Kernel.Img.LineRemoval.DetectOnly", STS_HIDDEN, false);
CBoolSetting sts_imgViewDownsample("Kernel.Img.ViewDownsample", 0, false);
CBoolSetting sts_ImgViewAntialiasing("Kernel.Img.ViewAntialiasing", STS_HIDDEN, false);
CBoolSetting sts_imgKeepOriginalImage("Kernel.Img.KeepOriginalImage", 0, false);
CBoolSetting sts_ImgFaxCorrectionEnabled("Kernel.Img.FaxCorrectionEnabled", 0, true);
CBoolSetting sts_imgDocClassConfidence("Kernel.Img.DocClassConfidence", 0, true);
// With the three defaults, a full thumbnail of 100 by 100 pixels at 24 bits takes 300 bytes a row
// before padding, or 30000 bytes.
CIntSetting sts_ImgThumbnailSizeX("Kernel.Img.Thumbnail.Size.X", 0, 100);
CIntSetting sts_ImgThumbnailSizeY("Kernel.Img.Thumbnail.Size.Y", 0, 100);
CIntSetting sts_ImgThumbnailBitsPerPixel("Kernel.Img.Thumbnail.BitsPerPixel", 0, 24);
CIntSetting sts_ImgThumbnailColor("Kernel.Img.Thumbnail.Color", 0, 0);
CIntSetting sts_ImgReconstructAngle("Kernel.Img.ReconstructAngle", 0, 35);
CBoolSetting sts_ImgEnableInterpolation("Kernel.Img.EnableInterpolation", 0, true);
// As with the window size, -1 is no usable amount of padding and needs its own case in the code
// that reads it.
CIntSetting sts_ImgDeskewPadding("Kernel.Img.Deskew.Padding", 0, -1);
CBoolSetting sts_ImgStraightenTextLines("Kernel.Img.StraightenTextLines", 0, true);
// The three AWB settings are hidden. The post-processing switch is off, yet the other two keep
// their own defaults of 100 and true.
CBoolSetting sts_imgAWBPostProcEnabled("Kernel.Img.AWBPostProcEnabled", STS_HIDDEN, false);
CIntSetting sts_ImgAWBMinWhiteY("Kernel.Img.AWBMinWhiteY", STS_HIDDEN, 100);
CBoolSetting sts_ImgAWBAdjustWhiteOnly("Kernel.Img.AWBAdjustWhiteOnly", STS_HIDDEN, true);
CStringSetting sts_ImgCSSFilename("Kernel.Img.CSSFilename", 0);
CIntSetting sts_imgWhiteboardStrength("Kernel.Img.Whiteboard.Strength", 0, 50);
CIntSetting sts_ImgEraseOuterObjectsChildlimit("Kernel.Img.EraseOuterObjects.Childlimit", STS_HIDDEN, -1);
CBoolSetting sts_ImgCameraEstimateResolution("Kernel.Img.Camera.EstimateResolution", 0, true);
// The only setting in this file that carries STS_TRANSIENT, in addition to being hidden.
CBoolSetting sts_ImgCreateDummy("Kernel.Img.CreateDummy", STS_HIDDEN | STS_TRANSIENT, false);
// Off by default; backend and target are plain integers without a name list, so an unsuitable
// number is not caught here.
CBoolSetting sts_ImgUseOpenCV("Kernel.Img.UseOpenCV", 0, false);
CIntSetting sts_ImgOpenCVBackend("Kernel.Img.OpenCVBackend", 0, 0);
CIntSetting sts_ImgOpenCVTarget("Kernel.Img.OpenCVTarget", 0, 0);
// Deskew and rotation have separate switches for Hebrew and for Thai, so one step can be turned
// off for one language without touching the rest.
CBoolSetting sts_ImgDeskewEnabledForHebrew("Kernel.Img.Deskew.EnabledForHebrew", 0, true);
CBoolSetting sts_ImgRotationEnabledForHebrew("Kernel.Img.Rotation.EnabledForHebrew", 0, true);
CBoolSetting sts_ImgDeskewEnabledForThai("Kernel.Img.Deskew.EnabledForThai", 0, true);
CBoolSetting sts_ImgRotationEnabledForThai("Kernel.Img.Rotation.EnabledForThai", 0, true);
CStringSetting sts_imgErrorSubstitute("Kernel.Img.Load.ErrorSubstitute", 0, ":");

// Width is held against the X limit and height against the Y limit, without regard to rotation, so
// with unequal limits a page may pass upright and fail on its side. By default 8400 by 8400 passes
// and 8401 by 100 fails. Only the upper bound is tested: zero and negative lengths pass under the
// default limits.
bool WithinLargestImage(int64_t width, int64_t height) {
  // The length stays 64 bits wide and the limit is widened for the comparison, so a size beyond
  // the range of int is rejected rather than wrapped into a small number. With a limit of 0 the
  // comparison is skipped.
  const auto within = [](int64_t length, int most) { return most == 0 || length <= most; };
  return within(width, sts_ImgMaxPixX) && within(height, sts_ImgMaxPixY);
}

}  // namespace velmora
