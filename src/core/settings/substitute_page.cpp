/*
 * Finds a page to stand in for one that failed to load, as sts_imgErrorSubstitute directs. An
 * empty setting gives back the caller's load error, ":" loads ErrImg.png from the data path, "::"
 * asks for a blank page, and other text is the path of the user's own image. An image that can't
 * be loaded falls through to the blank page.
 */
#include "core/settings/substitute_page.h"

#include "core/ports.h"
#include "core/settings/keys/image.h"
#include "support/log.h"
#include "support/paths.h"

namespace velmora {
namespace {

constexpr std::string_view kBuiltInPage = ":";
constexpr std::string_view kEmptyPage = "::";
constexpr RECERR kNoPlaceForPage = 1;
constexpr SIZE kA4Pixels{2480, 3508};
constexpr SIZE kA4Dpi{300, 300};

const char* NameOf(RECERR code) {
  const ErrorSymbol* symbol = FindErrSym(code);
  return symbol ? symbol->name : "";
}

bool LoadSubstitute(const PageMakerPort& maker, const std::string& choice, HPAGE* page) {
  const bool built_in = choice == kBuiltInPage;
  Trace(LogModule::kKernel, built_in ? "Take the default substitution page" : "Take user's substitution page");
  const RECERR result = maker.LoadPage(built_in ? JoinPath(RmGetDataPath(), "ErrImg.png") : choice, page);
  if (!Failed(result)) return true;
  Trace(LogModule::kKernel, built_in ? "ErrImg.png cannot be loaded: %s" : "Cannot be loaded: %s", NameOf(result));
  return false;
}

}  // namespace

RECERR GetSubstitutePage(HPAGE* page, RECERR load_error) {
  Trace(LogModule::kKernel, "kRecGetSubsPage");
  const std::string choice = sts_imgErrorSubstitute.Get();
  // Tested before the page pointer, so with an empty setting the caller gets its own error back
  // even for a null pointer, and *page is left untouched.
  if (choice.empty()) {
    Trace(LogModule::kKernel, "Compatibility, page skipped");
    return load_error;
  }
  if (!page) return kNoPlaceForPage;
  *page = nullptr;
  const PageMakerPort* maker = PageMaker();
  if (!maker) return ServiceNotConnected("the making of substitution pages");
  if (choice != kEmptyPage && LoadSubstitute(*maker, choice, page)) return REC_OK;

  Trace(LogModule::kKernel, "Take an empty substitution page, A4 bw 300dpi");
  const RECERR result = maker->CreateBlankPage(kA4Pixels, kA4Dpi, 1, page);
  Trace(LogModule::kKernel, "LEAVE: kRecCreateImg %x", result);
  if (!Failed(result)) return REC_OK;
  Trace(LogModule::kKernel, "RECERR: %s", NameOf(result));
  return result;
}

}  // namespace velmora
