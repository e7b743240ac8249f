#pragma once

#include <span>

#include "engines/reader/lines.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// Gives every symbol the tight box of its own ink. The recogniser reads a line as a whole and knows only roughly where
// a character stands, so the symbols are aligned with the ink by their places, widths and the gaps between words.
void SnapToInk(const TextLine& line, std::span<Symbol> symbols);

// Gives the symbols that touch in one blob, in their order, their shares of its ink: the blob is cut where its columns
// hold the least ink near the widths the symbols usually take.
void ShareOutInk(const Blob& blob, std::span<Symbol> symbols);

}  // namespace velmora::reader
