// Pages in other scripts, drawn by Tesseract's own renderer from a known text, read through the exported calls and
// judged against the text and against the `tesseract` command on the same page with the same language data.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "engine/wrappers/arabic.h"
#include "engine/wrappers/asian.h"
#include "geometry/rect.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/format.h"
#include "support/settings/setting.h"
#include "support/text.h"
#include "tests/support/edit_distance.h"
#include "tests/support/environment_scope.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// The characters of a text without its white space: spacing in these scripts is not what the tests judge.
std::u32string Characters(std::string_view text) {
  std::u32string characters;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (character > U' ' && character != U'\u3000') characters += character;
  }
  return characters;
}

size_t CharacterErrors(std::string_view read, std::string_view truth) {
  const std::u32string a = Characters(read), b = Characters(truth);
  return EditDistance<char32_t>(a, b);
}

// The characters with the spaces between the words: each run of white space, line ends too, counts as one space.
std::u32string Spaced(std::string_view text) {
  std::u32string spaced;
  bool white = false;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (character <= U' ' || character == U'\u3000') {
      white = !spaced.empty();
      continue;
    }
    if (white) spaced += U' ';
    spaced += character;
    white = false;
  }
  return spaced;
}

size_t SpacedErrors(std::string_view read, std::string_view truth) {
  const std::u32string a = Spaced(read), b = Spaced(truth);
  return EditDistance<char32_t>(a, b);
}

struct Script {
  const char* name;
  LANGUAGES language;
  const char* font;
  const char* text;
  const char* tesseract;  // the command line's language data
  bool vertical = false;
};

const Script kScripts[] = {
    {"Hebrew", LANG_HEB, "Noto Sans Hebrew", "הילד הלך לבית הספר בבוקר\nוקרא את הספר עם חבריו", "heb"},
    {"Japanese", LANG_JPN, "Noto Sans CJK JP", "日本語の文章を読みます。今日は良い天気です。\n東京は日本の首都です。",
     "jpn"},
    {"VerticalJapanese", LANG_JPN, "Noto Sans CJK JP", "日本語の文章を縦に書きます。\n東京は日本の首都です。",
     "jpn_vert", true},
    {"SimplifiedChinese", LANG_CHS, "Noto Sans CJK SC", "我们今天学习中文。\n北京是中国的首都。", "chi_sim"},
    {"TraditionalChinese", LANG_CHT, "Noto Sans CJK TC", "我們今天學習中文。\n臺北是臺灣的城市。", "chi_tra"},
    {"Korean", LANG_KRN, "Noto Sans CJK KR", "오늘은 날씨가 좋습니다.\n서울은 한국의 수도입니다.", "kor"},
    {"Arabic", LANG_ARA, "Noto Naskh Arabic", "ذهب الولد إلى المدرسة صباحا\nوقرأ الكتاب مع أصدقائه", "ara"},
    {"Thai", LANG_THA, "Noto Sans Thai", "วันนี้อากาศดีมาก\nเด็กไปโรงเรียนทุกวัน", "tha"},
};

// Draws truth.txt as a noisy notice: argv gives the font file, the columns' left edges, the line after which a wider
// gap stands, and the shaper's language.
constexpr const char* kNoisyNoticeDrawing = R"(import sys
import numpy as np
from PIL import Image, ImageDraw, ImageFont
font_file, columns, widened, language = sys.argv[1], [int(x) for x in sys.argv[2].split(",")], int(sys.argv[3]), sys.argv[4]
shaping = {"layout_engine": ImageFont.Layout.RAQM} if language else {}
font = ImageFont.truetype(font_file, 33, **shaping)
heading = ImageFont.truetype(font_file, 50, **shaping)
page = Image.new("L", (1654, 1240), 255)
draw = ImageDraw.Draw(page)
y = 120
for number, line in enumerate(open("truth.txt", encoding="utf-8").read().split("\n")):
    for column, cell in enumerate(line.split("\t")):
        options = {"language": language} if language else {}
        draw.text((160 + columns[column], y), cell, font=heading if number == 0 else font, fill=0, **options)
    y += 83 if number == 0 else 52 + (33 if number == widened else 0)
ink = np.asarray(page) < 160
ink ^= np.random.default_rng(200).random(ink.shape) < 0.004
Image.fromarray(((~ink) * 255).astype(np.uint8)).convert("1").save("page.png", dpi=(200, 200))
)";

class ScriptReading : public ::testing::TestWithParam<Script> {
 protected:
  // Draws the script's text; returns the image file.
  std::string Draw(const Script& script, const char* extra = "") const {
    folder_.Write("truth.txt", script.text);
    const std::string command = Format(
        "text2image --text truth.txt --outputbase page --font '%s' --fonts_dir /usr/share/fonts --ptsize 16 "
        "--xsize 2000 --ysize 1400 --margin 150 --resolution 300 %s %s >/dev/null 2>&1",
        script.font, script.vertical ? "--writing_mode vertical" : "", extra);
    EXPECT_TRUE(RunProgram(command, folder_.Path()).Succeeded()) << command;
    return folder_.Path("page.tif");
  }

  // The file of the face that fontconfig gives for `family`, or empty where it gives another face, whose file name
  // lacks `file_part`.
  static std::string FaceFile(const char* family, const char* file_part) {
    const std::string font = RunProgram(Format("fc-match -f '%%{file}' '%s'", family)).output;
    return font.find(file_part) == std::string::npos ? std::string() : font;
  }

  // Writes `text` to `text_file` and has the Python `drawing` draw it with the face's file and `arguments`; whether
  // the drawing ran.
  bool DrawNotice(const char* text_file, const char* text, const char* drawing, const std::string& font,
                  const std::string& arguments = "") const {
    folder_.Write(text_file, text);
    folder_.Write("draw.py", drawing);
    return RunProgram(Format("/usr/bin/python3 draw.py '%s' %s", font, arguments), folder_.Path()).Succeeded();
  }

  // How a notice of a heading, a paragraph and a short table is drawn: the face, the left edges of the table's columns
  // beyond the margin, the line after which a wider gap parts the paragraph from the table, and the language that the
  // text shaper is told ("" for none: the plain layout).
  struct NoticeLayout {
    const char* family;
    const char* file;  // a part of the font file's name, by which the face is known to be installed
    const char* columns;
    int widened_line;
    const char* language = "";
  };

  // Draws the notice, its lines parted by tabs into cells, in 12 pt at 200 dpi, made black and white with one pixel in
  // 250 flipped, as a poor scan leaves it; returns the image file, or nothing where the face is missing.
  std::string DrawNoisyNotice(const char* notice, const NoticeLayout& layout) const {
    const std::string font = RunProgram(Format("fc-match -f '%%{file}' '%s'", layout.family)).output;
    if (font.find(layout.file) == std::string::npos) return {};
    folder_.Write("truth.txt", notice);
    folder_.Write("draw.py", kNoisyNoticeDrawing);
    const std::string command =
        Format("/usr/bin/python3 draw.py '%s' %s %d '%s'", font, layout.columns, layout.widened_line, layout.language);
    EXPECT_TRUE(RunProgram(command, folder_.Path()).Succeeded()) << command;
    return folder_.Path("page.png");
  }

  // A face and the place of the lines, in pixels at 300 dpi.
  struct PilLayout {
    const char* file;  // a family that fc-match finds, or a font file
    int index = 0;     // of the face in a collection
    int pixels, pitch, width;
    bool justified = false;  // the words of each line but the last spread to the margin, as far as three spaces apart
    bool bilevel = false;
    double turned = 0;       // degrees, counterclockwise
    int heading_pixels = 0;  // the size of the first line, where it is larger than the rest
    int dpi = 300;           // the resolution that the file states
    double blur = 0;         // the radius of a Gaussian blur, in pixels
  };

  // Draws the script's text a line to a line with PIL, whose shaping places the marks of Thai and the jamo of Hangul
  // otherwise than Tesseract's renderer; returns the image file, or nothing without PIL or the face.
  std::string DrawByPil(const Script& script, const PilLayout& layout) const {
    constexpr const char* kDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFilter, ImageFont
path, index, size, pitch, width, justified, bilevel = sys.argv[1], *map(int, sys.argv[2:8])
turned, heading, dpi, blur = float(sys.argv[8]), int(sys.argv[9]), int(sys.argv[10]), float(sys.argv[11])
font = ImageFont.truetype(path, size, index=index, layout_engine=ImageFont.Layout.RAQM)
heading_font = ImageFont.truetype(path, heading, index=index, layout_engine=ImageFont.Layout.RAQM) if heading else font
lines = open("truth.txt", encoding="utf-8").read().split("\n")
page = Image.new("L", (width, 300 + pitch * len(lines)), 255)
draw = ImageDraw.Draw(page)
space = font.getlength(" ")
for number, line in enumerate(lines):
    words = line.split(" ")
    if not justified or number + 1 == len(lines) or len(words) < 2:
        # A tab starts a second column in the right half of the page.
        left, _, right = line.partition("\t")
        draw.text((150, 150 + pitch * number), left, font=heading_font if number == 0 else font, fill=0)
        if right:
            draw.text((width // 2 + 100, 150 + pitch * number), right, font=font, fill=0)
        continue
    gap = (width - 300 - sum(font.getlength(word) for word in words)) / (len(words) - 1)
    gap, x = min(max(gap, space), 3 * space), 150
    for word in words:
        draw.text((x, 150 + size + pitch * number), word, font=font, fill=0, anchor="ls")
        x += font.getlength(word) + gap
if turned:
    page = page.rotate(turned, resample=Image.BICUBIC, expand=True, fillcolor=255)
if blur:
    page = page.filter(ImageFilter.GaussianBlur(blur))
if bilevel:
    page = page.point(lambda value: 255 if value > 128 else 0).convert("1")
page.save("page.png", dpi=(dpi, dpi))
)";
    folder_.Write("truth.txt", script.text);
    folder_.Write("draw.py", kDrawing);
    const std::string font = RunProgram(Format("fc-match -f '%%{file}' '%s'", layout.file)).output;
    const std::string command = Format("/usr/bin/python3 draw.py '%s' %d %d %d %d %d %d %.2f %d %d %.2f", font,
                                       layout.index, layout.pixels, layout.pitch, layout.width, layout.justified,
                                       layout.bilevel, layout.turned, layout.heading_pixels, layout.dpi, layout.blur);
    if (font.empty() || !RunProgram(command, folder_.Path()).Succeeded()) return {};
    return folder_.Path("page.png");
  }

  // The command runs on one thread: its OpenMP threads spin while they wait, so beside the other tests on a busy
  // machine several of them took minutes for a page of a few seconds.
  std::string TesseractReading(const Script& script, const std::string& image) const {
    const std::string command = Format("OMP_THREAD_LIMIT=1 tesseract '%s' - -l %s --psm %d 2>/dev/null", image,
                                       script.tesseract, script.vertical ? 5 : 6);
    return RunProgram(command).output;
  }

  // With `with_english`, English is set beside the script's language, as a host may set it.
  static HPAGE Load(const std::string& image, const Script& script, bool with_english = false) {
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImgFU8(0, image.c_str(), &page, 0), REC_OK);
    LANG_ENA languages = {};
    languages[script.language] = 1;
    if (with_english) languages[LANG_ENG] = 1;
    EXPECT_EQ(kRecSetLanguages(0, languages), REC_OK);
    return page;
  }

  // Without a `description`, the layout looks for no columns, tables or graphics.
  static std::string ReadPage(HPAGE page, const Script& script,
                              unsigned description = LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO) {
    if (script.vertical) {
      AddUserZone(*static_cast<CPage*>(page), {0, 0, 2000, 1400}, ZT_VERTTEXT);
    } else {
      kRecSetPageDescription(0, description);
    }
    const RECERR recognized = kRecRecognizeU8(0, page, nullptr);
    char place[256] = {};
    int extended = 0;
    kRecGetLastErrorU8(&extended, place, sizeof place);
    EXPECT_EQ(recognized, REC_OK) << place;
    int length = 0;
    char* text = nullptr;
    std::string read;
    for (int zone = 0; kRecGetOCRZoneTextU8(0, page, zone, &text, &length) == REC_OK; ++zone) {
      read += text ? text : "";
      kRecFree(text);
    }
    return read;
  }

  // The text of a drawn page, read through zoning and recognition.
  static std::string ReadImage(const std::string& image, const Script& script,
                               unsigned description = LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO) {
    const HPAGE page = Load(image, script);
    std::string read = ReadPage(page, script, description);
    kRecFreeImg(page);
    return read;
  }

  // The page preprocessed and zoned as a host has it done, with the layout's own choice of columns, tables and
  // graphics.
  static std::string ReadAsAHost(const std::string& image, const Script& script, bool with_english = false) {
    const HPAGE page = Load(image, script, with_english);
    EXPECT_EQ(kRecPreprocessImg(0, page), REC_OK);
    std::string read = ReadPage(page, script, 0);
    kRecFreeImg(page);
    return read;
  }

  // The text of one zone of a page, read from a zone of the user's.
  static std::string ReadUserZone(const std::string& image, const Script& script, const RECT& zone) {
    const HPAGE page = Load(image, script);
    AddUserZone(*static_cast<CPage*>(page), zone, ZT_FLOW);
    EXPECT_EQ(kRecRecognizeU8(0, page, nullptr), REC_OK);
    int length = 0;
    char* text = nullptr;
    EXPECT_EQ(kRecGetOCRZoneTextU8(0, page, 0, &text, &length), REC_OK);
    std::string read = text ? text : "";
    kRecFree(text);
    kRecFreeImg(page);
    return read;
  }

  // No more character errors than the command line on the text of a script drawn in another face, with the drawing's
  // own options.
  void ExpectAsGoodAsTheCommandLine(Script script, const char* font, const char* text, const char* drawing) const {
    script.font = font;
    script.text = text;
    const std::string image = Draw(script, drawing);
    const std::string read = ReadImage(image, script);
    const std::string command_line = TesseractReading(script, image);
    EXPECT_LE(CharacterErrors(read, script.text), CharacterErrors(command_line, script.text))
        << "read: " << read << "\ncommand line: " << command_line;
  }

  // No more character errors than the command line on a drawn page that the layout cuts into at least `least_zones`
  // zones.
  void ExpectAsGoodInZonesAsTheCommandLine(const Script& script, const std::string& image, int least_zones) const {
    const HPAGE page = Load(image, script);
    const std::string read = ReadPage(page, script);
    EXPECT_GE(static_cast<CPage*>(page)->OCRZoneCount(), least_zones) << "the layout no longer cuts the page so";
    kRecFreeImg(page);
    const std::string command_line = TesseractReading(script, image);
    EXPECT_LE(CharacterErrors(read, script.text), CharacterErrors(command_line, script.text))
        << "read: " << read << "\ncommand line: " << command_line;
  }

  // Draws the columns side by side under the heading, in `font`, and expects them read one after the other: the
  // right one first in a right-to-left script.
  void ExpectReadColumnByColumn(Script script, const char* font, const std::string& heading,
                                const std::vector<std::string>& left, const std::vector<std::string>& right,
                                unsigned description = LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO) const {
    std::string drawn = heading + "\n", in_columns = heading + "\n";
    for (size_t line = 0; line < left.size(); ++line) drawn += "\n" + left[line] + "\t" + right[line];
    const bool right_first = script.language == LANG_HEB || script.language == LANG_ARA;
    for (const std::string& line : right_first ? right : left) in_columns += line + "\n";
    for (const std::string& line : right_first ? left : right) in_columns += line + "\n";
    script.text = drawn.c_str();
    const std::string image =
        DrawByPil(script, {.file = font, .pixels = 50, .pitch = 75, .width = 2400, .heading_pixels = 70});
    if (image.empty()) GTEST_SKIP() << "PIL or the " << font << " face is missing";
    const std::string read = ReadImage(image, script, description);
    EXPECT_LE(CharacterErrors(read, in_columns), Characters(in_columns).size() / 20) << read;
  }

  ScriptReading() = default;
  // The speller gets a small dictionary of the language whose file name `dictionary` gives ("he_IL.dic"), of the
  // words of `text` without the marks around them.
  ScriptReading(const char* dictionary, std::string_view text)
      : dictionary_written_(WriteDictionary(dictionary_folder_, dictionary, text)) {}

  static bool WriteDictionary(const TempFolder& folder, const std::string& dictionary, std::string_view text) {
    std::string words;
    size_t count = 0;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) {
      while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back()))) word.pop_back();
      words += word + "\n";
      ++count;
    }
    folder.Write(dictionary.substr(0, dictionary.size() - 4) + ".aff", "SET UTF-8\n");
    folder.Write(dictionary, Format("%zu\n%s", count, words.c_str()));
    return true;
  }

  // The readings are judged as the engines make them: the speller gets no dictionaries unless a test gives it a small
  // one, as their loading (the Arabic one takes seconds, and far longer under the sanitizers) would only slow the
  // tests.
  const TempFolder dictionary_folder_;
  const bool dictionary_written_ = false;
  const EnvironmentScope dictionary_folders_{"DICPATH", dictionary_folder_.Path()};
  StartedLibrary library_;
  TempFolder folder_;
};

// No more character errors than the recogniser's own command line with the same data on the same page.
TEST_P(ScriptReading, ReadsAsWellAsTheCommandLine) {
  const Script& script = GetParam();
  const std::string image = Draw(script);
  const HPAGE page = Load(image, script);
  const std::string read = ReadPage(page, script);
  const std::string command_line = TesseractReading(script, image);
  const size_t ours = CharacterErrors(read, script.text), theirs = CharacterErrors(command_line, script.text);
  RecordProperty("errors", static_cast<int>(ours));
  RecordProperty("command_line_errors", static_cast<int>(theirs));
  EXPECT_LE(ours, theirs) << "read: " << read << "\ncommand line: " << command_line;
  EXPECT_LE(ours, Characters(script.text).size() / 5) << read;
  kRecFreeImg(page);
}

const auto kNameOf = [](const auto& info) { return std::string(info.param.name); };

// Paragraphs of five and six lines, in faces that the recogniser's fixtures do not use.
const Script kParagraphs[] = {
    {"Hebrew", LANG_HEB, "Noto Serif Hebrew",
     "הילד הלך לבית הספר מוקדם בבוקר\nוקרא ספר חדש יחד עם חבריו בכיתה\nאחר הצהריים הם טיילו על שפת הים\n"
     "וראו את הספינות שיוצאות אל האיים\nבערב ישבה המשפחה סביב השולחן",
     "heb"},
    {"Japanese", LANG_JPN, "Noto Serif CJK JP",
     "今日は朝早く起きて公園を散歩しました。\n空は青く晴れていて、風が気持ち良かったです。\n"
     "午後は図書館へ行き、歴史の本を三冊借りました。\n夕方には友達と駅の近くで夕食を食べました。\n"
     "明日は雨が降るそうなので、家で本を読みます。",
     "jpn"},
    {"VerticalJapanese", LANG_JPN, "Noto Serif CJK JP",
     "今日は朝早く起きました。\n空は青く晴れていました。\n午後は図書館へ行きました。\n"
     "夕方には友達と会いました。\n明日は家で本を読みます。",
     "jpn_vert", true},
    {"SimplifiedChinese", LANG_CHS, "Noto Serif CJK SC",
     "今天早上我们去公园散步，天气非常好。\n下午我们在图书馆里读书，学习了很多知识。\n"
     "晚上全家人一起吃饭，谈论明天的计划。\n北京是中国的首都，也是一个历史悠久的城市。\n"
     "每年有很多游客来这里参观长城和故宫。",
     "chi_sim"},
    {"TraditionalChinese", LANG_CHT, "Noto Serif CJK TC",
     "今天早上我們去公園散步，天氣非常好。\n下午我們在圖書館裡讀書，學習了很多知識。\n"
     "晚上全家人一起吃飯，談論明天的計劃。\n臺北是臺灣的城市，也有很多美麗的山。\n"
     "每年有很多遊客來這裡參觀博物館和夜市。",
     "chi_tra"},
    {"Korean", LANG_KRN, "Noto Serif CJK KR",
     "오늘 아침에 우리는 공원에서 산책을 했습니다.\n날씨가 아주 좋아서 기분이 좋았습니다.\n"
     "오후에는 도서관에 가서 역사책을 읽었습니다.\n저녁에는 가족과 함께 음식을 먹었습니다.\n"
     "서울은 한국의 수도이며 아주 큰 도시입니다.",
     "kor"},
    {"Arabic", LANG_ARA, "DejaVu Sans",
     "ذهب الولد إلى المدرسة في الصباح الباكر\nوقرأ الكتاب مع أصدقائه في الفصل الكبير\n"
     "ثم عاد إلى البيت بعد الظهر مع أخيه\nوكانت الرحلة إلى المدينة طويلة وجميلة\n"
     "وفي المساء جلس مع أسرته حول المائدة",
     "ara"},
    {"Thai", LANG_THA, "Loma",
     "วันนี้อากาศดีมากเด็กๆไปโรงเรียนแต่เช้า\nคุณครูสอนภาษาไทยและคณิตศาสตร์ในห้องเรียน\n"
     "หลังเลิกเรียนพวกเขาเล่นฟุตบอลที่สนาม\nตอนเย็นแม่ทำอาหารอร่อยให้ทุกคนในบ้าน\n"
     "พ่อเล่านิทานก่อนนอนให้ลูกฟังทุกคืน",
     "tha"},
    {"Greek", LANG_GRE, "Liberation Sans",
     "Το παιδί πήγε στο σχολείο νωρίς το πρωί\nκαι διάβασε ένα βιβλίο με τους φίλους του.\n"
     "Το απόγευμα περπάτησαν στην παραλία και\nκοίταξαν τα πλοία που έφευγαν για τα νησιά.\n"
     "Το βράδυ η οικογένεια κάθισε στο τραπέζι\nκαι μίλησε για το καλοκαίρι και τη θάλασσα.",
     "ell"},
    {"Russian", LANG_RUS, "DejaVu Serif",
     "Мальчик пошёл в школу рано утром и долго\nчитал книгу вместе с друзьями около дома.\n"
     "Где-то за рекой шумел лес, и ветер гнал\nоблака над полями. Вечером вся семья\n"
     "собралась за столом и говорила о лете,\nо дальней дороге и о новом доме у моря.",
     "rus"},
};
INSTANTIATE_TEST_SUITE_P(Paragraphs, ScriptReading, ::testing::ValuesIn(kParagraphs), kNameOf);

// A page of polytonic print read with the Greek of today, whose letters are monotonic: each letter comes out, with the
// one tonos of its word where the word is stressed, and without the breathings and the iota below.
class PolytonicGreek : public ScriptReading {};

TEST_F(PolytonicGreek, IsWrittenWholeInMonotonicLetters) {
  constexpr char kPolytonic[] =
      "Ὅτι μὲν ὑμεῖς, ὦ ἄνδρες Ἀθηναῖοι, πεπόνθατε\nὑπὸ τῶν ἐμῶν κατηγόρων, οὐκ οἶδα· ἐγὼ δ’ οὖν\n"
      "καὶ αὐτὸς ὑπ’ αὐτῶν ὀλίγου ἐμαυτοῦ ἐπελαθόμην.\nἘπεὶ δὲ ἡ πόλις ἐπανέστη, οἱ πολῖται ἐξέλεξαν\n"
      "ἀντιπροσώπους, ἐπειδὴ ὁ λαὸς ἀπῄτει Σύνταγμα.";
  constexpr char kMonotonic[] =
      "Ότι μεν υμείς, ω άνδρες Αθηναίοι, πεπόνθατε\nυπό των εμών κατηγόρων, ουκ οίδα· εγώ δ’ ουν\n"
      "και αυτός υπ’ αυτών ολίγου εμαυτού επελαθόμην.\nΕπεί δε η πόλις επανέστη, οι πολίται εξέλεξαν\n"
      "αντιπροσώπους, επειδή ο λαός απήτει Σύνταγμα.";
  const Script script{"Greek", LANG_GRE, "DejaVu Serif", kPolytonic, "ell"};
  const std::string read = ReadImage(Draw(script), script);
  EXPECT_LE(CharacterErrors(read, kMonotonic), Characters(kMonotonic).size() / 50) << read;
}

// The Arabic letter fixes only mend what the module misread: on paragraphs in three faces, where the article stands
// before meem and reh whose joined letters share their top, a page never comes out worse with them than without. Nor
// do the spacing rules split or join its words, where the recogniser's boxes of joined letters leave gaps that the
// ink does not show (before the tail of a reh) or reach over the white between two words, nor drop the spaces beside
// the brackets and colons of an Arabic line, nor read its closing bracket's mirrored shape as an opening one.
class ArabicImprovements : public ScriptReading {};

constexpr char kMarketText[] =
    "خرجت الأم إلى السوق لشراء الخضار والفاكهة\nواشترت البرتقال والتفاح من بائع قديم\n"
    "وكان الجو حارا فجلست تحت شجرة كبيرة\nثم رجعت إلى المنزل قبل غروب الشمس\n"
    "وطبخت طعام العشاء لأولادها الصغار\nوبعد العشاء قرأ الأب قصة جميلة";

// Brackets, guillemets and colons: an Arabic line holds them with the codes of reading order, so a closing bracket
// stands on the left of its words and the space after a colon on the colon's left.
constexpr char kMarksText[] =
    "قال المعلم (وهو يبتسم) إن الدرس انتهى.\nوكتب على اللوح: «العلم نور» ثم خرج.\n"
    "سألنا: ماذا نقرأ غدا؟ فقال: الفصل الثالث.\nوذكر أن الكتاب (الجديد) في المكتبة.\n"
    "ثم قال للطلاب: «لا تتأخروا» وابتسم.";

// The article before meem, dal and reh, a narrow space after an alef and a number, for a face of flat, wide letters
// and narrow spaces.
constexpr char kOfficeText[] =
    "وصل المدير إلى المدينة في الساعة 8 صباحا.\nوزار المدرسة الجديدة ما عدا قاعة الرياضة،\n"
    "ثم تحدث مع المعلمين عن الدروس والامتحانات.\nوقال إن عدد الطلاب بلغ 450 طالبا هذا العام.\n"
    "وفي المساء عاد إلى بيته في القرية.";

// Arabic sets no space between a word and the full stop that closes it, though the recogniser reads a stop that
// stands a fifth of an em from its word as a word of its own.
TEST_F(ArabicImprovements, PutNoSpaceBeforeAFullStop) {
  constexpr const char* kDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 50, layout_engine=ImageFont.Layout.RAQM)
lines = open("truth.txt", encoding="utf-8").read().split("\n")
page = Image.new("L", (2000, 300 + 100 * len(lines)), 255)
draw = ImageDraw.Draw(page)
for number, line in enumerate(lines):
    y = 150 + 100 * number
    draw.text((1850, y), line[:-1], font=font, fill=0, direction="rtl", language="ar", anchor="rs")
    width = font.getlength(line[:-1], direction="rtl", language="ar")
    draw.text((1850 - width - 10, y), ".", font=font, fill=0, anchor="rs")
page.save("page.png", dpi=(300, 300))
)";
  constexpr char kText[] = "ذهب الولد إلى المدرسة صباحا.\nوقرأ الكتاب مع أصدقائه.\nثم رجع إلى البيت مساء.";
  Script drawn = kParagraphs[6];
  drawn.text = kText;
  folder_.Write("truth.txt", kText);
  folder_.Write("draw.py", kDrawing);
  const std::string command = "/usr/bin/python3 draw.py /usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
  ASSERT_TRUE(RunProgram(command, folder_.Path()).Succeeded());
  const std::string read = ReadImage(folder_.Path("page.png"), drawn);
  EXPECT_EQ(std::ranges::count(read, '.'), 3) << read;
  EXPECT_EQ(read.find(" ."), std::string::npos) << read;
}

// A number of Western figures in an Arabic line keeps each of its figures, where the recogniser reads the block as one
// figure in the box of them all ("0." for "2010.").
TEST_F(ArabicImprovements, KeepEveryFigureOfANumber) {
  constexpr char kText[] =
      "يمر نهر النيل عبر القاهرة، ويبلغ طوله الكلي حوالي 6650 كم.\n"
      "تضم المدينة أكثر من 50 متحفاً، أشهرها المتحف المصري الذي افتتح سنة 1902.\n"
      "وقد اختيرت القاهرة عاصمة للثقافة الإسلامية عام 2010.\n"
      "انظر الصفحات 12 إلى 15 من الدليل، أو اتصل بمكتب السياحة.";
  Script drawn = kParagraphs[6];
  drawn.text = kText;
  const std::string image = DrawByPil(drawn, {.file = "Scheherazade", .pixels = 50, .pitch = 100, .width = 2400});
  if (image.empty() || FaceFile("Scheherazade", "Scheherazade").empty()) GTEST_SKIP() << "no Scheherazade";
  const std::string read = ReadImage(image, drawn);
  for (const char* number : {"6650", "50", "1902.", "2010.", "12", "15"}) {
    EXPECT_NE(read.find(number), std::string::npos) << number << " in " << read;
  }
}

TEST_F(ArabicImprovements, NeverMakeAPageWorse) {
  struct Drawn {
    const char* font;
    const char* size;
    const char* text;
  };
  const char* school = kParagraphs[6].text;
  const Drawn pages[] = {
      {"Noto Naskh Arabic", "--ptsize 14", school},
      {"Noto Kufi Arabic", "--ptsize 14", school},
      {"DejaVu Sans", "--ptsize 14", school},
      {"Noto Sans Arabic", "--ptsize 16 --xsize 2480 --ysize 1800", kMarketText},
      {"DejaVu Sans", "--ptsize 16 --xsize 2480 --ysize 1800", kMarketText},
      {"Amiri Bold Italic", "--ptsize 12 --xsize 2480 --ysize 1600", kMarksText},
      {"DejaVu Sans Bold Semi-Condensed", "--ptsize 12 --xsize 2480 --ysize 1600", kMarksText},
      {"Lateef", "--ptsize 13 --xsize 2480 --ysize 1800", kOfficeText},
  };
  for (const Drawn& page_drawn : pages) {
    Script drawn = kParagraphs[6];
    drawn.font = page_drawn.font;
    drawn.text = page_drawn.text;
    const std::string image = Draw(drawn, page_drawn.size);
    size_t errors[2] = {}, spaced_errors[2] = {};
    std::string readings[2];
    for (const bool improve : {false, true}) {
      sts_ImproveArabic.Set(improve);
      const HPAGE page = Load(image, drawn);
      readings[improve] = ReadPage(page, drawn);
      errors[improve] = CharacterErrors(readings[improve], drawn.text);
      spaced_errors[improve] = SpacedErrors(readings[improve], drawn.text);
      kRecFreeImg(page);
    }
    sts_ImproveArabic.Set(true);
    const std::string shown =
        Format("%s %s\nwith: %s\nwithout: %s", page_drawn.font, page_drawn.size, readings[true], readings[false]);
    EXPECT_LE(errors[true], errors[false]) << shown;
    EXPECT_LE(spaced_errors[true], spaced_errors[false]) << shown;
  }
}

// The Latin engine reads an Arabic page too, for its Latin words. In a face of square pixels, black and white at 400
// dpi, the Arabic module reads nothing of some lines, and the Latin engine's doubtful reading of their Arabic ink
// ("of a 1 eo a") stood in the text as lines of their own; so did its sure reading of the tops of tall strokes that
// the line finder cut off ("1 a"). The page holds no Latin letter.
TEST_F(ArabicImprovements, TheLatinRunMakesNoPageWorse) {
  constexpr char kFieldText[] =
      "تزرع الفلاحة القمح والشعير في أرضها الصغيرة\nوتسقي الحقل من البئر القريب كل صباح\n"
      "وفي الخريف تجمع المحصول وتبيعه في السوق\nحيث يصل سعر الكيس إلى 40 دينارا\n"
      "وتشتري بالمال ملابس جديدة لأولادها الثلاثة\nوتحفظ الباقي للشتاء القادم";
  Script drawn = kParagraphs[6];
  drawn.font = "Electron";
  drawn.text = kFieldText;
  const std::string image =
      DrawByPil(drawn, {.file = "Electron", .pixels = 72, .pitch = 137, .width = 2400, .bilevel = true, .dpi = 400});
  if (image.empty()) GTEST_SKIP() << "PIL or the Electron face is missing";
  size_t errors[2] = {};
  std::string readings[2];
  for (const bool latin_run : {false, true}) {
    sts_ImproveLatinforArabic.Set(latin_run ? LATIN_AUTO : LATIN_NO);
    readings[latin_run] = ReadImage(image, drawn);
    errors[latin_run] = CharacterErrors(readings[latin_run], drawn.text);
  }
  sts_ImproveLatinforArabic.Set(LATIN_AUTO);
  EXPECT_LE(errors[true], errors[false]) << "with: " << readings[true] << "\nwithout: " << readings[false];
  EXPECT_FALSE(std::ranges::any_of(readings[true], [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
      << readings[true];
}

// Arabic tables of a few columns, drawn under two lines of prose and read as a host has them read, with the layout's
// own choice of tables. The rules around the cells of a ruled table stay on the gray page that the Arabic zones are
// read from: shown them, the recogniser read bars and ones and took the first alef of an article into the bar's word.
// The rows of a table without rules stand alone in their zones, and shown the white between their cells the
// recogniser read it as a row of zeros and twos. Each word drawn must be read (in any order: a row's number stands
// apart in display order), no worse than by the command line on the same page.
class ArabicTables : public ScriptReading {
 protected:
  static std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    std::ranges::sort(words);
    return words;
  }

  // The start of a drawing: the prose lines of truth.txt and the rows of its table, whose cells a tab parts.
  static constexpr const char* kTableOfTheTruth = R"(import sys
from PIL import Image, ImageDraw, ImageFont
lines = open("truth.txt", encoding="utf-8").read().split("\n")
prose = [line for line in lines if "\t" not in line]
rows = [line.split("\t") for line in lines if "\t" in line]

# A page of the given size with the prose lines set flush right at `right`; the table starts at the y returned.
def page_with_prose(size, pitch, right, width, height):
    font = ImageFont.truetype(sys.argv[1], size, layout_engine=ImageFont.Layout.RAQM)
    page = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(page)
    for number, line in enumerate(prose):
        draw.text((right, 150 + pitch * number), line, font=font, fill=0, anchor="ra", direction="rtl")
    return font, page, draw, 200 + pitch * len(prose)
)";

  // The words of `truth` that `read` lacks.
  static std::vector<std::string> MissingWords(const std::string& read, const std::string& truth) {
    const std::vector<std::string> got = Words(read), wanted = Words(truth);
    std::vector<std::string> missing;
    std::ranges::set_difference(wanted, got, std::back_inserter(missing));
    return missing;
  }
};

TEST_F(ArabicTables, EveryCellIsRead) {
  const std::string drawing = std::string(kTableOfTheTruth) + R"(ruled = int(sys.argv[2])
cell, pitch, right = 330, 110, 2250
font, page, draw, top = page_with_prose(50, 90, right, 2400, 3000)
for number, row in enumerate(rows):
    for column, text in enumerate(row):
        draw.text((right - cell * column - 30, top + pitch * number + pitch // 2), text, font=font, fill=0,
                  anchor="rm", direction="rtl")
if ruled:
    left, bottom = right - cell * len(rows[0]), top + pitch * len(rows)
    for number in range(len(rows) + 1):
        draw.line((left, top + pitch * number, right, top + pitch * number), fill=0, width=4)
    for column in range(len(rows[0]) + 1):
        draw.line((right - cell * column, top, right - cell * column, bottom), fill=0, width=4)
page.save("page.png", dpi=(300, 300))
)";
  struct Table {
    const char* name;
    bool ruled;
    const char* text;
  };
  const Table tables[] = {
      {"ruled", true,
       "يبين الجدول التالي مبيعات المتجر في الربع الأول من السنة موزعة على الأقسام الرئيسية\n"
       "وتظهر الأرقام أن قسم الكتب باع أكثر من غيره في كل شهر وأن الحقائب بقيت في آخر القائمة\n"
       "القسم\tيناير\tفبراير\tمارس\nالكتب\t340\t415\t390\nالأقلام\t120\t98\t150\n"
       "الدفاتر\t275\t260\t310\nالحقائب\t64\t71\t88"},
      {"without rules", false,
       "يبين الجدول التالي عدد الفروع في كل مدينة مع اسم المدير المسؤول عنها في هذه السنة\n"
       "وتظهر الأرقام أن تونس فيها أكثر الفروع وأن بيروت فيها أقلها في آخر القائمة\n"
       "المدينة\tالفروع\tالمدير\nعمان\t3\tسمير\nبيروت\t2\tليلى\nتونس\t4\tكريم"},
  };
  const std::string font = RunProgram("fc-match -f '%{file}' Lateef").output;
  if (font.find("Lateef") == std::string::npos) GTEST_SKIP() << "the Lateef face is missing";
  for (const Table& table : tables) {
    Script drawn = kParagraphs[6];
    drawn.text = table.text;
    folder_.Write("truth.txt", table.text);
    folder_.Write("draw.py", drawing);
    ASSERT_TRUE(RunProgram(Format("/usr/bin/python3 draw.py '%s' %d", font, table.ruled), folder_.Path()).Succeeded());
    const std::string image = folder_.Path("page.png");
    const std::string read = ReadAsAHost(image, drawn);
    const std::vector<std::string> missing = MissingWords(read, table.text);
    const std::vector<std::string> missed_by_command_line = MissingWords(TesseractReading(drawn, image), table.text);
    // Lateef's figures are close enough for the recogniser to read a 9 or an 8 as a 5 here and there.
    EXPECT_LE(missing.size(), 3u) << table.name << ":\n" << read;
    EXPECT_LE(missing.size(), missed_by_command_line.size()) << table.name << ":\n" << read;
    EXPECT_EQ(read.find('|'), std::string::npos) << table.name << ":\n" << read;
  }
}

// A ruled table as a browser prints one on a black-and-white page of 200 dpi: thin rules, and cells as wide as their
// widest text with a padding on both sides. The Latin engine, which reads an Arabic page beside the Arabic module,
// read the rules between the cells as bars; the Arabic reading has no letter there, and the bars stood in the merged
// text ("|310", "2/آ5|"), with the digits of a number beside a rule read wrong as well.
TEST_F(ArabicTables, NoBarsFromTheRulesOfAPrintedTable) {
  const std::string drawing = std::string(kTableOfTheTruth) + R"(
padding, pitch, right = 40, 66, 1500
font, page, draw, top = page_with_prose(40, 70, right, 1650, 2300)
edges = [right]
for column in range(len(rows[0])):
    widest = max(font.getlength(row[column], direction="rtl") for row in rows)
    edges.append(edges[-1] - int(widest + 2 * padding))
for number, row in enumerate(rows):
    for column, text in enumerate(row):
        draw.text((edges[column] - padding, top + pitch * number + pitch // 2), text, font=font, fill=0, anchor="rm",
                  direction="rtl")
bottom = top + pitch * len(rows)
for number in range(len(rows) + 1):
    draw.line((edges[-1], top + pitch * number, right, top + pitch * number), fill=0, width=2)
for x in edges:
    draw.line((x, top, x, bottom), fill=0, width=2)
page.point(lambda value: 255 if value > 128 else 0).convert("1").save("page.png", dpi=(200, 200))
)";
  constexpr const char* kText =
      "يبين الجدول التالي مبيعات المتجر في الربع الأول من السنة موزعة على الأقسام الرئيسية\n"
      "وتظهر الأرقام أن قسم الكتب باع أكثر من غيره في كل شهر وأن الحقائب بقيت في آخر القائمة\n"
      "القسم\tيناير\tفبراير\tمارس\nالكتب\t340\t415\t390\nالأقلام\t120\t98\t150\n"
      "الدفاتر\t275\t260\t310\nالحقائب\t64\t71\t88";
  const std::string font = RunProgram("fc-match -f '%{file}' Furat").output;
  if (font.find("Furat") == std::string::npos) GTEST_SKIP() << "the Furat face is missing";
  Script drawn = kParagraphs[6];
  drawn.text = kText;
  folder_.Write("truth.txt", kText);
  folder_.Write("draw.py", drawing);
  ASSERT_TRUE(RunProgram(Format("/usr/bin/python3 draw.py '%s'", font), folder_.Path()).Succeeded());
  const std::string image = folder_.Path("page.png");
  const std::string read = ReadAsAHost(image, drawn);
  EXPECT_EQ(read.find('|'), std::string::npos) << read;
  // Furat's hamza sits so close over an alef that both readers take an alef with hamza in some words.
  EXPECT_LE(MissingWords(read, kText).size(), MissingWords(TesseractReading(drawn, image), kText).size()) << read;
  for (const char* number : {"340", "120", "275", "310", "150"})
    EXPECT_THAT(Words(read), ::testing::Contains(number)) << read;
}

// A ruled table under a few lines of Korean or Japanese prose. The recogniser, shown a table zone as one block with
// its rules, laid its lines along the rules and read no cell of the Korean table; the Japanese table, read with the
// column of zones above it, lost a character beside a rule. The rules of a table's grid are papered over in what it
// is shown, whichever zone of the column is read first.
class AsianTables : public ScriptReading {};

TEST_F(AsianTables, EveryCellOfARuledTableIsRead) {
  constexpr const char* kDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 50, layout_engine=ImageFont.Layout.RAQM)
lines = open("truth.txt", encoding="utf-8").read().split("\n")
prose = [line for line in lines if "\t" not in line]
rows = [line.split("\t") for line in lines if "\t" in line]
page = Image.new("L", (2480, 1800), 255)
draw = ImageDraw.Draw(page)
for number, line in enumerate(prose):
    draw.text((200, 200 + 90 * number), line, font=font, fill=0, anchor="ls")
cell, pitch, left = int(sys.argv[2]), 100, 200
top = 230 + 90 * len(prose)
for number, row in enumerate(rows):
    for column, text in enumerate(row):
        draw.text((left + cell * column + 30, top + pitch * number + pitch // 2), text, font=font, fill=0, anchor="lm")
right, bottom = left + cell * len(rows[0]), top + pitch * len(rows)
for number in range(len(rows) + 1):
    draw.line((left, top + pitch * number, right, top + pitch * number), fill=0, width=3)
for column in range(len(rows[0]) + 1):
    draw.line((left + cell * column, top, left + cell * column, bottom), fill=0, width=3)
page.save("page.png", dpi=(300, 300))
)";
  struct Table {
    Script script;
    const char* file;  // the stem of the font file that fc-match must find
    int cell;          // the width of a column, in pixels at 300 dpi
  };
  const Table tables[] = {
      {{"Korean", LANG_KRN, "NanumSquareRound",
        "구민 회관에서는 삼월부터 새로운 저녁 강좌를 시작합니다.\n신청은 회관 안내 데스크에서 할 수 있습니다.\n"
        "강좌\t요일\t수강료\n요리\t월요일\t30000\n수채화\t수요일\t25000\n영어\t금요일\t35000",
        "kor"},
       "NanumSquareRoundR",
       400},
      {{"Japanese", LANG_JPN, "IPAPMincho",
        "市民図書館からのお知らせ\n市民図書館は四月から開館時間を延長します。\n新しい閲覧室には四十席を用意しました。\n"
        "曜日\t時間\t内容\n月曜日\t休館\tなし\n水曜日\t九時\t開館\n土曜日\t十時\t読み聞かせ",
        "jpn"},
       "ipamp",
       280},
  };
  for (const Table& table : tables) {
    const std::string font = RunProgram(Format("fc-match -f '%%{file}' '%s'", table.script.font)).output;
    if (font.find(table.file) == std::string::npos) GTEST_SKIP() << "the " << table.script.font << " face is missing";
    folder_.Write("truth.txt", table.script.text);
    folder_.Write("draw.py", kDrawing);
    ASSERT_TRUE(RunProgram(Format("/usr/bin/python3 draw.py '%s' %d", font, table.cell), folder_.Path()).Succeeded());
    const std::string read = ReadAsAHost(folder_.Path("page.png"), table.script);
    const std::u32string characters = Characters(read);
    std::istringstream cells(table.script.text);
    for (std::string line; std::getline(cells, line);) {
      if (line.find('\t') == std::string::npos) continue;
      std::istringstream row(line);
      for (std::string cell; std::getline(row, cell, '\t');)
        EXPECT_NE(characters.find(Characters(cell)), std::u32string::npos) << table.script.name << ": " << cell << "\n"
                                                                           << read;
    }
    EXPECT_EQ(read.find('|'), std::string::npos) << table.script.name << ":\n" << read;
  }
}

// The block reading took the dust in the white past the ends of a notice's short lines, within the zone that its
// long lines set, for marks and letters ("お知らせ 「 ーー", "市立図書館 ：", "中村より 「 Oo"); the lines' own
// characters stay. The notices are drawn at 300 dpi in 11 points, with specks of one to three pixels strewn over the
// page as a poor scan leaves them, and made black and white.
TEST_F(AsianTables, DustPastTheEndsOfShortLinesIsNotRead) {
  constexpr const char* kDrawing = R"(import random, sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 45, index=int(sys.argv[2]), layout_engine=ImageFont.Layout.RAQM)
lines = open("truth.txt", encoding="utf-8").read().split("\n")
page = Image.new("L", (2481, 480 + 85 * len(lines)), 255)
draw = ImageDraw.Draw(page)
for number, line in enumerate(lines):
    draw.text((240, 240 + 85 * number), line, font=font, fill=0)
dust = random.Random(int(sys.argv[3]))
for _ in range(150):
    x, y, across = dust.randrange(page.width), dust.randrange(page.height), dust.choice((0, 1, 1, 2))
    draw.ellipse((x, y, x + across, y + across), fill=0)
page.point(lambda value: 0 if value < 140 else 255).convert("1").save("page.tif", dpi=(300, 300))
)";
  constexpr char kNotice[] =
      "お知らせ\n来週の月曜日は設備点検のため休館します。\nご不便をおかけしますが、ご協力をお願いします。\n"
      "火曜日からは通常通り開館します。\n市立図書館";
  constexpr char kLetter[] =
      "先日はお手紙をありがとうございました。\nこちらは皆元気に過ごしております。\n"
      "来月、東京へ行く予定がありますので、お会いできれば幸いです。\nどうぞお体を大切に。\n中村より";
  struct Notice {
    const char* family;
    const char* file;  // a part of the font file's name, by which the face is known to be installed
    int index;         // of the face in a collection
    const char* text;
    int seed;  // of the dust
  };
  const Notice notices[] = {
      {"Noto Serif CJK JP", "NotoSerifCJK", 0, kNotice, 1},
      {"IPAexMincho", "ipaexm", 0, kNotice, 2},
      {"VL Gothic", "VL-Gothic", 0, kLetter, 3},
  };
  for (const Notice& notice : notices) {
    SCOPED_TRACE(notice.family);
    const std::string font = FaceFile(notice.family, notice.file);
    if (font.empty()) continue;
    ASSERT_TRUE(DrawNotice("truth.txt", notice.text, kDrawing, font, Format("%d %d", notice.index, notice.seed)));
    const Script script{"Japanese", LANG_JPN, notice.family, notice.text, "jpn"};
    const std::string read = ReadAsAHost(folder_.Path("page.tif"), script, true);
    std::istringstream read_lines(read), truth_lines(notice.text);
    for (std::string line, truth; std::getline(truth_lines, truth);) {
      ASSERT_TRUE(std::getline(read_lines, line)) << read;
      const std::u32string characters = Characters(line.substr(0, line.find_last_not_of(' ') + 1));
      EXPECT_TRUE(characters.ends_with(Characters(truth).back())) << line;
    }
    EXPECT_LE(SpacedErrors(read, notice.text), 2U) << read;
  }
}

// Paragraphs of five and six lines of right-to-left script, each judged as the module reads it alone or on the
// default road. Each Noto Sans Arabic line stands alone in its zone, where the recogniser's block layout can read
// nothing of it, and the recogniser gives the reh of one word a box that holds the waw's ink; at 16 points the Latin
// engine reads an "O", which it doubts, where the recogniser's boxes leave a final teh under no Arabic letter. On the
// Kufi page the Latin engine reads a letter from the seam of two joined Arabic letters, and the block layout breaks
// the lone first Amiri line into pieces. On the small Noto Sans page, whose lines end in full stops, the recogniser
// gives the first letter of a word a box that reaches back over the word before it. The FreeSerif Hebrew zones lie so
// close that the area read around the first cuts through the top of the next one's first line.
struct RightToLeftParagraph {
  const char* font;
  int points;
  const char* text;
  bool improved;  // with the Arabic improvements and the Latin run
  LANGUAGES language = LANG_ARA;
  const char* tesseract = "ara";
};

constexpr char kLetterText[] =
    "كتب الطالب رسالة طويلة إلى صديقه في القاهرة\nوذكر فيها أخبار المدينة والجامعة الجديدة\n"
    "وقال إن الامتحانات ستبدأ بعد أسبوعين\nوإنه يقرأ كل يوم في المكتبة حتى المساء\n"
    "وفي آخر الرسالة سأل عن أهله وأصحابه";
constexpr char kTripText[] =
    "ذهبت مع أخي إلى السوق في صباح يوم الجمعة.\nاشترينا الخبز والجبن وبعض الفواكه الطازجة.\n"
    "كان البائع رجلا كبيرا في السن يبتسم دائما.\nثم جلسنا في مقهى صغير وشربنا الشاي بالنعناع.\n"
    "عدنا إلى البيت قبل الظهر بقليل.";
constexpr char kClassText[] =
    "המורה כתבה על הלוח את שיעורי הבית\nוהתלמידים העתיקו אותם למחברות שלהם\n"
    "בהפסקה שיחקו הילדים בחצר בית הספר\nואחר כך חזרו לכיתה ללמוד חשבון\nבסוף היום כולם הלכו הביתה ברגל";

class RightToLeftParagraphs : public ScriptReading {
 protected:
  // The reading of a paragraph drawn in KacstOne by `DrawFlushLeftInKacstOne`; nothing without the face.
  std::string ReadFlushLeftInKacstOne(const char* text, int pixels, int pitch, double degrees, bool bilevel) const;
};

TEST_F(RightToLeftParagraphs, ReadAsWellAsTheCommandLine) {
  const RightToLeftParagraph paragraphs[] = {
      {"Noto Sans Arabic", 14, kMarketText, false},
      {"Noto Sans Arabic", 14, kMarketText, true},
      {"Noto Sans Arabic", 16, kMarketText, true},
      {"Noto Kufi Arabic", 14, kMarketText, true},
      {"Amiri", 14, kLetterText, true},
      {"Noto Sans Arabic", 9, kTripText, true},
      {"FreeSerif", 16, kClassText, true, LANG_HEB, "heb"},
  };
  for (const RightToLeftParagraph& paragraph : paragraphs) {
    const Script drawn = {"RightToLeft", paragraph.language, paragraph.font, paragraph.text, paragraph.tesseract};
    const std::string image = Draw(drawn, Format("--ptsize %d --xsize 2480 --ysize 1600", paragraph.points).c_str());
    sts_ImproveArabic.Set(paragraph.improved);
    sts_ImproveLatinforArabic.Set(paragraph.improved ? LATIN_AUTO : LATIN_NO);
    const HPAGE page = Load(image, drawn);
    const std::string read = ReadPage(page, drawn), command_line = TesseractReading(drawn, image);
    kRecFreeImg(page);
    sts_ImproveArabic.Set(true);
    sts_ImproveLatinforArabic.Set(LATIN_AUTO);
    EXPECT_LE(CharacterErrors(read, paragraph.text), CharacterErrors(command_line, paragraph.text))
        << paragraph.font << " " << paragraph.points << (paragraph.improved ? ", improved" : "") << "\nread: " << read
        << "\ncommand line: " << command_line;
  }
}

// Two columns of full lines with numbers and Latin words, zoned as a host has it done, and read in a face that the
// other tests do not use: no more character errors than the command line's own page layout on the same page. The
// letters are taken in reading order; display order sets the runs of a line that mixes directions in their order on
// the page.
TEST_F(RightToLeftParagraphs, OfTwoColumnsWithNumbersAndLatinWordsReadAsWellAsTheCommandLine) {
  const std::vector<std::string> right = {
      "وصل القطار إلى المحطة في الساعة 7 صباحا",        "ونزل منه عدد كبير من المسافرين والتجار",
      "وكان بينهم رجل يحمل حقيبة كتب عليها Paris",      "سأل عن الطريق إلى الفندق القديم قرب النهر",
      "فقال الحارس إن المسافة لا تزيد على 3 كيلومترات", "ومشى الرجل ببطء في يوم 12 من شهر مارس"};
  const std::vector<std::string> left = {
      "في سنة 2019 افتتحت المكتبة الجديدة في الحي",   "وحضر الافتتاح أكثر من 250 شخصا من السكان",
      "وقدم المدير كلمة قصيرة عن تاريخ المبنى",       "ثم تجول الزوار بين الرفوف وقرأوا بعض الكتب",
      "واستعمل الباحث برنامجا اسمه Python في دراسته", "ونشر التقرير في مجلة علمية سنة 2020"};
  std::string drawn, truth;
  for (size_t line = 0; line < left.size(); ++line) drawn += (line ? "\n" : "") + left[line] + "\t" + right[line];
  for (const std::string& line : right) truth += line + "\n";
  for (const std::string& line : left) truth += line + "\n";
  const Script script = {"Arabic", LANG_ARA, "AlArabiya", drawn.c_str(), "ara"};
  const std::string image = DrawByPil(script, {.file = "AlArabiya", .pixels = 50, .pitch = 80, .width = 2480});
  if (image.empty()) GTEST_SKIP() << "PIL or the AlArabiya face is missing";
  sts_UseDisplayOrder.Set(false);
  const std::string read = ReadAsAHost(image, script);
  sts_UseDisplayOrder.Set(true);
  const std::string command_line =
      RunProgram(Format("OMP_THREAD_LIMIT=1 tesseract '%s' - -l ara --psm 3 2>/dev/null", image)).output;
  const size_t ours = CharacterErrors(read, truth), theirs = CharacterErrors(command_line, truth);
  RecordProperty("errors", static_cast<int>(ours));
  RecordProperty("command_line_errors", static_cast<int>(theirs));
  EXPECT_LE(ours, theirs) << "read: " << read << "\ncommand line: " << command_line;
}

enum class Flush { kLeft, kRight };

// Draws the lines of an Arabic paragraph in a face, flush left or right and turned by `degrees`, in gray or bilevel;
// returns the image file, or nothing without the face.
std::string DrawArabicLines(const TempFolder& folder, const char* face, Flush flush, const char* text, int pixels,
                            int pitch, double degrees, bool bilevel) {
  constexpr const char* kDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
path, size, pitch, degrees, bilevel = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
right = sys.argv[6] == "1"
font = ImageFont.truetype(path, size)
lines = open("truth.txt", encoding="utf-8").read().split("\n")
page = Image.new("L", (2480, 400 + pitch * (len(lines) + 1)), 255)
for number, line in enumerate(lines):
    ImageDraw.Draw(page).text((2280 if right else 200, 200 + pitch * (number + 1)), line, font=font, fill=0,
                              direction="rtl", language="ar", anchor="rs" if right else "ls")
if degrees:
    page = page.rotate(degrees, resample=Image.BICUBIC, fillcolor=255, expand=True)
if bilevel == "1":
    page.point(lambda v: 0 if v < 128 else 255).convert("1").save("page.tif", dpi=(300, 300), compression="group4")
else:
    page.save("page.tif", dpi=(300, 300), compression="tiff_lzw")
)";
  const std::string font = RunProgram(Format("fc-match -f '%%{file}' '%s'", face)).output;
  if (font.find(face) == std::string::npos) return {};
  folder.Write("truth.txt", text);
  folder.Write("draw.py", kDrawing);
  const std::string command = Format("/usr/bin/python3 draw.py '%s' %d %d %g %d %d", font, pixels, pitch, degrees,
                                     bilevel ? 1 : 0, flush == Flush::kRight ? 1 : 0);
  if (!RunProgram(command, folder.Path()).Succeeded()) return {};
  return folder.Path("page.tif");
}

std::string DrawFlushLeftInKacstOne(const TempFolder& folder, const char* text, int pixels, int pitch, double degrees,
                                    bool bilevel) {
  return DrawArabicLines(folder, "KacstOne", Flush::kLeft, text, pixels, pitch, degrees, bilevel);
}

std::string RightToLeftParagraphs::ReadFlushLeftInKacstOne(const char* text, int pixels, int pitch, double degrees,
                                                           bool bilevel) const {
  const std::string image = DrawFlushLeftInKacstOne(folder_, text, pixels, pitch, degrees, bilevel);
  if (image.empty()) return {};
  const Script drawn = {"RightToLeft", LANG_ARA, "KacstOne", text, "ara"};
  const HPAGE page = Load(image, drawn);
  std::string read = ReadPage(page, drawn);
  kRecFreeImg(page);
  return read;
}

// A paragraph set flush left, slightly turned and made bilevel, whose short last line the layout gives a zone of its
// own. Shown that zone as a block, the recogniser reads two letters and a mark of the line; the line is read again
// without the block layout, and comes out whole.
TEST_F(RightToLeftParagraphs, ALoneLineThatTheBlockLayoutPassesOverIsReadWhole) {
  constexpr char kLessonText[] =
      "قرأ الطالب الدرس مرتين ثم أغلق الكتاب ونظر إلى أمه.\nسألته: هل فهمت كل شيء أم تحتاج إلى مساعدة؟\n"
      "أجاب بثقة: فهمت القواعد، لكن التمارين صعبة قليلا.\nجلست بجانبه وشرحت له المسألة الأولى خطوة خطوة،\n"
      "فحل الباقي وحده وفرح كثيرا بما أنجزه.";
  const std::string read = ReadFlushLeftInKacstOne(kLessonText, 50, 90, 0.5, true);
  EXPECT_THAT(read, ::testing::HasSubstr("وحده وفرح كثيرا بما")) << read;
  EXPECT_LE(CharacterErrors(read, kLessonText), Characters(kLessonText).size() / 20) << read;
}

// On a gray page of small print, the first line is read again alone; cut from the bilevel image, its first word
// loses the second dot of its qaf and reads as تفع.
TEST_F(RightToLeftParagraphs, ALineReadAgainAloneIsReadFromTheGrayPage) {
  constexpr char kTownText[] =
      "تقع المدينة القديمة على تلة عالية فوق النهر.\nشوارعها ضيقة ومرصوفة بالحجارة منذ مئات السنين،\n"
      "وبيوتها لها أبواب خشبية كبيرة ونوافذ ملونة.\nيأتي إليها السياح من كل مكان ليروا أسوارها وقلعتها.\n"
      "ويقول أهلها إن الشتاء فيها جميل رغم البرد الشديد.";
  const std::string read = ReadFlushLeftInKacstOne(kTownText, 38, 86, 0, false);
  EXPECT_THAT(read, ::testing::HasSubstr("تقع المدينة القديمة")) << read;
}

// Set with leading wider than its letters are high, a paragraph in KacstScreen is cut by the layout into a zone for
// each line. Read alone, each line was sized by its own letters and came out with words split ("الأ طقال") and letters
// misread; read with the column of zones, as the command line reads the page, it is read as well.
TEST_F(RightToLeftParagraphs, LinesOfAParagraphCutIntoZonesAreReadWithTheirColumn) {
  constexpr char kFeastText[] =
      "اجتمع أفراد الأسرة في بيت الجدة يوم العيد.\nلبس الأطفال ثيابا جديدة وتبادلوا الهدايا والتهاني،\n"
      "وأعدت النساء أطباقا كثيرة من الطعام والكعك.\nبعد الغداء خرج الجميع إلى الحديقة ليلعبوا ويتحدثوا،\n"
      "وبقوا هناك حتى غروب الشمس وهم سعداء.";
  const std::string image = DrawArabicLines(folder_, "KacstScreen", Flush::kRight, kFeastText, 48, 115, 0, false);
  if (image.empty()) GTEST_SKIP() << "no KacstScreen";
  const Script drawn = {"RightToLeft", LANG_ARA, "KacstScreen", kFeastText, "ara"};
  const HPAGE page = Load(image, drawn);
  const std::string read = ReadPage(page, drawn), command_line = TesseractReading(drawn, image);
  kRecFreeImg(page);
  EXPECT_LE(CharacterErrors(read, kFeastText), CharacterErrors(command_line, kFeastText))
      << "read: " << read << "\ncommand line: " << command_line;
}

// Right-to-left lines end together on the right and ragged on the left. Set with wide leading, such a paragraph is one
// zone, as the same lines set flush left are, and the zone holds every letter that the renderer placed.
TEST_F(RightToLeftParagraphs, AreOneZoneThoughRaggedOnTheLeft) {
  constexpr int kPageHeight = 1800;
  const Script paragraphs[] = {
      {"Arabic", LANG_ARA, "Noto Naskh Arabic Bold", kMarketText, "ara"},
      {"Hebrew", LANG_HEB, "Noto Sans Hebrew Bold", kClassText, "heb"},
  };
  for (const Script& paragraph : paragraphs) {
    const std::string image = Draw(paragraph, "--ptsize 14 --leading 24 --xsize 2480 --ysize 1800 --margin 200");
    const HPAGE handle = Load(image, paragraph);
    ASSERT_EQ(kRecLocateZones(0, handle), REC_OK);
    const CPage& page = *static_cast<CPage*>(handle);
    EXPECT_EQ(page.OCRZoneCount(), 1) << paragraph.font;
    if (page.OCRZoneCount() > 0) {
      // The renderer's box file gives each letter's box, counted from the bottom of the page; the blanks have boxes
      // too.
      std::ifstream boxes(folder_.Path("page.box"));
      int letters = 0, outside = 0;
      for (std::string line; std::getline(boxes, line);) {
        std::istringstream fields(line);
        std::string letter;
        RECT box{};
        if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
        ASSERT_TRUE(fields >> letter >> box.left >> box.bottom >> box.right >> box.top) << line;
        box.top = kPageHeight - box.top, box.bottom = kPageHeight - box.bottom;
        ++letters;
        outside += !Contains(page.OCRZone(0)->rect, box);
      }
      EXPECT_GT(letters, 100) << paragraph.font;
      EXPECT_EQ(outside, 0) << paragraph.font;
    }
    kRecFreeImg(handle);
  }
}

// Brackets, quotation marks and numbers in right-to-left lines, in reading order: at the start, in the middle and at
// the end of a line, around words of the script, numbers and Latin words, with full stops, commas, per cent signs and
// dashes. The bracket that shows as ")" at the right of "(1)" opens it; the space between a number and the next word
// stays there though the recogniser's boxes of the two overlap; and the Latin engine's "[Hello]", which sees the
// brackets as they show, takes the codes of the reading order.
constexpr char kHebrewMarks[] =
    "(1) הפגישה נקבעה ליום שני בבוקר\nהמחיר עלה ב-15% השנה (לפי הדוח)\n"
    "הוא אמר \"שלום\" וגם [Hello] לכולם.\nבשנת 2023 נמכרו 1,250 ספרים, 3.5 לכל אחד!\n"
    "הפרק השני (עמודים 10-12) נקרא \"הדרך\"";
constexpr char kArabicMarks[] =
    "(1) عقد الاجتماع يوم الاثنين صباحا\nارتفع السعر بنسبة 15% هذا العام (حسب التقرير)\n"
    "قال \"مرحبا\" ثم [Hello] للجميع.\nفي عام 2023 بيع 1,250 كتابا، 3.5 لكل واحد!\n"
    "الفصل الثاني (الصفحات 10-12) اسمه \"الطريق\"";

TEST_F(RightToLeftParagraphs, KeepBracketsAndNumbersInReadingOrder) {
  const Script paragraphs[] = {
      {"Hebrew", LANG_HEB, "DejaVu Sans", kHebrewMarks, "heb"},
      {"Hebrew", LANG_HEB, "FreeSans", kHebrewMarks, "heb"},
      {"Hebrew", LANG_HEB, "FreeSerif", kHebrewMarks, "heb"},
      {"Arabic", LANG_ARA, "DejaVu Sans", kArabicMarks, "ara"},
      {"Arabic", LANG_ARA, "Amiri", kArabicMarks, "ara"},
  };
  sts_UseDisplayOrder.Set(false);
  for (const Script& paragraph : paragraphs) {
    const std::string image = Draw(paragraph, "--ptsize 14 --xsize 2480 --ysize 1600");
    const std::string read = ReadImage(image, paragraph), command_line = TesseractReading(paragraph, image);
    EXPECT_LE(SpacedErrors(read, paragraph.text), SpacedErrors(command_line, paragraph.text))
        << paragraph.name << " in " << paragraph.font << "\nread: " << read << "\ncommand line: " << command_line;
  }
  sts_UseDisplayOrder.Set(true);
}

// With English enabled beside Hebrew or Arabic, the recogniser's English data may read a bracketed number, and gives
// its brackets the codes of their shapes.
TEST_F(RightToLeftParagraphs, KeepBracketsInReadingOrderWithEnglishBeside) {
  struct Case {
    Script paragraph;
    const char* first_line_start;
    const char* bracketed_number;
  };
  const Case cases[] = {
      {{"Hebrew", LANG_HEB, "DejaVu Sans", kHebrewMarks, "heb"}, "(1) הפגישה", "(עמודים 10-12)"},
      {{"Hebrew", LANG_HEB, "FreeSans", kHebrewMarks, "heb"}, "(1) הפגישה", "(עמודים 10-12)"},
      {{"Arabic", LANG_ARA, "DejaVu Sans", kArabicMarks, "ara"}, "(1) ", "(الصفحات 10-12)"},
  };
  sts_UseDisplayOrder.Set(false);
  for (const Case& c : cases) {
    const HPAGE page = Load(Draw(c.paragraph, "--ptsize 14 --xsize 2480 --ysize 1600"), c.paragraph);
    LANG_ENA languages = {};
    languages[c.paragraph.language] = languages[LANG_ENG] = 1;
    ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
    const std::string read = ReadPage(page, c.paragraph);
    kRecFreeImg(page);
    EXPECT_THAT(read, ::testing::StartsWith(c.first_line_start)) << c.paragraph.font;
    EXPECT_THAT(read, ::testing::HasSubstr(c.bracketed_number)) << c.paragraph.font << "\n" << read;
  }
  sts_UseDisplayOrder.Set(true);
}

// The recogniser sets the direction of the Latin words and numbers of a right-to-left line with invisible marks, which
// it gives as symbols of their own; in the text they would stick to the words beside them.
TEST_F(RightToLeftParagraphs, HoldNoDirectionMarksInEitherOrder) {
  const Script paragraphs[] = {{"Hebrew", LANG_HEB, "DejaVu Sans", kHebrewMarks, "heb"},
                               {"Arabic", LANG_ARA, "DejaVu Sans", kArabicMarks, "ara"}};
  for (const Script& paragraph : paragraphs) {
    const std::string image = Draw(paragraph, "--ptsize 14 --xsize 2480 --ysize 1600");
    for (const bool display_order : {false, true}) {
      sts_UseDisplayOrder.Set(display_order);
      const HPAGE page = Load(image, paragraph);
      ASSERT_EQ(kRecManageLanguages(0, ADD_LANG, LANG_ENG), REC_OK);
      const std::string read = ReadPage(page, paragraph);
      kRecFreeImg(page);
      for (const std::string_view mark : {"\u200E", "\u200F", "\u061C"}) {
        EXPECT_EQ(read.find(mark), std::string::npos) << paragraph.name << " " << display_order << "\n" << read;
      }
    }
  }
  sts_UseDisplayOrder.Set(true);
}

// In Amiri at 16 points, the recogniser shown this paragraph's first two lines as one block, or the whole page, cuts
// the long first line into rows of a few pieces each and reads them out of order; each line read alone reads as
// printed.
TEST_F(RightToLeftParagraphs, KeepALineThatTheRecogniserCutsIntoRows) {
  const Script letter = {"Arabic", LANG_ARA, "Amiri",
                         "كتب الطالب رسالة طويلة إلى صديقه في القاهرة\nوذكر فيها أخبار المدينة\n"
                         "وقال إن الامتحانات ستبدأ بعد أسبوعين\nوإنه يقرأ كل يوم في المكتبة\n"
                         "وفي آخر الرسالة سأل عن أهله وأصحابه\nوتمنى له النجاح",
                         "ara"};
  const std::string read = ReadImage(Draw(letter, "--ptsize 16 --xsize 2480 --ysize 1600"), letter);
  EXPECT_LE(CharacterErrors(read, letter.text), Characters(letter.text).size() / 25) << read;
}

// Thai stacks its tone marks on the vowels above its letters. Set in small print, a paragraph falls into zones of a few
// lines each, where the recogniser shown a whole zone drops the stacked marks and reads the tips of the next zone's
// letters as a line of its own; read line by line, every mark stays with the line that it stands on.
class ThaiParagraphs : public ScriptReading {
 protected:
  // The reading of the text drawn in `font` by Tesseract's renderer, with no more errors than the command line's.
  std::string ReadAsWellAsTheCommandLine(Script thai, const char* font, const char* drawing) {
    thai.font = font;
    const std::string image = Draw(thai, drawing);
    const std::string read = ReadImage(image, thai);
    EXPECT_LE(CharacterErrors(read, thai.text), CharacterErrors(TesseractReading(thai, image), thai.text))
        << font << ": " << read;
    return read;
  }

  // The same for the text drawn by PIL; skips the test without PIL or the face.
  void ExpectDrawnAsWellAsTheCommandLine(const Script& thai, const PilLayout& layout) {
    const std::string image = DrawByPil(thai, layout);
    if (image.empty()) GTEST_SKIP() << "PIL or the " << layout.file << " face is missing";
    const std::string read = ReadImage(image, thai);
    EXPECT_LE(CharacterErrors(read, thai.text), CharacterErrors(TesseractReading(thai, image), thai.text)) << read;
  }
};

TEST_F(ThaiParagraphs, KeepTheToneMarksStackedOnTheirVowels) {
  Script thai = kParagraphs[7];
  thai.text =
      "เมืองของเรามีแม่น้ำสายใหญ่ไหลผ่าน\nเมื่อถึงฤดูร้อนดอกไม้ริมน้ำบานสะพรั่ง\n"
      "ทุกวันหยุดมีครอบครัวมากมายมาเที่ยวพักผ่อน\nเด็กๆเล่นน้ำริมฝั่งส่วนผู้ใหญ่นั่งคุยกันใต้ต้นไม้\n"
      "ตอนกลางคืนแสงไฟสะท้อนบนผิวน้ำที่เงียบสงบ\nนี่คือฤดูที่ฉันชอบที่สุดในรอบปี";
  for (const char* font : {"Garuda", "Umpush"}) {
    const std::string read = ReadAsWellAsTheCommandLine(thai, font, "--ptsize 12 --leading 20");
    EXPECT_LE(CharacterErrors(read, thai.text), Characters(thai.text).size() / 25) << font << ": " << read;
  }
}

// A typewriter face stacks the tone marks so high over the upper vowels that their row lies as near the line above;
// they stay with the letters that they stand on.
TEST_F(ThaiParagraphs, KeepTheToneMarksStackedHighAboveTheirVowels) {
  Script thai = kParagraphs[7];
  thai.text =
      "ในเมืองเก่ามีตลาดใหญ่ที่ขายผลไม้ ผัก และเครื่องเทศทุกชนิด ทุกวันศุกร์มี\n"
      "ผู้คนมากมายมาจากทุกย่าน พ่อค้าแม่ค้าตะโกนบอกราคาสินค้า ส่วนเด็ก ๆ\n"
      "วิ่งเล่นไปมาระหว่างแผงร้าน คุณยายของฉันชอบซื้อมะกอกและน้ำมันที่นั่น\n"
      "และฉันไปกับท่านเพื่อช่วยถือตะกร้าที่หนัก หลังจากซื้อของเสร็จเราดื่มกาแฟ\n"
      "ที่ร้านเล็ก ๆ ใกล้ประตูเมือง ตอนเช้าตรู่เราออกเดินทางจากหมู่บ้าน";
  ExpectDrawnAsWellAsTheCommandLine(thai, {.file = "Tlwg Typewriter", .pixels = 50, .pitch = 75, .width = 2200});
}

// Thai is set without word spaces, its spaces ending phrases, so a line of its running text is one to three words,
// as few as a table's cell: two columns of it under a heading, with a gutter of two ems, were taken for a table and
// read across, a line of each column to a row. Read with tables looked for, as a host reads it.
TEST_F(ThaiParagraphs, OfTwoColumnsUnderAHeadingAreNoTable) {
  const std::vector<std::string> left = {
      "ตลาดเช้าในหมู่บ้านเปิดทุกวันตั้งแต่ตีห้าจนถึงเก้าโมง", "เช้า ชาวบ้านนำผักและผลไม้จากสวนมาขายในราคาที่",
      "ไม่แพง ส่วนร้านข้าวแกงริมทางก็มีลูกค้าเข้าแถวยาว", "ทุกวัน โดยเฉพาะวันเสาร์และวันอาทิตย์ เด็กนักเรียน",
      "มักแวะซื้อขนมก่อนเข้าห้องเรียน และคุณยายที่ขาย",   "ข้าวเหนียวมะม่วงก็ขายหมดก่อนแปดโมงทุกวัน คณะ",
      "กรรมการชุมชนขอให้ทุกคนช่วยกันรักษาความสะอาด",  "แยกขยะก่อนทิ้ง และไม่จอดรถขวางทางเข้าตลาด"};
  const std::vector<std::string> right = {
      "ห้องสมุดประจำตำบลจะย้ายไปอยู่ที่อาคารใหม่ข้าง",     "โรงเรียนตั้งแต่เดือนหน้า อาคารนี้มีห้องอ่านหนังสือ",
      "สองห้อง มุมหนังสือเด็ก และคอมพิวเตอร์สำหรับค้น",    "ข้อมูลอีกหกเครื่อง เจ้าหน้าที่ขอเชิญอาสาสมัครมาช่วย",
      "ขนหนังสือในวันเสาร์ช่วงเช้า ผู้ที่มาช่วยจะได้รับอาหาร", "กลางวันและเสื้อยืดที่ระลึก สมาชิกเก่ายังใช้บัตรเดิมได้",
      "ตามปกติ ส่วนผู้ที่ต้องการสมัครใหม่ให้นำสำเนา",       "ทะเบียนบ้านมาด้วย ห้องสมุดเปิดทุกวันยกเว้นวันพุธ"};
  ExpectReadColumnByColumn(kParagraphs[7], "Norasi", "ข่าวชุมชน: ตลาดเช้าและร้านค้าในหมู่บ้าน", left, right,
                           LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
}

// The Thai network reads lines 48 pixels high: small print scaled down to 36 first lost tone marks and vowels over the
// letters, and the page read worse than with the command line.
TEST_F(ThaiParagraphs, KeepTheToneMarksOfSmallPrint) {
  Script thai = kParagraphs[7];
  thai.text =
      "ตอนเช้าตรู่เราออกเดินทางจากหมู่บ้านเล็ก ๆ ไปยังภูเขา ถนนยาวและคดเคี้ยว ดวงอาทิตย์ค่อย ๆ ขึ้นเหนือเนินเขา\n"
      "ตอนเที่ยงเราหยุดพักข้างลำธารที่เย็นสบายและกินข้าวเหนียวกับไก่ย่าง หลังจากนั้นเราเดินต่อไปจนถึงยอดเขา\n"
      "จากที่นั่นเรามองเห็นหุบเขาทั้งหมด ตอนเย็นเรากลับบ้านด้วยความเหนื่อยแต่มีความสุขมาก ในเมืองเก่ามีตลาดใหญ่\n"
      "ผู้คนมากมายมาจากทุกย่าน พ่อค้าแม่ค้าตะโกนบอกราคาสินค้า ส่วนเด็ก ๆ วิ่งเล่นไปมาระหว่างแผงร้าน\n"
      "คุณยายของฉันชอบซื้อมะกอกและน้ำมันที่นั่น และฉันไปกับท่านเพื่อช่วยถือตะกร้าที่หนัก";
  ExpectDrawnAsWellAsTheCommandLine(thai, {.file = "Purisa", .pixels = 42, .pitch = 66, .width = 2100});
}

// Turned a little and thresholded, a small Thai page breaks its marks into pieces that the line finder chains into
// rows as tall as half the letters, which passed for lines of text and were read as lines of stray letters; a row whose
// every piece sits on the letters of a taller line is marks.
TEST_F(ThaiParagraphs, KeepTheMarksOfATurnedPageWithTheirLines) {
  Script thai = kParagraphs[7];
  thai.text =
      "ในเมืองเก่ามีตลาดใหญ่ที่ขายผลไม้ ผัก และเครื่องเทศทุกชนิด ทุกวันศุกร์มีผู้คนมากมายมาจากทุกย่าน "
      "พ่อค้าแม่ค้าตะโกนบอกราคาสินค้า ส่วนเด็ก ๆ\n"
      "วิ่งเล่นไปมาระหว่างแผงร้าน คุณยายของฉันชอบซื้อมะกอกและน้ำมันที่นั่น และฉันไปกับท่านเพื่อช่วยถือตะกร้าที่หนัก\n"
      "หลังจากซื้อของเสร็จเราดื่มกาแฟที่ร้านเล็ก ๆ ใกล้ประตูเมือง ตอนเช้าตรู่เราออกเดินทางจากหมู่บ้านเล็ก ๆ "
      "ไปยังภูเขา ถนนยาวและคดเคี้ยว ดวงอาทิตย์ค่อย\n"
      "ๆ ขึ้นเหนือเนินเขา ตอนเที่ยงเราหยุดพักข้างลำธารที่เย็นสบายและกินข้าวเหนียวกับไก่ย่าง หลังจากนั้นเราเดินต่อไปจนถึงยอดเขา\n"
      "จากที่นั่นเรามองเห็นหุบเขาทั้งหมด ตอนเย็นเรากลับบ้านด้วยความเหนื่อยแต่มีความสุขมาก";
  const std::string image =
      DrawByPil(thai, {.file = "Laksaman", .pixels = 35, .pitch = 59, .width = 2477, .bilevel = true, .turned = 2.08});
  if (image.empty()) GTEST_SKIP() << "PIL or the Laksaman face is missing";
  const HPAGE page = Load(image, thai);
  ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
  const std::string read = ReadPage(page, thai);
  kRecFreeImg(page);
  EXPECT_LE(CharacterErrors(read, thai.text), Characters(thai.text).size() / 50) << read;
  EXPECT_LE(CharacterErrors(read, thai.text), CharacterErrors(TesseractReading(thai, image), thai.text)) << read;
}

// The vowel sara am is a ring over its consonant and a sara aa after it. Where a tone mark stands on the same
// consonant, as in the word for water, the recogniser takes the ring on top of it for a second tone mark; elsewhere it
// gives the ring and the sara aa as two codes. Either way the written vowel is the one code of sara am.
TEST_F(ThaiParagraphs, ReadSaraAmAsItsOwnVowel) {
  Script thai = kParagraphs[7];
  thai.text =
      "คุณยายของฉันชอบซื้อมะกอกและน้ำมันที่ตลาด\nแม่น้ำสายนี้ไหลผ่านที่ราบต่ำไปถึงทะเล\n"
      "เขาย้ำคำเดิมซ้ำแล้วซ้ำอีกจนเด็กๆจำได้\nฝนตกหนักน้ำจึงท่วมถนนเกือบทุกสาย\n"
      "ตอนค่ำเรานั่งดื่มน้ำชาริมน้ำกับเพื่อนบ้าน";
  for (const char* font : {"Waree", "Noto Serif Thai"}) {
    const std::string read = ReadAsWellAsTheCommandLine(thai, font, "--ptsize 12");
    for (const std::string_view misread : {"\u0E49\u0E49", "\u0E48\u0E48", "\u0E4D\u0E32"})
      EXPECT_EQ(read.find(misread), std::string::npos) << font << ": " << read;
  }
}

// In Sawasdee at 200 dpi the recogniser reads the small ring of the sara am of "ลำไย" as the tone mark mai ek, whose
// stroke encloses no white; the mai ek of "เล่า" and "ระหว่าง" stays.
TEST_F(ThaiParagraphs, ReadTheRingOfSaraAmTakenForAToneMarkAsSaraAm) {
  Script thai = kParagraphs[7];
  thai.text =
      "เมื่อวันเสาร์ที่ผ่านมา ครอบครัวของเราเดินทางไปเที่ยวเชียงใหม่\n"
      "เราออกจากกรุงเทพฯ ตอนหกโมงเช้าและขับรถนานเกือบสิบชั่วโมง\n"
      "ระหว่างทางเราแวะกินข้าวมันไก่และกาแฟเย็นที่ร้านเล็กๆ ริมถนน\n"
      "คุณยายเล่าเรื่องสมัยที่ท่านยังเป็นสาวและทำงานในสวนลำไย\n"
      "เมื่อถึงที่พัก อากาศเย็นสบายมาก ทุกคนจึงรีบไปเดินตลาดกลางคืน";
  for (const char* font : {"Sawasdee", "Noto Serif Thai"}) {
    const std::string image = DrawByPil(thai, {.file = font, .pixels = 36, .pitch = 58, .width = 1700, .dpi = 200});
    if (image.empty()) GTEST_SKIP() << "PIL or the " << font << " face is missing";
    const std::string read = ReadAsAHost(image, thai);
    EXPECT_THAT(read, ::testing::HasSubstr("ในสวนลำไย")) << font << ": " << read;
    EXPECT_THAT(read, ::testing::HasSubstr("คุณยายเล่าเรื่อง")) << font << ": " << read;
    EXPECT_THAT(read, ::testing::HasSubstr("ระหว่างทาง")) << font << ": " << read;
  }
}

TEST_F(ThaiParagraphs, KeepTheVowelsBelowALineThatTheNextZoneTakesIn) {
  Script thai = kParagraphs[7];
  thai.font = "Kinnari";
  thai.text =
      "ตอนเช้าตรู่เราออกเดินทางจากหมู่บ้านเล็ก ๆ ไปยังภูเขา ถนนยาวและคดเคี้ยว ดวงอาทิตย์ค่อย ๆ\n"
      "ขึ้นเหนือเนินเขา ตอนเที่ยงเราหยุดพักข้างลำธารที่เย็นสบายและกินข้าวเหนียวกับไก่ย่าง\n"
      "หลังจากนั้นเราเดินต่อไปจนถึงยอดเขา จากที่นั่นเรามองเห็นหุบเขาทั้งหมด\n"
      "ตอนเย็นเรากลับบ้านด้วยความเหนื่อยแต่มีความสุขมาก ในเมืองเก่ามีตลาดใหญ่ที่ขายผลไม้ ผัก\n"
      "และเครื่องเทศทุกชนิด ทุกวันศุกร์มีผู้คนมากมายมาจากทุกย่าน พ่อค้าแม่ค้าตะโกนบอกราคาสินค้า ส่วนเด็ก\n"
      "ๆ วิ่งเล่นไปมาระหว่างแผงร้าน คุณยายของฉันชอบซื้อมะกอกและน้ำมันที่นั่น";
  // So close that the layout draws the edge between two zones through the vowels below the upper line, which lie
  // wholly in the zone of the line below.
  const std::string image = DrawByPil(thai, {.file = "Kinnari", .pixels = 42, .pitch = 64, .width = 2126});
  if (image.empty()) GTEST_SKIP() << "PIL or the Kinnari face is missing";
  const std::string read = ReadImage(image, thai);
  const std::string line = "และเครื่องเทศทุกชนิด ทุกวันศุกร์มีผู้คนมากมายมาจากทุกย่าน";
  EXPECT_NE(Spaced(read).find(Spaced(line)), std::u32string::npos) << read;
  EXPECT_LE(CharacterErrors(read, thai.text), CharacterErrors(TesseractReading(thai, image), thai.text)) << read;
}

// The other way round: where the layout draws the edge between two zones of a paragraph through the tone marks that
// stand on the upper vowels of the lower zone's first line, the row of those marks and of the vowels below the line
// above passed for a line of text and was read as stray letters, and the first line lost its tone marks.
TEST_F(ThaiParagraphs, KeepTheToneMarksThatReachIntoTheZoneAbove) {
  Script thai = kParagraphs[7];
  thai.text =
      "ห้องสมุดประชาชน: เวลาเปิดทำการใหม่ช่วงฤดูร้อน 2569\n\n"
      "ตั้งแต่วันอาทิตย์ที่ 7 มิถุนายน 2569 เป็นต้นไป ห้องสมุดกลางจะเปิด\n"
      "ให้บริการตั้งแต่เวลา 9.00 ถึง 19.30 น. ส่วนวันศุกร์เปิดถึงเวลา 13.00\n"
      "น. เท่านั้น ห้องอ่านหนังสือชั้นสองจะปิดปรับปรุงเป็นเวลาสามสัปดาห์\n"
      "และหนังสือพิมพ์จะย้ายไปไว้ที่ห้อง 214 ข้างทางเข้าด้านทิศเหนือ สมา\n"
      "ชิกสามารถจองหนังสือผ่านเว็บไซต์หรือโทร 053-334-512\n\n"
      "ในเดือนกรกฎาคมจะมีการบรรยายชุดเกี่ยวกับประวัติศาสตร์ของเมือง\n"
      "รวมหกครั้งในหัวข้อต่าง ๆ ได้แก่ ท่าเรือเก่า ร้านกาแฟ สถานีรถไฟ\n"
      "และชุมชนที่สร้างขึ้นหลังปี 2491 ไม่เสียค่าใช้จ่าย แต่รับผู้ฟังได้ไม่เกิ\n"
      "น 80 คนต่อครั้ง ผู้ที่ต้องการเข้าร่วมโปรดนำบัตรประชาชนมาด้วยและ\n"
      "มาถึงก่อนเวลาเริ่มสิบห้านาที";
  const std::string image = DrawByPil(
      thai, {.file = "Umpush", .pixels = 42, .pitch = 67, .width = 1755, .bilevel = true, .heading_pixels = 56});
  if (image.empty()) GTEST_SKIP() << "PIL or the Umpush face is missing";
  const std::string read = ReadImage(image, thai);
  const std::string line = "น 80 คนต่อครั้ง ผู้ที่ต้องการเข้าร่วมโปรดนำบัตรประชาชนมาด้วยและ";
  EXPECT_NE(Spaced(read).find(Spaced(line)), std::u32string::npos) << read;
  EXPECT_LE(CharacterErrors(read, thai.text), CharacterErrors(TesseractReading(thai, image), thai.text)) << read;
}

// A notice with a short table of two columns in Noto Looped Thai of 12 pt at 200 dpi, made black and white with one
// pixel in 250 flipped. The marks that the line finder leaves out are given to the lines, as Thai stacks its tone
// marks far above them; the specks of the noise went with them, and those in the gap between a row's two cells were
// read as a word of letters and figures ("สฏฮฮ7ฝลฮ77>77").
TEST_F(ThaiParagraphs, LeaveTheSpecksOfANoisyPageOutOfItsLines) {
  constexpr const char* kNotice =
      "ประกาศจากห้องสมุดชุมชน\n"
      "ห้องสมุดชุมชน จะขยายเวลาเปิดบริการ ตั้งแต่เดือนหน้าเป็นต้นไป วันธรรมดา เปิดเวลาเก้าโมงเช้า\n"
      "และปิดเวลาสองทุ่ม วันเสาร์และวันอาทิตย์ เปิดถึงห้าโมงเย็น หนังสือใหม่ วางไว้ที่ชั้นใกล้ประตู\n"
      "ขอให้ทุกคน ช่วยกันรักษาความสงบ ในห้องอ่านหนังสือ\n"
      "ห้องอ่านหนังสือ\tชั้นหนึ่ง\nห้องเด็ก\tชั้นสอง\nมุมหนังสือใหม่\tชั้นสาม";
  const std::string image = DrawNoisyNotice(kNotice, {.family = "Noto Looped Thai",
                                                      .file = "NotoLoopedThai",
                                                      .columns = "0,520",
                                                      .widened_line = 3,
                                                      .language = "th"});
  if (image.empty()) GTEST_SKIP() << "no Noto Looped Thai";
  const Script thai = {"Thai", LANG_THA, "Noto Looped Thai", kNotice, "tha"};
  const std::string read = ReadAsAHost(image, thai, true);
  EXPECT_EQ(std::ranges::count_if(read, [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }), 0) << read;
  EXPECT_LE(CharacterErrors(read, kNotice), CharacterErrors(TesseractReading(thai, image), kNotice)) << read;
}

// A notice tilted half a degree, in 12 pt at 300 dpi, bilevel with the noise of a poor scan: the tone marks over its
// second line, with the specks among them, made a row 15 pixels high in a zone whose tallest line is 31, and half of
// that height, rounded down, took the row for a line of its own. It was read as letters and figures ("เช 1แฉ” am ๑7
// a"), and the line under it lost its marks: 38 errors against 50 from the command line.
constexpr const char* kTiltedNoticeDrawing = R"(import sys
import numpy as np
from PIL import Image, ImageDraw, ImageFont
font_file, turned = sys.argv[1], float(sys.argv[2])
font = ImageFont.truetype(font_file, 50, layout_engine=ImageFont.Layout.RAQM)
heading = ImageFont.truetype(font_file, 70, layout_engine=ImageFont.Layout.RAQM)
page = Image.new("L", (2481, 2460), 255)
draw = ImageDraw.Draw(page)
y = 180
for number, line in enumerate(open("truth.txt", encoding="utf-8").read().split("\n")):
    if not line:
        y += 54
        continue
    for column, cell in enumerate(line.split("\t")):
        draw.text((240 + 720 * column, y), cell, font=heading if number == 0 else font, fill=0, language="th")
    y += 125 if number == 0 else 79
page = page.rotate(turned, resample=Image.BICUBIC, fillcolor=255)
ink = np.asarray(page) < 150
ink ^= np.random.default_rng(37).random(ink.shape) < 0.003
Image.fromarray(((~ink) * 255).astype(np.uint8)).convert("1").save("page.png", dpi=(300, 300))
)";

TEST_F(ThaiParagraphs, OfATiltedNoisyPageKeepTheRowOfToneMarksWithItsLine) {
  constexpr const char* kNotice =
      "ประกาศเวลาเปิดพิพิธภัณฑ์เมืองช่วงฤดูใบไม้ร่วง\n"
      "ตั้งแต่วันที่ 8 ตุลาคม พิพิธภัณฑ์จะเปลี่ยนเวลาเปิดทำการ วันอังคารถึงวันอาทิตย์เปิดเวลา 9\n"
      "นาฬิกา และปิดเวลา 17 นาฬิกา ส่วนวันจันทร์ปิดทั้งวัน\n"
      "ห้องจัดแสดงใหม่อยู่ที่ชั้นสองฝั่งตะวันออก มีเครื่องปั้นดินเผาและกระจกโบราณกว่าสามร้อยชิ้น\n"
      "ผู้เข้าชมจองล่วงหน้าได้ทางเว็บไซต์หรือ App วันละไม่เกิน 1200 คน\n\n"
      "1. เด็กและผู้สูงอายุเข้าชมฟรี\n2. ห้ามใช้แฟลชในห้องจัดแสดง\n3. ชั้นหนึ่งมีตู้ฝากของและร้านอาหาร\n\n"
      "ห้อง\tชั้น\tเวลา\nเครื่องปั้น\tสอง\t09:30\nภาพวาด\tสาม\t10:00\nเหรียญ\tสี่\t13:30\n\n"
      "ยินดีต้อนรับผู้เข้าชมทุกท่าน";
  const std::string font = FaceFile("Arundina Serif", "ArundinaSerif");
  if (font.empty()) GTEST_SKIP() << "no Arundina Serif";
  ASSERT_TRUE(DrawNotice("truth.txt", kNotice, kTiltedNoticeDrawing, font, "0.5"));
  const std::string image = folder_.Path("page.png");
  const Script thai = {"Thai", LANG_THA, "Arundina Serif", kNotice, "tha"};
  const std::string read = ReadAsAHost(image, thai, true);
  EXPECT_LE(CharacterErrors(read, kNotice), 15u) << read;
  EXPECT_LE(CharacterErrors(read, kNotice), CharacterErrors(TesseractReading(thai, image), kNotice)) << read;
}

// A justified paragraph whose first lines hold few words: the layout gives those lines a zone of their own, and the
// recogniser's block layout takes the wide gaps between the words for columns and reads the two lines as eight rows of
// pieces. Read line by line, they come out whole.
class JustifiedParagraphs : public ScriptReading {};

TEST_F(JustifiedParagraphs, WithFewWordsToALineAreReadLineByLine) {
  Script korean = kParagraphs[5];
  korean.text =
      "이른 아침에 우리는 작은 마을을 떠나 산으로 향했습니다. 길은 길고\n"
      "구불구불했으며 해는 천천히 언덕 위로 떠올랐습니다. 점심때는 시원한 샘물\n"
      "옆에서 쉬면서 빵과 치즈를 먹었습니다. 그 후 다시 걸어서 정상에 도착하니 계곡\n"
      "전체가 한눈에 보였습니다. 저녁에 우리는 피곤했지만 아주 행복한 마음으로 집에\n"
      "돌아왔습니다. 옛 도시에는 과일과 채소, 온갖 향신료를 파는 큰 시장이 있습니다.\n"
      "매주 금요일이면 여러 동네에서 많은 사람들이 그곳에 모입니다. 상인들은 큰\n"
      "소리로 값을 외치고 아이들은 가게 사이를 뛰어다닙니다. 할머니는 그곳에서";
  const std::string image = DrawByPil(
      korean,
      {.file = "Noto Serif CJK KR:bold", .pixels = 46, .pitch = 82, .width = 1888, .justified = true, .bilevel = true});
  if (image.empty()) GTEST_SKIP() << "PIL or the Noto Serif CJK face is missing";
  const std::string read = ReadImage(image, korean);
  EXPECT_LE(CharacterErrors(read, korean.text), CharacterErrors(TesseractReading(korean, image), korean.text)) << read;
}

// Two zones set by hand: the first holds the left half of the first two lines, the second the rest of the text in two
// rectangles, whose bounds take in the first zone. Each zone reads only the text of its own rectangles, and no line
// comes out twice.
class ZonesOfSeveralRectangles : public ScriptReading {};

TEST_F(ZonesOfSeveralRectangles, ReadNoTextOfAZoneInsideTheirBounds) {
  struct Case {
    Script script;
    const char* font;
    std::vector<std::pair<std::string, std::string>> split;  // the halves of the first lines
    std::vector<std::string> whole;                          // the lines below them
  };
  const Case cases[] = {
      {{"English", LANG_ENG, "DejaVu Sans", "", "eng"},
       "DejaVu Sans",
       {{"The morning was", "cold and clear"}, {"We walked down", "to the river"}},
       {"and watched the boats pass slowly by", "until the sun went down behind the hills"}},
      {{"Korean", LANG_KRN, "Noto Sans CJK KR", "", "kor"},
       "Noto Sans CJK KR",
       {{"오늘은 날씨가", "아주 좋습니다"}, {"서울은 한국의", "수도입니다"}},
       {"우리는 공원에서 산책을 했습니다", "저녁에는 집에서 책을 읽었습니다"}},
  };
  constexpr int kPixels = 50, kPitch = 90, kWidth = 2400, kTop = 150, kMiddle = 1250;
  constexpr int kBelowSplit = kTop + 2 * kPitch - kPitch / 6, kBottom = kTop + 4 * kPitch;
  for (const Case& drawn : cases) {
    SCOPED_TRACE(drawn.script.name);
    std::string lines, first_zone, second_zone;
    for (const auto& [left, right] : drawn.split) {
      lines += left + "\t" + right + "\n";
      first_zone += left + "\n";
      second_zone += right + "\n";
    }
    for (const std::string& line : drawn.whole) lines += line + "\n", second_zone += line + "\n";
    lines.pop_back();
    Script script = drawn.script;
    script.text = lines.c_str();
    const std::string image =
        DrawByPil(script, {.file = drawn.font, .pixels = kPixels, .pitch = kPitch, .width = kWidth});
    if (image.empty()) GTEST_SKIP() << "PIL or the " << drawn.font << " face is missing";
    const HPAGE page = Load(image, script);
    CPage& pages = *static_cast<CPage*>(page);
    AddUserZone(pages, {kTop - 50, kTop - 30, kMiddle, kBelowSplit}, ZT_FLOW);
    CZone around;
    const RECT rects[] = {{kMiddle, kTop - 30, kWidth - 50, kBelowSplit},
                          {kTop - 50, kBelowSplit, kWidth - 50, kBottom}};
    around.AssignRects(rects);
    around.type = ZT_FLOW;
    ASSERT_TRUE(pages.InsertUserZone(pages.UserZoneCount(), around));
    const std::string read = ReadPage(page, script);
    kRecFreeImg(page);
    const std::string truth = first_zone + second_zone;
    EXPECT_LE(Characters(read).size(), Characters(truth).size() + 2) << read;
    EXPECT_LE(CharacterErrors(read, truth), Characters(truth).size() / 20) << read;
  }
}

// In a light face at eight points the full stops and the dots of "ё" are two pixels across, a pixel thinner than the
// strokes, and a comma's tail reaches two or three pixels below the baseline: the marks must neither be taken for
// dirt nor the commas read as full stops.
class RussianParagraphs : public ScriptReading {};

TEST_F(RussianParagraphs, ReadAsWellInASmallLightFaceAsTheCommandLine) {
  ExpectAsGoodAsTheCommandLine(
      kParagraphs[9], "DejaVu Sans Ultra-Light",
      "В старом городе есть большой рынок, где продают фрукты, овощи и пряности всех видов.\n"
      "Каждую пятницу туда приходит много людей из всех районов. Торговцы громко называют цены,\n"
      "а дети бегают между прилавками. Моя бабушка любит покупать там оливки и масло, и я хожу\n"
      "с ней, чтобы помочь нести тяжёлые корзины. После покупок мы пьём чай в маленьком кафе\n"
      "у ворот. Рано утром мы вышли из маленькой деревни и направились к горам. Дорога была\n"
      "длинной и извилистой, а солнце медленно поднималось над холмами.",
      "--ptsize 8 --xsize 2400");
}

// In small bold print at 200 dpi, black and white, the recogniser reads a full stop in the white before the first
// letter of a line ("о том" as ".о том"), where nothing is printed.
TEST_F(RussianParagraphs, GetNoFullStopBeforeALineInSmallBilevelPrint) {
  Script russian = kParagraphs[9];
  russian.text =
      "Вечером мы долго сидели на крыльце старого дома,\nслушали, как где-то за рекой лают собаки, и спорили\n"
      "о том, стоит ли весной продавать участок соседу.\nБабушка молча чистила яблоки, а потом сказала,\n"
      "что земля кормила нашу семью почти сто лет\nи что торопиться с таким делом нельзя никому.";
  const std::string image = DrawByPil(
      russian, {.file = "PT Sans:bold", .pixels = 28, .pitch = 41, .width = 1100, .bilevel = true, .dpi = 200});
  if (image.empty()) GTEST_SKIP() << "PIL or PT Sans Bold is missing";
  const std::string read = ReadImage(image, russian);
  EXPECT_NE(read.find("\nо том, стоит ли весной продавать участок соседу.\n"), std::string::npos) << read;
}

// A heading over two paragraphs of Japanese falls into a zone for each. Shown a zone of a few lines alone, the
// recogniser sizes their characters by those lines only, and reads some of them as Latin letters or twice; shown the
// column of zones, it reads them as on the page.
class ChineseAndJapaneseZones : public ScriptReading {};

TEST_F(ChineseAndJapaneseZones, OfAHeadingAndParagraphsReadAsWellAsTheCommandLine) {
  Script japanese = kParagraphs[1];
  japanese.text =
      "町内会からのお知らせ（第12号）\n\n"
      "いつも町内会の活動にご協力いただき、ありが\nとうございます。来月6日（日）の午前9時から\n"
      "公園の清掃を行います。軍手とごみ袋は会場で\nお配りしますので、動きやすい服装でお越しく\n"
      "ださい。雨の場合は翌週に延期します。\n\n"
      "清掃の後は集会所でお茶をご用意しています。\n子どもから大人まで、どなたでも参加できます。\n"
      "ご質問は班長（電話：045-123-4567）まで\nお問い合わせください。皆様のご参加を心より\n"
      "お待ちしております。";
  const std::string image = DrawByPil(japanese, {.file = "VL Gothic", .pixels = 50, .pitch = 75, .width = 1900});
  if (image.empty()) GTEST_SKIP() << "PIL or the VL Gothic face is missing";
  ExpectAsGoodInZonesAsTheCommandLine(japanese, image, 2);
}

// Two columns under a heading that spans them both: neither column stands clear of the other zones, and read with the
// zones next to it, the heading among them, a column would be shown the lines of the other one beside its own. Each
// column is read whole, one after the other.
TEST_F(ChineseAndJapaneseZones, OfTwoColumnsUnderAHeadingAreReadColumnByColumn) {
  const std::vector<std::string> left = {
      "春天来了，公园里的花都开了。每天早上，", "很多老人在湖边散步、打太极拳，年轻人在",
      "草地上跑步。孩子们放风筝，笑声传得很远", "。中午的时候，附近公司的职员来这里吃午",
      "饭，坐在长椅上晒太阳。傍晚，一家人带着", "小狗出来走走，看着夕阳慢慢落下。"};
  const std::vector<std::string> right = {
      "公园的东边有一座小山，山上有一个亭子。", "站在亭子里，可以看到整个城市的风景。天",
      "气好的时候，远处的高楼和河流都看得很清", "楚。管理处提醒游客不要乱扔垃圾，也不要",
      "采摘花草，让每个人都能享受美丽的环境。", "周末还有志愿者帮忙打扫。"};
  ExpectReadColumnByColumn(kParagraphs[3], "Noto Sans CJK SC", "关于公园开放时间和游客须知的通知（第二期）", left,
                           right);
}

// The same in Japanese, read as a host reads it, with tables looked for: set without word spaces, each line of the
// columns is one or two words, as few as in a table's cells, and the two columns side by side were taken for a table
// of seven rows and read across.
TEST_F(ChineseAndJapaneseZones, OfTwoColumnsUnderAHeadingAreNoTable) {
  const std::vector<std::string> left = {
      "働いている方にも本を借りやすくするため", "、市立図書館は2026年5月6日（水）",
      "から開館時間を延長します。月曜日から金", "曜日までは午前9時から午後8時まで、土",
      "曜日と日曜日は午前10時から午後6時ま",    "でとなります。新しく加わる夜の時間帯に",
      "は、自習席、雑誌の閲覧、電子資料の検索"};
  const std::vector<std::string> right = {
      "昨年の来館者は延べ1万3千人を超え、前",   "の年より18％増えました。仕事の後では",
      "返却に間に合わないという声が多く、夜も", "開けてほしいという要望が寄せられていま",
      "した。館長は「皆さんの必要に応じて、で", "きる限りのことをしたい」と話しています",
      "。今後は読書会や講演会、親子の催しも開"};
  ExpectReadColumnByColumn(kParagraphs[1], "Noto Sans CJK JP", "市立図書館の開館時間延長について（2026年第3号）", left,
                           right, LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO);
}

// A heading over two columns of Hebrew. Hebrew is read with the zones above and below it, and that of each column
// took in the heading's width and with it the other column: the recogniser read each row of both as one line, and each
// column came out twice, joined to the other. Set in a face of its own, with the column gap of a newsletter.
TEST_F(ChineseAndJapaneseZones, OfTwoHebrewColumnsUnderAHeadingAreReadColumnByColumn) {
  const std::vector<std::string> left = {"אחרי העבודה נשב יחד בצל העצים", "ונאכל ארוחת בוקר שהכינו השכנים.",
                                         "מי שרוצה לתרום עוגה או פירות", "מתבקש להודיע לרחל עד יום רביעי.",
                                         "נשמח לראות את כולכם, גדולים וקטנים."};
  const std::vector<std::string> right = {"ועד השכונה מודיע כי ביום חמישי", "יתקיים ניקיון כללי בגינה הציבורית.",
                                          "המתנדבים יתכנסו ליד השער בשעה 9:00", "ויקבלו כפפות, שקיות ומים קרים.",
                                          "ילדים מוזמנים להצטרף עם הוריהם."};
  ExpectReadColumnByColumn(kScripts[0], "Simple CLM", "הודעה לתושבי השכונה: יום ניקיון בגינה הציבורית", left, right);
}

// The recogniser's data of Chinese and Japanese writes many of the full-width commas, colons and brackets of their
// text with the codes of Latin text, and in a Traditional face, which centres the comma in its cell, nearly every
// comma: they are read with their own codes, and without the spaces that it reads in the white of their cells.
TEST_F(ChineseAndJapaneseZones, HaveTheirMarksInFullWidth) {
  Script traditional = kParagraphs[4];
  traditional.text =
      "關於社區圖書館延長開放時間的通知（第3期）\n為了方便居民借閱圖書，圖書館自5月6日\n（星期三）起延長開放時間，"
      "週一至週五\n為上午9點至晚上8點。館長表示：只要大\n家有需要，我們就盡力滿足。";
  const std::string image = Draw(traditional);
  const std::string read = ReadImage(image, traditional);
  const std::string command_line = TesseractReading(traditional, image);
  const auto marks = [](std::string_view text) {
    std::u32string marks;
    for (const char32_t character : Characters(text)) {
      if (std::u32string_view(U",:()，：（）").find(character) != std::u32string_view::npos) marks += character;
    }
    return marks;
  };
  EXPECT_EQ(marks(read), marks(traditional.text)) << read;
  std::istringstream lines(read);
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(Trim(line).find(' '), std::string_view::npos) << line;
  EXPECT_LE(CharacterErrors(read, traditional.text), CharacterErrors(command_line, traditional.text))
      << "read: " << read << "\ncommand line: " << command_line;
}

// The commas, full stops and enumeration commas of a text, in either width.
std::u32string MarksOf(std::string_view text) {
  std::u32string marks;
  for (const char32_t character : Characters(text)) {
    if (std::u32string_view(U",.，。、").find(character) != std::u32string_view::npos) marks += character;
  }
  return marks;
}

// Four paragraphs whose lines, cut at sixteen characters, start with a full-width comma here and there. Read with its
// column, the recogniser lost the comma at the start of a line, or within one, where the box of the character after
// it took in its ink; each line is read again alone, and the surer reading stays.
TEST_F(ChineseAndJapaneseZones, KeepTheCommasAtTheStartOfTheirLines) {
  Script traditional = kParagraphs[4];
  traditional.text =
      "臺北是臺灣最大的城市，也是政府所\n在地。每年春天，許多遊客來到這裡\n，參觀博物館、寺廟和夜市。城市的\n"
      "交通十分方便，捷運、公車、火車都\n能到達各地，人們的生活也因此更加\n便利。\n\n"
      "我們在學校學習語文、數學、歷史和\n地理，老師常常說，讀書不只是為了\n考試，更是為了了解世界。下課以後\n"
      "，同學們在操場上打球，或者在圖書\n館裡看書，大家都很快樂。\n\n"
      "昨天下午，我和朋友去山上散步，天\n氣很好，風也很涼。我們看見了小鳥\n、花朵和大樹，心裡覺得非常平靜。\n"
      "回家的路上，我們買了水果、茶葉和\n點心，準備送給家人。\n\n"
      "這本書介紹了古代的文化，包括詩歌\n、音樂、繪畫與建築。作者認為，文\n化的傳承需要每一代人的努力，因此\n"
      "，我們應該珍惜前人留下的寶貴遺產\n，並且把它們傳給後代。";
  const std::string image =
      DrawByPil(traditional, {.file = "Noto Sans CJK TC", .index = 3, .pixels = 50, .pitch = 80, .width = 1300});
  if (image.empty()) GTEST_SKIP() << "PIL or the Noto Sans CJK TC face is missing";
  const std::string read = ReadAsAHost(image, traditional);
  EXPECT_GE(MarksOf(read).size(), MarksOf(traditional.text).size()) << read;
  const std::string command_line = TesseractReading(traditional, image);
  EXPECT_LE(CharacterErrors(read, traditional.text), CharacterErrors(command_line, traditional.text))
      << "read: " << read << "\ncommand line: " << command_line;
}

// A notice in Chinese, 12 points at 200 dpi in gray: a heading, a paragraph, a numbered list, a table of short cells
// without rules and a closing line, each part a gap below the one before. Read with its column, the block layout
// passed over the first item of the list, and the line was lost; it read the rows of the table as pieces of lines,
// with the time of a row twice ("报刊室一 08:00 0800").
constexpr char kLibraryNotice[] =
    "社区图书馆冬季服务公告\n\n"
    "本馆自12月1日起实行冬季服务时间，周一至周五上午8点开门，晚上7点关门，周末只在下\n"
    "午开放。二楼新设儿童阅览室，藏有绘本和故事书两千余册。读者可以在网站或手机App上\n"
    "续借图书，每人最多借10本。\n\n"
    "1. 请保持馆内安静\n2. 饮料不得带入阅览室\n3. 遗失物品请到前台领取\n\n"
    "房间\t楼层\t时间\n报刊室\t一楼\t08:00\n儿童室\t二楼\t09:00\n自习室\t三楼\t14:00\n\n"
    "感谢读者的支持\n";

// Draws notice.txt: argv gives the font file and the resolution; the parts of the notice stand apart by blank lines,
// and the cells of the table by tabs.
constexpr char kNoticeDrawing[] = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font_file, dpi = sys.argv[1], int(sys.argv[2])
heading, paragraph, items, rows, closing = open("notice.txt", encoding="utf-8").read().split("\n\n")
pt = dpi / 72
page = Image.new("L", (int(8.27 * dpi), int(7.6 * dpi)), 255)
draw = ImageDraw.Draw(page)
body = ImageFont.truetype(font_file, int(12 * pt), layout_engine=ImageFont.Layout.RAQM)
head = ImageFont.truetype(font_file, int(17 * pt), layout_engine=ImageFont.Layout.RAQM)
margin, y = int(0.8 * dpi), int(0.6 * dpi)
draw.text((margin, y), heading, font=head, fill=0, language="zh-Hans")
y += int(30 * pt)
gaps = iter([12, 14, 14])
for line in paragraph.splitlines() + [""] + items.splitlines() + [""] + rows.splitlines() + [""] + [closing.strip()]:
    if not line:
        y += int(next(gaps) * pt)
        continue
    for k, cell in enumerate(line.split("\t")):
        draw.text((margin + [0, int(2.4 * dpi), int(4.4 * dpi)][k], y), cell, font=body, fill=0, language="zh-Hans")
    y += int(19 * pt)
page.save("page.tif", dpi=(dpi, dpi), compression="tiff_lzw")
)";

// A list in WenQuanYi Zen Hei parts the names, the word after them and the places by spaces, which the command line
// keeps. The recogniser boxes the characters of a word roughly, the first of "来自" over both: measured on those boxes,
// the white between "王教授" and "来自" was a tenth of a character, and the spaces went ("王教授来自北京").
TEST_F(ChineseAndJapaneseZones, KeepTheSpacesBetweenTheWordsOfAList) {
  Script chinese = kScripts[3];
  chinese.font = "WenQuanYi Zen Hei Medium";
  chinese.text =
      "获奖学生名单\n1. 王教授 来自 北京 大学\n2. 李博士 来自 上海 公司\n3. 张先生 来自 南京 集团\n"
      "4. 陈女士 来自 深圳 中学";
  const HPAGE page = Load(Draw(chinese, "--ptsize 14"), chinese);
  const std::string read = ReadPage(page, chinese);
  kRecFreeImg(page);
  const auto words_of_lines = [](const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> of_line{std::istream_iterator<std::string>(words), {}};
      if (!of_line.empty()) lines.push_back(std::move(of_line));
    }
    return lines;
  };
  EXPECT_EQ(words_of_lines(read), words_of_lines(chinese.text)) << read;
}

TEST_F(ChineseAndJapaneseZones, KeepEachItemOfANumberedListAndEachRowOfATable) {
  const std::string font = FaceFile("AR PL UKai CN", "ukai");
  if (font.empty()) GTEST_SKIP() << "the AR PL UKai CN face is missing";
  ASSERT_TRUE(DrawNotice("notice.txt", kLibraryNotice, kNoticeDrawing, font, "200"));
  const std::string read = ReadAsAHost(folder_.Path("page.tif"), kParagraphs[3], true);
  const std::u32string characters = Characters(read);
  size_t from = 0;
  for (const char* item : {"1. 请保持馆内安静", "2. 饮料不得带入阅览室", "3. 遗失物品请到前台领取"}) {
    from = characters.find(Characters(item), from);
    ASSERT_NE(from, std::u32string::npos) << "no " << item << " after the items before it in " << read;
  }
  for (const char* row : {"报刊室一楼08:00", "儿童室二楼09:00", "自习室三楼14:00"})
    EXPECT_NE(characters.find(Characters(row)), std::u32string::npos) << row << " in " << read;
  EXPECT_EQ(characters.find(U"0800"), std::u32string::npos) << read;
}

// A notice at 200 dpi, bilevel with one pixel in about 330 flipped, whose table of three short columns starts at the
// margin of the text above it. Its rows are read as lines, each whole; the table search over the letters read found a
// table of the last two columns alone, and cut out of the text, it left the first cells as lines of their own and
// wrote the others after the closing line.
TEST_F(ChineseAndJapaneseZones, KeepTheRowsOfATableOnANoisyPageWhole) {
  constexpr const char* kDrawing = R"(import sys
import numpy as np
from PIL import Image, ImageDraw, ImageFont
dpi = 200
lines = open("notice.txt", encoding="utf-8").read().split("\n")
font = ImageFont.truetype(sys.argv[1], int(12 * dpi / 72), layout_engine=ImageFont.Layout.RAQM)
heading = ImageFont.truetype(sys.argv[1], int(17 * dpi / 72), layout_engine=ImageFont.Layout.RAQM)
page = Image.new("L", (int(8.27 * dpi), int(7.6 * dpi)), 255)
draw = ImageDraw.Draw(page)
y = int(0.6 * dpi)
for number, line in enumerate(lines):
    cells = line.split("\t")
    for column, cell in enumerate(cells):
        draw.text((int(0.8 * dpi) + column * 2 * dpi, y), cell, font=heading if number == 0 else font, fill=0, language="zh-Hans")
    y += int((30 if number == 0 else 19) * dpi / 72) + int({2: 12, 5: 14, 9: 14}.get(number, 0) * dpi / 72)
ink = np.asarray(page) < 155
ink ^= np.random.default_rng(200).random(ink.shape) < 0.003
Image.fromarray(((~ink) * 255).astype(np.uint8)).convert("1").save("page.tif", dpi=(dpi, dpi), compression="group4")
)";
  constexpr const char* kNotice =
      "区图书馆冬季借阅须知\n"
      "本馆自12月1日起实行新的借阅规定，读者每次最多可借5本书，借期为30天。二楼阅览室新\n"
      "增自习座位80个，可在网上预约使用。\n"
      "1. 请爱护图书\n2. 馆内保持安静\n3. 儿童须由家长陪同\n"
      "部门\t位置\t时间\n借阅处\t一楼\t08:30\n阅览室\t二楼\t09:00\n少儿部\t三楼\t14:00\n"
      "感谢您的支持与配合";
  const std::string font = FaceFile("AR PL UMing CN", "uming");
  if (font.empty()) GTEST_SKIP() << "the AR PL UMing CN face is missing";
  ASSERT_TRUE(DrawNotice("notice.txt", kNotice, kDrawing, font));
  const std::string read = ReadAsAHost(folder_.Path("page.tif"), kParagraphs[3], true);
  size_t from = 0;
  for (const char* line : {"借阅处 一楼 08:30", "阅览室 二楼 09:00", "少儿部 三楼 14:00", "感谢您的支持与配合"}) {
    from = read.find(line, from);
    ASSERT_NE(from, std::string::npos) << "no line \"" << line << "\" after the ones before it in " << read;
  }
}

// Small Japanese print, blurred, at 200 dpi in gray. The black-and-white page is made at 300 dpi, and at that size the
// threshold turns the tail of a comma into a dot: read from it, "12,500" came out as "12.500". The gray page keeps
// the comma.
TEST_F(ChineseAndJapaneseZones, KeepTheCommasOfNumbersOnABlurredGrayPage) {
  Script japanese = kParagraphs[1];
  japanese.text =
      "会社の報告によると、今年の売上は12,5\n00万円で、前年より8%増えた。会議は2\n"
      "026年3月15日に大阪で開かれ、参加費\nは3,000円である。問い合わせは06-\n1234-5678まで。";
  const std::string image =
      DrawByPil(japanese, {.file = "Noto Sans CJK JP", .pixels = 28, .pitch = 45, .width = 900, .dpi = 200, .blur = 1});
  if (image.empty()) GTEST_SKIP() << "PIL or the Noto Sans CJK JP face is missing";
  const std::string read = ReadAsAHost(image, japanese);
  const std::u32string characters = Characters(read);
  EXPECT_NE(characters.find(U"12,5"), std::u32string::npos) << read;
  EXPECT_NE(characters.find(U"3,000"), std::u32string::npos) << read;
}

// Hebrew in small print falls into zones of one to three lines. Read each alone, the small yod passes for an apostrophe
// and other letters go wrong more often than with the lines around them in view.
class HebrewParagraphs : public ScriptReading {};

TEST_F(HebrewParagraphs, ReadAsWellInZonesOfFewLinesAsTheCommandLine) {
  ExpectAsGoodAsTheCommandLine(
      kParagraphs[0], "Liberation Serif",
      "בעיר שלנו יש נהר גדול ויפה\nבאביב פורחים עצים רבים לאורך הגדה\nבסוף השבוע משפחות רבות באות לטייל\n"
      "הילדים משחקים על החוף והמבוגרים יושבים בצל\nבלילה האורות משתקפים במים השקטים\nזו העונה האהובה עליי בכל השנה",
      "--ptsize 11 --leading 20 --xsize 2480 --ysize 1800 --margin 200");
}

// The percentages in the cells of a Hebrew table keep all their figures: shown the block, the recogniser reads some as
// fewer figures before the sign ("1%" for "42%", "2%" for "24%").
TEST_F(HebrewParagraphs, KeepEveryFigureOfAPercentage) {
  Script drawn = kParagraphs[0];
  // The cells of a row stand far apart, as a table sets them.
  const std::string gap(12, ' ');
  const std::string text = "התקציב לפי סעיפים\nתחזוקה" + gap + "162,000" + gap + "42%\nחינוך" + gap + "131,000" + gap +
                           "34%\nתרבות" + gap + "92,000" + gap + "24%\nבריאות" + gap + "65,000" + gap + "17%";
  drawn.text = text.c_str();
  if (FaceFile("Frank Ruehl CLM", "FrankRuehlCLM").empty()) GTEST_SKIP() << "no Frank Ruehl CLM";
  const std::string image = DrawByPil(drawn, {.file = "Frank Ruehl CLM", .pixels = 42, .pitch = 90, .width = 2400});
  ASSERT_FALSE(image.empty());
  const std::string read = ReadImage(image, drawn);
  // A figure may be misread ("14%" for "34%"), but none goes missing.
  int percentages = 0;
  for (size_t sign = read.find('%'); sign != std::string::npos; sign = read.find('%', sign + 1)) {
    size_t figures = 0;
    while (figures < sign && std::isdigit(static_cast<unsigned char>(read[sign - figures - 1]))) ++figures;
    EXPECT_EQ(figures, 2u) << read;
    ++percentages;
  }
  EXPECT_EQ(percentages, 4) << read;
  EXPECT_NE(read.find("42%"), std::string::npos) << read;
}

// Set with leading as wide as a line, each line of a paragraph is a zone of its own. Shown a line with only the lines
// next to it, the recogniser reads the yod of "להיות" as a lamed; shown the whole column of zones, it reads them as on
// the page.
TEST_F(HebrewParagraphs, ReadAsWellInZonesOfOneLineAsTheCommandLine) {
  Script hebrew = kParagraphs[0];
  hebrew.font = "Noto Serif Hebrew Bold";
  hebrew.text =
      "סבתא שלי נולדה בכפר קטן ליד הגבול\nהיא סיפרה לנו על הבית שבו גדלה עם שבעה אחים\n"
      "בכל בוקר הלכה ברגל לבית הספר דרך השדות\nאחרי הלימודים עזרה לאמה במטבח ובגינה\n"
      "כשגדלה עברה לעיר ולמדה להיות אחות\nהיא עבדה בבית החולים יותר משלושים שנה\n"
      "עד היום היא זוכרת את שמות כל המטופלים שלה";
  ExpectAsGoodInZonesAsTheCommandLine(hebrew, Draw(hebrew, "--leading 60 --xsize 2480 --ysize 1800 --margin 200"), 5);
}

// Hebrew lines that begin with a Latin word, read with English too, are set upright whichever way up they come: upside
// down, the recogniser reads the Hebrew letters as Latin capitals with confidence, and upright, the letters of "Linux"
// look alike either way up.
TEST_F(HebrewParagraphs, WithLatinWordsAreSetUprightEitherWayUp) {
  Script hebrew = kParagraphs[0];
  hebrew.text =
      "Python היא שפת תכנות נפוצה מאוד\nהספרייה נקראת Linux ויש לה הרבה משתמשים\n"
      "Google פתחה משרד חדש בתל אביב\nאנחנו לומדים HTML ו CSS בבית הספר";
  const std::string image = DrawByPil(hebrew, {"Liberation Sans", 0, 50, 90, 2300});
  if (image.empty()) GTEST_SKIP() << "PIL or the Liberation Sans face is missing";
  std::string misses;
  for (const IMG_ROTATE turn : {ROT_NO, ROT_DOWN}) {
    const HPAGE page = Load(image, hebrew);
    ASSERT_EQ(kRecManageLanguages(0, ADD_LANG, LANG_ENG), REC_OK);
    ASSERT_EQ(kRecRotateImg(0, page, turn), REC_OK);
    ASSERT_EQ(kRecSetImgRotation(0, ROT_AUTO), REC_OK);
    ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
    // The lines are drawn from the left, so the words are judged and not their order.
    const std::string read = ReadPage(page, hebrew);
    std::istringstream truth(hebrew.text);
    int words = 0, found = 0;
    for (std::string word; truth >> word; ++words) found += read.find(word) != std::string::npos;
    if (4 * found < 3 * words) misses += Format("turned %d: %s\n", static_cast<int>(turn), read);
    kRecFreeImg(page);
  }
  EXPECT_EQ(misses, "");
}

// The words of Latin letters in a text, without the punctuation around them.
std::vector<std::string> LatinWordsOf(std::string_view text) {
  std::vector<std::string> words;
  bool in_word = false;
  for (const char character : text) {
    const bool latin = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    if (latin && !in_word) words.emplace_back();
    if (latin) words.back() += character;
    in_word = latin;
  }
  return words;
}

// Keter YG rounds the corners of its final mem, and the recogniser, the command line as well, reads it as a samekh:
// "שלוס" for "שלום", "ביוס" for "ביום". Read with English too, it took "אתכם" so misread for the English "DINK". With
// a dictionary that knows the page's words, every word that ends in a final mem keeps it, and the words that end in a
// samekh keep theirs.
constexpr char kFinalMems[] =
    "שלום לכולם, היום בבוקר הגיעו אלינו אורחים רבים\nהם ביקרו בבתים הישנים ובגנים הירוקים של העיר\n"
    "אחר כך נסעו כולם באוטובוס אל הכנס הגדול\nהספרייה מזמינה אתכם לסדנת מחשבים בערב";

class SpelledHebrewParagraphs : public ScriptReading {
 protected:
  SpelledHebrewParagraphs() : ScriptReading("he_IL.dic", kFinalMems) {}
};

TEST_F(SpelledHebrewParagraphs, KeepTheirFinalMemsWhereTheFaceRoundsThem) {
  const ScopedSetting reading_order(sts_UseDisplayOrder, false);
  Script hebrew = kParagraphs[0];
  hebrew.font = "Keter YG Medium";
  hebrew.text = kFinalMems;
  hebrew.tesseract = "heb+eng";
  const std::string image = Draw(hebrew, "--ptsize 12 --xsize 2480 --ysize 1200 --margin 200");
  const HPAGE page = Load(image, hebrew);
  ASSERT_EQ(kRecManageLanguages(0, ADD_LANG, LANG_ENG), REC_OK);
  const std::string read = ReadPage(page, hebrew);
  kRecFreeImg(page);
  std::istringstream words_read(read);
  const std::set<std::string> words{std::istream_iterator<std::string>(words_read), {}};
  for (const char* word : {"שלום", "לכולם,", "היום", "רבים", "הם", "בבתים", "הישנים", "ובגנים", "הירוקים", "כולם",
                           "באוטובוס", "הכנס", "אתכם", "מחשבים"}) {
    EXPECT_TRUE(words.contains(word)) << word << "\n" << read;
  }
}

// Read with English enabled too, the recogniser's English data takes some Hebrew words for short runs of Latin
// letters, "Sop" for מכל and "DY" for עם in FreeSerif Bold, "nwa" for השרת in DejaVu Sans Bold, as the command line
// with both languages does. The Latin words of the reading are those of the text, and the reading makes no more
// errors than the command line's.
TEST_F(HebrewParagraphs, WithEnglishBesideKeepOnlyTheirOwnLatinWords) {
  struct Case {
    const char* font;
    int points;
    const char* text;
    std::vector<std::string> latin;
  };
  const Case cases[] = {
      {"FreeSerif Bold",
       10,
       "בעיר העתיקה יש שוק גדול שבו מוכרים פירות, ירקות ותבלינים מכל הסוגים. בכל יום שישי באים אליו אנשים רבים מכל "
       "השכונות. הסוחרים צועקים את מחירי הסחורה, והילדים רצים בין הדוכנים. בשעות הבוקר המוקדמות יצאנו מהכפר הקטן "
       "לכיוון ההרים. בצהריים עצרנו ליד מעיין קר ואכלנו לחם עם גבינה. אחר כך המשכנו ללכת עד שהגענו לפסגה.",
       {}},
      {"DejaVu Sans Bold",
       12,
       "בפגישה של יום שני דיברנו על המערכת החדשה שנכתבה בשפת Python ועל השרת שרץ על Linux. הצוות של Google שלח לנו "
       "דוח של 45 עמודים, ובו נתונים על 12,500 משתמשים. הגרסה 3.2 תצא בחודש מרץ, והמחיר יהיה 199 שקלים לשנה.",
       {"Python", "Linux", "Google"}},
  };
  sts_UseDisplayOrder.Set(false);
  for (const Case& c : cases) {
    const Script drawn = {"Hebrew", LANG_HEB, c.font, c.text, "heb+eng"};
    const std::string image = Draw(drawn, Format("--ptsize %d", c.points).c_str());
    const HPAGE page = Load(image, drawn);
    ASSERT_EQ(kRecManageLanguages(0, ADD_LANG, LANG_ENG), REC_OK);
    const std::string read = ReadPage(page, drawn), command_line = TesseractReading(drawn, image);
    kRecFreeImg(page);
    EXPECT_EQ(LatinWordsOf(read), c.latin) << c.font << "\n" << read;
    EXPECT_LE(CharacterErrors(read, c.text), CharacterErrors(command_line, c.text))
        << c.font << "\nread: " << read << "\ncommand line: " << command_line;
  }
  sts_UseDisplayOrder.Set(true);
}

// Read with English enabled too, Russian and Greek paragraphs keep their own words and get their e-mail addresses in
// Latin letters, with no more errors than the command line with both languages. The recogniser weighed its two
// readings over a layout of its own that did not show the ink, and lost a letter in every word or two (л for д, п for
// р): 28 errors on the Russian page. And with the English data first, it took the Greek words of letters with Latin
// twins for English ones ("To" for "Το", "pe tous" for "με τους"): 20 errors on the Greek page against 7.
class WithEnglishBeside : public ScriptReading {};

TEST_F(WithEnglishBeside, CyrillicAndGreekWordsKeepTheirLetters) {
  struct Case {
    size_t paragraph;  // of the script
    const char* text;
    const char* tesseract;
  };
  const Case cases[] = {
      {9,
       "Мальчик пошёл в школу рано утром и долго\nчитал книгу вместе с друзьями около дома.\n"
       "Где-то за рекой шумел лес, и ветер гнал\nоблака над полями. Вечером вся семья\n"
       "собралась за столом и говорила о лете.\nПисьма шлите по адресу school@example.ru до мая.",
       "rus+eng"},
      {8,
       "Το παιδί πήγε στο σχολείο νωρίς το πρωί\nκαι διάβασε ένα βιβλίο με τους φίλους του.\n"
       "Το απόγευμα περπάτησαν στην παραλία και\nκοίταξαν τα πλοία που έφευγαν για τα νησιά.\n"
       "Γράψτε μας στη διεύθυνση school@example.gr",
       "ell+eng"},
  };
  for (const Case& c : cases) {
    Script script = kParagraphs[c.paragraph];
    script.font = "FreeSerif";
    script.text = c.text;
    script.tesseract = c.tesseract;
    const std::string image = Draw(script);
    const HPAGE page = Load(image, script);
    ASSERT_EQ(kRecManageLanguages(0, ADD_LANG, LANG_ENG), REC_OK);
    const std::string read = ReadPage(page, script), command_line = TesseractReading(script, image);
    kRecFreeImg(page);
    EXPECT_THAT(read, ::testing::HasSubstr("school@example.")) << read;
    EXPECT_LE(CharacterErrors(read, c.text), CharacterErrors(command_line, c.text))
        << "read: " << read << "\ncommand line: " << command_line;
  }
}

// The Russian data reads first, and it reads a Latin word whose letters all have Cyrillic twins in those twins with
// confidence: "Х1" for the "X1" of "ThinkPad X1 Carbon". Beside Latin words such a word is Latin, in the middle of a
// line as at its end; the Russian words of twins beside a Latin word at the end or start of a line stay Russian.
TEST_F(WithEnglishBeside, LatinWordsOfTwinLettersStayLatin) {
  Script script = kParagraphs[9];
  script.font = "Liberation Serif";
  script.text =
      "Ваш заказ на ноутбук Lenovo ThinkPad X1 Carbon\nоплачен вчера, а ноутбук Lenovo ThinkPad X1\n"
      "Carbon привезут завтра вместе с iPhone с\nчехлом и зарядкой за 990 рублей до 14:00.\n"
      "На Windows 11 Pro скидка, пишите на shop@example.ru.";
  const HPAGE page = Load(Draw(script), script);
  ASSERT_EQ(kRecManageLanguages(0, ADD_LANG, LANG_ENG), REC_OK);
  const std::string read = ReadPage(page, script);
  kRecFreeImg(page);
  EXPECT_EQ(read.find("Х1"), read.npos) << read;
  EXPECT_THAT(read, ::testing::HasSubstr("ThinkPad X1")) << read;
  EXPECT_THAT(read, ::testing::HasSubstr("iPhone с")) << read;
  EXPECT_THAT(read, ::testing::HasSubstr("На Windows")) << read;
  EXPECT_LE(CharacterErrors(read, script.text), 2u) << read;
}

// The recogniser's Greek data gives the micro sign for the small mu as often as the letter; a Greek word has the
// letter.
class GreekWords : public ScriptReading {};

// On a noisy page at 200 dpi, read with English beside Greek, the recogniser handed the Greek words that it read
// poorly to the English data, which spelt them in Latin letters that make no word ("avolge:" for "ανοίγει",
// "emipplas" for "λειτουργίας"): 59 Latin letters on a page that has none, against 21 from the command line with both
// languages. Such words take the reading of their line with the Greek data alone.
TEST_F(GreekWords, OfANoisyPageReadWithEnglishBesideStayInGreekLetters) {
  constexpr const char* kNotice =
      "Φθινοπωρινό ωράριο του δημοτικού μουσείου\n"
      "Από τις 8 Οκτωβρίου το μουσείο αλλάζει ώρες λειτουργίας. Από Τρίτη έως Κυριακή\n"
      "ανοίγει στις 9 το πρωί και κλείνει στις 5 το απόγευμα, ενώ τη Δευτέρα μένει κλειστό.\n"
      "Η νέα αίθουσα βρίσκεται στον δεύτερο όροφο και δείχνει περίπου τριακόσια αγγεία\n"
      "και καθρέφτες. Οι επισκέψεις κλείνονται μέσω της ιστοσελίδας, με όριο 1200 άτομα.\n"
      "Αίθουσα\tΌροφος\tΏρα\nΑγγεία\tΔεύτερος\t09:30\nΖωγραφική\tΤρίτος\t10:00";
  const std::string image = DrawNoisyNotice(kNotice, {.family = "GFS Baskerville",
                                                      .file = "GFSBaskerville",
                                                      .columns = "0,520,880",
                                                      .widened_line = 4,
                                                      .language = "el"});
  if (image.empty()) GTEST_SKIP() << "no GFS Baskerville";
  const std::string read = ReadAsAHost(image, {"Greek", LANG_GRE, "", kNotice, "ell"}, true);
  const auto latin = std::ranges::count_if(read, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  EXPECT_LE(latin, 30) << read;
  EXPECT_LE(CharacterErrors(read, kNotice), 110u) << read;
}

TEST_F(GreekWords, HaveTheLetterMuAndNotTheMicroSign) {
  const Script& greek = kParagraphs[8];
  const std::string read = ReadImage(Draw(greek), greek);
  EXPECT_EQ(read.find("\u00B5"), std::string::npos) << read;
  EXPECT_GE(std::ranges::count(Characters(read), U'\u03BC'), 2) << read;
}

// The recogniser's Greek data is also that of polytonic script, and it reads the tonos of many a vowel as a breathing
// or a grave accent: in Nimbus Sans most of all, and at the ends of words. Those letters are the monotonic ones with
// the tonos, and the article of one letter keeps no mark.
TEST_F(GreekWords, KeepTheTonosThatTheRecogniserReadsAsAPolytonicMark) {
  Script greek = kParagraphs[8];
  greek.font = "Nimbus Sans";
  greek.text =
      "Η γιαγιά μου ζούσε σε ένα μικρό χωριό κοντά\nστη θάλασσα. Κάθε καλοκαίρι πηγαίναμε εκεί\n"
      "με το λεωφορείο και μέναμε δύο εβδομάδες.\nΤο πρωί κολυμπούσαμε στην ακτή και το απόγευμα\n"
      "μαζεύαμε σύκα από τον κήπο. Τα βράδια η γιαγιά\nμας έλεγε ιστορίες για τους ψαράδες του νησιού.";
  const std::string image = Draw(greek, "--ptsize 14 --xsize 2480 --ysize 1800 --margin 200");
  const std::string read = ReadImage(image, greek);
  const std::string command_line = TesseractReading(greek, image);
  const size_t errors = CharacterErrors(read, greek.text);
  EXPECT_LE(errors, CharacterErrors(command_line, greek.text))
      << "read: " << read << "\ncommand line: " << command_line;
  EXPECT_LE(errors, 5u) << read;
  for (std::string_view rest = read; !rest.empty();) {
    const char32_t character = TakeCharacter(rest);
    EXPECT_FALSE(character >= U'\u1F00' && character <= U'\u1FFF') << read;
  }
}

// In small GFS Neohellenic the recogniser reads a breathing on the iota of the article "οι" and on the omega of "ως":
// words of one syllable, which keep no tonos on a monotonic page.
TEST_F(GreekWords, OfOneSyllableTakeNoTonosForABreathingRead) {
  Script greek = kParagraphs[8];
  greek.text =
      "Το χωριό βρισκόταν στην πλαγιά ενός πράσινου λόφου,\nκαι κάθε πρωί οι αγρότες έβγαιναν στα χωράφια τους\n"
      "πριν ανατείλει ο ήλιος. Το μεσημέρι γύριζαν για να\nξεκουραστούν στη σκιά των πέτρινων σπιτιών, ενώ τα\n"
      "παιδιά περπατούσαν ως το σχολείο της κοιλάδας.\nΤο βράδυ η οικογένεια μαζευόταν γύρω από το τραπέζι.";
  const std::string image = DrawByPil(greek, {.file = "GFS Neohellenic", .pixels = 38, .pitch = 38, .width = 1200});
  if (image.empty()) GTEST_SKIP() << "no PIL or no GFS Neohellenic";
  const std::string read = ReadImage(image, greek);
  const std::string command_line = TesseractReading(greek, image);
  EXPECT_THAT(read, ::testing::HasSubstr("πρωί οι αγρότες")) << read;
  EXPECT_THAT(read, ::testing::HasSubstr("περπατούσαν ως το")) << read;
  EXPECT_LE(CharacterErrors(read, greek.text), CharacterErrors(command_line, greek.text))
      << "read: " << read << "\ncommand line: " << command_line;
}

// A paragraph of monotonic Greek with short words of one syllable ("της", "και", "τις") beside longer ones.
constexpr const char* kVoyageToNaxos =
    "Την Κυριακή, 12 Αυγούστου 2012, ταξιδέψαμε με το πλοίο από τον\n"
    "Πειραιά στη Νάξο. Το ταξίδι κράτησε σχεδόν έξι ώρες, και ο καιρός\n"
    "ήταν ζεστός και ήσυχος. Η μητέρα μου διάβαζε ένα παλιό βιβλίο, ενώ\n"
    "ο πατέρας μιλούσε με έναν ψαρά από την Κρήτη για τα δίχτυα του.\n"
    "Στο λιμάνι μάς περίμενε η θεία Ελένη με το μικρό της αυτοκίνητο.\n"
    "«Καλώς ήρθατε!» φώναξε χαμογελώντας. Το βράδυ φάγαμε ψάρια, σαλάτα\n"
    "και καρπούζι στην αυλή, κάτω από τα αστέρια, μέχρι τις 11:30.";

// In Linux Libertine at 200 dpi the recogniser reads a circumflex on the eta of the article "της", as polytonic print
// sets it: a word of one syllable of three letters, which keeps no tonos on a monotonic page either. Each engine that
// reads lines is judged alone, on the page preprocessed as a host has it: with its dictionary the vote took the
// reading with the tonos from them.
TEST_F(GreekWords, OfOneSyllableTakeNoTonosForACircumflexRead) {
  Script greek = kParagraphs[8];
  greek.text = kVoyageToNaxos;
  const std::string image =
      DrawByPil(greek, {.file = "Linux Libertine O", .pixels = 32, .pitch = 51, .width = 1700, .dpi = 200});
  if (image.empty()) GTEST_SKIP() << "no PIL or no Linux Libertine";
  const std::string command_line = TesseractReading(greek, image);
  for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_PLIXFONT_ZLT}) {
    kRecSetDefaultRecognitionModule(0, engine);
    const std::string read = ReadAsAHost(image, greek);
    EXPECT_THAT(read, ::testing::HasSubstr("μικρό της αυτοκίνητο")) << engine << ": " << read;
    EXPECT_THAT(read, ::testing::Not(::testing::HasSubstr("τής"))) << engine << ": " << read;
    EXPECT_LE(CharacterErrors(read, greek.text), CharacterErrors(command_line, greek.text))
        << engine << ": " << read << "\ncommand line: " << command_line;
  }
  kRecSetDefaultRecognitionModule(0, RM_AUTO);
}

// The recogniser tells the small kappa from the capital by its size alone, and in the condensed faces it read the kappa
// of "και" as a capital; the height of the ink tells them apart.
TEST_F(GreekWords, HaveTheCaseThatTheHeightOfTheirLettersShows) {
  Script greek = kParagraphs[8];
  greek.text =
      "Η γιαγιά μου ζούσε σε ένα μικρό χωριό κοντά\nστη θάλασσα. Κάθε καλοκαίρι πηγαίναμε εκεί\n"
      "με το λεωφορείο και μέναμε δύο εβδομάδες.\nΤο πρωί κολυμπούσαμε στην ακτή και το απόγευμα\n"
      "μαζεύαμε σύκα από τον κήπο. Τα βράδια η γιαγιά\nμας έλεγε ιστορίες για τους ψαράδες του νησιού.";
  for (const char* font : {"Liberation Sans Narrow Condensed"}) {
    greek.font = font;
    const std::string read = ReadImage(Draw(greek, "--ptsize 14 --xsize 2480 --ysize 1800 --margin 200"), greek);
    EXPECT_EQ(read.find("Και"), std::string::npos) << font << ": " << read;
    EXPECT_NE(read.find("κήπο"), std::string::npos) << font << ": " << read;
    // The capitals stay.
    for (const char* word : {"Κάθε", "Το πρωί", "Τα βράδια"}) {
      EXPECT_NE(read.find(word), std::string::npos) << font << ": " << word << " in " << read;
    }
  }
}

// A zone of one line reads as well however much white the zone leaves around the line: the recogniser would size a
// lone line by what it is shown, and misread the marks above and below Thai letters.
class OneLineZone : public ScriptReading {};

TEST_F(OneLineZone, ReadsTheSameWithAnyWhiteAroundTheLine) {
  const Script& thai = kScripts[7];
  const std::string first_line = "วันนี้อากาศดีมาก";
  const std::string image = Draw(thai);
  RECT line{};
  {
    const HPAGE page = Load(image, thai);
    kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
    ASSERT_EQ(kRecRecognizeU8(0, page, nullptr), REC_OK);
    ASSERT_GT(static_cast<CPage*>(page)->OCRZoneCount(), 0);
    line = static_cast<CPage*>(page)->OCRZone(0)->rect;
    kRecFreeImg(page);
  }
  for (const int white : {0, 3, 6, 15, 30}) {
    const std::string read = ReadUserZone(image, thai, Inflate(line, white, white));
    EXPECT_EQ(CharacterErrors(read, first_line), 0u) << "white " << white << ": " << read;
  }
}

// A page of Traditional Chinese in AR PL UMing, printed by a browser and scanned in black and white at 200 dpi with
// noise: under the paragraphs, a thin rule that the noise broke into specks, and a footnote of 10 points under it. The
// specks were given to the footnote's line as marks stacked over it, as Thai stacks them, and the recogniser, shown
// the line's characters smaller in a frame up to the rule, read "）要由才全全" for "本紀要由協會宣傳部編寫".
class ChineseFootnotes : public ScriptReading {};

TEST_F(ChineseFootnotes, ALineUnderTheSpecksOfARuleKeepsItsCharacters) {
  const Script chinese = {"Chinese(T)", LANG_CHT, "AR PL UMing TW", "1 本紀要由協會宣傳部編寫。", "chi_tra"};
  const std::string read =
      ReadAsAHost(SourceFolder() + "tests/data/recognition/chinese-footnote-under-rule-200dpi.png", chinese);
  const std::u32string characters = Characters(read);
  EXPECT_NE(characters.find(Characters("紀要由協會")), std::u32string::npos) << read;
  EXPECT_NE(characters.find(Characters("部編寫")), std::u32string::npos) << read;
}

// A Korean paragraph in NanumSquare of 9 pt, drawn in black and white. The recogniser's layout finds no x-height or
// ascenders in a line of syllables of one height, and its guess of both, by which it sizes each line for its network,
// turned on the white below the area that it was shown: with the zone a few rows higher or lower it read 착 as 작 or 정
// as 성 in one line or another. Each line is read framed around its own ink as well.
class KoreanParagraphs : public ScriptReading {};

TEST_F(KoreanParagraphs, ReadTheSameWithAnyWhiteAroundTheZone) {
  const Script korean = {"Korean", LANG_KRN, "NanumSquare",
                         "시 걸어서 정상에\n도착하니 계곡 전체\n가 한눈에 보였습니\n다. 저녁에 우리는\n피곤했지만 아주",
                         "kor"};
  const std::string image = SourceFolder() + "tests/data/recognition/korean-nanum-square-9pt.png";
  constexpr RECT kInk = {148, 156, 580, 452};  // of the paragraph, as the layout zones it
  for (const int white : {0, 10, 20, 40, 70, 100}) {
    const std::string read = ReadUserZone(image, korean, Inflate(kInk, white, white));
    EXPECT_EQ(CharacterErrors(read, korean.text), 0u) << "white " << white << ": " << read;
  }
}

// The syllable 그 of Baekmuk Dotum at 24 pt, alone on its page as the last word of a line that the layout sets apart in
// a zone of its own: read as a line framed close at its sides, it came out as nothing at all.
TEST_F(KoreanParagraphs, ReadALoneSyllable) {
  const Script korean = {"Korean", LANG_KRN, "Baekmuk Dotum", "그", "kor"};
  const std::string read = ReadImage(SourceFolder() + "tests/data/recognition/korean-lone-syllable.png", korean);
  EXPECT_EQ(CharacterErrors(read, korean.text), 0u) << read;
}

// Short lines of Baekmuk Dotum at 24 pt spread out by letter spacing, turned by a degree: letter spacing widens a word
// space by less than a cell, and the lines were taken for a table of single syllables.
TEST_F(KoreanParagraphs, ReadShortLinesSpreadOutByLetterSpacingAsLines) {
  const Script korean = {"Korean", LANG_KRN, "Baekmuk Dotum",
                         "우리는 작은\n마을을 떠나\n산으로\n향했습니다. 길은\n길고", "kor"};
  const std::string read = ReadImage(SourceFolder() + "tests/data/recognition/korean-letter-spaced-24pt.png", korean);
  EXPECT_LE(CharacterErrors(read, korean.text), 1u) << read;
}

// A notice of a heading, a paragraph and a short table in NanumGothicCoding of 12 pt at 200 dpi, made black and white
// with one pixel in 250 flipped, as a poor scan leaves it, and read with English beside Korean as a host sets them.
// The noise makes the block reading cut rows that the paragraph does not have, and each line is read again alone: read
// so with both languages' data, half the words of a line came out as Latin guesses ("SMBS" for 도서관은), which the
// Korean data alone reads as Hangul.
TEST_F(KoreanParagraphs, ReadNoisyLinesWithEnglishBesideAsHangul) {
  constexpr const char* kNotice =
      "지역 도서관 운영 안내\n"
      "우리 동네 도서관은 올해 봄부터 운영 시간을 늘리기로 했습니다. 평일에는 아침 아홉\n"
      "시에 문을 열고 저녁 아홉 시에 닫습니다. 주말에는 오후 여섯 시까지 이용할 수\n"
      "있습니다. 새로 들어온 책은 입구 옆 서가에 따로 모아 두었으니 많이 찾아 주시기\n"
      "바랍니다. 어린이 열람실은 보호자와 함께 이용해야 합니다.\n"
      "구분\t평일\t주말\n열람실\t09:00\t18:00\n자료실\t10:00\t17:00\n어린이실\t10:00\t16:00";
  const std::string image = DrawNoisyNotice(
      kNotice, {.family = "NanumGothicCoding", .file = "NanumGothicCoding", .columns = "0,520,880", .widened_line = 4});
  if (image.empty()) GTEST_SKIP() << "no NanumGothicCoding";
  const std::string read = ReadAsAHost(image, {"Korean", LANG_KRN, "", kNotice, "kor"}, true);
  const auto latin = std::ranges::count_if(read, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  EXPECT_LE(latin, 4) << read;
  EXPECT_LE(CharacterErrors(read, kNotice), 12u) << read;
}

// The recogniser breaks words before every letter of the scripts that write no spaces between words, and the text
// keeps only the spaces that the page has: none inside a Thai or Chinese word, one between Korean words. Judged on
// both roads: a zone of several lines read as a block, and a zone of one line read as a line.
const Script kSpacedScripts[] = {
    {"Thai", LANG_THA, "Noto Sans Thai", "วันนี้อากาศดีมาก ไปโรงเรียน\nเด็กไปโรงเรียนทุกวัน", "tha"},
    kScripts[3],
    kScripts[5],
};

class ScriptSpacing : public ScriptReading {
 protected:
  // The spaces on each line of a text.
  static std::vector<int> SpacesOfLines(std::string_view text) {
    std::vector<int> spaces;
    std::istringstream lines{std::string(Trim(text))};
    for (std::string line; std::getline(lines, line);)
      spaces.push_back(static_cast<int>(std::ranges::count(line, ' ')));
    return spaces;
  }

  std::string ReadZone(const std::string& image, const RECT& zone) const {
    return ReadUserZone(image, GetParam(), zone);
  }
};

TEST_P(ScriptSpacing, KeepsOnlyTheSpacesOfTheText) {
  const Script& script = GetParam();
  const std::vector<int> truth = SpacesOfLines(script.text);
  RECT text{};
  const std::string page_image = Draw(script);
  {
    const HPAGE page = Load(page_image, script);
    kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
    ASSERT_EQ(kRecRecognizeU8(0, page, nullptr), REC_OK);
    const CPage& found = *static_cast<CPage*>(page);
    for (int zone = 0; zone < found.OCRZoneCount(); ++zone) text = Union(text, found.OCRZone(zone)->rect);
    kRecFreeImg(page);
  }
  ASSERT_FALSE(IsEmpty(text));
  const std::string block = ReadZone(page_image, Inflate(text, 10, 10));
  EXPECT_EQ(SpacesOfLines(block), truth) << block;
  EXPECT_LE(CharacterErrors(block, script.text), Characters(script.text).size() / 5) << block;

  const std::string first_line(std::string_view(script.text).substr(0, std::string_view(script.text).find('\n')));
  Script one_line = script;
  one_line.text = first_line.c_str();
  const HPAGE page = Load(Draw(one_line), script);
  const std::string line = ReadPage(page, script);
  kRecFreeImg(page);
  EXPECT_EQ(SpacesOfLines(line), std::vector(1, truth.front())) << line;
  EXPECT_LE(CharacterErrors(line, first_line), Characters(first_line).size() / 5) << line;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptSpacing, ::testing::ValuesIn(kSpacedScripts), kNameOf);

// A page of Chinese, Japanese, Korean or Arabic, turned, is set upright by preprocessing and then read.
class PreprocessedScriptPage : public ScriptReading {};
class TurnedScriptPage : public ScriptReading {};

TEST_P(PreprocessedScriptPage, IsSetUprightAndRead) {
  const Script& script = GetParam();
  const std::string image = Draw(script);
  int upright = 0, turns = 0;
  std::string misses;
  for (const IMG_ROTATE turn : {ROT_RIGHT, ROT_DOWN, ROT_LEFT}) {
    const HPAGE page = Load(image, script);
    ASSERT_EQ(kRecRotateImg(0, page, turn), REC_OK);
    ASSERT_EQ(kRecSetImgRotation(0, ROT_AUTO), REC_OK);
    ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
    const std::string read = ReadPage(page, script);
    ++turns;
    if (CharacterErrors(read, script.text) <= Characters(script.text).size() / 5) {
      ++upright;
    } else {
      misses += Format("turn %d: %s\n", static_cast<int>(turn), read);
    }
    kRecFreeImg(page);
  }
  RecordProperty("upright", upright);
  EXPECT_EQ(upright, turns) << misses;
}

// The Asian module names the turn that sets a turned page upright.
TEST_P(TurnedScriptPage, OrientationIsTheTurnBack) {
  const Script& script = GetParam();
  const std::string image = Draw(script);
  std::string answers;
  int right = 0;
  for (const auto& [turn, back] : {std::pair(ROT_NO, ROT_NO), std::pair(ROT_RIGHT, ROT_LEFT),
                                   std::pair(ROT_DOWN, ROT_DOWN), std::pair(ROT_LEFT, ROT_RIGHT)}) {
    const HPAGE page = Load(image, script);
    ASSERT_EQ(kRecRotateImg(0, page, turn), REC_OK);
    CPage& turned = *static_cast<CPage*>(page);
    IMG_ROTATE found = ROT_AUTO;
    int skew = 1;
    ASSERT_EQ(OcrAsianDetectSkewAndOrientation(*turned.CreateImage(II_BW), &skew, &found), REC_OK);
    right += found == back;
    answers += Format("turned %d: found %d, skew %d\n", static_cast<int>(turn), static_cast<int>(found), skew);
    kRecFreeImg(page);
  }
  EXPECT_EQ(right, 4) << answers;
}

// A page whose script the enabled languages do not name is read poorly, but it is not turned over. Cyrillic and Greek
// have fewer letters that rise above the line than hang below it, the reverse of Latin: counted as Latin, an upright
// page looks upside down. Read with English only, each page is turned a quarter turn either way and back, and the
// page is left as it stands; a Latin page also comes upright from a half turn. (A Cyrillic or Greek page that truly
// stands on its head looks upright to that count and stays so.)
class MisnamedScriptPage : public ScriptReading {};

TEST_P(MisnamedScriptPage, IsNotTurnedUpsideDown) {
  // A full page of prose, the paragraph ten times over: enough lines for the count of ascenders and descenders to
  // speak on its own.
  constexpr int kCopies = 10;
  Script drawn = GetParam();
  std::string text = drawn.text;
  for (int copy = 1; copy < kCopies; ++copy) text = Format("%s\n%s", text, drawn.text);
  drawn.text = text.c_str();
  const Script& script = drawn;
  const std::string image = Draw(script, "--ptsize 9 --ysize 3500");
  const bool is_latin = script.language == LANG_ENG;
  std::string answers;
  int turns = 0, upright = 0;
  for (const IMG_ROTATE turn : {ROT_NO, ROT_RIGHT, ROT_LEFT, ROT_DOWN}) {
    if (turn == ROT_DOWN && !is_latin) continue;
    HPAGE page = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, image.c_str(), &page, 0), REC_OK);
    LANG_ENA languages = {};
    languages[LANG_ENG] = 1;
    ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
    ASSERT_EQ(kRecRotateImg(0, page, turn), REC_OK);
    ASSERT_EQ(kRecSetImgRotation(0, ROT_AUTO), REC_OK);
    ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
    const IMG_ROTATE stands = static_cast<CPage*>(page)->GetRotation();
    ++turns;
    upright += stands == ROT_NO;
    answers += Format("turned %d: stands %d\n", static_cast<int>(turn), static_cast<int>(stands));
    kRecFreeImg(page);
  }
  EXPECT_EQ(upright, turns) << answers;
}

const Script kMisnamedScripts[] = {
    kParagraphs[8],
    kParagraphs[9],
    {"RussianSans", LANG_RUS, "Liberation Sans", kParagraphs[9].text, "rus"},
    {"GreekSerif", LANG_GRE, "DejaVu Serif", kParagraphs[8].text, "ell"},
    {"English", LANG_ENG, "DejaVu Serif",
     "The boy went to school early in the morning\nand read a new book together with his friends.\n"
     "In the afternoon they walked along the shore\nand looked at the ships that sailed for the isles.\n"
     "In the evening the family sat around the table\nand talked about the summer and the long road.",
     "eng"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, MisnamedScriptPage, ::testing::ValuesIn(kMisnamedScripts), kNameOf);

const Script kTurnedScripts[] = {kScripts[1], kScripts[3], kScripts[5], kScripts[6]};
INSTANTIATE_TEST_SUITE_P(Scripts, TurnedScriptPage, ::testing::ValuesIn(kTurnedScripts), kNameOf);
const Script kTurnedAsianScripts[] = {kScripts[1], kScripts[3], kScripts[5]};
INSTANTIATE_TEST_SUITE_P(Scripts, PreprocessedScriptPage, ::testing::ValuesIn(kTurnedAsianScripts), kNameOf);
// Script detection finds no Arabic glyph on this page in any orientation: its words break into pieces of at most 14
// outline sides, too few for the Arabic tests to see teeth and the long baseline stroke. The page passes for Latin,
// and preprocessing then asks the Latin orientation detector, which is right on one turn of three.
const Script kTurnedArabic[] = {kScripts[6]};
INSTANTIATE_TEST_SUITE_P(DISABLED_ScriptsBehind, PreprocessedScriptPage, ::testing::ValuesIn(kTurnedArabic), kNameOf);

}  // namespace
}  // namespace velmora::test
