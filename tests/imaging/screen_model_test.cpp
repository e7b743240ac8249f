// The screen-capture test, the labelling of flat colour regions and the rule search, against plain models of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/screen/detection.h"
#include "imaging/screen/screen_image.h"

namespace velmora::test {
namespace {

// Flat rectangles, thin strokes and ramps on white; every fourth one with scattered noise as well.
ImagePtr RandomScreen(unsigned seed, int bits_per_pixel) {
  unsigned state = seed;
  // The shift happens while the state is still unsigned, so the cast value lies in 0 to 65535 and
  // the remainder is never negative. The same seed repeats the same sequence of numbers.
  const auto next = [&](int limit) { return static_cast<int>((state = state * 1103515245 + 12345) >> 16) % limit; };
  const int width = 5 + next(150), height = 5 + next(100), bytes = bits_per_pixel / 8;
  auto screen = std::make_unique<CImage>();
  CImage& image = *screen;
  image.CreateWhite({width, height}, {96, 96}, bits_per_pixel);
  // Shape 0 can be 40 wide and 30 tall, shape 1 at most 4 by 3; mixing the two cycles yields
  // blocks as well as thin strokes in both directions.
  for (int i = 0, count = next(60); i < count; ++i) {
    const int left = next(width), top = next(height), right = std::min(width, left + 1 + next(i % 3 ? 4 : 40)),
              bottom = std::min(height, top + 1 + next(i % 2 ? 3 : 30));
    // A ramp adds at most 11 per column, which stays under the colour tolerance of 14 in
    // PlainRegions, so neighbours on a ramp count as close until a channel wraps past 255.
    const int color[3] = {next(256), next(256), next(256)}, ramp = next(3) == 0 ? next(12) : 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        for (int c = 0; c < bytes; ++c)
          image.Row(y)[bytes * x + c] = static_cast<uint8_t>(color[c] + ramp * (x - left));
      }
    }
  }
  for (int i = 0, count = seed % 4 == 0 ? width * height / 6 : 0; i < count; ++i) {
    image.Row(next(height))[bytes * next(width) + next(bytes)] ^= 0x20;
  }
  return screen;
}

ScreenVerdict PlainVerdict(const CImage& image) {
  const int width = image.Width(), height = image.Height(), bytes = image.GetBitsPerPixel() / 8;
  const auto same = [&](int x, int y, int x2, int y2) {
    return !std::memcmp(image.Row(y) + bytes * x, image.Row(y2) + bytes * x2, bytes);
  };
  const auto luma = [&](int x, int y) {
    const uint8_t* pixel = image.Row(y) + bytes * x;
    // The weights add up to 256, so both branches give 256 times a grey level, and the 3328 used
    // below means 13 levels.
    return bytes == 3 ? 77 * pixel[0] + 150 * pixel[1] + 29 * pixel[2] : 256 * pixel[0];
  };
  int64_t changes = 0, strokes = 0;
  for (int y = 1; y < height - 1; ++y) {
    for (int x = 1; x < width; ++x) changes += !same(x, y, x - 1, y);
  }
  const int pixels = width * height;
  // Pictures with too many or too few colour changes get the default verdict. At 100 by 100 pixels
  // the count must be at least 2 and at most 3300; below 10000 pixels the lower bound is 0, so a
  // single change is enough.
  if (static_cast<double>(changes) > 0.33 * pixels || changes <= pixels / 10000) return {};
  for (int y = 1; y < height - 1; ++y) {
    // The mask of unchanged pixels is kept in whole bytes only.
    const auto still = [&](int x) { return x < width / 8 * 8 && same(x, y, x, y - 1) && same(x, y, x, y + 1); };
    for (int x = 1; x < width - 1; ++x) {
      // The pixel and both side neighbours must match the rows above and below, so only upright
      // strokes count, and a stroke three rows tall counts in its middle row alone.
      if (!still(x - 1) || !still(x) || !still(x + 1)) continue;
      const int middle = luma(x, y), left = luma(x - 1, y), right = luma(x + 1, y);
      strokes += (middle > left + 3328 && middle > right + 3328) || (middle < left - 3328 && middle < right - 3328);
    }
  }
  // The score changes sign at one stroke per 425 changes. Ten strokes among 425 changes give 75 *
  // log10(10) = 75, a screen with confidence 75; no strokes among 4250 changes give -75, not a
  // screen with the same confidence. Counting at least one stroke keeps the logarithm finite.
  const auto explained = static_cast<float>(static_cast<double>(std::max<int64_t>(strokes, 1)) * 425.0);
  const float score = 75.0f * std::log10(explained / static_cast<float>(changes));
  return {score > 0, static_cast<int>(std::fmin(std::fabs(score), 100.0f) + 0.5f)};
}

TEST(ScreenModel, DetectionCountsAsAPlainModelDoes) {
  int screens = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    for (const int bits : {8, 24}) {
      const ImagePtr image = RandomScreen(seed, bits);
      const ScreenVerdict expected = PlainVerdict(*image), found = TestScreenImage(*image);
      EXPECT_EQ(found.is_screen, expected.is_screen) << seed << " " << bits;
      EXPECT_EQ(found.confidence, expected.confidence) << seed << " " << bits;
      screens += expected.is_screen;
    }
  }
  // Of the 400 pictures, both verdicts must turn up more than 20 times, or agreement would prove
  // little.
  EXPECT_GT(screens, 20);
  EXPECT_LT(screens, 380);
}

// The labels written out as the regions' numbers, or as a raw pixel's colour with flags in the top byte: 1 raw,
// 2 smooth, 0x80 marked by the stage under way.
class PlainRegions {
 public:
  // Needs 24-bit pixels. The order of the stages matters: blocks of smooth pixels found the
  // regions, and the later stages hand the leftover pixels to regions that already exist.
  explicit PlainRegions(const CImage& image) : width_(image.Width()), height_(image.Height()) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const uint8_t* pixel = image.Row(y) + 3 * x;
        colors_.push_back(pixel[0] | pixel[1] << 8 | pixel[2] << 16);
      }
    }
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const uint32_t own = ColorAt(x, y);
        // Pixels outside the picture read as colour 0, so in the top row and left column only a
        // nearly black pixel can be smooth; a white one stays raw there.
        const bool smooth =
            Close(own, ColorAt(x - 1, y)) && Close(own, ColorAt(x - 1, y - 1)) && Close(own, ColorAt(x, y - 1));
        labels_.push_back(own | (smooth ? kSmoothRaw : kRaw));
      }
    }
    LabelFlatBlocks();
    JoinLabelledNeighbours();
    SpreadSmoothness();
    AssignSeams();
    AbsorbCloseAreas();
  }

  uint32_t At(int x, int y) const { return Inside(x, y) ? labels_[y * width_ + x] : 0; }
  bool MostlyLabelled() const {
    // Exactly half unlabelled still counts as mostly labelled.
    return 2 * std::ranges::count_if(labels_, [](uint32_t label) { return !IsLabel(label); }) <= width_ * height_;
  }
  // Region numbers leave the top byte clear. At returns 0 outside the picture, which passes this
  // test too, so a caller that looks for labels must keep its neighbours inside.
  static bool IsLabel(uint32_t label) { return label >> 24 == 0; }
  static uint32_t Class(uint32_t label) { return label >> 24 & 0x0F; }

 private:
  static constexpr uint32_t kRaw = 1u << 24, kSmoothRaw = 3u << 24, kMarked = 0x80u << 24;

  static bool Close(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
      // A channel difference of 13 is close, 14 is not.
      if (std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) >= 14) return false;
    }
    return true;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  uint32_t ColorAt(int x, int y) const { return Inside(x, y) ? colors_[y * width_ + x] : 0; }
  uint32_t& Label(int x, int y) { return labels_[y * width_ + x]; }
  bool Smooth(int x, int y) const { return Class(At(x, y)) == 3; }

  // Spreads to the four direct neighbours with an explicit stack instead of recursion. The
  // predicate must reject the region just written, or filled pixels would be taken again and the
  // loop would not end; both callers accept unlabelled pixels only.
  template <class Belongs>
  void Fill(int x, int y, uint32_t region, Belongs belongs) {
    for (std::vector<std::pair<int, int>> pending = {{x, y}}; !pending.empty();) {
      const auto [px, py] = pending.back();
      pending.pop_back();
      if (!Inside(px, py) || !belongs(At(px, py))) continue;
      Label(px, py) = region;
      pending.insert(pending.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
    }
  }

  // Tests an 8 by 8 block whose top left corner is (x, y). The corner itself is not tested, since
  // the caller reaches it only through smooth pixels. Columns x + 2 to x + 6 of the bottom row are
  // not tested either, so a block can pass with a pixel there that is not smooth.
  bool IsFlatBlock(int x, int y) const {
    if (!Smooth(x, y + 7) || !Smooth(x + 7, y + 7) || !Smooth(x + 7, y) || !Smooth(x + 1, y + 7)) return false;
    for (int i = 1; i <= 6; ++i) {
      if (!Smooth(x + i, y)) return false;
    }
    for (int line = 1; line <= 6; ++line) {
      for (int i = 0; i < 8; ++i) {
        if (!Smooth(x + i, y + line)) return false;
      }
    }
    return true;
  }

  void LabelFlatBlocks() {
    // An 8 by 8 block inside the picture covers exactly one of the points 7, 15, 23 and so on in
    // each direction, so trying corners up to seven pixels left of and above these points can
    // reach any block.
    for (int grid_y = 7; grid_y < height_; grid_y += 8) {
      for (int grid_x = 7; grid_x < width_; grid_x += 8) {
        if (!Smooth(grid_x, grid_y)) continue;
        int limit = 8, found_x = -1, found_y = -1;
        for (int line = 0; line < 8 && found_x < 0 && (line == 0 || Smooth(grid_x, grid_y - line)); ++line) {
          const int y = grid_y - line;
          for (int x = grid_x, tested = 0; tested < limit && Smooth(x, y + 7); --x) {
            if (IsFlatBlock(x, y)) {
              found_x = x, found_y = y;
              break;
            }
            ++tested;
            if (!Smooth(x - 1, y)) {
              // Lines further up may not search wider than the run of smooth pixels found here: if
              // the run ends after three columns, they try at most three corners.
              limit = tested;
              break;
            }
          }
        }
        if (found_x < 0) continue;
        region_colors_.push_back(ColorAt(found_x, found_y));
        const auto region = static_cast<uint32_t>(region_colors_.size() - 1);
        // The fill takes the whole connected smooth area, not just the block. Its pixels stop
        // being smooth, so later grid points inside it are skipped and the area gets one number.
        Fill(found_x, found_y, region, [](uint32_t label) { return Class(label) == 3; });
      }
    }
  }

  // Ends a stage by settling its marked pixels. With flags 0 the low 24 bits become a region
  // number; with kSmoothRaw they remain the pixel's colour.
  void ApplyMarks(uint32_t flags) {
    for (uint32_t& label : labels_) {
      if (label & kMarked) label = (label & 0xFFFFFF) | flags;
    }
  }

  // Smoothness looks left and up, so the first row and column of a flat area tend to stay raw;
  // this looks right, down and diagonally to fetch them. Reading from the copy limits the growth
  // to one pixel. The last row and the right steps of the last column are left out, because the 0
  // read outside would pass for a label.
  void JoinLabelledNeighbours() {
    const PlainRegions before = *this;
    for (int y = 0; y < height_ - 1; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (Class(before.At(x, y)) != 1) continue;
        const bool last = x == width_ - 1;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
          if (last && dx == 1) continue;
          if (const uint32_t next = before.At(x + dx, y + dy); IsLabel(next)) {
            Label(x, y) = kMarked | kRaw | next;
            break;
          }
        }
      }
    }
    ApplyMarks(0);
  }

  // A raw pixel turns smooth beside a smooth unlabelled one of exactly the same colour; being
  // close is not enough. The last row can take part here, as the 0 read outside has class 0 and
  // never matches.
  void SpreadSmoothness() {
    const PlainRegions before = *this;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const uint32_t own = before.At(x, y);
        if (Class(own) != 1) continue;
        const bool last = x == width_ - 1;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
          const uint32_t next = before.At(x + dx, y + dy);
          if ((last && dx == 1) || Class(next) != 3 || (next & 0xFFFFFF) != (own & 0xFFFFFF)) continue;
          Label(x, y) |= kMarked;
          break;
        }
      }
    }
    ApplyMarks(kSmoothRaw);
  }

  void AssignSeams() {
    constexpr int kRingX[] = {-1, 0, 1, 1, 1, 0, -1, -1}, kRingY[] = {-1, -1, -1, 0, 1, 1, 1, 0};
    const PlainRegions before = *this;
    for (int y = 1; y < height_ - 1; ++y) {
      for (int x = 1; x < width_ - 1; ++x) {
        if (before.At(x, y) >> 24 != 1) continue;
        uint32_t ring[8];
        for (int i = 0; i < 8; ++i) ring[i] = before.At(x + kRingX[i], y + kRingY[i]);
        bool edge = false, blocked = false;
        for (int i = 0; i < 8; ++i) {
          // The ring runs clockwise from the upper left, so entries two apart have one pixel
          // between them. With region 1 at the upper left, region 2 at the upper right and a raw
          // pixel between, the centre lies on a seam. One smooth or labelled pixel between such a
          // pair blocks it, and regions of equal colour make no seam.
          const uint32_t one = ring[i], between = ring[(i + 1) % 8], other = ring[(i + 2) % 8];
          if (!IsLabel(one) || !IsLabel(other) || one == other || region_colors_[one] == region_colors_[other])
            continue;
          edge = true;
          blocked |= Class(between) != 1;
        }
        if (!edge || blocked) continue;
        int greenest = -1;
        for (const uint32_t neighbour : ring) {
          // The strict comparison gives a tie to the neighbour that comes first in the ring.
          if (IsLabel(neighbour) && static_cast<int>(region_colors_[neighbour] >> 8 & 255) > greenest) {
            greenest = static_cast<int>(region_colors_[neighbour] >> 8 & 255);
            Label(x, y) = kMarked | kRaw | neighbour;
          }
        }
      }
    }
    ApplyMarks(0);
  }

  // Works in place without a copy, so a label given here can pass on to pixels visited later.
  // Closeness is judged between the original pixel colours, not against the region's colour. The
  // scan skips the outermost pixels, but the fill can still reach them through neighbours of
  // identical colour.
  void AbsorbCloseAreas() {
    constexpr int kStepX[] = {0, -1, 1, -1, 1, 0, -1, 1}, kStepY[] = {-1, -1, -1, 0, 0, 1, 1, 1};
    for (int y = 1; y < height_ - 1; ++y) {
      for (int x = 1; x < width_ - 1; ++x) {
        if (IsLabel(At(x, y))) continue;
        for (int i = 0; i < 8; ++i) {
          const uint32_t neighbour = At(x + kStepX[i], y + kStepY[i]);
          if (!IsLabel(neighbour) || !Close(ColorAt(x, y), ColorAt(x + kStepX[i], y + kStepY[i]))) continue;
          const uint32_t color = At(x, y) & 0xFFFFFF;
          Fill(x, y, neighbour, [color](uint32_t label) { return !IsLabel(label) && (label & 0xFFFFFF) == color; });
          break;
        }
      }
    }
  }

  int width_;
  int height_;
  std::vector<uint32_t> colors_;
  std::vector<uint32_t> labels_;
  // Entry 0 is a placeholder, so the first region gets number 1 and region numbers index this list
  // directly.
  std::vector<uint32_t> region_colors_ = {0};
};

TEST(ScreenModel, RegionsGrowAsAPlainModelGrowsThem) {
  int differences = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const ImagePtr screen_image = RandomScreen(seed, 24);
    const CImage& image = *screen_image;
    const PlainRegions expected(image);
    const ImageReadLock reading(image);
    screen::CScreenImage screen(image);
    screen::LabelFlatRegions(screen);
    EXPECT_EQ(screen::GrowRegions(screen), expected.MostlyLabelled()) << seed;
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        const screen::Label found = screen.labels[y][x];
        const uint32_t wanted = expected.At(x, y);
        // Labelled pixels must carry the very same number, so the order in which regions are
        // discovered is compared as well.
        const bool same = PlainRegions::IsLabel(wanted)
                              ? found == wanted
                              : !screen::IsLabelled(found) && screen::ColorOf(found) == (wanted & 0xFFFFFF) &&
                                    screen::IsSmooth(found) == (PlainRegions::Class(wanted) == 3);
        // Only the first five differences over all seeds are reported; by then the test has failed
        // anyway.
        if (!same && ++differences <= 5) ADD_FAILURE() << "seed " << seed << " at " << x << ", " << y;
      }
    }
  }
}

// Follows each row's (or column's) thin crossings from the left (or the top) as one tracker per edge.
class PlainRules {
 public:
  // Horizontal rules come before vertical ones, and the test compares the lists by index, so this
  // order counts.
  PlainRules(const std::vector<char>& raw, int width, int height) {
    for (const bool horizontal : {true, false}) {
      horizontal_ = horizontal;
      Search(raw, width, height);
    }
  }

  std::vector<screen::Rule> rules;

 private:
  // A negative start means idle. The tracker's index is the edge just past the thin run, and
  // thickness is indexed by run length 1 to 3, leaving entry 0 unused.
  struct Tracker {
    int start = -1, last = 0, hits = 0, steps = 0, gaps = 0, crossings = 0, thickness[4] = {};
  };

  // Ties go to the thinner value: four hits each of 1, 2 and 3 give 1.
  int Thickness(const Tracker& tracker) const {
    const int* count = tracker.thickness;
    return count[3] > std::max(count[1], count[2]) ? 3 : count[1] < count[2] ? 2 : 1;
  }

  void Record(int edge, const Tracker& tracker) {
    const RECT box = {tracker.start, edge - Thickness(tracker), tracker.last + 1, edge};
    // A line that ends in clear pixels collects one gap at each of the three misses before the
    // fourth closes it, hence the three taken off.
    rules.push_back(
        {horizontal_ ? box : Transposed(box), horizontal_, tracker.steps, tracker.crossings, tracker.gaps - 3});
  }

  void Finish(int edge, const Tracker& tracker) {
    const int length = tracker.last - tracker.start;
    // At length 20, hits and steps must reach 17 together and at most one crossing is allowed,
    // because both limits use whole-number division.
    if (length < 16 || tracker.hits + tracker.steps <= 4 * length / 5 || tracker.crossings >= length / 8) return;
    // Drops lines of 16 to 49 that are mostly three thick and hardly broken; the gap count here
    // still includes the trailing three.
    if (tracker.crossings <= 1 && tracker.steps <= (horizontal_ ? 3 : 2) && length <= 49 && Thickness(tracker) == 3 &&
        tracker.gaps < 7) {
      return;
    }
    Record(edge, tracker);
  }

  void Search(const std::vector<char>& raw, int width, int height) {
    const int along = horizontal_ ? width : height, across = horizontal_ ? height : width;
    const auto is_raw = [&](int position, int edge) {
      return raw[horizontal_ ? edge * width + position : position * width + edge];
    };
    std::vector<Tracker> trackers(across + 1);
    for (int position = 0; position < along; ++position) {
      int visited = -1;
      // Brings the trackers from the last visited edge up to the end of the current run up to
      // date, so an edge is handled once per position. An edge at or before start lies in clear
      // pixels; one beyond start lies within the run.
      const auto visit_up_to = [&](int start, int end) {
        for (int edge = visited + 1; edge <= end; ++edge) {
          Tracker& tracker = trackers[edge];
          if (tracker.start < 0) continue;
          const int missed = position - tracker.last;
          const bool thin = end - start <= 3;
          // Up to three missed positions are bridged. The first miss counts as a step, or as a
          // crossing if a thick run covers it; the second and third add a gap in the clear or a
          // crossing in a thick run.
          if (missed >= 4) {
            Finish(edge, tracker);
            tracker = {};
          } else if (missed == 1) {
            ++(thin || edge <= start ? tracker.steps : tracker.crossings);
            tracker.gaps += thin || edge <= start;
          } else if (edge <= start) {
            ++tracker.gaps;
          } else if (!thin) {
            ++tracker.crossings;
          }
        }
        visited = end;
      };
      for (int edge = 0; edge < across;) {
        if (!is_raw(position, edge)) {
          ++edge;
          continue;
        }
        const int start = edge;
        while (edge < across && is_raw(position, edge)) ++edge;
        if (edge - start <= 3) {
          // The hit has to be noted before the visit below, or a line that returns after three
          // misses would be closed at the moment it resumes.
          Tracker& tracker = trackers[edge];
          if (tracker.start < 0) tracker = {.start = position};
          tracker.last = position;
          ++tracker.hits;
          ++tracker.thickness[edge - start];
        }
        visit_up_to(start, edge);
      }
      // Edges behind the last run get a visit as well, with start at the far side so that they
      // count as clear.
      if (visited < across) visit_up_to(across, across);
    }
    // Lines still being tracked when the picture ends are recorded on length and coverage alone,
    // without the crossing and thickness tests in Finish.
    for (int edge = 0; edge <= across; ++edge) {
      const Tracker& tracker = trackers[edge];
      const int length = tracker.last - tracker.start;
      if (tracker.start >= 0 && length >= 16 && tracker.hits + tracker.steps > 4 * length / 5) Record(edge, tracker);
    }
  }

  bool horizontal_ = true;
};

TEST(ScreenModel, RulesAreTrackedAsAPlainModelTracksThem) {
  size_t rules = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    unsigned state = seed;
    const auto next = [&](int limit) { return static_cast<int>((state = state * 1103515245 + 12345) >> 16) % limit; };
    const int width = 10 + next(120), height = 10 + next(90);
    // Lines one to four pixels thick, with gaps and steps, among scattered specks.
    std::vector<char> raw(width * height);
    for (int i = 0, count = next(25); i < count; ++i) {
      const bool horizontal = next(2);
      const int length = 5 + next(80), thickness = 1 + next(4), x0 = next(width), y0 = next(height);
      for (int along = 0; along < length; ++along) {
        if (next(12) == 0) continue;
        // A step shifts this one position sideways by a pixel, which moves its edge to the next
        // tracker.
        const int step = next(10) == 0;
        for (int across = 0; across < thickness; ++across) {
          const int x = horizontal ? x0 + along : x0 + across + step, y = horizontal ? y0 + across + step : y0 + along;
          if (x < width && y < height) raw[y * width + x] = 1;
        }
      }
    }
    for (int i = 0, count = next(width * height / 20 + 1); i < count; ++i) raw[next(height) * width + next(width)] = 1;

    CImage image;
    image.CreateWhite({width, height}, {96, 96}, 24);
    const ImageReadLock reading(image);
    screen::CScreenImage screen(image);
    for (int y = 0; y < height; ++y) {
      // The labels are written directly, with region 1 for everything that is not raw, so the rule
      // search is tested apart from the region stages; the white image only supplies the size.
      for (int x = 0; x < width; ++x) screen.labels[y][x] = raw[y * width + x] ? screen::kRaw : 1;
    }
    screen::FindScreenRules(screen);
    const PlainRules expected(raw, width, height);
    // Stops the test on a mismatch, as the loop below indexes both lists.
    ASSERT_EQ(screen.rules.size(), expected.rules.size()) << seed;
    for (size_t i = 0; i < expected.rules.size(); ++i) {
      const screen::Rule &found = screen.rules[i], &wanted = expected.rules[i];
      EXPECT_TRUE(found.box == wanted.box && found.horizontal == wanted.horizontal && found.steps == wanted.steps &&
                  found.crossings == wanted.crossings && found.gaps == wanted.gaps)
          << "seed " << seed << ", rule " << i;
    }
    rules += expected.rules.size();
  }
  EXPECT_GT(rules, 200u);
}

}  // namespace
}  // namespace velmora::test
