/*
 * Saves small projects to a temporary folder, damages or rewrites their files, and checks what
 * opening and saving them again yields. Most fixture tests start from the saved project of
 * MakeSavedProject, alter its XML through ReplaceInProject and open it in a fresh DCProject, so
 * nothing held in memory can hide a fault of the file. The storage tests drive the storage object
 * below the project directly. There, new content waits under a name ending in "__" and an old file
 * steps aside under one ending in "$" until Commit has put the files in place. Snapshot and
 * HasPendingFiles show what such a step left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>

#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "support/file.h"
#include "support/zip.h"
#include "tests/support/library.h"
#include "tests/support/mutations.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using DC::DCClass;
using DC::DCDocument;
using DC::DCProject;

// Every file below the folder with its content, for telling what a call left on disk.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are passed over, so a snapshot does not tell whether an empty folder came or went.
    if (!entry.is_regular_file()) continue;
    std::string content;
    EXPECT_EQ(ReadWholeFile(entry.path().string(), &content), REC_OK);
    // Keys are relative to the folder and the map is ordered, so two snapshots compare equal only
    // when the same files hold the same bytes.
    files[std::filesystem::relative(entry.path(), folder).string()] = content;
  }
  return files;
}

// True while a save is unfinished on disk: "__" ends the name of new content not yet put in place,
// "$" that of an old file moved aside. After a completed save neither may be left.
bool HasPendingFiles(const std::string& folder) {
  for (const auto& file : Snapshot(folder)) {
    if (file.first.ends_with("__") || file.first.ends_with("$")) return true;
  }
  return false;
}

// Gives each test a started library, a folder for the project and another for the source texts.
// The sources lie apart, so a snapshot of the project's folder holds just what the project itself
// wrote.
class ProjectFile : public testing::Test {
 protected:
  std::string ProjectPath() const { return folder.Path("letters.dcproj"); }

  // A saved project of two classes with text documents, one class and one document hidden, and attributes.
  void MakeSavedProject() {
    // The project is local and gone when this returns, so the tests work from the files alone. A
    // failed ASSERT ends only this helper, not the test that called it.
    DCProject project;
    ASSERT_EQ(project.Create(ProjectPath()), REC_OK);
    DCClass* bills = nullptr;
    DCClass* notes = nullptr;
    ASSERT_EQ(project.CreateClass(u"Bills", &bills), REC_OK);
    ASSERT_EQ(project.CreateClass(u"Notes", &notes), REC_OK);
    DCDocument* document = nullptr;
    // The names are added out of order, so a list that reads back as a, b has been sorted and not
    // merely kept. After the loop the pointer stands at c.txt, which gets the attribute and is
    // then hidden.
    for (const char* name : {"b.txt", "a.txt", "c.txt"}) {
      ASSERT_EQ(bills->AddDocument(sources.Write(name, "amount due total"), 0, false, &document, nullptr), REC_OK);
    }
    ASSERT_EQ(document->SetAttribute(u"Käse", u"Wert"), REC_OK);
    bills->HideDocument(document);
    ASSERT_EQ(notes->AddDocument(sources.Write("n.txt", "remember"), 0, false, &document, nullptr), REC_OK);
    ASSERT_EQ(bills->SetAttribute(u"colour", u"grün"), REC_OK);
    project.HideClass(notes);
    ASSERT_EQ(project.Save(), REC_OK);
    EXPECT_FALSE(project.IsChanged());
  }

  std::string ProjectText() const { return folder.Read("letters.dcproj"); }
  // Rewrites every match of the regular expression, not just the first. A pattern without a match
  // leaves the text as it was, so callers for whom that matters compare the text afterwards.
  void ReplaceInProject(const std::string& pattern, const std::string& replacement) const {
    folder.Write("letters.dcproj", std::regex_replace(ProjectText(), std::regex(pattern), replacement));
  }
  RECERR Reopen(DCProject& project) const { return project.Open(ProjectPath()); }

  // Declared first, so the library starts before the folders are made and is released after they
  // are gone. Projects are locals of the tests and end before all three.
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const test::TempFolder sources;
};

TEST_F(ProjectFile, ASavedProjectOpensWithItsClassesDocumentsAndAttributes) {
  MakeSavedProject();
  EXPECT_FALSE(HasPendingFiles(folder.Path()));
  DCProject project;
  ASSERT_EQ(Reopen(project), REC_OK);
  EXPECT_FALSE(project.IsChanged());
  // The hidden class counts too, while the alien class is not among the two.
  ASSERT_EQ(project.GetClassCount(), 2u);
  DCClass* bills = project.GetClass(u"Bills");
  DCClass* notes = project.GetClass(u"Notes");
  ASSERT_NE(bills, nullptr);
  ASSERT_NE(notes, nullptr);
  EXPECT_TRUE(notes->IsHidden());
  EXPECT_FALSE(bills->IsHidden());
  EXPECT_EQ(std::u16string(bills->GetAttribute(u"colour")), u"grün");
  // Documents read back sorted by source path, the hidden one apart, and the counter above every file number.
  ASSERT_EQ(bills->Documents().size(), 2u);
  EXPECT_TRUE(bills->Documents().front()->GetOriginalPath().ends_with("a.txt"));
  EXPECT_TRUE(bills->Documents().back()->GetOriginalPath().ends_with("b.txt"));
  ASSERT_EQ(bills->HiddenDocuments().size(), 1u);
  const DCDocument* hidden = bills->HiddenDocuments().front();
  EXPECT_EQ(hidden->GetType(), DC::DocType::Text);
  EXPECT_EQ(std::u16string(hidden->GetAttribute(u"Käse")), u"Wert");
  // Four documents were added, so the highest number in a stored name is 3 and the counter stands
  // one above it. A lower counter would give a new document the name of an existing file.
  EXPECT_EQ(project.FileCounter(), 4u);
  // The stored text reads back as it was written.
  DCDocument* first = bills->Documents().front();
  ASSERT_EQ(first->LoadContent(), REC_OK);
  EXPECT_EQ(first->GetText(), u"amount due total");
}

// A class path may not step up, be absolute or be the parent folder itself, and a document name
// may not hold a folder part. "sub/a" would stay below the class folder and is refused all the
// same.
TEST_F(ProjectFile, StoredNamesThatLeadOutOfTheFolderAreRefused) {
  MakeSavedProject();
  const std::string intact = ProjectText();
  const std::pair<const char*, const char*> escapes[] = {
      {R"(Path="Bills")", R"(Path="../outside")"},
      {R"(Path="Bills")", R"(Path="/tmp")"},
      {R"(Path="Bills")", R"(Path="..")"},
      {R"(Name="a\.txt\.0\.\d+")", R"(Name="../../victim")"},
      {R"(Name="a\.txt\.0\.\d+")", R"(Name="sub/a")"},
  };
  for (const auto& [pattern, replacement] : escapes) {
    // Each round starts from the intact text, so one damage never adds to the one before and the
    // error belongs to the pair at hand.
    folder.Write("letters.dcproj", intact);
    ReplaceInProject(pattern, replacement);
    // A pattern that matches nothing would leave a sound file, and the check below would then say
    // nothing about the escape.
    ASSERT_NE(ProjectText(), intact) << pattern;
    DCProject project;
    EXPECT_EQ(Reopen(project), API_FILEFORMAT_ERR) << replacement;
  }
}

// One fault each in a document's format, the root element, the list of classes, a classifier
// kind's name and the alien class. Wherever it stands, Open has to report the format error and not
// skip the entry.
TEST_F(ProjectFile, FaultsOfTheFileEndTheOpenWhereverTheyStand) {
  MakeSavedProject();
  const std::string intact = ProjectText();
  const std::pair<const char*, const char*> faults[] = {
      {R"(IFormat="Text")", R"(IFormat="Pdf")"},
      {R"(<Project )", R"(<Projekt )"},
      {R"(<Classes>)", R"(<Classes><Unexpected/>)"},
      {R"(Name="BYS")", R"(Name="Unknown")"},
      // The alien class's element is not the last child here, and its fault still counts.
      {R"(<Class Name="_Alien"[^>]*>)", R"(<Class Name="_Alien" Path="_Alien"><Documents><Document/></Documents>)"},
  };
  for (const auto& [pattern, replacement] : faults) {
    folder.Write("letters.dcproj", intact);
    ReplaceInProject(pattern, replacement);
    if (ProjectText() == intact) continue;  // a kind that the build does not hold has no entry to damage
    DCProject project;
    EXPECT_EQ(Reopen(project), API_FILEFORMAT_ERR) << replacement;
  }
}

// Open translates the older name, so callers find the class under "_Alien" only. The count stays
// at two because this class is kept apart from the ordinary ones.
TEST_F(ProjectFile, AnOutlierClassOfAnOlderFileBecomesTheAlienClass) {
  MakeSavedProject();
  ReplaceInProject(R"(Name="_Alien")", R"(Name="_Outlier")");
  DCProject project;
  ASSERT_EQ(Reopen(project), REC_OK);
  ASSERT_NE(project.GetAlienClass(), nullptr);
  EXPECT_EQ(project.GetAlienClass()->Name(), u"_Alien");
  EXPECT_EQ(project.GetClassCount(), 2u);
}

TEST_F(ProjectFile, ClassNamesThatDifferOnlyInCaseNeverKeepAProjectFromOpening) {
  MakeSavedProject();
  {
    DCProject project;
    ASSERT_EQ(Reopen(project), REC_OK);
    DCClass* bills = project.GetClass(u"Bills");
    DCClass* made = nullptr;
    // "Notes" is hidden: the same name in other letters is still taken.
    EXPECT_EQ(project.CreateClass(u"NOTES", &made), DC_NAMEEXISTS_ERR);
    EXPECT_EQ(bills->Rename(u"notes"), DC_NAMEEXISTS_ERR);
    // A class does not clash with itself: changing only the case of its own name is allowed,
    // though the comparison ignores case.
    EXPECT_EQ(bills->Rename(u"BILLS"), REC_OK);
    EXPECT_EQ(bills->Rename(u"Bills"), REC_OK);
  }
  // An older build could save a hidden class whose name differs from a visible one's only in case.
  ReplaceInProject(R"(Name="Notes")", R"(Name="bills")");
  // The first round opens the edited file and saves it, the second opens what that save wrote.
  // Names that differ only in case must therefore survive the save as well.
  for (int round = 0; round < 2; ++round) {
    DCProject project;
    ASSERT_EQ(Reopen(project), REC_OK) << round;
    ASSERT_EQ(project.GetClassCount(), 2u);
    // The lookup prefers the exact spelling: "bills" finds the hidden class although the visible
    // "Bills" matches when case is ignored.
    DCClass* twin = project.GetClass(u"bills");
    ASSERT_NE(twin, nullptr);
    // Showing the twin would put two visible classes with one name side by side, so the call
    // leaves it hidden. It returns no error here, which is why the state is checked instead.
    project.UnhideClass(twin);
    EXPECT_TRUE(twin->IsHidden());
    EXPECT_EQ(project.GetClassCount(), 2u);
    EXPECT_EQ(project.HiddenClasses().size(), 1u);
    EXPECT_EQ(project.VisibleClasses().size(), 1u);
    project.SetChanged(true);
    ASSERT_EQ(project.Save(), REC_OK);
  }
}

// An older file is read by its old element and kind names, then saved in the current form:
// Features become Classifiers, Inputs become Documents, 2Gram becomes 2GR and _Outlier becomes
// _Alien.
TEST_F(ProjectFile, AFileOfTheOlderNamesOpensAndIsSavedInTheCurrentOnes) {
  // Only the folders named in the Path attributes are made. The document files themselves do not
  // exist, so opening must get by on the entries of the project file.
  std::filesystem::create_directories(folder.Path("Bills"));
  std::filesystem::create_directories(folder.Path("_Alien"));
  folder.Write("letters.dcproj", R"(<?xml version="1.0" encoding="UTF-8"?>
<Project Version="1" ConfLevel="70" Clfr="Text">
<Features><Feature Name="Bayes" Enabled="0" Trained="0"/><Feature Name="2Gram" Enabled="1" Trained="0"/></Features>
<Classes>
<Class Name="Bills" Path="Bills"><Inputs>
<Input Name="z.txt.0.9" Path="/in/z.txt" Page="0" IFormat="Text"/>
<Input Name="a.tif.2.4" Path="/in/A.tif" Page="2"/>
<Input Name="a.tif.1.5" Path="/in/a.tif" Page="1" Hidden="true"/>
</Inputs></Class>
<Class Name="_Outlier" Path="_Alien"/>
</Classes>
</Project>
)");
  // Round 0 reads the older text, round 1 the text that round 0 saved. The same checks hold for
  // both, so nothing may be lost in the conversion; the version is already 2 once the older file
  // is open.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    DCProject project;
    ASSERT_EQ(Reopen(project), REC_OK);
    EXPECT_EQ(project.GetVersion(), 2u);
    EXPECT_EQ(project.GetConfidenceLevel(), 70);
    EXPECT_EQ(project.GetDcClassifier(), DC_TEXT);
    // Only the entry that is enabled replaces the enabled kinds.
    EXPECT_TRUE(project.IsEnabled(DC::DocClassifier::TwoGram));
    EXPECT_FALSE(project.IsEnabled(DC::DocClassifier::Bayes));
    DCClass* bills = project.GetClass(u"Bills");
    ASSERT_NE(bills, nullptr);
    ASSERT_EQ(bills->Documents().size(), 2u);
    EXPECT_EQ(bills->Documents().front()->GetFileName(), "a.tif.2.4");
    EXPECT_EQ(bills->Documents().back()->GetType(), DC::DocType::Text);
    ASSERT_EQ(bills->HiddenDocuments().size(), 1u);
    EXPECT_EQ(bills->HiddenDocuments().front()->GetPageIndex(), 1);
    // The file numbers are 9, 4 and 5, so the counter goes to 9 + 1 = 10, whatever the order of
    // the entries.
    EXPECT_EQ(project.FileCounter(), 10u);
    ASSERT_NE(project.GetAlienClass(), nullptr);
    EXPECT_EQ(project.GetAlienClass()->Name(), u"_Alien");
    // The reads above change nothing, so the flag is set by hand before the save that rewrites the
    // file.
    project.SetChanged(true);
    ASSERT_EQ(project.Save(), REC_OK);
  }
  const std::string saved = ProjectText();
  for (const char* current : {"<Classifiers>", "<Documents>", R"(Name="2GR" Enabled="1")", R"(Version="2")"}) {
    EXPECT_NE(saved.find(current), std::string::npos) << current;
  }
  for (const char* older : {"<Features>", "<Inputs>", "_Outlier"}) {
    EXPECT_EQ(saved.find(older), std::string::npos) << older;
  }
}

// The counter of document files goes past the number in every document's name; numbers beyond its 32 bits, or beyond
// any integer, leave it at its last value.
TEST_F(ProjectFile, DocumentNumbersPastThirtyTwoBitsLeaveTheCounterAtItsLast) {
  std::filesystem::create_directories(folder.Path("Bills"));
  // The first number is 2^32, one more than 32 bits can hold; cut to 32 bits it would be 0 and put
  // the counter at 1, among names already in use. The second does not fit 64 bits either, so even
  // parsing it fails. Both must end at UINT32_MAX.
  for (const std::string number : {"4294967296", "99999999999999999999999999"}) {
    SCOPED_TRACE(number);
    folder.Write("letters.dcproj", R"(<?xml version="1.0" encoding="UTF-8"?>
<Project Version="1" ConfLevel="70" Clfr="Text">
<Classes>
<Class Name="Bills" Path="Bills"><Inputs>
<Input Name="z.txt.0.)" + number + R"(" Path="/in/z.txt" Page="0" IFormat="Text"/>
</Inputs></Class>
</Classes>
</Project>
)");
    DCProject project;
    ASSERT_EQ(Reopen(project), REC_OK);
    EXPECT_EQ(project.FileCounter(), UINT32_MAX);
  }
}

TEST_F(ProjectFile, DamagedProjectFilesEndInAnErrorOrAProjectAndNeverInACrash) {
  MakeSavedProject();
  const std::string intact = ProjectText();
  // For each damaged copy an error code is as good an outcome as an opened project. The return
  // leaves only this call of the lambda, and the next copy follows.
  test::ForEachDamagedCopy(intact, 60, [&](const std::string& damaged) {
    folder.Write("letters.dcproj", damaged);
    DCProject project;
    const RECERR result = Reopen(project);
    if (result != REC_OK) return;
    // Starting from null, GetNextClass gives the first class and then the one after the class
    // passed in, until it no longer returns REC_OK. Each class listed must pass the handle check
    // as itself, so a half-built one would show.
    DCClass* listed = nullptr;
    while (project.GetNextClass(listed, &listed) == REC_OK) EXPECT_EQ(DCClass::CheckDCHandle(listed), listed);
  });
}

TEST_F(ProjectFile, AProjectClosedWithoutSavingLeavesTheSavedFilesAsTheyWere) {
  MakeSavedProject();
  const auto before = Snapshot(folder.Path());
  {
    // The inner scope ends the project before the folder is compared, so whatever its destructor
    // tidies up is part of the test.
    DCProject project;
    ASSERT_EQ(Reopen(project), REC_OK);
    DCDocument* document = nullptr;
    DCClass* bills = project.GetClass(u"Bills");
    ASSERT_EQ(bills->AddDocument(sources.Write("d.txt", "more"), 0, false, &document, nullptr), REC_OK);
    EXPECT_TRUE(project.IsChanged());
    bills->DeleteDocument(bills->Documents().front(), true);
  }
  // Paths and contents both count: a file left from the added document, or one missing after the
  // deletion, would make the snapshots differ.
  EXPECT_EQ(Snapshot(folder.Path()), before);
}

// Save must either replace the files or leave the old state whole. The project stays marked as
// changed after the failure, so the same object can be saved again once the obstacle is gone.
TEST_F(ProjectFile, AFailedCommitKeepsTheOldFilesAndTheProjectChanged) {
  MakeSavedProject();
  DCProject project;
  ASSERT_EQ(Reopen(project), REC_OK);
  DCDocument* document = nullptr;
  ASSERT_EQ(project.GetClass(u"Bills")->AddDocument(sources.Write("e.txt", "late"), 0, false, &document, nullptr),
            REC_OK);
  // A folder where the old project file must step aside keeps the new one from taking its place.
  const std::string saved = ProjectText();
  const std::string aside = ProjectPath() + "$";
  // The folder is not empty, so it cannot simply be replaced by a file of that name.
  std::filesystem::create_directories(aside + "/in the way");
  EXPECT_TRUE(Failed(project.Save()));
  EXPECT_TRUE(project.IsChanged());
  EXPECT_EQ(ProjectText(), saved);
  std::filesystem::remove_all(aside);
  EXPECT_EQ(project.Save(), REC_OK);
  EXPECT_FALSE(project.IsChanged());
  EXPECT_FALSE(HasPendingFiles(folder.Path()));
  DCProject reopened;
  ASSERT_EQ(Reopen(reopened), REC_OK);
  // Bills had two visible documents, a.txt and b.txt, and e.txt makes three; the hidden c.txt is
  // not in this list.
  EXPECT_EQ(reopened.GetClass(u"Bills")->Documents().size(), 3u);
}

TEST_F(ProjectFile, AMovedDocumentIsSavedInItsNewClassAndLeavesItsOldFileUntilTheSave) {
  MakeSavedProject();
  DCProject project;
  ASSERT_EQ(Reopen(project), REC_OK);
  DCClass* bills = project.GetClass(u"Bills");
  DCClass* notes = project.GetClass(u"Notes");
  DCDocument* moved = bills->Documents().front();
  // Taken before the move, because GetPath gives the place in the new class afterwards.
  const std::string oldFile = moved->GetPath() + ".qvt";
  ASSERT_EQ(project.MoveDocument(moved, notes), REC_OK);
  EXPECT_TRUE(project.IsChanged());
  EXPECT_EQ(moved->GetClass(), notes);
  const std::string newFile = moved->GetPath() + ".qvt";
  EXPECT_NE(newFile, oldFile);
  EXPECT_TRUE(std::filesystem::is_regular_file(newFile));
  // The project file on disk still names the old place until the save, so removing the file
  // earlier would break the saved project if this one were closed without saving.
  EXPECT_TRUE(std::filesystem::is_regular_file(oldFile));
  ASSERT_EQ(project.Save(), REC_OK);
  EXPECT_FALSE(std::filesystem::exists(oldFile));

  DCProject reopened;
  ASSERT_EQ(Reopen(reopened), REC_OK);
  // Notes held n.txt and gains a.txt, which leaves b.txt as the only visible document of Bills.
  ASSERT_EQ(reopened.GetClass(u"Notes")->Documents().size(), 2u);
  EXPECT_EQ(reopened.GetClass(u"Bills")->Documents().size(), 1u);
}

TEST_F(ProjectFile, AddedTextDocumentsMarkTheProjectChangedAndItsKindsUntrained) {
  MakeSavedProject();
  DCProject project;
  ASSERT_EQ(Reopen(project), REC_OK);
  for (size_t kind = 0; kind < DC::kClassifierKinds; ++kind) project.SetExtracted(DC::KindAt(kind), true);
  DCDocument* document = nullptr;
  ASSERT_EQ(project.GetClass(u"Bills")->AddDocument(sources.Write("f.txt", "late"), 0, false, &document, nullptr),
            REC_OK);
  EXPECT_TRUE(project.IsChanged());
  for (size_t kind = 0; kind < DC::kClassifierKinds; ++kind) {
    // A kind may have no classifier, in which case there is no flag to check.
    if (DC::DCBaseDocumentClassifier* facade = project.GetDocumentClassifier(DC::KindAt(kind))) {
      EXPECT_FALSE(facade->GetTrainedFlag()) << kind;
    }
  }
}

TEST_F(ProjectFile, AProjectWithoutAFolderPartLivesInTheCurrentFolder) {
  // The current folder belongs to the whole process. It is kept here and put back after the
  // project is gone, before the temporary folder is removed.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  {
    DCProject project;
    ASSERT_EQ(project.Create("plain.dcproj"), REC_OK);
    // The folder part is "." and not empty, so joining it with a file name does not yield a path
    // from the root.
    EXPECT_EQ(project.GetPath(), ".");
    EXPECT_EQ(project.Save(), REC_OK);
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path("plain.dcproj")));
}

// Commit treats its files as one unit: when b cannot be replaced, a must get its old text back
// too. Otherwise the folder would hold a mix of two states.
TEST(ProjectStorage, ACommitThatCannotPutAFileInPlaceRestoresTheOldOnes) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  DCProject project;
  ASSERT_EQ(project.Create(folder.Path("p.dcproj")), REC_OK);
  DC::DCProjectStorage& storage = *project.GetStorage();
  const std::string first = folder.Write("a.lst", "old a");
  const std::string second = folder.Write("b.lst", "old b");
  // The old b cannot step aside, so the new b cannot take its place.
  std::filesystem::create_directories(second + "$/full");
  std::string mapped;
  // MapPath gives the name to write to, and the caller writes there itself: a.lst becomes a.lst__.
  // The old file is untouched until Commit.
  ASSERT_EQ(storage.MapPath(first, 5, mapped), REC_OK);
  EXPECT_EQ(mapped, first + "__");
  folder.Write("a.lst__", "new a");
  ASSERT_EQ(storage.MapPath(second, 5, mapped), REC_OK);
  folder.Write("b.lst__", "new b");
  EXPECT_TRUE(Failed(storage.Commit()));
  EXPECT_EQ(folder.Read("a.lst"), "old a");
  // The new text stays under its pending name after the failure, while the old file is back under
  // its own and no "$" copy remains.
  EXPECT_EQ(folder.Read("a.lst__"), "new a");
  EXPECT_EQ(folder.Read("b.lst"), "old b");
  EXPECT_FALSE(std::filesystem::exists(first + "$"));
}

TEST(ProjectStorage, PathsMapByTheirPrefixAndDeletionsWaitForTheCommit) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  DCProject project;
  ASSERT_EQ(project.Create(folder.Path("p.dcproj")), REC_OK);
  DC::DCProjectStorage& storage = *project.GetStorage();
  std::string mapped;
  const std::string outside = "/elsewhere/file";
  // Neither a path outside the project folder nor one in the cache folder takes part in the
  // commit, so both come back unchanged, without the "__" ending.
  EXPECT_EQ(storage.MapPath(outside, 5, mapped), REC_OK);
  EXPECT_EQ(mapped, outside);
  const std::string cached = project.GetCacheFolder() + "/x.qvl";
  EXPECT_EQ(storage.MapPath(cached, 5, mapped), REC_OK);
  EXPECT_EQ(mapped, cached);

  const std::string kept = folder.Write("kept.lst", "kept");
  // DeleteFile only notes the deletion, so the file is still there until Commit carries it out.
  EXPECT_EQ(storage.DeleteFile(kept), REC_OK);
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_EQ(storage.Commit(), REC_OK);
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_FALSE(HasPendingFiles(folder.Path()));
}

TEST(ProjectStorage, AnArchiveProjectRefusesEveryWriteAsDenied) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  DCProject project;
  ASSERT_EQ(project.Create(folder.Path("p.dcproj")), REC_OK);
  const std::string archive = folder.Path("export.zip");
  const std::string text = "words";
  ASSERT_EQ(AddZipMember(archive, "p.dcproj", BytesOf(text)), REC_OK);
  ASSERT_EQ(AddZipMember(archive, "Bills/words.lst", BytesOf(text)), REC_OK);
  DC::DCProjectStorage& storage = *project.GetStorage();
  ASSERT_EQ(storage.AttachArchive(archive), REC_OK);
  ASSERT_TRUE(storage.IsArchive());

  // Nothing is on disk at this path. The storage takes the part below the project folder,
  // Bills/words.lst, and looks for it among the archive's members.
  const std::string member = folder.Path("Bills/words.lst");
  EXPECT_EQ(storage.AccessFile(member, 2), REC_OK);
  EXPECT_EQ(storage.AccessFile(folder.Path("Bills/other.lst"), 2), FILE_NOTFOUND_ERR);
  std::string mapped;
  // Mapping a member reports not found, unlike the calls below, which report denied access.
  EXPECT_EQ(storage.MapPath(member, 5, mapped), FILE_NOTFOUND_ERR);
  // Deleting and write tests are refused as denied, inside the project folder and outside it.
  EXPECT_EQ(storage.DeleteFile(member), FILE_ACCESS_ERR);
  EXPECT_EQ(storage.AccessFile(member, 5), FILE_ACCESS_ERR);
  EXPECT_EQ(storage.AccessFile("/elsewhere/file", 1), FILE_ACCESS_ERR);
  // Commit is refused even though no write or deletion is pending.
  EXPECT_EQ(storage.Commit(), FILE_ACCESS_ERR);
}

// Only the first two bytes decide, and both letters must have the same case: "pk.." passes without
// the usual bytes 3 and 4. A file too short for two letters, or one that does not exist, is no
// zip.
TEST(ProjectStorage, AZipFileStartsWithItsSignatureInOneCase) {
  const test::TempFolder folder;
  const struct {
    const char* start;
    bool zip;
  } cases[] = {{"PK\3\4", true}, {"pk..", true}, {"Pk..", false}, {"pK..", false}, {"<?xml", false}, {"P", false}};
  for (const auto& c : cases) EXPECT_EQ(DC::IsZipFile(folder.Write("file", c.start)), c.zip) << c.start;
  EXPECT_FALSE(DC::IsZipFile(folder.Path("missing.zip")));
}

}  // namespace
}  // namespace velmora
