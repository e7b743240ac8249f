// The OCR zones of a read page, asked for in the original and in the current image: drawn pages in several scripts,
// upright and turned by quarters, judged by the ink of each image itself.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "support/format.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

struct DrawnPage {
  const char* name;
  LANGUAGES language;
  const char* face;  // a family that fc-match finds
  const char* lines;
  int turned;  // degrees, counterclockwise
  // Unless automatic, the page is not preprocessed, it is drawn in the corner of a square of 2550 pixels, and one
  // user zone of this type lies round its lines: turned text that recognition reads on a page of its own.
  ZONETYPE user_zone = ZT_AUTO;
  RECT lines_zone{};
};

void PrintTo(const DrawnPage& page, std::ostream* out) { *out << page.name; }

constexpr const char* kKorean =
    "나랏말싸미 중국과 달라 문자와 서로 통하|이런 까닭으로 어리석은 백성이 이르고자|"
    "있어도 마침내 제 뜻을 능히 펴지 못할 사|내가 이를 가엾게 여겨 새로 스물여덟 글자|"
    "사람마다 하여금 쉽게 익혀 날마다 쓰는 데|하고자 할 따름이다 봄은 언제나 새로운 시|"
    "아침 햇살이 창문으로 들어오면 나는 천천";
constexpr const char* kLatin =
    "Lorsque j'avais six ans j'ai vu, une fois, une|image, dans un livre sur la foret vierge|"
    "qui s'appelait Histoires vecues. Cela representait|un serpent boa qui avalait un fauve.";
constexpr const char* kJapanese =
    "吾輩は猫である。名前はまだ無い。|どこで生れたかとんと見当がつかぬ。|何でも薄暗いじめじめした所で|"
    "泣いていた事だけは記憶している。";
constexpr const char* kChinese = "子曰：学而时习之，不亦说乎？|有朋自远方来，不亦乐乎？|人不知而不愠，不亦君子乎？";

const DrawnPage kPages[] = {
    {"Korean", LANG_KRN, "NanumGothic", kKorean, 0},
    {"KoreanTurnedLeft", LANG_KRN, "NanumGothic", kKorean, 90},
    {"KoreanUpsideDown", LANG_KRN, "NanumGothic", kKorean, 180},
    {"KoreanTurnedRight", LANG_KRN, "NanumGothic", kKorean, 270},
    {"LatinTurnedLeft", LANG_FRE, "DejaVu Sans", kLatin, 90},
    {"JapaneseTurnedRight", LANG_JPN, "IPAexMincho", kJapanese, 270},
    {"ChineseUpsideDown", LANG_CHS, "WenQuanYi Zen Hei", kChinese, 180},
    {"KoreanReadingUpwardInAZone", LANG_KRN, "NanumGothic", kKorean, 90, ZT_LEFTTEXT, {150, 1100, 869, 2400}},
    {"KoreanReadingDownwardInAZone", LANG_KRN, "NanumGothic", kKorean, 270, ZT_RIGHTTEXT, {150, 150, 869, 1450}},
};

// A wide, low page of lines at 50 pixels on a pitch of 75, turned as asked, black and white.
constexpr const char* kDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 50)
page = Image.new("L", (2550, 1019), 255)
draw = ImageDraw.Draw(page)
for number, line in enumerate(open("lines.txt", encoding="utf-8").read().split("|")):
    draw.text((240, 250 + 75 * number), line, font=font, fill=0)
page = page.rotate(int(sys.argv[2]), expand=True, fillcolor=255)
if sys.argv[3] == "square":
    square = Image.new("L", (2550, 2550), 255)
    square.paste(page, (0, 0))
    page = square
page.point(lambda value: 255 if value > 128 else 0).convert("1").save("page.png", dpi=(300, 300))
)";

// The ink of an image against the boxes of the zones given in its coordinates.
struct InkJudgement {
  int zones_out_of_image = 0;
  int zones_without_ink = 0;
  long ink = 0;
  long ink_outside_zones = 0;
};

InkJudgement Judge(const Picture& picture, const std::vector<RECT>& zones) {
  InkJudgement judgement;
  const RECT whole = RectOfSize({picture.width, picture.height});
  const auto black = [&](int x, int y) { return picture.At(x, y) < 128; };
  for (const RECT& zone : zones) {
    if (IsEmpty(zone) || !Inside(whole, zone)) {
      ++judgement.zones_out_of_image;
      continue;
    }
    bool inked = false;
    for (int y = zone.top; y < zone.bottom && !inked; ++y)
      for (int x = zone.left; x < zone.right && !inked; ++x) inked = black(x, y);
    if (!inked) ++judgement.zones_without_ink;
  }
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!black(x, y)) continue;
      ++judgement.ink;
      const bool held = std::ranges::any_of(zones, [&](const RECT& zone) {
        return x >= zone.left && x < zone.right && y >= zone.top && y < zone.bottom;
      });
      if (!held) ++judgement.ink_outside_zones;
    }
  }
  return judgement;
}

std::vector<RECT> OcrZoneBoxes(HPAGE page, IMAGEINDEX ii) {
  int count = 0;
  EXPECT_EQ(kRecGetOCRZoneCount(page, &count), REC_OK);
  std::vector<RECT> boxes;
  for (int index = 0; index < count; ++index) {
    ZONE zone{};
    EXPECT_EQ(kRecGetOCRZoneInfo(page, ii, &zone, index), REC_OK);
    boxes.push_back(zone.rect);
  }
  return boxes;
}

// The pixels of an image file as loaded, untouched by preprocessing.
Picture LoadedPicture(const std::string& file) {
  HPAGE page = nullptr;
  EXPECT_EQ(kRecLoadImgFU8(0, file.c_str(), &page, 0), REC_OK);
  const CImage* image = page ? static_cast<CPage*>(page)->GetImage(II_CURRENT) : nullptr;
  Picture picture = image ? ToPicture(*image) : Picture(1, 1);
  kRecFreeImg(page);
  return picture;
}

class ZoneFrames : public ::testing::TestWithParam<DrawnPage> {
 protected:
  StartedLibrary library_;
  TempFolder folder_;
};

TEST_P(ZoneFrames, EachZoneHoldsTheInkOfItsLinesInTheOriginalAndTheCurrentImage) {
  const DrawnPage& drawn = GetParam();
  folder_.Write("draw.py", kDrawing);
  folder_.Write("lines.txt", drawn.lines);
  const std::string font = RunProgram(Format("fc-match -f '%%{file}' '%s'", drawn.face)).output;
  const bool turned_text = drawn.user_zone != ZT_AUTO;
  const std::string command =
      Format("/usr/bin/python3 draw.py '%s' %d %s", font, drawn.turned, turned_text ? "square" : "page");
  if (font.empty() || !RunProgram(command, folder_.Path()).Succeeded()) GTEST_SKIP() << "PIL or the face is missing";
  const std::string file = folder_.Path("page.png");

  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, file.c_str(), &page, 0), REC_OK);
  LANG_ENA languages = {};
  languages[drawn.language] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  if (turned_text) {
    ZONE zone{};
    kRecInitZone(&zone);
    zone.type = drawn.user_zone;
    zone.rect = drawn.lines_zone;
    ASSERT_EQ(kRecInsertZone(page, II_CURRENT, &zone, -1), REC_OK);
  } else {
    ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
  }
  ASSERT_EQ(kRecLocateZones(0, page), REC_OK);
  ASSERT_EQ(kRecRecognizeU8(0, page, nullptr), REC_OK);

  const Picture current = ToPicture(*static_cast<CPage*>(page)->GetImage(II_CURRENT));
  const Picture original = LoadedPicture(file);
  // The preprocessed page stands upright again: 2550 wide and 1019 high.
  if (!turned_text) {
    EXPECT_EQ(current.width, 2550);
    EXPECT_EQ(current.height, 1019);
  }
  for (const auto& [ii, picture] : {std::pair{II_CURRENT, &current}, std::pair{II_ORIGINAL, &original}}) {
    const std::vector<RECT> boxes = OcrZoneBoxes(page, ii);
    ASSERT_FALSE(boxes.empty());
    const InkJudgement judgement = Judge(*picture, boxes);
    const std::string where =
        Format("image %d: first zone [%d,%d,%d,%d]", ii, boxes[0].left, boxes[0].top, boxes[0].right, boxes[0].bottom);
    EXPECT_EQ(judgement.zones_out_of_image, 0) << where;
    EXPECT_EQ(judgement.zones_without_ink, 0) << where;
    // A stray stroke may fall outside its zone; the lines may not.
    EXPECT_LE(judgement.ink_outside_zones, judgement.ink / 100) << where;
  }
  kRecFreeImg(page);
}

INSTANTIATE_TEST_SUITE_P(DrawnPages, ZoneFrames, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<DrawnPage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::test
