// A view of rule lines that lets one routine serve both directions.
#pragma once

#include <cstdlib>

#include "layout/decomp/state.h"

namespace velmora {

// "Along" is the direction in which the rules run, "across" the other.
struct RuleAxis {
  bool vertical;
  int32_t RECT::*start, RECT::*end;  // along: left and right for horizontal rules
  int32_t RECT::*low, RECT::*high;   // across: top and bottom for horizontal rules
  int DECOMPRULE::*from;             // where a rule's middle line starts
  int DECOMPRULE::*position;         // and where it lies

  constexpr int Along(SIZE size) const { return vertical ? size.cy : size.cx; }
  constexpr int Across(SIZE size) const { return vertical ? size.cx : size.cy; }
  constexpr int Length(const RECT& rect) const { return rect.*end - rect.*start; }
  constexpr int Breadth(const RECT& rect) const { return rect.*high - rect.*low; }
  constexpr POINT Point(int along, int across) const { return vertical ? POINT{across, along} : POINT{along, across}; }
  constexpr int To(const DECOMPRULE& rule) const { return rule.*from + rule.length; }
  // Whether the rule lies between the edges of the box and reaches it, edges included.
  constexpr bool Meets(const DECOMPRULE& rule, const RECT& box) const {
    return rule.*position >= box.*low && rule.*position <= box.*high && rule.*start <= box.*end &&
           rule.*end >= box.*start;
  }

  std::vector<DECOMPRULE>& Rules(DECOMPSTATE& state) const { return vertical ? state.vLines : state.hLines; }
  const std::vector<DECOMPRULE>& Rules(const DECOMPSTATE& state) const {
    return vertical ? state.vLines : state.hLines;
  }
  const RuleAxis& Crossing() const;
};

inline constexpr RuleAxis kHorizontalRules{false,         &RECT::left,    &RECT::right,  &RECT::top,
                                           &RECT::bottom, &DECOMPRULE::x, &DECOMPRULE::y};
inline constexpr RuleAxis kVerticalRules{true,         &RECT::top,     &RECT::bottom, &RECT::left,
                                         &RECT::right, &DECOMPRULE::y, &DECOMPRULE::x};
inline constexpr std::array<RuleAxis, 2> kRuleAxes{kHorizontalRules, kVerticalRules};

inline const RuleAxis& RuleAxis::Crossing() const { return vertical ? kHorizontalRules : kVerticalRules; }

inline SIZE InchOf(const DECOMPSTATE& state) { return {state.inchX, state.inchY}; }
inline void SetInch(DECOMPSTATE& state, SIZE resolution) {
  state.inchX = resolution.cx;
  state.inchY = resolution.cy;
}

inline void ClearRuleFlags(DECOMPSTATE& state, uint32_t flags) {
  for (const RuleAxis& axis : kRuleAxes) {
    for (DECOMPRULE& rule : axis.Rules(state)) rule.flags &= ~flags;
  }
}

}  // namespace velmora
