/*
 * Chooses an encoding and writes the small pieces of markup that several XML writers share, up to
 * closing their file.
 */
#include "output/xml/markup.h"

#include <velmora/code_pages.h>

namespace velmora {

CODEPAGE PageXmlEncoding() {
  // An automatic code page gives UTF-16 whichever page is active. Explicit pages other than
  // Unicode and UTF-8 give ASCII.
  if (ChrActCPIsAuto() || ChrGetActCP() == CODEPAGE_UNICODE) return CODEPAGE::kUtf16;
  return ChrGetActCP() == CODEPAGE_UTF8 ? CODEPAGE::kUtf8 : CODEPAGE::kAscii;
}

void AddEdges(XMLFileWriter& xml, const RECT& rect) {
  xml.AddAttribute(u"l", rect.left);
  xml.AddAttribute(u"t", rect.top);
  xml.AddAttribute(u"r", rect.right);
  xml.AddAttribute(u"b", rect.bottom);
}

void WriteTextElement(XMLFileWriter& xml, XMLFileWriter::Name name, std::u16string_view text) {
  xml.BeginNode(name, false);
  xml.WriteXmlText(text);
  xml.EndNode(name);
}

RECERR FinishDocument(XMLFileWriter& xml, RECERR pages_result) {
  RETURN_IF_FAILED(xml.Close());
  return pages_result;
}

}  // namespace velmora
