// Letters and bitmaps in XML zone files.
#pragma once

#include <velmora/letters.h>

#include <memory>
#include <span>
#include <vector>

#include "core/xml/xml_tree.h"

namespace velmora {

class CImage;
class CLetterCont;
class CPage;
class XMLFileWriter;

// A Letter element for each; with the store that they belong to, their choices too.
void WriteLettersXML(XMLFileWriter& writer, std::span<const LETTER> letters, const CPage& page,
                     const CLetterCont* store);
void WriteLetterContXML(XMLFileWriter& writer, const CLetterCont& store, const CPage& page);

// Read the Letter children of `parent`; their choices go into `store` unless that is null. A failure leaves no letters.
bool ReadLettersXML(const DOM_ELEMENT& parent, std::vector<LETTER>* letters, const CPage& page, CLetterCont* store);
bool ReadLetterContXML(const DOM_ELEMENT& parent, CLetterCont& store, const CPage& page);

// The Image element of a 1-bit image. A failure of the codec is recorded, and leaves the element without content.
void WriteImageXML(XMLFileWriter& writer, const CImage& image);
// Null for a damaged element.
std::unique_ptr<CImage> ReadImageXML(const DOM_ELEMENT& element);

}  // namespace velmora
