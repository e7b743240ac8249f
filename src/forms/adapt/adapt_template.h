// A template adapted to a new edition of its form: both editions read, and the template's zones moved by the words
// that they share.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CFormTemplate;
class CPage;

// The adapted zones become the user zones of `page`, the new edition. Both pages are read in a copy of collection
// `sid`; `original` itself is left as it is. A failed reading leaves `page` without its recognition.
RECERR AdaptFormTemplate(int sid, CPage& page, const CFormTemplate& form_template, const CPage& original);

// The same with a template file and the first page of an image file of the original form.
RECERR AdaptFormTemplateFile(int sid, CPage& page, const char* template_path, const char* original_path);

}  // namespace velmora
