#include "engines/reader/faint_strokes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

#include "image/image.h"

namespace velmora::reader {
namespace {

// A stroke is faint where it lies below the paper by less than this share of the depth of the print's ink.
constexpr double kFaintestShareOfInk = 0.6;
// A stroke is at least this many times as high as it is wide, and at least as high as the line's letters.
constexpr int kStrokeElongation = 3;
// The paper is measured on every this many pixels each way.
constexpr int kPaperSampleStep = 4;

class GrayLevels {
 public:
  explicit GrayLevels(const GraySource& gray) : image_(*gray.image), scale_(gray.scale) {}

  int At(int x, int y) const {
    const int column = std::clamp(static_cast<int>(x * scale_), 0, image_.Width() - 1);
    const int row = std::clamp(static_cast<int>(y * scale_), 0, image_.Height() - 1);
    return image_.Row(row)[column];
  }

  // The level of a blob's ink: the median of its pixels, which a speck of noise on a stroke does not move.
  int InkOf(const Blob& blob) const {
    std::vector<int> levels;
    for (const InkRun& run : blob.runs) {
      for (int x = run.left; x < run.right; ++x) levels.push_back(At(x, run.y));
    }
    return levels.empty() ? UINT8_MAX : Median(std::move(levels));
  }

  // The paper is the most of an area of text: the median of its levels.
  int PaperOf(const RECT& area) const {
    std::vector<int> levels;
    for (int y = area.top; y < area.bottom; y += kPaperSampleStep) {
      for (int x = area.left; x < area.right; x += kPaperSampleStep) levels.push_back(At(x, y));
    }
    return levels.empty() ? UINT8_MAX : Median(std::move(levels));
  }

 private:
  const CImage& image_;
  double scale_;
};

bool IsLetterOf(const Blob& blob, const TextLine& line) {
  return std::ranges::find(line.spine, blob.box) != line.spine.end();
}

bool IsUprightStroke(const Blob& blob, const TextLine& line) {
  return Height(blob.box) >= kStrokeElongation * Width(blob.box) && Height(blob.box) >= line.size;
}

// Whether the blob stands before all the line's other letters or after them, apart from them by a letter's height at
// least. The specks that a stroke alone on its row gathers do not count.
bool StandsApart(const Blob& stroke, const TextLine& line) {
  bool before = true, after = true;
  for (const RECT& letter : line.spine) {
    if (letter == stroke.box) continue;
    before = before && letter.left - stroke.box.right >= line.size;
    after = after && stroke.box.left - letter.right >= line.size;
  }
  return before || after;
}

}  // namespace

void DropFaintStrokes(std::vector<TextLine>& lines, const GraySource& gray) {
  if (!gray.image || gray.image->GetBitsPerPixel() != 8 || gray.scale > 1 || lines.empty()) return;
  const GrayLevels levels(gray);
  RECT area{};
  for (const TextLine& line : lines) area = Union(area, line.box);
  const int paper = levels.PaperOf(area);
  // The ink of each line's letters, and of all of them for a line that holds none but a stroke.
  std::vector<std::optional<int>> inks;
  std::vector<int> all;
  for (const TextLine& line : lines) {
    std::vector<int> letters;
    for (const Blob& blob : line.blobs) {
      if (IsLetterOf(blob, line) && !IsUprightStroke(blob, line)) letters.push_back(levels.InkOf(blob));
    }
    all.insert(all.end(), letters.begin(), letters.end());
    inks.push_back(letters.empty() ? std::nullopt : std::optional(Median(std::move(letters))));
  }
  if (all.empty()) return;
  const int area_ink = Median(std::move(all));
  for (size_t i = 0; i < lines.size(); ++i) {
    TextLine& line = lines[i];
    const int depth = paper - inks[i].value_or(area_ink);
    if (depth <= 0) continue;
    const auto is_pencil = [&](const Blob& blob) {
      return IsUprightStroke(blob, line) && StandsApart(blob, line) &&
             paper - levels.InkOf(blob) < kFaintestShareOfInk * depth;
    };
    std::vector<bool> pencil;
    for (const Blob& blob : line.blobs) pencil.push_back(is_pencil(blob));
    if (std::ranges::none_of(pencil, std::identity{})) continue;
    std::vector<Blob> kept;
    for (size_t blob = 0; blob < line.blobs.size(); ++blob) {
      if (!pencil[blob]) {
        kept.push_back(std::move(line.blobs[blob]));
      } else {
        std::erase(line.spine, line.blobs[blob].box);
      }
    }
    // A line of nothing but strokes goes with the specks beside them.
    if (line.spine.empty()) kept.clear();
    line.blobs = std::move(kept);
    line.box = {};
    for (const Blob& blob : line.blobs) line.box = Union(line.box, blob.box);
  }
  std::erase_if(lines, [](const TextLine& line) { return line.spine.empty(); });
}

}  // namespace velmora::reader
