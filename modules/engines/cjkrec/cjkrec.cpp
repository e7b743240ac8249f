// The Asian engine: Chinese, Japanese and Korean, horizontal and vertical, and Arabic. It also zones pages and tells
// their orientation.
#include <atomic>

#include "engine/entries.h"
#include "engine/wrappers/arabic.h"
#include "engines/reader/block_reader.h"
#include "image/image.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// The callback is the caller's, and each thread that calls holds a copy of its own.
thread_local reader::Progress progress{.stage = PID_RECOGNITION1};

}  // namespace

RECERR AsianInit(int /*copy*/) { return reader::Start(); }

void AsianQuit() { reader::Stop(); }

void AsianSetCallBack(PROGMON_CB* callback, void* context) {
  progress.callback = callback;
  progress.context = context;
}

RECERR AsianRec_v2(CPage* page, CLetterCont* letters, int* answer, void* /*parameters*/) {
  if (answer) *answer = 0;
  const reader::BlockRequest request = {.module = RM_ASIAN, .marked_as = RM_ASIAN, .progress = progress};
  const RECERR arabic_or_asian = reader::ReadBlocks(*page, request, *letters);
  if (arabic_or_asian != NO_TXT_WARN) return arabic_or_asian;
  // The Arabic wrapper hands over the zones of RM_ARABIC, with the English reading switched off where its Latin engine
  // has read the Latin words of the page already.
  return reader::ReadBlocks(*page,
                            {.module = RM_ARABIC,
                             .marked_as = RM_ASIAN,
                             .progress = progress,
                             .latin_read_apart = sts_ArabicEnableEnglish < 0},
                            *letters);
}

RECERR AsianDecomp(CPage* page) try {
  // Zone location drops the former OCR image, and a page fresh from its file has no black-and-white image until one
  // is asked for.
  const CImage* image = page->GetImage(II_OCR);
  if (!image) image = page->CreateImage(II_BW);
  if (!image || image->GetBitsPerPixel() != 1) return SetError(IMG_NOIMAGE_ERR);
  std::vector<reader::TextBlock> blocks;
  {
    const ImageReadLock reading(*image);
    if (!reading) return GetImgErrorCode();
    blocks = reader::FindTextBlocks(*image);
  }
  for (const reader::TextBlock& block : blocks) {
    ZONE zone{};
    zone.rect = block.box;
    zone.type = block.vertical ? ZT_VERTTEXT : ZT_FLOW;
    zone.fm = FM_DEFAULT;
    zone.rm = RM_AUTO;
    if (!page->InsertOCRZone(page->OCRZoneCount(), zone)) return GetImgErrorCode();
  }
  return REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

RECERR AsianImgAnalyse(const CImage* image, int* skew, IMG_ROTATE* orientation) {
  if (!image || image->GetBitsPerPixel() != 1) return SetError(IMG_NOIMAGE_ERR);
  return reader::AnalyseOrientation(*image, skew, orientation);
}

}  // namespace velmora
