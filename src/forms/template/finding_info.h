// The information text of a template-check finding: XML attributes that name the zone, and what was found where.
#pragma once

#include <velmora/types.h>

#include <string>
#include <string_view>

namespace velmora {

class FindingInfo {
 public:
  FindingInfo& Add(std::string_view name, std::string_view value);
  FindingInfo& Add(std::string_view name, int value);
  FindingInfo& ZoneIndex(int index) { return Add("zoneindex", index); }
  FindingInfo& Rect(const RECT& rect);
  FindingInfo& Text(std::string_view utf8) { return Add("text", utf8); }
  FindingInfo& Text(std::u16string_view text);

  const std::string& Get() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT: it stands for its text

 private:
  std::string text_;
};

}  // namespace velmora
