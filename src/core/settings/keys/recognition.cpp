#include "core/settings/keys/recognition.h"

#include "core/settings/enum_types.h"
#include "support/settings/record.h"

namespace velmora {

CBoolSetting sts_OcrMgrDetectSingleLanguage("Kernel.OcrMgr.DetectSingleLanguage", 0, false);
CEnumSetting sts_RetainColor("Kernel.OcrMgr.RetainColor", 0, 1,
                             {{"RETAINCOLOR_NO", 0}, {"RETAINCOLOR_YES", 1}, {"RETAINCOLOR_INVERTED", 2}});
CBoolSetting sts_RetainColor_UseLocalBGColor("Kernel.OcrMgr.RetainColor.UseLocalBGColor", STS_HIDDEN, false);
CBoolSetting sts_OcrMgrImagesKeepOcrImage("Kernel.OcrMgr.Images.KeepOcrImage", 0, false);
CEnumSetting sts_OcrMgrDefaultFillingMethod("Kernel.OcrMgr.DefaultFillingMethod", 0, 1,
                                            {{"FM_DEFAULT", 0},
                                             {"FM_PLIXFONT", 1},
                                             {"FM_DRAFTDOT9", 2},
                                             {"FM_BARCODE", 3},
                                             {"FM_OMR", 4},
                                             {"FM_HANDPRINT", 5},
                                             {"FM_BRAILLE", 6},
                                             {"FM_DRAFDOT24", 7},
                                             {"FM_OCRA", 8},
                                             {"FM_OCRB", 9},
                                             {"FM_MICR", 10},
                                             {"FM_BARCODE2D", 11},
                                             {"FM_DOTDIGIT", 12},
                                             {"FM_DASHDIGIT", 13},
                                             {"FM_ASIAN", 14},
                                             {"FM_CMC7", 15},
                                             {"FM_NO_OCR", 16},
                                             {"FM_AUTO_HAND", 17},
                                             {"FM_AUTO_BAR", 18}});
CEnumSetting sts_OcrMgrDefaultRecognitionModule("Kernel.OcrMgr.DefaultRecognitionModule", 0, 0, et_RM);
CBoolSetting sts_PreferAccurateEngine("Kernel.OcrMgr.PreferAccurateEngine", 0, true);
CBoolSetting sts_PreferFastEngine("Kernel.OcrMgr.PreferFastEngine", 0, false);
CBoolSetting sts_EmbeddedEngine("Kernel.OcrMgr.EmbeddedEngine", 0, false);
CEnumSetting sts_ocrTradeoff("Kernel.OcrMgr.TradeOff", 0, 0, et_Tradeoff);
CEnumSetting sts_OcrMgrTradeOffPreProc("Kernel.OcrMgr.TradeOff.PreProc", 0, -1,
                                       {{"TO_DEFAULT", -1}, {"TO_ACCURATE", 0}, {"TO_BALANCED", 1}, {"TO_FAST", 2}});
CBoolSetting sts_OcrMgrDetectFillingMethod("Kernel.OcrMgr.DetectFillingMethod", 0, false);

namespace {

RMTRADEOFF NamedOrDefault(const CEnumSetting& setting, RMTRADEOFF lowest) {
  const int value = setting.Get();
  if (value >= lowest && value <= TO_FAST) return static_cast<RMTRADEOFF>(value);
  return static_cast<RMTRADEOFF>(static_cast<const CIntSettingData*>(setting.operator->())->GetDefault());
}

}  // namespace

RMTRADEOFF RecognitionTradeOff() { return NamedOrDefault(sts_ocrTradeoff, TO_ACCURATE); }
RMTRADEOFF PdfTradeOff() { return NamedOrDefault(sts_PdfTradeoff, TO_ACCURATE); }
RMTRADEOFF PreprocessingTradeOff() { return NamedOrDefault(sts_OcrMgrTradeOffPreProc, TO_DEFAULT); }
CBoolSetting sts_bSureText("Kernel.OcrMgr.SureText", 0, false);
CIntSetting sts_OcrMgrDisableFullPostProc("Kernel.OcrMgr.DisableFullPostProc", 0, -1);
CBoolSetting sts_OcrMgrDisableZltPostProc("Kernel.OcrMgr.DisableZltPostProc", 0, false);
CBoolSetting sts_OcrMgrPostProcFL1("Kernel.OcrMgr.PostProc.FL1", 0, true);
CBoolSetting sts_OcrMgrPostProcLexorin("Kernel.OcrMgr.PostProc.Lexorin", 0, true);
CBoolSetting sts_OcrMgrPostProcLexorinO0("Kernel.OcrMgr.PostProc.Lexorin.O0", 0, true);
CIntSetting sts_OcrMgrPostProcLexorinLCo0("Kernel.OcrMgr.PostProc.Lexorin.LCo0", 0, 1);
CBoolSetting sts_OcrMgrPostProcLexorinEmailCheck("Kernel.OcrMgr.PostProc.Lexorin.EmailCheck", 0, true);
CIntSetting sts_OcrMgrPostProcLexorinTriGram("Kernel.OcrMgr.PostProc.Lexorin.TriGram", 0, 1);
CBoolSetting sts_OcrMgrFontSizeCon("Kernel.OcrMgr.FontSizeCon", 0, true);
CIntSetting sts_OcrMgrPages("Kernel.OcrMgr.Pages", STS_READONLY | STS_TRANSIENT, 0);
CEnumSetting sts_ImproveLatin("Kernel.OcrMgr.Asian.ImproveLatin", 0, 0, et_ImproveLatin);
CIntSetting sts_EngChRatio("Kernel.OcrMgr.Asian.ImproveLatin.EngChRatio", 0, 75);
CIntSetting sts_EngWordNum("Kernel.OcrMgr.Asian.ImproveLatin.EngWordNum", 0, 160);
CEnumSetting sts_ImproveLatinforArabic("Kernel.OcrMgr.Arabic.ImproveLatin", 0, 0, et_ImproveLatin);
CBoolSetting sts_ImproveArabic("Kernel.OcrMgr.Arabic.ImproveArabic", 0, true);
CBoolSetting sts_ArabicFindDoubleDot("Kernel.OcrMgr.Arabic.FindDoubleDot", 0, true);
CBoolSetting sts_UseDisplayOrder("Kernel.OcrMgr.UseDisplayOrder", STS_HIDDEN | STS_TRANSIENT, true);
CBoolSetting sts_bEnableFormZonesWithNonLatinLang("Kernel.OcrMgr.EnableFormZonesWithNonLatinLang", 0, false);
CBoolSetting sts_OcrMgrDisableStrict("Kernel.OcrMgr.DisableStrict", 0, false);
CDoubleSetting sts_OcrMgrStrictPrecision("Kernel.OcrMgr.StrictPrecision", 0, 0.6);
CBoolSetting sts_trainingInEditor("Kernel.OcrMgr.Training.InEditor", STS_HIDDEN | STS_TRANSIENT, false);
CStringSetting sts_OcrMgrTrainingFileName("Kernel.OcrMgr.Training.FileName", 0);
CIntSetting sts_RecChars("Kernel.OcrMgr.RecChars", STS_TRANSIENT | STS_RESOURCE, 0);
CIntSetting sts_OcrMgrCodesCtrlOffset("Kernel.OcrMgr.Codes.CtrlOffset", 0, 10240);
CIntSetting sts_OcrMgrCodesXmlCtrlOffset("Kernel.OcrMgr.Codes.XmlCtrlOffset", 0, 10240);
CIntSetting sts_OcrMgrCodesEscapeBarBinary("Kernel.OcrMgr.Codes.EscapeBarBinary", 0, 256);
CEnumSetting sts_PdfRecMode("Kernel.OcrMgr.PDF.RecognitionMode", 0, 0,
                            {{"PDF_RM_ALWAYSRECOGNIZE", 0}, {"PDF_RM_MOSTLYGETTEXT", 1}, {"PDF_RM_ALWAYSGETTEXT", 2}});
CEnumSetting sts_PdfTradeoff("Kernel.OcrMgr.PDF.TradeOff", 0, 1, et_Tradeoff);

namespace {

// A number that names no trade-off is refused where a caller sets it, not read as the default later.
[[maybe_unused]] const bool trade_offs_hold_named_values_only = [] {
  for (const CEnumSetting* setting : {&sts_ocrTradeoff, &sts_OcrMgrTradeOffPreProc, &sts_PdfTradeoff}) {
    static_cast<CIntSettingData*>(setting->operator->())->HoldNamedValuesOnly();
  }
  return true;
}();

}  // namespace
CBoolSetting sts_OcrMgrPDFGetHiddenText("Kernel.OcrMgr.PDF.GetHiddenText", STS_HIDDEN, false);
CEnumSetting sts_PdfProcMode("Kernel.OcrMgr.PDF.ProcessingMode", 0, 0,
                             {{"PDF_PM_AUTO", 0},
                              {"PDF_PM_NORMAL", 1},
                              {"PDF_PM_GRAPHICS_ONLY", 2},
                              {"PDF_PM_TEXT_ONLY", 3},
                              {"PDF_PM_TEXT_ONLY_EXT", 4},
                              {"PDF_PM_AS_IMAGE", 5}});

}  // namespace velmora
