// Writes a first corpus for each fuzz target from a real page: the page in every image format and depth that the
// library writes, PDF files of it, its page file, zone file, letter file, form templates and template libraries,
// settings and profile archives, a few expressions, a small trained classifier project with its export and feature
// files, and the classifier's default databases.
//   fuzz_seeds PAGE-IMAGE FOLDER       makes FOLDER/<target>/
#include <velmora/imf.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "classifier/methods/image/ink_matrix.h"
#include "classifier/methods/image/run_histograms.h"
#include "codec/jbig2/segment.h"
#include "codec/jbig2/streams.h"
#include "core/settings/keys/pdf_security.h"
#include "core/tunables/threshold_file.h"
#include "page/letters/letter_file.h"
#include "spell/machines/dmd.h"
#include "spell/machines/trie.h"
#include "spell/spell.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/zip.h"
#include "tests/fuzz/jbig2_seeds.h"
#include "tests/page/form/form_archives.h"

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

// Copies of the searchable page encrypted in each way that the writer offers, with an empty password to open them and
// an owner's password. The first forbids copying its text, which the reader then takes from the drawn page.
void WriteEncryptedPdfs(HPAGE page, const fs::path& folder) {
  struct Encryption {
    int type;
    bool copying;
    const char* name;
  };
  constexpr Encryption kEncryptions[] = {{1, false, "encrypted-rc4-40-copying-forbidden.pdf"},
                                         {2, true, "encrypted-rc4-128.pdf"},
                                         {3, true, "encrypted-aes-128.pdf"}};
  using namespace velmora;
  for (const Encryption& encryption : kEncryptions) {
    sts_ImfPDFSecurityType = encryption.type;
    sts_ImfPDFSecurityOwnerPassword8Bit = "owner";
    sts_ImfPDFSecurityEnableCopy = encryption.copying;
    sts_ImfPDFSecurityEnableExtract = encryption.copying;
    WriteSearchablePdf(page, folder / encryption.name);
  }
  sts_ImfPDFSecurityType = 0;
  sts_ImfPDFSecurityOwnerPassword8Bit = "";
  sts_ImfPDFSecurityEnableCopy = false;
  sts_ImfPDFSecurityEnableExtract = false;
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

std::string StreamObject(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A PDF of the objects, numbered from 1 in their order, the first the catalogue.
std::string PdfOf(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.5\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t table = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const size_t offset : offsets) {
    std::array<char, 24> entry{};
    std::snprintf(entry.data(), entry.size(), "%010zu 00000 n \n", offset);
    pdf += entry.data();
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(table) + "\n%%EOF\n";
}

// A PDF of one page, of `box` points, that draws `content` with `resources`: `extra` holds the text of objects 5 and
// on.
std::string OnePagePdf(const std::string& box, const std::string& resources, const std::string& content,
                       const std::vector<std::string>& extra) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Resources " + resources + " /Contents 4 0 R >>",
      StreamObject("", content)};
  objects.insert(objects.end(), extra.begin(), extra.end());
  return PdfOf(objects);
}

// A PDF of one page that draws one picture over the whole of it, with the objects that the picture's dictionary
// names after it: `extra` holds the text of objects 6 and on, and `picture` the dictionary entries beyond the size.
std::string PdfOfPicture(uint32_t width, uint32_t height, const std::string& picture_entries,
                         const std::string& picture_data, const std::vector<std::string>& extra) {
  const std::string content = "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " 0 0 cm /P Do Q";
  std::vector<std::string> objects = {"/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                                      std::to_string(height) + " /BitsPerComponent 1 " + picture_entries};
  objects[0] = StreamObject(objects[0], picture_data);
  objects.insert(objects.end(), extra.begin(), extra.end());
  return OnePagePdf(std::to_string(width) + " " + std::to_string(height), "<< /XObject << /P 5 0 R >> >>", content,
                    objects);
}

// Pages whose text layer takes the reader through each kind of font and the layout of born-digital pages: a standard
// font with its widths, a Type 3 font with a map and one without, whose spaces are glyphs of their own, a font of glyph
// numbers without a map, and a page of a heading, columns, a side note, a list, a framed box, small capitals with an
// ordinal, a drop capital, and a glyph running past the page's edge.
void WriteTextLayerPdfs(const fs::path& folder) {
  const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  std::string prose = "BT /F1 14 Tf 40 560 Td (A heading over the columns) Tj ET BT /F1 40 Tf 40 500 Td (T) Tj ET";
  for (int line = 0; line < 12; ++line) {
    const std::string y = std::to_string(520 - 12 * line);
    prose += " BT /F1 10 Tf " + std::string(line < 3 ? "70 " : "40 ") + y + " Td (" +
             (line < 3 ? "he capital opens" : "words of the first") + " column, line " + std::to_string(line) +
             ") Tj ET BT /F1 10 Tf 230 " + y + " Td (the second column, line " + std::to_string(line) + ") Tj ET";
  }
  prose += " BT /F1 6 Tf 8 500 Td (A side note) Tj ET";
  for (int item = 1; item <= 3; ++item) {
    const std::string y = std::to_string(340 - 12 * item);
    prose += " BT /F1 10 Tf 40 " + y + " Td (" + std::to_string(item) + ".) Tj 20 0 Td (an item of the list) Tj ET";
  }
  prose += " 1 w 220 260 150 60 re S BT /F1 10 Tf 230 300 Td (Text inside a frame) Tj ET";
  prose += " BT /F1 10 Tf 40 200 Td (S) Tj /F1 7 Tf (MALL CAPITALS ON THE) Tj /F1 10 Tf ( 1) Tj 4 Ts /F1 6 Tf (st) Tj";
  prose += " 0 Ts /F1 10 Tf ( of May) Tj ET BT /F1 10 Tf 360 100 Td (running past the edge) Tj ET";
  WriteText(folder / "text-layer.pdf", OnePagePdf("400 600", "<< /Font << /F1 5 0 R >> >>", prose, {helvetica}));

  const std::string glyph = StreamObject("", "600 0 0 0 500 700 d1 0 0 500 700 re f");
  const std::string space = StreamObject("", "300 0 d0");
  const std::string map =
      StreamObject("",
                   "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
                   "endcodespacerange 2 beginbfchar <20> <0020> <61> <0061> endbfchar 1 beginbfrange <62> <63> <0062> "
                   "endbfrange endcmap CMapName currentdict /CMap defineresource pop end end");
  // The widths of the codes from the space to "c": the space's, none for the codes between, and the letters'.
  std::string widths = "[300 ";
  for (char code = '!'; code < 'a'; ++code) widths += "0 ";
  widths += "600 600 600]";
  for (const bool mapped : {true, false}) {
    const std::string type3 =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 700] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /g1 "
        "6 0 R /g2 7 0 R >> /Encoding << /Type /Encoding /Differences [32 /g2 97 /g1 /g1 /g1] >> /FirstChar 32 "
        "/LastChar 99 /Widths " +
        widths + (mapped ? " /ToUnicode 8 0 R" : "") + " >>";
    std::vector<std::string> objects = {type3, glyph, space};
    if (mapped) objects.push_back(map);
    WriteText(folder / (mapped ? "type3-mapped.pdf" : "type3-without-map.pdf"),
              OnePagePdf("300 200", "<< /Font << /F1 5 0 R >> >>",
                         "BT /F1 20 Tf 20 120 Td (abc cab bca) Tj 0 -30 Td [(ab) -400 (ca)] TJ ET", objects));
  }

  const std::string glyph_numbers =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H /DescendantFonts [6 0 R] >>";
  const std::string descendant =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo << /Registry (Adobe) /Ordering "
      "(Identity) /Supplement 0 >> /DW 600 /W [3 [300] 36 [700 650]] >>";
  WriteText(folder / "glyph-numbers-without-map.pdf",
            OnePagePdf("300 200", "<< /Font << /F1 5 0 R >> >>",
                       "BT /F1 16 Tf 20 120 Td <002B00480051004F0003002400250026> Tj ET", {glyph_numbers, descendant}));
}

// The segments of a JBIG2 file as a PDF picture carries them: without the file header and the end of the file, its
// dictionaries either among them or apart as global segments, which belong to no page.
struct PictureSegments {
  std::string own, globals;
  uint32_t width = 0, height = 0;
};

std::optional<PictureSegments> SplitJbig2File(const std::string& bytes, bool apart) {
  constexpr size_t kFileHeaderBytes = 13, kLengthBytes = 4, kLargePageFlag = 0x40, kFlagsAt = 4;
  if (bytes.size() <= kFileHeaderBytes) return std::nullopt;
  const std::string stream = bytes.substr(kFileHeaderBytes);
  velmora::jbig2::DataSource source(velmora::ByteSpan(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
  velmora::jbig2::JB2File file;
  PictureSegments segments;
  while (source.Consumed() < stream.size()) {
    const size_t start = source.Consumed();
    velmora::jbig2::Segment segment;
    if (velmora::jbig2::jb2DecodeSegmentHeader(file, source, &segment) != velmora::jbig2::kOk ||
        segment.data_length == velmora::jbig2::kUnknownLength) {
      return std::nullopt;
    }
    const size_t data = source.Consumed();
    if (source.Skip(segment.data_length) != velmora::jbig2::kOk) return std::nullopt;
    std::string whole = stream.substr(start, source.Consumed() - start);
    if (segment.type == velmora::jbig2::kPageInformation && segment.data_length >= 2 * kLengthBytes) {
      const auto word = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < kLengthBytes; ++i) value = value << 8 | static_cast<uint8_t>(stream[at + i]);
        return value;
      };
      segments.width = word(data), segments.height = word(data + kLengthBytes);
    }
    if (segment.type == velmora::jbig2::kEndOfFile) continue;
    const bool global =
        apart && (segment.type == velmora::jbig2::kSymbolDictionary || segment.type == velmora::jbig2::kTables);
    if (!global) {
      segments.own += whole;
      continue;
    }
    // The page association stands just before the data length, one byte wide or four.
    const size_t association = data - start - kLengthBytes;
    const size_t width = static_cast<uint8_t>(whole[kFlagsAt]) & kLargePageFlag ? kLengthBytes : 1;
    std::fill_n(whole.begin() + static_cast<ptrdiff_t>(association - width), width, '\0');
    segments.globals += whole;
  }
  if (segments.width == 0 || segments.height == 0) return std::nullopt;
  return segments;
}

// PDFs of the page as a JBIG2 picture coded as symbols: its dictionary in the picture's data, and as global segments.
void WriteJbig2Pdfs(const fs::path& file, const fs::path& folder, const std::string& name) {
  std::ifstream input(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(input), {}};
  for (const bool apart : {false, true}) {
    const std::optional<PictureSegments> segments = SplitJbig2File(bytes, apart);
    if (!segments) continue;
    std::string entries = "/ColorSpace /DeviceGray /Filter /JBIG2Decode";
    std::vector<std::string> extra;
    if (apart) {
      entries += " /DecodeParms << /JBIG2Globals 6 0 R >>";
      extra.push_back("<< /Length " + std::to_string(segments->globals.size()) + " >>\nstream\n" + segments->globals +
                      "\nendstream");
    }
    WriteText(folder / (name + (apart ? "-globals.pdf" : ".pdf")),
              PdfOfPicture(segments->width, segments->height, entries, segments->own, extra));
  }
  // The same picture, its dictionary apart, as the soft mask of a black picture and as its stencil mask.
  const std::optional<PictureSegments> segments = SplitJbig2File(bytes, true);
  if (!segments) return;
  const std::string size = "/Width " + std::to_string(segments->width) + " /Height " + std::to_string(segments->height);
  const std::string black(size_t{(segments->width + 7) / 8} * segments->height, '\0');
  const std::string globals = StreamObject("", segments->globals);
  for (const std::string_view use : {"SMask", "Mask"}) {
    const std::string mask = StreamObject("/Type /XObject /Subtype /Image " + size + " /BitsPerComponent 1 " +
                                              (use == "Mask" ? "/ImageMask true" : "/ColorSpace /DeviceGray") +
                                              " /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 7 0 R >>",
                                          segments->own);
    WriteText(folder / (name + (use == "Mask" ? "-stencil-mask.pdf" : "-soft-mask.pdf")),
              PdfOfPicture(segments->width, segments->height, "/ColorSpace /DeviceGray /" + std::string(use) + " 6 0 R",
                           black, {mask, globals}));
  }
}

// The page as the JBIG2 file writer codes it as symbols, with arithmetic coding and without, for the decoder's own
// target and set in PDFs as pictures.
void WriteJbig2Pages(HPAGE page, const fs::path& folder, const fs::path& pdf_folder) {
  for (const bool arithmetic : {true, false}) {
    const fs::path file = folder / "page.jb2";
    ImfEA(arithmetic ? 1 : 0);
    WriteImages(page, std::array{SavedForm{"page.jb2", FF_JBIG2_LOSSLESS, 1}}, folder);
    WriteJbig2Stream(file, folder / (arithmetic ? "codec-page.bin" : "codec-page-huffman.bin"));
    WriteJbig2Pdfs(file, pdf_folder, arithmetic ? "jbig2-symbols" : "jbig2-symbols-huffman");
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

// A template of the recognised page, its zones as fields: without anchors, and with a text anchor over the first
// zone's words.
bool WriteFormTemplates(HPAGE page, const fs::path& folder) {
  bool good = Check(kRecSaveFormTemplateU8(0, page, (folder / "fields.zon").c_str()), "template");
  ZONE first{};
  int count = 0;
  if (Check(kRecGetZoneCount(page, &count), "zones") && count > 0 &&
      Check(kRecGetZoneInfo(page, II_CURRENT, &first, 0), "zones") &&
      Check(kRecInsertAnchorZone(0, page, ANCHOR_CONTENT_TEXT, ANCHOR_TYPE_POSITIONAL, -1), "anchor") &&
      Check(kRecUpdateAnchorZone(0, page, II_CURRENT, &first.rect, -1), "anchor")) {
    good = Check(kRecSaveFormTemplateU8(0, page, (folder / "text-anchor.zon").c_str()), "template") && good;
  }
  return good;
}

std::string ReadText(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), {}};
}

// Files of other seeds packed as members of an archive, which is made anew.
bool WriteArchive(const fs::path& archive, const std::vector<std::pair<std::string, fs::path>>& members) {
  fs::remove(archive);
  bool good = true;
  for (const auto& [member, file] : members) {
    const std::string text = ReadText(file);
    const velmora::ByteSpan bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    good = Check(velmora::AddZipMember(archive.string(), member, bytes), archive.string()) && good;
  }
  return good;
}

// Template libraries of the templates, the settings and a user dictionary of the other seeds: one that loads, in a
// folder and with its side files, and one whose template has bitmap anchors, which a library refuses.
bool WriteTemplateLibraries(const fs::path& root) {
  const fs::path templates = root / "form_template_fuzzer";
  const fs::path folder = root / "form_template_library_fuzzer";
  return WriteArchive(folder / "library.zip", {{"forms/text-anchor.1.zon", templates / "text-anchor.zon"},
                                               {"Settings.sts", root / "settings_file_fuzzer" / "settings.sts"},
                                               {"DataRules.ud", root / "user_dictionary_fuzzer" / "style0.ud"}}) &&
         WriteArchive(folder / "bitmap-anchors.zip", {{"fields.zon", templates / "fields.zon"}});
}

// Profile archives: the library's own, and one of the saved settings.
bool WriteProfileArchives(const fs::path& root) {
  const fs::path folder = root / "profile_archive_fuzzer";
  std::error_code ignored;  // a build without its data folder starts from the saved settings alone
  fs::copy_file(fs::path(velmora::RmGetDataPath()) / "profiles.prz", folder / "shipped.prz",
                fs::copy_options::overwrite_existing, ignored);
  return WriteArchive(folder / "saved.prz", {{"profile_saved.prf", root / "settings_file_fuzzer" / "settings.sts"}});
}

// The readers of the feature target, by its first byte: see classifier_feature_fuzzer.cpp.
enum class FeatureReader : char {
  kSuperModels = 0,
  kWordList = 2,
  kClassWords = 3,
  kWinnowWeights = 4,
  kWordPairs = 5,
  kDocumentWords = 6
};

// The text of a UTF-16 file of a classifier project, as the feature target reads it: in UTF-8, after the byte that
// picks its reader.
std::string FeatureSeed(FeatureReader which, const fs::path& file) {
  const char reader = static_cast<char>(which);
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!bytes.starts_with("\xFF\xFE")) return reader + bytes;
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  return reader + velmora::ToUtf8(text);
}

// A project of two classes of texts, trained and exported: its project file and export for the project target, and
// its feature files for the feature target.
bool WriteClassifierProject(const fs::path& work, const fs::path& projects, const fs::path& features) {
  fs::create_directories(work / "texts");
  const char* const kinds[][2] = {{"Invoice", "invoice total amount due payment tax price order balance"},
                                  {"Letter", "dear sincerely regards hope family visit summer wishes friend"}};
  HDCPROJECT project = nullptr;
  const fs::path project_file = work / "seeds.dcproj";
  if (!Check(kRecCreateDCProjectU8(0, project_file.c_str(), 0, &project), "project")) return false;
  bool good = true;
  for (const auto& [name, words] : kinds) {
    HDCCLASS made = nullptr;
    good = Check(kRecAddDCClassU8(project, name, &made), name) && good;
    for (int i = 0; made && i < 6; ++i) {
      const fs::path text = work / "texts" / (std::string(name) + std::to_string(i) + ".txt");
      WriteText(text, std::string(words).substr(0, 20 + 7 * i) + " with please number date");
      HDCDOCUMENT document = nullptr;
      good = Check(kRecAddDCDocumentU8(0, made, text.c_str(), 0, &document), text.string()) && good;
    }
  }
  const fs::path exported = work / "seeds.zip";
  good = good && Check(kRecTrainDCProject(0, project), "training") &&
         Check(kRecExportDCProjectU8(0, project, exported.c_str()), "export");
  kRecCloseDCProject(project);
  if (!good) return false;
  fs::copy_file(project_file, projects / "project.dcproj", fs::copy_options::overwrite_existing);
  fs::copy_file(exported, projects / "export.dcproj", fs::copy_options::overwrite_existing);

  const struct {
    FeatureReader reader;
    fs::path file;
  } kFeatureFiles[] = {{FeatureReader::kSuperModels, work / "Super.seeds.dat"},
                       {FeatureReader::kClassWords, work / "Invoice" / "classwords.seeds.lst2"},
                       {FeatureReader::kWinnowWeights, work / "Invoice" / "winclassword.seeds.lstw"},
                       {FeatureReader::kWordPairs, work / "Invoice" / "class2gram.seeds.lst"},
                       {FeatureReader::kDocumentWords, work / "Invoice" / "Invoice0.txt.0.0.seeds.wlst"}};
  for (const auto& [reader, file] : kFeatureFiles) {
    if (fs::exists(file)) WriteText(features / file.filename(), FeatureSeed(reader, file));
  }
  // The project's word list is kept zipped: the target reads the list inside.
  const std::string list = (work / "masterwords.seeds.lst2").string();
  for (const std::string& member : velmora::ListZipMembers(list)) {
    if (const std::optional<velmora::Bytes> bytes = velmora::ReadZipMember(list, member, {})) {
      const fs::path unpacked = work / "masterwords.txt";
      WriteText(unpacked, std::string(bytes->begin(), bytes->end()));
      WriteText(features / "masterwords", FeatureSeed(FeatureReader::kWordList, unpacked));
    }
  }
  return good;
}

// The library's default meta words and stop words of English, as the database target reads them.
bool WriteDefaultDatabases(const fs::path& folder) {
  using Getter = RECERR (*)(LANGUAGES, WCHAR**);
  const std::pair<const char*, Getter> kDatabases[] = {{"metawords_eng", kRecGetDCDefaultMetaWords},
                                                       {"stopwords_eng", kRecGetDCDefaultStopWords}};
  bool good = true;
  for (const auto& [name, get] : kDatabases) {
    WCHAR* text = nullptr;
    if (!Check(get(LANG_ENG, &text), name) || text == nullptr) {
      good = false;
      continue;
    }
    // In UTF-16, as the text says of itself.
    std::string bytes = "\xFF\xFE";
    for (const char16_t* unit = reinterpret_cast<const char16_t*>(text); *unit != 0; ++unit)
      bytes += {static_cast<char>(*unit & 0xFF), static_cast<char>(*unit >> 8)};
    WriteText(folder / name, bytes);
    kRecFree(text);
  }
  return good;
}

// The HTML fragments of the content-box target, behind the byte that chooses the box: see content_box_fuzzer.cpp.
constexpr std::pair<char, const char*> kContentBoxes[] = {
    {'\0', "<p>Hello <b>world</b></p><p><font face=\"Courier New\" size=\"20\">Second</font></p>"},
    {'\0', "<center>W</center>aaaa bbbb<br>cc <i>it</i> <u>un</u>&amp;&lt;&#65;"},
    {'\1', "<table><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table>"},
    {'\1',
     "<table><tr><td colspan=\"2\" rowspan=\"2\">x</td><td height=\"150\">y</td></tr><tr><td>z</td></tr>"
     "</table>"}};

// A document's run-histogram and ink-matrix files and a class file of each kind, measured on the page.
bool WriteImageFeatureFiles(HPAGE page, const fs::path& folder) {
  velmora::DC::RunFeatureVector runs{};
  if (!Check(velmora::DC::MeasurePageRunHistograms(page, runs), "run histograms")) return false;
  WriteText(folder / "runs.fea", velmora::DC::RunFeatureText(runs));
  velmora::DC::RunStatistics mean{};
  std::copy_n(runs.begin(), mean.size(), mean.begin());
  WriteText(folder / "runs.cls", velmora::DC::RunClassText(mean, 0.25));
  velmora::DC::InkFeature ink;
  for (size_t cell = 0; cell < ink.matrix.size(); ++cell) ink.matrix[cell] = cell % 3 ? 400.0 + cell : 0.0;
  ink.geometry = {40, 60, 1100, 1500, 1240, 1754};
  WriteText(folder / "ink.fea", velmora::DC::InkFeatureText(ink));
  std::vector<velmora::DC::InkTemplate> templates;
  velmora::DC::AddToInkTemplates(templates, ink);
  velmora::DC::AverageInkTemplates(templates);
  WriteText(folder / "ink.cls", velmora::DC::InkClassText(templates, 1));
  return true;
}

// Every tunable with its default, as a site's threshold file is written. The target passes over any input that names
// the debugger's wait, so the lines of debugging tunables are left out, or the whole seed would go unread.
bool WriteThresholdFile(const fs::path& folder) {
  const fs::path written = folder / "all-tunables.txt";
  if (velmora::write_thresholds(written.string(), false, velmora::ThresholdScope::kAll) != 0) {
    std::fprintf(stderr, "fuzz_seeds: threshold file\n");
    return false;
  }
  std::ifstream all(written);
  std::string kept;
  for (std::string line; std::getline(all, line);)
    if (line.find("debug") == std::string::npos) kept += line + '\n';
  all.close();
  fs::remove(written);
  WriteText(folder / "thresholds.txt", kept);
  return true;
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
  for (const char* target : {"image_file_fuzzer",
                             "page_file_fuzzer",
                             "zone_file_fuzzer",
                             "letter_file_fuzzer",
                             "xml_fuzzer",
                             "settings_file_fuzzer",
                             "regex_fuzzer",
                             "user_dictionary_fuzzer",
                             "dawg_dictionary_fuzzer",
                             "font_file_fuzzer",
                             "jbig2_fuzzer",
                             "decoder_fuzzer",
                             "page_pipeline_fuzzer",
                             "pdf_file_fuzzer",
                             "form_template_fuzzer",
                             "classifier_project_fuzzer",
                             "classifier_feature_fuzzer",
                             "classifier_database_fuzzer",
                             "page_image_fuzzer",
                             "form_template_library_fuzzer",
                             "profile_archive_fuzzer",
                             "content_box_fuzzer",
                             "image_feature_file_fuzzer",
                             "tunables_file_fuzzer",
                             "form_archive_fuzzer"}) {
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
    WriteJbig2Pages(page, root / "jbig2_fuzzer", root / "pdf_file_fuzzer");
    WriteTextLayerPdfs(root / "pdf_file_fuzzer");
    good = WriteImageFeatureFiles(page, root / "image_feature_file_fuzzer") && good;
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
    for (const auto& [slot, name] : {std::pair{II_CURRENT, "current.qv"}, std::pair{II_BW, "bw.qv"}}) {
      Check(kRecSaveHPAGE(0, page, slot, (root / "page_image_fuzzer" / name).c_str()), name);
    }
    WriteSearchablePdf(page, root / "pdf_file_fuzzer" / "searchable.pdf");
    WriteEncryptedPdfs(page, root / "pdf_file_fuzzer");
    good = WriteFormTemplates(page, root / "form_template_fuzzer") && good;
  }
  kRecFreeImg(page);
  if (good) WriteDamagedPageFiles(root / "page_file_fuzzer" / "page.vpg");
  const fs::path settings = root / "settings_file_fuzzer" / "settings.sts";
  good = Check(kRecSaveSettingsU8(0, settings.c_str()), "settings") && good;
  good = WriteUserDictionaries(root / "user_dictionary_fuzzer") && good;
  good = WriteTemplateLibraries(root) && WriteProfileArchives(root) && good;
  good = WriteDawgDictionary(root / "dawg_dictionary_fuzzer") && good;
  good = WriteCodedData(root / "decoder_fuzzer") && good;
  velmora::test::WriteJbig2Seeds(root / "jbig2_fuzzer");
  good = WriteClassifierProject(root / "classifier_work", root / "classifier_project_fuzzer",
                                root / "classifier_feature_fuzzer") &&
         good;
  good = WriteDefaultDatabases(root / "classifier_database_fuzzer") && good;
  for (const char* font :
       {"/usr/share/fonts/truetype/sjfonts/Delphine.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}) {
    std::error_code ignored;  // a machine without these fonts starts from the kept inputs alone
    fs::copy_file(font, root / "font_file_fuzzer" / fs::path(font).filename(), fs::copy_options::overwrite_existing,
                  ignored);
  }
  // Every tunable with its default, as a site's threshold file is written.
  good = WriteThresholdFile(root / "tunables_file_fuzzer") && good;
  int number = 0;
  for (const auto& [box, text] : kContentBoxes)
    WriteText(root / "content_box_fuzzer" / std::to_string(number++), box + std::string(text));
  // A form page with objects of every kind, as the form-recognition module writes it.
  WriteText(root / "form_archive_fuzzer" / "every-kind.frm",
            velmora::test::Archive(velmora::test::ObjectsOfEveryKind()));
  number = 0;
  for (const char* expression : kExpressions) WriteText(root / "regex_fuzzer" / std::to_string(number++), expression);
  kRecQuit();
  return good ? 0 : 1;
}
