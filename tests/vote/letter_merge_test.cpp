#include <gmock/gmock.h>

#include <velmora/languages.h>

#include "page/letters/letter_store.h"
#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/merge/letter_merge.h"

namespace velmora::test {
namespace {

TEST(LetterMerge, EmptySidesGiveCopies) {
  StartedLibrary library;
  LetterLines lines;
  lines.Line(u"one two");
  CLetterCont empty;
  CLetterCont out;
  EXPECT_EQ(move_zlt_letters_to_tsh(&out, lines.Letters(), empty), lines.Letters().Count());
  EXPECT_EQ(Text(out), Text(lines.Letters()));
  EXPECT_EQ(move_zlt_letters_to_tsh(&out, empty, lines.Letters()), lines.Letters().Count());
}

TEST(LetterMerge, AgreeingLettersComeOnce) {
  StartedLibrary library;
  LetterLines first;
  first.Line(u"same text");
  LetterLines second(15);
  second.Line(u"same text");
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, first.Letters(), second.Letters());
  EXPECT_EQ(Text(out), Text(first.Letters()));
}

TEST(LetterMerge, LettersOfOneSideOnlyJoinInReadingOrder) {
  StartedLibrary library;
  LetterLines first;
  first.Line(u"left");
  LetterLines second(15);
  second.Line(u"left").Line(u"below", 100, 200);
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, first.Letters(), second.Letters());
  EXPECT_EQ(Text(out), Text(second.Letters()));
}

TEST(LetterMerge, AGroupOfSpacesTakesTheOtherReading) {
  StartedLibrary library;
  LetterLines first;
  first.Line(u"abxxcd");
  LetterLines second(15);
  second.Line(u"abxxcd");
  // The first reading has spaces where the second reads two letters.
  CLetterCont& spaced = first.Letters();
  for (const int k : {2, 3}) spaced[k].code = u' ';
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, spaced, second.Letters());
  EXPECT_EQ(Text(out), u"abxxcd ");
}

TEST(LetterMerge, RightToLeftTextKeepsOneSpaceOfEach) {
  StartedLibrary library;
  LetterLines first(17, LANG_ARA);
  first.Line(u"ab cd ef");
  LetterLines second(12);
  second.Line(u"ab cd ef");
  CLetterCont out;
  move_zlt_letters_to_tsh(&out, first.Letters(), second.Letters());
  EXPECT_EQ(Text(out), u"ab cd ef ");
  for (const LETTER& letter : out) EXPECT_NE(letter.zone, 0xFFFF);
}

}  // namespace
}  // namespace velmora::test
