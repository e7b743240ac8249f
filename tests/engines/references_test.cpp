// Which words of a reference's line another reading disputes, judged on lines whose letters are placed by hand.
#include "engines/reader/references.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "page/letters/letter.h"
#include "support/text.h"

namespace velmora::reader {
namespace {

// A line of letters 20 pixels wide, on the baseline y = 100, in the columns where `drawn` shows them: a letter per
// character from `left`, a space of 20 pixels for a blank. Every letter is graded `uncertainty`.
std::vector<LETTER> LineOf(std::u16string_view drawn, int left, int uncertainty = 0) {
  std::vector<LETTER> line;
  for (const char16_t code : drawn) {
    if (code == u' ') {
      if (!line.empty()) line.back().layout |= POS_WORD_END;
      line.push_back({.left = static_cast<uint16_t>(left), .top = 60, .width = 20, .height = 40, .code = CODE_SPACE});
    } else {
      line.push_back({.left = static_cast<uint16_t>(left),
                      .top = 60,
                      .width = 20,
                      .height = 40,
                      .code = code,
                      .uncertainty = static_cast<uint8_t>(uncertainty)});
    }
    left += 20;
  }
  line.back().layout |= POS_WORD_END | POS_LINE_END;
  return line;
}

std::vector<std::string> TextsOf(std::span<const LETTER> line, const std::vector<Words>& words) {
  std::vector<std::string> texts;
  for (const Words& word : words) texts.push_back(ToUtf8(TextOf(line, word)));
  return texts;
}

TEST(References, AWordIsDisputedWhereTheOtherReadingReadsItOrTheWhiteBesideItOtherwise) {
  using Texts = std::vector<std::string>;
  // The reference reads "de Empire", doubting each letter; it left out the "l’" that stands in its space before
  // "Empire", 40 pixels wide after a space of 20, and which the other reading holds. Each letter of the white between
  // two words belongs to the nearer one.
  const std::vector<LETTER> first = [] {
    std::vector<LETTER> line = LineOf(u"de", 0, 60);
    const std::vector<LETTER> after = LineOf(u"Empire", 100, 60);
    line.back().layout &= ~POS_LINE_END;
    line.push_back({.left = 40, .top = 60, .width = 60, .height = 40, .code = CODE_SPACE});
    line.insert(line.end(), after.begin(), after.end());
    return line;
  }();
  EXPECT_EQ(TextsOf(first, DisputedWords(first, LineOf(u"de l’Empire", 0), Doubt::kSome)), Texts{"Empire"});
  EXPECT_EQ(TextsOf(first, DisputedWords(first, LineOf(u"de   Empire", 0), Doubt::kSome)), Texts{});
  EXPECT_EQ(TextsOf(first, DisputedWords(first, LineOf(u"de   Empira", 0), Doubt::kSome)), Texts{"Empire"});
  // A mark that the other reading holds before the line's first word or after its last is theirs too.
  EXPECT_EQ(TextsOf(first, DisputedWords(first, LineOf(u"de   Empire.", 0), Doubt::kSome)), Texts{"Empire"});
  // Where the reference is sure of a word, no other reading disputes it.
  const std::vector<LETTER> sure = LineOf(u"de   Empire", 0);
  EXPECT_EQ(TextsOf(sure, DisputedWords(sure, LineOf(u"de l’Empire", 0), Doubt::kSome)), Texts{});
}

}  // namespace
}  // namespace velmora::reader
