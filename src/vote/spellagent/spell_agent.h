// The spell agent: walks the first result word by word and, where the readings of the engines differ, decides by
// dictionaries, character classes and the shapes of the letters which reading the voted text should take. It never
// edits a result's text; every decision is an objection that the decider applies.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vote/agents/vote_agent.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/spell_expert.h"
#include "vote/spellagent/vote_access.h"

namespace velmora {

class CPage;
class CVSynchManager;
class CVoteSync;

using spellagent::Side;

// The difference statistics of a run of one result against another.
struct SpellWordStats {
  int differing = 0;    // objects whose text differs
  int breaks = 0;       // break positions stored in the caller's list
  int ordered = 0;      // objects in a crossing of the reading orders
  int marked = 0;       // settled letters that the other reading contradicts
  int unmatched = 0;    // objects without a partner
  int lineEnds = 0;     // objects that end a line
  int breakGap = 0;     // mean gap after the break positions
  int meanWidth = 0;    // mean object width
  int ordinaryGap = 0;  // mean gap after the other objects that do not end a line
  uint8_t alphaDiffs = 0;
  uint8_t digitDiffs = 0;
  uint8_t quoteDiffs = 0;
  uint8_t bracketDiffs = 0;
  uint8_t otherDiffs = 0;
};

// Break lists of the word statistics.
inline constexpr int kBreakListSize = 16;
inline constexpr int kLongBreakListSize = 32;

// The sources of replacement objects.
inline constexpr uint8_t kFromB = kSourceB;
inline constexpr uint8_t kFromC = kSourceC;

// Everything the rules know of the current word: A's word and the corresponding words of B and C.
struct SpellWord {
  int pos = 0;  // the position after A's word
  int aStart = 0, aCount = 0;
  int bStart = -1, bEnd = -1, bCount = 0;
  int cStart = -1, cEnd = -1, cCount = 0;
  std::u16string_view aText, bText, cText;
  wc wcA{}, wcB{}, wcC{};
  SpellWordStats ab, ba, ac, ca;
  int breaksAB[kBreakListSize];
  int breaksBA[kBreakListSize];
  int breaksAC[kBreakListSize];
  int breaksCA[kBreakListSize];
  bool aOk = false, bOk = false, cOk = false;
  bool hasC = false;  // C's word was found
  int aEnd() const { return aStart + aCount; }
};

// A word of A beside a drop capital: its first object, its text and its distance from the capital.
struct DropCandidate {
  int first = 0;
  std::u16string_view text;
  int distance = 0;
};

// What the review of B's own words found out about a piece.
struct SecondPiece {
  int firstWord = -1;    // the first word start of the piece's words
  int lastWordEnd = -1;  // the last word end
  bool bullet = false;
  bool attribute = false;  // a settled letter, alone or before a space
};

// The break position of A against B and C and the crossing and unmatched marks of A's run.
struct SingleBreak {
  int b = -1;
  int breakAC = -1;
  bool f2 = false;
  bool f16 = false;
};

// A's and B's runs of a word whose boundaries disagree, grown to whole words.
struct Runs {
  int aStart = 0, aCount = 0, bStart = 0, bCount = 0;
};

// A stretch of a result's text: its offset in the pool and its length.
struct TextSpan {
  int offset = 0;
  int length = 0;
};

// Sets a switch of the agent for the span of one rule and puts back what it was.
class SwitchGuard {
 public:
  SwitchGuard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~SwitchGuard() { flag_ = saved_; }
  SwitchGuard(const SwitchGuard&) = delete;
  SwitchGuard& operator=(const SwitchGuard&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

class CVAgentSpell : public CVoteAgent {
 public:
  static constexpr const char* kName = "Spell.agent";

  CVAgentSpell();
  ~CVAgentSpell() override;
  CVAgentSpell(const CVAgentSpell&) = delete;
  CVAgentSpell& operator=(const CVAgentSpell&) = delete;

  static CVoteAgent* Create();

  bool Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c) override;

  // ---- Shared machinery of the rules ----

  void GetWordStats(const Side& xSide, const Side& ySide, const CVoteRes& x, const CVoteRes& y, int first, int count,
                    SpellWordStats* stats, int* breakList, int breakListSize);
  // Replaces A's objects [aFirst, aFirst + aCount) by the source run (source 0 B, 1 C). A source first of -1 with
  // count 0 deletes, an A count of 0 inserts. May record a line-end toggle and still answer false.
  bool AddRunObjection(int aFirst, int aCount, int xFirst, int xCount, uint16_t code, uint8_t source);
  bool splitsShiftedReading(int aFirst, int aCount, const CVoteRes& x, int xFirst, int xCount, uint8_t source) const;
  bool AddSplitRunObjection(int aFirst, int aCount, int xFirst, int xCount, uint16_t code, uint8_t source);
  void AddLineFlagToggles(int aFirst, int aCount, int bFirst, int bCount);
  // A text for A's objects, unless one of them already has new text.
  bool AddReplacementText(int first, int count, std::u16string_view text, const CVoteObj& model, uint16_t code);
  bool CheckDigitWord(const CVoteRes& x, const Side& xSide, int first, int count, int* next);

  // The switches that the run-shape score reads.
  bool shapeScoreOn() const { return shapeScoreSwitch_; }
  bool sizeClassesOn() const { return sizeClassSwitch_; }
  bool dispatching() const { return dispatchSwitch_; }

  // Working data of the current Conduct, read by the shared tests.
  const CVoteRes* resultA() const { return a_; }
  const CVoteRes* resultB() const { return b_; }
  const CVoteRes* resultC() const { return c_; }
  const Side& sideAB() const { return ab_; }
  const Side& sideBA() const { return ba_; }
  const Side& sideAC() const { return ac_; }
  const Side& sideCA() const { return ca_; }
  bool replacedAlready(int objIndex) const;
  int objectionCount() const;
  const CVObjection& objectionAt(int k) const;

 private:
  enum class AgreementVerdict { kNone, kWithB, kWithC, kUnsupported };

  // Set-up and the word loop.
  bool setUp(CVSynchManager* synchs);
  void runWordLoop(CVSpellExpert& spell, CVChrExpert& chr);
  int examineWord(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w, int& lastB);
  std::optional<int> examineEarly(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w);
  std::optional<int> examineCharacters(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w);
  std::optional<int> examineSpacing(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w);
  std::optional<int> examineAgreement(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w);
  std::optional<int> takeAgreedShortWord(const SpellWord& w);
  std::optional<int> takeAgreedReading(CVSpellExpert& spell, const SpellWord& w);
  std::optional<int> replaceKnownWord(const CVChrExpert& chr, const SpellWord& w);
  int replaceUnknownWord(const SpellWord& w);
  int takeWordOfB(const SpellWord& w);
  AgreementVerdict agreementVerdict(const SpellWord& w) const;
  bool thirdKeepsA(const CVChrExpert& chr, const SpellWord& w) const;
  bool spillsOverWord(const SpellWord& w) const;
  bool takePoundSign(const SpellWord& w);
  bool wordsMapOntoEachOther(const SpellWord& w) const;
  bool quotesAgentTakesB(CVSpellExpert& spell, const SpellWord& w);
  bool wordOnlyInA(SpellWord& w, CVSpellExpert& spell, CVChrExpert& chr);
  // C's word at A's word; for the word cascade a lone space of C at A's first object gives way to what follows it.
  enum class AtLoneSpace { kStepOver, kStay };
  bool findThirdWord(SpellWord& w, CVSpellExpert& spell, CVChrExpert& chr, AtLoneSpace atSpace);
  bool isExamined(int aStart) const;
  bool sureTextAt(const CVoteRes& res, int i) const;
  void releaseWorkingArrays();
  bool keepsLineEnd(int aFirst, int& aCount, const CVoteRes& x, int xFirst, int& xCount) const;
  bool insertionCoveredByOtherSource(int xFirst, int xCount, uint8_t source) const;

  // Word rules.
  bool CheckWordBoundary(int aStart, int aCount, int bMap, int* next);
  bool CheckMarkedLetters(const SpellWord& w);
  bool SplitLongRun(int aStart, int aCount, int xStart, const CVoteRes& x, const Side& aToX, const Side& xSide,
                    uint8_t source, int* next, CVSpellExpert& spell);
  bool CheckShortWord(CVSpellExpert& spell, const SpellWord& w);
  wc lineCensus(int aStart, int* lineLength) const;
  bool engineRulesAllowShortWord(const SpellWord& w) const;
  bool zeltoLineOfDigits(const SpellWord& w) const;
  bool CheckCapitalsInDictionary(CVSpellExpert& spell, const SpellWord& w);
  bool CheckSpacesAgree(const SpellWord& w);
  bool CheckLeaderRun(const SpellWord& w, int* next);
  bool CheckHyphenParts(CVSpellExpert& spell, const SpellWord& w);
  bool TryComposition(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool CheckThirdSplit(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool CheckRunAgainstOther(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool ReplaceRunFromOther(CVSpellExpert& spell, const CVoteRes& x, const Side& aToX, const Side& xToA, int aStart,
                           int aCount, int xStart, int xCount, int* next, bool aOk, bool xOk, uint8_t source,
                           const SpellWordStats& aStats, const SpellWordStats& xStats);
  bool CheckSplitObject(int aStart, int aCount, int* next);

  // Character rules.
  bool CheckAccentedWord(CVSpellExpert& spell, CVChrExpert& chr, int aStart, int aCount, int* next);
  bool CheckVietnamese(const SpellWord& w, int* next);
  bool CheckVietnameseD(int aObj, int otherObj, uint8_t source);
  bool CheckVietnameseHornU(const CVoteRes& other, const Side& otherToA, int otherStart, std::u16string_view otherText,
                            const wc& census, uint8_t source);
  bool CheckInitials(const SpellWord& w);
  bool CheckSmallMarks(const CVChrExpert& chr, const SpellWord& w);
  bool twinScriptContext(int aStart) const;
  bool CheckScriptMix(const SpellWord& w, int* next);
  bool CheckBracketLineBreak(int breakPos);
  bool CheckLetterODigitZero(int aStart, int aCount, int bStart, int mode);
  bool CheckSureBracket(const CVoteRes& x, int aStart, int aCount, int xStart, int xCount, std::u16string_view xText,
                        uint8_t source, int* next);

  // Case and sentence rules.
  bool CheckFinalStop(const CVChrExpert& chr, const SpellWord& w);
  bool CheckInitialCase(const CVChrExpert& chr, const SpellWord& w);
  bool CheckSentenceEnd(const SpellWord& w);
  bool CheckSentenceStop(const CVChrExpert& chr, const SpellWord& w);
  bool takeBWord(const SpellWord& w);

  // Short tokens.
  bool CheckPageNumber(const SpellWord& w);
  bool CheckCurrencySign(int bStart, int bCount);
  bool CheckGluedStop(const SpellWord& w);
  bool CheckContactLabel(const SpellWord& w);

  // Words whose boundaries disagree.
  bool DispatchBreaks(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool CheckSingleBreak(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool breakInsideA(CVSpellExpert& spell, const SpellWord& w, const SingleBreak& s, int* next);
  bool breakEndsA(CVSpellExpert& spell, const SpellWord& w, const SingleBreak& s, int* next);
  bool lastResort(CVSpellExpert& spell, const SpellWord& w, const SingleBreak& s, int wStart, int wEnd, int nStart,
                  int nEnd, int vStart, int vEnd, bool cReadsV, int* next);
  bool SettleByThird(int aFirst, int aCount, std::u16string_view text, int bPos);
  bool dictionaryVerdict(CVSpellExpert& spell, const CVoteRes& res, int first, int end, std::u16string_view other);
  bool CheckSeveralBreaks(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool severalInA(CVSpellExpert& spell, const SpellWord& w, const Runs& r, int* next);
  bool severalInB(CVSpellExpert& spell, const SpellWord& w, const Runs& r, int* next);
  bool digitGroupsClosed(int first, int end) const;
  // *rangeAllLetters tells whether B's reading up to its next word end, once found, is letters only.
  std::optional<bool> takeRangeToWordEnd(const SpellWord& w, const Runs& r, std::u16string_view ta, const wc& ca,
                                         int* next, bool* rangeAllLetters);
  bool takeWordsOfB(CVSpellExpert& spell, const SpellWord& w, const Runs& r, bool rangeAllLetters, int* next);
  bool takeThirdWord(const SpellWord& w, const Runs& r, int* next);
  bool ZeltoSingleBreak(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool zeltoSpaceInB(CVSpellExpert& spell, const SpellWord& w, int k, int* next);
  bool zeltoSpaceInA(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool ZeltoSeveralBreaks(CVSpellExpert& spell, const SpellWord& w, int* next);
  bool SpacedDigitsAgree(int aFirst, int aCount, int bFirst, int bCount);
  bool isNumberShapeOf(const wc& census, std::u16string_view text) const;
  bool CheckSpacedRun(CVSpellExpert& spell, const SpellWord& w, int& resume);
  // Whether a lone space of A's word, or the one after it, is linked to a mark that stands inside B's word.
  bool spaceReadAsMark(const SpellWord& w) const;
  bool TakeSpelledRun(CVSpellExpert& spell, int aStart, int aCount, int bStart, int bCount, int cStart, int cCount,
                      bool aOk, bool bOk, bool cOk, const SpellWordStats& aStatsC, const SpellWordStats& cStats);
  void markSpacedWordsBefore(int aStart);
  bool TakeMailAddress(int first, int count, const Side& aToX, const CVoteRes& x, std::vector<unsigned>& spaces,
                       uint8_t source);

  // Words composed from the pieces of two readings.
  bool SubstituteLetters(const CVoteRes& x, CVSpellExpert& spell, std::u16string_view word, int xFirst, int xCount,
                         int aFirst, int aCount, int& resume);
  void pieceSpans(const CVoteRes& x, int objIndex, TextSpan& inX, TextSpan& inY) const;
  bool recordSubstitution(int first, int end, std::u16string_view text, int hyphen);
  bool ComposeFromPieces(const CVoteRes& x, CVSpellExpert& spell, int xFirst, int xCount, int yFirst, int yCount,
                         int& resume);

  // Closing reviews.
  void ReviewUnmatchedFirst(CVoteSync& syncAB);
  void reviewFirstPiece(int& p, int& q, int lineFirst, int lineEnd, bool lastLine);
  std::optional<bool> reviewSingleCharacter(int p, int& q, bool lastLine);
  void reviewShortPiece(int p, int q, int lineFirst, std::u16string_view text);
  void reviewLongPiece(int p, int q, int lineFirst, bool lastLine, std::u16string_view text);
  bool readByOthersUnlinked(int p, int q) const;
  void deleteFirstPiece(int p, int q, bool wordEndCode);
  void deleteShortPieceAgainstThird(int p, int q, int lineFirst);
  void ReplaceLineEndHyphen(int objIndex);
  void ReviewUnmatchedSecond(CVoteSync& syncAB, CVSpellExpert& spell);
  bool handledByWordLoop(int first, int end) const;
  void reviewSecondLine(CVoteSync& syncAB, CVSpellExpert& spell, int scan, int limit, int lineFirst, int lineEnd);
  bool OfferSecondOnlyWord(CVoteSync& syncAB, CVSpellExpert& spell, int first, int count, bool inWord);
  bool secondPieceIsText(CVSpellExpert& spell, int p, int q, int lineFirst, int lineEnd, SecondPiece& piece);
  bool confirmedByThird(int p, std::u16string_view text, bool dropCapital) const;
  bool offerSecondPiece(CVoteSync& syncAB, CVSpellExpert& spell, int p, int q, int lineFirst, int lineEnd, int first,
                        int count, bool inWord);
  bool insertOwnLine(CVoteSync& syncAB, int p, int q, int i, int after);
  void InsertSpaceObject(int objIndex, uint16_t code);

  // Drop capitals that only the other results read.
  bool HandleDropCapital(CVSpellExpert& spell, int pos, int first, int count);
  bool HandleDropCapitalTwoResults(CVSpellExpert& spell, int pos, int first, int count);
  bool DictionaryRescue(CVSpellExpert& spell, int aPos, const CVoteRes& x, int xStart, int xCount, uint8_t source,
                        std::u16string_view capital, std::u16string_view word, int maxGap, bool* usedBefore);
  std::vector<DropCandidate> dropCandidates(const CVoteRes& x, int first, int end, int pos) const;
  bool inTableZone(const CVoteRes& x, int i) const;
  void markDropCapital(CVoteRes& x, int first, int count);
  void dropCapitalLineEnd(const CVoteRes& x, int end, int candidate, uint8_t source);
  bool capitalShape(const CVoteRes& x, int first, int count) const;
  bool insertCapital(CVoteRes& x, int first, int count, int candidate, uint8_t source);

  // Working fields of the current Conduct.
  CVoteSync* syncAB_ = nullptr;
  CVoteSync* syncAC_ = nullptr;
  CVoteSync* syncBC_ = nullptr;
  Side ab_, ba_, ac_, ca_, bcB_, bcC_;
  int resolutionX_ = 0, resolutionY_ = 0;
  int imageHeight_ = 0;
  int countA_ = 0, countB_ = 0, countC_ = 0;
  CPage* page_ = nullptr;
  bool shiftCheck_ = true;                     // whether replacements are judged for readings with shifted boxes
  std::vector<int> replaced_;                  // objects of A that already carry replacement text
  std::vector<std::pair<int, int>> handledB_;  // runs of B that the word loop has examined
  bool cyrillic_ = false;
  bool greek_ = false;
  bool vietnamese_ = false;
  bool sizeClassSwitch_ = false;
  bool dispatchSwitch_ = false;
  bool shapeScoreSwitch_ = false;
};

}  // namespace velmora
