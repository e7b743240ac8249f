// The PageAnchor element of XML zone files.
#pragma once

#include <span>

#include "core/xml/xml_tree.h"
#include "page/anchors/anchor.h"

namespace velmora {

class CPage;
class CZone;
class XMLFileWriter;

// Nothing for a zone without an anchor, or with one whose content cannot be stored.
void WriteAnchorXML(XMLFileWriter& writer, const CZone& zone, const CPage& page);

// Null, or an xml_exc, for a damaged element, and for one whose contents are of different kinds. The zones of one file
// may carry anchors of every kind, as a template does that has both text and bitmap anchors.
std::unique_ptr<CAnchor> ReadAnchorXML(const DOM_ELEMENT& element, const CPage& page);

// Older files keep the anchors apart from the zones: the page's ignore zones get them in turn, or none if one is
// unreadable. Throws xml_exc for a bad index.
void ReadPageAnchorsXML(std::span<const DOM_ELEMENT* const> elements, CPage& page);

// The tunable that makes every loader turn letter anchors into text anchors.
bool LetterAnchorsBecomeText();

}  // namespace velmora
