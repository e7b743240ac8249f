/*
 * Turns raw handles into checked references and internal texts into copies that a caller can keep.
 * Failures are thrown as error codes rather than returned, so an exported call can chain these
 * steps without testing each one.
 */
#include "classifier/api/dc_call.h"

#include "classifier/project/project_settings.h"

namespace velmora::DC {

DCProject& ProjectOf(RECDCSTRUCT* handle) {
  DCProject* project = DCProject::CheckDCHandle(handle);
  if (project == nullptr) ThrowError(DC_HANDLE_ERR);
  return *project;
}

DCClass& ClassOf(RECDCSTRUCT* handle) {
  DCClass* owner = DCClass::CheckDCHandle(handle);
  if (owner == nullptr) ThrowError(DC_HANDLE_ERR);
  return *owner;
}

DCDocument& DocumentOf(RECDCSTRUCT* handle) {
  DCDocument* document = DCDocument::CheckDCHandle(handle);
  if (document == nullptr) ThrowError(DC_HANDLE_ERR);
  return *document;
}

// Both lookups from a child go through the same handle check as a caller's handle, so a null or
// stale parent throws too.
DCProject& ProjectOfClass(const DCClass& owner) { return ProjectOf(owner.GetProject()); }

DCClass& ClassOfDocument(const DCDocument& document) { return ClassOf(document.GetClass()); }

// Uses the code of a bad handle, so a caller cannot tell the two cases apart by the result.
void RequireWritable(const DCProject& project) {
  if (project.IsReadOnly()) ThrowError(DC_HANDLE_ERR);
}

// Read from the setting at each call, so a changed setting takes effect at once.
DocClassifier ApiKind() { return static_cast<DocClassifier>(docclfr_defaultclassifier.Get()); }

void HandOut(std::u16string_view text, char16_t** out, bool emptyIsNull) {
  *out = nullptr;
  // Without `emptyIsNull` an empty text is still copied, and the caller gets a non-null empty
  // string.
  if (emptyIsNull && text.empty()) return;
  *out = TextForCaller(text);
  if (*out == nullptr) ThrowError(MEM_NOMEMORY_ERR);
}

void HandOut(std::string_view text, char** out, bool emptyIsNull) {
  *out = nullptr;
  if (emptyIsNull && text.empty()) return;
  *out = TextForCaller(text);
  if (*out == nullptr) ThrowError(MEM_NOMEMORY_ERR);
}

void HandOutAsUtf8(std::u16string_view text, char** out, bool emptyIsNull) { HandOut(ToUtf8(text), out, emptyIsNull); }

void HandOutAsUtf16(std::string_view text, char16_t** out, bool emptyIsNull) {
  HandOut(ToUtf16(text), out, emptyIsNull);
}

}  // namespace velmora::DC
