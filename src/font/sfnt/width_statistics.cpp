// How well an installed font's letter widths fit the widths that a document asks for.
#include <cmath>

#include "font/sfnt/truetype_font_impl.h"

namespace velmora::font {
namespace {

// One stretch of the wanted-widths vector: entry start + n belongs to the character firstCode + n.
struct WidthRun {
  unsigned long start;
  unsigned long count;
  unsigned int firstCode;
};
// The runs lie end to end, 62 entries in all: digits from 0, capitals from 10, small letters from
// 36.
constexpr WidthRun kDigits = {0, 10, '0'};
constexpr WidthRun kCapitals = {10, 26, 'A'};
constexpr WidthRun kSmallLetters = {36, 26, 'a'};

// Above this spread (times 1000) the ratios do not agree on one factor.
constexpr double kMostSpread = 15.0;
// The spread is a variance, so the limit is 0.015. Ratios 0.9 and 1.1 have 0.01 and pass; 0.8 and
// 1.2 have 0.04 and do not.
constexpr double kSpreadScale = 1000.0;

}  // namespace

// Appends to ratios without clearing it, so that several runs can share one vector. A widths
// vector shorter than the run simply ends the loop early.
void TrueTypeFont::calculateWidthStatistic(const std::vector<unsigned short>& widths, unsigned long start,
                                           unsigned long count, unsigned int firstCode, double scale,
                                           std::vector<double>& ratios, bool withZeros) const {
  for (unsigned long i = start; i < widths.size() && i < start + count; ++i) {
    // An unknown width adds nothing, even with withZeros, and so does not count as a missing
    // letter.
    if (widths[i] == 0) continue;
    const unsigned int glyph = getGlyphIndexByUnicode(firstCode + static_cast<unsigned int>(i - start));
    // Glyph 0 is the font's missing-glyph shape, so it counts as no glyph, just as kNoGlyph does.
    if (glyph != 0 && glyph != kNoGlyph) {
      const double advance = isGlyphInFont(glyph) ? getGlyphAdvanceSize(glyph) : 0.0;
      // Wanted over own width: 500 at 1000 per em in a font of 2048 units is 1024, and an own
      // advance of 1280 gives 0.8. Below 1 the font is wider than wanted.
      ratios.push_back(widths[i] * scale / advance);
    } else if (withZeros) {
      ratios.push_back(0.0);
    }
  }
}

void TrueTypeFont::calculateWidthStatisticArray(unsigned short widthUnits, const std::vector<unsigned short>& widths,
                                                std::vector<double>& ratios, bool withZeros, bool withDigits) const {
  // Converts wanted widths to font units, the measure of the glyph advances.
  const double scale = static_cast<double>(getFontUnit()) / widthUnits;
  for (const WidthRun& run : {kDigits, kCapitals, kSmallLetters})
    if (withDigits || run.start != kDigits.start)
      calculateWidthStatistic(widths, run.start, run.count, run.firstCode, scale, ratios, withZeros);
}

double TrueTypeFont::getSubstitutionFontWidthRatioMean(unsigned short widthUnits,
                                                       const std::vector<unsigned short>& widths) const {
  std::vector<double> ratios;
  // Missing letters are left out here, so the result speaks only for the letters the font has.
  calculateWidthStatisticArray(widthUnits, widths, ratios, false, true);
  if (ratios.empty()) return 1.0;
  double sum = 0.0;
  size_t count = 0;
  for (const double ratio : ratios)
    if (ratio != 0.0) sum += ratio, ++count;
  const double mean = sum / static_cast<double>(count);
  double spread = 0.0;
  for (const double ratio : ratios)
    if (ratio != 0.0) spread += (mean - ratio) * (mean - ratio);
  spread /= static_cast<double>(count);
  if (spread * kSpreadScale > kMostSpread) return 1.0;
  // A font narrower than asked is worse than a wider one: count only half of an excess.
  double total = 0.0;
  // 1.2 counts as 1.1, while 0.8 stays 0.8, so the result is not the plain mean tested above.
  for (const double ratio : ratios) total += ratio >= 1.0 ? (ratio - 1.0) * 0.5 + 1.0 : ratio;
  return total / static_cast<double>(ratios.size());
}

double TrueTypeFont::getSubstitutionFontWidthRatioAbsoluteMean(unsigned short widthUnits,
                                                               const std::vector<unsigned short>& widths) const {
  std::vector<double> ratios;
  // Digits are left out, and each missing letter enters as 0.0 to be penalised below.
  calculateWidthStatisticArray(widthUnits, widths, ratios, true, false);
  // With no known letter width there is nothing to compare, and the result equals that of a
  // perfect fit.
  if (ratios.empty()) return 0.0;
  double sum = 0.0;
  // A shortfall weighs double: 0.8 adds 0.4, 1.25 adds 0.25, and the 0.0 of a missing letter adds
  // 2.
  for (const double ratio : ratios) sum += ratio < 1.0 ? 2.0 * (1.0 - ratio) : ratio - 1.0;
  return sum / static_cast<double>(ratios.size());
}

}  // namespace velmora::font
