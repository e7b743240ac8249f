// The units of a form page, and the way from one set of them to another, which leads through micrometres.
#pragma once

#include <algorithm>

#include "geometry/rect.h"
#include "page/form/form_object.h"

namespace velmora {

inline constexpr int kMicrometresPerInch = 25400;

struct FormPageData {
  static constexpr int kUnlimited = INT32_MAX;

  SIZE resolution{};  // object units per inch
  SIZE maximum = {kUnlimited, kUnlimited};
  POINT offset{};
};

inline int FormCoordinate(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, -kFarthestFormCoordinate, kFarthestFormCoordinate));
}

class FormUnitConverter {
 public:
  struct Scale {
    int64_t resolution, maximum = FormPageData::kUnlimited, offset = 0;
  };

  struct Axis {
    int Length(int64_t length) const {
      // The page's extent bounds a value in the page's own units, before it changes unit.
      const int64_t own = std::min(length, from.maximum);
      const int64_t micrometres = FormCoordinate(Rescaled(own, from.resolution, kMicrometresPerInch));
      return FormCoordinate(std::min(Rescaled(micrometres, kMicrometresPerInch, to.resolution), to.maximum));
    }
    int Position(int64_t position) const { return FormCoordinate(Length(position - from.offset) + to.offset); }

    Scale from, to;
  };

  // Both have positive resolutions.
  FormUnitConverter(const FormPageData& from, const FormPageData& to)
      : x{{from.resolution.cx, from.maximum.cx, from.offset.x}, {to.resolution.cx, to.maximum.cx, to.offset.x}},
        y{{from.resolution.cy, from.maximum.cy, from.offset.y}, {to.resolution.cy, to.maximum.cy, to.offset.y}} {}

  RECT Positions(const RECT& r) const {
    return {x.Position(r.left), y.Position(r.top), x.Position(r.right), y.Position(r.bottom)};
  }
  RECT Lengths(const RECT& r) const {
    return {x.Length(r.left), y.Length(r.top), x.Length(r.right), y.Length(r.bottom)};
  }
  // A length that has no direction.
  int MeanLength(int length) const {
    return Axis{{(x.from.resolution + y.from.resolution) / 2}, {(x.to.resolution + y.to.resolution) / 2}}.Length(
        length);
  }

  Axis x, y;

 private:
  static int64_t Rescaled(int64_t value, int64_t from, int64_t to) {
    return from == to ? value : (value * to + (from + 1) / 2) / from;
  }
};

}  // namespace velmora
