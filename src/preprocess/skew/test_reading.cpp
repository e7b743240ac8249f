/*
 * Decides which way up a page stands by having sample lines recognised twice, as they stand and
 * turned by 180 degrees, and comparing the errors per letter. OrientationByRecognition runs a
 * RecognitionTest, which picks a line from the evidence, copies it to a small page of its own,
 * turns and deskews it there and reads it both ways. One clear line settles the matter; otherwise
 * the scores add up in pooled_ and Pool judges the sums. A small image without lines is read
 * whole. PrepareRetry has to come between two runs, because it derives the second run's limits
 * from the first run's samples.
 */
#include "preprocess/skew/up_down.h"

#include <algorithm>
#include <map>
#include <string_view>
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_settings.h"
#include "imaging/text_lines/text_segmentation.h"
#include "page/letters/letter.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/deskew/page_deskew.h"
#include "preprocess/skew/ports.h"
#include "support/error.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"
#include "support/settings/setting.h"

namespace velmora {
namespace {

CDoubleSetting sts_AutorotationMargin("Kernel.Img.Autorotation.Margin", 0, 1.0 / 3);
// Sums for test programs to read.
INT_THRESHOLD tests_made("img_deskew_testrec_img", 0), lines_read("img_deskew_testrec_n", 0);
INT_THRESHOLD better_rates("img_deskew_testrec_small", 0), worse_rates("img_deskew_testrec_large", 0);

// The doubt penalty comes on top of the recogniser's own uncertainty, the reject penalty in its
// place. Ambiguous characters alone thus add 50 per letter, which is more than kConvincingRate.
constexpr int kDoubtPenalty = 50, kRejectPenalty = 200;
// The most errors per letter that a reading may have and still say which way up its text stands.
constexpr int kConvincingRate = 45;

struct Score {
  int letters = 0, errors = 0;

  double Rate() const { return letters ? static_cast<double>(errors) / letters : 0; }
  void operator+=(const Score& other) { letters += other.letters, errors += other.errors; }
};

// A line read as it stands, and upside down.
struct Readings {
  Score upright, turned;

  // Fails when either reading has half the letters of the other or fewer: 11 against 20 passes, 10
  // against 20 does not. Two empty readings fail too, which matters because their rates of 0 would
  // look perfect.
  bool AreComparable() const { return upright.letters > turned.letters / 2 && turned.letters > upright.letters / 2; }
  void Publish() const {
    better_rates = better_rates + static_cast<int>(std::min(upright.Rate(), turned.Rate()));
    worse_rates = worse_rates + static_cast<int>(std::max(upright.Rate(), turned.Rate()));
  }
};

bool IsLatinCapital(char16_t code) { return code >= u'A' && code <= u'Z'; }

// Nothing for a line that is mostly one character. Characters that look like some character either way up prove little.
// So do Latin capitals on a page of Hebrew: upside down, the square Hebrew letters pass for them, and the recogniser
// reads them with confidence.
std::optional<Score> ScoreTestLetters(std::span<const LETTER> letters, bool hebrew_page) {
  constexpr std::u16string_view kAmbiguous = u"!#$%&()*+,-./01689:;=>?@IOSZ[\\]^_`bdilnopqsuxz{|}~\u00AD°—•";
  const auto proves_little = [&](char16_t code) {
    return kAmbiguous.find(code) != kAmbiguous.npos || (hebrew_page && IsLatinCapital(code));
  };
  Score score;
  std::map<char16_t, int> counts;
  int commonest = 0;
  for (const LETTER& letter : letters) {
    if (IsSpace(letter)) continue;
    ++score.letters;
    score.errors +=
        IsRejected(letter) ? kRejectPenalty : Uncertainty(letter) + proves_little(letter.code) * kDoubtPenalty;
    commonest = std::max(commonest, ++counts[letter.code]);
  }
  // Ten letters or fewer are kept however alike they are. Above that, 6 equal ones of 12 drop the
  // line, or 5 of 11, as the division rounds down. A reading without letters gives a score of
  // zeros, not nothing.
  return score.letters > 10 && commonest >= score.letters / 2 ? std::nullopt : std::optional(score);
}

// The letters ordered by left edge, then by width.
std::vector<const LETTER*> ByLeftEdge(std::span<const LETTER> letters) {
  std::vector<const LETTER*> order;
  for (const LETTER& letter : letters) order.push_back(&letter);
  // Among letters with the same left edge the widest comes last, so CountUnmatched, which looks at
  // the last candidate, meets the one reaching farthest right.
  std::ranges::stable_sort(order, [](const LETTER* a, const LETTER* b) {
    return a->left != b->left ? a->left < b->left : a->width < b->width;
  });
  return order;
}

// One instance serves both runs. Run starts used_ and pooled_ afresh, while sampled_,
// length_limit_ and expected_ carry over and make the second run differ from the first.
class RecognitionTest {
 public:
  RecognitionTest(const MeasuredPage& page, const UpDownEvidence& evidence) : page_(page), evidence_(evidence) {}

  TestVerdict Run(bool try_other_axis) {
    constexpr int kSmallImage = 100, kMostAttempts = 12;
    const bool is_small = page_.image.Width() < kSmallImage || page_.image.Height() < kSmallImage;
    // With no lines to sample, only an image with a side under 100 pixels and some letters is
    // worth reading whole.
    if (whole_image_ && (!is_small || page_.letters.empty())) return {Sense::kUndecided, 0};
    tests_made = tests_made + 1;
    used_.assign(evidence_.lines.size(), false);
    pooled_ = {};
    for (int attempt = 0; attempt < (whole_image_ ? 1 : kMostAttempts); ++attempt) {
      if (const Sense sense = RecognizeTestLine(page_.landscape); sense != Sense::kUndecided) return {sense};
    }
    // Copied first, since the attempt along the other axis may add its scores to pooled_ as well,
    // and Pool must judge the page's own axis alone.
    const Readings pooled = pooled_;
    if (whole_image_ && try_other_axis && RecognizeTestLine(!page_.landscape) != Sense::kUndecided)
      return {Sense::kOtherAxis};
    return Pool(pooled);
  }

  // When nothing could be read, or the samples were all alike (the rows of a table, say), turns to shorter lines.
  bool PrepareRetry(Sense sense) {
    constexpr size_t kFewestLines = 21;
    constexpr int kSameLeftEdge = 50;
    if (evidence_.lines.size() < kFewestLines || sampled_.empty()) return false;
    const auto [shortest, longest] =
        std::ranges::minmax(sampled_, {}, [](const SkewLine& line) { return line.head.count; });
    const auto [leftmost, rightmost] =
        std::ranges::minmax(sampled_, {}, [](const SkewLine& line) { return line.box.left; });
    // Lines must now be strictly shorter than those already sampled, so clearing used_ cannot
    // bring one back. If the samples had 40 and 41 letters and left edges within 50 pixels, the
    // second run takes lines of under 40.
    length_limit_ = shortest.head.count;
    expected_ = sense;
    return pooled_.upright.letters == 0 ||
           (longest.head.count - shortest.head.count <= 1 && rightmost.box.left - leftmost.box.left < kSameLeftEdge);
  }

 private:
  TestVerdict Pool(const Readings& sums) const {
    constexpr int kFewestLetters = 10, kGuess = 5;
    if (sums.upright.letters < kFewestLetters || sums.turned.letters < kFewestLetters) return {Sense::kUndecided, 0};
    sums.Publish();
    // On a portrait page, rates of 20 upright and 25 turned are clear, since 25 exceeds 1.2 * 20 =
    // 24. On a landscape page the bar is 1.25 * 20 = 25, which 25 does not exceed, so the result
    // is only a guess.
    const double upright = sums.upright.Rate(), turned = sums.turned.Rate(), clear = page_.landscape ? 1.25 : 1.2;
    const Sense better = turned > upright ? Sense::kUpright : Sense::kUpsideDown;
    // A portrait page stays as it stands unless one way up reads well: where the recogniser cannot read the script
    // either way (both rates far above what a read line gives), the worse of two failed readings proves nothing.
    // A landscape page has no standing way up to keep, so the better guess holds there.
    if (!page_.landscape && std::min(upright, turned) > kConvincingRate) return {Sense::kUndecided, 0};
    if (turned > clear * upright || upright > clear * turned) return {better};
    return page_.landscape ? TestVerdict{better, kGuess} : TestVerdict{Sense::kUndecided, 0};
  }

  // The longest line outside the margins; a long one in legible print goes first.
  std::optional<size_t> ChooseTestLine(int margin) const {
    constexpr int kLongLine = 11;
    const int extent = page_.landscape ? page_.image.Width() : page_.image.Height();
    const auto is_legible = [&](size_t i) { return evidence_.lines[i].head.height > page_.scale.y / 20; };
    const auto length = [&](std::optional<size_t> i) { return i ? evidence_.lines[*i].head.count : 0; };
    std::optional<size_t> best, best_legible;
    for (size_t i = 0; i < used_.size(); ++i) {
      const SkewLetter& head = evidence_.lines[i].head;
      // The margin is checked against the head letter's top and bottom, not the whole line's box.
      // On a landscape page y runs across the image's width, hence the choice of extent.
      if (used_[i] || head.count >= length_limit_ || head.y - head.height / 2 < margin ||
          head.y + head.height / 2 > extent - margin)
        continue;
      if (head.count > length(best)) best = i;
      if (is_legible(i) && head.count > length(best_legible)) best_legible = i;
    }
    return length(best_legible) >= kLongLine && best_legible > 0u && !is_legible(*best) ? best_legible : best;
  }

  std::optional<RECT> NextTestArea() {
    constexpr int kSmallest = 4;
    if (whole_image_) return page_.image.Bounds();
    std::optional<size_t> index = ChooseTestLine(static_cast<int>(sts_AutorotationMargin * page_.scale.y + 0.5));
    if (!index && !(index = ChooseTestLine(0))) return {};
    // Marked before the box is checked, so that a line too small to read is not chosen again in
    // this run, though it costs an attempt.
    used_[*index] = true;
    lines_read = lines_read + 1;

    RECT box = sampled_.emplace_back(evidence_.lines[*index]).box;
    // The box is deskewed but the image is not, so the slope is put back and the box grown to hold
    // the slanting line. With a slope of one in a hundred, a box from column 100 to 1100 has its
    // top lowered by 1 and its bottom by 11. Transposing swaps the axes, which reverses the
    // slope's sign.
    const int slope = page_.landscape ? -page_.slope : page_.slope;
    const int at_left = box.left * slope / kSlopeUnit, at_right = box.right * slope / kSlopeUnit;
    box.top += std::min(at_left, at_right);
    box.bottom += std::max(at_left, at_right);
    box = Intersection(page_.landscape ? Transposed(box) : box, page_.image.Bounds());
    return Width(box) < kSmallest || Height(box) < kSmallest ? std::nullopt : std::optional(box);
  }

  bool MakeTestPage(CPage& test, const RECT& area, bool landscape) const {
    constexpr int kBorder = 8;
    const RECT framed = Intersection(Inflate(area, kBorder, kBorder), page_.image.Bounds());
    // Only the area itself is copied to its place in the frame, so print beside the line stays out
    // of the border.
    const RECT place = Offset(area, -framed.left, -framed.top);
    auto image = std::make_unique<CImage>();
    if (!image->CreateCleared(SizeOf(framed), page_.image.GetResolution(), 1) ||
        !image->nsW32_CopyRect(&place, &page_.image, &area))
      return false;
    test.CopyLangDataFrom(page_.page);
    if (!test.Attach(II_CURRENT, std::move(image))) return false;
    test.SetDespeckle(0);
    for (const PageFlag flag : {PageFlag::kScreenCaptureTested, PageFlag::kScreenCapture, PageFlag::kQuickCaptureTested,
                                PageFlag::kMayBeScreenCapture}) {
      test.SetPageFlag(flag, page_.page.Has(flag));
    }
    // For a landscape page the test page gets a quarter turn, so an upright verdict there means
    // upright after ROT_RIGHT.
    const POINT slope = SlopePoint(landscape ? ROT_RIGHT : ROT_NO, page_.slope);
    return ImageRotateAndDeskew(&test, &slope, nullptr, 0, false, true);
  }

  bool Read(CPage& test, std::vector<LETTER>& letters) const {
    const CImage& image = *test.GetImage(II_CURRENT);
    CZone zone;
    zone.rect = image.Bounds();
    if (std::vector<ZONE> segments; !whole_image_) {
      if (!TextSegmentation(image, nullptr, segments, false) || segments.empty()) return false;
      // The zone shrinks to the box around all segments, starting from an inverted rectangle so
      // that the first segment sets it.
      zone.rect = kInvertedRect;
      for (const ZONE& segment : segments) zone.rect = BoundingBox(zone.rect, segment.rect);
    }
    zone.type = ZT_FLOW;
    zone.fm = page_.method;
    zone.rm = engine_;
    zone.filter = FILTER_ALL;
    zone.charSetMask = 1;
    // Read runs twice on the same page, so the first reading's zone must go before the new one is
    // inserted at index 0.
    test.FreeOCRZoneBuffer();
    return test.InsertOCRZone(0, zone) && InstalledSkewEngines() &&
           !Failed(InstalledSkewEngines()->RecognizeTestPage(test, page_.scripts.languages, letters));
  }

  std::optional<Readings> ReadBothWays(const RECT& area, bool landscape) const {
    constexpr size_t kManyLines = 6;
    // The host hears nothing of the test, and neither does the error record.
    const SavedError saved_error;
    TemporaryCollection settings;
    settings.SilenceProgress();
    CPage test;
    std::vector<LETTER> upright, turned;
    // The order matters: the second reading uses the same page, turned in place, so its letters
    // lie mirrored within the same width. Any failure drops the line.
    if (!MakeTestPage(test, area, landscape) || !Read(test, upright) || Failed(ImgRotate(test, ROT_DOWN)) ||
        !Read(test, turned))
      return {};
    const bool hebrew = page_.scripts.hebrew;
    const std::optional<Score> first = ScoreTestLetters(upright, hebrew), second = ScoreTestLetters(turned, hebrew);
    if (!first || !second) return {};

    Readings readings = {*first, *second};
    if (engine_ != RM_PLIXFONT_TND) return readings;
    const int width = test.GetImage(II_CURRENT)->Width();
    // A letter found one way up but not the other counts against the reading that lacks it: three
    // upright letters without a partner add 150 to the errors of the turned reading.
    readings.turned.errors += kDoubtPenalty * CountUnmatched(upright, turned, width);
    readings.upright.errors += kDoubtPenalty * CountUnmatched(turned, upright, width);
    const bool is_poor = !readings.AreComparable() || std::max(first->letters, second->letters) < 3;
    return is_poor && evidence_.lines.size() >= kManyLines ? std::nullopt : std::optional(readings);
  }

  Sense RecognizeTestLine(bool landscape) {
    constexpr int kHopelessRate = 150, kStrongEvidence = 100;
    const std::optional<RECT> area = NextTestArea();
    const std::optional<Readings> readings = area ? ReadBothWays(*area, landscape) : std::nullopt;
    if (!readings) return Sense::kUndecided;
    const auto& [upright, turned] = *readings;
    // An unclear line still adds to the sums, unless one reading has lost half the letters or even
    // the better one costs 150 or more per letter.
    if (readings->AreComparable() && std::min(upright.Rate(), turned.Rate()) < kHopelessRate) {
      pooled_.upright += upright;
      pooled_.turned += turned;
    }

    readings->Publish();
    // Multiplied crosswise, so that no letters means no division by zero. With 400 errors in 20
    // letters upright and 900 in 18 turned, 18 * 400 = 7200 is below 20 * 900 = 18000, so upright
    // is better.
    const bool is_upright = turned.letters * upright.errors < upright.letters * turned.errors;
    const Sense sense = is_upright ? Sense::kUpright : Sense::kUpsideDown;
    const Score &better = is_upright ? upright : turned, &worse = is_upright ? turned : upright;
    const double share = expected_ == sense && evidence_.strength > kStrongEvidence ? 0.75 : landscape ? 1 : 0.5;
    // In the example above, with a share of 0.5, 7200 is below 0.5 * 900 * 20 = 9000, and the
    // better rate of 20 is within kConvincingRate, so this line alone decides.
    const bool is_clear = better.errors * worse.letters < share * worse.errors * better.letters;
    return is_clear && better.Rate() <= kConvincingRate ? sense : Sense::kUndecided;
  }

  // The initialisers below read these two references, and members are initialised in order of
  // declaration, so they must stay first.
  const MeasuredPage& page_;
  const UpDownEvidence& evidence_;
  const bool whole_image_ = evidence_.lines.empty();
  const RECOGNITIONMODULE engine_ = page_.scripts.thai || page_.scripts.hebrew ? RM_AUTO
                                    : page_.scripts.greek                      ? RM_PLIXFONT_ZEM
                                                                               : RM_PLIXFONT_TND;
  Sense expected_ = evidence_.sense;
  int length_limit_ = INT_MAX;
  std::vector<bool> used_;
  std::vector<SkewLine> sampled_;
  Readings pooled_;
};

}  // namespace

TestVerdict OrientationByRecognition(const MeasuredPage& page, const UpDownEvidence& evidence, bool single_try) {
  RecognitionTest test(page, evidence);
  const TestVerdict verdict = test.Run(single_try);
  // Weak verdicts, a guess of 5 or an undecided 0, may be retried; a decided one has 100.
  // PrepareRetry is asked last because it changes the test's state. The second verdict replaces
  // the first even if it is no stronger.
  return verdict.confidence < 50 && !single_try && test.PrepareRetry(verdict.sense) ? test.Run(false) : verdict;
}

int CountUnmatched(std::span<const LETTER> letters, std::span<const LETTER> others, int width) {
  // The other reading mirrors this one. Both walks go one way, so each letter meets only the nearest letter of the
  // other reading that starts at or left of its mirrored right end: that one must reach back over it.
  const std::vector<const LETTER*> mine = ByLeftEdge(letters), theirs = ByLeftEdge(others);
  size_t scan = theirs.size();
  int unmatched = 0;
  for (const LETTER* letter : mine) {
    if (IsSpace(*letter)) continue;
    // In a width of 100, a letter at 10 that is 8 wide covers 82 to 90 once turned. A partner from
    // 84 to 91 matches it; if the nearest one ends at 80, the letter is unmatched.
    const int mirrored_right = width - letter->left;
    while (scan > 0 && theirs[scan - 1]->left > mirrored_right) --scan;
    if (scan == 0 || mirrored_right - letter->width > Right(*theirs[scan - 1])) ++unmatched;
  }
  return unmatched;
}

}  // namespace velmora
