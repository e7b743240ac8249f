/*
 * Defines the time counters, one integer setting for each measured stage, and resets them
 * together. Each starts at 0 with the shared kStatistic flags, and its dotted key places it in the
 * settings tree, a sub-stage below its stage. TimedStep adds to these same objects through a
 * reference, and CleanTimeSts puts them back to 0 so that earlier totals don't carry over. Nothing
 * here derives a parent from its children: a counter holds just what was added to it.
 */
#include "core/settings/keys/times.h"

namespace velmora {

// Measured while the process runs and written only by the library, so they are never kept in settings files.
constexpr unsigned kStatistic = STS_READONLY | STS_TRANSIENT | STS_RESOURCE;

CIntSetting sts_TimesLoad("Kernel.Statistics.Times.Load", kStatistic, 0);
// A total of its own, not computed from the keys below it. If a 30 ms step on Preprocess.Fax runs
// inside a 100 ms step on Preprocess, Fax gains 30 and Preprocess gains 100, so summing the whole
// branch would count those 30 ms twice.
CIntSetting sts_TimesPreprocess("Kernel.Statistics.Times.Preprocess", kStatistic, 0);
CIntSetting sts_TimesPreprocessFax("Kernel.Statistics.Times.Preprocess.Fax", kStatistic, 0);
CIntSetting sts_TimesPreprocessTmpBWImg("Kernel.Statistics.Times.Preprocess.TmpBWImg", kStatistic, 0);
CIntSetting sts_TimesPreprocessInversion("Kernel.Statistics.Times.Preprocess.Inversion", kStatistic, 0);
CIntSetting sts_TimesPreprocessRotDsk("Kernel.Statistics.Times.Preprocess.RotDsk", kStatistic, 0);
CIntSetting sts_TimesPreprocessBinarization("Kernel.Statistics.Times.Preprocess.Binarization", kStatistic, 0);
// Two levels below Preprocess. Time added here shows up in Binarization or Preprocess only when a
// step on those counters is running as well.
CIntSetting sts_TimesPreprocessBinarizationDespeckle("Kernel.Statistics.Times.Preprocess.Binarization.Despeckle",
                                                     kStatistic, 0);
CIntSetting sts_TimesLangDetect("Kernel.Statistics.Times.LangDetect", kStatistic, 0);
CIntSetting sts_TimesLangDetectSpell("Kernel.Statistics.Times.LangDetect.Spell", kStatistic, 0);
CIntSetting sts_TimesLangDetectSpellRec("Kernel.Statistics.Times.LangDetect.Spell.Rec", kStatistic, 0);
CIntSetting sts_TimesLangDetectSpellChk("Kernel.Statistics.Times.LangDetect.Spell.Chk", kStatistic, 0);
CIntSetting sts_TimesLocateZones("Kernel.Statistics.Times.LocateZones", kStatistic, 0);
// The variable name leaves out LocateZones, but the key puts this counter under that stage, beside
// Decomp, Asian and QTM.
CIntSetting sts_TimesPageParse("Kernel.Statistics.Times.LocateZones.PageParse", kStatistic, 0);
CIntSetting sts_TimesLocateZonesDecomp("Kernel.Statistics.Times.LocateZones.Decomp", kStatistic, 0);
CIntSetting sts_TimesLocateZonesAsian("Kernel.Statistics.Times.LocateZones.Asian", kStatistic, 0);
CIntSetting sts_TimesLocateZonesQTM("Kernel.Statistics.Times.LocateZones.QTM", kStatistic, 0);
CIntSetting sts_TimesRecognize("Kernel.Statistics.Times.Recognize", kStatistic, 0);
CIntSetting sts_TimesRecognizeInit("Kernel.Statistics.Times.Recognize.Init", kStatistic, 0);
CIntSetting sts_TimesRecognizeInitZones("Kernel.Statistics.Times.Recognize.Init.Zones", kStatistic, 0);
CIntSetting sts_TimesRecognizeInitLang("Kernel.Statistics.Times.Recognize.Init.Lang", kStatistic, 0);
CIntSetting sts_TimesRecognizeParseZones("Kernel.Statistics.Times.Recognize.ParseZones", kStatistic, 0);
CIntSetting sts_TimesRecognizeDetectFM("Kernel.Statistics.Times.Recognize.DetectFM", kStatistic, 0);
CIntSetting sts_TimesRecognizeRec("Kernel.Statistics.Times.Recognize.Rec", kStatistic, 0);
// From here to sts_TimesRecQTM the variable names shorten Recognize.Rec to Rec, while the keys
// spell it out in full.
CIntSetting sts_TimesRecInit("Kernel.Statistics.Times.Recognize.Rec.Init", kStatistic, 0);
CIntSetting sts_TimesRecAsian("Kernel.Statistics.Times.Recognize.Rec.Asian", kStatistic, 0);
CIntSetting sts_TimesRecOrlet("Kernel.Statistics.Times.Recognize.Rec.Orlet", kStatistic, 0);
CIntSetting sts_TimesRecTindral("Kernel.Statistics.Times.Recognize.Rec.Tindral", kStatistic, 0);
CIntSetting sts_TimesRecZelto("Kernel.Statistics.Times.Recognize.Rec.Zelto", kStatistic, 0);
CIntSetting sts_TimesRecUlto2W("Kernel.Statistics.Times.Recognize.Rec.Ulto2W", kStatistic, 0);
CIntSetting sts_TimesRecUlto3W("Kernel.Statistics.Times.Recognize.Rec.Ulto3W", kStatistic, 0);
CIntSetting sts_TimesRecCore("Kernel.Statistics.Times.Recognize.Rec.Core", kStatistic, 0);
CIntSetting sts_TimesRecDot("Kernel.Statistics.Times.Recognize.Rec.Dot", kStatistic, 0);
CIntSetting sts_TimesRecMatr("Kernel.Statistics.Times.Recognize.Rec.Matr", kStatistic, 0);
CIntSetting sts_TimesRecOMR("Kernel.Statistics.Times.Recognize.Rec.OMR", kStatistic, 0);
CIntSetting sts_TimesRecICR("Kernel.Statistics.Times.Recognize.Rec.ICR", kStatistic, 0);
CIntSetting sts_TimesRecICR2("Kernel.Statistics.Times.Recognize.Rec.ICR2", kStatistic, 0);
CIntSetting sts_TimesRecTarnel("Kernel.Statistics.Times.Recognize.Rec.Tarnel", kStatistic, 0);
CIntSetting sts_TimesRecBar("Kernel.Statistics.Times.Recognize.Rec.Bar", kStatistic, 0);
CIntSetting sts_TimesRecBar2D("Kernel.Statistics.Times.Recognize.Rec.Bar2D", kStatistic, 0);
CIntSetting sts_TimesRecBarAsp("Kernel.Statistics.Times.Recognize.Rec.BarAsp", kStatistic, 0);
CIntSetting sts_TimesRecQTM("Kernel.Statistics.Times.Recognize.Rec.QTM", kStatistic, 0);
// The key steps back up a level here: PostProc is a sibling of Recognize.Rec, not a part of it.
CIntSetting sts_TimesRecognizePostProc("Kernel.Statistics.Times.Recognize.PostProc", kStatistic, 0);
CIntSetting sts_TimesRecognizePostProcZlt("Kernel.Statistics.Times.Recognize.PostProc.Zlt", kStatistic, 0);
// Three keys end in Asian: this one, LocateZones.Asian and Recognize.Rec.Asian. Only the full key
// tells them apart.
CIntSetting sts_TimesRecognizePostProcAsian("Kernel.Statistics.Times.Recognize.PostProc.Asian", kStatistic, 0);
CIntSetting sts_TimesRecognizeDTXT("Kernel.Statistics.Times.Recognize.DTXT", kStatistic, 0);

// Call it while no TimedStep is alive. A step adds its whole duration when it ends, so one that
// began 50 ms before the reset and ends 30 ms after it leaves 80 in its counter, not 30. A new
// counter needs a definition above, a declaration in the header and an entry in this list; without
// the entry it still compiles and measures, but keeps its old total through a reset.
void CleanTimeSts() {
  // The list holds addresses, so the loop writes to the settings themselves rather than to copies.
  // Parents and children each have their own entry, and their order doesn't matter.
  for (CIntSetting* time : {&sts_TimesLoad,
                            &sts_TimesPreprocess,
                            &sts_TimesPreprocessFax,
                            &sts_TimesPreprocessTmpBWImg,
                            &sts_TimesPreprocessInversion,
                            &sts_TimesPreprocessRotDsk,
                            &sts_TimesPreprocessBinarization,
                            &sts_TimesPreprocessBinarizationDespeckle,
                            &sts_TimesLangDetect,
                            &sts_TimesLangDetectSpell,
                            &sts_TimesLangDetectSpellRec,
                            &sts_TimesLangDetectSpellChk,
                            &sts_TimesLocateZones,
                            &sts_TimesPageParse,
                            &sts_TimesLocateZonesDecomp,
                            &sts_TimesLocateZonesAsian,
                            &sts_TimesLocateZonesQTM,
                            &sts_TimesRecognize,
                            &sts_TimesRecognizeInit,
                            &sts_TimesRecognizeInitZones,
                            &sts_TimesRecognizeInitLang,
                            &sts_TimesRecognizeParseZones,
                            &sts_TimesRecognizeDetectFM,
                            &sts_TimesRecognizeRec,
                            &sts_TimesRecInit,
                            &sts_TimesRecAsian,
                            &sts_TimesRecOrlet,
                            &sts_TimesRecTindral,
                            &sts_TimesRecZelto,
                            &sts_TimesRecUlto2W,
                            &sts_TimesRecUlto3W,
                            &sts_TimesRecCore,
                            &sts_TimesRecDot,
                            &sts_TimesRecMatr,
                            &sts_TimesRecOMR,
                            &sts_TimesRecICR,
                            &sts_TimesRecICR2,
                            &sts_TimesRecTarnel,
                            &sts_TimesRecBar,
                            &sts_TimesRecBar2D,
                            &sts_TimesRecBarAsp,
                            &sts_TimesRecQTM,
                            &sts_TimesRecognizePostProc,
                            &sts_TimesRecognizePostProcZlt,
                            &sts_TimesRecognizePostProcAsian,
                            &sts_TimesRecognizeDTXT}) {
    *time = 0;
  }
}

}  // namespace velmora
