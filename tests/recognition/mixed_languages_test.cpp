// English pages that quote names and phrases of another language, read with both languages enabled: the letters of
// the other language stay as printed.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <cstdio>
#include <string>
#include <vector>

#include "page/page.h"
#include "support/text.h"
#include "tests/support/edit_distance.h"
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

// English prose that names French people and places, set in a face of its own. With English alone the page enables no
// accented letter, so each is read as its plain letter; with French enabled too the names keep their accents.
TEST(MixedLanguages, AnEnglishPageReadsFrenchNamesInPlainLettersUntilFrenchIsEnabled) {
  const std::u16string lines[] = {u"In the spring of that year Hélène Lefèvre left Besançon for Paris, where",
                                  u"her cousin François kept a small café near the Gare de Lyon. Every",
                                  u"morning she walked along the Seine to the Hôtel de Ville, and in the",
                                  u"evening they read the letters of Émile Zola aloud by the window."};
  const std::string accented[] = {"Hélène", "Lefèvre", "Besançon", "François", "café", "Hôtel", "Émile"};
  const std::u16string plain_letters = u"éèçôÉ", accent_free = u"eecoE";
  std::u16string truth, plain;
  for (const std::u16string& line : lines) truth += line + u' ';
  truth.pop_back();
  for (const char16_t letter : truth) {
    const size_t place = plain_letters.find(letter);
    plain += place == std::u16string::npos ? letter : accent_free[place];
  }

  const auto read_with = [&](std::initializer_list<LANGUAGES> enabled) {
    const StartedLibrary library;
    LANG_ENA languages = {};
    for (const LANGUAGES language : enabled) languages[language] = 1;
    EXPECT_EQ(kRecSetLanguages(0, languages), REC_OK);
    PagePainter painter(2300, 600);
    const TextStyle bookman{.font = "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf", .points = 11};
    int baseline = 150;
    for (const std::u16string& line : lines) painter.Line(150, baseline, ToUtf8(line), bookman), baseline += 70;
    const std::unique_ptr<CPage> page = PageOf(painter);
    EXPECT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    return RecognizedWords(*page);
  };

  const std::string english = read_with({LANG_ENG});
  const std::string french = read_with({LANG_ENG, LANG_FRE});
  std::printf("English alone:      %s\nEnglish and French: %s\n", english.c_str(), french.c_str());
  for (const char16_t letter : plain_letters) {
    EXPECT_EQ(english.find(ToUtf8(std::u16string(1, letter))), std::string::npos) << english;
  }
  EXPECT_LE(EditDistance(english, ToUtf8(plain)), 4u) << english;
  EXPECT_LE(EditDistance(french, ToUtf8(truth)), 4u) << french;
  for (const std::string& word : accented) EXPECT_NE(french.find(word), std::string::npos) << word << " in " << french;
}

}  // namespace
}  // namespace velmora::test
