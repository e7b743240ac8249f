// Guessing a font's style from its names, PANOSE and OS/2 selection bits: the Western property word of a Latin font and
// the Asian property word of a CJK font, with the name classifiers the Asian guess is made of. Pure functions.
#pragma once

#include <cstdint>
#include <string>

#include "font/sfnt/panose.h"

namespace velmora::font {

// Bits of the OS/2 fsSelection word that the guesses read.
enum SelectionBit : uint16_t {
  kSelectionItalic = 0x0001,
  kSelectionBold = 0x0020,
  kSelectionRegular = 0x0040,
  kSelectionOblique = 0x0200,
};

// The Western property word; `knownAbsent` gets the properties the font is known not to have, `pitchAndFamily` the
// Windows-style byte.
unsigned short calculateWesternProperties(const std::string& name, const Panose& panose, unsigned short styleBits,
                                          unsigned char& pitchAndFamily, unsigned short& knownAbsent);

// The Asian property word from up to four names (empty ones are skipped), taken in order so that the first name with
// evidence for a pair decides it; PANOSE and the selection bits decide a pair the names say nothing of when
// `usePanose` is set.
int calculateAsianStyle(const std::string& name1, const std::string& name2, const std::string& name3,
                        const std::string& name4, const Panose& panose, uint16_t selection, bool usePanose);

// The classifiers set flags of a pair that the caller owns; a flag once set stays set.
void classifySerifName(const std::string& name, bool& serif, bool& sans);
void classifyWeightName(const std::string& name, bool& light, bool& bold);
void classifyPitchName(const std::string& name, bool& monospaced, bool& proportional);
void classifyScriptName(const std::string& name, bool& printed, bool& script);
// Whether the name holds a word that marks a Chinese, Japanese or Korean font, ignoring ASCII case.
bool containsAsianFontNameWord(const std::string& name);

}  // namespace velmora::font
