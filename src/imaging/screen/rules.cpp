// Separators, grid lines, link underlines and text cursors: raw lines of one to three pixels' thickness.
#include <algorithm>
#include <span>

#include "imaging/measure/profiles.h"
#include "imaging/screen/screen_image.h"

namespace velmora::screen {
namespace {

// Thickness() names the slots 1 to 3 of by_thickness outright, so a higher limit needs a change
// there too.
constexpr int kThickestRule = 3;
constexpr int kShortestRule = 16;
constexpr int kEndingGap = 4;
constexpr int kLongestThickStroke = 49;
constexpr int kHighestLetterStroke = 29;

// Follows the thin cross-sections that end at one edge.
struct Tracker {
  bool IsActive() const { return start >= 0; }
  int Length() const { return last - start; }
  // Length() is one less than the positions spanned, so the shortest rule covers 17. With start 10
  // and last 26 the length is 16, and hits plus steps must exceed 4 * 16 / 5 = 12.
  bool IsLongAndDense() const { return Length() >= kShortestRule && hits + steps > 4 * Length() / 5; }
  int Thickness() const {
    // Three wins only when strictly the most frequent, and a tie between one and two goes to one.
    if (by_thickness[3] > std::max(by_thickness[1], by_thickness[2])) return 3;
    return by_thickness[1] < by_thickness[2] ? 2 : 1;
  }

  int start = -1;
  int last = 0;
  int hits = 0;
  // Counts the first missed position of a break unless a thick run covers it. The break that
  // closes the tracker counts as well, so an unbroken rule ends with one step.
  int steps = 0;
  int gaps = 0;
  int crossings = 0;
  int by_thickness[kThickestRule + 1] = {};
};

// Positions run along the rules, and edges across them.
class RuleSearch {
 public:
  RuleSearch(CScreenImage& screen, bool horizontal)
      : screen_(screen),
        horizontal_(horizontal),
        breadth_(horizontal ? screen.height : screen.width),
        trackers_(breadth_ + 1) {}

  void Run() {
    for (int position = 0; position < (horizontal_ ? screen_.width : screen_.height); ++position) Advance(position);
    // Trackers still open at the far side never met a closing gap. They are recorded on length and
    // density alone, without IsRule().
    for (int edge = 0; edge <= breadth_; ++edge) {
      if (trackers_[edge].IsActive() && trackers_[edge].IsLongAndDense()) Record(edge);
    }
  }

 private:
  bool IsRaw(int position, int across) const {
    return !IsLabelled(horizontal_ ? screen_.labels[across][position] : screen_.labels[position][across]);
  }

  // Splits one cross-section into raw runs and credits a thin one to the tracker at its end. Each
  // pass visits the edges up to that end, so every edge is seen once per position; a last pass
  // without a run only visits.
  void Advance(int position) {
    for (int edge = 0; edge <= breadth_;) {
      int run_start = edge;
      while (run_start < breadth_ && !IsRaw(position, run_start)) ++run_start;
      int run_end = run_start;
      while (run_end < breadth_ && IsRaw(position, run_end)) ++run_end;
      const int thickness = run_end - run_start;
      // The hit comes before the visits, so a tracker hit here has missed nothing and Visit()
      // leaves its counts alone.
      if (thickness >= 1 && thickness <= kThickestRule) Hit(trackers_[run_end], position, thickness);
      for (; edge <= run_end; ++edge) {
        if (trackers_[edge].IsActive()) Visit(edge, position, edge > run_start, thickness <= kThickestRule);
      }
    }
  }

  static void Hit(Tracker& tracker, int position, int thickness) {
    if (!tracker.IsActive()) tracker.start = position;
    tracker.last = position;
    ++tracker.hits;
    ++tracker.by_thickness[thickness];
  }

  void Visit(int edge, int position, bool in_run, bool run_is_thin) {
    Tracker& tracker = trackers_[edge];
    const int missed = position - tracker.last;
    // With last at 26, a hit at 27 to 30 still continues the rule, and a miss at 30 closes it. The
    // reset frees the edge for another rule further along.
    if (missed >= kEndingGap) {
      if (IsRule(tracker)) Record(edge);
      tracker = {};
    } else if (in_run && !run_is_thin) {
      ++tracker.crossings;
    } else if (missed == 1) {
      ++tracker.steps;
      ++tracker.gaps;
    } else if (!in_run) {
      ++tracker.gaps;
    }
  }

  // A short, thick and undisturbed line is rather the stroke of a bold letter.
  bool IsRule(const Tracker& tracker) const {
    // At length 16 the limit is 16 / 8 = 2, so a single crossing is the most allowed.
    if (!tracker.IsLongAndDense() || tracker.crossings >= tracker.Length() / 8) return false;
    const bool undisturbed = tracker.crossings <= 1 && tracker.steps <= (horizontal_ ? 3 : 2) && tracker.gaps < 7;
    return !(undisturbed && tracker.Length() <= kLongestThickStroke && tracker.Thickness() == kThickestRule);
  }

  void Record(int edge) {
    const Tracker& tracker = trackers_[edge];
    const RECT box = {tracker.start, edge - tracker.Thickness(), tracker.last + 1, edge};
    // The gaps of the closing break are taken off again, three for a break that lay in the open.
    screen_.rules.push_back({horizontal_ ? box : Transposed(box), horizontal_, tracker.steps, tracker.crossings,
                             tracker.gaps - (kEndingGap - 1)});
  }

  CScreenImage& screen_;
  const bool horizontal_;
  const int breadth_;
  // Indexed by the end of a thin run, one past its last raw pixel, so a run touching the far side
  // needs the slot breadth_.
  std::vector<Tracker> trackers_;
};

bool HasInkBeside(const CImage& mask, const RECT& stroke) {
  constexpr int kRoom = 8, kLetterGap = 4;
  if (!Contains(mask.Bounds(), Inflate(stroke, kRoom, 0))) return false;
  const RECT around = Inflate(stroke, kLetterGap, 0);
  std::vector<uint32_t> columns(Width(around));
  ImageProfileH(&mask, columns.data(), &around);
  // For a stroke 2 wide there are 10 columns; the middle two hold its own ink and are left out.
  return std::ranges::max(std::span(columns).first(kLetterGap)) > 0 ||
         std::ranges::max(std::span(columns).last(kLetterGap)) > 0;
}

// An unbroken stroke beside other ink is an l, and one that breaks off just under its top an i.
bool IsLetterStroke(const CImage& mask, const Rule& rule) {
  const int thickness = Width(rule.box), height = Height(rule.box);
  if (rule.horizontal || thickness >= kThickestRule || height > kHighestLetterStroke) return false;
  if (rule.crossings != 0 || rule.gaps >= kEndingGap) return false;
  std::vector<uint32_t> rows(height);
  ImageProfileV(&mask, rows.data(), &rule.box);
  const auto full = std::ranges::count(rows, static_cast<uint32_t>(thickness)), empty = std::ranges::count(rows, 0u);
  // One step is normally the closing break alone. Recorded rules are at least 17 long, so under
  // this height limit only strokes 2 wide and 17 to 20 high can pass.
  if (rule.steps == 1) return height <= 10 * thickness && full == height && HasInkBeside(mask, rule.box);
  // The second step is a break inside the stroke. For a stroke 2 wide the first empty row may be
  // row 4 at the latest, counted from 0.
  return rule.steps == 2 && full + empty == height &&
         (empty == 0 || std::ranges::find(rows, 0u) - rows.begin() <= thickness + 2);
}

}  // namespace

void FindScreenRules(CScreenImage& screen) {
  // Horizontal rules are listed first, so ClearScreenRules() has wiped them from the mask before
  // it looks for ink beside an upright stroke.
  RuleSearch(screen, true).Run();
  RuleSearch(screen, false).Run();
}

void ClearScreenRules(const CScreenImage& screen, CImage& mask) {
  for (const Rule& rule : screen.rules) {
    if (!IsLetterStroke(mask, rule)) mask.ClearRect(&rule.box);
  }
}

}  // namespace velmora::screen
