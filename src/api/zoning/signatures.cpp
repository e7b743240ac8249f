/*
 * Counts the signatures on a page and hands out one of them as a box, a new page or both. The two
 * calls lock the page and put their question through AskZelto, which makes sure that the engine is
 * present and in use while it answers.
 */
#include <velmora/zoning.h>

#include "api/page_call.h"
#include "engine/module_store.h"
#include "engine/wrappers/zelto.h"
#include "engine/zoning_services.h"
#include "image/image.h"

using namespace velmora;

namespace {

// The engine is taken into use for one question.
template <class Question>
RECERR AskZelto(Question question) {
  if (!IsModuleAvailable(INFO_WYST)) return SetError(API_MODULEMISSING_ERR);
  OZelto& zelto = ModuleStore().Zelto();
  // The use lasts until the question has been answered, because `use` is destroyed only after the
  // return value is made. A failure to start is reported before the engine is asked.
  const ModuleUse use(zelto);
  RETURN_IF_FAILED(use.Result());
  return question(zelto);
}

}  // namespace

RECERR kRecLocateSignature(HPAGE hPage, int* pnSignatures) {
  return ApiCall("hPage=%p, pnSignatures=%p", hPage, pnSignatures)
      .NeedsLibrary()
      .Needs(pnSignatures)
      .WithLockedPage(hPage, [&](CPage& page) {
        return AskZelto([&](OZelto& zelto) { return zelto.GetCountSignatureArea(page, pnSignatures); });
      });
}

RECERR kRecGetSignatureImage(HPAGE hPage, int nSignature, RECT* pBox, HPAGE* phSignature) {
  if (phSignature) *phSignature = nullptr;
  return ApiCall("hPage=%p, nSignature=%i, pBox=%p, phSignature=%p", hPage, nSignature, pBox, phSignature)
      .NeedsLibrary()
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        std::unique_ptr<CImage> pixels;
        RETURN_IF_FAILED(AskZelto([&](OZelto& zelto) {
          // Pixels are requested only if the caller wants a page; with a null phSignature the call
          // just fills the box.
          return zelto.GetSignatureImage(page, nSignature, pBox, phSignature ? &pixels : nullptr);
        }));
        if (!phSignature) return REC_OK;
        auto signature = std::make_unique<CPage>();
        // The new page takes over the pixels and stays owned here until release, so a failed
        // attach frees it and the caller's handle stays null.
        if (!signature->Attach(II_ORIGINAL, std::move(pixels))) return LastError();
        *phSignature = signature.release();
        return REC_OK;
      });
}
