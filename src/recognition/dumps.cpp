/*
 * Writes zones, images, letters and page copies to files for diagnosis. Each DumpSwitch turns its
 * text into a file name for the page at hand, and an empty switch gives an empty path, which the
 * savers here take as nothing to write. A zone, region or image file that cannot be written is
 * logged and removed. Some dumps also wait for save_enable, while others depend on their own
 * switch alone.
 */
#include "recognition/dumps.h"

#include "core/tunables/dump_name.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imagefile/diagnostic_image.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zonefile/unlv_zones.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"
#include "support/file.h"
#include "support/format.h"
#include "support/log.h"
#include "support/paths.h"

namespace velmora {

INT_THRESHOLD save_enable("save_enable", 1);

namespace {

DumpSwitch save_zone("_save_zone"), save_binzone("_save_binzone"), save_finalzone("_save_finalzone");
DumpSwitch save_frxrgn("_save_frxrgn"), save_binfrxrgn("_save_binfrxrgn");
DumpSwitch save_tiff("_save_tiff"), save_bintiff("_save_bintiff"), save_tiffzone("_save_tiffzone");
DumpSwitch save_tiffA("_save_tiffA");  // taken from settings files that name it; nothing here writes it
// The region file of the test tools' zoning-only page test.
DumpSwitch save_tndrgn("_save_tndrgn");
DumpSwitch save_lcs("_save_lcs"), save_text("_save_text"), save_xis("_save_xis"), save_CPage("_save_CPage");
// Nonzero colours the zones of the picture by their index instead of their type.
INT_THRESHOLD decomp_saveRODzone("decomp_saveRODzone", 0);

// The write itself happens in the caller's argument, so it is over before this runs.
void DiscardIfFailed(bool failed, const std::string& path) {
  if (!failed) return;
  LogError(LogModule::kRecognition, "Can not write %s", path);
  RemoveFile(path);
}

// The zones as a UNLV zone file, removed again when it cannot be written whole.
void SaveZoneList(CPage& page, const std::string& path, bool black_and_white, bool append) {
  if (!path.empty()) DiscardIfFailed(!save_UNLV_zones(path.c_str(), &page, black_and_white, append), path);
}

// Regions are not appended: the first dump after the switch was set writes the file, and later
// ones are skipped so that they do not replace it.
void SaveRegions(CPage& page, DumpSwitch& dump, bool black_and_white) {
  if (dump.empty() || dump.Appends()) return;
  const std::string path = dump.FileFor(page);
  DiscardIfFailed(!OCRZoneSaveRgn(page, path, black_and_white), path);
}

// A missing image is no failure, so it neither logs nor removes a file.
void SaveImage(const CImage* image, const std::string& path, bool append = false) {
  if (image && !path.empty()) DiscardIfFailed(Failed(SaveDiagnosticImage(*image, path, append)), path);
}

COLORREF ZoneTint(const CPage& page, int index) {
  if (decomp_saveRODzone) {
    const int last = page.OCRZoneCount() - 1;
    // Grey rises with the index and its green is inverted: of five zones, number 2 gets 2 * 255 /
    // 4 = 127, so 0x7F7F7F becomes 0x7F807F. A single zone would divide by 0 and takes grey 0
    // instead, which gives 0x00FF00.
    return static_cast<COLORREF>(last ? index * 255 / last * 0x010101 : 0) ^ 0x00FF00;
  }
  static constexpr COLORREF kByType[ZT_SIZE] = {0x00FFFF, 0x00FF00, 0x000000, 0xFFFFFF, 0xFFFFFF,
                                                0xFFFF00, 0xFF8080, 0x0000FF, 0x00007F};
  return kByType[page.OCRZone(index)->type];
}

// The content of the zones, each under a translucent colour.
void SaveZonePicture(const CPage& page) {
  constexpr int kOpacityPercent = 50;
  std::string path = save_tiffzone.FileFor(page);
  const CImage* ink = page.GetImage(II_BW);
  if (path.empty() || !ink) return;
  // For a bare "*" the page number goes in front of the extension, so that the pages of one
  // document do not share a picture: page 3 of scan.tif gets scan_3.tif.
  if (WithoutExtension(FileNameOf(save_tiffzone.text())) == "*") {
    if (!page.GetPathName()) return;
    path.insert(WithoutExtension(path).size(), Format("_%d", page.GetPage()));
  }
  // Held until the end, because GetPixel reads the image for each point.
  const ImageReadLock lock(*ink);
  CImage picture;
  if (!lock || !picture.CreateWhite(ink->GetSize(), ink->GetResolution(), 24)) return;
  for (int index = 0; index < page.OCRZoneCount(); ++index) {
    const COLORREF tint = ZoneTint(page, index);
    for (const RECT& rect : page.OCRZone(index)->Rects()) {
      // The picture has the size of the image, so a zone that sticks out must be clipped before
      // rows are written.
      const RECT area = Intersection(rect, ink->Bounds());
      for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
          // Ink counts as 0 and paper as 255, each at half weight. Under a tint channel of 255,
          // paper gives 255 and ink 127; under 0, paper gives 127 and ink 0. Where zones overlap
          // the later one wins, as each point is made anew from the image.
          const unsigned paper = ink->GetPixel(x, y) ? 0 : 255 * (100 - kOpacityPercent);
          for (int channel = 0; channel < 3; ++channel) {
            const unsigned color = tint >> 8 * channel & 0xFF;
            picture.Row(y)[3 * x + channel] = static_cast<uint8_t>((paper + color * kOpacityPercent) / 100);
          }
        }
      }
    }
  }
  SaveImage(&picture, path);
}

}  // namespace

std::string DumpSwitch::FileFor(const CPage& page) const {
  return FileFor(page.GetPathName() ? page.GetPathName() : "scanned", page.GetPage());
}

std::string DumpSwitch::FileFor(std::string_view page_path, int page_number) const {
  if (empty()) return {};
  return ExpandDebugFileName(text(), page_path, page_number);
}

void LetterDump::Write(const CPage& page, const CLetterCont& letters) {
  Write(page.GetPathName() ? page.GetPathName() : "scanned", page.GetPage(), letters);
}

void LetterDump::Write(std::string_view page_path, int page_number, const CLetterCont& letters) {
  if (!save_enable) return;
  OcrWriteLcs(&letters, letters_.FileFor(page_path, page_number));
  if (!text_.empty()) letters.WriteText(text_.FileFor(page_path, page_number), false, text_.Appends());
}

void DumpEngineInput(CPage& page) {
  constexpr std::string_view kOwnFormat = "rec:";
  if (save_enable) {
    const std::string path = save_zone.FileFor(page);
    // The prefix selects the library's own zone format and is no part of the name: "rec:a.zon"
    // writes a.zon. This form ignores the append state.
    if (path.starts_with(kOwnFormat)) {
      const std::string file = path.substr(kOwnFormat.size());
      DiscardIfFailed(Failed(OCRZoneSaveZones(page, file.c_str())), file);
    } else {
      SaveZoneList(page, path, false, save_zone.Appends());
    }
    SaveImage(page.GetImage(II_OCR), save_tiff.FileFor(page), save_tiff.Appends());
  }
  // From here on save_enable has no say.
  SaveZoneList(page, save_binzone.FileFor(page), true, save_binzone.Appends());
  SaveRegions(page, save_frxrgn, false);
  SaveRegions(page, save_binfrxrgn, true);
  SaveImage(page.GetImage(II_BW), save_bintiff.FileFor(page), save_bintiff.Appends());
}

void DumpResult(CPage& page, TextDump text) {
  const CLetterCont& letters = page.GetLetters();
  OcrWriteLcs(&letters, save_lcs.FileFor(page));
  if ((save_enable || text == TextDump::kAlways) && !save_text.empty())
    letters.WriteText(save_text.FileFor(page), false, save_text.Appends());
  if (!save_xis.empty()) letters.WriteText(save_xis.FileFor(page), true);
  SaveDebugPage(page, save_CPage.FileFor(page));
}

void DumpFinalZones(CPage& page) {
  // Does not append, whatever the state of the switch.
  SaveZoneList(page, save_finalzone.FileFor(page), false, false);
  SaveZonePicture(page);
}

void SaveDebugPage(const CPage& page, const std::string& path) {
  if (path.empty()) return;
  // A copy takes the flags and the file, so that the caller's page keeps its own.
  CPage copy(&page, false);
  copy.SetSFlags(SerializationFlag::kLetters, true);
  copy.SetSFlags(SerializationFlag::kFrames, true);
  if (!Failed(copy.OpenFile(path.c_str()))) copy.Save();
}

EngineImageDumpPause::EngineImageDumpPause() {
  // With the switch already empty, saved_ stays empty and the destructor changes nothing. A pause
  // inside another therefore leaves the restoring to the outer one.
  if (save_tiff.empty()) return;
  saved_ = save_tiff.get_value();
  save_tiff.set_value("");
}

EngineImageDumpPause::~EngineImageDumpPause() {
  if (!saved_.empty()) save_tiff.set_value(saved_.c_str());
}

}  // namespace velmora
