/*
 * Exercises the calls that attach named attributes to a page and its zones, and those that move a
 * zone's form field in and out as XML or by name. A new fixture for each test supplies one page
 * with two zones, reached through the raw handle page_ while owner_ keeps the page alive. The
 * tests write through one call and read back through another, then look at the thread's last error
 * or the log to see which failures leave a trace. Strings handed out by the calls belong to the
 * caller and go back through kRecFree.
 */
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/zone_calls.h>

#include <functional>
#include <string>
#include <vector>

#include "page/images/new_page.h"
#include "support/error.h"
#include "support/log.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

class Attributes : public testing::Test {
 protected:
  // The checks are EXPECT because ASSERT contains a return statement with a value, which a
  // constructor cannot hold.
  Attributes() {
    EXPECT_EQ(ImgNewPage({1200, 1600}, {300, 300}, 1, &owner_), REC_OK);
    page_ = owner_.get();
    for (int top : {100, 400}) {
      ZONE zone;
      kRecInitZone(&zone);
      zone.rect = {100, top, 600, top + 200};
      EXPECT_EQ(kRecInsertZone(page_, II_CURRENT, &zone, -1), REC_OK);
    }
  }

  // Every key, in the order of enumeration.
  template <class Next>
  std::vector<std::u16string> Keys(Next next) {
    std::vector<std::u16string> keys;
    // The empty string asks for the first key; after that each key found is passed in to get its
    // successor.
    std::u16string previous;
    for (;;) {
      WCHAR* key = nullptr;
      WCHAR* value = nullptr;
      const RECERR result = next(previous.c_str(), &key, &value);
      if (result == IMG_NOMORE_WARN) {
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(value, nullptr);
        return keys;
      }
      EXPECT_EQ(result, REC_OK);
      // The key is copied before it is freed, since the next round reads it through
      // previous.c_str().
      previous = key;
      keys.push_back(previous);
      kRecFree(key);
      kRecFree(value);
    }
  }

  // Declared before owner_, so it is constructed before the page and destroyed after it.
  test::StartedLibrary library_;
  std::unique_ptr<CPage> owner_;
  HPAGE page_;
};

TEST_F(Attributes, KeysKeepTheirCaseAndEnumerateInCodeUnitOrder) {
  ASSERT_EQ(kRecSetTemplateAttributeW(page_, u"color", u"red"), REC_OK);
  ASSERT_EQ(kRecSetTemplateAttributeW(page_, u"Color", u"blue"), REC_OK);
  // Capital letters have lower code units than small ones: C is 0x43, Z is 0x5A and c is 0x63, so
  // this key belongs between the other two. It is set as UTF-8 and enumerated as wide text, so
  // both forms share one map.
  ASSERT_EQ(kRecSetTemplateAttributeU8(page_, "Zone", "B"), REC_OK);
  EXPECT_EQ(Keys([&](const WCHAR* previous, WCHAR** key, WCHAR** value) {
              return kRecGetNextTemplateAttributeW(page_, previous, key, value);
            }),
            (std::vector<std::u16string>{u"Color", u"Zone", u"color"}));

  char* value = nullptr;
  ASSERT_EQ(kRecGetTemplateAttributeU8(page_, "color", &value), REC_OK);
  EXPECT_STREQ(value, "red");
  kRecFree(value);

  // An empty value removes the key; reading a missing one is no error.
  ASSERT_EQ(kRecSetTemplateAttributeW(page_, u"color", u""), REC_OK);
  // value still holds the address freed above, so the null check proves that the call wrote its
  // output.
  ASSERT_EQ(kRecGetTemplateAttributeU8(page_, "color", &value), REC_OK);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(kRecSetTemplateAttributeW(page_, u"", u"x"), API_PARAMETER_ERR);

  // A key that is not in the map ends the enumeration at once.
  WCHAR* key = nullptr;
  WCHAR* found = nullptr;
  EXPECT_EQ(kRecGetNextTemplateAttributeW(page_, u"Absent", &key, &found), IMG_NOMORE_WARN);
}

TEST_F(Attributes, ZoneAttributesAndTheQuietLookup) {
  ASSERT_EQ(kRecSetZoneAttributeW(page_, 1, u"field", u"total"), REC_OK);
  // Writing refuses index -1, while reading accepts it below and reaches zone 1, the last of the
  // two.
  EXPECT_EQ(kRecSetZoneAttributeW(page_, -1, u"field", u"total"), ZONE_INDEX_ERR);
  WCHAR* value = nullptr;
  ASSERT_EQ(kRecGetZoneAttributeW(page_, -1, u"field", &value), REC_OK);
  EXPECT_EQ(std::u16string_view(value), u"total");
  kRecFree(value);

  // A known error is planted first. The key with a leading question mark fails with the same
  // result as the plain one, but leaves the planted error in place.
  SetError(FILE_EOF_ERR);
  EXPECT_EQ(kRecGetZoneAttributeW(page_, 1, u"?absent", &value), API_PARAMETER_ERR);
  EXPECT_EQ(LastError(), FILE_EOF_ERR);
  EXPECT_EQ(kRecGetZoneAttributeW(page_, 1, u"absent", &value), API_PARAMETER_ERR);
  EXPECT_EQ(LastError(), API_PARAMETER_ERR);
  EXPECT_EQ(kRecGetZoneAttributeW(page_, 5, u"field", &value), ZONE_INDEX_ERR);

  EXPECT_EQ(Keys([&](const WCHAR* previous, WCHAR** key, WCHAR** found) {
              return kRecGetNextZoneAttributeW(page_, -1, previous, key, found);
            }),
            (std::vector<std::u16string>{u"field"}));
  // Zone 0 was given no attribute, so its first step already ends the enumeration: attributes are
  // kept per zone.
  EXPECT_TRUE(Keys([&](const WCHAR* previous, WCHAR** key, WCHAR** found) {
                return kRecGetNextZoneAttributeW(page_, 0, previous, key, found);
              }).empty());
}

TEST_F(Attributes, AFormFieldTravelsAsXml) {
  // Starts as a non-null pointer, so that null afterwards shows the output was written for a zone
  // without a field.
  char* xml = reinterpret_cast<char*>(this);
  ASSERT_EQ(kRecGetZoneFormFieldXmlData(page_, 0, &xml), REC_OK);
  EXPECT_EQ(xml, nullptr);

  ASSERT_EQ(kRecCreateCombInfo(page_, 0, true, CSH_FULL), REC_OK);
  ASSERT_EQ(kRecGetZoneFormFieldXmlData(page_, 0, &xml), REC_OK);
  ASSERT_NE(xml, nullptr);
  EXPECT_NE(std::string_view(xml).find("FormCombField"), std::string_view::npos) << xml;
  // The text read from zone 0 gives zone 1 its field, and kRecIsComb then confirms the comb
  // without zone 1 ever being set up directly.
  ASSERT_EQ(kRecSetZoneFormFieldXmlData(page_, 1, xml), REC_OK);
  kRecFree(xml);
  INTBOOL comb = false;
  ASSERT_EQ(kRecIsComb(page_, 1, &comb), REC_OK);
  EXPECT_TRUE(comb);

  EXPECT_EQ(kRecSetZoneFormFieldXmlData(page_, 0, "<NotAField/>"), API_PARAMETER_ERR);
  EXPECT_EQ(kRecSetZoneFormFieldXmlData(page_, 0, nullptr), API_PARAMETER_ERR);

  ASSERT_EQ(kRecSetZoneFormFieldName(page_, 0, u"Total"), REC_OK);
  WCHAR* name = nullptr;
  ASSERT_EQ(kRecGetZoneFormFieldName(page_, 0, &name), REC_OK);
  EXPECT_EQ(std::u16string_view(name), u"Total");
  kRecFree(name);
  EXPECT_EQ(kRecGetZoneFormFieldName(page_, 0, nullptr), API_PARAMETER_ERR);
}

TEST_F(Attributes, FormFieldWorkLeavesTheEarlierErrorOnRecord) {
  // Differs from each result in the table, so the last error tells whether a call recorded its
  // own.
  constexpr RECERR kEarlier = ZONE_NOTFOUND_ERR;
  struct Case {
    const char* what;
    std::function<RECERR()> call;
    RECERR result;
    // True if the call's result replaces the last error, false if the earlier one stays.
    bool recorded;
  };
  char* xml = nullptr;
  // XML that cannot be used as a field goes unrecorded, while a null argument or a bad zone index
  // is recorded. With zone 7 and unusable XML together, the index error wins.
  const Case cases[] = {
      {"no field in the text", [&] { return kRecSetZoneFormFieldXmlData(page_, 0, "<NotAField/>"); }, API_PARAMETER_ERR,
       false},
      {"no XML", [&] { return kRecSetZoneFormFieldXmlData(page_, 0, "<unclosed"); }, API_PARAMETER_ERR, false},
      {"no text", [&] { return kRecSetZoneFormFieldXmlData(page_, 0, nullptr); }, API_PARAMETER_ERR, true},
      {"no zone", [&] { return kRecSetZoneFormFieldXmlData(page_, 7, "<NotAField/>"); }, ZONE_INDEX_ERR, true},
      {"no output", [&] { return kRecGetZoneFormFieldXmlData(page_, 0, nullptr); }, API_PARAMETER_ERR, true},
      {"no zone to read", [&] { return kRecGetZoneFormFieldXmlData(page_, 7, &xml); }, ZONE_INDEX_ERR, true},
      {"no name", [&] { return kRecSetZoneFormFieldName(page_, 0, nullptr); }, API_PARAMETER_ERR, true},
  };
  for (const Case& c : cases) {
    // Planted anew for each case, because a recorded failure overwrites it.
    SetError(kEarlier);
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(LastError(), c.recorded ? c.result : kEarlier) << c.what;
  }
}

TEST_F(Attributes, SettingAFieldNameWritesNoReturnLine) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecSetZoneFormFieldName(page_, 0, u"Total"), REC_OK);
  EXPECT_EQ(kRecSetOCRZoneFormFieldName(page_, 0, u"Total"), ZONE_INDEX_ERR);
  EXPECT_EQ(kRecSetZoneFormFieldName(page_, 0, nullptr), API_PARAMETER_ERR);
  SetLogFile("");
  const std::string log = folder.Read("log");
  EXPECT_NE(log.find(">kRecSetZoneFormFieldName(hPage="), std::string::npos) << log;
  EXPECT_NE(log.find(">kRecSetOCRZoneFormFieldName(hPage="), std::string::npos) << log;
  // Both function names end in FormFieldName, so this one search covers the success and the two
  // failures.
  EXPECT_EQ(log.find("FormFieldName Return"), std::string::npos) << log;
}

}  // namespace
}  // namespace velmora
