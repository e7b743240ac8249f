// What zone location asks of the engine modules. Each call takes its wrapper into use for as long as it runs, returns
// the failure of that, and reports progress to the current collection.
#pragma once

#include <velmora/library.h>

#include <vector>

#include "core/library_state.h"

namespace velmora {

class CLetterCont;
class CPage;

inline bool IsModuleAvailable(KRECMODULES module) { return ModuleInfoOf(module).Version > 0; }

// Frees the page's earlier Zelto data, sets up spell checking (SetUpSpell), and runs OZelto::LocateZones.
RECERR ZeltoLocateZones(CPage& page, unsigned descriptor, unsigned zone_flags);
// OZelto::SegmentText, after `letters`, unless null, have been copied into the page.
RECERR ZeltoSegmentText(CPage& page, const CLetterCont* letters);
// The rectangles of OZelto::GetFrames; none when the wrapper cannot be used.
std::vector<RECT> RodGetEngineFrames(CPage& page);
// OZelto::FreeZeltoData, when the page holds any.
void ZeltoFreePageData(CPage& page);

// OAsian::LocateZones.
RECERR AsianLocateZones(CPage& page);

// OBar::Recognize of the page's OCR zones in its OCR image; NO_TXT_WARN when the recognition itself fails.
RECERR ReadBarcodeZones(CPage& page, CLetterCont& letters);

}  // namespace velmora
