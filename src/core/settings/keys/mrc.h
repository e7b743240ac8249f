// The settings of the layers of MRC-compressed PDF pages.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CEnumSetting sts_MRCColorFormat;                  // Kernel.IMF.PDF.MRC.ColorFormat
extern CEnumSetting sts_MRCBWFormat;                     // Kernel.IMF.PDF.MRC.BWFormat
extern CIntSetting sts_ImfPDFMRCJPGQualityBGMin;         // Kernel.IMF.PDF.MRC.JPGQualityBGMin
extern CIntSetting sts_ImfPDFMRCJPGQualityFGMin;         // Kernel.IMF.PDF.MRC.JPGQualityFGMin
extern CIntSetting sts_ImfPDFMRCJPGQualityBGGood;        // Kernel.IMF.PDF.MRC.JPGQualityBGGood
extern CIntSetting sts_ImfPDFMRCJPGQualityFGGood;        // Kernel.IMF.PDF.MRC.JPGQualityFGGood
extern CIntSetting sts_ImfPDFMRCJPGQualityBGMax;         // Kernel.IMF.PDF.MRC.JPGQualityBGMax
extern CIntSetting sts_ImfPDFMRCJPGQualityFGMax;         // Kernel.IMF.PDF.MRC.JPGQualityFGMax
extern CIntSetting sts_ImfPDFMRCJPGQualityIMMax;         // Kernel.IMF.PDF.MRC.JPGQualityIMMax
extern CBoolSetting sts_ImfPDFMRCMaxEnableRR;            // Kernel.IMF.PDF.MRC.MaxEnableRR
extern CIntSetting sts_nMRCSubSampleBGLayer;             // Kernel.IMF.PDF.MRC.BGLayer.SubSampleRate
extern CIntSetting sts_nMRCMinDPIBGLayer;                // Kernel.IMF.PDF.MRC.BGLayer.Resolution.Min
extern CIntSetting sts_nMRCMaxDPIBGLayer;                // Kernel.IMF.PDF.MRC.BGLayer.Resolution.Max
extern CIntSetting sts_nMRClimitResForBG;                // Kernel.IMF.PDF.MRC.BGLayer.Resolution.SrcMax
extern CIntSetting sts_nMRCSubSampleSelLayer;            // Kernel.IMF.PDF.MRC.SelLayer.SubSampleRate
extern CIntSetting sts_nMRCMinDPISelLayer;               // Kernel.IMF.PDF.MRC.SelLayer.Resolution.Min
extern CIntSetting sts_nMRCMaxDPISelLayer;               // Kernel.IMF.PDF.MRC.SelLayer.Resolution.Max
extern CIntSetting sts_nMRClimitResForSel;               // Kernel.IMF.PDF.MRC.SelLayer.Resolution.SrcMax
extern CIntSetting sts_nMRCSubSampleFGLayer;             // Kernel.IMF.PDF.MRC.FGLayer.SubSampleRate
extern CIntSetting sts_nMRCMinDPIFGLayer;                // Kernel.IMF.PDF.MRC.FGLayer.Resolution.Min
extern CIntSetting sts_nMRCMaxDPIFGLayer;                // Kernel.IMF.PDF.MRC.FGLayer.Resolution.Max
extern CIntSetting sts_nMRClimitResForFG;                // Kernel.IMF.PDF.MRC.FGLayer.Resolution.SrcMax
extern CIntSetting sts_nMRCEnableBgConsolidation;        // Kernel.IMF.PDF.MRC.BGLayer.ConsolidationStrength
extern CBoolSetting sts_bMRCEnableBgConsolidationGauss;  // Kernel.IMF.PDF.MRC.BGLayer.Smoothing
extern CBoolSetting sts_bMRCEnableSelectorfromLetter;    // Kernel.IMF.PDF.MRC.UseLetters
extern CBoolSetting sts_bMRCSetMRCLevelsSettingsCalled;  // Kernel.IMF.PDF.MRC.SetMRCLevelsSettingsCalled
extern CIntSetting sts_bMRCEnableNewBGCreate;            // Kernel.IMF.PDF.MRC.BGLayer.Method
extern CIntSetting sts_bMRCEnableNewFGCreate;            // Kernel.IMF.PDF.MRC.FGLayer.Method
extern CIntSetting sts_bMRCEnableUseBGDilatation;        // Kernel.IMF.PDF.MRC.BGLayer.DilatationSteps
extern CIntSetting sts_bMRCEnableNewSelectorCreate;      // Kernel.IMF.PDF.MRC.Selector.Method
extern CIntSetting sts_bMRCEnableSelectorFastBin;        // Kernel.IMF.PDF.MRC.Selector.EnableFastBin
extern CIntSetting sts_bMRCEnableMultiSelectorLayer;     // Kernel.IMF.PDF.MRC.EnableMultipleFG
extern CIntSetting sts_nMRCVersion;                      // Kernel.IMF.PDF.MRC.Version
extern CIntSetting sts_nMRCJPGQualityBG;                 // Kernel.IMF.PDF.MRC.BGLayer.JPGQuality
extern CIntSetting sts_nMRCJPGQualityFG;                 // Kernel.IMF.PDF.MRC.FGLayer.JPGQuality
extern CIntSetting sts_nMRCJPGQualityIM;                 // Kernel.IMF.PDF.MRC.IMLayer.JPGQuality
extern CBoolSetting sts_bMRCEnableUseImagette;           // Kernel.IMF.PDF.MRC.EnableUseImagette
extern CBoolSetting sts_bMRCEnableUseBigSelector;        // Kernel.IMF.PDF.MRC.EnableUseBigSelector
extern CBoolSetting sts_bMRCEnableKeepZeltodata;         // Kernel.IMF.PDF.MRC.EnableKeepZeltodata
extern CBoolSetting sts_bMRCEnablePageparseExtend;       // Kernel.IMF.PDF.MRC.EnablePageparseExtend

}  // namespace velmora
