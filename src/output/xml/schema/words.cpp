/*
 * Turns layout enums, a bullet character and a letter filter into the words of the schema XML.
 * Each WordFor overload passes Pick a list in the order of the enum's numbers together with the
 * number of its first word, so a word's position is the mapping, and inserting or moving one
 * shifts those after it. The pointers returned refer to string literals and need no freeing;
 * WordForFilter alone builds a string, since it may have to join several words.
 */
#include "output/xml/schema/words.h"

namespace velmora {
namespace {

// `words` spell the values from `first` on.
template <class Enum>
const char16_t* Pick(Enum value, int first, std::initializer_list<const char16_t*> words,
                     const char16_t* other = nullptr) {
  // The subtraction is done in 64 bits and then made unsigned, so one comparison rejects both
  // ends: with `first` 1, the value 0 gives -1, which becomes the largest size_t and falls through
  // to `other`.
  const auto index = static_cast<size_t>(int64_t{static_cast<int>(value)} - first);
  return index < words.size() ? words.begin()[index] : other;
}

}  // namespace

const char16_t* WordFor(_LE_ALIGNMENT value) {
  return Pick(value, 1, {u"left", u"centered", u"right", u"justified", u"decimal"});
}

const char16_t* WordFor(_LE_VERTICALALIGNMENT value) { return Pick(value, 0, {u"top", u"middle", u"bottom"}); }

const char16_t* WordFor(_LE_DIRECTION value) { return Pick(value, 0, {u"left2right", u"top2down"}); }

const char16_t* WordFor(_LE_ROTATION value) { return Pick(value, 0, {u"0", u"90", u"180", u"270"}); }

const char16_t* WordFor(_LE_LINESTYLE value) {
  return Pick(value, 2, {u"none", u"single", u"double", u"dash", u"dotted"});
}

const char16_t* WordFor(_LE_LINESPACINGTYPE value) {
  // Values 4 and 5 share a word, so the two can't be told apart in the XML.
  return Pick(value, 0, {u"single", u"oneAndHalf", u"double", u"atLeast", u"exactly", u"exactly"});
}

const char16_t* WordFor(_LE_UNDERLINETYPE value) { return Pick(value, 0, {u"none", u"single", u"double"}); }

const char16_t* WordFor(_LE_SUBSUPERSCRIPT value) { return Pick(value, 1, {u"none", u"subscript", u"superscript"}); }

const char16_t* WordFor(_LE_FONTFAMILY value) {
  return Pick(value, 1, {u"roman", u"swiss", u"modern", u"script", u"decorative"});
}

const char16_t* WordFor(_LE_FONTPITCH value) { return Pick(value, 1, {u"fixed", u"variable"}); }

const char16_t* WordFor(_LE_DROPCAPTYPE value) { return Pick(value, 1, {u"dropped", u"inMargin"}); }

const char16_t* WordFor(_LE_BULLETSTYPE value) {
  // Value 1 is the plain bullet; 2 to 6 all become the same word, which drops the kind of
  // numbering.
  return Pick(value, 1, {u"bulleted", u"ordered", u"ordered", u"ordered", u"ordered", u"ordered"});
}

const char16_t* WordFor(_LE_FLOWTYPE value) { return Pick(value, 1, {u"toPara", u"toPage"}); }

// The null holds the place of value 2, which has no word; without it 3 would no longer give
// numberOfPages.
const char16_t* WordFor(_LE_FIELDCODE value) { return Pick(value, 1, {u"pageNumber", nullptr, u"numberOfPages"}); }

const char16_t* WordFor(_LE_FORMTYPE value) { return Pick(value, 0, {u"none", u"comb", u"multiLine"}); }

const char16_t* WordFor(_LE_RECTCORNER value) {
  // The corners are the single bits 1, 2, 4 and 8, and nulls fill the values between: 4 is at
  // index 3 and gives bottomLeft, while 3 gives null.
  return Pick(value, 1, {u"topLeft", u"topRight", nullptr, u"bottomLeft", nullptr, nullptr, nullptr, u"bottomRight"});
}

const char16_t* WordFor(_LE_PATTERNTYPE value) {
  // The words that are digits are spellings, not enum values: value 8 gives 5, and value 14 gives
  // 50.
  return Pick(value, 1, {u"none",        u"vertical",  u"horizontal", u"fdiagonal", u"bdiagonal",
                         u"cross",       u"diagcross", u"5",          u"10",        u"20",
                         u"25",          u"30",        u"40",         u"50",        u"60",
                         u"70",          u"75",        u"80",         u"90",        u"gradhorizontal",
                         u"gradvertical"});
}

const char16_t* WordFor(_LS_LEADERCHAR value) { return Pick(value, 0, {u" ", u".", u"-", u"_", u"_"}); }

const char16_t* WordFor(ContinuityType value) {
  return Pick(value, 1, {u"contToNext", u"contFromPrev", u"contFromPrevToNext"});
}

const char16_t* WordFor(FILLINGMETHOD value) {
  // A value outside 0 to 18 is written as unknown instead of being left out, unlike in the
  // overloads that pass no `other`.
  return Pick(
      value, 0,
      {u"default", u"plixfont", u"draftdot9", u"barcode", u"omr", u"handprint", u"braille", u"draftdot24", u"ocrA",
       u"ocrB", u"micr", u"barcode2d", u"dotdigit", u"dashdigit", u"asian", u"CMC7", u"noOcr", u"autoHand", u"autoBar"},
      u"unknown");
}

const char16_t* WordFor(RECOGNITIONMODULE value) {
  return Pick(
      value, 0,
      {u"auto", u"plixfontVrb", u"plixfontZem", u"dot", u"bar", u"omr", u"hnr", u"yod", u"bra", u"mat", u"reserved_p",
       u"plixfontUlto2w", u"plixfontTnd", u"plixfontUlto3w", u"asian", u"reservedM", u"reservedA", u"arabic"},
      u"unknown");
}

const char16_t* WordForBullet(char16_t character) {
  switch (character) {
    // Without a character there is no word; a character that is not listed still counts as a
    // bullet and gets the default.
    case 0: return nullptr;
    case u'‣': return u"triangular";
    case u'−': return u"dash";
    case u'▪': return u"smallSquare";
    case u'◦': return u"whiteCircle";
    case u'♦': return u"diamond";
    case u'❑': return u"whiteSquare";
    default: return u"smallCircle";
  }
}

std::u16string WordForFilter(int filter) {
  // Values with a name of their own are settled first; otherwise they would be spelled out bit by
  // bit below.
  switch (filter) {
    case FILTER_DEFAULT: return u"default";
    case FILTER_ALPHA: return u"alpha";
    case FILTER_ALL: return u"all";
    case FILTER_NUMBERS: return u"numbers";
    default: break;
  }
  std::u16string word;
  // The names stand in bit order, from bit 0 up, and are joined without a separator: a filter of 5
  // that no case above has caught gives digitlowercase. Higher bits add nothing, so the word can
  // be empty.
  for (int bit = 1; const char16_t* name :
                    {u"digit", u"uppercase", u"lowercase", u"punctuation", u"miscellaneous", u"plus", u"user_dict"}) {
    if (filter & bit) word += name;
    bit <<= 1;
  }
  return word;
}

}  // namespace velmora
