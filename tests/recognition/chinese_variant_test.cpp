// The reading of single lines that tells Simplified from Traditional Chinese.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include "engine/wrappers/asian.h"
#include "image/image.h"
#include "imaging/script/shape_pass.h"
#include "page/page.h"
#include "recognition/langdetect/chinese_variant.h"
#include "support/settings/setting.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

int latin_engine_while_reading = -1;
void NoteLatinEngine() { latin_engine_while_reading = sts_AsianLatinRecognitionModule; }

// The Asian engine reads the Latin words of a trial line with its own Latin engine, as it is told to.
TEST(ChineseVariant, TrialLinesAreReadWithTheAsianLatinEngine) {
  const StartedLibrary library;
  Picture picture(400, 100);
  LineCandidate line{{20, 20, 380, 80}, 300.0, {}};
  for (int glyph = 0; glyph < 6; ++glyph) {
    const RECT box = {30 + 55 * glyph, 30, 70 + 55 * glyph, 70};
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) picture.At(x, y) = (x - box.left) % 10 < 3 ? 0 : 255;
    }
    line.glyphs.push_back(box);
  }
  const ImagePtr image = ToImage(picture);
  CPage detection_page;
  sts_AsianLatinRecognitionModule.AddOnChangeCallback(NoteLatinEngine);
  VoteChineseVariant(detection_page, *image, {&line, 1}, ROT_NO);
  EXPECT_EQ(latin_engine_while_reading, RM_ASIAN);
  EXPECT_EQ(sts_AsianLatinRecognitionModule.Get(), RM_PLIXFONT_TND);
}

}  // namespace
}  // namespace velmora::test
