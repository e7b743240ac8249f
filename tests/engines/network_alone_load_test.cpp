// A recogniser that asks for the network alone reads the same without its table of look-alike letters and its
// debugging font.
#include "engines/reader/network_alone_load.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

using tesseract::RIL_SYMBOL;
using tesseract::RIL_WORD;

// The size of the font with which the recogniser captions its debugging pictures.
constexpr int kDebuggingFontSize = 14;

// What the recogniser gives for each word: its text, its box, its confidence and the alternatives of each letter.
struct ReadWord {
  std::string text;
  int left, top, right, bottom;
  float confidence;
  std::vector<std::string> alternatives;
  bool operator==(const ReadWord&) const = default;
};

std::string Taken(char* text) {
  const std::string taken = text ? text : "";
  delete[] text;
  return taken;
}

std::vector<ReadWord> WordsOf(tesseract::TessBaseAPI& api) {
  std::vector<ReadWord> words;
  const std::unique_ptr<tesseract::ResultIterator> result(api.GetIterator());
  if (!result) return words;
  do {
    ReadWord word{.text = Taken(result->GetUTF8Text(RIL_WORD)), .confidence = result->Confidence(RIL_WORD)};
    result->BoundingBox(RIL_WORD, &word.left, &word.top, &word.right, &word.bottom);
    tesseract::ResultIterator letters(*result);
    do {
      tesseract::ChoiceIterator choice(letters);
      do {
        const char* text = choice.GetUTF8Text();
        word.alternatives.push_back(std::string(text ? text : "") + "/" + std::to_string(choice.Confidence()));
      } while (choice.Next());
    } while (!letters.IsAtFinalElement(RIL_WORD, RIL_SYMBOL) && letters.Next(RIL_SYMBOL));
    words.push_back(std::move(word));
  } while (result->Next(RIL_WORD));
  return words;
}

struct Reading {
  std::vector<ReadWord> words;
  // The table enters the look-alike pairs that it reads as one ("rn") into the recogniser's set of characters.
  bool knows_pairs = false;
};

Reading Read(Pix* page, bool network_alone) {
  tesseract::TessBaseAPI api;
  api.SetVariable("debug_file", "/dev/null");
  {
    const NetworkAloneLoad load(network_alone);
    if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) return {};
  }
  api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  api.SetVariable("lstm_choice_mode", "1");
  api.SetImage(page);
  if (api.Recognize(nullptr) != 0) return {};
  return {WordsOf(api), api.IsValidCharacter("rn")};
}

// Lines full of the pairs that the table lists (rn and m, l and 1, O and 0, cl and d), in a serif and a sans face.
TEST(NetworkAloneLoad, ANetworkLoadedWithoutThemReadsTheSameWordsBoxesConfidencesAndAlternatives) {
  test::PagePainter painter(1400, 420);
  painter.Line(40, 90, "The modern barn in Clermont held 1101 rolls of corn.");
  painter.Line(40, 180, "O0O0 lI1l| clad dim rnm vv w 5S 8B fi fl", {.font = "LiberationSans-Regular"});
  painter.Line(40, 270, "Morning: cl0se the 10 old mills; call Ilse at 0l1 1O1.", {.points = 9});
  painter.Line(40, 360, "\"Hmm,\" said Rennie -- rn, m, nn; 2Z, 9g, 6b.", {.font = "LiberationSans-Regular"});
  const std::string pgm = painter.Pixels().AsPgm();
  Pix* page = pixReadMem(reinterpret_cast<const l_uint8*>(pgm.data()), pgm.size());
  ASSERT_NE(page, nullptr);
  const Reading with_table = Read(page, false);
  const Reading without = Read(page, true);
  pixDestroy(&page);
  EXPECT_TRUE(with_table.knows_pairs);
  EXPECT_FALSE(without.knows_pairs) << "the table was built";
  ASSERT_GE(with_table.words.size(), 30u);
  ASSERT_EQ(without.words.size(), with_table.words.size());
  for (size_t word = 0; word < with_table.words.size(); ++word)
    EXPECT_EQ(without.words[word], with_table.words[word]) << word << " " << with_table.words[word].text;
}

// Loads inside one leave them out, a guard for another kind of load lets them be made, and each thread has its own.
TEST(NetworkAloneLoad, AGuardHoldsForItsThreadAndScopeAlone) {
  const auto font_made = [] {
    L_BMF* font = bmfCreate(nullptr, kDebuggingFontSize);
    const bool made = font != nullptr;
    bmfDestroy(&font);
    return made;
  };
  EXPECT_FALSE(LoadsNetworkAlone());
  {
    const NetworkAloneLoad outer;
    EXPECT_TRUE(LoadsNetworkAlone());
    EXPECT_FALSE(font_made());
    {
      const NetworkAloneLoad other_kind(false);
      EXPECT_FALSE(LoadsNetworkAlone());
      EXPECT_TRUE(font_made());
    }
    EXPECT_TRUE(LoadsNetworkAlone());
    bool elsewhere = true;
    std::thread([&] { elsewhere = LoadsNetworkAlone(); }).join();
    EXPECT_FALSE(elsewhere);
  }
  EXPECT_FALSE(LoadsNetworkAlone());
  EXPECT_TRUE(font_made());
}

}  // namespace
}  // namespace velmora::reader
