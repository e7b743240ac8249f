// What the rules that repair the Arabic module's letters work on: the page, its OCR image, and the letters in display
// order. Rules that insert or delete letters read the store afresh, so indexes and the count stay in step.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "image/kernels/runs.h"
#include "page/letters/letter_store.h"

namespace velmora {

class CImage;
class CPage;

struct AraFixContext {
  CPage& page;
  const CImage* image;  // 1 bit per pixel; null when the page has no OCR image
  CLetterCont& letters;

  int Count() const { return letters.Count(); }
  LETTER& operator[](int index) { return letters[index]; }
  bool Exists(int index) const { return index >= 0 && index < letters.Count(); }
  char16_t Code(int index) const { return Exists(index) ? letters[index].code : char16_t{0}; }
};

// The Arabic letters, without their marks, digits or punctuation.
constexpr bool IsArabicLetterCode(char16_t code) { return code >= u'\u0621' && code <= u'\u064A'; }

inline bool SameBox(const LETTER& a, const LETTER& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The context of a page's letters, with the page's OCR image.
AraFixContext MakeFixContext(CPage& page, CLetterCont& letters);

class ImageReadLock;

// The black runs of row y between columns [from, to) of the OCR image, at most `capacity` of them; none outside the
// image. The finder holds the image's read lock while it lives; the runs stay valid until its next call.
class RowRunFinder {
 public:
  static constexpr int kMostRuns = 4;
  explicit RowRunFinder(const CImage* image);
  ~RowRunFinder();
  RowRunFinder(const RowRunFinder&) = delete;
  RowRunFinder& operator=(const RowRunFinder&) = delete;

  std::span<const PixelRun> Runs(int y, int from, int to, int capacity = kMostRuns);
  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }

 private:
  const CImage* image_;
  std::unique_ptr<ImageReadLock> lock_;
  int width_ = 0, height_ = 0;
  std::vector<PixelRun> runs_;
};

}  // namespace velmora
