#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "core/settings/keys/pdf.h"
#include "core/tunables/by_name.h"
#include "font/installed/cache_location.h"
#include "font/installed/font_cache.h"
#include "font/installed/font_scan.h"
#include "font/installed/font_table.h"
#include "font/sfnt/truetype_font.h"
#include "support/error.h"
#include "support/file.h"
#include "support/paths.h"
#include "tests/font/sfnt_builder.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts";

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool IsTrueTypeFile(std::string path) {
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path.ends_with(".ttf") || path.ends_with(".ttc");
}

// Runs `body` in a child process, as a later process of the same machine would; its exit status.
int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);  // what is buffered would be written twice
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A line per entry: its path, member and full name.
std::string TableDump() {
  const SF_FONT* table = nullptr;
  int count = 0;
  if (Failed(GetSysFontInfoTable(table, &count, kAllFonts))) return "none";
  std::ostringstream dump;
  for (int i = 0; i < count; ++i) {
    dump << table[i].index << ' ' << table[i].name;
    if (table[i].font) dump << ' ' << table[i].font->getFontIndexInTTC() << ' ' << table[i].font->getFullName();
    dump << '\n';
  }
  return dump.str();
}

// Each TrueType face that fontconfig lists is in the table, found by its name, and gives back its file.
void CheckTheTableAgainst(const std::string& listed) {
  const SF_FONT* table = nullptr;
  int count = 0;
  ASSERT_EQ(GetSysFontInfoTable(table, &count, kFontFilesOnly), REC_OK);
  std::map<std::pair<std::string, int>, int> ours;
  for (int i = 0; i < count; ++i) {
    if (!table[i].font) continue;
    const unsigned member = table[i].font->getFontIndexInTTC();
    ours[{RealPath(table[i].name), member == font::kPlainFontIndex ? 0 : static_cast<int>(member)}] = i;
  }
  std::istringstream lines(listed);
  int checked = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    const std::string file = RealPath(line.substr(0, tab));
    const int member = std::atoi(line.c_str() + tab + 1);
    if (!file.starts_with(std::string(kFontFolder) + "/") || !IsTrueTypeFile(file)) continue;
    const auto found = ours.find({file, member});
    ASSERT_NE(found, ours.end()) << file << " member " << member;
    ++checked;
    const std::string& full_name = table[found->second].font->getFullName();
    const int position = FindFontByName(full_name.c_str());
    ASSERT_GE(position, 0) << full_name;
    EXPECT_EQ(table[position].font->getFullName(), full_name);
    char path[PATH_MAX];
    const int index = GetFontPath(position, path, sizeof path);
    ASSERT_GE(index, 0);
    if (position == found->second) {
      EXPECT_EQ(RealPath(path), file);
      EXPECT_EQ(index, member);
    }
  }
  EXPECT_GT(checked, 10);
  // One leading "@" is passed over; a buffer without room for the terminator is refused.
  const std::string first_name = "@" + table[ours.begin()->second].font->getFullName();
  EXPECT_GE(FindFontByName(first_name.c_str()), 0);
  char tiny[2];
  EXPECT_EQ(GetFontPath(ours.begin()->second, tiny, sizeof tiny), -1);
  EXPECT_EQ(GetFontPath(-1, tiny, sizeof tiny), -1);
  const font::TrueTypeFont* font = nullptr;
  EXPECT_EQ(GetFontClass(count + 1000, &font), IMF_MISSINGFONT_ERR);
  EXPECT_EQ(ThreadError().latest, IMF_MISSINGFONT_ERR);
  // A good answer is recorded as well, while the thread's last error stays.
  EXPECT_EQ(GetFontClass(0, &font), REC_OK);
  EXPECT_EQ(ThreadError().latest, REC_OK);
  EXPECT_EQ(ThreadError().last, IMF_MISSINGFONT_ERR);
}

TEST(InstalledFonts, ListEveryFaceThatFontconfigFindsAndGiveItsFile) {
  if (!IsFolder(kFontFolder)) GTEST_SKIP() << "no font folder";
  const test::TempFolder home;
  const test::ProgramResult listed = test::RunProgram("fc-list --format '%{file}\\t%{index}\\n'");
  if (!listed.Succeeded()) GTEST_SKIP() << "fontconfig is not installed";
  // The table lives until its process ends: built here, it would be the table of every later test's child processes.
  EXPECT_EQ(InChild([&] {
              RmSetSandboxHomePath(home.Path());
              CheckTheTableAgainst(listed.output);
              const bool failed = ::testing::Test::HasFailure();
              std::fflush(nullptr);  // the child ends without flushing: its failures are printed first
              return failed ? 1 : 0;
            }),
            0);
}

TEST(FontScan, AFolderReachedByTwoLinksIsWalkedUnderEachButALoopEnds) {
  const test::TempFolder folder;
  std::filesystem::create_directories(folder.Path("outside"));
  std::filesystem::create_directories(folder.Path("walked"));
  folder.Write("outside/Face.TTF", "not even a font");
  std::filesystem::create_directory_symlink(folder.Path("outside"), folder.Path("walked/one"));
  std::filesystem::create_directory_symlink(folder.Path("outside"), folder.Path("walked/two"));
  std::filesystem::create_directory_symlink(folder.Path("walked"), folder.Path("walked/back"));
  FontFileSet files;
  FontNameSet names;
  CollectSubdirFiles(files, names, folder.Path("walked"));
  EXPECT_EQ(files, (FontFileSet{folder.Path("walked/one/Face.TTF"), folder.Path("walked/two/Face.TTF")}));
  EXPECT_EQ(names, FontNameSet{"face.ttf"});
}

// The exception list names whole file names or, ending in "*", their beginnings, in any case; its words are taken
// between the commas as they stand.
TEST(FontScan, TheExceptionListLeavesOutTheFilesItNames) {
  const test::TempFolder folder;
  for (const char* name : {"wingdings.ttf", "SYMBOL.TTF", "symbols.ttf", "Times.ttc", " padded.ttf"})
    folder.Write(name, "not even a font");
  const struct {
    const char* list;
    std::set<std::string> kept;
  } cases[] = {
      {"", {"wingdings.ttf", "SYMBOL.TTF", "symbols.ttf", "Times.ttc", " padded.ttf"}},
      {"Wingding*,symbol.ttf", {"symbols.ttf", "Times.ttc", " padded.ttf"}},
      {",,TIMES.TTC,", {"wingdings.ttf", "SYMBOL.TTF", "symbols.ttf", " padded.ttf"}},
      // Blanks after a comma part the words, as people write lists.
      {"symbols.ttf, Times.ttc", {"wingdings.ttf", "SYMBOL.TTF", " padded.ttf"}},
      {"*", {}},
  };
  const std::string before = sts_ImfPDFFontExceptionList.Get();
  for (const auto& test : cases) {
    sts_ImfPDFFontExceptionList.Set(test.list);
    FontFileSet files;
    FontNameSet names;
    CollectSubdirFiles(files, names, folder.Path());
    std::set<std::string> kept;
    for (const std::string& path : files) kept.insert(std::string(FileNameOf(path)));
    EXPECT_EQ(kept, test.kept) << '"' << test.list << '"';
  }
  sts_ImfPDFFontExceptionList.Set(before);
}

// A copy of one installed font in a folder that the data folder's list names, so that the test can change it.
class FontCacheFiles : public testing::Test {
 protected:
  void SetUp() override {
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!FileExists(source)) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::filesystem::create_directories(data_.Path("fonts"));
    std::filesystem::copy_file(source, data_.Path("fonts/Copied.ttf"));
    data_.Write("fontdirectories.txt", "# extra fonts\n  " + data_.Path("fonts") + "/  \n/\n");
    // A link to a font of the same folder is found there; a folder that links to itself must not trap the walk.
    std::filesystem::create_symlink(data_.Path("fonts/Copied.ttf"), data_.Path("fonts/Near.ttf"));
    std::filesystem::create_directory_symlink(data_.Path("fonts"), data_.Path("fonts/loop"));
  }

  // The body runs in a child that sees this test's data and cache folders.
  int Child(const std::function<int()>& body) {
    return InChild([&] {
      RmSetDataPath(data_.Path());
      RmSetSandboxHomePath(home_.Path());
      return body();
    });
  }

  std::string CachePath() {
    std::string path;
    Child([&] {
      std::ofstream(home_.Path("cache-path")) << CreateFontListFullPath();
      return 0;
    });
    return home_.Read("cache-path");
  }

  // Changes whenever the cache is written anew.
  static std::string CacheInode(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    return std::to_string(status.st_ino) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
  }

  // Builds the table in a new process and writes what it holds.
  std::string Dump() {
    EXPECT_EQ(Child([&] {
                std::ofstream(home_.Path("dump")) << TableDump();
                return 0;
              }),
              0);
    return home_.Read("dump");
  }

  test::TempFolder data_, home_;
};

TEST_F(FontCacheFiles, ALaterProcessReadsTheCacheUntilSomethingChanges) {
  const std::string cache = CachePath();
  const std::string first = Dump();
  ASSERT_NE(first.find("Copied.ttf"), std::string::npos);
  EXPECT_EQ(first.find("Near.ttf"), std::string::npos);
  EXPECT_EQ(first.find("loop/"), std::string::npos);
  const std::string written = CacheInode(cache);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(Dump(), first);
  EXPECT_EQ(CacheInode(cache), written) << "the second process rebuilt the cache";

  // A touched font.
  const std::string copied = data_.Path("fonts/Copied.ttf");
  const timespec times[2] = {{.tv_sec = 1000000000, .tv_nsec = 0}, {.tv_sec = 1000000000, .tv_nsec = 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, copied.c_str(), times, 0), 0);
  EXPECT_EQ(Dump(), first);
  const std::string after_touch = CacheInode(cache);
  EXPECT_NE(after_touch, written);

  // A truncated cache.
  std::filesystem::resize_file(cache, std::filesystem::file_size(cache) / 2);
  EXPECT_EQ(Dump(), first);
  const std::string after_truncation = CacheInode(cache);
  EXPECT_NE(after_truncation, after_touch);

  // An explicit deletion.
  Child([] {
    DeleteFontCache();
    return 0;
  });
  EXPECT_FALSE(FileExists(cache));
  EXPECT_EQ(Dump(), first);
  EXPECT_TRUE(FileExists(cache));

  // A cache that others may change is not trusted.
  chmod(cache.c_str(), 0666);
  const std::string shared = CacheInode(cache);
  EXPECT_EQ(Dump(), first);
  EXPECT_NE(CacheInode(cache), shared);
}

TEST_F(FontCacheFiles, DescriptionArchivesFollowTheFontFilesAndNameTheCache) {
  const std::string archive = data_.Path("fonts7.duz");
  const test::ProgramResult zipped = test::RunProgram(
      "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], \"w\"); z.write(sys.argv[2], "
      "\"Described.duf\"); "
      "z.write(sys.argv[2], \"copied.duf\"); z.write(sys.argv[2], \"readme.txt\")' " +
      archive + " " + data_.Path("fonts/Copied.ttf"));
  if (!zipped.Succeeded()) GTEST_SKIP() << "python3 cannot write the archive";
  ASSERT_EQ(Child([&] {
              const SF_FONT* table = nullptr;
              int files = 0, all = 0;
              GetSysFontInfoTable(table, &files, kFontFilesOnly);
              GetSysFontInfoTable(table, &all, kAllFonts);
              std::ofstream out(home_.Path("counts"));
              out << all - files << ' ' << table[all - 1].name << ' ' << (table[all - 1].font != nullptr) << ' '
                  << CreateFontListFullPath();
              return 0;
            }),
            0);
  std::istringstream counts(home_.Read("counts"));
  int descriptions = 0, readable = 0;
  std::string last, cache;
  counts >> descriptions >> last >> readable >> cache;
  // Copied.ttf is installed already, and readme.txt is no font.
  EXPECT_EQ(descriptions, 1);
  EXPECT_EQ(last, "zip:" + archive + "/Described.duf");
  EXPECT_TRUE(readable);
  EXPECT_TRUE(cache.ends_with("fontlist6-7.qvf")) << cache;
}

TEST_F(FontCacheFiles, ACollectionUnderAPlainFileNameGivesItsFirstFaceAndThenEveryMember) {
  std::ifstream copied(data_.Path("fonts/Copied.ttf"), std::ios::binary);
  const std::string face((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
  data_.Write("fonts/Packed.ttf", test::BuildCollection({face, face}));
  const std::string cache = CachePath();
  const std::string first = Dump();
  std::istringstream lines(first);
  std::vector<std::string> members;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string index, path, member;
    fields >> index >> path >> member;
    if (path.ends_with("/Packed.ttf")) members.push_back(member);
  }
  EXPECT_EQ(members, (std::vector<std::string>{"4294967295", "0", "1"}));
  // The reader counts the repeated file twice and takes the cache back.
  const std::string written = CacheInode(cache);
  EXPECT_EQ(Dump(), first);
  EXPECT_EQ(CacheInode(cache), written);
}

// Without any font file a cache of its header alone stands for the empty table; one cut short in its date does not.
TEST_F(FontCacheFiles, AHeaderAloneIsAnEmptyTableWhenWhole) {
  const std::string cache = CachePath();
  const std::string header = std::string("\x06\x12\x16\x02\0\0\0\0", 8) + "01/01/2000";
  const struct {
    std::string stored;
    bool kept;
  } cases[] = {
      {header + std::string(6, '\0'), true},
      {header, false},
      {header.substr(0, 8), false},
  };
  for (const auto& test : cases) {
    std::filesystem::create_directories(std::filesystem::path(cache).parent_path());
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << test.stored;
    chmod(cache.c_str(), 0600);
    const std::string stored = CacheInode(cache);
    EXPECT_EQ(Child([&] {
                if (!set_value("load_system_fonts", "0")) return 2;
                return TableDump() == "none" ? 0 : 1;
              }),
              0);
    EXPECT_EQ(CacheInode(cache) == stored, test.kept) << test.stored.size() << " bytes";
    EXPECT_EQ(std::filesystem::file_size(cache), 24u);
  }
}

TEST_F(FontCacheFiles, MutatedCachesAreRejectedOrReadWithoutHarm) {
  const std::string cache = CachePath();
  const std::string first = Dump();
  std::ifstream in(cache, std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(original.size(), 100u);
  std::mt19937 random(31);
  for (int round = 0; round < 6; ++round) {
    std::string mutated = original;
    if (round % 2) {
      mutated.resize(random() % mutated.size());
    } else {
      for (int flips = 0; flips < 8; ++flips)
        mutated[random() % mutated.size()] ^= static_cast<char>(1 << (random() % 8));
    }
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << mutated;
    chmod(cache.c_str(), 0600);
    const std::string dump = Dump();
    // A mutation the checks cannot see changes at most what the entries say, never their number.
    EXPECT_EQ(std::ranges::count(dump, '\n'), std::ranges::count(first, '\n')) << "round " << round;
  }
}

}  // namespace
}  // namespace velmora
