// The form fields that zone files and the zone calls make and store.
#pragma once

#include <span>

#include "core/xml/xml_tree.h"
#include "page/form/zone_forms.h"

namespace velmora {

class CPage;
class CZone;
class XMLFileWriter;

// The field's element in a zone file (CFormField::WriteXML).
void WriteFormFieldXML(XMLFileWriter& writer, const CFormField& field, const CPage& page);
// The field that one of the five field elements describes; null when it is damaged (CFormField::CreateForZone). The
// element's ids are those of page/zonefile/zone_tokens.h, here and below.
FormFieldPtr ReadFormFieldXML(const DOM_ELEMENT& element, const CPage& page);

// Give an empty zone the field, and the area, that an element of a form document describes (ReadQVXML); false, or an
// xml_exc, when it is damaged. The last makes a group of a chain of check boxes.
bool ReadFormDocumentFillText(const DOM_ELEMENT& group, const CPage& page, CZone& zone);
bool ReadFormDocumentComb(const DOM_ELEMENT& group, const CPage& page, CZone& zone);
bool ReadFormDocumentCheckBox(const DOM_ELEMENT& box, const CPage& page, CZone& zone);
bool ReadFormDocumentGroup(std::span<const DOM_ELEMENT* const> chain, const CPage& page, CZone& zone);

struct FieldSides {
  bool left = true, top = true, right = true, bottom = true;
};

// A fill-text field over (0, 0) to `size`, with one input line unless that is null. Both have the appearance
// InitDefaultSingleLineFormFiled and the given borders.
FormFieldPtr NewSingleLineField(SIZE size, FieldSides borders, const RECT* input_line);

}  // namespace velmora
