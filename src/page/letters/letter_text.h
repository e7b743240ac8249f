// The letters of a zone as plain text.
#pragma once

#include <velmora/letters.h>

#include <span>
#include <string>

namespace velmora {

enum class LetterTextForm {
  kPlain,
  kBarcodes,        // with a form feed between two
  kBinaryBarcodes,  // and with what is not printable written as \xHH, below Kernel.OcrMgr.Codes.EscapeBarBinary
};

inline constexpr int kAllCells = -1;

std::u16string LettersToText(std::span<const LETTER> letters, LetterTextForm form, int cell = kAllCells);

}  // namespace velmora
