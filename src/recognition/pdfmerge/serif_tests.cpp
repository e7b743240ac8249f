#include "recognition/pdfmerge/serif_tests.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "image/kernels/runs.h"

namespace velmora {
namespace {

// ---- Rows as fractions of the image height ----

// Where a row lies against a line at p % of the height h, in integers: above means higher up the image.
struct Height {
  int h;

  bool Above(int row, int percent) const { return 100 * row < percent * h; }
  bool AtOrAbove(int row, int percent) const { return 100 * row <= percent * h; }
  bool Below(int row, int percent) const { return 100 * row > percent * h; }
  bool AtOrBelow(int row, int percent) const { return 100 * row >= percent * h; }
  int At(int percent) const { return h * percent / 100; }
};

// A fraction f: a row is wide when it holds at least (1 + f) times the mean ink of the window.
struct Excess {
  int numerator;
  int denominator;
};
constexpr Excess kQuarter = {1, 4};
constexpr Excess kFifth = {1, 5};
constexpr Excess kSlight = {15, 100};
constexpr Excess kMarked = {35, 100};

// The mean ink of a window of rows, against which each row is wide or not.
class WideRows {
 public:
  explicit WideRows(const std::vector<int>& ink, Excess excess) : ink_(ink), excess_(excess) {}

  // Counts the rows [from, to) with at least minInk ink, each with weight `weight`.
  void Count(int from, int to, int minInk, int weight = 1) {
    for (int r = std::max(from, 0); r < std::min(to, static_cast<int>(ink_.size())); ++r) {
      if (ink_[r] < minInk) continue;
      rows_ += weight;
      sum_ += ink_[r];
    }
  }

  // With no counted rows every row is wide.
  bool Wide(int r) const {
    if (rows_ == 0) return true;
    const long long sum = sum_;
    return static_cast<long long>(ink_[r]) * rows_ >= sum + sum * excess_.numerator / excess_.denominator;
  }

 private:
  const std::vector<int>& ink_;
  Excess excess_;
  int rows_ = 0;
  long long sum_ = 0;
};

// The boundaries of the bands of wide rows met going down: start of band 1, end of band 1, start of band 2, ...
// A band that reaches the end of the scan has no end boundary.
struct Bands {
  std::vector<int> bounds;
  int stop = 0;  // the row where the scan stopped

  int Count() const { return static_cast<int>(bounds.size()); }
  bool None() const { return bounds.empty(); }
  // The last recorded band runs to the end of the scan.
  bool LastReachesEnd() const { return Count() % 2 == 1; }
  int operator[](int k) const { return bounds[k]; }
  void Erase(int k, int n = 1) { bounds.erase(bounds.begin() + k, bounds.begin() + k + n); }
};

// Scans the rows [from, end) and records at most `most` boundaries, and only those above `recordBelow`.
Bands ScanBands(const WideRows& wide, int from, int end, int most, int recordBelow) {
  Bands bands;
  bool inBand = false;
  int r = std::max(from, 0);
  for (; r < end; ++r) {
    if (wide.Wide(r) == inBand) continue;
    if (r >= recordBelow || bands.Count() == most) break;
    bands.bounds.push_back(r);
    inBand = !inBand;
  }
  bands.stop = r;
  return bands;
}
Bands ScanBands(const WideRows& wide, int from, int end, int most) { return ScanBands(wide, from, end, most, end); }

// Test of capitals whose left side is one straight stem: serifs make the edge step in near both ends.
constexpr int kStemPercent = 70;
constexpr int kStemStepFifths = 5;
constexpr int kStraightPercent = 80;
constexpr int kInwardOnlyPercent = 8;

}  // namespace

// ---- Buffers ----

void SerifTests::image_runs(const PDF_IMAGE& image) {
  runs_.clear();
  const int room = (image.width + 1) / 2 + 1;
  std::vector<PixelRun> row(static_cast<size_t>(room));
  for (int y = 0; y < image.height; ++y) {
    const int n = std::max(GetRuns(image.Row(y), row.data(), room, 0, image.width), 0);
    runs_.push_back(n);
    for (int k = 0; k < n; ++k) {
      runs_.push_back(row[k].start);
      runs_.push_back(row[k].end);
    }
  }
}

void SerifTests::InkProfile(const PDF_IMAGE& image) {
  image_runs(image);
  profile_.assign(static_cast<size_t>(image.height), 0);
  size_t at = 0;
  for (int y = 0; y < image.height; ++y) {
    const int n = runs_[at++];
    for (int k = 0; k < n; ++k, at += 2) profile_[y] += runs_[at + 1] - runs_[at];
  }
}

void SerifTests::LeftEdgeProfile(const PDF_IMAGE& image) {
  image_runs(image);
  profile_.assign(static_cast<size_t>(image.height), -1);
  size_t at = 0;
  for (int y = 0; y < image.height; ++y) {
    const int n = runs_[at++];
    if (n > 0) profile_[y] = runs_[at];
    at += 2 * static_cast<size_t>(n);
  }
}

SerifAnswer SerifTests::Run(Test test, SerifVotes& votes, const PDF_IMAGE& image) {
  const SerifAnswer answer = (this->*test)(image);
  if (answer == kSansSerif) ++votes.sans;
  if (answer == kSerifed) ++votes.serif;
  return answer;
}

// ---- Ink-profile tests ----

// `1` and `l`: a foot serif makes a wide band at the bottom, a flag one near the top.
SerifAnswer SerifTests::TestOne(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kQuarter);
  wide.Count(0, h.At(90), 1);
  const Bands b = ScanBands(wide, 0, h.h, 6);
  if (b.None()) return kSansSerif;
  const bool footBelow80 = 10 * b[0] > 8 * h.h;
  if (b.Count() == 1) return footBelow80 ? kSerifed : kSerifUnknown;
  if (b.Count() == 2) {
    if (h.Above(b[1], 45)) return kSansSerif;
    return footBelow80 ? kSerifed : kSerifUnknown;
  }
  if (b.Count() > 4) return kSerifUnknown;
  if (h.Below(b[1], 45)) return kSerifUnknown;
  return 10 * b[2] > 8 * h.h ? kSerifed : kSerifUnknown;
}

// `A` and `4`: the cross bar alone, or with feet below it.
SerifAnswer SerifTests::TestA(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kQuarter);
  wide.Count(0, h.At(90), 2);
  const Bands b = ScanBands(wide, 0, h.h, 6);
  if (b.None() || b.Count() == 1 || b.Count() > 4) return kSerifUnknown;
  if (2 * b[1] < h.h || !h.AtOrAbove(b[1], 85) || 100 * (b[1] - b[0]) > 25 * h.h) return kSerifUnknown;
  if (b.Count() == 2) return kSansSerif;
  return 8 * h.h > 10 * b[2] ? kSerifUnknown : kSerifed;
}

// `T`: the top bar, and a foot at the bottom of the stem.
SerifAnswer SerifTests::TestT(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kQuarter);
  wide.Count(h.At(30), h.At(90), 1);
  const Bands b = ScanBands(wide, 0, h.h, 6);
  if (b.None() || b.Count() == 1 || b.Count() > 4) return kSerifUnknown;
  if (!h.AtOrAbove(b[0], 9) || !h.AtOrAbove(b[1], 50)) return kSerifUnknown;
  if (b.Count() == 2) return kSansSerif;
  return h.AtOrAbove(b[1], 10) || h.AtOrAbove(b[2], 85) ? kSansSerif : kSerifed;
}

// `f`: the hook and the cross bar, and a foot at the bottom.
SerifAnswer SerifTests::TestF(const PDF_IMAGE& image) {
  constexpr int kMostBoundaries = 11;
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kQuarter);
  wide.Count(h.At(30), h.At(90), 1);
  Bands b = ScanBands(wide, 0, h.h, kMostBoundaries);
  if (b.Count() == kMostBoundaries && b[kMostBoundaries - 1] < h.h - 1) return kSerifUnknown;
  // Bands thinner than 4 % of the height join their neighbours, in the top 30 % only.
  for (int k = 2; k < b.Count();) {
    if (h.Below(b[k - 1], 30)) break;
    if (100 * (b[k] - b[k - 1]) >= 4 * h.h) {
      ++k;
    } else {
      b.Erase(k - 1, 2);
    }
  }
  if (b.Count() < 3 || b.Count() > 6) return kSerifUnknown;
  if (b.Count() == 3) {
    if (h.Above(b[0], 35)) return kSerifUnknown;
    return h.Below(b[1], 60) || h.Above(b[2], 85) ? kSerifUnknown : kSerifed;
  }
  if (h.Below(b[1], 40) || h.Below(b[3], 60)) return kSerifUnknown;
  if (b.Count() == 4) return kSansSerif;
  return h.Above(b[4], 85) ? kSerifUnknown : kSerifed;
}

// `h`: below the arch, feet at the bottom of both stems that are wider than the top of the ascender.
SerifAnswer SerifTests::TestH(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kSlight);
  wide.Count(h.At(30), h.At(90), 2);
  const Bands scan = ScanBands(wide, h.At(30), h.h, 9);
  if (scan.None() || scan.Count() == 1) return kSerifUnknown;
  const int firstStart = scan[0];
  std::vector<int> list(scan.bounds.begin() + 1, scan.bounds.end());
  if (list.size() == 8 && list[7] < h.h - 1) return kSerifUnknown;
  while (list.size() >= 4) {
    if (h.AtOrBelow(list[1], 50)) return kSerifUnknown;
    list.erase(list.begin(), list.begin() + 2);
  }
  const int top = list[0];
  if (!h.AtOrAbove(top, 60)) return kSerifUnknown;
  const int until = list.size() > 1 ? list[1] : h.h;
  long long upperSum = 0;
  long long upperRows = 0;
  for (int r = 0; r < firstStart; ++r) {
    if (profile_[r] >= 1) upperSum += profile_[r], ++upperRows;
  }
  long long lowerSum = 0;
  long long lowerRows = 0;
  for (int r = top; r < until; ++r) {
    if (profile_[r] >= 2) lowerSum += profile_[r], ++lowerRows;
  }
  if (130 * upperSum * lowerRows > 100 * upperRows * lowerSum) return kSerifUnknown;
  if (list.size() == 1) return kSansSerif;
  return h.Above(until, 81) ? kSerifUnknown : kSerifed;
}

// `i`: the stem alone, or a foot at its bottom.
SerifAnswer SerifTests::TestI(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kQuarter);
  wide.Count(h.At(30), h.At(90), 1);
  const Bands b = ScanBands(wide, h.At(30), h.h, 5);
  if (b.None()) return kSansSerif;
  if (b.Count() < 3 || b.Count() > 4) return kSerifUnknown;
  return h.AtOrBelow(b[2], 77) ? kSerifed : kSerifUnknown;
}

// `m`, `n` and `r`: the arches, then feet at the bottom of the stems.
SerifAnswer SerifTests::TestM(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kQuarter);
  wide.Count(h.h / 4, h.At(85), 1);
  const Bands scan = ScanBands(wide, 0, h.h, 7);
  if (scan.None() || scan.Count() == 1) return kSerifUnknown;
  std::vector<int> list(scan.bounds.begin() + 1, scan.bounds.end());
  if (list.size() == 6 && list[5] < h.h - 1) return kSerifUnknown;
  // The first arch's lower bands go when the next band starts high enough; with three bands below, once more.
  const bool threeBelow = list.size() == 6;
  for (int pass = 0; pass < (threeBelow ? 2 : 1) && list.size() >= 4; ++pass) {
    if (h.AtOrBelow(list[1], 30)) return kSerifUnknown;
    list.erase(list.begin(), list.begin() + 2);
  }
  if (list.empty() || list.size() > 3 || !h.AtOrAbove(list[0], 37)) return kSerifUnknown;
  if (list.size() == 1) return kSansSerif;
  return h.Above(list[1], 80) ? kSerifUnknown : kSerifed;
}

// `p` and `q`: below the base line, the descender alone or with a foot.
SerifAnswer SerifTests::TestP(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  const int base = image.baselineRow;
  WideRows wide(profile_, kQuarter);
  wide.Count(base, h.At(90), 1);
  Bands b = ScanBands(wide, base, h.h, 5);
  if (b.Count() == 5 && b[4] < h.h - 1) return kSerifUnknown;
  if (b.None()) return kSansSerif;
  if (b.Count() == 1) return h.Above(b[0], 80) ? kSerifUnknown : kSerifed;
  // A band that only closes the bowl just under the base line is no foot.
  if (10 * base > 100 * (b[1] - base)) b.Erase(0, 2);
  if (b.Count() > 2) return kSerifUnknown;
  if (b.None()) return kSansSerif;
  return h.Above(b[0], 80) ? kSerifUnknown : kSerifed;
}

// `U`, `V`, `v`, `J`, `W`, `w` and `u`: tops of the strokes, which serifs widen, above a plain lower part.
SerifAnswer SerifTests::UpperBowlTest(const PDF_IMAGE& image, int minInk, int widePercent, bool joinTwinBoundaries) {
  const Height h{image.height};
  WideRows wide(profile_, Excess{widePercent, 100});
  wide.Count(h.h / 20, h.At(80), minInk);
  Bands b = ScanBands(wide, 0, h.h, 5);
  if (b.Count() == 5 && b[4] < h.h - 1) return kSerifUnknown;
  if (b.None()) return kSansSerif;
  if (joinTwinBoundaries) {
    for (int k = 1; k < b.Count(); ++k) {
      if (b[k] <= b[k - 1] + 1 && std::abs(profile_[b[k]] - profile_[b[k - 1]]) <= 2) b.Erase(k - 1, 2);
    }
  }
  while (!b.None() && h.Below(b[b.Count() - 1], 60)) b.Erase(b.Count() - 1);
  if (b.None()) return kSansSerif;
  if (b.Count() == 1) return kSerifUnknown;
  return h.Below(b[1], 20) ? kSerifUnknown : kSerifed;
}

SerifAnswer SerifTests::TestU(const PDF_IMAGE& image) {
  InkProfile(image);
  return UpperBowlTest(image, 2, kMarked.numerator, false);
}

SerifAnswer SerifTests::TestSmallU(const PDF_IMAGE& image) {
  InkProfile(image);
  return UpperBowlTest(image, 2, kSlight.numerator, true);
}

// `W` and `w`: where the U test sees no serif, a sudden narrowing of the strokes near the top is one.
SerifAnswer SerifTests::TestW(const PDF_IMAGE& image) {
  constexpr int kNarrowing = 4;
  InkProfile(image);
  const SerifAnswer answer = UpperBowlTest(image, 2, kMarked.numerator, false);
  if (answer != kSansSerif) return answer;
  const int h = image.height;
  if (h * 35 < 200) return kSansSerif;
  for (int r = 1; r <= std::max(1, h * 35 / 100 - 1) && r < h; ++r) {
    if (profile_[r - 1] - profile_[r] >= kNarrowing) return kSerifed;
  }
  return kSansSerif;
}

// `J`: the top of the stem above the hook.
SerifAnswer SerifTests::TestCapitalJ(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  const int last = std::min<int>(image.baselineRow, h.h);
  WideRows wide(profile_, kQuarter);
  wide.Count(last / 20, std::min(h.At(80), static_cast<int>(image.baselineRow)), 1);
  Bands b = ScanBands(wide, 0, last, 5);
  if (b.Count() == 5 && b[4] < last - 1) return kSerifUnknown;
  if (b.None()) return kSansSerif;
  while (!b.None() && h.Below(b[b.Count() - 1], 60)) b.Erase(b.Count() - 1);
  if (b.None()) return kSansSerif;
  if (b.Count() == 1) return kSerifUnknown;
  return h.Below(b[1], 20) ? kSerifUnknown : kSerifed;
}

// `j`: the stem above the base line, alone or with a flag at its top.
SerifAnswer SerifTests::TestJ(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  const int last = std::min<int>(h.At(90), image.baselineRow);
  WideRows wide(profile_, kFifth);
  wide.Count(h.At(30), last, 1);
  const Bands b = ScanBands(wide, last / 5, last, 5);
  if (b.None()) return kSansSerif;
  if (b.Count() == 1) return kSerifed;
  if (b.Count() > 4) return kSerifUnknown;
  return 100 * b[1] > 50 * last ? kSansSerif : kSerifed;
}

// `I`, and `X` and `x` with their own window: bars at the top and at the bottom.
SerifAnswer SerifTests::TestCapitalI(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kMarked);
  wide.Count(h.h / 10, h.At(90), 1);
  const Bands b = ScanBands(wide, 0, h.h, 5);
  if (b.None()) return kSansSerif;
  if (b.Count() < 3 || b.Count() > 4) return kSerifUnknown;
  return h.Below(b[1], 30) || h.Above(b[2], 70) ? kSerifUnknown : kSerifed;
}

SerifAnswer SerifTests::TestX(const PDF_IMAGE& image) {
  InkProfile(image);
  const Height h{image.height};
  WideRows wide(profile_, kMarked);
  wide.Count(h.h / 10, h.At(40), 1);
  wide.Count(h.At(60), h.At(90), 1);
  const Bands b = ScanBands(wide, 0, h.h, 5);
  if (b.None()) return kSansSerif;
  if (b.Count() < 3 || b.Count() > 4) return kSerifUnknown;
  return h.Below(b[1], 30) || h.Above(b[2], 70) ? kSerifUnknown : kSerifed;
}

// `b` and `d`: in the top half, the ascender alone or with a flag.
SerifAnswer SerifTests::TestB(const PDF_IMAGE& image) {
  constexpr int kMostBoundaries = 11;
  InkProfile(image);
  const Height h{image.height};
  const int half = h.h / 2;
  WideRows wide(profile_, kSlight);
  wide.Count(0, h.At(35), 1);
  wide.Count(h.At(35), h.h, 2, 2);
  Bands b = ScanBands(wide, 0, h.h, kMostBoundaries, half);
  if (b.None()) return kSerifUnknown;
  if (b.Count() == kMostBoundaries && b[kMostBoundaries - 1] + 1 < half) return kSerifUnknown;
  const auto ink = [&](int r) { return r < h.h ? profile_[r] : 0; };
  for (int k = 2; k < b.Count();) {
    if (std::abs(ink(b[k - 1]) - ink(b[k - 2])) < 2 && ink(b[k - 2]) == ink(b[k])) {
      b.Erase(k - 1, 2);
    } else {
      ++k;
    }
  }
  if (b.None() || b.Count() > 4) return kSerifUnknown;
  if (b.Count() == 1) return h.Above(b[0], 18) ? kSerifUnknown : kSansSerif;
  const int secondStart = b.Count() > 2 ? b[2] : b.stop;
  return h.Below(b[1], 17) || h.Above(secondStart, 21) ? kSerifUnknown : kSerifed;
}

// ---- Left-edge tests ----

SerifAnswer SerifTests::LeftEdgeTest(const PDF_IMAGE& image, bool onlyInwardTopSteps) {
  LeftEdgeProfile(image);
  const int h = image.height;
  const int w = image.width;
  const auto onStem = [&](int r) {
    return profile_[r] >= 0 && static_cast<long long>(w) * h >= static_cast<long long>(profile_[r]) * (2 * h + 2 * r);
  };
  int first = 0;
  while (first < h && !onStem(first)) ++first;
  int last = h - 1;
  while (last >= first && !onStem(last)) --last;
  if (first >= h) return kSerifUnknown;
  const int stem = last + 1 - first;
  if (100 * stem < kStemPercent * h) return kSerifUnknown;
  const int q = stem / kStemStepFifths;
  int top = 0;
  int bottom = 0;
  if (stem >= kStemStepFifths) {
    bottom = profile_[last - q] - profile_[last];
    if (!onlyInwardTopSteps) {
      top = profile_[first + q] - profile_[first];
    } else {
      for (int j = 0; j < q; ++j) {
        const int step = profile_[first + j + 1] - profile_[first + j];
        if (j * 100 > kInwardOnlyPercent * stem || step > 0) top += step;
      }
    }
  }
  if (onlyInwardTopSteps) {
    if (top < 0 || bottom < 0) return kSerifUnknown;
  } else if ((top < 0 || bottom < 0) && std::abs(top + bottom) > 1) {
    return kSerifUnknown;
  }
  int wander = 0;
  for (int j = q; j < stem * kStraightPercent / 100; ++j)
    wander += std::abs(profile_[first + j + 1] - profile_[first + j]);
  if (wander > q) return kSerifUnknown;
  return 10 * stem >= 100 * (top + bottom) ? kSansSerif : kSerifed;
}

SerifAnswer SerifTests::TestStem(const PDF_IMAGE& image) { return LeftEdgeTest(image, false); }
SerifAnswer SerifTests::TestK(const PDF_IMAGE& image) { return LeftEdgeTest(image, true); }

// ---- The characters and their tests ----

SerifTests::Test SerifTests::TestFor(char16_t character) {
  struct Entry {
    char16_t character;
    Test test;
  };
  static constexpr std::array<Entry, 38> kTests = [] {
    std::array<Entry, 38> table = {{
        {u'1', &SerifTests::TestOne},  {u'l', &SerifTests::TestOne},      {u'A', &SerifTests::TestA},
        {u'4', &SerifTests::TestA},    {u'T', &SerifTests::TestT},        {u'f', &SerifTests::TestF},
        {u'h', &SerifTests::TestH},    {u'i', &SerifTests::TestI},        {u'm', &SerifTests::TestM},
        {u'n', &SerifTests::TestM},    {u'r', &SerifTests::TestM},        {u'p', &SerifTests::TestP},
        {u'q', &SerifTests::TestP},    {u'J', &SerifTests::TestCapitalJ}, {u'U', &SerifTests::TestU},
        {u'V', &SerifTests::TestU},    {u'v', &SerifTests::TestU},        {u'W', &SerifTests::TestW},
        {u'w', &SerifTests::TestW},    {u'b', &SerifTests::TestB},        {u'd', &SerifTests::TestB},
        {u'j', &SerifTests::TestJ},    {u'u', &SerifTests::TestSmallU},   {u'I', &SerifTests::TestCapitalI},
        {u'X', &SerifTests::TestX},    {u'x', &SerifTests::TestX},        {u'B', &SerifTests::TestStem},
        {u'D', &SerifTests::TestStem}, {u'E', &SerifTests::TestStem},     {u'F', &SerifTests::TestStem},
        {u'H', &SerifTests::TestStem}, {u'K', &SerifTests::TestStem},     {u'L', &SerifTests::TestStem},
        {u'M', &SerifTests::TestStem}, {u'N', &SerifTests::TestStem},     {u'P', &SerifTests::TestStem},
        {u'R', &SerifTests::TestStem}, {u'k', &SerifTests::TestK},
    }};
    std::ranges::sort(table, {}, &Entry::character);
    return table;
  }();
  const auto found = std::ranges::lower_bound(kTests, character, {}, &Entry::character);
  return found != kTests.end() && found->character == character ? found->test : nullptr;
}

}  // namespace velmora
