#include "imaging/lines/tracking.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "imaging/lines/search_context.h"

namespace velmora {
namespace {

constexpr int kMaxBridgedGap = 4;
constexpr int kMaxScreenGap = 24;  // the widest gap that a screen leaves in a scan line of a light rule
// A screened rule is light on each of its scan lines but at most one, its darkest; the dark parts of a screened
// picture are dark on scan line after scan line.
constexpr double kMaxScreenedInk = 0.6;
constexpr int kMostDarkScans = 1;
// A light rule of 1 pt is four scan lines of a 300 dpi screen; what one of them leaves white, the others cover.
constexpr size_t kScreenedScans = 3;
// The lightest rules of a 300 dpi print are two scan lines. The first has nothing before it to close its gaps, which
// are as wide as a cell of the screen, 8 pixels, but it holds a third of ink or more, with only paper above it.
constexpr int kMaxTopScanGap = 8;
constexpr double kLeastTopScanInk = 0.3;
constexpr double kMaxPaperInk = 0.05;
constexpr int kUsualGroupLength = 24;
constexpr int kLeastGroupLength = 12;
constexpr int kYoungScans = 8;  // until this age a candidate may be joined by a much longer group
constexpr int kMaxThinScans = 27;
constexpr int kSolidRetestScans = 20;

int MinGroupLength(const LineSearchContext& context) {
  const int min_length = context.request.min_length;
  if (context.request.vertical && context.relaxed) return min_length;
  if (min_length >= context.source.image->GetResolution().cx / 5) return kUsualGroupLength;
  return std::max(kLeastGroupLength, min_length * 2 / 5);
}

int JoinTolerance(const LineSource& source) {
  const int preset = source.text_layer ? 0 : source.join_tolerance;
  const int dpi = std::min<int>(source.image->GetResolution().cx, kDefaultResolution.cx);
  return static_cast<int>(int64_t{preset} * dpi / kDefaultResolution.cx);
}

// Of two stretches in one column, the earlier one counts, or both when they touch.
ColumnExtent Merged(ColumnExtent a, ColumnExtent b) {
  if (!b.Exists()) return a;
  if (a.top > b.bottom) return b;
  if (b.top > a.bottom) return a;
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

// Whether the black of the scan lines before leaves no white wider than `max_gap` in a gap of this scan line. The
// cursor moves forward only, as the gaps of a scan line come in order.
bool CoveredBefore(PixelRun gap, std::span<const PixelRun> before, size_t& cursor, int max_gap) {
  while (cursor < before.size() && before[cursor].end <= gap.start) ++cursor;
  int white_from = gap.start;
  for (size_t i = cursor; i < before.size() && before[i].start < gap.end; ++i) {
    if (before[i].start - white_from > max_gap) return false;
    white_from = std::max(white_from, before[i].end);
  }
  return gap.end - white_from <= max_gap;
}

bool HasThinStretch(Columns columns, int max_thickness) {
  int64_t length = 0;
  for (const ColumnExtent& column : columns) {
    length = column.Height() + column.Exists() < max_thickness ? length + 1 : 0;
    if (length > int64_t{2} * max_thickness) return true;
  }
  return false;
}

}  // namespace

void LineTracker::LineCandidate::Cover(PixelRun extent) {
  if (extent.start < start) {
    columns.insert(columns.begin(), start - extent.start, ColumnExtent{});
    start = extent.start;
  }
  if (extent.end > End()) columns.resize(extent.end - start);
}

void LineTracker::LineCandidate::Absorb(const LineCandidate& other) {
  Cover({other.start, other.End()});
  ColumnExtent* shared = &columns[other.start - start];
  for (int i = 0; i < other.Length(); ++i) shared[i] = Merged(shared[i], other.columns[i]);
  first_scan = std::min(first_scan, other.first_scan);
  pixel_count += other.pixel_count;
  join_count += other.join_count;
  cover += other.cover;
  grown_columns += other.grown_columns;
  continues_band = continues_band && other.continues_band;
}

LineTracker::LineTracker(const LineSearchContext& context)
    : request_(context.request),
      analyser_(context),
      scan_count_(Height(context.area)),
      long_length_(static_cast<int>(int64_t{2} * context.dpi.cx / 3)),
      join_tolerance_(JoinTolerance(context.source)),
      max_gap_(std::min(context.source.text_layer ? 0 : kMaxBridgedGap, request_.gap_limit)),
      min_group_length_(MinGroupLength(context)),
      top_scan_gap_(static_cast<int>(int64_t{kMaxTopScanGap} * std::min<int>(context.dpi.cx, kDefaultResolution.cx) /
                                     kDefaultResolution.cx)) {}

uint64_t LineTracker::Track(TurnedLineReader& reader, uint64_t work_limit) {
  RunReader runs(0, reader.LineWidth());
  for (scan_ = 0; scan_ < scan_count_ && work_ <= work_limit; ++scan_) {
    FindRunGroups(runs.Black(reader.NextTurnedLine()));
    for (const RunGroup& group : groups_) Place(group);
    for (size_t i = 0; i < candidates_.size();) {
      if (GoesOn(candidates_[i])) {
        candidates_[i].cover = candidates_[i].grown_columns = 0;
        ++i;
      } else {
        Release(i);
      }
    }
  }
  return work_;
}

std::vector<FoundLine> LineTracker::TakeLines() {
  std::ranges::reverse(lines_);
  return std::move(lines_);
}

// A gap wider than the bridging gap still joins two runs when the scan lines just before were black across it but for
// gaps as small: a light rule that a print screened into clusters is broken on every scan line, but not as a band. Such
// a join mends a scan line that the screen broke into pieces too short to be groups; where the groups of its runs as
// they stand hold most of it, there is nothing to mend, and the joins would only take in stray dots beside them. The
// bars and feet of letters stand over each other's gaps too, so a group that needs such joins counts only when it is
// as long as a rule of a table's cell. Otherwise its runs group as they stand.
void LineTracker::FindRunGroups(std::span<const PixelRun> runs) {
  std::swap(groups_, previous_groups_);
  groups_.clear();
  previous_cursor_ = 0;
  size_t before_cursor = 0;
  for (size_t first = 0, next = 1; first < runs.size(); first = next++) {
    const size_t cursor_at_first = before_cursor;
    bool screened = false, bare = false;
    next = ScreenedGroupEnd(runs, first, top_scan_gap_, before_cursor, screened, bare);
    if (bare && !IsTopScanOfALightRule({runs[first].start, runs[next - 1].end}, runs.subspan(first, next - first))) {
      before_cursor = cursor_at_first;
      screened = false;
      next = ScreenedGroupEnd(runs, first, max_gap_, before_cursor, screened, bare);
    }
    const size_t groups_before = groups_.size();
    const int64_t grouped = AddGroupsAsTheyStand(runs.subspan(first, next - first));
    const PixelRun extent = {runs[first].start, runs[next - 1].end};
    if (!screened || extent.Length() < long_length_ || grouped * 2 > extent.Length()) continue;
    if (!IsLight(extent, runs.subspan(first, next - first))) continue;
    groups_.resize(groups_before);
    groups_.push_back({extent, runs.subspan(first, next - first), true});
  }
  RememberBlack(runs);
}

// One past the last run of the group that begins with run `first`, joined across the gaps that the scan lines before
// close but for white of up to the bridging gap, and across bare gaps of up to `bare_gap`, which nothing before
// covers. `screened` tells whether it took a gap of either kind, `bare` whether it took a bare one.
size_t LineTracker::ScreenedGroupEnd(std::span<const PixelRun> runs, size_t first, int bare_gap, size_t& cursor,
                                     bool& screened, bool& bare) const {
  size_t next = first + 1;
  for (; next < runs.size(); ++next) {
    const PixelRun gap = {runs[next - 1].end, runs[next].start};
    if (gap.Length() <= max_gap_) continue;
    if (max_gap_ == 0 || gap.Length() > kMaxScreenGap) break;
    if (!CoveredBefore(gap, black_before_, cursor, max_gap_)) {
      const bool covered_somewhere = cursor < black_before_.size() && black_before_[cursor].start < gap.end;
      if (gap.Length() > bare_gap || covered_somewhere) break;
      bare = true;
    }
    screened = true;
  }
  return next;
}

// Whether this scan line, whose runs in `extent` are `runs`, holds enough ink there, with only paper on the scan
// lines before it.
bool LineTracker::IsTopScanOfALightRule(PixelRun extent, std::span<const PixelRun> runs) const {
  if (recent_runs_.size() < kScreenedScans) return false;
  const auto ink = [&](std::span<const PixelRun> scan) {
    int64_t black = 0;
    for (const PixelRun run : scan)
      black += std::max(0, std::min(run.end, extent.end) - std::max(run.start, extent.start));
    return static_cast<double>(black) / extent.Length();
  };
  return ink(runs) >= kLeastTopScanInk && std::ranges::all_of(recent_runs_, [&](const std::vector<PixelRun>& scan) {
           return ink(scan) <= kMaxPaperInk;
         });
}

// Whether the scan lines before and this one, whose runs in `extent` are `runs`, are light there, but for one: the
// lightest rules of a 300 dpi print are screened into a dark scan line beside a light one.
bool LineTracker::IsLight(PixelRun extent, std::span<const PixelRun> runs) const {
  const auto is_dark = [&](std::span<const PixelRun> scan) {
    int64_t black = 0;
    for (const PixelRun run : scan)
      black += std::max(0, std::min(run.end, extent.end) - std::max(run.start, extent.start));
    return static_cast<double>(black) > kMaxScreenedInk * extent.Length();
  };
  int dark_scans = is_dark(runs);
  for (const std::vector<PixelRun>& scan : recent_runs_) {
    const auto from = std::ranges::lower_bound(scan, extent.start, {}, &PixelRun::end);
    const auto to = std::ranges::lower_bound(scan, extent.end, {}, &PixelRun::start);
    dark_scans += from < to && is_dark(std::span(from, to));
  }
  return dark_scans <= kMostDarkScans;
}

// Keeps the black of the last few scan lines as one sorted list of runs, overlapping runs joined.
void LineTracker::RememberBlack(std::span<const PixelRun> runs) {
  if (recent_runs_.size() == kScreenedScans) {
    std::vector<PixelRun> oldest = std::move(recent_runs_.front());
    recent_runs_.erase(recent_runs_.begin());
    oldest.assign(runs.begin(), runs.end());
    recent_runs_.push_back(std::move(oldest));
  } else {
    recent_runs_.emplace_back(runs.begin(), runs.end());
  }
  // A scan line's runs stand left to right, so the black of the last few comes in order from merging them.
  black_before_.clear();
  for (const std::vector<PixelRun>& scan : recent_runs_) {
    std::swap(merged_, black_before_);
    black_before_.clear();
    std::ranges::merge(merged_, scan, std::back_inserter(black_before_), {}, &PixelRun::start, &PixelRun::start);
  }
  size_t joined = 0;
  for (const PixelRun run : black_before_) {
    if (joined > 0 && run.start <= black_before_[joined - 1].end) {
      black_before_[joined - 1].end = std::max(black_before_[joined - 1].end, run.end);
    } else {
      black_before_[joined++] = run;
    }
  }
  black_before_.resize(joined);
}

// Groups runs across gaps up to the bridging gap and keeps the long enough groups. Returns their total length.
int64_t LineTracker::AddGroupsAsTheyStand(std::span<const PixelRun> runs) {
  int64_t grouped = 0;
  for (size_t first = 0, next = 1; first < runs.size(); first = next++) {
    while (next < runs.size() && runs[next].start - runs[next - 1].end <= max_gap_) ++next;
    const PixelRun extent = {runs[first].start, runs[next - 1].end};
    if (extent.Length() <= min_group_length_) continue;
    groups_.push_back({extent, runs.subspan(first, next - first)});
    grouped += extent.Length();
  }
  return grouped;
}

// A group continues nothing when the next group of the scan line before starts beyond it.
bool LineTracker::IsSupported(const RunGroup& group) {
  for (; previous_cursor_ < previous_groups_.size(); ++previous_cursor_) {
    const PixelRun above = previous_groups_[previous_cursor_].extent;
    if (above.end >= group.extent.start - max_gap_) return above.start <= group.extent.end + max_gap_;
  }
  return true;
}

bool LineTracker::CanJoin(const LineCandidate& candidate, const RunGroup& group) const {
  const int reach = candidate.Length() > long_length_ ? join_tolerance_ : max_gap_;
  if (group.extent.start - candidate.End() > reach || candidate.start - group.extent.end > reach) return false;
  return group.extent.Length() / 2 <= candidate.Length() || scan_ - candidate.first_scan <= kYoungScans;
}

// All candidates that the group continues become one; when there is none, it starts its own.
void LineTracker::Place(const RunGroup& group) {
  std::optional<size_t> owner;
  bool continues_band = false;
  // The scan line before is black along a group that its black closed, though in pieces too short to be groups.
  const bool supported = IsSupported(group) || group.screened;
  for (size_t i = 0; supported && i < candidates_.size(); ++i) {
    LineCandidate& candidate = candidates_[i];
    if (!CanJoin(candidate, group)) continue;
    continues_band = true;
    candidate.cover += group.extent.Length();
    ++candidate.join_count;
    if (owner) {
      candidate.Absorb(candidates_[*owner]);
      Release(*owner);
      owner = --i;
    } else if (AddColumnExtents(candidate, group) > 0) {
      owner = i;
    }
  }
  if (owner) return;
  LineCandidate& candidate = NewCandidate(group.extent.start);
  candidate.cover = group.extent.Length();
  candidate.continues_band = continues_band;
  AddColumnExtents(candidate, group);
}

LineTracker::LineCandidate& LineTracker::NewCandidate(int start) {
  LineCandidate& candidate = candidates_.emplace_back();
  candidate.start = start;
  candidate.first_scan = scan_;
  if (!spare_columns_.empty()) {
    candidate.columns = std::move(spare_columns_.back());
    candidate.columns.clear();
    spare_columns_.pop_back();
  }
  return candidate;
}

// A column that was once interrupted does not grow again. Returns how many did grow.
int LineTracker::AddColumnExtents(LineCandidate& candidate, const RunGroup& group) {
  candidate.Cover(group.extent);
  const int scan = scan_;
  int grown = 0;
  for (const PixelRun run : group.runs) {
    for (ColumnExtent& column : std::span(candidate.columns).subspan(run.start - candidate.start, run.Length())) {
      if (column.Exists() && column.bottom != scan) continue;
      column = {std::min(column.top, scan), scan + 1};
      ++grown;
    }
  }
  candidate.grown_columns += grown;
  candidate.pixel_count += grown;
  work_ += group.extent.end - candidate.start;
  return grown;
}

bool LineTracker::GoesOn(LineCandidate& candidate) {
  const bool ended = candidate.cover == 0 || scan_ == scan_count_ - 1;
  if (!ended && candidate.cover < candidate.Length() / 2) {
    if (candidate.thin_count++ < kMaxThinScans && candidate.grown_columns > candidate.Length() / 40) return true;
    Finish(candidate, scan_);
    return false;
  }
  if (!ended && !RunsIntoSolid(candidate)) return true;
  Finish(candidate, -1);
  return false;
}

// A candidate that has grown as deep as a line is long, but is thin somewhere, is a line that meets a black area.
bool LineTracker::RunsIntoSolid(LineCandidate& candidate) const {
  if (!request_.solid_check) return false;
  if (std::min({candidate.Length(), scan_ - candidate.first_scan, candidate.join_count}) < request_.min_length) {
    return false;
  }
  if (HasThinStretch(candidate.columns, request_.max_thickness)) return true;
  candidate.join_count = request_.min_length - kSolidRetestScans;
  return false;
}

void LineTracker::Finish(const LineCandidate& candidate, int cut_scan) {
  if (candidate.Length() < request_.min_length) return;
  if (request_.max_length != -1 && candidate.Length() > request_.max_length) return;
  analyser_.Analyse({candidate.start, candidate.columns, candidate.first_scan, scan_, cut_scan, candidate.pixel_count,
                     candidate.continues_band},
                    lines_);
}

void LineTracker::Release(size_t index) {
  spare_columns_.push_back(std::move(candidates_[index].columns));
  candidates_.erase(candidates_.begin() + index);
}

}  // namespace velmora
