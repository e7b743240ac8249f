/*
 * Runs the form search from end to end: drawn template pages are saved to files, loaded back as a
 * library and matched against filled copies that were moved and turned. SaveTemplates must run
 * before a test loads the folder or the zip, and BestFor turns one search into a name that can be
 * compared. Two tests skip the files and cast CFormTemplate objects to handles, to check refused
 * requests and the choice by name and page range. The last one goes on to apply the match,
 * recognise the page and count misread characters.
 */
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/library.h>
#include <velmora/recognition.h>

#include <string>

#include "core/tunables/by_name.h"
#include "forms/match/match_template.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/letters/letter_store.h"
#include "page/zones/zone.h"
#include "tests/forms/form_drawings.h"
#include "tests/support/edit_distance.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// 5 mm at 300 dpi.
constexpr int kShift = 59;
constexpr double kTurn = 1.0;
constexpr int kLeastConfidence = 65;

// Owns a loaded array, so a test that an ASSERT ends early still frees it. Pass it by reference: a
// copy would free the same array again.
struct Library {
  HFORMTEMPLATE* array = nullptr;
  int length = 0;
  ~Library() {
    if (array) kRecFreeFormTemplateArray(array, length, true);
  }
};

class TemplateMatching : public testing::Test {
 protected:
  // The ASSERT macros return from the function they stand in, so this has to return void, and a
  // failure ends only this helper.
  void SaveTemplates() {
    ASSERT_TRUE(test::RunProgram("mkdir -p lib", folder_.Path()).Succeeded());
    for (int kind = 0; kind < test::kFormKinds; ++kind) {
      const std::unique_ptr<CPage> page = test::MakeTemplatePage(kind);
      ASSERT_EQ(page->UserZoneCount(), 4 + static_cast<int>(test::FormFields().size()));
      // The file's stem becomes the template's name, which the tests later compare with the name
      // of the best match.
      const std::string path = folder_.Path("lib/" + test::FormKinds()[kind].name + ".zon");
      ASSERT_EQ(kRecSaveFormTemplateU8(0, page.get(), path.c_str()), REC_OK);
    }
    // Zipping from inside lib puts the files at the root of the archive, so no "lib/" gets into
    // their entry names.
    ASSERT_TRUE(test::RunProgram("cd lib && zip -qr ../lib.zip .", folder_.Path()).Succeeded());
  }

  // The name of the best template for the page, or the search's error.
  static std::string BestFor(CPage& page, const Library& library, int* confidence,
                             HFORMTMPLCOLLECTION* kept = nullptr) {
    HFORMTMPLCOLLECTION collection = nullptr;
    HMATCHINGID best = nullptr;
    int matches = 0;
    // With no form path and -1 for both ends of the page range, every template of the library
    // takes part.
    const RECERR result = kRecFindFormTemplateU8(0, &page, library.array, library.length, nullptr, -1, -1, &collection,
                                                 &best, confidence, &matches);
    // This text stays the result unless both the search and the name query succeed, so a failed
    // search shows its code in the test's message.
    std::string name = "error " + std::to_string(result);
    char* full = nullptr;
    if (result == REC_OK && kRecGetMatchingInfoU8(best, &full, nullptr, nullptr, nullptr) == REC_OK) {
      name = full;
      kRecFree(full);
    }
    // A caller that passes `kept` receives the collection even after a failed search and must free
    // it. Otherwise it is freed here, after the name has been read through `best`, which is a
    // match from that collection.
    if (kept)
      *kept = collection;
    else if (collection)
      kRecFreeFormTemplateCollection(collection);
    return name;
  }

  // The locals of a test body are destroyed before these members, so a Library frees its array
  // while library_ still exists.
  test::StartedLibrary library_;
  test::TempFolder folder_;
};

TEST_F(TemplateMatching, MovedAndTurnedCopiesFindTheirOwnTemplateInAFolderAndAZip) {
  SaveTemplates();
  for (const std::string& library_path : {folder_.Path("lib"), folder_.Path("lib.zip")}) {
    Library library;
    ASSERT_EQ(kRecLoadFormTemplateLibraryU8(0, library_path.c_str(), false, &library.array, &library.length), REC_OK);
    ASSERT_EQ(library.length, test::kFormKinds);
    for (int copy = 0; copy < 10; ++copy) {
      const int kind = copy % test::kFormKinds;
      // Even copies get 59, 59 and a turn of 1.0, odd ones -59, 59 and -1.0, so both directions
      // are tried.
      const int sign = copy % 2 == 0 ? 1 : -1;
      const std::unique_ptr<CPage> page = test::FilledPage(kind, copy, sign * kShift, kShift, sign * kTurn);
      int confidence = 0;
      EXPECT_EQ(BestFor(*page, library, &confidence), test::FormKinds()[kind].name) << library_path << " " << copy;
      EXPECT_GE(confidence, kLeastConfidence) << copy;
    }
  }
}

TEST_F(TemplateMatching, AForeignPageIsRefusedAndTheReportIsWellFormedXml) {
  SaveTemplates();
  Library library;
  ASSERT_EQ(kRecLoadFormTemplateLibraryU8(0, folder_.Path("lib").c_str(), false, &library.array, &library.length),
            REC_OK);

  test::PagePainter letter(test::kFormWidth, test::kFormHeight);
  letter.Paragraph({160, 200, 1840, 2400}, test::Prose(300, 7), {.points = 12});
  std::unique_ptr<CPage> foreign = test::PageOf(letter);
  int confidence = -1;
  HFORMTMPLCOLLECTION collection = nullptr;
  // Only the prefix is compared, so any error code counts as a refusal.
  EXPECT_EQ(BestFor(*foreign, library, &confidence, &collection).substr(0, 5), "error");
  EXPECT_EQ(kRecGetMatchingInfoU8(nullptr, nullptr, nullptr, nullptr, nullptr), IMG_MATCHHANDLE_ERR);
  // The refused search must still hand out a collection, since the report below is made from it.
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(get_int_value("save_enable"), 1);  // the search's recognitions dump nothing, and leave dumps on
  char* report = nullptr;
  ASSERT_EQ(kRecGetFindFormTemplateInfoU8(collection, &report), REC_OK);
  const std::string text = report;
  kRecFree(report);
  // The space after the name keeps longer element names that begin with "match" from being taken
  // for a match.
  EXPECT_EQ(text.find("<match "), std::string::npos);
  EXPECT_NE(text.find("matchings=\"0\""), std::string::npos);
  folder_.Write("refused.xml", text);

  const std::unique_ptr<CPage> filled = test::FilledPage(2, 3, kShift, -kShift, kTurn);
  HFORMTMPLCOLLECTION found = nullptr;
  EXPECT_EQ(BestFor(*filled, library, &confidence, &found), "warranty");
  ASSERT_EQ(kRecGetFindFormTemplateInfoU8(found, &report), REC_OK);
  const std::string matched = report;
  kRecFree(report);
  EXPECT_NE(matched.find("<match "), std::string::npos);
  EXPECT_NE(matched.find("OCR=\"WARRANTY\""), std::string::npos);
  folder_.Write("matched.xml", matched);
  // One run checks both files, the report without a match and the one with a match, and fails if
  // either is malformed.
  EXPECT_TRUE(test::RunProgram("xmllint --noout refused.xml matched.xml", folder_.Path()).Succeeded());

  EXPECT_EQ(kRecFreeFormTemplateCollection(collection), REC_OK);
  EXPECT_EQ(kRecFreeFormTemplateCollection(found), REC_OK);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(TemplateMatching, RequestsThatCannotBeSearchedAreRefusedBeforeAnyRecognition) {
  const std::unique_ptr<CPage> made = test::MakeTemplatePage(0);
  CFormTemplate form_template;
  ASSERT_EQ(form_template.Init(made.get()), REC_OK);
  // The number after the dot is the form page, here 2, which the page ranges in the requests are
  // measured against.
  form_template.name = u"invoice.2";
  CFormTemplate with_bitmap(form_template);
  with_bitmap.anchorZones.front()->anchor = std::make_unique<CBitmapAnchor>();

  const std::unique_ptr<CPage> page = test::FilledPage(0, 0, 0, 0, 0);
  HFORMTEMPLATE one[] = {reinterpret_cast<HFORMTEMPLATE>(&form_template)};
  HFORMTEMPLATE nulls[] = {nullptr, nullptr};
  HFORMTEMPLATE bitmap[] = {reinterpret_cast<HFORMTEMPLATE>(&with_bitmap)};
  HFORMTEMPLATE dead[] = {reinterpret_cast<HFORMTEMPLATE>(this)};
  struct Request {
    HFORMTEMPLATE* array;
    int length;
    const char* path;
    int first, last;
    RECERR expected;
  };
  // The last three rows show the filters: a range from 3 on leaves out page 2, "inv" fits the name
  // but 0 to 1 ends before page 2, and "pay" does not begin the name. The row with `dead` passes a
  // pointer to an object that is no template, and gets the handle error instead of the parameter
  // error.
  const Request requests[] = {
      {one, 0, nullptr, -1, -1, API_PARAMETER_ERR},   {one, 1, nullptr, 3, 2, API_PARAMETER_ERR},
      {nulls, 2, nullptr, -1, -1, API_PARAMETER_ERR}, {bitmap, 1, nullptr, -1, -1, API_PARAMETER_ERR},
      {dead, 1, nullptr, -1, -1, PAGE_HANDLE_ERR},    {one, 1, nullptr, 3, -1, API_PARAMETER_ERR},
      {one, 1, "inv", 0, 1, API_PARAMETER_ERR},       {one, 1, "pay", -5, -1, API_PARAMETER_ERR},
  };
  for (const Request& request : requests) {
    // The outputs start with values that no refusal should leave behind, so the checks below prove
    // that the call cleared them.
    HFORMTMPLCOLLECTION collection = reinterpret_cast<HFORMTMPLCOLLECTION>(this);
    int confidence = -1, matches = -1;
    EXPECT_EQ(kRecFindFormTemplateU8(0, page.get(), request.array, request.length, request.path, request.first,
                                     request.last, &collection, nullptr, &confidence, &matches),
              request.expected)
        << request.length << " " << request.first << " " << request.last;
    EXPECT_EQ(collection, nullptr);
    EXPECT_EQ(confidence, 0);
    EXPECT_EQ(matches, 0);
  }
  // A page without letters shows that no request got as far as recognition.
  EXPECT_EQ(page->GetLetters().Count(), 0);
}

TEST_F(TemplateMatching, ThePageRangeAndTheFormPathChooseTheTemplatesThatTakePart) {
  const std::unique_ptr<CPage> made = test::MakeTemplatePage(0);
  CFormTemplate second, plain;
  ASSERT_EQ(second.Init(made.get()), REC_OK);
  second.name = u"forms/invoice.2";
  // Both templates have the same zones, so only their names can decide which one takes part.
  plain = second;
  plain.name = u"invoice";
  HFORMTEMPLATE both[] = {reinterpret_cast<HFORMTEMPLATE>(&plain), reinterpret_cast<HFORMTEMPLATE>(&second)};
  const std::unique_ptr<CPage> page = test::FilledPage(0, 1, 20, 20, 0);

  HFORMTMPLCOLLECTION collection = nullptr;
  HMATCHINGID best = nullptr;
  int confidence = 0, matches = 0;
  // "for" begins "forms/invoice.2" but not "invoice", and the range 2 to -1 is open at its end, so
  // page 2 falls within it.
  ASSERT_EQ(kRecFindFormTemplateU8(0, page.get(), both, 2, "for", 2, -1, &collection, &best, &confidence, &matches),
            REC_OK);
  const CFormTemplateCollection* searched = CFormTemplateCollection::CheckHandle(collection);
  ASSERT_NE(searched, nullptr);
  // A template left out keeps its slot and is only disabled, so templateIndex still counts along
  // the array that was passed in.
  EXPECT_FALSE(searched->templates[0]->enabled);
  EXPECT_TRUE(searched->templates[1]->enabled);
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(CMatchTemplate::CheckHandle(best)->templateIndex, 1);
  // Starting from `best` rather than null shows that the call itself sets `next` to null when
  // there is no further match.
  HMATCHINGID next = best;
  EXPECT_EQ(kRecGetNextMatchingTemplate(best, &next, &confidence), IMG_NOMORE_WARN);
  EXPECT_EQ(next, nullptr);
  char* path = nullptr;
  int form_page = 0;
  // The best match is asked of the page, not of the collection. Its name "forms/invoice.2" comes
  // back split into the path "forms" and the page 2.
  ASSERT_EQ(kRecGetBestMatchingInfoU8(page.get(), &path, &form_page, &confidence), REC_OK);
  EXPECT_STREQ(path, "forms");
  EXPECT_EQ(form_page, 2);
  kRecFree(path);
  EXPECT_EQ(kRecFreeFormTemplateCollection(collection), REC_OK);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The OCR zone that reads a user zone.
int OcrZoneOf(const CPage& page, int user_zone) {
  // The result is -1 when no OCR zone belongs to the user zone; the caller then leaves the read
  // text empty.
  for (int i = 0; i < page.OCRZoneCount(); ++i)
    if (page.OCRZone(i)->u_zone_ind == user_zone) return i;
  return -1;
}

TEST_F(TemplateMatching, TheFieldsOfMatchedCopiesAreReadEachInItsOwnZone) {
  SaveTemplates();
  Library library;
  ASSERT_EQ(kRecLoadFormTemplateLibraryU8(0, folder_.Path("lib").c_str(), false, &library.array, &library.length),
            REC_OK);
  size_t characters = 0, errors = 0;
  for (int copy = 0; copy < test::kFormKinds; ++copy) {
    const std::unique_ptr<CPage> page = test::FilledPage(copy, copy, kShift, -kShift, copy % 2 == 0 ? kTurn : -kTurn);
    HFORMTMPLCOLLECTION collection = nullptr;
    HMATCHINGID best = nullptr;
    int confidence = 0, matches = 0;
    ASSERT_EQ(kRecFindFormTemplateU8(0, page.get(), library.array, library.length, nullptr, -1, -1, &collection, &best,
                                     &confidence, &matches),
              REC_OK);
    // The match must be applied before its collection is freed, and the zones must be in place
    // before recognition reads them.
    ASSERT_EQ(kRecApplyFormTemplateEx(0, page.get(), best), REC_OK) << copy;
    kRecFreeFormTemplateCollection(collection);
    ASSERT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK) << copy;
    const std::vector<std::string> fills = test::FillTexts(copy);
    for (size_t f = 0; f < fills.size(); ++f) {
      int user_zone = -1;
      ASSERT_EQ(kRecGetNextZoneByNameU8(page.get(), test::FormFields()[f].name.c_str(), -1, &user_zone), REC_OK);
      const int ocr_zone = OcrZoneOf(*page, user_zone);
      std::u16string read;
      WCHAR* text = nullptr;
      int length = 0;
      // When the zone is missing or the call fails, `read` stays empty and the whole fill counts
      // as misread.
      if (ocr_zone >= 0 && kRecGetOCRZoneTextW(0, page.get(), ocr_zone, &text, &length) == REC_OK && text) {
        read.assign(text, length);
        kRecFree(text);
      }
      // Blanks and line ends are dropped from the read text only, so a blank in a fill would count
      // as an error.
      std::erase_if(read, [](char16_t unit) { return unit == u' ' || unit == u'\n' || unit == u'\r'; });
      const std::u16string truth(fills[f].begin(), fills[f].end());
      characters += truth.size();
      // The cap keeps one bad field from costing more than its own length: a distance of 25 on a
      // fill of 10 characters adds 10.
      errors += std::min(test::EditDistance<char16_t>(read, truth), truth.size());
    }
  }
  // At most one character in twenty may be wrong, so 200 characters allow 10 errors.
  EXPECT_LE(errors * 20, characters) << errors << " of " << characters << " characters misread";
}

}  // namespace
}  // namespace velmora
