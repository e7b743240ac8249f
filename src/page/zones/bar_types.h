// The barcode types: their names, and which of them can be read together.
#pragma once

#include <velmora/barcodes.h>

#include <cstdint>
#include <initializer_list>

namespace velmora {

// A bit for each BAR_TYPE.
using BarTypeSet = uint64_t;

constexpr BarTypeSet BarTypesOf(std::initializer_list<BAR_TYPE> types) {
  BarTypeSet set = 0;
  for (const BAR_TYPE type : types) set |= BarTypeSet{1} << type;
  return set;
}
constexpr bool HasBarType(BarTypeSet set, int type) { return (set >> type & 1) != 0; }

inline constexpr BarTypeSet kCommonBarTypes = BarTypesOf({BAR_EAN, BAR_ITF, BAR_C39, BAR_C128, BAR_CB});
inline constexpr BarTypeSet kTwoDimensionalBarTypes = BarTypesOf({BAR_PDF417, BAR_DMATRIX, BAR_QR, BAR_AZTEC});

// The types whose element is 1, and the reverse.
BarTypeSet ToBarTypeSet(const BAR_ENA enabled);
void FromBarTypeSet(BarTypeSet set, BAR_ENA enabled);

// "BAR_EAN" and "EAN 8/13". What is no type is "BAR_SIZE" and "Invalid barcode type".
const char* BarTypeId(int type);
const char* BarTypeName(int type);
// The BAR_FLAG_ bits of a type; 0 for what is no type.
int BarTypeFlags(int type);

// The types worth enabling when nothing is known of a page's codes, by the collection's settings.
BarTypeSet AutoBarTypes();

// The types that the default barcode module of the collection does not read.
BarTypeSet BarTypesUnreadByDefaultModule();

// Checks a set against the default barcode module and the rules of combination. Each conflict is recorded with the
// names of its types; `corrected`, which may be null, receives the set without them. With the `previous` set, a type
// that has been switched on since wins its conflicts.
RECERR CheckBarTypeSet(BarTypeSet set, BarTypeSet* corrected = nullptr, const BarTypeSet* previous = nullptr);

}  // namespace velmora
