// Describes recognised pages to the writer of the schema page XML.
#pragma once

#include "output/letter_runs.h"
#include "output/page_facts.h"
#include "output/xml/schema/schema_writer.h"
#include "output/xml/schema/text_format.h"

namespace velmora {

class CXFFormObject;
class CXFTextLineObject;

class HPAGEW3CXMLWriter : public OCRPageW3CXMLWriter {
 public:
  // Coordinates are those of the image `ii`: in twips, unless the settings ask for pixels.
  explicit HPAGEW3CXMLWriter(IMAGEINDEX ii);

  void WritePage(CPage& page);

 private:
  // Pixels of the chosen image in the document's unit.
  int Convert(int pixels, int dpi) const;
  int X(int pixels) const { return Convert(pixels, dpi_.cx); }
  int Y(int pixels) const { return Convert(pixels, dpi_.cy); }
  _LS_RECT Convert(const RECT& rect) const { return {X(rect.left), Y(rect.top), X(rect.right), Y(rect.bottom)}; }
  // The same from pixels of the OCR image.
  _LS_RECT Place(const RECT& rect) const { return Convert(MapRect(*page_, ii_, rect)); }
  int Length(int pixels) const;
  // Whether the chosen image lies on its side against the OCR image.
  bool IsTurned() const;

  void WriteDescription(const IMG_INFO& info);
  void WriteZone(const CZone& zone, LetterRun letters);
  void WriteTable(const CZone& zone, const ZoneAttributes& attributes, LetterRun letters);
  GridSizes SizesOf(const CZone& zone, const GridLines& grid) const;
  _LS_SHAPE ShapeOf(const CZone& zone) const;
  Appearance LookOf(const CELL_INFO& cell, bool with_border_colors) const;
  void WriteRuleLine(const RLINE& line);

  void WriteLines(LetterRun letters);
  void WriteLine(LetterRun line, const _LS_RECT& rect, int baseline, TextFormat format, bool line_element);
  void WriteWord(LetterRun word, const TextFormat& line_format);
  void WriteChar(LetterRun character);
  int ConvertBaseline(int pixels, const LETTER& letter) const;
  std::vector<TextFormat> FormatsOf(LetterRun letters) const;

  void WriteFormContent(const CXFFormPage& form);
  void WriteFormObject(const CXFFormObject& object);
  void WriteFormTextLine(const CXFTextLineObject& line);
  Appearance LookOf(const CXFFormObject& object) const;

  const IMAGEINDEX asked_ii_;
  const IMAGEINDEX ii_;
  const bool in_pixels_;
  const bool page_size_in_twips_;

  CPage* page_ = nullptr;
  const CLetterCont* store_ = nullptr;  // that of the letters being written
  SIZE dpi_{};
  int current_image_dpi_ = 0;
};

}  // namespace velmora
