// Words set in a capital and small capitals, read again as the capitals their small letters are.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "engines/reader/line_image.h"
#include "engines/reader/lines.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// Small capitals stand up to this much above the x-height of the print beside them, in x-heights: some faces draw them
// a little taller than their small letters, by a fifth at most. The capitals of a face stand a third or more above it.
constexpr double kHighestSmallCapital = 0.25;

// The letters of a word that stand as small capitals, [first, end) of the line's symbols, and their ink, which shows
// those from `shown`: the letters before it touch the word's capital, and their ink is the capital's.
struct SmallCapitals {
  size_t first = 0, end = 0, shown = 0;
  Stretch stretch;
  // Whether the run has no capital of its own: a word of a lead-in, or one after a capital alone.
  bool in_lead_in = false;
};

// A small capital stands no higher than the small letters, and shown in the line's frame the recogniser takes it for a
// small letter of another shape: "Tuomas Lanpseenr" for "THOMAS LANDSEER", the H read as a u and the D as a p. Where
// the ink after a word's capital (a letter read as one: an f or a k read so opens a word of small letters), in the
// columns of its letters boxed by SnapToInk, rests on the baseline and stands level, well below that capital and no
// higher than the small capitals of a face stand over its x-height, with no accent, dot, ascender or tail off the
// level, it may be small capitals. So may the words of a lead-in after such a word that stand at the same level
// throughout, carried along the baseline of a line that slopes ("THE COMING OF THE"), those after a capital
// standing alone ("A LETTER FROM THE HARBOUR"), and those after a capital and one small capital ("AS A RULE"), whose
// one letter shows the level but is too little to read again. A word's run ends at its first mark, before the "’S"
// of "LANDSEER’S", and begins at its first letter past the capital's ink, which may hold a letter that touches it. A
// letter boxed off the run's level, or a piece of the capital's ink over the run, shows ink that the capital took for
// its own, the dot of the i of "Fire": no run stands there. A zero that is its word's only figure, with no letter
// before it, is a letter of the run: the recogniser reads the round small capital O of "WILL O’ THE WISP" as one.
// Each run, with its ink, from left to right.
std::vector<SmallCapitals> SmallCapitalsOf(const TextLine& line, std::span<const Symbol> symbols);

// Reads a run of small capitals framed by its own ink, where the recogniser sees capitals.
using ReadAsCapitals = std::function<std::vector<Symbol>(const Stretch& stretch)>;

// Writes each run of small capitals of the line in small letters, as text sets them, a zero in it as the O it stands
// for. A run read as capitals already needs its case alone. A run read as small letters that the recogniser doubts, or
// that its level ink cannot show (a "p" with no tail), is read again framed by its own ink, as capitals fill a frame,
// and that reading, less a mark read at its end, is taken where it is capitals alone, a letter or two touching on each
// of its letters' blobs (or one on the halves of a letter that the scan broke apart, as the stems of an H whose bar is
// lost or the vees of a wide W), and surer than the first. A word of a lead-in has no capital of its own to show it
// small capitals, and the recogniser may be sure of small letters of other shapes ("or" for "OF"): in Latin letters it
// is read again however sure its first reading where another run of the line shows small capitals, read as capitals or
// holding one, and the capitals are taken where the recogniser is as sure of them; sure small letters on a line that
// shows none are prose ("I was so"). The small capital T of a word of two letters ("IT WAS"), which the recogniser
// reads surely as an r, is written t where its ink is a bar over a stem in its middle and stands level, well below the
// capital. A run left as first read that holds capitals among small letters ("THe") is written small. In a piece of a
// line, a run of which no letter is kept (`KeepsAny`) is read again only to tell whether the line shows small capitals
// for a kept lead-in. Gives whether any reading was replaced; the letters then need boxing again.
bool ReadSmallCapitalsAsCapitals(const TextLine& line, std::vector<Symbol>& symbols, const ReadAsCapitals& read);

}  // namespace velmora::reader
