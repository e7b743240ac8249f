// Tesseract's line recogniser, and the pool that keeps its instances loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engines/reader/line_image.h"
#include "geometry/rect.h"

namespace tesseract {
class ResultIterator;
}

namespace velmora::reader {

// A character as it was read.
// The mark under a Romanian s or t, as its ink shows it: standing clear of the letter, a comma, narrow or tapering into
// its tail, or a mark of another shape; a mark apart by a row or so, which may be a cedilla that the scan cut from its
// stem; or a mark hanging from the letter's foot, a cedilla or a comma that the scan ran into the letter.
enum class MarkBelow : uint8_t { kUnseen, kCommaClear, kOtherClear, kNear, kHanging };

struct Symbol {
  char16_t code = 0;
  std::u16string alternatives;  // the likeliest first
  int uncertainty = 0;          // 0 to 100
  bool starts_word = false;
  bool drop_capital = false;
  int rough_centre = 0;  // the column of the page at which the recogniser saw it
  RECT box{};            // set by SnapToInk
  // Set by SnapToInk: the box of the letter's body, without an accent, dot or ring standing apart above or below it.
  RECT body{};
  // A dot of a leader, told by its ink: its box is that of its blob already.
  bool leader_dot = false;
  // Set by SnapToInk where the letter touches another and its box is cut from their ink by columns: the box reaches as
  // high as any ink in its columns, and a stroke of the neighbour that crosses over them, as the arch of an "st"
  // ligature does, raises it.
  bool shares_ink = false;
  // Set by SettleFullStopsByTail on a comma whose ink and place are those of a worn full stop, which the page's own
  // commas settle.
  bool worn_full_stop = false;
  // Set by SettleFullStopsByTail on a worn full stop too small to show a shape: the side in pixels of the largest mark
  // of its line that shows none. The page's commas settle it only where they stand taller and show their own shape.
  int largest_shapeless = 0;
  // Set by SettleFullStopsByTail on a full stop or a comma that ends a word and sinks below the baseline: the ink of
  // the upper half of its box over that of the lower half, or 0 where it has none in either.
  double head_weight = 0;
  // Set by SettleFullStopsByTail on such a mark whose rows of ink taper from a head into a tip off to one side, as a
  // comma's do where the threshold left no more than a pixel or two of its tail.
  bool tapers = false;
  // Set by ReadCommasBelowAndCedillasByTheirInk on a letter that Romanian prints with a comma below or a cedilla: how
  // its mark stands on the ink.
  MarkBelow mark_below = MarkBelow::kUnseen;
  // Set by MeasureSlantsOfApostrophes on an apostrophe inside a word and on a comma that ends one: how far the middle
  // of the upper third of its rows of ink stands right of that of the lower third, in widths of its box. A curved
  // apostrophe's tail turns down to the left from its head, as a comma's does; a straight one stands upright.
  std::optional<double> slant;
};

// Whether the recogniser's word under `result` follows a space. Its words break before every letter of the scripts
// that put no spaces between words (Thai, Chinese, Japanese, Korean syllables), and only the space it read tells a
// word of the text.
bool StartsWord(const tesseract::ResultIterator& result);

// Reads a line in `languages` ("eng+deu"), with any characters or only those of `whitelist`. Any thread may call it.
// Throws API_MODULEMISSING_ERR when a language's data is not installed.
std::vector<Symbol> RecognizeLine(const LineImage& image, const std::string& languages, const std::string& whitelist);

// The height in pixels at which the recogniser is shown a line in `languages`: that of the tallest of their networks.
// Throws API_MODULEMISSING_ERR when a language's data is not installed.
int NetworkHeight(const std::string& languages);

// The Debian package that installs a language's data: tesseract-ocr-chi-sim-vert for chi_sim_vert.
std::string PackageOf(std::string language);

// The instances loaded, idle or in use.
int LoadedRecognizers();

// Frees the idle instance that this thread read with last, if there is one.
void ReleaseRecognizersOfThisThread();

// Lets no more than `copies` instances be loaded at once; those beyond are freed as they come back.
void LimitRecognizers(int copies);

// Frees the instances that are not in use.
void UnloadRecognizers();

}  // namespace velmora::reader
