/*
 * Fills white gaps that cut through the black strokes of a 1-bit image. A pass for gaps one pixel
 * wide runs first and one for gaps two pixels wide follows, so the second reads what the first has
 * filled. Each pass counts the windows that hold holes and writes to the image only when the
 * counts pass its limits. Both append their measurements to one report string.
 */
#include "imaging/filters/white_holes.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "core/tunables/array_tunable.h"
#include "support/format.h"
#include "support/system.h"

namespace velmora {
namespace {

INT_THRESHOLD detect_one_pixel("img_whiteholes_detect1pix", 1);
INT_THRESHOLD detect_two_pixels("img_whiteholes_detect2pix", 1);
INT_THRESHOLD write_result("img_whiteholes_writeresult", 0);
ARRAY_THRESHOLD result_text("_Info_img_whiteholes_result", nullptr, 255);

// Rows are read in windows of 32 pixels, one every 16.
constexpr int kWindowStep = 16;
// Bits 27 to 12 are pixels 4 to 19 of a window. As windows start 16 pixels apart, no pixel is
// tested twice.
constexpr uint32_t kOnePixelTested = 0x0FFFF000;
// Leaves room for a pair and the ink on both sides of it, so a pair's left pixel can only be in
// bits 27 to 12 and no pair is found twice.
constexpr uint32_t kTwoPixelsTested = 0x1FFFFC00;

constexpr int kMostHarmlessHoles = 4500;
constexpr int kMostHarmlessHolesInRow = 3;

constexpr int kBandCentre = 1800;
constexpr int kBandReach = 100;
constexpr int kFewestBandHoles = 34;
constexpr int kFewestHolesBesidePeak = 8;
constexpr int kMostBandWindows = 5;

// What lies beyond the row's end reads as white.
uint32_t WindowAt(const CImage& image, int y, size_t first_byte) {
  const uint8_t* row = image.Row(y);
  uint32_t window = 0;
  for (size_t i = first_byte; i < first_byte + 4; ++i) window = window << 8 | (i < image.RowBytes() ? row[i] : 0);
  return window;
}

void Blacken(CImage& image, int y, size_t first_byte, uint32_t pixels) {
  uint8_t* row = image.Row(y);
  // Stays inside the row: a gap needs ink on its right, and what lies beyond the end reads as
  // white, so no bit is set there.
  for (size_t i = first_byte; pixels != 0; ++i, pixels <<= 8) row[i] |= static_cast<uint8_t>(pixels >> 24);
}

uint32_t OnePixelGaps(uint32_t window) { return ~window & window << 1 & window >> 1 & kOnePixelTested; }

uint32_t TwoPixelGaps(uint32_t window) {
  window &= kTwoPixelsTested;
  // Marks the left pixel of black, white, white, black: 1001 gives 0100, and the next line widens
  // that to 0110.
  const uint32_t first_of_pair = window >> 1 & ~window & ~(window << 1) & window << 2;
  return first_of_pair | first_of_pair >> 1;
}

// The gaps of row y that lie under gaps of the row above.
uint32_t OnePixelHoles(const CImage& image, int y, int window) {
  const uint32_t gaps = OnePixelGaps(WindowAt(image, y, 2 * window));
  return gaps == 0 ? 0 : gaps & OnePixelGaps(WindowAt(image, y - 1, 2 * window));
}

// The gaps that rows y and y + 1 share, unless ink closes them above or below.
uint32_t TwoPixelHoles(const CImage& image, int y, size_t first_byte) {
  const uint32_t gaps = TwoPixelGaps(WindowAt(image, y, first_byte)) & TwoPixelGaps(WindowAt(image, y + 1, first_byte));
  // A single black pixel above or below a shared gap drops all gaps of this window, not just the
  // one it touches.
  return gaps & (WindowAt(image, y - 1, first_byte) | WindowAt(image, y + 2, first_byte)) ? 0 : gaps;
}

// Counts windows, not holes: three holes in one window of a row add 1. A failed lock leaves zeros,
// hence no fault.
bool CountWhiteHoles1(const CImage& image, std::string& report, std::vector<int>& row_counts) {
  const int64_t start = RecGetTime();
  const ImageReadLock reading(image);
  row_counts.assign(image.Height(), 0);
  for (int y = 1; reading && y < image.Height() - 1; ++y) {
    for (int i = 0; i < image.Width() / kWindowStep; ++i) row_counts[y] += OnePixelHoles(image, y, i) != 0;
  }
  const int total = std::reduce(row_counts.begin(), row_counts.end());
  report += Format("%5d, %3lu, ", total, RecGetTime() - start);
  return total > kMostHarmlessHoles;
}

// Of each run of rows with holes, keeps those that come near the worst one.
void KeepWorstRows(std::vector<int>& counts) {
  // Rows past the end count as 0, which ends a run at the last row. Three zero rows end a run; one
  // or two do not.
  const auto count_at = [&](size_t y) { return y < counts.size() ? counts[y] : 0; };
  for (size_t first = 0, end = 0; first < counts.size(); first = end + 1) {
    end = first;
    if (counts[first] == 0) continue;
    while (count_at(end) + count_at(end + 1) + count_at(end + 2) != 0) ++end;
    const std::span run = std::span(counts).subspan(first, end - first);
    const int worst = std::ranges::max(run);
    for (int& count : run) {
      // For counts 12, 0, 5, 4 the limit is 12 / 3 = 4, so 5 stays and 4 becomes 0.
      if (worst <= kMostHarmlessHolesInRow || count <= worst / 3) count = 0;
    }
  }
}

void FillWhiteHoles1(CImage& image, std::vector<int> row_counts) {
  KeepWorstRows(row_counts);
  const ImageWriteLock writing(image);
  for (int y = 1; writing && y < image.Height(); ++y) {
    if (row_counts[y] == 0) continue;
    // Fills the upper of the two rows compared, because row y must stay unchanged until it has
    // been compared with row y + 1.
    for (int i = 0; i < image.Width() / kWindowStep; ++i) Blacken(image, y - 1, 2 * i, OnePixelHoles(image, y, i));
  }
}

struct HoleBand {
  size_t WindowByte(int window) const { return first_byte + 2 * window; }

  size_t first_byte = 0;
  int first_window = 0;
  int last_window = 0;
};

// The pair test at row y reads rows y - 1 to y + 2. Images of fewer than five rows are not tested.
int LastPairRow(const CImage& image) { return image.Height() - 4; }

std::optional<HoleBand> FindWhiteHoleBand2(const CImage& image, int centre, std::string& report) {
  const int64_t start = RecGetTime();
  const int left = std::max(centre - kBandReach, 0), right = std::min(centre + kBandReach, image.Width());
  // On an image at least 1900 pixels wide this is byte 212, and the 12 windows test columns 1700
  // to 1891.
  HoleBand band = {.first_byte = static_cast<size_t>(left / 8)};
  const int windows = std::max(right - left, 0) / kWindowStep;
  std::vector<int> counts(std::max(windows, 1));
  const ImageReadLock reading(image);
  for (int y = 1; reading && y <= LastPairRow(image); ++y) {
    for (int i = 0; i < windows; ++i) counts[i] += TwoPixelHoles(image, y, band.WindowByte(i)) != 0;
  }

  const int total = std::reduce(counts.begin(), counts.end());
  const int peak = static_cast<int>(std::ranges::max_element(counts) - counts.begin());
  const bool has_peak = total >= kFewestBandHoles && counts[peak] >= total / 4;
  int& first = band.first_window;
  int& last = band.last_window;
  int in_band = 0;
  if (has_peak) {
    first = last = peak;
    while (first > 0 && counts[first - 1] >= kFewestHolesBesidePeak) --first;
    while (last + 1 < windows && counts[last + 1] >= kFewestHolesBesidePeak) ++last;
    in_band = std::reduce(counts.begin() + first, counts.begin() + last + 1);
  }

  report += "|, ";
  for (const int count : counts) report += Format("%5u, ", count);
  report += Format("|, %5u, %3d, %3d, %3d, %5u, %3lu, ", total, first, peak, last, in_band, RecGetTime() - start);
  // At most a quarter of the holes may lie outside a band of one window, or a fifth outside a
  // wider one: of 40 holes, 10 or 8.
  const bool concentrated = (total - in_band) * (first == last ? 4 : 5) <= total;
  if (!has_peak || last - first >= kMostBandWindows || !concentrated) return std::nullopt;
  return band;
}

void FillWhiteHoles2(CImage& image, const HoleBand& band) {
  // The test reads a copy, since a pair filled in row y would count as ink above row y + 1 and
  // stop the fill there.
  const ImagePtr before = image.Copy();
  if (!before) return;
  const ImageWriteLock writing(image);
  const ImageReadLock reading(*before);
  for (int y = 1; writing && reading && y <= LastPairRow(image); ++y) {
    for (int i = band.first_window; i <= band.last_window; ++i) {
      Blacken(image, y, band.WindowByte(i), TwoPixelHoles(*before, y, band.WindowByte(i)));
    }
  }
}

}  // namespace

void RepairWhiteHoles(CImage& image) {
  std::string report = "\",";
  if (detect_one_pixel) {
    std::vector<int> row_counts;
    const bool found = CountWhiteHoles1(image, report, row_counts);
    report += found ? "1," : "0,";
    if (found) FillWhiteHoles1(image, std::move(row_counts));
  }
  if (detect_two_pixels) {
    const std::optional<HoleBand> band = FindWhiteHoleBand2(image, kBandCentre, report);
    report += band ? "1," : "0,";
    if (band) FillWhiteHoles2(image, *band);
  }
  if (write_result) result_text.set_value((report + '"').c_str());
}

}  // namespace velmora
