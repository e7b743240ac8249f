// The recogniser's load calls the function that fills its table of look-alike letters through the dynamic linker, so
// that the definition below, loaded with this reader before the recogniser itself, takes the call. Outside a
// NetworkAloneLoad it hands the call on to the recogniser's own; inside one it returns at once, leaving the table as
// the recogniser leaves it when its compiled list cannot be opened: the unicharset as the network's data gave it and
// no look-alikes. A host that brought the recogniser in itself keeps the recogniser's definition, and the reading stays
// the same, only its load slower. A recogniser of another version, whose function has another name, ignores this one.
#include "engines/reader/lookalike_table.h"

#include <dlfcn.h>

namespace velmora::reader {
namespace {

thread_local bool leave_out = false;

}  // namespace

NetworkAloneLoad::NetworkAloneLoad(bool network_alone) : outer_(leave_out) { leave_out = network_alone; }

NetworkAloneLoad::~NetworkAloneLoad() { leave_out = outer_; }

bool LeavesOutLookalikes() { return leave_out; }

}  // namespace velmora::reader

// The recogniser's member function void tesseract::UnicharAmbigs::LoadUniversal(const UNICHARSET& encoder_set,
// UNICHARSET* unicharset), under its linkage name; a member function takes its object first.
#define VELMORA_LOAD_UNIVERSAL "_ZN9tesseract13UnicharAmbigs13LoadUniversalERKNS_10UNICHARSETEPS1_"

using LoadUniversalFunction = void(void* table, const void* encoder_set, void* unicharset);

[[gnu::visibility("default")]] void LoadUniversalLookalikes(void* table, const void* encoder_set,
                                                            void* unicharset) asm(VELMORA_LOAD_UNIVERSAL);

void LoadUniversalLookalikes(void* table, const void* encoder_set, void* unicharset) {
  if (velmora::reader::LeavesOutLookalikes()) return;
  static auto* const recognisers_own =
      reinterpret_cast<LoadUniversalFunction*>(dlsym(RTLD_NEXT, VELMORA_LOAD_UNIVERSAL));
  if (recognisers_own) recognisers_own(table, encoder_set, unicharset);
}
