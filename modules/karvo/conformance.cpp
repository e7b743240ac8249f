#include "karvo/conformance.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>

#include "karvo/srgb_profile.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora::karvo {
namespace {

// The PDF/A kinds of the properties, from the compatibility table of the settings.
enum PdfAKind : int {
  kPdfA1B = 1,
  kPdfA2B,
  kPdfA2U,
  kPdfA1A,
  kPdfA2A,
  kPdfA3B,
  kPdfA3U,
  kPdfA3A,
  kPdfA4,
  kPdfA4E,
  kPdfA4F,
};
// The revision of PDF/A-4 that its identification names.
constexpr int kPdfA4Revision = 2020;
constexpr int kRgbComponents = 3;

// The two noncharacters at the end of the basic multilingual plane.
constexpr char32_t kNoncharacterFFFE = 0xFFFE, kNoncharacterFFFF = 0xFFFF;

bool HeldByXml(char32_t c) {
  const bool control = c < ' ' && c != '\t' && c != '\n' && c != '\r';
  return !control && c != kNoncharacterFFFE && c != kNoncharacterFFFF;
}

// Text for an XML element, from UTF-16, with the markup characters escaped.
std::string XmlText(const std::u16string& text) { return EscapedMarkup(ToUtf8(DescriptionText(text))); }

// A language alternative of one default text, as the Dublin Core title and description are.
std::string Alternative(const char* element, const std::u16string& text) {
  return Format("<%s><rdf:Alt><rdf:li xml:lang=\"x-default\">%s</rdf:li></rdf:Alt></%s>\n", element, XmlText(text),
                element);
}

}  // namespace

std::u16string DescriptionText(std::u16string_view text) {
  std::u16string held;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (HeldByXml(character)) AppendUtf16(held, character);
  }
  return held;
}

PdfAIdentification PdfAOf(int pdfa_kind) {
  switch (pdfa_kind) {
    case kPdfA1B:
    case kPdfA1A: return {1, "B"};
    case kPdfA2B: return {2, "B"};
    case kPdfA2U:
    case kPdfA2A: return {2, "U"};
    case kPdfA3B: return {3, "B"};
    case kPdfA3U:
    case kPdfA3A: return {3, "U"};
    // The engineering and embedded-file forms of PDF/A-4 need content that the module does not write.
    case kPdfA4:
    case kPdfA4E:
    case kPdfA4F: return {4, ""};
    default: return {};
  }
}

std::string XmpPacket(const Karvo::CProperties& properties, const QUtil::QPDFTime& created, PdfAIdentification pdfa) {
  std::string description = "<rdf:Description rdf:about=\"\"";
  for (const char* name_space :
       {"xmlns:dc=\"http://purl.org/dc/elements/1.1/\"", "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"",
        "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"", "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\""}) {
    description += Format("\n  %s", name_space);
  }
  description += ">\n";
  // Each text repeats an entry of the document information, as PDF/A requires of both.
  if (!properties.title.empty()) description += Alternative("dc:title", properties.title);
  if (!properties.author.empty()) {
    description +=
        Format("<dc:creator><rdf:Seq><rdf:li>%s</rdf:li></rdf:Seq></dc:creator>\n", XmlText(properties.author));
  }
  if (!properties.subject.empty()) description += Alternative("dc:description", properties.subject);
  if (!properties.keywords.empty()) {
    description += Format("<pdf:Keywords>%s</pdf:Keywords>\n", XmlText(properties.keywords));
  }
  if (!properties.creator.empty()) {
    description += Format("<xmp:CreatorTool>%s</xmp:CreatorTool>\n", XmlText(properties.creator));
  }
  if (!properties.producer.empty()) {
    description += Format("<pdf:Producer>%s</pdf:Producer>\n", XmlText(properties.producer));
  }
  description += Format("<xmp:CreateDate>%s</xmp:CreateDate>\n", QUtil::qpdf_time_to_iso8601(created));
  if (pdfa.part > 0) {
    description += Format("<pdfaid:part>%i</pdfaid:part>\n", pdfa.part);
    if (!pdfa.conformance.empty()) {
      description += Format("<pdfaid:conformance>%s</pdfaid:conformance>\n", pdfa.conformance);
    }
    if (pdfa.part == 4) description += Format("<pdfaid:rev>%i</pdfaid:rev>\n", kPdfA4Revision);
  }
  description += "</rdf:Description>\n";
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n" +
         description + "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
}

void AddConformance(QPDF& document, const Karvo::CProperties& properties, const QUtil::QPDFTime& created) {
  const PdfAIdentification pdfa = PdfAOf(properties.GetPdfAKind());
  if (!properties.GetEnableMetaData() && pdfa.part == 0) return;
  QPDFObjectHandle root = document.getRoot();
  // The packet is stored as it is: PDF/A-1 forbids a filter on it, and any reader finds it without decoding.
  QPDFObjectHandle metadata = document.newStream(XmpPacket(properties, created, pdfa));
  metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  root.replaceKey("/Metadata", metadata);
  if (pdfa.part == 0 || root.getKey("/OutputIntents").isArray()) return;
  QPDFObjectHandle profile = document.newStream(SrgbProfile());
  profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(kRgbComponents));
  QPDFObjectHandle intent = document.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1) /RegistryName "
      "(http://www.color.org) /Info (sRGB IEC61966-2.1) >>"));
  intent.replaceKey("/DestOutputProfile", profile);
  root.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({intent}));
}

}  // namespace velmora::karvo
