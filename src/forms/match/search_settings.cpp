/*
 * Assigns fixed layout and recognition settings plus the caller's page description; both functions
 * overwrite earlier values and restore nothing, so MatchTemplates calls them only while its
 * TemporaryCollection exists.
 */
#include "forms/match/search_settings.h"

#include <velmora/engines.h>
#include <velmora/zoning.h>

#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "spell/spell_settings.h"

namespace velmora {

void SetFormReadingSettings(uint32_t page_description) {
  sts_DecompPageDesc = static_cast<int>(page_description);
  sts_RetainColor = RETAINCOLOR_NO;
  sts_DecompMethod = DCM_STANDARD;
  sts_DecompFlags = static_cast<int>(kFormDecompFlags);
  sts_OcrMgrDisableZltPostProc = true;
}

void SetFormSearchSettings(uint32_t page_description) {
  sts_SpellEnabled = false;
  SetFormReadingSettings(page_description);
}

}  // namespace velmora
