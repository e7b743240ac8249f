#include "support/bidi_page.h"

#include <unicode/ubidi.h>

#include <memory>

namespace velmora {

namespace {

using BidiPointer = std::unique_ptr<UBiDi, decltype(&ubidi_close)>;

UBiDiLevel ParagraphLevel(int mode) {
  switch (mode) {
    case bidi_page::kLeftToRight: return UBIDI_LTR;
    case bidi_page::kRightToLeft: return UBIDI_RTL;
    default: return UBIDI_DEFAULT_LTR;
  }
}

}  // namespace

void bidi_page::set_line(std::u16string_view line, int mode) {
  line_ = line;
  mode_ = mode;
  runs_.clear();
}

bool bidi_page::convert_ordering(bool to_visual) {
  runs_.clear();
  if (line_.empty()) return true;
  const BidiPointer bidi(ubidi_open(), ubidi_close);
  if (!bidi) return false;
  // Reading a displayed line back is the inverse algorithm; the marks it asks for keep the result reorderable.
  if (!to_visual) ubidi_setReorderingMode(bidi.get(), UBIDI_REORDER_INVERSE_LIKE_DIRECT);
  UErrorCode status = U_ZERO_ERROR;
  ubidi_setPara(bidi.get(), line_.data(), static_cast<int32_t>(line_.size()), ParagraphLevel(mode_), nullptr, &status);
  const int count = ubidi_countRuns(bidi.get(), &status);
  if (U_FAILURE(status)) return false;
  const bool paragraph_rtl = ubidi_getParaLevel(bidi.get()) & 1;
  for (int i = 0; i < count; ++i) {
    int32_t start = 0, length = 0;
    const bool rtl = ubidi_getVisualRun(bidi.get(), i, &start, &length) == UBIDI_RTL;
    Run run;
    run.text.resize(length);
    const std::u16string_view piece(line_.data() + start, length);
    if (rtl) {
      ubidi_writeReverse(piece.data(), length, run.text.data(), length, UBIDI_DO_MIRRORING, &status);
    } else {
      run.text = piece;
    }
    // A run against the paragraph's direction is fenced so that it keeps its place when the text is shown again.
    if (!to_visual && rtl != paragraph_rtl) run.mark = rtl ? u'\u200F' : u'\u200E';
    runs_.push_back(std::move(run));
  }
  return U_SUCCESS(status);
}

}  // namespace velmora
