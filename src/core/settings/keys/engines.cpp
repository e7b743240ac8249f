/*
 * Defines the settings of the recognition engines, grouped by the key prefix of the engine they
 * belong to. The objects are global and independent: no definition refers to another, so their
 * order in this file carries no meaning. Enum settings carry their own name lists here, and the
 * default must be a number from that list.
 */
#include "core/settings/keys/engines.h"

namespace velmora {

CIntSetting sts_hand_errparam("Kernel.OcrMgr.Handprint.reject_level", 0, 204);
CBoolSetting sts_hand_full_charset("Kernel.OcrMgr.Handprint.FullCharacterSet", 0, false);
CIntSetting sts_hand_flags("Kernel.OcrMgr.Handprint.Flags", 0, 0);
// STS_RESOURCE marks this setting and the next, and later the three TND settings from
// EnableConstraints to RecognizeYen; keep the flag when changing a default.
CIntSetting sts_OcrMgrNWYST("Kernel.OcrMgr.NWYST", STS_RESOURCE, 8);
CIntSetting sts_OcrMgrNVorn("Kernel.OcrMgr.NVorn", STS_RESOURCE, 4);
CIntSetting sts_OcrHNRBoxHeight("Kernel.Ocr.HNR.box_height", 0, 0);
CIntSetting sts_OcrHNRBoxWidth("Kernel.Ocr.HNR.box_width", 0, 0);
CIntSetting sts_OcrHNRBoxSpace("Kernel.Ocr.HNR.box_space", 0, 0);
// The default is 1, M_SAFE, so the first entry of the list is not the one in force.
CEnumSetting sts_OcrHNRIcrMethod("Kernel.Ocr.HNR.icrMethod", 0, 1, {{"M_NORMAL", 0}, {"M_SAFE", 1}});
CBoolSetting sts_OcrHNRSpaces("Kernel.Ocr.HNR.Spaces", 0, true);
CEnumSetting sts_OcrHNRDatabase("Kernel.Ocr.HNR.Database", 0, 0, {{"STYLE_EURO", 0}, {"STYLE_US", 1}});
// The three states have distinct defaults, 48, 49 and 50, which in ASCII are the digits 0, 1 and
// 2. Giving two states the same code would make them indistinguishable in the result.
CIntSetting sts_omrCode0("Kernel.Ocr.OMR.Code.Unfilled", 0, 48);
CIntSetting sts_omrCode1("Kernel.Ocr.OMR.Code.Filled", 0, 49);
CIntSetting sts_omrCode2("Kernel.Ocr.OMR.Code.FilledinError", 0, 50);
CBoolSetting sts_omrbFill("Kernel.Ocr.OMR.Fill", 0, false);
CBoolSetting sts_omrbZoneCorrection("Kernel.Ocr.OMR.ZoneCorrection", 0, false);
CBoolSetting sts_omrRadio("Kernel.Ocr.OMR.Radio", STS_HIDDEN, false);
CEnumSetting sts_omrFrame("Kernel.Ocr.OMR.Frame", 0, 0, {{"FRAME_AUTO", 0}, {"FRAME_NO", 1}, {"FRAME_YES", 2}});
// The scale runs downwards: 0 is the normal sensitivity and 3 the lowest, so a larger number means
// less sensitive.
CEnumSetting sts_omrSense("Kernel.Ocr.OMR.Sense", 0, 0,
                          {{"SENSE_NORMAL", 0}, {"SENSE_LOW", 1}, {"SENSE_LOWER", 2}, {"SENSE_LOWEST", 3}});
CBoolSetting sts_bEnableSubstitutions("Kernel.Ocr.TND.EnableSubstitution", 0, true);
CBoolSetting sts_TndEnableConstraints("Kernel.Ocr.TND.EnableConstraints", STS_RESOURCE, false);
CIntSetting sts_TndMemorysize("Kernel.Ocr.TND.Memorysize", STS_RESOURCE, 0);
CBoolSetting sts_TndRecognizeYen("Kernel.Ocr.TND.RecognizeYen", STS_RESOURCE, false);
CStringSetting sts_MATSpecParam("Kernel.Ocr.MAT.SpecParam", 0);
CBoolSetting sts_MATbSpaces("Kernel.Ocr.MAT.Spaces", 0, true);
CIntSetting sts_OcrVRBInstances("Kernel.Ocr.VRB.Instances", 0, 4);
CBoolSetting sts_quoteInTnd("Kernel.Ocr.LeftRightQuotation.ClassifyInTnd", STS_HIDDEN, false);
CBoolSetting sts_quoteInZelto("Kernel.Ocr.LeftRightQuotation.ClassifyInZelto", STS_HIDDEN, false);
CIntSetting sts_quoteWiderPartRate("Kernel.Ocr.LeftRightQuotation.WiderPartRate", STS_HIDDEN, 130);

}  // namespace velmora
