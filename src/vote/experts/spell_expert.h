// The dictionary questions of the voting layer: is a run of vote objects, or a text, a word that the zone's
// dictionaries accept (also across a line-end hyphen, or as a compound of pieces); is it a common short word; can two
// readings be the same word under accent substitutions; which correctly accented words can be made from a reading.
#pragma once

#include <velmora/languages.h>

#include "vote/experts/spell_exp.h"

namespace velmora {

class CVoteRes;
class CVoteString;
class CVoteSync;

// Made on the stack wherever a question is asked. Every expert points the shared dictionary set at the spell-check
// handle of its vote, so the set serves one vote at a time.
class CVSpellExpert {
 public:
  // The statistics of the words of a run.
  struct CVChrStat {
    int chars = 0;
    int letters = 0;
    int digits = 0;
    int words = 0;
    int dictShort = 0;      // dictionary words of 2 or 3 units
    int dictLong = 0;       // of 4 units or more
    int dictLetters = 0;    // dictionary words made of letters, with at most one other character
    int dictLetters4 = 0;   // of those, the ones of 4 units or more
    int dictLetters23 = 0;  // and of 2 or 3 units
    int dictDigits = 0;     // dictionary words made of digits, with at most one other character

    void DoChrStat(const CVoteRes& res, int first, int count);
  };

  // zoneDicts asks the zone's own languages first.
  CVSpellExpert(const CVoteRes& res, bool zoneDicts);
  CVSpellExpert(void* handle, bool zoneDicts);

  operator CSpellExp&() const;  // NOLINT: the dictionary set is what an expert stands for
  CSpellExp& Dictionaries() const;

  // Who accepted the word of the last check (spell_exp.h), kDictNoneAccepted when none did.
  int DictId() const { return dictId_; }

  // With text null, the word is the text of res's objects [first, first + count) and hyphenPos the offset of its
  // first line-end object's text (0 when none); with a text, count is its length.
  bool CheckWord(const CVoteRes* res, int first, const char16_t* text, int count, int hyphenPos);
  // CheckWord, then the word as a compound of pieces joined by "-" or "/", then that without the line-end hyphen.
  bool CheckHyphenWord(const CVoteRes* res, int first, const char16_t* text, int count, int hyphenPos);
  // 0, 1 or 2: see CSpellExp::CurtScore.
  int CheckCurtWord(const CVoteRes* res, int first, int count);
  bool CheckSureWord(const CVoteRes&, int, int) const { return false; }
  void Free() {}

  // The text offset, from object first, of the first object of the run that ends a line; 0 when none.
  static int searchLEHyphen(const CVoteRes& res, int first, int count);
  // Whether X's run can be Y's with some of Y's accented letters read without their accent.
  bool possibleSameWord(const CVoteRes* x, int xFirst, int xCount, const CVoteRes* y, int yFirst, int yCount);

  // Appends to out every accepted word made by putting, at each position that has alternatives, one of them.
  // alternatives[k] is null or a zero-terminated list for position k of buffer.
  void swapAccents(CVoteString* out, const char16_t* const* alternatives, int pos, const CVoteRes& res, int first,
                   char16_t* buffer, int length, int hyphenPos);
  void swapAccentsHyphen(CVoteString* out, const char16_t* const* alternatives, int pos, const CVoteRes& res, int first,
                         char16_t* buffer, int length, int hyphenPos);

  // The accepted words made from `word` by giving its letters that only otherLanguage has the look-alikes of res's
  // language; returns their number, all appended to out.
  int searchCorrectAccentedWord(CVoteString* out, const CVoteRes& res, int first, bool hyphen, const char16_t* word,
                                int length, LANGUAGES otherLanguage, int hyphenPos);
  // The same for res's run, with the other result's letters of sync as the first alternatives; returns out's
  // length divided by count, 0 for an empty run.
  int searchCorrectAccentedWord(CVoteString* out, bool hyphen, const CVoteSync& sync, const CVoteRes& res, int first,
                                int count);

 private:
  bool CheckNormalized(const CVoteRes* res, int first, const char16_t* text, int count, int hyphenPos);
  bool CheckInDicts(const CVoteRes* res, int first, std::u16string_view word, int hyphenPos);
  bool CheckCompound(const CVoteRes* res, int first, std::u16string_view word);
  bool CheckPiece(const CVoteRes* res, int first, std::u16string_view piece);
  void Enumerate(CVoteString* out, const char16_t* const* alternatives, int pos, const CVoteRes& res, int first,
                 char16_t* buffer, int length, int hyphenPos, bool hyphen, int& budget);

  int dictId_ = kDictNoneAccepted;
  bool zoneDicts_;
};

}  // namespace velmora
