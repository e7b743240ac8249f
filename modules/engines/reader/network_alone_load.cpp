// The recogniser calls the function that fills its table of look-alike letters, and the image library's function that
// draws a bitmap font, through the dynamic linker, so that the definitions below, loaded with this reader before both
// libraries, take the calls. Outside a NetworkAloneLoad they hand each call on to the library's own; inside one they
// return at once: the table stays as the recogniser leaves it when its compiled list cannot be opened (the unicharset
// as the network's data gave it, and no look-alikes), and the font is none, as in a recogniser built without debugging
// fonts, which then captions no picture. A host that brought either library in itself keeps that library's definition,
// and the reading stays the same, only its load slower. A recogniser of another version, whose function has another
// name, ignores the definition here.
#include "engines/reader/network_alone_load.h"

#include <dlfcn.h>

namespace velmora::reader {
namespace {

thread_local bool network_alone_now = false;

// The library's own definition of the function of that name, wherever it is loaded.
template <typename Function>
Function* LibrarysOwn(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

NetworkAloneLoad::NetworkAloneLoad(bool network_alone) : outer_(network_alone_now) {
  network_alone_now = network_alone;
}

NetworkAloneLoad::~NetworkAloneLoad() { network_alone_now = outer_; }

bool LoadsNetworkAlone() { return network_alone_now; }

}  // namespace velmora::reader

// The recogniser's member function void tesseract::UnicharAmbigs::LoadUniversal(const UNICHARSET& encoder_set,
// UNICHARSET* unicharset), under its linkage name; a member function takes its object first.
#define VELMORA_LOAD_UNIVERSAL "_ZN9tesseract13UnicharAmbigs13LoadUniversalERKNS_10UNICHARSETEPS1_"

using LoadUniversalFunction = void(void* table, const void* encoder_set, void* unicharset);

[[gnu::visibility("default")]] void LoadUniversalLookalikes(void* table, const void* encoder_set,
                                                            void* unicharset) asm(VELMORA_LOAD_UNIVERSAL);

void LoadUniversalLookalikes(void* table, const void* encoder_set, void* unicharset) {
  if (velmora::reader::LoadsNetworkAlone()) return;
  static auto* const librarys_own = velmora::reader::LibrarysOwn<LoadUniversalFunction>(VELMORA_LOAD_UNIVERSAL);
  if (librarys_own) librarys_own(table, encoder_set, unicharset);
}

extern "C" {

struct L_Bmf;

// The image library's L_BMF* bmfCreate(const char* dir, l_int32 fontsize): a font drawn from the library's own
// outlines when `dir` is null, or read from the files in `dir`; null when it cannot be made.
[[gnu::visibility("default")]] L_Bmf* bmfCreate(const char* dir, int fontsize) {
  if (velmora::reader::LoadsNetworkAlone()) return nullptr;
  static auto* const librarys_own = velmora::reader::LibrarysOwn<L_Bmf*(const char*, int)>("bmfCreate");
  return librarys_own ? librarys_own(dir, fontsize) : nullptr;
}
}
