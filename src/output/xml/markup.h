// What the XML formats share.
#pragma once

#include "core/xml/xml_writer.h"

namespace velmora {

inline constexpr std::u16string_view kXmlSchemaInstance = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::u16string_view kGeneratorComment = u"XML document generated using OCR technology from Dreml Inc.";
inline constexpr std::u16string_view kSoftwareCreator = u"Dreml Inc.";
inline constexpr std::u16string_view kSoftwareName = u"Quiravel";

// The encoding of the two page-XML forms, which follows the active code page as far as XML can.
CODEPAGE PageXmlEncoding();

// The attributes l, t, r and b.
void AddEdges(XMLFileWriter& xml, const RECT& rect);

// <name>text</name>
void WriteTextElement(XMLFileWriter& xml, XMLFileWriter::Name name, std::u16string_view text);

// Closes the file; its failure, if any, outweighs that of the pages.
RECERR FinishDocument(XMLFileWriter& xml, RECERR pages_result);

}  // namespace velmora
