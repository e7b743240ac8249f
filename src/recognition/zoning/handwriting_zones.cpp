// Settles the user zones that may hold print or handwriting, by how much of their ink is handwriting.
#include <algorithm>
#include <optional>

#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "engine/form/form_cleanup.h"
#include "geometry/rect.h"
#include "image/combine/bitmap_logic.h"
#include "imagefile/diagnostic_image.h"
#include "layout/handwriting/handwriting.h"
#include "page/images/binarize_inputs.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/zoning/extra_zones.h"
#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/system.h"

namespace velmora {
namespace {

// Sets the filling method of user zones marked FM_AUTO_HAND by comparing black pixel counts in two
// images: the page's own, and that of a second page on which LocateHandwritingZones keeps the
// handwriting. The search runs either once for the page or around one zone after another.
// InkCounts then judges the two counts, and its verdict goes to the zone. When
// zonesdetect_save_image is set, DecisionDump records the counts and images.
INT_THRESHOLD IMG_zone_extention("IMG_zone_extention", 10);  // pixels searched around a zone
INT_THRESHOLD zonesdetect_save_image("zonesdetect_save_image", 0);

bool IsAutoHandZone(const CZone& zone) { return zone.type == ZT_FLOW && zone.fm == FM_AUTO_HAND; }

// A failed histogram counts as no ink, which InkCounts does not take for handwriting.
int64_t BlackPixels(const CPage& page, const RECT& rect) {
  std::array<uint32_t, 256> histogram{};
  return ImageHistogram(&page, II_BW, &rect, histogram.data()) ? histogram[1] : 0;
}

struct InkCounts {
  int64_t hand = 0, all = 0;

  // Handwriting must be over 40% of the ink and over 1/500 of the zone's area, so a few specks do
  // not decide. For an area of 20,000 the floor is 40: 35 of 80 pixels pass the first test (32)
  // but not the second.
  bool IsHandwriting(const RECT& rect) const { return hand > 4 * all / 10 && hand > Area(rect) / 500; }
};

// Writes what was decided, and on which pixels, into folders beside the page's file.
class DecisionDump {
 public:
  DecisionDump(const CPage& page, const CPage& handwriting, bool zone_by_zone)
      : source_(page.GetPathName() ? page.GetPathName() : ""),
        name_(WithoutExtension(FileNameOf(source_))),
        page_(page),
        handwriting_(handwriting),
        mode_(kKeepOnlyHandwriting | zone_by_zone) {}

  void Zone(int index, const RECT& rect, const InkCounts& ink) {
    const bool hand = ink.IsHandwriting(rect);
    const std::string folder = Folder(hand ? "_hand" : "_mashine");
    if (CImage part; part.GetImageArea(handwriting_.GetImage(II_BW), &rect)) {
      SaveDiagnosticImage(part, Format("%s%s_%d.tif", folder, name_, index));
    }
    const double rate = ink.all > 0 ? static_cast<double>(ink.hand) / static_cast<double>(ink.all) : 0;
    Note(folder,
         Format(hand ? "%s file %d zone FM method: HAND. Hand: %d, mashine printed: %d, rate: %f2.1. time: %d \n"
                     : "%s file %d zone FM method: PLIXFONT. Hand: %d, mashine printed: %d, rate: %f2.1, time: %d \n",
                source_, index, ink.hand, ink.all - ink.hand, rate, RecGetTime() - start_));
  }

  void Finish() {
    Note(Folder(""), Format("%s file, sum time: %d \n", source_, RecGetTime() - start_));
    const CImage& hand = *handwriting_.GetImage(II_BW);
    SaveDiagnosticImage(hand, Folder("_hand") + name_ + ".tif");
    // XOR on a copy leaves the pixels in which the two images differ, taken as print, and spares
    // the page's own image.
    if (const ImagePtr print = page_.GetImage(II_BW)->Copy(); print && XorImgs(print.get(), &hand)) {
      SaveDiagnosticImage(*print, Folder("_mashine") + name_ + ".tif");
    }
  }

 private:
  std::string Folder(const char* kind) const {
    const std::string folder = JoinPath(FolderOf(source_), Format("zones_auto%s%i%%/", kind, mode_));
    std::ignore = MakeFolder(folder);
    return folder;
  }
  static void Note(const std::string& folder, const std::string& line) {
    std::ignore = AppendToFile(folder + (sts_ImgUseOpenCV ? "stat.txt" : "statLL.txt"), BytesOf(line));
  }

  // source_ must stay declared before name_, which is initialized from it.
  const std::string source_, name_;
  const CPage &page_, &handwriting_;
  const unsigned mode_;
  // Not reset between zones, so a zone's time is the total since the dump was made; a whole-page
  // search has ended by then and is not in it.
  const int64_t start_ = RecGetTime();
};

}  // namespace

bool HasAutoHandUserZone(const CPage& page) {
  return std::ranges::any_of(page.UserZones(), [](const auto& zone) { return IsAutoHandZone(*zone); });
}

RECERR ZoneDetectAutoHandwriteneZones(CPage& page, bool zone_by_zone, bool remove_lines) {
  Trace(LogModule::kLayout, "hPage=%p, zonebyzone=%i, need_remove_line=%i", &page, zone_by_zone, remove_lines);
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return SetError(IMG_LOCKED_ERR);
  // Put back on success, so that errors recorded by the steps in between do not reach the caller;
  // the early returns keep theirs.
  const ErrorRecord former_error = ThreadError();
  CPage handwriting(&page, false);
  if (!zone_by_zone) {
    RETURN_IF_FAILED(LocateHandwritingZones(handwriting, II_BW, nullptr, kKeepOnlyHandwriting, 0));
    // Lines go after the search and before the counting, so that they do not add to the page's
    // total ink. Going zone by zone, remove_lines has no effect.
    if (remove_lines) RETURN_IF_FAILED(ImgFormRemoveLines(page));
  }

  std::optional<DecisionDump> dump;
  if (zonesdetect_save_image) dump.emplace(page, handwriting, zone_by_zone);
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    if (!IsAutoHandZone(*page.UserZone(i))) continue;
    const RECT rect = page.UserZone(i)->Rects().front();
    if (zone_by_zone) {
      // The margin takes in strokes that cross the zone's edge, while the counts below keep to the
      // zone itself. With a margin of 10, a zone from 100 to 300 is searched from 90 to 310.
      const RECT searched = Intersection(Inflate(rect, IMG_zone_extention, IMG_zone_extention), image->Bounds());
      RETURN_IF_FAILED(LocateHandwritingZones(handwriting, II_BW, &searched, kKeepOnlyHandwriting, 0));
    }
    const InkCounts ink{BlackPixels(handwriting, rect), BlackPixels(page, rect)};
    page.SetUserZoneFM_Silent(i, ink.IsHandwriting(rect) ? FM_HANDPRINT : TextFillingMethod());
    if (dump) dump->Zone(i, rect, ink);
  }
  if (dump) dump->Finish();
  ThreadError() = former_error;
  return REC_OK;
}

}  // namespace velmora
