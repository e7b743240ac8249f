// Zone location: chooses how a page is to be zoned, and has that done. Everything here works in the thread's current
// collection, on a page that the caller keeps alive.
#pragma once

#include <velmora/types.h>

#include "core/tunables/tunable.h"

namespace velmora {

class CLetterCont;
class CPage;

// Whether such pages go to the Zelto engine rather than to the Asian module.
extern INT_THRESHOLD asian_Zelto;

// Replaces the page's OCR zones, lines and frames. ZONE_NOTFOUND_WARN when it finds no zone.
RECERR ZoneLocate(CPage& page);

// Kernel.Decomp.PageDesc with its impossible values dropped, and the defaults for this page filled in.
unsigned CorrectedPageDesc(const CPage& page);

// The engines. The second gives API_MODULEMISSING_ERR without its module.
RECERR ZoneLocateDecomp(CPage& page);
RECERR ZoneLocateZelto(CPage& page);

// The flags that the Zelto engine's zoning takes.
enum ZeltoZoneFlag : unsigned {
  kZeltoUnsorted = 0x1,  // an Asian page that it only pre-zones
  kZeltoJapanese = 0x2,
  kZeltoSimplifiedChinese = 0x4,
  kZeltoTraditionalChinese = 0x8,
  kZeltoKorean = 0x10,
  kZeltoArabic = 0x20,
  kZeltoNoVerticalText = 0x40,
  kZeltoNoCharSelection = 0x100,  // the first of the bits from Kernel.Decomp.Flags
  kZeltoHebrew = 0x80000,
  kZeltoSureText = 0x100000,
  kZeltoFreeForm = 0x200000,
  kZeltoThai = 0x800000,
};

// Zones the page by the Zelto engine's text segmentation of `letters`, or if null of its own, and orders the zones.
RECERR DecompText(CPage& page, const CLetterCont* letters);

// Finds the grid of a table user zone; API_PARAMETER_ERR for any other zone. With `force`, it stays a table whatever
// it holds.
RECERR ZoneLocateTable(CPage& page, int user_zone, bool force);
// The same, and then reduces the grid to its columns.
RECERR ZoneLocateTableColumns(CPage& page, int user_zone);

}  // namespace velmora
