// The spell agent on results made by hand: each case gives the readings of two or three engines and the words of a
// small dictionary, and the test applies the agent's objections with a plain model of the decider.
#include <gmock/gmock.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include <velmora/page_images.h>

#include "page/page.h"
#include "page/page_ref.h"
#include "page/zones/zone.h"
#include "spell/spell.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "tests/vote/vote_fixture.h"
#include "text/characters/character_state.h"
#include "vote/align/synch_manager.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/vote.h"

namespace velmora::test {
namespace {

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A's text after the objections, applied as the decider would: insertions before their place in source order,
// replacements by the source objects or by a text, deletions; where objections overlap, the first one recorded wins.
std::u16string Applied(const CVAgentSpell& agent, const CVoteRes& a, const CVoteRes& b, const CVoteRes* c) {
  std::u16string text;
  std::vector<bool> taken(static_cast<size_t>(a.GetCount()), false);
  auto sourceText = [&](const CVObjection& o) -> std::u16string {
    if (o.IsText()) return std::u16string(agent.ObjectionText(o));
    const CVoteRes& src = o.source == kSourceC && c ? *c : b;
    if (o.sourceFirst < 0 || o.sourceCount <= 0) return {};
    int end = std::min(o.sourceFirst + o.sourceCount, src.GetCount());
    return std::u16string(src.GetRunText(o.sourceFirst, end));
  };
  for (int i = 0; i <= a.GetCount(); ++i) {
    for (int k = 0; k < agent.GetObjectionCount(); ++k) {
      const CVObjection& o = agent.Objections()[k];
      if (o.first == i && o.count == 0 && !o.IsMark()) text += sourceText(o);
    }
    if (i == a.GetCount()) break;
    if (taken[static_cast<size_t>(i)]) continue;
    bool replaced = false;
    for (int k = 0; k < agent.GetObjectionCount() && !replaced; ++k) {
      const CVObjection& o = agent.Objections()[k];
      if (o.first != i || o.count <= 0 || o.IsMark()) continue;
      text += sourceText(o);
      for (int j = i; j < i + o.count && j < a.GetCount(); ++j) taken[static_cast<size_t>(j)] = true;
      replaced = true;
    }
    if (!replaced) text += a.GetObjText(i);
  }
  return text;
}

// Letters at shared places: every reading has the same length, and the characters at one index lie at one place of
// the page. A '~' is no object there; a '|' ends the line, and the next line lies 50 pixels lower. Letters have the
// heights of print: x-height letters are two thirds as tall as capitals, ascenders and digits. The object at the
// index `tall` is three lines high, as a drop capital is.
class SlotLayout {
 public:
  explicit SlotLayout(const std::vector<std::u16string_view>& readings) {
    size_t n = readings.front().size();
    xs_.resize(n);
    tops_.resize(n);
    int x = 100, top = 100;
    for (size_t i = 0; i < n; ++i) {
      bool glyph = false, lineEnd = false;
      for (std::u16string_view r : readings) {
        glyph = glyph || (r[i] != u' ' && r[i] != u'~' && r[i] != u'|');
        lineEnd = lineEnd || r[i] == u'|';
      }
      xs_[i] = x;
      tops_[i] = top;
      if (lineEnd) {
        x = 100;
        top += 50;
      } else {
        x += glyph ? LetterLines::kPitch : LetterLines::kPitch / 2;
      }
    }
  }

  CLetterCont Letters(std::u16string_view text, int module, int tall = -1) const {
    CLetterCont cont;
    auto add = [&](char16_t code, int left, int lineTop, int width, uint16_t layout, int height, int drop) {
      LETTER letter = MakeLetter(code);
      int top = lineTop + LetterLines::kHeight - height + drop;
      SetBox(letter, {left, top, left + width, top + height});
      letter.baseLine = static_cast<uint16_t>(lineTop + LetterLines::kHeight);
      letter.textSize = LetterLines::kHeight;
      letter.language = LANG_ENG;
      SetModuleId(letter, module);
      SetLayout(letter, layout);
      cont.AddLetter(letter);
    };
    static constexpr std::u16string_view kSmall =
        u"acemnorsuvwxz\u03B1\u03B5\u03B9\u03BA\u03BD\u03BF\u03C3\u03C5\u03C9";
    static constexpr std::u16string_view kDescending = u"gjpqy\u03B7\u03C1";
    constexpr int kSmallHeight = 2 * LetterLines::kHeight / 3;
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t code = text[i];
      if (code == u'~') continue;
      if (code == u'|' || code == u' ') {
        if (!cont.Empty()) SetLayout(cont.Last(), POS_WORD_END);
        bool lineEnd = code == u'|';
        add(u' ', xs_[i], tops_[i], lineEnd ? 0 : LetterLines::kPitch / 2, lineEnd ? POS_LINE_END : 0,
            LetterLines::kHeight, 0);
        continue;
      }
      int height = LetterLines::kHeight, drop = 0;
      if (kSmall.find(code) != std::u16string_view::npos) height = kSmallHeight;
      if (code == u'.' || code == u',') height = LetterLines::kHeight / 5;
      if (code == u':' || code == u';') height = kSmallHeight - 2;
      if (kDescending.find(code) != std::u16string_view::npos) drop = LetterLines::kHeight - kSmallHeight;
      if (static_cast<int>(i) == tall) {
        height = 3 * LetterLines::kHeight;
        drop = 2 * LetterLines::kHeight;
      }
      add(code, xs_[i], tops_[i], LetterLines::kPitch - 4, 0, height, drop);
    }
    return cont;
  }

 private:
  std::vector<int> xs_, tops_;
};

// The engine read one more unit into the letter at `index`: a letter with the same box follows it, and the word end
// moves onto it, so that the result holds both units in one object.
void AddUnit(CLetterCont& letters, int index, char16_t code) {
  LETTER unit = letters[index];
  unit.code = code;
  SetLayout(letters[index], POS_WORD_END, false);
  letters.InsertLetter(index + 1, unit);
}

// The results of one case, their alignment and a dictionary of the given words.
class SpellAgentCase {
 public:
  explicit SpellAgentCase(std::initializer_list<std::u16string_view> words)
      : SpellAgentCase(std::vector<std::u16string_view>(words)) {}
  explicit SpellAgentCase(const std::vector<std::u16string_view>& words) {
    EXPECT_EQ(SpellInit(), REC_OK);
    std::string path = folder_.Write("words.txt", "");
    EXPECT_EQ(ChkLoadUserDict(path.c_str(), &dictionary_, nullptr), REC_OK);
    for (std::u16string_view word : words) {
      std::u16string w(word);
      ChkAddUDWord(dictionary_, nullptr, w.c_str(), 0);
    }
    EXPECT_EQ(ChkAttachDicts(&dictionary_, 1, &handle_), REC_OK);
    // The dictionaries are asked for the words of a zone of a page.
    EXPECT_EQ(kRecCreateImg(0, kPageWidth, kPageHeight, 300, 300, 1, &pageHandle_), REC_OK);
    const CPageRef page(pageHandle_);
    ZONE zone{};
    zone.rect = {0, 0, kPageWidth, kPageHeight};
    zone.type = ZT_FLOW;
    page->InsertOCRZone(0, zone);
    page_ = page.Get();
  }
  ~SpellAgentCase() {
    ChkFreeCheckHandle(handle_);
    kRecFreeImg(pageHandle_);
    SpellQuit();
  }

  // Reads each result from lines of text; every further line of a reading starts 50 pixels lower.
  void Read(CVoteRes& res, std::initializer_list<std::u16string_view> lines, int module) {
    LetterLines letters(module);
    int top = 100;
    for (std::u16string_view line : lines) {
      letters.Line(line, 100, top);
      top += 50;
    }
    res.FreeObjs();
    res.readLetters(letters.Letters());
    res.SetCheck(handle_);
    res.SetPage(page_);
  }

  std::u16string VoteAligned(std::u16string_view a, std::u16string_view b, std::u16string_view c = {}, int tall = -1) {
    std::vector<std::u16string_view> readings = {a, b};
    if (!c.empty()) readings.push_back(c);
    return VoteLetters(Drawn(readings, tall));
  }

  // The letters of two or three readings at shared places, as the engines of VoteAligned deliver them.
  static std::vector<CLetterCont> Drawn(const std::vector<std::u16string_view>& readings, int tall = -1) {
    const SlotLayout layout(readings);
    const int modules[] = {kEngineSumbrak, kEngineTnd, kEngineLumeq};
    std::vector<CLetterCont> letters;
    for (size_t k = 0; k < readings.size(); ++k) letters.push_back(layout.Letters(readings[k], modules[k], tall));
    return letters;
  }

  // Lets the page hold text of the language, as its language record says after detection.
  void EnableLanguage(int language) {
    page_->ChrStrucInit();
    page_->GetLangInfo()->languages[static_cast<size_t>(language)] = 1;
  }

  // Votes two or three letter containers, first one first, as a test has drawn and perhaps changed them.
  std::u16string VoteLetters(const std::vector<CLetterCont>& letters) {
    CVoteRes* targets[] = {&a_, &b_, &c_};
    for (size_t k = 0; k < letters.size(); ++k) {
      CVoteRes& res = *targets[k];
      res.FreeObjs();
      res.readLetters(letters[k]);
      res.SetCheck(handle_);
      res.SetPage(page_);
    }
    bool third = letters.size() > 2;
    // The results were refilled in place: their old alignments are stale.
    for (const CVoteRes* res : {&a_, &b_, &c_}) synchs_.deleteSynch(res);
    agent_.Reset();
    agent_.Conduct(&synchs_, &a_, &b_, third ? &c_ : nullptr);
    return Applied(agent_, a_, b_, third ? &c_ : nullptr);
  }

  std::u16string Vote(std::initializer_list<std::u16string_view> a, std::initializer_list<std::u16string_view> b,
                      std::initializer_list<std::u16string_view> c = {}) {
    Read(a_, a, kEngineSumbrak);
    Read(b_, b, kEngineTnd);
    bool third = c.size() > 0;
    if (third) Read(c_, c, kEngineLumeq);
    for (const CVoteRes* res : {&a_, &b_, &c_}) synchs_.deleteSynch(res);
    agent_.Reset();
    agent_.Conduct(&synchs_, &a_, &b_, third ? &c_ : nullptr);
    return Applied(agent_, a_, b_, third ? &c_ : nullptr);
  }

  const CVAgentSpell& agent() const { return agent_; }
  CPage* page() const { return page_; }
  HCHK check() const { return handle_; }

 private:
  static constexpr int kPageWidth = 2400;
  static constexpr int kPageHeight = 1200;

  const StartedLibrary library_;
  const TempFolder folder_;
  HPAGE pageHandle_ = nullptr;
  CPage* page_ = nullptr;
  HDICT dictionary_ = nullptr;
  HCHK handle_ = nullptr;
  CVoteRes a_, b_, c_;
  CVSynchManager synchs_;
  CVAgentSpell agent_;
};

struct VoteCase {
  const char* name;
  std::vector<std::u16string_view> a, b, c;
  std::u16string_view expected;
};

constexpr std::initializer_list<std::u16string_view> kWords = {
    u"the",   u"quick", u"brown", u"fox", u"jumps", u"over",    u"lazy", u"dog",  u"today", u"to",         u"day",
    u"write", u"mail",  u"at",    u"Der", u"Hund",  u"schläft", u"word", u"well", u"known", u"well-known", u"window"};

// The words that the random readings are made of.
const std::vector<std::u16string_view> kVocabulary = {u"the",  u"quick", u"brown", u"fox",   u"jumps", u"over",
                                                      u"lazy", u"dog",   u"today", u"write", u"mail",  u"word"};

std::u16string Joined(const std::vector<std::u16string_view>& lines) {
  std::u16string text;
  for (std::u16string_view line : lines) {
    text += line;
    text += u' ';
  }
  return text;
}

TEST(SpellAgent, EqualReadingsAreLeftAlone) {
  SpellAgentCase vote(kWords);
  EXPECT_EQ(vote.Vote({u"the quick brown fox"}, {u"the quick brown fox"}), Joined({u"the quick brown fox"}));
  EXPECT_EQ(vote.agent().GetObjectionCount(), 0);
  EXPECT_EQ(vote.Vote({u"the quick fox"}, {u"the quick fox"}, {u"the quick fox"}), Joined({u"the quick fox"}));
  EXPECT_EQ(vote.agent().GetObjectionCount(), 0);
}

TEST(SpellAgent, EmptyResults) {
  SpellAgentCase vote(kWords);
  CVoteRes a, b;
  CVSynchManager synchs;
  CVAgentSpell agent;
  EXPECT_TRUE(agent.Conduct(&synchs, &a, &b, nullptr));
  EXPECT_EQ(agent.GetObjectionCount(), 0);
  vote.Read(b, {u"the fox"}, kEngineTnd);
  b.SetEngine("tnd");
  EXPECT_TRUE(agent.Conduct(&synchs, &a, &b, nullptr));
  EXPECT_EQ(Text(a), Text(b));
  EXPECT_STREQ(a.GetEngine(), "tnd");
  EXPECT_EQ(agent.GetObjectionCount(), 0);
}

TEST(SpellAgent, TableOfReadings) {
  const VoteCase cases[] = {
      {"a reject in A", {u"the qu\uFFFDck fox"}, {u"the quick fox"}, {}, u"the quick fox "},
      {"a misread letter in A", {u"the quick brovn fox"}, {u"the quick brown fox"}, {}, u"the quick brown fox "},
      {"a misread letter in B stays out",
       {u"the quick brown fox"},
       {u"the quick brovn fox"},
       {},
       u"the quick brown fox "},
      {"B and C agree", {u"the qvick fox"}, {u"the quick fox"}, {u"the quick fox"}, u"the quick fox "},
      {"the dictionary word of C", {u"the lazv dog"}, {u"the lazx dog"}, {u"the lazy dog"}, u"the lazy dog "},
      {"C reads A's word letter for letter",
       {u"the windov fox"},
       {u"the window fox"},
       {u"the windov fox"},
       u"the windov fox "},
  };
  for (const VoteCase& c : cases) {
    SpellAgentCase vote(kWords);
    std::u16string result;
    if (c.c.empty())
      result = vote.Vote({c.a.front()}, {c.b.front()});
    else
      result = vote.Vote({c.a.front()}, {c.b.front()}, {c.c.front()});
    EXPECT_EQ(Utf8(result), Utf8(c.expected)) << c.name;
  }
}

struct AlignedCase {
  const char* name;
  std::u16string_view a, b, c;
  std::u16string_view expected;
  int tall = -1;
};

TEST(SpellAgent, TableOfAlignedReadings) {
  const AlignedCase cases[] = {
      // The space after the speck stays; the vote tidies double spaces when it writes its letters.
      {"a speck between words", u"the fox ,;, jumps|over|", u"the fox ~~~~jumps|over|", {}, u"the fox  jumps over "},
      {"a speck glued to a word", u".the fox|", u"~the fox|", {}, u"the fox "},
      {"quotes", u"the 'fox' jumps|", u"the \"fox\" jumps|", u"the \"fox\" jumps|", u"the \"fox\" jumps "},
      {"a split word", u"the fox jum ps|", u"the fox jum~ps|", {}, u"the fox jumps "},
      {"a glued word", u"the quick~fox jumps|", u"the quick fox jumps|", {}, u"the quick fox jumps "},
      {"a missing line", u"the quick fox|~~~~~~~~~~|", u"the quick fox|jumps over|", {}, u"the quick fox jumps over "},
      // Two thirds of two words, counted in whole words, is one.
      {"a missing line with one dictionary word of two",
       u"the quick fox|~~~~~~~~~~~|",
       u"the quick fox|jumps qzxwv|",
       {},
       u"the quick fox jumps qzxwv "},
      {"a drop capital", u"~er Hund|~schläft|", u"Der Hund|~schläft|", {}, u"Der Hund schläft ", 0},
      {"a letter o for a zero", u"the 1o5 dog|", u"the 105 dog|", {}, u"the 105 dog "},
      {"a pound sign that only B reads", u"the ~125 dog|", u"the \u00A3125 dog|", {}, u"the \u00A3125 dog "},
      {"a glued stop", u"the lazy~ Dog|", u"the lazy. Dog|", {}, u"the lazy. Dog "},
      {"a contact label", u"call Tel.;|", u"call tel.:|", {}, u"call tel.: "},
      {"a contact label that A reads as six objects", u"call Tel.,:|", u"call tel.~:|", {}, u"call tel.: "},
      {"B and C read a lower-case word", u"the Quick fox|", u"the quick fox|", u"the quick fox|", u"the quick fox "},
      {"two dictionary words of B against a glued non-word that C shares", u"the lazy~dog jumps|",
       u"the lazy dog jumps|", u"the lazy~dog jumps|", u"the lazy dog jumps "},
  };
  for (const AlignedCase& c : cases) {
    SpellAgentCase vote(kWords);
    std::u16string result = vote.VoteAligned(c.a, c.b, c.c, c.tall);
    EXPECT_EQ(Utf8(result), Utf8(c.expected)) << c.name;
  }
}

// The whole vote with the Zelto engine's reading first, as the combined engine ranks it. One space that the Tindral
// engine's reading leaves out is judged by the rule for one break; where a third reading also splits the word
// differently from the first, the word is left to the rules for several breaks, and the first reading stands.
TEST(SpellAgent, ZeltoFirstSpaceJudgedByTheOtherReadings) {
  constexpr int kEngineZelto = 15;
  struct Case {
    std::u16string_view zelto, tindral, sumbrak;  // no Sumbrak reading: a vote of two
    std::string expected;
    int widened = -1;  // the Zelto letter at this index takes in the slot that follows it, as a digit with its point
  };
  const Case cases[] = {
      {u"the \"fox \" dog|", u"the \"fox~\" dog|", {}, "the \"fox\" dog"},
      {u"the fox 's dog|", u"the fox~'s dog|", {}, "the fox's dog"},
      {u"the \"fox \" dog|", u"the \"fox \" dog|", {}, "the \"fox \" dog"},
      {u"the \"fox \" dog|", u"the \"fox~\" dog|", u"the \"fox~\" dog|", "the \"fox \" dog"},
      // A point or a comma in figures that the two other engines read and the first sets as a space is a mark.
      {u"cotton wool sacks 482~ 35|", u"cotton wool sacks 482.~35|", u"cotton wool sacks 482.~35|",
       "cotton wool sacks 482.35", 20},
      {u"cotton wool sacks 12~ 482|", u"cotton wool sacks 12,~482|", u"cotton wool sacks 12,~482|",
       "cotton wool sacks 12,482", 19},
      // The same marks, a hyphen and an apostrophe too, read by the others where the first engine's space lies.
      {u"cotton wool sacks 482 35|", u"cotton wool sacks 482.35|", u"cotton wool sacks 482.35|",
       "cotton wool sacks 482.35"},
      {u"cotton wool sacks 482 35|", u"cotton wool sacks 482.35|", {}, "cotton wool sacks 482.35"},
      {u"cotton wool sacks 12 482|", u"cotton wool sacks 12,482|", u"cotton wool sacks 12,482|",
       "cotton wool sacks 12,482"},
      {u"cotton well kept sacks|", u"cotton well-kept sacks|", u"cotton well-kept sacks|", "cotton well-kept sacks"},
      {u"cotton ship s sacks|", u"cotton ship's sacks|", u"cotton ship's sacks|", "cotton ship's sacks"},
      // A space that the page sets between digit groups stays where the others read none.
      {u"cotton wool sacks 7 482|", u"cotton wool sacks 7~482|", u"cotton wool sacks 7~482|",
       "cotton wool sacks 7 482"},
  };
  for (const Case& c : cases) {
    SpellAgentCase vote(kWords);
    const SlotLayout layout(c.sumbrak.empty() ? std::vector<std::u16string_view>{c.zelto, c.tindral}
                                              : std::vector<std::u16string_view>{c.zelto, c.sumbrak, c.tindral});
    CLetterCont strong = layout.Letters(c.zelto, kEngineZelto);
    if (c.widened >= 0) {
      RECT box = Box(strong[c.widened]);
      box.right += LetterLines::kPitch;
      SetBox(strong[c.widened], box);
    }
    CLetterCont weak = layout.Letters(c.tindral, kEngineTnd);
    CLetterCont voted;
    if (c.sumbrak.empty()) {
      ASSERT_EQ(VoteUltoA(&voted, vote.page(), vote.check(), &strong, &weak), REC_OK);
    } else {
      CLetterCont medium = layout.Letters(c.sumbrak, kEngineSumbrak);
      ASSERT_EQ(VoteUltoB(&voted, vote.page(), vote.check(), &strong, &medium, &weak), REC_OK);
    }
    std::string words;
    for (char16_t code : Text(voted)) {
      if (code == u' ' && (words.empty() || words.back() == ' ')) continue;
      words += code < 0x80 ? static_cast<char>(code) : '?';
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    EXPECT_EQ(words, c.expected) << Utf8(c.zelto) << " | " << Utf8(c.sumbrak);
  }
}

// The letters of a text without its spaces.
std::string LettersOf(std::u16string_view text) {
  std::string out;
  for (char16_t code : text)
    if (code != u' ') out += code < 0x80 ? static_cast<char>(code) : '?';
  return out;
}

// The whole vote of two or three readings, first the Zelto engine's, each line laid out at its own pitch.
std::u16string VoteShifted(const std::vector<std::u16string>& readings) {
  constexpr int kEngineZelto = 15;
  SpellAgentCase vote(kWords);
  const int modules[] = {kEngineZelto, kEngineSumbrak, kEngineTnd};
  std::vector<CLetterCont> inputs;
  for (size_t k = 0; k < readings.size(); ++k) {
    LetterLines lines(modules[k]);
    lines.Line(readings[k]);
    inputs.push_back(lines.Letters());
  }
  CLetterCont voted;
  const RECERR code = inputs.size() == 2
                          ? VoteUltoA(&voted, vote.page(), vote.check(), &inputs[0], &inputs[1])
                          : VoteUltoB(&voted, vote.page(), vote.check(), &inputs[0], &inputs[1], &inputs[2]);
  EXPECT_EQ(code, REC_OK);
  return Text(voted);
}

// Readings that differ only by a space, each laid out at its own pitch, so that the letters after the space lie half a
// pitch apart and are partly unlinked or linked to spaces. Whatever the vote makes of the space, it takes every letter
// once: no word comes out twice and none loses a letter.
TEST(SpellAgent, ShiftedReadingsTakeEachLetterOnce) {
  const std::vector<std::vector<std::u16string_view>> cases = {
      // A word of the other readings that lies on the first reading's own, unlinked word.
      {u"one \"Etchmiatzin \" two three", u"one \"Etchmiatzin\" two three", u"one \"Etchmiatzin\" two three"},
      {u"one \"Etchmiatzin\" two three", u"one \"Etchmiatzin \" two three", u"one \"Etchmiatzin\" two three"},
      {u"o x dog", u"ox dog"},
      {u"ox dog", u"o x dog"},
      // A word of A replaced by the other reading's run, which holds only part of its letters.
      {u"mail word write word tod ay", u"mail word write word today"},
      {u"ox dog", u"o x dog", u"o x dog"},
      {u"fox\" dog", u"fox \" dog", u"fox \" dog"},
      // A letter of A that B and C read beside it is no speck.
      {u"x y d", u"xy d", u"xy d"},
      {u"fox \" a", u"fox\" a", u"fox\" a"},
      // B's word in place of A's objects linked to it, where the rest of A's word is unlinked.
      {u"l azy\" word jumps", u"lazy\" word jumps"},
      {u"q uick fox", u"quick fox"},
  };
  for (const std::vector<std::u16string_view>& readings : cases) {
    const std::u16string voted = VoteShifted(std::vector<std::u16string>(readings.begin(), readings.end()));
    EXPECT_EQ(LettersOf(voted), LettersOf(readings[0])) << Utf8(voted);
  }
}

// Random lines of two readings, each with a space added or left out somewhere: every letter comes out once.
TEST(SpellAgent, RandomShiftedReadingsTakeEachLetterOnce) {
  std::mt19937 random(3);
  for (int round = 0; round < 100; ++round) {
    std::u16string truth;
    for (int k = 0; k < 5; ++k) {
      if (k) truth += u' ';
      truth += kVocabulary[random() % kVocabulary.size()];
      if (random() % 4 == 0) truth += u'"';
    }
    std::vector<std::u16string> readings(2, truth);
    for (std::u16string& reading : readings) {
      if (random() % 2) continue;
      const size_t at = 1 + random() % (reading.size() - 1);
      if (reading[at] == u' ')
        reading.erase(at, 1);
      else
        reading.insert(at, 1, u' ');
    }
    const std::u16string voted = VoteShifted(readings);
    EXPECT_EQ(LettersOf(voted), LettersOf(truth)) << Utf8(readings[0]) << " | " << Utf8(readings[1]);
  }
}

// The same readings with the roles turned: where A already reads the right text and B the damaged one, A stays.
TEST(SpellAgent, RightReadingsOfAAreKept) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"the fox ~~~~jumps|over|", u"the fox ,;, jumps|over|"},
      {u"the quick fox jumps|", u"the quick~fox jumps|"},
      {u"the fox jum~ps|", u"the fox jum ps|"},
      {u"the 105 dog|", u"the 1o5 dog|"},
      {u"the quick brown fox|", u"the quick brovn fox|"},
      {u"the lazy dog|", u"the lazv dog|"},
  };
  for (const auto& [right, damaged] : cases) {
    SpellAgentCase vote(kWords);
    std::u16string expected;
    for (char16_t c : right)
      if (c != u'~') expected += c == u'|' ? u' ' : c;
    EXPECT_EQ(Utf8(vote.VoteAligned(right, damaged)), Utf8(expected)) << Utf8(damaged);
  }
}

// In a zone whose text must stay as read, a word that only A and C read is judged by C's word at its place: where C
// reads a space there, C has no bracket to give.
TEST(SpellAgent, WordOfASureTextZoneThatBLacks) {
  SpellAgentCase vote(kWords);
  vote.page()->OCRZone(0)->Set(kZoneForm);
  EXPECT_EQ(Utf8(vote.VoteAligned(u"the x) fox|", u"the ~~ fox|", u"the  ) fox|")), "the x) fox ");
  EXPECT_EQ(Utf8(vote.VoteAligned(u"the x) fox|", u"the ~~ fox|", u"the ~) fox|")), "the ) fox ");
}

TEST(SpellAgent, MailAddressReadWithSpaces) {
  SpellAgentCase vote(kWords);
  EXPECT_EQ(Utf8(vote.VoteAligned(u"write info~@~acme.c0m|", u"write info @ acme.com|")), "write info@acme.com ");
}

// Planted non-words in A, with B reading those words right and misreading others of its own: the agent mends most
// of A's errors and spoils almost none of its right words.
TEST(SpellAgent, MendsPlantedNonWordsAndKeepsRightOnes) {
  SpellAgentCase vote(kWords);
  std::mt19937 random(7);
  int planted = 0, mended = 0, right = 0, spoiled = 0;
  for (int line = 0; line < 40; ++line) {
    std::u16string a, b, truth;
    for (int k = 0; k < 5; ++k) {
      std::u16string word(kVocabulary[random() % kVocabulary.size()]);
      std::u16string wa = word, wb = word;
      // Letters swapped for letters of the same width keep the readings aligned.
      if (random() % 5 == 0) wa[random() % wa.size()] = u'x';
      if (random() % 10 == 0 && wa == word) wb[random() % wb.size()] = u'q';
      if (k > 0) {
        a += u' ';
        b += u' ';
        truth += u' ';
      }
      a += wa;
      b += wb;
      truth += word;
    }
    a += u'|';
    b += u'|';
    std::u16string result = vote.VoteAligned(a, b);
    size_t ra = 0, rt = 0, rr = 0;
    auto nextWord = [](const std::u16string& text, size_t& at) {
      while (at < text.size() && (text[at] == u' ' || text[at] == u'|')) ++at;
      size_t start = at;
      while (at < text.size() && text[at] != u' ' && text[at] != u'|') ++at;
      return text.substr(start, at - start);
    };
    for (int k = 0; k < 5; ++k) {
      std::u16string wa = nextWord(a, ra), wt = nextWord(truth, rt), wr = nextWord(result, rr);
      if (wa != wt) {
        ++planted;
        mended += wr == wt;
      } else {
        ++right;
        spoiled += wr != wt;
      }
    }
  }
  RecordProperty("mended", std::to_string(mended) + " of " + std::to_string(planted));
  RecordProperty("spoiled", std::to_string(spoiled) + " of " + std::to_string(right));
  ASSERT_GT(planted, 0);
  EXPECT_GE(mended * 100, planted * 80) << mended << " of " << planted;
  EXPECT_LT(spoiled * 100, right) << spoiled << " of " << right;
}

// Whole three-engine votes over lines whose words each engine misreads independently, one word in twenty: the voted
// text has at most half the word errors of the best reading, whichever engine reads first.
TEST(SpellAgent, ThreeEngineVotesHalveTheWordErrors) {
  for (int first : {kEngineSumbrak, kEngineZelto}) {
    SpellAgentCase vote(kWords);
    std::mt19937 random(first);
    int errors[3] = {0, 0, 0};
    int voted = 0;
    for (int line = 0; line < 60; ++line) {
      std::vector<std::u16string> truth;
      for (int k = 0; k < 6; ++k) truth.emplace_back(kVocabulary[random() % kVocabulary.size()]);
      std::u16string texts[3];
      for (int e = 0; e < 3; ++e) {
        for (size_t k = 0; k < truth.size(); ++k) {
          std::u16string word = truth[k];
          if (random() % 20 == 0) {
            word[random() % word.size()] = u'x';
            if (word != truth[k]) ++errors[e];
          }
          texts[e] += (k ? u" " : u"") + word;
        }
      }
      int modules[3] = {first, kEngineTnd, first == kEngineZelto ? kEngineSumbrak : kEngineLumeq};
      CLetterCont inputs[3];
      for (int e = 0; e < 3; ++e) texts[e] += u'|';
      SlotLayout layout({texts[0], texts[1], texts[2]});
      for (int e = 0; e < 3; ++e) inputs[e] = layout.Letters(texts[e], modules[e]);
      CLetterCont result;
      ASSERT_EQ(VoteUltoB(&result, vote.page(), vote.check(), &inputs[0], &inputs[1], &inputs[2]), REC_OK);
      std::u16string out = Text(result);
      size_t at = 0;
      for (const std::u16string& word : truth) {
        while (at < out.size() && out[at] == u' ') ++at;
        size_t start = at;
        while (at < out.size() && out[at] != u' ') ++at;
        voted += out.substr(start, at - start) != word;
      }
    }
    int best = std::min({errors[0], errors[1], errors[2]});
    RecordProperty(first == kEngineZelto ? "zelto" : "sumbrak",
                   std::to_string(voted) + " voted errors, best input " + std::to_string(best));
    ASSERT_GT(best, 0);
    EXPECT_LE(2 * voted, best) << voted << " against " << best << " with engine " << first << " first";
  }
}

// Whole two-engine votes with a dictionary: planted non-words of the first reading are mended where the second
// reading has the word, and right words are not spoiled by the second reading's own errors.
TEST(SpellAgent, TwoEngineVotesMendNonWords) {
  SpellAgentCase vote(kWords);
  std::mt19937 random(11);
  int planted = 0, mended = 0, right = 0, spoiled = 0;
  for (int line = 0; line < 60; ++line) {
    std::vector<std::u16string> truth, first, second;
    std::u16string a, b;
    for (int k = 0; k < 6; ++k) {
      std::u16string word(kVocabulary[random() % kVocabulary.size()]);
      std::u16string wa = word, wb = word;
      // Misreadings vary, as they do on a page: a word misread the same way again and again would be learnt by the
      // vote's dictionary of the document.
      static constexpr std::u16string_view kWrong = u"qxzjkvw";
      if (random() % 6 == 0) wa[random() % wa.size()] = kWrong[random() % kWrong.size()];
      if (wa == word && random() % 10 == 0) wb[random() % wb.size()] = kWrong[random() % kWrong.size()];
      a += (k ? u" " : u"") + wa;
      b += (k ? u" " : u"") + wb;
      truth.push_back(word);
      first.push_back(wa);
    }
    a += u'|';
    b += u'|';
    SlotLayout layout({a, b});
    CLetterCont strong = layout.Letters(a, kEngineSumbrak), weak = layout.Letters(b, kEngineTnd), result;
    ASSERT_EQ(VoteUltoA(&result, vote.page(), vote.check(), &strong, &weak), REC_OK);
    std::u16string out = Text(result);
    size_t at = 0;
    for (size_t k = 0; k < truth.size(); ++k) {
      while (at < out.size() && out[at] == u' ') ++at;
      size_t start = at;
      while (at < out.size() && out[at] != u' ') ++at;
      bool ok = out.substr(start, at - start) == truth[k];
      if (first[k] != truth[k]) {
        ++planted;
        mended += ok;
      } else {
        ++right;
        spoiled += !ok;
      }
    }
  }
  RecordProperty("mended", std::to_string(mended) + " of " + std::to_string(planted));
  RecordProperty("spoiled", std::to_string(spoiled) + " of " + std::to_string(right));
  ASSERT_GT(planted, 0);
  EXPECT_GE(mended * 100, planted * 80) << mended << " of " << planted;
  EXPECT_LT(spoiled * 100, right) << spoiled << " of " << right;
}

// Random readings: deletions, swapped letters and empty boxes must leave every objection inside its results.
TEST(SpellAgent, RandomDamageKeepsObjectionsInsideTheResults) {
  SpellAgentCase vote(kWords);
  std::mt19937 random(20261228);
  const std::u16string base = u"the quick brown fox jumps over the lazy dog today";
  for (int round = 0; round < 200; ++round) {
    std::u16string a = base, b = base, c = base;
    for (std::u16string* text : {&a, &b, &c}) {
      for (int k = 0; k < 4; ++k) {
        size_t at = random() % text->size();
        switch (random() % 4) {
          case 3: (*text)[at] = u'.'; break;
          case 0:
            if (text->size() > 4) text->erase(at, 1);
            break;
          case 1:
            if (at + 1 < text->size()) std::swap((*text)[at], (*text)[at + 1]);
            break;
          default: (*text)[at] = u'\uFFFD';
        }
      }
    }
    CVoteRes ra, rb, rc;
    vote.Read(ra, {a}, kEngineSumbrak);
    vote.Read(rb, {b}, kEngineTnd);
    vote.Read(rc, {c}, kEngineLumeq);
    // Empty boxes: some objects of A lose their width.
    for (int i = round % 5; i < ra.GetCount(); i += 7) ra.GetObj(i).letter.width = 0;
    for (int i = round % 3; i < rb.GetCount(); i += 11) rb.GetObj(i).letter.height = 0;
    CVSynchManager synchs;
    CVAgentSpell agent;
    agent.Conduct(&synchs, &ra, &rb, round % 2 ? &rc : nullptr);
    for (int k = 0; k < agent.GetObjectionCount(); ++k) {
      const CVObjection& o = agent.Objections()[k];
      EXPECT_GE(o.first, 0);
      EXPECT_LE(o.first + o.count, ra.GetCount());
      const CVoteRes& src = o.source == kSourceC ? rc : rb;
      if (o.sourceFirst > 0 || o.sourceCount > 0) {
        EXPECT_LE(o.sourceFirst + o.sourceCount, src.GetCount());
      }
    }
  }
}

// A word that A reads in Latin letters and B in those of Greek or Cyrillic, or the other way round, where no dictionary
// knows either: text of the page's script takes its own letters, unless A's word is a Latin abbreviation in capitals
// that the script has no twins for; Latin text takes the Latin letters.
TEST(SpellAgent, WordsReadInTwoScripts) {
  struct Case {
    const char* name;
    int language;
    std::u16string_view a, b, expected;
  };
  const Case cases[] = {
      {"Greek read as Latin", LANG_GRE, u"the Avokoivwon fox|",
       u"the \u0391\u03BD\u03BF\u03BA\u03BF\u03AF\u03BD\u03C9\u03C3\u03B7 fox|",
       u"the \u0391\u03BD\u03BF\u03BA\u03BF\u03AF\u03BD\u03C9\u03C3\u03B7 fox "},
      {"Greek kept against Latin", LANG_GRE, u"the \u0391\u03BD\u03BF\u03BA\u03BF\u03AF\u03BD\u03C9\u03C3\u03B7 fox|",
       u"the Avokoivwon fox|", u"the \u0391\u03BD\u03BF\u03BA\u03BF\u03AF\u03BD\u03C9\u03C3\u03B7 fox "},
      {"Russian read as Latin twins", LANG_RUS, u"the MOCKBA fox|", u"the \u041C\u041E\u0421\u041A\u0412\u0410 fox|",
       u"the \u041C\u041E\u0421\u041A\u0412\u0410 fox "},
      {"a Latin abbreviation in Russian text", LANG_RUS, u"the CERN fox|", u"the \u0421\u0415\u041A\u041C fox|",
       u"the CERN fox "},
      {"a Latin abbreviation in Greek text", LANG_GRE, u"the GNU fox|", u"the \u0393\u039D\u03A5 fox|",
       u"the GNU fox "},
      {"Latin text", LANG_ENG, u"the q\u03BFx fox|", u"the qox fox|", u"the qox fox "},
  };
  for (const Case& c : cases) {
    SpellAgentCase vote(kWords);
    vote.EnableLanguage(c.language);
    EXPECT_EQ(vote.VoteAligned(c.a, c.b), c.expected) << c.name;
  }
}

// A Vietnamese word that B reads from the dictionary and C reads with the same letters: C's last object holds one
// more unit, which does not make it a different word.
TEST(SpellAgent, VietnameseWordOfBThatCReadsWithAnExtraUnit) {
  const std::vector<std::u16string_view> readings = {u"the ti\u00EAng fox|", u"the ti\u1EBFng fox|",
                                                     u"the ti\u1EBFng fox|"};
  for (const bool extraUnit : {false, true}) {
    SCOPED_TRACE(extraUnit);
    SpellAgentCase vote({u"the", u"ti\u1EBFng", u"fox"});
    vote.EnableLanguage(LANG_VIE);
    std::vector<CLetterCont> letters = SpellAgentCase::Drawn(readings);
    if (extraUnit) AddUnit(letters[2], 8, u'\u0301');
    EXPECT_EQ(vote.VoteLetters(letters), u"the ti\u1EBFng fox ");
  }
}

// Letter-spaced text that A reads as one word, its gaps holding thin dots, and B as words: B's two-letter words are
// taken only where B reads letters and spaces up to the word end.
TEST(SpellAgent, TwoLetterWordsOfBInLetterSpacedText) {
  struct Case {
    std::u16string_view a, b, expected;
  };
  const Case cases[] = {
      {u"the t~o.d~a~y.i~s fox|", u"the t~o d~a~y i~s fox|", u"the to day is fox "},
      {u"the t~o.d~a~y.i~s.5 fox|", u"the t~o d~a~y i~s 5 fox|", u"the to.day is.5 fox "},
  };
  for (const Case& c : cases) {
    SpellAgentCase vote({u"the", u"to", u"day", u"is", u"fox"});
    std::vector<CLetterCont> letters = SpellAgentCase::Drawn({c.a, c.b});
    for (LETTER& letter : letters[0]) {
      if (letter.code != u'.') continue;
      letter.left = static_cast<decltype(letter.left)>(letter.left + 6);
      letter.width = 2;
    }
    EXPECT_EQ(Utf8(vote.VoteLetters(letters)), Utf8(c.expected)) << Utf8(c.b);
  }
}

// A word before a letter-spaced run on its line is letter-spaced too when its letters stand, on average, at least
// three quarters of their width apart: each of its letters but the last then gets a word end. Letters that overlap
// count with their overlap, and a word whose letters overlap more than they stand apart is no letter-spaced word.
TEST(SpellAgent, LetterSpacingOfTheWordBeforeASpacedRun) {
  struct Case {
    std::array<int, 3> gaps;  // between the four letters of "well", each 8 pixels wide
    bool spaced;
  };
  // Three quarters of the mean width of the four letters is 6 pixels.
  const Case cases[] = {
      {{12, 12, 12}, true}, {{6, 6, 6}, true}, {{5, 6, 6}, false}, {{-4, 10, 10}, false}, {{-6, -6, 4}, false},
  };
  constexpr int kWell = 4;  // the index of the w of "well"
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.gaps));
    SpellAgentCase vote({u"the", u"well", u"fox"});
    // A reads the capitals of the run as one word, their gaps wider than they are; B reads them apart.
    std::vector<CLetterCont> letters = SpellAgentCase::Drawn({u"the well T~O~D~A~Y fox|", u"the well T O D A Y fox|"});
    for (int i = 0; i < 5; ++i) letters[0][kWell + 5 + i].width = 8;
    int left = letters[0][kWell].left;
    for (int i = 0; i < 4; ++i) {
      LETTER& letter = letters[0][kWell + i];
      letter.left = static_cast<decltype(letter.left)>(left);
      letter.width = 8;
      if (i < 3) left += 8 + c.gaps[static_cast<size_t>(i)];
    }
    vote.VoteLetters(letters);
    std::vector<int> wordEnds;
    for (int k = 0; k < vote.agent().GetObjectionCount(); ++k) {
      const CVObjection& o = vote.agent().Objections()[k];
      if (o.count == 0 && o.IsMark() && o.code == kToggleWordEnd && o.first > kWell && o.first < kWell + 4)
        wordEnds.push_back(o.first);
    }
    const std::vector<int> expected = c.spaced ? std::vector<int>{kWell + 1, kWell + 2, kWell + 3} : std::vector<int>{};
    EXPECT_EQ(wordEnds, expected);
  }
}

// A Vietnamese d that another engine reads with a stroke takes the stroke where it begins the word, unless the rest
// of the word is one that keeps the plain letter; a d inside a word is no such letter.
TEST(SpellAgent, VietnameseStrokedD) {
  const AlignedCase cases[] = {
      {"a stroked first letter", u"the da fox|", u"the \u0111a fox|", {}, u"the \u0111a fox "},
      {"a word that keeps the plain d", u"the d\u00E2n fox|", u"the \u0111\u00E2n fox|", {}, u"the d\u00E2n fox "},
      {"a word that keeps the plain d", u"the do fox|", u"the \u0111o fox|", {}, u"the do fox "},
      {"a d inside the word", u"the xda fox|", u"the x\u0111a fox|", {}, u"the xda fox "},
  };
  for (const AlignedCase& c : cases) {
    SpellAgentCase vote({u"the", u"fox"});
    vote.EnableLanguage(LANG_VIE);
    EXPECT_EQ(vote.VoteAligned(c.a, c.b), c.expected) << c.name;
  }
}

// Digit groups that A reads glued and B spaced. B's spaces before a digit are drawn over that digit, as an engine
// that puts its space boxes at the next letter does, so that the alignment links them. B's spacing is taken when
// every group it closes holds two digits or more, brackets and all.
TEST(SpellAgent, DigitGroupsThatBSpaces) {
  struct Case {
    std::u16string_view a, b, expected;
  };
  const Case cases[] = {
      {u"the (12)~34~56 dog|", u"the (12) 34 56 dog|", u"the (12) 34 56 dog "},
      {u"the (12)~3~456 dog|", u"the (12) 3 456 dog|", u"the (12)3456 dog "},
  };
  for (const Case& c : cases) {
    SpellAgentCase vote(kWords);
    std::vector<CLetterCont> letters = SpellAgentCase::Drawn({c.a, c.b});
    CLetterCont& b = letters[1];
    for (int i = 1; i + 1 < b.Count(); ++i) {
      if (b[i].code != u' ' || b[i - 1].code == u' ' || b[i + 1].code < u'0' || b[i + 1].code > u'9') continue;
      b[i].left = b[i + 1].left;
      b[i].width = 2;
    }
    EXPECT_EQ(Utf8(vote.VoteLetters(letters)), Utf8(c.expected)) << Utf8(c.b);
  }
}

}  // namespace
}  // namespace velmora::test
