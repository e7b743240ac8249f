// Whether the letters of a font have serifs, seen from pixels alone. Up to four samples of one character at one size,
// cut from the page, are ANDed into one letter image; a test that knows the shape of that character then answers
// from the rows' ink or left edges whether the image shows a sans-serif shape or serifs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// One letter image: 1 bit per pixel, the most significant bit first, a set bit is ink, rows top first.
struct PDF_IMAGE {
  std::vector<uint8_t> bits;
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  int samples = 0;           // letter samples ANDed into the bits, up to kMaxLetterSamples
  uint16_t level = 0;        // the size class of the first sample's letter
  uint16_t baselineRow = 0;  // the row of the base line inside the image

  const uint8_t* Row(int y) const { return bits.data() + static_cast<size_t>(y) * bytesPerRow; }
};

inline constexpr int kMaxLetterSamples = 4;
// Bytes per row of a letter image: room for the width and a spare 32 bits, in whole 32-bit words.
constexpr int LetterImageRowBytes(int width) { return ((width + 39) / 8) & ~3; }

enum SerifAnswer : int {
  kSerifUnknown = 0,
  kSansSerif = 1,
  kSerifed = 2,
};

// What the tests of one character's images found.
struct SerifVotes {
  uint32_t unused = 0;
  uint32_t sans = 0;
  uint32_t serif = 0;
};

// The tests with the buffers that they reuse from image to image.
class SerifTests {
 public:
  using Test = SerifAnswer (SerifTests::*)(const PDF_IMAGE& image);

  // The test of a character; null for a character that no test knows.
  static Test TestFor(char16_t character);

  // Runs the test on the image and counts its answer in the votes.
  SerifAnswer Run(Test test, SerifVotes& votes, const PDF_IMAGE& image);

  SerifAnswer TestOne(const PDF_IMAGE& image);
  SerifAnswer TestA(const PDF_IMAGE& image);
  SerifAnswer TestT(const PDF_IMAGE& image);
  SerifAnswer TestF(const PDF_IMAGE& image);
  SerifAnswer TestH(const PDF_IMAGE& image);
  SerifAnswer TestI(const PDF_IMAGE& image);
  SerifAnswer TestM(const PDF_IMAGE& image);
  SerifAnswer TestP(const PDF_IMAGE& image);
  SerifAnswer TestCapitalJ(const PDF_IMAGE& image);
  SerifAnswer TestU(const PDF_IMAGE& image);
  SerifAnswer TestW(const PDF_IMAGE& image);
  SerifAnswer TestB(const PDF_IMAGE& image);
  SerifAnswer TestJ(const PDF_IMAGE& image);
  SerifAnswer TestSmallU(const PDF_IMAGE& image);
  SerifAnswer TestCapitalI(const PDF_IMAGE& image);
  SerifAnswer TestX(const PDF_IMAGE& image);
  SerifAnswer TestStem(const PDF_IMAGE& image);
  SerifAnswer TestK(const PDF_IMAGE& image);

 private:
  // Fills the run buffer: per row the run count, then the (start, end) pairs of its ink runs.
  void image_runs(const PDF_IMAGE& image);
  // The run buffer read into per-row ink and left edges.
  void InkProfile(const PDF_IMAGE& image);
  void LeftEdgeProfile(const PDF_IMAGE& image);
  SerifAnswer LeftEdgeTest(const PDF_IMAGE& image, bool onlyInwardTopSteps);
  SerifAnswer UpperBowlTest(const PDF_IMAGE& image, int minInk, int widePercent, bool joinTwinBoundaries);

  std::vector<int> runs_;
  std::vector<int> profile_;
};

}  // namespace velmora
