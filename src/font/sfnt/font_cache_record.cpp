// A font's record in the font-list cache, and the check that a restored font still matches its file.
#include <algorithm>
#include <cmath>

#include "font/sfnt/truetype_font_impl.h"
#include "support/log.h"

namespace velmora::font {
namespace {

// The edges go out as left, top, right, bottom, and ReadBox must take them back in that order,
// since the record carries no field names.
void WriteBox(std::ostream& out, const GlyphBoundingBox& box) {
  for (const double value : {box.left, box.top, box.right, box.bottom}) WriteValue(out, value);
}

GlyphBoundingBox ReadBox(std::istream& in) {
  GlyphBoundingBox box;
  for (double* value : {&box.left, &box.top, &box.right, &box.bottom}) *value = ReadValue<double>(in);
  return box;
}

// Compared as doubles, so that a NaN is never equal.
bool SameBox(const GlyphBoundingBox& a, const GlyphBoundingBox& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The record is a bare run of values whose only layout is the order of these calls. A field added,
// moved or given another width here needs the same change in readCache, or the fields after it are
// read from the wrong bytes.
void TrueTypeFont::TrueTypeFontImpl::writeCache(std::ostream& out) const {
  WriteValue(out, fontCount);
  WriteValue(out, fontIndex);
  westernStyle.serialize(out);
  WriteValue(out, charSet);
  asianStyle.serialize(out);
  panose.serialize(out);
  for (const std::string* text : {&family, &fullName, &postScriptName, &fileName}) WriteText(out, *text);
  for (size_t language = 0; language < kAsianFontNameLanguages; ++language) {
    WriteText(out, asianNames[language]);
    WriteText(out, asianFamilies[language]);
  }
  WriteValue(out, fontUnit);
  WriteBox(out, maxBox);
  WriteValue(out, maxHorizontalAdvance);
  WriteValue(out, maxVerticalAdvance);
  for (const int16_t value : {ascender, descender, lineGap}) WriteValue(out, value);
  WriteValue(out, glyphCount);
  unicodeRanges.serialize(out);
  codePageRanges.serialize(out);
  glyphSubstitution.serialize(out);
  for (const int16_t value : {averageWidth, typoAscender, typoDescender, typoLineGap}) WriteValue(out, value);
  WriteValue(out, winAscent);
  WriteValue(out, winDescent);
  for (const TableLocation& table : tables) {
    WriteValue(out, table.offset);
    WriteValue(out, table.length);
  }
  WriteValue(out, horizontalMetrics);
  WriteValue(out, verticalMetrics);
  // Stored as one byte, 1 or 0, so that the record does not depend on the width of bool; readCache
  // takes a non-zero byte as true.
  WriteValue(out, static_cast<uint8_t>(longLoca ? 1 : 0));
  Trace(LogModule::kFont, "|  written to cache: %s /%s", fullName, postScriptName);
}

// The widths are named here, while writeCache takes them from the members, so a member whose type
// changes needs its ReadValue type changed too. Fields are assigned as they arrive, and an
// exception part way leaves this object half filled; TrueTypeFont::readCache therefore runs it on
// a new object.
void TrueTypeFont::TrueTypeFontImpl::readCache(std::istream& in) {
  fontCount = ReadValue<uint32_t>(in);
  fontIndex = ReadValue<uint32_t>(in);
  westernStyle.deserialize(in);
  charSet = ReadValue<uint32_t>(in);
  asianStyle.deserialize(in);
  panose.deserialize(in);
  for (std::string* text : {&family, &fullName, &postScriptName, &fileName}) *text = ReadText(in);
  for (size_t language = 0; language < kAsianFontNameLanguages; ++language) {
    asianNames[language] = ReadText(in);
    asianFamilies[language] = ReadText(in);
  }
  fontUnit = ReadValue<uint16_t>(in);
  maxBox = ReadBox(in);
  maxHorizontalAdvance = ReadValue<uint16_t>(in);
  maxVerticalAdvance = ReadValue<uint16_t>(in);
  for (int16_t* value : {&ascender, &descender, &lineGap}) *value = ReadValue<int16_t>(in);
  glyphCount = ReadValue<uint32_t>(in);
  unicodeRanges.deserialize(in);
  codePageRanges.deserialize(in);
  glyphSubstitution.deserialize(in);
  for (int16_t* value : {&averageWidth, &typoAscender, &typoDescender, &typoLineGap}) *value = ReadValue<int16_t>(in);
  winAscent = ReadValue<uint16_t>(in);
  winDescent = ReadValue<uint16_t>(in);
  for (TableLocation& table : tables) {
    table.offset = ReadValue<uint32_t>(in);
    table.length = ReadValue<uint32_t>(in);
  }
  horizontalMetrics = ReadValue<uint32_t>(in);
  verticalMetrics = ReadValue<uint32_t>(in);
  longLoca = ReadValue<uint8_t>(in) != 0;

  // The record holds neither encodings nor glyphs, so they are set up again here, after the fields
  // above are restored. setFileStreams goes before the two setters because it is handed the empty
  // sources that they then use.
  consistencyCommand = std::make_unique<StreamConsistencyCommand>(*this);
  std::unique_ptr<ITableInputStreamSource> glyph_source, encoding_source;
  setFileStreams(glyph_source, encoding_source);
  setEncodings(encoding_source);
  setGlyphs(glyph_source);
  Trace(LogModule::kFont, "|  read from cache: %s /%s", fullName, postScriptName);
}

// Leaves out the table locations, the two metric counts and longLoca, which ensureConsistency
// compares itself. File name and index are part of the comparison, so the same font under another
// path is unequal. A NaN in maxBox makes a font differ even from itself.
bool TrueTypeFont::TrueTypeFontImpl::compareFontInfo(const TrueTypeFontImpl& other) const {
  return fontCount == other.fontCount && westernStyle == other.westernStyle && charSet == other.charSet &&
         asianStyle == other.asianStyle && panose == other.panose && family == other.family &&
         fullName == other.fullName && postScriptName == other.postScriptName && fontUnit == other.fontUnit &&
         SameBox(maxBox, other.maxBox) && maxHorizontalAdvance == other.maxHorizontalAdvance &&
         maxVerticalAdvance == other.maxVerticalAdvance && ascender == other.ascender && descender == other.descender &&
         lineGap == other.lineGap && glyphCount == other.glyphCount && unicodeRanges == other.unicodeRanges &&
         codePageRanges == other.codePageRanges && glyphSubstitution == other.glyphSubstitution &&
         averageWidth == other.averageWidth && typoAscender == other.typoAscender &&
         typoDescender == other.typoDescender && typoLineGap == other.typoLineGap && winAscent == other.winAscent &&
         winDescent == other.winDescent && fileName == other.fileName && fontIndex == other.fontIndex &&
         asianNames == other.asianNames && asianFamilies == other.asianFamilies;
}

// Parses the font file again into a second font and compares that with this one. Without a
// fileSource there is nothing to compare with and the check passes. An exception from opening or
// parsing goes straight to the caller; the cache deletion is reached only on a mismatch.
void TrueTypeFont::TrueTypeFontImpl::ensureConsistency() const {
  if (!fileSource) return;
  Trace(LogModule::kFont, "ensureConsistency begin");
  // Declared before fresh so that it is destroyed after the font built from it.
  const std::unique_ptr<std::istream> stream = fileSource->createStream();
  const TrueTypeFont fresh(fileName, fontIndex, *stream, false);
  // The tables are about to be read where the record places them: a file whose names and metrics still agree but
  // whose tables moved, or whose metric counts or location format changed, would be read at the wrong places.
  const TrueTypeFontImpl& file = *fresh.impl_;
  // Entries are paired by position. A table that moved from offset 1200 to 1216 with its length
  // unchanged fails here, even when compareFontInfo finds no difference.
  const bool same_tables = std::ranges::equal(tables, file.tables,
                                              [](const TableLocation& a, const TableLocation& b) {
                                                return a.offset == b.offset && a.length == b.length;
                                              }) &&
                           horizontalMetrics == file.horizontalMetrics && verticalMetrics == file.verticalMetrics &&
                           longLoca == file.longLoca;
  if (compareFontInfo(file) && same_tables) {
    Trace(LogModule::kFont, "ensureConsistency end");
    return;
  }
  Trace(LogModule::kFont, "ensureConsistency failed!");
  DeleteFontCacheAfterMismatch();
  throw TrueTypeFontInconsistencyException();
}

void TrueTypeFont::writeCache(std::ostream& out) const { impl_->writeCache(out); }

// All or nothing: the record is read into a new impl, and impl_ is replaced only once that has
// succeeded. On an exception the font keeps its former state and the stream returns to where the
// record began.
void TrueTypeFont::readCache(std::istream& in) {
  const std::streampos start = in.tellg();
  auto fresh = std::make_unique<TrueTypeFontImpl>(this);
  try {
    fresh->readCache(in);
  } catch (...) {
    // Must come before the seek: a failed read leaves failbit set, and seekg does nothing on a
    // stream in that state.
    in.clear();
    in.seekg(start);
    throw;
  }
  // Only the pointer moves. The object stays at its address, so a reference to it taken during the
  // read still holds.
  impl_ = std::move(fresh);
}

// Asks for the encodings and the glyphs only to see whether either throws. An exception of any
// type becomes false, and its reason is lost to the caller.
bool TrueTypeFont::isValid() const {
  try {
    impl_->encodings();
    impl_->glyphs();
    return true;
  } catch (...) {
    return false;
  }
}

void TrueTypeFont::ensureConsistency() const { impl_->ensureConsistency(); }

bool TrueTypeFont::compareFontInfo(const TrueTypeFont& other) const { return impl_->compareFontInfo(*other.impl_); }

}  // namespace velmora::font
