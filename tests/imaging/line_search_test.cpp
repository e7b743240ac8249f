#include "imaging/lines/line_search.h"

#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <array>
#include <cmath>
#include <random>
#include <string_view>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "imaging/lines/frames.h"
#include "imaging/lines/rule_erasure.h"
#include "imaging/lines/streaks.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/program.h"

namespace velmora::test {
namespace {

using Lines = std::vector<RECLINE>;

struct Found {
  explicit Found(const Picture& picture, bool solid_check = false) : image(ToImage(picture)) {
    EXPECT_EQ(DecompSearchLinesHV(*image, solid_check, nullptr, horizontal, vertical), REC_OK);
  }

  std::vector<tagRECRECT> Frames(int min_side = 60) const {
    std::vector<tagRECRECT> frames;
    EXPECT_EQ(ImgSearchRect(*image, horizontal, vertical, frames, min_side, min_side), REC_OK);
    return frames;
  }

  // The lines as the page keeps them.
  std::vector<RLINE> PageLines() const {
    std::vector<RLINE> lines;
    for (const bool vertical : {false, true}) {
      for (const RECLINE& line : vertical ? this->vertical : horizontal) {
        const uint16_t direction = vertical ? RL_VERTICAL : RL_HORIZONTAL;
        lines.push_back({line.x1, line.y1, line.x2, line.y2, line.width, LS_SOLID, REC_NO_COLOR, 0, direction, 0});
      }
    }
    return lines;
  }

  ImagePtr image;
  Lines horizontal, vertical;
};

int Deviation(const RECT& a, const RECT& b) {
  return std::max(
      {std::abs(a.left - b.left), std::abs(a.top - b.top), std::abs(a.right - b.right), std::abs(a.bottom - b.bottom)});
}

RECT AsRect(const RECLINE& line) { return {line.x1, line.y1, line.x2, line.y2}; }

// Whether a line runs through the middle of the rule from end to end, within 3 pixels, and is as thick.
bool HasRule(const Lines& lines, const RECT& rule) {
  const POINT middle = Center(rule);
  const RECT axis = Width(rule) > Height(rule) ? RECT{rule.left, middle.y, rule.right, middle.y}
                                               : RECT{middle.x, rule.top, middle.x, rule.bottom};
  return std::ranges::any_of(lines, [&](const RECLINE& line) {
    return Deviation({line.x1, line.y1, line.x2, line.y2}, axis) <= 3 &&
           line.width == std::min(Width(rule), Height(rule));
  });
}

class LineSearch : public testing::Test {
  StartedLibrary library_;
};

TEST_F(LineSearch, FindsEveryRuleOfAGridWithTextAndNoOther) {
  for (const int thickness : {1, 3, 8}) {
    SCOPED_TRACE(thickness);
    PagePainter page = PagePainter::A4();
    page.Paragraph({200, 200, 2200, 900}, Prose(250));
    std::vector<RECT> rules;
    for (int y = 1000; y <= 3000; y += 400) rules.push_back({200, y, 2200 + thickness, y + thickness});
    for (int x = 200; x <= 2200; x += 500) rules.push_back({x, 1000, x + thickness, 3000 + thickness});
    for (const RECT& rule : rules) page.Fill(rule);
    for (int cell = 0; cell < 20; ++cell) {
      page.Paragraph(RectOfSize({440, 340}, {230 + cell % 4 * 500, 1030 + cell / 4 * 400}), Prose(25, cell));
    }
    const Found found(page.Pixels());
    EXPECT_EQ(found.horizontal.size(), 6u);
    EXPECT_EQ(found.vertical.size(), 5u);
    for (const RECT& rule : rules) {
      EXPECT_TRUE(HasRule(Width(rule) > Height(rule) ? found.horizontal : found.vertical, rule))
          << rule.left << "," << rule.top;
    }
    const std::vector<tagRECRECT> frames = found.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LE(Deviation(frames[0].rect, Offset({200, 1000, 2200, 3000}, thickness / 2, thickness / 2)), 3);
  }
}

// A streak that a drum or a scan head draws through the print has letters against both its sides; the rule between two
// columns, the side of a table and a rule beside a short paragraph keep clear of the text.
// A black band that holds a line of white print, as a running head, a table's header row or a label does, is print
// and no rule; a band as thick without print, or speckled only, is a rule. Both directions, at two resolutions.
TEST_F(LineSearch, TellsABandOfWhitePrintFromAThickRule) {
  for (const int dpi : {300, 200}) {
    for (const bool upright : {false, true}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi" << (upright ? ", turned" : ""));
      const auto at = [dpi](int pixels_at_300) { return pixels_at_300 * dpi / 300; };
      PagePainter page = PagePainter::A4(dpi);
      page.Paragraph({at(200), at(200), at(2200), at(700)}, Prose(120));
      const RECT printed{at(150), at(900), at(2250), at(960)};
      page.Fill(printed);
      page.Line(at(200), at(942), "Chapter 4: Letters with the Class or the Package", {.points = 12, .gray = 255});
      page.Line(at(1900), at(942), "219", {.points = 12, .gray = 255});
      const RECT solid{at(150), at(1200), at(2250), at(1250)};
      page.Fill(solid);
      Picture drawn = WithNoise(page.Pixels(), 20);
      if (upright) drawn = TurnedRight(drawn);
      const Found found(drawn);
      const Lines& lines = upright ? found.vertical : found.horizontal;
      const auto turned = [&](const RECT& rect) {
        return upright ? RECT{drawn.width - rect.bottom, rect.left, drawn.width - rect.top, rect.right} : rect;
      };
      EXPECT_TRUE(std::ranges::any_of(lines, [&](const RECLINE& line) {
        return IsOverlapRects(Inflate(AsRect(line), 1, 1), turned(solid)) && line.width >= at(40);
      }));
      EXPECT_TRUE(std::ranges::none_of(
          lines, [&](const RECLINE& line) { return IsOverlapRects(Inflate(AsRect(line), 1, 1), turned(printed)); }));
    }
  }
}

// A mid-gray band with a row of white print, as a gray scan binarized it. The search takes the solid black above the
// letters for a line of its own: that part alone holds no letters, but the band it belongs to does, and no part of it
// is a rule.
TEST_F(LineSearch, NoPartOfABandOfWhitePrintIsARule) {
  constexpr int kBandTop = 48, kBandBottom = 144;
  const std::string path = SourceFolder() + "tests/data/imaging/white-print-on-gray-band-300dpi.tif";
  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &page, 0), REC_OK);
  const Found found(ToPicture(*static_cast<CPage*>(page)->GetImage(II_CURRENT)));
  ASSERT_EQ(kRecFreeImg(page), REC_OK);
  EXPECT_TRUE(std::ranges::none_of(found.horizontal, [&](const RECLINE& line) {
    return std::max(line.y1, line.y2) >= kBandTop && std::min(line.y1, line.y2) < kBandBottom;
  }));
}

TEST_F(LineSearch, TellsAStreakThroughPrintFromARule) {
  struct Case {
    const char* what;
    int columns, gutter;
    RECT line;
    bool streak;
    bool dusty = false;  // a gray scan leaves specks on both sides of every line; they are no print
  };
  const Case cases[] = {
      {"streak through one column", 1, 0, {1100, 0, 1102, 3508}, true},
      {"wide streak through one column", 1, 0, {1400, 0, 1405, 3508}, true},
      {"rule in the gutter", 2, 120, {1239, 150, 1241, 3350}, false},
      {"rule in a dusty gutter", 2, 120, {1239, 150, 1241, 3350}, false, true},
      {"rule beside a short paragraph", 1, 0, {2260, 150, 2263, 3350}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    PagePainter page = PagePainter::A4();
    const RECT area{200, 200, 2200, 3300};
    if (test.columns == 1) {
      page.Paragraph(area, Prose(900));
    } else {
      page.Columns(area, test.columns, test.gutter, Prose(900));
    }
    page.Fill(test.line);
    for (int y = test.line.top; test.dusty && y < test.line.bottom; y += 23) {
      page.Fill({test.line.left - 7, y, test.line.left - 5, y + 2});
      page.Fill({test.line.right + 4, y + 11, test.line.right + 6, y + 13});
    }
    const Found found(page.Pixels());
    const auto line = std::ranges::find_if(found.vertical, [&](const RECLINE& candidate) {
      return std::abs(candidate.x1 - (test.line.left + test.line.right) / 2) <= 3 &&
             std::abs(candidate.y2 - candidate.y1) > Height(test.line) / 2;
    });
    ASSERT_NE(line, found.vertical.end());
    EXPECT_EQ(IsStreakThroughPrint(*found.image, *line), test.streak);
  }
}

// A scanned table's row rules cross its column rule with ragged edges: the rows beside a rule are inked in pieces on
// both sides of the column rule, and are that rule's edge, not print.
TEST_F(LineSearch, AColumnRuleCrossedByRaggedRowRulesIsNoStreak) {
  PagePainter page = PagePainter::A4();
  const RECT rule{1200, 400, 1203, 2400};
  page.Fill(rule);
  for (int y = rule.top; y < rule.bottom; y += 100) {
    page.Fill({600, y, 1800, y + 3});
    for (int x = 600; x < 1800; x += 5) page.Fill({x, y + 3, x + 2, y + 4});
  }
  const Found found(page.Pixels());
  const auto line = std::ranges::find_if(found.vertical, [&](const RECLINE& candidate) {
    return std::abs(candidate.x1 - (rule.left + rule.right) / 2) <= 3 && candidate.y2 - candidate.y1 > Height(rule) / 2;
  });
  ASSERT_NE(line, found.vertical.end());
  EXPECT_FALSE(IsStreakThroughPrint(*found.image, *line));
}

// A streak wavers off the straight line fitted to it as the paper moves. Its course follows its ink, band by band:
// every pixel of the streak lies in a strip of it, and the strips stay narrow, so that the print beside it is left
// alone.
TEST_F(LineSearch, TheCourseOfAStreakHoldsAllOfItsInk) {
  constexpr int kWidth = 3, kWaver = 4;
  PagePainter page = PagePainter::A4();
  page.Paragraph({200, 200, 2200, 3300}, Prose(900));
  const auto streak_left = [](int y) { return 1100 + int(std::lround(kWaver * std::sin(y / 300.0))); };
  for (int y = 0; y < page.Pixels().height; ++y) page.Fill({streak_left(y), y, streak_left(y) + kWidth, y + 1});
  const Found found(page.Pixels());
  const auto line = std::ranges::find_if(found.vertical, [](const RECLINE& candidate) {
    return std::abs(candidate.x1 - 1100) <= 8 && std::abs(candidate.y2 - candidate.y1) > 3000;
  });
  ASSERT_NE(line, found.vertical.end());
  const std::vector<RECT> course = StreakCourse(*found.image, *line);
  ASSERT_FALSE(course.empty());
  for (const RECT& strip : course) EXPECT_LE(Width(strip), kWidth + kWaver + 4) << strip.top;
  int missed = 0;
  for (int y = std::min(line->y1, line->y2); y < std::max(line->y1, line->y2); ++y) {
    const auto strip = std::ranges::find_if(course, [&](const RECT& band) { return band.top <= y && y < band.bottom; });
    missed += strip == course.end() || streak_left(y) < strip->left || streak_left(y) + kWidth > strip->right;
  }
  EXPECT_EQ(missed, 0);
}

TEST_F(LineSearch, FollowsASlopeUpToItsLimit) {
  PagePainter page(1400, 400);
  page.Fill({200, 200, 1200, 204});
  const ImagePtr image = ToImage(Skewed(page.Pixels(), std::atan(0.03) * 180 / M_PI));
  Lines lines;
  ASSERT_EQ(ImgSearchLine2(*image, nullptr, {.min_length = 60, .max_thickness = 25}, lines), REC_OK);
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(ImgSearchLine2(*image, nullptr, {.min_length = 60, .max_thickness = 25, .max_slope = 50}, lines), REC_OK);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(Deviation({lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}, {200, 187, 1200, 217}), 3);
}

TEST_F(LineSearch, TellsDottedAndDashedRulesFromWornOnes) {
  const struct {
    int ink, gap;
    bool solid;
  } cases[] = {{3, 3, false}, {6, 4, false}, {16, 4, false}, {30, 15, false}, {147, 3, true}};
  for (const auto [ink, gap, solid] : cases) {
    PagePainter page(1200, 200);
    for (int x = 100; x < 1000; x += ink + gap) page.Fill({x, 100, x + ink, 103});
    EXPECT_EQ(Found(page.Pixels()).horizontal.size(), solid ? 1u : 0u) << ink << "/" << gap;
  }
}

// A light gray rule printed in one bit is a checker of dots: each column of it touches the next at a corner only.
TEST_F(LineSearch, FindsAGrayRuleDitheredIntoACheckerOfDots) {
  for (const int thickness : {2, 3}) {
    Picture picture(1200, 1200);
    const RECT across = {100, 300, 1100, 300 + thickness}, down = {600, 100, 600 + thickness, 1100};
    for (const RECT& rule : {across, down}) {
      for (int y = rule.top; y < rule.bottom; ++y) {
        for (int x = rule.left; x < rule.right; ++x) {
          if ((x + y) % 2 == 0) picture.At(x, y) = 0;
        }
      }
    }
    const Found found(picture);
    // Each column of dots is one pixel thick, and so is the line that the edges of the checker give.
    ASSERT_EQ(found.horizontal.size(), 1u) << thickness;
    ASSERT_EQ(found.vertical.size(), 1u) << thickness;
    EXPECT_LE(Deviation(AsRect(found.horizontal[0]), {100, 301, 1100, 301}), 3) << thickness;
    EXPECT_LE(Deviation(AsRect(found.vertical[0]), {601, 100, 601, 1100}), 3) << thickness;
  }
}

// A gray rule that a 1-bit print dithered at random: its scan lines break at different places, so that the columns
// where all of them are white leave gaps of all widths between pieces of all lengths. It is one rule, and a row of
// printed dots at one pitch, as ragged, stays dotted.
TEST_F(LineSearch, FindsAGrayRuleDitheredAtRandom) {
  struct Case {
    double ink;
    int thickness;
  };
  std::mt19937 random(7);
  const Case cases[] = {{0.5, 2}, {0.6, 2}, {0.5, 3}, {0.6, 3}, {0.5, 4}, {0.6, 4}};
  for (const auto [ink, thickness] : cases) {
    SCOPED_TRACE(testing::Message() << ink << " ink, " << thickness << " pixels");
    Picture picture(1400, 1400);
    const RECT across = {100, 300, 1300, 300 + thickness}, down = {700, 100, 700 + thickness, 1300};
    for (const RECT& rule : {across, down}) {
      for (int y = rule.top; y < rule.bottom; ++y) {
        for (int x = rule.left; x < rule.right; ++x) {
          if (random() < ink * std::mt19937::max()) picture.At(x, y) = 0;
        }
      }
    }
    for (int x = 100; x < 1300; x += 6) {
      for (const POINT dot : {POINT{x, 900}, POINT{x + 1, 900}, POINT{x, 901}, POINT{x + 1, 901}, POINT{x + 2, 901}}) {
        picture.At(dot.x, dot.y) = 0;
      }
    }
    const Found found(picture);
    ASSERT_EQ(found.horizontal.size(), 1u);
    ASSERT_EQ(found.vertical.size(), 1u);
    const int middle = thickness / 2;
    EXPECT_LE(Deviation(AsRect(found.horizontal[0]), {100, across.top + middle, 1300, across.top + middle}), 6);
    EXPECT_LE(Deviation(AsRect(found.vertical[0]), {down.left + middle, 100, down.left + middle, 1300}), 6);
  }
}

// The despeckling fills the dots of a light gray rule in some blocks of the page and leaves them elsewhere: the rule is
// solid, three pixels thick, for a stretch, and beyond it a dither of dots a pixel high that zigzag across its middle,
// three rows of every four. Each part alone would be a rule; together they are one.
TEST_F(LineSearch, FindsAGrayRuleThatTheDespecklingFilledForAStretch) {
  struct Stretch {
    int from, to;  // along the rule
  };
  for (const Stretch solid : {Stretch{400, 800}, Stretch{100, 500}, Stretch{900, 1300}}) {
    SCOPED_TRACE(testing::Message() << "solid from " << solid.from << " to " << solid.to);
    Picture picture(1400, 1400);
    constexpr int kAcross = 300, kDown = 700;
    for (int along = 100; along < 1300; ++along) {
      const bool filled = along >= solid.from && along < solid.to;
      if (!filled && along % 4 == 3) continue;
      const int first = filled ? 0 : (along % 4 == 1 ? 0 : 1), last = filled ? 2 : first;
      for (int across = first; across <= last; ++across) {
        picture.At(along, kAcross + across) = 0;
        picture.At(kDown + across, along) = 0;
      }
    }
    const Found found(picture);
    ASSERT_EQ(found.horizontal.size(), 1u);
    ASSERT_EQ(found.vertical.size(), 1u);
    EXPECT_LE(Deviation(AsRect(found.horizontal[0]), {100, kAcross + 1, 1300, kAcross + 1}), 4);
    EXPECT_LE(Deviation(AsRect(found.vertical[0]), {kDown + 1, 100, kDown + 1, 1300}), 4);
  }
}

// A gray rule that a print dithered with an ordered matrix of four by four: its dots, one or two pixels high, follow
// each other at a pitch of two or four pixels, wherever the rule falls on the matrix. Printed dots that fill the
// band's height, or stand further apart, stay dotted.
TEST_F(LineSearch, FindsAGrayRuleDitheredByAnOrderedMatrix) {
  constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  struct Case {
    int ink;  // of sixteen
    int thickness;
  };
  const Case cases[] = {{4, 1}, {4, 2}, {6, 1}, {6, 2}, {8, 1}, {8, 2}};
  for (const auto [ink, thickness] : cases) {
    for (int phase = 0; phase < 4; ++phase) {
      SCOPED_TRACE(testing::Message() << ink << "/16 ink, " << thickness << " pixels, phase " << phase);
      Picture picture(1400, 1400);
      const RECT across = {100, 300 + phase, 1300, 300 + phase + thickness};
      const RECT down = {700 + phase, 100, 700 + phase + thickness, 1300};
      int dots = 0;
      for (const RECT& rule : {across, down}) {
        for (int y = rule.top; y < rule.bottom; ++y) {
          for (int x = rule.left; x < rule.right; ++x) {
            if (kMatrix[y % 4][x % 4] >= ink) continue;
            picture.At(x, y) = 0;
            ++dots;
          }
        }
      }
      if (dots == 0) continue;  // a light rule one pixel thick may fall on rows of the matrix that print nothing
      const Found found(picture);
      ASSERT_EQ(found.horizontal.size(), 1u);
      ASSERT_EQ(found.vertical.size(), 1u);
      EXPECT_LE(Deviation(AsRect(found.horizontal[0]), {100, across.top, 1300, across.top}), 3);
      EXPECT_LE(Deviation(AsRect(found.vertical[0]), {down.left, 100, down.left, 1300}), 3);
    }
  }
  const struct { int size, pitch; } dotted[] = {{2, 4}, {3, 5}, {1, 6}};
  for (const auto [size, pitch] : dotted) {
    PagePainter page(1200, 200);
    for (int x = 100; x < 1000; x += pitch) page.Fill({x, 100, x + size, 100 + size});
    EXPECT_TRUE(Found(page.Pixels()).horizontal.empty()) << size << "-pixel dots at a pitch of " << pitch;
  }
}

// A dark gray rule of one pixel that a 200 dpi print dithered into runs of two or four dots a pixel apart, as the
// enlargement to 300 dpi has it: across, two scan lines of staggered runs whose cracks, where both are white, are
// single columns four and five pixels apart; down, one column of runs of four with a white pixel between them. Dashes
// as thick whose gaps are wider stay dashes, and so does a band as short as a word whose pieces part every twenty
// pixels, as the feet of a line of letters do.
TEST_F(LineSearch, FindsADarkRuleThatA200DpiPrintDitheredIntoRunsAPixelApart) {
  constexpr const char* kAcross[] = {".###..##.", ".###.####"};
  constexpr const char* kDown = "####.";
  Picture picture(1400, 1400);
  for (int x = 100; x < 1300; ++x) {
    for (int line = 0; line < 2; ++line) {
      if (kAcross[line][(x - 100) % 9] == '#') picture.At(x, 300 + line) = 0;
    }
  }
  for (int y = 100; y < 1300; ++y) {
    if (kDown[(y - 100) % 5] == '#') picture.At(700, y) = 0;
  }
  const Found found(picture);
  ASSERT_EQ(found.horizontal.size(), 1u);
  ASSERT_EQ(found.vertical.size(), 1u);
  EXPECT_LE(Deviation(AsRect(found.horizontal[0]), {100, 301, 1300, 301}), 3);
  EXPECT_LE(Deviation(AsRect(found.vertical[0]), {700, 100, 700, 1300}), 3);
  const struct { int ink, gap, length; } dashed[] = {{3, 2, 900}, {4, 3, 900}, {18, 2, 120}};
  for (const auto [ink, gap, length] : dashed) {
    PagePainter page(1200, 200);
    for (int x = 100; x < 100 + length; x += ink + gap) page.Fill({x, 100, x + ink, 102});
    EXPECT_TRUE(Found(page.Pixels()).horizontal.empty()) << ink << "-pixel dashes " << gap << " apart";
  }
}

// A gray rule of four scan lines that a print screened into clusters: every scan line has gaps wider than a scan line
// bridges, but the scan lines together leave only narrow ones, and the screen's cells repeat along the rule. The
// lighter the gray, the wider the gaps of each scan line: at a fifth of ink they are as wide as a letter, and only all
// four scan lines together close them. The lightest rules of a 300 dpi print are two scan lines: one of them darker
// than the search takes a screened picture's rows to be, the other light; or a first one whose gaps, which nothing
// before it closes, are as wide as a cell of the screen. Round dots of the same height at one pitch stay dotted.
TEST_F(LineSearch, FindsAGrayRuleScreenedIntoClusters) {
  using Cell = std::array<std::string_view, 4>;
  const Cell cells[] = {
      {
          "######...#########.##.#.###..###..#....#####..######.#######.###",
          "#####....###....#.......##..###..#########.#####.###..######.###",
          ".#.######.#..#########.###.####..######....###.........#.....###",
          "....#.######.#########.###..###..###.#.##...#.....###.#.....###.",
      },
      {
          "...#..#...#####..#....#.###.#...#..#......#.......#....##......#",
          "#.######...#.........###...###.##.###.#..##....#.##..#......#.##",
          "......#........#......#..............##.......###...##...#.###.#",
          "..............###.#......#..#............#..#..#........##......",
      },
      {
          "..#...#.##.##.##...#.##.....#..#......#........#.##.............",
          "..#..##....................##.##..#............##......#....#..#",
          "...........#...#....#..#.........##.....#..#..........##...##.##",
          "..........##..##...##.##..#..........#.##.##....#..#............",
      },
      {
          ".##....#....##..###.##...###.######..###.#.###.#.###..###.######",
          ".###...#.........#..###..###.....#....#.....#.....#....#...#..#.",
          "................................................................",
          "................................................................",
      },
      {
          "......#..###.###......#.##...##..###.....#.......###.#.###...##.",
          "###.#....###.######..#..###.###..###.......##..##.#.###.#.##.###",
          "................................................................",
          "................................................................",
      },
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell[0]);
    const int period = static_cast<int>(cell[0].size());
    Picture picture(1400, 1400);
    for (int along = 100; along < 1300; ++along) {
      for (int across = 0; across < std::ssize(cell); ++across) {
        if (cell[across][along % period] != '#') continue;
        picture.At(along, 300 + across) = 0;
        picture.At(700 + across, along) = 0;
      }
    }
    const Found found(picture);
    ASSERT_EQ(found.horizontal.size(), 1u);
    ASSERT_EQ(found.vertical.size(), 1u);
    EXPECT_LE(Deviation(AsRect(found.horizontal[0]), {100, 302, 1300, 302}), 6);
    EXPECT_LE(Deviation(AsRect(found.vertical[0]), {702, 100, 702, 1300}), 6);
  }

  PagePainter page(1200, 200);
  for (int x = 100; x < 1000; x += 6) {
    page.Fill({x + 1, 100, x + 3, 104});
    page.Fill({x, 101, x + 4, 103});
  }
  EXPECT_TRUE(Found(page.Pixels()).horizontal.empty());
}

TEST_F(LineSearch, SplitsARuleWhoseGapLiesBetweenTwoTables) {
  PagePainter page(900, 900);
  page.Grid({100, 100, 800, 400}, 1, 1);
  page.Grid({100, 404, 800, 800}, 1, 1);
  const Found found(page.Pixels());
  EXPECT_EQ(found.horizontal.size(), 4u);
  EXPECT_EQ(found.vertical.size(), 4u);
  EXPECT_EQ(found.Frames().size(), 2u);
}

TEST_F(LineSearch, CutsARuleOutOfSolidBlackOnRequest) {
  PagePainter page(1400, 600);
  page.Fill({100, 100, 900, 103});
  page.Fill({900, 100, 1050, 120});
  for (const bool solid_check : {false, true}) {
    Lines lines;
    const LineRequest request = {.min_length = 60, .max_thickness = 10, .solid_check = solid_check};
    ASSERT_EQ(ImgSearchLine2(*ToImage(page.Pixels()), nullptr, request, lines), REC_OK);
    EXPECT_TRUE(HasRule(lines, {100, 100, solid_check ? 900 : 1050, 103}));
  }
}

TEST_F(LineSearch, KeepsToItsRectangleAndIgnoresTheImagesEdge) {
  PagePainter page(1000, 600);
  for (const int y : {0, 200, 400}) page.Fill({50, y, 950, y + 3});
  const ImagePtr image = ToImage(page.Pixels());
  const LineRequest request = {.min_length = 60, .max_thickness = 25};
  Lines lines;
  const RECT part = {301, 0, 700, 300}, flat = {0, 10, 1000, 10}, outside = {0, 0, 1001, 10};
  ASSERT_EQ(ImgSearchLine2(*image, &part, request, lines), REC_OK);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(HasRule(lines, {301, 200, 700, 203}));
  EXPECT_EQ(ImgSearchLine2(*image, &flat, request, lines), REC_OK);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(ImgSearchLine2(*image, &outside, request, lines), IMG_RECT_ERR);
}

TEST_F(LineSearch, ClosesFramesWithAFlaw) {
  const struct {
    const char* flaw;
    int height;
    RECT erased;
    size_t frames;
  } cases[] = {{"none", 300, {}, 1},
               {"a gap in the bottom", 300, {380, 390, 410, 410}, 1},
               {"a gap in the left side", 300, {90, 240, 110, 260}, 1},
               {"an open corner", 300, {660, 360, 710, 410}, 1},
               {"no right side", 300, {690, 103, 710, 397}, 0}};
  for (const auto& [flaw, height, erased, frames] : cases) {
    PagePainter page(800, 500);
    page.Grid({100, 100, 700, 100 + height}, 1, 1);
    page.Fill(erased, 255);
    const std::vector<tagRECRECT> found = Found(page.Pixels()).Frames();
    ASSERT_EQ(found.size(), frames) << flaw;
    for (const tagRECRECT& frame : found) EXPECT_LE(Deviation(frame.rect, {101, 101, 699, 399}), 3) << flaw;
  }
}

TEST_F(LineSearch, TakesAShortMissingSideFromTheImage) {
  for (const int height : {100, 200}) {
    PagePainter page(800, 500);
    page.Grid({100, 100, 700, 100 + height}, 1, 1);
    Found found(page.Pixels());
    std::erase_if(found.vertical, [](const RECLINE& line) { return line.x1 > 400; });
    EXPECT_EQ(found.Frames().size(), height == 100 ? 1u : 0u);
  }
}

TEST_F(LineSearch, SurvivesPagesWithoutStructure) {
  for (const Picture& picture : {Picture(900, 900), Picture(900, 900, 0), Picture(1, 1, 0), Picture(70, 2, 0),
                                 WithNoise(Picture(900, 900, 128), 60), WithNoise(Picture(900, 900, 70), 60)}) {
    for (const bool solid_check : {false, true}) EXPECT_TRUE(Found(picture, solid_check).Frames().empty());
    Lines lines;
    EXPECT_EQ(
        ImgSearchLine2(*ToImage(picture), nullptr, {.vertical = true, .min_length = -1, .max_thickness = 9}, lines),
        REC_OK);
  }
}

// At 20 points the bars of Chinese letters in a serif face are as long as the shortest rule, and the search takes
// many of them for rules. Erasing the rules keeps those with strokes of their letter on both sides, and takes away a
// rule under a word, long or short, and a rule between two paragraphs. The bars at the foot or the side of a letter,
// with strokes on one side only as a rule under a word has, still go: a sixth of the letters' ink went before.
TEST_F(LineSearch, ErasingRulesKeepsTheBarsOfLargeLetters) {
  PagePainter page(2200, 900);
  const TextStyle serif = {.font = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", .points = 20};
  page.Line(150, 250, "清晨我們離開小村莊，向山裡走去。道路又長", serif);
  page.Line(150, 380, "慢慢地升到山丘上面。中午我們在一條清涼", serif);
  const RECT word = page.Line(150, 560, "Nobody saw him", {.points = 20});
  const std::vector<RECT> rules = {{word.left, word.bottom + 4, word.left + 90, word.bottom + 7},
                                   {word.left, word.bottom + 24, word.right, word.bottom + 27},
                                   {150, 760, 2000, 763}};
  for (const RECT& rule : rules) page.Fill(rule);
  const Found found(page.Pixels());
  const std::vector<RLINE> lines = found.PageLines();
  ASSERT_GT(lines.size(), 10u);
  const ImagePtr erased = ToImage(page.Pixels());
  EraseRules(*erased, lines);
  int letter_ink = 0, lost_letter_ink = 0, rule_ink = 0;
  for (const DrawnWord& drawn : page.Words()) {
    if (drawn.line > 1) continue;
    for (int y = drawn.box.top; y < drawn.box.bottom; ++y) {
      for (int x = drawn.box.left; x < drawn.box.right; ++x) {
        letter_ink += IsBlackPixel(*found.image, x, y);
        lost_letter_ink += IsBlackPixel(*found.image, x, y) && !IsBlackPixel(*erased, x, y);
      }
    }
  }
  for (const RECT& rule : rules) {
    for (int x = rule.left; x < rule.right; ++x) rule_ink += IsBlackPixel(*erased, x, rule.top + 1);
  }
  EXPECT_LT(lost_letter_ink, letter_ink / 20) << letter_ink;
  EXPECT_EQ(rule_ink, 0);
}

// A form's comb of boxes holds one letter in each box. Its teeth are as short as the bars of large letters and stand
// between letters as those do, but each runs from the comb's top rule to its bottom one: erasing the rules takes the
// teeth away and keeps the letters whole.
TEST_F(LineSearch, ErasingACombOfBoxesTakesItsTeethAndKeepsItsLetters) {
  PagePainter page(1400, 400);
  const int left = 150, top = 150, cell = 62, height = 74, boxes = 14;
  std::vector<RECT> teeth;
  for (int i = 0; i <= boxes; ++i) teeth.push_back({left + i * cell, top, left + i * cell + 3, top + height});
  for (const RECT& tooth : teeth) page.Fill(tooth);
  page.Fill({left, top, left + boxes * cell + 3, top + 3});
  page.Fill({left, top + height - 3, left + boxes * cell + 3, top + height});
  const std::string_view letters = "PEMBERTONROWE";
  for (size_t i = 0; i < letters.size(); ++i) {
    const std::string letter(1, letters[i]);
    const TextStyle mono = {.font = "LiberationMono-Regular", .points = 14};
    page.Line(left + static_cast<int>(i) * cell + (cell - page.TextWidth(letter, mono)) / 2, top + 56, letter, mono);
  }
  const Found found(page.Pixels());
  const ImagePtr erased = ToImage(page.Pixels());
  EraseRules(*erased, found.PageLines());
  int tooth_ink = 0, letter_ink = 0, lost_letter_ink = 0;
  for (const RECT& tooth : teeth) {
    for (int y = tooth.top + 8; y < tooth.bottom - 8; ++y) tooth_ink += IsBlackPixel(*erased, tooth.left + 1, y);
  }
  for (const DrawnWord& drawn : page.Words()) {
    for (int y = drawn.box.top; y < drawn.box.bottom; ++y) {
      for (int x = drawn.box.left; x < drawn.box.right; ++x) {
        letter_ink += IsBlackPixel(*found.image, x, y);
        lost_letter_ink += IsBlackPixel(*found.image, x, y) && !IsBlackPixel(*erased, x, y);
      }
    }
  }
  EXPECT_EQ(tooth_ink, 0);
  EXPECT_GT(letter_ink, 1000);
  EXPECT_EQ(lost_letter_ink, 0);
}

// The bold heading of a ruled table stands on the rule under it, which crosses its letters' feet, and one letter's tail
// runs on through the rule. Erasing the rule keeps every letter above it whole, ends the letters that stand on it
// where the rule begins rather than letting their stems run on through its rows, and keeps the tail that crosses it.
// The row of the feet that touches the rule cannot be told from a ragged edge of the rule, and may go.
TEST_F(LineSearch, ErasingARuleUnderAHeadingKeepsTheLettersStandingOnIt) {
  for (const int thickness : {3, 6}) {
    SCOPED_TRACE(thickness);
    PagePainter page(1800, 400);
    const int baseline = 200;
    page.Line(100, baseline, "Route Depart Arrive Seats", {.font = "LiberationSerif-Bold", .points = 14});
    const RECT rule = {80, baseline - 2, 1700, baseline - 2 + thickness};
    page.Fill(rule);
    const Found found(page.Pixels());
    const ImagePtr erased = ToImage(page.Pixels());
    EraseRules(*erased, found.PageLines());
    int letter_ink = 0, lost_letter_ink = 0, rule_ink_under_feet = 0, crossing_columns = 0, broken_tails = 0;
    for (int x = rule.left; x < rule.right; ++x) {
      for (int y = baseline - 80; y < rule.top - 1; ++y) {
        letter_ink += IsBlackPixel(*found.image, x, y);
        lost_letter_ink += IsBlackPixel(*found.image, x, y) && !IsBlackPixel(*erased, x, y);
      }
      const bool tail = IsBlackPixel(*found.image, x, rule.bottom + 2);
      crossing_columns += tail;
      for (int y = rule.top; y < rule.bottom; ++y) {
        if (tail) {
          broken_tails += !IsBlackPixel(*erased, x, y);
        } else {
          rule_ink_under_feet += IsBlackPixel(*erased, x, y);
        }
      }
    }
    EXPECT_GT(crossing_columns, 0);
    EXPECT_LT(lost_letter_ink, letter_ink / 100) << letter_ink;
    EXPECT_EQ(rule_ink_under_feet, 0);
    EXPECT_LT(broken_tails, crossing_columns) << crossing_columns;

    // A streak lies over the print: the letters it covers keep what it hides of them.
    std::vector<RLINE> streaks = found.PageLines();
    for (RLINE& line : streaks) line.flags |= RL_UNUSED;
    const ImagePtr streaked = ToImage(page.Pixels());
    EraseRules(*streaked, streaks);
    int covered_ink = 0;
    for (int x = rule.left; x < rule.right; ++x) covered_ink += IsBlackPixel(*streaked, x, rule.top);
    EXPECT_GT(covered_ink, 0);
  }
}

// At the standard resolution of a fax the bowls of a heading's letters sit on the rule under them: their bottoms lie
// two rows above it, touching it, and only the stems beside them rise higher. Erasing the rule keeps those bottoms, so
// that an "o" stays closed and a "p" keeps its bowl; a stretch where the rule is two rows thicker, with no letter on
// it, goes with the rule.
TEST_F(LineSearch, ErasingARuleKeepsTheBottomsOfBowlsThatSitOnIt) {
  PagePainter page(1600, 300);
  const RECT rule = {100, 150, 1500, 154};
  page.Fill(rule);
  constexpr int kStem = 4, kBowl = 10, kRise = 16, kBottom = 2;
  std::vector<RECT> bottoms;
  for (int left = 200; left < 700; left += 40) {
    page.Fill({left, rule.top - kRise, left + kStem, rule.top});
    page.Fill({left + kStem + kBowl, rule.top - kRise, left + 2 * kStem + kBowl, rule.top});
    bottoms.push_back({left + kStem, rule.top - kBottom, left + kStem + kBowl, rule.top});
    page.Fill(bottoms.back());
  }
  const RECT thicker = {1000, rule.top - kBottom, 1200, rule.top};
  page.Fill(thicker);
  const Found found(page.Pixels());
  ASSERT_TRUE(HasRule(found.horizontal, rule));
  const ImagePtr erased = ToImage(page.Pixels());
  EraseRules(*erased, found.PageLines());
  const auto ink = [&](const RECT& area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) count += IsBlackPixel(*erased, x, y);
    }
    return count;
  };
  int bottom_ink = 0, bottom_area = 0;
  for (const RECT& bottom : bottoms) bottom_ink += ink(bottom), bottom_area += Width(bottom) * Height(bottom);
  EXPECT_GT(bottom_ink, bottom_area * 9 / 10) << bottom_area;
  EXPECT_EQ(ink(thicker), 0);
  EXPECT_EQ(ink(rule), 0);
}

// At 200 dpi the line search took the level feet and serifs of "anciennes." in a serif face for a short rule. The
// page's rules are erased from the image the recognisers read, but not that row: it is parted between the letters,
// each piece with a stroke rising from it, and erasing it took the full stop that stands on it. A dashed rule, whose
// dashes have nothing standing on them, goes.
TEST_F(LineSearch, ErasingThePageRulesKeepsTheFeetOfLettersTakenForARule) {
  constexpr std::array<std::string_view, 16> kWord = {
      "................................................................................................................"
      "..............................",
      ".........#..............................#........##.........................................................#..."
      ".........#....................",
      ".....########.....####.######........#######...#####.......#######....####.######......####.######.......#######"
      "......#######.................",
      "....###....###...#############.....###....###....###.....###....###..#############....#############.....###...##"
      "#....##....##.................",
      "....###....###.....###.....###.....##.....###....###.....##.....###....###.....###......###.....###....###.....#"
      "##..###.....#.................",
      "....##.....###.....###......##....###.....##.....###....###......##....###......##......##......###....##......#"
      "##..###.......................",
      "...........###.....###......##....###............###....############...###......##......##......###...##########"
      "##...###......................",
      ".........#####.....###......##....###............###....############...###......##......##......###...##########"
      "##...#####....................",
      ".....#####.###.....###......##...####............###...###.............###......##......##......###...###......."
      "......######..................",
      "....###....###.....###......##....###............###...###.............###......##......##......###...###......."
      ".........####.................",
      "...###.....###.....###......##....###............###....###............###......##......##......###...###......."
      "..........####................",
      "...###.....###.....###......##....###............###....###............###......##......##......###....###......"
      "....##.....###................",
      "...###.....###.....###......##....####...........###....####...........###......##......##......###....####....."
      ".#..##.....##....###..........",
      "...###....####.....###.....####....#####..###....###.....#####..###....###.....####.....###.....###.....#####.##"
      "##..##....###...####..........",
      "....######.#####.#######..######....########...#######....########...#######..######..######...######....#######"
      "#...########.....###..........",
      "......#................................#....................................................................#..."
      ".......##.....................",
  };
  constexpr int kLeft = 100, kTop = 100;
  constexpr RECT kStop = {kLeft + 128, kTop + 12, kLeft + 132, kTop + 15};
  const RLINE feet = {.x1 = kLeft + 4,
                      .y1 = kTop + 15,
                      .x2 = kLeft + 132,
                      .y2 = kTop + 14,
                      .width = 2,
                      .style = LS_SOLID,
                      .colour = REC_NO_COLOR,
                      .flags = RL_HORIZONTAL};
  const auto stop_ink = [&](const CImage& image) {
    int count = 0;
    for (int y = kStop.top; y < kStop.bottom; ++y) {
      for (int x = kStop.left; x < kStop.right; ++x) count += IsBlackPixel(image, x, y);
    }
    return count;
  };
  PagePainter page(400, 200, 200);
  for (size_t row = 0; row < kWord.size(); ++row) {
    for (size_t column = 0; column < kWord[row].size(); ++column) {
      const int x = kLeft + static_cast<int>(column), y = kTop + static_cast<int>(row);
      if (kWord[row][column] == '#') page.Fill({x, y, x + 1, y + 1});
    }
  }
  const ImagePtr word = ToImage(page.Pixels(), 1, 200);
  const int drawn = stop_ink(*word);
  ASSERT_GT(drawn, 6);
  ErasePageRules(*word, std::span(&feet, 1), word->Bounds());
  EXPECT_EQ(stop_ink(*word), drawn);

  // The feet alone, without the letters standing on them: dashes.
  PagePainter dashes(400, 200, 200);
  for (size_t column = 0; column < kWord.back().size(); ++column) {
    const int x = kLeft + static_cast<int>(column);
    for (const int y : {kTop + 14, kTop + 15}) {
      if (kWord[14][column] == '#') dashes.Fill({x, y, x + 1, y + 1});
    }
  }
  const ImagePtr dashed = ToImage(dashes.Pixels(), 1, 200);
  ErasePageRules(*dashed, std::span(&feet, 1), dashed->Bounds());
  int left = 0;
  for (int x = kLeft; x < kLeft + 142; ++x)
    left += IsBlackPixel(*dashed, x, kTop + 14) + IsBlackPixel(*dashed, x, kTop + 15);
  EXPECT_EQ(left, 0);
}

// A rule found in an image of its own may be broken on the page's black-and-white image, where thresholds set by the
// print beside it kept only specks of it for a stretch. Erasing it there takes the whole of it beyond that stretch:
// the specks are no place where the rule ran whole, whose rows it could be followed by.
TEST_F(LineSearch, ErasingARuleTakesItAllBeyondAStretchWhereOnlySpecksOfItWereLeft) {
  constexpr int kDpi = 600;
  PagePainter page(600, 2400, kDpi);
  const RECT rule = {300, 100, 308, 2300};
  page.Fill(rule);
  const Found found(page.Pixels());
  ASSERT_TRUE(HasRule(found.vertical, rule));
  page.Fill({rule.left, 900, rule.right, 1200}, 255);
  for (int y = 910; y < 1200; y += 23) page.Fill({rule.left + 2 + y % 3, y, rule.left + 3 + y % 3, y + 1});
  const ImagePtr erased = ToImage(page.Pixels(), 1, kDpi);
  EraseRules(*erased, found.PageLines());
  int rule_ink = 0;
  for (int y = rule.top; y < rule.bottom; ++y) {
    for (int x = rule.left; x < rule.right; ++x) rule_ink += IsBlackPixel(*erased, x, y);
  }
  EXPECT_EQ(rule_ink, 0);
}

// Each place takes every later line with a smaller key in turn, so that lines of one key need not keep their order.
TEST(RecLineSort, ExchangesEveryLaterSmallerKeyIntoEachPlace) {
  const auto sorted_links = [](std::vector<int> keys, bool by_x) {
    std::vector<RECLINE> lines;
    for (int i = 0; i < std::ssize(keys); ++i) {
      RECLINE& line = lines.emplace_back();
      (by_x ? line.x1 : line.y1) = keys[i];
      line.link = i;
    }
    by_x ? SortRecLinesByX(lines) : SortRecLinesByY(lines);
    std::vector<int> links;
    for (const RECLINE& line : lines) links.push_back(line.link);
    return links;
  };
  for (const bool by_x : {false, true}) {
    EXPECT_EQ(sorted_links({20, 20, 10}, by_x), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(sorted_links({30, 10, 20, 10}, by_x), (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(sorted_links({5, 7, 9}, by_x), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sorted_links({}, by_x), (std::vector<int>{}));
  }
}

}  // namespace
}  // namespace velmora::test
