/*
 * Checks how the library corrects, stores, lists and describes sets of barcode types. A set is an
 * array indexed by type, where 1 switches the type on; Set builds and compares such arrays. The
 * fixture starts the library before a test body runs, so a test changes a setting after the start
 * and before the call it influences. kRecCheckBarTypes hands back a corrected copy, and
 * LastErrorText then reads the reason for the correction.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <string>

#include "core/settings/keys/barcode.h"
#include "core/settings/keys/recognition.h"
#include "support/log.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

struct Set {
  // The array is zeroed first, so types not listed stay 0 and a repeated type changes nothing. Set
  // has no default constructor, so Set{} arrives here with an empty list. Types index the array
  // directly and must be below BAR_SIZE.
  Set(std::initializer_list<int> types) {
    for (const int type : types) values[type] = 1;
  }
  bool operator==(const Set& other) const { return std::equal(values, values + BAR_SIZE, other.values); }
  BAR_ENA values{};
};

std::string LastErrorText() {
  char text[512] = {};
  kRecGetLastErrorU8(nullptr, text, sizeof text);
  return text;
}

class BarcodeTypes : public testing::Test {
 protected:
  StartedLibrary library_;
};

TEST_F(BarcodeTypes, TheTypeSwitchedOnWinsItsConflicts) {
  struct Case {
    Set previous, input, output;
    RECERR result;
    std::string text;
  };
  // In the first row MSI is on in input but not in previous, so it counts as just switched on and
  // Code 39 drops out. The fourth row only switches a type off, which raises no conflict.
  const Case cases[] = {
      {{BAR_C39}, {BAR_C39, BAR_MSI}, {BAR_MSI}, BAR_COMBINATION_ERR, "MSI"},
      {{BAR_EAN}, {BAR_EAN, BAR_POSTNET}, {BAR_POSTNET}, BAR_COMBINATION_ERR, "Postnet"},
      {{BAR_ITF}, {BAR_ITF, BAR_2of5}, {BAR_2of5}, BAR_FAMILY_ERR, "Code 2 of 5 Standard, ITF (Interleaved 2 of 5)"},
      {{BAR_C39, BAR_EAN}, {BAR_EAN}, {BAR_EAN}, REC_OK, ""},
      {{BAR_QR}, {BAR_QR, BAR_EAN, BAR_C128}, {BAR_QR, BAR_EAN, BAR_C128}, REC_OK, ""},
  };
  for (const Case& test : cases) {
    Set output{};
    EXPECT_EQ(kRecCheckBarTypes(0, &test.input.values, &output.values, &test.previous.values), test.result)
        << test.text;
    EXPECT_TRUE(output == test.output) << test.text;
    if (test.result != REC_OK) {
      EXPECT_EQ(LastErrorText(), test.text);
    }
  }
}

TEST_F(BarcodeTypes, ASetAloneIsCorrectedByItsRules) {
  struct Case {
    Set input, output;
    RECERR result;
    std::string text;
  };
  sts_barEnableC39C39EXT = false;
  const Case cases[] = {
      {{BAR_C39, BAR_C39_EXT}, {BAR_C39_EXT}, BAR_FAMILY_ERR, "Code 39 Extended, Code 39"},
      {{BAR_POSTNET, BAR_PLANET}, {BAR_POSTNET}, BAR_COMBINATION_ERR, "Postnet, Planet Code"},
      {{BAR_CB_NO_SST}, {}, BAR_DEPRECATED_ERR, "Codabar with start-stop char transmission"},
      {{BAR_ITF, BAR_A2of5, BAR_ITF14}, {BAR_ITF}, BAR_FAMILY_ERR, ""},
      {{BAR_EAN, BAR_C128, BAR_QR}, {BAR_EAN, BAR_C128, BAR_QR}, REC_OK, ""},
  };
  for (const Case& test : cases) {
    Set output{};
    // A null previous set leaves no newcomer to favour, so fixed preferences decide: Postnet stays
    // and Planet Code goes.
    EXPECT_EQ(kRecCheckBarTypes(0, &test.input.values, &output.values, nullptr), test.result) << test.text;
    EXPECT_TRUE(output == test.output) << test.text;
    // An empty text here means that the message goes unchecked, not that the result is REC_OK: the
    // ITF row expects BAR_FAMILY_ERR.
    if (!test.text.empty()) {
      EXPECT_EQ(LastErrorText(), test.text);
    }
  }
}

TEST_F(BarcodeTypes, TheDefaultModuleRefusesWhatItCannotRead) {
  sts_OcrMgrDefaultRecognitionModule = RM_BAR;
  const Set aztec{BAR_AZTEC};
  EXPECT_EQ(kRecCheckBarTypes(0, &aztec.values, nullptr, nullptr), BAR_NOTSUPPORTED_ERR);
  sts_OcrMgrDefaultRecognitionModule = RM_RESERVED_P;
  const Set databar{BAR_EAN, BAR_DATABAR_LTD};
  Set output{};
  const TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecCheckBarTypes(0, &databar.values, &output.values, nullptr), BAR_NOTSUPPORTED_ERR);
  SetLogFile("");
  EXPECT_TRUE(output == Set{BAR_EAN});
  // The log shows the set that the module reads.
  EXPECT_NE(folder.Read("log").find("1 BarEna:Supp: 0=BAR_EAN\n"), std::string::npos) << folder.Read("log");
}

TEST_F(BarcodeTypes, ASetIsStoredAsGivenAndABadValueIsRefused) {
  Set odd{BAR_EAN};
  odd.values[BAR_C128] = 2;
  const TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecSetBarTypes(0, &odd.values), API_PARAMETER_ERR);
  SetLogFile("");
  // The set is checked by the call that checks sets, whose trace log readers know.
  EXPECT_NE(folder.Read("log").find(">kRecCheckBarTypes(sid=0, pBarEnaIn="), std::string::npos) << folder.Read("log");
  Set stored{};
  EXPECT_EQ(kRecGetBarTypes(0, &stored.values), REC_OK);
  // The refusal does not undo the storing: the value 2 is read back although the set call returned
  // an error.
  EXPECT_EQ(stored.values[BAR_C128], 2);
  EXPECT_EQ(kRecCheckBarTypes(0, nullptr, nullptr, nullptr), API_PARAMETER_ERR);

  const Set conflict{BAR_EAN, BAR_POSTNET};
  EXPECT_EQ(kRecSetBarTypes(0, &conflict.values), BAR_COMBINATION_ERR);
  EXPECT_EQ(kRecGetBarTypes(0, &stored.values), REC_OK);
  // Unlike the output of kRecCheckBarTypes, the stored set keeps both conflicting types.
  EXPECT_TRUE(stored == conflict);
}

TEST_F(BarcodeTypes, InformationAndTheAutomaticSet) {
  BAR_INFO info{};
  // BAR_SIZE is the length of the array and no real type, yet it is answered with REC_OK and a
  // placeholder entry.
  EXPECT_EQ(kRecGetBarInfo(BAR_SIZE, &info), REC_OK);
  EXPECT_EQ(info.flags, 0);
  EXPECT_STREQ(info.id, "BAR_SIZE");
  EXPECT_STREQ(info.name, "Invalid barcode type");
  EXPECT_EQ(kRecGetBarInfo(BAR_4STATE_DK1, &info), REC_OK);
  EXPECT_EQ(info.flags, 0x3004);
  EXPECT_STREQ(info.name, "Deprecated. 4-State Denmark");
  const char* name = nullptr;
  EXPECT_EQ(kRecGetBarTypeName(BAR_QR, &name), REC_OK);
  EXPECT_STREQ(name, "QR Code (Quick Response)");

  Set automatic{};
  EXPECT_EQ(kRecGetAutoBarTypes(0, &automatic.values), REC_OK);
  EXPECT_EQ(std::count(automatic.values, automatic.values + BAR_SIZE, 1), 17);
  sts_barEnable1D2D = false;
  EXPECT_EQ(kRecGetAutoBarTypes(0, &automatic.values), REC_OK);
  // The same array is passed again, so 14 also shows that the call clears entries: at least three
  // of the 17 ones are overwritten.
  EXPECT_EQ(std::count(automatic.values, automatic.values + BAR_SIZE, 1), 14);
}

}  // namespace
}  // namespace velmora::test
