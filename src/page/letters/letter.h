// Small questions to, and changes of, a single letter.
#pragma once

#include <velmora/letters.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace velmora {

static_assert(sizeof(LETTER) == 56);
static_assert(offsetof(LETTER, fontSize) == 8 && offsetof(LETTER, textSize) == 12 && offsetof(LETTER, baseLine) == 14);
static_assert(offsetof(LETTER, zone) == 16 && offsetof(LETTER, code) == 18 && offsetof(LETTER, uncertainty) == 20);
static_assert(offsetof(LETTER, cntChoices) == 22 && offsetof(LETTER, choiceOffset) == 24);
static_assert(offsetof(LETTER, suggestionOffset) == 28 && offsetof(LETTER, spaceCount) == 28);
static_assert(offsetof(LETTER, leaderKind) == 30 && offsetof(LETTER, style) == 32 && offsetof(LETTER, fontFace) == 34);
static_assert(offsetof(LETTER, charInfo) == 36 && offsetof(LETTER, layout) == 40 && offsetof(LETTER, measureA) == 42);
static_assert(offsetof(LETTER, cellIndex) == 44 && offsetof(LETTER, fgColour) == 46);
static_assert(offsetof(LETTER, language) == 48 && offsetof(LETTER, ext) == 52);

// What a letter carries beyond its own record. Letter files hold it byte for byte.
struct LETTEREXT {
  uint32_t origin = 0;    // a point of the letter, x in the upper and y in the lower half
  uint32_t runIndex = 0;  // the letter's position in a PDF's content order, or its group in page decomposition
  uint32_t extFlags = 0;  // marks of the merge with a PDF's text layer
  uint16_t link = 0;      // offset of the link text in the string pool; 0 for none
  // A word that one pass at a time lends the letter: the vote keeps styles and marks in it, and the search for tables
  // without ruling takes only letters where it is non-zero.
  uint16_t reserved = 0;

  POINT Origin() const { return {static_cast<int32_t>(origin >> 16), static_cast<int32_t>(origin & 0xFFFF)}; }
  void SetOrigin(POINT point) { origin = static_cast<uint32_t>(point.x) << 16 | static_cast<uint16_t>(point.y); }
  bool operator==(const LETTEREXT&) const = default;
};
static_assert(sizeof(LETTEREXT) == 16);

// A letter with the given code, no language and every other field 0.
inline LETTER MakeLetter(char16_t code) {
  LETTER letter{};
  letter.code = code;
  letter.language = letter.secondLanguage = LETTER_NO_LANGUAGE;
  return letter;
}

inline int Right(const LETTER& letter) { return letter.left + letter.width; }
inline int Bottom(const LETTER& letter) { return letter.top + letter.height; }
inline RECT Box(const LETTER& letter) { return {letter.left, letter.top, Right(letter), Bottom(letter)}; }

// The nearest value that a letter's 16-bit coordinates can hold.
inline uint16_t LetterCoordinate(int64_t value) {
  return static_cast<uint16_t>(value < 0 ? 0 : value > UINT16_MAX ? UINT16_MAX : value);
}

inline void SetBox(LETTER& letter, const RECT& box) {
  letter.left = LetterCoordinate(box.left);
  letter.top = LetterCoordinate(box.top);
  letter.width = LetterCoordinate(int64_t{box.right} - letter.left);
  letter.height = LetterCoordinate(int64_t{box.bottom} - letter.top);
}

inline bool IsSpace(const LETTER& letter) { return letter.code == CODE_SPACE; }
inline bool IsRejected(const LETTER& letter) { return letter.code == CODE_REJECTED; }
// The number of characters that a space letter stands for.
inline int BlankCount(const LETTER& space) { return space.spaceCount == 0 ? 1 : space.spaceCount; }

// The uncertainty grade, 0 (sure) to 127, without the suspect mark.
inline int Uncertainty(const LETTER& letter) { return letter.uncertainty & UNC_GRADE_MASK; }
inline void SetUncertainty(LETTER& letter, int grade) {
  letter.uncertainty = static_cast<uint8_t>((letter.uncertainty & UNC_SUSPECT) | (grade & UNC_GRADE_MASK));
}
inline int ConfidencePercent(const LETTER& letter) { return Uncertainty(letter) > 99 ? 0 : 100 - Uncertainty(letter); }
inline bool IsSuspect(const LETTER& letter) { return (letter.uncertainty & UNC_SUSPECT) != 0; }
inline void SetSuspect(LETTER& letter, bool suspect) {
  letter.uncertainty = static_cast<uint8_t>(Uncertainty(letter) | (suspect ? UNC_SUSPECT : 0));
}

// The Has functions ask for any of the flags.
inline bool HasStyle(const LETTER& letter, unsigned flags) { return (letter.style & flags) != 0; }
inline void SetStyle(LETTER& letter, unsigned flags, bool on = true) {
  letter.style = static_cast<uint16_t>(on ? letter.style | flags : letter.style & ~flags);
}
inline bool HasLayout(const LETTER& letter, unsigned flags) { return (letter.layout & flags) != 0; }
inline void SetLayout(LETTER& letter, unsigned flags, bool on = true) {
  letter.layout = static_cast<uint16_t>(on ? letter.layout | flags : letter.layout & ~flags);
}
inline void ClearLayout(LETTER& letter, unsigned flags) { SetLayout(letter, flags, false); }
inline bool HasInfo(const LETTER& letter, uint32_t flags) { return (letter.charInfo & flags) != 0; }
inline void SetInfo(LETTER& letter, uint32_t flags, bool on = true) {
  letter.charInfo = on ? letter.charInfo | flags : letter.charInfo & ~flags;
}

inline bool EndsWord(const LETTER& letter) { return HasLayout(letter, POS_WORD_END); }
inline bool EndsLine(const LETTER& letter) { return HasLayout(letter, POS_LINE_END); }
inline bool EndsParagraph(const LETTER& letter) { return HasLayout(letter, POS_PARA_END); }
inline bool EndsZone(const LETTER& letter) { return HasLayout(letter, POS_ZONE_END); }
inline bool IsInTable(const LETTER& letter) { return HasLayout(letter, POS_IN_TABLE); }

// 0 upright, 1 vertical column, 2 reading upward, 3 reading downward, 4 right to left, 5 upside down.
inline int DirectionCode(const LETTER& letter) { return (letter.layout & POS_DIR_MASK) >> POS_DIR_SHIFT; }
inline void SetDirectionCode(LETTER& letter, int code) {
  letter.layout = static_cast<uint16_t>((letter.layout & ~POS_DIR_MASK) | (code << POS_DIR_SHIFT & POS_DIR_MASK));
}
// The middle one of three measurements, by which a run of letters gives its baseline or size despite one outlier.
constexpr int MedianOfThree(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Text upside down runs across the page, from right to left, as upright text does from left to right.
inline bool IsUpsideDown(const LETTER& letter) { return (letter.layout & POS_DIR_MASK) == POS_DIR_UPSIDE_DOWN; }
inline bool IsVertical(const LETTER& letter) { return HasLayout(letter, POS_VERTICAL_MASK) && !IsUpsideDown(letter); }
// Turned text that reads upward runs up the page: its next letter stands above the last.
inline bool ReadsUpward(const LETTER& letter) { return (letter.layout & POS_DIR_MASK) == POS_DIR_UPWARD; }
inline bool IsRightToLeft(const LETTER& letter) { return (letter.layout & POS_DIR_MASK) == POS_RTL; }

inline int InfoField(const LETTER& letter, uint32_t mask, int shift) {
  return static_cast<int>((letter.charInfo & mask) >> shift);
}
inline void SetInfoField(LETTER& letter, uint32_t mask, int shift, int value) {
  letter.charInfo = (letter.charInfo & ~mask) | (static_cast<uint32_t>(value) << shift & mask);
}

// The RECOGNITIONMODULE that read the letter.
inline int ModuleId(const LETTER& letter) { return InfoField(letter, CHARINFO_MODULE_MASK, CHARINFO_MODULE_SHIFT); }
inline void SetModuleId(LETTER& letter, int module) {
  SetInfoField(letter, CHARINFO_MODULE_MASK, CHARINFO_MODULE_SHIFT, module);
}

// The FILLINGMETHOD of the letter's zone.
inline int FillingMethodId(const LETTER& letter) {
  return InfoField(letter, CHARINFO_FILLING_MASK, CHARINFO_FILLING_SHIFT);
}
inline void SetFillingMethodId(LETTER& letter, int method) {
  SetInfoField(letter, CHARINFO_FILLING_MASK, CHARINFO_FILLING_SHIFT, method);
}

inline int BarcodeType(const LETTER& letter) {
  return InfoField(letter, CHARINFO_BARCODE_MASK, CHARINFO_BARCODE_SHIFT);
}
inline void SetBarcodeType(LETTER& letter, int type) {
  SetInfoField(letter, CHARINFO_BARCODE_MASK, CHARINFO_BARCODE_SHIFT, type);
}

}  // namespace velmora
