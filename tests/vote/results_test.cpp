/*
 * Checks the vote's result classes: how letters become objects and letters again, how edits keep
 * text and offsets in step, and how spaces, words, languages and engine names come out. Most tests
 * fill a CVoteRes through readLetters or Append, edit it and compare counts, offsets, boxes and
 * flags; ExpectConsistent is the check the edit tests share. The out-of-memory test also drives
 * malloc and realloc through the thread's grantedBlocks counter, which must be back at -1 before
 * anything but the tested edit allocates.
 */
#include <gmock/gmock.h>

#include <velmora/languages.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/text.h"
#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/results/vote_result.h"
#include "vote/vote_error.h"

// Memory that runs out: while a test counts the blocks of its thread down, the request that finds the count at 0 and
// every one after it are refused. The address sanitizer keeps the allocation functions to itself, so its builds refuse
// nothing.
thread_local long grantedBlocks = -1;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRefusesBlocks = false;
#else
constexpr bool kRefusesBlocks = true;
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
static bool Refused() {
  // A negative count means no test is counting, so nothing is refused. At 0 the request is refused
  // and the count stays there, which keeps later requests refused too. With a count of 2, two
  // requests pass and the third fails.
  if (grantedBlocks <= 0) return grantedBlocks == 0;
  --grantedBlocks;
  return false;
}
// Defined in the program, this takes the place of the C library's function. The usual operator new
// gets its memory here, so a refused block reaches C++ code as std::bad_alloc.
extern "C" void* malloc(size_t size) { return Refused() ? nullptr : __libc_malloc(size); }
extern "C" void* realloc(void* block, size_t size) { return Refused() ? nullptr : __libc_realloc(block, size); }
#endif

namespace velmora::test {
namespace {

// The closing slot always holds the pool length and the offsets never decrease.
void ExpectConsistent(const CVoteRes& res) {
  // Without an object array there is no closing slot to read.
  if (res.GetObjs() == nullptr) return;
  EXPECT_EQ(res.GetObjOffset(res.GetCount()), res.GetTextLength());
  // For the last object, i + 1 is the closing slot, so the last text may not start beyond the end
  // of the pool either.
  for (int i = 0; i < res.GetCount(); ++i) EXPECT_LE(res.GetObjOffset(i), res.GetObjOffset(i + 1));
}

// The base line lies on the bottom edge and the text size is the height: Box(10, 10, 20, 20) has
// its base line at 30. The casts cut to 16 bits, so arguments must lie in 0 to 65535.
CVoteObj Box(int left, int top, int width, int height) {
  CVoteObj obj;
  obj.letter.left = static_cast<uint16_t>(left);
  obj.letter.top = static_cast<uint16_t>(top);
  obj.letter.width = static_cast<uint16_t>(width);
  obj.letter.height = static_cast<uint16_t>(height);
  obj.letter.baseLine = static_cast<uint16_t>(top + height);
  obj.letter.textSize = static_cast<uint16_t>(height);
  return obj;
}

TEST(VoteResult, JoinsLettersOfOneBoxIntoOneObject) {
  CLetterCont cont;
  LETTER f = MakeLetter(u'f');
  SetBox(f, {10, 10, 30, 40});
  cont.AddLetter(f);
  // The copy takes over the box of f, and the equal box is what lets the two letters share an
  // object.
  LETTER i = f;
  i.code = u'i';
  SetLayout(i, POS_WORD_END);
  cont.AddLetter(i);
  CVoteRes res;
  res.readLetters(cont);
  ASSERT_EQ(res.GetCount(), 1);
  EXPECT_EQ(res.GetObjText(0), u"fi");

  CLetterCont out;
  // The count returned is of letters, not objects: the one object with the text "fi" is split into
  // two letters of the same box, and only the second ends the word.
  EXPECT_EQ(res.write2Letters(&out, false), 2);
  EXPECT_EQ(Text(out), u"fi");
  EXPECT_EQ(out[0].left, out[1].left);
  EXPECT_FALSE(EndsWord(out[0]));
  EXPECT_TRUE(EndsWord(out[1]));
  EXPECT_TRUE(HasLayout(out[1], POS_PAGE_END));

  // With the word end on the first letter they stay two objects.
  CLetterCont apart;
  // Changing f now leaves i as it was, since i was copied before.
  SetLayout(f, POS_WORD_END);
  apart.AddLetter(f);
  apart.AddLetter(i);
  CVoteRes two;
  two.readLetters(apart);
  EXPECT_EQ(two.GetCount(), 2);
}

TEST(VoteResult, EditsKeepTheClosingSlot) {
  LetterLines lines;
  lines.Line(u"one two three");
  CVoteRes res;
  res.readLetters(lines.Letters());
  ExpectConsistent(res);
  // Traces last until the test ends, so a failure further down lists each one passed so far; the
  // latest names the edit nearest to it.
  SCOPED_TRACE("change");
  // One unit becomes two, so every offset behind object 0 has to move up by one.
  res.ChgObjStr(0, u"OO", 2);
  ExpectConsistent(res);
  res.InsertObj(3, Box(1, 1, 5, 5), u"xyz", 3);
  SCOPED_TRACE("insert");
  ExpectConsistent(res);
  // The arguments are first index and count: objects 1 to 4 go, among them the three-unit object
  // just inserted at 3.
  res.RemoveObjs(1, 4);
  SCOPED_TRACE("remove");
  ExpectConsistent(res);
  CVoteRes copy(res);
  res.InsertObjs(2, copy, 0, 3, nullptr);
  ExpectConsistent(res);
  // Source and target are the same arrays here, so making room at the front moves the very objects
  // and text that are being copied.
  res.InsertObjs(0, res, 1, 2, nullptr);  // from itself
  ExpectConsistent(res);
  res.AddObjs(copy, copy.GetCount() - 2, 2, nullptr);
  ExpectConsistent(res);
  res.RemoveObjs(res.GetCount() - 1, 1);
  ExpectConsistent(res);
  // If the array outlives its objects, slot 0 becomes the closing slot and must hold 0.
  res.RemoveObjs(0, res.GetCount());
  EXPECT_EQ(res.GetCount(), 0);
  EXPECT_EQ(res.GetTextLength(), 0);
  ExpectConsistent(res);
}

// The object to append may be one of the result's own, which growing the array moves.
TEST(VoteResult, AppendsCopiesOfItsOwnObjectWhileItGrows) {
  LetterLines lines;
  lines.Line(u"one two");
  CVoteRes res;
  res.readLetters(lines.Letters());
  // The word end keeps the copies apart. They all have the same box, and without it each would
  // join the object before it instead of adding one.
  res[0].letter.layout = kVoteWordEnd;
  // Held by value, because a reference to res[0] would dangle once the array moves.
  const LETTER first = res[0].letter;
  for (int k = 0; k < 300; ++k) res.Append(res[0], u"x", 1);
  for (int i = res.GetCount() - 300; i < res.GetCount(); ++i) {
    ASSERT_EQ(std::memcmp(&res[i].letter, &first, sizeof(LETTER)), 0) << i;
  }
  ExpectConsistent(res);
}

// What an edit may not change when it fails: the text, the objects' places in it and their letters.
struct Snapshot {
  std::u16string text;
  std::vector<int> offsets;
  std::vector<LETTER> letters;

  explicit Snapshot(const CVoteRes& res) : text(res.GetText(), static_cast<size_t>(res.GetTextLength())) {
    // Runs to GetCount() inclusive to take in the closing slot.
    for (int i = 0; i <= res.GetCount(); ++i) offsets.push_back(res.GetObjOffset(i));
    for (int i = 0; i < res.GetCount(); ++i) letters.push_back(res[i].letter);
  }
  bool operator==(const Snapshot& other) const {
    // The sizes are compared before memcmp, which would otherwise read past the shorter vector.
    return text == other.text && offsets == other.offsets && letters.size() == other.letters.size() &&
           std::memcmp(letters.data(), other.letters.data(), letters.size() * sizeof(LETTER)) == 0;
  }
};

// Runs each edit again and again with one more block granted each time, so that every allocation
// inside it gets its turn to fail. An edit that needs three blocks throws with 0, 1 and 2 granted
// and goes through with 3.
TEST(VoteResult, EditsThatRunOutOfMemoryLeaveTheResultWhole) {
  if (!kRefusesBlocks) GTEST_SKIP() << "no refused blocks in this build";
  // Longer than the pool's growth step, so that every edit must grow the pool.
  const std::u16string longText(3 * CVoteString::kResultGrowStep, u'w');
  const char16_t* text = longText.data();
  const int n = static_cast<int>(longText.size());
  struct Edit {
    const char* name;
    // A plain function pointer takes only lambdas without captures, which is why text and length
    // are passed in.
    void (*apply)(CVoteRes& res, const char16_t* text, int n);
  };
  const Edit edits[] = {
      {"change an object's text", [](CVoteRes& res, const char16_t* t, int k) { res.ChgObjStr(1, t, k); }},
      {"join a box and text to the last object",
       [](CVoteRes& res, const char16_t* t, int k) {
         const LETTER& last = res[res.GetCount() - 1].letter;
         // The box of the last object makes this a join, while base line, text size and the other
         // values differ. A join that wrote them before its memory was sure would show in the
         // snapshot.
         res.Append(last.left, last.top, last.width, last.height, last.baseLine + 7, t, k, last.zone, 99, 0x55,
                    static_cast<uint16_t>(last.textSize + 9), 3, 0, 0x40);
       }},
      {"join an object to the last object",
       [](CVoteRes& res, const char16_t* t, int k) {
         CVoteObj obj = res[res.GetCount() - 1];
         obj.letter.baseLine = static_cast<uint16_t>(obj.letter.baseLine + 7);
         obj.letter.uncertainty = 200;
         obj.letter.layout = 0x7;
         res.Append(obj, t, k);
       }},
      {"append a new object", [](CVoteRes& res, const char16_t* t, int k) { res.Append(Box(900, 5, 20, 20), t, k); }},
      {"insert an object", [](CVoteRes& res, const char16_t* t, int k) { res.InsertObj(1, Box(1, 1, 5, 5), t, k); }},
      {"insert objects of another result",
       [](CVoteRes& res, const char16_t* t, int k) {
         // Building this second result draws on the granted blocks as well, so the early runs fail
         // before res is touched.
         CVoteRes other;
         other.Append(Box(1, 1, 5, 5), t, k);
         other.Append(Box(9, 1, 5, 5), u"v", 1);
         res.InsertObjs(1, other, 0, 2, nullptr);
       }},
      {"take a copy of a result without a language",
       [](CVoteRes& res, const char16_t* t, int k) {
         CVoteRes other;
         other.Append(Box(1, 1, 5, 5), t, k);
         res = other;
       }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    // Each run grants one block more, until the edit goes through.
    bool done = false;
    // The bound of 64 ends the loop for an edit that never goes through; the check after the loop
    // then reports it.
    for (long granted = 0; !done && granted < 64; ++granted) {
      LetterLines lines;
      lines.Line(u"one two three");
      CVoteRes res;
      res.readLetters(lines.Letters());
      // The last object must not end its word, or nothing joins it.
      res[res.GetCount() - 1].letter.layout = 0;
      // Taken before the count starts, since the snapshot allocates too.
      const Snapshot before(res);
      grantedBlocks = granted;
      try {
        edit.apply(res, text, n);
        done = true;
      } catch (...) {
      }
      // Counting has to stop before the checks below, which build a snapshot and may allocate for
      // their messages.
      grantedBlocks = -1;
      if (done) {
        // Each edit brings in the n units of the long text, so a result shorter than that has lost
        // some.
        EXPECT_GE(res.GetTextLength(), n);
      } else {
        EXPECT_TRUE(Snapshot(res) == before) << granted;
      }
      ExpectConsistent(res);
    }
    EXPECT_TRUE(done);
  }
}

// A pool given text of its own keeps it whole while it grows and moves, at its end as inside it.
TEST(VoteString, TakesItsOwnText) {
  const std::u16string line(200, u'a');
  CVoteString pool(line.data(), 200);  // full, and with a block after it: growing moves it
  const CVoteString neighbour(line.data(), 200);
  // The source is the pool's own buffer, which the growth to 400 units may release before the text
  // has been copied.
  pool.Insert(200, pool.GetBuffer(), 200);
  EXPECT_EQ(pool.View(0, pool.GetLength()), std::u16string(400, u'a'));
  pool.Append(pool.GetBuffer() + 100, 300);
  EXPECT_EQ(pool.View(0, pool.GetLength()), std::u16string(700, u'a'));
  // The source lies behind the insertion point: opening a gap of 100 units at index 1 shifts units
  // 600 to 699 to 700 to 799 before or while they are read.
  pool.Insert(1, pool.GetBuffer() + 600, 100);
  EXPECT_EQ(pool.View(0, pool.GetLength()), std::u16string(800, u'a'));
  EXPECT_EQ(neighbour.GetLength(), 200);
}

TEST(VoteResult, CopiesLeaveOtherReadingsBehind) {
  CVoteObj obj = Box(1, 1, 5, 5);
  // The length of 3 counts the terminating zero as part of the reading; the comparison below
  // expects it back.
  obj.SetReading(0, u"ab", 3);
  // The copy constructor drops the other readings, CopyObj keeps them, and copying a whole result
  // keeps those of its objects.
  CVoteObj copy(obj);
  EXPECT_FALSE(copy.HasReading(0));
  CVoteObj full;
  full.CopyObj(obj);
  ASSERT_TRUE(full.HasReading(0));
  EXPECT_EQ(full.Reading(0), std::u16string_view(u"ab\0", 3));

  CVoteRes res;
  res.Append(obj, u"a", 1);
  res.GetObj(0).SetReading(1, u"x", 1);
  const CVoteRes deep(res);
  EXPECT_TRUE(deep.GetObj(0).HasReading(1));
}

TEST(VoteResult, RejectsReversedRectangles) {
  CVoteObj obj;
  EXPECT_THROW(obj.nsW32_SetRect(CVRect(10, 0, 5, 5)), voteerr);
  try {
    CVoteObj made(CVRect(0, 10, 5, 5), 0, {}, 0, 0, 0, 0, 0, 0, 0);
    // Reached only when the constructor accepts a bottom of 5 above a top of 10.
    FAIL();
  } catch (const voteerr& error) {
    EXPECT_EQ(error.code, VOTE_TYPEOVERFLOW);
  }
}

TEST(VoteResult, InsertedSpacesReachTheNextObject) {
  struct Case {
    uint16_t nextLeft;
    int width;
  };
  // The object ends at 30. A next object at 40 gives a space 10 wide, one at 32 gives 3 rather
  // than 2, and a next left of 0 gives no width.
  for (const Case& c : {Case{0, 0}, Case{32, 3}, Case{33, 3}, Case{40, 10}}) {
    CVoteRes res;
    CVoteObj obj = Box(10, 10, 20, 20);
    obj.letter.layout = POS_LINE_END | POS_WORD_END;
    res.Append(obj, u"a", 1);
    res.insertSPC(1, c.nextLeft, 0, true);
    ASSERT_EQ(res.GetCount(), 2) << c.nextLeft;
    EXPECT_EQ(res.GetObj(1).Left(), 30);
    EXPECT_EQ(res.GetObj(1).Width(), c.width) << c.nextLeft;
    // The space takes over the line end, while the word end stays with the object before it.
    EXPECT_TRUE(res.GetObj(1).EndsLine());
    EXPECT_FALSE(res.GetObj(1).EndsWord());
    EXPECT_FALSE(res.GetObj(0).EndsLine());
    EXPECT_TRUE(res.GetObj(0).EndsWord());
  }
}

TEST(VoteResult, InsertedSpacesOfVerticalTextReachDownToTheNextObject) {
  struct Case {
    uint16_t nextTop;
    bool horizontalOnly;
    int left, top, width, height;
  };
  // The object's bottom is 30, so a next top of 40 gives a height of 10. With horizontalOnly the
  // space goes to the right edge instead, with no width because the next left passed in is 0.
  for (const Case& c : {Case{0, false, 10, 30, 20, 0}, Case{32, false, 10, 30, 20, 3}, Case{33, false, 10, 30, 20, 3},
                        Case{40, false, 10, 30, 20, 10}, Case{40, true, 30, 10, 0, 20}}) {
    CVoteRes res;
    CVoteObj obj = Box(10, 10, 20, 20);
    obj.letter.layout = POS_DIR_COLUMN | POS_WORD_END;
    res.Append(obj, u"a", 1);
    res.insertSPC(1, 0, c.nextTop, c.horizontalOnly);
    ASSERT_EQ(res.GetCount(), 2);
    const CVoteObj& space = res.GetObj(1);
    EXPECT_EQ(space.Rect(), CVRect(c.left, c.top, c.left + c.width, c.top + c.height)) << c.nextTop;
    EXPECT_EQ(space.Flags(), POS_DIR_COLUMN);
    EXPECT_EQ(res.GetObjText(1), u" ");
  }
}

TEST(VoteResult, SpacesInsertedAtOnceMatchSpacesInsertedOneByOne) {
  // Objects of texts one to three units long, some vertical; spaces after a varied choice of them, the first and the
  // one before the last among them.
  CVoteRes base;
  for (int i = 0; i < 40; ++i) {
    // Lefts are 7 apart and widths run from 5 to 8, so the next object starts between 2 pixels
    // after this one's right edge and 1 pixel before it.
    CVoteObj obj = Box(10 + 7 * i, 20 + (i % 3), 5 + i % 4, 12);
    obj.letter.layout = static_cast<uint16_t>(POS_WORD_END | (i % 5 == 0 ? POS_DIR_COLUMN : 0));
    const std::u16string text(static_cast<size_t>(1 + i % 3), static_cast<char16_t>(u'a' + i % 26));
    base.Append(obj, text.data(), static_cast<int>(text.size()));
  }
  for (const std::vector<int>& after : {std::vector<int>{}, std::vector<int>{0}, std::vector<int>{38},
                                        std::vector<int>{0, 1, 2, 17, 30, 38}, std::vector<int>{3, 9, 10, 11, 25}}) {
    CVoteRes one_by_one(base), at_once(base);
    // Goes from the back, because a space put in at a later place leaves the earlier indices
    // valid.
    for (auto i = after.rbegin(); i != after.rend(); ++i) {
      one_by_one.insertSPC(*i + 1, one_by_one[*i + 1].letter.left, one_by_one[*i + 1].letter.top, false);
    }
    at_once.InsertSpacesAfter(after);
    ExpectConsistent(at_once);
    ASSERT_EQ(at_once.GetCount(), one_by_one.GetCount());
    EXPECT_EQ(at_once.GetRunText(0, at_once.GetCount()), one_by_one.GetRunText(0, one_by_one.GetCount()));
    for (int i = 0; i < at_once.GetCount(); ++i) {
      EXPECT_EQ(at_once.GetObjOffset(i), one_by_one.GetObjOffset(i)) << i;
      EXPECT_EQ(at_once[i].Rect(), one_by_one[i].Rect()) << i;
      EXPECT_EQ(at_once[i].Flags(), one_by_one[i].Flags()) << i;
    }
  }
  CVoteRes res(base);
  // Object 39 is the last of 40 and has no next object for a space to reach; a repeated index is
  // refused as well. Both throws must leave the count as it was.
  EXPECT_THROW(res.InsertSpacesAfter(std::vector<int>{39}), voteerr);
  EXPECT_THROW(res.InsertSpacesAfter(std::vector<int>{5, 5}), voteerr);
  EXPECT_EQ(res.GetCount(), base.GetCount());
}

TEST(VoteResult, EndsLinesAfterHyphensAndSpaces) {
  StartedLibrary library;
  struct Case {
    std::u16string_view before, last;
    int objects;
  };
  // Two objects mean that the last one took the line end itself, three that a further object was
  // added for it. A hyphen after a letter takes it, a hyphen after a digit does not.
  for (const Case& c : {Case{u"a", u"-", 2}, Case{u"1", u"-", 3}, Case{u"a", u" ", 2}, Case{u"a", u"b", 3}}) {
    CVoteRes res;
    res.Append(Box(10, 10, 10, 10), c.before.data(), 1);
    res.GetObj(0).letter.layout = 0;
    CVoteObj second = Box(20, 10, 10, 10);
    res.Append(second, c.last.data(), 1);
    res.insertLE(1, true);
    EXPECT_EQ(res.GetCount(), c.objects) << std::string(c.before.begin(), c.before.end());
    EXPECT_TRUE(res.GetObj(res.GetCount() - 1).EndsLine());
  }
}

TEST(VoteResult, FindsWordsAndTheirBoxes) {
  LetterLines lines;
  lines.Line(u"ab cd").Line(u"ef", 100, 200);
  CVoteRes res;
  res.readLetters(lines.Letters());
  // a b ' ' c d ' '(line end) e f ' '(line end)
  int pos = 1;
  // The position goes in as any object of the word and comes out as the index just past it; the
  // return value is the word's first object.
  EXPECT_EQ(res.GetWord(&pos), 0);
  EXPECT_EQ(pos, 2);
  pos = 3;
  EXPECT_EQ(res.GetWord(&pos), 3);
  EXPECT_EQ(pos, 5);  // the word ends before the space that follows its word end
  pos = 4;
  EXPECT_EQ(res.GetWordSP(&pos), 3);
  EXPECT_EQ(pos, 5);
  pos = 0;
  EXPECT_EQ(res.GetWordS(&pos), 0);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(res.GetObjFromString(4, 0), 4);
  EXPECT_EQ(res.GetObjFromString(0, 3), 3);

  CVRect box;
  EXPECT_TRUE(res.GetWordRect(0, 2, box));
  EXPECT_EQ(box, CVRect(100, 100, 136, 130));
  // The arguments are first index and count, so this asks for objects 3 to 6, and 6 is the e of
  // the second line.
  EXPECT_FALSE(res.GetWordRect(3, 4, box));  // crosses the line end
}

TEST(VoteResult, AssignmentNamesAMissingLanguage) {
  CVoteRes res;
  res.SetEngine("tnd");
  CVoteRes copied(res);
  // Copy construction passes the missing language on as null, whereas assignment puts "English" in
  // its place.
  EXPECT_EQ(copied.GetLanguage(), nullptr);
  CVoteRes assigned;
  assigned = res;
  EXPECT_STREQ(assigned.GetLanguage(), "English");
  EXPECT_STREQ(assigned.GetEngine(), "tnd");
}

TEST(VoteLetters, NamesTheResultAfterItsModulesAndLanguages) {
  StartedLibrary library;
  struct Case {
    std::vector<std::pair<int, int>> modules;  // module, letters
    bool voted;
    const char* name;
  };
  const std::vector<Case> cases = {
      {{{20, 3}}, false, "unknown"},
      {{{20, 3}}, true, "voted:unknown"},
      {{{20, 3}, {2, 1}}, false, "sumbrak+unknown"},
      {{{11, 2}, {13, 2}}, false, "ulto2w+ulto3w"},
      {{{0, 2}, {12, 1}}, false, "auto+tnd"},
  };
  for (const Case& c : cases) {
    CLetterCont cont;
    int x = 10;
    for (const auto& [module, count] : c.modules)
      for (int k = 0; k < count; ++k) {
        LETTER letter = MakeLetter(u'a');
        SetBox(letter, {x, 10, x + 8, 20});
        x += 10;
        SetModuleId(letter, module);
        if (c.voted) SetInfo(letter, CHARINFO_VOTED);
        cont.AddLetter(letter);
      }
    CVoteRes res;
    res.readLetters(cont);
    EXPECT_STREQ(res.GetEngine(), c.name);
  }

  CLetterCont mixed;
  for (int k = 0; k < 11; ++k) {
    LETTER letter = MakeLetter(u'a');
    SetBox(letter, {10 * k + 10, 10, 10 * k + 18, 20});
    // Six English letters against five of language 200 name both languages. At five each, after
    // the deletion below, only "unknown" is left.
    letter.language = static_cast<int16_t>(k < 5 ? 200 : LANG_ENG);
    mixed.AddLetter(letter);
  }
  CVoteRes res;
  res.readLetters(mixed);
  EXPECT_STREQ(res.GetLanguage(), "English+unknown");
  mixed.DeleteLetters(10, 1);  // five and five
  CVoteRes tie;
  tie.readLetters(mixed);
  EXPECT_STREQ(tie.GetLanguage(), "unknown");

  EXPECT_EQ(CVoteRes::getLanguageID("english"), 0);
  EXPECT_EQ(CVoteRes::getLanguageID("?????"), -1);
  // English and "unknown" both give 0, so only -1 tells that a name was not found.
  EXPECT_EQ(CVoteRes::getLanguageID("unknown"), 0);
  EXPECT_EQ(CVoteRes::getLanguageID("German"), LANG_GER);
}

TEST(VoteLetters, WritesOtherReadingsAsChoices) {
  CLetterCont cont;
  LETTER letter = MakeLetter(u'O');
  SetBox(letter, {10, 10, 20, 20});
  cont.AddLetter(letter);
  CVoteRes res;
  res.readLetters(cont);
  res.GetObj(0).SetReading(0, u"0", 1);
  // The replacement character stands for no reading and is left out of the choices.
  res.GetObj(0).SetReading(1, u"\uFFFD", 1);
  CLetterCont out;
  res.write2Letters(&out, false);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_THAT(out.Choices(out[0]), ::testing::ElementsAre(u"0"));
}

TEST(VoteLetters, MarksTheWordsThatAgentsChanged) {
  LetterLines lines;
  lines.Line(u"ab cd");
  CVoteRes res;
  res.readLetters(lines.Letters());
  // A mark on the c alone makes its whole word suspect, so the d at index 4 is flagged too.
  res.GetObj(3).changeMark = 8;
  res.GetObj(0).changeMark = 0x200;  // the voting agent alone is no change
  CLetterCont out;
  res.write2Letters(&out, true);
  EXPECT_FALSE(IsSuspect(out[0]));
  EXPECT_TRUE(IsSuspect(out[3]));
  EXPECT_TRUE(IsSuspect(out[4]));
  EXPECT_TRUE(HasInfo(out[3], CHARINFO_VOTED));
}

}  // namespace
}  // namespace velmora::test
