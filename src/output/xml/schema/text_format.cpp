/*
 * Builds character formats from recognized letters, reduces many of them to the most frequent
 * values, and takes away or fills in what a parent format already gives. A flag bit for each field
 * says whether its value is set, and the operations on whole formats go through one list that
 * pairs flags with fields. The font face has no flag, so it is treated separately, with an empty
 * name meaning none.
 */
#include "output/xml/schema/text_format.h"

#include <algorithm>

#include "output/xml/value_tally.h"
#include "support/text.h"

namespace velmora {
namespace {

using Format = _LS_CHARACTERFORMAT;

// One more than 0xFFFFFF, the largest 24-bit colour.
constexpr COLORREF kFirstNonColor = 0x1000000;

// Calls visit(flag, field) for every field.
template <class Visit>
void ForEachField(Visit visit) {
  // A field missing from this list is skipped by all three users. Inherit would even take over its
  // flag without its value.
  visit(Format::kFontSize, &Format::font_size);
  visit(Format::kStyle, &Format::style);
  visit(Format::kUnderline, &Format::underline);
  visit(Format::kStrikethrough, &Format::strikethrough);
  visit(Format::kScript, &Format::script);
  visit(Format::kForeground, &Format::foreground);
  visit(Format::kBackground, &Format::background);
  visit(Format::kLanguage, &Format::language);
  visit(Format::kSpacing, &Format::spacing);
  visit(Format::kScale, &Format::scale);
}

// In hundredths of a point.
int FontSizeOf(const LETTER& letter, int dpi) {
  // A size of 12 gives 1200. Zero and sizes above UINT16_MAX are not used.
  if (letter.fontSize >= 1 && letter.fontSize <= UINT16_MAX) return static_cast<int>(letter.fontSize) * 100;
  return dpi > 0 ? letter.textSize * 100 / dpi * 100 : 0;
}

// Each script flag of the letter keeps its own meaning: a raised letter is written as superscript, a lowered one as
// subscript.
_LE_SUBSUPERSCRIPT ScriptOf(const LETTER& letter) {
  if (HasStyle(letter, STY_SUPERSCRIPT)) return _LE_SUBSUPERSCRIPT::kSuperscript;
  if (HasStyle(letter, STY_SUBSCRIPT)) return _LE_SUBSUPERSCRIPT::kSubscript;
  return HasStyle(letter, STY_DROPCAP) ? _LE_SUBSUPERSCRIPT::kDropCapital : _LE_SUBSUPERSCRIPT::kUnset;
}

}  // namespace

void TextFormat::RemoveInherited(const TextFormat& parent) {
  ForEachField([&](unsigned flag, auto field) {
    // Where the parent sets a field, an equal value loses its flag and a different one gets it,
    // even if it was not flagged before; otherwise Inherit would later put the parent's value over
    // it.
    if (parent.flags & flag) flags = this->*field == parent.*field ? flags & ~flag : flags | flag;
  });
  if (face == parent.face) face.clear();
}

void TextFormat::Inherit(const TextFormat& parent) {
  ForEachField([&](unsigned flag, auto field) {
    // True only for a field that the parent sets and this format does not.
    if (parent.flags & ~flags & flag) this->*field = parent.*field;
  });
  // Must follow the loop, which tells by the old flags what is missing. Done first, it would stop
  // every copy.
  flags |= parent.flags;
  if (face.empty()) face = parent.face;
}

TextFormat TextFormatFromLetter(const LETTER& letter, const CLetterCont& store, int dpi) {
  TextFormat format;
  format.flags = Format::kFontSize | Format::kStyle | Format::kUnderline | Format::kScript | Format::kLanguage;
  format.font_size = FontSizeOf(letter, dpi);
  // A letter that is both bold and italic gets the sum of the two values.
  format.style = static_cast<Format::Style>(HasStyle(letter, STY_BOLD) * Format::kBold +
                                            HasStyle(letter, STY_ITALIC) * Format::kItalic);
  format.underline = HasStyle(letter, STY_UNDERLINE) ? _LE_UNDERLINETYPE::kSingle : _LE_UNDERLINETYPE::kNone;
  format.script = ScriptOf(letter);
  format.language = static_cast<LANGUAGES>(letter.language);
  format.face = ToUtf16(store.GetFontFaceName(letter));

  const auto take_color = [&](size_t index, unsigned flag, COLORREF& color) {
    // An index outside the colour table leaves the field unset. An entry that is no colour sets
    // the flag but keeps the default value.
    if (index >= store.Colours().size()) return;
    format.flags |= flag;
    if (store.Colours()[index] < kFirstNonColor) color = store.Colours()[index];
  };
  take_color(letter.fgColour, Format::kForeground, format.foreground);
  take_color(letter.bgColour, Format::kBackground, format.background);
  return format;
}

TextFormat DominantFormat(std::span<const TextFormat> formats) {
  TextFormat dominant;
  // Each field is decided on its own, so the result may match no input. Bold at 1200, bold
  // underlined at 1000 and underlined at 1200 give bold underlined at 1200.
  ForEachField([&]<class Value>(unsigned flag, Value Format::*field) {
    ValueTally<Value> tally;
    for (const TextFormat& format : formats) {
      if (format.flags & flag) tally.Add(format.*field);
    }
    // No format sets this field, so it stays unset in the result.
    if (tally.Empty()) return;
    dominant.*field = tally.MostFrequent();
    dominant.flags |= flag;
  });
  ValueTally<std::u16string_view> faces;
  // The tally holds views into `formats`, which outlives it. Empty names are counted too and can
  // win.
  for (const TextFormat& format : formats) faces.Add(format.face);
  if (!faces.Empty()) dominant.face = faces.MostFrequent();
  return dominant;
}

}  // namespace velmora
