#pragma once

#include "engine/entries.h"
#include "engine/loaded_module.h"

namespace velmora {

// The Zelto engine, which reads the zones of RM_PLIXFONT_ZLT and offers services on pages and images; engine/entries.h
// describes them. A service needs the wrapper in use, and gives API_EXCEPTION_ERR when the module throws.
class OZelto final : public OLoadedModule {
 public:
  OZelto() : OLoadedModule("wyst.dll", INFO_WYST, {FM_PLIXFONT}, Copies::kPool) {}

  // Both take the Tindral engine along.
  RECERR PreInit() override;
  RECERR Use() override;

  // ---- On a copy from the pool
  RECERR LocateZones(CPage& page, unsigned descriptor, unsigned flags, PROGMON_CB* progress, void* context);
  RECERR PureRecognize(CPage& page, CLetterCont& letters, int mode, const CLetterCont* reference);
  RECERR PCON1(int sid, CPage& page);
  RECERR PostProcess(int sid, CPage& page, bool asian, bool arabic, bool hebrew, int options);
  RECERR GetMrcMemLayers(CPage& page, Bytes& layers);
  RECERR LoadMrcMemLayers(ByteSpan layers, CPage& page);
  RECERR LocateBackgroundZones();

  // ---- On the first copy, side by side with other callers
  RECERR FreeZeltoData(CPage& page, bool keep_layers);
  RECERR RenderOCRImage(CPage& page, bool has_background);
  RECERR GetMrcLayersNew(CPage& page, uint16_t flags, const RECT* area, MrcLayers& layers);
  RECERR ConsolidateBG(CImage& background, const CImage& mask);
  RECERR GetMargins(CPage& page, RECT& content);
  RECERR GetCountSignatureArea(CPage& page, int* count);
  RECERR GetSignatureImage(CPage& page, int index, RECT* box, std::unique_ptr<CImage>* image);
  RECERR GetFrames(CPage& page, FrameCallback* callback, void* context);
  RECERR SegmentText(CPage& page);
  RECERR ZeltoLineRemoval(CImage& image, const RECT* area, std::vector<RLINE>* lines, unsigned flags, int min_length,
                          std::span<const RLINE> predicted = {});
  RECERR ZeltoSegmentation(const CImage& image, const RECT* area, LetterBoxCallback* callback, void* context);
  RECERR RemoveIncompleteObjects(CImage& image, const RECT* area, int child_limit);
  RECERR GetPPClumps(CPage& page, CLetterCont& clumps);
  int GetLineNumber(CPage& page, int letter);  // -1 on failure
  int CreateHorLineRects(CPage& page, std::vector<RECT>& rects);
  int GeneratedChars(const CImage& image);

 private:
  std::unique_ptr<ModuleCopy> StartCopy(Module module) override;
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
  RECERR ReadWithTindral(CPage& page, CLetterCont& letters) const;
  RECERR Direct(const char* name, FunctionRef<RECERR(ModuleCopy&)> call) const;
};

// A page's MRC layers as one block of memory, for callers that hold no wrapper.
RECERR OcrZeltoGetMrcMemLayers(CPage& page, Bytes& layers);
RECERR OcrZeltoLoadMrcMemLayers(ByteSpan layers, CPage& page);

}  // namespace velmora
