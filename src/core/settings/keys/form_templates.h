// The settings and tunables of form templates: the form-module zoning, the OCR image inside form zones, anchor
// selection and the application of a template.
#pragma once

#include "core/tunables/array_tunable.h"
#include "core/tunables/tunable.h"
#include "support/settings/setting.h"

namespace velmora {

extern INT_THRESHOLD QTM_position;         // after a template is applied, its form zones are positioned
extern ARRAY_THRESHOLD save_pdfform_path;  // _save_pdfform_path: the folder of diagnostic letter files

extern CBoolSetting sts_FormTxtFiltTrivialMethodEnabled;          // Kernel.Form.TxtFilt.TrivialMethodEnabled
extern CBoolSetting sts_FormTxtFiltPostClear;                     // Kernel.Form.TxtFilt.PostClear
extern CBoolSetting sts_FormTxtFiltPParseInvTxtTempFixEnabled;    // Kernel.Form.TxtFilt.PParseInvTxtTempFixEnabled
extern CIntSetting sts_FormTxtFiltOcrBoxXInc;                     // Kernel.Form.TxtFilt.OcrBoxXInc, pixels
extern CIntSetting sts_FormTxtFiltOcrBoxYInc;                     // Kernel.Form.TxtFilt.OcrBoxYInc, pixels
extern CIntSetting sts_FormTxtFiltCombChildRectDec;               // Kernel.Form.TxtFilt.CombChildRectDec, pixels
extern CIntSetting sts_FormTxtFiltInvTxtEnvInc;                   // Kernel.Form.TxtFilt.InvTxtEnvInc, pixels
extern CBoolSetting sts_FormQTMOcrFullPageSingleZoneModeEnabled;  // Kernel.Form.QTMOcr.FullPageSingleZoneModeEnabled
extern CIntSetting sts_FormAnchorSelMinCharNum;                   // Kernel.Form.AnchorSel.MinCharNum
extern CIntSetting sts_FormAnchorSelPairLenEnough;                // Kernel.Form.AnchorSel.PairLenEnough
extern CBoolSetting sts_FormAnchorSelCreateTextAnchors;           // Kernel.Form.AnchorSel.CreateTextAnchors
extern CBoolSetting sts_FormAnchorSelAlwaysCreateAnchors;         // Kernel.Form.AnchorSel.AlwaysCreateAnchors
extern CDoubleSetting sts_FormAnchorSelMaxBBoxWidth;              // Kernel.Form.AnchorSel.MaxBBoxWidth, inches
extern CDoubleSetting sts_FormAnchorSelMaxBBoxHeight;             // Kernel.Form.AnchorSel.MaxBBoxHeight, inches
extern CDoubleSetting sts_FormAnchorSelMinBBoxWidth;              // Kernel.Form.AnchorSel.MinBBoxWidth, inches
extern CDoubleSetting sts_FormAnchorSelMinBBoxHeight;             // Kernel.Form.AnchorSel.MinBBoxHeight, inches

}  // namespace velmora
