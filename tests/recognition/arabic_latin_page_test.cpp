// An Arabic page with Latin words in its lines, drawn by Tesseract's renderer from a known text and read through the
// exported calls: with the Arabic improvements on it makes no more character errors than with them off.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "engine/arabic/fix_context.h"
#include "engine/wrappers/arabic.h"
#include "support/format.h"
#include "support/settings/setting.h"
#include "support/text.h"
#include "tests/support/edit_distance.h"
#include "tests/support/environment_scope.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

using ::testing::HasSubstr;

constexpr char kText[] =
    "ذهب الولد إلى المدرسة Google صباحا\n"
    "وقرأ الكتاب Python مع أصدقائه\n"
    "زار المتحف في Paris مع عائلته\n";

constexpr char kTrip[] =
    "زار الطالب مدينة London في شهر مارس 2019\n"
    "وقرأ كتابا عن تاريخ Oxford مع صديقه\n"
    "ثم كتب برنامجا بلغة Java في 12 يوما\n"
    "وأرسل رسالة إلى شركة Microsoft عن العمل\n"
    "وعاد إلى بيته بعد 45 دقيقة من السفر\n";

// A face that joins its letters in the Naskh style, and one of plainer strokes whose words the English data of the
// recogniser reads as Latin ones ("رسالة" as "Alay", "مايو" as "gulp").
constexpr char kScheherazade[] = "/usr/share/fonts/truetype/scheherazade/Scheherazade-Regular.ttf";
constexpr char kAlArabiya[] = "/usr/share/fonts/truetype/fonts-arabeyes/ae_AlArabiya.ttf";

constexpr char kLetter[] =
    "زار الوفد مدينة London في شهر مايو من عام 2021\n"
    "أرسلت الشركة رسالة إلى العميل عبر البريد Email أمس\n"
    "ذهب الطلاب إلى المكتبة صباح يوم الأحد\n";

constexpr char kDrawRightAligned[] = R"(import sys
from PIL import Image, ImageDraw, ImageFont
dpi = int(sys.argv[4])
size = int(14 * dpi / 72)
pitch = int(size * 1.9)
font = ImageFont.truetype(sys.argv[3], size, layout_engine=ImageFont.Layout.RAQM)
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
width, margin = int(8.27 * dpi), int(dpi * 0.6)
page = Image.new("L", (width, int(dpi * 1.5) + pitch * len(lines)), 255)
draw = ImageDraw.Draw(page)
for k, line in enumerate(lines):
    shown = font.getlength(line, direction="rtl")
    draw.text((width - margin - shown, margin + pitch * k), line, font=font, fill=0, direction="rtl")
page.save(sys.argv[2], dpi=(dpi, dpi), compression="tiff_lzw")
)";

// A face of plain, even strokes, in which a meem joined to a final lam has the outline of a tah.
constexpr char kKhalid[] = "/usr/share/fonts/truetype/fonts-arabeyes/ae_Khalid.ttf";

// A bold face whose Latin letters the Arabic module reads as Western digits.
constexpr char kRasheeq[] = "/usr/share/fonts/truetype/fonts-arabeyes/ae_Rasheeq-Bold.ttf";

constexpr char kLessons[] =
    "يعمل الطبيب في المستشفى منذ سنوات طويلة ويعرفه المرضى باسمه. نشرت مجلة Nature بحثا عن\n"
    "تغير المناخ في المنطقة. فتحت المدرسة أبوابها للطلاب الجدد وأعد المعلمون برنامجا للأسبوع الأول.\n"
    "تعلمت البنت لغة Python في دورة قصيرة. يصنع الحرفيون الأواني من النحاس ويزينونها بنقوش\n";

// A bold face of square strokes.
constexpr char kOuhod[] = "/usr/share/fonts/truetype/fonts-arabeyes/ae_Ouhod-Bold.ttf";

constexpr char kCrafts[] =
    "مشى الرجل العجوز ببطء نحو المسجد وهو يحيي الجيران في الطريق.\n"
    "استخدم المهندس برنامج Excel لحساب تكاليف المشروع. يصنع الحرفيون\n"
    "الأواني من النحاس ويزينونها بنقوش دقيقة. نشرت مجلة Nature بحثا عن\n"
    "تغير المناخ في المنطقة. كان البحر هادئا في ذلك الصباح حين خرج\n"
    "الصيادون بقواربهم الصغيرة نحو الأفق البعيد. اشترى التاجر قماشا ملونا\n"
    "من المدينة وعاد به إلى دكانه في الحي الشرقي. نظمت الجمعية معرضا\n"
    "للكتب حضره عدد كبير من القراء والكتاب. قرأ الصبي الكتاب كله في\n"
    "ليلة واحدة لأنه أحب أبطال القصة.\n";

constexpr char kShip[] =
    "كانت السفينة تحمل الحبوب والزيت والتمر إلى الموانئ البعيدة. نظمت الجمعية معرضا للكتب حضره عدد\n"
    "كبير من القراء والكتاب.\n";

// A letter page at the given points, each line set against the right margin by the renderer at a leading of 1.7,
// in gray or black and white, turned by the given degrees, with the given count of specks of dust strewn over the
// page as a poor scan leaves them, each 2 to 4 pixels across.
constexpr char kDrawLetterPage[] = R"(import random, sys
from PIL import Image, ImageDraw, ImageFont
dpi = 300
size = int(int(sys.argv[4]) * dpi / 72)
font = ImageFont.truetype(sys.argv[3], size, layout_engine=ImageFont.Layout.RAQM)
width, margin = int(8.27 * dpi), int(dpi * 0.8)
page = Image.new("L", (width, int(11 * dpi * 0.75)), 255)
draw = ImageDraw.Draw(page)
for k, line in enumerate(open(sys.argv[1], encoding="utf-8").read().splitlines()):
    draw.text((width - margin, margin + int(size * 1.7) * k), line, font=font, fill=0, direction="rtl", anchor="ra")
page = page.rotate(float(sys.argv[6]), resample=Image.BICUBIC, expand=False, fillcolor=255)
dust, strewn = random.Random(7), ImageDraw.Draw(page)
for _ in range(int(sys.argv[7])):
    x, y, across = dust.randrange(page.width), dust.randrange(page.height), dust.choice((1, 1, 2, 3))
    strewn.ellipse((x, y, x + across, y + across), fill=0)
if sys.argv[5] == "bilevel":
    page = page.point(lambda v: 0 if v < 140 else 255).convert("1")
page.save(sys.argv[2], dpi=(dpi, dpi), compression="group4" if sys.argv[5] == "bilevel" else "tiff_lzw")
)";

// Lines of numbers and a Latin word in a face of plain strokes.
constexpr char kSindbad[] = "/usr/share/fonts/truetype/fonts-arabeyes/ae_Sindbad.ttf";
constexpr char kDates[] =
    "ولد الكاتب في 14 مارس 1932 وتوفي بعد أن نشر 27 كتابا.\n"
    "استخدم المهندس برنامج Excel لحساب تكاليف المشروع كله.\n"
    "ارتفع سعر الكيلو من 12 إلى 18 دينارا خلال 6 أشهر.\n";

// How a letter page is drawn.
struct LetterPage {
  int points = 13;
  bool bilevel = false;
  double tilt = 0;  // degrees
  int specks = 0;   // of dust
};

std::u32string Characters(std::string_view text) {
  std::u32string characters;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (character > U' ') characters += character;
  }
  return characters;
}

// The words of the small dictionaries that a test may give the speller, as the files of its folder.
constexpr std::pair<const char*, const char*> kSmallDictionaries[] = {
    {"ar.dic",
     "يكتب\nالمبرمج\nأدوات\nالشبكة\nبلغة\nعلى\nنظام\nفي\nبيته\nنزل\nالضيوف\nفندق\nصغير\nقرب\nمحطة\n"
     "المركزية\nوصلت\nالرسالة\nمن\nشركة\nبعد\nأسبوع\nالانتظار\n"},
    {"en_US.dic", "Python\nLinux\nBerlin\nOracle\n"},
};

bool WriteSmallDictionaries(const TempFolder& folder) {
  for (const auto& [file, words] : kSmallDictionaries) {
    const std::string name(file);
    folder.Write(name.substr(0, name.size() - 4) + ".aff", "SET UTF-8\n");
    folder.Write(name,
                 Format("%zu\n%s", static_cast<size_t>(std::ranges::count(std::string_view(words), '\n')), words));
  }
  return true;
}

// With `kSpelled` the speller has the small dictionaries; without it none, as their loading would only slow the test.
template <bool kSpelled>
class ArabicLatinPageOf : public ::testing::Test {
 protected:
  std::string Draw(const char* text = kText, const char* font = "Amiri") const {
    folder_.Write("truth.txt", text);
    const std::string command = Format(
        "text2image --text truth.txt --outputbase page --font '%s' --fonts_dir /usr/share/fonts --ptsize 16 "
        "--xsize 2000 --ysize 1400 --margin 150 --resolution 300 >/dev/null 2>&1",
        font);
    EXPECT_TRUE(RunProgram(command, folder_.Path()).Succeeded());
    return folder_.Path("page.tif");
  }

  // A page as a word processor sets Arabic: right aligned at 14 points, with the wide leading of double spacing; by
  // default the trip page in Scheherazade at 300 dpi.
  std::string DrawRightAligned(const char* text = kTrip, const char* font = kScheherazade, int dpi = 300) const {
    folder_.Write("trip.txt", text);
    folder_.Write("draw.py", kDrawRightAligned);
    const std::string command = Format("/usr/bin/python3 draw.py trip.txt trip.tif '%s' %i", font, dpi);
    EXPECT_TRUE(RunProgram(command, folder_.Path()).Succeeded());
    return folder_.Path("trip.tif");
  }

  std::string DrawLetterPage(const char* text, const char* font, LetterPage page = {}) const {
    folder_.Write("letter.txt", text);
    folder_.Write("letter.py", kDrawLetterPage);
    const std::string command = Format("/usr/bin/python3 letter.py letter.txt letter.tif '%s' %i %s %.2f %i", font,
                                       page.points, page.bilevel ? "bilevel" : "gray", page.tilt, page.specks);
    EXPECT_TRUE(RunProgram(command, folder_.Path()).Succeeded());
    return folder_.Path("letter.tif");
  }

  // A page read as a caller reads it: preprocessed, zoned, recognised; the text as the text writer puts it.
  std::string ReadZoned(std::initializer_list<LANGUAGES> languages) const {
    return ReadZoned(DrawRightAligned(), languages);
  }
  std::string ReadZoned(const std::string& image, std::initializer_list<LANGUAGES> languages) const {
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImgFU8(0, image.c_str(), &page, 0), REC_OK);
    LANG_ENA enabled = {};
    for (const LANGUAGES language : languages) enabled[language] = 1;
    EXPECT_EQ(kRecSetLanguages(0, enabled), REC_OK);
    EXPECT_EQ(kRecPreprocessImg(0, page), REC_OK);
    EXPECT_EQ(kRecLocateZones(0, page), REC_OK);
    // The text writer adds to a file that is there: each reading starts a new one.
    const std::string output = folder_.Path("page.txt");
    std::remove(output.c_str());
    EXPECT_EQ(kRecRecognizeU8(0, page, output.c_str()), REC_OK);
    kRecFreeImg(page);
    return folder_.Read("page.txt");
  }

  // The page goes the default road: with the improvements off the Asian module zones it, else the Zelto engine.
  static std::string Read(const std::string& image, bool improved) {
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImgFU8(0, image.c_str(), &page, 0), REC_OK);
    LANG_ENA languages = {};
    languages[LANG_ARA] = 1;
    EXPECT_EQ(kRecSetLanguages(0, languages), REC_OK);
    kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
    arabic_Zelto = improved ? 1 : 0;
    const RECERR recognized = kRecRecognizeU8(0, page, nullptr);
    char place[256] = {};
    int extended = 0;
    kRecGetLastErrorU8(&extended, place, sizeof place);
    EXPECT_EQ(recognized, REC_OK) << place;
    // The letters in the order in which recognition leaves them, reading order, judge the reading itself.
    LETTER* letters = nullptr;
    int count = 0;
    EXPECT_EQ(kRecGetLetters(page, II_OCR, &letters, &count), REC_OK);
    std::u16string codes;
    for (int i = 0; i < count; ++i) codes += letters[i].code;
    kRecFree(letters);
    const std::string read = ToUtf8(codes);
    kRecFreeImg(page);
    arabic_Zelto = 1;
    return read;
  }

  const TempFolder dictionaries_;
  const bool dictionaries_written_ = kSpelled && WriteSmallDictionaries(dictionaries_);
  const EnvironmentScope dictionary_folders_{"DICPATH", dictionaries_.Path()};
  StartedLibrary library_;
  TempFolder folder_;
};

using ArabicLatinPage = ArabicLatinPageOf<false>;
using SpelledArabicLatinPage = ArabicLatinPageOf<true>;

TEST_F(ArabicLatinPage, ImprovementsMakeNoMoreErrorsThanTheArabicModuleAlone) {
  // The letters stay in reading order, as the text is written; display order would set the runs of a line that mixes
  // directions in their order on the page.
  const ScopedSetting reading_order(sts_UseDisplayOrder, false);
  const std::string image = Draw();
  const std::string improved = Read(image, true);
  const std::string plain = Read(image, false);
  const size_t improved_errors = EditDistance<char32_t>(Characters(improved), Characters(kText));
  const size_t plain_errors = EditDistance<char32_t>(Characters(plain), Characters(kText));
  RecordProperty("improved_errors", static_cast<int>(improved_errors));
  RecordProperty("plain_errors", static_cast<int>(plain_errors));
  EXPECT_LE(improved_errors, plain_errors) << "improved: " << improved << "\nplain: " << plain;
}

// Read with the Arabic data first, the recogniser took the Arabic words after a Latin one for Latin letters and digits
// ("100لا Python البيت" for "Python لحساب مصاريف البيت"): the Latin data reads them as it always has.
TEST_F(ArabicLatinPage, TheArabicWordsAfterALatinWordAreKept) {
  const ScopedSetting reading_order(sts_UseDisplayOrder, false);
  const std::string read = Read(Draw("ثم كتب برنامجا صغيرا بلغة Python لحساب مصاريف البيت،\n"
                                     "وأرسله إلى أخيه الذي يدرس في كندا منذ سنة 2024.\n",
                                     "Harmattan"),
                                true);
  EXPECT_THAT(read, ::testing::HasSubstr("لحساب مصاريف")) << read;
}

// The recogniser reads the direction mark that closes a Latin word in a line of joined Scheherazade letters with a
// box among the word's letters, where sorting the line by place put it; in display order each Latin run must still
// read from left to right ("nLondo" came out for "London").
TEST_F(ArabicLatinPage, LatinWordsReadFromLeftToRightInDisplayOrder) {
  const ScopedSetting display_order(sts_UseDisplayOrder, true);
  const std::string read = ReadZoned({LANG_ARA, LANG_ENG});
  for (const char* word : {"London", "Oxford", "Java", "Microsoft"}) EXPECT_THAT(read, HasSubstr(word)) << read;
}

// The words of Latin letters that a reading holds.
std::vector<std::string> LatinWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    const bool latin = (character >= U'A' && character <= U'Z') || (character >= U'a' && character <= U'z');
    if (latin) word += static_cast<char>(character);
    if (!latin || text.empty()) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Read with Arabic and English, the recogniser took whole Arabic words in a plain face for Latin ones ("من 2021 gle"
// for "من عام 2021"), which the Latin engine's words do not replace: where that engine reads the Latin words of the
// page, the Arabic module reads the Arabic ones with the Arabic data alone.
TEST_F(ArabicLatinPage, ArabicWordsBesideEnglishOnesStayArabic) {
  const ScopedSetting reading_order(sts_UseDisplayOrder, false);
  const std::string read = ReadZoned(DrawRightAligned(kLetter, kAlArabiya, 200), {LANG_ARA, LANG_ENG});
  EXPECT_THAT(LatinWords(read), ::testing::ElementsAre("London", "Email")) << read;
  for (const char* word : {"مايو", "رسالة", "عام"}) EXPECT_THAT(read, HasSubstr(word)) << read;
}

// The last line of the trip page stands alone in its zone, and the line finder took its dots and low strokes for a
// second line over the first: the recogniser read it twice.
TEST_F(ArabicLatinPage, TheLastLineAloneInItsZoneIsReadOnce) {
  const ScopedSetting reading_order(sts_UseDisplayOrder, false);
  const std::string read = ReadZoned({LANG_ARA});
  EXPECT_EQ(std::ranges::count(read, '\n'), 5) << read;
  const size_t errors = EditDistance<char32_t>(Characters(read), Characters(kTrip));
  EXPECT_LE(errors, Characters(kTrip).size() / 10) << read;
}

// The letter fixes took the meem and final lam of "تحمل" for the two pieces of a tah, and read "تحط".
TEST_F(ArabicLatinPage, AMeemJoinedToAFinalLamIsNoTah) {
  const ScopedSetting reading_order(sts_UseDisplayOrder, false);
  const std::string read = ReadZoned(DrawLetterPage(kShip, kKhalid), {LANG_ARA});
  EXPECT_THAT(read, HasSubstr("تحمل")) << read;
}

// The Arabic module read "Python" as the number "51/119101", of which it was sure, and the Latin engine, which read
// the word, doubted it as it doubts much of that face: the number stayed.
TEST_F(ArabicLatinPage, ALatinWordReadAsANumberIsTheLatinEnginesReading) {
  const ScopedSetting reading_order(sts_UseDisplayOrder, false);
  const std::string read =
      ReadZoned(DrawLetterPage(kLessons, kRasheeq, {.points = 14, .bilevel = true}), {LANG_ARA, LANG_ENG});
  EXPECT_THAT(read, HasSubstr("Python")) << read;
  EXPECT_THAT(read, HasSubstr("لغة")) << read;
}

// On a page turned by half a degree, the spacing rules took the space after "Nature" for a gap inside a word, and the
// Latin word ran into the Arabic letter after it.
TEST_F(ArabicLatinPage, ALatinWordAndTheArabicLetterAfterItStayApart) {
  const ScopedSetting reading_order(sts_UseDisplayOrder, false);
  const std::string read =
      ReadZoned(DrawLetterPage(kCrafts, kOuhod, {.points = 15, .tilt = 0.5}), {LANG_ARA, LANG_ENG});
  const size_t latin = read.find("Nature");
  ASSERT_NE(latin, std::string::npos) << read;
  std::string_view after = std::string_view(read).substr(latin + 6);
  EXPECT_FALSE(IsArabicLetterCode(static_cast<char16_t>(TakeCharacter(after)))) << read;
}

// Latin names in faces in which the Arabic module reads a name as a word of Arabic letters, some of them in doubt
// ("Python" as "موطالإاط"), and the Latin engine reads the name right but is not surer of it by a grade than the
// module of its letters: the Arabic letters stayed, and "Oracle" came out as "واعه,0". The dictionaries know the names
// and the Arabic words of the page.
constexpr char kNames[] =
    "يكتب المبرمج أدوات الشبكة بلغة Python على نظام Linux في بيته.\n"
    "نزل الضيوف في فندق صغير قرب محطة Berlin المركزية.\n"
    "وصلت الرسالة من شركة Oracle بعد أسبوع من الانتظار.\n";
constexpr char kAlYarmook[] = "/usr/share/fonts/truetype/fonts-arabeyes/ae_AlYarmook.ttf";
constexpr char kHani[] = "/usr/share/fonts/truetype/fonts-arabeyes/ae_Hani.ttf";

TEST_F(SpelledArabicLatinPage, AKnownLatinNameTakesThePlaceOfArabicLettersThatMakeNoWord) {
  for (const auto& [font, dpi] : {std::pair{kAlYarmook, 300}, std::pair{kHani, 200}}) {
    SCOPED_TRACE(font);
    const std::string read = ReadZoned(DrawRightAligned(kNames, font, dpi), {LANG_ARA, LANG_ENG});
    EXPECT_THAT(LatinWords(read), ::testing::ElementsAre("Python", "Linux", "Berlin", "Oracle")) << read;
    for (const char* word : {"على", "محطة", "الرسالة"}) EXPECT_THAT(read, HasSubstr(word)) << read;
  }
}

// Whether the words stand in the text in the order given.
bool InReadingOrder(std::string_view text, std::initializer_list<std::string_view> words) {
  size_t from = 0;
  for (const std::string_view word : words) {
    from = text.find(word, from);
    if (from == std::string_view::npos) return false;
    from += word.size();
  }
  return true;
}

// Two columns of a face of thick strokes, in black and white at 300 dpi, the right one and then the left one. Shown
// the right column as a block, the recogniser framed two or three of its lines as one, and read them as rows of
// fragments ("وي اها اد ف ا").
constexpr char kKayrawan[] = "/usr/share/fonts/truetype/fonts-arabeyes/ae_Kayrawan.ttf";
constexpr char kColumns[] =
    "تقع المدينة على ضفة النهر وتحيط بها أسوار\nحجرية بناها الأجداد منذ قرون. اجتمع\n"
    "الأصدقاء في بيت سعيد ليحتفلوا بنجاحه في\nالامتحان. قرر المجلس البلدي إصلاح\n"
    "الطريق الذي يربط السوق القديم بالمحطة\nالجديدة.\n\n"
    "مشى الرجل العجوز ببطء نحو المسجد وهو\nيحيي الجيران في الطريق. عاد الجنود\n"
    "إلى بيوتهم بعد غياب طويل فاستقبلهم الأهل\nبالفرح. تنمو أشجار الزيتون في التلال\n"
    "ويقطف الناس ثمارها في الخريف.\n";

// Argv gives the text, its columns parted by a blank line, the face and the points.
constexpr char kDrawColumns[] = R"(import sys
from PIL import Image, ImageDraw, ImageFont
dpi = 300
size = int(int(sys.argv[3]) * dpi / 72)
font = ImageFont.truetype(sys.argv[2], size, layout_engine=ImageFont.Layout.RAQM)
width, margin, pitch = int(8.27 * dpi), int(dpi * 0.8), int(size * 1.7)
column = (width - 2 * margin - int(dpi * 0.5)) // 2
page = Image.new("L", (width, int(11 * dpi * 0.75)), 255)
draw = ImageDraw.Draw(page)
right, left = open(sys.argv[1], encoding="utf-8").read().split("\n\n")
for x, lines in ((width - margin, right), (margin + column, left)):
    for k, line in enumerate(lines.splitlines()):
        draw.text((x, margin + pitch * k), line, font=font, fill=0, direction="rtl", anchor="ra")
page = page.point(lambda v: 0 if v < 140 else 255).convert("1")
page.save("columns.tif", dpi=(dpi, dpi), compression="group4")
)";

TEST_F(ArabicLatinPage, EachLineOfAColumnThatTheBlockLayoutFramesWithOthersIsReadAlone) {
  folder_.Write("columns.txt", kColumns);
  folder_.Write("columns.py", kDrawColumns);
  ASSERT_TRUE(
      RunProgram(Format("/usr/bin/python3 columns.py columns.txt '%s' 14", kKayrawan), folder_.Path()).Succeeded());
  const std::string read = ReadZoned(folder_.Path("columns.tif"), {LANG_ARA, LANG_ENG});
  EXPECT_EQ(std::ranges::count(read, '\n'), 11) << read;
  EXPECT_TRUE(InReadingOrder(read, {"تقع", "حجرية", "الأصدقاء", "الطريق", "الجديدة", "العجوز", "المسجد", "الجنود"}))
      << read;
}

// Read with the default settings, the parts of a line that holds numbers or a Latin word came out in the order in
// which the line shows them from the left ("14 ولد الكاتب في" for "ولد الكاتب في 14"); the text keeps the order in
// which the line reads, at both resolutions of the drawn page.
TEST_F(ArabicLatinPage, LinesWithNumbersAndLatinWordsKeepTheirReadingOrder) {
  for (const bool bilevel : {false, true}) {
    SCOPED_TRACE(bilevel ? "bilevel" : "gray");
    const std::string read =
        ReadZoned(DrawLetterPage(kDates, kSindbad, {.points = 14, .bilevel = bilevel}), {LANG_ARA, LANG_ENG});
    EXPECT_TRUE(InReadingOrder(read, {"ولد", "14", "مارس", "وتوفي", "27", "كتابا"})) << read;
    EXPECT_TRUE(InReadingOrder(read, {"برنامج", "Excel", "لحساب"})) << read;
    EXPECT_TRUE(InReadingOrder(read, {"الكيلو", "12", "إلى", "18", "خلال", "6", "أشهر"})) << read;
  }
}

// A Western or an Arabic-Indic digit.
bool IsFigure(char32_t character) {
  return (character >= U'0' && character <= U'9') || (character >= U'\u0660' && character <= U'\u0669');
}

// A notice without a figure, whose lines but one are short.
constexpr char kNotice[] =
    "تعليمات المكتبة العامة\n"
    "يمنع الأكل والشرب في قاعة المطالعة.\n"
    "وصل إلى المكتبة عدد كبير من الكتب الجديدة في علوم الحاسوب والرياضيات والفلك.\n"
    "تعاد الكتب في موعدها.\n"
    "يسمح باستعارة كتابين لكل قارئ.\n"
    "شكرا لتعاونكم معنا.\n";

// The block reading took the dust in the white past the ends of a notice's short lines, within the zone that its
// long line sets, for figures ("قاعة المطالعة. 20"); the letters of the lines stay, also those that the recogniser
// boxed on a speck above their line in a face of plain strokes.
TEST_F(ArabicLatinPage, DustPastTheEndsOfShortLinesIsNotReadAsFigures) {
  for (const char* face : {kAlArabiya, kScheherazade, kKhalid, kSindbad}) {
    SCOPED_TRACE(face);
    const std::string read =
        ReadZoned(DrawLetterPage(kNotice, face, {.points = 14, .bilevel = true, .specks = 500}), {LANG_ARA, LANG_ENG});
    const std::u32string characters = Characters(read);
    EXPECT_TRUE(std::ranges::none_of(characters, IsFigure)) << read;
    for (const char* word : {"المطالعة", "الرياضيات", "موعدها", "باستعارة"}) EXPECT_THAT(read, HasSubstr(word)) << read;
  }
}

}  // namespace
}  // namespace velmora::test
