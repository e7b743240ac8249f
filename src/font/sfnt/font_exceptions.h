// The failures of the font model. Each has a fixed text and carries no data; malformed font data is answered by
// results (false, empty text, a dropped subtable), and these are left for what a caller cannot go on without.
#pragma once

#include <exception>

namespace velmora::font {

class TrueTypeFontInitializationFailedException : public std::exception {
 public:
  const char* what() const noexcept override { return "TrueTypeFont initialization failed!"; }
};

class TrueTypeFontInconsistencyException : public std::exception {
 public:
  const char* what() const noexcept override { return "TrueTypeFont cache inconsistent with the font file!"; }
};

class CantOpenFontFileException : public std::exception {
 public:
  const char* what() const noexcept override { return "Can't open font file!"; }
};

class CantReadFromStreamException : public std::exception {
 public:
  const char* what() const noexcept override { return "Can't read from stream!"; }
};

class InvalidEncodingIndexException : public std::exception {
 public:
  const char* what() const noexcept override { return "TrueTypeEncoding not found by index!"; }
};

class InvalidEncodingIdentifierException : public std::exception {
 public:
  const char* what() const noexcept override { return "TrueTypeEncoding not found by identifier!"; }
};

}  // namespace velmora::font
