// Small letters that worn, heavy or thin print makes look like others.
#pragma once

#include <vector>

#include "engines/reader/known_words.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// The recogniser reads a c whose opening heavy or worn type closes as an e, and an e whose bar a light face or a thin
// print loses as a c, as sure of it as of any letter: "churehes", "proteet", "Arehbishop" for "churches", "protect",
// "Archbishop", and "cach", "carly" for "each", "early". So it reads a b whose bowl worn type opened at the foot as
// an h, "heing", "hetween" for "being", "between", and an h whose arch heavy print filled as a b, "perbaps". A run of
// Latin letters of a word, four at least, that the zone's dictionaries (`known`) do not know takes the one such swap of
// a small letter before its last that makes it a word they know; a run known as read, or that no swap or more than one
// makes known, stays, as does the piece of a word broken at the end of the line, and a letter that the recogniser
// doubted for another letter keeps its reading. Shorter runs stay too: of three letters, both readings are too often
// words of some language ("Duc" and "Due", "se" and "sc"), and the last letter of a word tells its language ("Italie"
// is no "Italic"). Where another engine reads the page after this one, a word of which the recogniser was not quite
// sure, or for a letter of which it considered another, is read again there where the dictionaries do not know it: a
// swap that made it known would keep it from that reading, which mends other misreadings too ("carned" is "carried",
// not "earned"). Such runs are then left to the later readings.
enum class Doubted { kMended, kLeftToLaterReadings };
void ReadWornLookAlikes(std::vector<Symbol>& symbols, const KnownWord& known, Doubted doubted);

// Greek faces of the old style, as GFS Baskerville, set omicron and upsilon as one ligature, which the recogniser
// reads as an alpha or an eta ("συζύγά", "πληθυσμά", "ζην" for "συζύγου", "πληθυσμού", "ζουν"). A word of Greek
// letters that the zone's dictionaries (`known`) do not know takes the one such letter read for the ligature that makes
// it a word they know; a word known as read ("τα" for "του"), or that no such letter or more than one makes known,
// stays, as does the piece of a word broken at the end of the line.
void ReadGreekLigatures(std::vector<Symbol>& symbols, const KnownWord& known);

// A light Cyrillic face, or thin print, loses the hairline bar of an н whole, and the recogniser reads the two stems
// as a п ("кпязь", "Дапило", "Випничепко" for "князь", "Данило", "Винниченко"); so for the capitals. A word of Cyrillic
// letters that the zone's dictionaries (`known`) do not know takes the one choice of its п read for н that makes it a
// word they know; a word known as read, or that no choice or more than one makes known, stays.
void ReadBarlessCyrillicLetters(std::vector<Symbol>& symbols, const KnownWord& known);

}  // namespace velmora::reader
