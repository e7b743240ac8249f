#include "recognition/pdfmerge/kashida.h"

#include "recognition/pdfmerge/word_tools.h"
#include "vote/align/sync_array.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

constexpr char16_t kTatweel = 0x0640;
// The occurrence lists are short: the sort finishes by selection early.
constexpr int kOccurrenceCutoff = 8;

class int_sort : public issdata<int, int> {
 public:
  using issdata::issdata;
  int compare(const int& a, const int& b) const override { return a - b; }
  int key_of(const int& element) const override { return element; }
};

// The recognised objects linked to PDF objects [first, end). A run without any link at the start or the end of
// the page has nothing linked before or after it: it gets an empty range at that end of the recognised result.
void LinkedRange(const CVSyncArray& links, int first, int end, int rec_count, ch_cdm& run) {
  const int list_length = links.GetListLength();
  const int first_link = links.Entry(first).first;
  const int end_link = links.Entry(end).first;
  if (first_link >= list_length) {
    run.linked_from = run.linked_to = rec_count;
    return;
  }
  if (end_link <= 0) {
    run.linked_from = run.linked_to = 0;
    return;
  }
  run.linked_from = links.List()[first_link];
  run.linked_to = 1 + links.List()[end_link - 1];
}

bool StartsWord(const CVoteRes& pdf, int first) {
  return first == 0 || pdf[first - 1].EndsLine() || IsSpaceObject(pdf, first - 1);
}

bool EndsWordAt(const CVoteRes& pdf, int end) {
  return pdf[end - 1].EndsLine() || end >= pdf.GetCount() || IsSpaceObject(pdf, end);
}

}  // namespace

const ccod& TatweelString() {
  static const char16_t unit = kTatweel;
  static const ccod tatweel{&unit, 0, 1};
  return tatweel;
}

void handle_kashidas(ch_cdms& runs, ccodp& record, KashidaPolicy policy, const CVoteRes& pdf,
                     const CVSyncArray& pdf_links, int rec_count) {
  if (policy == ARA_TATWEELS || record.occ.empty()) return;
  int_sort order(record.occ);
  QuickSortRange(order, 0, order.size() - 1, false, kOccurrenceCutoff);
  const std::vector<int>& occ = record.occ;
  for (size_t i = 0; i < occ.size();) {
    size_t length = 1;
    while (i + length < occ.size() && occ[i + length] == occ[i] + static_cast<int>(length) &&
           !pdf[occ[i] + static_cast<int>(length) - 1].EndsLine()) {
      ++length;
    }
    ch_cdm run;
    run.first = occ[i];
    run.end = run.first + static_cast<int>(length);
    run.kept_from = run.kept_to = run.first;
    LinkedRange(pdf_links, run.first, run.end, rec_count, run);
    const bool keeps = policy == ARA_1KASHIDA ||
                       (policy == ARA_ABREV_TATWEEL && (StartsWord(pdf, run.first) || EndsWordAt(pdf, run.end)));
    if (keeps) {
      run.kept_to = run.first + 1;
      run.replacement = &TatweelString();
    }
    runs.items.push_back(run);
    i += length;
  }
}

}  // namespace velmora
