/*
 * Finds the name of a paper from its width and height in twips. PaperName first tries the regular
 * series, whose sides are computed by Side, and then goes through a table of single formats; the
 * first whose two sides both equal the given ones wins. A series is tried upright and turned,
 * whereas the table is compared just as it stands. A size that matches nothing is called "Custom",
 * so the caller gets a name in any case.
 */
#include <cmath>

#include "geometry/rect.h"
#include "output/xml/schema/words.h"
#include "support/format.h"

namespace velmora {
namespace {

// Width comes before height, and a row matches in that order alone. A turned format thus needs a
// row of its own, as "Letter Rotated" has; Legal has none, so 20160 by 12240 ends up as "Custom".
struct Paper {
  const char* name;
  _LS_PAGESIZE twips;
};

// clang-format off
constexpr Paper kPapers[] = {
    {"Letter", {12240, 15840}},
    {"Letter Rotated", {15840, 12240}},
    {"Letter Extra", {13680, 17280}},
    {"Letter Extra Rotated", {17280, 13680}},
    {"Letter Plus", {12240, 18274}},
    {"Legal", {12240, 20160}},
    {"Legal Extra", {13680, 21600}},
    {"Executive", {10440, 15120}},
    {"Statement", {7920, 12240}},
    {"Folio", {12240, 18720}},
    {"Ledger", {24480, 15840}},
    {"Tabloid Extra", {16834, 25920}},
    {"9x11", {12960, 15840}},
    {"10x11", {14400, 15840}},
    {"10x14", {14400, 20160}},
    {"11x17", {15840, 24480}},
    {"12x11", {17280, 15840}},
    {"15x11", {21600, 15840}},
    {"C size sheet", {24480, 31680}},
    {"D size sheet", {31680, 48960}},
    {"E size sheet", {48960, 63360}},
    {"US Std Fanfold", {21420, 15840}},
    {"German Std Fanfold", {12240, 17280}},
    {"A3 Extra", {18255, 25228}},
    {"A4 Extra", {13349, 18274}},
    {"A4 Plus", {11905, 18708}},
    {"A5 Extra", {9864, 13322}},
    {"B5 (ISO) Extra", {11395, 15647}},
    {"SuperA", {12869, 20182}},
    {"SuperB", {17291, 27609}},
    {"Quarto", {12188, 15590}},
    {"Envelope #9", {5580, 12780}},
    {"Envelope #10", {5940, 13680}},
    {"Envelope #11", {6480, 14940}},
    {"Envelope #12", {6480, 15840}},
    {"Envelope #14", {7200, 16560}},
    {"Envelope Monarch", {5580, 10800}},
    {"Envelope Personal", {5220, 9360}},
    {"Envelope B4", {14173, 20012}},
    {"Envelope B5", {9977, 14173}},
    {"Envelope B6", {9977, 7086}},
    {"Envelope C3", {18368, 25965}},
    {"Envelope C4", {12982, 18368}},
    {"Envelope C5", {9184, 12982}},
    {"Envelope C6", {6462, 9184}},
    {"Envelope C65", {6462, 12982}},
    {"Envelope DL", {6236, 12472}},
    {"Envelope Invite", {12472, 12472}},
    {"Japanese Postcard", {5669, 8390}},
    {"Japanese Double Postcard", {11338, 8390}},
    {"Japanese Envelope Kaku #2", {13606, 18822}},
    {"Japanese Envelope Kaku #3", {12245, 15703}},
    {"Japanese Envelope Chou #3", {6803, 13322}},
    {"Japanese Envelope Chou #4", {5102, 11622}},
    {"Japanese Envelope You #4", {5952, 13322}},
    {"Japanese Envelope You #4 Rotated", {13322, 5952}},
    {"PRC 16K", {8277, 12188}},
    {"PRC 16K Rotated", {14740, 10658}},
    {"PRC 32K", {5499, 8560}},
    {"PRC 32K Rotated", {10431, 7370}},
    {"PRC Envelope #1", {5782, 9354}},
    {"PRC Envelope #2", {5782, 9977}},
    {"PRC Envelope #3", {7086, 9977}},
    {"PRC Envelope #4", {6236, 11792}},
    {"PRC Envelope #6", {6803, 13039}},
    {"PRC Envelope #7", {9070, 13039}},
    {"PRC Envelope #8", {6803, 17518}},
};
// clang-format on

// Each size of a series is half the one before, and its sides are as 1 to the square root of 2.
struct Series {
  // Takes the number of the size as its one %d: "A%d" with 4 becomes "A4".
  const char* name_format;
  double millimetres;
  double exponent;  // the width of size 0 is millimetres * 2^exponent
};

// The exponent sets where a series starts: with 0 the width of size 0 is the full 1000 mm, with
// -0.25 about 841 mm. The two B series differ in the base length, and the suffix keeps their names
// apart.
constexpr Series kSeries[] = {{"A%d", 1000, -0.25}, {"B%d", 1000, 0}, {"C%d", 1000, -0.125}, {"B%d (JIS)", 1030, 0}};
constexpr int kSmallestOfSeries = 8;

// One halving of the area divides a side by the square root of 2, so two halvings cut the side in
// half.
int Side(const Series& series, int halvings) {
  return static_cast<int>(series.millimetres * std::exp2(series.exponent - halvings / 2.0) * 1440 / 25.4);
}

}  // namespace

std::string PaperName(_LS_PAGESIZE size) {
  for (const Series& series : kSeries) {
    for (int number = 0; number <= kSmallestOfSeries; ++number) {
      // The height of a size is the width of the one before it. Size 0 has no predecessor, so it
      // asks for -1 halvings, which gives the longer side of size 0.
      const int width = Side(series, number), height = Side(series, number - 1);
      if (size == SIZE{width, height}) return Format(series.name_format, number);
      if (size == SIZE{height, width}) return Format(series.name_format, number) + " Rotated";
    }
  }
  // Reached once no series has matched, so a series name takes precedence over a row with the same
  // sides.
  for (const Paper& paper : kPapers) {
    if (paper.twips == size) return paper.name;
  }
  return "Custom";
}

}  // namespace velmora
