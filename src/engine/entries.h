// The entry points that the engine modules export. The library finds them by name and never links them: the
// declarations give both sides their types.
#pragma once

#include <velmora/engines.h>
#include <velmora/image_types.h>
#include <velmora/page.h>
#include <velmora/progress.h>
#include <velmora/zones.h>

#include <memory>
#include <span>
#include <vector>

#include "support/bytes.h"

namespace velmora {

class CImage;
class CLetterCont;
class CPage;

// The region of a zone that the Zelto engine has found, and will draw. Its outline is the zone's own rectangles.
struct POLY_BASE {};

// Marks a page that the Zelto engine has zoned (CPage::FindRecord).
struct ZeltoPageData {
  POLY_BASE region;
};

// One layer of a page that is separated for compression: a picture or a plain colour, shown through a mask if it has
// one.
struct MrcLayer {
  enum Kind : uint32_t { kForeground = 0x1, kImagette = 0x2 };
  std::shared_ptr<CImage> picture;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::shared_ptr<CImage> mask;
  COLORREF color = REC_NO_COLOR;
  uint32_t kind = 0;
};
using MrcLayers = std::vector<MrcLayer>;
// What GetMrcLayersNew is asked to separate: a background picture, and a foreground picture with its mask.
enum MrcLayerRequest : uint16_t { kMrcBackground = 0x1, kMrcForeground = 0x2, kAllMrcLayers = 0x7 };

// The flags of ZeltoLineRemoval.
enum LineRemovalFlag : unsigned {
  kLinesOfArea = 0x1,  // set by callers that clear the rules of one rectangle; they are removed as without it
  kCombTeeth = 0x10,   // also the short upright lines that stand on a rule, each from its top end
};

using LetterBoxCallback = int(const RECT* box, int, int, int vertical, void* context);
using FrameCallback = void(const CELL_INFO* frame, void* context);

extern "C" {

// ---- tindral.dll
RECERR TindralInit();
void TindralQuit();
RECERR TindralRec(CPage* page, void* check_handle, PROGMON_CB* progress, void* context, CLetterCont* letters,
                  int dot_matrix, RMTRADEOFF trade_off);

// ---- zem.dll. What the setters give holds for the calling thread's next recognition.
RECERR CoreInit(void*, void*);
void CoreQuit();
void CoreGetVer(uint16_t* version);
RECERR CoreSetLanguage(const int* enabled);
RECERR CoreSetFaxed(int faxed);
RECERR CoreGetFaxed(int* faxed);
RECERR CoreSetSureText(int sure);
RECERR CoreSetMethode(int mode, int spell, int spell_language);
RECERR CoreSetTextSizes(int low, int high);
RECERR CoreGetTextSizes(int* low, int* high);
RECERR CoreSetDot24(int dot24);
RECERR CoreSetProportional(int proportional);
RECERR CoreGetProportional(int* proportional);
RECERR CoreSetTextTopWindow(int on);
RECERR CoreSetHCHK(void* check_handle);
RECERR CoreSetCallback(PROGMON_CB* progress, void* context);
RECERR CoreLoadTree(const char* training_file);
// Adds another engine's letters as a reference; null forgets them.
RECERR CorePutLetters(const CLetterCont* reference);
// `trade_off` is a trade-off, or kCoreSecondPass when the engine reads after others, whose letters it was given.
RECERR CoreRecognize(CPage* page, CLetterCont* letters, RMTRADEOFF trade_off);
constexpr RMTRADEOFF kCoreSecondPass = static_cast<RMTRADEOFF>(16384);
// The training entries, whose arguments the library only passes on.
using CoreTrainingEntry = RECERR(void*, void*, void*, void*, void*, void*);

// ---- wyst.dll. Coordinates are those of the page's black-and-white image, or of the image that is passed.
RECERR InitZelto();
void ShutdownRecognition();
RECERR LocateZeltoZones(CPage* page, unsigned descriptor, unsigned flags, PROGMON_CB* progress, void* context);
RECERR ZeltoRecognize(CPage* page, PROGMON_CB* progress, void* context, const CLetterCont* reference,
                      CLetterCont* letters, int mode);
RECERR FreeZeltoData(CPage* page, bool keep_layers);
RECERR ZeltoPCON1(int sid, CPage* page);
RECERR ZeltoPostProcess(int sid, CPage* page, bool asian, bool arabic, bool hebrew, int options);
RECERR RenderOCRImage(CPage* page, bool has_background);
RECERR GetMrcLayersNew(CPage* page, uint16_t flags, const RECT* area, MrcLayers* layers);
RECERR GetMrcMemLayers(CPage* page, Bytes* layers);
RECERR LoadMrcMemLayers(ByteSpan layers, CPage* page);
RECERR ConsolidateBG(CImage* background, const CImage* mask);
// `area` and `lines` may be null, and `min_length` 0 for the usual one. Predicted lines are removed too.
RECERR ZeltoLineRemoval(CImage* image, const RECT* area, std::vector<RLINE>* lines, unsigned flags, int min_length,
                        std::span<const RLINE> predicted);
RECERR ZeltoSegmentation(const CImage* image, const RECT* area, LetterBoxCallback* callback, void* context);
RECERR RemoveIncompleteObjects(CImage* image, const RECT* area, int child_limit);
int CreateHorLineRects(CPage* page, std::vector<RECT>* rects);
// `content->left` is INT32_MAX for a page without content.
RECERR GetMargins(CPage* page, RECT* content);
RECERR GetCountSignatureArea(CPage* page, int* count);
RECERR GetSignatureImage(CPage* page, int index, RECT* box, std::unique_ptr<CImage>* image);
RECERR GetFrames(CPage* page, FrameCallback* callback, void* context);
int GetLineNumber(CPage* page, int letter);
RECERR SegmentText(CPage* page);
int GeneratedChars(const CImage* image);
RECERR GetPPClumps(CPage* page, CLetterCont* clumps);

// ---- bcread.dll
RECERR BarInit();
void BarQuit();
int BarGetVer();
void BarSetCallback(PROGMON_CB* progress, void* context);
// A flag for each BAR_TYPE.
RECERR BarSetEnabled(const int* types);
RECERR BarGetEnabled(int* types);
RECERR BarRecognize(CPage* page, CLetterCont* letters, RMTRADEOFF trade_off);

// ---- markrd.dll
RECERR OmrInit();
void OmrQuit();
int GetOMRVersion();
void OmrSetCallback(PROGMON_CB* progress, void* context);
RECERR OmrRecognize(CPage* page, CLetterCont* letters, RMTRADEOFF trade_off);

// ---- fldrec.dll
RECERR QTMInit();
void QTMQuit();
int QTMGetVer();
void QTMSetCallback(PROGMON_CB* progress, void* context);
RECERR QTMRecognize(void*, void*, void*);

// ---- cjkrec.dll. The parameter block is an AsianRecParams (engine/wrappers/asian.h).
RECERR AsianInit(int copy);
RECERR AsianRec_v2(CPage* page, CLetterCont* letters, int* answer, void* parameters);
void AsianQuit();
// Adds the page's OCR zones, a vertical column of text as a zone of vertical text.
RECERR AsianDecomp(CPage* page);
void AsianSetCallBack(PROGMON_CB* progress, void* context);
// Either output may be null.
RECERR AsianImgAnalyse(const CImage* image, int* skew, IMG_ROTATE* orientation);

// ---- hndrec.dll (handprint) and hndrecc.dll (the print of other scripts). Each copy is called from one thread.
int ICRInit2(void** context);
void ICRGetVer2(int* version);
void ICRQuit2(void* context);
void ICRSetCallback2(void* context, PROGMON_CB* progress, void* data);
void SetICR2HCHK(void* context, void* check_handle);
int ICRRecognize2(void* context, CPage* page, CLetterCont* letters, int trade_off);
// Engine parameters as a text of key=value lines.
int ICRTTSet2(void* context, const char* parameters);

}  // extern "C"

}  // namespace velmora
