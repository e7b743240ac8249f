/*
 * Turns the counts that a pass has gathered in the detector into a script and a text orientation.
 * DecideScriptByShape measures the share of glyphs with few sides, has SummarizeDirectionVotes
 * reduce the votes per orientation to maxima and direction slots, and then walks a chain of
 * threshold tests where the first match wins. That share selects one of two chains, for pages of
 * simple outlines or of more complex ones. Both functions write totals back to the detector, and
 * the decision also lowers its component count, so a second run would not start from the same
 * figures.
 */
#include "imaging/script/decision.h"

#include <algorithm>
#include <functional>

#include "imaging/script/glyph_tests.h"
#include "imaging/script/layout_groups.h"

namespace velmora {
namespace {

constexpr int kFewestComponents = 31;
constexpr int kFewestForAsianFallback = 91;
constexpr double kSimpleShapes = 0.9;

struct Ranked {
  int score = 0;
  int orientation = 0;  // + 1
};

// The sort is stable, so equal scores keep the lower orientation first: 5, 9, 9, 1 rank as
// orientations 2, 3, 1, 4.
std::array<Ranked, kOrientations> RankOrientations(const PerOrientation& scores) {
  std::array<Ranked, kOrientations> ranked{};
  for (int k = 0; k < kOrientations; ++k) ranked[k] = {scores[k], k + 1};
  std::ranges::stable_sort(ranked, std::ranges::greater{}, &Ranked::score);
  return ranked;
}

int Next(int orientation) { return orientation % 4 + 1; }
int Previous(int orientation) { return (orientation + 2) % 4 + 1; }
int Opposite(int orientation) { return (orientation + 1) % 4 + 1; }

enum class Family { kJapanese, kChinese, kHooks };

// Writes the winning orientation, or 0, to `slot` and returns the highest of the family's own
// votes. For Japanese and Chinese the orientation comes from one score mixing both families, so
// the returned count need not belong to the orientation chosen.
int PickDominantOrientation(const CLangShapeDetector& detector, Family family, DirectionSlot slot,
                            DirectionSlots& slots, int minimum_top, int minimum_lead) {
  const VoteBlock& v = detector.votes;
  PerOrientation scores{};
  const PerOrientation& own =
      family == Family::kJapanese ? v.japanese : (family == Family::kChinese ? v.chinese : v.hooks);
  for (int k = 0; k < kOrientations; ++k) {
    scores[k] = family == Family::kHooks
                    ? own[k]
                    : v.japanese[k] + 2 * v.japanese_box[k] + v.japanese_b[k] + v.chinese[k] - v.strong_chinese[k];
  }
  const auto ranked = RankOrientations(scores);
  const int top = ranked[0].score, s2 = ranked[1].score, s3 = ranked[2].score, s4 = ranked[3].score;
  const int o_top = ranked[0].orientation, o2 = ranked[1].orientation, o4 = ranked[3].orientation;
  slots[slot] = 0;
  // The Chinese slot asks for a lead of a fifth of the top score. With a top of 40 and a minimum
  // lead of 2, a runner-up of 32 is accepted and one of 33 is not.
  const int lead = std::max(slot == kSlotChinese ? static_cast<int>(0.2 * top) : 0, minimum_lead);
  if (top > minimum_top && top >= lead + s2) {
    slots[slot] = o_top;
  } else if (family == Family::kHooks && top >= minimum_top / 2) {
    if (top > 2 * s2 && top > 2 * s3) {
      slots[slot] = o_top;
    } else if (top > 3 * s2 / 2 && top > 3 * s3 / 2 && o2 == Next(o_top) && o4 == Opposite(o_top) && 0.2 * top > s4 &&
               0.3 * s2 > s4) {
      slots[slot] = o_top;
    } else if (o2 == Previous(o_top) && o4 == Next(o_top) && s2 >= 0.8 * top && 0.2 * top > s4 && 0.3 * s2 > s4) {
      // The runner-up wins when it comes just before the top orientation and nearly equals it.
      // Scores of 20, 17, 5 and 3 for orientations 2, 1, 4 and 3 give 1, since 17 >= 16, 4 > 3 and
      // 5.1 > 3.
      slots[slot] = o2;
    }
  }
  return *std::ranges::max_element(own);
}

// The orientation whose votes lead the others by two, in `slot`; returns the top count.
int DominantOf(const PerOrientation& votes, DirectionSlot slot, DirectionSlots& slots) {
  const auto ranked = RankOrientations(votes);
  if (ranked[0].score > 0 && ranked[0].score >= ranked[1].score + 2) slots[slot] = ranked[0].orientation;
  return ranked[0].score;
}

int ClassOf(const CLangShapeDetector& detector, const SizeHistogram& histogram, int* peak) {
  return ClassifySizeHistogram(detector, histogram, peak, nullptr);
}

}  // namespace

void SummarizeDirectionVotes(CLangShapeDetector& detector, DirectionSlots& slots) {
  slots = {};
  VoteBlock& v = detector.votes;
  v.latin_cyrillic_max = *std::ranges::max_element(v.latin_cyrillic);
  v.cyrillic_max = *std::ranges::max_element(v.cyrillic);
  v.greek_max = *std::ranges::max_element(v.greek);
  v.arabic_total = DominantOf(v.arabic, kSlotArabic, slots);
  v.paired_box_max = DominantOf(v.paired_boxes, kSlotKorean, slots);
  v.hebrew_max = DominantOf(v.hebrew, kSlotHebrew, slots);
  v.japanese_max = PickDominantOrientation(detector, Family::kJapanese, kSlotJapanese, slots, 0, 2);
  v.japanese_c_max = v.japanese_c[ArgMaxIndex(v.japanese_c)];
  // Needs the Japanese slot filled just above. Without an orientation each total takes its own
  // maximum, and the two may come from different orientations.
  if (slots[kSlotJapanese] == 0) {
    v.japanese_box_total = *std::ranges::max_element(v.japanese_box);
    v.japanese_b_total = *std::ranges::max_element(v.japanese_b);
  } else {
    v.japanese_box_total = v.japanese_box[slots[kSlotJapanese] - 1];
    v.japanese_b_total = v.japanese_b[slots[kSlotJapanese] - 1];
  }
  v.chinese_max = PickDominantOrientation(detector, Family::kChinese, kSlotChinese, slots, 0, 2);
  // Hook votes give a second chance to find the orientation, with limits of 30 instead of 0 and 2.
  // The returned count is dropped, so chinese_max still holds Chinese votes.
  if (slots[kSlotChinese] == 0) PickDominantOrientation(detector, Family::kHooks, kSlotChinese, slots, 30, 30);
  slots[kSlotTraditional] = slots[kSlotChinese];
}

// When both scores are positive, a lower score together with a higher count decides at once. If
// one side has both the higher score and the higher count, the ratios of scores and counts are
// compared and must differ by more than 0.2, or the answer is 0. Equal scores or equal counts also
// give 0.
int CompareHalfScores(CLangShapeDetector& detector) {
  int m1 = 0, m0 = 0;
  const double s1 = ScoreEmbracedObjects(detector, true, &m1);
  const double s0 = ScoreEmbracedObjects(detector, false, &m0);
  if (s1 > 0 && s0 > 0) {
    if (s0 > s1 && m1 > m0) return 1;
    if (s1 > s0 && m0 > m1) return 2;
    if (s0 > s1 && m1 < m0) {
      const double r = s0 / s1, q = m1 > 0 ? m0 / m1 : 0;
      return q > r + 0.2 ? 2 : (r > q + 0.2 ? 1 : 0);
    }
    if (s1 > s0 && m0 < m1) {
      const double r = s1 / s0, q = m0 > 0 ? m1 / m0 : 0;
      return q > r + 0.2 ? 1 : (r > q + 0.2 ? 2 : 0);
    }
    return 0;
  }
  if (s1 >= 0) return 1;
  return s0 >= 0 ? 2 : 0;
}

int DecideScriptByShape(CLangShapeDetector& detector, int* direction, bool decision_flag) {
  *direction = 0;
  const int n = detector.components;
  if (n == 0) return LANG_NO;
  VoteBlock& v = detector.votes;
  const auto& bins = detector.segment_counts;
  const int wide_or_tall = std::max(detector.wide_complex, detector.tall_complex);
  detector.wide_complex = wide_or_tall;
  const int simple = bins[4] + bins[6] + bins[8] + bins[10] + bins[12] + bins[14];

  // The share of glyphs with few sides: high for alphabets, low for Han characters.
  double score = 0, denominator = n;
  if (static_cast<double>(bins[4]) / n > 0.8 && static_cast<double>(detector.tiny) / n > 0.8) {
    // Leaves the four-sided glyphs out on both sides, so that they can't hide the rest. With 1000
    // components, 900 of them four-sided, 970 simple and 10 wide, the ratio is 80 / 100 instead of
    // 980 / 1000.
    score = wide_or_tall + simple - bins[4];
    denominator = n - bins[4];
  } else {
    score = wide_or_tall + simple;
    // If nearly all glyphs have at most 18 sides, those with 16 count as simple too. With n =
    // 1000, 880 simple, 90 in bin 16 and 20 in bin 18, 990 exceeds 985 and the score gains 90.
    if (simple + bins[16] + bins[18] > 0.985 * n) score += bins[16];
  }
  // A page of specks alone has nothing left to judge.
  if (denominator == 0) return LANG_NO;
  const double ratio = score / denominator;

  DirectionSlots d{};
  SummarizeDirectionVotes(detector, d);
  int h_peak = -1, w_peak = -1;
  // Must come before detector.components is lowered, because ClassifySizeHistogram divides by that
  // count and gives up below a minimum.
  const int h_class = ClassOf(detector, detector.heights, &h_peak);
  const int w_class = ClassOf(detector, detector.widths, &w_peak);
  const bool use_widths = v.cyrillic[1] > v.cyrillic[0];
  const int latin_class = use_widths ? w_class : h_class, latin_peak = use_widths ? w_peak : h_peak;
  const bool japanese_widths = v.japanese_box_total == v.japanese_box[1] || v.japanese_box_total == v.japanese_box[3];
  const int japanese_class = japanese_widths ? w_class : h_class, japanese_peak = japanese_widths ? w_peak : h_peak;

  const int j0 = v.japanese_max;
  // Withdraws the box votes when their glyphs are small beside the main size of the page. A tally
  // of 200 over 20 votes averages 10, which is below 0.66 * 18 = 11.88 for a peak of 18. `j0`
  // keeps the count from before.
  if (v.japanese_box_total > 0 && japanese_class == 1 && detector.japanese_tally > 0 &&
      static_cast<double>(detector.japanese_tally) / v.japanese_box_total < 0.66 * japanese_peak) {
    v.japanese_max -= v.japanese_box_total;
    v.japanese_box_total = 0;
    v.japanese_box = {};
  }
  // Only this copy is raised to 0. v.upright[0] can stay negative, and the later tests that read
  // v.upright[u] see the unchanged value.
  PerOrientation upright = v.upright;
  if (upright[0] < 0) upright[0] = 0;
  const int u = ArgMaxIndex(upright);
  v.upright_max = upright[u];

  const int grid = std::max(MeasureGridRegularity(detector, detector.top_edges),
                            MeasureGridRegularity(detector, detector.left_edges));
  // Counts the glyphs that are not simple. A low ratio can rest on very few of them once the
  // four-sided glyphs are left out: of 100 components with 95 four-sided and 2 other simple ones,
  // only 3 remain, and the Latin rules then answer.
  const int simple_count_before = n - simple;
  // The percentage thresholds below use this lowered count, and AnalyzePageShapes also reads it
  // after the call.
  detector.components = n - grid;
  const int np = detector.components;
  if (np < kFewestComponents) return LANG_NO;

  const int a = d[kSlotArabic] == 0 ? 0 : d[kSlotArabic] - 1;
  // A factor of 2 halves some Arabic and Japanese thresholds below. Without an Arabic orientation
  // `a` is 0, so strong upright votes at index 0 still earn the factor.
  const double f = u == a && v.upright[u] > np / 6 ? 2.0 : 1.0;
  if (d[kSlotArabic] != 0) {
    const int half = v.contour[a] / 2;
    v.arabic_total += v.contour[a] > 0.01 * np ? 2 * half : half;
  } else {
    // Without a dominant orientation, the first orientation whose contour votes stand out above the others counts.
    for (int k = 0; k < kOrientations; ++k) {
      const int others = std::max({v.contour[(k + 1) % 4], v.contour[(k + 2) % 4], v.contour[(k + 3) % 4]});
      if (v.contour[k] > static_cast<int>(0.02 * np) && v.contour[k] > 2 * others) {
        v.arabic_total += v.contour[k] / 2;
        break;
      }
    }
  }
  // Arabic votes come from outlines of more than four sides; the dots of Arabic script, box-like, never vote, and
  // a page of dotted letters would otherwise need more votes the more dots it has.
  const double arabic_glyphs = std::max(np - bins[4], 0);
  const bool chinese_only = (detector.IsCandidate(LANG_CHS) || detector.IsCandidate(LANG_CHT)) &&
                            !detector.IsCandidate(LANG_JPN) && !detector.IsCandidate(LANG_KRN) &&
                            !detector.IsCandidate(LANG_ARA) && !detector.IsCandidate(LANG_HEB);
  const bool japanese_only = detector.IsCandidate(LANG_JPN) && !detector.IsCandidate(LANG_CHS) &&
                             !detector.IsCandidate(LANG_CHT) && !detector.IsCandidate(LANG_KRN) &&
                             !detector.IsCandidate(LANG_ARA) && !detector.IsCandidate(LANG_HEB);

  const auto latin_decision = [&] { return DecideCyrillicLatin(detector, latin_class, latin_peak); };
  const auto asian_fallback = [&] { return np >= kFewestForAsianFallback ? GetAsianCandidateLang(detector) : LANG_NO; };
  // Kana-like outlines are also counted by the tests of other scripts, so Japanese votes may stand on a page whose
  // candidates have no Japanese: the answer is then never Japanese.
  const bool japanese_candidate = detector.IsCandidate(LANG_JPN);
  const auto han_answer = [&] {
    if (chinese_only) return static_cast<int>(LANG_CHS);
    return japanese_only ? static_cast<int>(LANG_JPN) : kUndecidedAsianScript;
  };
  const int p = v.paired_box_max;
  const int jm_initial = v.japanese_max;
  const int cm = v.chinese_max, jcm = v.japanese_c_max;

  int kind = LANG_NO;
  // A Han answer may name a language whose own votes did not decide it; its orientation follows what did.
  int orientation_kind = LANG_NO;
  if (ratio >= kSimpleShapes) {
    const int jm = jm_initial;
    const int jb = v.japanese_box_total, jbb = v.japanese_b_total;
    const int s = jb + jm, t = s + jbb;
    // Where the Japanese votes are many: Japanese, or another Asian candidate.
    const auto japanese_rules = [&] {
      // When Chinese votes pass jcm and jcm is close to jm, jm must beat cm outright. With cm =
      // 25, jcm = 19 and jm = 20 the page is not Japanese, although s > 15 would otherwise be
      // enough.
      const bool japanese =
          cm > jcm && jcm >= 0.9 * jm ? jm > cm : jm > cm || s > 15 || jbb + jm + jb > std::max(1.0, 0.01 * np / f);
      return japanese && japanese_candidate ? static_cast<int>(LANG_JPN) : asian_fallback();
    };
    // An earlier match hides the later tests, so the order of these branches is part of the rule.
    // With 1000 components Korean needs more than 20 paired boxes and at most 10 Greek votes.
    if (p > std::max(2.0, 0.02 * np) && std::max(6.0, 0.01 * np) >= v.greek_max) {
      kind = LANG_KRN;
    } else if (v.arabic_total >
               (d[kSlotArabic] != 0 ? 0.01 * arabic_glyphs / f : std::max(2.0, 0.02 * arabic_glyphs))) {
      // With np = 1000 and 400 four-sided glyphs, 600 count: more than 6 votes are needed with a
      // known orientation, more than 3 if `f` is 2, and more than 12 without an orientation.
      kind = LANG_ARA;
    } else if (ratio > 0.99 && static_cast<double>(bins[4]) / np < 0.7) {
      kind = latin_decision();
    } else if (japanese_candidate && jm > std::max(1.0, 0.02 * np / f)) {
      kind = LANG_JPN;
    } else if (t >= 16 || t + cm >= 41) {
      kind = japanese_rules();
    } else {
      const double little = std::max(1.0, 0.015 * np);
      const bool to_japanese_rules = (t + cm > little && ratio < 0.96) || (t + cm <= little && ratio < 0.96 && cm >= 6);
      if (to_japanese_rules) {
        kind = japanese_rules();
      } else if (ratio < 0.96 && v.cross_shapes >= 3 && (cm > 1 || (japanese_candidate && jm > 1))) {
        kind = jm > 1 && japanese_candidate ? static_cast<int>(LANG_JPN) : asian_fallback();
      } else if (!chinese_only && !japanese_only && !decision_flag) {
        kind = latin_decision();
      } else {
        // Here chinese_only, japanese_only or decision_flag holds, and the size and squareness of
        // the complex glyphs are weighed before any alphabet is named.
        const int han = d[kSlotChinese];
        const double square_share = detector.complex_glyphs > 0
                                        ? static_cast<double>(detector.square_complex_glyphs) / detector.complex_glyphs
                                        : 0;
        const int a1 = detector.aspect_classes[1], a3 = detector.aspect_classes[3];
        const bool aspect_agrees = ((han == 1 || han == 3) && a3 > 2 * a1) || ((han == 2 || han == 4) && a1 > 2 * a3);
        // Tiny components were also counted in bins[4], so they are taken out again to leave the
        // larger simple shapes.
        const double q = static_cast<double>(bins[4] - detector.tiny + bins[6]) / np;
        if (han != 0 && han == d[kSlotJapanese] && square_share >= 0.6 && (jm > 1 || cm >= 3) && aspect_agrees) {
          kind = han_answer();
          orientation_kind = LANG_CHS;
        } else if (ratio < 0.98 && detector.complex_glyphs > 0 &&
                   static_cast<double>(detector.complex_glyphs) / np >= 0.005 && detector.square_complex_glyphs >= 7 &&
                   (square_share >= 0.72 || (detector.square_complex_glyphs >= 12 && square_share >= 0.6))) {
          kind = han_answer();
          // This kind has no direction slot, so the direction can come only from the upright votes
          // at the end.
          orientation_kind = kUndecidedAsianScript;
        } else if (q >= 0.72 || (q >= 0.38 && std::max(w_peak, h_peak) < std::max(detector.dpi_x / 11, 20))) {
          kind = LANG_NO;
        } else {
          kind = LANG_ENG;
        }
      }
    }
  } else if (simple_count_before <= 5) {
    kind = latin_decision();
  } else {
    const int lc = v.latin_cyrillic_max;
    const int jm = v.japanese_max, jbb = v.japanese_b_total;
    const double lc_floor = std::max(1.0, 0.02 * np), p_floor = std::max(2.0, 0.02 * np);
    // Latin and paired-box votes are compared by how far each passes its own floor. With np = 1000
    // both floors are 20, so lc = 35 beats p = 30 by 15 to 10.
    if ((lc > lc_floor && lc - lc_floor > p - p_floor) || h_class == 0 || w_class == 0 ||
        v.cyrillic_max > std::max(1.0, 0.045 * np) || (lc >= 31 && j0 + v.japanese_box_total + jbb + cm <= 9)) {
      kind = latin_decision();
    } else if (p > p_floor && std::max(6.0, 0.01 * np) >= v.greek_max) {
      kind = LANG_KRN;
    } else if (japanese_candidate && !(cm > jcm && jcm >= 0.9 * jm) &&
               (jm > 15 || jm + jbb > std::max(1.0, 0.005 * np))) {
      kind = LANG_JPN;
    } else if (cm == 0 && v.arabic_total > (d[kSlotArabic] != 0 ? 0.01 * arabic_glyphs / f : 0.02 * arabic_glyphs)) {
      kind = LANG_ARA;
    } else if (static_cast<double>(wide_or_tall) / np >= 0.15) {
      kind = latin_decision();
    } else {
      kind = asian_fallback();
    }
  }

  // Hebrew is tested last and can replace only these two answers, so a Cyrillic or Asian result
  // stays. Three of the four counts must be positive, and the b votes of the opposite orientation
  // must stay low: under 10 while hb is below 40, and under a quarter of hb from there on, as 25
  // for hb = 100.
  if (kind == LANG_ENG || kind == LANG_GRE) {
    const int k = d[kSlotHebrew] == 0 ? 0 : d[kSlotHebrew] - 1;
    const int opposite = (k + 2) % 4;
    const int ha = v.hebrew_a[k], hb = v.hebrew_b[k], hc = v.hebrew_c[k], hd = v.hebrew_d[k];
    const int hb_opposite = v.hebrew_b[opposite];
    const int positive = (ha > 0) + (hb > 0) + (hc > 0) + (hd > 0);
    if (v.hebrew_max > 0.08 * np && hb + hd > 0.03 * np && hb_opposite < (hb >= 40 ? hb / 4 : 10) && positive >= 3) {
      kind = LANG_HEB;
    }
  }

  if (orientation_kind == LANG_NO) orientation_kind = kind;
  switch (orientation_kind) {
    case LANG_JPN: *direction = d[kSlotJapanese]; break;
    case LANG_CHS: *direction = d[kSlotChinese]; break;
    case LANG_CHT: *direction = d[kSlotTraditional]; break;
    case LANG_KRN: *direction = d[kSlotKorean]; break;
    case LANG_ARA: *direction = d[kSlotArabic]; break;
    case LANG_HEB: *direction = d[kSlotHebrew]; break;
    default: *direction = 0; break;
  }
  // Falls back on the upright votes when no slot gave a direction. With np = 1000 the best
  // orientation needs more than 33 of them and over 1.5 times those of its opposite.
  if (*direction == 0 && (orientation_kind == LANG_CHS || orientation_kind == kUndecidedAsianScript)) {
    if (v.upright_max > 0.033 * np && v.upright[u] > 1.5 * v.upright[(u + 2) % 4]) *direction = u + 1;
  }
  return kind;
}

}  // namespace velmora
