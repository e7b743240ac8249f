// One answer of the template finder: the page matches a template of a collection, through these anchor pairs and
// this transform. Callers hold it as a match id until its collection is freed.
#pragma once

#include <velmora/errors.h>

#include <memory>
#include <vector>

#include "core/tools/live_handles.h"
#include "forms/match/match_anchor.h"
#include "forms/match/rec_word.h"
#include "geometry/transform/transform.h"

namespace velmora {

class CFormTemplateCollection;
class CMatchTemplate;
using MatchList = std::vector<std::unique_ptr<CMatchTemplate>>;

class CMatchTemplate {
 public:
  CMatchTemplate();
  // A result for template `template_index`, with a cleared status for each of its anchors.
  CMatchTemplate(CFormTemplateCollection* owner, int template_index);
  // A bare score.
  CMatchTemplate(CFormTemplateCollection* owner, int template_index, double match_confidence);
  // Pairs each template anchor with the page word at the position of the first record that stands for it.
  CMatchTemplate(CFormTemplateCollection* owner, const std::vector<CMatchAnchor>* anchors,
                 const std::vector<CRecWord>& page_words, int template_index, double match_confidence);
  // Pairs each template anchor with the best candidate of the first record that stands for it.
  CMatchTemplate(CFormTemplateCollection* owner, const std::vector<CMatchAnchor>& anchors, int template_index,
                 double match_confidence);
  CMatchTemplate(const CMatchTemplate&) = delete;
  CMatchTemplate& operator=(const CMatchTemplate&) = delete;
  ~CMatchTemplate();

  // Null, with PAGE_HANDLE_ERR recorded, for anything but a live result.
  static CMatchTemplate* CheckHandle(const void* handle);

  // Three identity transforms in place of any there are.
  void CreateTransforms();
  // Releases the transforms, the anchor statuses and the words.
  void Free();
  // Everything but the words as a new result has it; nothing is released.
  void ResetFields();
  // A second pairing: the reference anchors' words and the page words found for them.
  void SetAlternative(const std::vector<CMatchAnchor>& anchors, const std::vector<CRecWord>& page_words,
                      int template_index, double score);

  // Confidence as callers see it: a whole percentage.
  int ConfidencePercent() const { return static_cast<int>(confidence * 100 + 0.5); }

  CFormTemplateCollection* collection = nullptr;
  std::vector<CRecWord> templateWords;
  std::vector<CRecWord> pageWords;
  int anchorsUsed = 0;
  double confidence = 0;
  std::vector<CRecWord> altTemplateWords;
  std::vector<CRecWord> altPageWords;
  int altCount = 0;
  double altScore = 0;
  std::vector<CRecWord> checkTemplateWords;
  std::vector<CRecWord> checkPageWords;
  int checkCount = 0;
  int templateIndex = 0;
  std::unique_ptr<CTransform> m_pTransformTotal;
  std::unique_ptr<CTransform> m_pTransform;      // keeps the first anchor point fixed
  std::unique_ptr<CTransform> m_pTransformZone;  // m_pTransformZone × m_pTransform = m_pTransformTotal
  double transformQuality = 0;
  double transformAspect = 0;
  int anchorCount = 0;
  std::vector<RECERR> anchorStatus;  // one per template anchor
  RECERR status = REC_OK;
  int registrationValue = -1;

 private:
  LiveHandle<CMatchTemplate> live_{this};
};

// Best first: higher confidence, then more anchors.
inline bool BetterMatch(const CMatchTemplate* a, const CMatchTemplate* b) {
  if (a->confidence != b->confidence) return a->confidence > b->confidence;
  return a->anchorCount > b->anchorCount;
}

// The template rectangle on the page: the bounding box of its corners mapped template to page, rounded.
RECT RectToPage(const CTransform& transform, const RECT& rect);
// Appends the page words' rectangles at `count` onwards and advances it.
void AppendPageRects(const CMatchTemplate& result, RECT* rects, int& count);

// Marks with `code` each anchor of the given role that no record stands for, in every result, unless its status
// already holds a code; with `skip_checks`, every check anchor is marked as not evaluated.
RECERR MarkMissingAnchors(const std::vector<CMatchAnchor>& found, const MatchList& results,
                          const CFormTemplateCollection& collection, int template_index, RECERR code, bool skip_checks);
RECERR MarkMissingReferenceAnchors(const std::vector<CMatchAnchor>& found, const MatchList& results,
                                   const CFormTemplateCollection& collection, int template_index, RECERR code,
                                   bool skip_checks);
// Not found, and check anchors not evaluated.
RECERR MarkMissingAnchors(const std::vector<CMatchAnchor>& found, const MatchList& results,
                          const CFormTemplateCollection& collection, int template_index);
RECERR MarkMissingAnchors(const std::vector<CMatchAnchor>& found, CMatchTemplate& result,
                          const CFormTemplateCollection& collection, int template_index, RECERR code);

// A result that shares page words with a more confident one loses confidence for each, when both clear the
// threshold well: one page word should not make two matches.
RECERR PenaliseSharedWords(const MatchList& results, const CFormTemplateCollection& collection, int template_index,
                           double threshold);
// Logs the anchors whose mapped template rectangle misses the page word by more than a pixel; changes nothing.
RECERR CheckAnchorFit(const MatchList& results, const CFormTemplateCollection& collection, int template_index);

}  // namespace velmora
