/*
 * Turns glyph data into lists of points and supplies the small geometric operations needed to
 * place one outline inside another. getOutline looks at the contour count and hands the glyph to
 * DecodeSimple or DecodeComposite; the latter calls getOutline again for each component, so the
 * two recurse through the shared placing_ stack. Malformed data empties only the outline of the
 * glyph it belongs to, while a limit that is passed sets overflow_ and empties the whole tree.
 * Because of these shared members, one OutlineInitializer can decode only one glyph at a time.
 */
#include "font/sfnt/glyph_outline.h"

#include <algorithm>
#include <limits>

#include "font/sfnt/glyph_table.h"
#include "support/bytes.h"

namespace velmora::font {
namespace {

constexpr size_t kGlyphHeaderSize = 10;
constexpr size_t kSmallestComposite = 12;
constexpr double kF2Dot14 = 16384.0;

// Point flags of a simple glyph.
enum PointFlag : uint8_t {
  kOnCurve = 0x01,
  kXShort = 0x02,
  kYShort = 0x04,
  kRepeat = 0x08,
  kXSameOrPositive = 0x10,
  kYSameOrPositive = 0x20,
};

// Component flags of a composite glyph.
enum ComponentFlag : uint16_t {
  kArgumentsAreWords = 0x0001,
  kArgumentsAreOffsets = 0x0002,
  kOneScale = 0x0008,
  kMoreComponents = 0x0020,
  kTwoScales = 0x0040,
  kTwoByTwo = 0x0080,
};

// A delta of one coordinate by its flag bits: short (1 byte, sign from the other bit), same (0), or a 2-byte value.
bool ReadDelta(ByteReader& reader, uint8_t flag, uint8_t short_bit, uint8_t same_bit, double& coordinate) {
  // For x, flag 0x02 with byte 5 moves by -5 and flag 0x12 with the same byte by +5. Flag 0x10
  // alone reads nothing and keeps the coordinate; with neither bit a signed 16-bit delta follows.
  if (flag & short_bit) {
    const uint8_t value = reader.Read<uint8_t>();
    coordinate += (flag & same_bit) ? value : -static_cast<double>(value);
  } else if (!(flag & same_bit)) {
    coordinate += reader.Read<int16_t>();
  }
  return reader.Ok();
}

}  // namespace

void GlyphOutline::clear() {
  points_.clear();
  contourEnds_.clear();
  onCurve_.clear();
}

double GlyphOutline::minX() const {
  double value = std::numeric_limits<double>::max();
  for (const OutlinePoint& point : points_) value = std::min(value, point.x);
  return value;
}

double GlyphOutline::maxX() const {
  // The lowest double is written as -max(), since min() is the smallest positive normal value for
  // floating types.
  double value = -std::numeric_limits<double>::max();
  for (const OutlinePoint& point : points_) value = std::max(value, point.x);
  return value;
}

double GlyphOutline::minY() const {
  double value = std::numeric_limits<double>::max();
  for (const OutlinePoint& point : points_) value = std::min(value, point.y);
  return value;
}

double GlyphOutline::maxY() const {
  double value = -std::numeric_limits<double>::max();
  for (const OutlinePoint& point : points_) value = std::max(value, point.y);
  return value;
}

void GlyphOutline::translate(double dx, double dy) {
  for (OutlinePoint& point : points_) point.x += dx, point.y += dy;
}

void GlyphOutline::scale(double sx, double sy) {
  for (OutlinePoint& point : points_) point.x *= sx, point.y *= sy;
}

void GlyphOutline::transform(double a, double b, double c, double d) {
  // Both results are computed from the old x and y before the point is overwritten; two separate
  // assignments would feed the new x into y.
  for (OutlinePoint& point : points_) point = {a * point.x + b * point.y, d * point.x + c * point.y};
}

// Contour ends are point indexes, so those of the other outline shift by the number of points
// already here: with 4 points present, an end of 3 becomes 7. The sum has to fit in 16 bits, which
// kMostOutlinePoints ensures while decoding.
void GlyphOutline::append(const GlyphOutline& other) {
  const auto before = static_cast<uint16_t>(points_.size());
  points_.insert(points_.end(), other.points_.begin(), other.points_.end());
  onCurve_.insert(onCurve_.end(), other.onCurve_.begin(), other.onCurve_.end());
  for (const uint16_t end : other.contourEnds_) contourEnds_.push_back(static_cast<uint16_t>(end + before));
}

// Points and flags must have the same length, one flag for each point; this is not checked here.
void GlyphOutline::assign(std::vector<OutlinePoint> points, std::vector<uint16_t> contourEnds,
                          std::vector<uint8_t> flags) {
  points_ = std::move(points);
  contourEnds_ = std::move(contourEnds);
  onCurve_ = std::move(flags);
}

void GlyphOutline::swap(GlyphOutline& other) noexcept {
  points_.swap(other.points_);
  contourEnds_.swap(other.contourEnds_);
  onCurve_.swap(other.onCurve_);
}

// Leaves out empty for a glyph that is out of range, too short, without contours or malformed.
// There is no error result, so a caller cannot tell these cases apart.
void OutlineInitializer::getOutline(size_t glyph, GlyphOutline& out) {
  out.clear();
  if (glyph >= locations_->glyphCount()) return;
  const bool top = placing_.empty();
  // An empty stack means that the call comes from outside and not from DecodeComposite, so the
  // per-tree counters start again. fontPoints_ and fontComponents_ are not reset, because they
  // limit the font as a whole.
  if (top) components_ = points_ = 0, overflow_ = false;
  if (overflow_ || locations_->length(glyph) < kGlyphHeaderSize) return;
  ByteReader header(ByteSpan(locations_->data(glyph), locations_->length(glyph)), std::endian::big);
  const auto contours = header.Read<int16_t>();
  if (contours == 0) return;
  const bool decoded = contours > 0 ? DecodeSimple(glyph, out) : DecodeComposite(glyph, out);
  if (!decoded || overflow_) out.clear();
}

bool OutlineInitializer::DecodeSimple(size_t glyph, GlyphOutline& out) {
  const size_t length = locations_->length(glyph);
  ByteReader reader(ByteSpan(locations_->data(glyph), length), std::endian::big);
  const size_t contours = static_cast<size_t>(reader.Read<int16_t>());
  // There must be data after the contour ends and the 2-byte instruction length: with one contour
  // the glyph needs more than 14 bytes.
  if (kGlyphHeaderSize + 2 * contours >= length || kGlyphHeaderSize + 2 * contours + 2 >= length) return false;
  reader.Seek(kGlyphHeaderSize);
  std::vector<uint16_t> ends = reader.ReadArray<uint16_t>(static_cast<int64_t>(contours));
  if (ends.empty()) return false;
  // The last contour end is the index of the last point, so an end of 11 means 12 points.
  const size_t point_count = size_t{ends.back()} + 1;
  points_ += point_count;
  fontPoints_ += point_count;
  // Tested before the vectors below are allocated. The comma expression sets overflow_ and returns
  // false.
  if (points_ > kMostOutlinePoints || fontPoints_ > kMostFontOutlinePoints) return overflow_ = true, false;
  reader.Skip(reader.Read<uint16_t>());  // the instructions

  std::vector<uint8_t> flags;
  flags.reserve(point_count);
  while (flags.size() < point_count) {
    const uint8_t flag = reader.Read<uint8_t>();
    if (!reader.Ok()) return false;
    size_t repeat = 0;
    if (flag & kRepeat) {
      repeat = reader.Read<uint8_t>();
      // A repeat may not run past the last point, so that flags ends with exactly point_count
      // entries. With 10 points and 8 flags read, a repeat of 3 would make 8 + 1 + 3 = 12 and is
      // refused.
      if (!reader.Ok() || flags.size() + 1 + repeat > point_count) return false;
    }
    flags.push_back(flag);
    if (repeat) flags.insert(flags.end(), repeat, flag);
  }

  std::vector<OutlinePoint> points(point_count);
  double x = 0.0, y = 0.0;
  // All x deltas are stored before the first y delta, hence two passes. Each delta counts from the
  // previous point, and the first from 0.
  for (size_t i = 0; i < point_count; ++i) {
    if (!ReadDelta(reader, flags[i], kXShort, kXSameOrPositive, x)) return false;
    points[i].x = x;
  }
  for (size_t i = 0; i < point_count; ++i) {
    if (!ReadDelta(reader, flags[i], kYShort, kYSameOrPositive, y)) return false;
    points[i].y = y;
  }
  // The other bits only describe how the data was packed; what remains is 1 for a point on the
  // curve and 0 for one off it.
  for (uint8_t& flag : flags) flag &= kOnCurve;
  out.assign(std::move(points), std::move(ends), std::move(flags));
  return true;
}

bool OutlineInitializer::DecodeComposite(size_t glyph, GlyphOutline& out) {
  const size_t depth = placing_.size();
  // A glyph that contains itself, directly or through others, stops at its second nesting.
  if (depth >= 2 && std::find(placing_.begin(), placing_.end() - 1, glyph) != placing_.end() - 1) return false;
  if (depth >= static_cast<size_t>(kMostCompositeDepth)) return overflow_ = true, false;
  const size_t length = locations_->length(glyph);
  if (length < kSmallestComposite) return false;
  ByteReader reader(ByteSpan(locations_->data(glyph), length), std::endian::big);
  reader.Seek(kGlyphHeaderSize);

  // Reserves this level's entry, which the loop overwrites for each component. Pop removes it on
  // every way out; a leftover entry would make the next outside call look nested and keep its
  // counters from being reset.
  placing_.push_back(0);
  struct Pop {
    std::vector<size_t>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{placing_};

  GlyphOutline accumulated, component;
  for (;;) {
    if (++components_ > kMostComponents || ++fontComponents_ > kMostFontComponents) return overflow_ = true, false;
    const uint16_t flags = reader.Read<uint16_t>();
    const uint16_t component_glyph = reader.Read<uint16_t>();
    double argument1 = 0, argument2 = 0;
    if (flags & kArgumentsAreWords) {
      argument1 = reader.Read<int16_t>(), argument2 = reader.Read<int16_t>();
    } else if (flags & kArgumentsAreOffsets) {
      argument1 = reader.Read<int8_t>(), argument2 = reader.Read<int8_t>();
    } else {
      argument1 = reader.Read<uint8_t>(), argument2 = reader.Read<uint8_t>();
    }
    double x_scale = 1, y_scale = 1, scale01 = 0, scale10 = 0;
    if (flags & kOneScale) {
      // The scales are signed numbers with 14 fraction bits: 8192 gives 0.5 and 16384 gives 1.
      x_scale = y_scale = reader.Read<int16_t>() / kF2Dot14;
    } else if (flags & kTwoScales) {
      x_scale = reader.Read<int16_t>() / kF2Dot14;
      y_scale = reader.Read<int16_t>() / kF2Dot14;
    } else if (flags & kTwoByTwo) {
      x_scale = reader.Read<int16_t>() / kF2Dot14;
      scale01 = reader.Read<int16_t>() / kF2Dot14;
      scale10 = reader.Read<int16_t>() / kF2Dot14;
      y_scale = reader.Read<int16_t>() / kF2Dot14;
    }
    if (!reader.Ok()) return false;

    placing_.back() = component_glyph;
    getOutline(component_glyph, component);
    // An empty component from malformed data is accepted and the loop goes on, but an overflow has
    // to end every level of the tree.
    if (overflow_) return false;
    // Scaling comes before placing, so the offsets themselves are not scaled and matched points
    // are compared in their final size.
    if (flags & (kOneScale | kTwoScales))
      component.scale(x_scale, y_scale);
    else if (flags & kTwoByTwo)
      component.transform(x_scale, scale10, y_scale, scale01);

    if (flags & kArgumentsAreOffsets) {
      component.translate(argument1, argument2);
    } else {
      // Matched points: the component's point lands on the accumulated outline's point. Points outside either
      // outline are malformed data, and the component stays where it is.
      const bool inside = argument1 >= 0 && argument2 >= 0 && argument1 < static_cast<double>(accumulated.size()) &&
                          argument2 < static_cast<double>(component.size());
      const auto base = inside ? static_cast<size_t>(argument1) : 0, own = inside ? static_cast<size_t>(argument2) : 0;
      // With the accumulated point at (100, 50) and the component's own at (30, 20), the component
      // moves by (70, 30).
      if (inside)
        component.translate(accumulated.point(base).x - component.point(own).x,
                            accumulated.point(base).y - component.point(own).y);
    }
    accumulated.append(component);
    if (!(flags & kMoreComponents)) break;
    // Another component was announced, so at least its flags word must still be there.
    if (!reader.Holds(2)) return false;
  }
  // out is filled only here, so a composite that fails half way leaves no partial outline behind.
  out.swap(accumulated);
  return true;
}

}  // namespace velmora::font
