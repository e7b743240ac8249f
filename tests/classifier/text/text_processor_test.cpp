/*
 * Follows text through the processor, from page letters or a given string to the final word list.
 * Letters become words with boxes; the text is normalised, meta words are appended, n-gram tokens
 * are inserted, short words are filtered out and stop words are removed. The result comes in two
 * lists: the remaining words with all tokens, and the n-gram tokens alone with their places.
 * Helpers lay out letters on a fixed grid, so box positions can be worked out from a letter's
 * index.
 */
#include <gtest/gtest.h>
#include <velmora/letters.h>

#include <memory>

#include "classifier/text/text_processor.h"
#include "core/tunables/by_name.h"
#include "page/images/new_page.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/text.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using DC::DCTextProcessor;
using DC::TextResult;
using DC::WordResult;

constexpr SIZE kResolution = {200, 200};
// There are 1440 twips to the inch, so a pixel at 200 per inch is 7.2 twips and pixel 70 lies at
// 504.
constexpr double kTwipsPerPixel = 1440.0 / 200;

// Letters of one line, 10 pixels apart; a blank in `text` is a space letter.
std::vector<LETTER> LineOf(std::u16string_view text, int top = 100) {
  std::vector<LETTER> letters;
  // The letter at index i starts at pixel 10 + 10 * i, blanks included. A visible letter is 8
  // wide, which leaves a gap of 2.
  int left = 10;
  for (const char16_t c : text) {
    LETTER letter{};
    letter.left = static_cast<uint16_t>(left), letter.top = static_cast<uint16_t>(top);
    letter.width = c == u' ' ? 0 : 8, letter.height = 12, letter.code = c, letter.language = LANG_ENG;
    letters.push_back(letter);
    left += 10;
  }
  return letters;
}

// Returns null if the page cannot be made. Otherwise the page takes over the letters and the
// caller owns the page.
std::unique_ptr<CPage> PageWith(std::vector<LETTER> letters) {
  std::unique_ptr<CPage> page;
  if (ImgNewPage({1700, 2200}, kResolution, 1, &page) != REC_OK) return nullptr;
  page->GetLetters().Attach(std::move(letters));
  return page;
}

std::vector<std::u16string> Strings(const std::list<WordResult>& words) {
  std::vector<std::u16string> strings;
  for (const WordResult& word : words) strings.push_back(word.word);
  return strings;
}

std::vector<std::u16string> Strings(const std::list<std::u16string>& words) { return {words.begin(), words.end()}; }

// Members are built in the order of declaration and destroyed in reverse, so the library is
// started before the processor and outlives it. Each test gets a fresh processor, so n-grams set
// in one do not reach the next.
class TextProcessor : public testing::Test {
 protected:
  const test::StartedLibrary library_;
  DCTextProcessor processor_{nullptr, ""};
};

TEST_F(TextProcessor, PageLettersMakeTextWordsAndPlainText) {
  std::vector<LETTER> letters = LineOf(u"Hello,World");
  // Index 5 is the comma. Its mark ends the word without any blank letter, so the plain text gains
  // a blank there while the normalised text does not.
  letters[5].layout = POS_WORD_END;
  letters.back().layout = POS_LINE_END;
  const auto page = PageWith(letters);
  ASSERT_NE(page, nullptr);
  TextResult result;
  std::u16string plain;
  ASSERT_TRUE(processor_.GetTextResultFromPage(*page, result, &plain));
  EXPECT_EQ(plain, u"Hello, World\r\n\r\n");
  EXPECT_EQ(result.text, u"hello,world");
  EXPECT_EQ(Strings(result.words), (std::vector<std::u16string>{u"hello,", u"world"}));
  // One entry for each of the 11 letters, in step with the normalised text: entry 6 is the W, at
  // 10 + 6 * 10 = 70.
  ASSERT_EQ(result.chars.size(), 11u);
  EXPECT_EQ(result.chars[6].left, 70);
  EXPECT_EQ(result.words.back().firstChar, 6);
  // The box of "world", pixels 70 to 118 across, in twips.
  const RECT& box = result.words.back().rect;
  EXPECT_NEAR(box.left, 70 * kTwipsPerPixel, 1);
  EXPECT_NEAR(box.right, 118 * kTwipsPerPixel, 1);
  EXPECT_NEAR(box.bottom, 112 * kTwipsPerPixel, 1);

  std::list<std::u16string> words;
  std::list<WordResult> tokens;
  ASSERT_TRUE(processor_.ProcessPage(*page, words, tokens));
  // The comma, still part of the word above, is trimmed by the later filter stage.
  EXPECT_EQ(Strings(words), (std::vector<std::u16string>{u"hello", u"world"}));
}

TEST_F(TextProcessor, SpaceLettersBelongToNoWord) {
  std::vector<LETTER> letters = LineOf(u"ab cd  ");
  letters[6].width = 0;
  const auto page = PageWith(letters);
  TextResult result;
  ASSERT_TRUE(processor_.GetTextResultFromPage(*page, result, nullptr));
  EXPECT_EQ(result.text, u"ab cd  ");
  // Blanks stay in the text, so indices still match the letters, but they end words, and the two
  // at the end add no empty word.
  EXPECT_EQ(Strings(result.words), (std::vector<std::u16string>{u"ab", u"cd"}));

  const auto empty = PageWith({});
  // A page without letters succeeds and must clear results left from an earlier call.
  std::u16string plain = u"stale";
  ASSERT_TRUE(processor_.GetTextResultFromPage(*empty, result, &plain));
  EXPECT_TRUE(result.words.empty() && result.text.empty() && plain.empty());
  std::u16string out;
  ASSERT_TRUE(processor_.TestProcessPage(*empty, DC::DCTPP_TEXT, out));
  EXPECT_TRUE(out.empty());
}

TEST_F(TextProcessor, GivenTextsAreNormalised) {
  TextResult result;
  std::u16string plain;
  ASSERT_TRUE(processor_.GetTextResultFromText(u"A  B\n\nC", LANG_ENG, result, &plain));
  EXPECT_EQ(plain, u"A  B\r\n\r\nC");
  EXPECT_EQ(result.text, u"a b c");
  ASSERT_EQ(Strings(result.words), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  // Positions refer to the normalised text: c is at 4 there, while C stood at 6 in the given
  // string, before the runs of white space shrank.
  EXPECT_EQ(result.words.back().firstChar, 4);
  EXPECT_EQ(result.words.back().rect.left, -1);

  // White space at the start goes, but a blank at the end stays. A curly apostrophe becomes a
  // straight one, which the stop-word list uses in "don't". A caret becomes a dot, so that the
  // text cannot imitate the carets around n-gram tokens. Lowering follows the language.
  const struct {
    std::u16string_view text;
    LANGUAGES language;
    std::u16string_view normalised;
  } cases[] = {
      {u"\n don\u2019t ", LANG_ENG, u"don't "}, {u"x^2", LANG_ENG, u"x.2"},
      {u"TITLE", LANG_TUR, u"t\u0131tle"},      {u"TITLE", LANG_ENG, u"title"},
      {u"a\tb\r\nc", LANG_ENG, u"a\tb\r c"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(processor_.GetTextResultFromText(std::u16string(c.text), c.language, result, nullptr));
    EXPECT_EQ(result.text, c.normalised) << ToUtf8(c.text);
  }
  // Uses the result of the last case in the table, whose words are split at a tab and a line
  // break; a case added after it would change this check.
  EXPECT_EQ(Strings(result.words), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST_F(TextProcessor, TheWordFilterTrimsAndDropsShortWords) {
  // "ab" and "--" are too short and come back untouched, while "---" is trimmed to nothing and
  // then dropped. With the setting at 1 the dollar sign is cut off, with 0 it stays, though
  // quotation marks still go. The # of a meta token is kept.
  const struct {
    int isAlnumBased;
    std::u16string_view word;
    bool kept;
    std::u16string_view trimmed;
  } cases[] = {
      {1, u"hello,", true, u"hello"},
      {1, u"ab", false, u"ab"},
      {1, u"--", false, u"--"},
      {1, u"---", false, u""},
      {1, u"$500", true, u"500"},
      {1, u"\u00A712", true, u"\u00A712"},
      {1, u"#fax#", true, u"#fax#"},
      {1, u"\u00FCber", true, u"\u00FCber"},
      {0, u"\u00ABword\u00BB", true, u"word"},
      {0, u"$500", true, u"$500"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(set_value("docclfr_filter_isalnumbased", std::to_string(c.isAlnumBased).c_str()));
    // Recomputed after each change, so that FilterWord() works with the new value.
    DC::RecomputeWordFilterSettings();
    WordResult word{std::u16string(c.word), LANG_ENG, DC::kNoBox, 10};
    EXPECT_EQ(DC::FilterWord(word), c.kept) << ToUtf8(c.word);
    EXPECT_EQ(word.word, c.trimmed) << ToUtf8(c.word);
  }
  ASSERT_TRUE(set_value("docclfr_filter_isalnumbased", ""));
  DC::RecomputeWordFilterSettings();
  WordResult bracket{u"(abc", LANG_ENG, DC::kNoBox, 10};
  ASSERT_TRUE(DC::FilterWord(bracket));
  // Cutting the bracket moves the start from 10 to 11, so the position still points at the first
  // remaining letter.
  EXPECT_EQ(bracket.firstChar, 11);
}

TEST_F(TextProcessor, MetaWordsStayAndStopWordsGo) {
  std::list<std::u16string> words;
  std::list<WordResult> tokens;
  ASSERT_TRUE(processor_.ProcessText(u"Fax 12 a@b.com the", LANG_ENG, words, tokens));
  // 12 is dropped as too short and "the" as a stop word, but the tokens that the pass had already
  // added stay, #num# included.
  EXPECT_EQ(Strings(words), (std::vector<std::u16string>{u"fax", u"a@b.com", u"#fax#", u"#num#", u"#email#"}));
  // This list receives n-gram tokens only, so meta tokens alone leave it empty.
  EXPECT_TRUE(tokens.empty());
}

TEST_F(TextProcessor, NgramTokensFollowTheWordsTheyCover) {
  DC::Ngram ngram;
  ngram.words = {u"New", u"York"};
  ngram.value = u"newyork";
  ASSERT_TRUE(processor_.Ngrams().SetData(LANG_ENG, {ngram}));

  std::vector<LETTER> letters = LineOf(u"new york city");
  for (LETTER& letter : letters) letter.layout = letter.code == u' ' ? 0 : letter.layout;
  const auto page = PageWith(letters);
  std::list<std::u16string> words;
  std::list<WordResult> tokens;
  ASSERT_TRUE(processor_.ProcessPage(*page, words, tokens));
  // The token comes directly after the last word it covers and before "city", not at the end as
  // meta tokens do.
  EXPECT_EQ(Strings(words), (std::vector<std::u16string>{u"new", u"york", u"^newyork^", u"city"}));
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens.front().word, u"^newyork^");
  // The token has no place in the text, hence -1. Its box joins those of its words: from n at 10
  // to the right edge of k, 80 + 8 = 88.
  EXPECT_EQ(tokens.front().firstChar, -1);
  EXPECT_NEAR(tokens.front().rect.left, 10 * kTwipsPerPixel, 1);
  EXPECT_NEAR(tokens.front().rect.right, 88 * kTwipsPerPixel, 1);

  // A change of language starts a new run: the phrase still matches the page's text, but its token covers only
  // the words of its own run.
  letters[4].language = letters[5].language = letters[6].language = letters[7].language = LANG_GER;
  ASSERT_TRUE(processor_.ProcessPage(*PageWith(letters), words, tokens));
  // The token now stands after "new", the end of its run, and its box ends with the w at 30 + 8 =
  // 38.
  EXPECT_EQ(Strings(words), (std::vector<std::u16string>{u"new", u"^newyork^", u"york", u"city"}));
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_NEAR(tokens.front().rect.left, 10 * kTwipsPerPixel, 1);
  EXPECT_NEAR(tokens.front().rect.right, 38 * kTwipsPerPixel, 1);
  // A phrase that begins in a run of another language is not looked for there.
  letters[0].language = letters[1].language = letters[2].language = LANG_GER;
  letters[4].language = letters[5].language = letters[6].language = letters[7].language = LANG_ENG;
  ASSERT_TRUE(processor_.ProcessPage(*PageWith(letters), words, tokens));
  EXPECT_EQ(Strings(words), (std::vector<std::u16string>{u"new", u"york", u"city"}));
  EXPECT_TRUE(tokens.empty());
}

TEST_F(TextProcessor, EachStageShowsItsWords) {
  DC::Ngram ngram;
  ngram.words = {u"the", u"end"};
  ngram.value = u"fin";
  ASSERT_TRUE(processor_.Ngrams().SetData(LANG_ENG, {ngram}));
  const std::u16string text = u"Fax to\nthe end";
  // Each phase shows the words as they stand after that step. "to" goes in the filter as too
  // short, and "the" goes with the stop words. The n-gram "the end" is matched before both steps,
  // so its token survives although one of its words is removed later. Values outside the known
  // phases give the final list.
  const struct {
    int phase;
    std::u16string_view out;
  } cases[] = {
      {DC::DCTPP_TEXT, u"Fax to\r\nthe end"},
      {DC::DCTPP_METAWORDS, u"fax\r\nto\r\nthe\r\nend\r\n#fax#\r\n"},
      {DC::DCTPP_NGRAMS, u"fax\r\nto\r\nthe\r\nend\r\n^fin^\r\n#fax#\r\n"},
      {DC::DCTPP_FILTERED, u"fax\r\nthe\r\nend\r\n^fin^\r\n#fax#\r\n"},
      {DC::DCTPP_STOPWORDS, u"fax\r\nend\r\n^fin^\r\n#fax#\r\n"},
      {7, u"fax\r\nend\r\n^fin^\r\n#fax#\r\n"},
      {-1, u"fax\r\nend\r\n^fin^\r\n#fax#\r\n"},
  };
  for (const auto& c : cases) {
    std::u16string out = u"stale";
    // The text phase returns the given text with its capitals, changing only the line break to
    // \r\n; the later phases put one word on a line.
    ASSERT_TRUE(processor_.TestProcessText(text, LANG_ENG, static_cast<DC::DCTextProcessorPhase>(c.phase), out));
    EXPECT_EQ(out, c.out) << c.phase;
  }
  std::list<std::u16string> words;
  std::list<WordResult> tokens;
  ASSERT_TRUE(processor_.ProcessText(text, LANG_ENG, words, tokens));
  EXPECT_EQ(Strings(words), (std::vector<std::u16string>{u"fax", u"end", u"^fin^", u"#fax#"}));
  // Just ^fin^ is counted here; #fax# appears in the word list alone.
  EXPECT_EQ(tokens.size(), 1u);
}

}  // namespace
}  // namespace velmora
