#include "core/settings/keys/mrc.h"

#include "core/settings/enum_types.h"

namespace velmora {

CEnumSetting sts_MRCColorFormat("Kernel.IMF.PDF.MRC.ColorFormat", 0, 1, et_PdfColorFormat);
CEnumSetting sts_MRCBWFormat("Kernel.IMF.PDF.MRC.BWFormat", 0, 3, et_PdfBWFormat);
CIntSetting sts_ImfPDFMRCJPGQualityBGMin("Kernel.IMF.PDF.MRC.JPGQualityBGMin", 0, -1);
CIntSetting sts_ImfPDFMRCJPGQualityFGMin("Kernel.IMF.PDF.MRC.JPGQualityFGMin", 0, -1);
CIntSetting sts_ImfPDFMRCJPGQualityBGGood("Kernel.IMF.PDF.MRC.JPGQualityBGGood", 0, -1);
CIntSetting sts_ImfPDFMRCJPGQualityFGGood("Kernel.IMF.PDF.MRC.JPGQualityFGGood", 0, -1);
CIntSetting sts_ImfPDFMRCJPGQualityBGMax("Kernel.IMF.PDF.MRC.JPGQualityBGMax", 0, -1);
CIntSetting sts_ImfPDFMRCJPGQualityFGMax("Kernel.IMF.PDF.MRC.JPGQualityFGMax", 0, -1);
CIntSetting sts_ImfPDFMRCJPGQualityIMMax("Kernel.IMF.PDF.MRC.JPGQualityIMMax", 0, -1);
CBoolSetting sts_ImfPDFMRCMaxEnableRR("Kernel.IMF.PDF.MRC.MaxEnableRR", STS_HIDDEN, true);
CIntSetting sts_nMRCSubSampleBGLayer("Kernel.IMF.PDF.MRC.BGLayer.SubSampleRate", 0, 0);
CIntSetting sts_nMRCMinDPIBGLayer("Kernel.IMF.PDF.MRC.BGLayer.Resolution.Min", 0, 75);
CIntSetting sts_nMRCMaxDPIBGLayer("Kernel.IMF.PDF.MRC.BGLayer.Resolution.Max", 0, 200);
CIntSetting sts_nMRClimitResForBG("Kernel.IMF.PDF.MRC.BGLayer.Resolution.SrcMax", 0, 2400);
CIntSetting sts_nMRCSubSampleSelLayer("Kernel.IMF.PDF.MRC.SelLayer.SubSampleRate", 0, 0);
CIntSetting sts_nMRCMinDPISelLayer("Kernel.IMF.PDF.MRC.SelLayer.Resolution.Min", 0, 75);
CIntSetting sts_nMRCMaxDPISelLayer("Kernel.IMF.PDF.MRC.SelLayer.Resolution.Max", 0, 600);
CIntSetting sts_nMRClimitResForSel("Kernel.IMF.PDF.MRC.SelLayer.Resolution.SrcMax", 0, 2400);
CIntSetting sts_nMRCSubSampleFGLayer("Kernel.IMF.PDF.MRC.FGLayer.SubSampleRate", 0, 0);
CIntSetting sts_nMRCMinDPIFGLayer("Kernel.IMF.PDF.MRC.FGLayer.Resolution.Min", 0, 25);
CIntSetting sts_nMRCMaxDPIFGLayer("Kernel.IMF.PDF.MRC.FGLayer.Resolution.Max", 0, 150);
CIntSetting sts_nMRClimitResForFG("Kernel.IMF.PDF.MRC.FGLayer.Resolution.SrcMax", 0, 2400);
CIntSetting sts_nMRCEnableBgConsolidation("Kernel.IMF.PDF.MRC.BGLayer.ConsolidationStrength", 0, 3);
CBoolSetting sts_bMRCEnableBgConsolidationGauss("Kernel.IMF.PDF.MRC.BGLayer.Smoothing", 0, true);
CBoolSetting sts_bMRCEnableSelectorfromLetter("Kernel.IMF.PDF.MRC.UseLetters", 0, false);
CBoolSetting sts_bMRCSetMRCLevelsSettingsCalled("Kernel.IMF.PDF.MRC.SetMRCLevelsSettingsCalled", STS_HIDDEN, false);
CIntSetting sts_bMRCEnableNewBGCreate("Kernel.IMF.PDF.MRC.BGLayer.Method", 0, 0);
CIntSetting sts_bMRCEnableNewFGCreate("Kernel.IMF.PDF.MRC.FGLayer.Method", 0, 1);
CIntSetting sts_bMRCEnableUseBGDilatation("Kernel.IMF.PDF.MRC.BGLayer.DilatationSteps", 0, 1);
CIntSetting sts_bMRCEnableNewSelectorCreate("Kernel.IMF.PDF.MRC.Selector.Method", 0, 0);
CIntSetting sts_bMRCEnableSelectorFastBin("Kernel.IMF.PDF.MRC.Selector.EnableFastBin", 0, 0);
CIntSetting sts_bMRCEnableMultiSelectorLayer("Kernel.IMF.PDF.MRC.EnableMultipleFG", 0, 1);
CIntSetting sts_nMRCVersion("Kernel.IMF.PDF.MRC.Version", 0, 22);
CIntSetting sts_nMRCJPGQualityBG("Kernel.IMF.PDF.MRC.BGLayer.JPGQuality", 0, -1);
CIntSetting sts_nMRCJPGQualityFG("Kernel.IMF.PDF.MRC.FGLayer.JPGQuality", 0, -1);
CIntSetting sts_nMRCJPGQualityIM("Kernel.IMF.PDF.MRC.IMLayer.JPGQuality", 0, -1);
CBoolSetting sts_bMRCEnableUseImagette("Kernel.IMF.PDF.MRC.EnableUseImagette", 0, true);
CBoolSetting sts_bMRCEnableUseBigSelector("Kernel.IMF.PDF.MRC.EnableUseBigSelector", 0, true);
CBoolSetting sts_bMRCEnableKeepZeltodata("Kernel.IMF.PDF.MRC.EnableKeepZeltodata", 0, false);
CBoolSetting sts_bMRCEnablePageparseExtend("Kernel.IMF.PDF.MRC.EnablePageparseExtend", 0, false);

}  // namespace velmora
