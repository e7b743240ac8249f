/*
 * Runs the exported classifier calls from end to end on generated texts: a project is built on
 * disk, trained, used to classify, exported, and reopened after single files of it have been
 * altered. The fixture's tests share one `project` handle, and teardown closes it unless it is
 * null, so a test that closes the project itself clears the handle at once. Tests that alter
 * stored files close the project first, because the files are judged when it is opened again. The
 * remaining tests start the library without a project and check match decisions, library-wide
 * settings, page results and the default stop words.
 */
#include <gtest/gtest.h>
#include <velmora/classifier.h>
#include <velmora/library.h>
#include <velmora/page_images.h>
#include <velmora/recognition.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <ranges>
#include <string>
#include <vector>

#include "classifier/project/project_settings.h"
#include "page/page.h"
#include "support/file.h"
#include "support/scope_exit.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/mutations.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"

namespace velmora {
namespace {

using test::TunableScope;

// Texts of three kinds whose truth is known: most words come from the kind's own list, the rest from words that
// every kind uses.
constexpr const char* kKinds[] = {"Invoice", "Letter", "Form"};
// The rows stand in the order of kKinds, since one index selects both. Each row needs all twelve
// words: DrawnText draws an index from 0 to 11, and a shorter row would be filled up with null
// pointers, which cannot be appended to a string.
constexpr const char* kOwnWords[][12] = {
    {"invoice", "amount", "total", "payment", "due", "tax", "price", "quantity", "order", "balance", "paid",
     "customer"},
    {"dear", "sincerely", "regards", "hope", "family", "visit", "summer", "wishes", "friend", "write", "soon", "love"},
    {"applicant", "signature", "field", "complete", "checkbox", "section", "birth", "address", "office", "submit",
     "form", "required"}};
// The size is deduced here, but DrawnText still draws from 0 to 11, so the list has to keep at
// least twelve words.
constexpr const char* kSharedWords[] = {"with", "please", "number", "date",  "city", "name",
                                        "page", "thank",  "street", "phone", "year", "week"};

// The text depends on nothing but its arguments, so a test can draw the same one again instead of
// storing it, as the comparison of a project with its export does. It has 40 words in five lines
// of eight.
std::string DrawnText(int kind, int seed) {
  // Multiplying the seed keeps the kinds apart: kind 1 with seed 2 starts from 15839, a value that
  // no other kind reaches, because the kinds 0 to 2 are far smaller than the factor.
  std::mt19937 random(static_cast<unsigned>(seed * 7919 + kind));
  std::uniform_int_distribution<int> pick(0, 11);
  std::uniform_int_distribution<int> share(0, 9);
  std::string text;
  for (int i = 0; i < 40; ++i) {
    // The values 0 to 3 out of 0 to 9 take a shared word, so about 16 of the 40 words say nothing
    // of the kind and about 24 do.
    text += share(random) < 4 ? kSharedWords[pick(random)] : kOwnWords[kind][pick(random)];
    // The line breaks after word 8, 16 and so on up to 40, so the text ends with a newline and not
    // with a space.
    text += i % 8 == 7 ? "\n" : " ";
  }
  return text;
}

// Maps the path of each regular file, relative to the folder, to its bytes, so that comparing two
// snapshots finds files that were added, removed or changed. Folders are skipped, so an empty one
// that was added goes unnoticed.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string content;
    // An ASSERT cannot stand in a function that returns a value. After a failed read the loop goes
    // on and the test is marked as failed.
    EXPECT_EQ(ReadWholeFile(entry.path().string(), &content), REC_OK);
    files[std::filesystem::relative(entry.path(), folder).string()] = content;
  }
  return files;
}

// The name is copied here and the buffers of the call are freed, but `best` is still a handle of
// the project and has a meaning only while that project is open. The name stays empty when no
// class was chosen.
struct Classification {
  RECERR result = REC_OK;
  HDCCLASS best = nullptr;
  unsigned confidence = 0;
  int count = 0;
  std::string name;
};

// Gathers one classification and frees what the calls handed out, so callers can use it in loops.
// It checks nothing itself: the code of the call is in `result`, and a test that expects a failure
// reads it there.
Classification ClassifyText(HDCPROJECT project, const std::string& text) {
  Classification answer;
  CLASSIFY_INFO* info = nullptr;
  INTBOOL accepted = 0;
  answer.result =
      kRecClassifyTextU8(0, project, text.c_str(), &answer.best, &answer.confidence, &info, &answer.count, &accepted);
  // The pointer started as null, so a call that failed before it gave out a list leaves nothing to
  // free.
  if (info != nullptr) kRecFree(info);
  char* name = nullptr;
  if (answer.best != nullptr && kRecGetDCClassNameU8(answer.best, &name) == REC_OK) {
    answer.name = name;
    kRecFree(name);
  }
  return answer;
}

// The project is closed in TearDown, which runs before the members are destroyed, so the library
// is still started and the folders still exist at that moment.
class ClassifierApi : public testing::Test {
 protected:
  // Three classes of twelve texts each, made through the exported calls.
  void MakeProject() { MakeProject(projectFile); }
  // Overwrites the `project` member, so a project that is open has to be closed before this is
  // called again. A failed ASSERT leaves only this helper and not the test that called it.
  void MakeProject(const std::string& path) {
    ASSERT_EQ(kRecCreateDCProjectU8(0, path.c_str(), 0, &project), REC_OK);
    for (int kind = 0; kind < 3; ++kind) {
      HDCCLASS made = nullptr;
      ASSERT_EQ(kRecAddDCClassU8(project, kKinds[kind], &made), REC_OK);
      for (int i = 0; i < 12; ++i) {
        // The names run from Invoice0.txt to Form11.txt, 36 files in all. Training uses the seeds
        // 0 to 11, so texts drawn from higher seeds are new to the classifier.
        const std::string file =
            sources.Write(std::string(kKinds[kind]) + std::to_string(i) + ".txt", DrawnText(kind, i));
        HDCDOCUMENT document = nullptr;
        ASSERT_EQ(kRecAddDCDocumentU8(0, made, file.c_str(), 0, &document), REC_OK);
      }
    }
  }

  // Trains and closes the project, and reads one of the files that training wrote.
  void TrainedFile(const std::string& path, std::string& content) {
    // Callers wrap this helper in ASSERT_NO_FATAL_FAILURE, since its own ASSERTs would otherwise
    // let the test go on with empty content.
    MakeProject();
    ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);
    ASSERT_EQ(kRecCloseDCProject(project), REC_OK);
    // Without this, TearDown would close the same handle a second time.
    project = nullptr;
    ASSERT_EQ(ReadWholeFile(path, &content), REC_OK);
  }

  // Writes `bytes` over one of a trained project's files and checks that the project no longer opens.
  void ExpectRefusedWith(const std::string& path, const std::string& bytes) {
    // The project has to be closed here, as TrainedFile leaves it, so that the open below reads
    // the replaced file from the disk.
    ASSERT_EQ(ReplaceFile(path, BytesOf(bytes)), REC_OK);
    HDCPROJECT opened = nullptr;
    EXPECT_EQ(kRecOpenDCProjectU8(0, projectFile.c_str(), &opened), API_FILEFORMAT_ERR);
    EXPECT_EQ(opened, nullptr);
    // Reached only when the expectation above has failed. Closing keeps the wrongly opened project
    // from disturbing the next altered file.
    if (opened) kRecCloseDCProject(opened);
  }

  // Puts the file back as training wrote it and opens the project again.
  void RestoreAndOpen(const std::string& path, const std::string& saved) {
    // The second half of each refusal test: the file goes back through the same ReplaceFile call
    // and the project opens, so the refusals came from the altered bytes and not from rewriting
    // the file. TearDown closes the project opened here.
    ASSERT_EQ(ReplaceFile(path, BytesOf(saved)), REC_OK);
    ASSERT_EQ(kRecOpenDCProjectU8(0, projectFile.c_str(), &project), REC_OK);
  }

  // A project's UTF-16 file of ASCII text, with its byte-order mark.
  static std::string Utf16OfAscii(std::string_view narrow) {
    // The mark FF FE announces little-endian units, so the low byte comes first.
    std::string bytes = "\xFF\xFE";
    // An "A" becomes 41 00. The zero high byte is right for ASCII alone; a byte above 7F would
    // turn into a different character.
    for (const char c : narrow) bytes += {c, '\0'};
    return bytes;
  }

  // Tests that have closed the project leave null here. For the others the close is itself
  // checked, so a project that can no longer be closed fails its test.
  void TearDown() override {
    if (project != nullptr) {
      EXPECT_EQ(kRecCloseDCProject(project), REC_OK);
    }
  }

  // Declared first and therefore destroyed last, after the temporary folders.
  const test::StartedLibrary library;
  const test::TempFolder folder;
  // Kept apart from the project folder, so that writing a source document does not show up in a
  // snapshot of the project.
  const test::TempFolder sources;
  // Built from `folder`, which has to be declared before it because members are initialised in the
  // order of declaration.
  const std::string projectFile = folder.Path("texts.dcproj");
  HDCPROJECT project = nullptr;
};

// Follows one project through its life: train, classify new texts, export, reopen the export, and
// compare both on the same texts. The answers of the first loop are kept for that comparison.
TEST_F(ClassifierApi, TrainedTextsClassifyHeldOutTextsAndTheExportAgrees) {
  MakeProject();
  ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);
  INTBOOL trained = 0;
  ASSERT_EQ(kRecIsDCProjectTrained(project, &trained), REC_OK);
  EXPECT_EQ(trained, 1);

  std::vector<Classification> answers;
  int right = 0;
  for (int i = 0; i < 30; ++i) {
    const int kind = i % 3;
    // The seeds 1000 to 1029 give ten new texts of each kind.
    answers.push_back(ClassifyText(project, DrawnText(kind, 1000 + i)));
    EXPECT_EQ(answers.back().result, REC_OK);
    EXPECT_EQ(answers.back().count, 3);
    if (answers.back().name == kKinds[kind]) ++right;
  }
  RecordProperty("heldOutRight", right);
  // Up to three of the 30 texts may go wrong, since each text mixes in words that all kinds share.
  // The exact number goes into the test report through RecordProperty.
  EXPECT_GE(right, 27);

  const std::string archive = folder.Path("texts.zip");
  HDCCLASS invoices = nullptr;
  ASSERT_EQ(kRecGetDCClassHandleU8(project, "Invoice", &invoices), REC_OK);
  // The attribute matters only as a change that is not saved yet: the export is refused until the
  // project has been saved and leaves no archive behind.
  ASSERT_EQ(kRecSetDCClassAttributeU8(invoices, "checked", "yes"), REC_OK);
  EXPECT_EQ(kRecExportDCProjectU8(0, project, archive.c_str()), DC_UNSAVED_ERR);
  EXPECT_FALSE(std::filesystem::exists(archive));
  ASSERT_EQ(kRecSaveDCProject(0, project), REC_OK);
  ASSERT_EQ(kRecExportDCProjectU8(0, project, archive.c_str()), REC_OK);
  // An independent unzip judges the archive.
  EXPECT_TRUE(test::RunProgram("unzip -tq '" + archive + "'").Succeeded());

  HDCPROJECT exported = nullptr;
  ASSERT_EQ(kRecOpenDCProjectU8(0, archive.c_str(), &exported), REC_OK);
  int count = 0;
  ASSERT_EQ(kRecGetDCClassCount(exported, &count), REC_OK);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 30; ++i) {
    const Classification again = ClassifyText(exported, DrawnText(i % 3, 1000 + i));
    EXPECT_EQ(again.name, answers[i].name) << i;
    // The confidences may differ by one, while the class has to be the same. Both are cast to int
    // because 70 minus 71 in unsigned arithmetic would wrap to a huge number.
    EXPECT_LE(std::abs(static_cast<int>(again.confidence) - static_cast<int>(answers[i].confidence)), 1) << i;
  }
  // Every change of an exported project is refused as if its handle were bad.
  HDCCLASS first = nullptr;
  ASSERT_EQ(kRecGetFirstDCClass(exported, &first), REC_OK);
  HDCCLASS made = nullptr;
  EXPECT_EQ(kRecAddDCClassU8(exported, "New", &made), DC_HANDLE_ERR);
  EXPECT_EQ(kRecSetDCClassNameU8(first, "Renamed"), DC_HANDLE_ERR);
  EXPECT_EQ(kRecDeleteDCClass(first), DC_HANDLE_ERR);
  EXPECT_EQ(kRecSaveDCProject(0, exported), DC_HANDLE_ERR);
  EXPECT_EQ(kRecTrainDCProject(0, exported), DC_HANDLE_ERR);
  EXPECT_EQ(kRecSetDCClassAttributeU8(first, "key", "value"), DC_HANDLE_ERR);
  // The threshold can be set even though the other changes are refused, and 150 is cut down to 100
  // and not rejected.
  EXPECT_EQ(kRecSetDCConfidenceThreshold(exported, 150), REC_OK);
  int threshold = 0;
  EXPECT_EQ(kRecGetDCConfidenceThreshold(exported, &threshold), REC_OK);
  EXPECT_EQ(threshold, 100);
  EXPECT_EQ(kRecCloseDCProject(exported), REC_OK);

  // Damaged archives open as a project or end in an error.
  std::string intact;
  ASSERT_EQ(ReadWholeFile(archive, &intact), REC_OK);
  const std::string damagedPath = folder.Path("damaged.zip");
  // Both outcomes are accepted for a damaged copy, so the checks are on what follows: a project
  // that opens has to survive a classification and close, and a failed open has to leave a null
  // handle. An ASSERT in here ends the work on this copy only.
  test::ForEachDamagedCopy(intact, 20, [&](const std::string& damaged) {
    ASSERT_EQ(ReplaceFile(damagedPath, BytesOf(damaged)), REC_OK);
    HDCPROJECT opened = nullptr;
    if (kRecOpenDCProjectU8(0, damagedPath.c_str(), &opened) == REC_OK) {
      (void)ClassifyText(opened, DrawnText(0, 5));
      EXPECT_EQ(kRecCloseDCProject(opened), REC_OK);
    } else {
      EXPECT_EQ(opened, nullptr);
    }
  });
}

// A language file that the project could not read stays out of its export, while a language without built-in data
// whose file was read goes in.
TEST_F(ClassifierApi, AnExportCarriesTheLanguageFilesThatTheProjectRead) {
  // Russian has neither built-in meta words nor built-in stop words.
  LANG_ENA languages{};
  // The braces set the other languages to 0, so English and Russian are the two in use. They are
  // chosen before the project is made.
  languages[LANG_ENG] = languages[LANG_RUS] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  MakeProject();
  ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);
  ASSERT_EQ(kRecSaveDCProject(0, project), REC_OK);
  // Closed so that the two list files are written while nothing is open, and are found by the next
  // open.
  ASSERT_EQ(kRecCloseDCProject(project), REC_OK);
  project = nullptr;
  // The fixture's ASCII helper does not serve here because the stop word is Cyrillic: U+0438 has
  // to be written as the bytes 38 04.
  const auto utf16_file = [](std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) bytes.append({static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
    return bytes;
  };
  // This XML breaks off inside a tag, so it cannot be parsed. The stop-word file after it is
  // complete.
  folder.Write("metawords_rus.lst", utf16_file(u"<MetaWords><MetaWord pattern="));
  folder.Write("stopwords_rus.lst", utf16_file(u"<StopWords><StopWord value=\"\u0438\"/></StopWords>"));

  ASSERT_EQ(kRecOpenDCProjectU8(0, projectFile.c_str(), &project), REC_OK);
  WCHAR* warnings = nullptr;
  ASSERT_EQ(kRecGetDCProjectWarningsW(project, &warnings), REC_OK);
  ASSERT_NE(warnings, nullptr);
  // Comparing the whole text also shows that the stop-word file gave no warning of its own.
  EXPECT_EQ(ToUtf8(reinterpret_cast<const char16_t*>(warnings)),
            "Failed to process data file: " + folder.Path("metawords_rus.lst") + "\n");
  kRecFree(warnings);
  const std::string archive = folder.Path("texts.zip");
  ASSERT_EQ(kRecExportDCProjectU8(0, project, archive.c_str()), REC_OK);
  // An independent unzip lists what the archive holds.
  const test::ProgramResult listed = test::RunProgram("unzip -Z1 '" + archive + "'");
  ASSERT_TRUE(listed.Succeeded());
  EXPECT_NE(listed.output.find("stopwords_rus.lst"), std::string::npos) << listed.output;
  EXPECT_EQ(listed.output.find("metawords_rus.lst"), std::string::npos) << listed.output;
}

// A failed export leaves the archive of an earlier one as it was, and an archive named without a folder opens from
// the working folder like one named with it.
TEST_F(ClassifierApi, AFailedExportKeepsTheEarlierArchiveWhichOpensByItsBareName) {
  // Two projects are used: the first makes a good archive, and the second, which cannot be
  // exported, is then sent to the same path.
  MakeProject();
  ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);
  const std::string archive = folder.Path("texts.zip");
  // No save is needed between training and export: training leaves nothing unsaved, or this would
  // give DC_UNSAVED_ERR as a changed attribute does.
  ASSERT_EQ(kRecExportDCProjectU8(0, project, archive.c_str()), REC_OK);
  std::string intact;
  ASSERT_EQ(ReadWholeFile(archive, &intact), REC_OK);

  ASSERT_EQ(kRecCloseDCProject(project), REC_OK);
  project = nullptr;
  const test::TempFolder other;
  {
    // Trained as the word kind alone, the boosting kind has nothing to export.
    const TunableScope wordsOnly(DC::docclfr_defaultclassifier, 0);
    // The setting has to hold while the project is made and trained, so both stand inside the
    // block.
    MakeProject(other.Path("words.dcproj"));
    ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);
  }
  EXPECT_EQ(kRecExportDCProjectU8(0, project, archive.c_str()), DC_NOTTRAINED_ERR);
  std::string after;
  ASSERT_EQ(ReadWholeFile(archive, &after), REC_OK);
  // Compared as a bool so that a failure does not print two whole archives.
  EXPECT_TRUE(after == intact) << "the earlier archive changed";
  // Looks for leftovers of the failed export: a file such as texts.zip.tmp beside the archive
  // would fail this check.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("texts.zip") && entry.path().filename() != "texts.zip")
        << entry.path();
  }

  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  // The working folder belongs to the whole process, so it has to be put back for later tests,
  // even when an ASSERT below leaves the test early.
  const ScopeExit back([&] { std::filesystem::current_path(working); });
  // The bare name has no folder part at all, while the second form names the working folder
  // explicitly.
  for (const char* name : {"texts.zip", "./texts.zip"}) {
    HDCPROJECT opened = nullptr;
    ASSERT_EQ(kRecOpenDCProjectU8(0, name, &opened), REC_OK) << name;
    EXPECT_EQ(ClassifyText(opened, DrawnText(1, 900)).name, "Letter") << name;
    EXPECT_EQ(kRecCloseDCProject(opened), REC_OK);
  }
}

// A boosting model learnt for other classes or other kinds than the project has leaves the project untrained, and a
// damaged one is refused, where either opened as trained and failed every classification.
TEST_F(ClassifierApi, ABoostingModelThatCannotClassifyTheClassesIsNotTakenAsTrained) {
  // Edits the stored model by hand. Two edits are well formed but do not fit the project, which
  // opens untrained; the other two are bad in themselves, and the open fails.
  const std::string modelFile = folder.Path("Super.texts.dat");
  std::string saved;
  ASSERT_NO_FATAL_FAILURE(TrainedFile(modelFile, saved));
  // The ensemble is empty by default; the combiner's header and its weight lines follow it.
  std::vector<std::string> lines;
  for (const auto line : std::views::split(std::string_view(saved), '\n')) lines.emplace_back(line.begin(), line.end());
  ASSERT_GE(lines.size(), 3u);
  ASSERT_EQ(lines[0], "0 0 0");
  int features = 0;
  int classes = 0;
  // The second line holds the number of features and the number of classes. There is one feature
  // for each pair of kind and class, so "6 3" stands for two kinds and three classes.
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "%d %d", &features, &classes), 2);
  ASSERT_EQ(classes, 3);
  const int kinds = features / classes;
  ASSERT_GE(kinds, 2) << "the project boosts one kind";
  // Header and weight lines are made to agree with each other, so that the model can be faulted
  // only for not matching the project. With two kinds the header reads "4 2".
  std::string twoClasses = "0 0 0\n" + std::to_string(kinds * 2) + " 2\n";
  for (int i = 0; i < kinds; ++i) twoClasses += lines[2 + i] + "\n";
  // A combiner of one kind fewer than the project boosts: every document that all the kinds read failed.
  std::string fewerKinds = "0 0 0\n" + std::to_string((kinds - 1) * classes) + " " + std::to_string(classes) + "\n";
  for (int i = 0; i + 1 < kinds; ++i) fewerKinds += lines[2 + i] + "\n";
  std::string hugeWeight = saved;
  // The value 1e308 is still a finite double, so this weight is refused for its size and not
  // because it cannot be read as a number.
  hugeWeight.replace(hugeWeight.find(lines[2]), lines[2].size(), " 1e308");

  struct Case {
    const char* what;
    std::string model;
    bool opens;
  };
  for (const Case& change : {Case{"two classes", twoClasses, true}, Case{"fewer kinds", fewerKinds, true},
                             Case{"no classes", "0 0 0\n0 0\n", false}, Case{"a huge weight", hugeWeight, false}}) {
    SCOPED_TRACE(change.what);
    ASSERT_EQ(ReplaceFile(modelFile, BytesOf(change.model)), REC_OK);
    HDCPROJECT opened = nullptr;
    const RECERR result = kRecOpenDCProjectU8(0, projectFile.c_str(), &opened);
    if (!change.opens) {
      EXPECT_TRUE(Failed(result));
      EXPECT_EQ(opened, nullptr);
      continue;
    }
    ASSERT_EQ(result, REC_OK);
    // Starts at 1, so the 0 expected below has to come from the call.
    INTBOOL trained = 1;
    EXPECT_EQ(kRecIsDCProjectTrained(opened, &trained), REC_OK);
    EXPECT_EQ(trained, 0);
    EXPECT_EQ(ClassifyText(opened, DrawnText(0, 900)).result, DC_NOTTRAINED_ERR);
    EXPECT_EQ(kRecCloseDCProject(opened), REC_OK);
  }
}

// A class's word statistics cut short, at the end of a line or inside one, are refused when the project opens; they
// opened as a class of fewer words, which classified at other confidences.
TEST_F(ClassifierApi, AClassWordFileCutShortIsRefused) {
  // Cuts the file in two ways while keeping its byte-order mark and whole code units, so the
  // missing words are all that can give the damage away.
  const std::string words = folder.Path("Invoice/classwords.texts.lst2");
  std::string saved;
  ASSERT_NO_FATAL_FAILURE(TrainedFile(words, saved));
  ASSERT_TRUE(saved.starts_with("\xFF\xFE"));
  std::u16string text;
  // Starts after the two bytes of the mark and joins each pair, low byte first: 38 04 gives
  // U+0438. The casts to uint8_t keep a byte above 7F from becoming negative and filling the high
  // bits.
  for (size_t i = 2; i + 1 < saved.size(); i += 2)
    text += static_cast<char16_t>(static_cast<uint8_t>(saved[i]) | static_cast<uint8_t>(saved[i + 1]) << 8);
  const auto written = [&](std::u16string_view kept) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : kept) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
  };
  // Searching from the last character but one skips the final newline and finds the one before the
  // last line. In "h\na\nb\n" that is position 3, so the last line starts at 4.
  const size_t last_line = text.rfind(u'\n', text.size() - 2) + 1;
  // Asks for at least two lines after the first, so the cut at a line end still leaves one of
  // them: "h\na\nb\n" passes with 4 against 2, and "h\na\n" fails with 2 against 2.
  ASSERT_GT(last_line, text.find(u'\n') + 1) << "the class has no words";
  struct Cut {
    const char* where;
    std::u16string_view kept;
  };
  // The first cut leaves whole lines with one missing. The second drops the final newline and the
  // two characters before it.
  for (const Cut& cut : {Cut{"at a line end", std::u16string_view(text).substr(0, last_line)},
                         Cut{"inside a line", std::u16string_view(text).substr(0, text.size() - 3)}}) {
    SCOPED_TRACE(cut.where);
    ExpectRefusedWith(words, written(cut.kept));
  }
  RestoreAndOpen(words, saved);
}

// A class's words stand once each, in the order of the word list; a file whose words repeat or stand out of order is
// refused when the project opens. It opened, and the class scored with the counts of whichever line came last.
TEST_F(ClassifierApi, AClassWordFileWithItsWordsOutOfOrderIsRefused) {
  const std::string words = folder.Path("Invoice/classwords.texts.lst2");
  std::string saved;
  ASSERT_NO_FATAL_FAILURE(TrainedFile(words, saved));
  ASSERT_TRUE(saved.starts_with("\xFF\xFE"));
  std::string text;
  // Keeps the low byte of each unit, which is enough because the words of this class are ASCII.
  for (size_t i = 2; i + 1 < saved.size(); i += 2) text += saved[i];
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    // Each line keeps its newline, so joining the lines again gives the same text.
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  ASSERT_GE(lines.size(), 3u) << "the class has fewer than two words";
  const auto written = [](const std::vector<std::string>& kept) {
    std::string narrow;
    for (const std::string& line : kept) narrow += line;
    return Utf16OfAscii(narrow);
  };
  std::vector<std::string> swapped = lines;
  std::swap(swapped[1], swapped[2]);
  std::vector<std::string> repeated = lines;
  // Puts a copy of the first word directly after it, so no word is out of order and the repetition
  // alone is wrong.
  repeated.insert(repeated.begin() + 2, lines[1]);
  for (const auto& [where, kept] : {std::pair{"two words swapped", swapped}, std::pair{"a word twice", repeated}}) {
    SCOPED_TRACE(where);
    ExpectRefusedWith(words, written(kept));
  }
  RestoreAndOpen(words, saved);
}

// Winnow weights are numbers of at least 0 and a threshold is not negative: a file that says otherwise is refused
// when the project opens; it opened, and its weights decided the classes.
TEST_F(ClassifierApi, WinnowWeightsThatTrainingCannotGiveAreRefused) {
  const std::string weights = folder.Path("Invoice/winclassword.texts.lstw");
  std::string saved;
  ASSERT_NO_FATAL_FAILURE(TrainedFile(weights, saved));
  ASSERT_TRUE(saved.starts_with("\xFF\xFE"));
  std::string text;
  for (size_t i = 2; i + 1 < saved.size(); i += 2) text += saved[i];
  const size_t firstLine = text.find('\n') + 1;
  // Locates the number of the first word: in "200 5\ntax 1.5000\n" the second line starts at 6,
  // the weight at 10, and it ends at 16. The replacement then touches nothing else in the file.
  const size_t weight = text.find(' ', firstLine) + 1;
  const size_t weightEnd = text.find('\n', weight);
  ASSERT_GT(weightEnd, weight) << "the class has no weights";
  // Two values that are not finite, a negative one, and one too large for a double.
  for (const char* lie : {"nan", "inf", "-2.5000", "1e999"}) {
    SCOPED_TRACE(lie);
    ExpectRefusedWith(weights, Utf16OfAscii(text.substr(0, weight) + lie + text.substr(weightEnd)));
  }
  SCOPED_TRACE("a negative threshold");
  // Replaces what stands before the first space of the file, which is the threshold, and keeps the
  // rest as it was.
  ExpectRefusedWith(weights, Utf16OfAscii("-200" + text.substr(text.find(' '))));
  RestoreAndOpen(weights, saved);
}

// A training document's stored words cut short are not taken for its words: they read as a document of fewer words,
// or of none, which classified and trained as such. The words are extracted from the document again, and training
// writes them whole.
TEST_F(ClassifierApi, ADocumentWordFileCutShortIsExtractedAgain) {
  // Unlike a class's word file, this one can be made again from its source document, so the
  // project has to open and give the same answers despite the damage.
  MakeProject();
  ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);
  const std::string source = sources.Path("Invoice0.txt");
  // Classifies the file of a training document and not just its text, so that the words stored for
  // it are used. The project is a parameter because each pass below opens a new one.
  auto classify = [&](HDCPROJECT opened) {
    Classification answer;
    CLASSIFY_INFO* info = nullptr;
    INTBOOL accepted = 0;
    answer.result = kRecClassifyDocumentU8(0, opened, source.c_str(), 0, &answer.best, &answer.confidence, &info,
                                           &answer.count, &accepted);
    if (info) kRecFree(info);
    char* name = nullptr;
    if (answer.best != nullptr && kRecGetDCClassNameU8(answer.best, &name) == REC_OK) {
      answer.name = name;
      kRecFree(name);
    }
    return answer;
  };
  // The answer before any damage, against which each later pass is measured.
  const Classification intact = classify(project);
  ASSERT_EQ(intact.result, REC_OK);
  ASSERT_EQ(intact.name, "Invoice");
  ASSERT_EQ(kRecCloseDCProject(project), REC_OK);
  project = nullptr;

  std::string words;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path("Invoice"))) {
    const std::string name = entry.path().filename().string();
    // The middle of the stored name is not fixed by this test, so the file is found by its
    // beginning and its end.
    if (name.starts_with("Invoice0.txt") && name.ends_with(".wlst")) words = entry.path().string();
  }
  ASSERT_FALSE(words.empty());
  std::string saved;
  ASSERT_EQ(ReadWholeFile(words, &saved), REC_OK);
  ASSERT_TRUE(saved.starts_with("\xFF\xFE"));
  // More than the mark and three code units, so that each of the cuts below removes something and
  // leaves something.
  ASSERT_GT(saved.size(), 8u);
  struct Cut {
    const char* where;
    std::string kept;
  };
  // Dropping four bytes leaves whole code units, while dropping one leaves an odd length. The last
  // two cuts keep a mark with half a unit, and half a mark.
  for (const Cut& cut : {Cut{"inside a line", saved.substr(0, saved.size() - 4)},
                         Cut{"inside a code unit", saved.substr(0, saved.size() - 1)},
                         Cut{"after the first byte of the text", saved.substr(0, 3)},
                         Cut{"inside the byte-order mark", saved.substr(0, 1)}}) {
    SCOPED_TRACE(cut.where);
    ASSERT_EQ(ReplaceFile(words, BytesOf(cut.kept)), REC_OK);
    HDCPROJECT opened = nullptr;
    ASSERT_EQ(kRecOpenDCProjectU8(0, projectFile.c_str(), &opened), REC_OK);
    const Classification again = classify(opened);
    EXPECT_EQ(again.result, REC_OK);
    EXPECT_EQ(again.name, intact.name);
    EXPECT_EQ(again.confidence, intact.confidence);
    // Classifying alone is not expected to repair the file. Training writes it again, and the
    // comparison after the close requires the same bytes as before the damage.
    EXPECT_EQ(kRecTrainDCProject(0, opened), REC_OK);
    EXPECT_EQ(kRecCloseDCProject(opened), REC_OK);
    std::string rewritten;
    ASSERT_EQ(ReadWholeFile(words, &rewritten), REC_OK);
    EXPECT_EQ(rewritten, saved);
  }
}

TEST_F(ClassifierApi, DocumentsAddedAndClosedUnsavedLeaveTheProjectFolderAsItWas) {
  MakeProject();
  ASSERT_EQ(kRecSaveDCProject(0, project), REC_OK);
  ASSERT_EQ(kRecCloseDCProject(project), REC_OK);
  project = nullptr;
  // Taken after the close, so whatever saving and closing write already belongs to the state
  // compared with.
  const auto before = Snapshot(folder.Path());

  ASSERT_EQ(kRecOpenDCProjectU8(0, projectFile.c_str(), &project), REC_OK);
  HDCCLASS letters = nullptr;
  ASSERT_EQ(kRecGetDCClassHandleU8(project, "Letter", &letters), REC_OK);
  HDCDOCUMENT document = nullptr;
  const std::string file = sources.Write("late.txt", DrawnText(1, 77));
  ASSERT_EQ(kRecAddDCDocumentU8(0, letters, file.c_str(), 0, &document), REC_OK);
  INTBOOL changed = 0;
  ASSERT_EQ(kRecIsDCProjectChanged(project, &changed), REC_OK);
  // Shows that the added document was a real change, so the equal snapshots below mean that it was
  // dropped and not that nothing happened.
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(kRecCloseDCProject(project), REC_OK);
  project = nullptr;
  EXPECT_EQ(Snapshot(folder.Path()), before);
}

TEST_F(ClassifierApi, TheLogOfACachedFileIsNamedAlikeInBothForms) {
  MakeProject();
  ASSERT_EQ(kRecTrainDCProject(0, project), REC_OK);
  ASSERT_EQ(kRecSetDCCacheMode(project, 1), REC_OK);
  const std::string file = sources.Write("held.txt", DrawnText(2, 500));
  // Values that are not null, so that a null afterwards proves that the call wrote it.
  char* narrow = reinterpret_cast<char*>(1);
  WCHAR* wide = reinterpret_cast<WCHAR*>(1);
  ASSERT_EQ(kRecGetDCLogFileNameU8(project, file.c_str(), 0, &narrow), REC_OK);
  EXPECT_EQ(narrow, nullptr);  // not classified yet, so not cached

  HDCCLASS best = nullptr;
  unsigned confidence = 0;
  CLASSIFY_INFO* info = nullptr;
  int count = 0;
  INTBOOL accepted = 0;
  ASSERT_FALSE(
      Failed(kRecClassifyDocumentU8(0, project, file.c_str(), 0, &best, &confidence, &info, &count, &accepted)));
  kRecFree(info);
  ASSERT_EQ(kRecGetDCLogFileNameU8(project, file.c_str(), 0, &narrow), REC_OK);
  ASSERT_EQ(kRecGetDCLogFileNameW(project, ToUtf16(file).c_str(), 0, &wide), REC_OK);
  ASSERT_NE(narrow, nullptr);
  ASSERT_NE(wide, nullptr);
  // The log lies in a folder inside the project folder and carries the name of the source file and
  // its page number. What stands between that and the extension is left open.
  EXPECT_TRUE(std::string_view(narrow).starts_with(folder.Path("_TestFiles/held.txt.0."))) << narrow;
  EXPECT_TRUE(std::string_view(narrow).ends_with(".log")) << narrow;
  EXPECT_EQ(ToUtf16(narrow), std::u16string(wide));
  kRecFree(narrow);
  kRecFree(wide);
}

TEST_F(ClassifierApi, HandlesAreCheckedAndIterationsEndWithTheirWarning) {
  ASSERT_EQ(kRecCreateDCProjectU8(0, projectFile.c_str(), 0, &project), REC_OK);
  int notAnObject = 0;
  // The address of a real int, so a check that looks at the object behind the handle reads valid
  // memory and has to find that it is not one of its own.
  auto* bogus = reinterpret_cast<RECDCSTRUCT*>(&notAnObject);
  HDCCLASS made = nullptr;
  EXPECT_EQ(kRecAddDCClassU8(bogus, "x", &made), DC_HANDLE_ERR);
  EXPECT_EQ(kRecUnhideDCClass(bogus), DC_HANDLE_ERR);
  // A project is a genuine handle but of the wrong kind, so a handle is judged by its type as
  // well.
  EXPECT_EQ(kRecUnhideDCDocument(project), DC_HANDLE_ERR);
  EXPECT_EQ(kRecGetFirstDCClass(project, &made), IMG_NOMORE_WARN);
  EXPECT_EQ(made, nullptr);

  HDCCLASS alien = nullptr;
  ASSERT_EQ(kRecGetDCAlienClassHandle(project, &alien), REC_OK);
  // The alien class can be fetched like any other but not deleted.
  EXPECT_EQ(kRecDeleteDCClass(alien), DC_HANDLE_ERR);
  ASSERT_EQ(kRecAddDCClassU8(project, "One", &made), REC_OK);
  HDCCLASS second = nullptr;
  ASSERT_EQ(kRecAddDCClassU8(project, "Two", &second), REC_OK);
  // Names are unique within a project, also when a class is renamed.
  EXPECT_EQ(kRecSetDCClassNameU8(made, "Two"), DC_NAMEEXISTS_ERR);
  HDCCLASS next = nullptr;
  // The classes come in the order in which they were added.
  ASSERT_EQ(kRecGetNextDCClass(made, &next), REC_OK);
  EXPECT_EQ(next, second);
  EXPECT_EQ(kRecGetNextDCClass(second, &next), IMG_NOMORE_WARN);
  HDCDOCUMENT document = nullptr;
  EXPECT_EQ(kRecGetFirstDCDocument(made, &document), IMG_NOMORE_WARN);

  char* key = reinterpret_cast<char*>(1);
  char* value = reinterpret_cast<char*>(1);
  // A null key starts the iteration. Its end is reported by REC_OK with null pointers, unlike the
  // class and document iterations, which end with a warning code.
  EXPECT_EQ(kRecGetNextDCClassAttributeU8(made, nullptr, &key, &value), REC_OK);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(value, nullptr);
  // An empty value does not create an attribute: for a key that the class lacks it is an error.
  EXPECT_EQ(kRecSetDCClassAttributeU8(made, "absent", ""), DC_NOATTRIBUTE_ERR);
  // Set in the order b, a, and read back with a first, so the attributes are ordered by key and
  // not by the time they were set.
  ASSERT_EQ(kRecSetDCClassAttributeU8(made, "b", "2"), REC_OK);
  ASSERT_EQ(kRecSetDCClassAttributeU8(made, "a", "1"), REC_OK);
  ASSERT_EQ(kRecGetNextDCClassAttributeU8(made, nullptr, &key, &value), REC_OK);
  EXPECT_STREQ(key, "a");
  EXPECT_STREQ(value, "1");
  kRecFree(key);
  kRecFree(value);

  WCHAR* warnings = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(kRecGetDCProjectWarningsW(project, &warnings), REC_OK);
  EXPECT_EQ(warnings, nullptr);
  // The umlaut takes two bytes in UTF-8, so a name cut or converted by single bytes would not come
  // back equal.
  EXPECT_EQ(kRecSetDCProjectNameU8(project, "Fächer"), REC_OK);
  char* name = nullptr;
  ASSERT_EQ(kRecGetDCProjectNameU8(project, &name), REC_OK);
  EXPECT_STREQ(name, "Fächer");
  kRecFree(name);
}

TEST(ClassifierCalls, MatchDecisionsJudgeAgainstTheExpectedClass) {
  const test::StartedLibrary library;
  // There is no object at these addresses. The decision may compare the handles but must not look
  // behind them.
  auto* predicted = reinterpret_cast<HDCCLASS>(0x1000);
  auto* other = reinterpret_cast<HDCCLASS>(0x2000);
  struct Case {
    DCProjectType type;
    HDCCLASS predicted;
    unsigned confidence;
    HDCCLASS target;
    RECERR result;
    int decision;
    HDCCLASS selected;
  };
  // The threshold is 50 in each row, and 50 itself is enough while 49 is not. Code 1 means that
  // the outcome is as expected: the right class, or no class where none was expected. In an open
  // project, 4 is a match that was not expected and 3 a missed one; in a closed project, 2 is a
  // wrong class and 5 too low a confidence. A closed project needs an expected class.
  const Case cases[] = {
      {DCPT_OPEN, predicted, 70, nullptr, REC_OK, 4, predicted},
      {DCPT_OPEN, predicted, 40, nullptr, REC_OK, 1, nullptr},
      {DCPT_OPEN, predicted, 40, predicted, REC_OK, 3, nullptr},
      {DCPT_OPEN, predicted, 50, predicted, REC_OK, 1, predicted},
      {DCPT_CLOSED, predicted, 50, other, REC_OK, 2, predicted},
      {DCPT_CLOSED, predicted, 49, other, REC_OK, 5, nullptr},
      {DCPT_CLOSED, predicted, 90, nullptr, API_PARAMETER_ERR, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Starts at a value that no row expects, so the 0 of the parameter error has to be written by
    // the call.
    int decision = -1;
    HDCCLASS selected = reinterpret_cast<HDCCLASS>(1);
    EXPECT_EQ(kRecEvalDCMatchInfo(c.type, c.predicted, c.confidence, c.target, 50, &decision, &selected), c.result);
    EXPECT_EQ(decision, c.decision);
    if (c.result == REC_OK) {
      EXPECT_EQ(selected, c.selected);
    }
  }
}

TEST(ClassifierCalls, LibraryWideChoicesAndTheExtensionList) {
  const test::StartedLibrary library;
  int kind = 0;
  EXPECT_EQ(SetClassifier(3), REC_OK);
  EXPECT_EQ(GetClassifier(&kind), REC_OK);
  // The choice 3 is accepted but reads back as 10, so a caller cannot count on getting the number
  // it set.
  EXPECT_EQ(kind, 10);
  // The choice outlives this test's project-free calls, so 9 is set again at the end, as the batch
  // tests do in their teardown.
  EXPECT_EQ(SetClassifier(9), REC_OK);

  char* list = nullptr;
  ASSERT_EQ(kRecGetImgFileExtensionsU8(static_cast<IMF_FORMAT>(0), &list), REC_OK);
  EXPECT_STREQ(list, "tif;tiff;");
  kRecFree(list);
  ASSERT_EQ(kRecGetImgFileExtensionsU8(static_cast<IMF_FORMAT>(46), &list), REC_OK);
  const std::string all = list;
  kRecFree(list);
  EXPECT_TRUE(all.starts_with(";"));
  // The first and the last place are the same, so the list does not repeat these extensions.
  EXPECT_EQ(all.find("tif;tiff;"), all.rfind("tif;tiff;"));
  EXPECT_NE(all.find("png;"), std::string::npos);
}

TEST(ClassifierCalls, TheWideAndNarrowFormsReadThePagesClassificationAlike) {
  const test::StartedLibrary library;
  HPAGE page = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 100, 100, 200, 200, 1, &page), REC_OK);

  // A page that was never classified answers with nothing.
  WCHAR* wide = reinterpret_cast<WCHAR*>(1);
  char* narrow = reinterpret_cast<char*>(1);
  int level = -1;
  int classes = -1;
  ASSERT_EQ(kRecGetDCProjectInfoW(page, &wide, &level, &classes), REC_OK);
  EXPECT_EQ(wide, nullptr);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(classes, 0);

  const DCRESULT results[] = {{u"Rechnung", 71}, {u"Brief über", 29}};
  // Puts the result on the page directly, so the reading calls are tested without a trained
  // project. The names hold umlauts to make the two forms differ in length.
  ASSERT_EQ(static_cast<CPage*>(page)->SetDCInfo(u"Fächer", 33, results, 2), REC_OK);
  ASSERT_EQ(kRecGetDCProjectInfoW(page, &wide, &level, &classes), REC_OK);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), u"Fächer");
  kRecFree(wide);
  level = classes = -1;
  ASSERT_EQ(kRecGetDCProjectInfoU8(page, &narrow, &level, &classes), REC_OK);
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(narrow, "Fächer");
  kRecFree(narrow);
  EXPECT_EQ(level, 33);
  EXPECT_EQ(classes, 2);

  // Goes one step beyond both ends of the two results. An index out of range is no error: it gives
  // REC_OK, a null name and a confidence of 0.
  for (int index = -1; index <= 2; ++index) {
    SCOPED_TRACE(index);
    int wideConfidence = -1;
    int narrowConfidence = -1;
    ASSERT_EQ(kRecGetDCClassInfoW(page, index, &wide, &wideConfidence), REC_OK);
    ASSERT_EQ(kRecGetDCClassInfoU8(page, index, &narrow, &narrowConfidence), REC_OK);
    const bool inRange = index >= 0 && index < 2;
    EXPECT_EQ(wide != nullptr, inRange);
    EXPECT_EQ(narrow != nullptr, inRange);
    EXPECT_EQ(wideConfidence, inRange ? static_cast<int>(results[index].confidence) : 0);
    EXPECT_EQ(narrowConfidence, wideConfidence);
    if (inRange) {
      EXPECT_EQ(std::u16string(wide), results[index].name);
      EXPECT_EQ(narrow, ToUtf8(results[index].name));
    }
    kRecFree(wide);
    kRecFree(narrow);
  }
  EXPECT_EQ(kRecGetDCClassInfoU8(nullptr, 0, &narrow, &level), PAGE_HANDLE_ERR);
  EXPECT_EQ(narrow, nullptr);
  EXPECT_EQ(kRecFreeImg(page), REC_OK);

  // The wide list of extensions is the narrow one converted.
  char* list = nullptr;
  WCHAR* wideList = nullptr;
  ASSERT_EQ(kRecGetImgFileExtensionsU8(static_cast<IMF_FORMAT>(46), &list), REC_OK);
  ASSERT_EQ(kRecGetImgFileExtensionsW(static_cast<IMF_FORMAT>(46), &wideList), REC_OK);
  EXPECT_EQ(ToUtf16(list), std::u16string(wideList));
  kRecFree(list);
  kRecFree(wideList);
}

TEST(ClassifierCalls, TheDefaultStopWordsAreWholeAndSortedForAnOutsideReader) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  // The script prints one line for each language in this order, and the expected output depends on
  // it.
  const LANGUAGES languages[] = {LANG_ENG, LANG_GER, LANG_FRE, LANG_SPA, LANG_HUN};
  for (const LANGUAGES language : languages) {
    WCHAR* xml = nullptr;
    ASSERT_EQ(kRecGetDCDefaultStopWords(language, &xml), REC_OK);
    ASSERT_NE(xml, nullptr);
    File file;
    ASSERT_EQ(file.Open(folder.Path(std::to_string(language) + ".xml"), OpenMode::kCreate), REC_OK);
    // The text is stored as UTF-8 although its XML declaration names UTF-16, so the script removes
    // that part before parsing.
    const std::string bytes = ToUtf8(xml);
    ASSERT_EQ(file.Write(bytes), REC_OK);
    kRecFree(xml);
  }
  // Sorting by the bytes of big-endian UTF-16 compares code units. Python's own order of strings
  // goes by code points, which differs for characters beyond U+FFFF.
  const test::ProgramResult python = test::RunProgram(
      "python3 -c \"import xml.etree.ElementTree as ET\n"
      "for code in [" +
          std::to_string(LANG_ENG) + "," + std::to_string(LANG_GER) + "," + std::to_string(LANG_FRE) + "," +
          std::to_string(LANG_SPA) + "," + std::to_string(LANG_HUN) +
          "]:\n"
          "  text = open(str(code) + '.xml', encoding='utf-8').read().replace('encoding=\\\"UTF-16\\\"', '')\n"
          "  words = [e.get('value') for e in ET.fromstring(text).iter('StopWord')]\n"
          "  print(len(words), words == sorted(words, key=lambda w: w.encode('utf-16-be')))\"",
      folder.Path());
  ASSERT_TRUE(python.Succeeded());
  // Each line gives the number of words and whether they are sorted. The numbers are fixed, so a
  // change of a built-in list has to be made here too.
  EXPECT_EQ(python.output, "174 True\n231 True\n164 True\n308 True\n198 True\n");
}

TEST_F(ClassifierApi, TheTextProcessorShowsMetaWordsAndDropsStopWords) {
  ASSERT_EQ(kRecCreateDCProjectU8(0, projectFile.c_str(), 0, &project), REC_OK);
  // One word for each rule: three that are shown as meta words and one stop word. An empty,
  // untrained project is enough for this call.
  const std::string file = sources.Write("fax.txt", "Fax 12 a@b.com the");
  WCHAR* result = nullptr;
  ASSERT_EQ(kRecGetDCTextProcessorResultW(project, ToUtf16(file).c_str(), 0, 4, &result), REC_OK);
  ASSERT_NE(result, nullptr);
  const std::string words = ToUtf8(result);
  kRecFree(result);
  EXPECT_NE(words.find("#fax#"), std::string::npos) << words;
  EXPECT_NE(words.find("#num#"), std::string::npos) << words;
  EXPECT_NE(words.find("#email#"), std::string::npos) << words;
  // Searches for the letters anywhere in the result, which works because none of the expected meta
  // words contains them.
  EXPECT_EQ(words.find("the"), std::string::npos) << words;
}

}  // namespace
}  // namespace velmora
