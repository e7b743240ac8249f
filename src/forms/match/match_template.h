// One answer of the template finder: the page matches a template of a collection, through these anchor pairs and
// this transform. Callers hold it as a match id until its collection is freed.
#pragma once

#include <velmora/errors.h>

#include <memory>
#include <vector>

#include "core/tools/live_handles.h"
#include "forms/match/rec_word.h"
#include "geometry/transform/transform.h"

namespace velmora {

class CFormTemplateCollection;

class CMatchTemplate {
 public:
  CMatchTemplate();
  // A result for template `template_index`, with a cleared status for each of its anchors.
  CMatchTemplate(CFormTemplateCollection* owner, int template_index);
  // A bare score.
  CMatchTemplate(CFormTemplateCollection* owner, int template_index, double match_confidence);
  CMatchTemplate(const CMatchTemplate&) = delete;
  CMatchTemplate& operator=(const CMatchTemplate&) = delete;
  ~CMatchTemplate();

  // Null, with PAGE_HANDLE_ERR recorded, for anything but a live result.
  static CMatchTemplate* CheckHandle(const void* handle);

  // Three identity transforms in place of any there are.
  void CreateTransforms();
  // Releases the transforms, the anchor statuses and the words.
  void Free();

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

}  // namespace velmora
