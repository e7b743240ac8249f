/*
 * Gives access to the text layers, form fields, load flags and font code pairs of a PDFINFO
 * record, and applies the document's restrictions to the text. GetTextFromPdfInfo asks IsProtected
 * before it hands out a layer. The getters return pointers into the record, not copies, so the
 * record must outlive their use.
 */
#include "page/pdf/pdf_info.h"

#include <algorithm>

#include "core/settings/keys/pdf.h"
#include "geometry/rect.h"
#include "page/pdf/pdf_settings.h"

namespace velmora {

CIntSetting sts_ImfPDFPermissiveLoad("Kernel.IMF.PDF.PermissiveLoad", STS_HIDDEN, 0);
INT_THRESHOLD pdfinfo_numberof_filled_shapes_min_to_text("_pdfinfo_numberof_filled_shapes_min_to_text", 20);

namespace {

// Annotations answer to their own bit alone, whatever `check` and the permissive setting say. For
// page text sts_ImfPDFEnableExtract picks the bit that guards: with attribs 0x0400 the text is
// withheld when the setting is off, but not when it is on, since 0x0800 is then tested.
bool IsProtected(const PDFINFO& info, PDF_GTLAYER layer, bool check) {
  if (layer == PDF_GTLAYER::kAnnotations) return info.attribs & PDFINFO::kAnnotationsProtected;
  const uint32_t guard = sts_ImfPDFEnableExtract ? PDFINFO::kNoExtraction : PDFINFO::kNoCopying;
  return check && (info.attribs & guard) && sts_ImfPDFPermissiveLoad == 0;
}

}  // namespace

RECT PDBITMAP::Box() const {
  RECT box = kInvertedRect;
  // Each corner joins as a rectangle without size, so the result also encloses a bitmap that
  // stands at a slant.
  for (const POINT corner : corners) box = BoundingBox(box, RectOfSize({0, 0}, corner));
  return box;
}

std::shared_ptr<PDFINFO> createPDFINFO(const CLetterCont& letters) {
  auto info = std::make_shared<PDFINFO>();
  info->Layer(PDF_GTLAYER::kVisible).CopyFrom(letters);
  return info;
}

RECERR GetTextFromPdfInfo(PDFINFO* info, PDF_GTLAYER layer, CLetterCont** letters, bool check) {
  if (letters) *letters = nullptr;
  if (!info) return MEM_NULLPTR_ERR;
  if (IsProtected(*info, layer, check)) return kPdfTextProtectedWarn;
  // Set before the test for emptiness, so NO_TXT_WARN still comes with a pointer to the empty
  // layer.
  if (letters) *letters = &info->Layer(layer);
  return info->Layer(layer).Empty() ? NO_TXT_WARN : REC_OK;
}

RECERR GetAcroFormFieldsFromPdfInfo(PDFINFO* info, PDACROFORMFIELD** fields, unsigned* count) {
  if (fields) *fields = nullptr;
  if (count) *count = 0;
  if (!info) return MEM_NULLPTR_ERR;
  // Points into the vector and is valid only until form_fields grows or is replaced. Without
  // fields it stays null.
  if (fields && !info->form_fields.empty()) *fields = info->form_fields.data();
  if (count) *count = static_cast<unsigned>(info->form_fields.size());
  return REC_OK;
}

RECERR GetLoadFlagsFromPdfInfo(const PDFINFO* info, unsigned* flags) {
  if (!info) return MEM_NULLPTR_ERR;
  if (flags) *flags = info->load_flags;
  return REC_OK;
}

void CopyTextInsidePdfInfo(PDFINFO& info, PDF_GTLAYER from, PDF_GTLAYER to) {
  info.Layer(to).CopyFrom(info.Layer(from));
}

void MoveTextInsidePdfInfo(PDFINFO& info, PDF_GTLAYER from, PDF_GTLAYER to) {
  // Merging a layer into itself is skipped.
  if (from != to) info.Layer(to).MoveFromAndMerge(info.Layer(from));
}

void AddToUniCodePairsToPdfInfo(PDFINFO& info, ToUniCodePairs pairs) {
  // A font has one entry at most, found by its id. Adding a new font may move the vector, which
  // ends the pointers that GetToUniCodePairsFromPdfInfo gave out.
  const auto known = std::ranges::find(info.to_unicode, pairs.font_id, &ToUniCodePairs::font_id);
  (known == info.to_unicode.end() ? info.to_unicode.emplace_back() : *known) = std::move(pairs);
}

RECERR GetToUniCodePairsFromPdfInfo(const PDFINFO& info, std::string_view font_id, const ToUniCodePairs** pairs) {
  const auto known = std::ranges::find(info.to_unicode, font_id, &ToUniCodePairs::font_id);
  *pairs = known == info.to_unicode.end() ? nullptr : &*known;
  return *pairs ? REC_OK : PDF_NOUNICODE_WARN;
}

}  // namespace velmora
