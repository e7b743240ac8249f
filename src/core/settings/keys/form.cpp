/*
 * Defines the form matching settings: a confidence of 65 and a set of switches for using letters
 * and lines. The switches are stored independently, and any rule that combines them belongs to the
 * code that reads them.
 */
#include "core/settings/keys/form.h"

namespace velmora {

CIntSetting sts_FormMatchingConfidence("Kernel.Form.MatchingConfidence", 0, 65);
CBoolSetting sts_FormUseLetters("Kernel.Form.UseLetters", 0, true);
CBoolSetting sts_FormUseLettersInherited("Kernel.Form.UseLetters.Inherited", 0, true);
CBoolSetting sts_FormUseLettersFullPage("Kernel.Form.UseLetters.FullPage", 0, true);
CBoolSetting sts_FormUseLettersForRecognition("Kernel.Form.UseLetters.ForRecognition", 0, false);
CBoolSetting sts_FormLinesSaveInfo("Kernel.Form.Lines.SaveInfo", STS_HIDDEN, false);
CBoolSetting sts_FormLinesUseOnMatching("Kernel.Form.Lines.UseOnMatching", STS_HIDDEN, true);
CBoolSetting sts_FormContinueOnMissingRefAnchors("Kernel.Form.ContinueOnMissingRefAnchors", 0, false);

}  // namespace velmora
