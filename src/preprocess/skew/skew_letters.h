// The letter-sized objects of a page, and the lines that they form.
#pragma once

#include <velmora/image_types.h>
#include <velmora/languages.h>

#include <optional>
#include <span>
#include <vector>

namespace velmora {

class CImage;
class CPage;

inline constexpr int kNoLetter = -1;

struct SkewLetter {
  int x, y;  // the centre
  int width, height;
  int raw_y = 0;  // y before DeskewLetterCentres
  int next = kNoLetter;
  int count = 0;  // at the head of a chain, its length

  static SkewLetter Of(const RECT& box);
  void Transpose();
};
using SkewLetters = std::vector<SkewLetter>;

// A resolution that can be believed, and its ratio in small numbers.
struct SkewScale {
  explicit SkewScale(SIZE resolution);
  int x, y;
  int ax, ay;
};

// What the page's languages mean for telling up from down.
struct PageScripts {
  PageScripts(const CPage& page, bool ignore_asian);
  bool NeedsReading() const { return greek || cyrillic || polish || thai || hebrew; }

  bool greek = false, cyrillic = false, polish = false, thai = false, hebrew = false, asian = false;
  std::vector<LANGUAGES> languages;  // up to four, for the test by recognition
};

// Only an Asian page has letters in both sets; those of vertical text are transposed.
struct LetterSets {
  SkewLetters horizontal, vertical;
};

// The objects of a letter's size and shape that lie in `area`; dot-matrix print has its dots joined first.
std::optional<LetterSets> CollectLetters(const CImage& image, const RECT& area, bool dot_matrix, bool asian);

// Sorts the letters and links each to the one that continues its line. For lines that run down the page, which
// ROT_AUTO has detected, it transposes them and returns true. `is_close` tells whether the letters' shapes and
// neighbours spoke for the two axes nearly alike, as the dots of a screen or specks of dust do.
bool DetectLandscape(SkewLetters& letters, const SkewScale& scale, IMG_ROTATE rotation, bool* is_close = nullptr);
// How far past its centre a letter looks for the next one of its line, in halves of its width and height added up.
// Joined script set in a monospaced face leaves gaps between words wider than `kLetters` spans.
enum class LinkReach { kLetters = 3, kWideGaps = 4 };

// Links letters that are sorted by x anew, along a slope per 1000.
void LinkLettersHorizontal(SkewLetters& letters, const SkewScale& scale, int slope,
                           LinkReach reach = LinkReach::kLetters);

// Gives the head of each chain its length, and all other letters 0.
void CountChains(SkewLetters& letters);

struct SkewChainFit {
  double slope;
  int left, right;
};
// By least squares; nothing for fewer than five letters.
std::optional<SkewChainFit> FitLetterChain(std::span<const SkewLetter> letters, int head);

struct MeasuredSkew {
  std::optional<int> slope;  // per 1000; none when the chains are too few or disagree
  bool uneven = false;       // it changes across the page
};
MeasuredSkew MeasureSkewFromChains(SkewLetters& letters);

void DeskewLetterCentres(SkewLetters& letters, int slope);

}  // namespace velmora
