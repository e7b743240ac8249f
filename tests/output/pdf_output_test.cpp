// Searchable PDF documents, judged by qpdf and by pdftotext, which reads the invisible text back with its boxes.
#include <sys/resource.h>

#include <csignal>
#include <sstream>

#include <velmora/image_files.h>
#include <velmora/page_images.h>
#include <velmora/pdf.h>
#include "core/settings/keys/image_file.h"
#include "core/settings/keys/pdf.h"
#include "core/settings/keys/pdf_security.h"
#include "image/image.h"
#include "imagefile/pdf/writer_properties.h"

#include "output/pdf/pdf_document.h"
#include "page/pdf/pdf_info.h"
#include "support/file.h"
#include "support/format.h"
#include "support/log.h"
#include "tests/output/typed_page.h"
#include "tests/support/colour_page.h"
#include "tests/support/images.h"
#include "tests/support/program.h"

namespace velmora::test {
namespace {

constexpr double kPointsPerPixel = 72.0 / 300;
constexpr double kBoxTolerancePoints = 2;

struct Box {
  std::string word;
  double left, top, right, bottom;
};

// The words of the output of pdftotext -bbox, with their boxes in points from the top left.
std::vector<Box> WordsOf(const std::string& html) {
  std::vector<Box> words;
  for (size_t at = html.find("<word"); at != std::string::npos; at = html.find("<word", at + 1)) {
    Box box;
    std::sscanf(html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &box.left, &box.top,
                &box.right, &box.bottom);
    const size_t start = html.find('>', at) + 1;
    box.word = html.substr(start, html.find("</word>", start) - start);
    words.push_back(box);
  }
  return words;
}

class PdfOutput : public TypedPage {
 protected:
  PdfOutput() {
    AddText({100, 100}, u"Quick brown fox\njumps over");
    AddText({100, 400}, u"Caf\u00e9 \u0416\u0438\u0437\u043d\u044c");
  }

  // A bilevel picture read back from a plain PBM; pixels outside it are white.
  struct BitsRead {
    int width = 0, height = 0;
    std::vector<bool> black;
    bool At(int x, int y) const {
      return x >= 0 && y >= 0 && x < width && y < height && black[static_cast<size_t>(y) * width + x];
    }
  };

  // Letters of one size into zone 0 at x 500, one after the other from y `start`, down the page or, read upward, up it.
  void TypeAlongTheHeight(std::u16string_view text, unsigned direction, SIZE size, int start, int base_line) {
    const int step = direction == POS_DIR_UPWARD ? -size.cy : size.cy;
    for (int y = start; const char16_t code : text) {
      if (code == u' ') {
        SetLayout(Letters().Last(), POS_WORD_END);
        Letters().AddSpace(500, 1, false);
      } else {
        LETTER letter = MakeLetter(code);
        SetBox(letter, RectOfSize(size, {500, y}));
        letter.baseLine = static_cast<uint16_t>(base_line);
        letter.zone = 0;
        Letters().AddLetter(letter);
      }
      SetLayout(Letters().Last(), direction);
      y += step;
    }
  }

  std::vector<Box> WordsRead() { return WordsOf(Judge("pdftotext -bbox out -")); }
};

TEST_F(PdfOutput, EachFormatGivesTheTextBackOnItsWords) {
  for (const DTXTOUTPUTFORMATS format : {DTXT_PDFIOT, DTXT_IOTPDF, DTXT_IOTPDF_MRC}) {
    Written(format);
    EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos) << format;
    // The blank page stays white: no pixel of it is drawn dark.
    EXPECT_EQ(
        Judge("pdftoppm -gray -r 10 -singlefile out seen && pamthreshold -simple -threshold 0.5 seen.pgm | pnmnoraw"
              " | tail -n +3 | tr -d ' 0\\n' | wc -c"),
        "0\n")
        << format;
    EXPECT_EQ(Judge("pdftotext out - | tr -s ' \\n\\f' ' '"),
              "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ")
        << format;
    const std::vector<Box> words = WordsRead();
    ASSERT_EQ(words.size(), 7u) << format;
    // "brown" follows "Quick" and a space on the first line: x 220 to 320, y 100 to 130 pixels.
    EXPECT_EQ(words[1].word, "brown");
    EXPECT_NEAR(words[1].left, 220 * kPointsPerPixel, kBoxTolerancePoints);
    EXPECT_NEAR(words[1].right, 320 * kPointsPerPixel, kBoxTolerancePoints);
    EXPECT_NEAR(words[1].top, 100 * kPointsPerPixel, kBoxTolerancePoints);
    EXPECT_NEAR(words[1].bottom, 130 * kPointsPerPixel, kBoxTolerancePoints);
  }
}

// A character beyond the basic multilingual plane (an ideograph of the CJK extensions, an emoji) comes back whole, and
// its word keeps its place.
TEST_F(PdfOutput, GivesBackCharactersBeyondTheBasicPlane) {
  AddText({100, 700}, u"\U00020BB7\u91CE\u5BB6 \U0001F600x");
  for (const bool embedded : {false, true}) {
    Set("Kernel.DTxt.PDF.EmbedFonts", embedded);
    Written(DTXT_PDFIOT);
    EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos);
    EXPECT_THAT(Judge("pdftotext out - | tr -s ' \\n\\f' ' '"),
                testing::EndsWith(" \U00020BB7\u91CE\u5BB6 \U0001F600x "))
        << embedded;
    const std::vector<Box> words = WordsRead();
    ASSERT_EQ(words.size(), 9u);
    // The first of them stands from x 100 to 180 pixels: four units of UTF-16, three characters.
    EXPECT_NEAR(words[7].left, 100 * kPointsPerPixel, kBoxTolerancePoints);
    EXPECT_NEAR(words[7].right, 180 * kPointsPerPixel, kBoxTolerancePoints);
  }
  Set("Kernel.DTxt.PDF.EmbedFonts", false);
}

// The page's own picture under the text: a black-and-white page comes back bit for bit through pdfimages, and a
// colour page in the MRC form as a mask of its text over a picture of its background.
TEST_F(PdfOutput, EachFormatKeepsThePagePicture) {
  ImagePtr bits = RandomImage(page_->GetImage(II_ORIGINAL)->GetSize(), 1);
  bits->SetResolution({300, 300});
  WritePnm(*bits, folder_.Path("page.pbm"));
  ASSERT_TRUE(page_->Attach(II_ORIGINAL, std::move(bits)));
  for (const DTXTOUTPUTFORMATS format : {DTXT_PDFIOT, DTXT_IOTPDF, DTXT_IOTPDF_MRC}) {
    Written(format);
    EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos) << format;
    Judge("rm -f got-*; pdfimages out got");
    EXPECT_EQ(Judge("pnmnoraw < got-000.pbm | md5sum"), Judge("pnmnoraw < page.pbm | md5sum")) << format;
  }

  const ColourPage drawn = DrawColourPage(300, false);
  ASSERT_TRUE(page_->Attach(II_ORIGINAL, drawn.image->Copy()));
  Written(DTXT_IOTPDF_MRC);
  EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string listing = Judge("pdfimages -list out | tail -n +3 | awk '{print $3, $4, $5}' | sort -u");
  // The good level stores the background at half the page's size and the foreground at a third, rounded up.
  EXPECT_NE(listing.find("image 600 350"), std::string::npos) << listing;
  EXPECT_NE(listing.find("image 400 234"), std::string::npos) << listing;
  EXPECT_TRUE(listing.find("mask 1200 700") != std::string::npos ||
              listing.find("stencil 1200 700") != std::string::npos)
      << listing;
}

TEST_F(PdfOutput, LoadsItsOwnPageWithTheTextHiddenOnIt) {
  Written(DTXT_PDFIOT);
  ASSERT_EQ(kRecInitPart(INIT_IMAGE_FILES), REC_OK);
  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, folder_.Path("out").c_str(), &handle, 0), REC_OK);
  const std::unique_ptr<CPage> loaded(static_cast<CPage*>(handle));
  const PDFINFO* info = loaded->GetPdfInfo();
  ASSERT_NE(info, nullptr);
  // The text is drawn invisibly on a page that looks the same without it: an earlier text layer.
  EXPECT_TRUE(info->Layer(PDF_GTLAYER::kVisible).Empty());
  std::u16string hidden;
  for (const LETTER& letter : info->Layer(PDF_GTLAYER::kHidden)) hidden += letter.code;
  EXPECT_EQ(hidden, u"Quick brown foxjumps overCaf\u00e9 \u0416\u0438\u0437\u043d\u044c");
  // Its letters lie on the boxes of the typed ones, within a pixel at 300 dpi.
  const LETTER& q = info->Layer(PDF_GTLAYER::kHidden)[0];
  EXPECT_NEAR(q.left, 100, 1);
  EXPECT_NEAR(q.left + q.width, 120, 2);
  // The space after "Quick" fills the gap to "brown", from x 200 to 220.
  const LETTER& space = info->Layer(PDF_GTLAYER::kHidden)[5];
  EXPECT_NEAR(space.left, 200, 1);
  EXPECT_NEAR(space.left + space.width, 220, 2);
  kRecQuit();
}

// A PDF of bilevel scans, as tiff2pdf makes one, made searchable: its page loads as the bilevel picture drawn, and the
// searchable document stores it bilevel again, at about the input's size, where a page of gray would be many times it.
TEST_F(PdfOutput, KeepsAPdfOfBilevelScansBilevelAndSmall) {
  Judge(
      "pbmtext 'Quick brown fox jumps over the lazy dog' | pnmenlarge 4 | pnmpad -white -left 150 -top 300 -right 150"
      " -bottom 900 > scan.pbm && pnmtotiff -g4 -xresolution 300 -yresolution 300 scan.pbm > scan.tif"
      " && tiff2pdf -o scan.pdf scan.tif");
  ASSERT_EQ(kRecInitPart(INIT_IMAGE_FILES), REC_OK);
  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, folder_.Path("scan.pdf").c_str(), &handle, 0), REC_OK);
  const std::unique_ptr<CPage> loaded(static_cast<CPage*>(handle));
  const CImage& image = *loaded->GetImage(II_ORIGINAL);
  EXPECT_EQ(image.GetBitsPerPixel(), 1);

  // Every pixel is the one drawn within a pixel of position, as pdftoppm draws the page; like pdftoppm the renderer
  // covers every pixel that the page touches, which can add a last row.
  ASSERT_EQ(kRecSaveImgFU8(0, folder_.Path("loaded.tif").c_str(), FF_TIFG4, handle, II_ORIGINAL, false), REC_OK);
  const auto pixels = [&](const std::string& command) {
    std::istringstream plain(Judge(command + " | pnmnoraw | tail -n +2"));
    BitsRead bits;
    plain >> bits.width >> bits.height;
    for (char c; plain >> c;) bits.black.push_back(c == '1');
    return bits;
  };
  const BitsRead drawn = pixels("cat scan.pbm"), seen = pixels("tifftopnm loaded.tif");
  ASSERT_EQ(seen.width, drawn.width);
  ASSERT_GE(seen.height, drawn.height);
  ASSERT_LE(seen.height, drawn.height + 1);
  size_t black = 0, misplaced = 0;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      black += drawn.At(x, y);
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) near = near || drawn.At(x + dx, y + dy) == seen.At(x, y);
      }
      misplaced += !near;
    }
  }
  EXPECT_GT(black, 5000u);
  EXPECT_EQ(misplaced, 0u);

  ASSERT_TRUE(page_->Attach(II_ORIGINAL, image.Copy()));
  const std::string written = Written(DTXT_PDFIOT);
  EXPECT_EQ(Judge("pdfimages -list out | tail -n +3 | awk '{print $8}' | sort -u"), "1\n");
  EXPECT_LT(written.size(), 3 * folder_.Read("scan.pdf").size());
  kRecQuit();
}

TEST_F(PdfOutput, NamesAUsableFontThatIsInstalled) {
  ASSERT_EQ(kRecSetStringSettingU8(0, "Kernel.Imf.PDF.Font.UsableFonts", " , Liberation Serif"), REC_OK);
  Written(DTXT_PDFIOT);
  EXPECT_NE(Judge("pdffonts out").find("LiberationSerif"), std::string::npos);
  EXPECT_EQ(Judge("pdftotext out - | tr -s ' \\n\\f' ' '"),
            "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ");
}

// The text font is carried in the file when asked, and always in a PDF/A file; the text reads back the same either way.
TEST_F(PdfOutput, EmbedsTheTextFontWhenAskedAndForPdfA) {
  struct Embedding {
    const char* setting;
    bool embedded;
  };
  const Embedding kCases[] = {{nullptr, false}, {"Kernel.DTxt.PDF.EmbedFonts", true}, {"Kernel.Imf.PDF.PDFA", true}};
  for (const Embedding& embedding : kCases) {
    if (embedding.setting) {
      ASSERT_EQ(kRecSetIntSettingU8(0, embedding.setting, 1), REC_OK);
    }
    Written(DTXT_PDFIOT);
    if (embedding.setting) {
      ASSERT_EQ(kRecSetIntSettingU8(0, embedding.setting, 0), REC_OK);
    }
    // pdffonts: name, type, encoding, then "yes" or "no" for embedded, subset and Unicode map.
    const std::string fonts = Judge("pdffonts out | tail -n +3 | awk '{print $(NF-4)}' | sort -u");
    EXPECT_EQ(fonts, embedding.embedded ? "yes\n" : "no\n") << (embedding.setting ? embedding.setting : "default");
    EXPECT_EQ(Judge("pdftotext out - | tr -s ' \\n\\f' ' '"),
              "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ");
    EXPECT_TRUE(RunProgram("qpdf --check out", folder_.Path()).Succeeded());
    if (!embedding.embedded) continue;
    // fontTools reads the carried program, checking its tables' sums: two glyphs as wide as the text layer's.
    Judge(
        "qpdf --qdf --object-streams=disable out qdf.pdf && qpdf --show-object=$(grep -a -o '/FontFile2 [0-9]*' "
        "qdf.pdf | "
        "head -1 | cut -d' ' -f2) --filtered-stream-data qdf.pdf > font.ttf");
    EXPECT_EQ(
        Judge("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('font.ttf', checkChecksums=2); "
              "from fontTools.misc.timeTools import timestampToString as when; "
              "print(f['head'].unitsPerEm, f['maxp'].numGlyphs, f['hmtx'][f.getGlyphOrder()[1]][0], "
              "when(f['head'].created)[-4:], when(f['head'].modified)[-4:])\""),
        "1000 2 500 2000 2000\n");
  }
}

// Lines of Hebrew and Arabic, whose words stand from right to left, and a line of Chinese.
class RightToLeftPdf : public TypedPage {
 protected:
  RightToLeftPdf() {
    TypeFromTheRight({1500, 100}, {u"\u05d4\u05d9\u05dc\u05d3", u"\u05d4\u05dc\u05da", u"\u05dc\u05d1\u05d9\u05ea"});
    TypeFromTheRight({1500, 300}, {u"\u0630\u0647\u0628", u"\u0627\u0644\u0648\u0644\u062f"});
    AddText({100, 500}, u"\u4eca\u5929\u65e9\u4e0a");
  }

  // Words whose letters go leftwards from `right`, each letter 20 pixels wide, a space of `gap` between the words.
  void TypeFromTheRight(POINT right, const std::vector<std::u16string>& words, int gap = kLetterWidth) {
    AddZone(RectOfSize({1500, 50}, {0, right.y}));
    int x = right.x;
    for (const std::u16string& word : words) {
      if (&word != &words.front()) Letters().AddSpace(x + 20, 1, false);
      for (const char16_t code : word) {
        x -= kLetterWidth;
        LETTER letter = MakeLetter(code);
        SetBox(letter, RectOfSize({kLetterWidth, 30}, {x, right.y}));
        letter.baseLine = right.y + 30;
        letter.fontSize = 11;
        letter.zone = page_->OCRZoneCount() - 1;
        Letters().AddLetter(letter);
      }
      SetLayout(Letters().Last(), POS_WORD_END);
      x -= gap;
    }
    Letters().AddLineEnd();
    SetLayout(Letters().Last(), POS_ZONE_END);
  }

  static constexpr int kLetterWidth = 20;
  static constexpr const char* kText =
      "\u05d4\u05d9\u05dc\u05d3 \u05d4\u05dc\u05da \u05dc\u05d1\u05d9\u05ea "
      "\u0630\u0647\u0628 \u0627\u0644\u0648\u0644\u062f \u4eca\u5929\u65e9\u4e0a ";
  // pdftotext marks the direction of each line with an embedding and a closing mark, which are left out.
  static constexpr const char* kPlainText =
      "pdftotext out - | sed 's/\\xe2\\x80\\xaa//g; s/\\xe2\\x80\\xab//g; s/\\xe2\\x80\\xac//g' | tr -s ' \\n\\f' ' '";
};

// Readers order the letters of a line by their places on the page: the words come back as they were written, and
// each stands where the picture shows it. Ghostscript, which rewrites the text of a file as it reads it, keeps every
// code of a file that carries its fonts (without them it puts a font of its own in their place, and loses the codes).
TEST_F(RightToLeftPdf, ReadersGiveTheWordsBackInTheirOrder) {
  for (const bool embedded : {false, true}) {
    Set("Kernel.DTxt.PDF.EmbedFonts", embedded);
    Written(DTXT_PDFIOT);
    EXPECT_EQ(Judge(kPlainText), kText) << embedded;
    // The leftmost word of the first line is its last, from x 1240 to 1320 pixels.
    const std::string leftmost = Judge("pdftotext -bbox out - | grep -m1 '<word'");
    double left = 0, top = 0, right = 0;
    ASSERT_EQ(std::sscanf(leftmost.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\"", &left, &top, &right), 3);
    EXPECT_NEAR(left, 1240 * kPointsPerPixel, kBoxTolerancePoints) << leftmost;
    EXPECT_NEAR(right, 1320 * kPointsPerPixel, kBoxTolerancePoints) << leftmost;
    if (!embedded) continue;
    Judge("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=rewritten.pdf out && mv rewritten.pdf out");
    EXPECT_EQ(Judge(kPlainText), kText);
  }
  Set("Kernel.DTxt.PDF.EmbedFonts", false);
}

// Arabic words set so close that they touch or overlap, as joined letters may: a reader still finds the space between
// each two, and each word on its letters, from where its letters start to short of the word on its right.
TEST_F(RightToLeftPdf, ReadersKeepWordsApartThatTouchOrOverlap) {
  // Of a space of 20 pixels between two words, all but 2, all of it, and 3 more.
  const int kShifts[] = {18, 20, 23};
  const std::vector<std::u16string> words = {u"\u0630\u0647\u0628", u"\u0627\u0644\u0648\u0644\u062f", u"\u0643\u0644"};
  for (int line = 0; const int shift : kShifts)
    TypeFromTheRight({1500, 700 + 100 * line++}, words, kLetterWidth - shift);
  Written(DTXT_PDFIOT);
  const std::string line = "\u0630\u0647\u0628 \u0627\u0644\u0648\u0644\u062f \u0643\u0644 ";
  EXPECT_THAT(Judge(kPlainText), testing::HasSubstr(line + line + line));
  // The boxes of pdftotext -bbox hold a word's letters in the order in which they stand, from the left.
  std::vector<Box> boxes = WordsOf(Judge("pdftotext -bbox out -"));
  std::erase_if(boxes, [](const Box& box) { return box.bottom < 700 * kPointsPerPixel; });
  ASSERT_EQ(boxes.size(), 3 * words.size());
  for (size_t line = 0; line < std::size(kShifts); ++line) {
    const Box* on_line = &boxes[line * words.size()];
    EXPECT_EQ(on_line[1].word, "\u062f\u0644\u0648\u0644\u0627");
    // The middle word starts where its letters do, five letters and a space of 20 less the shift short of the letters
    // of the first word, which start 60 pixels left of the line's right at 1500.
    const int letters_left = 1500 - 60 - (kLetterWidth - kShifts[line]) - 5 * kLetterWidth;
    EXPECT_NEAR(on_line[1].left, letters_left * kPointsPerPixel, kBoxTolerancePoints) << kShifts[line];
    for (size_t word = 1; word < words.size(); ++word) EXPECT_LT(on_line[word - 1].right, on_line[word].left);
  }
}

// A joined letter may be read with the box of a longer stroke, one that reaches over the word before it: readers still
// find the two words apart, each where its other letters stand.
TEST_F(RightToLeftPdf, ReadersKeepAWordApartFromTheOneThatALetterReachesOver) {
  const std::vector<std::u16string> words = {u"\u0627\u0644\u0648\u0644\u062f", u"\u0643\u0644", u"\u0630\u0647\u0628"};
  TypeFromTheRight({1500, 700}, words);
  // The first letter of the second word, at x 1360, reaches to the right end of the first word.
  LETTER& reaching = *std::ranges::find_if(Letters(), [](const LETTER& letter) { return letter.code == u'\u0643'; });
  reaching.width = 1500 - reaching.left;
  Written(DTXT_PDFIOT);
  EXPECT_THAT(Judge(kPlainText), testing::HasSubstr("\u0627\u0644\u0648\u0644\u062f \u0643\u0644 \u0630\u0647\u0628 "));
  std::vector<Box> boxes = WordsOf(Judge("pdftotext -bbox out -"));
  std::erase_if(boxes, [](const Box& box) { return box.bottom < 700 * kPointsPerPixel; });
  ASSERT_EQ(boxes.size(), words.size());
  // From the left: the third word, the second, the first.
  EXPECT_LT(boxes[1].right, boxes[2].left);
  EXPECT_NEAR(boxes[1].left, 1340 * kPointsPerPixel, kBoxTolerancePoints);
}

// A paragraph of Hebrew whose size was not read, only how high its type reaches above the base line: its letters are
// short, and the words of every other line are taller by the letter lamed. Readers keep its lines in one block.
TEST_F(RightToLeftPdf, ReadersKeepAParagraphOfShortLettersInOneBlock) {
  const std::vector<std::u16string> tall = {u"\u05dc\u05d9\u05dc\u05d4", u"\u05dc\u05dc\u05db\u05ea", u"\u05d0\u05dc"};
  const std::vector<std::u16string> short_words = {u"\u05d1\u05d9\u05ea", u"\u05e1\u05e4\u05e8",
                                                   u"\u05d2\u05d3\u05d5\u05e8"};
  constexpr int kTop = 700, kLamedRise = 10;
  for (int line = 0; line < 4; ++line) TypeFromTheRight({1500, kTop + 50 * line}, line % 2 ? short_words : tall);
  for (LETTER& letter : Letters()) {
    if (letter.top < kTop || IsSpace(letter) || letter.code < u' ') continue;
    letter.fontSize = 0;
    letter.textSize = 30 + kLamedRise;
    if (letter.code == u'\u05dc') letter.top -= kLamedRise, letter.height += kLamedRise;
  }
  Written(DTXT_PDFIOT);
  const std::string layout = Judge("pdftotext -bbox-layout out -");
  int blocks = 0;
  for (size_t at = layout.find("<block"); at != std::string::npos; at = layout.find("<block", at + 1)) {
    double left = 0, top = 0;
    std::sscanf(layout.c_str() + at, "<block xMin=\"%lf\" yMin=\"%lf\"", &left, &top);
    blocks += top > (kTop - 2 * kLamedRise) * kPointsPerPixel;
  }
  EXPECT_EQ(blocks, 1);
}

// A line turned a quarter, read downward and upward: readers give each word back whole, on its letters' boxes.
// Two columns of ten-point text whose words are mostly short letters, as a page of lower-case prose is: a word's box
// is far lower than the size of its type, and the spaces between the words are wide against the box.
class ColumnsPdf : public TypedPage {
 protected:
  ColumnsPdf() {
    for (const int left : {100, 1100}) {
      AddText({left, 100}, u"we saw a crew\nrow over an\nocean as vast\nas our own sea");
    }
    for (int i = 0; i < Letters().Count(); ++i) {
      LETTER& letter = Letters()[i];
      if (letter.code == u' ' || letter.code < 0x20) continue;
      letter.top += kAscenderPixels;
      letter.height -= kAscenderPixels;
      letter.fontSize = kTypeSizePoints;
    }
  }

  static constexpr int kAscenderPixels = 12;
  static constexpr float kTypeSizePoints = 10;
};

// Readers tell words from columns by their gaps against the size of the type: the hidden text takes the size that the
// letters were read in, so that every reader gives the columns back one after the other, each line whole.
TEST_F(ColumnsPdf, ReadersGiveBackEachColumnInItsOrder) {
  Written(DTXT_PDFIOT);
  const std::string column = "we saw a crew row over an ocean as vast as our own sea ";
  EXPECT_EQ(Judge("pdftotext out - | tr -s ' \\n\\f' ' '"), column + column);
  EXPECT_EQ(Judge("pdftotext -layout out - | head -1 | tr -s ' '"), "we saw a crew we saw a crew\n");
}

// The lines of a paragraph come out of reading in sizes half a point apart. A reader keeps only lines of nearly equal
// sizes in one block: set apart, a line's wide gap after a sentence is taken for a gap between columns, and its words
// leave their order.
TEST_F(ColumnsPdf, ReadersKeepAParagraphReadInSizesHalfAPointApartTogether) {
  for (int i = 0; i < Letters().Count(); ++i) {
    LETTER& letter = Letters()[i];
    if (letter.fontSize > 0 && (letter.top - 100) / 50 % 2 == 1) letter.fontSize = kTypeSizePoints + 0.5F;
  }
  Written(DTXT_PDFIOT);
  EXPECT_EQ(Judge("pdftotext -bbox-layout out - | grep -c '<block'"), "2\n");
}

// Italic or tightly set words may all but touch, touch or overlap: a reader still finds the space between them, and
// each word on its letters.
TEST_F(ColumnsPdf, ReadersKeepWordsApartThatAlmostTouch) {
  // Of the space of 20 pixels between two words, all but 2, all of it, and 3 more.
  const int kShifts[] = {18, 20, 23};
  for (int line = 0; const int shift : kShifts) {
    const int top = 1000 + 100 * line++;
    AddText({100, top}, u"close set words");
    for (int i = 0, words = 0; i < Letters().Count(); ++i) {
      LETTER& letter = Letters()[i];
      if (letter.top < top) continue;
      if (letter.code == u' ') ++words;
      letter.left -= shift * words;
    }
  }
  Written(DTXT_PDFIOT);
  // Read in the order of the text, without the reader's layout, too.
  for (const char* mode : {"", "-raw "}) {
    EXPECT_THAT(Judge(std::string("pdftotext ") + mode + "out - | tr -s ' \\n\\f' ' '"),
                testing::HasSubstr(" close set words close set words close set words "))
        << mode;
  }
  std::vector<Box> sets = WordsOf(Judge("pdftotext -bbox out -"));
  std::erase_if(sets, [](const Box& box) { return box.word != "set"; });
  ASSERT_EQ(sets.size(), std::size(kShifts));
  for (size_t line = 0; line < sets.size(); ++line) {
    // "set" starts where its letters do: 5 letters of 20 pixels and a space after the line's left, less the shift.
    EXPECT_NEAR(sets[line].left, (100 + 120 - kShifts[line]) * kPointsPerPixel, kBoxTolerancePoints) << kShifts[line];
  }
}

TEST_F(PdfOutput, GivesBackTheWordsOfTurnedLines) {
  Letters().DeleteLetters(0, Letters().Count());
  while (page_->OCRZoneCount() > 0) page_->DeleteOCRZone(0);
  AddZone({500, 100, 530, 500});
  for (const unsigned direction : {POS_DIR_DOWNWARD, POS_DIR_UPWARD}) {
    Letters().DeleteLetters(0, Letters().Count());
    // Letters 20 pixels along the line and 30 across it, from y 100 down or from y 420 up; tops face the right of the
    // page when the line reads downward, its left when upward.
    const bool down = direction == POS_DIR_DOWNWARD;
    TypeAlongTheHeight(u"Down word", direction, {30, 20}, down ? 100 : 400, down ? 500 : 530);
    SetLayout(Letters().Last(), POS_LINE_END | POS_ZONE_END);
    Written(DTXT_PDFIOT);
    EXPECT_EQ(Judge("pdftotext -raw out - | tr -s ' \\n\\f' ' '"), "Down word ") << down;
    const std::vector<Box> words = WordsRead();
    ASSERT_EQ(words.size(), 2u);
    const double first_top = down ? 100 : 340, second_top = down ? 200 : 240;
    for (const auto& [box, top] : {std::pair{words[0], first_top}, {words[1], second_top}}) {
      EXPECT_NEAR(box.left, 500 * kPointsPerPixel, kBoxTolerancePoints) << box.word;
      EXPECT_NEAR(box.right, 530 * kPointsPerPixel, kBoxTolerancePoints) << box.word;
      EXPECT_NEAR(box.top, top * kPointsPerPixel, kBoxTolerancePoints) << box.word;
      EXPECT_NEAR(box.bottom, (top + 80) * kPointsPerPixel, kBoxTolerancePoints) << box.word;
    }
  }
}

// A column of upright letters, as Chinese and Japanese are set in: its base line is a column too, and readers find
// each word on its letters, one below the other.
TEST_F(PdfOutput, GivesBackTheWordsOfAColumnOfUprightLetters) {
  Letters().DeleteLetters(0, Letters().Count());
  while (page_->OCRZoneCount() > 0) page_->DeleteOCRZone(0);
  AddZone({500, 100, 540, 500});
  TypeAlongTheHeight(u"\u65e5\u672c\u8a9e \u6587\u7ae0", POS_DIR_COLUMN, {40, 40}, 100, 520);
  SetLayout(Letters().Last(), POS_LINE_END | POS_ZONE_END);
  Written(DTXT_PDFIOT);
  EXPECT_EQ(Judge("pdftotext -raw out - | tr -s ' \\n\\f' ' '"), "\u65e5\u672c\u8a9e \u6587\u7ae0 ");
  const std::vector<Box> words = WordsRead();
  ASSERT_EQ(words.size(), 2u);
  for (const auto& [box, top, bottom] : {std::tuple{words[0], 100, 220}, {words[1], 260, 340}}) {
    EXPECT_NEAR(box.left, 500 * kPointsPerPixel, kBoxTolerancePoints) << box.word;
    EXPECT_NEAR(box.right, 540 * kPointsPerPixel, kBoxTolerancePoints) << box.word;
    EXPECT_NEAR(box.top, top * kPointsPerPixel, kBoxTolerancePoints) << box.word;
    EXPECT_NEAR(box.bottom, bottom * kPointsPerPixel, kBoxTolerancePoints) << box.word;
  }
}

TEST_F(PdfOutput, PutsTextOnThePagesOfAnExistingDocument) {
  Written(DTXT_PDFIOT);
  // Text on page 2 of a document of two pages that have none of their own.
  Judge("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=blank.pdf -c showpage showpage");
  const HPAGE handle = page_->Handle();
  ASSERT_EQ(DTXT_PDF_MakePageSearchable(folder_.Path("blank.pdf").c_str(), 1, &handle, 1, II_CURRENT), REC_OK);
  EXPECT_EQ(Judge("pdftotext -f 2 -l 2 blank.pdf - | tr -s ' \\n\\f' ' '"),
            "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ");
  EXPECT_EQ(Judge("pdftotext -f 1 -l 1 blank.pdf - | tr -d ' \\n\\f'"), "");
  EXPECT_EQ(DTXT_PDF_MakePageSearchable(folder_.Path("absent.pdf").c_str(), 0, &handle, 1, II_CURRENT),
            FILE_NOTFOUND_ERR);
}

// A damaged file that qpdf reads only by rebuilding its table of objects, whose trailer does not tell how many there
// are, is written again whole with the text on its page: qpdf finds nothing to repair in it, and Poppler reads it.
TEST_F(PdfOutput, PutsTextOnThePageOfARepairedDocument) {
  const std::string objects =
      "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 480 360] /Resources << >> >> endobj\n";
  // The table points past each object, and the trailer names the catalog only.
  std::string table = "xref\n0 4\n0000000000 65535 f \n";
  for (const char* object : {"1 0 obj", "2 0 obj", "3 0 obj"})
    table += Format("%010i 00000 n \n", static_cast<int>(objects.find(object)) + 7);
  folder_.Write("damaged.pdf", objects + table + "trailer << /Root 1 0 R >>\nstartxref\n" +
                                   std::to_string(objects.size()) + "\n%%EOF\n");
  ASSERT_NE(Judge("qpdf --check damaged.pdf 2>&1; true").find("lacks /Size"), std::string::npos);
  const HPAGE handle = page_->Handle();
  ASSERT_EQ(DTXT_PDF_MakePageSearchable(folder_.Path("damaged.pdf").c_str(), 0, &handle, 1, II_CURRENT), REC_OK);
  EXPECT_EQ(Judge("qpdf --check damaged.pdf 2>&1 | grep -c WARNING; true"), "0\n");
  EXPECT_EQ(Judge("pdfinfo damaged.pdf 2>&1 | sed -n 's/^Pages: *//p'"), "1\n");
  EXPECT_EQ(Judge("pdftotext damaged.pdf - 2>&1 | tr -s ' \\n\\f' ' '"),
            "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ");
}

// A page laid onto a file whose page already carries its words invisibly, as a file that an earlier reading made
// searchable does, adds only the words that the page lacks: readers find every word once. The file is judged word by
// word by pdftotext in its raw order, which keeps a word that stands twice on the same place.
TEST_F(PdfOutput, LaysOnlyTheMissingWordsOntoAPageThatHoldsTextInvisibly) {
  const std::string words_read = "pdftotext -raw out - | tr -s ' \\n\\f' '\\n' | LC_ALL=C sort";
  const HPAGE handle = page_->Handle();
  // A searchable PDF of our own, made searchable again, twice, with the page read anew.
  Written(DTXT_PDFIOT);
  const std::string once = Judge(words_read);
  ASSERT_EQ(std::ranges::count(once, '\n'), 7);
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(DTXT_PDF_MakePageSearchable(folder_.Path("out").c_str(), 0, &handle, 1, II_CURRENT), REC_OK);
    EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos);
    EXPECT_EQ(Judge(words_read), once) << again;
  }
  // A page that another program gave an invisible line of its first words, in a standard font.
  const std::string line = "BT 3 Tr /F1 7 Tf 24 329 Td (Quick brown fox) Tj ET";
  const std::string objects =
      "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 480 360] /Contents 4 0 R"
      " /Resources << /Font << /F1 5 0 R >> >> >> endobj\n"
      "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n";
  folder_.Write("other.raw", objects + "4 0 obj << /Length " + std::to_string(line.size()) + " >> stream\n" + line +
                                 "\nendstream endobj\ntrailer << /Size 6 /Root 1 0 R >>\n%%EOF\n");
  // qpdf writes the file whole, with the table of its objects, and says that it had none.
  Judge("qpdf other.raw out; test $? -ne 2");
  ASSERT_EQ(Judge("pdftotext -raw out - | tr -s ' \\n\\f' ' '"), "Quick brown fox ");
  ASSERT_EQ(DTXT_PDF_MakePageSearchable(folder_.Path("out").c_str(), 0, &handle, 1, II_CURRENT), REC_OK);
  EXPECT_EQ(Judge(words_read), once);
  // The words added stay on their boxes, also on the line after one whose words were all there: "jumps" from x 100
  // to 200 and y 150 to 180 pixels.
  const std::vector<Box> words = WordsRead();
  const auto jumps = std::ranges::find(words, "jumps", &Box::word);
  ASSERT_NE(jumps, words.end());
  EXPECT_NEAR(jumps->left, 100 * kPointsPerPixel, kBoxTolerancePoints);
  EXPECT_NEAR(jumps->right, 200 * kPointsPerPixel, kBoxTolerancePoints);
  EXPECT_NEAR(jumps->top, 150 * kPointsPerPixel, kBoxTolerancePoints);
  EXPECT_NEAR(jumps->bottom, 180 * kPointsPerPixel, kBoxTolerancePoints);
}

// A page of an open document given its text twice, as a caller that reads the page again does, holds each word once:
// the second call finds the words of the first, which the file on disk does not hold yet.
TEST_F(PdfOutput, LaysEachWordOnceOnAPageWrittenTwiceInOneDocument) {
  Judge("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=blank.pdf -c showpage showpage");
  HPAGE pages[] = {page_->Handle()};
  void* document = nullptr;
  ASSERT_EQ(DTXT_PDF_OpenFile2Write(&document, true, 0, pages, 1, folder_.Path("blank.pdf").c_str()), REC_OK);
  for (const int from_page : {1, 1, 0}) {
    ASSERT_EQ(DTXT_PDF_MakePageSearchable_Pages(document, from_page, pages, 1, II_CURRENT), REC_OK);
  }
  ASSERT_EQ(DTXT_PDF_CloseFile(document), REC_OK);
  for (const char* page : {"1", "2"}) {
    EXPECT_EQ(Judge(std::string("pdftotext -raw -f ") + page + " -l " + page + " blank.pdf - | tr -s ' \\n\\f' ' '"),
              "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ")
        << page;
  }
}

// The text laid on a page of an existing document takes its resolution from the page's media box: a box of no width,
// or one so small that the figure exceeds what a resolution holds, has no place for it, and the page fails rather
// than get a content stream of infinite or wrapped coordinates.
TEST_F(PdfOutput, PutsNoTextOnAPageOfAnExistingDocumentThatHasNoSize) {
  Judge(
      "gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=blank.pdf -c showpage && qpdf --qdf blank.pdf blank.qdf");
  const HPAGE handle = page_->Handle();
  for (const char* box : {"0 0 0 792", "0 0 0.00001 0.00001"}) {
    SCOPED_TRACE(box);
    Judge(std::string("perl -0pe 's|/MediaBox \\[[^]]*\\]|/MediaBox [ ") + box +
          " ]|' blank.qdf > small.qdf && fix-qdf small.qdf > small.pdf");
    EXPECT_EQ(DTXT_PDF_MakePageSearchable(folder_.Path("small.pdf").c_str(), 0, &handle, 1, II_CURRENT),
              FILE_WRITE_ERR);
    EXPECT_EQ(Judge("pdftotext small.pdf - 2>&1 | tr -d ' \\n\\f'"), "");
  }
}

// Each page written to an existing document is appended to the file, which keeps every byte that it had, so that a
// page costs the same however long the document grows; qpdf and the poppler tools read the document as if it had
// been written in one piece. A document that must change as a whole is written again.
TEST_F(PdfOutput, AddsPagesToADocumentByAppendingToTheFile) {
  const std::string whole_text = "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ";
  constexpr int kPages = 3;
  struct Case {
    const char* name;
    int security_type;
    bool cross_reference_streams;
    bool appended;
  };
  for (const Case& test :
       {Case{"encrypted", 1, true, false}, Case{"tables", 0, false, true}, Case{"plain", 0, true, true}}) {
    sts_pdfEnableObjStm = test.cross_reference_streams;
    sts_ImfPDFSecurityType = test.security_type;
    sts_ImfPDFSecurityUserPassword = u"user";
    sts_ImfPDFSecurityProcessPassword = u"user";
    const std::string password = test.security_type ? " --password=user" : "";
    std::string before = Written(DTXT_PDFIOT);
    for (int pages = 2; pages <= kPages; ++pages) {
      ASSERT_EQ(Convert(DTXT_PDFIOT, folder_.Path("out")), REC_OK) << test.name;
      const std::string after = folder_.Read("out");
      EXPECT_EQ(after.starts_with(before), test.appended) << test.name << " " << pages;
      EXPECT_EQ(after.find("\nxref\n") != std::string::npos, !test.cross_reference_streams) << test.name;
      EXPECT_NE(Judge("qpdf" + password + " --check out").find("No syntax or stream encoding errors"),
                std::string::npos)
          << test.name;
      before = after;
    }
    EXPECT_EQ(Judge("qpdf" + password + " --show-npages out"), std::to_string(kPages) + "\n") << test.name;
    const std::string poppler_password = test.security_type ? " -upw user" : "";
    EXPECT_EQ(Judge("pdfimages" + poppler_password + " -list out | tail -n +3 | wc -l"), std::to_string(kPages) + "\n")
        << test.name;
    for (int page = 1; page <= kPages; ++page) {
      EXPECT_EQ(Judge(Format("pdftotext%s -f %i -l %i out - | tr -s ' \\n\\f' ' '", poppler_password, page, page)),
                whole_text)
          << test.name << " " << page;
    }
  }
  sts_pdfEnableObjStm = true;
  sts_ImfPDFSecurityType = 0;
  sts_ImfPDFSecurityUserPassword = u"";
  sts_ImfPDFSecurityProcessPassword = u"";

  // The plain pages against the same pages written in one piece: the same words on the same boxes, the same pictures.
  const std::string appended_words = Judge("pdftotext -bbox out - | grep '<word'");
  Judge("rm -f got-*; pdfimages -all out got");
  const std::string appended_pictures = Judge("md5sum got-*");
  std::remove(folder_.Path("out").c_str());
  sts_DTxtDirectTxtFormat = DTXT_PDFIOT;
  const std::vector<HPAGE> handles(kPages, page_->Handle());
  ASSERT_EQ(DoConvert2DTXT(handles.data(), kPages, II_CURRENT, folder_.Path("out").c_str()), REC_OK);
  EXPECT_EQ(Judge("pdftotext -bbox out - | grep '<word'"), appended_words);
  Judge("rm -f got-*; pdfimages -all out got");
  EXPECT_EQ(Judge("md5sum got-*"), appended_pictures);
}

// Each security type locks the searchable document with its own handler, as qpdf names it, in a version that holds
// it; a version chosen too old for the lock asked for writes nothing rather than a weaker lock or none. Poppler reads
// the text with either password and not with a wrong one, qpdf takes the lock off with the owner's, and the library
// loads its own locked page.
TEST_F(PdfOutput, LocksEachSecurityTypeWithItsOwnHandler) {
  // Values of Kernel.Imf.PDF.Compatibility.
  constexpr int kForceQuality = 1, kPdf10 = 7, kPdf13 = 4, kPdf15 = 2, kPdf16 = 9, kPdf17 = 10, kPdf20 = 18;
  struct Case {
    int type;
    int compatibility;
    const char* handler;  // the lines of qpdf --show-encryption; null: the document is refused
    const char* version;  // of pdfinfo
  };
  const Case kCases[] = {
      {0, kPdf16, "File is not encrypted", "1.6"},
      {1, kPdf16, "R = 2\nP = ", "1.6"},
      {2, kPdf16, "R = 3\nP = ", "1.6"},
      {3, kPdf16, "stream encryption method: AESv2", "1.6"},
      {4, kPdf16, nullptr, nullptr},
      {5, kPdf16, nullptr, nullptr},
      {4, kPdf17, "R = 6\nP = ", "1.7"},
      {5, kPdf17, "stream encryption method: AESv3", "1.7"},
      {4, kForceQuality, "stream encryption method: AESv3", "1.7"},
      {5, kPdf20, "R = 6\nP = ", "2.0"},
      {3, kPdf15, nullptr, nullptr},
      {2, kPdf13, nullptr, nullptr},
      {1, kPdf13, "R = 2\nP = ", "1.3"},
      {1, kPdf10, nullptr, nullptr},
  };
  const std::string text = "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ";
  const std::string out = folder_.Path("out");
  ASSERT_EQ(kRecInitPart(INIT_IMAGE_FILES), REC_OK);
  for (const Case& test : kCases) {
    SCOPED_TRACE(testing::Message() << "type " << test.type << ", compatibility " << test.compatibility);
    sts_pdfCompatibility = test.compatibility;
    sts_ImfPDFSecurityType = test.type;
    sts_ImfPDFSecurityUserPassword = u"user";
    sts_ImfPDFSecurityOwnerPassword = u"owner";
    std::remove(out.c_str());
    const RECERR written = Convert(DTXT_PDFIOT, out);
    if (!test.handler) {
      EXPECT_EQ(written, IMF_NOTSUPPORTED_ERR);
      EXPECT_FALSE(FileExists(out));
      continue;
    }
    ASSERT_EQ(written, REC_OK);
    const bool locked = test.type != 0;
    EXPECT_NE(Judge("qpdf --password=user --show-encryption out").find(test.handler), std::string::npos);
    EXPECT_EQ(Judge("pdfinfo -upw user out | sed -n 's/^PDF version: *//p'"), std::string(test.version) + "\n");
    for (const char* password : {" -upw user", " -opw owner"}) {
      EXPECT_EQ(Judge(std::string("pdftotext") + password + " out - | tr -s ' \\n\\f' ' '"), text) << password;
    }
    EXPECT_EQ(RunProgram("pdfinfo -upw wrong out 2>/dev/null", folder_.Path()).Succeeded(), !locked);
    Judge("qpdf --password=owner --decrypt out plain");
    EXPECT_NE(Judge("qpdf --show-encryption plain").find("File is not encrypted"), std::string::npos);
    EXPECT_EQ(Judge("pdftotext plain - | tr -s ' \\n\\f' ' '"), text);

    HIMGFILE file = nullptr;
    // A locked file opens with a warning that it needs its password.
    ASSERT_FALSE(REC_FAILED(kRecOpenImgFileU8(out.c_str(), &file, IMGF_READ, FF_ASFILE)));
    if (locked) {
      EXPECT_FALSE(REC_FAILED(kRecSetPdfPasswordU8(file, "user")));
    }
    HPAGE loaded = nullptr;
    EXPECT_EQ(kRecLoadImg(0, file, &loaded, 0), REC_OK);
    kRecFreeImg(loaded);
    kRecCloseImgFile(file);
  }
  sts_pdfCompatibility = kPdf16;
  sts_ImfPDFSecurityType = 0;
  sts_ImfPDFSecurityUserPassword = u"";
  sts_ImfPDFSecurityOwnerPassword = u"";
  kRecQuit();
}

// A document written with split limits ends as the files of its parts, named as the optimiser names a split's files,
// each within its limits; together they hold every page with its text, and no file has the document's own name. A
// second call continues the last part. The DirectTXT limits win over those of image files, and a part of a linearised,
// encrypted document is both. A page larger than a size limit alone gets a part of its own, and the call tells so.
TEST_F(PdfOutput, WritesADocumentWithSplitLimitsAsTheFilesOfItsParts) {
  const std::string page_text = "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ";
  constexpr int kPagesACall = 3;
  const std::vector<HPAGE> handles(kPagesACall, page_->Handle());
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> settings;
    int calls;
    std::vector<int> parts;  // the pages of each part; none: one file of the document's own name
    RECERR answer;
  };
  const Case kCases[] = {
      {"pages", {{"Kernel.DTxt.PDF.SplitMaxPages", 2}}, 1, {2, 1}, REC_OK},
      {"image", {{"Kernel.IMF.PDF.SplitMaxPages", 2}}, 1, {2, 1}, REC_OK},
      {"wins", {{"Kernel.IMF.PDF.SplitMaxPages", 1}, {"Kernel.DTxt.PDF.SplitMaxPages", 2}}, 1, {2, 1}, REC_OK},
      {"again", {{"Kernel.DTxt.PDF.SplitMaxPages", 4}}, 2, {4, 2}, REC_OK},
      {"above", {{"Kernel.DTxt.PDF.SplitMaxPages", 10}}, 1, {3}, REC_OK},
      {"bytes", {{"Kernel.DTxt.PDF.SplitMaxSize", 1}}, 1, {1, 1, 1}, API_SETTINGS_WARN},
      {"image bytes", {{"Kernel.IMF.PDF.SplitMaxSize", 1}}, 1, {1, 1, 1}, API_SETTINGS_WARN},
      {"all in one", {{"Kernel.DTxt.PDF.SplitMaxSize", 100'000'000}}, 2, {6}, REC_OK},
      {"locked",
       {{"Kernel.DTxt.PDF.SplitMaxPages", 2},
        {"Kernel.DTxt.PDF.Linearized", 1},
        {"Kernel.Imf.PDF.PDFSecurity.Type", 3}},
       1,
       {2, 1},
       REC_OK},
      {"none", {{"Kernel.DTxt.PDF.SplitMaxPages", 0}}, 1, {}, REC_OK},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    ASSERT_EQ(kRecSetDefaults(0), REC_OK);
    sts_DTxtDirectTxtFormat = DTXT_PDFIOT;
    sts_ImfPDFSecurityUserPassword = u"user";
    for (const auto& [key, value] : test.settings) Set(key, value);
    const bool locked = sts_ImfPDFSecurityType != 0;
    const std::string password = locked ? " --password=user" : "", poppler_password = locked ? " -upw user" : "";
    const std::string stem = std::string(test.name) + " doc";
    for (int call = 0; call < test.calls; ++call) {
      EXPECT_EQ(DoConvert2DTXT(handles.data(), kPagesACall, II_CURRENT, folder_.Path(stem + ".pdf").c_str()),
                test.answer);
    }
    std::vector<std::string> files;
    for (size_t part = 1; part <= test.parts.size(); ++part) files.push_back(Format("%s_%i.pdf", stem, part));
    if (test.parts.empty()) files.push_back(stem + ".pdf");
    EXPECT_EQ(FileExists(folder_.Path(stem + ".pdf")), test.parts.empty());
    EXPECT_FALSE(FileExists(folder_.Path(Format("%s_%i.pdf", stem, files.size() + 1))));
    int total = 0;
    for (size_t part = 0; part < files.size(); ++part) {
      const std::string file = "'" + files[part] + "'";
      const int pages = std::stoi(Judge("qpdf" + password + " --show-npages " + file));
      EXPECT_EQ(pages, test.parts.empty() ? kPagesACall * test.calls : test.parts[part]) << file;
      EXPECT_EQ(Judge("pdfinfo" + poppler_password + " " + file + " | sed -n 's/^Pages: *//p'"),
                std::to_string(pages) + "\n");
      std::string expected;
      for (int page = 0; page < pages; ++page) expected += page_text;
      EXPECT_EQ(Judge("pdftotext" + poppler_password + " " + file + " - | tr -s ' \\n\\f' ' '"), expected) << file;
      if (locked) {
        EXPECT_TRUE(RunProgram("qpdf" + password + " --check-linearization " + file, folder_.Path()).Succeeded());
        EXPECT_NE(Judge("qpdf" + password + " --show-encryption " + file).find("AESv2"), std::string::npos);
      }
      total += pages;
    }
    EXPECT_EQ(total, kPagesACall * test.calls);
  }
}

// A document of pages appended one update at a time, written again as one piece: the same words on the same boxes in
// a smaller file with one cross-reference section. A document that is one piece already keeps its bytes, and one
// that cannot be read stays as it is, with nothing left beside it.
TEST_F(PdfOutput, CompactsADocumentOfAppendedPages) {
  const std::string path = folder_.Path("out");
  std::remove(path.c_str());
  for (int page = 0; page < 3; ++page) ASSERT_EQ(Convert(DTXT_PDFIOT, path), REC_OK);
  const std::string appended = folder_.Read("out");
  ASSERT_NE(appended.find("/Prev"), std::string::npos);
  const std::string words = Judge("pdftotext -bbox out - | grep '<word'");

  ASSERT_EQ(DoCompactPdf(path.c_str()), REC_OK);
  const std::string compact = folder_.Read("out");
  EXPECT_LT(compact.size(), appended.size());
  EXPECT_EQ(compact.find("/Prev"), std::string::npos);
  EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_EQ(Judge("qpdf --show-npages out"), "3\n");
  EXPECT_EQ(Judge("pdftotext -bbox out - | grep '<word'"), words);
  ASSERT_EQ(DoCompactPdf(path.c_str()), REC_OK);
  EXPECT_EQ(folder_.Read("out"), compact);

  const std::string unreadable = "%PDF-1.7\nnot a document\n";
  ASSERT_EQ(ReplaceFile(path, BytesOf(unreadable)), REC_OK);
  EXPECT_TRUE(Failed(DoCompactPdf(path.c_str())));
  EXPECT_EQ(folder_.Read("out"), unreadable);
  EXPECT_FALSE(FileExists(path + ".partial"));
  EXPECT_TRUE(Failed(DoCompactPdf(folder_.Path("missing").c_str())));
}

// A document whose pages inherit from a page list of several levels is written again, whole, when a page joins it,
// and its own pages keep what they inherited.
TEST_F(PdfOutput, AddsPagesToADocumentOfAnotherShape) {
  folder_.Write("tree.pdf",
                "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 2 /MediaBox [0 0 200 100] >> endobj\n"
                "3 0 obj << /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 >> endobj\n"
                "4 0 obj << /Type /Page /Parent 3 0 R /Resources << >> >> endobj\n"
                "5 0 obj << /Type /Page /Parent 3 0 R /Resources << >> >> endobj\n"
                "trailer << /Root 1 0 R /Size 6 >>\n%%EOF\n");
  // qpdf gives the hand-made file its cross-reference table and keeps its page list as it is.
  Judge("qpdf tree.pdf out || [ $? -eq 3 ]");
  ASSERT_EQ(Convert(DTXT_PDFIOT, folder_.Path("out")), REC_OK);
  EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_EQ(Judge("pdfinfo -f 1 -l 3 out | grep '^Page.*size' | awk '{print $4, $6}'"), "200 100\n200 100\n480 360\n");
  EXPECT_EQ(Judge("pdftotext -f 3 -l 3 out - | tr -s ' \\n\\f' ' '"),
            "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ");
}

TEST_F(PdfOutput, TheConversionTracesEveryHandleItsFormatAndThePdfWriter) {
  ASSERT_TRUE(SetLogFile(folder_.Path("log")));
  sts_DTxtDirectTxtFormat = DTXT_PDFIOT;
  const HPAGE handles[] = {page_->Handle(), nullptr};
  const RECERR result = DoConvert2DTXT(handles, 2, II_CURRENT, folder_.Path("out").c_str());
  SetLogFile("");
  EXPECT_EQ(result, REC_OK);
  const std::string log = folder_.Read("log");
  size_t handles_traced = 0;
  for (size_t at = log.find("cpage "); at != std::string::npos; at = log.find("cpage ", at + 1)) ++handles_traced;
  EXPECT_EQ(handles_traced, 2u) << log;
  EXPECT_THAT(log, testing::ContainsRegex("DTXT Format:3\r?\n")) << log;
  EXPECT_THAT(log, testing::ContainsRegex("DTXT_PDF_Write2File\r?\n")) << log;
}

TEST_F(PdfOutput, AnErrorOfOnePageIsNotHiddenByTheNext) {
  void* document = nullptr;
  std::unique_ptr<CPage> empty = std::make_unique<CPage>();
  HPAGE pages[] = {empty->Handle(), page_->Handle()};
  ASSERT_EQ(DTXT_PDF_OpenFile2Write(&document, false, DTXT_PDFIOT, pages, 2, folder_.Path("out").c_str()), REC_OK);
  EXPECT_EQ(DTXT_PDF_Write2File_Pages(document, pages, 2, II_CURRENT, DTXT_PDFIOT), FILE_WRITE_ERR);
  EXPECT_EQ(DTXT_PDF_CloseFile(document), REC_OK);
  EXPECT_EQ(Judge("pdfinfo out | sed -n 's/^Pages: *//p'"), "1\n");
  EXPECT_EQ(DTXT_PDF_CloseFile(nullptr), API_PARAMETER_ERR);
}

// A code that an earlier call left behind, an error or a warning, is not the answer of a document written whole.
TEST_F(PdfOutput, AnswersForItsOwnWorkNotForAnEarlierCall) {
  const std::string path = folder_.Path("out");
  const HPAGE handle = page_->Handle();
  for (const RECERR earlier : {STS_TYPE_ERR, IMF_PARTIAL_WARN}) {
    for (const DTXTOUTPUTFORMATS format : {DTXT_PDFIOT, DTXT_IOTPDF, DTXT_IOTPDF_MRC}) {
      RemoveFile(path);
      SetError(earlier);
      EXPECT_EQ(Convert(format, path), REC_OK) << earlier << " " << format;
    }
    SetError(earlier);
    EXPECT_EQ(DoMakePageSearchable(path.c_str(), 0, &handle, 1, II_CURRENT), REC_OK) << earlier;
  }
  EXPECT_EQ(Judge("qpdf --show-npages out"), "1\n");
}

// One call writes its pages whole or not at all: a call whose page fails leaves a new file unwritten and an existing
// one as it was, so that a second call adds each page once. A file that exists gets the pages added.
TEST_F(PdfOutput, ACallThatFailsAddsNoPage) {
  const std::unique_ptr<CPage> empty = std::make_unique<CPage>();
  const HPAGE pages[] = {page_->Handle(), empty->Handle()};
  const std::string path = folder_.Path("out");
  sts_DTxtDirectTxtFormat = DTXT_PDFIOT;
  EXPECT_EQ(DoConvert2DTXT(pages, 2, II_CURRENT, path.c_str()), FILE_WRITE_ERR);
  EXPECT_FALSE(FileExists(path));
  ASSERT_EQ(Convert(DTXT_PDFIOT, path), REC_OK);
  const std::string one_page = folder_.Read("out");
  EXPECT_EQ(DoConvert2DTXT(pages, 2, II_CURRENT, path.c_str()), FILE_WRITE_ERR);
  EXPECT_TRUE(folder_.Read("out") == one_page);
  ASSERT_EQ(Convert(DTXT_PDFIOT, path), REC_OK);
  EXPECT_EQ(Judge("qpdf --show-npages out"), "2\n");
}

// A write cut by a full disk fails with a write error and leaves the file as it was, with nothing beside it; a
// writer that is ended in the middle of appending a page leaves a document that reads as it was.
TEST_F(PdfOutput, ACutWriteLeavesTheDocumentAsItWas) {
  const std::string path = folder_.Path("out");
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit usual;
  getrlimit(RLIMIT_FSIZE, &usual);
  const auto limited = [&](uint64_t bytes, const auto& write) {
    rlimit tight = {bytes, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
    const RECERR result = write();
    setrlimit(RLIMIT_FSIZE, &usual);
    return result;
  };
  EXPECT_EQ(limited(1000, [&] { return Convert(DTXT_PDFIOT, path); }), FILE_WRITE_ERR);
  EXPECT_FALSE(FileExists(path));
  ASSERT_EQ(Convert(DTXT_PDFIOT, path), REC_OK);
  const std::string one_page = folder_.Read("out");
  EXPECT_EQ(limited(one_page.size() + 100, [&] { return Convert(DTXT_PDFIOT, path); }), FILE_WRITE_ERR);
  EXPECT_TRUE(folder_.Read("out") == one_page);
  sts_ImfPDFSecurityType = 1;  // written again whole
  EXPECT_EQ(limited(one_page.size() + 100, [&] { return Convert(DTXT_PDFIOT, path); }), FILE_WRITE_ERR);
  sts_ImfPDFSecurityType = 0;
  std::signal(SIGXFSZ, previous_handler);
  EXPECT_TRUE(folder_.Read("out") == one_page);
  EXPECT_EQ(Judge("ls -A | grep -v '^out$' || true"), "");

  for (const size_t cut : {size_t{1}, size_t{400}, size_t{1500}}) {
    ASSERT_EQ(ReplaceFile(path, BytesOf(one_page)), REC_OK);
    const ProgramResult ended =
        RunProgram(ProgramFolder() + "velmora-cut-writes " + SourceFolder() + "examples/sample.png write pdf 2 out " +
                       std::to_string(one_page.size() + cut),
                   folder_.Path());
    EXPECT_FALSE(ended.Succeeded()) << cut;
    EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos) << cut;
    EXPECT_EQ(Judge("qpdf --show-npages out"), "1\n") << cut;
  }
}

TEST_F(PdfOutput, ChoosesPrecisionByTheLargestResolution) {
  const std::pair<int, int> kCases[] = {{72, 0},  {36, 0},   {24, 0},   {240, 1},  {96, 2},  {100, 2}, {150, 2},
                                        {300, 2}, {1200, 2}, {2400, 2}, {110, 3},  {145, 3}, {250, 3}, {146, 4},
                                        {350, 4}, {700, 4},  {1700, 5}, {2500, 5}, {7, 3}};
  for (const auto& [resolution, digits] : kCases) EXPECT_EQ(PrecisionForResolution(resolution), digits) << resolution;
  // Pages whose images have no resolution give no digits, as no page does.
  page_->GetImage(II_ORIGINAL)->SetResolution({0, 0});
  const HPAGE handle = page_->Handle();
  EXPECT_EQ(PdfPrecisionOfPages({&handle, 1}), 0);
  EXPECT_EQ(PdfPrecisionOfPages({}), 0);
}

TEST_F(PdfOutput, ChoosesTheDocumentLanguage) {
  const auto language_of = [](std::initializer_list<LANGUAGES> languages) {
    std::array<uint8_t, LANG_SIZE> present{};
    for (const LANGUAGES language : languages) present[language] = 1;
    return PdfDocumentLanguage(present);
  };
  EXPECT_EQ(language_of({LANG_GER, LANG_RUS}), LANG_RUS);
  EXPECT_EQ(language_of({LANG_FRE, LANG_GER}), LANG_GER);
  EXPECT_EQ(language_of({LANG_ENG}), LANG_ENG);
  EXPECT_EQ(language_of({LANG_JPN, LANG_ARA}), LANG_ARA);
  EXPECT_EQ(language_of({}), LANG_ENG);
}

// The metadata of a PDF/A document, read by pikepdf: the part and level that it claims, the document information
// repeated in XMP, and an output intent whose profile Little CMS (through PIL) takes for sRGB, colour for colour.
TEST_F(PdfOutput, DescribesItselfInMetadataAndForPdfA) {
  struct Case {
    const char* key;
    int value;
    const char* claimed;  // what pikepdf reads of the identification, empty for no PDF/A
  };
  // A document asked for at level A carries no structure tree, and meets the level below it.
  const Case kCases[] = {{"Kernel.DTxt.PDF.PDFA", 1, "1B"},
                         {"Kernel.Imf.PDF.Compatibility", 12, "2U"},
                         {"Kernel.Imf.PDF.Compatibility", 14, "2U"},
                         {"Kernel.Imf.PDF.EnableMetaData", 1, ""}};
  // A control character and a noncharacter, which XML cannot hold, leave the information and the metadata alike.
  ASSERT_EQ(kRecSetStringSettingU8(0, "Kernel.Imf.PDF.Title", "Harvest <&>\x01\xEF\xBF\xBE report"), REC_OK);
  for (const Case& c : kCases) {
    const int before = [&] {
      int value = 0;
      EXPECT_EQ(kRecGetIntSettingU8(0, c.key, &value), REC_OK);
      return value;
    }();
    Set(c.key, c.value);
    Written(DTXT_PDFIOT);
    Set(c.key, before);
    EXPECT_TRUE(RunProgram("qpdf --check out", folder_.Path()).Succeeded()) << c.key;
    EXPECT_TRUE(RunProgram("pdfinfo -meta out | xmllint --noout -", folder_.Path()).Succeeded()) << c.key;
    const std::string seen = Judge(
        "/usr/bin/python3 -c \"\n"
        "import io, pikepdf\n"
        "from PIL import Image, ImageCms\n"
        "pdf = pikepdf.open('out')\n"
        "meta = pdf.open_metadata()\n"
        "print(meta.pdfa_status or '-', meta.get('dc:title'), pdf.Root.Metadata.get('/Filter'))\n"
        "print(meta.get('xmp:CreateDate').replace('-', '').replace(':', '').replace('T', '') ==\n"
        "      str(pdf.docinfo.CreationDate)[2:], str(pdf.docinfo.Title) == meta.get('dc:title'))\n"
        "if '/OutputIntents' in pdf.Root:\n"
        "  ours = ImageCms.ImageCmsProfile(io.BytesIO(pdf.Root.OutputIntents[0].DestOutputProfile.read_bytes()))\n"
        "  colours = Image.new('RGB', (4, 1))\n"
        "  colours.putdata([(200, 30, 40), (20, 180, 60), (40, 60, 220), (128, 128, 128)])\n"
        "  print(ImageCms.getProfileDescription(ours).strip(), ours.profile.version,\n"
        "        ImageCms.profileToProfile(colours, ours, ImageCms.createProfile('sRGB')).tobytes() == "
        "colours.tobytes())\n"
        "\"");
    const std::string intent = *c.claimed ? "sRGB IEC61966-2.1 2.1 True\n" : "";
    EXPECT_EQ(seen, Format("%s Harvest <&> report None\nTrue True\n%s", *c.claimed ? c.claimed : "-", intent))
        << c.key << " " << c.value;
  }
  ASSERT_EQ(kRecSetStringSettingU8(0, "Kernel.Imf.PDF.Title", ""), REC_OK);
  // A document that asks for neither carries no metadata.
  Written(DTXT_PDFIOT);
  EXPECT_NE(Judge("pdfinfo out").find("Metadata Stream: no"), std::string::npos);
}

TEST_F(PdfOutput, FitsTheVersionToTheFeatures) {
  Karvo::CProperties fresh;
  EXPECT_EQ(fresh.GetVersion(), Karvo::kPdf15);
  Karvo::CProperties aes;
  aes.SetVersion(Karvo::kPdf10);
  aes.SetSecurityAES256(false);
  aes.FitPdfVersion();
  EXPECT_EQ(aes.GetVersion(), Karvo::kPdf17);
  Karvo::CProperties archive;
  archive.SetVersion(Karvo::kPdf17);
  archive.SetPdfAKind(1);
  archive.SetSecurityAES();
  archive.FitPdfVersion();
  EXPECT_EQ(archive.GetVersion(), Karvo::kPdf14);
  EXPECT_FALSE(archive.GetCompressedXref());
  EXPECT_FALSE(archive.IsEncrypted());
  Karvo::CProperties old;
  old.SetVersion(Karvo::kPdf13);
  old.SetSecurityAES();
  old.ApplyVersionLimits();
  EXPECT_EQ(old.GetEncryptMethod(), Karvo::kRc4);
  EXPECT_EQ(old.GetKeyLength(), 5);
  Karvo::CProperties keys;
  keys.SetKeyLength(40);
  EXPECT_EQ(keys.GetKeyLength(), 32);
  keys.SetKeyLength(8);
  EXPECT_EQ(keys.GetKeyLength(), 5);
  Karvo::CCompression filters;
  filters.Add(3);
  EXPECT_EQ(filters.First(), Karvo::CCompression::kEnd);
}

// Text laid onto a page of another program's file stands on the words' places as that page shows them: from the
// corner of a media box that does not start at the origin, turned as the page says, and whatever transformation the
// page's own content leaves in force.
TEST_F(PdfOutput, PutsTextOnThePlacesThatAnExistingPageShows) {
  const HPAGE handle = page_->Handle();
  for (const auto& [keys, content] : {std::pair{"/MediaBox [100 50 580 410]", ""},
                                      {"/MediaBox [0 0 480 360]", "0.5 0 0 0.5 0 0 cm 1 0 0 -1 0 720 cm"},
                                      {"/MediaBox [0 0 360 480] /Rotate 90", ""},
                                      {"/MediaBox [0 0 480 360] /Rotate 180", ""},
                                      {"/MediaBox [100 50 460 530] /Rotate -90", ""},
                                      {"/MediaBox [0 0 360 480] /Rotate 450", "0.5 0 0 0.5 0 0 cm"}}) {
    const std::string page =
        "3 0 obj << /Type /Page /Parent 2 0 R " + std::string(keys) + " /Contents 4 0 R /Resources << >> >> endobj\n";
    folder_.Write("other.raw",
                  "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                  "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n" +
                      page + "4 0 obj << /Length " + std::to_string(std::string(content).size()) + " >> stream\n" +
                      content + "\nendstream endobj\ntrailer << /Size 5 /Root 1 0 R >>\n%%EOF\n");
    // qpdf writes the file whole, with the table of its objects, and says that it had none.
    Judge("qpdf other.raw out; test $? -ne 2");
    ASSERT_EQ(DTXT_PDF_MakePageSearchable(folder_.Path("out").c_str(), 0, &handle, 1, II_CURRENT), REC_OK) << keys;
    EXPECT_NE(Judge("qpdf --check out").find("No syntax or stream encoding errors"), std::string::npos) << keys;
    EXPECT_EQ(Judge("pdftotext out - | tr -s ' \\n\\f' ' '"),
              "Quick brown fox jumps over Caf\u00e9 \u0416\u0438\u0437\u043d\u044c ")
        << keys;
    // "jumps" from x 100 to 200 and y 150 to 180 pixels, as the page was read.
    const std::vector<Box> words = WordsRead();
    const auto jumps = std::ranges::find(words, "jumps", &Box::word);
    ASSERT_NE(jumps, words.end()) << keys;
    EXPECT_NEAR(jumps->left, 100 * kPointsPerPixel, kBoxTolerancePoints) << keys;
    EXPECT_NEAR(jumps->right, 200 * kPointsPerPixel, kBoxTolerancePoints) << keys;
    EXPECT_NEAR(jumps->top, 150 * kPointsPerPixel, kBoxTolerancePoints) << keys;
    EXPECT_NEAR(jumps->bottom, 180 * kPointsPerPixel, kBoxTolerancePoints) << keys;
  }
}

}  // namespace
}  // namespace velmora::test
