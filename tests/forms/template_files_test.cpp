/*
 * Covers form templates as objects and as files. The first tests build a CFormTemplate from a page
 * and check its anchor list, handle checks and scaling to another page. The later ones save pages
 * to a temporary folder and load them back, singly or as a library from a folder or zip archive,
 * where the path inside the library becomes the template's name. Failure tests require null
 * outputs, and the count of live templates must return to zero, so each load has to be matched by
 * a free.
 */
#include <gtest/gtest.h>
#include <velmora/forms.h>
#include <velmora/zone_calls.h>

#include <string>

#include "forms/template/form_template.h"
#include "forms/template/template_files.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/images/new_page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/log.h"
#include "support/text.h"
#include "tests/forms/template_page.h"
#include "tests/support/library.h"
#include "tests/support/mutations.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

class TemplatePage : public test::TemplatePageTest {
 protected:
  // Saving can change the page itself: if it has no anchors, its ignore zones get bitmap anchors.
  // A failed save is reported, but the path is still returned.
  std::string SaveAs(const test::TempFolder& folder, const std::string& name) {
    const std::string path = folder.Path(name);
    EXPECT_EQ(kRecSaveFormTemplateU8(0, page_.get(), path.c_str()), REC_OK);
    return path;
  }
};

TEST_F(TemplatePage, OnlyIgnoreZonesWithAnAnchorAreAnchorZones) {
  AddZone(ZT_FLOW, {100, 100, 600, 200});
  AddZone(ZT_IGNORE, {100, 300, 600, 400});
  const int text = AddTextAnchor({100, 500, 600, 600}, u"Invoice");
  const int field = AddZone(ZT_FLOW, {100, 700, 600, 800});
  // An anchor on a flow zone does not make it an anchor zone; type and anchor must both fit. Of
  // the four zones only the one at index text passes.
  page_->UserZone(field)->AttachAnchorInfo(std::make_unique<CTextAnchor>());

  CFormTemplate made;
  ASSERT_EQ(made.Init(page_.get()), REC_OK);
  EXPECT_EQ(made.ZoneCount(), 4);
  ASSERT_EQ(made.AnchorCount(), 1);
  // The anchor list points at the very objects held in zones; it has no zones of its own.
  EXPECT_EQ(made.anchorZones[0], made.zones[text].get());
  EXPECT_EQ(made.resolution, (SIZE{300, 300}));

  CFormTemplate copy(made);
  ASSERT_EQ(copy.AnchorCount(), 1);
  // A copy must point into its own zones. Pointers taken over from the source would dangle once
  // the source is destroyed.
  EXPECT_EQ(copy.anchorZones[0], copy.zones[text].get());
}

TEST_F(TemplatePage, HandlesOfOneKindAreNoHandlesOfTheOther) {
  auto made = std::make_unique<CFormTemplate>();
  CFormTemplateCollection collection;
  EXPECT_EQ(CFormTemplate::CheckHandle(made.get()), made.get());
  EXPECT_EQ(CFormTemplateCollection::CheckHandle(&collection), &collection);
  EXPECT_EQ(CFormTemplate::CheckHandle(&collection), nullptr);
  EXPECT_EQ(LastError(), PAGE_HANDLE_ERR);
  EXPECT_EQ(CFormTemplateCollection::CheckHandle(made.get()), nullptr);
  // The address is kept after the template is destroyed, and the check has to refuse it.
  const void* gone = made.get();
  made.reset();
  EXPECT_EQ(CFormTemplate::CheckHandle(gone), nullptr);
  // The collection is a local object, so the call must refuse it and not delete it.
  EXPECT_EQ(kRecFreeFormTemplate(reinterpret_cast<HFORMTEMPLATE>(&collection)), PAGE_HANDLE_ERR);
}

// On a page that may have been rendered at a screen resolution, the anchors that place the template may lie anywhere.
TEST_F(TemplatePage, AScreenResolutionFreesTheDriftOfThePlacingAnchors) {
  struct Case {
    bool with_positional;
    std::vector<bool> automatic;  // per anchor: positional (if any), selector, reference, check
  };
  // With a positional anchor, the positional and selector anchors get the automatic drift. Without
  // one, the reference anchor takes over the placing and gets it in place of the positional. The
  // check anchor keeps its own drift in both cases.
  for (const Case& test : {Case{true, {true, true, false, false}}, Case{false, {true, true, false}}}) {
    // Both cases use the same page, so the zones of the first must go before the second adds its
    // own.
    page_->FreeUserZoneBuffer();
    if (test.with_positional) AddTextAnchor({100, 100, 400, 200}, u"Positional", AT_POSITIONAL);
    AddTextAnchor({100, 300, 400, 400}, u"Selector", AT_SELECTOR);
    AddTextAnchor({100, 500, 400, 600}, u"Reference", AT_REFERENCE);
    AddTextAnchor({100, 700, 400, 800}, u"Checking", AT_CHECK);
    CFormTemplate made;
    ASSERT_EQ(made.Init(page_.get()), REC_OK);

    std::unique_ptr<CPage> screen;
    ASSERT_EQ(ImgNewPage({800, 1100}, {96, 96}, 1, &screen), REC_OK);
    ASSERT_EQ(made.TransformToPage(screen.get()), REC_OK);
    // 100 pixels at 300 dpi are 100 x 96 / 300 = 32 pixels at 96 dpi.
    EXPECT_EQ(made.zones[0]->rect.left, 32);
    for (size_t k = 0; k < test.automatic.size(); ++k) {
      const bool automatic = made.anchorZones[k]->GetAnchorInfo()->drift.cx == CAnchor::kAutomaticDrift;
      EXPECT_EQ(automatic, test.automatic[k]) << "anchor " << k << (test.with_positional ? "" : " without positional");
    }
  }
}

TEST_F(TemplatePage, ZonesAreScaledAsOneWithTheirRectangles) {
  const int index = AddZone(ZT_FLOW, {101, 103, 407, 211});
  // Two parts that meet at y 157, the lower one narrower. The odd coordinates do not scale to
  // whole pixels: 101 becomes 67.3 at 200 dpi and 157 becomes 69.6 at 133 dpi. Rounding the parts
  // differently from the outer rectangle could push a part outside it.
  const RECT parts[] = {{101, 103, 407, 157}, {101, 157, 301, 211}};
  ASSERT_TRUE(page_->UserZone(index)->SetRects(parts));
  CFormTemplate made;
  ASSERT_EQ(made.Init(page_.get()), REC_OK);
  std::unique_ptr<CPage> other;
  ASSERT_EQ(ImgNewPage({1600, 1400}, {200, 133}, 1, &other), REC_OK);
  made.TransformToPage(other.get());
  const CZone& zone = *made.zones[index];
  for (const RECT& part : zone.Rects()) {
    EXPECT_GE(part.left, zone.rect.left);
    EXPECT_GE(part.top, zone.rect.top);
    EXPECT_LE(part.right, zone.rect.right);
    EXPECT_LE(part.bottom, zone.rect.bottom);
  }
  EXPECT_EQ(made.resolution, (SIZE{200, 133}));
}

TEST(TemplateNames, ANumericExtensionIsThePageOfTheForm) {
  struct Case {
    std::u16string_view name;
    std::u16string_view form;
    int page;
  };
  // The folders are dropped from the form's name. A last part that is not a number, as in a.b,
  // stays in the name and gives page 0, and a lone final dot is removed. 99999999999 does not fit
  // in a 32-bit int, so it is treated as part of the name too.
  for (const Case& test :
       {Case{u"Invoice/Invoice.2", u"Invoice", 2}, Case{u"letter", u"letter", 0}, Case{u"Forms/Tax/Tax.12", u"Tax", 12},
        Case{u"a.b", u"a.b", 0}, Case{u"Plain.", u"Plain", 0}, Case{u"Big.99999999999", u"Big.99999999999", 0}}) {
    const TemplateNameParts parts = SplitTemplateName(test.name);
    EXPECT_EQ(parts.formPath, test.form) << ToUtf8(test.name);
    EXPECT_EQ(parts.formPage, test.page) << ToUtf8(test.name);
  }
  EXPECT_EQ(TemplatePageNumber(u"Invoice/Invoice.3"), 3);
  // Here a name without a page number gives -1, where SplitTemplateName gives 0.
  EXPECT_EQ(TemplatePageNumber(u"Invoice"), -1);
}

TEST_F(TemplatePage, ASavedTemplateLoadsNamedAfterItsFile) {
  AddZone(ZT_FLOW, {100, 1000, 900, 1100});
  AddTextAnchor({100, 100, 600, 200}, u"Tax return");
  const test::TempFolder folder;
  // Only the last extension is taken off, which leaves tax.form; since form is no number, the page
  // is 0.
  const std::string path = SaveAs(folder, "tax.form.zon");

  HFORMTEMPLATE loaded = nullptr;
  ASSERT_EQ(kRecLoadFormTemplateU8(0, &loaded, path.c_str()), REC_OK);
  WCHAR* name = nullptr;
  WCHAR* form = nullptr;
  // A start value other than 0, so that the 0 expected below must have been written by the call.
  int form_page = -5;
  ASSERT_EQ(kRecGetFormTemplateInfoW(loaded, &name, &form, &form_page), REC_OK);
  EXPECT_EQ(std::u16string_view(name), u"tax.form");
  EXPECT_EQ(form_page, 0);
  kRecFree(name);
  kRecFree(form);

  const CFormTemplate& made = *CFormTemplate::CheckHandle(loaded);
  // The page was made at 300 dpi, but the loaded template measures in twips, 1440 to the inch.
  EXPECT_EQ(made.resolution, (SIZE{1440, 1440}));
  ASSERT_EQ(made.AnchorCount(), 1);
  EXPECT_EQ(made.anchorZones[0]->rect.left, 480);  // 100 pixels at 300 dpi in twips
  // An anchor stores a resolution of its own, which has to agree with that of the template's
  // zones.
  EXPECT_EQ(made.anchorZones[0]->GetAnchorInfo()->resolution, (SIZE{1440, 1440}));
  EXPECT_EQ(kRecFreeFormTemplate(loaded), REC_OK);
}

TEST_F(TemplatePage, ASaveWithoutAnchorsMakesBitmapAnchorsOfTheIgnoreZones) {
  AddZone(ZT_IGNORE, {100, 100, 300, 200});
  const int dropout = AddZone(ZT_IGNORE, {100, 400, 300, 500});
  // Marks the second ignore zone as a dropout colour zone, which the save must leave without an
  // anchor.
  page_->SetDropoutColorZone(dropout, true);
  const test::TempFolder folder;
  SaveAs(folder, "bitmaps.zon");
  // The anchor is looked up on the page that was saved, not on a loaded copy: saving altered the
  // page.
  ASSERT_NE(page_->GetUserZoneAnchorInfo(0), nullptr);
  EXPECT_EQ(page_->GetUserZoneAnchorInfo(0)->GetType(), AC_BITMAP);
  EXPECT_EQ(page_->GetUserZoneAnchorInfo(dropout), nullptr);
}

// A missing file name or output is answered without going on record: the thread's last error stays as it was.
TEST_F(TemplatePage, LoadRefusalsWriteNothing) {
  // For a null array the length of 3 does not matter, but a negative length is refused further
  // down even with a null array, and that refusal is recorded.
  EXPECT_EQ(kRecFreeFormTemplateArray(nullptr, 3, true), REC_OK);
  const auto last_error = [] { return kRecGetLastErrorU8(nullptr, nullptr, 0); };
  EXPECT_EQ(kRecLoadFormTemplateU8(0, nullptr, "any.zon"), API_PARAMETER_ERR);
  EXPECT_EQ(last_error(), REC_OK);
  // A non-null start value shows that a refused load still clears its output.
  HFORMTEMPLATE loaded = reinterpret_cast<HFORMTEMPLATE>(this);
  EXPECT_EQ(kRecLoadFormTemplateU8(0, &loaded, nullptr), API_PARAMETER_ERR);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(last_error(), REC_OK);
  EXPECT_EQ(kRecSaveFormTemplateU8(0, page_.get(), nullptr), API_PARAMETER_ERR);
  EXPECT_EQ(last_error(), REC_OK);
  EXPECT_EQ(kRecFreeFormTemplateArray(nullptr, -1, true), API_PARAMETER_ERR);
  EXPECT_EQ(last_error(), API_PARAMETER_ERR);
}

// Every form of the call that names a page's template traces under the wide form's name; reading the best match back
// and the post-processing of check boxes write no trace at all.
TEST_F(TemplatePage, TheFormCallsTraceAsTheyAlwaysHave) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecSetFormTemplateNameW(page_.get(), u"Invoice"), REC_OK);
  EXPECT_EQ(kRecSetFormTemplateNameA(page_.get(), "Invoice"), REC_OK);
  EXPECT_EQ(kRecSetFormTemplateNameU8(page_.get(), "Invoice"), REC_OK);
  char* path = nullptr;
  int form_page = -1, confidence = -1;
  EXPECT_EQ(kRecGetBestMatchingInfoU8(page_.get(), &path, &form_page, &confidence), REC_OK);
  EXPECT_EQ(ImgFormPostProcessCheckboxInfo(page_.get()), REC_OK);
  SetLogFile("");
  const std::string log = folder.Read("log");
  size_t entries = 0;
  for (size_t at = log.find(">kRecSetFormTemplateNameW(hPage="); at != std::string::npos;
       at = log.find(">kRecSetFormTemplateNameW(hPage=", at + 1)) {
    // The search resumes one character past the last hit, so each entry is counted once.
    ++entries;
  }
  EXPECT_EQ(entries, 3u) << log;
  // The bracket right after Name keeps the wide form's entries from matching here.
  EXPECT_EQ(log.find("kRecSetFormTemplateName("), std::string::npos) << log;
  EXPECT_EQ(log.find("kRecGetBestMatchingInfo"), std::string::npos) << log;
  EXPECT_EQ(log.find("ImgFormPostProcessCheckboxInfo"), std::string::npos) << log;
}

// Adds a small library on disk to the template page. All three files hold the same text anchor and
// differ only in name, so the tests can tell templates apart by name alone.
class TemplateLibrary : public TemplatePage {
 protected:
  // Invoice pages 1 and 2 in a folder of their own, and a letter at the top.
  void WriteLibrary(const test::TempFolder& folder) {
    ASSERT_TRUE(test::RunProgram("mkdir -p lib/Invoice", folder.Path()).Succeeded());
    // The anchor has to be a text: loading a library fails on a bitmap anchor. It stays on page_
    // after the files are written.
    AddTextAnchor({100, 100, 600, 200}, u"Invoice");
    SaveAs(folder, "lib/Invoice/Invoice.1.zon");
    SaveAs(folder, "lib/Invoice/Invoice.2.zon");
    SaveAs(folder, "lib/letter.zon");
  }

  std::vector<std::u16string> Names(HFORMTEMPLATE* array, int length) {
    std::vector<std::u16string> names;
    for (int i = 0; i < length; ++i) names.emplace_back(CFormTemplate::CheckHandle(array[i])->name);
    // Sorted, so that the tests do not depend on the order in which a library is read. The vector
    // owns its strings, which stay valid after the templates are freed.
    std::ranges::sort(names);
    return names;
  }
};

// A template whose field reaches past the page loads clipped, under the clipping's warning, alone and in a library.
TEST_F(TemplateLibrary, AZoneOffThePageLoadsClippedWithItsWarning) {
  AddZone(ZT_FLOW, {100, 1000, 900, 1100});
  AddTextAnchor({100, 100, 600, 200}, u"Tax return");
  const test::TempFolder folder;
  ASSERT_TRUE(test::RunProgram("mkdir lib", folder.Path()).Succeeded());
  // SaveAs returns the full path while Read takes one relative to the folder, so the folder's part
  // is cut off. The view refers to a temporary string that lives until the end of this statement.
  std::string saved = folder.Read(std::string_view(SaveAs(folder, "lib/tax.zon")).substr(folder.Path().size()));
  const size_t left = saved.find("left=\"");
  ASSERT_NE(left, std::string::npos);
  // Replaces the whole attribute. The opening left=" takes 6 characters, so the search for the
  // closing quote starts behind it; for left="480" the length comes to 10.
  saved.replace(left, saved.find('"', left + 6) - left + 1, "left=\"-1\"");
  const std::string path = folder.Write("lib/tax.zon", saved);

  HFORMTEMPLATE loaded = nullptr;
  // A warning is not a failure: the template is loaded and has to be freed as usual.
  ASSERT_EQ(kRecLoadFormTemplateU8(0, &loaded, path.c_str()), ZONE_CROPPED_WARN);
  ASSERT_NE(loaded, nullptr);
  const CFormTemplate& made = *CFormTemplate::CheckHandle(loaded);
  EXPECT_EQ(made.AnchorCount(), 1);
  EXPECT_EQ(kRecFreeFormTemplate(loaded), REC_OK);

  HFORMTEMPLATE* array = nullptr;
  int length = 0;
  ASSERT_EQ(kRecLoadFormTemplateLibraryU8(0, folder.Path("lib").c_str(), false, &array, &length), ZONE_CROPPED_WARN);
  EXPECT_EQ(Names(array, length), std::vector<std::u16string>{u"tax"});
  // With true the templates go along with the array, as the live count of zero confirms.
  EXPECT_EQ(kRecFreeFormTemplateArray(array, length, true), REC_OK);
  EXPECT_EQ(CFormTemplate::LiveCount(), 0u);
}

TEST_F(TemplateLibrary, AFolderAndAZipArchiveGiveTheSameTemplates) {
  const test::TempFolder folder;
  WriteLibrary(folder);
  // Zipped from inside lib, so the entries start at the library's root. Zipped from outside, they
  // would carry a lib/ prefix that the folder's names lack.
  ASSERT_TRUE(test::RunProgram("cd lib && zip -qr ../lib.zip .", folder.Path()).Succeeded());
  const std::vector<std::u16string> expected = {u"Invoice/Invoice.1", u"Invoice/Invoice.2", u"letter"};
  for (const std::string& path : {folder.Path("lib"), folder.Path("lib.zip")}) {
    HFORMTEMPLATE* array = nullptr;
    int length = 0;
    ASSERT_EQ(kRecLoadFormTemplateLibraryU8(0, path.c_str(), false, &array, &length), REC_OK) << path;
    EXPECT_EQ(Names(array, length), expected) << path;
    EXPECT_EQ(kRecFreeFormTemplateArray(array, length, true), REC_OK);
  }
}

TEST_F(TemplateLibrary, FolderLinksThatLeadBackAreWalkedOnce) {
  const test::TempFolder folder;
  WriteLibrary(folder);
  // Links back to the library and to one of its folders, beside a linked folder that lies outside it.
  ASSERT_TRUE(test::RunProgram("mkdir -p outside && cp lib/letter.zon outside/memo.zon && ln -s .. lib/Invoice/up && "
                               "ln -s . lib/here && ln -s ../outside lib/shared",
                               folder.Path())
                  .Succeeded());
  HFORMTEMPLATE* array = nullptr;
  int length = 0;
  ASSERT_EQ(kRecLoadFormTemplateLibraryU8(0, folder.Path("lib").c_str(), false, &array, &length), REC_OK);
  // The linked folder's template is named by the link, shared, and not by the folder it leads to.
  const std::vector<std::u16string> expected = {u"Invoice/Invoice.1", u"Invoice/Invoice.2", u"letter", u"shared/memo"};
  EXPECT_EQ(Names(array, length), expected);
  EXPECT_EQ(kRecFreeFormTemplateArray(array, length, true), REC_OK);
}

TEST_F(TemplateLibrary, ALibraryThatCannotBeSearchedLeavesNothingLoaded) {
  const test::TempFolder folder;
  WriteLibrary(folder);
  // The third invoice page is just the first 300 bytes of a template, which is too little to load.
  ASSERT_TRUE(test::RunProgram("mkdir empty && cp lib/letter.zon broken.zon && head -c 300 broken.zon > "
                               "lib/Invoice/Invoice.3.zon",
                               folder.Path())
                  .Succeeded());
  // Both outputs start with values that a failed load must replace by null and 0.
  HFORMTEMPLATE* array = reinterpret_cast<HFORMTEMPLATE*>(this);
  int length = 7;
  EXPECT_EQ(kRecLoadFormTemplateLibraryU8(0, folder.Path("empty").c_str(), false, &array, &length), API_FILEFORMAT_ERR);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(length, 0);
  // One unreadable file fails the whole library; the good templates beside it are not handed out.
  EXPECT_TRUE(Failed(kRecLoadFormTemplateLibraryU8(0, folder.Path("lib").c_str(), false, &array, &length)));
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(kRecLoadFormTemplateLibraryU8(0, folder.Path("none").c_str(), false, &array, &length), FILE_NOTFOUND_ERR);

  // A bitmap anchor cannot be searched for.
  page_->FreeUserZoneBuffer();
  // With the text anchor gone, the save below turns this ignore zone into a bitmap anchor.
  AddZone(ZT_IGNORE, {100, 100, 600, 200});
  ASSERT_TRUE(test::RunProgram("mkdir bitmaps", folder.Path()).Succeeded());
  SaveAs(folder, "bitmaps/bitmap.zon");
  EXPECT_EQ(kRecLoadFormTemplateLibraryU8(0, folder.Path("bitmaps").c_str(), false, &array, &length),
            IMG_ANCHORCONTENT_ERR);
  EXPECT_EQ(array, nullptr);
  // Checked after all the failed loads, so templates read before an error must have been released
  // by the loader itself.
  EXPECT_EQ(CFormTemplate::LiveCount(), 0);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Damaged template files and libraries end in an error, or load what they still hold, and leave nothing behind.
TEST_F(TemplateLibrary, DamagedFilesAndArchivesEndInAnError) {
  const test::TempFolder folder;
  WriteLibrary(folder);
  ASSERT_TRUE(test::RunProgram("cd lib && zip -qr ../lib.zip .", folder.Path()).Succeeded());
  const std::string intact_template = folder.Read("lib/letter.zon");
  const std::string intact_archive = folder.Read("lib.zip");
  int failures = 0;
  test::ForEachDamagedCopy(intact_template, 60, [&](const std::string& damaged) {
    const std::string path = folder.Write("damaged.zon", damaged);
    HFORMTEMPLATE loaded = nullptr;
    const RECERR result = kRecLoadFormTemplateU8(0, &loaded, path.c_str());
    failures += Failed(result);
    // A handle is given exactly when the load did not fail; a load that ends in a warning counts
    // as loaded.
    EXPECT_EQ(Failed(result), loaded == nullptr);
    if (loaded) kRecFreeFormTemplate(loaded);
  });
  // Makes sure that the damage really does stop many loads, so the check above is tested on both
  // sides.
  EXPECT_GT(failures, 30);
  test::ForEachDamagedCopy(intact_archive, 60, [&](const std::string& damaged) {
    const std::string path = folder.Write("damaged.zip", damaged);
    HFORMTEMPLATE* array = nullptr;
    int length = 0;
    // Any result other than REC_OK, a warning included, must leave the array null here.
    if (kRecLoadFormTemplateLibraryU8(0, path.c_str(), true, &array, &length) == REC_OK) {
      kRecFreeFormTemplateArray(array, length, true);
    } else {
      EXPECT_EQ(array, nullptr);
    }
  });
  // Covers both rounds: templates that did load were freed above, and those of failed loads must
  // be gone as well.
  EXPECT_EQ(CFormTemplate::LiveCount(), 0u);
}

}  // namespace
}  // namespace velmora
