#include "imaging/lines/band_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "imaging/lines/search_context.h"
#include "imaging/lines/surroundings.h"

namespace velmora {
namespace {

constexpr int kMaxSplits = 50;
constexpr int kJumpWidth = 5;       // columns within which a jump must happen
constexpr int kCutNeighbours = 5;   // columns on each side that say where a cut stretch should end
constexpr int kBorderDepth = 8;     // scan lines
constexpr int kMinPieceLength = 3;  // with its two end columns, which are ragged and left out
constexpr int kMinDashLength = 5;
constexpr int kMinSalvagedLength = 67;
constexpr int kMinSalvagedThickness = 4;
constexpr int kTaperLength = 5;
constexpr int kTaperHeight = 3;
constexpr double kEdgeDivergence = 0.004;  // for each unit of sensitivity
constexpr double kLongEdgeDivergence = 0.003;
constexpr double kColumnsPerBreak = 7.5;
constexpr COLORREF kBlack = 0, kWhite = 0xFFFFFF;
constexpr int kRetainTrueColour = 1;

int Rounded(double value) { return static_cast<int>(value + 0.5); }

// The first column that lies wholly beyond an earlier one, and further across than along; 0 for none.
size_t FindJump(Columns columns) {
  size_t ahead = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].Exists()) continue;
    ahead = std::max(ahead, i + kJumpWidth);
    while (ahead < columns.size() && !columns[ahead].Exists()) ++ahead;
    if (ahead >= columns.size()) break;
    const int gap = std::max(columns[ahead].top - columns[i].bottom, columns[i].top - columns[ahead].bottom);
    if (gap > static_cast<int>(ahead - i)) return ahead;
  }
  return 0;
}

// The columns [first, last) as a band that ends before the last of them that exists.
Band PartOf(const Band& band, size_t first, size_t last) {
  while (!band.columns[last - 1].Exists()) --last;
  Band part = band;
  part.start += static_cast<int>(first);
  part.columns = band.columns.subspan(first, last - 1 - first);
  part.first_scan = band.columns[first].top;
  part.last_scan = band.columns[first].bottom;
  return part;
}

// Strokes that went on when the band was given up, as the rules below a table's top, end with their neighbours.
void CutAtScan(std::span<ColumnExtent> columns, int cut_scan) {
  const int length = static_cast<int>(columns.size());
  for (int first = 0, last = 0; first < length; first = ++last) {
    while (last < length && columns[last].bottom >= cut_scan) ++last;
    if (last == first) continue;
    int64_t sum = 0, count = 0;
    for (int i = std::max(0, first - kCutNeighbours); i < std::min(length, last + kCutNeighbours); ++i) {
      if ((i >= first && i < last) || !columns[i].Exists()) continue;
      sum += columns[i].bottom;
      ++count;
    }
    if (count == 0) continue;
    const int bottom = static_cast<int>((sum + count / 2) / count);
    for (int i = first; i < last; ++i) columns[i].bottom = std::max(columns[i].top + 1, bottom);
  }
}

// Calls `visit(piece)` for each maximal stretch of existing columns.
template <class Visit>
void ForEachUnbrokenStretch(Columns columns, Visit visit) {
  const int length = static_cast<int>(columns.size());
  for (int first = 0, last = 0; first < length; first = ++last) {
    while (last < length && columns[last].Exists()) ++last;
    if (last > first) visit(Piece{first, last});
  }
}

// A gray rule that a 1-bit print dithered is a band whose scan lines are broken apart from each other: fewer than
// this share of its columns are black across its whole height, and the pieces between the gaps where all of its scan
// lines happen to be white at once follow each other at all pitches. A solid rule or a dash is black from edge to
// edge in nearly every column, and printed dots and dashes follow each other at one pitch.
constexpr double kMaxFullColumnShareOfDither = 0.75;
constexpr double kMinEvenPitchShareOfDots = 0.85;
// The height that a tenth of the columns reach is taken as the band's own, so that a few tall columns where rules
// cross or letters touch do not count.
constexpr int kFullHeightRank = 10;
// The widest gap a dither leaves in a light gray rule; the gaps of a dashed rule are wider.
constexpr int kMaxDitherGap = 8;
// The widest pitch of pieces that is compared: three times the widest gap.
constexpr int kMaxDitherPitch = 3 * kMaxDitherGap;
constexpr int kDitherCellRadius = kMaxDitherGap / 2;

// The heights of the columns that exist, and the height that a tenth of them reach.
struct ColumnHeights {
  explicit ColumnHeights(Columns columns) {
    for (const ColumnExtent& column : columns) {
      if (column.Exists()) heights.push_back(column.Height());
    }
    if (heights.empty()) return;
    const auto full = heights.end() - 1 - static_cast<std::ptrdiff_t>(heights.size() / kFullHeightRank);
    std::ranges::nth_element(heights, full);
    full_height = *full;
  }

  bool FewAreFull() const {
    const auto full_columns = std::ranges::count_if(heights, [&](int height) { return height >= full_height; });
    return static_cast<double>(full_columns) < kMaxFullColumnShareOfDither * static_cast<double>(heights.size());
  }

  std::vector<int> heights;
  int full_height = 0;
};

// Calls `visit(pitch)` for each piece of the band that follows another, with the distance between their starts.
template <class Visit>
void ForEachPitch(Columns columns, Visit visit) {
  std::optional<size_t> piece_start;
  for (size_t x = 0; x < columns.size(); ++x) {
    if (!columns[x].Exists() || (x > 0 && columns[x - 1].Exists())) continue;
    if (piece_start) visit(x - *piece_start);
    piece_start = x;
  }
}

// Whether the pieces of the band start at pitches of all kinds, not mostly within a pixel of one pitch as printed dots
// and dashes do.
bool HasUnevenPitch(Columns columns) {
  std::array<int, kMaxDitherPitch + 2> pitches{};
  int count = 0;
  ForEachPitch(columns, [&](size_t pitch) {
    if (pitch > kMaxDitherPitch) return;
    ++pitches[pitch];
    ++count;
  });
  int even = 0;
  for (int pitch = 1; pitch <= kMaxDitherPitch; ++pitch) {
    even = std::max(even, pitches[pitch - 1] + pitches[pitch] + pitches[pitch + 1]);
  }
  return even < kMinEvenPitchShareOfDots * count;
}

// A gray rule that a print dithered with a small ordered matrix is a band of dots one or two pixels high that follow
// each other at the pitch of the matrix' cells, no wider than the gaps a scan line bridges: seen from a reading
// distance it is a solid gray line. Printed dots are black from edge to edge of a band at least two pixels high, or
// follow each other at a wider pitch.
constexpr int kMaxDitherCellPitch = 4;
constexpr int kMaxFineDotHeight = 2;
constexpr double kMinCellPitchShare = 0.9;
// A rule of one pixel that a 200 dpi print dithered in runs of two dots a pixel apart is two scan lines of staggered
// runs when the page is enlarged to the readers' resolution, its gaps where both are white at once four and five
// pixels apart. Printed dots of two pixels stand over themselves and fill their band where they stand.
constexpr int kMaxStaggeredCellPitch = 5;

bool IsFinelyDithered(Columns columns, const ColumnHeights& heights) {
  if (heights.full_height < 1 || heights.full_height > kMaxFineDotHeight) return false;
  if (heights.full_height > 1 && !heights.FewAreFull()) return false;
  const int widest = heights.full_height > 1 ? kMaxStaggeredCellPitch : kMaxDitherCellPitch;
  int count = 0, fine = 0;
  ForEachPitch(columns, [&](size_t pitch) {
    ++count;
    fine += static_cast<int>(pitch) <= widest;
  });
  // A solid rule with a few cracks has few pieces; a dither has one in each few columns.
  return count * 2 * widest >= std::ssize(columns) && fine >= kMinCellPitchShare * count;
}

// A gray rule that a print screened into clusters repeats the screen's cells along it, so the gaps where all of its
// scan lines are white at once may follow each other at one pitch; but they are few and narrow, where the gaps of
// printed dots and dashes take a good share of the band, and its edges jump from cluster to cluster every few
// columns, where a solid rule's edges run on and jump only where something meets it. The screen's clusters are a few
// pixels wide, so its edges hold for a column or two between jumps, where the edges of a band cut out of a field of
// noise jump at nearly every column. Such a rule is no thicker than the screen's widest gap, and it must stand free.
constexpr double kMinScreenedCover = 0.9;
constexpr double kMinEdgeJumpShare = 0.25;
constexpr double kMaxEdgeJumpShare = 0.75;

bool IsClusterScreened(Columns columns) {
  const ColumnHeights heights(columns);
  if (heights.full_height < 2 || heights.full_height > kMaxDitherGap || !heights.FewAreFull()) return false;
  if (static_cast<double>(heights.heights.size()) < kMinScreenedCover * static_cast<double>(columns.size())) {
    return false;
  }
  int64_t jumps = 0;
  for (size_t x = 1; x < columns.size(); ++x) {
    jumps += columns[x].Exists() && columns[x - 1].Exists() &&
             (columns[x].top != columns[x - 1].top || columns[x].bottom != columns[x - 1].bottom);
  }
  const double share = static_cast<double>(jumps) / static_cast<double>(columns.size());
  return share >= kMinEdgeJumpShare && share <= kMaxEdgeJumpShare;
}

// A dark gray rule of one pixel that a 200 dpi print dithered is a row of runs of black a pixel apart; enlarged to the
// readers' resolution it is a band of one or two scan lines whose cracks, where all are white at once, are a column
// or two wide and leave few of its columns white. Printed dots and dashes leave gaps as wide as their dots, and much
// of their band white, however close they stand.
constexpr int kMaxCrackWidth = 2;
constexpr double kMaxCrackedWhiteShare = 0.25;
constexpr int kCracksPerWiderGap = 50;  // a dither's cracks meet now and then
// The feet and serifs of a line of letters may make such a band for a word or two, parted between the letters and by
// the spaces between the words; a table's rule runs on for half an inch at least, and its dither cracks it at least
// every tenth of an inch.
constexpr int kCrackPitchParts = 10;       // of an inch: the widest pitch of the cracks
constexpr int kMinCrackedLengthParts = 2;  // of an inch

bool IsCrackedHairline(Columns columns, const ColumnHeights& heights, int inch) {
  if (std::ssize(columns) < inch / kMinCrackedLengthParts) return false;
  if (heights.full_height < 1 || heights.full_height > kMaxFineDotHeight) return false;
  const auto white = static_cast<double>(columns.size() - heights.heights.size());
  if (white > kMaxCrackedWhiteShare * static_cast<double>(columns.size())) return false;
  int cracks = 0, wider = 0;
  for (size_t x = 1; x < columns.size();) {
    if (columns[x].Exists() || !columns[x - 1].Exists()) {
      ++x;
      continue;
    }
    size_t next = x;
    while (next < columns.size() && !columns[next].Exists()) ++next;
    if (next == columns.size()) break;
    ++(static_cast<int>(next - x) <= kMaxCrackWidth ? cracks : wider);
    x = next;
  }
  return cracks * (inch / kCrackPitchParts) >= std::ssize(columns) && wider * kCracksPerWiderGap <= cracks;
}

// Whether the band, whose columns are now `columns`, is a dithered gray rule.
// `inch` is the resolution along the band.
bool IsDithered(const Band& band, Columns columns, int inch) {
  const ColumnHeights heights(columns);
  if (heights.full_height >= 2 && heights.FewAreFull() && HasUnevenPitch(columns)) return true;
  if (IsCrackedHairline(columns, heights, inch)) return true;
  // The dots of a band that began where another was interrupted are rows of that band's dither.
  return !band.continues_band && IsFinelyDithered(columns, heights);
}

// Seen at the size of the dither's cells the band is solid: it goes on through the gaps of its dither, and each column
// reaches as far as the dots about it do, so that its edges are straight where the dots' edges jump from row to row.
void CloseDither(std::span<ColumnExtent> columns) {
  const int length = static_cast<int>(columns.size());
  for (int x = 1; x < length; ++x) {
    if (columns[x].Exists() || !columns[x - 1].Exists()) continue;
    int next = x;
    while (next < length && !columns[next].Exists()) ++next;
    if (next < length && next - x <= kMaxDitherGap) {
      const ColumnExtent spanned = {std::min(columns[x - 1].top, columns[next].top),
                                    std::max(columns[x - 1].bottom, columns[next].bottom)};
      std::fill(columns.begin() + x, columns.begin() + next, spanned);
    }
    x = next;
  }
  const std::vector<ColumnExtent> dots(columns.begin(), columns.end());
  for (int x = 0; x < length; ++x) {
    if (!dots[x].Exists()) continue;
    for (int near = std::max(0, x - kDitherCellRadius); near <= std::min(length - 1, x + kDitherCellRadius); ++near) {
      if (!dots[near].Exists()) continue;
      columns[x].top = std::min(columns[x].top, dots[near].top);
      columns[x].bottom = std::max(columns[x].bottom, dots[near].bottom);
    }
  }
}

// The despeckling fills the dots of a light gray rule where its filters find them among other specks and leaves them
// as they were elsewhere, so one rule can be solid for a stretch and a fine dither beyond it: the band as a whole is
// then neither. Each run of dots between its solid pieces is judged on its own, as a whole band is, and closed up to
// the solid pieces on either side. A few dots between two dashes are no dither.
constexpr int kMinDitherDots = 4;

void CloseDitheredStretches(std::vector<ColumnExtent>& columns) {
  const int length = static_cast<int>(columns.size());
  std::vector<Piece> pieces;
  ForEachUnbrokenStretch(Columns(columns), [&](Piece piece) { pieces.push_back(piece); });
  for (size_t first = 0; first < pieces.size();) {
    if (pieces[first].Length() >= kMinDashLength) {
      ++first;
      continue;
    }
    size_t last = first + 1;
    while (last < pieces.size() && pieces[last].Length() < kMinDashLength &&
           pieces[last].first - pieces[last - 1].last <= kMaxDitherGap) {
      ++last;
    }
    const std::span<ColumnExtent> dots(columns.begin() + pieces[first].first, columns.begin() + pieces[last - 1].last);
    if (last - first >= kMinDitherDots && IsFinelyDithered(dots, ColumnHeights(dots))) {
      // The closing reaches the last column of the solid piece before and the first of the one after.
      const int from = first > 0 ? pieces[first - 1].last - 1 : pieces[first].first;
      const int to = last < pieces.size() ? pieces[last].first + 1 : pieces[last - 1].last;
      CloseDither(std::span(columns).subspan(from, std::min(to, length) - from));
    }
    first = last;
  }
}

// The least mean length of the pieces of a line that is merely worn, not dotted or dashed.
int MinMeanPieceLength(int length, int thickness) {
  if (length > 200 && length / 80 > thickness) return 25;
  return thickness > 8 ? 100 : 50;
}

// Going from the middle to the index `stop`: the first column of a thick stretch that is long or reaches that end.
std::optional<int> FindThickEnd(Columns columns, int stop, int max_thickness) {
  const int middle = static_cast<int>(columns.size()) / 2;
  const int step = stop < middle ? -1 : 1;
  std::optional<int> first;
  for (int x = middle; x != stop + step; x += step) {
    if (!columns[x].Exists() || columns[x].Height() < max_thickness) {
      first.reset();
    } else if (!first) {
      first = x;
    }
    if (first && std::abs(x - *first) >= max_thickness) break;
  }
  return first;
}

// A column breaks the band where it neither shares a scan line with the column before nor touches it at a corner:
// the columns of a gray rule dithered into a checker of dots touch at corners only.
bool ColumnsConsistent(Columns columns) {
  int breaks = 0;
  for (size_t x = 1; x < columns.size(); ++x) {
    const ColumnExtent &before = columns[x - 1], &column = columns[x];
    breaks += column.Exists() && (column.top > before.bottom || column.bottom < before.top);
  }
  return breaks <= columns.size() / kColumnsPerBreak;
}

bool Tapers(Columns end) {
  int sum = 0;
  for (const ColumnExtent& column : end) {
    if (column.Height() > kTaperHeight) return false;
    sum += column.Height();
  }
  return sum / std::ssize(end) < kTaperHeight;
}

COLORREF ColourAt(const CImage& image, int x, int y) {
  const uint8_t* row = image.Row(std::min(y, image.Height() - 1));
  x = std::min(x, image.Width() - 1);
  if (image.GetBitsPerPixel() == 8 && !image.IsPalette()) return row[x] * 0x010101;
  const uint8_t* bytes = image.IsPalette() ? image.GetPaletteAddress() + 3 * row[x] : row + 3 * x;
  const int red = image.GetBitsPerPixel() == 24 && image.IsBlueFirst() ? 2 : 0;
  return bytes[red] | bytes[1] << 8 | bytes[2 - red] << 16;
}

}  // namespace

void BandAnalyser::Analyse(const Band& band, std::vector<FoundLine>& lines) {
  AnalyseParts(band, context_.relaxed, 0, lines);
}

void BandAnalyser::AnalyseParts(Band band, bool relaxed, int depth, std::vector<FoundLine>& lines) {
  if (const size_t jump = depth < kMaxSplits ? FindJump(band.columns) : 0) {
    Band rest = PartOf(band, jump, band.columns.size());
    rest.cut_scan = -1;
    rest.pixel_count = 0;
    for (const ColumnExtent& column : band.columns.subspan(jump)) rest.pixel_count += column.Height();
    AnalyseParts(rest, false, depth + 1, lines);
    band = PartOf(band, 0, jump);
  }
  if (std::optional<FoundLine> line = AnalyseLineCandidate(band, relaxed)) lines.push_back(std::move(*line));
}

std::optional<FoundLine> BandAnalyser::AnalyseLineCandidate(const Band& band, bool relaxed) {
  if (std::ssize(band.columns) < std::max(context_.request.min_length, kMinPieceLength)) return std::nullopt;
  origin_ = context_.area.left + band.start;
  columns_.assign(band.columns.begin(), band.columns.end());
  if (band.cut_scan >= 0) CutAtScan(columns_, band.cut_scan);
  if (HugsImageBorder(band) || !FindPieces(band, relaxed)) return std::nullopt;

  FoundLine line;
  line.sections = BuildLineSections();
  int solid_length = 0;
  for (const LineSection& section : line.sections) solid_length += section.Length() + section.end.y - section.start.y;
  if (solid_length < 3 * Length() / 4) return std::nullopt;

  const EdgeFit top = fitter_.FitEdgeProfile(columns_, &ColumnExtent::top, origin_, pieces_);
  if (top.support < Length() / 4) return std::nullopt;
  const EdgeFit bottom = fitter_.FitEdgeProfile(columns_, &ColumnExtent::bottom, origin_, pieces_);
  if (!IsStraight(top, bottom)) return std::nullopt;
  const int centre = origin_ + Length() / 2;
  line.thickness = std::max(1, Rounded(bottom.At(centre) - top.At(centre)));
  if (line.thickness > context_.request.max_thickness) return std::nullopt;

  const EdgeFit middle = {(top.slope + bottom.slope) / 2, (top.intercept + bottom.intercept) / 2};
  const auto on_middle = [&](int along) -> POINT {
    return {along, context_.area.top + std::clamp(Rounded(middle.At(along)), 0, Height(context_.area))};
  };
  line.start = on_middle(origin_);
  line.end = on_middle(origin_ + Length());
  int length = Length();
  if (!relaxed && !StandsFree(line, middle, length)) return std::nullopt;
  if (screened_ && !IsClearBeside()) return std::nullopt;
  if (!ColumnsConsistent(Columns(columns_).first(length))) return std::nullopt;
  line.colour = MeasureLineColour(line.sections);
  line.flags = EndTaperFlags();
  return line;
}

// The shadow of the paper's edge.
bool BandAnalyser::HugsImageBorder(const Band& band) const {
  const RECT& area = context_.area;
  const auto most = [&](auto predicate) { return std::ranges::count_if(columns_, predicate) > Length() / 2; };
  if (area.top + band.first_scan < kBorderDepth &&
      most([](ColumnExtent column) { return column.top < kBorderDepth; })) {
    return true;
  }
  return area.top + band.last_scan > context_.image_size.cy - kBorderDepth &&
         most([&](ColumnExtent column) { return column.bottom > Height(area) - kBorderDepth; });
}

// False for a dotted or dashed band, unless a long thick piece of it can stand alone: the band then shrinks to that.
bool BandAnalyser::FindPieces(const Band& band, bool relaxed) {
  const int thickness = std::max(1, Rounded(static_cast<double>(band.pixel_count) / Length()));
  int black = 0, dashes = 0;
  Piece longest;
  std::optional<int> previous_end;
  pieces_.clear();
  const bool dithered = IsDithered(band, columns_, context_.dpi.cx);
  screened_ = !dithered && IsClusterScreened(columns_);
  if (dithered || screened_) {
    CloseDither(columns_);
  } else if (!band.continues_band) {
    CloseDitheredStretches(columns_);
  }
  ForEachUnbrokenStretch(columns_, [&](Piece stretch) {
    if (stretch.Length() < kMinPieceLength) return;
    pieces_.push_back({stretch.first + 1, stretch.last - 1});
    black += stretch.Length();
    const bool hairline_crack = thickness == 1 && previous_end && stretch.first - *previous_end < kMinPieceLength;
    previous_end = stretch.last;
    if (stretch.Length() < kMinDashLength || hairline_crack) return;
    ++dashes;
    if (stretch.Length() > longest.Length()) longest = stretch;
  });
  if (relaxed || dashes < 2 || dashes <= black / MinMeanPieceLength(Length(), thickness)) return !pieces_.empty();

  if (thickness < kMinSalvagedThickness || longest.Length() < kMinSalvagedLength) return false;
  columns_.resize(longest.last);
  columns_.erase(columns_.begin(), columns_.begin() + longest.first);
  origin_ += longest.first;
  pieces_ = {{1, Length() - 1}};
  return true;
}

bool BandAnalyser::IsStraight(const EdgeFit& top, const EdgeFit& bottom) const {
  if (top.support + bottom.support < Length() || bottom.support < Length() / 4) return false;
  if (std::abs(top.slope) > context_.request.max_slope / 1000.0) return false;
  const double divergence = std::abs(top.slope - bottom.slope);
  // On a short line a single pixel makes much of a slope.
  const double pixel_noise = Length() > 6 ? 2.0 / (Length() - 6) : 0;
  if (divergence > std::max(kEdgeDivergence * context_.sensitivity, pixel_noise)) return false;
  return Length() <= context_.dpi.cx || divergence <= kLongEdgeDivergence * context_.sensitivity;
}

// The cells of a table keep their print away from its rules, where the feet and serifs of a line of letters, which can
// look like a screened band from inside, have the rest of their letters on them.
constexpr int kClearMargin = 2;  // pixels beyond the edges of the band
constexpr double kMaxBlackBesideShare = 0.1;

bool BandAnalyser::IsClearBeside() const {
  int64_t black = 0;
  for (int i = 0; i < Length(); ++i) {
    const ColumnExtent& column = columns_[i];
    if (!column.Exists()) continue;
    const int along = origin_ + i;
    black += context_.IsBlack({along, context_.area.top + column.top - 1 - kClearMargin});
    black += context_.IsBlack({along, context_.area.top + column.bottom + kClearMargin});
  }
  return static_cast<double>(black) <= kMaxBlackBesideShare * 2 * Length();
}

// With the solid check, ends that lie in black areas are cut off first; `length` is what remains.
bool BandAnalyser::StandsFree(FoundLine& line, const EdgeFit& middle, int& length) const {
  const LineRequest& request = context_.request;
  if (!request.solid_check) {
    return (!screened_ && length >= 2 * context_.dpi.cx) || CheckLineSurroundings(context_, line);
  }

  const std::optional<int> first = FindThickEnd(columns_, 1, request.max_thickness);
  const std::optional<int> last = FindThickEnd(columns_, Length() - 1, request.max_thickness);
  if (last.value_or(Length() + 1) - first.value_or(-1) < request.max_thickness) return false;
  const auto on_middle = [&](int index) -> POINT {
    return {origin_ + index, context_.area.top + std::max(0, static_cast<int>(middle.At(origin_ + index)))};
  };
  if (first) line.start = on_middle(*first);
  if (last) line.end = on_middle(*last);
  length = line.Length();
  return CheckLineSurroundings(context_, line);
}

POINT BandAnalyser::MiddleOfColumn(int index) const {
  return {origin_ + index, context_.area.top + (columns_[index].top + columns_[index].bottom) / 2};
}

std::vector<LineSection> BandAnalyser::BuildLineSections() const {
  std::vector<LineSection> sections;
  for (const Piece piece : pieces_) {
    if (piece.Length() >= 2) sections.push_back({{MiddleOfColumn(piece.first), MiddleOfColumn(piece.last - 1)}});
  }
  return sections;
}

COLORREF BandAnalyser::MeasureLineColour(std::vector<LineSection>& sections) const {
  const LineSource& source = context_.source;
  if (context_.retain_colour != kRetainTrueColour || !source.colour_image) {
    const COLORREF colour = context_.retain_colour && source.inverted ? kWhite : kBlack;
    for (LineSection& section : sections) section.colour = colour;
    return colour;
  }
  // Every column of a piece counts for the line, also that of a piece too short to make a section; a section takes
  // the columns from its first up to its last.
  ColourMean of_line;
  auto section = sections.begin();
  for (const Piece piece : pieces_) {
    const bool has_section = piece.Length() >= 2;
    ColourMean of_section;
    for (int i = piece.first; i < piece.last; ++i) {
      const POINT middle = MiddleOfColumn(i);
      if (!context_.IsBlack(middle)) continue;
      const POINT pixel = InImage(middle, context_.request.vertical);
      const COLORREF colour = ColourAt(*source.colour_image, static_cast<int>(pixel.x / source.scale),
                                       static_cast<int>(pixel.y / source.scale));
      of_line.Add(colour);
      if (has_section && i + 1 < piece.last) of_section.Add(colour);
    }
    if (has_section) (section++)->colour = of_section.Get(kBlack);
  }
  return of_line.Get(kBlack);
}

unsigned BandAnalyser::EndTaperFlags() const {
  const Columns columns = columns_;
  const Piece first = pieces_.front(), last = pieces_.back();
  unsigned flags = 0;
  if (Tapers(columns.subspan(first.first, std::min(first.Length(), kTaperLength)))) flags |= FoundLine::kStartTapers;
  if (Tapers(columns.first(last.last).last(std::min(last.Length(), kTaperLength)))) flags |= FoundLine::kEndTapers;
  return flags;
}

}  // namespace velmora
