// Classifier project files: opened as a project, whose classes, documents and attributes are then walked.
#include <velmora/velmora.h>

#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // In a folder of its own: a project opens its file by the project's folder joined with its name, and a bare
  // name's folder "." would lead away from the memory file.
  const velmora::fuzz::InputFile input(data, size, "/fuzz.dcproj");
  HDCPROJECT project = nullptr;
  if (kRecOpenDCProjectU8(0, input.Path(), &project) != REC_OK) return 0;
  HDCCLASS owner = nullptr;
  for (RECERR next = kRecGetFirstDCClass(project, &owner); next == REC_OK; next = kRecGetNextDCClass(owner, &owner)) {
    WCHAR* key = nullptr;
    WCHAR* value = nullptr;
    if (kRecGetNextDCClassAttributeW(owner, nullptr, &key, &value) == REC_OK) {
      kRecFree(key);
      kRecFree(value);
    }
    HDCDOCUMENT document = nullptr;
    for (RECERR more = kRecGetFirstDCDocument(owner, &document); more == REC_OK;
         more = kRecGetNextDCDocument(document, &document)) {
      char* path = nullptr;
      int page = 0;
      if (kRecGetDCDocumentOriginalPathU8(document, &path, &page) == REC_OK) kRecFree(path);
    }
  }
  kRecCloseDCProject(project);
  return 0;
}
