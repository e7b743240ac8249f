// A template anchor while one page is matched against its template: the word it expects, where to look for it
// among the page's letters, and the page words found for it.
#pragma once

#include <velmora/letters.h>
#include <velmora/regex.h>

#include <string>
#include <vector>

#include "forms/match/rec_word.h"

namespace velmora {

class CMatchAnchor : public CRecWord {
 public:
  static constexpr int kMaxCandidates = 20;
  static constexpr int kUnlimitedDrift = -1;  // in one axis: the whole page

  CMatchAnchor() = default;
  // The word's index becomes the anchor index.
  explicit CMatchAnchor(const CRecWord& word);
  // The text loses a leading blank or, failing that, a trailing one.
  CMatchAnchor(std::u16string anchor_text, const RECT& anchor_rect, uint8_t word_flag, int word_tag, int anchor_index,
               double text_quality, double location_quality, const std::vector<LetterRun>* runs,
               const LETTER* page_letters, SIZE anchor_drift, REE_HPATTERN pattern);
  CMatchAnchor(const CMatchAnchor&) = default;
  CMatchAnchor& operator=(const CMatchAnchor&) = default;
  virtual ~CMatchAnchor() = default;

  virtual void ResetSearch();
  // Stores the text as it is.
  virtual void Set(std::u16string anchor_text, const RECT& anchor_rect, uint8_t word_flag, int word_tag,
                   int anchor_index, double text_quality, double location_quality);
  // Trims the text as the full constructor does.
  virtual void Set(std::u16string anchor_text, const RECT& anchor_rect, uint8_t word_flag, int word_tag,
                   int anchor_index, double text_quality, double location_quality, const std::vector<LetterRun>* runs,
                   const LETTER* page_letters, SIZE anchor_drift, REE_HPATTERN pattern);
  virtual void ClearCandidates();
  // Back to an empty anchor; the word's own index stays.
  virtual void Reset();

  bool UnlimitedDrift() const { return drift.cx == kUnlimitedDrift && drift.cy == kUnlimitedDrift; }

  std::vector<CRecWord> candidates;                  // best first once there are two
  const std::vector<LetterRun>* lineRuns = nullptr;  // null when the page has no letters
  const LETTER* letters = nullptr;
  int candidateCount = 0;
  int anchorIndex = 0;
  SIZE drift = {0, 0};  // in pixels of the page
  REE_HPATTERN regExp = nullptr;
  bool isBarcode = false;
  uint8_t barcodeOption = 0;
};

// Strict orders for sorting anchors and their words.
inline bool BetterText(const CRecWord& a, const CRecWord& b) { return a.textQuality > b.textQuality; }
inline bool FewerCandidates(const CMatchAnchor& a, const CMatchAnchor& b) {
  return a.candidateCount < b.candidateCount;
}
inline bool HigherOnPage(const CMatchAnchor& a, const CMatchAnchor& b) { return a.rect.top < b.rect.top; }
inline bool LowerAnchorIndex(const CMatchAnchor& a, const CMatchAnchor& b) { return a.anchorIndex < b.anchorIndex; }

// The anchors with candidates are numbered 0, 1, 2 ... in vector order; the others keep their numbers.
void RenumberFound(std::vector<CMatchAnchor>& anchors);

}  // namespace velmora
