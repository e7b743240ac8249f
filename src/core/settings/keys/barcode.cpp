/*
 * Defines the barcode settings as global objects, constructed during static initialization. A
 * definition ties a dotted key to its flags and, for most types, a default; enum settings also
 * take the list that pairs names with numbers. Code elsewhere uses the objects through the extern
 * declarations, while settings files go by the key, so renaming a variable is a source change but
 * renaming a key breaks existing files.
 */
#include "core/settings/keys/barcode.h"

#include "core/settings/enum_types.h"

namespace velmora {

CBoolSetting sts_OcrMgrBarBinary("Kernel.OcrMgr.BarBinary", 0, false);
CBoolSetting sts_barReject("Kernel.OcrMgr.BarReject", 0, false);
CBoolSetting sts_barIsEmpty("Kernel.OcrMgr.BarIsEmpty", STS_HIDDEN, false);
CBoolSetting sts_barFastMode("Kernel.OcrMgr.BarFastMode", 0, false);
CBoolSetting sts_barEnable1D2D("Kernel.OcrMgr.BarEnable1D2D", 0, true);
CBoolSetting sts_barEnableFamily("Kernel.OcrMgr.BarEnableFamily", 0, true);
// The two pair switches sit one level deeper, under BarCheckBarTypes.Enable, and can be turned off
// independently.
CBoolSetting sts_barEnableC39C39EXT("Kernel.OcrMgr.BarCheckBarTypes.Enable.C39_C39EXT", 0, true);
CBoolSetting sts_barEnableC39C32("Kernel.OcrMgr.BarCheckBarTypes.Enable.C39_C32", 0, true);
// The default lists 13 values, with ones at positions 0, 4, 6, 10 and 12 counted from zero.
// Meaning goes by position, so inserting a value in the middle shifts the later ones to other
// places.
CIntArraySetting sts_droxBarTypes("Kernel.OcrMgr.BarTypes", 0, 41, {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1},
                                  et_BAR_TYPE);
CBoolSetting sts_barEnablePDFMiniBms("Kernel.OcrMgr.PDF.BarMiniBmps", 0, true);
// The definitions of these four limits give a default but no range, so code that reads them cannot
// count on a positive number.
CIntSetting sts_barMinLength("Kernel.Ocr.BAR.bar1D.MinLength", 0, 3);
CIntSetting sts_barMaxBars("Kernel.Ocr.BAR.bar1D.MaxBars", 0, 25);
CIntSetting sts_barMinBarLines("Kernel.Ocr.BAR.bar1D.MinBarLines", 0, 13);
CIntSetting sts_barMinHeight("Kernel.Ocr.BAR.bar1D.MinHeight", 0, 120);
CBoolSetting sts_barEANSUPPL("Kernel.Ocr.BAR.bar1D.EAN.SUPPL", 0, false);
CBoolSetting sts_barUPCASUPPL("Kernel.Ocr.BAR.bar1D.UPCA.SUPPL", 0, false);
CBoolSetting sts_barUPCESUPPL("Kernel.Ocr.BAR.bar1D.UPCE.SUPPL", 0, false);
CBoolSetting sts_barUPCE6digits("Kernel.Ocr.BAR.bar1D.UPCE.6digits", 0, false);
CBoolSetting sts_barUPCE12digits("Kernel.Ocr.BAR.bar1D.UPCE.12digits", 0, false);
CBoolSetting sts_barITFCDX("Kernel.Ocr.BAR.bar1D.ITF.CDX", 0, false);
CBoolSetting sts_bar2OF5CDX("Kernel.Ocr.BAR.bar1D.2OF5.CDX", 0, false);
CBoolSetting sts_barM2OF5CDX("Kernel.Ocr.BAR.bar1D.M2OF5.CDX", 0, false);
CBoolSetting sts_barC39CDX("Kernel.Ocr.BAR.bar1D.C39.CDX", 0, false);
CBoolSetting sts_barC39SST("Kernel.Ocr.BAR.bar1D.C39.SST", 0, false);
CBoolSetting sts_barC39FA("Kernel.Ocr.BAR.bar1D.C39.FA", STS_HIDDEN, false);
CBoolSetting sts_barC128CDT("Kernel.Ocr.BAR.bar1D.C128.CDT", 0, false);
CBoolSetting sts_barPOSTNETCDT("Kernel.Ocr.BAR.bar1D.POSTNET.CDT", 0, false);
// This one and MSI.CDX default to true, while the switches for the other symbologies above, from
// EAN.SUPPL on, default to false.
CBoolSetting sts_barCBSST("Kernel.Ocr.BAR.bar1D.CB.SST", 0, true);
CBoolSetting sts_barMSICDX("Kernel.Ocr.BAR.bar1D.MSI.CDX", 0, true);
CBoolSetting sts_barPatchAllSides("Kernel.Ocr.BAR.bar1D.PATCH.AllSides", 0, false);
CBoolSetting sts_barDetectPosition("Kernel.Ocr.BAR.bar1D.DetectPosition", 0, false);
CBoolSetting sts_bar1dUseOriginalImage("Kernel.Ocr.BAR.bar1D.UseOriginalImage", 0, false);
CBoolSetting sts_bar2dUseOriginalImage("Kernel.Ocr.BAR.bar2D.UseOriginalImage", 0, false);
CEnumSetting sts_bar1dPreprocessBW("Kernel.Ocr.BAR.bar1D.PreprocessBW", 0, 0, et_BarPreprocessBW);
CEnumSetting sts_bar2dPreprocessBW("Kernel.Ocr.BAR.bar2D.PreprocessBW", 0, 0, et_BarPreprocessBW);
// The list is written inline because its names differ from those of et_BarPreprocessBW; the
// default 0 is BPP_GRAY_BINARIZATION_LOCALE.
CEnumSetting sts_bar2dPreprocessGray("Kernel.Ocr.BAR.bar2D.PreprocessGray", 0, 0,
                                     {{"BPP_GRAY_BINARIZATION_LOCALE", 0}, {"BPP_GRAY_BINARIZATION_NORMAL", 1}});
// Numbering starts at 1, so the default is AUSPOST_ENC_CHARACTER and 0 has no name in the list.
CEnumSetting sts_barAUSPOST_ENC("Kernel.Ocr.BAR.bar1D.4STATE.AUSPOST.CustomerEncoding", 0, 1,
                                {{"AUSPOST_ENC_CHARACTER", 1}, {"AUSPOST_ENC_NUMERIC", 2}, {"AUSPOST_ENC_RAW", 3}});
// The defaults here are bare numbers into et_BAR2D: 5 for PDF417, 6 for QR and DMATRIX.
// Renumbering that shared list would change these three defaults without an error.
CEnumSetting sts_bar2d_PDF417_RecMode("Kernel.Ocr.BAR.bar2D.PDF417.RecognitionMode", 0, 5, et_BAR2D);
CEnumSetting sts_bar2d_QR_RecMode("Kernel.Ocr.BAR.bar2D.QR.RecognitionMode", 0, 6, et_BAR2D);
CEnumSetting sts_bar2d_DMATRIX_RecMode("Kernel.Ocr.BAR.bar2D.DMATRIX.RecognitionMode", 0, 6, et_BAR2D);
// The code page settings pass no default, only key and flags.
CStringSetting sts_bar2d_PDF417_CodePage("Kernel.Ocr.BAR.bar2D.PDF417.CodePage", 0);
CStringSetting sts_bar2d_QR_CodePage("Kernel.Ocr.BAR.bar2D.QR.CodePage", 0);
CStringSetting sts_bar2d_DMATRIX_CodePage("Kernel.Ocr.BAR.bar2D.DMATRIX.CodePage", 0);
CBoolSetting sts_bar2dOneBarInZones("Kernel.Ocr.BAR.bar2D.OneBarInZones", 0, false);

}  // namespace velmora
