// The settings of form matching.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CIntSetting sts_FormMatchingConfidence;            // Kernel.Form.MatchingConfidence
// This key holds a value and is also the parent of Inherited, FullPage and ForRecognition. Turning
// it off does not change the three stored below it.
extern CBoolSetting sts_FormUseLetters;                   // Kernel.Form.UseLetters
extern CBoolSetting sts_FormUseLettersInherited;          // Kernel.Form.UseLetters.Inherited
extern CBoolSetting sts_FormUseLettersFullPage;           // Kernel.Form.UseLetters.FullPage
// Off by default, unlike the other letter switches.
extern CBoolSetting sts_FormUseLettersForRecognition;     // Kernel.Form.UseLetters.ForRecognition
// Both line settings are hidden; saving is off and use on matching is on.
extern CBoolSetting sts_FormLinesSaveInfo;                // Kernel.Form.Lines.SaveInfo
extern CBoolSetting sts_FormLinesUseOnMatching;           // Kernel.Form.Lines.UseOnMatching
extern CBoolSetting sts_FormContinueOnMissingRefAnchors;  // Kernel.Form.ContinueOnMissingRefAnchors

}  // namespace velmora
