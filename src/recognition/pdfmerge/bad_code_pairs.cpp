#include "recognition/pdfmerge/bad_code_pairs.h"

#include <algorithm>
#include <array>

#include "image/contour/contours.h"
#include "image/image.h"
#include "image/kernels/runs.h"
#include "page/page.h"
#include "recognition/pdfmerge/code_strings.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/ligature_order.h"

namespace velmora {
namespace {

// A code seen this often is read reliably enough never to be called bad.
constexpr int kReliableCount = 9;
// A group whose first record was seen this much more often than a rival outweighs it.
constexpr int kOutweighingMargin = 5;
constexpr int kCloseMargin = 2;

constexpr std::u16string_view kQuoteLike =
    u"\"\u030B\u030F\u02DD\u2033\u201F\uFF02\u05F2\u05F4\u201C\u201D\u201E'\u3001`\u0300\u0301\u201B\u2032\uFF07\u05F3"
    u"\u00B4\u2018\u2019\u201A";

// The Arabic letters that stand alone, as ranges of U+0600..U+06FF.
constexpr std::array<std::pair<char16_t, char16_t>, 24> kArabicLetterRanges = {{
    {0x0622, 0x063A}, {0x0641, 0x064A}, {0x0671, 0x0671}, {0x0679, 0x067B}, {0x067E, 0x0680}, {0x0683, 0x0684},
    {0x0686, 0x0688}, {0x068C, 0x068E}, {0x0691, 0x0691}, {0x0698, 0x0698}, {0x06A4, 0x06A4}, {0x06A6, 0x06A6},
    {0x06A9, 0x06A9}, {0x06AD, 0x06AD}, {0x06AF, 0x06AF}, {0x06B1, 0x06B1}, {0x06B3, 0x06B3}, {0x06BA, 0x06BB},
    {0x06BE, 0x06BE}, {0x06C0, 0x06C1}, {0x06C5, 0x06C9}, {0x06CB, 0x06CC}, {0x06D0, 0x06D0}, {0x06D2, 0x06D3},
}};

bool IsArabicLetter(char16_t unit) {
  return std::ranges::any_of(kArabicLetterRanges,
                             [&](const auto& range) { return unit >= range.first && unit <= range.second; });
}

// Equal, where a shorter string followed by a NUL counts as equal to the longer.
bool SameText(const ccod& a, const ccod& b) {
  const size_t common = std::min(a.length, b.length);
  if (a.view().substr(0, common) != b.view().substr(0, common)) return false;
  if (a.length == b.length) return true;
  const ccod& longer = a.length > b.length ? a : b;
  return longer.text[common] == 0;
}

// The first record of the group of the record's code in its row.
const ccodp* GroupLeader(ff& font, const ccodp& record, bool fromLast) {
  const ccodp_matrix_row& row = font.Table(kPairTable).RowOf(record.code);
  const int g = FindCodeGroup(row, record.code, fromLast);
  return g >= 0 ? GroupRecords(row, g)[0].get() : nullptr;
}

}  // namespace

bool is_arabic_ligature_code(const ff& font, const ccod& text) {
  const std::u16string normal = NormalizedCodeText(text.view(), font.Hkscs());
  switch (normal.size()) {
    case 1: return IsArabicLetter(normal[0]);
    case 2: return is_ara_liga2(normal.data());
    case 3: return is_ara_liga3(normal.data());
    default: return false;
  }
}

bool is_bad_code_pair(ff& font, const ccodp& x) {
  if (SameText(x.pdf, x.rec)) return false;
  if (codes_equal_normalised(font, x.pdf.view(), x.rec.view()) || x.n() > kReliableCount || x.rec.counter > 0) {
    return false;
  }
  if (is_arabic_ligature_code(font, x.rec)) return false;
  if (x.rec.length == 1 && kQuoteLike.find(x.rec.text[0]) != std::u16string_view::npos) return false;
  const std::span<ccodp* const> same = find_codes_by_rec_text(font.Table(kPairTable), x.rec);
  if (same.size() < 2) return false;
  for (size_t k = 1; k < same.size(); ++k) {
    if (same[k]->pdf.view() == same[k]->rec.view()) return true;
  }
  if (same.back() == &x) {
    const bool allReliable = std::all_of(same.begin(), same.end() - 1, [&](const ccodp* other) {
      const ccodp* leader = GroupLeader(font, *other, true);
      return leader && leader->n() > kReliableCount;
    });
    if (allReliable) return false;
  }
  const auto rival = std::find_if(same.begin(), same.end(), [&](const ccodp* other) {
    return !codes_equivalent(font, other->pdf.view(), same[0]->pdf.view());
  });
  if (rival == same.end()) return false;
  if (std::find(same.begin(), rival, &x) == rival) return true;
  const ccodp& r = **rival;
  const ccodp_matrix_row& row = font.Table(kPairTable).RowOf(r.code);
  const int g = FindCodeGroup(row, r.code);
  if (g >= 0 && GroupRecords(row, g).size() >= 2 && GroupRecords(row, g)[0]->n() > r.n() + kOutweighingMargin) {
    return false;
  }
  return x.n() <= r.n() + kCloseMargin;
}

bool check_arabic_yeh_forms(ff& font, std::span<ccodp*> records) {
  const auto farsiYehRead = [](const ccodp* e) {
    return e->rec.view() == u"\u064A" && (e->pdf.view() == u"\uFBFE" || e->pdf.view() == u"\uFBFF");
  };
  const auto found = std::ranges::find_if(records, farsiYehRead);
  if (found == records.end()) return false;
  for (const ccodp_matrix_row& row : font.Table(kPairTable).rows) {
    for (int g = 0; g < row.GroupCount(); ++g) {
      const std::u16string_view pdf = GroupRecords(row, g)[0]->pdf.view();
      if (pdf == u"\uFBFC" || pdf == u"\uFBFD" || pdf == u"\u06CC") return false;
    }
  }
  if (found != records.begin()) std::iter_swap(records.begin(), found);
  return true;
}

// ---- The digit tests on the page image ----

namespace {

struct LetterBox {
  int left, top, right, bottom;
};

// Ink of the rows [from, to] of the box, from at most a few runs per row.
int RowsInk(const CImage& image, const LetterBox& box, int from, int to) {
  constexpr int kRunsPerRow = 5;
  std::array<PixelRun, kRunsPerRow + 1> runs;
  int ink = 0;
  for (int y = std::max(from, 0); y <= to && y < image.Height(); ++y) {
    const int n = GetRuns(image.Row(y), runs.data(), kRunsPerRow + 1, box.left, box.right);
    if (n == kRunListFull) {
      ink += box.right - box.left;
      continue;
    }
    for (int k = 0; k < n; ++k) ink += runs[k].Length();
  }
  return ink;
}

void stroke_mass_top_bottom(const CImage& image, const LetterBox& box, int* top, int* bottom) {
  *top = RowsInk(image, box, box.top, (box.bottom + 4 * box.top) / 5);
  *bottom = RowsInk(image, box, (box.top + 4 * box.bottom) / 5, box.bottom - 1);
}

// The largest component of the box that has holes, and the box of its holes.
struct HoledComponent {
  int allowedHoles;
  int inkArea = 0;
  int holeArea = 0;
  RECT box{};
  RECT holes{};
};

int keep_holed_component(const Contour& component, HoledComponent& state) {
  int holes = 0;
  int holeArea = 0;
  RECT holeBox{};
  for (const Contour* hole = component.holes; hole; hole = hole->next) {
    holeBox = holes == 0 ? hole->rect
                         : RECT{std::min(holeBox.left, hole->rect.left), std::min(holeBox.top, hole->rect.top),
                                std::max(holeBox.right, hole->rect.right), std::max(holeBox.bottom, hole->rect.bottom)};
    ++holes;
    holeArea += hole->area;
  }
  if (holes == 0) return 0;
  const int inkArea = component.area - holeArea;
  if (holes - 1 >= state.allowedHoles || inkArea < state.inkArea || holeArea < state.holeArea) return 0;
  state.inkArea = inkArea;
  state.holeArea = holeArea;
  state.box = component.rect;
  state.holes = holeBox;
  return 0;
}

HoledComponent FindHoledComponent(const CImage& image, const LetterBox& box, int allowedHoles) {
  HoledComponent state{.allowedHoles = allowedHoles};
  const RECT area{box.left, box.top, box.right, box.bottom};
  ImageSegmentContour(&image, &area, ContourMode::Tree,
                      [&](const Contour& component) { return keep_holed_component(component, state); });
  return state;
}

int Height(const RECT& r) { return r.bottom - r.top; }
int Width(const RECT& r) { return r.right - r.left; }

bool looks_like_holed_six(const CImage& image, const LetterBox& box) {
  const HoledComponent found = FindHoledComponent(image, box, 1);
  const int height = box.bottom - box.top;
  return (height - Height(found.box)) * 10 < height;
}

bool looks_like_seven(const CImage& image, const LetterBox& box) {
  int top = 0;
  int bottom = 0;
  stroke_mass_top_bottom(image, box, &top, &bottom);
  if (top < bottom) return false;
  constexpr int kRunsPerRow = 3;
  std::array<PixelRun, kRunsPerRow + 1> runs;
  int previous = -1;
  for (int y = (3 * box.top + box.bottom) / 4; y <= (box.top + 3 * box.bottom + 3) / 4 && y < image.Height(); ++y) {
    const int n = GetRuns(image.Row(y), runs.data(), kRunsPerRow + 1, box.left, box.right);
    if (n <= 0 || n > 2) return false;
    const int start = n == 2 && runs[1].Length() > runs[0].Length() ? runs[1].start : runs[0].start;
    if (previous >= 0 && start > previous) return false;
    previous = start;
  }
  return true;
}

bool looks_like_zero(const CImage& image, const LetterBox& box) {
  constexpr int kSlack = 2;
  const HoledComponent found = FindHoledComponent(image, box, 2);
  if ((box.bottom - box.top) - Height(found.box) > kSlack || (box.right - box.left) - Width(found.box) > kSlack) {
    return false;
  }
  if (Width(found.box) * 50 > Width(found.holes) * 100) return false;
  return Height(found.box) * 60 <= Height(found.holes) * 100;
}

// The letter's box, clipped to the image.
LetterBox BoxOnImage(const CImage& image, const CVoteObj& letter) {
  return {std::clamp(letter.Left(), 0, image.Width()), std::clamp(letter.Top(), 0, image.Height()),
          std::clamp(letter.Right(), 0, image.Width()), std::clamp(letter.Bottom(), 0, image.Height())};
}

// A solid round dot fills about three quarters of its box (a disc, pi / 4); letters and stars, with their holes and
// strokes, much less, and a filled square all of it.
constexpr int kDotFillLeastPerCent = 65;
constexpr int kDotFillMostPerCent = 90;
// A dot is about as high as wide: neither side longer than four thirds of the other.
constexpr int kDotSideRatioTop = 4;
constexpr int kDotSideRatioBottom = 3;
// A list's bullet is a good share of the text's size high, unlike a full stop or a middle dot, and stands off the
// base line by at least this share of its own height: TeX's bullet, centred on the axis of its formulas, stands a
// little more than a tenth of its height above the line.
constexpr int kBulletLeastSizePerCent = 25;
constexpr int kBulletMostSizePerCent = 60;
constexpr int kBulletRiseShare = 10;
constexpr int kFewestDotPixels = 3;

// Whether the box shows one solid round dot that stands off the base line, as a list's bullet does. Only the rows
// above the base line are looked at: the box of a bullet set larger than its list's text reaches below its line,
// where the tops of the next line's letters stand, and the dot itself never does.
bool shows_bullet(const CImage& image, const LetterBox& box, int baseline, int size) {
  constexpr int kRunsPerRow = 1;
  std::array<PixelRun, kRunsPerRow + 1> runs;
  const int lowest = std::min(box.bottom, baseline);
  int top = -1, bottom = -1, left = box.right, right = box.left, ink = 0;
  for (int y = box.top; y < lowest; ++y) {
    const int n = GetRuns(image.Row(y), runs.data(), kRunsPerRow + 1, box.left, box.right);
    if (n == 0) {
      if (top >= 0 && bottom < 0) bottom = y;
      continue;
    }
    // A second run in a row, or ink again below a blank row, is no single solid dot.
    if (n != 1 || bottom >= 0) return false;
    if (top < 0) top = y;
    left = std::min(left, runs[0].start);
    right = std::max(right, runs[0].start + runs[0].Length());
    ink += runs[0].Length();
  }
  if (top < 0) return false;
  if (bottom < 0) bottom = lowest;
  const int height = bottom - top;
  const int width = right - left;
  if (height < kFewestDotPixels || width < kFewestDotPixels) return false;
  if (kDotSideRatioBottom * height > kDotSideRatioTop * width ||
      kDotSideRatioBottom * width > kDotSideRatioTop * height) {
    return false;
  }
  const int area = height * width;
  if (100 * ink < kDotFillLeastPerCent * area || 100 * ink > kDotFillMostPerCent * area) return false;
  if (100 * height < kBulletLeastSizePerCent * size || 100 * height > kBulletMostSizePerCent * size) return false;
  return kBulletRiseShare * (baseline - bottom) >= height;
}

}  // namespace

bool shows_bullet(codeconv& context, const ccodp& record) {
  constexpr size_t kLettersLookedAt = 3;
  const CPage* page = context.Pdf().GetPage();
  const CImage* image = page ? page->GetImage(II_OCR) : nullptr;
  if (record.occ.empty() || !image || !image->HasPixels() || image->GetBitsPerPixel() != 1) return false;
  for (size_t k = 0; k < std::min(record.occ.size(), kLettersLookedAt); ++k) {
    const CVoteObj& letter = context.Pdf()[record.occ[k]];
    const LetterBox box = BoxOnImage(*image, letter);
    if (box.right <= box.left || box.bottom <= box.top) return false;
    if (!shows_bullet(*image, box, letter.letter.baseLine, letter.letter.textSize)) return false;
  }
  return true;
}

DigitVerdict check_digit_confusion(codeconv& context, const ccodp& record) {
  if (record.pdf.length != 1 || record.rec.length != 1 || record.occ.empty()) return kDigitUnknown;
  const char16_t pdf = record.pdf.text[0];
  const char16_t rec = record.rec.text[0];
  const bool known =
      (pdf == u'2' && (rec == u'7' || rec == u'0')) || (pdf == u'7' && rec == u'5') || (pdf == u'6' && rec == u'1');
  if (!known) return kDigitUnknown;
  const CPage* page = context.Pdf().GetPage();
  const CImage* image = page ? page->GetImage(II_OCR) : nullptr;
  if (!image || !image->HasPixels() || image->GetBitsPerPixel() != 1) return kDigitUnknown;
  const LetterBox box = BoxOnImage(*image, context.Pdf()[record.occ.front()]);
  if (box.right <= box.left || box.bottom <= box.top) return kDigitUnknown;
  if (pdf == u'2' && rec == u'7') {
    int top = 0;
    int bottom = 0;
    stroke_mass_top_bottom(*image, box, &top, &bottom);
    return top <= bottom ? kDigitPdfStays : kDigitReadingWins;
  }
  if (pdf == u'2') return looks_like_zero(*image, box) ? kDigitReadingWins : kDigitPdfStays;
  // A seven or a holed six that the image confirms keeps the PDF digit.
  if (pdf == u'7') return looks_like_seven(*image, box) ? kDigitPdfStays : kDigitReadingWeak;
  return looks_like_holed_six(*image, box) ? kDigitPdfStays : kDigitReadingWeak;
}

}  // namespace velmora
