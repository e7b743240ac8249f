// Follows bands of black from scan line to scan line, and hands each to the analysis when it ends.
#pragma once

#include <vector>

#include "image/kernels/runs.h"
#include "imaging/lines/band_analysis.h"

namespace velmora {

class TurnedLineReader;

class LineTracker {
 public:
  explicit LineTracker(const LineSearchContext& context);

  // Stops early, as in a dense halftone, once the work exceeds the limit. Returns the work done.
  uint64_t Track(TurnedLineReader& reader, uint64_t work_limit);
  // The one found last comes first.
  std::vector<FoundLine> TakeLines();
  bool BridgesGaps() const { return max_gap_ != 0; }

 private:
  // Runs with only small gaps between them.
  struct RunGroup {
    PixelRun extent;
    std::span<const PixelRun> runs;  // valid during its scan line
    bool screened = false;           // joined across gaps that the scan lines before were black in
  };

  struct LineCandidate {
    int Length() const { return static_cast<int>(columns.size()); }
    int End() const { return start + Length(); }
    void Cover(PixelRun extent);
    void Absorb(const LineCandidate& other);

    int start = 0;
    int first_scan = 0;
    std::vector<ColumnExtent> columns;
    int64_t pixel_count = 0;
    int join_count = 0;
    int thin_count = 0;  // scan lines on which it was kept although thin
    // Begun by a group that continued a band whose columns it met had been interrupted before: the third row of a
    // checker of dots, say, whose columns hold the first row's dots already.
    bool continues_band = false;
    // On the current scan line: the length of the groups that joined it, and the columns that they added to.
    int cover = 0;
    int grown_columns = 0;
  };

  void FindRunGroups(std::span<const PixelRun> runs);
  int64_t AddGroupsAsTheyStand(std::span<const PixelRun> runs);
  void RememberBlack(std::span<const PixelRun> runs);
  size_t ScreenedGroupEnd(std::span<const PixelRun> runs, size_t first, int bare_gap, size_t& cursor, bool& screened,
                          bool& bare) const;
  bool IsTopScanOfALightRule(PixelRun extent, std::span<const PixelRun> runs) const;
  bool IsLight(PixelRun extent, std::span<const PixelRun> runs) const;
  bool IsSupported(const RunGroup& group);
  bool CanJoin(const LineCandidate& candidate, const RunGroup& group) const;
  void Place(const RunGroup& group);
  LineCandidate& NewCandidate(int start);
  int AddColumnExtents(LineCandidate& candidate, const RunGroup& group);
  bool GoesOn(LineCandidate& candidate);
  bool RunsIntoSolid(LineCandidate& candidate) const;
  void Finish(const LineCandidate& candidate, int cut_scan);
  void Release(size_t index);

  const LineRequest& request_;
  BandAnalyser analyser_;
  int scan_count_;
  int long_length_;  // from which a candidate reaches further
  int join_tolerance_;
  int max_gap_;
  int min_group_length_;
  int top_scan_gap_;  // the widest gap that the first scan line of a light rule leaves

  int scan_ = 0;
  uint64_t work_ = 0;
  std::vector<std::vector<PixelRun>> recent_runs_;  // the black of the last few scan lines, oldest first
  std::vector<PixelRun> black_before_;              // and all of it together
  std::vector<PixelRun> merged_;                    // the scan lines merged so far, while it is gathered
  std::vector<RunGroup> groups_, previous_groups_;
  size_t previous_cursor_ = 0;
  std::vector<LineCandidate> candidates_;
  std::vector<std::vector<ColumnExtent>> spare_columns_;
  std::vector<FoundLine> lines_;
};

}  // namespace velmora
