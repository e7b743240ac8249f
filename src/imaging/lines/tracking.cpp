#include "imaging/lines/tracking.h"

#include <optional>

#include "imaging/lines/search_context.h"

namespace velmora {
namespace {

constexpr int kMaxBridgedGap = 4;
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
      min_group_length_(MinGroupLength(context)) {}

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

void LineTracker::FindRunGroups(std::span<const PixelRun> runs) {
  std::swap(groups_, previous_groups_);
  groups_.clear();
  previous_cursor_ = 0;
  for (size_t first = 0, next = 1; first < runs.size(); first = next++) {
    while (next < runs.size() && runs[next].start - runs[next - 1].end <= max_gap_) ++next;
    const PixelRun extent = {runs[first].start, runs[next - 1].end};
    if (extent.Length() > min_group_length_) groups_.push_back({extent, runs.subspan(first, next - first)});
  }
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
  const bool supported = IsSupported(group);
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
