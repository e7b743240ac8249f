/*
 * Decides whether a page's current image is a screen capture, by a full test and a quick one, and
 * keeps the answers as page flags. A third function runs the screen binarization and spreads its
 * results over two pages.
 */
#include "preprocess/screen_capture.h"

#include <velmora/image_file_types.h>

#include "imaging/screen/detection.h"
#include "imaging/screen/screen_binarize.h"
#include "page/page.h"
#include "support/log.h"

namespace velmora {
namespace {

// Such files hold no exact copy of a screen.
bool IsLossyOrRendered(IMF_TYPE type) { return type == FT_JPEG || type == FT_PDF || type == FT_XPS; }

}  // namespace

bool DetectScreenCapture(CPage& page) {
  const CImage* image = page.GetImage(II_CURRENT);
  // A page without an image, or from a file of such a type, gets the default verdict without a
  // test, yet is still marked as tested.
  const auto [is_screen, confidence] =
      image && !IsLossyOrRendered(page.GetImfType()) ? TestScreenImage(*image) : ScreenVerdict{};
  page.SetPageFlag(PageFlag::kScreenCapture, is_screen);
  page.SetPageFlag(PageFlag::kScreenCaptureTested, true);
  Trace(LogModule::kImage, "DetectScreenCapture: return %s, confience = %d\n", is_screen ? "true" : "false",
        confidence);
  return is_screen;
}

bool CanBeScreenCapture(CPage& page) {
  // A positive answer from either test is reused. A negative one is not, so the image is then
  // tested again.
  if (page.Has(PageFlag::kScreenCapture) || page.Has(PageFlag::kMayBeScreenCapture)) return true;
  const CImage* image = page.GetImage(II_CURRENT);
  const bool possible = image && CanBeScreenImage(*image);
  page.SetPageFlag(PageFlag::kMayBeScreenCapture, possible);
  page.SetPageFlag(PageFlag::kQuickCaptureTested, true);
  Trace(LogModule::kImage, "CanBeScreenCapture: return %s\n", possible ? "true" : "false");
  return possible;
}

std::unique_ptr<CPage> TestBinScreen(CPage& page) {
  const CImage* image = page.GetImage(II_CURRENT);
  CImage result, gray, mask;
  if (!image || Failed(ScreenBinarize(*image, result, &gray, &mask)) || !result.HasPixels()) return nullptr;
  auto enlarged = std::make_unique<CPage>();
  // Copies are attached because the three images are locals that end with this function.
  const bool attached = page.Attach(II_BW, mask.Copy()) && enlarged->Attach(II_CURRENT, gray.Copy()) &&
                        enlarged->Attach(II_BW, result.Copy());
  return attached ? std::move(enlarged) : nullptr;
}

}  // namespace velmora
