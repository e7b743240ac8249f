#pragma once

#include <velmora/types.h>

#include <span>
#include <string>
#include <string_view>

namespace velmora {

class CLetterCont;

// A link annotation of a PDF page, in the letters' coordinates.
struct PdfLinkField {
  enum Type { kOther = 0, kGoTo = 1, kLaunch = 2, kUri = 3 };
  RECT rect;
  Type type;
  std::string target;
};

// Gives each letter the link that it lies under.
void OOPP_ConnectPDFlinks2LETTERS(std::span<const PdfLinkField> fields, CLetterCont& letters);

bool HasUrlScheme(std::string_view text, bool need_slashes);

}  // namespace velmora
