// The settings of barcode reading.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

// Two branches of the tree meet in this list. Kernel.OcrMgr holds the settings up to
// sts_barEnablePDFMiniBms, and Kernel.Ocr.BAR the rest, so an operation on one subtree does not
// reach the other.
extern CBoolSetting sts_OcrMgrBarBinary;           // Kernel.OcrMgr.BarBinary
extern CBoolSetting sts_barReject;                 // Kernel.OcrMgr.BarReject
// Defined with STS_HIDDEN, unlike its neighbours under Kernel.OcrMgr.
extern CBoolSetting sts_barIsEmpty;                // Kernel.OcrMgr.BarIsEmpty
extern CBoolSetting sts_barFastMode;               // Kernel.OcrMgr.BarFastMode
// This switch and the three after it are on by default, so a caller who wants less must turn them
// off explicitly.
extern CBoolSetting sts_barEnable1D2D;             // Kernel.OcrMgr.BarEnable1D2D
extern CBoolSetting sts_barEnableFamily;           // Kernel.OcrMgr.BarEnableFamily
extern CBoolSetting sts_barEnableC39C39EXT;        // Kernel.OcrMgr.BarCheckBarTypes.Enable.C39_C39EXT
extern CBoolSetting sts_barEnableC39C32;           // Kernel.OcrMgr.BarCheckBarTypes.Enable.C39_C32
// An array of integers with names from et_BAR_TYPE, not a bit mask; address it by element.
extern CIntArraySetting sts_droxBarTypes;          // Kernel.OcrMgr.BarTypes
// The variable ends in Bms but the key in Bmps, so search for the key when tracing a settings
// file.
extern CBoolSetting sts_barEnablePDFMiniBms;       // Kernel.OcrMgr.PDF.BarMiniBmps
// The defaults of the four limits are 3, 25, 13 and 120, in the order declared.
extern CIntSetting sts_barMinLength;               // Kernel.Ocr.BAR.bar1D.MinLength
extern CIntSetting sts_barMaxBars;                 // Kernel.Ocr.BAR.bar1D.MaxBars
extern CIntSetting sts_barMinBarLines;             // Kernel.Ocr.BAR.bar1D.MinBarLines
extern CIntSetting sts_barMinHeight;               // Kernel.Ocr.BAR.bar1D.MinHeight
// The supplement switches are separate for EAN, UPCA and UPCE; turning one on leaves the other two
// as they were.
extern CBoolSetting sts_barEANSUPPL;               // Kernel.Ocr.BAR.bar1D.EAN.SUPPL
extern CBoolSetting sts_barUPCASUPPL;              // Kernel.Ocr.BAR.bar1D.UPCA.SUPPL
extern CBoolSetting sts_barUPCESUPPL;              // Kernel.Ocr.BAR.bar1D.UPCE.SUPPL
// Two independent switches, not one choice: both are off by default, and nothing in their
// definitions stops both from being on.
extern CBoolSetting sts_barUPCE6digits;            // Kernel.Ocr.BAR.bar1D.UPCE.6digits
extern CBoolSetting sts_barUPCE12digits;           // Kernel.Ocr.BAR.bar1D.UPCE.12digits
extern CBoolSetting sts_barITFCDX;                 // Kernel.Ocr.BAR.bar1D.ITF.CDX
extern CBoolSetting sts_bar2OF5CDX;                // Kernel.Ocr.BAR.bar1D.2OF5.CDX
extern CBoolSetting sts_barM2OF5CDX;               // Kernel.Ocr.BAR.bar1D.M2OF5.CDX
extern CBoolSetting sts_barC39CDX;                 // Kernel.Ocr.BAR.bar1D.C39.CDX
extern CBoolSetting sts_barC39SST;                 // Kernel.Ocr.BAR.bar1D.C39.SST
// The only hidden setting in the Kernel.Ocr.BAR branch.
extern CBoolSetting sts_barC39FA;                  // Kernel.Ocr.BAR.bar1D.C39.FA
extern CBoolSetting sts_barC128CDT;                // Kernel.Ocr.BAR.bar1D.C128.CDT
extern CBoolSetting sts_barPOSTNETCDT;             // Kernel.Ocr.BAR.bar1D.POSTNET.CDT
extern CBoolSetting sts_barCBSST;                  // Kernel.Ocr.BAR.bar1D.CB.SST
extern CBoolSetting sts_barMSICDX;                 // Kernel.Ocr.BAR.bar1D.MSI.CDX
extern CBoolSetting sts_barPatchAllSides;          // Kernel.Ocr.BAR.bar1D.PATCH.AllSides
extern CBoolSetting sts_barDetectPosition;         // Kernel.Ocr.BAR.bar1D.DetectPosition
// The 1D and 2D readers have a switch each, so using the original image for one does not affect
// the other.
extern CBoolSetting sts_bar1dUseOriginalImage;     // Kernel.Ocr.BAR.bar1D.UseOriginalImage
extern CBoolSetting sts_bar2dUseOriginalImage;     // Kernel.Ocr.BAR.bar2D.UseOriginalImage
// The two PreprocessBW settings share one list, so their values can be compared or copied between
// them. PreprocessGray has its own list, and its 0 and 1 mean something else.
extern CEnumSetting sts_bar1dPreprocessBW;         // Kernel.Ocr.BAR.bar1D.PreprocessBW
extern CEnumSetting sts_bar2dPreprocessBW;         // Kernel.Ocr.BAR.bar2D.PreprocessBW
extern CEnumSetting sts_bar2dPreprocessGray;       // Kernel.Ocr.BAR.bar2D.PreprocessGray
extern CEnumSetting sts_barAUSPOST_ENC;            // Kernel.Ocr.BAR.bar1D.4STATE.AUSPOST.CustomerEncoding
// The three recognition modes take values from the same list but do not share a default, so
// resetting them does not make them equal.
extern CEnumSetting sts_bar2d_PDF417_RecMode;      // Kernel.Ocr.BAR.bar2D.PDF417.RecognitionMode
extern CEnumSetting sts_bar2d_QR_RecMode;          // Kernel.Ocr.BAR.bar2D.QR.RecognitionMode
extern CEnumSetting sts_bar2d_DMATRIX_RecMode;     // Kernel.Ocr.BAR.bar2D.DMATRIX.RecognitionMode
extern CStringSetting sts_bar2d_PDF417_CodePage;   // Kernel.Ocr.BAR.bar2D.PDF417.CodePage
extern CStringSetting sts_bar2d_QR_CodePage;       // Kernel.Ocr.BAR.bar2D.QR.CodePage
extern CStringSetting sts_bar2d_DMATRIX_CodePage;  // Kernel.Ocr.BAR.bar2D.DMATRIX.CodePage
extern CBoolSetting sts_bar2dOneBarInZones;        // Kernel.Ocr.BAR.bar2D.OneBarInZones

}  // namespace velmora
