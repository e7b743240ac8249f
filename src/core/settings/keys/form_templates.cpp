/*
 * Defines the settings and tunables of form templates, plus several that exist only to be found by
 * name. Flags come from the constants at the top, so one edit there changes many settings at once.
 * Objects that the header declares extern stand outside the unnamed namespace; tunables that no
 * other file names stand inside it. Lengths come in two units, pixels for the text filter and
 * inches for the anchor boxes, and must not be mixed.
 */
#include "core/settings/keys/form_templates.h"

namespace velmora {
namespace {

// Despite its name this is just STS_HIDDEN, and nearly all settings below use it.
constexpr unsigned kListed = STS_HIDDEN;
// Three flags combined, used by PostClear alone.
constexpr unsigned kToolkitResource = STS_HIDDEN | STS_RESOURCE | STS_INTERNAL;
constexpr unsigned kPathBytes = 1024;

}  // namespace

// Must stay outside the unnamed namespace: inside it, this would be a separate object with
// internal linkage, and the extern declaration in the header would have no definition.
INT_THRESHOLD QTM_position("QTM_position", 1);
// The registered name starts with an underscore, the variable does not.
ARRAY_THRESHOLD save_pdfform_path("_save_pdfform_path", nullptr, kPathBytes);

namespace {

// The debug displays of the zone clean-ups and of the check-mark zones; nothing reads them, threshold files may set
// them.
INT_THRESHOLD QTM_display_zonecleanup("QTM_display_zonecleanup", 0, "a display switch; read by nothing");
// With internal linkage no other source file can name this object; it can be reached only by its
// registered name.
INT_THRESHOLD QTM_display_formfieldzonecleanup("QTM_display_formfieldzonecleanup", 0,
                                               "a display switch; read by nothing");
INT_THRESHOLD QTM_display_OMR("QTM_display_OMR", 0, "a display switch; read by nothing");

}  // namespace

CBoolSetting sts_FormTxtFiltTrivialMethodEnabled("Kernel.Form.TxtFilt.TrivialMethodEnabled", kListed, true);
CBoolSetting sts_FormTxtFiltPostClear("Kernel.Form.TxtFilt.PostClear", kToolkitResource, true);
CBoolSetting sts_FormTxtFiltPParseInvTxtTempFixEnabled("Kernel.Form.TxtFilt.PParseInvTxtTempFixEnabled", kListed, true);
// A fixed pixel count covers less paper as resolution rises: 4 pixels are 0.02 inch at 200 dpi but
// 0.01 inch at 400 dpi.
CIntSetting sts_FormTxtFiltOcrBoxXInc("Kernel.Form.TxtFilt.OcrBoxXInc", kListed, 4);
CIntSetting sts_FormTxtFiltOcrBoxYInc("Kernel.Form.TxtFilt.OcrBoxYInc", kListed, 6);
CIntSetting sts_FormTxtFiltCombChildRectDec("Kernel.Form.TxtFilt.CombChildRectDec", kListed, 2);
CIntSetting sts_FormTxtFiltInvTxtEnvInc("Kernel.Form.TxtFilt.InvTxtEnvInc", kListed, 2);
CBoolSetting sts_FormQTMOcrFullPageSingleZoneModeEnabled("Kernel.Form.QTMOcr.FullPageSingleZoneModeEnabled", kListed,
                                                         true);
CIntSetting sts_FormAnchorSelMinCharNum("Kernel.Form.AnchorSel.MinCharNum", kListed, 3);
CIntSetting sts_FormAnchorSelPairLenEnough("Kernel.Form.AnchorSel.PairLenEnough", kListed, 8);
// Both creation switches are on by default and are stored separately, so turning off one leaves
// the other on.
CBoolSetting sts_FormAnchorSelCreateTextAnchors("Kernel.Form.AnchorSel.CreateTextAnchors", kListed, true);
CBoolSetting sts_FormAnchorSelAlwaysCreateAnchors("Kernel.Form.AnchorSel.AlwaysCreateAnchors", kListed, true);
// The decimal points matter: with integers 16 / 15 would give 1 and 8 / 15 would give 0. At 300
// dpi the two maximums come to 320 and 160 pixels.
CDoubleSetting sts_FormAnchorSelMaxBBoxWidth("Kernel.Form.AnchorSel.MaxBBoxWidth", kListed, 16.0 / 15.0);
CDoubleSetting sts_FormAnchorSelMaxBBoxHeight("Kernel.Form.AnchorSel.MaxBBoxHeight", kListed, 8.0 / 15.0);
// At 300 dpi the minimums are 90 pixels wide and 30 high. Keep them below the maximums above, or
// no box could satisfy both.
CDoubleSetting sts_FormAnchorSelMinBBoxWidth("Kernel.Form.AnchorSel.MinBBoxWidth", kListed, 0.3);
CDoubleSetting sts_FormAnchorSelMinBBoxHeight("Kernel.Form.AnchorSel.MinBBoxHeight", kListed, 0.1);

// Registered so that hosts and settings files find them; nothing in the library reads them.
CBoolSetting sts_FormDebugKeepQTMResultFile("Kernel.Form.Debug.KeepQTMResultFile", kListed, false);
// The settings from here on are missing from the header but still have external linkage, so their
// names must stay unique across the program.
CStringSetting sts_FormDebugZoneImgPath("Kernel.Form.Debug.ZoneImgPath", kListed, "");
CStringSetting sts_FormDebugQTMResultFilePath("Kernel.Form.Debug.QTMResultFilePath", kListed, "");
CStringSetting sts_FormDebugTxtImgPath("Kernel.Form.Debug.TxtImgPath", kListed, "");
CStringSetting sts_FormDebugTxtCImgPath("Kernel.Form.Debug.TxtCImgPath", kListed, "");
CStringSetting sts_FormDebugRotTxtImgPath("Kernel.Form.Debug.RotTxtImgPath", kListed, "");
CStringSetting sts_FormDebugRotTxtCImgPath("Kernel.Form.Debug.RotTxtCImgPath", kListed, "");
CIntSetting sts_FormDecompProgressMaxPercent("Kernel.Form.DecompProgressMaxPercent", kListed, 60);
CBoolSetting sts_FormEnableFillableBoxVsLineOverlap("Kernel.Form.EnableFillableBoxVsLineOverlap", kListed, false);
CBoolSetting sts_FormEnableLPatternUnderline("Kernel.Form.EnableLPatternUnderline", kListed, true);
CBoolSetting sts_FormEnableFieldOverlapWithGraphic("Kernel.Form.EnableFieldOverlapWithGraphic", kListed, false);
CDoubleSetting sts_FormLineWidthEnvIncMult("Kernel.Form.LineRemoval.LineWidthEnvIncMult", kListed, 3.0);
// The minimum of 5 lies below the maximum of 15, but the two are separate settings and nothing
// here keeps them in that order.
CIntSetting sts_FormLineWidthEnvIncMin("Kernel.Form.LineRemoval.LineWidthEnvIncMin", kListed, 5);
CIntSetting sts_FormLineWidthEnvIncMax("Kernel.Form.LineRemoval.LineWidthEnvIncMax", kListed, 15);
// Takes flags 0 rather than kListed, so this one is not hidden.
CBoolSetting sts_FormEnableImproveLinesExOnQTMInput("Kernel.Form.EnableImproveLinesExOnQTMInput", 0, true);

}  // namespace velmora
