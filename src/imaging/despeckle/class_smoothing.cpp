/*
 * Evens out a map of noise classes by letting the blocks around each block vote on its class. The
 * votes come from a copy taken beforehand, so a block changed early does not sway the vote on the
 * next. With `inverse` set, black and white specks compete, and the vote is interwoven with
 * RunCarrier, which follows some rows behind and turns certain blocks into the heaviest black
 * level. RunCarrier judges by a snapshot of its own, which has to be refreshed before each row.
 */
#include "imaging/despeckle/noise_grid.h"

namespace velmora {
namespace {

using Votes = std::array<int, kNoiseLevels>;

constexpr int kQuorum = 3;            // the noisy neighbours that a clean block gives way to
constexpr double kHeavyShare = 0.66;  // of a run of the heaviest black level
constexpr int kLongestRowRun = 6, kLongestColumnRun = 2;
constexpr int kColumnLag = 7;  // block rows by which the test along columns trails the vote

// A tie between the two lighter levels goes to kPepper2. A tie with kPepper3 leaves a noisy block
// as it is but decides a clean one: votes of 1, 1 and 1 make it kPepper3.
int VoteAmongBlack(int own, const Votes& votes) {
  if (own == kClean && votes[kPepper1] + votes[kPepper2] + votes[kPepper3] < kQuorum) return own;
  const int leader = votes[kPepper1] > votes[kPepper2] ? kPepper1 : kPepper2;
  if (votes[leader] > votes[kPepper3]) return leader;
  return own != kClean && votes[leader] == votes[kPepper3] ? own : kPepper3;
}

int VoteAmongBoth(int own, const Votes& votes) {
  const int middle = votes[kPepper2] + votes[kPepper3], heavy = votes[kPepper4];
  const int salt = votes[kSalt1] + votes[kSalt2] + votes[kSalt3] + votes[kSalt4];
  const int white_score = salt + votes[kSalt4];
  // The heaviest level of either colour counts twice, and a draw goes to the black side below.
  if (votes[kPepper1] + middle + 2 * heavy < white_score) {
    if (own == kClean) return salt < kQuorum ? kClean : kSalt2;
    const bool tie = std::max(votes[kSalt1], votes[kSalt2] + votes[kSalt3]) == votes[kSalt4];
    return tie && !IsSaltClass(own) ? own : kSalt2;
  }
  // White votes that did not win count as light black. One kPepper4 and one kSalt4 draw at 2 to 2;
  // light is then 2 and heavy 1, so a clean block reaches the quorum of 3 and becomes kPepper1.
  const int light = votes[kPepper1] + white_score;
  if (own == kPepper2 || (own == kClean && light + middle + heavy < kQuorum)) return own;
  const int leading = std::max(light, middle);
  if (leading > heavy) return light > middle ? kPepper1 : kPepper3;
  return leading < heavy || own == kClean ? kPepper4 : own;
}

bool IsAmidSalt(const BlockClasses& classes, int x, int y) {
  const int own = classes.Get(x, y);
  // This reads the map while it is being rewritten: blocks already visited show their new class,
  // the rest their old one.
  return own < kSalt1 && classes.CountAround(x, y, IsSaltClass) >= (own == kPepper1 ? 3 : 5);
}

// Very heavy black noise looks like white specks where it is densest. So a run of the heaviest black level is carried
// on, for its own length, into the light or white-speck blocks that adjoin it.
class RunCarrier {
 public:
  explicit RunCarrier(BlockClasses& classes) : classes_(classes), seen_(classes) {}

  // Decisions read the classes as they are now, and not what they change themselves.
  void Look(int first_row, int last_row) {
    const RECT rows = Intersection({0, first_row, INT32_MAX, last_row + 1}, classes_.Bounds());
    ForEachCell(rows, [&](int x, int y) { seen_.Set(x, y, classes_.Get(x, y)); });
  }

  int Seen(POINT start, POINT step, int steps) const {
    return seen_.Get(start.x + steps * step.x, start.y + steps * step.y);
  }

  void Carry(POINT start, POINT step, int longest) {
    const int length = RunBehind(start, step, longest);
    // A white-speck block just past the stretch to be filled calls off the whole carry.
    if (IsSaltClass(Seen(start, step, length))) return;
    for (int i = 0; i < length && Seen(start, step, i) != BlockClasses::kOutside; ++i) {
      Convert(start.x + i * step.x, start.y + i * step.y);
    }
  }

 private:
  int RunBehind(POINT start, POINT step, int longest) const {
    int length = 0, weight = 0;
    // The longest stretch that passes counts, even if a shorter one failed. Two kPepper4, one salt
    // and three kPepper4 weigh 1, 2, 1, 2, 3, 4; lengths 3 to 5 fail, but 4 > 0.66 * 6 gives a run
    // of 6.
    for (int k = 1; k <= longest; ++k) {
      const int value = Seen(start, step, -k);
      if (value == BlockClasses::kOutside) break;
      weight += (value == kPepper4) - IsSaltClass(value);
      if (weight > kHeavyShare * k) length = k;
    }
    return length;
  }

  void Convert(int x, int y) {
    const Votes near = seen_.CountCross(x, y);
    const bool beside_salt = near[kSalt1] + near[kSalt2] + near[kSalt3] + near[kSalt4] > 0;
    const int own = classes_.Get(x, y);
    if (IsSaltClass(own) || (own == kPepper1 && beside_salt)) classes_.Set(x, y, kPepper4);
  }

  BlockClasses& classes_;
  BlockClasses seen_;
};

void SmoothBothColours(BlockClasses& classes) {
  const BlockClasses before = classes;
  const RECT bounds = classes.Bounds();
  RunCarrier runs(classes);
  for (int y = 0; y < bounds.bottom; ++y) {
    // Row y is copied before its vote, the rows above it after theirs. The column test starts 7
    // rows up and looks 2 further back, so the copy has to reach 9 rows up.
    runs.Look(y - kColumnLag - kLongestColumnRun, y);
    for (int x = 0; x < bounds.right; ++x) {
      classes.Set(x, y, VoteAmongBoth(before.Get(x, y), before.CountCross(x, y)));
      if (IsAmidSalt(classes, x, y)) classes.Set(x, y, kSalt2);
      if (const int above = runs.Seen({x, y}, {0, -1}, 1); above == kPepper1 || IsSaltClass(above)) {
        // The vote on row y - 1 is complete by now, so runs can be followed along it from both
        // sides.
        runs.Carry({x, y - 1}, {1, 0}, kLongestRowRun);
        if (x > 0) runs.Carry({x, y - 1}, {-1, 0}, kLongestRowRun);
      }
      if (IsSaltClass(classes.Get(x, y - kColumnLag))) runs.Carry({x, y - kColumnLag}, {0, 1}, kLongestColumnRun);
    }
  }
}

}  // namespace

void SmoothBlockClasses(BlockClasses& classes, bool inverse) {
  if (inverse) return SmoothBothColours(classes);
  const BlockClasses before = classes;
  ForEachCell(classes.Bounds(),
              [&](int x, int y) { classes.Set(x, y, VoteAmongBlack(before.Get(x, y), before.CountCross(x, y))); });
}

}  // namespace velmora
