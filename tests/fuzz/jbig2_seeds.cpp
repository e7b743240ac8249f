// Streams of every segment kind that the JBIG2 decoder reads, written with the library's own coders: generic regions
// of each template and MMR, symbol dictionaries with text regions in both codings, dictionaries of refined and
// aggregate symbols in both codings, refinement of the page with and without typical prediction and of an
// intermediate region, a pattern dictionary with its halftone region, and one stream in the random-access
// organisation. Each seed's first byte is the fuzz target's choice of organisation and arithmetic coding.
#include "tests/fuzz/jbig2_seeds.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/codec/jbig2_streams.h"

namespace velmora::test {
namespace {

// These match bit 0 of the fuzz target's first byte, where clear means sequential. Bit 1 is clear
// in both, which leaves arithmetic coding allowed.
constexpr char kSequential = 0, kRandomAccess = 1;

// The choice has to stay a char: streamed as an int it would be written as the digit '0' or '1',
// whose bits mean something else to the target. The folder must exist already, since ofstream
// creates none.
void WriteSeed(const std::filesystem::path& path, char choice, const Bytes& stream) {
  std::ofstream(path, std::ios::binary) << choice << std::string(stream.begin(), stream.end());
}

// Writes one stream for each coding: page information, a single region that covers the whole page,
// and the end of the page.
void WriteGenericSeeds(const std::filesystem::path& folder, const Bitmap& page) {
  struct Coding {
    const char* name;
    bool mmr;
    uint8_t template_id;
    bool typical;
  };
  constexpr Coding kCodings[] = {{"generic-0.bin", false, 0, true},
                                 {"generic-1.bin", false, 1, false},
                                 {"generic-2.bin", false, 2, true},
                                 {"generic-3.bin", false, 3, false},
                                 {"generic-mmr.bin", true, 0, false}};
  for (const Coding& coding : kCodings) {
    GenericParams params;
    params.template_id = coding.template_id;
    params.typical_prediction = coding.typical;
    // Read in pairs, these are the adaptive pixels (3,-1), (-3,-1), (2,-2) and (-2,-2), the usual
    // places for template 0. The other templates have only the first of them.
    params.at_x = {3, -3, 2, -2};
    params.at_y = {-1, -1, -2, -2};
    StreamWriter writer;
    writer.PageInfo(page.Width(), page.Height());
    writer.Generic(page, 0, 0, coding.mmr, params);
    writer.EndOfPage();
    WriteSeed(folder / coding.name, kSequential, writer.Stream());
  }
}

// Writes the same ten placements in four streams, one for each pairing of coding and orientation,
// so that these seeds differ in how the text is coded and not in what is placed.
void WriteTextSeeds(const std::filesystem::path& folder, std::mt19937& random) {
  // Two symbols of height 7, then two of height 11: a symbol dictionary is coded by height class,
  // and this gives it two classes with two widths in each.
  const std::vector<Bitmap> symbols = {RandomSymbol(5, 7, random), RandomSymbol(9, 7, random),
                                       RandomSymbol(4, 11, random), RandomSymbol(14, 11, random)};
  std::vector<Placement> placements;
  for (int32_t strip = 0; strip < 60; strip += 6) {
    // Braces evaluate from left to right, so the symbol index is drawn before the position
    // whatever the compiler. Plain call arguments would not fix that order.
    placements.push_back(
        {static_cast<uint32_t>(random() % symbols.size()), static_cast<int32_t>(random() % 60), strip});
  }
  for (const bool huffman : {false, true}) {
    for (const bool transposed : {false, true}) {
      std::vector<Placement> placed = placements;
      if (transposed) {
        // Transposed text runs down the page and its strips lie along x, so the multiples of six
        // have to move there: x 37, y 12 becomes x 12, y 37.
        for (Placement& placement : placed) std::swap(placement.x, placement.y);
      }
      StreamWriter writer;
      writer.PageInfo(80, 80);
      // Raw returns the segment's number, which the text region lists as the dictionary it takes
      // its symbols from.
      const uint32_t dictionary = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, huffman), {}, true);
      writer.Raw(kImmediateText, TextRegionData(80, 80, 4, placed, huffman, transposed), {dictionary});
      writer.EndOfPage();
      const std::string name =
          std::string("text-") + (huffman ? "huffman" : "arithmetic") + (transposed ? "-transposed" : "") + ".bin";
      WriteSeed(folder / name, kSequential, writer.Stream());
      if (!huffman && !transposed) {
        // Appended only after the sequential seed was written, so that seed stays without it. In
        // the random-access organisation all segment headers come first, and the end-of-file
        // segment marks where they stop.
        writer.Raw(kEndOfFile, {});
        WriteSeed(folder / "text-random-access.bin", kRandomAccess, RandomAccessOf(writer.Stream()));
      }
    }
  }
}

// Writes three streams that turn the drawn page into a slightly changed copy: by refining the page
// itself, by refining an intermediate region, and by refining the page with template 1 and typical
// prediction.
void WriteRefinementSeeds(const std::filesystem::path& folder, const Bitmap& page, std::mt19937& random) {
  Bitmap target = page;
  // The same pixel may be drawn twice, so at most 60 pixels differ from the page.
  for (int i = 0; i < 60; ++i) target.SetPixel(random() % page.Width(), random() % page.Height());
  StreamWriter of_page;
  of_page.PageInfo(page.Width(), page.Height());
  of_page.Generic(page, 0, 0, false, TemplateTwo());
  // It refers to no other region, so the decoder refines what the page already holds. The generic
  // region therefore has to come before it.
  of_page.Raw(kImmediateRefinement, RefinementData(target, page, 0, 0, CombinationOperator::kReplace));
  of_page.EndOfPage();
  WriteSeed(folder / "refinement-page.bin", kSequential, of_page.Stream());
  StreamWriter of_region;
  // Eight pixels larger each way, so that the region placed at (4, 4) keeps a margin of four on
  // every side: 4 + 96 + 4 = 104 across for a page 96 wide.
  of_region.PageInfo(page.Width() + 8, page.Height() + 8, 0, true);
  const uint32_t number =
      of_region.Raw(kIntermediateGeneric, StreamWriter::GenericData(page, 4, 4, TemplateTwo()), {}, true);
  // Naming the intermediate region makes that the reference instead of the page. Such a region
  // isn't drawn by itself, so the refined result is what reaches the page.
  of_region.Raw(kImmediateRefinement, RefinementData(target, page, 4, 4, CombinationOperator::kOr), {number});
  of_region.EndOfPage();
  WriteSeed(folder / "refinement-intermediate.bin", kSequential, of_region.Stream());
  RefinementCoding coding;
  coding.template_id = 1;
  coding.typical = true;
  StreamWriter typical;
  typical.PageInfo(page.Width(), page.Height());
  typical.Generic(page, 0, 0, false, TemplateTwo());
  typical.Raw(kImmediateRefinement, RefinementData(target, page, 0, 0, CombinationOperator::kReplace, coding));
  typical.EndOfPage();
  WriteSeed(folder / "refinement-typical.bin", kSequential, typical.Stream());
}

// A dictionary of a refined symbol and an aggregate with a refined instance, over an imported dictionary, shown by a
// text region.
void WriteRefinedDictionarySeeds(const std::filesystem::path& folder, std::mt19937& random) {
  // The imported symbols take numbers 0 and 1, and the new ones follow as 2 and 3. The aggregate
  // below can therefore use number 2, the refined symbol coded just before it.
  const std::vector<Bitmap> imported = {RandomSymbol(6, 7, random), RandomSymbol(8, 9, random)};
  std::vector<NewSymbol> symbols;
  symbols.push_back({RandomSymbol(7, 7, random), Refined{0, 1, 0}});
  const std::vector<Placed> placed = {{1, 0, 0, false, 0, 0, 0, 0, imported[1]},
                                      {2, 9, 2, true, 1, 0, 0, 1, RandomSymbol(8, 7, random)}};
  // Large enough for both instances: the 8 by 9 symbol at (0, 0), and the 8 by 7 one at (9, 2),
  // which ends at column 17 and row 9.
  Bitmap aggregate = MakeBitmap(18, 10);
  for (const Placed& instance : placed)
    DgpBlat_blitPackedOp(aggregate, instance.drawn, instance.x, instance.y, RasterOp::kOr);
  // The bitmap was drawn from the same list that is coded, so the two agree. After a change to an
  // instance it has to be drawn anew.
  symbols.push_back({aggregate, placed});
  // Shows each of the four symbols once, imported and new, so a wrong number or a missing export
  // would show on the page.
  const std::vector<Placement> shown = {{0, 0, 0}, {1, 8, 10}, {2, 20, 20}, {3, 30, 30}};
  for (const bool huffman : {false, true}) {
    StreamWriter writer;
    writer.PageInfo(60, 44);
    // The imported dictionary and the text region keep the same coding in both seeds; only the
    // refined dictionary changes.
    const uint32_t base = writer.Raw(kSymbolDictionary, SymbolDictionaryData(imported, false), {}, true);
    const uint32_t dictionary =
        writer.Raw(kSymbolDictionary, RefinedDictionaryData(huffman, 0, imported, symbols), {base}, true);
    writer.Raw(kImmediateText, TextRegionData(60, 44, 4, shown, false, false), {dictionary});
    writer.EndOfPage();
    WriteSeed(folder / (huffman ? "dictionary-refined-huffman.bin" : "dictionary-refined-arithmetic.bin"), kSequential,
              writer.Stream());
  }
  // The refined symbol coded as an aggregate of one refined instance, as some encoders code it.
  const Bitmap single = RandomSymbol(6, 7, random);
  const std::vector<NewSymbol> as_aggregate = {{single, std::vector<Placed>{{0, 0, 0, true, 0, 0, 1, 0, single}}}};
  for (const bool huffman : {false, true}) {
    StreamWriter writer;
    writer.PageInfo(30, 20);
    const uint32_t base = writer.Raw(kSymbolDictionary, SymbolDictionaryData(imported, false), {}, true);
    const uint32_t dictionary =
        writer.Raw(kSymbolDictionary, RefinedDictionaryData(huffman, 1, imported, as_aggregate), {base}, true);
    // Two imported symbols and one new make three, and number 2 is the new one.
    writer.Raw(kImmediateText, TextRegionData(30, 20, 3, {{2, 4, 4}}, false, false), {dictionary});
    writer.EndOfPage();
    WriteSeed(folder / (huffman ? "dictionary-aggregate-of-one-huffman.bin" : "dictionary-aggregate-of-one.bin"),
              kSequential, writer.Stream());
  }
}

// A dictionary whose reading fails late: many large refined symbols in the stream format's own coding, then one
// coded as an aggregate of one instance, so that the dictionary is read twice, the second time over the same symbols.
void WriteLateFailingDictionarySeed(const std::filesystem::path& folder, std::mt19937& random) {
  constexpr uint32_t kSymbols = 64, kSide = 48;
  const std::vector<Bitmap> imported = {RandomSymbol(kSide, kSide, random)};
  std::vector<NewSymbol> symbols;
  for (uint32_t i = 0; i < kSymbols; ++i) symbols.push_back({RandomSymbol(kSide, kSide, random), Refined{0, 0, 0}});
  const Bitmap single = RandomSymbol(kSide, kSide, random);
  // Has to stay last: the 64 symbols before it are then already decoded when the first reading
  // fails, and the second has to repeat them.
  symbols.push_back({single, std::vector<Placed>{{0, 0, 0, true, 0, 0, 1, 0, single}}});
  StreamWriter writer;
  writer.PageInfo(kSide, kSide);
  const uint32_t base = writer.Raw(kSymbolDictionary, SymbolDictionaryData(imported, false), {}, true);
  const uint32_t dictionary =
      writer.Raw(kSymbolDictionary, RefinedDictionaryData(false, 0, imported, symbols), {base}, true);
  // The count is 1 imported + 64 refined + 1 aggregate = 66, so the last symbol, the one shown, is
  // number 65.
  writer.Raw(kImmediateText, TextRegionData(kSide, kSide, kSymbols + 2, {{kSymbols + 1, 0, 0}}, false, false),
             {dictionary});
  writer.EndOfPage();
  WriteSeed(folder / "dictionary-failing-late.bin", kSequential, writer.Stream());
}

void WriteHalftoneSeed(const std::filesystem::path& folder, std::mt19937& random) {
  constexpr uint32_t kPatterns = 5;
  Bitmap truth;
  // The lambda yields pattern numbers from 0 to 4, within the dictionary's five, and draws from
  // the same generator that is passed on.
  WriteSeed(folder / "halftone.bin", kSequential,
            HalftonePage(
                kPatterns, 16, 9, [&] { return random() % kPatterns; }, random, &truth));
}

}  // namespace

// Writes the whole seed set into an existing folder, replacing files of the same names.
void WriteJbig2Seeds(const std::filesystem::path& folder) {
  // A fixed seed makes the random choices repeatable. One generator passes through the writers by
  // reference, so an added draw or a changed order of calls alters the seeds written after it.
  std::mt19937 random(5);
  const Bitmap page = DrawnPage(96, 48, 4);
  WriteGenericSeeds(folder, page);
  WriteTextSeeds(folder, random);
  WriteRefinementSeeds(folder, page, random);
  WriteRefinedDictionarySeeds(folder, random);
  WriteLateFailingDictionarySeed(folder, random);
  WriteHalftoneSeed(folder, random);
}

}  // namespace velmora::test
