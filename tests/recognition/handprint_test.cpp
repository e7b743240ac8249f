// Handprint zones: block capitals drawn in a handwriting font, whose text is known, read by the handprint engine.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/settings/keys/process.h"
#include "engine/wrappers/handprint.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/format.h"
#include "tests/support/edit_distance.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

constexpr const char* kHandFont = "/usr/share/fonts/truetype/sjfonts/SteveHand.ttf";
constexpr const char* kFields[] = {"JOHN SMITH", "42 MAIN STREET", "SPRINGFIELD", "MARCH 2024", "BLUE CAR"};

std::string WithoutSpaces(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
  return text;
}

class Handprint : public ::testing::Test {
 protected:
  StartedLibrary library_;
};

// The fields of a form filled in by hand, each in a handprint zone of its own.
TEST_F(Handprint, BlockCapitalsAreRead) {
  TextStyle style;
  style.font = kHandFont;
  style.points = 20;
  PagePainter painter(1800, 1400);
  constexpr int kRowPitch = 250;
  for (size_t i = 0; i < std::size(kFields); ++i)
    painter.Line(150, 180 + kRowPitch * static_cast<int>(i), kFields[i], style);
  auto page = PageOf(painter);
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const int top = 60 + kRowPitch * static_cast<int>(i);
    AddUserZone(*page, {100, top, 1700, top + 180}, ZT_FLOW, FM_HANDPRINT);
  }
  ASSERT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK);

  size_t errors = 0, characters = 0;
  std::string misread;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const std::string read = WithoutSpaces(OcrZoneText(*page, static_cast<int>(i)));
    const std::string truth = WithoutSpaces(kFields[i]);
    errors += EditDistance(read, truth);
    characters += truth.size();
    if (read != truth) misread += Format("%s read as %s\n", truth, read);
  }
  RecordProperty("character_errors", static_cast<int>(errors));
  RecordProperty("characters", static_cast<int>(characters));
  std::printf("handprint: %zu errors in %zu characters\n%s", errors, characters, misread.c_str());
  EXPECT_LE(errors * 10, characters) << misread;
  for (int i = 0; i < page->OCRZoneCount(); ++i) EXPECT_EQ(page->OCRZone(i)->rm, RM_YOD) << i;
}

// The copy threads of the handprint wrapper, over a module that fails to start or answers late.
class HandprintCopies : public Handprint {
 protected:
  static std::unique_ptr<CPage> ZonedPage() {
    auto page = PageOf(PagePainter(400, 200));
    CZone zone;
    zone.rect = {10, 10, 390, 190};
    zone.fm = FM_HANDPRINT;
    zone.rm = RM_YOD;
    EXPECT_TRUE(page->InsertOCRZone(0, zone));
    return page;
  }
};

TEST_F(HandprintCopies, AFailedStartPostsNoRequest) {
  setenv("VELMORA_YOD_PROBE", "fail-init", 1);
  OIcr2_DLL wrapper("yodprobe.dll");
  EXPECT_EQ(wrapper.Use(), API_INTERNAL_ERR);
  auto page = ZonedPage();
  CLetterCont letters;
  EXPECT_TRUE(Failed(wrapper.Recognize(*page, letters, TO_ACCURATE)));
  EXPECT_EQ(letters.Count(), 0);
  unsetenv("VELMORA_YOD_PROBE");
}

// A caller that stops waiting leaves the copy to its thread, which finishes on a page that is kept alive and on a
// letter store of its own, and gives the copy back when it is done.
TEST_F(HandprintCopies, ATimedOutCopyComesBackOnlyWhenItHasAnswered) {
  setenv("VELMORA_YOD_PROBE", "stall=600", 1);
  sts_Timeout = 100;
  OIcr2_DLL wrapper("yodprobe.dll");
  ASSERT_EQ(wrapper.Use(), REC_OK);
  CLetterCont letters;
  {
    auto page = ZonedPage();
    EXPECT_EQ(wrapper.Recognize(*page, letters, TO_ACCURATE), API_TIMEOUT_ERR);
    EXPECT_EQ(kRecFreeImg(page.release()), REC_OK) << "the host frees its page while the copy still reads it";
  }
  EXPECT_EQ(letters.Count(), 0) << "the late answer goes to the copy's own store";
  auto page = ZonedPage();
  EXPECT_EQ(wrapper.Recognize(*page, letters, TO_ACCURATE), API_TIMEOUT_ERR) << "until the next Use";

  setenv("VELMORA_YOD_PROBE", "stall=0", 1);
  sts_Timeout = -1;
  ASSERT_EQ(wrapper.Use(), REC_OK);
  EXPECT_EQ(wrapper.Recognize(*page, letters, TO_ACCURATE), REC_OK) << "the copy came back to the pool";
  EXPECT_EQ(letters.Count(), 1);
  unsetenv("VELMORA_YOD_PROBE");
}

// The wrapper may go while a late answer is due: the copy then ends on its own thread once it has answered.
TEST_F(HandprintCopies, AWrapperMayGoWhileALateAnswerIsDue) {
  setenv("VELMORA_YOD_PROBE", "stall=300", 1);
  sts_Timeout = 50;
  auto page = ZonedPage();
  {
    OIcr2_DLL wrapper("yodprobe.dll");
    wrapper.SetResident(false);
    ASSERT_EQ(wrapper.Use(), REC_OK);
    CLetterCont letters;
    EXPECT_EQ(wrapper.Recognize(*page, letters, TO_ACCURATE), API_TIMEOUT_ERR);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(page->OCRZoneCount(), 1);
  unsetenv("VELMORA_YOD_PROBE");
}

}  // namespace
}  // namespace velmora::test
