// A dinkus of asterisks between two sections, read on drawn pages: its marks stand alone on their line, far apart, as
// the specks that the reading leaves out at a line's ends do.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <string>

#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

struct Face {
  const char* font;
  double points;
};

// Two paragraphs parted by a dinkus whose marks stand `spaces` spaces apart.
std::string ReadDinkusPage(const Face& face, int spaces) {
  constexpr int kDpi = 300, kLeft = 300;
  PagePainter painter(2480, 1400, kDpi);
  const TextStyle style{.font = face.font, .points = face.points};
  painter.Paragraph({kLeft, 200, 2180, 500}, Prose(40), style);
  const std::string gap(spaces, ' ');
  painter.Line(1100, 620, "*" + gap + "*" + gap + "*", style);
  painter.Paragraph({kLeft, 720, 2180, 1100}, Prose(40), style);
  const auto page = PageWith(ToImage(painter.Pixels(), 1, painter.Dpi()));
  EXPECT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  return RecognizedWords(*page);
}

// Each asterisk is a stretch of its own, and those at the line's ends were left out as the specks of a margin. Set
// farther apart, each is a block of its own that folds into no text, and all were dropped as specks. Set close, they
// share a stretch and were read as letters of their own height ("OK OK"); in some faces an asterisk alone, framed as
// a small letter, was read as letters too ("ae"), and the zone dropped as a scatter of dirt.
TEST(Dinkus, AllItsAsterisksAreRead) {
  const StartedLibrary library;
  for (const Face& face : {Face{"/usr/share/fonts/truetype/gentium/GentiumAlt-R.ttf", 11},
                           Face{"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf", 11},
                           Face{"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrebonum-regular.otf", 10.5}}) {
    for (const int spaces : {3, 6, 10}) {
      const std::string read = ReadDinkusPage(face, spaces);
      EXPECT_NE(read.find(" * * * "), std::string::npos) << face.font << ", " << spaces << " spaces: " << read;
    }
  }
}

// A face's small asterisks set close are read one by one, each as an asterisk but with little confidence, and the
// line of three hopeless symbols was dropped as dirt.
TEST(Dinkus, SmallAsterisksReadOneByOneAreKept) {
  const StartedLibrary library;
  for (const double points : {9.0, 10.0}) {
    for (const int spaces : {3, 4, 6}) {
      const Face face{"/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf", points};
      const std::string read = ReadDinkusPage(face, spaces);
      EXPECT_NE(read.find(" * * * "), std::string::npos) << points << " points, " << spaces << " spaces: " << read;
    }
  }
}

}  // namespace
}  // namespace velmora::test
