// What an exported call on a page includes: the frame, whose WithPage and WithLockedPage hand it a CPage&.
#pragma once

#include "core/api_call.h"
#include "page/page.h"
#include "page/page_ref.h"

namespace velmora {

// Refuses a missing pointer from inside a page call's body, so that the library and the page handle are checked
// first; the frame returns the refusal.
template <class... Pointers>
void RequirePointers(const Pointers*... pointers) {
  if ((!pointers || ...)) ThrowError(ApiCall::Refused(API_PARAMETER_ERR));
}

}  // namespace velmora
