// What the classifier's exported calls share: the handle checks, the refusal of changes to a read-only project,
// and the copies of texts that they hand out.
#pragma once

#include <velmora/classifier.h>

#include <string>
#include <string_view>

#include "classifier/project/project.h"
#include "support/error.h"
#include "support/memory.h"
#include "support/text.h"

namespace velmora::DC {

// The checked object, or a thrown DC_HANDLE_ERR, which the call's frame returns.
DCProject& ProjectOf(RECDCSTRUCT* handle);
DCClass& ClassOf(RECDCSTRUCT* handle);
DCDocument& DocumentOf(RECDCSTRUCT* handle);
// The class's project, checked too.
DCProject& ProjectOfClass(const DCClass& owner);
// A document's class and that class's project.
DCClass& ClassOfDocument(const DCDocument& document);

// A change: refused for a project opened from an archive.
void RequireWritable(const DCProject& project);

// The kind that the calls hand to the project.
DocClassifier ApiKind();

// Hands out a copy of the text; an empty text leaves the pointer null when `emptyIsNull`.
void HandOut(std::u16string_view text, char16_t** out, bool emptyIsNull = false);
void HandOut(std::string_view text, char** out, bool emptyIsNull = false);
void HandOutAsUtf8(std::u16string_view text, char** out, bool emptyIsNull = false);
void HandOutAsUtf16(std::string_view text, char16_t** out, bool emptyIsNull = false);

template <class T>
void Clear(T* out) {
  if (out != nullptr) *out = T{};
}

// A null out-pointer that must receive something.
inline void RequireOut(const void* out) {
  if (out == nullptr) ThrowError(API_PARAMETER_ERR);
}

}  // namespace velmora::DC
