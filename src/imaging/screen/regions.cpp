// Finding the flat areas of a screen capture, and the pixels that plainly belong to them.
#include <algorithm>
#include <array>
#include <optional>

#include "image/worker_pool.h"
#include "imaging/screen/detection.h"
#include "imaging/screen/screen_image.h"

namespace velmora::screen {
namespace {

constexpr int kBlock = 8;  // the side of the flat square that seeds a region

// Decides every label anew from the labels as they were, so that the order of the rows does not matter.
template <class Decide>
void Relabel(CScreenImage& screen, Decide decide) {
  const LabelImage before = screen.labels;
  screen.ForEachRow([&](int y) {
    Label* row = screen.labels[y];
    for (int x = 0; x < screen.width; ++x) {
      if (IsRough(row[x])) row[x] = decide(before, POINT{x, y});
    }
  });
}

// `belongs` must be false for a labelled pixel, and so for the margin.
template <class Belongs>
void FloodFill(LabelImage& labels, POINT seed, Label region, Belongs belongs, std::vector<POINT>& pending) {
  for (pending.assign(1, seed); !pending.empty();) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    Label* row = labels[y];
    if (!belongs(row[x])) continue;
    int left = x, right = x;
    while (belongs(row[left - 1])) --left;
    while (belongs(row[right])) ++right;
    std::fill(row + left, row + right, region);
    for (const int next_y : {y - 1, y + 1}) {
      const Label* next = labels[next_y];
      for (int i = left; i < right; ++i) {
        if (belongs(next[i]) && (i == left || !belongs(next[i - 1]))) pending.push_back({i, next_y});
      }
    }
  }
}

void MarkSmoothPixels(CScreenImage& screen) {
  screen.ForEachRow([&](int y) {
    for (int x = 0; x < screen.width; ++x) screen.labels[y][x] = kRaw | screen.Pixel(x, y);
  });
  Relabel(screen, [](const LabelImage& labels, POINT p) {
    const Label own = labels.At(p);
    const Label* above = labels[p.y - 1] + p.x;
    const bool smooth =
        ColorsClose(own, labels[p.y][p.x - 1]) && ColorsClose(own, above[-1]) && ColorsClose(own, *above);
    return smooth ? own | kSmooth : own;
  });
}

bool IsFlatBlock(const LabelImage& labels, int x, int y) {
  const Label* last = labels[y + kBlock - 1] + x;
  if (!IsSmooth(last[0]) || !IsSmooth(last[1]) || !IsSmooth(last[kBlock - 1])) return false;
  for (int line = y; line < y + kBlock - 1; ++line) {
    if (!std::all_of(labels[line] + x, labels[line] + x + kBlock, IsSmooth)) return false;
  }
  return true;
}

// The corner of a flat block that holds the grid point.
std::optional<POINT> FindFlatBlock(const LabelImage& labels, POINT grid) {
  int reach = kBlock;
  for (int y = grid.y; y > grid.y - kBlock && IsSmooth(labels[y][grid.x]); --y) {
    for (int x = grid.x; x > grid.x - reach && IsSmooth(labels[y + kBlock - 1][x]); --x) {
      if (IsFlatBlock(labels, x, y)) return POINT{x, y};
      if (!IsSmooth(labels[y][x - 1])) reach = grid.x - x + 1;
    }
  }
  return std::nullopt;
}

// The first of the neighbours to the right, below and below right that is accepted.
template <class Accepts>
std::optional<Label> FirstAhead(const CScreenImage& screen, const LabelImage& labels, POINT p, Accepts accepts) {
  for (const POINT step : {POINT{1, 0}, POINT{0, 1}, POINT{1, 1}}) {
    const POINT next = p + step;
    if (next.x < screen.width && next.y < screen.height && accepts(labels.At(next))) return labels.At(next);
  }
  return std::nullopt;
}

// Smoothness looks left and up, so the first row and column of every flat area lack it.
void JoinLabelledNeighbours(CScreenImage& screen) {
  Relabel(screen, [&](const LabelImage& labels, POINT p) {
    return p.y == screen.height - 1 ? labels.At(p) : FirstAhead(screen, labels, p, IsLabelled).value_or(labels.At(p));
  });
}

void SpreadSmoothness(CScreenImage& screen) {
  Relabel(screen, [&](const LabelImage& labels, POINT p) {
    const Label own = labels.At(p);
    return FirstAhead(screen, labels, p, [own](Label next) { return next == (own | kSmooth); }).value_or(own);
  });
}

using Ring = std::array<Label, 8>;
constexpr POINT kRingSteps[] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// Whether a seam of rough pixels runs through the ring's middle, between regions of different colours.
bool IsOnSeam(const CScreenImage& screen, const Ring& ring) {
  bool found = false;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Label one = ring[i], between = ring[(i + 1) % ring.size()], other = ring[(i + 2) % ring.size()];
    if (!IsLabelled(one) || !IsLabelled(other) || screen.regions[one] == screen.regions[other]) continue;
    if (!IsRough(between)) return false;
    found = true;
  }
  return found;
}

void AssignSeams(CScreenImage& screen) {
  const RECT interior = Inflate(screen.image.Bounds(), -1, -1);
  const auto brightness = [&](Label label) { return IsLabelled(label) ? Green(screen.regions[label]) : -1; };
  Relabel(screen, [&](const LabelImage& labels, POINT p) {
    if (!Contains(interior, p)) return labels.At(p);
    Ring ring;
    for (size_t i = 0; i < ring.size(); ++i) ring[i] = labels.At(p + kRingSteps[i]);
    return IsOnSeam(screen, ring) ? *std::ranges::max_element(ring, {}, brightness) : labels.At(p);
  });
}

void AbsorbCloseAreas(CScreenImage& screen) {
  constexpr POINT kSteps[] = {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}};
  std::vector<POINT> pending;
  for (int y = 1; y < screen.height - 1; ++y) {
    for (int x = 1; x < screen.width - 1; ++x) {
      if (IsLabelled(screen.labels[y][x])) continue;
      const Color color = screen.Pixel(x, y);
      const auto same = [color](Label label) { return !IsLabelled(label) && ColorOf(label) == color; };
      for (const auto [dx, dy] : kSteps) {
        const Label neighbour = screen.labels[y + dy][x + dx];
        if (!IsLabelled(neighbour) || !ColorsClose(color, screen.Pixel(x + dx, y + dy))) continue;
        FloodFill(screen.labels, {x, y}, neighbour, same, pending);
        break;
      }
    }
  }
}

void FillRawRunsOfRow(CScreenImage& screen, int y) {
  Label* row = screen.labels[y];
  for (int start = 0, end = 0; start < screen.width; start = end + 1) {
    for (end = start; !IsLabelled(row[end]);) ++end;
    if (end == start) continue;
    const auto join = [&](int neighbour) {
      const Color color = screen.Pixel(neighbour, y);
      std::replace_if(
          row + start, row + end, [color](Label label) { return ColorsClose(label, color); }, Label{row[neighbour]});
    };
    const bool has_right = end < screen.width;
    if (start > 0 && (!has_right || row[start - 1] != row[end])) join(start - 1);
    if (has_right) join(end);
  }
}

}  // namespace

Label CScreenImage::AddRegion(Color color) {
  if (regions.size() >= kRaw) return 0;
  regions.push_back(color);
  return static_cast<Label>(regions.size() - 1);
}

void CScreenImage::ForEachRow(FunctionRef<void(int y)> body) const {
  ParallelBands(height, kScreenThreads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) body(y);
  });
}

ImagePtr CScreenImage::MapLabels(FunctionRef<uint8_t(Label)> value) const {
  auto map = std::make_unique<CImage>();
  if (!map->Create(image.GetSize(), image.GetResolution(), 8)) throw GetImgErrorCode();
  ForEachRow([&](int y) { std::transform(labels[y], labels[y] + width, map->Row(y), value); });
  return map;
}

void LabelFlatRegions(CScreenImage& screen) {
  MarkSmoothPixels(screen);
  std::vector<POINT> pending;
  for (int y = kBlock - 1; y < screen.height; y += kBlock) {
    for (int x = kBlock - 1; x < screen.width; x += kBlock) {
      if (const std::optional<POINT> seed = FindFlatBlock(screen.labels, {x, y})) {
        FloodFill(screen.labels, *seed, screen.AddRegion(ColorOf(screen.labels.At(*seed))), IsSmooth, pending);
      }
    }
  }
}

bool GrowRegions(CScreenImage& screen) {
  JoinLabelledNeighbours(screen);
  SpreadSmoothness(screen);
  AssignSeams(screen);
  AbsorbCloseAreas(screen);
  std::atomic<int64_t> raw = 0;
  screen.ForEachRow([&](int y) {
    raw += screen.width - std::count_if(screen.labels[y], screen.labels[y] + screen.width, IsLabelled);
  });
  return raw <= Area(screen.image.Bounds()) / 2;
}

void RestoreLargeLetters(CScreenImage& screen) {
  for (const auto& [box, background] : screen.letters) {
    const int paper = screen.RegionLuma(background);
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const Color color = screen.Pixel(x, y);
        // A pixel of the letter's inside takes its own colour back, not the number of the region it was in: the run
        // filling compares colours, and a small number would read as near black and drop a light letter on black.
        screen.labels[y][x] = LevelsClose(Luma(color), paper) ? background : kRaw | color;
      }
    }
  }
  screen.letters.clear();
}

void FillRawRuns(CScreenImage& screen) {
  screen.ForEachRow([&](int y) { FillRawRunsOfRow(screen, y); });
}

}  // namespace velmora::screen
