/*
 * Clears the printed rule lines around form fields out of the image, one user zone or all of them.
 * For each zone that has a field and is not a check box, it turns every line recorded on the page
 * into a narrow band and hands that band to the rule-line removal port. The page is only read; the
 * image is what changes.
 */
#include "layout/tables/form_field_cleanup.h"

#include <algorithm>

#include "image/image.h"
#include "layout/ports.h"
#include "page/form/form_field.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/settings/setting.h"

namespace velmora {
namespace {

CBoolSetting sts_FormLineBoxClearEnabled("Kernel.Form.LineRemoval.LineBoxClearEnabled", STS_HIDDEN, true);

constexpr int kLineBand = 10;     // pixels on each side of a recorded line
constexpr int kZoneOverhang = 5;  // pixels that the band may reach past the zone

// Only the first member speaks for a group. An empty group, or one whose first member is null,
// loses its lines.
bool KeepsItsLines(const CFormField& field) {
  if (field.Type() == EFormFieldType::kCheckBox) return true;
  if (field.Type() != EFormFieldType::kGroup) return false;
  const auto& members = static_cast<const CFormGroupField&>(field).members;
  return !members.empty() && members.front() && members.front()->Type() == EFormFieldType::kCheckBox;
}

// The band around a recorded line in which it is removed.
RECT BandOf(const RLINE& line, const CZone& zone, const CImage& image) {
  // A horizontal line at y 100 in a zone that ends at 103 gets rows 90 to 108, since the far side
  // stops 5 pixels past the zone. The near side is limited by 0 alone.
  if ((line.flags & RL_DIRECTION_MASK) == RL_HORIZONTAL) {
    const int middle = (line.y1 + line.y2) / 2;
    return {std::min(line.x1, line.x2), line.y1 + line.y2 < 2 * kLineBand ? 0 : middle - kLineBand,
            std::max(line.x1, line.x2),
            std::min({middle + kLineBand, static_cast<int>(zone.rect.bottom) + kZoneOverhang, image.Height()})};
  }
  const int middle = (line.x1 + line.x2) / 2;
  return {line.x1 + line.x2 < 2 * kLineBand ? 0 : middle - kLineBand, std::min(line.y1, line.y2),
          std::min({middle + kLineBand, static_cast<int>(zone.rect.right) + kZoneOverhang, image.Width()}),
          std::max(line.y1, line.y2)};
}

}  // namespace

void ImgFormFieldZonesCleanup(CImage& image, const CPage& page, int zone) {
  const RuleLineRemovalPort* removal = RuleLineRemoval();
  const int first = zone == kAllFormZones ? 0 : zone;
  const int last = zone == kAllFormZones ? page.UserZoneCount() - 1 : zone;
  for (int z = first; z <= last; ++z) {
    const CZone* user = page.UserZone(z);
    if (!user || !user->formField || KeepsItsLines(*user->formField)) continue;
    const int count = page.GetUserZoneFormLineCount(z);
    const RLINE* lines = page.GetUserZoneFormLines(z);
    if (count <= 0 || !lines) continue;
    for (int i = 0; i < count; ++i) {
      const RECT band = BandOf(lines[i], *user, image);
      // A line of no length gives an empty band, which is skipped.
      if (!sts_FormLineBoxClearEnabled || band.right <= band.left || band.bottom <= band.top || !removal) continue;
      removal->RemoveRuleLines(image, band, std::span(lines + i, 1), 0);
    }
  }
}

}  // namespace velmora
