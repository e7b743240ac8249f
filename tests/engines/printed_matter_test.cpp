// Kinds of printed matter read on drawn, scanned pages: a glossary whose entries mix three styles of one face, and
// a typewritten letter whose keys strike unevenly.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <string>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

constexpr double kScanNoise = 5;  // gray levels

std::string ReadScanned(const PagePainter& painter) {
  const auto page = PageWith(ToImage(WithNoise(Blurred(painter.Pixels()), kScanNoise), 8, painter.Dpi()));
  EXPECT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  return RecognizedWords(*page);
}

constexpr const char* kCharis = "/usr/share/fonts/truetype/charis/CharisSIL-";

struct GlossaryEntry {
  const char* headword;
  const char* label;
  const char* definition;
};

constexpr GlossaryEntry kGlossary[] = {
    {"bollard", "n.", "a short post on a quay to which ropes are made fast"},
    {"caulk", "v.", "to drive oakum into the seams of a deck"},
    {"davit", "n.", "one of a pair of small cranes for a boat"},
    {"halyard", "n.", "a rope for hoisting a sail or a flag"},
    {"thole", "n.", "a pin in the gunwale that keeps an oar in place"},
};

// Each entry is a bold headword, an italic label and a definition in roman, on one line: the change of style inside
// a line must neither part the line nor join its words.
TEST(PrintedMatter, AGlossaryReadsItsHeadwordsLabelsAndDefinitions) {
  const StartedLibrary library;
  for (const int dpi : {300, 200}) {
    const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
    const TextStyle bold{.font = std::string(kCharis) + "Bold.ttf", .points = 10};
    const TextStyle italic{.font = std::string(kCharis) + "Italic.ttf", .points = 10};
    const TextStyle roman{.font = std::string(kCharis) + "Regular.ttf", .points = 10};
    PagePainter painter(scaled(2200), scaled(900), dpi);
    const int space = painter.TextWidth(" ", roman);
    for (int row = 0; row < static_cast<int>(std::size(kGlossary)); ++row) {
      const int baseline = scaled(200 + 110 * row);
      int left = scaled(150);
      for (const auto& [text, style] :
           {std::pair{kGlossary[row].headword, &bold}, std::pair{kGlossary[row].label, &italic},
            std::pair{kGlossary[row].definition, &roman}}) {
        painter.Line(left, baseline, text, *style);
        left += painter.TextWidth(text, *style) + space;
      }
    }
    EXPECT_EQ(ReadScanned(painter), Squeezed(painter.Text())) << dpi << " dpi";
  }
}

constexpr const char* kTypedLines[] = {
    "Dear Sir,",
    "I write to ask whether the mooring fees for the",
    "coming season will be the same as those of 1953.",
    "Yours faithfully,",
};

// A typewriter's keys strike each letter a little apart in height and in the weight of its ink.
TEST(PrintedMatter, ATypewrittenLetterReadsItsUnevenKeys) {
  const StartedLibrary library;
  for (const int dpi : {300, 200}) {
    const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
    PagePainter painter(scaled(2000), scaled(700), dpi);
    const TextStyle even{.font = "/usr/share/fonts/opentype/courier-prime/Courier Prime.otf", .points = 11};
    const int advance = painter.TextWidth("m", even);
    int strike = 0;
    for (int row = 0; row < static_cast<int>(std::size(kTypedLines)); ++row) {
      const std::string_view line = kTypedLines[row];
      for (size_t at = 0; at < line.size(); ++at) {
        if (line[at] == ' ') continue;
        TextStyle key = even;
        key.gray = static_cast<uint8_t>(strike * 37 % 70);  // from full black to a worn ribbon's dark gray
        const int lift = (strike * 7 % 5 - 2) * dpi / 600;  // up to two pixels at 300 dpi
        ++strike;
        painter.Line(scaled(150) + static_cast<int>(at) * advance, scaled(180 + 120 * row) + lift, line.substr(at, 1),
                     key);
      }
    }
    std::string truth;
    for (const char* line : kTypedLines) truth += std::string(truth.empty() ? "" : " ") + line;
    EXPECT_EQ(ReadScanned(painter), Squeezed(truth)) << dpi << " dpi";
  }
}

}  // namespace
}  // namespace velmora::test
