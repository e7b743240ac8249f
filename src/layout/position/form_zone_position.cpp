#include "layout/position/form_zone_position.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/settings/keys/form.h"
#include "core/tools/curve_fit.h"
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "layout/ports.h"
#include "layout/position/auto_zone_position.h"
#include "page/form/form_field.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/lines/page_lines.h"

namespace velmora {
namespace {

constexpr int kSearchMargin = 40;          // pixels around a field in which its lines are looked for
constexpr int kJoinGap = 6;                // pixels between parts whose borders form one line
constexpr int kSameRowReach = 6;           // pixels between the bottoms of found lines that lie in one row
constexpr int kMinShortVertical = 6;       // the shortest expected vertical of a fill text, in pixels
constexpr int kShortVerticalShare = 12;    // ... and at most a twelfth of an inch
constexpr int kLineWidthShare = 30;        // a frame line is at most 1/30 inch thick
constexpr int kLineSensitiveLength = 160;  // shorter horizontals are searched from three quarters of their length
constexpr int kRemovedLineReach = 4;       // pixels within which an erased line stands for an expected one
constexpr int kMaxSynthesised = 30;
constexpr int kProfileSlack = 6;  // a column run of black this much shorter than a side still makes it
constexpr unsigned kRemovalFlags = 25;
constexpr int kMaxFittedDx = 40;  // displacements of fill texts at least this large are not trusted
constexpr int kMaxFittedDy = 20;
constexpr int kFitTolerance = 20;  // predictions of a fit may lie this far beyond the values known
constexpr int kQuarterPointsPerInch = 72 * 4;

// The debug display of the fields before and after their moves; nothing reads it, threshold files may set it.
INT_THRESHOLD QTM_display_formzoneposition("QTM_display_formzoneposition", 0, "a display switch; read by nothing");

enum class VerticalSide { kRight = 0, kLeft = 1 };
enum class HorizontalSide { kTop = 0, kBottom = 1 };

// The thickness of a drawn border in pixels.
int BorderThickness(uint32_t code, int dpi) {
  if (code < FBW_QTRPOINT || code > FBW_12POINT) return 1;
  const int quarter_points = code <= FBW_3QTRPOINT ? static_cast<int>(code) - 1 : (static_cast<int>(code) - 4) * 4;
  return quarter_points * dpi / kQuarterPointsPerInch + 1;
}

struct ExpectedLine {
  RECT rect;  // relative to the field's top-left corner
  int thickness;
  int side;
  bool matched = false;
};

struct FoundLine {
  RECLINE line;
  int side = 0;
  bool matched = false;
};

int MiddleX(const RECLINE& line) { return (line.x1 + line.x2) / 2; }
int MiddleY(const RECLINE& line) { return (line.y1 + line.y2) / 2; }
int TopOf(const RECLINE& line) { return std::min(line.y1, line.y2); }
int BottomOf(const RECLINE& line) { return std::max(line.y1, line.y2); }

class CFormFrameModel {
 public:
  RECT field = {};
  RECT built = {};
  std::vector<ExpectedLine> verticals;
  std::vector<ExpectedLine> horizontals;
  int shortest_horizontal = INT_MAX;
  int shortest_vertical = INT_MAX;
  int pitch = 0;
  int min_part_bottom = INT_MAX;  // from a part's bottom to the field's
  int min_part_left = INT_MAX;    // from the field's left to a part's
  int min_part_top = INT_MAX;     // from the field's top to a part's
  // Where the first part's borders lie, measured like the coordinates from the field's left or top side (an inset
  // bottom or right border lies at a negative offset), so that the field's side less the offset lies on the part's
  // border.
  int offset_bottom = kNoFormLine, offset_top = kNoFormLine, offset_left = kNoFormLine, offset_right = kNoFormLine;
  bool right_anchor = false;
  bool top_anchor = false;
  SIZE dpi = {};
  int margin = kSearchMargin;
  bool fill_text = false;

  void Build(const CZone& zone, CFormField& form_field, bool small) {
    fill_text = form_field.Type() == EFormFieldType::kFillText;
    field = form_field.rect;
    std::vector<const CFormFieldComponent*> parts;
    switch (form_field.Type()) {
      case EFormFieldType::kFillText:
        for (const CFormFieldComponent& line : static_cast<CFormFillTextField&>(form_field).inputLines) {
          parts.push_back(&line);
        }
        break;
      case EFormFieldType::kCheckBox: parts.push_back(&form_field); break;
      case EFormFieldType::kComb:
        for (const CFormCombComponent& cell : static_cast<CFormCombField&>(form_field).cells) parts.push_back(&cell);
        break;
      case EFormFieldType::kGroup:
        for (const FormFieldPtr& member : static_cast<CFormGroupField&>(form_field).members) {
          parts.push_back(member.get());
        }
        break;
      default: return;
    }
    const SIZE zone_size = SizeOf(zone.rect);
    std::vector<CFormFieldComponent> resized;
    if (fill_text && (field.left < 0 || field.top < 0)) {
      field = {0, 0, zone_size.cx, zone_size.cy};
      for (const CFormFieldComponent* part : parts) resized.push_back(*part), resized.back().rect = field;
      parts.clear();
      for (const CFormFieldComponent& part : resized) parts.push_back(&part);
    }
    if (small && Width(field) < kSearchMargin * 3 / 2) margin = kSearchMargin / 2;

    std::map<int, int> widths;
    const int fw = Width(field), fh = Height(field);
    const CFormFieldAppearance& own = form_field.appearance;
    if (!fill_text) {
      if (own.Has(CFormFieldAppearance::kLeft)) {
        AddVertical(0, fh, fh * static_cast<int>(own.leftBorderHeight) / 8, own.borderWidth, VerticalSide::kLeft);
        min_part_left = 0;
      }
      if (own.Has(CFormFieldAppearance::kTop)) AddHorizontal(0, fw, 0, own.borderWidth, HorizontalSide::kTop);
    }
    for (const CFormFieldComponent* part : parts) {
      const RECT r = Offset(part->rect, -field.left, -field.top);
      const CFormFieldAppearance& look = part->appearance;
      min_part_bottom = std::min(min_part_bottom, fh - r.bottom);
      min_part_left = std::min(min_part_left, r.left);
      min_part_top = std::min(min_part_top, r.top);
      auto counts = [&](CFormFieldAppearance::Side side, int inset) {
        if (!look.Has(side)) return false;
        return fill_text || (own.Has(side) && inset > kJoinGap);
      };
      if (counts(CFormFieldAppearance::kTop, r.top)) {
        AddHorizontal(r.left, r.right, r.top, look.borderWidth, HorizontalSide::kTop);
        if (offset_top == kNoFormLine) offset_top = r.top;
      }
      if (counts(CFormFieldAppearance::kBottom, fh - r.bottom)) {
        AddHorizontal(r.left, r.right, r.bottom, look.borderWidth, HorizontalSide::kBottom);
        ++widths[Width(r)];
        if (offset_bottom == kNoFormLine) offset_bottom = r.bottom - fh;
      }
      if (counts(CFormFieldAppearance::kLeft, r.left) && (verticals.empty() || verticals.back().rect.left != r.left)) {
        AddVertical(r.left, r.bottom, Height(r) * static_cast<int>(look.leftBorderHeight) / 8, look.borderWidth,
                    VerticalSide::kLeft);
        if (offset_left == kNoFormLine) offset_left = r.left;
      }
      if (counts(CFormFieldAppearance::kRight, fw - r.right)) {
        AddVertical(r.right, r.bottom, Height(r) * static_cast<int>(look.rightBorderHeight) / 8, look.borderWidth,
                    VerticalSide::kRight);
        if (offset_right == kNoFormLine) offset_right = r.right - fw;
      }
    }
    if (!fill_text) {
      if (own.Has(CFormFieldAppearance::kRight)) {
        AddVertical(fw, fh, fh * static_cast<int>(own.rightBorderHeight) / 8, own.borderWidth, VerticalSide::kRight);
        ++widths[fw];
      }
      if (own.Has(CFormFieldAppearance::kBottom)) {
        AddHorizontal(0, fw, fh, own.borderWidth, HorizontalSide::kBottom);
        min_part_bottom = 0;
      }
    }
    int most = 0;
    for (const auto& [width, count] : widths) {
      if (count > most) most = count, pitch = width;
    }
    for (const ExpectedLine& line : horizontals) shortest_horizontal = std::min(shortest_horizontal, Width(line.rect));
    for (const ExpectedLine& line : verticals) shortest_vertical = std::min(shortest_vertical, Height(line.rect));
    if (fill_text && !verticals.empty()) {
      shortest_vertical = std::clamp(shortest_vertical, kMinShortVertical,
                                     std::max(kMinShortVertical, static_cast<int>(dpi.cy) / kShortVerticalShare));
    }
    if (min_part_bottom == INT_MAX) min_part_bottom = 0;
    if (min_part_left == INT_MAX) min_part_left = 0;
    if (min_part_top == INT_MAX) min_part_top = 0;
    field = Offset(field, zone.rect.left, zone.rect.top);
    built = field;
  }

  bool Empty() const { return verticals.empty() && horizontals.empty(); }

 private:
  void AddHorizontal(int left, int right, int y, uint32_t border_width, HorizontalSide side) {
    if (right <= left) return;
    // Parts side by side print one line along their common top or bottom.
    const auto previous = std::find_if(horizontals.rbegin(), horizontals.rend(),
                                       [&](const ExpectedLine& line) { return line.side == static_cast<int>(side); });
    if (previous != horizontals.rend() && previous->rect.top == y && left >= previous->rect.right &&
        left - previous->rect.right <= kJoinGap) {
      previous->rect.right = right;
      return;
    }
    horizontals.push_back({{left, y, right, y}, BorderThickness(border_width, dpi.cy), static_cast<int>(side)});
  }

  void AddVertical(int x, int bottom, int height, uint32_t border_width, VerticalSide side) {
    if (height <= 0) return;
    verticals.push_back(
        {{x, bottom - height, x, bottom}, BorderThickness(border_width, dpi.cx), static_cast<int>(side)});
  }
};

class FormZonePositioner {
 public:
  FormZonePositioner(CImage& image, CFormFrameModel& model) : image_(image), model_(model) {}

  RECERR Search() {
    const int m = model_.margin;
    search_ = Intersection(Inflate(model_.field, m, m), image_.Bounds());
    if (IsEmpty(search_)) return REC_OK;
    const int max_width = model_.dpi.cx / kLineWidthShare;
    if (!model_.verticals.empty()) {
      const int shortest = model_.shortest_vertical;
      const LineRequest request = {
          .vertical = true, .min_length = -std::max(4 * shortest / 5, shortest - 10), .max_thickness = max_width};
      RETURN_IF_FAILED(Collect(request, verticals_));
    }
    if (!model_.horizontals.empty()) {
      const int shortest = model_.shortest_horizontal;
      const int slack = shortest < kLineSensitiveLength ? shortest / 4 : 40;
      const LineRequest request = {.vertical = false, .min_length = -(shortest - slack), .max_thickness = max_width};
      RETURN_IF_FAILED(Collect(request, horizontals_));
    }
    return REC_OK;
  }

  void Fit() {
    FindAnchors();
    // Without an anchor the frame is not where the field expects it, and nothing is matched.
    if (!vertical_anchor_ && !horizontal_anchor_) return;
    MoveModel();
    MatchVerticals();
    MatchHorizontals();
    TakeRemovedLines();
    SynthesiseFromProfile();
  }

  bool AnyLine() const { return Matched(verticals_) > 0 || Matched(horizontals_) > 0 || !synthesised_.empty(); }

  void Outputs(int& dx, int& dy, RECT& sides) const {
    dx = dy = kNoFormLine;
    const RECT& field = model_.field;
    const RECT& built = model_.built;
    if (Matched(verticals_) > 0 || !synthesised_.empty()) {
      dx = model_.fill_text && model_.right_anchor ? field.right - built.right : field.left - built.left;
    }
    if (Matched(horizontals_) > 0) dy = field.top - built.top;
    for (const FoundLine& found : verticals_) {
      if (!found.matched) continue;
      if (found.side == static_cast<int>(VerticalSide::kLeft)) {
        sides.left = built.left - MiddleX(found.line);
      } else {
        sides.right = MiddleX(found.line) - built.right;
      }
    }
    for (const FoundLine& found : horizontals_) {
      if (!found.matched) continue;
      if (found.side == static_cast<int>(HorizontalSide::kTop)) {
        sides.top = built.top - MiddleY(found.line);
      } else {
        sides.bottom = MiddleY(found.line) - built.bottom;
      }
    }
  }

  // Whether the one horizontal line found spans the whole field, with no vertical: then the field is an underline
  // that cannot tell where it lies along x, and the zone stays.
  bool IsLoneUnderline() const {
    if (Matched(horizontals_) != 1 || Matched(verticals_) > 0 || !synthesised_.empty()) return false;
    for (const FoundLine& found : horizontals_) {
      if (found.matched) return found.line.x1 <= model_.field.left && found.line.x2 >= model_.field.right;
    }
    return false;
  }

  std::vector<RLINE> FormLines() const {
    std::vector<RLINE> lines;
    auto add = [&](const RECLINE& line, bool vertical) {
      RLINE record = {};
      record.x1 = line.x1, record.y1 = line.y1, record.x2 = line.x2, record.y2 = line.y2;
      record.width = line.width;
      record.style = static_cast<RLSTYLE>(1);
      record.colour = line.mark;
      record.kind = 0;
      record.flags = static_cast<uint16_t>(vertical ? 2 : 1);
      record.tag = 0;
      lines.push_back(record);
    };
    for (const FoundLine& found : verticals_) {
      if (found.matched) add(found.line, true);
    }
    for (const FoundLine& found : horizontals_) {
      if (found.matched) add(found.line, false);
    }
    for (const FoundLine& found : synthesised_) add(found.line, true);
    return lines;
  }

 private:
  RECERR Collect(const LineRequest& request, std::vector<FoundLine>& found) {
    std::vector<RECLINE> lines;
    RETURN_IF_FAILED(ImgSearchLine(image_, &search_, request, &lines));
    SortFrameLines(lines);
    for (const RECLINE& line : lines) found.push_back({line});
    return REC_OK;
  }

  static int Matched(const std::vector<FoundLine>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const FoundLine& l) { return l.matched; }));
  }

  void FindAnchors() {
    const RECT& f = model_.field;
    const int m = model_.margin, d = model_.min_part_bottom, p = model_.min_part_left, t = model_.min_part_top;
    if (!model_.fill_text) {
      // The line nearest the field's bottom: on a box smaller than the margin the top line qualifies as well.
      int nearest = INT_MAX;
      for (const FoundLine& found : horizontals_) {
        const int distance = std::abs(MiddleY(found.line) - (f.bottom - d));
        if (std::abs(found.line.x1 - f.left) <= m && TopOf(found.line) > f.bottom - m - d && distance < nearest) {
          nearest = distance;
          horizontal_anchor_ = &found;
        }
      }
      nearest = INT_MAX;
      for (const FoundLine& found : verticals_) {
        const int distance = std::abs(MiddleX(found.line) - (f.left + p));
        if (distance <= m && BottomOf(found.line) > f.bottom - m - d && distance < nearest) {
          nearest = distance;
          vertical_anchor_ = &found;
        }
      }
      return;
    }
    for (bool at_bottom : {true, false}) {
      int nearest = INT_MAX;
      for (auto it = horizontals_.rbegin(); it != horizontals_.rend(); ++it) {
        const RECLINE& line = it->line;
        if (std::abs(line.x1 - (f.left + p)) > m) continue;
        // Both the place and the distance are measured from the input line's own side, which may lie well inside
        // the zone: the line's top can sit more than the margin below the zone's top.
        const bool place = at_bottom ? TopOf(line) > f.bottom - m - d : TopOf(line) < f.top + t + m;
        const int distance = std::abs(MiddleY(line) - (at_bottom ? f.bottom - d : f.top + t));
        if (place && distance < nearest) nearest = distance, horizontal_anchor_ = &*it;
      }
      if (horizontal_anchor_) break;
    }
    if (horizontal_anchor_) {
      const int top = TopOf(horizontal_anchor_->line);
      model_.top_anchor = std::abs(top - (f.top + t)) < std::abs(top - (f.bottom - d));
    }
    for (int edge : {f.left + p, f.right + p}) {
      int qualifying = 0, nearest = INT_MAX;
      const FoundLine* best = nullptr;
      for (const FoundLine& found : verticals_) {
        const int distance = std::abs(MiddleX(found.line) - edge);
        // The side of an input line reaches over the line's height, wherever the line lies in its zone.
        if (distance <= m && TopOf(found.line) < f.top + t + m / 4 && BottomOf(found.line) > f.bottom - d - m / 4) {
          ++qualifying;
          if (distance < nearest) nearest = distance, best = &found;
        }
      }
      if (qualifying == 1) {
        vertical_anchor_ = best;
        break;
      }
      if (edge != f.left + p) break;
    }
    if (vertical_anchor_) {
      const int x = MiddleX(vertical_anchor_->line);
      model_.right_anchor = std::abs(x - (f.left + p)) >= std::abs(x - (f.right + p));
    }
  }

  // Puts the field where the anchor lines say. The border of an input line that lies inside its zone goes onto the
  // anchor, not the zone's side: so the expected lines are matched where they are printed.
  void MoveModel() {
    RECT& f = model_.field;
    const int width = Width(f), height = Height(f);
    const auto inset = [&](int offset) { return model_.fill_text && offset != kNoFormLine ? offset : 0; };
    if (vertical_anchor_) {
      const int x = MiddleX(vertical_anchor_->line);
      f.left = model_.right_anchor ? x - inset(model_.offset_right) - width : x - inset(model_.offset_left);
    }
    if (horizontal_anchor_) {
      const int y = BottomOf(horizontal_anchor_->line);
      f.top = model_.top_anchor ? y - inset(model_.offset_top) : y - inset(model_.offset_bottom) - height;
    }
    f.right = f.left + width;
    f.bottom = f.top + height;
    f = Intersection(f, image_.Bounds());
  }

  void MatchVerticals() {
    const RECT& f = model_.field;
    const int m = model_.margin;
    for (ExpectedLine& expected : model_.verticals) {
      const int x = f.left + expected.rect.left, top = f.top + expected.rect.top, bottom = f.top + expected.rect.bottom;
      FoundLine* best = nullptr;
      int best_sum = INT_MAX, qualifying = 0;
      for (FoundLine& found : verticals_) {
        const int dx = std::abs(MiddleX(found.line) - x), dbottom = std::abs(BottomOf(found.line) - bottom);
        if (dx > m || dbottom > m || BottomOf(found.line) - TopOf(found.line) < bottom - top - kJoinGap) continue;
        if (TopOf(found.line) >= top + m / 4 || BottomOf(found.line) <= bottom - m / 4) continue;
        ++qualifying;
        if (dx + dbottom < best_sum) best_sum = dx + dbottom, best = &found;
      }
      if (model_.fill_text && qualifying > 1) {
        // An ambiguous line makes every assignment of a fill text doubtful.
        for (FoundLine& found : verticals_) found.matched = false;
        for (ExpectedLine& line : model_.verticals) line.matched = false;
        continue;
      }
      if (best) {
        best->matched = expected.matched = true;
        best->side = expected.side;
      }
    }
  }

  void MatchHorizontals() {
    const RECT& f = model_.field;
    const int m = model_.margin;
    const bool single = model_.horizontals.size() == 1;
    for (ExpectedLine& expected : model_.horizontals) {
      const int left = f.left + expected.rect.left, right = f.left + expected.rect.right;
      const int y = f.top + expected.rect.top;
      FoundLine* best = nullptr;
      int nearest = INT_MAX;
      for (FoundLine& found : horizontals_) {
        if (std::abs(found.line.x1 - left) > m || (!single && std::abs(found.line.x2 - right) > m)) continue;
        const int distance = std::abs(MiddleY(found.line) - y);
        if (distance <= m && distance < nearest) nearest = distance, best = &found;
      }
      if (best) {
        best->matched = expected.matched = true;
        best->side = expected.side;
      }
    }
  }

  void TakeRemovedLines() {
    const RuleLineRemovalPort* removal = RuleLineRemoval();
    if (!removal || std::none_of(model_.verticals.begin(), model_.verticals.end(),
                                 [](const ExpectedLine& line) { return !line.matched; })) {
      return;
    }
    // The lines are taken out of a copy: the caller's page keeps its lines, and the column profile reads the field
    // without the rule lines taken here.
    erased_ = image_.Copy();
    if (!erased_) return;
    std::vector<RLINE> removed;
    if (Failed(removal->RemoveAndReportRuleLines(*erased_, search_, kRemovalFlags, removed))) {
      erased_.reset();
      return;
    }
    const RECT& f = model_.field;
    for (ExpectedLine& expected : model_.verticals) {
      if (expected.matched) continue;
      const int x = f.left + expected.rect.left, bottom = f.top + expected.rect.bottom;
      const RLINE* best = nullptr;
      int nearest = INT_MAX;
      for (const RLINE& line : removed) {
        const int distance = std::abs((line.x1 + line.x2) / 2 - x);
        if (std::abs(std::max(line.y1, line.y2) - bottom) <= kRemovedLineReach && distance <= kRemovedLineReach &&
            distance < nearest) {
          nearest = distance, best = &line;
        }
      }
      if (!best) continue;
      RECLINE line;
      line.x1 = best->x1, line.y1 = best->y1, line.x2 = best->x2, line.y2 = best->y2, line.width = best->width;
      verticals_.push_back({line, expected.side, true});
      expected.matched = true;
    }
  }

  // Black pixels per column of the field.
  std::vector<int> ColumnProfile(const RECT& area) const {
    std::vector<int> counts(Width(area), 0);
    const CImage& image = erased_ ? *erased_ : image_;
    const ImageReadLock reading(image);
    if (!reading) return counts;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) counts[x - area.left] += IsBlackPixel(image, x, y);
    }
    return counts;
  }

  // The first run of columns in [from, to] whose black reaches `needed`.
  static bool FindColumnRun(const std::vector<int>& profile, int from, int to, int needed, int& start, int& end) {
    start = -1;
    for (int x = std::max(0, from); x <= std::min(to, static_cast<int>(profile.size()) - 1); ++x) {
      if (profile[x] >= needed) {
        if (start < 0) start = x;
        end = x + 1;
      } else if (start >= 0) {
        break;
      }
    }
    return start >= 0;
  }

  void Synthesise(const std::vector<int>& profile, int start, int end) {
    const RECT& f = model_.field;
    const int tallest = *std::max_element(profile.begin() + start, profile.begin() + end);
    RECLINE line;
    line.x1 = line.x2 = f.left + (start + end - 1) / 2;
    line.y1 = f.bottom - tallest;
    line.y2 = f.bottom;
    line.width = static_cast<uint16_t>(end - start);
    synthesised_.push_back({line, 0, true});
  }

  void SynthesiseFromProfile() {
    const RECT& f = model_.field;
    if (IsEmpty(f) || model_.verticals.empty()) return;
    const std::vector<int> profile = ColumnProfile(f);
    const int width = static_cast<int>(profile.size());
    const int needed = model_.shortest_vertical - kProfileSlack;
    for (ExpectedLine& expected : model_.verticals) {
      const int x = expected.rect.left;
      if (expected.matched || x < 3 || static_cast<int>(synthesised_.size()) >= kMaxSynthesised) continue;
      int start = 0, end = 0;
      if (FindColumnRun(profile, x - 3, std::min(x + 4, width - 1), needed, start, end)) {
        Synthesise(profile, start, end);
        expected.matched = true;
      }
    }
    if (model_.pitch <= 0) return;
    for (size_t i = 1; i < model_.verticals.size(); ++i) {
      const int left = model_.verticals[i - 1].rect.left, right = model_.verticals[i].rect.left;
      if (2 * (right - left) <= 3 * model_.pitch) continue;
      for (int look = left + model_.pitch; look < right - model_.pitch / 2;) {
        if (static_cast<int>(synthesised_.size()) >= kMaxSynthesised) return;
        int start = 0, end = 0;
        if (!FindColumnRun(profile, look, look + 7, needed, start, end)) {
          look += model_.pitch;
          continue;
        }
        Synthesise(profile, start, end);
        look = start + model_.pitch;
      }
    }
  }

  CImage& image_;
  ImagePtr erased_;  // the page image without the rule lines around the field, once they were looked for
  CFormFrameModel& model_;
  RECT search_ = {};
  std::vector<FoundLine> verticals_;
  std::vector<FoundLine> horizontals_;
  std::vector<FoundLine> synthesised_;
  const FoundLine* vertical_anchor_ = nullptr;
  const FoundLine* horizontal_anchor_ = nullptr;
};

// ---- Smoothing the displacements of a page's fill texts

struct FieldDisplacement {
  int zone, left, dx, bottom, dy;
};

// A cubic fit of the known values, kept only when it predicts the unknown ones within the range of the known.
class DisplacementFit {
 public:
  DisplacementFit(std::vector<FieldDisplacement>& records, int FieldDisplacement::*position,
                  int FieldDisplacement::*value)
      : records_(records), position_(position), value_(value) {}

  bool Usable() {
    int known = 0;
    for (const FieldDisplacement& record : records_) known += record.*value_ != kNoFormLine;
    const int count = static_cast<int>(records_.size());
    if (known <= 3 || known <= count / 2 - 2) return false;
    if (Fit(nullptr) && Passes()) return true;
    // Fit once more without the extreme that the fit fails on. The extreme still bounds the values known while the
    // fit is tested, so that it is not predicted from the fit made without it; only a fit that passes drops it.
    FieldDisplacement* extreme = FailingExtreme();
    if (!extreme || !Fit(extreme) || !Passes()) return false;
    extreme->*value_ = kNoFormLine;
    return true;
  }

  int At(int position) const { return static_cast<int>(fit_.Coefficients()(position)); }

 private:
  bool Fit(const FieldDisplacement* left_out) {
    fit_.Init();
    for (const FieldDisplacement& record : records_) {
      if (&record != left_out && record.*value_ != kNoFormLine) fit_.Add(record.*position_, record.*value_);
    }
    return fit_.Calc(false);
  }

  void Range(int& low, int& high, int& predicted_low, int& predicted_high) const {
    low = INT_MAX, high = INT_MIN, predicted_low = 10000, predicted_high = -10000;
    for (const FieldDisplacement& record : records_) {
      if (record.*value_ != kNoFormLine) {
        low = std::min(low, record.*value_);
        high = std::max(high, record.*value_);
      } else {
        const int predicted = At(record.*position_);
        predicted_low = std::min(predicted_low, predicted);
        predicted_high = std::max(predicted_high, predicted);
      }
    }
  }

  bool Passes() const {
    int low, high, predicted_low, predicted_high;
    Range(low, high, predicted_low, predicted_high);
    return std::abs(predicted_high - high) <= kFitTolerance && std::abs(predicted_low - low) <= kFitTolerance;
  }

  FieldDisplacement* FailingExtreme() {
    int low, high, predicted_low, predicted_high;
    Range(low, high, predicted_low, predicted_high);
    const bool high_fails = std::abs(predicted_high - high) > kFitTolerance;
    const bool low_fails = std::abs(predicted_low - low) > kFitTolerance;
    const int wanted = !high_fails && low_fails ? low : high;
    for (FieldDisplacement& record : records_) {
      if (record.*value_ == wanted) return &record;
    }
    return nullptr;
  }

  std::vector<FieldDisplacement>& records_;
  int FieldDisplacement::*position_;
  int FieldDisplacement::*value_;
  CLMSP3 fit_;
};

// On a page with a background layer the frame lines are looked for in the foreground alone: for the scope, the page
// has a black-and-white image made without the layer and without resolution enhancement.
class ForegroundImage {
 public:
  explicit ForegroundImage(CPage& page) : page_(page), active_(page.GetImage(II_BGLAYER) != nullptr) {
    if (!active_) return;
    if (page.GetImage(II_BW) && page.SeparateImage(II_BW)) former_ = page.Detach(II_BW);
    page.SetPreprocFlags(Preproc::kBackgroundHidden, Preproc::kBackgroundHidden);
    enhancement_ = page.GetResEnh();
    page.SetResEnh(RE_NO);
  }
  ~ForegroundImage() {
    if (!active_) return;
    page_.DropImage(II_BW);
    page_.SetPreprocFlags(Preproc::kBackgroundHidden, 0);
    if (former_) page_.Attach(II_BW, std::move(former_));
    page_.SetResEnh(enhancement_);
  }
  ForegroundImage(const ForegroundImage&) = delete;
  ForegroundImage& operator=(const ForegroundImage&) = delete;

 private:
  CPage& page_;
  const bool active_;
  std::unique_ptr<CImage> former_;
  IMG_RESENH enhancement_ = RE_NO;
};

}  // namespace

// "Within a few pixels" does not chain, so this order is no strict weak order and cannot go to a library sort: each
// line moves back past the lines that come after it, and stops at the first that does not.
void SortFrameLines(std::span<RECLINE> lines) {
  const auto comes_after = [](const RECLINE& a, const RECLINE& b) {
    const int ya = BottomOf(a), yb = BottomOf(b);
    if (std::abs(ya - yb) > kSameRowReach) return ya > yb;
    return a.x1 > b.x1;
  };
  for (size_t i = 1; i < lines.size(); ++i) {
    const RECLINE line = lines[i];
    size_t place = i;
    for (; place > 0 && comes_after(lines[place - 1], line); --place) lines[place] = lines[place - 1];
    lines[place] = line;
  }
}

RECERR ImgFormZonePosition(CImage& image, int zone_index, CZone& zone, int& dx, int& dy, RECT& sides, bool small) {
  sides = {kNoFormLine, kNoFormLine, kNoFormLine, kNoFormLine};
  CFormField* field = zone.formField.get();
  if (!field) return REC_OK;
  if (field->Type() == EFormFieldType::kFillText) {
    auto& lines = static_cast<CFormFillTextField*>(field)->inputLines;
    if (lines.size() == 1 && Width(lines[0].rect) == 0) lines[0].rect = {0, 0, Width(zone.rect), Height(zone.rect)};
  }
  CFormFrameModel model;
  model.dpi = image.GetResolution();
  model.Build(zone, *field, small);
  if (model.Empty()) return REC_OK;

  FormZonePositioner positioner(image, model);
  RETURN_IF_FAILED(positioner.Search());
  positioner.Fit();
  if (!positioner.AnyLine()) return REC_OK;
  positioner.Outputs(dx, dy, sides);
  if (field->Type() != EFormFieldType::kFillText && !positioner.IsLoneUnderline()) {
    const int move_x = dx == kNoFormLine ? 0 : dx, move_y = dy == kNoFormLine ? 0 : dy;
    if ((move_x != 0 || move_y != 0) && image.GetParentPage()) {
      RETURN_IF_FAILED(ShiftZoneLayouts(*image.GetParentPage(), zone_index, move_x, move_y, false));
    }
  }
  zone.formLines = positioner.FormLines();
  return REC_OK;
}

RECERR ImgFormZonePosition(CPage& page) {
  const ForegroundImage foreground(page);
  CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  RECERR remembered = REC_OK;
  std::vector<FieldDisplacement> records;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    CZone& zone = *page.UserZone(i);
    if (zone.type != ZT_FLOW || !zone.formField) continue;
    const bool fill_text = zone.formField->Type() == EFormFieldType::kFillText;
    const RECT before = zone.rect;
    int dx = kNoFormLine, dy = kNoFormLine;
    RECT sides;
    if (const RECERR result = ImgFormZonePosition(*image, i, zone, dx, dy, sides, false)) remembered = result;
    if (fill_text && sts_FormLinesUseOnMatching) records.push_back({i, before.left, dx, before.bottom, dy});
  }
  if (records.empty() || Failed(remembered)) return remembered;

  DisplacementFit x_fit(records, &FieldDisplacement::left, &FieldDisplacement::dx);
  DisplacementFit y_fit(records, &FieldDisplacement::bottom, &FieldDisplacement::dy);
  const bool use_x = x_fit.Usable(), use_y = y_fit.Usable();
  std::stable_sort(records.begin(), records.end(),
                   [](const FieldDisplacement& a, const FieldDisplacement& b) { return a.bottom < b.bottom; });
  for (FieldDisplacement& record : records) {
    if (record.dx == kNoFormLine && use_x) record.dx = x_fit.At(record.left);
    if (record.dx != kNoFormLine && std::abs(record.dx) >= kMaxFittedDx) record.dx = 0;
    if (record.dy == kNoFormLine && use_y) record.dy = y_fit.At(record.bottom);
    if (record.dy != kNoFormLine && std::abs(record.dy) >= kMaxFittedDy) record.dy = 0;
    if (record.dx == kNoFormLine) record.dx = 0;
    if (record.dy == kNoFormLine) record.dy = 0;
    if (record.dx != 0 || record.dy != 0) {
      RETURN_IF_FAILED(ShiftZoneLayouts(page, record.zone, record.dx, record.dy, false));
    }
  }
  return remembered;
}

}  // namespace velmora
