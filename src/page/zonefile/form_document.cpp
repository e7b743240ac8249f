// A form document as a zone file: its form groups and check boxes become user zones with form fields.
#include <algorithm>

#include "page/form/field_making.h"
#include "page/page.h"
#include "page/zonefile/xml_values.h"
#include "page/zonefile/zone_xml.h"

#include "page/ports.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

using Elements = std::vector<const DOM_ELEMENT*>;

Elements DescendantsOf(const DOM_ELEMENT& root, int id) {
  Elements found;
  DOM_ELEMENT::Path path;
  for (const DOM_ELEMENT* element = root.get_first_descendant(path); element;
       element = DOM_ELEMENT::get_next_descendant(element, path)) {
    if (element->id == id) found.push_back(element);
  }
  return found;
}

// A field that cannot be read gives no zone.
void AppendFieldZone(CPage& page, FunctionRef<bool(CZone&)> read) {
  CZone zone;
  if (read(zone) && !page.InsertUserZone(page.UserZoneCount(), zone)) RefuseContent();
}

void ReadFormGroup(const DOM_ELEMENT& group, CPage& page) {
  const std::string type = group.get_attr_value_u8str(ZoneToken("type"));
  if (type != "comb" && type != "multiLine" && type != "none") RefuseContent();
  AppendFieldZone(page, [&](CZone& zone) {
    return type == "comb" ? ReadFormDocumentComb(group, page, zone) : ReadFormDocumentFillText(group, page, zone);
  });
}

// The box whose "formId" is the "nextForm" of `boxes[current]`, searched from there on and around.
std::optional<size_t> NextInChain(const Elements& boxes, size_t current) {
  const XML_READER::TOKEN* link = boxes[current]->has_attr(ZoneToken("nextForm"));
  if (!link) return std::nullopt;
  const std::string wanted = link->get_value_u8str();
  for (size_t step = 1; step < boxes.size(); ++step) {
    const size_t candidate = (current + step) % boxes.size();
    const XML_READER::TOKEN* id = boxes[candidate]->has_attr(ZoneToken("formId"));
    if (id && id->get_value_u8str() == wanted) return candidate;
  }
  return std::nullopt;
}

// Links that run in a circle end where they would repeat a box.
Elements ChainFrom(const Elements& boxes, size_t first) {
  Elements chain;
  for (std::optional<size_t> box = first; box; box = NextInChain(boxes, *box)) {
    if (std::ranges::count(chain, boxes[*box]) != 0) break;
    chain.push_back(boxes[*box]);
  }
  return chain;
}

// Chooses the corner anchors of the form from the document's text lines.
RECERR LoadFormFieldsFromXML(CPage& page, const DOM_ELEMENT& root) {
  const FormDocumentAnchorPort* chooser = InstalledPagePorts().form_document_anchors;
  if (!chooser) return ServiceNotConnected("the anchors of a form document");
  return chooser->ChooseCornerAnchors(page, root);
}

}  // namespace

RECERR ReadFormDocument(const DOM_ELEMENT& root, CPage& page) {
  if (!page.GetImage(II_BW)) page.SetEnhRatePre2Ocr(false);
  for (const DOM_ELEMENT* group : DescendantsOf(root, ZoneToken("formGroup"))) ReadFormGroup(*group, page);

  Elements linked;
  for (const DOM_ELEMENT* box : DescendantsOf(root, ZoneToken("checkBox"))) {
    if (box->has_attr(ZoneToken("formId")) || box->has_attr(ZoneToken("nextForm"))) {
      linked.push_back(box);
    } else {
      AppendFieldZone(page, [&](CZone& zone) { return ReadFormDocumentCheckBox(*box, page, zone); });
    }
  }
  for (size_t i = 0; i < linked.size(); ++i) {
    if (linked[i]->has_attr(ZoneToken("formId"))) continue;
    AppendFieldZone(page, [&](CZone& zone) { return ReadFormDocumentGroup(ChainFrom(linked, i), page, zone); });
  }
  RETURN_IF_FAILED(LoadFormFieldsFromXML(page, root));
  return REC_OK;
}

}  // namespace velmora
