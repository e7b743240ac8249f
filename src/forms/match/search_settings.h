// The settings under which the form searches read a page: plain text, no spell checking, no colour, the standard
// decomposition without titles, colour parsing, type detection or vertical text. They are set in the current
// collection, which is the search's own copy.
#pragma once

#include <cstdint>

namespace velmora {

// Decomposition switches of the form searches.
enum FormDecompFlag : unsigned {
  kFormDecompNoTitle = 2,
  kFormDecompNoColorParse = 4,
  kFormDecompNoOcrTypeDetection = 8,
  kFormDecompNoVerticalText = 16,
  kFormDecompFormPage = 32,
};
inline constexpr unsigned kFormDecompFlags = kFormDecompNoTitle | kFormDecompNoColorParse |
                                             kFormDecompNoOcrTypeDetection | kFormDecompNoVerticalText |
                                             kFormDecompFormPage;

// Zoning and decomposition for reading a page in the current collection, under page description `page_description`.
void SetFormReadingSettings(uint32_t page_description);
// The same, with spell checking off as well.
void SetFormSearchSettings(uint32_t page_description);

}  // namespace velmora
