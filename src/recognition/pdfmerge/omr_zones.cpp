// In zones read by mark recognition the page's marks are what matters, and a PDF text layer has nothing reliable to
// say about them: there the recognised marks replace the PDF letters linked to them, and recognised marks without a
// PDF partner go into the PDF text.
#include <algorithm>
#include <deque>
#include <vector>

#include "page/letters/letter.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/matrix_dump.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/word_tools.h"
#include "vote/align/linked_sets.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// A piece of a packed code: its text length plus one, the letter's font key, then its text.
std::vector<std::u16string> Pieces(std::u16string_view packed) {
  // With text "ab" and font key 5 a piece is 3, 5, 'a', 'b': the length is 3 - 1 = 2 and the next
  // piece starts 4 units on. The length is capped at what remains, so a cut-off last piece cannot
  // read past the end.
  std::vector<std::u16string> pieces;
  for (size_t at = 0; at + 2 <= packed.size();) {
    const size_t length = std::min<size_t>(packed[at] > 0 ? packed[at] - 1 : 0, packed.size() - at - 2);
    pieces.emplace_back(packed.substr(at, length + 2));
    at += length + 2;
  }
  return pieces;
}

}  // namespace

// Pieces compare from their first unit, so shorter texts come first, then lower font keys, then
// the text itself. The same letters linked in another order thus give an equal code and can be
// joined into one entry.
void sort_code_pieces(std::u16string& packed) {
  std::vector<std::u16string> pieces = Pieces(packed);
  std::ranges::stable_sort(
      pieces, [](const std::u16string& a, const std::u16string& b) { return CompareCodeStrings(a, b) < 0; });
  packed.clear();
  for (const std::u16string& piece : pieces) packed += piece;
}

namespace {

// A zone number outside the page's range counts as no mark zone, so it never reaches the zone
// lookup.
bool IsOmrZone(const CPage& page, int zone) {
  return zone >= 0 && zone < page.OCRZoneCount() && page.OCRZone(zone)->fm == FM_OMR;
}

// pair.code will point into code, so an entry must stay at its address and its code unchanged once
// that view is set.
struct OmrEntry {
  std::u16string code;
  ccodp pair;
};

}  // namespace

bool merge_omr_zones(std::unique_ptr<CVoteSync>& sync, const CPage& page) {
  bool any = false;
  for (int z = 0; z < page.OCRZoneCount() && !any; ++z) any = IsOmrZone(page, z);
  if (!any) return true;
  CVoteRes& pdf = const_cast<CVoteRes&>(*sync->GetA());
  CVoteRes& rec = const_cast<CVoteRes&>(*sync->GetB());
  const CVSyncArray& pdf_links = *sync->GetLinksA();
  const CVSyncArray& rec_links = *sync->GetLinksB();
  // A deque keeps its elements in place as it grows at the end, which the pointers and text views
  // into the entries rely on.
  std::deque<OmrEntry> entries;
  CVArray<int, int> rec_set;
  CVArray<int, int> pdf_set;
  for (int r = 0; r < rec.GetCount(); ++r) {
    if (!IsOmrZone(page, rec[r].letter.zone)) continue;
    rec_set.SetSize(0);
    rec_set.Add(r);
    collectLinkedSets(rec_set, pdf_set, rec_links, pdf_links);
    const int n = pdf_set.GetCount();
    // Only one recognised object linked to an unbroken PDF run is replaced: ascending positions 4,
    // 5, 6 give 6 - 4 + 1 = 3 and pass, while 4, 6 give 3 for two members and are skipped.
    if (rec_set.GetCount() != 1 || n == 0 || pdf_set[n - 1] - pdf_set[0] + 1 != n) continue;
    OmrEntry& entry = entries.emplace_back();
    for (int k = 0; k < n; ++k) {
      const std::u16string_view text = pdf.GetObjText(pdf_set[k]);
      entry.code += static_cast<char16_t>(text.size() + 1);
      entry.code += static_cast<char16_t>(pdf[pdf_set[k]].letter.fontFace);
      entry.code += text;
    }
    sort_code_pieces(entry.code);
    const std::u16string_view read = rec.GetObjText(r);
    entry.pair.rec = {read.data(), 0, static_cast<uint8_t>(std::min<size_t>(read.size(), 255))};
    entry.pair.occ.push_back(r);
  }
  // One entry for each code and reading, with the positions of all.
  std::vector<OmrEntry*> joined;
  for (OmrEntry& entry : entries) {
    // The view is taken only now that sorting has rewritten the string. The length field has 8
    // bits, so it is capped at 255; 300 would otherwise wrap to 44.
    entry.pair.code = {entry.code.data(), 0, static_cast<uint8_t>(std::min<size_t>(entry.code.size(), 255))};
    const auto same = std::ranges::find_if(
        joined, [&](const OmrEntry* other) { return CompareByCodeThenRec(other->pair, entry.pair) == 0; });
    if (same == joined.end()) {
      joined.push_back(&entry);
    } else {
      (*same)->pair.occ.insert((*same)->pair.occ.end(), entry.pair.occ.begin(), entry.pair.occ.end());
    }
  }
  std::ranges::stable_sort(
      joined, [](const OmrEntry* a, const OmrEntry* b) { return CompareByCodeThenFrequency(a->pair, b->pair) < 0; });
  std::vector<ccodp*> pairs;
  for (OmrEntry* entry : joined) pairs.push_back(&entry->pair);
  DumpOmrEntries(pdf, pairs);
  std::vector<CodeChange> changes;
  for (const OmrEntry* entry : joined) {
    for (const int r : entry->pair.occ) {
      const auto partners = rec_links.Partners(r);
      changes.push_back({.pdfFirst = partners.front(),
                         .pdfEnd = partners.back() + 1,
                         .recFirst = r,
                         .recEnd = r + 1,
                         .entry = &entry->pair});
    }
  }
  // A mark without a partner becomes an insertion, an empty PDF range before the first partner of
  // the next linked object, or at the end of the PDF text when none follows. If object 3 is
  // unlinked and object 4 links to PDF 10, the range is [10, 10).
  for (int r = 0; r < rec.GetCount(); ++r) {
    if (!IsOmrZone(page, rec[r].letter.zone) || rec_links.HasPartners(r) || rec.IsLineEndSpace(r)) continue;
    int next = r + 1;
    while (next < rec.GetCount() && !rec_links.HasPartners(next)) ++next;
    const int at = next < rec.GetCount() ? rec_links.FirstPartner(next) : pdf.GetCount();
    changes.push_back({.pdfFirst = at, .pdfEnd = at, .recFirst = r, .recEnd = r + 1});
  }
  if (changes.empty()) return true;
  // Several changes can start at one PDF position; the recognised index then decides, so an
  // insertion comes before the replacement of the later mark it was placed by.
  std::ranges::stable_sort(changes, [](const CodeChange& a, const CodeChange& b) {
    return a.pdfFirst != b.pdfFirst ? a.pdfFirst < b.pdfFirst : a.recFirst < b.recFirst;
  });
  // The context works on the address of a raw pointer, so ownership leaves sync for this block and
  // returns with whatever holder points to once the context is gone.
  CVoteSync* holder = sync.release();
  {
    codeconv context(pdf, &holder, CurrentMergeMode());
    // Taken before the replacement, which can change the number of PDF objects.
    const int old_count = pdf.GetCount();
    context.replace_pdf_runs(changes);
    for (const CodeChange& change : changes) {
      // Each change that left letters ends a line, so neighbouring marks do not run together on
      // one; an empty result has no last letter to flag.
      if (change.newEnd > change.newFirst) pdf[change.newEnd - 1].letter.layout |= POS_LINE_END;
    }
    context.resync_changed_runs(changes, old_count);
  }
  sync.reset(holder);
  sync->ClrDiffer();
  sync->Differ();
  return true;
}

}  // namespace velmora
