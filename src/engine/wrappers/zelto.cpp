/*
 * Starts the Zelto module, reads pages with it and passes its page and image services on to
 * callers. Calls take one of two ways: WithCopy and RecognizeWithCopy work on a copy from the
 * pool, while Direct uses the first copy beside other callers. An accurate reading first lets the
 * Tindral engine read the same zones and hands its letters to Zelto as a reference, which is why
 * PreInit and Use bring Tindral along. The member services expect the wrapper to be in use
 * already; the two free functions at the end see to that themselves.
 */
#include "engine/wrappers/zelto.h"

#include "engine/engine_copy.h"
#include "engine/engine_times.h"
#include "engine/module_store.h"
#include "engine/wrappers/tindral.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/log.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

// Each entry that this file calls through ENTRY_OF is named in this list, so a new service needs
// its name here as well as its method.
const std::initializer_list<const char*> kEntries = {
    "InitZelto",           "QuitZelto",        "LocateZeltoZones",  "ZeltoRecognize",          "FreeZeltoData",
    "ZeltoPCON1",          "ZeltoPostProcess", "RenderOCRImage",    "CancelProcess",           "DeleteMrcInfo",
    "GetMrcLayersNew",     "DeleteMrcLayers",  "GetMrcMemLayers",   "LoadMrcMemLayers",        "DeleteMrcMemLayers",
    "ConsolidateBG",       "ZeltoLineRemoval", "ZeltoSegmentation", "RemoveIncompleteObjects", "CreateHorLineRects",
    "ShutdownRecognition", "InitRecognition",  "GetMargins",        "GetCountSignatureArea",   "GetSignatureImage",
    "GetFrames",           "GetLineNumber",    "SegmentText",       "GeneratedChars",          "GetPPClumps"};

// A failure of post-processing only leaves the text unpolished.
RECERR ForgivingExceptions(RECERR result, const char* step) {
  // Only API_EXCEPTION_ERR is open to forgiveness, and only if NoteEngineFailure returns false.
  // Error codes that the module itself returns pass through unchanged, without a call to
  // NoteEngineFailure.
  return result == API_EXCEPTION_ERR && !NoteEngineFailure(step) ? REC_OK : result;
}

}  // namespace

// Unlike the other wrappers' modules, this one is handed to Started with ShutdownRecognition as
// the second entry, although the list also holds QuitZelto. No version entry is called, so
// copy->version is not set here.
std::unique_ptr<ModuleCopy> OZelto::StartCopy(Module module) {
  auto copy = std::make_unique<EngineCopy>(std::move(module), kEntries);
  copy->Started(ENTRY_OF(*copy, InitZelto)(), "ShutdownRecognition");
  return copy;
}

RECERR OZelto::PreInit() {
  RETURN_IF_FAILED(OLoadedModule::PreInit());
  Trace(LogModule::kRecognition, "Zelto implicit inits Tindral...");
  // Tindral is optional. Its result is dropped and REC_OK returned, and this guard is declared
  // before the call so that it spans all that Tindral does.
  const SavedError not_ours;
  ModuleStore().Tindral().PreInit();
  return REC_OK;
}

RECERR OZelto::Use() {
  // Kept from before Tindral is touched, so the caller learns only how this engine fared.
  const RECERR result = OLoadedModule::Use();
  // Only a Tindral module that start-up found is taken along: a missing one would be looked for again at every use
  // of this engine's services.
  if (OTindral& tindral = ModuleStore().Tindral(); tindral.GetVersion() > 0) {
    const SavedError not_ours;
    tindral.Use();
  }
  return result;
}

// A service asked of a module that is not loaded says so, rather than answer success for work it never did.
RECERR OZelto::Direct(const char* name, FunctionRef<RECERR(ModuleCopy&)> call) const {
  // The shared pointer holds the copy until the call is over, even if the wrapper lets go of it
  // meanwhile.
  const std::shared_ptr<ModuleCopy> copy = FirstCopy();
  return copy ? Guarded(name, [&] { return call(*copy); }) : SetError(API_MODULENOTINIT_ERR, FileName());
}

// Lends this engine's zones to Tindral by changing their rm for the length of one reading. Zones
// that already belong to Tindral are not put in the list, so they keep their rm afterwards.
RECERR OZelto::ReadWithTindral(CPage& page, CLetterCont& letters) const {
  std::vector<CZone*> lent;
  // Set up before the first zone is changed, so the zones are given back on every way out,
  // including an exception halfway through the loop. It is declared after the list it walks and
  // therefore runs before that list is destroyed.
  const ScopeExit take_back([&] {
    for (CZone* zone : lent) zone->rm = RM_PLIXFONT_ZLT;
  });
  for (const auto& zone : page.OCRZones()) {
    // The zone enters the list before its rm changes, so no changed zone can be missed when they
    // are given back.
    if (zone->rm == RM_PLIXFONT_ZLT) lent.emplace_back(zone.get())->rm = RM_PLIXFONT_TND;
  }
  OTindral& tindral = ModuleStore().Tindral();
  // Tindral's PureRecognize takes the callback from its own wrapper, so this engine's callback has
  // to be copied there first, or progress and stop requests would not reach the present host.
  tindral.SetCallback(GetCallback().function, GetCallback().context);
  return tindral.PureRecognize(page, letters, TO_ACCURATE);
}

// Reads once or twice. Any trade-off but TO_ACCURATE, or a Tindral without a version, gives a
// single Zelto reading with no reference. Otherwise Tindral reads into a separate container, so
// its letters reach the caller's only by way of Zelto.
RECERR OZelto::_Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  Trace(LogModule::kRecognition, "Zelto::_Recognize");
  if (trade_off != TO_ACCURATE || ModuleStore().Tindral().GetVersion() < 1)
    return PureRecognize(page, letters, trade_off, nullptr);
  CLetterCont reference;
  const RECERR result = ReadWithTindral(page, reference);
  // The host asked to stop, or the time is up: a second reading would only be cut off in its turn.
  if (result == API_USERABORT_ERR || result == API_TIMEOUT_ERR) return result;
  // Other failures of the first reading cost only the reference: after ZONE_NOTFOUND_ERR, for
  // example, Zelto still reads the page, with a null pointer in its place.
  return PureRecognize(page, letters, 0, result == REC_OK ? &reference : nullptr);
}

// The reference may be null, which means that no earlier reading is at hand. It is passed as
// const, while new letters go into the other container.
RECERR OZelto::PureRecognize(CPage& page, CLetterCont& letters, int mode, const CLetterCont* reference) {
  const TimedStep timed(sts_TimesRecZelto);
  const Callback callback = GetCallback();
  return RecognizeWithCopy("OZelto::PureRecognize", [&](ModuleCopy& copy) {
    return ENTRY_OF(copy, ZeltoRecognize)(&page, callback.function, callback.context, reference, &letters, mode);
  });
}

// Progress comes in as arguments here, so the callback set on the wrapper plays no part. The
// result is traced whether or not the call succeeds.
RECERR OZelto::LocateZones(CPage& page, unsigned descriptor, unsigned flags, PROGMON_CB* progress, void* context) {
  const TimedStep timed(sts_TimesPageParse);
  Trace(LogModule::kRecognition, "Zelto::LocateZones");
  const RECERR result = WithCopy("OZelto::LocateZones", [&](ModuleCopy& copy) {
    return ENTRY_OF(copy, LocateZeltoZones)(&page, descriptor, flags, progress, context);
  });
  Trace(LogModule::kRecognition, "Zelto::LocateZones ends: %d", result);
  return result;
}

RECERR OZelto::PCON1(int sid, CPage& page) {
  return ForgivingExceptions(
      WithCopy("OZelto::PCON1", [&](ModuleCopy& copy) { return ENTRY_OF(copy, ZeltoPCON1)(sid, &page); }), "PCON1");
}

// The page's text stays usable if this step throws, so an exception may come back as REC_OK; a
// caller cannot take REC_OK as proof that the step ran to its end.
RECERR OZelto::PostProcess(int sid, CPage& page, bool asian, bool arabic, bool hebrew, int options) {
  const RECERR result = WithCopy("OZelto::PostProcess", [&](ModuleCopy& copy) {
    return ENTRY_OF(copy, ZeltoPostProcess)(sid, &page, asian, arabic, hebrew, options);
  });
  return ForgivingExceptions(result, "PostProc");
}

RECERR OZelto::GetMrcMemLayers(CPage& page, Bytes& layers) {
  return WithCopy("OZelto::GetMrcLayers",
                  [&](ModuleCopy& copy) { return ENTRY_OF(copy, GetMrcMemLayers)(&page, &layers); });
}

RECERR OZelto::LoadMrcMemLayers(ByteSpan layers, CPage& page) {
  return WithCopy("OZelto::GetMrcLayers",
                  [&](ModuleCopy& copy) { return ENTRY_OF(copy, LoadMrcMemLayers)(layers, &page); });
}

RECERR OZelto::LocateBackgroundZones() {
  return WithCopy("OZelto::LocateBackgroundZones", [](ModuleCopy&) { return REC_OK; });
}

RECERR OZelto::FreeZeltoData(CPage& page, bool keep_layers) {
  // Runs after the module call has returned, and also when it failed or the module is not loaded.
  // ZeltoFreePageData takes this record as the sign that there is data to free, so dropping it
  // prevents a second attempt.
  const ScopeExit unmark([&] { page.DropRecord<ZeltoPageData>(); });
  return Direct("OZelto::FreeZeltoData",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, FreeZeltoData)(&page, keep_layers); });
}

RECERR OZelto::RenderOCRImage(CPage& page, bool has_background) {
  return Direct("OZelto::RenderOCRImage",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, RenderOCRImage)(&page, has_background); });
}

RECERR OZelto::GetMrcLayersNew(CPage& page, uint16_t flags, const RECT* area, MrcLayers& layers) {
  return Direct("OZelto::GetMrcLayers",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, GetMrcLayersNew)(&page, flags, area, &layers); });
}

RECERR OZelto::ConsolidateBG(CImage& background, const CImage& mask) {
  return Direct("OZelto::GetMrcLayers",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, ConsolidateBG)(&background, &mask); });
}

RECERR OZelto::GetMargins(CPage& page, RECT& content) {
  return Direct("OZelto::GetMargins", [&](ModuleCopy& copy) { return ENTRY_OF(copy, GetMargins)(&page, &content); });
}

RECERR OZelto::GetCountSignatureArea(CPage& page, int* count) {
  return Direct("OZelto::GetCountSignatureArea",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, GetCountSignatureArea)(&page, count); });
}

RECERR OZelto::GetSignatureImage(CPage& page, int index, RECT* box, std::unique_ptr<CImage>* image) {
  return Direct("OZelto::GetSignatureImage",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, GetSignatureImage)(&page, index, box, image); });
}

RECERR OZelto::GetFrames(CPage& page, FrameCallback* callback, void* context) {
  return Direct("OZelto::GetFrames",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, GetFrames)(&page, callback, context); });
}

RECERR OZelto::SegmentText(CPage& page) {
  return Direct("OZelto::SegmentText", [&](ModuleCopy& copy) { return ENTRY_OF(copy, SegmentText)(&page); });
}

RECERR OZelto::ZeltoLineRemoval(CImage& image, const RECT* area, std::vector<RLINE>* lines, unsigned flags,
                                int min_length, std::span<const RLINE> predicted) {
  return Direct("OZelto::ZeltoLineRemoval", [&](ModuleCopy& copy) {
    return ENTRY_OF(copy, ZeltoLineRemoval)(&image, area, lines, flags, min_length, predicted);
  });
}

RECERR OZelto::ZeltoSegmentation(const CImage& image, const RECT* area, LetterBoxCallback* callback, void* context) {
  // The module's segmentation belongs to its line removal, and its failures are reported under that name.
  return Direct("OZelto::ZeltoLineRemoval",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, ZeltoSegmentation)(&image, area, callback, context); });
}

RECERR OZelto::RemoveIncompleteObjects(CImage& image, const RECT* area, int child_limit) {
  return Direct("OZelto::RemoveIncompleteObjects",
                [&](ModuleCopy& copy) { return ENTRY_OF(copy, RemoveIncompleteObjects)(&image, area, child_limit); });
}

RECERR OZelto::GetPPClumps(CPage& page, CLetterCont& clumps) {
  return Direct("OZelto::GetPPClumps", [&](ModuleCopy& copy) { return ENTRY_OF(copy, GetPPClumps)(&page, &clumps); });
}

// The module's entry returns the number itself and not an error code. The lambda stores it and
// reports REC_OK, and the result of Direct is dropped, so a missing module or an exception shows
// only as the initial -1.
int OZelto::GetLineNumber(CPage& page, int letter) {
  int number = -1;
  Direct("OZelto::GetLineNumber",
         [&](ModuleCopy& copy) { return number = ENTRY_OF(copy, GetLineNumber)(&page, letter), REC_OK; });
  return number;
}

// Starts from 0, so a failed call looks the same as a page that yields no rectangles.
int OZelto::CreateHorLineRects(CPage& page, std::vector<RECT>& rects) {
  int count = 0;
  Direct("OZelto::CreateHorLineRects",
         [&](ModuleCopy& copy) { return count = ENTRY_OF(copy, CreateHorLineRects)(&page, &rects), REC_OK; });
  return count;
}

// As with CreateHorLineRects, 0 stands for failure as well as for a plain zero from the module.
int OZelto::GeneratedChars(const CImage& image) {
  int generated = 0;
  Direct("OZelto::GeneratedChars",
         [&](ModuleCopy& copy) { return generated = ENTRY_OF(copy, GeneratedChars)(&image), REC_OK; });
  return generated;
}

RECERR OcrZeltoGetMrcMemLayers(CPage& page, Bytes& layers) {
  const ModuleUse use(ModuleStore().Zelto());
  const RECERR result = use ? ModuleStore().Zelto().GetMrcMemLayers(page, layers) : use.Result();
  // Covers both a wrapper that could not be used and a module that failed midway, so the caller
  // never receives part of a block.
  if (Failed(result)) layers.clear();
  return result;
}

RECERR OcrZeltoLoadMrcMemLayers(ByteSpan layers, CPage& page) {
  // Lives until the return, so the wrapper stays in use while the module reads the block.
  const ModuleUse use(ModuleStore().Zelto());
  return use ? ModuleStore().Zelto().LoadMrcMemLayers(layers, page) : use.Result();
}

}  // namespace velmora
