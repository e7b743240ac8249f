// Some PDF pages carry a layer of small letters with declared attributes (fine print, layers left by earlier
// processing) that recognition reads quite differently. This verdict tells whether such text dominates the page,
// and marks the recognised small letters of the words that it contradicts as untrusted.
#include <algorithm>

#include "page/letters/letter.h"
#include "page/page.h"
#include "recognition/pdfmerge/merge_records.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/word_tools.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// Letters below this character height count as small.
constexpr int kSmallHeight = 15;
// Unpartnered recognised letters beyond this number show that recognition saw text of its own.
constexpr int kOwnRecognisedText = 50;
constexpr int kAgreementPercent = 60;
constexpr int kDominancePercent = 90;
constexpr int kUntrusted = 127;

// Graphics modes of a PDF page under which its text layer is never judged by its small text.
bool GraphicsModeForbids(int mode) { return mode == -7 || mode == -4 || mode == -3 || mode > 0; }

}  // namespace

void build_font_attrib_runs(sfaruns& list, const CVoteRes& pdf) {
  for (int first = 0; first < pdf.GetCount();) {
    const LETTER& head = pdf[first].letter;
    const FontAttribKey key{head.fontFace, head.style, head.textSize};
    int end = first + 1;
    while (end < pdf.GetCount()) {
      const LETTER& letter = pdf[end].letter;
      if (letter.fontFace != key.font || letter.style != key.attribs || letter.textSize != key.height) break;
      ++end;
    }
    int at = 0;
    int found = BinarySearchKey(list, key, &at);
    if (found < 0) {
      font_attrib_runs record;
      record.font = key.font;
      record.attribs = key.attribs;
      record.height = key.height;
      list.items.insert(list.items.begin() + at, std::move(record));
      found = at;
    }
    font_attrib_runs& record = list.items[static_cast<size_t>(found)];
    record.runs.emplace_back(first, end);
    record.total += static_cast<uint32_t>(end - first);
    first = end;
  }
}

bool check_small_text(CVoteSync& sync, const CPage& page) {
  const CVoteRes& pdf = *sync.GetA();
  CVoteRes& rec = const_cast<CVoteRes&>(*sync.GetB());
  const CVSyncArray& pdf_links = *sync.GetLinksA();
  const CVSyncArray& rec_links = *sync.GetLinksB();
  int unpartnered = 0;
  for (int r = 0; r < rec.GetCount(); ++r) unpartnered += rec_links.Has(r, DIFF_UNLINKED);
  sfaruns list;
  build_font_attrib_runs(list, pdf);
  uint64_t small_total = 0;
  uint64_t small_agreeing = 0;
  std::vector<bool> marked(static_cast<size_t>(rec.GetCount()), false);
  for (font_attrib_runs& record : list.items) {
    if (record.attribs == 0 || record.height < 1 || record.height >= kSmallHeight) continue;
    for (const auto& [first, end] : record.runs) {
      for (int p = first; p < end; ++p) record.agreeing += !pdf_links.Has(p, DIFF_TEXT);
    }
    small_total += record.total;
    small_agreeing += record.agreeing;
    if (record.runs.empty() || uint64_t{record.agreeing} * 100 >= uint64_t{record.total} * kAgreementPercent) continue;
    for (const auto& [first, end] : record.runs) {
      for (int p = first; p < end; ++p) {
        for (const int r : pdf_links.Partners(p)) {
          if (marked[static_cast<size_t>(r)]) continue;
          int position = r;
          const int word = rec_word_bounds(rec, &position);
          for (int k = word; k < std::min(position, rec.GetCount()); ++k) {
            marked[static_cast<size_t>(k)] = true;
            if (rec[k].letter.textSize < kSmallHeight) SetUncertainty(rec[k].letter, kUntrusted);
          }
        }
      }
    }
  }
  if (GraphicsModeForbids(page.GetPdfGraphicsMode()) || unpartnered > kOwnRecognisedText) return false;
  return small_total * 100 > uint64_t(pdf.GetCount()) * kDominancePercent &&
         small_agreeing * 100 < small_total * kAgreementPercent;
}

}  // namespace velmora
