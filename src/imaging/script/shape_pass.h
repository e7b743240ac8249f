// One pass of the shape detector over a page image: the script and orientation that the outlines of its glyphs show.
#pragma once

#include <velmora/image_types.h>
#include <velmora/languages.h>

#include <memory>
#include <span>
#include <vector>

namespace velmora {

class CImage;
struct CLangShapeDetector;

// The answer when glyphs look like Han or kana but no single Asian candidate explains them; never a language.
inline constexpr int kUndecidedAsianScript = -1022;

// An area of the page whose glyphs are analysed together.
struct ShapeZone {
  std::vector<RECT> rects;
  bool graphic = false;  // counted among the zones, but not analysed
};

// How the image should be filtered before another pass.
enum class StrokeMode { kNone = 0, kWiden = 1, kHeighten = 2 };

struct ShapePassResult {
  double runs_per_segment = 0;
  bool noisy = false;  // the image should be median-filtered and analysed again
  StrokeMode stroke_mode = StrokeMode::kNone;
  int language = LANG_NO;  // a language, LANG_NO or kUndecidedAsianScript
  int direction = 0;       // 0 or 1..4: the side the text leans to, plus one
};

// A text line or column of glyphs that may tell Simplified from Traditional Chinese when it is read.
struct LineCandidate {
  RECT box{};
  double score = 0;
  std::vector<RECT> glyphs;
};

// The detector of one detection. Passes may be repeated on it after the image was filtered.
class ShapeDetector {
 public:
  ShapeDetector(const LANG_ENA candidates, int script_mask);
  ~ShapeDetector();
  ShapeDetector(const ShapeDetector&) = delete;
  ShapeDetector& operator=(const ShapeDetector&) = delete;

  // `result.noisy` and `result.stroke_mode` come in as the state of earlier passes.
  void AnalyzePageShapes(const CImage& image, std::span<const ShapeZone> zones, bool decision_flag,
                         ShapePassResult& result);
  // The best lines for telling the two Chinese scripts apart, collected by the last pass, largest first.
  std::span<const LineCandidate> ChineseLines() const;

 private:
  std::unique_ptr<CLangShapeDetector> state_;
};

}  // namespace velmora
