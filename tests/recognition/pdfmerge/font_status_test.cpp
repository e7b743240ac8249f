/*
 * Feeds hand-made counters to the font status decision and compares the status that comes out. The
 * fixture keeps one PDF letter and one recognised letter, aligns them, builds the code matrix
 * context over them and puts the counters into one of its fonts. Because the recognised side has a
 * single letter, the module number given to that letter is the dominant one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/codeconv.h"
#include "tests/support/library.h"
#include "vote/align/vote_sync.h"

namespace velmora {
namespace {

// Font statuses from the counters of the code matrix, with one recognised letter of the given module behind them.
class FontStatus : public testing::Test {
 protected:
  void SetUp() override {
    LETTER letter = MakeLetter(u'a');
    letter.width = letter.height = 20;
    pdfLetters_.AddLetter(letter);
    // Set after the PDF letter was stored, so that only the recognised letter carries a module
    // number.
    letter.charInfo = static_cast<uint32_t>(module_) << CHARINFO_MODULE_SHIFT;
    recLetters_.AddLetter(letter);
  }

  // The status that a font with those counters gets.
  uint32_t StatusOf(const ff& counters, int module) {
    recLetters_.begin()->charInfo = static_cast<uint32_t>(module) << CHARINFO_MODULE_SHIFT;
    CVoteRes pdf;
    CVoteRes rec;
    pdf.readLetters(pdfLetters_);
    rec.readLetters(recLetters_);
    auto* sync = new CVoteSync;
    sync->Syncronize(&pdf, &rec);
    uint32_t status = 0;
    {
      // The inner block ends the context, which was given the address of the sync pointer, before
      // the sync object is deleted.
      codeconv context(pdf, &sync, MergeMode{});
      ff& font = context.Fonts()[context.Fonts().find_or_add(7)];
      // The counters are carried over field by field. One that a test sets but this list omits
      // would not reach the decision.
      font.nl = counters.nl, font.nsl = counters.nsl, font.npi = counters.npi, font.nrpl = counters.nrpl;
      font.groups = counters.groups, font.lowEntropyGroups = counters.lowEntropyGroups;
      font.conflicts = counters.conflicts, font.conflictingTexts = counters.conflictingTexts;
      font.nsol = counters.nsol, font.nctrl = counters.nctrl;
      font.nw = counters.nw, font.ngw = counters.ngw, font.nnaw = counters.nnaw, font.status = counters.status;
      context.set_font_status();
      // The font is a reference into the context's table, so its status must be copied out before
      // the block ends.
      status = font.status;
    }
    delete sync;
    return status;
  }

  // Declared ahead of the letter stores, so it is constructed before them and destroyed after
  // them.
  test::StartedLibrary library;
  CLetterCont pdfLetters_;
  CLetterCont recLetters_;
  int module_ = 0;
};

ff Counters(uint32_t nl, uint32_t nsl, uint32_t groups, uint32_t lowEntropy) {
  ff font(7);
  font.nl = nl;
  font.nsl = nsl;
  font.groups = groups;
  font.lowEntropyGroups = lowEntropy;
  return font;
}

TEST_F(FontStatus, ConsistencyDependsOnTheDominantModule) {
  // 25 of 40 groups read consistently: too few for module 14, enough for module 7.
  EXPECT_EQ(StatusOf(Counters(400, 300, 40, 25), 14), kFontBadRec);
  EXPECT_NE(StatusOf(Counters(400, 300, 40, 25), 7), kFontBadRec);
}

TEST_F(FontStatus, StatusesFromTheCounters) {
  ff agreeing = Counters(400, 300, 40, 40);
  EXPECT_EQ(StatusOf(agreeing, 0), kFontUndecided);
  ff conflicting = Counters(400, 300, 40, 40);
  // This case and the alternates below differ only in conflictingTexts: with 20 conflicts each, 10
  // texts give the clear scan status and 2 leave the font undecided.
  conflicting.conflicts = 20;
  conflicting.conflictingTexts = 10;
  EXPECT_EQ(StatusOf(conflicting, 0), kFontClearScan);
  // Several codes of one or two letters only are a face's alternates.
  ff alternates = Counters(400, 300, 40, 40);
  alternates.conflicts = 20;
  alternates.conflictingTexts = 2;
  EXPECT_EQ(StatusOf(alternates, 0), kFontUndecided);
  ff controls = Counters(400, 300, 40, 40);
  controls.nctrl = 250;
  EXPECT_EQ(StatusOf(controls, 0), kFontDistrusted);
  ff identical = Counters(400, 10, 40, 40);
  identical.nsol = 200;
  EXPECT_EQ(StatusOf(identical, 0), kFontIdentical);
  ff small = Counters(5, 1, 2, 2);
  EXPECT_EQ(StatusOf(small, 0), kFontSmallSample);
  ff sure = Counters(400, 0, 40, 0);
  // A status set beforehand survives the decision, even with none of the 40 groups counted as low
  // in entropy.
  sure.status = kFontStandard14;
  EXPECT_EQ(StatusOf(sure, 0), kFontStandard14);
}

}  // namespace
}  // namespace velmora
