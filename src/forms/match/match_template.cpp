#include "forms/match/match_template.h"

#include "forms/template/form_template.h"
#include "support/error.h"

namespace velmora {

CMatchTemplate::CMatchTemplate() = default;

CMatchTemplate::CMatchTemplate(CFormTemplateCollection* owner, int template_index)
    : collection(owner), templateIndex(template_index) {
  if (const CFormTemplateMatching* entry = owner->Template(template_index))
    anchorStatus.assign(entry->AnchorCount(), REC_OK);
}

CMatchTemplate::CMatchTemplate(CFormTemplateCollection* owner, int template_index, double match_confidence)
    : collection(owner), confidence(match_confidence), templateIndex(template_index) {}

CMatchTemplate::~CMatchTemplate() { Free(); }

CMatchTemplate* CMatchTemplate::CheckHandle(const void* handle) {
  if (CMatchTemplate* found = LiveHandles<CMatchTemplate>::Find(handle)) return found;
  SetError(PAGE_HANDLE_ERR);
  return nullptr;
}

void CMatchTemplate::CreateTransforms() {
  m_pTransformTotal = std::make_unique<CTransform>();
  m_pTransform = std::make_unique<CTransform>();
  m_pTransformZone = std::make_unique<CTransform>();
}

void CMatchTemplate::Free() {
  m_pTransformTotal.reset();
  m_pTransform.reset();
  m_pTransformZone.reset();
  anchorStatus.clear();
  for (auto* words :
       {&templateWords, &pageWords, &altTemplateWords, &altPageWords, &checkTemplateWords, &checkPageWords})
    words->clear();
}

}  // namespace velmora
