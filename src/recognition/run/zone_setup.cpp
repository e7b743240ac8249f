#include "recognition/run/zone_setup.h"

#include <velmora/characters.h>
#include <velmora/engines.h>

#include <algorithm>

#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "engine/engine_choice.h"
#include "engine/user_dictionary.h"
#include "engine/wrappers/arabic.h"
#include "layout/page_description.h"
#include "page/characters/page_characters.h"
#include "page/characters/page_scripts.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "recognition/combined/pass_choice.h"
#include "recognition/zoning/zone_locate.h"
#include "support/settings/collection.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr size_t kMaxCharacterSets = 32;
constexpr uint32_t kCheckWithoutUserDictionary = 0x2;  // in ZONE.chk_ctrl

struct CharacterSetKey {
  CHR_FILTER filter = FILTER_ALL;
  std::optional<std::u16string> section_characters;
  bool operator==(const CharacterSetKey&) const = default;
};

CHR_FILTER CurrentFilter() {
  CHR_FILTER filter = FILTER_ALL;
  ChrGetEnachrs(&filter);
  return filter;
}

CharacterSetKey KeyOf(const CZone& zone) {
  CharacterSetKey key;
  if (zone.type == ZT_GRAPHIC || zone.type == ZT_IGNORE) return key;
  if (zone.filter < FILTER_SIZE) key.filter = zone.filter == FILTER_DEFAULT ? CurrentFilter() : zone.filter;
  if (zone.filter & FILTER_USER_DICT && !(zone.chk_ctrl & kCheckWithoutUserDictionary)) {
    key.section_characters = UserSectionCharacters(ViewOfField(zone.chk_sect));
  }
  return key;
}

void BuildCharacterSets(CPage& page, const ZoneVector& zones, void (CPage::*set_mask)(int, unsigned)) {
  std::vector<CharacterSetKey> keys(1);
  for (size_t i = 0; i < zones.size(); ++i) {
    CharacterSetKey key = KeyOf(*zones[i]);
    size_t set = std::ranges::find(keys, key) - keys.begin();
    if (set == kMaxCharacterSets) set = 0;
    if (set == keys.size()) keys.push_back(std::move(key));
    (page.*set_mask)(static_cast<int>(i), 1u << set);
  }

  const CHR_FILTER saved = CurrentFilter();
  for (size_t set = 0; set < keys.size(); ++set) {
    const auto& [filter, characters] = keys[set];
    ChrSetEnachrs(filter);
    ChrPageSetSectionEnabled(page, characters ? characters->c_str() : nullptr, true);
    ChrPageSetZoneCharset(page, 1u << set);
  }
  ChrPageSetSectionEnabled(page, nullptr, false);
  ChrSetEnachrs(saved);
}

bool NeedsLocating(const CPage& page, const CZone& zone, bool check_engine) {
  constexpr int kPrintAndBarcodes = FM_PLIXFONT | FM_BARCODE << 8;
  if (zone.type == ZT_AUTO || zone.type == ZT_FORM) return true;
  if (zone.fm == FM_AUTO_HAND || zone.fm == FM_AUTO_BAR || zone.fm == kPrintAndBarcodes) return true;
  const bool lacks_grid = zone.type == ZT_TABLE && (!zone.table || zone.table->GetCellNumber() == 1);
  if (lacks_grid && IsAsianOrArabicPage(page)) return true;
  return check_engine && WillZeltoRun(page, OcrGetZoneEngine(page, zone));
}

}  // namespace

void SetUpZones(CPage& page) {
  auto method = sts_OcrMgrDefaultFillingMethod.As<FILLINGMETHOD>();
  if (method == FM_DEFAULT) {
    const TimedStep timed(sts_TimesRecognizeDetectFM);
    kRecDetectFillingMethod(RmGetSID(), &page, nullptr);
    method = FM_PLIXFONT;
  }
  const CHR_FILTER filter = CurrentFilter() == FILTER_DEFAULT ? FILTER_ALL : CurrentFilter();

  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (zone.fm == FM_DEFAULT) page.SetOCRZoneFM(i, method);
    if (zone.filter == FILTER_DEFAULT) page.SetOCRZoneFilter(i, filter);
    const bool is_turned = IsTurnedText(zone.type);
    if (zone.rm == RM_AUTO && zone.fm != FM_NO_OCR && !is_turned) page.SetOCRZoneRM(i, OcrGetZoneEngine(page, zone));
  }
  BuildCharacterSets(page, page.OCRZones(), &CPage::SetOCRZoneCharSetMask);
  for (int i = 0; i < page.UserZoneCount(); ++i) page.SetUserZoneCharSetMask(i, 0);
}

void SetUpZoneCharSets(CPage& page) { BuildCharacterSets(page, page.UserZones(), &CPage::SetUserZoneCharSetMask); }

bool CopyUserZonesToOCRZones(CPage& page, bool check_engine) {
  const unsigned descriptor = CorrectedPageDesc(page);
  page.SetPageDescriptor(descriptor);
  if (descriptor & LZ_FORM || (descriptor & kLayoutBits) != kFindNothing || page.UserZoneCount() == 0) return false;
  // The Arabic improvements read the Zelto engine's parse of the page, which its zoning makes.
  if (IsArabicPage(page) && ArabicImprovementsNeedPParse(&page)) return false;
  const auto needs_locating = [&](const auto& zone) { return NeedsLocating(page, *zone, check_engine); };
  if (std::ranges::any_of(page.UserZones(), needs_locating)) return false;

  for (int i = 0; i < page.UserZoneCount(); ++i) {
    if (page.UserZone(i)->type == ZT_IGNORE) continue;
    CZone zone = *page.UserZone(i);
    zone.zorder = zone.u_zone_ind = i;
    zone.region = nullptr;
    zone.Set(kZoneFromUser);
    page.InsertOCRZone(page.OCRZoneCount(), zone);
  }
  return page.OCRZoneCount() > 0;
}

void StraightenPageLines(CPage& page) {
  for (int i = 0; i < page.LineCount(); ++i) {
    RLINE line = *page.Line(i);
    const int direction = line.flags & RL_DIRECTION_MASK;
    if (direction == RL_VERTICAL) line.x1 = line.x2 = (line.x1 + line.x2) / 2;
    if (direction == RL_HORIZONTAL) line.y1 = line.y2 = (line.y1 + line.y2) / 2;
    page.SetLine(i, line);
  }
}

}  // namespace velmora
