// TIFF, JPEG, JPEG 2000, PCX and NIST files, judged by libtiff's tools, netpbm, djpeg and OpenJPEG's tools.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <random>
#include <tuple>

#include "core/settings/keys/image.h"
#include "core/settings/keys/image_file.h"
#include "imagefile/image_file.h"
#include "imagefile/loading.h"
#include "imagefile/opening.h"
#include "imagefile/page_editing.h"
#include "imagefile/saving.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "tests/support/library.h"
#include "tests/support/peak_memory.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

class CodedFiles : public testing::Test {
 protected:
  void SetUp() override {
    Shell(
        "pgmnoise -randomseed=1 40 30 | pamscale -xsize 203 -ysize 150 > g.pnm; pgmnoise -randomseed=2 203 150 > n.pnm;"
        "pgmramp -lr 203 150 > r.pnm; rgb3toppm g.pnm n.pnm r.pnm > c.pnm; pgmtopbm -threshold g.pnm > b.pnm;"
        "pamdepth 15 g.pnm > g4.pnm; pamdepth 3 g.pnm > g2.pnm; pamdepth 65535 g.pnm > g16.pnm;"
        "pamdepth 4 c.pnm | pamdepth 255 > p.pnm; pamdepth 1 c.pnm | pamdepth 255 > p4.pnm;"
        "for i in b g n g4 g2 g16 p p4; do pamtotiff $i.pnm > $i.tif; done; pamtotiff -truecolor c.pnm > c.tif");
  }

  std::string Shell(const std::string& command) {
    const test::ProgramResult result = test::RunProgram("(" + command + ") 2>errors", folder_.Path());
    EXPECT_TRUE(result.Succeeded()) << command << "\n" << folder_.Read("errors");
    return result.output;
  }

  // The red, green and blue bytes of the netpbm image that a command prints, and of an image of ours.
  std::string Colours(const std::string& command) {
    const std::string ppm = Shell(command + " | ppmtoppm | pamdepth 255");
    return ppm.substr(ppm.find("\n255\n") + 5);
  }
  static std::string Colours(const ImagePtr& image) {
    std::string colours;
    const int bits = image ? image->GetBitsPerPixel() : 0;
    for (int y = 0; image && y < image->Height(); ++y) {
      for (int i = 0; i < 3 * image->Width(); ++i) {
        const int bit = bits == 24 ? 8 * i : i / 3 * bits;
        const int size = std::min(bits, 8), largest = (1 << size) - 1;
        const int value = image->Row(y)[bit / 8] >> (8 - size - bit % 8) & largest;
        const int level = (bits == 1 ? !value : value) * 255 / largest;
        colours += static_cast<char>(image->IsPalette() ? image->GetPaletteAddress()[3 * value + i % 3] : level);
      }
    }
    return colours;
  }

  // A colour picture of `side` by `side` pixels loaded from the JPEG 2000 file `name` holds in `count` rows from
  // `first` on what OpenJPEG's own tool decodes there of the file's first three planes.
  void ExpectRowsAsOpenJpegDecodesThem(const ImagePtr& image, const std::string& name, uint32_t side, uint32_t first,
                                       uint32_t count) {
    ASSERT_TRUE(image && image->GetBitsPerPixel() == 24 && image->Height() == static_cast<int>(side));
    std::string rows;
    for (uint32_t y = first; y < first + count; ++y)
      rows.append(reinterpret_cast<const char*>(image->Row(y)), size_t{3} * side);
    const std::string area =
        "0," + std::to_string(first) + "," + std::to_string(side) + "," + std::to_string(first + count);
    EXPECT_TRUE(rows == Colours("opj_decompress -i " + name + " -allow-partial -c 0,1,2 -d " + area +
                                " -o o.ppm >log; cat o.ppm"));
  }

  ImagePtr Load(const std::string& name, int page = 0) {
    ImagePtr image;
    EXPECT_EQ(LoadImageFile(folder_.Path(name), page, &image), REC_OK) << name;
    return image;
  }
  RECERR Save(const std::string& source, IMF_FORMAT format, const std::string& name, bool append = false) {
    const ImagePtr image = Load(source + ".tif");
    if (!image) return IMF_READ_ERR;
    image->SetResolution({200, 200});
    return SaveImageFile(folder_.Path(name), format, image.get(), append);
  }

  test::StartedLibrary library_;
  test::TempFolder folder_;
};

TEST_F(CodedFiles, LoadsWhatTiffcpMakes) {
  std::map<std::string, std::string> truths;
  const auto check = [&](const std::string& source, const std::string& options) {
    Shell("tiffcp " + options + " " + source + ".tif x.tif");
    if (!truths.contains(source)) truths[source] = Colours("cat " + source + ".pnm");
    EXPECT_TRUE(Colours(Load("x.tif")) == truths[source]) << source << " " << options;
  };
  for (const std::string layout : {" -r 1000", " -B -r 7 -f lsb2msb", " -t -w 64 -l 32", " -t -w 256 -l 160"}) {
    for (const char* coding : {"none", "g3", "g3:2d", "g3:2d:fill", "g4", "lzw", "packbits"})
      check("b", "-c " + (coding + layout));
    for (const char* source : {"g", "g4", "g2", "g16", "p", "p4", "c"}) check(source, "-c lzw" + layout);
    for (const char* source : {"g", "g16", "c"}) check(source, "-c lzw:2" + layout);
    for (const char* coding : {"none", "packbits", "lzw:2"}) check("c", "-p separate -c " + (coding + layout));
  }
}

TEST_F(CodedFiles, JpegEqualsTheOutsideDecoders) {
  for (const std::string options : {"-c jpeg -r 32", "-c jpeg:r -r 16", "-c jpeg -t -w 64 -l 64"}) {
    Shell("tiffcp " + options + " c.tif x.tif && tiffcp -c none x.tif plain.tif");
    EXPECT_TRUE(Colours(Load("x.tif")) == Colours("tifftopnm plain.tif")) << options;
  }
  // A page without tables of its own takes those of the page loaded before it through the same handle.
  Shell("tiffcp -c jpeg -r 32 c.tif c.tif two.tif && tiffset -d 1 -u 347 two.tif");
  ImageFilePtr two;
  ASSERT_EQ(ImfOpenForRead(folder_.Path("two.tif"), &two), REC_OK);
  ImagePtr first, second;
  ASSERT_EQ(ImfLoadPage(*two, 0, &first), REC_OK);
  ASSERT_EQ(ImfLoadPage(*two, 1, &second), REC_OK);
  EXPECT_TRUE(Colours(second) == Colours(first));
  for (const std::string command : {"cjpeg c.pnm", "cjpeg -progressive c.pnm", "cjpeg g.pnm"}) {
    Shell(command + " > x.jpg");
    EXPECT_TRUE(Colours(Load("x.jpg")) == Colours("djpeg x.jpg")) << command;
  }
  ASSERT_EQ(Save("c", FF_JPG_GOOD, "ours.jpg"), REC_OK);
  EXPECT_TRUE(Colours("djpeg ours.jpg") == Colours("cjpeg -quality 75 c.pnm | djpeg"));
  ASSERT_EQ(Save("c", FF_TIFJPGNEW, "ours.tif"), REC_OK);
  EXPECT_TRUE(Colours(Load("ours.tif")) == Colours("djpeg ours.jpg"));
  EXPECT_TRUE(Colours("tiffcp -c none ours.tif plain.tif && tifftopnm plain.tif") == Colours("djpeg ours.jpg"));
}

// A progressive JPEG is decoded whole before its first line, and describing its page needs only the header: a file
// whose last scan is damaged is described as the header has it, and refused only when it is loaded.
TEST_F(CodedFiles, ProgressiveJpegIsDescribedFromItsHeader) {
  std::string jpeg = Shell("cjpeg -progressive c.pnm");
  // The last scan header: its marker, length and plane count, then a selector and tables for each plane, then the
  // spectral selection, which now ends before it starts.
  const size_t scan = jpeg.rfind("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  const size_t spectrum = scan + 5 + 2 * static_cast<uint8_t>(jpeg[scan + 4]);
  jpeg[spectrum] = 2, jpeg[spectrum + 1] = 1;
  IMG_INFO info;
  ASSERT_EQ(ImfGetPageInfoEx(File::OverBytes(BytesOf(jpeg)), &info, nullptr), REC_OK);
  EXPECT_EQ(info.Size.cx, 203);
  EXPECT_EQ(info.Size.cy, 150);
  EXPECT_EQ(info.BitsPerPixel, 24);
  ImagePtr image;
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(jpeg)), 0, &image), IMF_CODEC_ERR);
}

// A JPEG cut short is decoded as far as it goes, as djpeg decodes it, and says that its page is partial; one that lacks
// only its closing marker has lost no pixel and loads cleanly.
TEST_F(CodedFiles, AJpegCutShortIsAPartialPage) {
  for (const std::string options : {"", "-progressive "}) {
    const size_t size = Shell("cjpeg " + options + "c.pnm | tee whole.jpg").size();
    const struct {
      std::string name;
      size_t kept;
      RECERR expected;
    } kCases[] = {
        {"half", size / 2, IMF_PARTIAL_WARN},
        {"all but the last hundred bytes", size - 100, IMF_PARTIAL_WARN},
        {"no end-of-image marker", size - 2, REC_OK},
    };
    for (const auto& c : kCases) {
      Shell("head -c " + std::to_string(c.kept) + " whole.jpg > cut.jpg");
      ImagePtr image;
      EXPECT_EQ(LoadImageFile(folder_.Path("cut.jpg"), 0, &image), c.expected) << options << c.name;
      ASSERT_TRUE(image) << options << c.name;
      EXPECT_EQ(image->Height(), 150) << options << c.name;
      EXPECT_TRUE(Colours(image) == Colours("djpeg cut.jpg")) << options << c.name;
    }
  }
}

// A JPEG whose coded data went astray, as bytes changed inside its last scan leave it, is decoded as djpeg decodes
// it and says that its page is partial, baseline or progressive, with or without restart markers; bytes left between
// the markers of its header, which cost no pixel, still load cleanly.
TEST_F(CodedFiles, AJpegWhoseScanWentAstrayIsAPartialPage) {
  constexpr size_t kChangedBytes = 64;
  for (const std::string options : {"", "-progressive ", "-restart 1 "}) {
    const std::string whole = Shell("cjpeg " + options + "c.pnm");
    // A third of the way into the last scan, bytes that make no marker.
    std::string astray = whole;
    const size_t scan = astray.rfind("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos) << options;
    const size_t at = scan + (astray.size() - scan) / 3;
    for (size_t i = 0; i < kChangedBytes; ++i)
      astray[at + i] = static_cast<char>(std::min<size_t>((i * 37 + 11) & 0xFF, 0xFE));
    std::string padded = whole;
    padded.insert(padded.find("\xFF\xDB"), 5, '\0');
    for (const auto& [name, file, expected] :
         {std::tuple{"astray", astray, IMF_PARTIAL_WARN}, std::tuple{"padded header", padded, REC_OK}}) {
      folder_.Write("x.jpg", file);
      ImagePtr image;
      EXPECT_EQ(LoadImageFile(folder_.Path("x.jpg"), 0, &image), expected) << options << name;
      ASSERT_TRUE(image) << options << name;
      EXPECT_EQ(image->Height(), 150) << options << name;
      EXPECT_TRUE(Colours(image) == Colours("djpeg x.jpg")) << options << name;
    }
  }
}

// A gray TIFF page of one strip that holds a whole JPEG stream.
std::string TiffOfJpegStrip(const std::string& jpeg, uint32_t width, uint32_t height) {
  constexpr uint32_t kJpeg = 7, kBlackIsZero = 1, kHeaderBytes = 8;
  const std::pair<uint16_t, uint32_t> entries[] = {
      {256, width}, {257, height},       {258, 8},
      {259, kJpeg}, {262, kBlackIsZero}, {273, kHeaderBytes},
      {277, 1},     {278, height},       {279, static_cast<uint32_t>(jpeg.size())}};
  ByteWriter file;
  file.WriteBytes(Bytes{'I', 'I', 42, 0});
  file.Write(static_cast<uint32_t>(kHeaderBytes + jpeg.size()));
  file.WriteBytes(BytesOf(jpeg));
  file.Write<uint16_t>(std::size(entries));
  for (const auto& [tag, value] : entries) file.Write(std::array<uint32_t, 3>{tag | 4u << 16, 1, value});
  file.Write(0);
  const Bytes& data = file.Data();
  return {data.begin(), data.end()};
}

// The same JPEG stream with another size in its frame header.
std::string WithFrameSize(std::string jpeg, uint16_t width, uint16_t height) {
  constexpr size_t kHeightAt = 5;
  const size_t frame = jpeg.find("\xFF\xC0");
  for (const auto& [at, value] : {std::pair{kHeightAt, height}, std::pair{kHeightAt + 2, width}}) {
    jpeg[frame + at] = static_cast<char>(value >> 8);
    jpeg[frame + at + 1] = static_cast<char>(value);
  }
  return jpeg;
}

// A JPEG strip of a TIFF page whose data breaks off is a partial page, as a JPEG file is.
TEST_F(CodedFiles, AJpegStripCutShortIsAPartialPage) {
  const std::string jpeg = Shell("pamdepth 255 g.pnm | cjpeg");
  const std::string whole = TiffOfJpegStrip(jpeg, 203, 150),
                    cut = TiffOfJpegStrip(jpeg.substr(0, jpeg.size() / 2), 203, 150);
  for (const auto& [file, expected] : {std::pair{whole, REC_OK}, std::pair{cut, IMF_PARTIAL_WARN}}) {
    ImagePtr image;
    EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(file)), 0, &image), expected);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Height(), 150);
  }
}

// With the size limits lifted, a JPEG frame stated as 65000 pixels square whose data holds a small picture ends where
// its data does, in a file of its own and in a TIFF strip, rather than making up gigabytes of rows after it.
TEST_F(CodedFiles, AHugeJpegPageOfLittleDataEndsWhereItsDataDoes) {
  constexpr uint16_t kSide = 65000;
  constexpr int kWhiteSide = 2000, kBlockRows = 8;
  constexpr uint64_t kMostGrowth = uint64_t{160} << 20;
  const int across = sts_ImgMaxPixX, down = sts_ImgMaxPixY;
  const ScopeExit restore([&] {
    sts_ImgMaxPixX = across;
    sts_ImgMaxPixY = down;
  });
  sts_ImgMaxPixX = 0;
  sts_ImgMaxPixY = 0;
  const std::string jpeg = WithFrameSize(Shell("pgmmake 1 2000 2000 | cjpeg"), kSide, kSide);
  const std::string tiff = TiffOfJpegStrip(jpeg, kSide, kSide);
  // The blocks of the small picture fill the rows of blocks that they cover in the wide one.
  const int rows_held = (kWhiteSide / kBlockRows) * (kWhiteSide / kBlockRows) / (kSide / kBlockRows) * kBlockRows;
  const uint64_t before = test::PeakMemory();
  for (const std::string& file : {jpeg, tiff}) {
    ImagePtr image;
    EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(file)), 0, &image), IMF_PARTIAL_WARN);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), kSide);
    EXPECT_GE(image->Height(), rows_held);
    EXPECT_LE(image->Height(), rows_held + kBlockRows);
  }
  EXPECT_LT(test::PeakMemory() - before, kMostGrowth);
}

// An old-style JPEG page in one strip, whose tables come from the stream before its scan header.
void WriteOldStyle(const std::string& jpeg, const std::string& path) {
  const auto header = static_cast<uint32_t>(jpeg.find("\xFF\xDA")), size = static_cast<uint32_t>(jpeg.size());
  ByteWriter file;
  file.WriteBytes(Bytes{'I', 'I', 42, 0});
  file.Write(8 + size);
  file.WriteBytes(BytesOf(jpeg));
  const std::pair<uint16_t, uint32_t> entries[] = {{256, 203}, {257, 150},        {258, 8}, {259, 6},
                                                   {262, 6},   {273, 8 + header}, {277, 3}, {279, size - header},
                                                   {513, 8},   {514, header}};
  file.Write<uint16_t>(std::size(entries));
  for (const auto& [tag, value] : entries) file.Write(std::array<uint32_t, 3>{tag | 4u << 16, 1, value});
  file.Write(0);
  ASSERT_EQ(ReplaceFile(path, file.Data()), REC_OK);
}

TEST_F(CodedFiles, RebuildsOldStyleJpeg) {
  const std::string jpeg = Shell("cjpeg -restart 1 c.pnm | tee x.jpg");
  WriteOldStyle(jpeg, folder_.Path("old.tif"));
  EXPECT_TRUE(Colours(Load("old.tif")) == Colours("djpeg x.jpg"));

  // A restart interval segment of any other length than four bytes is refused.
  std::string longer = jpeg;
  const size_t restart = longer.find("\xFF\xDD\x00\x04");
  ASSERT_NE(restart, std::string::npos);
  longer[restart + 3] = 5;
  longer.insert(restart + 6, 1, '\0');
  WriteOldStyle(longer, folder_.Path("longer.tif"));
  ImagePtr image;
  EXPECT_EQ(LoadImageFile(folder_.Path("longer.tif"), 0, &image), IMF_READ_ERR);
}

// A gray page of 203 x 150 in strips of `rows` lines, each of whose data is `jpeg`.
void WriteJpegStrips(const std::string& jpeg, uint32_t rows, const std::string& path) {
  constexpr uint32_t kHeight = 150, kEntries = 9, kIfdBytes = 2 + 12 * kEntries + 4;
  const uint32_t strips = (kHeight + rows - 1) / rows, size = static_cast<uint32_t>(jpeg.size());
  // One strip's offset and count stand in the directory itself.
  const uint32_t ifd = 8 + size, offsets = strips == 1 ? 8 : ifd + kIfdBytes,
                 counts = strips == 1 ? size : offsets + 4 * strips;
  ByteWriter file;
  file.WriteBytes(Bytes{'I', 'I', 42, 0});
  file.Write(ifd);
  file.WriteBytes(BytesOf(jpeg));
  const std::array<uint32_t, 3> entries[kEntries] = {{256, 1, 203}, {257, 1, kHeight}, {258, 1, 8},
                                                     {259, 1, 7},   {262, 1, 1},       {273, strips, offsets},
                                                     {277, 1, 1},   {278, 1, rows},    {279, strips, counts}};
  file.Write<uint16_t>(kEntries);
  for (const auto& [tag, count, value] : entries) file.Write(std::array<uint32_t, 3>{tag | 4u << 16, count, value});
  file.Write(0);
  for (uint32_t i = 0; i < strips; ++i) file.Write(8u);
  for (uint32_t i = 0; i < strips; ++i) file.Write(size);
  ASSERT_EQ(ReplaceFile(path, file.Data()), REC_OK);
}

// A progressive frame is decoded whole before its first line is read: a strip whose frame holds far more lines than
// the strip would cost a whole picture's work for each strip.
TEST_F(CodedFiles, JpegStripsOfTallerFramesAreRefused) {
  const std::string jpeg = Shell("cjpeg -progressive g.pnm");
  WriteJpegStrips(jpeg, 150, folder_.Path("whole.tif"));
  EXPECT_TRUE(Colours(Load("whole.tif")) == Colours("cjpeg -progressive g.pnm | djpeg"));
  WriteJpegStrips(jpeg, 16, folder_.Path("strips.tif"));
  ImagePtr image;
  EXPECT_EQ(LoadImageFile(folder_.Path("strips.tif"), 0, &image), IMF_READ_ERR);
}

TEST_F(CodedFiles, Jpeg2000BothWays) {
  for (const std::string name : {"x.jp2", "x.j2k"}) {
    Shell("cp c.pnm c.ppm; opj_compress -i c.ppm -o " + name);
    EXPECT_TRUE(Colours(Load(name)) == Colours("cat c.pnm")) << name;
  }
  size_t smaller = 0;
  for (const IMF_FORMAT format : {FF_JPG2K_MIN, FF_JPG2K_GOOD, FF_JPG2K_LOSSLESS}) {
    ASSERT_EQ(Save("c", format, "ours.jp2"), REC_OK);
    const ImagePtr image = Load("ours.jp2");
    ASSERT_TRUE(Colours(image) == Colours("opj_decompress -i ours.jp2 -o o.ppm >log && cat o.ppm"));
    EXPECT_EQ(image->GetResolution().cx, 200);
    EXPECT_GT(folder_.Read("ours.jp2").size(), smaller);
    smaller = folder_.Read("ours.jp2").size();
  }
}

// A codestream that OpenJPEG cannot read leaves in the log the operation that failed, then the library's errors.
TEST_F(CodedFiles, Jpeg2000FailuresAreLoggedWithTheLibrarysErrors) {
  Shell("cp g.pnm g.pgm; opj_compress -i g.pgm -o x.j2k >/dev/null");
  constexpr size_t kIntoTheMainHeader = 60;
  ASSERT_TRUE(SetLogFile(folder_.Path("log")));
  ImagePtr image;
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(folder_.Read("x.j2k").substr(0, kIntoTheMainHeader))), 0, &image),
            IMF_CODEC_ERR);
  SetLogFile("");
  const std::string log = folder_.Read("log");
  const size_t failed = log.find("exception in GetImageInfo\n"), error = log.find("JPEG 2000 error in GetImageInfo: ");
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_GT(error, failed) << log;
  EXPECT_NE(error, std::string::npos) << log;
}

// Files of other coders in their other options: restart intervals, tables of their own, arithmetic coding, tiles,
// quality layers, precincts, progression orders and marker segments; and twelve-bit samples, which are refused.
TEST_F(CodedFiles, OtherCodersOptionsDecodeAsTheirOwnDecoders) {
  for (const std::string options :
       {"-restart 1 c.pnm", "-restart 3b -optimize g.pnm", "-progressive -sample 1x1 c.pnm", "-arithmetic c.pnm",
        "-grayscale -progressive c.pnm", "-quality 100 -dct float c.pnm"}) {
    Shell("cjpeg " + options + " > x.jpg");
    EXPECT_TRUE(Colours(Load("x.jpg")) == Colours("djpeg x.jpg")) << options;
  }
  std::string twelve = folder_.Read("x.jpg");
  const size_t frame = twelve.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  twelve[frame + 4] = 12;
  ImagePtr refused;
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(twelve)), 0, &refused), IMF_CODEC_ERR);
  Shell("cp c.pnm c.ppm; cp g.pnm g.pgm");
  for (const std::string options :
       {"-i c.ppm -t 64,48", "-i c.ppm -r 40,20,10", "-i c.ppm -I -q 30,40", "-i g.pgm -n 2 -p RPCL -SOP -EPH",
        "-i c.ppm -c [64,64],[32,32] -b 16,16 -p CPRL", "-i c.ppm -t 100,100 -TP R -mct 0", "-i g.pgm -d 7,5"}) {
    for (const std::string name : {"x.jp2", "x.j2k"}) {
      Shell("opj_compress " + options + " -o " + name + " >/dev/null");
      EXPECT_TRUE(Colours(Load(name)) == Colours("opj_decompress -i " + name + " -o o.pnm >/dev/null; cat o.pnm"))
          << options << " " << name;
    }
  }
}

// An Adobe YCCK JPEG of libjpeg-turbo's own coder loads as a colour page near that coder's own decoding, whose plain
// conversion of the inks differs from our press colours by a few levels on average, where a misread of their inverted
// storage or of their order would differ by most of the range.
TEST_F(CodedFiles, AdobeCmykJpegLoadsNearItsCodersColours) {
  constexpr double kMostMeanDifference = 32;
  Shell("cp c.pnm c.ppm; tjbench c.ppm 95 -cmyk -subsamp 444 -benchtime 0.01 -warmup 0 >/dev/null");
  const ImagePtr image = Load("c_444_Q95.jpg");
  ASSERT_TRUE(image && image->GetBitsPerPixel() == 24);
  const std::string ours = Colours(image), theirs = Colours("cat c_444_Q95_full.ppm");
  ASSERT_EQ(ours.size(), theirs.size());
  double difference = 0;
  for (size_t i = 0; i < ours.size(); ++i)
    difference += std::abs(static_cast<uint8_t>(ours[i]) - static_cast<uint8_t>(theirs[i]));
  EXPECT_LT(difference / static_cast<double>(ours.size()), kMostMeanDifference);
}

// Gray, 4-bit gray, palette and 4-bit palette pages saved as JPEG equal what libjpeg's own coder makes of their
// colours at the quality of each format; as JPEG 2000 OpenJPEG's own tool reads them as we do.
TEST_F(CodedFiles, OurJpegOfEveryDepthAsTheOutsideCoders) {
  for (const std::string source : {"g", "g4", "p", "p4"}) {
    Shell("pamdepth 255 " + source + ".pnm > full.pnm");
    for (const auto& [format, quality] : {std::pair{FF_JPG_LOSSLESS, 90}, {FF_JPG_GOOD, 75}, {FF_JPG_MIN, 50}}) {
      ASSERT_EQ(Save(source, format, "ours.jpg"), REC_OK);
      EXPECT_TRUE(Colours("djpeg ours.jpg") ==
                  Colours("cjpeg -quality " + std::to_string(quality) + " full.pnm | djpeg"))
          << source << " " << format;
    }
    for (const IMF_FORMAT format : {FF_JPG2K_LOSSLESS, FF_JPG2K_MIN}) {
      ASSERT_EQ(Save(source, format, "ours.jp2"), REC_OK);
      EXPECT_TRUE(Colours(Load("ours.jp2")) == Colours("opj_decompress -i ours.jp2 -o o.pnm >/dev/null; cat o.pnm"))
          << source << " " << format;
    }
  }
}

// The JFIF density in dots per inch or per centimetre gives the resolution; without a unit, or where a direction has
// none, the page takes the default resolution.
TEST_F(CodedFiles, JpegResolutionFromTheJfifDensity) {
  constexpr size_t kUnitAt = 13, kDensitiesAt = 14;
  const std::string jpeg = Shell("cjpeg g.pnm");
  ASSERT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
  const struct {
    uint8_t unit;
    uint16_t x, y;
    int expected_x, expected_y;
  } cases[] = {{1, 200, 150, 200, 150},
               {2, 118, 47, 299, 119},
               {0, 1, 2, 300, 300},
               {3, 200, 200, 300, 300},
               {1, 0, 200, 300, 200}};
  for (const auto& test : cases) {
    std::string file = jpeg;
    file[kUnitAt] = static_cast<char>(test.unit);
    for (const auto& [at, density] : {std::pair{kDensitiesAt, test.x}, {kDensitiesAt + 2, test.y}})
      file[at] = static_cast<char>(density >> 8), file[at + 1] = static_cast<char>(density);
    ImagePtr image;
    ASSERT_EQ(ImfLoadEx(File::OverBytes(BytesOf(file)), 0, &image), REC_OK);
    EXPECT_EQ(image->GetResolution().cx, test.expected_x) << +test.unit << " " << test.x;
    EXPECT_EQ(image->GetResolution().cy, test.expected_y) << +test.unit << " " << test.y;
  }
}

// The resolution box of a JP2 file gives its display resolution, else its capture resolution, in pixels per metre;
// without either, and in a bare codestream, 300 dots per inch.
TEST_F(CodedFiles, Jpeg2000ResolutionFromItsBoxes) {
  Shell("cp g.pnm g.pgm; opj_compress -i g.pgm -o x.jp2 >/dev/null; opj_compress -i g.pgm -o x.j2k >/dev/null");
  const std::string jp2 = folder_.Read("x.jp2");
  const auto box = [](const std::string& type, const std::string& content) {
    ByteWriter writer(std::endian::big);
    writer.Write(static_cast<uint32_t>(8 + content.size()));
    return std::string(writer.Data().begin(), writer.Data().end()) + type + content;
  };
  // The same number of pixels per metre across and down, as a quotient with a denominator of 1.
  const auto resolution = [&](const std::string& type, uint16_t per_metre) {
    const std::string number = {static_cast<char>(per_metre >> 8), static_cast<char>(per_metre), 0, 1};
    return box(type, number + number + std::string(2, '\0'));
  };
  const struct {
    uint16_t capture, display;
    int expected;
  } cases[] = {{7874, 0, 200}, {7874, 5906, 150}, {0, 3937, 100}, {0, 0, 300}};
  for (const auto& [capture, display, expected] : cases) {
    std::string boxes;
    if (capture) boxes += resolution("resc", capture);
    if (display) boxes += resolution("resd", display);
    // The header box, grown by a resolution box at its end.
    std::string file = jp2;
    const size_t header = file.find("jp2h") - 4;
    ByteReader length(BytesOf(file).subspan(header), std::endian::big);
    const uint32_t header_bytes = length.Read<uint32_t>();
    const std::string content = file.substr(header + 8, header_bytes - 8) + (boxes.empty() ? "" : box("res ", boxes));
    file.replace(header, header_bytes, box("jp2h", content));
    ImagePtr image;
    ASSERT_EQ(ImfLoadEx(File::OverBytes(BytesOf(file)), 0, &image), REC_OK) << capture << " " << display;
    EXPECT_EQ(image->GetResolution().cx, expected) << capture << " " << display;
    EXPECT_EQ(image->GetResolution().cy, expected) << capture << " " << display;
  }
  EXPECT_EQ(Load("x.j2k")->GetResolution().cx, 300);
}

// The quality of a JPEG that we save comes from the format, the quality setting, the multiplier for gray pages and
// the compression level. Judged by libjpeg's own coder at the quality expected.
TEST_F(CodedFiles, JpegQualityByFormatAndSettings) {
  const struct {
    IMF_FORMAT format;
    int quality;
    double gray_multiplier;
    int level;
    const char* source;
    int expected;
  } cases[] = {{FF_JPG_MIN, -1, -1, 3, "g", 50},    {FF_JPG_MIN, 80, 0.5, 3, "g", 40},
               {FF_JPG_MIN, 80, 0.5, 3, "c", 80},   {FF_JPG_MIN, 80, 0.5, 3, "p", 80},
               {FF_JPG_GOOD, 33, 0.5, 3, "g4", 17}, {FF_JPG, 30, -1, 4, "c", 82},
               {FF_JPG, 30, 0.5, 0, "g", 15},       {FF_JPG, -1, -1, 0, "c", 75},
               {FF_JPG, -1, -1, 2, "g", 62},        {FF_JPG_LOSSLESS, -1, -1, 5, "c", 90}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.source << " in format " << test.format << " at quality " << test.quality
                                    << ", multiplier " << test.gray_multiplier << ", level " << test.level);
    sts_ImfJPGQuality = test.quality;
    sts_ImfJPGGrayQualityMult = test.gray_multiplier;
    sts_nCompressionLevel = test.level;
    ASSERT_EQ(Save(test.source, test.format, "ours.jpg"), REC_OK);
    EXPECT_TRUE(Colours("djpeg ours.jpg") ==
                Colours("pamdepth 255 " + std::string(test.source) + ".pnm | cjpeg -quality " +
                        std::to_string(test.expected) + " | djpeg"));
  }
}

// A codestream whose header claims a picture of `width` by `height` pixels in one tile, of `planes` planes like its
// first, over the data that it had.
std::string ClaimingPicture(const std::string& codestream, uint32_t width, uint32_t height, uint16_t planes) {
  // Where the size segment that follows the start of the codestream holds its fields.
  constexpr size_t kLengthAt = 4, kPlanesAt = 40, kFirstPlaneAt = 42, kPlaneBytes = 3;
  constexpr size_t kWidthAt = 8, kHeightAt = 12, kTileWidthAt = 24, kTileHeightAt = 28;
  constexpr size_t kOffsetsAt[] = {16, 20, 32, 36};  // of the picture and of the tiles
  const auto put32 = [](std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  const size_t planes_before =
      static_cast<uint8_t>(codestream[kPlanesAt]) << 8 | static_cast<uint8_t>(codestream[kPlanesAt + 1]);
  std::string claimed = codestream.substr(0, kFirstPlaneAt);
  for (const size_t at : {kWidthAt, kTileWidthAt}) put32(claimed, at, width);
  for (const size_t at : {kHeightAt, kTileHeightAt}) put32(claimed, at, height);
  for (const size_t at : kOffsetsAt) put32(claimed, at, 0);
  const size_t length = kFirstPlaneAt - kLengthAt + kPlaneBytes * planes;
  claimed[kLengthAt] = static_cast<char>(length >> 8), claimed[kLengthAt + 1] = static_cast<char>(length);
  claimed[kPlanesAt] = static_cast<char>(planes >> 8), claimed[kPlanesAt + 1] = static_cast<char>(planes);
  for (int i = 0; i < planes; ++i) claimed += codestream.substr(kFirstPlaneAt, kPlaneBytes);
  return claimed + codestream.substr(kFirstPlaneAt + kPlaneBytes * planes_before);
}

// Decoding sets aside every sample that a header describes before the data is read: a few bytes that claim more than
// the largest image taken, or more planes of it than a picture has, are refused before they take gigabytes.
TEST_F(CodedFiles, Jpeg2000HeadersClaimingMoreThanTheLargestPictureAreRefused) {
  Shell("cp c.pnm c.ppm; opj_compress -i c.ppm -o x.j2k >/dev/null");
  const std::string sound = folder_.Read("x.j2k");
  const struct {
    uint32_t width, height;
    uint16_t planes;
    RECERR result;
  } cases[] = {{203, 150, 3, REC_OK},
               {203, 150, 300, REC_OK},
               {2000, 2000, 300, IMG_SIZE_ERR},
               {8400, 8400, 4000, IMG_SIZE_ERR}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.width << " by " << test.height << " in " << test.planes << " planes");
    ImagePtr image;
    const std::string claimed = ClaimingPicture(sound, test.width, test.height, test.planes);
    EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(claimed)), 0, &image), test.result);
  }
}

// A few bytes may describe a picture of the largest size in four planes: loading it takes a few times the picture
// itself, where the 32-bit samples of all four planes at once would take more than five times as much. OpenJPEG's own
// tool, decoding only the rows around where one strip of ours meets the next, judges them.
TEST_F(CodedFiles, Jpeg2000LargestPictureTakesAFewTimesItsOwnSize) {
  constexpr uint32_t kSide = 8400, kFirstRow = 500, kRows = 24;
  constexpr uint64_t kPictureBytes = uint64_t{3} * kSide * kSide;
  Shell("pgmnoise -randomseed=3 64 64 > w.pgm; opj_compress -i w.pgm -o w.j2k >/dev/null");
  folder_.Write("big.j2k", ClaimingPicture(folder_.Read("w.j2k"), kSide, kSide, 4));
  const uint64_t before = test::PeakMemory();
  const ImagePtr image = Load("big.j2k");
  EXPECT_LT(test::PeakMemory() - before, 5 * kPictureBytes);
  ExpectRowsAsOpenJpegDecodesThem(image, "big.j2k", kSide, kFirstRow, kRows);
}

// A picture of one tile in four planes coded apart, too large to be decoded at once, is decoded a strip at a time in
// its three shown planes. Judged by OpenJPEG's own tool across where the first strips meet.
TEST_F(CodedFiles, Jpeg2000StripsOfTheShownPlanesOfOneTile) {
  constexpr uint32_t kSide = 3400, kFirstRow = 1020, kRows = 8;
  Shell("pgmnoise -randomseed=4 64 64 > w.pgm; opj_compress -i w.pgm -o w.j2k >/dev/null");
  folder_.Write("tile.j2k", ClaimingPicture(folder_.Read("w.j2k"), kSide, kSide, 4));
  ExpectRowsAsOpenJpegDecodesThem(Load("tile.j2k"), "tile.j2k", kSide, kFirstRow, kRows);
}

// OpenJPEG wrote outside its own memory when it decoded a second area of a picture of one tile after being told to
// decode only some of its planes: silently, or with a crash now and then. Valgrind's memory checker judges the load.
TEST_F(CodedFiles, Jpeg2000StripsOfTheShownPlanesStayInTheLibrarysMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "valgrind does not run sanitized programs";
#endif
  if (!test::RunProgram("command -v valgrind >/dev/null").Succeeded()) GTEST_SKIP() << "no valgrind";
  constexpr int kMemoryError = 99;
  const test::ProgramResult checked = test::RunProgram(
      "valgrind -q --error-exitcode=" + std::to_string(kMemoryError) +
          " --exit-on-first-error=yes --undef-value-errors=no '" + test::ProgramFolder() +
          "imagefile_tests' --gtest_filter=CodedFiles.Jpeg2000StripsOfTheShownPlanesOfOneTile >valgrind.log 2>&1",
      folder_.Path());
  EXPECT_EQ(checked.status, 0) << folder_.Read("valgrind.log");
}

// The file with the first entry of `tag` in its first directory changed by `change`, which is given the file, a
// writer of numbers in its byte order and the position of the entry.
template <class Change>
std::string WithEntry(std::string tiff, uint16_t tag, const Change& change) {
  const bool big = tiff[0] == 'M';
  const auto number = [&](size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
      value |= uint32_t{static_cast<uint8_t>(tiff[at + i])} << 8 * (big ? bytes - 1 - i : i);
    return value;
  };
  const auto set = [&](size_t at, int bytes, uint32_t value) {
    for (int i = 0; i < bytes; ++i) tiff[at + i] = static_cast<char>(value >> 8 * (big ? bytes - 1 - i : i));
  };
  constexpr size_t kEntryBytes = 12;
  const uint32_t directory = number(4, 4);
  for (uint32_t entry = 0; entry < number(directory, 2); ++entry) {
    const size_t at = directory + 2 + entry * kEntryBytes;
    if (number(at, 2) != tag) continue;
    change(tiff, set, at);
    break;
  }
  return tiff;
}

std::string WithEntryCount(const std::string& tiff, uint16_t tag, uint32_t count) {
  constexpr size_t kCountAt = 4;
  return WithEntry(tiff, tag, [&](std::string&, const auto& set, size_t at) { set(at + kCountAt, 4, count); });
}

// The entry keeps its place but names another tag, so that the page lacks it.
std::string WithoutEntry(const std::string& tiff, uint16_t tag) {
  constexpr uint16_t kPrivateTag = 0xFDE8;
  return WithEntry(tiff, tag, [&](std::string&, const auto& set, size_t at) { set(at, 2, kPrivateTag); });
}

// The entry holds these SHORT values, in its value field or at the end of the file.
std::string WithShorts(const std::string& tiff, uint16_t tag, const std::vector<uint16_t>& values) {
  return WithEntry(tiff, tag, [&](std::string& file, const auto& set, size_t at) {
    constexpr int kShortType = 3;
    constexpr size_t kValueAt = 8, kValueBytes = 4;
    set(at + 2, 2, kShortType);
    set(at + 4, 4, static_cast<uint32_t>(values.size()));
    size_t place = at + kValueAt;
    if (2 * values.size() > kValueBytes) {
      set(place, 4, static_cast<uint32_t>(file.size()));
      place = file.size();
      file.resize(file.size() + 2 * values.size());
    }
    for (const uint16_t value : values) set(std::exchange(place, place + 2), 2, value);
  });
}

// A colour map holds three values for each colour, and a colour for each index: a map of 16 colours leaves an 8-bit
// page without most of its colours.
TEST_F(CodedFiles, TiffColourMapsOfNoWholeColourOrTooFewAreRefused) {
  constexpr uint16_t kColorMap = 0x140;
  const std::string palette = folder_.Read("p.tif");
  for (const auto& [count, result] :
       {std::pair{0u, IMF_NOTSUPPORTED_ERR}, std::pair{1u, IMF_NOTSUPPORTED_ERR}, std::pair{48u, IMF_NOTSUPPORTED_ERR},
        std::pair{765u, IMF_NOTSUPPORTED_ERR}, std::pair{767u, IMF_NOTSUPPORTED_ERR}, std::pair{768u, REC_OK}}) {
    ImagePtr image;
    EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(WithEntryCount(palette, kColorMap, count))), 0, &image), result)
        << count;
  }
}

// The trace tells why a JPEG page is refused whose first strip holds no frame header.
TEST_F(CodedFiles, JpegStripsWithoutAFrameAreRefused) {
  Shell("tiffcp -c jpeg -r 16 c.tif jpeg.tif");
  std::string tiff = folder_.Read("jpeg.tif");
  const size_t frame = tiff.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  tiff[frame + 1] = '\xE0';  // an application segment of the same length
  ASSERT_TRUE(SetLogFile(folder_.Path("trace.log")));
  ImagePtr image;
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(tiff)), 0, &image), IMF_READ_ERR);
  SetLogFile("");
  EXPECT_NE(folder_.Read("trace.log").find("Component number not found (Nf)!"), std::string::npos);
}

// An old-style JPEG page whose Huffman table is cut off by the end of the file is refused, and the trace tells which
// part of the table is missing.
TEST_F(CodedFiles, OldStyleJpegTablesCutShortAreRefused) {
  constexpr uint32_t kEntries = 11, kTablesAt = 8 + 2 + 12 * kEntries + 4, kTableBytes = 64;
  constexpr uint32_t kDcTableAt = kTablesAt + kTableBytes;
  const auto page = [&](uint32_t dc_table_bytes) {
    ByteWriter file;
    file.WriteBytes(Bytes{'I', 'I', 42, 0});
    file.Write(uint32_t{8});
    const std::pair<uint16_t, uint32_t> entries[kEntries] = {
        {256, 16}, {257, 16},          {258, 8},         {259, 6},          {262, 1},        {273, kTablesAt},
        {277, 1},  {279, kTableBytes}, {519, kTablesAt}, {520, kDcTableAt}, {521, kTablesAt}};
    file.Write<uint16_t>(kEntries);
    for (const auto& [tag, value] : entries) file.Write(std::array<uint32_t, 3>{tag | 4u << 16, 1, value});
    file.Write(0);
    file.WriteZeros(kTableBytes);
    Bytes dc(dc_table_bytes);
    if (!dc.empty()) dc[0] = 1;  // one code of one bit, whose value is missing
    file.WriteBytes(dc);
    return file.Release();
  };
  const std::string at = std::to_string(kDcTableAt) + "!";
  for (const auto& [bytes, reason] : {std::pair{8u, "Can't read BITS field for Huffmant table at " + at},
                                      std::pair{16u, "Can't read VALUES field to Huffmant table at " + at}}) {
    ASSERT_TRUE(SetLogFile(folder_.Path("trace.log")));
    ImagePtr image;
    EXPECT_EQ(ImfLoadEx(File::OverBytes(page(bytes)), 0, &image), IMF_READ_ERR);
    SetLogFile("");
    EXPECT_NE(folder_.Read("trace.log").find(reason), std::string::npos) << reason;
  }
}

// A page whose strip tables hold fewer strips than its rows need is a partial page of the rows of those strips.
TEST_F(CodedFiles, TiffPagesMissingStripsAreThePartThatTheirStripsHold) {
  constexpr uint16_t kStripOffsets = 0x111, kStripByteCounts = 0x117;
  constexpr uint32_t kRows = 16, kStrips = 4;
  Shell("tiffcp -r 16 g.tif strips.tif");
  const std::string cut =
      WithEntryCount(WithEntryCount(folder_.Read("strips.tif"), kStripOffsets, kStrips), kStripByteCounts, kStrips);
  ImagePtr image;
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(cut)), 0, &image), IMF_PARTIAL_WARN);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Height(), static_cast<int>(kRows * kStrips));
  EXPECT_TRUE(Colours(image) == Colours("pamcut -height 64 g.pnm"));
}

// An entry whose count claims more values than the file holds has none, and the entries behind it still count.
TEST_F(CodedFiles, TiffEntriesOfDamagedCountsLeaveTheOthers) {
  constexpr uint16_t kDocumentName = 0x10D;
  for (const std::string source : {"b", "c"}) {
    const std::string damaged = WithEntryCount(folder_.Read(source + ".tif"), kDocumentName, 0x40000000);
    ImagePtr image;
    ASSERT_EQ(ImfLoadEx(File::OverBytes(BytesOf(damaged)), 0, &image), REC_OK) << source;
    EXPECT_TRUE(Colours(image) == Colours("cat " + source + ".pnm")) << source;
  }
}

// A page in strips is read in its strips, whatever tile size its directory also names.
TEST_F(CodedFiles, StripsBesideATileSizeAreReadAsStrips) {
  constexpr uint16_t kDocumentName = 0x10D, kImageDescription = 0x10E, kTileWidth = 0x142, kTileLength = 0x143;
  const auto renamed = [](const std::string& tiff, uint16_t tag, uint16_t new_tag) {
    return WithEntry(tiff, tag, [&](std::string&, const auto& set, size_t at) { set(at, 2, new_tag); });
  };
  for (const std::string source : {"b", "c"}) {
    std::string tiff = renamed(folder_.Read(source + ".tif"), kDocumentName, kTileWidth);
    tiff = WithShorts(renamed(tiff, kImageDescription, kTileLength), kTileWidth, {16});
    tiff = WithShorts(tiff, kTileLength, {16});
    ImagePtr image;
    ASSERT_EQ(ImfLoadEx(File::OverBytes(BytesOf(tiff)), 0, &image), REC_OK) << source;
    EXPECT_TRUE(Colours(image) == Colours("cat " + source + ".pnm")) << source;
  }
}

// Some writers give the index of a palette page one size for each colour; the size of the map tells that of an index.
TEST_F(CodedFiles, PalettePagesOfThreeSampleSizesTakeTheirIndexSizeFromTheMap) {
  constexpr uint16_t kBitsPerSample = 0x102, kSamplesPerPixel = 0x115;
  Shell("pamdepth 1 c.pnm | pamdepth 255 | pamtotiff -indexbits=4 > p16.tif");
  for (const std::string source : {"p", "p16"}) {
    const ImagePtr original = Load(source + ".tif");
    const std::string truth = Colours(original);
    const std::string sizes = WithShorts(folder_.Read(source + ".tif"), kBitsPerSample, {8, 8, 8});
    for (const std::string& tiff : {sizes, WithoutEntry(sizes, kSamplesPerPixel)}) {
      ImagePtr image;
      ASSERT_EQ(ImfLoadEx(File::OverBytes(BytesOf(tiff)), 0, &image), REC_OK) << source;
      EXPECT_EQ(image->GetBitsPerPixel(), original->GetBitsPerPixel());
      EXPECT_TRUE(Colours(image) == truth) << source;
    }
  }
}

// A palette page of two colours keeps them, in every coding, as one of more colours does.
TEST_F(CodedFiles, PalettePagesOfTwoColoursKeepThem) {
  Shell("pamdepth 255 b.pnm | pgmtoppm red-white > two.pnm; pamtotiff -indexbits=1 two.pnm > two.tif");
  for (const char* coding : {"none", "lzw", "packbits"}) {
    Shell(std::string("tiffcp -c ") + coding + " two.tif x.tif");
    EXPECT_TRUE(Colours(Load("x.tif")) == Colours("cat two.pnm")) << coding;
  }
}

// With the size limits lifted, a page stated as 65535 pixels square whose strip or tiles hold a small picture takes the
// memory of what they decode to, not of the page they state: its strip gives a partial page of the rows it holds, the
// last of them in part, and tiles that end early are refused.
TEST_F(CodedFiles, AHugeTiffPageOfLittleDataTakesTheMemoryOfItsData) {
  constexpr uint16_t kImageWidth = 0x100, kImageLength = 0x101, kRowsPerStrip = 0x116, kTileWidth = 0x142,
                     kTileLength = 0x143;
  constexpr uint16_t kSide = 65535, kTileSide = 65520;
  constexpr int kWhiteSide = 2000, kWhiteRowBytes = kWhiteSide / 8, kStatedRowBytes = (kSide + 7) / 8;
  constexpr uint64_t kMostGrowth = uint64_t{160} << 20;
  const int across = sts_ImgMaxPixX, down = sts_ImgMaxPixY;
  const ScopeExit restore([&] {
    sts_ImgMaxPixX = across;
    sts_ImgMaxPixY = down;
  });
  sts_ImgMaxPixX = 0;
  sts_ImgMaxPixY = 0;
  Shell(
      "pbmmake -white 2000 2000 | pamtotiff > w0.tif; tiffcp -c lzw -r 2000 w0.tif w.tif;"
      "tiffcp -c lzw -t -w 16 -l 16 g.tif t.tif");
  const auto stated = [&](const std::string& name, const std::vector<std::pair<uint16_t, uint16_t>>& sizes) {
    std::string tiff = folder_.Read(name);
    for (const auto& [tag, value] : sizes) tiff = WithShorts(tiff, tag, {value});
    return tiff;
  };
  const std::string strip = stated("w.tif", {{kImageWidth, kSide}, {kImageLength, kSide}, {kRowsPerStrip, kSide}});
  const std::string tiles =
      stated("t.tif", {{kImageWidth, kSide}, {kImageLength, kSide}, {kTileWidth, kTileSide}, {kTileLength, kTileSide}});
  const uint64_t before = test::PeakMemory();
  ImagePtr image;
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(strip)), 0, &image), IMF_PARTIAL_WARN);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), kSide);
  EXPECT_EQ(image->Height(), (kWhiteSide * kWhiteRowBytes + kStatedRowBytes - 1) / kStatedRowBytes);
  image.reset();
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(tiles)), 0, &image), IMF_CODEC_ERR);
  EXPECT_LT(test::PeakMemory() - before, kMostGrowth);
}

// A page that lacks an entry it needs is refused for that, before what its other entries combine to.
TEST_F(CodedFiles, TiffPagesWithoutTheirSizeAreRefusedForThatFirst) {
  constexpr uint16_t kImageWidth = 0x100, kOrientation = 0x112, kYCbCrSubSampling = 0x212;
  Shell("tiffcp -c jpeg:r -r 16 -p separate c.tif planes.tif");
  const std::string subsampled =
      WithShorts(WithEntry(folder_.Read("planes.tif"), kOrientation,
                           [&](std::string&, const auto& set, size_t at) { set(at, 2, kYCbCrSubSampling); }),
                 kYCbCrSubSampling, {2, 2});
  ImagePtr image;
  EXPECT_EQ(Load("planes.tif")->GetBitsPerPixel(), 24);
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(subsampled)), 0, &image), IMF_NOTSUPPORTED_ERR);
  EXPECT_EQ(ImfLoadEx(File::OverBytes(BytesOf(WithoutEntry(subsampled, kImageWidth))), 0, &image), IMF_TAGMISSING_ERR);
}

TEST_F(CodedFiles, OutsideToolsReadWhatWeWrite) {
  for (const std::string source : {"b", "g", "n", "g4", "p", "p4", "c"}) {
    const std::string truth = Colours("cat " + source + ".pnm");
    for (int format = FF_TIFNO; format <= FF_TIFLZW; ++format) {
      if (source != "b" && format >= FF_TIFHU && format <= FF_TIFG4) continue;
      ASSERT_EQ(Save(source, static_cast<IMF_FORMAT>(format), "x.tif"), REC_OK);
      Shell("tiffinfo -D x.tif > /dev/null; tiffcp x.tif copy.tif");
      EXPECT_EQ(folder_.Read("errors"), "") << source << " " << format;
      EXPECT_TRUE(Colours("tifftopnm -byrow x.tif") == truth) << source << " " << format;
      EXPECT_TRUE(Colours(Load("x.tif")) == truth) << source << " " << format;
    }
    Shell("tiffinfo x.tif | grep -q 'Resolution: 200, 200'");
    ASSERT_EQ(Save(source, FF_PCX, "x.pcx"), REC_OK);
    EXPECT_TRUE(Colours("pcxtoppm x.pcx") == truth) << source;
    ASSERT_EQ(Save(source, FF_DCX, "x.dcx", source != "b"), REC_OK);
  }
  int page = 0;
  for (const std::string source : {"b", "g", "n", "g4", "p", "p4", "c"}) {
    EXPECT_TRUE(Colours(Load("x.dcx", page++)) == Colours("cat " + source + ".pnm")) << source;
  }
}

// A black-and-white page keeps the colours that its header names, in either order.
TEST_F(CodedFiles, BlackAndWhitePcxKeepsTheColoursOfItsHeader) {
  Shell("printf 'P3 2 1 255 255 255 255 0 0 0\\n' > white_first.ppm");
  for (const std::string command :
       {"ppmtopcx b.pnm", "ppmtopcx -palette=white_first.ppm b.pnm", "pbmmake -white 40 30 | ppmtopcx",
        "pbmmake -black 40 30 | ppmtopcx", "pbmmake -white 40 30 | ppmtopcx -palette=white_first.ppm"}) {
    Shell(command + " > x.pcx");
    EXPECT_TRUE(Colours(Load("x.pcx")) == Colours("pcxtoppm x.pcx")) << command;
  }
}

TEST_F(CodedFiles, LoadsNist) {
  std::string header(296, '\0');
  for (const auto& [at, text] : {std::pair{0, "288"}, {114, "203"}, {122, "150"}, {130, "1"}, {138, "300"}}) {
    header.replace(at, std::strlen(text), text);
  }
  folder_.Write("plain.nist", header + Shell("tail -c 3900 b.pnm"));
  header[146] = '1';
  folder_.Write("fax.nist", header + Shell("pbmtog3 -nofixedwidth b.pnm"));
  for (const char* name : {"plain.nist", "fax.nist"}) EXPECT_TRUE(Colours(Load(name)) == Colours("cat b.pnm")) << name;
  // The header's length is read as its other numbers are, from its first digit: one that does not begin with its
  // digits makes no NIST file, which the reader would refuse after detection had taken it as one.
  header.replace(0, 8, "     288");
  folder_.Write("spaced.nist", header);
  IMF_TYPE type = FT_NONE;
  EXPECT_EQ(ImfDetectFormat(folder_.Path("spaced.nist"), &type), IMF_FILETYPE_ERR);
}

TEST_F(CodedFiles, EditedPagesAreInOrder) {
  Shell("tiffcp -B -c lzw:2 -r 9 -f lsb2msb g.tif n.tif c.tif x.tif");
  {
    ImageFilePtr file;
    ASSERT_EQ(ImfOpenForWrite(folder_.Path("x.tif"), FF_TIFG4, &file), REC_OK);
    ASSERT_EQ(ImfInsertPage(Load("b.tif").get(), FF_TIFG4, *file, 1), REC_OK);
    ASSERT_EQ(ImfUpdatePage(Load("p.tif").get(), FF_TIFPB, *file, 2), REC_OK);
    ASSERT_EQ(ImfDeletePage(*file, 0), REC_OK);
  }
  const std::string truth = Colours("pnmcat -tb b.pnm p.pnm c.pnm");
  const std::string pages = "tifftopnm -byrow x.tif | pamsplit - page%d && pnmcat -tb page?";
  EXPECT_TRUE(Colours(pages) == truth);
  Shell("tiffinfo -D x.tif > /dev/null; tiffcp x.tif copy.tif");
  EXPECT_EQ(folder_.Read("errors"), "");
  ASSERT_EQ(PackImageFile(folder_.Path("x.tif")), REC_OK);
  EXPECT_TRUE(Colours(pages) == truth);
}

TEST_F(CodedFiles, FullDiskLeavesEarlierPages) {
  std::signal(SIGXFSZ, SIG_IGN);
  for (const auto& [format, name] : {std::pair{FF_TIFLZW, "x.tif"}, {FF_DCX, "x.dcx"}}) {
    ASSERT_EQ(Save("p", format, name), REC_OK);
    const std::string before = folder_.Read(name);
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit tight = {before.size() + 5000, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
    const RECERR result = Save("c", format, name, true);
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_TRUE(Failed(result));
    EXPECT_TRUE(folder_.Read(name) == before) << name;
  }
}

TEST_F(CodedFiles, SurvivesDamage) {
  Shell(
      "tiffcp -c g4 b.tif 0; tiffcp -c g3:2d b.tif 1; tiffcp -c lzw:2 -t -w 64 -l 64 g16.tif 2; tiffcp -c jpeg -r 16 "
      "c.tif 3;"
      "tiffcp -c packbits -p separate c.tif 4; cjpeg -progressive c.pnm > 5; ppmtopcx p.pnm > 6");
  ASSERT_EQ(Save("g", FF_JPG2K_MIN, "7"), REC_OK);
  ASSERT_EQ(Save("c", FF_DCX, "8"), REC_OK);
  std::mt19937 random(1);
  for (int name = 0; name <= 8; ++name) {
    const std::string sound = folder_.Read(std::to_string(name));
    for (int round = 0; round < 150; ++round) {
      std::string damaged = sound;
      for (int i = 0; i < 3; ++i) {
        const size_t near_edge = random() % std::min<size_t>(250, sound.size());
        damaged[round % 3 == 0   ? near_edge
                : round % 3 == 1 ? sound.size() - 1 - near_edge
                                 : random() % sound.size()] = static_cast<char>(random());
      }
      if (round % 10 == 0) damaged.resize(random() % sound.size());
      ImagePtr image;
      const RECERR result = ImfLoadEx(File::OverBytes(BytesOf(damaged)), 0, &image);
      EXPECT_TRUE(Failed(result) || image) << name << " " << round;
    }
  }
}

}  // namespace
}  // namespace velmora
