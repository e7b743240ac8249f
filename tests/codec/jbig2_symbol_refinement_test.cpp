// Symbol dictionaries whose symbols are refinements of earlier symbols and aggregates of several, in both codings and
// with both refinement templates, and dictionaries that carry their coding contexts to the next, written here from a
// model of the coding and judged by the outside decoder and by the symbols drawn.
#include <gtest/gtest.h>

#include "tests/codec/jbig2_streams.h"

namespace velmora::test {
namespace {

// `bitmap` with every pixel at a random place of about one in `rarity` turned over.
Bitmap Changed(const Bitmap& bitmap, uint32_t rarity, std::mt19937& random) {
  Bitmap changed = bitmap;
  for (uint32_t y = 0; y < bitmap.Height(); ++y) {
    for (uint32_t x = 0; x < bitmap.Width(); ++x) {
      if (random() % rarity == 0) changed.Row(y)[x >> 5] ^= 0x80000000u >> (x & 31);
    }
  }
  return changed;
}

// The symbol drawn by an aggregate: its instances ORed together, cut at its edges.
Bitmap Aggregate(uint32_t width, uint32_t height, const std::vector<Placed>& placed) {
  PixelCanvas canvas(width, height, 0);
  for (const Placed& instance : placed) canvas.Draw(instance.drawn, instance.x, instance.y, CombinationOperator::kOr);
  return canvas.ToBitmap();
}

TEST(Jbig2Symbols, RefinementsAndAggregatesAgreeWithTheOutsideDecoder) {
  std::mt19937 random(61);
  std::vector<Bitmap> imported;
  for (const auto& [width, height] : {std::pair{10u, 8u}, {7u, 6u}, {9u, 9u}, {5u, 12u}}) {
    imported.push_back(RandomSymbol(width, height, random));
  }
  const auto first_new = static_cast<uint32_t>(imported.size());
  std::vector<NewSymbol> symbols;
  // A refinement of an imported symbol in place, then one of that new symbol, wider and shifted.
  symbols.push_back({Changed(imported[0], 9, random), Refined{0, 0, 0}});
  Bitmap shifted = MakeBitmap(11, 8);
  DgpBlat_blitPackedOp(shifted, symbols[0].bitmap, 1, -1, RasterOp::kCopy);
  symbols.push_back({Changed(shifted, 11, random), Refined{first_new, 1, -1}});
  // Aggregates: two symbols on one row and a refined one below them, cut at the bottom; and two on rows of their own.
  auto refined_copy = [&](uint32_t id, int32_t dw, int32_t dh, const Bitmap& base) {
    Bitmap wider = MakeBitmap(base.Width() + dw, base.Height() + dh);
    DgpBlat_blitPackedOp(wider, base, 0, 0, RasterOp::kCopy);
    Placed instance{id, 0, 0, true, dw, dh, 0, 1, Changed(wider, 7, random)};
    return instance;
  };
  std::vector<Placed> row_and_below = {{1, 0, 0, false, 0, 0, 0, 0, imported[1]},
                                       {2, 8, 0, false, 0, 0, 0, 0, imported[2]}};
  Placed below = refined_copy(first_new, 1, 0, symbols[0].bitmap);
  below.x = 3;
  below.y = 9;
  row_and_below.push_back(std::move(below));
  symbols.push_back({Aggregate(22, 14, row_and_below), row_and_below});
  const std::vector<Placed> two_rows = {{3, 0, 2, false, 0, 0, 0, 0, imported[3]},
                                        {first_new + 1, 6, 3, false, 0, 0, 0, 0, symbols[1].bitmap}};
  symbols.push_back({Aggregate(22, 14, two_rows), two_rows});
  // An aggregate of the aggregate just made and a refined instance of it.
  std::vector<Placed> nested = {{first_new + 2, 0, 0, false, 0, 0, 0, 0, symbols[2].bitmap}};
  Placed again = refined_copy(first_new + 2, -2, -3, symbols[2].bitmap);
  again.x = 24;
  nested.push_back(std::move(again));
  symbols.push_back({Aggregate(46, 15, nested), nested});

  // The page shows every symbol of the dictionary, one beside the other.
  std::vector<Placement> placements;
  std::vector<const Bitmap*> shown;
  for (const Bitmap& symbol : imported) shown.push_back(&symbol);
  for (const NewSymbol& symbol : symbols) shown.push_back(&symbol.bitmap);
  constexpr uint32_t kPageWidth = 200, kPageHeight = 28;
  Bitmap truth = MakeBitmap(kPageWidth, kPageHeight);
  int32_t x = 0;
  for (uint32_t i = 0; i < shown.size(); ++i) {
    placements.push_back({i, x, 2 + static_cast<int32_t>(i)});
    DgpBlat_blitPackedOp(truth, *shown[i], x, 2 + static_cast<int32_t>(i), RasterOp::kOr);
    x += static_cast<int32_t>(shown[i]->Width()) + 2;
  }
  const Bytes text =
      TextRegionData(kPageWidth, kPageHeight, static_cast<uint32_t>(shown.size()), placements, false, false);
  // The outside decoder reads only the arithmetic coding with template 1. With template 0 it refuses the refined
  // instances of aggregates, for which it does not take the dictionary's adaptive pixels; in the Huffman coding it
  // reads a table of symbol ID code lengths ahead of each aggregate, where the IDs are numbers of a fixed length.
  struct Case {
    bool huffman;
    int refinement_template;
    bool outside_reads;
  };
  for (const Case& test : {Case{false, 0, false}, {false, 1, true}, {true, 0, false}, {true, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "huffman " << test.huffman << " template " << test.refinement_template);
    StreamWriter writer;
    writer.PageInfo(kPageWidth, kPageHeight);
    const uint32_t base = writer.Raw(kSymbolDictionary, SymbolDictionaryData(imported, false), {}, true);
    const uint32_t dictionary =
        writer.Raw(kSymbolDictionary, RefinedDictionaryData(test.huffman, test.refinement_template, imported, symbols),
                   {base}, true);
    writer.Raw(kImmediateText, text, {dictionary});
    writer.EndOfPage();
    Bitmap ours;
    ASSERT_EQ(DecodeStream(writer.Stream(), &ours), kOk);
    EXPECT_TRUE(ours == truth);
    Bitmap outside;
    if (test.outside_reads) {
      ASSERT_TRUE(OutsideDecode(writer.File(), &outside));
      EXPECT_TRUE(outside == truth);
    }
  }
}

// Some encoders code every refined symbol as an aggregate of one refined instance, where the stream format has a
// shorter coding of its own for one instance. Such a dictionary fails the format's reading, and its symbols come
// out of the other reading as they were drawn.
TEST(Jbig2Symbols, ReadsRefinedSymbolsCodedAsAggregatesOfOne) {
  std::mt19937 random(83);
  std::vector<Bitmap> imported;
  for (uint32_t height = 6; height < 12; ++height) imported.push_back(RandomSymbol(5 + height, height, random));
  std::vector<NewSymbol> symbols;
  for (uint32_t id = 0; id < imported.size(); ++id) {
    const Bitmap drawn = Changed(imported[id], 6, random);
    const int32_t dy = id % 2 == 0 ? 0 : 1;
    symbols.push_back({drawn, std::vector<Placed>{{id, 0, 0, true, 0, 0, 0, dy, drawn}}});
  }
  std::vector<Placement> placements;
  constexpr uint32_t kPageWidth = 120, kPageHeight = 40;
  Bitmap truth = MakeBitmap(kPageWidth, kPageHeight);
  int32_t x = 0;
  const auto total = static_cast<uint32_t>(imported.size() + symbols.size());
  for (uint32_t i = 0; i < symbols.size(); ++i) {
    placements.push_back({static_cast<uint32_t>(imported.size()) + i, x, static_cast<int32_t>(2 * i)});
    DgpBlat_blitPackedOp(truth, symbols[i].bitmap, x, static_cast<int32_t>(2 * i), RasterOp::kOr);
    x += static_cast<int32_t>(symbols[i].bitmap.Width()) + 1;
  }
  for (const auto& [huffman, refinement_template] : {std::pair{false, 1}, {false, 0}, {true, 1}, {true, 0}}) {
    SCOPED_TRACE(testing::Message() << "huffman " << huffman << " template " << refinement_template);
    StreamWriter writer;
    writer.PageInfo(kPageWidth, kPageHeight);
    const uint32_t base = writer.Raw(kSymbolDictionary, SymbolDictionaryData(imported, false), {}, true);
    const uint32_t dictionary = writer.Raw(
        kSymbolDictionary, RefinedDictionaryData(huffman, refinement_template, imported, symbols), {base}, true);
    writer.Raw(kImmediateText, TextRegionData(kPageWidth, kPageHeight, total, placements, false, false), {dictionary});
    writer.EndOfPage();
    Bitmap ours;
    ASSERT_EQ(DecodeStream(writer.Stream(), &ours), kOk);
    EXPECT_TRUE(ours == truth);
  }
}

// An aggregate's instances are held to what it can show, as a text region's are: a few hundred bytes can place a
// symbol millions of times.
TEST(Jbig2Symbols, RefusesAggregatesOfFarMoreInstancesThanPixels) {
  std::vector<Bitmap> imported = {MakeBitmap(4, 4)};
  imported[0].SetPixel(1, 1);
  for (const auto& [count, result] : {std::pair{3u, kOk}, {70000u, kBadStream}}) {
    const std::vector<NewSymbol> symbols = {
        {MakeBitmap(8, 8), std::vector<Placed>(count, Placed{0, 0, 0, false, 0, 0, 0, 0, imported[0]})}};
    StreamWriter writer;
    writer.PageInfo(20, 20);
    const uint32_t base = writer.Raw(kSymbolDictionary, SymbolDictionaryData(imported, false), {}, true);
    const uint32_t dictionary =
        writer.Raw(kSymbolDictionary, RefinedDictionaryData(false, 1, imported, symbols), {base}, true);
    writer.Raw(kImmediateText, TextRegionData(20, 20, 2, {{1, 0, 0}}, false, false), {dictionary});
    writer.EndOfPage();
    Bitmap page;
    EXPECT_EQ(DecodeStream(writer.Stream(), &page), result) << count;
    if (result == kOk) {
      EXPECT_EQ(page.Pixel(1, 1), 1);
    }
  }
}

// A dictionary that keeps its generic coding contexts, and one that refers to it and starts from them: the second
// decodes only from the contexts that the first left, which the model carries from one to the other. The outside
// decoder does not carry contexts, so the model alone judges.
TEST(Jbig2Symbols, ContextsCarryFromDictionaryToDictionary) {
  constexpr uint16_t kContextUsed = 0x0100, kContextRetained = 0x0200;
  std::mt19937 random(73);
  std::vector<Bitmap> first, second;
  for (uint32_t height = 5; height < 9; ++height) first.push_back(RandomSymbol(4 + height, height, random));
  for (uint32_t height = 6; height < 10; ++height) second.push_back(RandomSymbol(11 - height / 2, height, random));
  std::vector<uint8_t> contexts;
  const Bytes kept = SymbolDictionaryData(first, false, {kContextRetained, &contexts});
  const Bytes using_them = SymbolDictionaryData(second, false, {kContextUsed, &contexts, 4});
  std::vector<Placement> placements;
  constexpr uint32_t kPageWidth = 100, kPageHeight = 40;
  Bitmap truth = MakeBitmap(kPageWidth, kPageHeight);
  int32_t x = 0;
  for (uint32_t i = 0; i < first.size() + second.size(); ++i) {
    const Bitmap& symbol = i < first.size() ? first[i] : second[i - first.size()];
    placements.push_back({i, x, static_cast<int32_t>(3 * i)});
    DgpBlat_blitPackedOp(truth, symbol, x, static_cast<int32_t>(3 * i), RasterOp::kOr);
    x += static_cast<int32_t>(symbol.Width()) + 1;
  }
  StreamWriter writer;
  writer.PageInfo(kPageWidth, kPageHeight);
  const uint32_t keeping = writer.Raw(kSymbolDictionary, kept, {}, true);
  const uint32_t starting = writer.Raw(kSymbolDictionary, using_them, {keeping}, true);
  writer.Raw(kImmediateText, TextRegionData(kPageWidth, kPageHeight, 8, placements, false, false), {keeping, starting});
  writer.EndOfPage();
  Bitmap ours;
  ASSERT_EQ(DecodeStream(writer.Stream(), &ours), kOk);
  EXPECT_TRUE(ours == truth);
  // Without the kept contexts the second dictionary is refused.
  StreamWriter unkept;
  unkept.PageInfo(kPageWidth, kPageHeight);
  const uint32_t plain = unkept.Raw(kSymbolDictionary, SymbolDictionaryData(first, false), {}, true);
  const uint32_t refused = unkept.Raw(kSymbolDictionary, using_them, {plain}, true);
  unkept.Raw(kImmediateText, TextRegionData(kPageWidth, kPageHeight, 8, placements, false, false), {plain, refused});
  unkept.EndOfPage();
  Bitmap page;
  EXPECT_EQ(DecodeStream(unkept.Stream(), &page), kBadStream);
}

}  // namespace
}  // namespace velmora::test
