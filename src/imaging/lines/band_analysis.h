// Decides whether a band of black is a straight rule line, and measures it.
#pragma once

#include <optional>
#include <vector>

#include "imaging/lines/edge_fit.h"
#include "imaging/lines/found_line.h"
#include "imaging/lines/line_search.h"

namespace velmora {

class LineSearchContext;

class BandAnalyser {
 public:
  explicit BandAnalyser(const LineSearchContext& context) : context_(context) {}

  // Adds a line for each part of the band, between its jumps, that is one.
  void Analyse(const Band& band, std::vector<FoundLine>& lines);

 private:
  void AnalyseParts(Band band, bool relaxed, int depth, std::vector<FoundLine>& lines);
  std::optional<FoundLine> AnalyseLineCandidate(const Band& band, bool relaxed);
  bool HugsImageBorder(const Band& band) const;
  bool FindPieces(const Band& band, bool relaxed);
  bool IsStraight(const EdgeFit& top, const EdgeFit& bottom) const;
  bool StandsFree(FoundLine& line, const EdgeFit& middle, int& length) const;
  bool IsClearBeside() const;
  std::vector<LineSection> BuildLineSections() const;
  COLORREF MeasureLineColour(std::vector<LineSection>& sections) const;
  unsigned EndTaperFlags() const;
  // In the frame of the search, for an index into columns_.
  POINT MiddleOfColumn(int index) const;
  int Length() const { return static_cast<int>(columns_.size()); }

  const LineSearchContext& context_;
  EdgeFitter fitter_;
  // The band under analysis.
  int origin_ = 0;  // where its first column lies in the image
  std::vector<ColumnExtent> columns_;
  std::vector<Piece> pieces_;
  bool screened_ = false;  // the band is a rule that a print screened into clusters
};

}  // namespace velmora
