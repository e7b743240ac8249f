// The milliseconds that a collection has spent in each stage: the keys under Kernel.Statistics.Times.
#pragma once

#include "support/settings/setting.h"
#include "support/system.h"

namespace velmora {

extern CIntSetting sts_TimesLoad;                             // Load
extern CIntSetting sts_TimesPreprocess;                       // Preprocess
extern CIntSetting sts_TimesPreprocessFax;                    // Preprocess.Fax
extern CIntSetting sts_TimesPreprocessTmpBWImg;               // Preprocess.TmpBWImg
extern CIntSetting sts_TimesPreprocessInversion;              // Preprocess.Inversion
extern CIntSetting sts_TimesPreprocessRotDsk;                 // Preprocess.RotDsk
extern CIntSetting sts_TimesPreprocessBinarization;           // Preprocess.Binarization
extern CIntSetting sts_TimesPreprocessBinarizationDespeckle;  // Preprocess.Binarization.Despeckle
extern CIntSetting sts_TimesLangDetect;                       // LangDetect
extern CIntSetting sts_TimesLangDetectSpell;                  // LangDetect.Spell
extern CIntSetting sts_TimesLangDetectSpellRec;               // LangDetect.Spell.Rec
extern CIntSetting sts_TimesLangDetectSpellChk;               // LangDetect.Spell.Chk
extern CIntSetting sts_TimesLocateZones;                      // LocateZones
extern CIntSetting sts_TimesPageParse;                        // LocateZones.PageParse
extern CIntSetting sts_TimesLocateZonesDecomp;                // LocateZones.Decomp
extern CIntSetting sts_TimesLocateZonesAsian;                 // LocateZones.Asian
extern CIntSetting sts_TimesLocateZonesQTM;                   // LocateZones.QTM
extern CIntSetting sts_TimesRecognize;                        // Recognize
// Not to be confused with sts_TimesRecInit, whose key is Recognize.Rec.Init. Both have the same
// type, so passing the wrong one to TimedStep compiles and books the time under another stage.
extern CIntSetting sts_TimesRecognizeInit;                    // Recognize.Init
extern CIntSetting sts_TimesRecognizeInitZones;               // Recognize.Init.Zones
extern CIntSetting sts_TimesRecognizeInitLang;                // Recognize.Init.Lang
extern CIntSetting sts_TimesRecognizeParseZones;              // Recognize.ParseZones
extern CIntSetting sts_TimesRecognizeDetectFM;                // Recognize.DetectFM
extern CIntSetting sts_TimesRecognizeRec;                     // Recognize.Rec
extern CIntSetting sts_TimesRecInit;                          // Recognize.Rec.Init
extern CIntSetting sts_TimesRecAsian;                         // Recognize.Rec.Asian
extern CIntSetting sts_TimesRecOrlet;                         // Recognize.Rec.Orlet
extern CIntSetting sts_TimesRecTindral;                       // Recognize.Rec.Tindral
extern CIntSetting sts_TimesRecZelto;                         // Recognize.Rec.Zelto
extern CIntSetting sts_TimesRecUlto2W;                        // Recognize.Rec.Ulto2W
extern CIntSetting sts_TimesRecUlto3W;                        // Recognize.Rec.Ulto3W
extern CIntSetting sts_TimesRecCore;                          // Recognize.Rec.Core
extern CIntSetting sts_TimesRecDot;                           // Recognize.Rec.Dot
extern CIntSetting sts_TimesRecMatr;                          // Recognize.Rec.Matr
extern CIntSetting sts_TimesRecOMR;                           // Recognize.Rec.OMR
extern CIntSetting sts_TimesRecICR;                           // Recognize.Rec.ICR
extern CIntSetting sts_TimesRecICR2;                          // Recognize.Rec.ICR2
extern CIntSetting sts_TimesRecTarnel;                        // Recognize.Rec.Tarnel
extern CIntSetting sts_TimesRecBar;                           // Recognize.Rec.Bar
extern CIntSetting sts_TimesRecBar2D;                         // Recognize.Rec.Bar2D
extern CIntSetting sts_TimesRecBarAsp;                        // Recognize.Rec.BarAsp
extern CIntSetting sts_TimesRecQTM;                           // Recognize.Rec.QTM
extern CIntSetting sts_TimesRecognizePostProc;                // Recognize.PostProc
extern CIntSetting sts_TimesRecognizePostProcZlt;             // Recognize.PostProc.Zlt
extern CIntSetting sts_TimesRecognizePostProcAsian;           // Recognize.PostProc.Asian
extern CIntSetting sts_TimesRecognizeDTXT;                    // Recognize.DTXT

// Sets them all to 0.
void CleanTimeSts();

// Adds the time of its scope to one of them.
class [[nodiscard]] TimedStep {
 public:
  // The clock starts on construction, so the object must be a named local at the top of the scope
  // to be measured. An unnamed temporary would end with its own statement and record next to
  // nothing, which is what [[nodiscard]] warns about.
  explicit TimedStep(CIntSetting& total) : total_(total) {}
  // Runs on every way out of the scope, an early return or a thrown exception included. It adds
  // rather than assigns, so repeated passes accumulate: scopes of 120 ms and 80 ms leave 200 in a
  // counter that began at 0.
  ~TimedStep() { total_ += Elapsed(); }
  TimedStep(const TimedStep&) = delete;
  TimedStep& operator=(const TimedStep&) = delete;

  // Can be called in mid-scope to read the time so far without touching the total. The subtraction
  // comes before the narrowing to int, so only the duration has to fit, which in milliseconds
  // allows more than 24 days.
  int Elapsed() const { return static_cast<int>(RecGetTime() - start_); }

 private:
  // Held by reference, so the setting must outlive the step. Copying is deleted because a copy
  // would add the same interval a second time.
  CIntSetting& total_;
  // Set once by this initializer and constant afterwards, so each reading of Elapsed counts from
  // the same moment.
  const int64_t start_ = RecGetTime();
};

}  // namespace velmora
