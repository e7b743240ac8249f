// English pages that quote names and phrases of another language, read with both languages enabled: the letters of
// the other language stay as printed.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <string>
#include <vector>

#include "page/page.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

struct MixedPage {
  const char* name;
  LANGUAGES language;
  std::vector<const char*> lines;
  std::vector<const char*> words;  // with the letters that English lacks
};

class MixedLanguages : public ::testing::TestWithParam<MixedPage> {};

TEST_P(MixedLanguages, TheNamesKeepTheirAccents) {
  const MixedPage& mixed = GetParam();
  const StartedLibrary library;
  LANG_ENA languages = {};
  languages[LANG_ENG] = languages[mixed.language] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  PagePainter painter(2300, 700);
  int baseline = 200;
  for (const char* line : mixed.lines) painter.Line(150, baseline, line, {.points = 12}), baseline += 70;
  const std::unique_ptr<CPage> page = PageOf(painter);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string text = RecognizedWords(*page);
  for (const char* word : mixed.words) EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MixedLanguages,
    ::testing::Values(MixedPage{"German",
                                LANG_GER,
                                {"The poet Friedrich H\u00f6lderlin, who lived for decades in a tower in",
                                 "T\u00fcbingen, wrote that the danger also brings what saves us. He bought",
                                 "a piece of K\u00e4se for four marks, and his friend M\u00fcller paid for the bread."},
                                {"H\u00f6lderlin", "T\u00fcbingen", "K\u00e4se", "M\u00fcller"}},
                      MixedPage{"French",
                                LANG_FRE,
                                {"The restaurant on the Rue de Rivoli serves cr\u00e8me br\u00fbl\u00e9e, a caf\u00e9",
                                 "au lait and a very good soupe \u00e0 l'oignon. Later we walked to the",
                                 "Mus\u00e9e d'Orsay, where Fran\u00e7ois showed us the new rooms."},
                                {"cr\u00e8me", "br\u00fbl\u00e9e", "\u00e0 l'oignon", "Fran\u00e7ois"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
