// English pages that quote names and phrases of another language, read with both languages enabled: the letters of
// the other language stay as printed.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <cstdio>
#include <string>
#include <vector>

#include "page/page.h"
#include "support/text.h"
#include "support/unicode.h"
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

namespace velmora::test {
namespace {

// A small letter under an accent, a dot, a ring or a cedilla, whose capital has its shape (o, c, s, u, z), read on an
// English page as its plain letter: the mark makes its ink as tall as a capital's, and its case is told by its body.
// Real capitals with accents, on a page whose language has them, stay capitals. Faces that the other pages do not use.
class AccentedSmallLetters : public ::testing::TestWithParam<const char*> {};

std::string ReadPage(const char* face, std::initializer_list<LANGUAGES> enabled,
                     std::initializer_list<const char*> lines) {
  const StartedLibrary library;
  LANG_ENA languages = {};
  for (const LANGUAGES language : enabled) languages[language] = 1;
  EXPECT_EQ(kRecSetLanguages(0, languages), REC_OK);
  PagePainter painter(2300, 600);
  const TextStyle style{.font = face, .points = 12};
  int baseline = 150;
  for (const char* line : lines) painter.Line(150, baseline, line, style), baseline += 75;
  const std::unique_ptr<CPage> page = PageOf(painter);
  EXPECT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  return RecognizedWords(*page);
}

// The words of `read` and `truth` that stand at the same place and are as long, where `read` has a capital for a small
// letter of `truth`. The recogniser may misread a letter under a mark that the page does not enable, but not its case.
std::vector<std::u16string> WordsOf(const std::u16string& text) {
  std::vector<std::u16string> words(1);
  for (const char16_t letter : text) {
    if (letter == u' ') {
      words.emplace_back();
    } else {
      words.back().push_back(letter);
    }
  }
  return words;
}

std::vector<std::string> WordsGivenCapitals(const std::string& read, const std::u16string& truth) {
  const std::vector<std::u16string> read_words = WordsOf(ToUtf16(read)), truth_words = WordsOf(truth);
  std::vector<std::string> wrong;
  if (read_words.size() != truth_words.size()) return {read};
  for (size_t i = 0; i < read_words.size(); ++i) {
    const std::u16string &word = read_words[i], &true_word = truth_words[i];
    if (word.size() != true_word.size()) continue;
    for (size_t at = 0; at < word.size(); ++at) {
      if (isupper_uni(word[at]) && !isupper_uni(true_word[at]) && isalpha_uni(true_word[at])) {
        wrong.push_back(ToUtf8(word));
        break;
      }
    }
  }
  return wrong;
}

TEST_P(AccentedSmallLetters, KeepTheirCaseOnAPageThatEnablesNoAccent) {
  const std::initializer_list<const char*> lines = {
      "The H\u00f4tel near the lake in Z\u00fcrich gave my cousin a r\u00f4le in its play.",
      "Her na\u00efve friend from S\u00e3o Paulo drove a \u0160koda past the fa\u00e7ade.",
      "Madame Dvo\u0159\u00e1k sat in \u0141\u00f3d\u017a with \u017baneta, reading G\u00f6del and Bront\u00eb."};
  const std::string english = ReadPage(GetParam(), {LANG_ENG}, lines);
  std::printf("%s\n", english.c_str());
  std::u16string truth;
  for (const char* line : lines) truth += ToUtf16(line) + u' ';
  truth.pop_back();
  EXPECT_EQ(WordsGivenCapitals(english, truth), std::vector<std::string>{}) << english;
  // Real capitals under a mark stand as high as capitals without it.
  for (const char* word : {"The", "Her", "Skoda", "Zaneta"}) {
    EXPECT_NE(english.find(word), std::string::npos) << word << " in " << english;
  }
}

TEST_P(AccentedSmallLetters, LeaveAccentedCapitalsOfAFrenchPageCapitals) {
  const std::string french =
      ReadPage(GetParam(), {LANG_ENG, LANG_FRE},
               {"\u00c0 la fin de l'\u00e9t\u00e9, \u00c9mile \u00e9crivit : \u00d4 mon pays, je reviens.",
                "L'\u00c9COLE DU LOUVRE ouvre \u00c0 NEUF HEURES, et le ch\u00e2teau \u00e0 dix."});
  std::printf("%s\n", french.c_str());
  for (const char* word : {"\u00c0 la", "\u00c9mile", "\u00d4 mon", "L'\u00c9COLE", "\u00c0 NEUF", "ch\u00e2teau"}) {
    EXPECT_NE(french.find(word), std::string::npos) << word << " in " << french;
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, AccentedSmallLetters,
                         ::testing::Values("/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
                                           "/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Regular.otf",
                                           "/usr/share/fonts/opentype/urw-base35/URWGothic-Demi.otf"),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace velmora::test
