/*
 * Tests the vote from its entry points down to single steps, mostly with letter containers made by
 * hand. Whole votes go through the two-input and three-input calls and are judged by the text,
 * uncertainty and zones that come out. Other groups cover the agent manager, the turning of
 * exceptions into codes and log lines, word bounds, tidying, and the decider applying an agent's
 * objections to a copy of the first result. Fixtures that vote keep the library alive until the
 * voting layer has been shut down.
 */
#include <gmock/gmock.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/log.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "tests/vote/vote_fixture.h"
#include "vote/agents/agent_manager.h"
#include "vote/agents/vote_agent.h"
#include "vote/decider/superior.h"
#include "vote/vote.h"
#include "vote/vote_error.h"
#include "vote/vote_steps.h"

namespace velmora::test {
namespace {

constexpr int kTindral = 12;
constexpr int kZelto = 15;
constexpr int kSumbrak = 2;

class Vote : public ::testing::Test {
 protected:
  // The destructor body runs before the members are destroyed, so the vote is shut down while the
  // library is still up.
  ~Vote() override { _VoteQuit(); }
  StartedLibrary library;
};

CLetterCont Lines(std::initializer_list<std::u16string_view> lines, int module) {
  LetterLines builder(module);
  int top = 100;
  for (const std::u16string_view line : lines) {
    builder.Line(line, 100, top);
    // Lines are 60 apart and letters 30 high, which leaves a clear gap between one line and the
    // next.
    top += 60;
  }
  return builder.Letters();
}

TEST_F(Vote, EqualInputsComeOutUnchanged) {
  CLetterCont strong = Lines({u"The quick brown fox", u"jumps over the dog."}, kZelto);
  CLetterCont weak = Lines({u"The quick brown fox", u"jumps over the dog."}, kTindral);
  CLetterCont third = Lines({u"The quick brown fox", u"jumps over the dog."}, kSumbrak);
  CLetterCont two;
  ASSERT_EQ(VoteUltoA(&two, nullptr, nullptr, &strong, &weak), REC_OK);
  EXPECT_EQ(Text(two), Text(strong));
  CLetterCont three;
  ASSERT_EQ(VoteUltoB(&three, nullptr, nullptr, &strong, &weak, &third), REC_OK);
  EXPECT_EQ(Text(three), Text(strong));
  // Full agreement of three engines has to leave no doubt on any letter, the spaces included.
  for (const LETTER& letter : three) EXPECT_EQ(Uncertainty(letter), 0) << static_cast<char>(letter.code);
}

TEST_F(Vote, EntryPointsTakeEmptyInputsAsCopies) {
  CLetterCont full = Lines({u"some words"}, kTindral);
  CLetterCont empty;
  CLetterCont out;
  EXPECT_EQ(VoteUltoA(nullptr, nullptr, nullptr, &full, &full), API_PARAMETER_ERR);
  EXPECT_EQ(VoteUltoB(nullptr, nullptr, nullptr, &full, &full, &full), API_PARAMETER_ERR);
  out = Lines({u"kept"}, kTindral);
  // With both inputs empty, the two-input vote succeeds and leaves the output alone, so the
  // earlier text is still there. The three-input vote below clears it instead.
  EXPECT_EQ(VoteUltoA(&out, nullptr, nullptr, &empty, &empty), REC_OK);
  EXPECT_EQ(Text(out), Text(Lines({u"kept"}, kTindral)));
  struct Case {
    bool strong, medium, weak;
  };
  // The six mixes with one or two empty inputs. Where two inputs are filled they hold the same
  // text, so the result is the full text in each case.
  for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{false, false, true},
                        Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
    CLetterCont result;
    EXPECT_EQ(VoteUltoB(&result, nullptr, nullptr, c.strong ? &full : &empty, c.medium ? &full : &empty,
                        c.weak ? &full : &empty),
              REC_OK);
    EXPECT_EQ(Text(result), Text(full));
  }
  // With nothing to vote on, the three-result vote hands back the medium input as it stands: nothing.
  out = Lines({u"kept"}, kTindral);
  EXPECT_EQ(VoteUltoB(&out, nullptr, nullptr, &empty, &empty, &empty), REC_OK);
  EXPECT_EQ(out.Count(), 0);
  CLetterCont one;
  EXPECT_EQ(VoteUltoA(&one, nullptr, nullptr, &empty, &full), REC_OK);
  EXPECT_EQ(Text(one), Text(full));
}

// The stronger engine has a rejected character in place of the "e", and the weaker engine's letter
// must fill it without changing the rest of the line.
TEST_F(Vote, TakesTheOtherReadingOfARejectedCharacter) {
  CLetterCont strong = Lines({u"plain t\uFFFDxt here"}, kZelto);
  CLetterCont weak = Lines({u"plain text here"}, kTindral);
  CLetterCont out;
  ASSERT_EQ(VoteUltoA(&out, nullptr, nullptr, &strong, &weak), REC_OK);
  EXPECT_EQ(Text(out), Text(weak));
}

TEST_F(Vote, RatesDisagreementsWorseThanAgreements) {
  CLetterCont strong = Lines({u"alpha beta gamma"}, kZelto);
  CLetterCont weak = Lines({u"alpha bcta gamma"}, kTindral);
  CLetterCont out;
  ASSERT_EQ(VoteUltoA(&out, nullptr, nullptr, &strong, &weak), REC_OK);
  ASSERT_EQ(Text(out), Text(strong));
  EXPECT_EQ(Uncertainty(out[0]), 0);
  // Index 7 is the second letter of "beta": five letters and a space come before the word. The
  // text keeps the strong reading, so the disagreement shows in the uncertainty alone.
  EXPECT_GE(Uncertainty(out[7]), 20);  // the "e" that the other engine read as "c"
}

// Copies of a result with letters dropped, swapped and squeezed to nothing: the vote must neither fail nor hang.
TEST_F(Vote, SurvivesRandomDamage) {
  const CLetterCont clean = Lines({u"Seeded damage to a page", u"of two lines, 42 words."}, kZelto);
  // The fixed seed makes a failing round repeatable, but a round depends on all the draws before
  // it, so it cannot be run alone without replaying them.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    CLetterCont damaged[2];
    for (CLetterCont& copy : damaged) {
      copy.CopyFrom(clean);
      copy = CLetterCont();
      for (const LETTER& letter : clean) {
        LETTER changed = letter;
        // One draw selects at most one kind of damage: 0 drops the letter, 1 empties its box, 2
        // changes its code, 3 flips its word end and 4 swaps it with the one before. The other
        // fifteen values leave it alone.
        const unsigned dice = random() % 20;
        if (dice == 0) continue;
        if (dice == 1) changed.width = changed.height = 0;
        if (dice == 2) changed.code = u'#';
        if (dice == 3) changed.layout ^= POS_WORD_END;
        // The address tells which of the two copies is being filled, so each gets the module
        // number of a different engine.
        SetModuleId(changed, &copy == &damaged[0] ? kTindral : kSumbrak);
        copy.AddLetter(changed);
        // The swap comes after the letter is added and needs a letter before it. That neighbour
        // may already be damaged, so kinds of damage can combine.
        if (dice == 4 && copy.Count() >= 2) std::swap(copy[copy.Count() - 1], copy[copy.Count() - 2]);
      }
    }
    // The strong input is copied afresh in each round, so nothing a vote might do to it carries
    // over to the next.
    CLetterCont strong;
    strong.CopyFrom(clean);
    CLetterCont out;
    EXPECT_EQ(VoteUltoB(&out, nullptr, nullptr, &strong, &damaged[0], &damaged[1]), REC_OK) << round;
    EXPECT_GT(out.Count(), 0);
    CLetterCont two;
    // Here both inputs are damaged and no clean reading is there to lean on.
    EXPECT_EQ(VoteUltoA(&two, nullptr, nullptr, &damaged[0], &damaged[1]), REC_OK) << round;
  }
}

TEST_F(Vote, StartsAndStopsTheAgentManager) {
  ASSERT_EQ(initVote(), REC_OK);
  CVAgentManager* manager = VoteAgentManager();
  ASSERT_NE(manager, nullptr);
  // A second start succeeds and keeps the same manager, so callers need not know whether the vote
  // is already running.
  EXPECT_EQ(initVote(), REC_OK);
  EXPECT_EQ(VoteAgentManager(), manager);
  EXPECT_EQ(manager->Find("link.agent"), 0);
  EXPECT_EQ(manager->Find("quotes.agent"), 1);
  EXPECT_EQ(manager->Find("reject.agent"), 2);
  EXPECT_EQ(manager->Find("spell.agent"), 3);
  // The decider is not registered as an agent, so looking it up gives -1.
  EXPECT_EQ(manager->Find("Decider.superior"), -1);
  // Lookup ignores case. An agent's bit is 1 shifted by its index: index 0 gives 1 and index 3
  // gives 8. Reordering the agents would therefore change their bits.
  EXPECT_EQ(manager->FindAgent("LINK.AGENT")->GetBit(), 1u);
  EXPECT_EQ(manager->FindAgent("spell.agent")->GetBit(), 8u);
  // Stopping drops the manager, so the pointer taken above must not be used after this. Stopping
  // again is harmless and still returns success.
  EXPECT_EQ(_VoteQuit(), REC_OK);
  EXPECT_EQ(VoteAgentManager(), nullptr);
  EXPECT_EQ(_VoteQuit(), REC_OK);
}

// A number outside the known errors, such as 300, still gets a code and a printable name, while 0
// stays a success.
TEST(VoteErrors, MapToResultCodes) {
  EXPECT_EQ(VoteErr2RecErr(VOTE_NOTENOUGH_MEM), MEM_NOMEMORY_ERR);
  EXPECT_EQ(VoteErr2RecErr(VOTE_POINTER_INVALID), MEM_NULLPTR_ERR);
  EXPECT_EQ(VoteErr2RecErr(300), API_INTERNAL_ERR);
  EXPECT_STREQ(VoteErrName(300), "Vote: unknown voteerr!!");
  EXPECT_EQ(VoteErr2RecErr(0), REC_OK);
}

// The error lines name the kind of exception and the place; those of the entry points proper and of the release end
// with the code, those of a vote's own steps only for a RECERR.
TEST(VoteErrors, ExceptionsBecomeCodesWithTheirErrorLines) {
  struct Case {
    int kind;  // 0 RECERR, 1 voteerr, 2 out of memory, 3 anything else
    bool codeInLine;
    RECERR code;
    const char* line;
  };
  // Lines without a code are checked with the newline straight after the place, so a code printed
  // there would make the search fail. The RECERR line is the same for both settings.
  const Case cases[] = {
      {0, true, FILE_READ_ERR, "Vote: CatchRECERR in place (8004c102)"},
      {0, false, FILE_READ_ERR, "Vote: CatchRECERR in place (8004c102)"},
      {1, true, MEM_NOMEMORY_ERR, "Vote: CatchVoteErr in place (8004c201)"},
      {1, false, MEM_NOMEMORY_ERR, "Vote: CatchVoteErr in place\n"},
      {2, true, MEM_NOMEMORY_ERR, "Vote: CatchAll in place (8004c201)"},
      {3, true, API_EXCEPTION_ERR, "Vote: CatchAll in place (8004c40e)"},
      {3, false, API_EXCEPTION_ERR, "Vote: CatchAll in place\n"},
  };
  for (const Case& c : cases) {
    // Each case logs into a folder of its own, so a line left by an earlier case cannot satisfy
    // the search.
    const TempFolder folder;
    ASSERT_TRUE(SetLogFile(folder.Path("log")));
    RECERR code = REC_OK;
    try {
      if (c.kind == 0) throw RECERR{FILE_READ_ERR};
      if (c.kind == 1) ThrowVoteErr(VOTE_NOTENOUGH_MEM);
      if (c.kind == 2) throw std::bad_alloc();
      // An int is none of the handled kinds, so it stands for any foreign exception.
      throw 5;
    } catch (...) {
      // No exception is passed in, so the call has to be made inside the handler, where the
      // current exception is still available.
      code = VoteExceptionCode("place", c.codeInLine);
    }
    SetLogFile("");
    EXPECT_EQ(code, c.code) << c.line;
    const std::string log = folder.Read("log");
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
}

TEST(VoteBounds, FindWordsAndPhrasesOfLetters) {
  CLetterCont cont;
  for (const char16_t code : std::u16string_view(u"ab cd")) cont.AddLetter(MakeLetter(code));
  // The position goes in as an index and comes back as the end, one past the last letter, while
  // the start is returned. In "ab cd", index 3 gives 3 to 5.
  int position = 3;
  EXPECT_EQ(getWordBounds(&position, &cont), 3);
  EXPECT_EQ(position, 5);
  // A space forms a piece of its own, from 2 to 3.
  position = 2;
  EXPECT_EQ(getWordBounds(&position, &cont), 2);
  EXPECT_EQ(position, 3);
  // Out of range, the position is left as it was and the nearer limit is returned: 0 before the
  // start, and 5, the letter count, for position 9 below.
  position = -1;
  EXPECT_EQ(getWordBounds(&position, &cont), 0);
  EXPECT_EQ(position, -1);
  position = 9;
  EXPECT_EQ(getPhraseBounds(&position, &cont), 5);
  EXPECT_EQ(position, 9);
  // With the word end on "b", the phrase around index 4 starts at 3, so the space after the
  // flagged letter is left out of it.
  SetLayout(cont[1], POS_WORD_END);
  position = 4;
  EXPECT_EQ(getPhraseBounds(&position, &cont), 3);
  EXPECT_EQ(position, 5);
}

TEST(VoteTidy, RemovesSpacesAfterLineEndsAndAtTheStart) {
  CLetterCont cont;
  for (const char16_t code : std::u16string_view(u"  ab  cd")) cont.AddLetter(MakeLetter(code));
  // Index 3 is the "b". The two spaces after it go because they follow a line end, the first two
  // because they open the text.
  SetLayout(cont[3], POS_LINE_END);
  trimLineEndSpaces(&cont);
  EXPECT_EQ(Text(cont), u"abcd");
}

// The decider applies objections to a copy of A, each at the place it had before earlier ones moved it.
class Objections : public ::testing::Test {
 protected:
  // Both results have eight objects: indexes 0 to 2 for the first word, 3 for the space, 4 to 6
  // for the second word and 7 for the line-end space. The objections below rely on these
  // positions.
  Objections() {
    LetterLines lines;
    lines.Line(u"abc def");
    a.readLetters(lines.Letters());
    LetterLines other(15);
    other.Line(u"xyz uvw");
    b.readLetters(other.Letters());
    agent.SetResults(&a, &b, nullptr);
    // The bit ends up as the change mark on the objects that this agent's objections bring in.
    agent.SetBit(4);
  }
  CVoteRes a;
  CVoteRes b;
  CVoteAgent agent{"Test.agent"};
  CSuperior superior;
  CVoteRes out;
};

TEST_F(Objections, ReplacementsMoveLaterObjections) {
  // The arguments are start and count in A, then start and count in B. Two objects give way to
  // three, so the second objection, stated for index 5, lands at index 6 of the output.
  agent.AddObjection(0, 2, 0, 3);  // "ab" becomes "xyz"
  agent.AddObjection(5, 1, 5, 1);  // "e" becomes "v"
  ASSERT_TRUE(superior.ApplyObjections(&agent, &out));
  EXPECT_EQ(Text(out), u"xyzc dvf |");
  // The engine name is made from the agent's name without its ".agent" ending, with a tag in
  // brackets.
  EXPECT_STREQ(out.GetEngine(), "Test(tnd)");
  EXPECT_EQ(out.GetObj(0).changeMark, 4u);
  EXPECT_TRUE(out.GetObj(out.GetCount() - 1).EndsLine());
}

TEST_F(Objections, TextKeepsTheObjectsThatItRepeats) {
  CVoteObj model;
  // "ab" and "c" occur in both texts and keep their objects, so only the "x" is new. It gets the
  // gap between its neighbours, from 136 to 140.
  agent.AddObjectionText(0, 3, u"abxc", 4, model);
  ASSERT_TRUE(superior.ApplyObjections(&agent, &out));
  EXPECT_EQ(Text(out), u"abxc def |");
  EXPECT_EQ(out.GetObj(2).Left(), a.GetObj(1).Right());
  EXPECT_EQ(out.GetObj(2).Right(), a.GetObj(2).Left());
  // Without the reset, the earlier objection would be applied again together with the new ones.
  agent.Reset();
  // An empty text and a null one of length 0 both delete. The later position is added first, and
  // the result is still right: "d" and "e" go, and so does "a".
  agent.AddObjectionText(4, 2, u"", 0, model);
  agent.AddObjectionText(0, 1, nullptr, 0, model);
  CVoteRes removed;
  superior.ApplyObjections(&agent, &removed);
  EXPECT_EQ(Text(removed), u"bc f |");
}

TEST_F(Objections, TextThatRepeatsNoEndTakesTheBoxOfTheObjectsItReplacesUpToTheLineEnd) {
  CVoteObj model;
  // The new text shares no first or last character with what it replaces, so no object is kept.
  // Its box runs from the left of "e" at 190 to the line end at 230, and the line-end flag passes
  // on to it.
  agent.AddObjectionText(5, 3, u"XYZ", 3, model);  // "e", "f" and the line-end space
  ASSERT_TRUE(superior.ApplyObjections(&agent, &out));
  EXPECT_EQ(Text(out), u"abc dXYZ|");
  const CVoteObj& inserted = out.GetObj(5);
  EXPECT_EQ(inserted.Left(), a.GetObj(5).Left());
  EXPECT_EQ(inserted.Right(), a.GetObj(7).Right());
  EXPECT_EQ(inserted.Top(), a.GetObj(5).Top());
  EXPECT_EQ(inserted.Bottom(), a.GetObj(5).Bottom());
}

TEST_F(Objections, SourceRunsOutsideTheSourceChangeNothing) {
  // Objects 6 to 10 are asked for, but B ends at index 7. The objection is skipped as a whole, not
  // shortened, and the call still succeeds.
  agent.AddObjection(0, 2, 6, 5);
  ASSERT_TRUE(superior.ApplyObjections(&agent, &out));
  EXPECT_EQ(Text(out), Text(a));
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST_F(Objections, AnOutputWithoutObjectsStaysEmpty) {
  // All objects are removed and nothing is put in, so there is no last object left to carry a line
  // end.
  agent.AddObjection(0, a.GetCount(), -1, 0);
  ASSERT_TRUE(superior.ApplyObjections(&agent, &out));
  EXPECT_EQ(out.GetCount(), 0);
}

TEST(VoteTidy, RepairsTheZonesOfSandwichedRunsOnBothSidesOfAMovedLineEnd) {
  StartedLibrary library;
  CPage page;
  // An ASSERT inside the lambda returns from the lambda alone, so the test would go on after a
  // failed insertion.
  const auto zone = [&](int index, RECT rect) {
    ZONE z{};
    z.rect = rect;
    z.type = ZT_FLOW;
    ASSERT_TRUE(page.InsertOCRZone(index, z));
  };
  // The letters start at x 110, to the right of zone 0 and inside zones 1 and 2, which share one
  // rectangle.
  zone(0, {0, 0, 99, 1000});
  zone(1, {100, 0, 1000, 1000});
  zone(2, {100, 0, 1000, 1000});
  CLetterCont cont;
  // Two strays stand between letters of zone 1: the line-end space at index 3, marked 0, and the
  // letter at index 6, marked 2. Both must become 1, while the leading zeros stay although their
  // boxes lie outside zone 0.
  const int zones[] = {0, 0, 1, 0, 1, 1, 2, 1, 1};
  int x = 110;
  for (size_t k = 0; k < std::size(zones); ++k) {
    LETTER letter = MakeLetter(k == 3 ? u' ' : u'a');
    SetBox(letter, {x, 100, x + 10, 120});
    x += 12;
    letter.zone = static_cast<uint16_t>(zones[k]);
    if (k == 3) SetLayout(letter, POS_LINE_END);
    cont.AddLetter(letter);
  }
  repairZoneRuns(&cont, &page);
  std::vector<int> after;
  for (const LETTER& letter : cont) after.push_back(letter.zone);
  EXPECT_THAT(after, ::testing::ElementsAre(0, 0, 1, 1, 1, 1, 1, 1, 1));
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

class VoteCases : public ::testing::Test {
 protected:
  ~VoteCases() override { _VoteQuit(); }
  // The containers are taken by value, because the vote wants pointers it may write through and
  // the callers pass constant table entries.
  std::u16string Voted(CLetterCont strong, CLetterCont weak) {
    CLetterCont out;
    EXPECT_EQ(VoteUltoA(&out, nullptr, nullptr, &strong, &weak), REC_OK);
    return Text(out);
  }
  static CLetterCont Read(std::u16string_view line, int module) {
    LetterLines lines(module);
    lines.Line(line);
    return lines.Letters();
  }
  StartedLibrary library;
};

// "When the|it|" under a capital W as tall as both lines. Read late, the W stands at the start of the second line.
CLetterCont TallCapital(bool readLate, int module) {
  LetterLines lines(module);
  lines.Line(u"hen the", 140, 100).Line(u"it", 140, 160);
  CLetterCont cont = lines.Letters();
  LETTER capital = MakeLetter(u'W');
  // The box reaches from the top of the first line at 100 to the bottom of the second at 190, so
  // by its position the capital could belong to either line.
  SetBox(capital, {100, 100, 136, 190});
  capital.baseLine = 190;
  capital.textSize = 90;
  SetModuleId(capital, module);
  SetLayout(capital, POS_WORD_END);
  // "hen the" has seven letters and its line end is the eighth, so index 8 is the "i" of the
  // second line.
  constexpr int kSecondLine = 8;
  cont.InsertLetter(readLate ? kSecondLine : 0, capital);
  return cont;
}

TEST_F(VoteCases, RepairsWhatOneEngineMisread) {
  struct Case {
    const char* name;
    CLetterCont strong, weak;
    std::u16string_view voted;
  };
  const Case cases[] = {
      {"reject", Read(u"a t\uFFFDxt here", kZelto), Read(u"a text here", kTindral), u"a text here "},
      {"at sign", Read(u"mail userQhost now", kZelto), Read(u"mail user@host now", kTindral), u"mail user@host now "},
      {"grave accent", Read(u"we don`t go", kZelto), Read(u"we don't go", kTindral), u"we don't go "},
      // The strong engine takes the capital into the line below; it moves back up to where the other reads it.
      {"capital read a line late", TallCapital(true, kZelto), TallCapital(false, kTindral), u"When the it "},
  };
  // The expected texts end in a space because the letter that closes a line is itself a space.
  for (const Case& c : cases) EXPECT_EQ(Voted(c.strong, c.weak), c.voted) << c.name;
}

// A page number in a zone of its own above a paragraph: the strong engine gave it up as dirt, the others read it.
CLetterCont NumberOverParagraph(bool with_number, int module) {
  LetterLines lines(module);
  if (with_number) lines.Line(u"41", 440, 100);
  lines.Line(u"On the field", 100, 160).Line(u"the army", 100, 220);
  CLetterCont cont = lines.Letters();
  // Without the number there are no letters of zone 0 at all, so the vote has to find the place
  // for that zone from the other readings.
  const int number_letters = with_number ? 3 : 0;  // the digits and the line end
  for (int i = 0; i < cont.Count(); ++i) cont[i].zone = i < number_letters ? 0 : 1;
  return cont;
}

TEST_F(VoteCases, PutsAZoneThatOnlyTheWeakerEnginesReadBeforeTheLaterZones) {
  const auto voted = [](const CLetterCont& out) {
    std::u16string text;
    // Each letter is followed by its zone as one digit, so "4010 0" reads as "4", "1" and a space,
    // all in zone 0. This works for zones 0 to 9 and checks order and zone together.
    for (const LETTER& letter : out) text += letter.code, text += static_cast<char16_t>(u'0' + letter.zone);
    return text;
  };
  const std::u16string in_order = u"4010 0O1n1 1t1h1e1 1f1i1e1l1d1 1t1h1e1 1a1r1m1y1 1";
  CLetterCont strong = NumberOverParagraph(false, kZelto), weak = NumberOverParagraph(true, kTindral),
              third = NumberOverParagraph(true, kSumbrak);
  CLetterCont two, three;
  ASSERT_EQ(VoteUltoA(&two, nullptr, nullptr, &strong, &weak), REC_OK);
  EXPECT_EQ(voted(two), in_order);
  ASSERT_EQ(VoteUltoB(&three, nullptr, nullptr, &strong, &weak, &third), REC_OK);
  EXPECT_EQ(voted(three), in_order);
}

// A row of a table whose cells are read as lines of their own on one baseline: the strong engine gave up the
// middle cell as dirt, the others read it. It goes in between its neighbours and stays a word of its own.
CLetterCont TableRow(bool with_middle_cell, int module) {
  LetterLines lines(module);
  // All three cells have the same top, so only the left edges 100, 500 and 800 tell their order.
  // Each call closes its cell with a line end of its own.
  lines.Line(u"Hythe", 100, 100);
  if (with_middle_cell) lines.Line(u"9.1", 500, 100);
  lines.Line(u"6.5", 800, 100);
  return lines.Letters();
}

TEST_F(VoteCases, ACellThatTheStrongEngineLeftOutStaysApartFromTheCellBeforeIt) {
  CLetterCont strong = TableRow(false, kZelto), weak = TableRow(true, kTindral), third = TableRow(true, kSumbrak);
  CLetterCont two, three;
  ASSERT_EQ(VoteUltoA(&two, nullptr, nullptr, &strong, &weak), REC_OK);
  // A lost separator would show as "Hythe9.1", a wrong place as a changed order of the cells.
  EXPECT_EQ(Text(two), u"Hythe 9.1 6.5 ");
  ASSERT_EQ(VoteUltoB(&three, nullptr, nullptr, &strong, &weak, &third), REC_OK);
  EXPECT_EQ(Text(three), u"Hythe 9.1 6.5 ");
}

TEST_F(VoteCases, DeletesASpeckThatTheOtherEngineDoesNotSee) {
  CLetterCont strong = Read(u"clean line", kZelto);
  LETTER speck = MakeLetter(CODE_REJECTED);
  // The letters end at 130 and the speck starts at 134. Sideways it lies within the space, which
  // runs from 200 to 210, so it overlaps no letter of the other reading.
  SetBox(speck, {203, 134, 207, 138});  // under the gap between the words
  SetModuleId(speck, kZelto);
  // Index 5 is the space, so the speck comes directly after "clean" and would be attached to that
  // word if it survived.
  strong.InsertLetter(5, speck);
  EXPECT_EQ(Voted(strong, Read(u"clean line", kTindral)), u"clean line ");
}

}  // namespace
}  // namespace velmora::test
