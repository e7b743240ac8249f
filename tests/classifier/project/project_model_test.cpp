/*
 * Drives a classifier project through its public calls against a real temporary folder and checks
 * both the objects in memory and what lies on disk. The fixture starts the library, makes the
 * folder and creates a fresh project in it before each test, so tests share no project state.
 * Classes are made through the project, documents are handed to classes, and many checks depend on
 * whether Save ran in between, because folder removal and the changed flag follow it. Some tests
 * release the project early to see what its destruction writes back, forgets or invalidates.
 */
#include <gtest/gtest.h>
#include <velmora/image_files.h>
#include <velmora/page_images.h>

#include <filesystem>
#include <memory>

#include "classifier/project/document_cache.h"
#include "classifier/project/project.h"
#include "support/file.h"
#include "support/log.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using DC::DCClass;
using DC::DCProject;
using DC::DocType;

class ProjectModel : public testing::Test {
 protected:
  // The fatal assertion keeps a test body from running against a project whose folder was not set
  // up.
  void SetUp() override { ASSERT_EQ(project->Create(folder.Path("model.dcproj")), REC_OK); }

  // Gives back null if creation fails, and the failed expectation does not stop the test, so a
  // caller that uses the result at once relies on the name being acceptable.
  DCClass* Make(const std::u16string& name) {
    DCClass* made = nullptr;
    EXPECT_EQ(project->CreateClass(name, &made), REC_OK);
    return made;
  }

  // Walks the project's own enumeration: a null cursor asks for the first class, and the same
  // variable then serves as cursor and result. Any code other than REC_OK ends the walk, so an
  // empty project gives an empty list.
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    DCClass* listed = nullptr;
    while (project->GetNextClass(listed, &listed) == REC_OK) names.push_back(listed->Name());
    return names;
  }

  // Members are destroyed in reverse order, so the project goes first, while its folder and the
  // started library still exist. Moving the project up would let it write into a removed folder.
  const test::StartedLibrary library;
  const test::TempFolder folder;
  std::unique_ptr<DCProject> project = std::make_unique<DCProject>();
};

TEST_F(ProjectModel, NewProjectHasItsDefaultsAndTheAlienClass) {
  EXPECT_EQ(project->GetDcClassifier(), DC_COMBINED);
  EXPECT_EQ(project->GetConfidenceLevel(), 50);
  EXPECT_EQ(project->GetProjectType(), DCPT_CLOSED);
  EXPECT_EQ(project->GetVersion(), 2u);
  EXPECT_TRUE(project->IsChanged());
  EXPECT_EQ(project->GetClassCount(), 0u);
  DCClass* alien = project->GetClass(u"_Alien");
  ASSERT_NE(alien, nullptr);
  EXPECT_TRUE(alien->IsAlien());
  // For a live object the handle check gives back the same pointer, which the later tests on freed
  // handles build on.
  EXPECT_EQ(DCClass::CheckDCHandle(alien), alien);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("_Alien")));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("_TestFiles")));
}

TEST_F(ProjectModel, SettingsAreClampedAndExtensionsMapToDocumentTypes) {
  // Out-of-range values are pulled to the nearest bound and not refused: -5 becomes 0 and 250
  // becomes 100. The two rates below get the same treatment, at 1.0 from above and 0.0 from below.
  project->SetConfidenceLevel(-5);
  EXPECT_EQ(project->GetConfidenceLevel(), 0);
  project->SetConfidenceLevel(250);
  EXPECT_EQ(project->GetConfidenceLevel(), 100);
  project->SetTrainRate(1.5);
  EXPECT_EQ(project->GetTrainRate(), 1.0);
  project->SetSecondLearnInd(-0.5);
  EXPECT_EQ(project->GetSecondLearnInd(), 0.0);

  // The leading dot is optional and case does not matter, so ".TIF" and "tif" agree. A lone dot
  // counts as no extension.
  const std::pair<const char*, DocType> extensions[] = {
      {"", DocType::Unknown},  {".", DocType::Unknown}, {".XYZ", DocType::Unknown}, {".TIF", DocType::Image},
      {"tif", DocType::Image}, {"Txt", DocType::Text},  {"png", DocType::Image},
  };
  for (const auto& [extension, type] : extensions) EXPECT_EQ(project->CheckExt(extension), type) << extension;
}

TEST_F(ProjectModel, ClassNamesAreCheckedAndRefusedWithoutLeavingAnything) {
  DCClass* made = nullptr;
  EXPECT_EQ(project->CreateClass(u"", &made), DC_EMPTYNAME_ERR);
  Make(u"Invoice");
  // Covers an exact duplicate, the name of the built-in class and two names that differ from an
  // existing one only in case.
  const std::u16string refused[] = {u"Invoice", u"_Alien", u"INVOICE", u"invoice"};
  for (const std::u16string& name : refused) {
    // The bogus non-null value shows that a refused call clears the result itself; starting from
    // null would prove nothing. The pointer is never dereferenced.
    made = reinterpret_cast<DCClass*>(1);
    EXPECT_EQ(project->CreateClass(name, &made), DC_NAMEEXISTS_ERR);
    EXPECT_EQ(made, nullptr);
  }
  // A name that differs only in case must not leave a class outside the lists, nor a folder behind.
  EXPECT_EQ(project->GetClassCount(), 1u);
  // These checks need a file system that tells case apart, since the folder of the accepted class
  // Invoice does exist.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("INVOICE")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("invoice")));
}

TEST_F(ProjectModel, FolderNamesEscapeAndAvoidWhatIsThere) {
  // Occupies the folder names that the first two classes would get, once with a directory and once
  // with a plain file. Both kinds count as taken, so a:b is escaped to a%3ab and then moves on to
  // a%3ab_0.
  std::filesystem::create_directory(folder.Path("a%3ab"));
  folder.Write("x%2fy", "a file in the way");
  EXPECT_EQ(Make(u"a:b")->GetFolderName(), "a%3ab_0");
  EXPECT_EQ(Make(u"x/y")->GetFolderName(), "x%2fy_0");
  // The percent sign is escaped too, as %25, so a class name that already looks like an escape
  // cannot end up with the folder name of another class. Letters outside ASCII stay as they are.
  EXPECT_EQ(Make(u"50%")->GetFolderName(), "50%25");
  EXPECT_EQ(Make(u"café")->GetFolderName(), "café");
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("a%3ab_0")));
}

TEST_F(ProjectModel, ClassesEnumerateInNameOrderIgnoringCaseHiddenOnesIncluded) {
  // Created out of order and in mixed case on purpose: a plain comparison of code units would put
  // Banana before apple, since capital letters have the lower codes.
  Make(u"cherry");
  DCClass* banana = Make(u"Banana");
  Make(u"apple");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"apple", u"Banana", u"cherry"}));

  // Hiding twice must count once. The class stays in the total of 3 and leaves just the visible
  // list, which drops to 2.
  project->HideClass(banana);
  project->HideClass(banana);
  EXPECT_TRUE(banana->IsHidden());
  EXPECT_EQ(project->GetClassCount(), 3u);
  EXPECT_EQ(project->VisibleClasses().size(), 2u);
  project->UnhideClass(banana);
  // The repeated call must not list the class a second time, which would make 4 visible classes.
  project->UnhideClass(banana);
  EXPECT_EQ(project->VisibleClasses().size(), 3u);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"apple", u"Banana", u"cherry"}));
}

TEST_F(ProjectModel, EnteringOrLeavingTheLayoutModeOutdatesTheTextLineFeatures) {
  // The class takes the document over in AddDocument, so the test keeps using the pointer but does
  // not delete it.
  auto* document = new DC::DCDocument();
  document->SetOriginalPath(folder.Path("form.tif"));
  Make(u"Forms")->AddDocument(document);
  DC::DCDocumentFeature* lines = document->GetDocumentFeature(DC::Extractor::TextLines);
  ASSERT_NE(lines, nullptr);
  struct Change {
    DOCCLASSIFIER from;
    DOCCLASSIFIER to;
    bool outdates;
  };
  // The features go stale exactly when one side of the change is DC_LAYOUT and the other is a
  // different real mode. Switching between text and combined keeps them, as does setting the same
  // mode again, and -1 as the starting value does not count as a mode being left.
  const Change changes[] = {
      {DC_COMBINED, DC_LAYOUT, true}, {DC_TEXT, DC_LAYOUT, true},
      {DC_LAYOUT, DC_TEXT, true},     {DC_LAYOUT, DC_COMBINED, true},
      {DC_TEXT, DC_COMBINED, false},  {DC_COMBINED, DC_TEXT, false},
      {DC_LAYOUT, DC_LAYOUT, false},  {static_cast<DOCCLASSIFIER>(-1), DC_LAYOUT, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(std::to_string(change.from) + " to " + std::to_string(change.to));
    // This first switch can outdate the features itself, as when the row before ended in DC_LAYOUT
    // and this one starts from DC_TEXT. The two flags are therefore set after it, so the checks
    // see the effect of the second switch alone.
    project->SetDcClassifier(change.from);
    lines->SetExtracted(true);
    lines->SetToSave(false);
    project->SetDcClassifier(change.to);
    EXPECT_EQ(project->GetDcClassifier(), change.to);
    // Outdated features lose the extracted mark and gain the save mark together; otherwise both
    // flags stay as set above.
    EXPECT_EQ(lines->IsExtracted(), !change.outdates);
    EXPECT_EQ(lines->IsToSave(), change.outdates);
  }
}

TEST_F(ProjectModel, RenamingMarksTheProjectChangedAndRefusesANameInUse) {
  DCClass* first = Make(u"First");
  Make(u"Second");
  // Saving clears the changed flag that creating the classes had set. Without this step the checks
  // on the flag below could not tell a refused rename from a successful one.
  ASSERT_EQ(project->Save(), REC_OK);
  ASSERT_FALSE(project->IsChanged());
  EXPECT_EQ(first->Rename(u"Second"), DC_NAMEEXISTS_ERR);
  EXPECT_EQ(first->Name(), u"First");
  EXPECT_FALSE(project->IsChanged());
  EXPECT_EQ(first->Rename(u"Renamed"), REC_OK);
  EXPECT_TRUE(project->IsChanged());
  // A rename changes the name alone. The folder keeps the name it got at creation, so files
  // already stored there are still found.
  EXPECT_EQ(first->GetFolderName(), "First");
}

TEST_F(ProjectModel, TheAlienClassKeepsItsNameWhileItTrainsAsTheSecondClass) {
  DCClass* only = Make(u"Invoice");
  // Single class mode is entered with one ordinary class and a document in the alien class. The
  // alien field is null afterwards, so a name check that looked only at that field would let the
  // reserved name through.
  project->GetAlienClass()->AddDocument(new DC::DCDocument());
  project->SetSingleClassMode();
  ASSERT_EQ(project->AlienClassField(), nullptr);
  DCClass* made = nullptr;
  // The reserved name is refused in other spellings as well, both for a new class and for a
  // rename.
  EXPECT_EQ(project->CreateClass(u"_ALIEN", &made), DC_NAMEEXISTS_ERR);
  EXPECT_EQ(only->Rename(u"_alien"), DC_NAMEEXISTS_ERR);
  EXPECT_EQ(only->Name(), u"Invoice");
  EXPECT_EQ(project->GetClassCount(), 1u);
}

TEST_F(ProjectModel, DeletedClassesLoseTheirHandleAndTheirFolderGoesOnlyWithTheSave) {
  // This class is never saved before it is deleted, unlike the next two, yet its folder must be
  // gone after the save as well.
  DCClass* fresh = Make(u"Fresh");
  project->DeleteClass(fresh, true);
  EXPECT_EQ(DCClass::CheckDCHandle(fresh), nullptr);

  DCClass* saved = Make(u"Saved");
  DCClass* kept = Make(u"Kept");
  ASSERT_EQ(project->Save(), REC_OK);
  // The flag asks for the folder to be removed too. The handle is dead at once, but the directory
  // waits for the next Save; with false, as for Kept, it outlives that save.
  project->DeleteClass(saved, true);
  EXPECT_EQ(DCClass::CheckDCHandle(saved), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Saved")));
  project->DeleteClass(kept, false);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Kept")));
  ASSERT_EQ(project->Save(), REC_OK);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Saved")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Fresh")));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Kept")));
}

TEST_F(ProjectModel, AnUnsavedDeletionIsForgottenAtClose) {
  Make(u"Saved");
  ASSERT_EQ(project->Save(), REC_OK);
  project->DeleteClass(project->GetClass(u"Saved"), true);
  // Released without a save, so the pending folder removal is dropped and the project on disk
  // still has its class folder.
  project.reset();
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Saved")));
}

TEST_F(ProjectModel, ThePageAfterTheLastReadOneOfAnImageFileIsNoPageToAdd) {
  test::PagePainter painter(400, 300, 150);
  painter.Fill(RECT{40, 40, 360, 90});
  const test::Picture& drawn = painter.Pixels();
  const std::string path = folder.Path("scan.pgm");
  test::WritePnm(*test::ToImage(drawn, 8, 150), path);
  DCClass* owner = Make(u"Scans");
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(path.c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);

  // Right after opening, the next page is the first.
  DC::DCDocument* added = nullptr;
  // An index of -1 means the page after the last one read through this handle, so the result
  // depends on what was loaded from the file before.
  ASSERT_EQ(owner->AddDocument(file, -1, &added), REC_OK);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetPageIndex(), 0);

  // Once the only page was read there is none after it, so nothing is added twice.
  HPAGE page = nullptr;
  // Loading page 0 moves the read position of the handle. Freeing the page does not move it back,
  // which is why the next call fails.
  ASSERT_EQ(kRecLoadImg(0, file, &page, 0), REC_OK);
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
  DC::DCDocument* again = nullptr;
  // The page asked for would have index 1 in a file of one page. The call reports this, leaves the
  // result null and adds nothing to the class.
  EXPECT_EQ(owner->AddDocument(file, -1, &again), IMF_PAGENUMBER_ERR);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(owner->Documents().size(), 1u);
  EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
}

TEST_F(ProjectModel, RecognisingADocumentLogsTheDocumentsOwnPath) {
  test::PagePainter painter(400, 300, 150);
  painter.Fill(RECT{40, 40, 360, 90});
  const test::Picture& drawn = painter.Pixels();
  const std::unique_ptr<CPage> page = test::PageWith(test::ToImage(drawn, 1, 150));
  DCClass* owner = Make(u"Scans");
  DC::DCDocument* added = nullptr;
  ASSERT_EQ(owner->AddDocument(page->Handle(), &added), REC_OK);
  // The page is loaded before recognition and freed after it; the document does not keep it loaded
  // by itself.
  ASSERT_NE(added->LoadPage(), nullptr);
  folder.Write("log", "");
  SetLogFile(folder.Path("log"));
  (void)added->RecogImg();
  SetLogFile("");
  added->FreePage();
  // The result of the recognition is dropped above because only the log line matters here. The
  // document was made from a page handle, and the path expected in the line is the one the
  // document reports.
  EXPECT_NE(folder.Read("log").find("DCDocument::RecogImg " + added->GetPath() + " (DC_IMAGE)"), std::string::npos);
}

TEST_F(ProjectModel, AttributeTextsArePooledOnceAndFreedWithTheirLastHolder) {
  // The pool is shared by all holders in the process, so the counts below are exact only while no
  // other code uses this text as well.
  const std::u16string key = u"pooled key of this test";
  DCClass* one = Make(u"One");
  DCClass* two = Make(u"Two");
  EXPECT_EQ(one->SetAttribute(key.c_str(), u"v"), REC_OK);
  EXPECT_EQ(two->SetAttribute(key.c_str(), u"w"), REC_OK);
  // Two classes hold the same key text, so the pool counts two holders.
  EXPECT_EQ(DC::MyString::PoolCount(key), 2);
  EXPECT_EQ(one->SetAttribute(key.c_str(), u""), REC_OK);
  // The attribute of the first class is already gone, so there is nothing left to remove and the
  // count has dropped by one, not two.
  EXPECT_EQ(one->SetAttribute(key.c_str(), nullptr), DC_NOATTRIBUTE_ERR);
  EXPECT_EQ(DC::MyString::PoolCount(key), 1);
  EXPECT_EQ(two->SetAttribute(key.c_str(), nullptr), REC_OK);
  EXPECT_EQ(DC::MyString::PoolCount(key), 0);
}

TEST_F(ProjectModel, HandlesOfFreedObjectsAreRefusedWithoutBeingRead) {
  DCClass* made = Make(u"Gone");
  // Kept as base pointers because the objects behind them are freed below; from then on they may
  // be compared but not followed.
  RECDCSTRUCT* classHandle = made;
  RECDCSTRUCT* projectHandle = project.get();
  EXPECT_EQ(DCProject::CheckDCHandle(projectHandle), project.get());
  // The check also tells kinds apart: a live class is not accepted as a project.
  EXPECT_EQ(DCProject::CheckDCHandle(classHandle), nullptr);
  project.reset();
  EXPECT_EQ(DCProject::CheckDCHandle(projectHandle), nullptr);
  // Releasing the project ends its classes as well, so their handles must be refused too.
  EXPECT_EQ(DCClass::CheckDCHandle(classHandle), nullptr);
  // The address of a plain int was never a handle. Reading it as an object would go beyond its
  // four bytes, so the check has to compare addresses first.
  int unrelated = 0;
  EXPECT_EQ(DC::DCDocument::CheckDCHandle(reinterpret_cast<RECDCSTRUCT*>(&unrelated)), nullptr);
}

// The cache index is a file of the project folder that a host may hand back changed. Entries whose base names lead
// out of the cache folder are dropped (their files were read, written and deleted there), a lying next number no
// longer gives a new page the files of a cached one, and stamps beyond what counting can reach refuse the index.
TEST_F(ProjectModel, ACacheIndexIsReadOnlyAsFarAsItIsSound) {
  // The order matters: the old project must be gone before the index is replaced, or its release
  // would overwrite the prepared text. Each call swaps the fixture's project, so pointers and
  // references into the earlier one are dead afterwards.
  const auto loaded = [&](const std::string& files, const char* next = "7") {
    const std::string index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TestFiles Next=\"" + std::string(next) +
                              "\"><Files>" + files + "</Files></TestFiles>\n";
    project.reset();  // a project writes its index back when released
    EXPECT_EQ(ReplaceFile(folder.Path("_TestFiles/TestFiles.xml"), BytesOf(index)), REC_OK);
    project = std::make_unique<DCProject>();
    EXPECT_EQ(project->Open(folder.Path("model.dcproj")), REC_OK);
    return project->GetCache()->LoadIndex();
  };
  const auto file = [](const char* path, const char* cache, const char* order) {
    return std::string("<File Path=\"") + path + "\" Page=\"0\" Cache=\"" + cache + "\" Order=\"" + order + "\"/>";
  };
  // Puts the project file on disk, which the helper opens again each time.
  ASSERT_EQ(project->Save(), REC_OK);

  // One sound entry and two whose cache names contain a path. The load as a whole succeeds and
  // keeps just the first.
  ASSERT_EQ(loaded(file("/x/a.tif", "a.tif.0.7", "3") + file("/x/b.tif", "../../b.tif.0.1", "1") +
                   file("/x/c.tif", "sub/c.tif.0.2", "2")),
            REC_OK);
  DC::DCDocumentCache& cache = *project->GetCache();
  EXPECT_EQ(cache.EntryCount(), 1u);
  EXPECT_FALSE(cache.FindEntry("/x/b.tif", 0, nullptr, nullptr));
  std::string cached;
  ASSERT_TRUE(cache.FindEntry("/x/a.tif", 0, &cached, nullptr));
  std::string added;
  // The index says the next number is 7 while a.tif.0.7 is taken. Another a.tif, page 0, named
  // from that number as it stands would share the files of the cached page.
  ASSERT_TRUE(cache.AddEntry("/y/a.tif", 0, added));
  EXPECT_NE(added, cached);

  // The largest signed 32-bit value, the largest unsigned one and a negative. Each refuses the
  // whole index, so even the otherwise sound entry is not kept.
  for (const char* order : {"2147483647", "4294967295", "-1"}) {
    SCOPED_TRACE(order);
    EXPECT_EQ(loaded(file("/x/a.tif", "a.tif.0.1", order)), API_FILEFORMAT_ERR);
    EXPECT_EQ(project->GetCache()->EntryCount(), 0u);
  }
  for (const char* next : {"2147483647", "-1"}) {
    SCOPED_TRACE(next);
    EXPECT_EQ(loaded(file("/x/a.tif", "a.tif.0.1", "0"), next), API_FILEFORMAT_ERR);
  }
  // The number at the end of a cache name has the same limit as the Next value, since numbering
  // has to continue beyond it.
  EXPECT_EQ(loaded(file("/x/a.tif", "a.tif.0.2147483647", "0")), API_FILEFORMAT_ERR);
}

}  // namespace
}  // namespace velmora
