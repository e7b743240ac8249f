#include "imagefile/render/glyph_letters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/transform/numeric.h"
#include "page/letters/letter.h"
#include "support/unicode.h"

namespace velmora {
namespace {

// A glyph counts as upright or turned when the direction of its base line stays within this angle of an axis, in
// radians (0.3 degrees).
constexpr double kAxisTolerance = 0.005236;
// A sheet seldom lies on a scanner more askew than this, in radians (5 degrees): the invisible text that another
// reading laid over the scan follows its lines at that slant.
constexpr double kMostScanSkew = 0.08727;
constexpr double kQuarterTurn = std::numbers::pi / 2;
// A tilted line of text, levelled glyph by glyph where it stands, still reads as one line up to this tilt in radians
// (20 degrees); further off, its letters climb across the height of a line within a word or two.
constexpr double kMostLevelledTilt = 0.3491;
// Below this size in points a font's word gaps are measured against a wider threshold.
constexpr double kSmallFontPoints = 30;
constexpr double kSmallFontGap = 265, kLargeFontGap = 160;
constexpr double kTextLayerGap = 100;
// Two neighbouring glyphs of which one is more than this many times the size of the other are of words of two sizes.
constexpr double kWordSizeRatio = 2;
// Words of two sizes stand on one base line when their base lines lie within a quarter of the smaller size.
constexpr double kBaseLineShareOfSize = 4;
// A combining mark's pen stands at most this share of an em (the divisor) past the end of the letter that it marks.
constexpr double kMarkPenReach = 10;
constexpr double kPointsPerInch = 72;
// The farthest that a glyph box's edge may lie from the page's origin, in pixels: far beyond any page, and near enough
// that the distance between two edges is a plain integer.
constexpr int64_t kFarthestGlyphEdge = int64_t{1} << 29;
// Letter-spaced lines: a line of at least this many letters, three quarters or more of whose gaps part words, is
// looked at again; a gap parts two words there when it exceeds the line's usual gap by this share of an em, and
// the words so found have at least this many letters on average.
constexpr int kLeastTrackedLetters = 4;
constexpr double kTrackedWordShare = 0.75;
constexpr double kTrackedWordGapEms = 0.15;
constexpr int kLeastTrackedWordLength = 3;
// Letter spacing moves the letters of a word apart by a share of an em; letters that stand further apart than this
// many ems are words of their own, as the labels of a drawing's axis or the column heads of a form.
constexpr double kMostTrackedGapEms = 2;
// What letters of recognised text from a PDF carry as their uncertainty.
constexpr uint8_t kPdfLetterUncertainty = 8;

void MarkLineEnd(CLetterCont& letters) { letters.Last().layout |= POS_LINE_END; }

// How a glyph's text runs on the page.
enum class Run { kUpright, kUpward, kDownward, kUpsideDown };

// How far the base line's direction may stray across an axis: its share of the length of the glyph's axis along the
// line. The size of the em square does not serve: a font scaled wider or narrower, as the hidden words of a scanned
// page are to fit their boxes, would then keep or drop lines of one slant as their words happen to be scaled.
double AxisTolerance(const VORN_CHAR& glyph) { return std::hypot(glyph.a, glyph.b) * kAxisTolerance; }

Run RunOf(const VORN_CHAR& glyph) {
  const double tolerance = AxisTolerance(glyph);
  if (std::abs(glyph.b) <= tolerance) return glyph.a < 0 ? Run::kUpsideDown : Run::kUpright;
  return glyph.b < 0 ? Run::kUpward : Run::kDownward;
}

// A glyph's pen position and extent in the frame of its own text: along the line, and across it downward.
struct TextFrame {
  double along, across, extent;
};

int DirectionCodeOf(Run run) {
  switch (run) {
    case Run::kUpward: return POS_DIR_UPWARD >> POS_DIR_SHIFT;
    case Run::kDownward: return POS_DIR_DOWNWARD >> POS_DIR_SHIFT;
    case Run::kUpsideDown: return POS_DIR_UPSIDE_DOWN >> POS_DIR_SHIFT;
    case Run::kUpright: break;
  }
  return 0;
}

// The advance of a glyph along its line, from its box: the box of a slanted glyph, as of a face that the matrix draws
// oblique, reaches beyond the advance by the slant over the box's height, and a gap measured from its far edge would
// lose the word space after an oblique word. `up_along` and `up_across` are the glyph's upward axis along the line
// and across it.
double AdvanceOfBox(double box_along, double box_across, double up_along, double up_across) {
  if (up_across == 0) return box_along;
  return std::max(0.0, box_along - std::abs(up_along / up_across) * box_across);
}

TextFrame FrameOf(const VORN_CHAR& glyph, Run run) {
  const double width = glyph.right - glyph.left, height = glyph.bottom - glyph.top;
  const double along_page = AdvanceOfBox(width, height, glyph.c, glyph.d);
  const double down_page = AdvanceOfBox(height, width, glyph.d, glyph.c);
  switch (run) {
    case Run::kUpward: return {-glyph.originY, glyph.originX, down_page};
    case Run::kDownward: return {glyph.originY, -glyph.originX, down_page};
    case Run::kUpsideDown: return {-glyph.originX, -glyph.originY, along_page};
    case Run::kUpright: break;
  }
  return {glyph.originX, glyph.originY, along_page};
}

// A glyph stands raised over the next one when its base line lies above the next one's by at least this share of the
// next one's size, and less than the whole of it, which would be a line above.
constexpr double kLeastRaiseShare = 0.2;

// The signs that number a note, besides digits.
constexpr std::u16string_view kNoteSigns = u"*\u2020\u2021\u00A7";

bool IsNoteNumberLetter(const LETTER& letter) {
  return (letter.code >= u'0' && letter.code <= u'9') || kNoteSigns.find(letter.code) != kNoteSigns.npos;
}

// A note's number whose glyphs a font without a Unicode map gives as their glyph numbers has at most this many.
constexpr int kMostNoteNumberGlyphs = 3;

// Whether the letters of the line so far, all of them, are a note's number, as a typesetter sets one raised before a
// footnote's text. The letters from `glyph_numbers_from` on are glyph numbers, which name no character: a few of
// them raised over the text that follows are the number as well as digits would be.
bool LineSoFarIsNoteNumber(const CLetterCont& letters, int glyph_numbers_from) {
  const int count = letters.Count();
  int i = count - 1;
  for (; i >= 0 && !(letters[i].layout & POS_LINE_END); --i) {
    const bool unnamed = glyph_numbers_from >= 0 && i >= glyph_numbers_from && count - i <= kMostNoteNumberGlyphs;
    if (!unnamed && !IsNoteNumberLetter(letters[i])) return false;
  }
  return i < count - 1;
}

void MarkWordEnd(CLetterCont& letters) {
  for (int i = letters.Count() - 1; i >= 0; --i) {
    if (letters[i].code != u' ') {
      letters[i].layout |= POS_WORD_END;
      return;
    }
  }
}

// The letters of one line of a text layer that show, in their order, and whether a space letter stands after each.
struct ShownLetters {
  std::vector<int> at;
  std::vector<bool> space_after;
};

ShownLetters ShownLettersOf(const CLetterCont& letters, int first, int last) {
  ShownLetters shown;
  for (int i = first; i <= last; ++i) {
    const LETTER& letter = letters[i];
    if (letter.code == u' ') {
      if (!shown.space_after.empty()) shown.space_after.back() = true;
    } else if (DirectionCode(letter) == 0 && letter.width > 0) {
      shown.at.push_back(i);
      shown.space_after.push_back(false);
    }
  }
  return shown;
}

int GapAfter(const CLetterCont& letters, const ShownLetters& shown, size_t k) {
  const LETTER& left = letters[shown.at[k]];
  return letters[shown.at[k + 1]].left - (left.left + left.width);
}

// A leader, as a table of contents or an index runs from a title to its page number, is a run of at least this many
// dots. Its dots stand apart like the letters of letter-spaced text, so the gaps beside them say nothing of how the
// line spaces its letters, and they keep the word ends that their gaps gave them.
constexpr size_t kLeastLeaderDots = 3;

bool IsDot(const LETTER& letter) {
  return letter.code == u'.' || letter.code == u'\u00B7' || letter.code == u'\u2024' || letter.code == u'\u2219';
}

// Whether each shown letter of a line is a dot of a leader.
std::vector<bool> LeaderDotsOf(const CLetterCont& letters, const ShownLetters& shown) {
  std::vector<bool> leader(shown.at.size(), false);
  for (size_t start = 0; start < shown.at.size();) {
    size_t end = start;
    while (end < shown.at.size() && IsDot(letters[shown.at[end]])) ++end;
    if (end - start >= kLeastLeaderDots) std::fill(leader.begin() + start, leader.begin() + end, true);
    start = end == start ? start + 1 : end;
  }
  return leader;
}

// A line of monospaced type whose letters stand one advance apart holds words of one letter and the spaces
// between them, as a listing of code does ("q 1 0 0 1 x y cm"): letter spacing moves letters apart by a share of an
// em, and seldom by just the advance of every letter. A letter's box is as wide as its advance.
constexpr double kOneAdvanceTolerance = 0.1;
// The share of the letters that are as wide as the usual one in monospaced type; a few may come from another face
// of other widths, as the italic names in a line of code.
constexpr double kMonospacedShare = 0.75;

bool SpacedByOneAdvance(const CLetterCont& letters, const ShownLetters& shown, const std::vector<bool>& leader,
                        double usual_gap) {
  std::vector<int> widths;
  for (size_t k = 0; k < shown.at.size(); ++k) {
    if (!leader[k]) widths.push_back(letters[shown.at[k]].width);
  }
  if (widths.empty()) return false;
  std::vector<int> sorted = widths;
  std::ranges::nth_element(sorted, sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2));
  const double advance = sorted[sorted.size() / 2];
  const double tolerance = kOneAdvanceTolerance * advance + 1;
  const auto as_wide = std::ranges::count_if(widths, [&](int width) { return std::abs(width - advance) <= tolerance; });
  const bool monospaced = static_cast<double>(as_wide) >= kMonospacedShare * static_cast<double>(widths.size());
  return monospaced && std::abs(usual_gap - advance) <= tolerance;
}

// Gives a letter-spaced line its words back: spread letters part at every gap, each letter a word of its own, while
// the words of the line stand apart by a space more. Returns the indexes of the space letters to delete.
std::vector<int> RejoinTrackedLine(CLetterCont& letters, int first, int last, int resolution_y) {
  const ShownLetters shown = ShownLettersOf(letters, first, last);
  const size_t count = shown.at.size();
  // The gaps between two letters that are not leader dots, by the index of the letter before each.
  const std::vector<bool> leader = LeaderDotsOf(letters, shown);
  std::vector<size_t> measured;
  for (size_t k = 0; k + 1 < count; ++k) {
    if (!leader[k] && !leader[k + 1]) measured.push_back(k);
  }
  const auto letter_count = static_cast<size_t>(std::ranges::count(leader, false));
  if (letter_count < kLeastTrackedLetters || measured.empty()) return {};
  std::vector<int> gaps;
  int parted = 0;
  double em = 0;
  for (const size_t k : measured) {
    const LETTER& letter = letters[shown.at[k]];
    gaps.push_back(GapAfter(letters, shown, k));
    if (EndsWord(letter) || shown.space_after[k]) ++parted;
    em = std::max(em, static_cast<double>(letter.fontSize) * resolution_y / kPointsPerInch);
  }
  if (parted < kTrackedWordShare * static_cast<double>(gaps.size())) return {};
  std::vector<int> sorted = gaps;
  std::ranges::nth_element(sorted, sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2));
  const double usual = sorted[sorted.size() / 2];
  if (usual > kMostTrackedGapEms * em || SpacedByOneAdvance(letters, shown, leader, usual)) return {};
  const double word_gap = usual + kTrackedWordGapEms * em;
  const auto words = std::ranges::count_if(gaps, [&](int gap) { return gap > word_gap; }) + 1;
  if (words == 1 || static_cast<size_t>(words) * kLeastTrackedWordLength > letter_count) return {};

  std::vector<int> spaces;
  for (size_t m = 0; m < measured.size(); ++m) {
    const size_t k = measured[m];
    LETTER& letter = letters[shown.at[k]];
    if (gaps[m] > word_gap) {
      letter.layout |= POS_WORD_END;
      continue;
    }
    letter.layout &= ~POS_WORD_END;
    for (int i = shown.at[k] + 1; i < shown.at[k + 1]; ++i) {
      if (letters[i].code == u' ') spaces.push_back(i);
    }
  }
  return spaces;
}

// On a line whose maker sets its word spaces as space glyphs, a gap between two letters with no space glyph between
// them that is as wide as the line's gaps within words, and narrower than half its narrowest space, is letter
// spacing, as a heading or a word set in spaced letters has it: a spacing of a tenth of an em would otherwise part
// the word at every other letter, as rounding takes each gap above or below the word gap. A gap wider than those
// within words is a word space set by position, as a typesetter sets the words of another face beside a line of
// code; a letter that steps back from the one before keeps the word end that its order gave it.
// Two gaps of spaced letters differ by this share of an em, and by the pixel that each of the two boxes' rounded
// edges may add.
constexpr double kSpacedLetterToleranceEms = 0.03;
constexpr int kBoxRoundingPixels = 2;

void JoinLettersCloserThanSpaces(CLetterCont& letters, int first, int last, int resolution_y) {
  const ShownLetters shown = ShownLettersOf(letters, first, last);
  std::optional<int> narrowest_space;
  std::vector<int> within_words;
  for (size_t k = 0; k + 1 < shown.at.size(); ++k) {
    const int gap = GapAfter(letters, shown, k);
    if (shown.space_after[k]) {
      narrowest_space = narrowest_space ? std::min(*narrowest_space, gap) : gap;
    } else if (!EndsWord(letters[shown.at[k]])) {
      within_words.push_back(gap);
    }
  }
  if (!narrowest_space || *narrowest_space <= 0 || within_words.empty()) return;
  std::ranges::nth_element(within_words, within_words.begin() + static_cast<std::ptrdiff_t>(within_words.size() / 2));
  const int usual = within_words[within_words.size() / 2];
  bool spread = false;
  for (size_t k = 0; k + 1 < shown.at.size(); ++k) {
    LETTER& letter = letters[shown.at[k]];
    if (shown.space_after[k] || !EndsWord(letter)) continue;
    const int gap = GapAfter(letters, shown, k);
    const double em = static_cast<double>(letter.fontSize) * resolution_y / kPointsPerInch;
    const bool as_within_words = gap - usual <= kSpacedLetterToleranceEms * em + kBoxRoundingPixels;
    if (gap > 0 && as_within_words && 2 * gap < *narrowest_space) {
      letter.layout &= ~POS_WORD_END;
      spread = true;
    }
  }
  // The words of a line of spread letters end at its spaces, as they do where every gap parts the letters.
  for (size_t k = 0; spread && k + 1 < shown.at.size(); ++k) {
    if (shown.space_after[k]) letters[shown.at[k]].layout |= POS_WORD_END;
  }
}

}  // namespace

void RejoinTrackedWords(CLetterCont& letters, int resolution_y) {
  std::vector<int> spaces;
  for (int first = 0, i = 0; i < letters.Count(); ++i) {
    if (!EndsLine(letters[i]) && i + 1 < letters.Count()) continue;
    JoinLettersCloserThanSpaces(letters, first, i, resolution_y);
    for (const int space : RejoinTrackedLine(letters, first, i, resolution_y)) spaces.push_back(space);
    first = i + 1;
  }
  for (auto space = spaces.rbegin(); space != spaces.rend(); ++space) letters.DeleteLetters(*space, 1);
}

double GlyphSize(const VORN_CHAR& glyph) { return std::sqrt(std::abs(glyph.a * glyph.d - glyph.c * glyph.b)); }

bool IsUprightGlyph(const VORN_CHAR& glyph) { return IsReadableGlyph(glyph) && RunOf(glyph) == Run::kUpright; }

bool IsReadableGlyph(const VORN_CHAR& glyph) {
  const double tolerance = AxisTolerance(glyph);
  const bool level = std::abs(glyph.b) < tolerance;
  const bool upright = level && glyph.a > tolerance;
  // Turned by half a turn, its em's upward axis points down the page; a glyph mirrored left to right keeps it up.
  const bool upside_down = level && glyph.a < -tolerance && glyph.d > 0;
  const bool turned = std::abs(glyph.b) > tolerance && std::abs(glyph.a) < tolerance;
  return upright || upside_down || turned;
}

VORN_CHAR UnmirroredGlyph(const VORN_CHAR& glyph) {
  const double tolerance = AxisTolerance(glyph);
  // Device pixels grow down the page: an upright glyph's upward axis has a negative second coordinate.
  const bool mirrored = std::abs(glyph.b) < tolerance && glyph.a < -tolerance && glyph.d < 0;
  if (!mirrored) return glyph;
  VORN_CHAR upright = glyph;
  upright.a = -glyph.a;
  upright.b = -glyph.b;
  upright.originX = glyph.left;
  return upright;
}

namespace {

// The angle in radians by which a glyph's base line turns back onto the axis that it lies nearest.
double TurnToAxis(const VORN_CHAR& glyph) {
  const double slope = std::atan2(glyph.b, glyph.a);
  return std::round(slope / kQuarterTurn) * kQuarterTurn - slope;
}

// The glyph's text matrix turned by `turn`: its base-line and upward vectors turn together, which keeps the glyph's
// size, shear and mirroring.
VORN_CHAR WithTurnedMatrix(const VORN_CHAR& glyph, double turn) {
  const double cosine = std::cos(turn), sine = std::sin(turn);
  VORN_CHAR levelled = glyph;
  levelled.a = glyph.a * cosine - glyph.b * sine;
  levelled.b = glyph.a * sine + glyph.b * cosine;
  levelled.c = glyph.c * cosine - glyph.d * sine;
  levelled.d = glyph.c * sine + glyph.d * cosine;
  return levelled;
}

// The glyph turned back onto the axis that its base line lies near, when it lies within `most_tilt` (radians) of it.
VORN_CHAR LevelledGlyph(const VORN_CHAR& glyph, double most_tilt) {
  if (IsReadableGlyph(glyph)) return glyph;
  const double turn = TurnToAxis(glyph);
  if (std::abs(turn) > most_tilt) return glyph;
  return WithTurnedMatrix(glyph, turn);
}

}  // namespace

VORN_CHAR LevelledScanGlyph(const VORN_CHAR& glyph) { return LevelledGlyph(glyph, kMostScanSkew); }

VORN_CHAR LevelledTiltedGlyph(const VORN_CHAR& glyph) { return LevelledGlyph(glyph, kMostLevelledTilt); }

namespace {

// Two glyphs of one line share their text matrix to this share of its size...
constexpr double kSameMatrixShare = 1e-6;
// ...and the next one stands within this many ems of where the one before it left the pen: a word space.
constexpr double kMostPenDrift = 1;

bool SameMatrix(const VORN_CHAR& a, const VORN_CHAR& b) {
  const double tolerance = std::max(std::hypot(a.a, a.b), std::hypot(a.c, a.d)) * kSameMatrixShare;
  return std::abs(a.a - b.a) <= tolerance && std::abs(a.b - b.b) <= tolerance && std::abs(a.c - b.c) <= tolerance &&
         std::abs(a.d - b.d) <= tolerance;
}

// Whether `next` goes on the line of `cell`, drawn just before it.
bool ContinuesLine(const SteepGlyph& cell, const SteepGlyph& next) {
  const VORN_CHAR& glyph = cell.glyph;
  if (!SameMatrix(glyph, next.glyph)) return false;
  const double line_length = std::hypot(glyph.a, glyph.b);
  const double pen_x = glyph.originX + cell.along * glyph.a / line_length;
  const double pen_y = glyph.originY + cell.along * glyph.b / line_length;
  return std::hypot(next.glyph.originX - pen_x, next.glyph.originY - pen_y) <= GlyphSize(glyph) * kMostPenDrift;
}

// The glyph of a line that starts with the pen `pivot`, turned with the line about that pen back onto its axis; the
// glyph as drawn where the result would read away from its ink or swing off the page.
VORN_CHAR LevelledAbout(const SteepGlyph& cell, double pivot_x, double pivot_y) {
  const VORN_CHAR& glyph = cell.glyph;
  const double turn = TurnToAxis(glyph);
  const double cosine = std::cos(turn), sine = std::sin(turn);
  VORN_CHAR levelled = WithTurnedMatrix(glyph, turn);
  // A line near upside down would read from right to left, away from its ink: its letters are left out as slanted.
  if (levelled.a < 0 && std::abs(levelled.a) > std::abs(levelled.b)) return glyph;
  const auto turned = [&](double x, double y) {
    const double dx = x - pivot_x, dy = y - pivot_y;
    return std::pair{pivot_x + dx * cosine - dy * sine, pivot_y + dx * sine + dy * cosine};
  };
  // The cell, turned back, lies along the page or across it as its base line now does; its centre is the box's.
  const bool horizontal = std::abs(levelled.a) >= std::abs(levelled.b);
  const double half_width = (horizontal ? cell.along : cell.across) / 2;
  const double half_height = (horizontal ? cell.across : cell.along) / 2;
  const auto [centre_x, centre_y] = turned((glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2);
  std::tie(levelled.originX, levelled.originY) = turned(glyph.originX, glyph.originY);
  levelled.left = centre_x - half_width;
  levelled.right = centre_x + half_width;
  levelled.top = centre_y - half_height;
  levelled.bottom = centre_y + half_height;
  if (levelled.left < 0 || levelled.top < 0) return glyph;
  return levelled;
}

}  // namespace

void LevelSteepLines(std::span<SteepGlyph> glyphs) {
  for (size_t first = 0; first < glyphs.size();) {
    size_t end = first + 1;
    while (end < glyphs.size() && ContinuesLine(glyphs[end - 1], glyphs[end])) ++end;
    // A glyph alone at its slant, as each letter of a text set along a curve is, makes no line to turn back.
    const bool line = end - first > 1 && std::ranges::all_of(glyphs.subspan(first, end - first), [](const auto& g) {
                        return !IsReadableGlyph(g.glyph) && g.along > 0 && g.across > 0;
                      });
    const double pivot_x = glyphs[first].glyph.originX, pivot_y = glyphs[first].glyph.originY;
    for (size_t k = first; line && k < end; ++k) glyphs[k].glyph = LevelledAbout(glyphs[k], pivot_x, pivot_y);
    first = end;
  }
}

namespace {

// A letter's 16-bit field from a measure of a glyph, which a file's absurd matrix may make huge or not a number.
uint16_t LetterField(double value) {
  return std::isnan(value) ? 0 : static_cast<uint16_t>(std::clamp<double>(value, 0, 0xFFFF));
}

}  // namespace

RECT GlyphBox(const VORN_CHAR& glyph) {
  // A file's matrices and widths may put a glyph anywhere, or nowhere: each edge stays within the reach of a page
  // coordinate, so that the box's width and height can be taken without overflow.
  const auto edge = [](double value) {
    return static_cast<int32_t>(std::clamp<int64_t>(SaturateToInt(value), -kFarthestGlyphEdge, kFarthestGlyphEdge));
  };
  const int32_t left = edge(std::floor(glyph.left)), top = edge(std::floor(glyph.top));
  return {left, top, edge(left + std::ceil(glyph.right - glyph.left)), edge(top + std::ceil(glyph.bottom - glyph.top))};
}

void MarkPdfWordEnds(CLetterCont& letters) {
  const int count = letters.Count();
  for (int i = 0; i < count; ++i) {
    LETTER& letter = letters[i];
    if (letter.code == u' ') continue;
    const bool space_follows = i + 1 < count && letters[i + 1].code == u' ';
    if (EndsWord(letter) || space_follows) letter.charInfo |= kInfoPdfWordEnd;
  }
}

void GlyphLetterBuilder::EndWord(CLetterCont& letters) { MarkWordEnd(letters); }

void GlyphLetterBuilder::MarkEnds(const VORN_CHAR& glyph, CLetterCont& letters) const {
  if (letters.Empty()) return;
  const double previous = GlyphSize(last_), current = GlyphSize(glyph);
  const double size = std::max(previous, current);
  const Run run = RunOf(glyph);
  if (run != RunOf(last_)) {
    MarkWordEnd(letters);
    MarkLineEnd(letters);
    return;
  }
  const TextFrame now = FrameOf(glyph, run), before = FrameOf(last_, run);
  const double dy = now.across - before.across;
  const double gap = now.along - (before.along + before.extent);
  if (size == 0) {
    if (dy != 0) MarkLineEnd(letters);
    return;
  }
  const double reach = 10 * std::abs(current - previous) > 8 * size ? std::min(previous, current) : size;
  if (6 * std::abs(dy) >= 5 * size || (3 * std::abs(dy) >= reach && 2 * gap < -size)) MarkLineEnd(letters);
  // The raised number that opens a footnote is a word of its own, however close its text follows: "2 Tree numbers",
  // not "2Tree". A raised number after a word stays with it, as a note's mark in the text does.
  if (dy >= kLeastRaiseShare * current && dy < current && LineSoFarIsNoteNumber(letters, glyph_numbers_from_)) {
    MarkWordEnd(letters);
    return;
  }
  // Beside a word of a much smaller size on the same base line the space between the two may be of the smaller face,
  // narrow against the larger one: the gap is measured against the smaller size, or the two words would run into
  // one. A drop capital stands lower than the rest of its word, and stays joined to it.
  const double smaller = std::min(previous, current);
  const bool one_base_line = kBaseLineShareOfSize * std::abs(dy) <= smaller;
  const double spacing = one_base_line && kWordSizeRatio * smaller < size ? smaller : size;
  if (1000 * gap > WordGapThreshold(spacing) * spacing) {
    MarkWordEnd(letters);
    if (gap > 10 * size) MarkLineEnd(letters);
  } else if (-gap > 2 * size) {
    MarkWordEnd(letters);
  } else if ((gap < 0 && -100 * gap < 4 * size) || (gap >= 0 && 100 * gap < 10 * size)) {
    letters.Last().layout &= ~POS_WORD_END;
  }
}

namespace {

// A glyph whose every unit is a combining mark, such as a diaeresis that a font without the accented letter sets
// over its base letter.
bool IsCombiningMarkGlyph(const VORN_CHAR& glyph) {
  const int count = glyph.count & kVornUnitCountMask;
  return count > 0 && std::all_of(glyph.units, glyph.units + count,
                                  [](char16_t unit) { return bidiclass_uni(unit) == BidiClass::kNonSpacingMark; });
}

// Whether a mark that follows a glyph on its line belongs to it: its pen stands over the glyph or at its end, where a
// font sets a mark of no width that it draws back over the letter before.
bool SitsOver(const VORN_CHAR& mark, const VORN_CHAR& base) {
  const Run run = RunOf(mark);
  if (run != RunOf(base) || (base.count & kVornUnitCountMask) == 0) return false;
  const TextFrame over = FrameOf(mark, run), under = FrameOf(base, run);
  const double size = std::max(GlyphSize(mark), GlyphSize(base));
  return kBaseLineShareOfSize * std::abs(over.across - under.across) <= size && over.along >= under.along &&
         kMarkPenReach * (over.along - (under.along + under.extent)) <= size;
}

}  // namespace

void GlyphLetterBuilder::Remember(const VORN_CHAR& glyph, GlyphAdvance advance, GlyphText text) {
  if (!MarksLast(glyph, text)) {
    last_ = glyph;
    return;
  }
  if (advance != GlyphAdvance::kOwn) return;
  switch (RunOf(glyph)) {
    case Run::kUpright: last_.right = std::max(last_.right, glyph.right); break;
    case Run::kUpsideDown: last_.left = std::min(last_.left, glyph.left); break;
    case Run::kUpward: last_.top = std::min(last_.top, glyph.top); break;
    case Run::kDownward: last_.bottom = std::max(last_.bottom, glyph.bottom); break;
  }
}

bool GlyphLetterBuilder::MarksLast(const VORN_CHAR& glyph, GlyphText text) const {
  return text == GlyphText::kCharacters && IsCombiningMarkGlyph(glyph) && !IsCombiningMarkGlyph(last_) &&
         SitsOver(glyph, last_);
}

double GlyphLetterBuilder::WordGapThreshold(double size) const {
  if (gaps_ == WordGaps::kTextLayer) return kTextLayerGap;
  return size * kPointsPerInch / resolution_y_ < kSmallFontPoints ? kSmallFontGap : kLargeFontGap;
}

namespace {

// The box of a combining mark that belongs to the glyph before it, over that glyph's span along the line: the font
// draws the mark back over its letter, and the box of its pen would reach into the next word.
RECT MarkBoxOverItsLetter(const VORN_CHAR& mark, const VORN_CHAR& base) {
  RECT box = GlyphBox(mark);
  const RECT under = GlyphBox(base);
  const Run run = RunOf(mark);
  if (run == Run::kUpright || run == Run::kUpsideDown) {
    box.left = under.left;
    box.right = under.right;
  } else {
    box.top = under.top;
    box.bottom = under.bottom;
  }
  return box;
}

}  // namespace

void GlyphLetterBuilder::Add(const VORN_CHAR& glyph, CLetterCont& letters, std::string_view font_face,
                             uint8_t uncertainty, GlyphText text) {
  const RECT box = MarksLast(glyph, text) ? MarkBoxOverItsLetter(glyph, last_) : GlyphBox(glyph);
  const double size = GlyphSize(glyph);
  LETTER letter = MakeLetter(0);
  letter.left = static_cast<uint16_t>(std::clamp(box.left, 0, 0xFFFF));
  letter.top = static_cast<uint16_t>(std::clamp(box.top, 0, 0xFFFF));
  letter.width = static_cast<uint16_t>(std::clamp(box.right - box.left, 0, 0xFFFF));
  letter.height = static_cast<uint16_t>(std::clamp(box.bottom - box.top, 0, 0xFFFF));
  letter.fontSize = static_cast<float>(size * kPointsPerInch / resolution_y_);
  letter.textSize = LetterField(size * kPointsPerInch / 100);
  // Text turned a quarter has its base line across the page.
  const Run run = RunOf(glyph);
  const bool quarter_turned = run == Run::kUpward || run == Run::kDownward;
  const double baseline = quarter_turned ? glyph.originX : glyph.originY;
  letter.baseLine = LetterField(std::round(baseline));
  SetDirectionCode(letter, DirectionCodeOf(run));
  letter.uncertainty = uncertainty ? uncertainty : kPdfLetterUncertainty;
  if (!font_face.empty()) letters.AddFontFace(letter, font_face);

  const int count = glyph.count & kVornUnitCountMask;
  const bool alternative = (glyph.count & kVornAlternativeFollows) != 0;
  const char16_t first = count > 0 ? glyph.units[0] : 0;
  const char16_t choice = alternative && count < kVornMaxUnits ? glyph.units[count] : first;
  letters.insertAltern(CLetterCont::Alternatives::kChoices, letter, 0, std::u16string_view(&choice, 1));
  const bool glyph_number = text == GlyphText::kGlyphNumber;
  if (!glyph_number) {
    glyph_numbers_from_ = -1;
  } else if (glyph_numbers_from_ < 0 || glyph_numbers_from_ > letters.Count()) {
    glyph_numbers_from_ = letters.Count();
  }
  if (count == 0) {
    letters.AddLetter(letter);
    return;
  }
  for (int i = 0; i < count; ++i) {
    letter.code = glyph.units[i];
    letters.AddLetter(letter);
    letter.choiceOffset = 0;
    letter.cntChoices = 0;
  }
}

}  // namespace velmora
