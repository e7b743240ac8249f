// What the exported form-template calls share: handles and texts handed to the caller.
#pragma once

#include <velmora/forms.h>

#include "api/zones/zone_call.h"
#include "forms/template/form_template.h"

namespace velmora {

inline HFORMTEMPLATE HandleOf(CFormTemplate* form_template) { return reinterpret_cast<HFORMTEMPLATE>(form_template); }
inline HFORMTMPLCOLLECTION HandleOf(CFormTemplateCollection* collection) {
  return reinterpret_cast<HFORMTMPLCOLLECTION>(collection);
}

// These throw PAGE_HANDLE_ERR, recorded, for a handle that is no live object of the kind.
inline CFormTemplate& RequireTemplate(HFORMTEMPLATE handle) {
  CFormTemplate* found = CFormTemplate::CheckHandle(handle);
  if (!found) ThrowError(PAGE_HANDLE_ERR);
  return *found;
}
inline CFormTemplateCollection& RequireCollection(HFORMTMPLCOLLECTION handle) {
  CFormTemplateCollection* found = CFormTemplateCollection::CheckHandle(handle);
  if (!found) ThrowError(PAGE_HANDLE_ERR);
  return *found;
}

// A text in the caller's form, also when it is empty.
template <class Char>
RECERR HandOutWholeText(std::u16string_view text, Char** copy) {
  if constexpr (std::is_same_v<Char, char>) {
    *copy = TextForCaller(ToUtf8(text));
  } else {
    *copy = TextForCaller(text);
  }
  return *copy ? REC_OK : SetError(MEM_NOMEMORY_ERR);
}

}  // namespace velmora
