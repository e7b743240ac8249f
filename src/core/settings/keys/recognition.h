// The settings of the recognition manager.
#pragma once

#include <velmora/engines.h>

#include "support/settings/setting.h"

namespace velmora {

extern CBoolSetting sts_OcrMgrDetectSingleLanguage;      // Kernel.OcrMgr.DetectSingleLanguage
extern CEnumSetting sts_RetainColor;                     // Kernel.OcrMgr.RetainColor
extern CBoolSetting sts_RetainColor_UseLocalBGColor;     // Kernel.OcrMgr.RetainColor.UseLocalBGColor
extern CBoolSetting sts_OcrMgrImagesKeepOcrImage;        // Kernel.OcrMgr.Images.KeepOcrImage
extern CEnumSetting sts_OcrMgrDefaultFillingMethod;      // Kernel.OcrMgr.DefaultFillingMethod
extern CEnumSetting sts_OcrMgrDefaultRecognitionModule;  // Kernel.OcrMgr.DefaultRecognitionModule
extern CBoolSetting sts_PreferAccurateEngine;            // Kernel.OcrMgr.PreferAccurateEngine
extern CBoolSetting sts_PreferFastEngine;                // Kernel.OcrMgr.PreferFastEngine
extern CBoolSetting sts_EmbeddedEngine;                  // Kernel.OcrMgr.EmbeddedEngine
extern CEnumSetting sts_ocrTradeoff;                     // Kernel.OcrMgr.TradeOff
extern CEnumSetting sts_OcrMgrTradeOffPreProc;           // Kernel.OcrMgr.TradeOff.PreProc
// The trade-offs of the current collection as the library takes them. The settings tree and settings files can store
// any number in these settings; one that names no trade-off counts as the setting's default, so that every step of
// the reading takes it for the same road. The preprocessing's own trade-off gives TO_DEFAULT when it follows the
// recognition's.
RMTRADEOFF RecognitionTradeOff();
RMTRADEOFF PdfTradeOff();
RMTRADEOFF PreprocessingTradeOff();
extern CBoolSetting sts_OcrMgrDetectFillingMethod;         // Kernel.OcrMgr.DetectFillingMethod
extern CBoolSetting sts_bSureText;                         // Kernel.OcrMgr.SureText
extern CIntSetting sts_OcrMgrDisableFullPostProc;          // Kernel.OcrMgr.DisableFullPostProc
extern CBoolSetting sts_OcrMgrDisableZltPostProc;          // Kernel.OcrMgr.DisableZltPostProc
extern CBoolSetting sts_OcrMgrPostProcFL1;                 // Kernel.OcrMgr.PostProc.FL1
extern CBoolSetting sts_OcrMgrPostProcLexorin;             // Kernel.OcrMgr.PostProc.Lexorin
extern CBoolSetting sts_OcrMgrPostProcLexorinO0;           // Kernel.OcrMgr.PostProc.Lexorin.O0
extern CIntSetting sts_OcrMgrPostProcLexorinLCo0;          // Kernel.OcrMgr.PostProc.Lexorin.LCo0
extern CBoolSetting sts_OcrMgrPostProcLexorinEmailCheck;   // Kernel.OcrMgr.PostProc.Lexorin.EmailCheck
extern CIntSetting sts_OcrMgrPostProcLexorinTriGram;       // Kernel.OcrMgr.PostProc.Lexorin.TriGram
extern CBoolSetting sts_OcrMgrFontSizeCon;                 // Kernel.OcrMgr.FontSizeCon
extern CIntSetting sts_OcrMgrPages;                        // Kernel.OcrMgr.Pages
extern CEnumSetting sts_ImproveLatin;                      // Kernel.OcrMgr.Asian.ImproveLatin
extern CIntSetting sts_EngChRatio;                         // Kernel.OcrMgr.Asian.ImproveLatin.EngChRatio
extern CIntSetting sts_EngWordNum;                         // Kernel.OcrMgr.Asian.ImproveLatin.EngWordNum
extern CEnumSetting sts_ImproveLatinforArabic;             // Kernel.OcrMgr.Arabic.ImproveLatin
extern CBoolSetting sts_ImproveArabic;                     // Kernel.OcrMgr.Arabic.ImproveArabic
extern CBoolSetting sts_ArabicFindDoubleDot;               // Kernel.OcrMgr.Arabic.FindDoubleDot
extern CBoolSetting sts_UseDisplayOrder;                   // Kernel.OcrMgr.UseDisplayOrder
extern CBoolSetting sts_bEnableFormZonesWithNonLatinLang;  // Kernel.OcrMgr.EnableFormZonesWithNonLatinLang
extern CBoolSetting sts_OcrMgrDisableStrict;               // Kernel.OcrMgr.DisableStrict
extern CDoubleSetting sts_OcrMgrStrictPrecision;           // Kernel.OcrMgr.StrictPrecision
extern CBoolSetting sts_trainingInEditor;                  // Kernel.OcrMgr.Training.InEditor
extern CStringSetting sts_OcrMgrTrainingFileName;          // Kernel.OcrMgr.Training.FileName
extern CIntSetting sts_RecChars;                           // Kernel.OcrMgr.RecChars
extern CIntSetting sts_OcrMgrCodesCtrlOffset;              // Kernel.OcrMgr.Codes.CtrlOffset
extern CIntSetting sts_OcrMgrCodesXmlCtrlOffset;           // Kernel.OcrMgr.Codes.XmlCtrlOffset
extern CIntSetting sts_OcrMgrCodesEscapeBarBinary;         // Kernel.OcrMgr.Codes.EscapeBarBinary
extern CEnumSetting sts_PdfRecMode;                        // Kernel.OcrMgr.PDF.RecognitionMode
extern CEnumSetting sts_PdfTradeoff;                       // Kernel.OcrMgr.PDF.TradeOff
extern CBoolSetting sts_OcrMgrPDFGetHiddenText;            // Kernel.OcrMgr.PDF.GetHiddenText
extern CEnumSetting sts_PdfProcMode;                       // Kernel.OcrMgr.PDF.ProcessingMode

}  // namespace velmora
