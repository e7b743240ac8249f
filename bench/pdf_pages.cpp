// PDF pages drawn at 300 dpi: a page of text described and then loaded, as a host asks for a page's size before it
// loads the page; a letter page that is one 1200 dpi stencil; a JBIG2 stencil of 33,600 pixels a side, just under
// the largest that the library draws; and a page whose one run of text goes on far beyond its edge. Beside the two
// pictures, `pdftoppm` draws the same page in the same run: its time is the processor time of its process.
//
// Processor time of a load before these pages were made cheaper, and after: the drawing of a description serves
// the load that follows, a page that draws no text is its own background, and pictures far larger than their place
// are reduced from the samples read alone (one run each, one after the other, on a shared machine):
//   text page loaded                   209 ms    169 ms
//   text page described, then loaded  332 ms    171 ms
//   1200 dpi stencil                  3335 ms    963 ms   (pdftoppm 0.6 s)
//   JBIG2 stencil, 33,600 px a side   4345 ms   1089 ms   (pdftoppm 2.3 to 2.4 s)
//
// A run of five million glyphs beyond the page's edge, before and after a glyph of a string is measured against the
// page from what its string shares, read once, and nothing more is made of a glyph off the page: 1281 ms, 1069 ms of
// processor time (the fuzz build, under its sanitizers, 10.8 s to 6.1 s).
//
// 2,000 strings of sixteen glyphs stacked on one spot, before and after only the pixels that a run of stacked glyphs
// covers are compared, not the whole page, to learn whether its glyphs still change it: 6515 ms, 196 ms of processor
// time.
#include <benchmark/benchmark.h>
#include <velmora/velmora.h>

#include <sys/resource.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/settings/keys/pdf.h"
#include "tests/support/library.h"
#include "tests/support/pdf_objects.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr int kResolution = 300;

std::string StreamObject(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

constexpr char kHelvetica[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// A letter page that draws `content` with a font and, as /Im, the picture.
std::string LetterPage(const std::string& content, const std::string& picture = {},
                       const std::string& font = kHelvetica) {
  const std::string resources =
      "<< /Font << /F1 " + font + " >>" + std::string(picture.empty() ? "" : " /XObject << /Im 5 0 R >>") + " >>";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents 4 0 R >>",
      StreamObject("", content)};
  if (!picture.empty()) objects.push_back(picture);
  return PdfOf(objects);
}

std::string TextContent() {
  std::string content = "BT /F1 11 Tf 72 720 Td 14 TL\n";
  std::mt19937 random(1);
  for (int line = 0; line < 45; ++line) {
    std::string words;
    for (int word = 0; word < 12; ++word)
      words += std::string(2 + random() % 7, static_cast<char>('a' + random() % 26)) + " ";
    content += "(" + words + ") '\n";
  }
  return content + "ET 0 0 1 rg 72 60 468 8 re f\n";
}

// Run-length data of the bytes: runs of one byte repeated, and literal bytes between them.
std::string RunLength(const std::vector<uint8_t>& bytes) {
  constexpr size_t kLongest = 128;
  std::string data;
  for (size_t i = 0; i < bytes.size();) {
    size_t run = 1;
    while (i + run < bytes.size() && run < kLongest && bytes[i + run] == bytes[i]) ++run;
    if (run >= 2) {
      data += static_cast<char>(257 - run), data += static_cast<char>(bytes[i]);
      i += run;
      continue;
    }
    size_t literal = 1;
    while (i + literal < bytes.size() && literal < kLongest &&
           (i + literal + 1 >= bytes.size() || bytes[i + literal] != bytes[i + literal + 1])) {
      ++literal;
    }
    data += static_cast<char>(literal - 1);
    data.append(reinterpret_cast<const char*>(&bytes[i]), literal);
    i += literal;
  }
  return data + '\x80';
}

// A 1200 dpi stencil of a letter page, strokes a few pixels wide scattered over it, drawn in black over the page.
std::string StencilPage() {
  constexpr int kWidth = 10200, kHeight = 13200, kStrokes = 60000;
  const size_t row_bytes = (kWidth + 7) / 8;
  std::vector<uint8_t> samples(row_bytes * kHeight, 0xFF);  // a stencil paints where its samples are 0
  std::mt19937 random(2);
  for (int stroke = 0; stroke < kStrokes; ++stroke) {
    const int x = static_cast<int>(random() % (kWidth - 40)), y = static_cast<int>(random() % (kHeight - 200));
    const int width = 8 + static_cast<int>(random() % 24), height = 16 + static_cast<int>(random() % 180);
    for (int row = y; row < y + height; ++row) {
      for (int column = x; column < x + width; ++column) {
        samples[row * row_bytes + column / 8] &= static_cast<uint8_t>(~(0x80 >> (column % 8)));
      }
    }
  }
  return LetterPage("q 0 0 0 rg 612 0 0 792 0 0 cm /Im Do Q",
                    StreamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(kWidth) + " /Height " +
                                     std::to_string(kHeight) + " /ImageMask true /Filter /RunLengthDecode",
                                 RunLength(samples)));
}

// JBIG2 data of one page, black throughout: a page information segment and the end of the page.
std::string BlackJbig2Page(uint32_t side) {
  constexpr uint8_t kPageInformation = 48, kEndOfPage = 49, kBlackByDefault = 4;
  std::string data;
  const auto word = [&](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(value >> shift & 0xFF);
  };
  word(0), data += static_cast<char>(kPageInformation), data += '\0', data += '\1', word(19);
  word(side), word(side), word(0), word(0), data += static_cast<char>(kBlackByDefault), data += std::string(2, '\0');
  word(1), data += static_cast<char>(kEndOfPage), data += '\0', data += '\1', word(0);
  return data;
}

std::string Jbig2StencilPage() {
  constexpr uint32_t kSide = 33600;
  return LetterPage("q 0 0 0 rg 612 0 0 792 0 0 cm /Im Do Q",
                    StreamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
                                     std::to_string(kSide) + " /ImageMask true /Filter /JBIG2Decode",
                                 BlackJbig2Page(kSide)));
}

double ChildSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PdftoppmSeconds(const TempFolder& folder) {
  const double before = ChildSeconds();
  const std::string command = "pdftoppm -r " + std::to_string(kResolution) + " -singlefile page.pdf drawn";
  if (!RunProgram(command, folder.Path()).Succeeded()) return -1;
  return ChildSeconds() - before;
}

// Loads the page from a file opened afresh, described first when asked.
bool Load(const std::string& path, bool described) {
  HIMGFILE file = nullptr;
  if (REC_FAILED(kRecOpenImgFileU8(path.c_str(), &file, 0, FF_ASFILE))) return false;
  IMG_INFO info = {};
  IMF_FORMAT format = FF_ASFILE;
  HPAGE page = nullptr;
  const bool loaded = (!described || !REC_FAILED(kRecGetImgFilePageInfo(0, file, 0, &info, &format))) &&
                      !REC_FAILED(kRecLoadImg(0, file, &page, 0));
  kRecFreeImg(page);
  kRecCloseImgFile(file);
  return loaded;
}

// The first load, which finds the installed fonts, is not timed.
void LoadPage(benchmark::State& state, const std::string& pdf, bool described, bool beside_pdftoppm) {
  const StartedLibrary library;
  const TempFolder folder;
  folder.Write("page.pdf", pdf);
  sts_nPDFResolution = kResolution;
  kRecSetTimeOut(0, -1);
  const std::string path = folder.Path("page.pdf");
  if (!Load(path, false)) return state.SkipWithError("the page does not load");
  for (auto _ : state) Load(path, described);
  if (beside_pdftoppm) state.counters["pdftoppm_s"] = PdftoppmSeconds(folder);
}

// A page of a few words and then one run of text that goes on for five million glyphs beyond the page's edge: each of
// them is walked, to be found off the page, in every pass over the page.
std::string RunBeyondThePage() {
  constexpr int kRun = 5'000'000;
  return LetterPage("BT /F1 12 Tf 72 720 Td (Words on the page) Tj ET\nBT /F1 12 Tf 72 700 Td (" +
                    std::string(kRun, 'x') + ") Tj ET");
}

// A page of a few words and then 2,000 strings of sixteen glyphs each, in a font without widths, which stacks each
// string's glyphs on one spot.
std::string StackedStrings() {
  constexpr int kStrings = 2000, kGlyphs = 16;
  std::string content = "BT /F1 12 Tf 72 700 Td (Words on the page) Tj ET\n";
  for (int i = 0; i < kStrings; ++i) content += "BT /F1 12 Tf 100 400 Td (" + std::string(kGlyphs, 'x') + ") Tj ET\n";
  return LetterPage(content, {},
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 120 /LastChar 120 "
                    "/Widths [0] >>");
}

void DescribeThenLoadTextPage(benchmark::State& state) { LoadPage(state, LetterPage(TextContent()), true, false); }
void LoadTextPage(benchmark::State& state) { LoadPage(state, LetterPage(TextContent()), false, false); }
void LoadStencilPage(benchmark::State& state) { LoadPage(state, StencilPage(), false, true); }
void LoadJbig2StencilPage(benchmark::State& state) { LoadPage(state, Jbig2StencilPage(), false, true); }
void LoadRunBeyondThePage(benchmark::State& state) { LoadPage(state, RunBeyondThePage(), false, false); }
void LoadStackedStrings(benchmark::State& state) { LoadPage(state, StackedStrings(), false, false); }

BENCHMARK(LoadTextPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DescribeThenLoadTextPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LoadStencilPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadJbig2StencilPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadRunBeyondThePage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadStackedStrings)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace velmora::test
