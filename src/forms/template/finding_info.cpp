/*
 * Builds a finding's text as XML attributes separated by single spaces. The typed setters all end
 * in the string form of Add, the one place that escapes values, and each returns the object for
 * chaining.
 */
#include "forms/template/finding_info.h"

#include "support/format.h"
#include "support/text.h"

namespace velmora {

FindingInfo& FindingInfo::Add(std::string_view name, std::string_view value) {
  if (!text_.empty()) text_ += ' ';
  text_ += name;
  text_ += "=\"";
  // Names are written unescaped; in values, a&b becomes a&#38;b.
  for (const char c : value) {
    if (c == '<' || c == '&' || c == '"')
      text_ += Format("&#%d;", c);
    else
      text_ += c;
  }
  text_ += '"';
  return *this;
}

FindingInfo& FindingInfo::Add(std::string_view name, int value) { return Add(name, Format("%d", value)); }

FindingInfo& FindingInfo::Rect(const RECT& rect) {
  return Add("left", rect.left).Add("top", rect.top).Add("right", rect.right).Add("bottom", rect.bottom);
}

FindingInfo& FindingInfo::Text(std::u16string_view text) { return Text(std::string_view(ToUtf8(text))); }

}  // namespace velmora
