// Zoning of form zones through the form-recognition module, and the form pages that its results become.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CLetterCont;
class CPage;
class CXFFormPage;

// Makes an OCR zone of each form user zone, or of the whole page in whole-page form mode, and has the module find
// the fields of each; ZONE_TEMPLATE_WARN when the module found them only in part.
RECERR ZoneLocateForm(CPage& page);

// A form page that keeps `letters` and its zone index, read from a module result when `path` is given; null when that
// cannot be read. Runs in collection `sid`.
CXFFormPage* ImgNewForm(int sid, const char* path, CLetterCont* letters, int zone_index);

// Names a temporary file of the form processing: folder/prefix_aPbZ suffix indexI.extension, or, without a folder or
// with "<tmp>", a new file of that name in the temporary folder. Returns `buffer`.
char* ImgFormGetTmpFileName(char* buffer, int buffer_size, const char* folder, const char* prefix,
                            const char* extension, int a, int b, const char* suffix, int index);

}  // namespace velmora
