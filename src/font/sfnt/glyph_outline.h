// Glyph outlines decoded from a font's glyf table: simple glyphs (contours of on- and off-curve points) and composite
// glyphs (components placed by offsets or matched points and transformed). They serve only to give every glyph its
// bounding box; instructions and hinting play no part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::font {

class GlyphLocations;

struct OutlinePoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const OutlinePoint&) const = default;
};

class GlyphOutline {
 public:
  void clear();
  bool isEmpty() const { return points_.empty(); }
  size_t size() const { return points_.size(); }
  const OutlinePoint& point(size_t index) const { return points_[index]; }
  const std::vector<uint16_t>& contourEnds() const { return contourEnds_; }
  const std::vector<uint8_t>& onCurve() const { return onCurve_; }

  // Over all points, on- and off-curve; an empty outline answers the largest finite double for the minima and its
  // negative for the maxima.
  double minX() const;
  double maxX() const;
  double minY() const;
  double maxY() const;

  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void scale(double s) { scale(s, s); }
  // (x, y) becomes (a x + b y, d x + c y): a and c are the x and y scales, b and d the cross terms.
  void transform(double a, double b, double c, double d);
  void append(const GlyphOutline& other);
  void assign(std::vector<OutlinePoint> points, std::vector<uint16_t> contourEnds, std::vector<uint8_t> flags);
  void swap(GlyphOutline& other) noexcept;

  bool operator==(const GlyphOutline&) const = default;

 private:
  std::vector<OutlinePoint> points_;
  std::vector<uint16_t> contourEnds_;
  std::vector<uint8_t> onCurve_;
};

class IOutlineProvider {
 public:
  virtual void getOutline(size_t glyph, GlyphOutline& out) = 0;
  virtual ~IOutlineProvider() = default;
};

// A glyph that nests composites too deeply, or whose whole tree holds too many components or points, gets an empty
// outline: a few bytes of hostile font could otherwise ask for unbounded time and memory.
inline constexpr int kMostCompositeDepth = 16;
inline constexpr size_t kMostComponents = 4096;
inline constexpr size_t kMostOutlinePoints = 65535;
// And past this many points or components decoded for a whole font, the remaining glyphs have none either.
inline constexpr size_t kMostFontOutlinePoints = size_t{1} << 26;
inline constexpr size_t kMostFontComponents = size_t{1} << 22;

class OutlineInitializer : public IOutlineProvider {
 public:
  explicit OutlineInitializer(const GlyphLocations& locations) : locations_(&locations) {}
  void getOutline(size_t glyph, GlyphOutline& out) override;

 private:
  bool DecodeSimple(size_t glyph, GlyphOutline& out);
  bool DecodeComposite(size_t glyph, GlyphOutline& out);

  const GlyphLocations* locations_;
  // The component glyph being placed at each nesting level of the composite being decoded.
  std::vector<size_t> placing_;
  size_t components_ = 0;
  size_t points_ = 0;
  size_t fontPoints_ = 0;
  size_t fontComponents_ = 0;
  bool overflow_ = false;
};

}  // namespace velmora::font
