/*
 * Fills and empties the state of one template anchor during a match. Both the long constructor and
 * the long Set end in the short Set, which first drops the old search state and then stores the
 * word's fields; Reset clears the word and its candidates as well.
 */
#include "forms/match/match_anchor.h"

namespace velmora {
namespace {

constexpr char16_t kBlank = u' ';

// Removes one blank at most: " ab " becomes "ab ", and a lone blank becomes empty.
std::u16string TrimOneBlank(std::u16string text) {
  if (!text.empty() && text.front() == kBlank)
    text.erase(0, 1);
  else if (!text.empty() && text.back() == kBlank)
    text.pop_back();
  return text;
}

}  // namespace

CMatchAnchor::CMatchAnchor(const CRecWord& word) {
  text = word.text;
  flag = word.flag;
  tag = word.tag;
  rect = word.rect;
  textQuality = word.textQuality;
  locationQuality = word.locationQuality;
  anchorIndex = word.index;
}

CMatchAnchor::CMatchAnchor(std::u16string anchor_text, const RECT& anchor_rect, uint8_t word_flag, int word_tag,
                           int anchor_index, double text_quality, double location_quality,
                           const std::vector<LetterRun>* runs, const LETTER* page_letters, SIZE anchor_drift,
                           REE_HPATTERN pattern) {
  CMatchAnchor::Set(std::move(anchor_text), anchor_rect, word_flag, word_tag, anchor_index, text_quality,
                    location_quality, runs, page_letters, anchor_drift, pattern);
}

// The candidate words stay in their vector while the count drops to 0, so loops bounded by the
// count see none.
void CMatchAnchor::ResetSearch() {
  regExp = nullptr;
  lineRuns = nullptr;
  letters = nullptr;
  candidateCount = 0;
  anchorIndex = 0;
}

void CMatchAnchor::Set(std::u16string anchor_text, const RECT& anchor_rect, uint8_t word_flag, int word_tag,
                       int anchor_index, double text_quality, double location_quality) {
  // Must come before the assignments, because it also zeroes the anchor index.
  ResetSearch();
  text = std::move(anchor_text);
  rect = anchor_rect;
  flag = word_flag;
  tag = word_tag;
  anchorIndex = anchor_index;
  textQuality = text_quality;
  locationQuality = location_quality;
}

void CMatchAnchor::Set(std::u16string anchor_text, const RECT& anchor_rect, uint8_t word_flag, int word_tag,
                       int anchor_index, double text_quality, double location_quality,
                       const std::vector<LetterRun>* runs, const LETTER* page_letters, SIZE anchor_drift,
                       REE_HPATTERN pattern) {
  // The qualified name keeps the call on this class's version, even for a derived object. The
  // search fields are set after it, since it nulls the runs, letters and pattern.
  CMatchAnchor::Set(TrimOneBlank(std::move(anchor_text)), anchor_rect, word_flag, word_tag, anchor_index, text_quality,
                    location_quality);
  lineRuns = runs;
  letters = page_letters;
  drift = anchor_drift;
  regExp = pattern;
}

void CMatchAnchor::ClearCandidates() {
  candidates.clear();
  lineRuns = nullptr;
}

void CMatchAnchor::Reset() {
  ResetSearch();
  text.clear();
  flag = 0;
  tag = 0;
  rect = {0, 0, 0, 0};
  textQuality = 1.0;
  locationQuality = 1.0;
  anchorIndex = 0;
  ClearCandidates();
}

// With candidate counts 0, 2, 1 the second anchor gets 0 and the third 1, while the first keeps
// its number, which may then equal one of the new ones.
void RenumberFound(std::vector<CMatchAnchor>& anchors) {
  int next = 0;
  for (CMatchAnchor& anchor : anchors)
    if (anchor.candidateCount != 0) anchor.anchorIndex = next++;
}

}  // namespace velmora
