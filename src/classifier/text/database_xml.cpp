#include "classifier/text/database_xml.h"

#include "support/format.h"
#include "support/text.h"

namespace velmora::DC {
namespace {

constexpr std::u16string_view kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
constexpr char16_t kLineEnd = u'\n';

void AppendEscaped(std::u16string& text, std::u16string_view value) {
  for (const char16_t unit : value) {
    switch (unit) {
      case u'&': text += u"&amp;"; break;
      case u'<': text += u"&lt;"; break;
      case u'>': text += u"&gt;"; break;
      case u'"': text += u"&quot;"; break;
      default:
        // Line ends and other control characters would be changed by the reader's handling of white space.
        if (unit < 0x20) {
          text += ToUtf16(Format("&#%d;", static_cast<int>(unit)));
        } else {
          text += unit;
        }
    }
  }
}

}  // namespace

DatabaseXmlWriter::DatabaseXmlWriter(std::u16string_view root) : root_(root) {
  text_.append(kDeclaration).append(1, kLineEnd);
  text_.append(u"<").append(root_).append(u">").append(1, kLineEnd);
}

void DatabaseXmlWriter::StartRecord(std::u16string_view record) { text_.append(u"<").append(record); }

void DatabaseXmlWriter::AddAttribute(std::u16string_view name, std::u16string_view value) {
  text_.append(u" ").append(name).append(u"=\"");
  AppendEscaped(text_, value);
  text_.append(u"\"");
}

void DatabaseXmlWriter::AddAttribute(std::u16string_view name, int value) {
  AddAttribute(name, ToUtf16(Format("%d", value)));
}

void DatabaseXmlWriter::EndRecord() { text_.append(u"/>").append(1, kLineEnd); }

std::u16string DatabaseXmlWriter::Finish() {
  text_.append(u"</").append(root_).append(u">").append(1, kLineEnd);
  return std::move(text_);
}

bool ReadDatabaseXml(std::u16string_view xml, XML_READER::Table names, int record_id,
                     const std::function<void(const XML_READER::ELEMENT&)>& read) {
  XML_READER reader(names);
  if (Failed(reader.start_mem(ToUtf8(xml)))) return false;
  try {
    XML_READER::ELEMENT element;
    while (!reader.at_end()) {
      const XML_READER::Item item = reader.get_element(&element);
      if (item < 0) return false;
      if (item == XML_READER::kEndOfDocument) break;
      if ((item == XML_READER::kStartTag || item == XML_READER::kEmptyTag) && element.id == record_id) read(element);
    }
  } catch (const xml_exc&) {
    return false;
  }
  return true;
}

std::u16string AttributeText(const XML_READER::TOKEN& attribute) {
  // The lists that hosts hand over may name characters by their HTML entities ("&euro;"), which XML alone does not
  // know.
  XML_READER::TOKEN withHtmlEntities = attribute;
  withHtmlEntities.markup = XML_READER::MKL::kHtml;
  std::string buffer;
  const std::optional<std::string_view> value = withHtmlEntities.get_value_u8str_poi(buffer);
  // A name that neither XML nor the HTML table knows cannot be read back as the host meant it; an empty word or
  // pattern in its place would be kept as if it had been given.
  if (!value) throw xml_exc(xml_exc::kMalformed);
  return ToUtf16(*value);
}

}  // namespace velmora::DC
