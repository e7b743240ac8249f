// The settings of image limits and preprocessing.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CIntSetting sts_ImgMaxPixX;                               // Kernel.Img.Max.Pix.X
extern CIntSetting sts_ImgMaxPixY;                               // Kernel.Img.Max.Pix.Y
extern CIntSetting sts_ImgMinPixX;                               // Kernel.Img.Min.Pix.X
extern CIntSetting sts_ImgMinPixY;                               // Kernel.Img.Min.Pix.Y
extern CEnumSetting sts_ImgSerializationCompression;             // Kernel.Img.Serialization.Compression
extern CBoolSetting sts_ImgSerializationOriginalLossless;        // Kernel.Img.Serialization.Original.Lossless
extern CIntSetting sts_ImgSerializationQuality;                  // Kernel.Img.Serialization.Quality
extern CEnumSetting sts_ImgBinarizationSecondaryMode;            // Kernel.Img.Binarization.SecondaryMode
extern CEnumSetting sts_ImgBinarizationSecondaryModeAutoMethod;  // Kernel.Img.Binarization.SecondaryMode.AutoMethod
extern CIntSetting sts_ImgBinarizationSecondaryModeWindowSize;   // Kernel.Img.Binarization.SecondaryMode.WindowSize
extern CIntSetting sts_ImgBinarizationSecondaryModeParameter;    // Kernel.Img.Binarization.SecondaryMode.Parameter
extern CEnumSetting sts_ImgBinarizationPrimaryModeAutoMethod;    // Kernel.Img.Binarization.PrimaryMode.AutoMethod
extern CIntSetting sts_ImgBinarizationUseGBRbin;                 // Kernel.Img.Binarization.UseGBRbin
extern CBoolSetting sts_asnUseGradBinMethod;                     // Kernel.Img.Binarization.UseGradMethodForAsn
extern CEnumSetting sts_ImgBinarizationPrimaryMode;              // Kernel.Img.Binarization.PrimaryMode
extern CIntSetting sts_ImgBinarizationBrightness;                // Kernel.Img.Binarization.Brightness
extern CIntSetting sts_ImgBinarizationThreshold;                 // Kernel.Img.Binarization.Threshold
extern CIntSetting sts_ImgDropoutColorRed;                       // Kernel.Img.DropoutColor.Red
extern CIntSetting sts_ImgDropoutColorGreen;                     // Kernel.Img.DropoutColor.Green
extern CIntSetting sts_ImgDropoutColorBlue;                      // Kernel.Img.DropoutColor.Blue
extern CEnumSetting sts_imgResolEnhancement;                     // Kernel.Img.ResolutionEnhancement
extern CBoolSetting sts_ImgResolutionEnhancementEnabledForBW;    // Kernel.Img.ResolutionEnhancement.EnabledForBW
extern CBoolSetting sts_ImgResolutionRestore;                    // Kernel.Img.Resolution.Restore
extern CEnumSetting sts_ImgInvert;                               // Kernel.Img.Invert
extern CEnumSetting sts_imgDeskew;                               // Kernel.Img.Deskew.Mode
extern CBoolSetting sts_ImgDeskewKeepPageSize;                   // Kernel.Img.Deskew.KeepPageSize
extern CBoolSetting sts_ImgDeskew3DEnablePerspectiveCorrection;  // Kernel.Img.Deskew.3D.EnablePerspectiveCorrection
extern CBoolSetting sts_ImgDeskew3DEnableTextLineStraightening;  // Kernel.Img.Deskew.3D.EnableTextLineStraightening
extern CIntSetting sts_ImgDeskewSlope;                           // Kernel.Img.Deskew.Slope
extern CEnumSetting sts_imgRotation;                             // Kernel.Img.Rotation
extern CEnumSetting sts_ImgScreenCapture;                        // Kernel.Img.ScreenCapture
extern CBoolSetting sts_ImgRotationFastAsian;                    // Kernel.Img.Rotation.FastAsian
extern CEnumSetting sts_ImgStretchMode;                          // Kernel.Img.StretchMode
extern CEnumSetting sts_ImgLineOrder;                            // Kernel.Img.LineOrder
extern CEnumSetting sts_ImgPadding;                              // Kernel.Img.Padding
extern CEnumSetting sts_ImgRGBOrder;                             // Kernel.Img.RGBOrder
extern CIntSetting sts_ImgBookSizeX;                             // Kernel.Img.BookSize.X
extern CIntSetting sts_ImgBookSizeY;                             // Kernel.Img.BookSize.Y
extern CBoolSetting sts_imgDespeckleMode;                        // Kernel.Img.DespeckleMode
extern CEnumSetting sts_ImgDespeckleFlags;                       // Kernel.Img.Despeckle.Flags
extern CBoolSetting sts_imgLineRemovalDetectOnly;                // Kernel.Img.LineRemoval.DetectOnly
extern CBoolSetting sts_imgViewDownsample;                       // Kernel.Img.ViewDownsample
extern CBoolSetting sts_ImgViewAntialiasing;                     // Kernel.Img.ViewAntialiasing
extern CBoolSetting sts_imgKeepOriginalImage;                    // Kernel.Img.KeepOriginalImage
extern CBoolSetting sts_ImgFaxCorrectionEnabled;                 // Kernel.Img.FaxCorrectionEnabled
extern CBoolSetting sts_imgDocClassConfidence;                   // Kernel.Img.DocClassConfidence
extern CIntSetting sts_ImgThumbnailSizeX;                        // Kernel.Img.Thumbnail.Size.X
extern CIntSetting sts_ImgThumbnailSizeY;                        // Kernel.Img.Thumbnail.Size.Y
extern CIntSetting sts_ImgThumbnailBitsPerPixel;                 // Kernel.Img.Thumbnail.BitsPerPixel
extern CIntSetting sts_ImgThumbnailColor;                        // Kernel.Img.Thumbnail.Color
extern CIntSetting sts_ImgReconstructAngle;                      // Kernel.Img.ReconstructAngle
extern CBoolSetting sts_ImgEnableInterpolation;                  // Kernel.Img.EnableInterpolation
extern CIntSetting sts_ImgDeskewPadding;                         // Kernel.Img.Deskew.Padding
extern CBoolSetting sts_ImgStraightenTextLines;                  // Kernel.Img.StraightenTextLines
extern CBoolSetting sts_imgAWBPostProcEnabled;                   // Kernel.Img.AWBPostProcEnabled
extern CIntSetting sts_ImgAWBMinWhiteY;                          // Kernel.Img.AWBMinWhiteY
extern CBoolSetting sts_ImgAWBAdjustWhiteOnly;                   // Kernel.Img.AWBAdjustWhiteOnly
extern CStringSetting sts_ImgCSSFilename;                        // Kernel.Img.CSSFilename
extern CIntSetting sts_imgWhiteboardStrength;                    // Kernel.Img.Whiteboard.Strength
extern CIntSetting sts_ImgEraseOuterObjectsChildlimit;           // Kernel.Img.EraseOuterObjects.Childlimit
extern CBoolSetting sts_ImgCameraEstimateResolution;             // Kernel.Img.Camera.EstimateResolution
extern CBoolSetting sts_ImgCreateDummy;                          // Kernel.Img.CreateDummy
extern CBoolSetting sts_ImgUseOpenCV;                            // Kernel.Img.UseOpenCV
extern CIntSetting sts_ImgOpenCVBackend;                         // Kernel.Img.OpenCVBackend
extern CIntSetting sts_ImgOpenCVTarget;                          // Kernel.Img.OpenCVTarget
extern CBoolSetting sts_ImgDeskewEnabledForHebrew;               // Kernel.Img.Deskew.EnabledForHebrew
extern CBoolSetting sts_ImgRotationEnabledForHebrew;             // Kernel.Img.Rotation.EnabledForHebrew
extern CBoolSetting sts_ImgDeskewEnabledForThai;                 // Kernel.Img.Deskew.EnabledForThai
extern CBoolSetting sts_ImgRotationEnabledForThai;               // Kernel.Img.Rotation.EnabledForThai
extern CStringSetting sts_imgErrorSubstitute;                    // Kernel.Img.Load.ErrorSubstitute

// Whether a picture of this many pixels across and down stays within the largest that the library takes in
// (Kernel.Img.Max.Pix.X and .Y, where 0 is no limit).
bool WithinLargestImage(int64_t width, int64_t height);

}  // namespace velmora
