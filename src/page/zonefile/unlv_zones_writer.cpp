/*
 * Writes the page's zones as text lines of left, top, width, height and zone number.
 * save_UNLV_zones opens the file, and WriteZones picks the OCR zones, or the user zones when there
 * are none, gets the rectangles through ZoneRects and formats them in ZoneLines. For OCR zones
 * they come from GetOCRZoneLayoutForUNLV, which converts them itself once the OCR image is at
 * least twice enlarged. The text is gathered whole and written with one fwrite.
 */
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "core/library_state.h"
#include "core/settings/enum_types.h"
#include "page/page.h"
#include "page/zonefile/unlv_zones.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "support/format.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora {

namespace {

// Above this ratio the OCR image was enlarged, and its zones are taken back through the page's transforms.
constexpr float kEnlargedOcrImage = 2.0F;

using FilePointer = std::unique_ptr<FILE, decltype(&std::fclose)>;

bool IsRecognised(ZONETYPE type) { return type != ZT_GRAPHIC && type != ZT_IGNORE; }

struct ZoneSource {
  ZoneList list;
  IMAGEINDEX image;
};

RECERR ZoneRects(const CPage& page, const ZoneSource& source, int zone, std::vector<RECT>* rects) {
  if (source.list == ZoneList::kOcr) return GetOCRZoneLayoutForUNLV(page, source.image, rects, zone);
  return UserZoneGetLayout(page, source.image, rects, zone);
}

// Module names are written only when the recognised zones do not all use one.
bool WritesModuleNames(const CPage& page, ZoneList list) {
  std::set<int> modules;
  for (int i = 0; i < ZoneCount(page, list); ++i) {
    const CZone* zone = ZoneAt(page, list, i);
    // Graphic and ignored zones do not count: text zones that all use RM_AUTO beside a graphic
    // with another module still give a set of one, and no names are written.
    if (IsRecognised(zone->type)) modules.insert(zone->rm);
  }
  return modules.size() > 1;
}

std::string ZoneLines(const CPage& page, const ZoneSource& source, int index, bool module_names,
                      const std::vector<RECT>& rects) {
  const CZone& zone = *ZoneAt(page, source.list, index);
  std::string text;
  for (size_t r = 0; r < rects.size(); ++r) {
    const RECT& rect = rects[r];
    // The far edges become sizes: 10, 20, 110, 60 prints as 10 20 100 40. Each rectangle of a zone
    // repeats its number, while kind, module and name stand on the first line only.
    text +=
        Format("  %5d %5d %5d %5d [%d]", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, index);
    if (r == 0) {
      text += " " + UnlvKindOf(zone.type);
      const char* module = et_RM.NameOf(zone.rm);
      const bool module_written = module_names && IsRecognised(zone.type) && module && *module;
      if (module_written) text += Format(" (%s)", module);
      // Without a module, empty brackets hold its place, so a named zone reads as Text () "Total"
      // and the name still comes after the brackets.
      if (!zone.name.empty()) text += Format("%s \"%s\"", module_written ? "" : " ()", ToUtf8(zone.name));
    }
    text += "\n";
  }
  return text;
}

bool WriteZones(FILE* file, const CPage& page, bool binary_coordinates, bool append) {
  const bool ocr = page.OCRZoneCount() > 0;
  const ZoneSource source{ocr ? ZoneList::kOcr : ZoneList::kUser, binary_coordinates ? II_BW : II_CURRENT};
  const bool module_names = WritesModuleNames(page, source.list);
  std::string text;
  if (append) text += "# appended zones:\n";
  if (!ocr) text += "# user zones\n";
  if (binary_coordinates) text += "# binary image coordinates\n";
  for (int i = 0; i < ZoneCount(page, source.list); ++i) {
    std::vector<RECT> rects;
    // A zone without a layout is left out, but the others are still numbered by their index on the
    // page.
    if (Failed(ZoneRects(page, source, i, &rects))) continue;
    text += ZoneLines(page, source, i, module_names, rects);
  }
  Trace(LogModule::kPage, "save_UNLV_zones after kRecFree");
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

RECERR ConvertEnlargedRects(const CPage& page, IMAGEINDEX ii, std::vector<RECT>& rects) {
  if (ii == II_BW || ii == II_OCR) return REC_OK;
  for (size_t r = 0; r < rects.size(); ++r) {
    RECT& rect = rects[r];
    // One is added while the edges are still in OCR pixels, before scaling. The first rectangle 0,
    // 0, 99, 49 becomes 0, 0, 100, 50; later ones move whole, so 10, 50, 59, 79 becomes 11, 51,
    // 60, 80.
    ++rect.right;
    ++rect.bottom;
    if (r > 0) {
      ++rect.left;
      ++rect.top;
    }
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (const RECERR result = page.TransOcr2Pre(corners, 2); Failed(result)) {
      // Only the failing rectangle is emptied; those before it are converted, and those after it
      // are still in OCR pixels.
      rect = {};
      return result;
    }
    rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // The current image is the preprocessed one; only the original needs the way back through preprocessing, as
    // the ordinary zone layout takes it.
    if (ii == II_ORIGINAL) RETURN_IF_FAILED(page.TransPre2Or(rect, rect));
  }
  return REC_OK;
}

}  // namespace

std::string UnlvKindOf(ZONETYPE type) {
  switch (type) {
    case ZT_FLOW: return "Text";
    case ZT_TABLE: return "Table";
    case ZT_GRAPHIC: return "Graphic";
    case ZT_AUTO: return "Auto";
    case ZT_IGNORE: return "Ignore";
    case ZT_FORM: return "Form";
    default: return std::string("=") + ZoneTypeToChar(type);
  }
}

RECERR GetOCRZoneLayoutForUNLV(const CPage& page, IMAGEINDEX ii, std::vector<RECT>* rects, int zone) {
  // Cleared first so that the error returns below leave no rectangles from an earlier call.
  rects->clear();
  if (!LibraryStarted()) return SetError(API_NOTINIT_ERR);
  if (page.GetEnhRatePre2Ocr() < kEnlargedOcrImage) return OCRZoneGetLayout(page, ii, rects, zone);
  if (page.OCRZoneCount() == 0) return SetError(ZONE_NOTFOUND_ERR);
  const CZone* found = page.OCRZone(zone);
  if (!found) return SetError(ZONE_INDEX_ERR);
  const auto own = found->Rects();
  rects->assign(own.begin(), own.end());
  return ConvertEnlargedRects(page, ii, *rects);
}

extern "C" INTBOOL save_UNLV_zones(const char* path, HPAGE handle, INTBOOL binary_coordinates, INTBOOL append) {
  if (!path || !*path) return true;
  CPage* page = CPage::CheckHandle(handle);
  if (!page) return false;
  FilePointer file(std::fopen(path, append ? "a" : "w"), std::fclose);
  if (!file) return false;
  bool written = WriteZones(file.get(), *page, binary_coordinates != 0, append != 0);
  Trace(LogModule::kPage, "save_UNLV_zones before fclose");
  // The close stands first in the condition so that it runs even after a failed write. Its own
  // failure counts too, because buffered text may reach the file only then. release() keeps the
  // deleter from closing the file again.
  written = std::fclose(file.release()) == 0 && written;
  Trace(LogModule::kPage, "save_UNLV_zones after fclose");
  Trace(LogModule::kPage, written ? "save_UNLV_zones returns true" : "save_UNLV_zones returns false");
  return written;
}

}  // namespace velmora
