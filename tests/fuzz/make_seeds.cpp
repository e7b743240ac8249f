// Writes a first corpus for each fuzz target from a real page: the page in every image format and depth that the
// library writes, PDF files of it, its page file, zone file, letter file and settings, and a few expressions.
//   fuzz_seeds PAGE-IMAGE FOLDER       makes FOLDER/<target>/
#include <velmora/imf.h>
#include <velmora/velmora.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "page/letters/letter_file.h"
#include "spell/machines/dmd.h"
#include "spell/machines/trie.h"
#include "spell/spell.h"
#include "tests/fuzz/jbig2_seeds.h"

namespace {

namespace fs = std::filesystem;

struct SavedForm {
  const char* name;
  IMF_FORMAT format;
  int bits_per_pixel;
};

// Each form at the depths where it is usual; the black-and-white ones take the codecs of bilevel scans.
constexpr SavedForm kImageForms[] = {{"g4.tif", FF_TIFG4, 1},           {"g31.tif", FF_TIFG31, 1},
                                     {"g32.tif", FF_TIFG32, 1},         {"bw-lzw.tif", FF_TIFLZW, 1},
                                     {"bw-pb.tif", FF_TIFPB, 1},        {"gray-lzw.tif", FF_TIFLZW, 8},
                                     {"gray-jpg.tif", FF_TIFJPGNEW, 8}, {"color.tif", FF_TIFNO, 24},
                                     {"bw.bmp", FF_BMP_NO, 1},          {"gray-rle.bmp", FF_BMP_RLE8, 8},
                                     {"gray.png", FF_PNG, 8},           {"color.png", FF_PNG, 24},
                                     {"gray.gif", FF_GIF, 8},           {"bw.pcx", FF_PCX, 1},
                                     {"color.dcx", FF_DCX, 24},         {"gray.jpg", FF_JPG_GOOD, 8},
                                     {"color.jp2", FF_JPG2K_GOOD, 24},  {"bw.jb2", FF_JBIG2_LOSSLESS, 1}};

// PDF files are opened by name alone, so they have a target of their own: a scan in G4 and a colour page in JPEG.
constexpr SavedForm kPdfForms[] = {{"bw.pdf", FF_PDF, 1}, {"color.pdf", FF_PDF, 24}};

bool Check(RECERR result, const std::string& what) {
  if (!REC_FAILED(result)) return true;
  std::fprintf(stderr, "fuzz_seeds: %s: %08X\n", what.c_str(), static_cast<unsigned>(result));
  return false;
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Copies of the page file with one directory entry damaged each: its stream emptied, and moved past the end.
void WriteDamagedPageFiles(const fs::path& file) {
  constexpr size_t kCountAt = 8, kDirectory = 12, kEntry = 12, kLengthAt = 8, kOffsetAt = 4;
  std::ifstream input(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(input), {}};
  if (bytes.size() < kDirectory) return;
  const auto word = [&](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return value;
  };
  const auto with = [&](size_t at, uint32_t value) {
    std::string damaged = bytes;
    for (size_t i = 0; i < 4; ++i) damaged[at + i] = static_cast<char>(value >> (8 * i));
    return damaged;
  };
  for (size_t entry = 0; entry < word(kCountAt) && kDirectory + (entry + 1) * kEntry <= bytes.size(); ++entry) {
    const size_t at = kDirectory + entry * kEntry;
    const std::string stem = file.stem().string() + "-" + bytes.substr(at, 4);
    WriteText(file.parent_path() / (stem + "-empty.vpg"), with(at + kLengthAt, 0));
    WriteText(file.parent_path() / (stem + "-beyond.vpg"), with(at + kOffsetAt, static_cast<uint32_t>(bytes.size())));
  }
}

// Small pages keep each run of the image target quick; what matters is that every structure is there.
constexpr SIZE kImageSize = {240, 132};

void WriteImages(HPAGE page, std::span<const SavedForm> forms, const fs::path& folder) {
  for (const SavedForm& form : forms) {
    HPAGE small = nullptr;
    if (!Check(kRecTransformImg(0, page, II_CURRENT, nullptr, &kImageSize, form.bits_per_pixel, &small), form.name)) {
      continue;
    }
    Check(kRecSaveImgFU8(0, (folder / form.name).c_str(), form.format, small, II_CURRENT, 0), form.name);
    kRecFreeImg(small);
  }
}

// Coded data for the decoder target, behind the header that chooses the codec: see decoder_fuzzer.cpp.
struct CodedForm {
  const char* name;
  std::array<uint8_t, 8> header;
  CODEC_TYPE type;
  uint16_t bits;
  void (*set)(CODEC_INFO&);
};

constexpr uint32_t kCodedWidth = 240, kCodedLines = 64;

uint32_t Append(void* context, const uint8_t* data, uint32_t size) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size);
  return size;
}

const CodedForm kCodedForms[] = {
    {"lzw",
     {0, LZW_TIFF, 7, 2, 0, 0, 0, 0},
     CODEC_LZW,
     8,
     [](CODEC_INFO& info) { info.params.lzw = {.lzwVariant = LZW_TIFF, .rootBits = 8, .dataBits = 8}; }},
    {"packbits", {1, 0, 0, 0, 0, 0, 0, 0}, CODEC_PACKBITS, 8, [](CODEC_INFO&) {}},
    {"g3",
     {2, 0, kCodedWidth - 1, 0, 1, 0, 0, 0},
     CODEC_CCITT,
     1,
     [](CODEC_INFO& info) { info.params.ccitt.kind = CCITT_T4; }},
    {"g3-2d",
     {2, 0, kCodedWidth - 1, 0, 4, CCITT_OPTION_2D, 0, 0},
     CODEC_CCITT,
     1,
     [](CODEC_INFO& info) { info.params.ccitt.kind = CCITT_WRITE_T4_2D; }},
    {"g4",
     {2, 0, kCodedWidth - 1, 0, 3, 0, 0, 0},
     CODEC_CCITT,
     1,
     [](CODEC_INFO& info) { info.params.ccitt.kind = CCITT_T6; }},
    {"jpeg",
     {4, 0, 0, 0, 0, 0, 0, 0},
     CODEC_JPEG,
     8,
     [](CODEC_INFO& info) {
       info.params.jpeg.bitsPerPixel = 8;
       info.params.jpeg.quality = 75;
     }},
    {"jpeg2000", {5, 0, 0, 0, 0, 0, 0, 0}, CODEC_JPEG2000, 8, [](CODEC_INFO& info) {
       info.params.jpeg2000.bitsPerPixel = 8;
       info.params.jpeg2000.quality = 50;
     }}};

// Stripes and a ramp, so that every codec has runs, edges and gradients to code.
// The recognised page made searchable: its text layer takes the reader through fonts, words and their letters.
void WriteSearchablePdf(HPAGE page, const fs::path& file) {
  DTXTOUTPUTFORMATS format = DTXT_TXTS;
  if (!Check(kRecGetDTXTFormat(0, &format), "output format")) return;
  if (Check(kRecSetDTXTFormat(0, DTXT_PDFIOT), "output format")) {
    Check(kRecConvert2DTXTU8(0, &page, 1, file.c_str()), "searchable PDF");
  }
  kRecSetDTXTFormat(0, format);
}

bool WriteCodedData(const fs::path& folder) {
  bool good = true;
  for (const CodedForm& form : kCodedForms) {
    const uint32_t stride = (kCodedWidth * form.bits + 7) / 8;
    std::vector<uint8_t> pixels(size_t{stride} * kCodedLines);
    for (uint32_t y = 0; y < kCodedLines; ++y) {
      for (uint32_t x = 0; x < stride; ++x) pixels[y * stride + x] = form.bits == 1 ? (x + y / 8) % 3 * 0x5A : x + y;
    }
    CODEC_INFO info = {};
    info.type = form.type;
    if (form.type == CODEC_CCITT) info.params.ccitt.width = kCodedWidth;
    if (form.type == CODEC_JPEG) info.params.jpeg.width = kCodedWidth, info.params.jpeg.height = kCodedLines;
    if (form.type == CODEC_JPEG2000)
      info.params.jpeg2000.width = kCodedWidth, info.params.jpeg2000.height = kCodedLines;
    form.set(info);
    std::string coded(form.header.begin(), form.header.end());
    info.writeProc = Append;
    info.context = &coded;
    COMP_IMAGEINFO image = {pixels.data(), kCodedWidth, kCodedLines, stride, form.bits};
    uint32_t written = 0;
    if (Check(compress_image(&image, &info, &written), form.name)) {
      WriteText(folder / form.name, coded);
    } else {
      good = false;
    }
  }
  return good;
}

// The JBIG2 file's stream, for the decoder's own target: its first byte asks for a sequential stream with
// arithmetic coding allowed.
void WriteJbig2Stream(const fs::path& file, const fs::path& seed) {
  constexpr size_t kFileHeaderBytes = 13;
  std::ifstream input(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(input), {}};
  if (bytes.size() > kFileHeaderBytes) WriteText(seed, std::string(1, '\0') + bytes.substr(kFileHeaderBytes));
}

// The page as the JBIG2 file writer codes it as symbols, with arithmetic coding and without, for the decoder's own
// target.
void WriteJbig2Pages(HPAGE page, const fs::path& folder) {
  for (const bool arithmetic : {true, false}) {
    const fs::path file = folder / "page.jb2";
    ImfEA(arithmetic ? 1 : 0);
    WriteImages(page, std::array{SavedForm{"page.jb2", FF_JBIG2_LOSSLESS, 1}}, folder);
    WriteJbig2Stream(file, folder / (arithmetic ? "codec-page.bin" : "codec-page-huffman.bin"));
    fs::remove(file);
  }
  ImfEA(1);
}

const char16_t* const kWords[] = {u"velmora", u"reads", u"pages", u"page", u"reader", u"Zürich", u"naïve", u"[0-9]+"};

// A user dictionary with a plain and a named section, in each save style.
bool WriteUserDictionaries(const fs::path& folder) {
  HDICT dictionary = nullptr;
  if (!Check(velmora::SpellInit(), "spelling") || !Check(ChkLoadUserDict("", &dictionary, nullptr), "new")) {
    return false;
  }
  for (const char16_t* word : kWords) ChkAddUDWord(dictionary, nullptr, word, 0);
  ChkAddUDWord(dictionary, "names", u"Ada", 8);
  ChkAddUDWord(dictionary, "names", u"[A-Z][a-z]+son", 1);
  bool good = true;
  for (int style = 0; style <= 2; ++style) {
    const fs::path path = folder / ("style" + std::to_string(style) + ".ud");
    good = Check(ChkSaveUD(dictionary, path.c_str(), style, nullptr), path.string()) && good;
  }
  ChkReleaseDict(dictionary);
  velmora::SpellQuit();
  return good;
}

// A word graph of the same words in a file of one section.
bool WriteDawgDictionary(const fs::path& folder) {
  velmora::TRIE trie;
  for (const char16_t* word : kWords) trie.add_word(word);
  trie.dawgize();
  velmora::DMD_IdxTableHandler handler;
  const int nodes = trie.dump_compacted(&handler);
  velmora::_tagMDMD_Index index;
  velmora::DMD_InitMDMD(&index);
  std::snprintf(index.header.language, sizeof index.header.language, "English");
  std::snprintf(index.header.description, sizeof index.header.description, "Velmora words");
  char name[] = "main";
  constexpr unsigned kNodeBytes = 4, kPassThrough = 7;
  const bool good = Check(velmora::DMD_AddSectionToMDMD(&index, velmora::DMDSECT_MAIN, kNodeBytes * nodes, kPassThrough,
                                                        name, &handler),
                          "word graph") &&
                    Check(velmora::DMD_SaveMDMD(&index, (folder / "words.dmd").c_str()), "word graph");
  velmora::DMD_ReleaseMDMD(&index);
  return good;
}

const char* const kExpressions[] = {"(\\d+)-(\\d+)\ntel 12-345", "^[A-Z][a-z]*$\nVelmora", "(a|b)*c{2,3}\nababcc",
                                    "[^[:space:]]+@\\w+\\.(com|org)\nmail: someone@example.org"};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds PAGE-IMAGE FOLDER\n");
    return 2;
  }
  const fs::path root = argv[2];
  for (const char* target :
       {"image_file_fuzzer", "page_file_fuzzer", "zone_file_fuzzer", "letter_file_fuzzer", "xml_fuzzer",
        "settings_file_fuzzer", "regex_fuzzer", "user_dictionary_fuzzer", "dawg_dictionary_fuzzer", "font_file_fuzzer",
        "jbig2_fuzzer", "decoder_fuzzer", "page_pipeline_fuzzer", "pdf_file_fuzzer"}) {
    fs::create_directories(root / target);
  }
  if (!Check(kRecInitU8("Velmora", "Fuzzing"), "start")) return 1;
  HPAGE page = nullptr;
  bool good = Check(kRecLoadImgFU8(0, argv[1], &page, 0), argv[1]);
  if (good) {
    WriteImages(page, kImageForms, root / "image_file_fuzzer");
    WriteImages(page, kPdfForms, root / "pdf_file_fuzzer");
    fs::copy(root / "image_file_fuzzer", root / "page_pipeline_fuzzer",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    WriteJbig2Pages(page, root / "jbig2_fuzzer");
    good = Check(kRecPreprocessImg(0, page), "preprocess") && Check(kRecLocateZones(0, page), "zones") &&
           Check(kRecRecognizeU8(0, page, nullptr), "recognition");
  }
  if (good) {
    // Two pages, the second appended to the file as an update of it.
    for (int pages = 0; pages < 2; ++pages) WriteSearchablePdf(page, root / "pdf_file_fuzzer" / "appended.pdf");
    const fs::path zones = root / "zone_file_fuzzer" / "zones.xml";
    Check(kRecCopyOCRZones(page), "zones") && Check(kRecSaveZonesU8(page, zones.c_str()), "zone file");
    fs::copy_file(zones, root / "xml_fuzzer" / "zones.xml", fs::copy_options::overwrite_existing);
    Check(velmora::OcrWriteLcsP(page, (root / "letter_file_fuzzer" / "letters.lcs").string()), "letter file");
    kRecSetSerializationFlag(page, SERIALIZE_LETTERS, 1);
    Check(kRecCreatePageFile(0, page, (root / "page_file_fuzzer" / "page.vpg").c_str()), "page file") &&
        Check(kRecSavePageFile(0, page), "page file") && Check(kRecClosePageFile(0, page), "page file");
    WriteSearchablePdf(page, root / "pdf_file_fuzzer" / "searchable.pdf");
  }
  kRecFreeImg(page);
  if (good) WriteDamagedPageFiles(root / "page_file_fuzzer" / "page.vpg");
  const fs::path settings = root / "settings_file_fuzzer" / "settings.sts";
  good = Check(kRecSaveSettingsU8(0, settings.c_str()), "settings") && good;
  good = WriteUserDictionaries(root / "user_dictionary_fuzzer") && good;
  good = WriteDawgDictionary(root / "dawg_dictionary_fuzzer") && good;
  good = WriteCodedData(root / "decoder_fuzzer") && good;
  velmora::test::WriteJbig2Seeds(root / "jbig2_fuzzer");
  for (const char* font :
       {"/usr/share/fonts/truetype/sjfonts/Delphine.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}) {
    std::error_code ignored;  // a machine without these fonts starts from the kept inputs alone
    fs::copy_file(font, root / "font_file_fuzzer" / fs::path(font).filename(), fs::copy_options::overwrite_existing,
                  ignored);
  }
  int number = 0;
  for (const char* expression : kExpressions) WriteText(root / "regex_fuzzer" / std::to_string(number++), expression);
  kRecQuit();
  return good ? 0 : 1;
}
