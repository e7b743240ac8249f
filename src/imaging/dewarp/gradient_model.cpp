/*
 * Derives the vanishing point of the page's verticals, and that of the text lines if their
 * direction is unknown, from edge directions. GradientModel gives each block of pixels one
 * direction and lets the blocks vote for straight lines in a Hough table. The four marking passes
 * must run in order, since each reads flags that an earlier step set. The angles of the surviving
 * blocks supply starting directions, which RefineVanishingPoint turns into points in a coarse and
 * then a fine run.
 */
#include "imaging/dewarp/gradient_model.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "core/tools/curve_fit.h"
#include "core/tools/trimmed_mean.h"
#include "geometry/fit/line_fitter.h"
#include "image/image.h"
#include "image/worker_pool.h"
#include "imaging/dewarp/tunables.h"
#include "imaging/filters/custom_filters.h"

namespace velmora {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kBins = 128;
constexpr double kBinsPerRadian = 40.74366543152521;  // 128 / pi
constexpr int kLeastVotes = 20;
constexpr int kMostCandidates = 255;
constexpr int kBinaryEdge = 65025;  // 255 squared
constexpr int kLeastGradientWidth = 24;
constexpr int kLeastPruneWidth = 40;
constexpr int kLeastConfirming = 3;
constexpr int kLeastSelecting = 4;
constexpr int kLeastAlongDirection = 20;
constexpr int kLeastAcross = 16;
constexpr int kPerpendicularFrom = 39, kPerpendicularBins = 51;
constexpr int kMeanTrim = 10;
constexpr double kCoarseTolerance = 0.3, kFineTolerance = 0.1;
constexpr double kLeastExtent = 600;
constexpr int kLeastPoints = 10;
constexpr double kRefitBand = 0.02;
constexpr int kQuarters = 4;
constexpr int kSparseQuarterDivisor = 16;
constexpr int kSparseQuarters = 2;
constexpr int kMaxThreads = 16;

// Line angles from -pi/2 to pi/2 map to bins 0 to 127: 0 gives bin 64, and pi/2 gives 128, which
// is clamped.
int AngleBin(double angle) { return std::clamp(static_cast<int>(angle * kBinsPerRadian + 64), 0, kBins - 1); }
double BinAngle(int bin) { return (bin + 0.5) * kPi / kBins - kPi / 2; }
// For unit vectors this is the sine of the angle between them: 0 when parallel, 1 when
// perpendicular, whichever way they point.
float Agreement(F4COORD a, F4COORD b) { return std::abs(a.cross(b)); }

// The edge direction of a block from the gradients of its edge pixels.
template <class Gradient>
void BlockDirections(BlockGrid& grid, int width, Gradient gradient) {
  if (width < kLeastGradientWidth) return;
  // The outer ring of blocks is skipped, because gradients at its outermost pixels would read
  // beyond the image.
  ParallelFor(std::max(0, grid.rows - 2), kMaxThreads, [&](int index) {
    const int r = index + 1;
    for (int k = 1; k < grid.columns - 1; ++k) {
      IMG3DBLOCK& block = grid.At(r, k);
      int64_t ls = 0, la = 0, rs = 0, ra = 0;
      double strength = 0;
      for (int y = kBlockSide * r; y < kBlockSide * r + kBlockSide; ++y) {
        for (int x = kBlockSide * k; x < kBlockSide * k + kBlockSide; ++x) {
          int gx = 0, gy = 0;
          if (!gradient(x, y, gx, gy)) continue;
          // Turning the gradient to non-negative gy makes dark-to-light and light-to-dark edges
          // add up instead of cancelling. At gy = 0 the sign of gx remains, hence the two separate
          // sums.
          const int s = gy < 0 ? -gx : gx, a = std::abs(gy);
          if (s < 0)
            ls += s, la += a;
          else
            rs += s, ra += a;
          strength += std::sqrt(static_cast<double>(s) * s + static_cast<double>(a) * a);
        }
      }
      if (strength == 0) {
        block.flags = 0;
        continue;
      }
      // Edges close to vertical split by the sign of s; they are turned together before the sums are combined.
      if (ls * rs + la * ra < 0) ls = -ls, la = -la;
      // Example: (ls, la) = (-100, 10) and (rs, ra) = (90, 10) have a negative dot product, so the
      // left sum becomes (100, -10) and the total (190, 0) instead of (-10, 20).
      const double x_sum = static_cast<double>(ls + rs), y_sum = static_cast<double>(la + ra);
      double n = std::sqrt(x_sum * x_sum + y_sum * y_sum);
      // This keeps dir.x from going negative, so asin(dir.y) later gives the whole angle. The
      // swapped components turn the gradient into the edge direction.
      if (y_sum < 0) n = -n;
      block.dir = {static_cast<float>(y_sum / n), static_cast<float>(x_sum / n)};
      block.strength = static_cast<float>(strength);
      block.flags = BLK_VALID;
    }
  });
}

// Visits the blocks at least `from` away from the border, rows in parallel: 1 leaves room for a 3
// x 3 window, 2 for 5 x 5.
template <class Visit>
void ForInnerBlocks(BlockGrid& grid, int from, Visit visit) {
  ParallelFor(std::max(0, grid.rows - 2 * from), kMaxThreads, [&](int index) {
    const int r = index + from;
    for (int k = from; k < grid.columns - from; ++k) visit(r, k);
  });
}

// A marking pass decides every block on the flags as the previous passes left them: the decisions are gathered first
// and applied afterwards, so no thread reads a block while another one writes it.
template <class Decide>
void MarkBlocks(BlockGrid& grid, int from, int set, int clear, Decide decide) {
  // Bytes rather than std::vector<bool>, whose packed bits would make threads race on neighbouring
  // entries.
  std::vector<uint8_t> marked(grid.blocks.size(), 0);
  ForInnerBlocks(grid, from, [&](int r, int k) {
    marked[static_cast<size_t>(r) * static_cast<size_t>(grid.columns) + k] = decide(r, k) ? 1 : 0;
  });
  for (size_t i = 0; i < marked.size(); ++i) {
    if (marked[i]) grid.blocks[i].flags = (grid.blocks[i].flags | set) & ~clear;
  }
}

struct Table3 {
  std::array<int, 512> tx{}, ty{};
};

// Uses the weights of BlockGradientGray, a set bit counting as 255; bits 0 to 2 are the row above.
// Code 7 gives ty = 255 * 4 = 1020 and tx = 0.
Table3 BinaryGradientTables() {
  Table3 t;
  for (int code = 0; code < 512; ++code) {
    const auto bit = [&](int b) { return (code >> b) & 1; };
    t.ty[static_cast<size_t>(code)] = 255 * ((bit(0) + 2 * bit(1) + bit(2)) - (bit(6) + 2 * bit(7) + bit(8)));
    t.tx[static_cast<size_t>(code)] = 255 * ((bit(2) + 2 * bit(5) + bit(8)) - (bit(0) + 2 * bit(3) + bit(6)));
  }
  return t;
}

// d is a signed distance from the image centre, at most half a diagonal, so a line through the
// centre falls into bin 64.
int DistanceBin(double d, double diagonal) {
  return std::clamp(static_cast<int>(d * kBins / diagonal + 64), 0, kBins - 1);
}

// Cells are indexed by angle bin * 128 + distance bin. votes is atomic because several threads may
// hit one cell; candidate is -1 for rejected cells.
struct Hough {
  std::array<std::atomic<int>, kBins * kBins> votes{};
  std::array<int, kBins * kBins> candidate{};
};

void CollectAround(const BlockGrid& grid, int width, F4COORD u, double theta, CMeanf& mean) {
  if (grid.blocks.empty() || width < kBlockSide) return;
  for (const IMG3DBLOCK& block : grid.blocks) {
    if ((block.flags & BLK_SELECTED) == 0 || Agreement(block.dir, u) >= img_3d_grad_maxvdiffD1) continue;
    // Angles near -pi/2 and pi/2 name almost the same line. With theta = 1.55, an angle of -1.56
    // becomes 1.58; left alone it would pull the mean towards 0.
    double a = block.angle;
    if (a < theta - kPi / 2)
      a += kPi;
    else if (a > theta + kPi / 2)
      a -= kPi;
    mean.Add(a);
  }
}

}  // namespace

void BlockGradientGray(const CImage& image, BlockGrid& grid) {
  const int threshold = img_3d_grad_gradthr;
  BlockDirections(grid, image.Width(), [&](int x, int y, int& gx, int& gy) {
    const uint8_t *up = image.Row(y - 1), *row = image.Row(y), *down = image.Row(y + 1);
    gx = (up[x + 1] + 2 * row[x + 1] + down[x + 1]) - (up[x - 1] + 2 * row[x - 1] + down[x - 1]);
    gy = (up[x - 1] + 2 * up[x] + up[x + 1]) - (down[x - 1] + 2 * down[x] + down[x + 1]);
    return gx * gx + gy * gy > threshold;
  });
}

// Codes take two bytes per pixel, the low nine bits being the table index. A single corner bit, as
// in code 1, gives (-255, 255) with square sum 130050 and passes the limit.
void BlockGradientBinary(const CImage& codes, BlockGrid& grid) {
  static const Table3 tables = BinaryGradientTables();
  BlockDirections(grid, codes.Width(), [&](int x, int y, int& gx, int& gy) {
    uint16_t code = 0;
    std::memcpy(&code, codes.Row(y) + 2 * x, sizeof code);
    code &= 511;
    gx = tables.tx[code], gy = tables.ty[code];
    return gx * gx + gy * gy > kBinaryEdge;
  });
}

// The 3 x 3 window includes the block itself, so with a positive limit two parallel neighbours
// complete the required three. Neighbours need only be valid, not on a Hough line.
void ConfirmBlocks(BlockGrid& grid) {
  const double limit = img_3d_grad_maxvdiff1;
  const int least_length = img_3d_grad_minlen;
  MarkBlocks(grid, 1, BLK_CONFIRMED, 0, [&](int r, int k) {
    const IMG3DBLOCK& block = grid.At(r, k);
    if ((block.flags & BLK_ONLINE) == 0) return false;
    int count = 0;
    double sum = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dk = -1; dk <= 1; ++dk) {
        const IMG3DBLOCK& other = grid.At(r + dr, k + dk);
        if ((other.flags & BLK_VALID) && Agreement(block.dir, other.dir) < limit) ++count, sum += other.strength;
      }
    }
    return count >= kLeastConfirming && sum > least_length;
  });
}

// Parallel confirmed neighbours must outnumber crossing ones by two: 2 against 0 passes, 3 against
// 2 fails. Neighbours between the two limits count for neither side.
void AgreeBlocks(BlockGrid& grid) {
  const double low = img_3d_grad_maxvdiff2l, high = img_3d_grad_maxvdiff2h;
  MarkBlocks(grid, 1, BLK_AGREED, 0, [&](int r, int k) {
    const IMG3DBLOCK& block = grid.At(r, k);
    if ((block.flags & BLK_CONFIRMED) == 0) return false;
    int agree = 0, disagree = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dk = -1; dk <= 1; ++dk) {
        if (dr == 0 && dk == 0) continue;
        const IMG3DBLOCK& other = grid.At(r + dr, k + dk);
        if ((other.flags & BLK_CONFIRMED) == 0) continue;
        const float x = Agreement(block.dir, other.dir);
        if (x > high)
          ++disagree;
        else if (x < low)
          ++agree;
      }
    }
    return agree > disagree + 1;
  });
}

// Agreed blocks pass directly. Other blocks on a Hough line are let in when four confirmed blocks
// in their window run parallel to them.
void SelectBlocks(BlockGrid& grid) {
  const double limit = img_3d_grad_maxvdiff3;
  MarkBlocks(grid, 1, BLK_SELECTED, 0, [&](int r, int k) {
    const IMG3DBLOCK& block = grid.At(r, k);
    if (block.flags & BLK_AGREED) return true;
    if ((block.flags & BLK_ONLINE) == 0) return false;
    int count = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dk = -1; dk <= 1; ++dk) {
        const IMG3DBLOCK& other = grid.At(r + dr, k + dk);
        if ((other.flags & BLK_CONFIRMED) && Agreement(block.dir, other.dir) < limit) ++count;
      }
    }
    return count >= kLeastSelecting;
  });
}

// Deselects blocks that cross their surroundings; valid blocks vote here even if not selected. The
// two outer rings lack a full 5 x 5 window and are not pruned.
void PruneBlocks(BlockGrid& grid) {
  if (grid.columns * kBlockSide < kLeastPruneWidth) return;
  const double high = img_3d_grad_maxvdiff4h, low = img_3d_grad_maxvdiff4l;
  MarkBlocks(grid, 2, 0, BLK_SELECTED, [&](int r, int k) {
    const IMG3DBLOCK& block = grid.At(r, k);
    if ((block.flags & BLK_SELECTED) == 0) return false;
    int agree = 0, disagree = 0;
    for (int dr = -2; dr <= 2; ++dr) {
      for (int dk = -2; dk <= 2; ++dk) {
        const IMG3DBLOCK& other = grid.At(r + dr, k + dk);
        if ((other.flags & BLK_VALID) == 0) continue;
        const float x = Agreement(block.dir, other.dir);
        if (x > high) ++disagree;
        if (x < low) ++agree;
      }
    }
    return disagree > agree + 1;
  });
}

// vvp is written only on success. hvp may be left holding a start or coarse value while hvp_found
// is false, so test the flag before using it.
bool GradientModel(F4COORD dir, const CImage* image, CTPoint* vvp, CTPoint* hvp, bool* hvp_found) {
  *hvp_found = false;
  CImage converted;
  const CImage* work = image;
  const int depth = image->GetBitsPerPixel();
  if (depth == 1) {
    if (Failed(NeighbourhoodCode9(image, &converted))) return false;
    work = &converted;
  } else if (depth != 8) {
    if (!converted.ConvertImageArea(image, 8)) return false;
    work = &converted;
  }
  const int width = work->Width(), height = work->Height();
  BlockGrid grid;
  if (height >= kBlockSide) {
    grid.rows = height / kBlockSide;
    grid.columns = width / kBlockSide;
    grid.blocks.assign(static_cast<size_t>(grid.rows) * static_cast<size_t>(grid.columns), IMG3DBLOCK{});
  }
  {
    const ImageReadLock lock(*work);
    if (!lock) return false;
    if (depth == 1)
      BlockGradientBinary(*work, grid);
    else
      BlockGradientGray(*work, grid);
  }

  const double diagonal = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
  const double mx = width / 2, my = height / 2;
  auto hough = std::make_unique<Hough>();
  // Blocks along one straight edge share angle and distance from the image centre and so meet in
  // one cell. Voting and lookup both use this function, so a block finds the cell it voted for.
  const auto cell = [&](const IMG3DBLOCK& block, int r, int k) {
    const double angle = std::asin(block.dir.y);
    const double px = kBlockSide * k + 4 - mx, py = kBlockSide * r + 4 - my;
    const double d = py * block.dir.x - px * block.dir.y;
    return static_cast<size_t>(AngleBin(angle) * kBins + DistanceBin(d, diagonal));
  };
  if (width >= kBlockSide) {
    ForInnerBlocks(grid, 0, [&](int r, int k) {
      IMG3DBLOCK& block = grid.At(r, k);
      if (block.flags & BLK_VALID) {
        block.angle = static_cast<float>(std::asin(block.dir.y));
        hough->votes[cell(block, r, k)].fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  std::vector<int> counts;
  for (const auto& v : hough->votes) {
    if (v.load() > kLeastVotes) counts.push_back(v.load());
  }
  int threshold = kLeastVotes;
  // The threshold rises to the 256th largest count. A cell must exceed it, so at most 255 remain,
  // and cells tied at that count drop out together.
  if (static_cast<int>(counts.size()) > kMostCandidates) {
    std::nth_element(counts.begin(), counts.begin() + kMostCandidates, counts.end(), std::greater<>());
    threshold = counts[kMostCandidates];
  }
  int next_index = 0;
  for (size_t i = 0; i < hough->candidate.size(); ++i)
    hough->candidate[i] = hough->votes[i].load() > threshold ? next_index++ : -1;
  ForInnerBlocks(grid, 0, [&](int r, int k) {
    IMG3DBLOCK& block = grid.At(r, k);
    if ((block.flags & BLK_VALID) == 0) {
      block.line = -1;
      return;
    }
    block.line = hough->candidate[cell(block, r, k)];
    if (block.line >= 0) block.flags |= BLK_ONLINE;
  });
  ConfirmBlocks(grid);
  AgreeBlocks(grid);
  SelectBlocks(grid);
  PruneBlocks(grid);
  std::array<int, kBins> histogram = {};
  for (IMG3DBLOCK& block : grid.blocks) {
    if ((block.flags & BLK_SELECTED) == 0) continue;
    block.angle = static_cast<float>(std::asin(block.dir.y));
    ++histogram[static_cast<size_t>(AngleBin(block.angle))];
  }

  const int dominant = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
  const double theta0 = BinAngle(dominant);
  CMeanf mean;
  CollectAround(grid, width, {static_cast<float>(std::cos(theta0)), static_cast<float>(std::sin(theta0))}, theta0,
                mean);
  if (mean.Count() < kLeastAlongDirection) return false;
  double theta1 = mean.Get(kMeanTrim, kMeanTrim);
  // A known direction replaces the measured one, but only after the count check above has passed.
  // With x >= 0 its asin compares with block angles.
  const bool known_direction = dir.x != 0 || dir.y != 0;
  if (known_direction) {
    if (dir.x < 0) dir = -dir;
    const double length = std::sqrt(static_cast<double>(dir.x) * dir.x + static_cast<double>(dir.y) * dir.y);
    theta1 = std::asin(dir.y / length);
  }
  int k = static_cast<int>(theta1 * kBinsPerRadian + 64);
  k = k == kBins ? 0 : std::clamp(k, 0, kBins - 1);
  // Scans 51 bins centred on k + 64, the perpendicular, which is about 35 degrees to either side.
  // The modulus wraps past the last bin: k = 100 starts at bin 11.
  int across = (k + kPerpendicularFrom) % kBins;
  for (int i = 1; i < kPerpendicularBins; ++i) {
    const int bin = (k + kPerpendicularFrom + i) % kBins;
    if (histogram[static_cast<size_t>(bin)] > histogram[static_cast<size_t>(across)]) across = bin;
  }
  const double theta_v0 = BinAngle(across);
  mean.Init();
  CollectAround(grid, width, {static_cast<float>(std::cos(theta_v0)), static_cast<float>(std::sin(theta_v0))}, theta_v0,
                mean);
  if (mean.Count() <= kLeastAcross - 1) return false;
  const double theta_v = mean.Get(kMeanTrim, kMeanTrim);

  const F4COORD u1 = {static_cast<float>(std::cos(theta1)), static_cast<float>(std::sin(theta1))};
  const F4COORD uv = {static_cast<float>(std::cos(theta_v)), static_cast<float>(std::sin(theta_v))};
  // The refinement starts from the gradients' vertical and works in place; a point that only the coarse pass placed
  // is no answer, and the caller keeps the vanishing point it had.
  CTPoint vertical = CTPoint::Direction(uv.x, uv.y);
  // The axis passed here is the text direction, across which the verticals are spread. The fine
  // run starts from the coarse result and takes selected blocks with a narrower tolerance.
  bool refined = RefineVanishingPoint(u1, kCoarseTolerance, width, height, grid, &vertical, BLK_CONFIRMED);
  if (refined) refined = RefineVanishingPoint(u1, kFineTolerance, width, height, grid, &vertical, BLK_SELECTED);
  if (refined) *vvp = vertical;
  if (!known_direction && refined) {
    *hvp = CTPoint::Direction(u1.x, u1.y);
    *hvp_found = RefineVanishingPoint(uv, kCoarseTolerance, width, height, grid, hvp, BLK_CONFIRMED);
    if (*hvp_found) *hvp_found = RefineVanishingPoint(uv, kFineTolerance, width, height, grid, hvp, BLK_SELECTED);
  }
  return refined;
}

bool RefineVanishingPoint(F4COORD other, double tolerance, int width, int height, const BlockGrid& grid, CTPoint* vp,
                          int mask) {
  // Lines through one point cut an axis at angles whose cotangent changes linearly with position.
  // The axis runs through the image centre along the unit vector `other`; the linear fit gives the
  // new point. tolerance is a sine, and vp is written only on success.
  if (width < kLeastGradientWidth || height < kLeastGradientWidth || grid.blocks.empty()) return false;
  const double diagonal = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
  const F4COORD centre = {static_cast<float>(width * 0.5), static_cast<float>(height * 0.5)};
  const auto normalised = [](F4COORD v) {
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
    return length > 0 ? v / length : v;
  };
  F4COORD reference = normalised({static_cast<float>(vp->x), static_cast<float>(vp->y)});
  const float w = static_cast<float>(vp->w);
  const F4COORD point = {static_cast<float>(vp->x), static_cast<float>(vp->y)};
  struct Crossing {
    double t, y;
  };
  // t is where the line from the current vanishing point through b meets the axis, in pixels from
  // the centre; y is the cotangent between edge and axis. Scaling b by w also covers w = 0, where
  // q is the same for every block.
  const auto crossing = [&](F4COORD b, F4COORD dir) {
    const F4COORD q = b * w - point;
    return Crossing{q.cross(b - centre) / q.cross(other), dir.dot(other) / dir.cross(other)};
  };

  std::vector<int> histogram(static_cast<size_t>(std::floor(diagonal + 1)), 0);
  CLMS first_fit;
  double sum_squares = 0, least = kInfiniteDistance, greatest = -kInfiniteDistance;
  int counted = 0;
  for (int r = 1; r < grid.rows - 1; ++r) {
    for (int k = 1; k < grid.columns - 1; ++k) {
      const IMG3DBLOCK& block = grid.At(r, k);
      if ((block.flags & BLK_CONFIRMED) == 0) continue;
      const F4COORD b = {static_cast<float>(kBlockSide * k + 4), static_cast<float>(kBlockSide * r + 4)};
      const double e = Agreement(block.dir, reference);
      if (e < kCoarseTolerance) sum_squares += e * e, ++counted;
      // For this first fit a block must be confirmed and carry mask. The refit below checks mask
      // alone, so unconfirmed selected blocks can enter only there.
      if ((block.flags & mask) == 0) continue;
      if (e < tolerance) {
        const Crossing c = crossing(b, block.dir);
        least = std::min(least, c.t), greatest = std::max(greatest, c.t);
        const double position = c.t + diagonal / 2;
        if (position >= 0 && position <= diagonal) ++histogram[static_cast<size_t>(std::floor(position))];
        first_fit.Add(c.t, c.y);
      }
      if (w != 0) reference = normalised(point - b);
    }
  }
  // A short range of crossings would leave the slope poorly determined. The counted == 0 test
  // comes before the division that depends on it.
  if (greatest - least < kLeastExtent || first_fit.Count() < kLeastPoints || counted == 0 ||
      sum_squares / counted > img_3d_grad_maxvdisp)
    return false;
  double slope = 0, offset = 0;
  first_fit.Calc(slope, offset);

  // The positions must cover the axis: no two quarters of their range nearly empty.
  const int bins = static_cast<int>(std::floor(diagonal));
  int first = -1, last = -1, total = 0;
  for (size_t i = 0; i < histogram.size(); ++i) total += histogram[i];
  for (int i = 0; i < bins; ++i) {
    if (histogram[static_cast<size_t>(i)] == 0) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return false;
  std::array<int, kQuarters> quarters = {};
  // With first = 100 and last = 899, i = 299 gives 4 * 199 / 800 = 0 and i = 300 gives 1; the + 1
  // keeps i = last in quarter 3.
  for (int i = first; i <= last; ++i)
    quarters[static_cast<size_t>(kQuarters * (i - first) / (last - first + 1))] += histogram[static_cast<size_t>(i)];
  // Integer division sets the limit: with a total of 40, quarters holding 0 or 1 are sparse; below
  // 16 the limit is 0 and none is.
  if (std::count_if(quarters.begin(), quarters.end(), [&](int q) { return q < total / kSparseQuarterDivisor; }) >=
      kSparseQuarters)
    return false;

  CLMSX refit;
  // The refit takes in only points near the first line, leaving strays out. Range and count can
  // shrink by that and are tested again.
  refit.Init(slope, offset, kRefitBand);
  reference = normalised({static_cast<float>(vp->x), static_cast<float>(vp->y)});
  least = kInfiniteDistance, greatest = -kInfiniteDistance;
  for (int r = 1; r < grid.rows - 1; ++r) {
    for (int k = 1; k < grid.columns - 1; ++k) {
      const IMG3DBLOCK& block = grid.At(r, k);
      if ((block.flags & mask) == 0) continue;
      const F4COORD b = {static_cast<float>(kBlockSide * k + 4), static_cast<float>(kBlockSide * r + 4)};
      if (w != 0) reference = normalised(point - b);
      if (Agreement(block.dir, reference) >= tolerance) continue;
      const Crossing c = crossing(b, block.dir);
      if (refit.Add(c.t, c.y, 1)) least = std::min(least, c.t), greatest = std::max(greatest, c.t);
    }
  }
  if (greatest - least < kLeastExtent || refit.Count() < kLeastPoints) return false;
  refit.Calc(slope, offset);
  // Rebuilds the edge line at axis position t from the fit. Taking both ends of the supported
  // range makes their intersection as well determined as possible.
  const auto edge_line = [&](double t) {
    const F4COORD p = centre + other * t;
    const F4COORD d = normalised({static_cast<float>(slope * t + offset), 1.0f});
    const CTVector e = {d.x * other.x - d.y * other.y, d.x * other.y + d.y * other.x};
    return LineThroughPoint(e, CTPoint(p.x, p.y));
  };
  *vp = Intersection(edge_line(least), edge_line(greatest));
  return true;
}

}  // namespace velmora
