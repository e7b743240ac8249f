// The character formats of lines, words and runs. An element states only what differs from the one around it.
#pragma once

#include <span>

#include "output/xml/schema/layout_records.h"
#include "page/letters/letter_store.h"

namespace velmora {

struct TextFormat : _LS_CHARACTERFORMAT {
  _LS_FONTATTR Font() const { return {face}; }
  bool StatesAnything() const { return flags != 0 || !face.empty(); }

  // Reduces the format to what must be written inside `parent`.
  void RemoveInherited(const TextFormat& parent);
  // Completes it with what it leaves to `parent`.
  void Inherit(const TextFormat& parent);

  std::u16string face;
};

// `dpi` gives a size to a letter that has none in points.
TextFormat TextFormatFromLetter(const LETTER& letter, const CLetterCont& store, int dpi);

// Each field with the value that most of the formats state.
TextFormat DominantFormat(std::span<const TextFormat> formats);

}  // namespace velmora
