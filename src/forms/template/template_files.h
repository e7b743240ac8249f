// Template files: a template page saved as an XML zone file, and libraries of them in a folder or a zip archive.
#pragma once

#include <velmora/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CFormTemplate;
class CPage;

// Saves the page's user zones. When no ignore zone carries an anchor, each ignore zone but the drop-out colour zone
// first becomes a bitmap anchor of what the black-and-white image shows under it.
RECERR SaveFormTemplate(CPage& page, const char* path);

// The template of a zone file, named `name` or else after the file, either without its extension. With
// `letters_to_text`, letter anchors become text anchors of their letters.
RECERR LoadFormTemplate(const char* path, const char* name, bool letters_to_text, CFormTemplate** loaded);

// Every template of a library, in the collection that is current. On failure nothing stays loaded.
RECERR LoadFormTemplateLibrary(const char* path, bool load_settings, std::vector<CFormTemplate*>* loaded);

// A name such as Invoice/Invoice.2 stands for page 2 of the form Invoice; any other name for page 0 of the form that
// its file-name part names.
struct TemplateNameParts {
  std::u16string formPath;
  int formPage = 0;
};
TemplateNameParts SplitTemplateName(std::u16string_view name);

// The page number of a template name whose extension is a number; -1 otherwise.
int TemplatePageNumber(std::u16string_view name);

}  // namespace velmora
