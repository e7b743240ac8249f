#include "support/file.h"

#include <gmock/gmock.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

#include "support/zip.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using testing::ElementsAre;

std::string ContentOf(const std::string& path) {
  std::string content;
  return Failed(ReadWholeFile(path, &content)) ? "<unreadable>" : content;
}

TEST(File, BehavesAlikeOnDiskAndInMemory) {
  const test::TempFolder folder;
  for (const std::string& path : {folder.Path("file"), std::string("*file")}) {
    File file;
    EXPECT_EQ(file.Open(path, OpenMode::kUpdate), FILE_NOTFOUND_ERR);
    ASSERT_EQ(file.Open(path, OpenMode::kCreate), REC_OK);
    ASSERT_EQ(file.Write("header body"), REC_OK);

    File body = file.AtOffset(7);
    Bytes bytes;
    EXPECT_EQ(body.ReadBytes(uint64_t{1} << 40, &bytes), FILE_EOF_ERR);
    EXPECT_EQ(body.ReadBytes(4, &bytes), REC_OK);
    EXPECT_THAT(bytes, ElementsAre('b', 'o', 'd', 'y'));

    EXPECT_EQ(AppendToFile(path, Bytes{'!'}), REC_OK);
    EXPECT_EQ(ContentOf(path), "header body!");
    EXPECT_EQ(ReplaceFile(path, Bytes{'n'}), REC_OK);
    EXPECT_EQ(ContentOf(path), "n");

    ASSERT_EQ(file.Open(path, OpenMode::kRead), REC_OK);
    EXPECT_EQ(file.Write("x"), FILE_ACCESS_ERR);
    EXPECT_EQ(RemoveFile(path), REC_OK);
    EXPECT_FALSE(FileExists(path));
  }
  EXPECT_EQ(RemoveFile("*never made"), REC_OK);
  EXPECT_THAT(FindFiles(folder.Path("*")), ElementsAre());
}

// A process that was killed while it wrote a replacement leaves it behind; the next replacement in that folder removes
// it, and keeps what a running process is writing.
TEST(File, AReplacementLeftByAKilledProcessGoes) {
  const test::TempFolder folder;
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string left = folder.Write(".velmora" + std::to_string(gone) + "-7.tmp", "half");
  const std::string running = folder.Write(".velmora" + std::to_string(getpid()) + "-8.tmp", "half");
  const std::string other = folder.Write(".velmora-notes.tmp", "kept");
  EXPECT_EQ(ReplaceFile(folder.Path("file"), Bytes{'n'}), REC_OK);
  EXPECT_THAT(FindFiles(folder.Path(".*")), ElementsAre(other, running));
}

TEST(File, ReportsAFullDisk) { EXPECT_EQ(ReplaceFile("/dev/full", Bytes{1}), FILE_WRITE_ERR); }

// An empty path names no file: the replacement is refused, and no file is left in the working folder in its place.
TEST(File, RefusesToReplaceAFileWithoutAName) {
  const test::TempFolder folder;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path(""));
  const RECERR replaced = ReplaceFile("", Bytes{'n'});
  std::filesystem::current_path(before);
  EXPECT_TRUE(Failed(replaced)) << std::hex << replaced;
  EXPECT_THAT(FindFiles(folder.Path(".*")), ElementsAre());
  EXPECT_THAT(FindFiles(folder.Path("*")), ElementsAre());
}

// A pipe without a writer, or a device, is no file to read: refused at once, where opening a pipe would wait for ever.
TEST(File, ReadsOnlyRegularFiles) {
  const test::TempFolder folder;
  const std::string pipe = folder.Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  File file;
  EXPECT_EQ(file.Open(pipe, OpenMode::kRead), FILE_OPEN_ERR);
  EXPECT_EQ(file.Open("/dev/zero", OpenMode::kRead), FILE_OPEN_ERR);
  EXPECT_EQ(file.Open(folder.Path(""), OpenMode::kRead), FILE_OPEN_ERR);
  EXPECT_EQ(file.Open("/dev/null", OpenMode::kUpdate), REC_OK) << "written to, a device stays usable";
}

TEST(File, OpensZipMembersThatStayInsideTheArchive) {
  const test::TempFolder folder;
  folder.Write("make.py", R"(
import zipfile
with zipfile.ZipFile("set.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["b.txt", "a.txt", "c.bin", "inner/d.txt", "../evil.txt"]:
        z.writestr(name, name * 2)
)");
  ASSERT_TRUE(test::RunProgram("python3 make.py", folder.Path()).Succeeded());
  EXPECT_EQ(ContentOf(folder.Path("set.zip/inner/d.txt")), "inner/d.txtinner/d.txt");
  EXPECT_EQ(ContentOf(folder.Path("set.zip/../evil.txt")), "<unreadable>");
  EXPECT_THAT(FindFiles(folder.Path("set.zip/*.txt")),
              ElementsAre(folder.Path("set.zip/a.txt"), folder.Path("set.zip/b.txt")));
  EXPECT_THAT(ListZipMembers(folder.Path("set.zip")), testing::Not(testing::Contains("../evil.txt")));
}

// Of a large packed member only the beginning is unpacked; what comes out must be the member's own first bytes.
TEST(File, ReadsTheStartOfAFileOrOfAZipMember) {
  const test::TempFolder folder;
  folder.Write("make.py", R"(
import zipfile
with zipfile.ZipFile("set.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("long.txt", "".join("%06d\n" % i for i in range(100000)))
    z.writestr("short.txt", "short")
)");
  ASSERT_TRUE(test::RunProgram("python3 make.py", folder.Path()).Succeeded());
  folder.Write("plain.txt", "plain text");
  const struct {
    std::string path;
    size_t size;
    std::string expected;
  } cases[] = {{"set.zip/long.txt", 14, "000000\n000001\n"},
               {"set.zip/long.txt", 70000, ContentOf(folder.Path("set.zip/long.txt")).substr(0, 70000)},
               {"set.zip/short.txt", 100, "short"},
               {"plain.txt", 5, "plain"},
               {"plain.txt", 100, "plain text"}};
  for (const auto& [path, size, expected] : cases) {
    std::string content;
    EXPECT_EQ(ReadFileStart(folder.Path(path), size, &content), REC_OK) << path;
    EXPECT_EQ(content, expected) << path << " " << size;
  }
  // The starts of all members, read through one opening of the archive, are those of each member read alone.
  std::vector<std::pair<std::string, std::string>> starts;
  for (const auto& [member, start] : ReadZipMemberStarts(folder.Path("set.zip"), 14))
    starts.emplace_back(member, std::string(start.begin(), start.end()));
  EXPECT_THAT(starts, ElementsAre(std::pair("long.txt", "000000\n000001\n"), std::pair("short.txt", "short")));
  EXPECT_THAT(ReadZipMemberStarts(folder.Path("plain.txt"), 14), testing::IsEmpty());

  std::string content = "old";
  EXPECT_EQ(ReadFileStart(folder.Path("set.zip/missing.txt"), 10, &content), FILE_NOTFOUND_ERR);
  EXPECT_EQ(ReadFileStart(folder.Path("missing.txt"), 10, &content), FILE_NOTFOUND_ERR);
  EXPECT_EQ(content, "");
}

// The peak memory of the process so far, in bytes.
uint64_t PeakMemory() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return uint64_t(usage.ru_maxrss) * 1024;
}

// A zip bomb costs little memory: a member that packs 300 MB of zeros into a few hundred kilobytes is refused, and so
// is one that states a small size and holds more. Large members of real content, as the library writes them, are
// read back whole.
TEST(File, RefusesZipBombsAndReadsLargeMembers) {
  const test::TempFolder folder;
  folder.Write("make.py", R"(
import zipfile, zlib
with zipfile.ZipFile("bomb.zip", "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("Settings.sts", "w", force_zip64=True) as member:
        for _ in range(300):
            member.write(bytes(1 << 20))
    z.writestr("small.txt", "small" * 1000)
# A member that states 5000 bytes and unpacks to 50 MB.
liar = bytearray(zlib.compress(bytes(50 << 20))[2:-4])
with zipfile.ZipFile("liar.zip", "w", zipfile.ZIP_STORED) as z:
    z.writestr("profile.prf", b"x" * len(liar))
data = bytearray(open("liar.zip", "rb").read())
local = data.find(b"PK\x03\x04")
central = data.find(b"PK\x01\x02")
data[local + 8:local + 10] = (8).to_bytes(2, "little")
data[local + 22:local + 26] = (5000).to_bytes(4, "little")
data[central + 10:central + 12] = (8).to_bytes(2, "little")
data[central + 24:central + 28] = (5000).to_bytes(4, "little")
name = local + 30 + len("profile.prf")
data[name:name + len(liar)] = liar
import binascii
crc = binascii.crc32(bytes(5000)).to_bytes(4, "little")
data[local + 14:local + 18] = crc
data[central + 16:central + 20] = crc
open("liar.zip", "wb").write(data)
)");
  ASSERT_TRUE(test::RunProgram("python3 make.py", folder.Path()).Succeeded());
  const uint64_t before = PeakMemory();
  for (const char* bomb : {"bomb.zip/Settings.sts", "liar.zip/profile.prf"})
    EXPECT_TRUE(ContentOf(folder.Path(bomb)) == "<unreadable>") << bomb;
  EXPECT_LT(PeakMemory() - before, uint64_t{32} << 20);
  EXPECT_EQ(ContentOf(folder.Path("bomb.zip/small.txt")).size(), 5000u);

  // A word list of three million entries, and a member of sixteen megabytes that packs as tightly as can be.
  std::string words;
  for (uint32_t i = 0; i < 3'000'000; ++i) words += "word" + std::to_string(i * 7919 % 1'000'003) + " 1 0\n";
  const std::string zeros(16 << 20, '\0');
  const std::string archive = folder.Path("export.zip");
  for (const std::string* content : std::initializer_list<const std::string*>{&words, &zeros}) {
    const std::string member = content == &words ? "masterwords.lst2" : "zeros.bin";
    ASSERT_EQ(AddZipMember(archive, member, BytesOf(*content)), REC_OK);
    EXPECT_TRUE(ContentOf(archive + "/" + member) == *content) << member;
  }
}

// Two hundred members of sixteen megabytes each that all name the same packed bytes: a file of 30 KB that unpacked to
// 3 GB, member after member, each within the bounds of its own sizes. Such an archive is no archive; the same member
// stored once reads as before.
TEST(File, RefusesArchivesWhoseMembersShareTheirPackedBytes) {
  const test::TempFolder folder;
  folder.Write("make.py", R"(
import struct, zipfile, zlib
content = bytes((16 << 20) - 1)
with zipfile.ZipFile("sound.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("page.zon", content)
data = open("sound.zip", "rb").read()
central = data.find(b"PK\x01\x02")
end = data.find(b"PK\x05\x06")
entry = data[central:end]
count = 200
shared = data[:central] + entry * count
shared += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(entry) * count, central, 0)
open("shared.zip", "wb").write(shared)
)");
  ASSERT_TRUE(test::RunProgram("python3 make.py", folder.Path()).Succeeded());
  EXPECT_THAT(ListZipMembers(folder.Path("sound.zip")), ElementsAre("page.zon"));
  EXPECT_EQ(ContentOf(folder.Path("sound.zip/page.zon")).size(), (16u << 20) - 1);
  EXPECT_THAT(ListZipMembers(folder.Path("shared.zip")), ElementsAre());
  EXPECT_EQ(ContentOf(folder.Path("shared.zip/page.zon")), "<unreadable>");
}

TEST(ZlibStream, RefusesDamageAndExcess) {
  const Bytes plain(200'000, 7);
  const Bytes packed = kRecStreamZip(plain);
  Bytes unpacked;
  EXPECT_EQ(kRecStreamUnZip(ByteSpan(packed).first(packed.size() - 1), &unpacked), API_FILEFORMAT_ERR);
  EXPECT_EQ(kRecStreamUnZip(packed, &unpacked, plain.size() - 1), API_FILEFORMAT_ERR);
  EXPECT_EQ(kRecStreamUnZip(packed, &unpacked, plain.size()), REC_OK);
  EXPECT_EQ(unpacked, plain);
}

TEST(ByteReader, FailsForGoodAtTheEnd) {
  const Bytes data = {1, 2, 3};
  ByteReader reader(data, std::endian::big);
  EXPECT_EQ(reader.Read<uint16_t>(), 0x0102);
  EXPECT_TRUE(reader.ReadArray<uint32_t>(INT64_MAX).empty());
  EXPECT_EQ(reader.Read<uint8_t>(), 0);
  EXPECT_FALSE(reader.Ok());
}

}  // namespace
}  // namespace velmora
