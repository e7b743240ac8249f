/*
 * Writes the image, the letters and a list of boxes under one common base name, so that they can
 * be looked at together. The base is the configured folder plus the name of the page's file, and
 * the box list is written last, whatever became of the files before it.
 */
#include "recognition/langdetect/shape_dump.h"

#include <cstdio>
#include <memory>
#include <string>

#include "imagefile/saving.h"
#include "imaging/script/shape_pass.h"
#include "page/letters/letter_file.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/paths.h"
#include "support/settings/setting.h"

namespace velmora {

CStringSetting sts_LangDetectZonePath("Kernel.OcrMgr.LangDetect.zonepath", 0);

namespace {

// The box is written as left, top, width and height: left 10 and right 50 give a width of 40.
void WriteBoxLine(std::FILE* file, const RECT& box) {
  std::fprintf(file, "\t%d\t%d\t%d\t%d\t[0] Text\n", static_cast<int>(box.left), static_cast<int>(box.top),
               static_cast<int>(box.right - box.left), static_cast<int>(box.bottom - box.top));
}

}  // namespace

void SaveShapeDump(const CPage& detection_page, CPage& page, const CImage& detector_image,
                   std::span<const LineCandidate> lines) {
  std::string base = sts_LangDetectZonePath.Get();
  if (base.empty()) return;
  if (base.back() != '/') base.push_back('/');
  const CImage* image = &detector_image;
  if (const char* path = detection_page.GetPathName()) {
    base += WithoutExtension(FileNameOf(path));
    OcrWriteLcs(&page.GetLetters(), base + ".lcs");
    if (const CImage* current = page.GetImage(II_CURRENT)) image = current;
  } else {
    // Without a path the name is fixed, so each such dump replaces the one before, and no letter
    // file is written.
    base += "imagetmp";
  }
  SaveImageFile(base + ".tif", FF_TIFG4, image);

  // The deleter closes the file on every way out; unique_ptr does not call it for a null pointer.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen((base + ".zon").c_str(), "wt"), &std::fclose);
  if (!file) return;
  if (!lines.empty()) {
    for (const LineCandidate& line : lines) WriteBoxLine(file.get(), line.box);
  } else {
    for (int i = 0; i < page.OCRZoneCount(); ++i) WriteBoxLine(file.get(), page.OCRZone(i)->rect);
  }
}

}  // namespace velmora
