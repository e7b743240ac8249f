/*
 * Checks the library's settings through its public C calls and through the C++ setting objects
 * that its own code reads. The Settings fixture starts the library and offers a temporary folder,
 * while the SettingsLifecycle tests start it themselves, because starting and stopping is what
 * they check. One table of central keys feeds two helpers: one compares collection 0 with the
 * defaults, the other disturbs a collection so that saving, loading and restarting have something
 * to lose. Process-wide state such as the data path, the page maker port and the I/O callbacks
 * must be put back by the test that changes it, since later tests run in the same process.
 */
#include <gmock/gmock.h>
#include <velmora/code_pages.h>
#include <velmora/preprocessing.h>
#include <velmora/progress.h>
#include <velmora/recognition.h>
#include <velmora/settings.h>
#include <velmora/streams.h>
#include <velmora/zoning.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include "core/ports.h"
#include "core/settings/keys/language.h"
#include "core/settings/keys/process.h"
#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "core/tunables/threshold_file.h"
#include "core/tunables/tunable.h"
#include "image/image_settings.h"
#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/settings/collection.h"
#include "support/settings/settings_file.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;

// Defined here with default 1, so that files have a tunable to set that belongs to no other code.
// It is shared by the whole process: the first start reads 6 into it from a threshold file, and a
// "tunable" line in a settings file later makes it 9.
INT_THRESHOLD file_tunable("settings_test_tunable", 1);

// Gives null for a key that does not exist, because the handle starts as null and the result code
// is dropped. Tests rely on this to assert absence, as with Handle("Host").
HSETTING Handle(const std::string& key) {
  HSETTING handle = nullptr;
  kRecSettingGetExistingHandle(nullptr, key.c_str(), &handle, nullptr);
  return handle;
}

std::string Text(int sid, const std::string& key) {
  unsigned size = 0;
  if (kRecSettingGetSymbolic(sid, Handle(key), nullptr, &size) != REC_OK) return "<none>";
  std::string text(size, '\0');
  EXPECT_EQ(kRecSettingGetSymbolic(sid, Handle(key), text.data(), &size), REC_OK);
  // The reported size counts the terminating zero, so returning the text itself would keep a zero
  // byte at its end and every comparison with a literal would fail.
  return text.c_str();
}

// The type is a word such as "double" or "bool", or one that ends in "string". The default is kept
// as text for every type and is parsed only when it is compared.
struct CentralKey {
  const char* key;
  std::string_view type;
  unsigned flags;
  const char* default_value;
};

constexpr CentralKey kCentralKeys[] = {
#include "central_keys.inc"
};

// Reads collection 0 only. A missing key ends this function at once, since the next check
// dereferences the node; the caller's loop still goes on to its next row.
void ExpectDefault(const CentralKey& row) {
  SCOPED_TRACE(row.key);
  ASSERT_TRUE(Handle(row.key));
  EXPECT_EQ(StsManRoot().SearchChildNode(row.key)->GetSetting()->GetFlags(), row.flags);
  if (row.type.ends_with("string")) {
    EXPECT_EQ(Text(0, row.key), row.default_value);
  } else if (double real; row.type == "double") {
    EXPECT_EQ(kRecGetDoubleSettingU8(0, row.key, &real), REC_OK);
    // Exact comparison is right here: the default is parsed from decimal text, and a value that
    // went through no arithmetic must give the same bits.
    EXPECT_EQ(real, std::stod(row.default_value));
  } else {
    int value;
    EXPECT_EQ(kRecGetIntSettingU8(0, row.key, &value), REC_OK);
    // A boolean default is told by its first letter, so "true" gives 1 and "false" gives 0. Any
    // other type must have a default that starts with a number, because std::stoi throws
    // otherwise.
    EXPECT_EQ(value, row.type == "bool" ? *row.default_value == 't' : std::stoi(row.default_value));
  }
}

// Result codes are ignored, so a key that refuses the write, as a read-only one does, simply keeps
// its value. Callers that compare collections must therefore read the source again instead of
// assuming that a key changed.
void ChangeEveryKey(int sid) {
  for (const CentralKey& row : kCentralKeys) {
    int value = 0;
    if (row.type.ends_with("string")) {
      // Holds what a line-based file can easily lose: a leading blank, letters outside ASCII,
      // quotes, a comment sign, a line break, a backslash and an equals sign.
      kRecSetStringSettingU8(sid, row.key, " Árvíz \"#1\"\n\\ = ;");
    } else if (row.type == "double") {
      // One third has no finite decimal form, so writing it with too few digits gives back another
      // number.
      kRecSetDoubleSettingU8(sid, row.key, 1.0 / 3);
    } else if (kRecGetIntSettingU8(sid, row.key, &value) == REC_OK) {
      // Flipping the lowest bit always changes the value and keeps a boolean within 0 and 1: 0
      // becomes 1, 1 becomes 0, and 180000 becomes 180001.
      kRecSetIntSettingU8(sid, row.key, value ^ 1);
    }
  }
  // Names are taken without brackets and in either case; the value reads back as "[LANG_GER,
  // LANG_VIE]".
  kRecSettingSetSymbolic(sid, Handle("Kernel.Languages"), "LANG_GER, lang_vie");
  kRecSettingSetIntArrayAt(sid, Handle("Kernel.OcrMgr.BarTypes"), 40, 7);
}

// Each round ends by leaving changed values, a host setting and a second collection behind. The
// next round then finds out whether the shut-down at the end of the scope really dropped them.
TEST(SettingsLifecycle, EveryKeyHasItsDefaultAfterEachStart) {
  for (int start = 0; start < 3; ++start) {
    const test::StartedLibrary library(INIT_SETTINGS);
    for (const CentralKey& row : kCentralKeys) ExpectDefault(row);
    EXPECT_EQ(Text(0, "Kernel.Languages"), "[LANG_ENG]");
    EXPECT_EQ(Text(0, "Kernel.OcrMgr.BarTypes"), "[BAR_EAN, BAR_ITF, BAR_C39, BAR_C128, BAR_CB]");
    // From the second round on, these two fail if the host's node or collection 1 of the round
    // before outlived the shut-down.
    EXPECT_FALSE(Handle("Host"));
    EXPECT_FALSE(SessionValid(1));

    HSETTING own;
    kRecSettingCreateDouble(&own, nullptr, "Host.Own", 0, 1.5);
    // Collection 0 exists from the start, so the first one created is 1. Getting 1 again in every
    // round shows that the numbering begins anew.
    EXPECT_EQ(kRecCreateSettingsCollection(0), 1);
    ChangeEveryKey(0);
  }
}

// Starts the library by the plain call, because the data path has to name the folder before the
// start. A threshold line may leave out the equals sign, as "Kernel.Timeout -1" does, whereas a
// settings file refuses such a line.
TEST(SettingsLifecycle, FirstStartReadsTheSiteThresholds) {
  const test::TempFolder folder;
  // Kept so that it can be put back after the shut-down; the profiles test looks for the shipped
  // profiles below this path.
  const std::string data = RmGetDataPath();
  folder.Write("$thr.ini", "silent\nsettings_test_tunable = 6\nKernel.Timeout -1\n");
  RmSetDataPath(folder.Path());
  EXPECT_EQ(kRecInitU8(nullptr, nullptr), REC_OK);
  EXPECT_EQ(file_tunable, 6);
  EXPECT_EQ(sts_Timeout, -1);
  kRecQuit();
  RmSetDataPath(data);
}

// The members are built in this order and the file name needs the folder, so it must stay below
// it. They go in reverse, which removes the folder while the library is still running.
class Settings : public testing::Test {
 protected:
  test::StartedLibrary library_{INIT_SETTINGS};
  test::TempFolder folder_;
  const std::string file_ = folder_.Path("saved.sts");
};

TEST_F(Settings, SavedValuesComeBackInAnotherCollection) {
  // With -1 the collection starts from the defaults and not from collection 0: in the clone test a
  // collection made this way reads "ONE" where collection 0 holds "TWO".
  const int source = kRecCreateSettingsCollection(-1);
  const int target = kRecCreateSettingsCollection(0);
  ChangeEveryKey(source);
  ASSERT_EQ(kRecSaveSettingsU8(source, file_.c_str()), REC_OK);
  ASSERT_EQ(kRecLoadSettingsU8(target, file_.c_str()), REC_OK);
  for (const CentralKey& row : kCentralKeys) {
    // Passwords are left out of saved files, so the target has an empty text where the source has
    // one. Only string settings are judged by their name; every other key has to match the source.
    const bool secret = row.type.ends_with("string") && IsPasswordName(row.key);
    EXPECT_EQ(Text(target, row.key), secret ? "" : Text(source, row.key)) << row.key;
    // This looks at collection 0, which neither changing the source nor loading into the target
    // may touch.
    ExpectDefault(row);
  }
  EXPECT_EQ(Text(target, "Kernel.Languages"), "[LANG_GER, LANG_VIE]");
  EXPECT_EQ(Text(target, "Kernel.OcrMgr.BarTypes"), Text(source, "Kernel.OcrMgr.BarTypes"));

  // Loading a second file over the same target must give that file's values, here the default
  // time-out of 180000, and no mixture with what the first load left.
  ASSERT_EQ(kRecSaveSettingsU8(0, file_.c_str()), REC_OK);
  ASSERT_EQ(kRecLoadSettingsU8(target, file_.c_str()), REC_OK);
  EXPECT_EQ(Text(target, "Kernel.Timeout"), "180000");
}

// Pushes one password through the setters, the getters, cloning, refused input, saving and dumping
// while the trace is on, then searches each file that this left behind.
TEST_F(Settings, NoPasswordReachesATraceDumpOrFile) {
  SetLogFile(folder_.Path("log"));
  for (const std::string name : {"UserPassword", "OwnerPassword8Bit"}) {
    const std::string key = "Kernel.Imf.PDF.PDFSecurity." + name;
    const HSETTING handle = Handle(key);
    const void* text;
    bool wide;
    char* copy;
    kRecSettingSetUString(0, handle, u"hunter2");
    kRecSettingSetString(0, handle, "hunter2");
    kRecSettingSetSymbolic(0, handle, "hunter2");
    kRecSetStringSettingU8(0, key.c_str(), "hunter2");
    kRecSettingGetVString(0, handle, &text, &wide);
    kRecGetStringSettingU8(0, key.c_str(), &copy);
    kRecFree(copy);
    // The clones are called "User" and "Owne", the first four letters of each name. Neither
    // contains "Password", so hiding the value by the clone's own name alone would let it through.
    EXPECT_EQ(kRecSettingClone(handle, name.substr(0, 4).c_str()), REC_OK);
    EXPECT_EQ(Text(0, key), "hunter2");
    // The last line opens a quote and never closes it, which a settings file refuses as a syntax
    // error. An error report likes to quote the offending line, so the refused line must come back
    // with its value masked.
    const std::string lines = "#" + key + "=hunter2\n" + key + "=hunter2\n" + key + " = \"hunter2\n";
    EXPECT_EQ(read_thresholds(folder_.Write("in", lines), true).refused_line, key + " = ********");
    EXPECT_EQ(kRecSettingLoadU8(0, folder_.Path("in").c_str()), API_SYNTAX_ERR);
  }
  HSETTING own;
  kRecSettingCreateString(&own, nullptr, "Host.MailPassword", 0, "hunter2");
  kRecSettingSaveU8(0, nullptr, file_.c_str(), true, false);
  kRecSetStringSettingU8(0, "Global.StsDumpPath", folder_.Path().c_str());
  kRecDumpAllSetting("dump");
  SetLogFile("");

  // This input holds the password in the clear and would fail the search below, so it has to go
  // first.
  RemoveFile(folder_.Path("in"));
  const std::vector<std::string> written = FindFiles(folder_.Path("*"));
  // Without a fixed count, a search that found no files would pass with nothing checked.
  EXPECT_EQ(written.size(), 4u);
  for (const std::string& path : written) {
    // Requiring "Password" as well proves that each file does mention the setting, so that a file
    // which merely left it out does not count as masked.
    EXPECT_THAT(folder_.Read(FileNameOf(path)), AllOf(HasSubstr("Password"), Not(HasSubstr("hunter2")))) << path;
  }
}

// The named values passed with a created setting are traced for every named type; a boolean keeps its own names.
TEST_F(Settings, TheNamesPassedWithACreatedSettingAreTraced) {
  // No count is passed with the names, so the entry with a null name ends the list.
  const SEnumTypeElement names[] = {{"LOW", 0}, {"HIGH", 1}, {nullptr, 0}};
  const int values[] = {1, 0};
  SetLogFile(folder_.Path("log"));
  HSETTING made[4];
  ASSERT_EQ(kRecSettingCreateInt(&made[0], STS_ENUM, nullptr, "Host.Level", 0, 1, names), REC_OK);
  ASSERT_EQ(kRecSettingCreateInt(&made[1], STS_BOOL, nullptr, "Host.Flag", 0, 1, names), REC_OK);
  ASSERT_EQ(kRecSettingCreateIntArray(&made[2], STS_BOOL_ARRAY, nullptr, "Host.Flags", 2, 0, values, names), REC_OK);
  ASSERT_EQ(kRecSettingCreateInt(&made[3], STS_INT, nullptr, "Host.Count", 0, 1, names), REC_OK);
  SetLogFile("");
  const std::string log = folder_.Read("log");
  size_t traced = 0;
  // Stepping one character past each hit lets the search go on; from the same place it would find
  // the same text forever.
  for (size_t at = 0; (at = log.find("The elements of enum type: \nLOW = 0\nHIGH = 1\n", at)) != log.npos; ++at)
    ++traced;
  // The enumeration, the boolean and the boolean array are traced with their names. The plain
  // integer was given the same names and is not.
  EXPECT_EQ(traced, 3u) << log;
  // Two values joined: 1 reads "HIGH" in the enumeration, but "TRUE" in the boolean although it
  // was passed the same names.
  EXPECT_EQ(Text(0, "Host.Level") + Text(0, "Host.Flag"), "HIGHTRUE");
}

TEST_F(Settings, ABadLineIsNamed) {
  // Text that cannot be parsed is a syntax error and a value the setting does not take is a range
  // error, such as 127, which lies past the end of Kernel.Languages. An unknown or a read-only key
  // gives only a warning.
  const struct {
    const char* line;
    RECERR result;
  } cases[] = {{"Kernel.Timeout 5", API_SYNTAX_ERR},
               {"= 5", API_SYNTAX_ERR},
               {"Kernel.Img.CSSFilename = \"open", API_SYNTAX_ERR},
               {"declare int[] A 0 2000000000 = 1", API_SYNTAX_ERR},
               {"Kernel.Timeout = soon", STS_RANGE_ERR},
               {"Kernel.Languages = [127]", STS_RANGE_ERR},
               {"Kernel.Unknown = 1", API_SETTINGS_WARN},
               {"Kernel.OcrMgr.Pages = 1", API_SETTINGS_WARN},
               {"tunable settings_test_tunable = 9 # fine", REC_OK}};
  for (const auto& [line, result] : cases) {
    // The line under test stands third, after an empty line and a comment. A carriage return with
    // its line feed must count as one line break, or the reported number would not be 3.
    const std::string path = folder_.Write("bad.sts", std::string("\r\n# first\r\n") + line);
    EXPECT_EQ(kRecLoadSettingsU8(0, path.c_str()), result) << line;
    if (Failed(result)) {
      EXPECT_THAT(ThreadError().info, HasSubstr("bad.sts, line 3"));
    }
  }
  // Set by the last row, which also shows that a comment may follow a value on the same line.
  EXPECT_EQ(file_tunable, 9);
  EXPECT_EQ(kRecLoadSettingsU8(0, folder_.Write("empty", "").c_str()), STS_NOTHINGLOADED_WARN);
}

// A saved file cut at any byte is refused and changes nothing; the whole file, and what the library never saved, load.
TEST_F(Settings, ACutFileChangesNothing) {
  const int saved = kRecCreateSettingsCollection(-1);
  ChangeEveryKey(saved);
  {
    // The setting objects work on the thread's current collection, so the collection is made
    // current for the assignment below; otherwise the number would land in collection 0.
    const ScopedCollection measuring(saved);
    sts_TimesLoad = 5;
  }
  ASSERT_EQ(kRecSaveSettingsU8(saved, file_.c_str()), REC_OK);
  const std::string whole = folder_.Read("saved.sts");
  EXPECT_THAT(whole, Not(HasSubstr("Kernel.Statistics.Times"))) << "run-time statistics are no settings";

  const int target = kRecCreateSettingsCollection(-1);
  // Neither the default nor a saved value, so a refused load that had already reset the collection
  // would show as 180000.
  ASSERT_EQ(kRecSetIntSettingU8(target, "Kernel.Timeout", 1234), REC_OK);
  // Starts at 1, because an empty file gives a warning and not an error, and stops two bytes short
  // of the whole: for 100 bytes the cuts are 1 to 98. Losing only the last byte is not tried.
  for (size_t size = 1; size + 1 < whole.size(); ++size) {
    const std::string path = folder_.Write("cut.sts", whole.substr(0, size));
    const RECERR result = kRecLoadSettingsU8(target, path.c_str());
    EXPECT_EQ(result, FILE_EOF_ERR) << size;
    ASSERT_EQ(Text(target, "Kernel.Timeout"), "1234") << size;
  }
  EXPECT_EQ(kRecLoadSettingsU8(target, file_.c_str()), REC_OK);
  // This text has no line break at its end and still loads, so a missing last line break alone
  // must not be taken for a cut.
  EXPECT_EQ(kRecLoadSettingsU8(target, folder_.Write("hand.sts", "Kernel.Timeout = 5").c_str()), REC_OK);
  EXPECT_EQ(Text(target, "Kernel.Timeout"), "5");
}

// A full disk, through a file-size limit: the earlier file stays as it was.
TEST_F(Settings, AFailedSaveKeepsTheEarlierFile) {
  ASSERT_EQ(kRecSaveSettingsU8(0, file_.c_str()), REC_OK);
  const std::string before = folder_.Read("saved.sts");
  const int changed = kRecCreateSettingsCollection(-1);
  ChangeEveryKey(changed);
  rlimit usual;
  getrlimit(RLIMIT_FSIZE, &usual);
  // Writing past the limit raises this signal, whose default action ends the process. When it is
  // ignored, the write fails with an error that the save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  // Leaves room for 16 bytes more than the earlier file, so the longer changed one fails partway.
  // Only the soft limit is lowered; the hard one stays, because an ordinary process could not
  // raise it again.
  const rlimit tight = {before.size() + 16, usual.rlim_max};
  setrlimit(RLIMIT_FSIZE, &tight);
  const RECERR result = kRecSaveSettingsU8(changed, file_.c_str());
  // The limit holds for the whole process, so it is lifted before the checks, whose output may go
  // to a file too.
  setrlimit(RLIMIT_FSIZE, &usual);
  EXPECT_TRUE(REC_FAILED(result));
  EXPECT_EQ(folder_.Read("saved.sts"), before);
}

// Every call that takes a collection refuses one that is not in use, and sets nothing in it.
TEST_F(Settings, AnUnusedCollectionIsRefused) {
  EXPECT_EQ(kRecSetCodePageU8(77, "Windows ANSI"), API_COLLECTION_ERR);
  EXPECT_EQ(kRecSetIntSettingU8(77, "Kernel.Timeout", 5), API_COLLECTION_ERR);
  EXPECT_EQ(kRecSetTimeOut(77, 5), API_COLLECTION_ERR);
  // The weights start at -1 to show that a refused call leaves them alone. Reading an integer by
  // an unknown key is different and sets its output to 0.
  int weights[3] = {-1, -1, -1};
  EXPECT_EQ(kRecGetDropoutColorWeights(77, &weights[0], &weights[1], &weights[2]), API_COLLECTION_ERR);
  EXPECT_EQ(weights[0], -1);
  EXPECT_EQ(kRecCreateDocData(77), nullptr);
  EXPECT_LT(kRecCreateSettingsCollection(77), 0);
}

// The public headers name every call that takes a collection id first. Each is called with an id that is not in use
// and everything else zero: the collection is checked before anything else, so every one answers that the collection
// does not exist. The calls take integers and pointers, so zeros in more places than a call has reach it as zeros.
TEST_F(Settings, EveryCallThatTakesACollectionIdRefusesOneThatIsNotInUse) {
  using AnyCall = RECERR (*)(long, long, long, long, long, long, long, long, long, long, long, long, long, long);
  // The call that deletes a collection refuses an id that is none as a wrong argument; one that is not built yet
  // answers so. Locating zones by a mask works in the thread's collection and copies the one named only once its page
  // passed, so it answers for the missing page first.
  const std::map<std::string, RECERR> other_answers = {{"kRecDeleteSettingsCollection", API_PARAMETER_ERR},
                                                       {"kRecProcessPagesEx2A", API_NOTAVAILABLE_ERR},
                                                       {"kRecLocateZonesEx", PAGE_HANDLE_ERR}};
  // Matches one line at a time, so the return type, the name and the first parameter must stand
  // together at the start of a line. The parameters after that may run on to further lines.
  const std::regex declaration(R"(^RECERR (\w+)\(int sid\b)");
  int walked = 0;
  for (const auto& header : std::filesystem::directory_iterator(test::SourceFolder() + "include/velmora")) {
    std::ifstream lines(header.path());
    for (std::string line; std::getline(lines, line);) {
      std::smatch found;
      if (!std::regex_search(line, found, declaration)) continue;
      const std::string name = found[1];
      // Searches the running program and its loaded libraries by the plain name, so a call is
      // found only if it is exported with C linkage.
      void* address = dlsym(RTLD_DEFAULT, name.c_str());
      ASSERT_NE(address, nullptr) << name << " is declared but not exported";
      const auto call = reinterpret_cast<AnyCall>(address);
      const auto other = other_answers.find(name);
      EXPECT_EQ(call(77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                other == other_answers.end() ? API_COLLECTION_ERR : other->second)
          << name;
      ++walked;
    }
  }
  // A wrong folder or a pattern that matches nothing would otherwise pass without a single call.
  EXPECT_GT(walked, 0) << "no header was read";
  RecordProperty("callsWalked", walked);
}

TEST_F(Settings, ADetachedTreeSurvivesItsFileAndDamageToIt) {
  constexpr NamedValue kNames[] = {{"a b", 0}, {"c", 1}};
  // A tree of its own, apart from the library's. "Exif" gets a value after its children, so it is
  // an inner node and a setting at once, and some names contain blanks; the text form has to carry
  // all of that.
  CStsTreeNode tree;
  tree.AddChildNode("Exif.Odd name", std::make_unique<CUStringSettingData>(STS_READONLY, u"é#\n"));
  tree.AddChildNode("Exif.Mode", std::make_unique<CIntSettingData>(0, 0, STS_ENUM, CEnumType(kNames)));
  tree.AddChildNode("Exif", std::make_unique<CDoubleArraySettingData>(0, std::vector{0.1, -2e300}));
  tree.AddChildNode("Set", std::make_unique<CIntArraySettingData>(0, std::vector{0, 1, 1}, STS_SET, CEnumType(kNames)));
  const std::string text = SubtreeText(tree, true);
  CStsTreeNode loaded;
  ASSERT_EQ(LoadSubtreeFromText(loaded, text, ""), REC_OK);
  // Comparing the two texts covers names, types, flags and values as far as the text form shows
  // them.
  EXPECT_EQ(SubtreeText(loaded, true), text);

  // A fixed seed with this generator gives the same numbers on every platform, so a failing round
  // can be repeated.
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = text;
    // Replaces up to three bytes, fewer when the same place is drawn twice. The 14 characters are
    // those with a meaning to the parser and a zero byte, which counts as one of them.
    for (int i = 0; i < 3; ++i) damaged[random() % damaged.size()] = "\"\\=# \n,[]x-9\0."[random() % 14];
    // A fresh tree for each round, so that damage does not add up. The result is not looked at:
    // any answer will do as long as the load returns.
    CStsTreeNode scratch;
    LoadSubtreeFromText(scratch, damaged, "");
  }
}

TEST_F(Settings, TheTreeRefusesWhatDoesNotFit) {
  int value = 7;
  HSETTING made;
  // The output is set to 0 on failure, so the 7 from above must be gone.
  EXPECT_EQ(kRecGetIntSettingU8(0, "Kernel.Nothing", &value), STS_NOTFOUND_ERR);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(kRecSettingGetType(Handle("Kernel.Img"), &value), STS_NOSETTING_ERR);
  // The error names the node by the last part of its key, not by the whole key.
  EXPECT_EQ(ThreadError().info, "Img");
  EXPECT_EQ(kRecSetIntSettingU8(0, "Kernel.OcrMgr.StrictPrecision", 1), STS_TYPE_ERR);
  EXPECT_EQ(kRecSetIntSettingU8(0, "Kernel.OcrMgr.Pages", 1), STS_READONLY_ERR);
  EXPECT_EQ(kRecSettingSetArrayToDefaultAt(0, Handle("Kernel.OcrMgr.Pages"), 0), STS_READONLY_ERR);
  EXPECT_EQ(kRecSettingGetIntArrayAt(0, Handle("Kernel.Languages"), 127, &value), STS_RANGE_ERR);
  EXPECT_EQ(kRecSettingDelete(Handle("Kernel.Timeout.Hard")), STS_READONLY_ERR);
  EXPECT_EQ(kRecSettingCreateInt(&made, STS_INT, nullptr, "A..B", 0, 0, nullptr), STS_RANGE_ERR);
  // Done twice, so that a refused clone or a failed save which left something half made would
  // answer differently the second time.
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(kRecSettingClone(Handle("Kernel.Img"), "ocr"), STS_RANGE_ERR);
    EXPECT_TRUE(Failed(kRecSettingSaveU8(0, nullptr, folder_.Path("no/such").c_str(), false, false)));
  }
}

TEST_F(Settings, HostNodesAreCreatedClonedAndDeleted) {
  const SEnumTypeElement names[] = {{"ONE", 1}, {"TWO", 2}, {nullptr, 0}};
  // Eight bytes of pointer and four of integer without padding. With the usual alignment an
  // element would take 16 bytes, and an array from a host would be read at the wrong distances.
  static_assert(sizeof names[0] == 12);
  HSETTING pending, mode, origin;
  // The prefix asks for a handle before the setting exists. Creating the setting later fills that
  // same node, so a handle taken early stays good.
  ASSERT_EQ(kRecSettingGetHandle(nullptr, "(pending)Host.A.Mode", &pending, nullptr), REC_OK);
  ASSERT_EQ(kRecSettingCreateInt(&mode, STS_ENUM, nullptr, "Host.A.Mode", STS_HIDDEN, 1, names), REC_OK);
  EXPECT_EQ(mode, pending);
  kRecSettingSetSymbolic(0, mode, "two");
  ASSERT_EQ(kRecSettingClone(Handle("Host.A"), "B"), REC_OK);
  EXPECT_EQ(Text(0, "Host.B.Mode"), "TWO");
  kRecSettingGetCloneOrigin(Handle("Host.B.Mode"), &origin);
  EXPECT_EQ(origin, mode);

  // Both children of "Host" hold nothing but a hidden setting, so the walk passes over them until
  // hidden nodes are listed as well.
  HSETTING child;
  kRecSettingGetNextChild(Handle("Host"), nullptr, &child);
  EXPECT_FALSE(child);
  kRecSetIntSettingU8(0, "Global.StsMan.ListHidden", true);
  kRecSettingGetNextChild(Handle("Host"), Handle("Host.A"), &child);
  EXPECT_EQ(child, Handle("Host.B"));

  const int other = kRecCreateSettingsCollection(-1);
  // Copies the subtree of B alone: in the other collection B becomes "TWO" and A stays at its
  // default "ONE".
  EXPECT_EQ(kRecSettingCopyValues(Handle("Host.B"), 0, other, true), REC_OK);
  EXPECT_EQ(Text(other, "Host.B.Mode") + Text(other, "Host.A.Mode"), "TWOONE");

  EXPECT_EQ(kRecSettingDeleteSubtree(Handle("Host.A")), REC_OK);
  // The handle of a deleted node is refused. The next call passes it again and must remove
  // nothing, as Host.B.Mode is still there afterwards.
  EXPECT_EQ(kRecSettingSetInt(0, mode, 1), STS_HANDLE_ERR);
  kRecSettingDeleteUserNodes(mode, true);
  ASSERT_EQ(kRecSettingGetCloneOrigin(Handle("Host.B.Mode"), &origin), REC_OK);
  // The clone outlives its origin, and asking for the origin then succeeds with null instead of
  // giving a dead handle.
  EXPECT_FALSE(origin);
}

// The host deletes what it created and keeps the settings that the library made, the code pages' among them, which
// stay usable through the session and its shut-down.
TEST(SettingsLifecycle, TheHostDeletesOnlyWhatItCreated) {
  // The second start shows that the library's own settings came through both the delete calls and
  // the shut-down.
  for (int start = 0; start < 2; ++start) {
    const test::StartedLibrary library;
    HSETTING made = nullptr;
    ASSERT_EQ(kRecSettingCreateInt(&made, STS_INT, nullptr, "Host.Count", 0, 3, nullptr), REC_OK);
    EXPECT_EQ(kRecSettingDelete(Handle("Kernel.Chr.CodePage.Default")), STS_READONLY_ERR);
    // Succeeds although nothing goes: a subtree delete passes over what the library made, while
    // deleting one such setting by its handle is refused.
    EXPECT_EQ(kRecSettingDeleteSubtree(Handle("Kernel.Chr")), REC_OK);
    EXPECT_EQ(kRecSettingDeleteUserNodes(nullptr, true), REC_OK);
    EXPECT_FALSE(Handle("Host"));
    EXPECT_EQ(Text(0, "Kernel.Chr.CodePage.Default"), "UTF-8");
    EXPECT_EQ(kRecSetIntSettingU8(0, "Kernel.Chr.CodePage", CODEPAGE_WINDOWS_GREEK), REC_OK);
    EXPECT_EQ(ChrGetActCP(), CODEPAGE_WINDOWS_GREEK);
  }
}

TEST_F(Settings, AReferenceFollowsItsCollectionsChoice) {
  // Static, because the tree finds these objects by their keys and would otherwise be left with
  // nodes whose objects ended with the test body.
  static CDoubleArraySetting first("Test.First", 0, 1, {1.0}), second("Test.Second", 0, 1, {2.0});
  static CRefSetting reference("Test.Reference", 0, {&first, &second, nullptr});
  // Has the key of the reference and no values of its own, so reading 5 from it shows that it
  // reaches the chosen target.
  static CDoubleArraySetting through("Test.Reference", 0, 1, {});
  double value;
  // Choices count from 0, so this takes the second target: the 5 written below lands there and the
  // first keeps its 1.
  reference.Select(1);
  kRecSettingSetDoubleArrayAt(0, Handle("Test.Reference"), 0, 5);
  kRecSettingGetDoubleArrayAt(0, Handle("Test.Reference"), 0, &value);
  EXPECT_THAT((std::vector{value, first[0], second[0], through[0]}), testing::ElementsAre(5, 1, 5, 5));
  kRecSettingGetDoubleArrayDefaultAt(Handle("Test.Reference"), 0, &value);
  // The call for the default takes no collection, so the choice has no effect and the first target
  // answers with 1, not the second with 2.
  EXPECT_EQ(value, 1);
  // The third entry is null; choosing it is allowed, but reading through it is an error.
  reference.Select(2);
  EXPECT_EQ(kRecSettingGetDoubleArrayAt(0, Handle("Test.Reference"), 0, &value), STS_REFERENCE_ERR);
}

TEST_F(Settings, CollectionsCarryTheirCallbackAndSlots) {
  // This slot is carried over when a collection is copied, while the one below starts at its zero
  // value in the copy.
  static constinit SessionSlot<std::shared_ptr<int>, OnCopy::kInherit> dictionary;
  static constinit SessionSlot<int> scratch;
  const auto shared = dictionary.Current() = std::make_shared<int>();
  scratch.Current() = 5;
  RECERR answer = 42;
  kRecSetCBProgMon(
      0, [](PROGRESSMONITOR*, void* context) { return *static_cast<RECERR*>(context); }, &answer);
  {
    TemporaryCollection copy;
    // One owner is the local variable, one is the slot of the current collection and the third is
    // the slot of the copy. The count is 2 again once the copy is gone.
    EXPECT_EQ(shared.use_count(), 3);
    EXPECT_EQ(scratch.Current(), 0);
    // The copy has taken over the callback together with its context, so it answers 42.
    EXPECT_EQ(VelmoraCallBack(nullptr, nullptr), answer);
    kRecSetCBProgMon(
        copy.Sid(), [](PROGRESSMONITOR*, void*) -> RECERR { throw 1; }, nullptr);
    // An exception thrown by the host's callback must not leave the call; it counts as an answer
    // to go on.
    EXPECT_EQ(VelmoraCallBack(nullptr, nullptr), REC_OK);
  }
  EXPECT_EQ(shared.use_count(), 2);
  EXPECT_EQ(kRecCreateSettingsCollection(77), -1);
  EXPECT_EQ(kRecDeleteSettingsCollection(77), API_PARAMETER_ERR);
  // The delete call answers with a wrong argument, while the recorded last error still says that
  // the collection does not exist.
  EXPECT_EQ(LastError(), API_COLLECTION_ERR);
}

TEST_F(Settings, ThreadsSeeTheirOwnCollections) {
  std::vector<std::thread> threads;
  for (int id = 1; id <= 6; ++id) {
    threads.emplace_back([id] {
      for (int round = 0; round < 200; ++round) {
        // Runs before the thread has a collection of its own, so all six threads add to the same
        // value. Losing one increment makes the sum below wrong: 2000 and 6 times 200 is 3200.
        sts_TimeoutKill += 1;
        const TemporaryCollection own;
        // The round before set this element to 1 in its own collection, so 0 shows that the new
        // one did not pick it up.
        EXPECT_EQ(sts_Languages[id], 0);
        sts_Timeout = id;
        sts_Languages.SetAt(id, 1);
        EXPECT_EQ(sts_Timeout + sts_Languages[id], id + 1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(sts_TimeoutKill, 2000 + 6 * 200);
}

TEST_F(Settings, ProfilesLoadOverTheDefaults) {
  const std::vector<std::string> shipped = FindFiles(RmGetDataPath() + "profiles.prz/*.prf");
  EXPECT_FALSE(shipped.empty());
  // Passes the bare file name, so the profile has to be found by its name and not by a path.
  for (const std::string& path : shipped) EXPECT_EQ(kRecUseProfileU8(0, std::string(FileNameOf(path)).c_str()), REC_OK);
  EXPECT_EQ(kRecUseProfileU8(0, "indexing"), REC_OK);
  EXPECT_EQ(Text(0, "Profiles.Intent"), "PI_Indexing");
  EXPECT_EQ(kRecUseProfileU8(0, folder_.Write("mine", "Kernel.Timeout=5").c_str()), REC_OK);
  // "PI_Default" and "5" joined. The host's file does not mention the intent, so it falls back
  // from "PI_Indexing" to the default.
  EXPECT_EQ(Text(0, "Profiles.Intent") + Text(0, "Kernel.Timeout"), "PI_Default5");
  EXPECT_TRUE(Failed(kRecUseProfileU8(0, "unheard of")));
  // The failed call has put the default back instead of keeping the 5 of the profile before.
  EXPECT_EQ(sts_Timeout, 180000);
}

TEST_F(Settings, AMissingSubstituteGivesAnEmptyPage) {
  // Stands in for the code that makes pages and only notes which way was taken. The note is
  // mutable because the port's methods are const, and the page handle is never filled in.
  struct Maker : PageMakerPort {
    RECERR LoadPage(const std::string& path, HPAGE*) const override {
      return FileExists(path) ? (made = "image", REC_OK) : FILE_NOTFOUND_ERR;
    }
    RECERR CreateBlankPage(SIZE, SIZE, int, HPAGE*) const override { return made = "blank", REC_OK; }
    mutable std::string made;
  } maker;
  InstallPageMakerPort(&maker);
  // A single colon leads to an image, two colons to a blank page, and a file that is missing falls
  // back to a blank page. With an empty text there is no substitute, and the original read error
  // comes back.
  for (const auto& [choice, made] : {std::pair{":", "image"}, {"::", "blank"}, {"missing.png", "blank"}, {"", ""}}) {
    HPAGE page;
    maker.made.clear();
    kRecSetStringSettingU8(0, "Kernel.Img.Load.ErrorSubstitute", choice);
    EXPECT_EQ(kRecGetSubsPage(0, &page, FILE_READ_ERR), *choice ? REC_OK : FILE_READ_ERR);
    EXPECT_EQ(maker.made, made);
  }
  // The port points to a local object, so it must be taken out before the test ends.
  InstallPageMakerPort(nullptr);
}

TEST_F(Settings, TheHostCanKeepAFileItself) {
  // Serves as both context and stream: opening returns the context, and the other functions cast
  // it back to this string.
  std::string content;
  const IOSTREAM_FUNCS functions{
      .context = &content,
      .open = [](void* context, const char* name, IOSTREAM_MODE) { return name[0] == '@' ? context : nullptr; },
      .read = [](void* stream, uint64_t position, void* buffer, size_t size) -> int64_t {
        // Returns the number of bytes copied, which is less than asked for near the end and 0
        // exactly at it.
        return static_cast<std::string*>(stream)->copy(static_cast<char*>(buffer), size, position);
      },
      .write = [](void* stream, uint64_t position, const void* data, size_t size) -> INTBOOL {
        // Overwrites and grows in one step: with 3 bytes present, writing 2 at position 3 makes 5.
        // Writing beyond the end would throw, so the data must come without gaps.
        static_cast<std::string*>(stream)->replace(position, size, static_cast<const char*>(data), size);
        return true;
      },
      .size = [](void* stream) -> uint64_t { return static_cast<std::string*>(stream)->size(); },
      .close = [](void*) {}};
  ASSERT_EQ(kRecSetIOStreamCB(&functions), REC_OK);
  sts_Timeout = 12;
  EXPECT_EQ(kRecSaveSettingsU8(0, "@mine"), REC_OK);
  EXPECT_THAT(content, HasSubstr("Kernel.Timeout = 12"));
  EXPECT_EQ(kRecLoadSettingsU8(0, "@mine"), REC_OK);
  kRecSetIOStreamCB(nullptr);
  // Without the functions the name is no longer served from memory, so the load has to fail.
  EXPECT_TRUE(Failed(kRecLoadSettingsU8(0, "@mine")));
}

TEST_F(Settings, TheUiLanguageIsKeptAsItsCode) {
  char code[8];
  char text[80];
  int size = sizeof text;
  EXPECT_EQ(kRecSetUILang("German"), REC_OK);
  kRecGetErrorUITextU8(STS_TYPE_ERR, 0, nullptr, text, &size);
  // The language was set by its English name, and the message shows the three-letter code kept for
  // it.
  EXPECT_THAT(text, testing::StartsWith("(deu?) "));
  EXPECT_EQ(kRecSetUILang("Gibberish"), CHR_NOLANGUAGE_ERR);
  kRecGetUILang(code, sizeof code);
  // An unknown name does not keep German, it goes back to English.
  EXPECT_STREQ(code, "eng");
}

TEST_F(Settings, OnlyTheNamedTradeOffsAreTaken) {
  RMTRADEOFF trade_off = TO_DEFAULT;
  for (const RMTRADEOFF named : {TO_FAST, TO_BALANCED, TO_ACCURATE}) {
    EXPECT_EQ(kRecSetRMTradeoff(0, named), REC_OK);
    kRecGetRMTradeoff(0, &trade_off);
    EXPECT_EQ(trade_off, named);
  }
  // Chosen because the default reads back as TO_ACCURATE: if a refused number were stored or reset
  // the setting, the check after the loop would see it.
  kRecSetRMTradeoff(0, TO_FAST);
  for (const int undefined : {3, -2, 100}) {
    EXPECT_EQ(kRecSetRMTradeoff(0, static_cast<RMTRADEOFF>(undefined)), API_PARAMETER_ERR) << undefined;
  }
  kRecGetRMTradeoff(0, &trade_off);
  EXPECT_EQ(trade_off, TO_FAST);
  // The default is the accurate road, whatever was chosen before.
  EXPECT_EQ(kRecSetRMTradeoff(0, TO_DEFAULT), REC_OK);
  kRecGetRMTradeoff(0, &trade_off);
  EXPECT_EQ(trade_off, TO_ACCURATE);
}

// The UTF-8 form cuts the name short to the host's buffer; the others hand it over whole or refuse it, leaving the
// buffer empty, as they do when the collection is not in use.
TEST_F(Settings, TheTrainingFileNameIsHandedOutWholeInTheOtherForms) {
  ASSERT_EQ(kRecSetTrainingFileNameU8(0, "/data/zeichen.trn"), REC_OK);
  char narrow[8] = "x";
  char16_t wide[32] = u"x";
  EXPECT_EQ(kRecGetTrainingFileNameU8(0, narrow, sizeof narrow), REC_OK);
  // Eight bytes hold seven characters and the terminating zero.
  EXPECT_STREQ(narrow, "/data/z");
  EXPECT_EQ(kRecGetTrainingFileNameA(0, narrow, sizeof narrow), FILE_NAMELENGTH_ERR);
  EXPECT_STREQ(narrow, "");
  // The name has 17 characters, so 8 units are too few and the 32 used below are enough.
  EXPECT_EQ(kRecGetTrainingFileNameW(0, wide, 8), FILE_NAMELENGTH_ERR);
  EXPECT_EQ(std::u16string(wide), u"");
  EXPECT_EQ(kRecGetTrainingFileNameW(0, wide, 32), REC_OK);
  EXPECT_EQ(std::u16string(wide), u"/data/zeichen.trn");
  EXPECT_EQ(kRecGetTrainingFileNameW(12345, wide, 32), API_COLLECTION_ERR);
  EXPECT_EQ(std::u16string(wide), u"");
  kRecSetTrainingFileNameU8(0, nullptr);
}

// A number that names no trade-off is refused wherever a host sets it, by the tree, by key, symbolically or from a
// settings file, and the value stays. One that the library's own code stores is read as the setting's default
// everywhere, never as a road of its own.
TEST_F(Settings, ATradeOffWithoutANameIsRefusedAndReadAsTheDefault) {
  // The second row uses TO_DEFAULT itself: kRecSetRMTradeoff accepts it, but the tree refuses it
  // as a value. The last column is what the reading function must give in place of the unnamed
  // number.
  const struct {
    const char* key;
    CEnumSetting* setting;
    int unnamed;
    RMTRADEOFF (*read)();
    RMTRADEOFF taken;
  } cases[] = {
      {"Kernel.OcrMgr.TradeOff", &sts_ocrTradeoff, 3, RecognitionTradeOff, TO_ACCURATE},
      {"Kernel.OcrMgr.TradeOff", &sts_ocrTradeoff, TO_DEFAULT, RecognitionTradeOff, TO_ACCURATE},
      {"Kernel.OcrMgr.PDF.TradeOff", &sts_PdfTradeoff, -7, PdfTradeOff, TO_BALANCED},
      {"Kernel.OcrMgr.TradeOff.PreProc", &sts_OcrMgrTradeOffPreProc, 5, PreprocessingTradeOff, TO_DEFAULT},
  };
  for (const auto& [key, setting, unnamed, read, taken] : cases) {
    SCOPED_TRACE(std::string(key) + " " + std::to_string(unnamed));
    // A settings file sets the collection's defaults before its lines.
    const std::string file = folder_.Write("unnamed.sts", std::string(key) + " = " + std::to_string(unnamed) + "\n");
    EXPECT_EQ(kRecLoadSettingsU8(0, file.c_str()), STS_RANGE_ERR);
    EXPECT_EQ(read(), taken);
    // TO_FAST differs from what each row falls back to, so a refusal that reset the setting could
    // not pass for one that left it alone.
    ASSERT_EQ(kRecSettingSetInt(0, Handle(key), TO_FAST), REC_OK);
    EXPECT_EQ(kRecSettingSetInt(0, Handle(key), unnamed), STS_RANGE_ERR);
    EXPECT_EQ(kRecSetIntSettingU8(0, key, unnamed), STS_RANGE_ERR);
    EXPECT_EQ(kRecSettingSetSymbolic(0, Handle(key), std::to_string(unnamed).c_str()), STS_RANGE_ERR);
    EXPECT_EQ(read(), TO_FAST);
    ASSERT_EQ(kRecSettingSetSymbolic(0, Handle(key), "TO_BALANCED"), REC_OK);
    EXPECT_EQ(read(), TO_BALANCED);
    *setting = unnamed;
    // The assignment above goes past the check that the public calls make, so the number really is
    // stored and only the reading function turns it into the default.
    EXPECT_EQ(read(), taken);
    // Rows share keys, so each one has to leave its setting as it found it.
    kRecSettingSetToDefault(0, Handle(key), false);
  }
  // A preprocessing trade-off without a name follows the recognition's trade-off, as the default one does.
  kRecSetRMTradeoff(0, TO_FAST);
  sts_OcrMgrTradeOffPreProc = 5;
  // The preprocessing reader alone gives TO_DEFAULT for 5; this call then resolves that to the
  // recognition's choice, TO_FAST.
  EXPECT_EQ(ImgGetPreProcTradeOff(), TO_FAST);
  kRecSettingSetToDefault(0, Handle("Kernel.OcrMgr.TradeOff.PreProc"), false);
  kRecSetRMTradeoff(0, TO_DEFAULT);
}

}  // namespace
}  // namespace velmora
