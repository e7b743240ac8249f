// The settings of the single recognition engines.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

// The variable says errparam but the key says reject_level; the default is 204.
extern CIntSetting sts_hand_errparam;          // Kernel.OcrMgr.Handprint.reject_level
extern CBoolSetting sts_hand_full_charset;     // Kernel.OcrMgr.Handprint.FullCharacterSet
extern CIntSetting sts_hand_flags;             // Kernel.OcrMgr.Handprint.Flags
extern CIntSetting sts_OcrMgrNWYST;            // Kernel.OcrMgr.NWYST
extern CIntSetting sts_OcrMgrNVorn;            // Kernel.OcrMgr.NVorn
// Height, width and space of the box default to 0, so a reader must be ready for zero before
// dividing by one of them.
extern CIntSetting sts_OcrHNRBoxHeight;        // Kernel.Ocr.HNR.box_height
extern CIntSetting sts_OcrHNRBoxWidth;         // Kernel.Ocr.HNR.box_width
extern CIntSetting sts_OcrHNRBoxSpace;         // Kernel.Ocr.HNR.box_space
// Reads as 0 for M_NORMAL or 1 for M_SAFE.
extern CEnumSetting sts_OcrHNRIcrMethod;       // Kernel.Ocr.HNR.icrMethod
extern CBoolSetting sts_OcrHNRSpaces;          // Kernel.Ocr.HNR.Spaces
extern CEnumSetting sts_OcrHNRDatabase;        // Kernel.Ocr.HNR.Database
// These are codes, not switches: the value is an integer to put out for a mark in that state.
extern CIntSetting sts_omrCode0;               // Kernel.Ocr.OMR.Code.Unfilled
extern CIntSetting sts_omrCode1;               // Kernel.Ocr.OMR.Code.Filled
extern CIntSetting sts_omrCode2;               // Kernel.Ocr.OMR.Code.FilledinError
extern CBoolSetting sts_omrbFill;              // Kernel.Ocr.OMR.Fill
extern CBoolSetting sts_omrbZoneCorrection;    // Kernel.Ocr.OMR.ZoneCorrection
// A hidden setting, off by default.
extern CBoolSetting sts_omrRadio;              // Kernel.Ocr.OMR.Radio
// Three-valued, so do not test it as a boolean: FRAME_NO is 1 and would count as true, while
// FRAME_AUTO is 0.
extern CEnumSetting sts_omrFrame;              // Kernel.Ocr.OMR.Frame
extern CEnumSetting sts_omrSense;              // Kernel.Ocr.OMR.Sense
// On by default, whereas EnableConstraints just below is off.
extern CBoolSetting sts_bEnableSubstitutions;  // Kernel.Ocr.TND.EnableSubstitution
extern CBoolSetting sts_TndEnableConstraints;  // Kernel.Ocr.TND.EnableConstraints
extern CIntSetting sts_TndMemorysize;          // Kernel.Ocr.TND.Memorysize
extern CBoolSetting sts_TndRecognizeYen;       // Kernel.Ocr.TND.RecognizeYen
// A string with no default passed in its definition.
extern CStringSetting sts_MATSpecParam;        // Kernel.Ocr.MAT.SpecParam
extern CBoolSetting sts_MATbSpaces;            // Kernel.Ocr.MAT.Spaces
extern CIntSetting sts_OcrVRBInstances;        // Kernel.Ocr.VRB.Instances
// Both quotation switches are hidden and off by default. They are separate booleans, so one can be
// on without the other.
extern CBoolSetting sts_quoteInTnd;            // Kernel.Ocr.LeftRightQuotation.ClassifyInTnd
extern CBoolSetting sts_quoteInZelto;          // Kernel.Ocr.LeftRightQuotation.ClassifyInZelto
extern CIntSetting sts_quoteWiderPartRate;     // Kernel.Ocr.LeftRightQuotation.WiderPartRate

}  // namespace velmora
