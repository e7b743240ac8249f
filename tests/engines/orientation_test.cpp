// The turn that sets a page of joined right-to-left script upright, as the reader judges it from sample readings:
// paragraphs drawn by PIL in a known face, turned by the library, and the answer checked against the turn given.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engines/reader/block_reader.h"
#include "page/page.h"
#include "support/format.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::reader {
namespace {

constexpr const char* kArabicParagraph =
    "في الصباح الباكر خرج المزارع إلى حقله القريب من النهر.\n"
    "كانت الشمس دافئة والطيور تغني فوق أغصان الأشجار العالية.\n"
    "حمل معه الماء والخبز وبعض التمر لأنه سيعمل حتى المساء.\n"
    "وعندما وصل وجد أن المطر قد سقى الأرض في الليل كله.\n"
    "ففرح كثيرا وبدأ يزرع البذور في صفوف طويلة ومستقيمة.\n"
    "وفي المساء عاد إلى بيته متعبا لكنه كان سعيدا بعمله.";

// Lines set from the right, as a page of Arabic is, a little turned as a page on a scanner is, and made black and
// white at a dark threshold: the image that orientation is judged on is a quick binarization that thins the strokes.
constexpr const char* kDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
path, size, pitch, degrees = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
font = ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.RAQM)
lines = open("truth.txt", encoding="utf-8").read().split("\n")
page = Image.new("L", (2480, 400 + pitch * len(lines)), 255)
for number, line in enumerate(lines):
    ImageDraw.Draw(page).text((2280, 200 + pitch * (number + 1)), line, font=font, fill=0, anchor="rs",
                              direction="rtl", language="ar")
page = page.rotate(degrees, resample=Image.BICUBIC, fillcolor=255, expand=True)
page.point(lambda v: 0 if v < 64 else 255).convert("1").save("page.png", dpi=(300, 300))
)";

struct Face {
  const char* pattern;  // as fc-match takes it
  const char* file;     // the stem of the font file that it must find
  int pixels, pitch;    // at 300 dpi
  double degrees;       // counter-clockwise
};

// The image turned each of the four ways, and the orientation found for each, which must be the turn back.
void ExpectEachTurnSetBack(const std::string& image) {
  std::string answers;
  int right = 0;
  for (const auto& [turn, back] : {std::pair(ROT_NO, ROT_NO), std::pair(ROT_RIGHT, ROT_LEFT),
                                   std::pair(ROT_DOWN, ROT_DOWN), std::pair(ROT_LEFT, ROT_RIGHT)}) {
    HPAGE page = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, image.c_str(), &page, 0), REC_OK);
    ASSERT_EQ(kRecRotateImg(0, page, turn), REC_OK);
    const CImage* bilevel = static_cast<CPage*>(page)->CreateImage(II_BW);
    ASSERT_NE(bilevel, nullptr);
    IMG_ROTATE found = ROT_AUTO;
    ASSERT_EQ(AnalyseOrientation(*bilevel, nullptr, &found), REC_OK);
    right += found == back;
    answers += Format("turned %d: found %d\n", static_cast<int>(turn), static_cast<int>(found));
    kRecFreeImg(page);
  }
  EXPECT_EQ(right, 4) << answers;
}

class TurnedArabicPage : public ::testing::TestWithParam<Face> {
 protected:
  // The image file, or nothing when PIL or the face is missing.
  std::string Draw(const Face& face) const {
    folder_.Write("truth.txt", kArabicParagraph);
    folder_.Write("draw.py", kDrawing);
    const std::string font = test::RunProgram(Format("fc-match -f '%%{file}' '%s'", face.pattern)).output;
    if (font.find(face.file) == std::string::npos) return {};
    const std::string command =
        Format("/usr/bin/python3 draw.py '%s' %d %d %g", font, face.pixels, face.pitch, face.degrees);
    return test::RunProgram(command, folder_.Path()).Succeeded() ? folder_.Path("page.png") : std::string();
  }

  test::StartedLibrary library_;
  test::TempFolder folder_;
};

// An upright page stays as it is, and a turned one is turned back.
TEST_P(TurnedArabicPage, OrientationIsTheTurnBack) {
  const std::string image = Draw(GetParam());
  if (image.empty()) GTEST_SKIP() << "no " << GetParam().pattern;
  LANG_ENA languages = {};
  languages[LANG_ARA] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  ExpectEachTurnSetBack(image);
}

// Faces whose windows the recogniser's own search for lines lays across the upright text, or of which it reads bars
// and dots with as much confidence as letters when they are turned on their side.
const Face kFaces[] = {
    {"KacstFarsi", "KacstFarsi", 62, 112, 0.8},
    {"KacstArt", "KacstArt", 67, 120, -0.4},
    {"KacstOne:bold", "KacstOne-Bold", 54, 97, -1.2},
    {"KacstPen", "KacstPen", 71, 128, 1.3},
};
INSTANTIATE_TEST_SUITE_P(Faces, TurnedArabicPage, ::testing::ValuesIn(kFaces));

// A scanned letter: a heading, two paragraphs, a list and a ruled table in the top half of the sheet, with specks of
// dirt sprinkled over the whole of it, as a fax or an old scanner leaves them. The window that orientation is judged
// on must lie on the text, not on the middle of the sheet that the specks' box would centre it on, where a few cells
// of the table and the specks, read in the four turns, can make a turned reading look the better one.
constexpr const char* kSpeckledLetter =
    "رسالة من مكتب السفر\n"
    "عزيزي العميل، نشكرك على حجز رحلتك معنا. تغادر الطائرة رقم 205\n"
    "من المطار الساعة 9:45 صباحا، وتصل إلى المدينة بعد ثلاث ساعات.\n"
    "يرجى الحضور قبل موعد الإقلاع بساعتين، وإحضار جواز السفر\n"
    "وبطاقة الصعود. يمكنك أيضا تسجيل الدخول قبل يوم واحد.\n"
    "حقيبة واحدة وزنها 23 كيلوغراما\n"
    "وجبة خفيفة على متن الطائرة\n"
    "مقعد بجانب النافذة\n"
    "اليوم | المدينة | السعر\n"
    "الأحد | دبي | 450\n"
    "الاثنين | القاهرة | 380\n"
    "الخميس | الرباط | 520";

// Drawn at 300 dpi times the scale given after the face, each speck a square of that many pixels a side: the same
// sheet with the same dirt, scanned finer.
constexpr const char* kSpeckledDrawing = R"(import random, sys
from PIL import Image, ImageDraw, ImageFont
scale = int(sys.argv[2])
font = ImageFont.truetype(sys.argv[1], 58 * scale, layout_engine=ImageFont.Layout.RAQM)
page = Image.new("L", (2480 * scale, 3508 * scale), 255)
draw = ImageDraw.Draw(page)
y = 300
for line in open("truth.txt", encoding="utf-8").read().split("\n"):
    if "|" in line:
        for column, cell in enumerate(line.split("|")):
            right = 2244 - 250 * column
            draw.rectangle(((right - 250) * scale, (y - 70) * scale, right * scale, (y + 30) * scale), outline=0,
                           width=3 * scale)
            draw.text(((right - 30) * scale, y * scale), cell.strip(), font=font, fill=0, anchor="rs", direction="rtl",
                      language="ar")
        y += 100
    else:
        draw.text((2244 * scale, y * scale), line, font=font, fill=0, anchor="rs", direction="rtl", language="ar")
        y += 105
page = page.rotate(-0.6, resample=Image.BICUBIC, fillcolor=255)
draw = ImageDraw.Draw(page)
speckled = random.Random(9)
for _ in range(13000):
    x, y = speckled.randrange(2480) * scale, speckled.randrange(3508) * scale
    draw.rectangle((x, y, x + scale - 1, y + scale - 1), fill=0)
page.point(lambda v: 0 if v < 128 else 255).convert("1").save("page.png", dpi=(300 * scale, 300 * scale))
)";

// The file of the face that fc-match gives for `pattern`, or nothing when the machine lacks that face: the file's
// name then holds no `name`, in either case.
std::string FaceFile(const char* pattern, std::string name) {
  std::string font = test::RunProgram(Format("fc-match -f '%%{file}' '%s'", pattern)).output, lower = font;
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(name) == std::string::npos ? std::string() : font;
}

// Runs a drawing program in `folder` with the face's file and `arguments`, and reads the page's languages after.
bool DrawWithFace(const test::TempFolder& folder, const char* drawing, const std::string& font,
                  const std::string& arguments, bool with_english) {
  folder.Write("draw.py", drawing);
  if (!test::RunProgram("/usr/bin/python3 draw.py '" + font + "' " + arguments, folder.Path()).Succeeded())
    return false;
  LANG_ENA languages = {};
  languages[LANG_ARA] = 1;
  if (with_english) languages[LANG_ENG] = 1;
  return kRecSetLanguages(0, languages) == REC_OK;
}

// Preprocessing sets the drawn page upright from its turns counter-clockwise (page90.png) and clockwise (page270.png).
void ExpectSideTurnsSetBack(const test::TempFolder& folder) {
  for (const auto& [degrees, back] : {std::pair(90, ROT_RIGHT), std::pair(270, ROT_LEFT)}) {
    HPAGE page = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, folder.Path(Format("page%d.png", degrees)).c_str(), &page, 0), REC_OK);
    ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
    PREPROC_INFO info = {};
    ASSERT_EQ(kRecGetPreprocessInfo(page, &info), REC_OK);
    EXPECT_EQ(info.Rotation, back) << "turned by " << degrees << " degrees";
    kRecFreeImg(page);
  }
}

// Draws a page in the face (its file's name holds the face's name without spaces) turned counter-clockwise and
// clockwise, and expects preprocessing to set both upright; skipped where the machine lacks the face.
void ExpectDrawnSideTurnsSetBack(const char* drawing, const char* face, bool with_english) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  std::string name = face;
  std::erase(name, ' ');
  const std::string font = FaceFile(face, name);
  if (font.empty()) GTEST_SKIP() << "no " << face;
  ASSERT_TRUE(DrawWithFace(folder, drawing, font, "", with_english));
  ExpectSideTurnsSetBack(folder);
}

// At 300 and at 600 dpi.
class SpeckledArabicPage : public ::testing::TestWithParam<int> {};

TEST_P(SpeckledArabicPage, OrientationIsTheTurnBack) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const std::string font = FaceFile("Sharjah", "Sharjah");
  if (font.empty()) GTEST_SKIP() << "no Sharjah";
  folder.Write("truth.txt", kSpeckledLetter);
  ASSERT_TRUE(DrawWithFace(folder, kSpeckledDrawing, font, Format("%d", GetParam()), true));
  ExpectEachTurnSetBack(folder.Path("page.png"));
}
INSTANTIATE_TEST_SUITE_P(Scales, SpeckledArabicPage, ::testing::Values(1, 2));

// One line of a face at a size and a threshold of which the recogniser reads nothing upright, while of its turns on
// their side it reads a stray bar or dot as a letter: too little to tell, so the page stays as it is.
constexpr const char* kLineDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 92, layout_engine=ImageFont.Layout.RAQM)
page = Image.new("L", (2480, 600), 255)
ImageDraw.Draw(page).text((2280, 300), "جلس جبل شهر قديم حتى", font=font, fill=0, anchor="rs", direction="rtl",
                          language="ar")
page.point(lambda v: 0 if v < 128 else 255).convert("1").save("line.png", dpi=(300, 300))
)";

TEST(UnreadArabicLine, StaysAsItIs) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const std::string font = FaceFile("KacstOne", "KacstOne.ttf");
  if (font.empty()) GTEST_SKIP() << "no KacstOne";
  ASSERT_TRUE(DrawWithFace(folder, kLineDrawing, font, "", true));
  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, folder.Path("line.png").c_str(), &page, 0), REC_OK);
  const CImage* bilevel = static_cast<CPage*>(page)->CreateImage(II_BW);
  ASSERT_NE(bilevel, nullptr);
  IMG_ROTATE found = ROT_AUTO;
  EXPECT_EQ(AnalyseOrientation(*bilevel, nullptr, &found), REC_OK);
  EXPECT_EQ(found, ROT_NO);
  kRecFreeImg(page);
}

// A heading over a ruled table of goods and their amounts, at the top of an otherwise blank page, as a price list or
// a delivery note is printed. The middle of the page's ink lies on the table's rules and its column of figures, of
// which the recogniser reads no letter upright: turned on their side, the rules and digits read as a few sure letters
// and once won. The rules are no print, and the window is taken where the words are.
constexpr const char* kRuledTableDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 66, layout_engine=ImageFont.Layout.RAQM)
page = Image.new("L", (2481, 2475), 255)
draw = ImageDraw.Draw(page)
draw.text((2241, 240), "يحب الأطفال اللعب في الحديقة العامة بعد انتهاء الدروس في المدرسة.", font=font, fill=0,
          direction="rtl", anchor="ra")
rows = [("المادة", "الكمية"), ("القمح", "120"), ("الشعير", "85"), ("التمر", "240"), ("الزيتون", "64"), ("العسل", "17")]
top, cell, height, right = 464, 660, 134, 2241
for number, (name, amount) in enumerate(rows):
    y = top + number * height + height // 8
    draw.text((right - 30, y), name, font=font, fill=0, direction="rtl", anchor="ra")
    draw.text((right - cell - 30, y), amount, font=font, fill=0, direction="rtl", anchor="ra")
for number in range(len(rows) + 1):
    draw.line((right - 2 * cell, top + number * height, right, top + number * height), fill=0, width=3)
for x in (right - 2 * cell, right - cell, right):
    draw.line((x, top, x, top + len(rows) * height), fill=0, width=3)
page.point(lambda v: 0 if v < 140 else 255).convert("1").save("page.png", dpi=(300, 300))
)";

TEST(RuledArabicTable, OrientationIsTheTurnBack) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const std::string font = FaceFile("Petra", "Petra");
  if (font.empty()) GTEST_SKIP() << "no Petra";
  ASSERT_TRUE(DrawWithFace(folder, kRuledTableDrawing, font, "", false));
  ExpectEachTurnSetBack(folder.Path("page.png"));
}

// A note of two lines at the top of a sheet, in a face whose words the shape test of the scripts does not know for
// Arabic once the sheet lies on its side. The detection from the letters finds the lines running down the sheet but
// cannot read which way up they stand; its guess turned half of such sheets upside down.
constexpr const char* kShortNoteDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 58, layout_engine=ImageFont.Layout.RAQM)
page = Image.new("L", (2481, 3300), 255)
draw = ImageDraw.Draw(page)
for number, line in enumerate(["اشترى التاجر قماشا ملونا من المدينة وعاد به إلى دكانه في الحي الشرقي.",
                               "رسم الفنان لوحة كبيرة للجبال المغطاة بالثلج وعلقها في قاعة المعرض."]):
    draw.text((2211, 270 + 92 * number), line, font=font, fill=0, direction="rtl", anchor="ra")
for degrees in (90, 270):
    page.rotate(degrees, expand=True).save("page%d.png" % degrees, dpi=(300, 300))
)";

TEST(ShortArabicNoteOnItsSide, IsTurnedBack) { ExpectDrawnSideTurnsSetBack(kShortNoteDrawing, "Ostorah", false); }

// A letter in English on its side, read with Arabic enabled as well: its test readings tell which way up it stands,
// and the reading of its turns with the Arabic data, which makes nothing of Latin print, must not overrule them.
constexpr const char* kLatinLetterDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 50)
lines = ["The committee met on Tuesday to discuss the budget for the coming year.",
         "Several members asked whether the library could open on Sunday mornings,",
         "and the treasurer promised to report on the cost of heating the building.",
         "A vote on the new roof was put off until the next meeting in the spring.",
         "Members who wish to speak are asked to write to the secretary by Friday.",
         "The minutes of the last meeting were read, approved and signed as true."]
page = Image.new("L", (2481, 3300), 255)
draw = ImageDraw.Draw(page)
for number, line in enumerate(lines):
    draw.text((270, 300 + 80 * number), line, font=font, fill=0)
page = page.point(lambda v: 0 if v < 140 else 255).convert("1")
for degrees in (90, 270):
    page.rotate(degrees, expand=True).save("page%d.png" % degrees, dpi=(300, 300))
)";

TEST(LatinLetterOnItsSideReadWithArabic, IsTurnedBack) {
  ExpectDrawnSideTurnsSetBack(kLatinLetterDrawing, "DejaVu Serif", true);
}

// A page of a Korean manual whose middle mixes lines of Hangul with lines of TeX code in a typewriter face, which the
// Korean data reads as digits and brackets of no confidence. Turned on its side, the same window reads as many lone
// syllables and letters of the alphabet of middling confidence, which together once outweighed the upright reading.
constexpr const char* kKoreanManual = "/usr/share/doc/texlive-doc/xetex/xetexko/xetexko-doc.pdf";

// Rendered at 200 dpi and made black and white, as a fax or a plain office scan gives it.
TEST(KoreanPageWithCode, OrientationIsTheTurnBack) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const std::string render = Format("pdftoppm -r 200 -gray -f 3 -l 3 -singlefile '%s' page", kKoreanManual);
  if (!test::RunProgram(render, folder.Path()).Succeeded()) GTEST_SKIP() << "no pdftoppm or " << kKoreanManual;
  folder.Write("binarize.py", R"(from PIL import Image
Image.open("page.pgm").point(lambda v: 0 if v < 160 else 255).convert("1").save("page.png", dpi=(200, 200))
)");
  ASSERT_TRUE(test::RunProgram("/usr/bin/python3 binarize.py", folder.Path()).Succeeded());
  LANG_ENA languages = {};
  languages[LANG_KRN] = languages[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  ExpectEachTurnSetBack(folder.Path("page.png"));
}

}  // namespace
}  // namespace velmora::reader
