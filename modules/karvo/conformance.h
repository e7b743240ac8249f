// What a written document says about itself beside its document information: the XMP metadata that repeats that
// information, and, for a PDF/A document, the part and level of PDF/A that it meets and the colour space that its
// device colours mean.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QUtil.hh>

#include <string>

#include "imagefile/pdf/properties.h"

namespace velmora::karvo {

// The identification of a PDF/A document: its part (1 to 4) and its conformance level ("A", "B" or "U"; empty for
// PDF/A-4, which has none). Part 0 for a document that is no PDF/A.
struct PdfAIdentification {
  int part = 0;
  std::string conformance;
};

// The PDF/A that a document of the given kind meets. The module writes no structure tree, so a document asked for at
// level A meets the level below it: B in part 1, U (every letter has its Unicode) in parts 2 and 3.
PdfAIdentification PdfAOf(int pdfa_kind);

// A text of the document information as the information and its metadata both hold it: without the characters that
// XML 1.0 cannot hold (the controls other than tab, line feed and carriage return, and U+FFFE and U+FFFF), so that the
// metadata stays a document that readers parse and the two tell the same text.
std::u16string DescriptionText(std::u16string_view text);

// The XMP packet of a document whose information dictionary holds the texts of `properties` and the time `created`.
std::string XmpPacket(const Karvo::CProperties& properties, const QUtil::QPDFTime& created, PdfAIdentification pdfa);

// Gives the document's catalog the metadata stream that the properties ask for, and for a PDF/A document an output
// intent with an sRGB profile, which the page pictures' device colours refer to.
void AddConformance(QPDF& document, const Karvo::CProperties& properties, const QUtil::QPDFTime& created);

}  // namespace velmora::karvo
