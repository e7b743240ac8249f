// An Arabic page with Latin words in its lines, drawn by Tesseract's renderer from a known text and read through the
// exported calls: with the Arabic improvements on it makes no more character errors than with them off.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <cstdlib>

#include "core/settings/keys/recognition.h"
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

constexpr char kText[] =
    "ذهب الولد إلى المدرسة Google صباحا\n"
    "وقرأ الكتاب Python مع أصدقائه\n"
    "زار المتحف في Paris مع عائلته\n";

std::u32string Characters(std::string_view text) {
  std::u32string characters;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (character > U' ') characters += character;
  }
  return characters;
}

class ArabicLatinPage : public ::testing::Test {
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

  // The speller gets no dictionaries: their loading would only slow the test.
  const TempFolder no_dictionaries_;
  const EnvironmentScope dictionary_folders_{"DICPATH", no_dictionaries_.Path()};
  StartedLibrary library_;
  TempFolder folder_;
};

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

}  // namespace
}  // namespace velmora::test
