// What a zone needs of the form field and the form page that it may own, without their definitions.
#pragma once

#include <velmora/types.h>

#include <memory>

namespace velmora {

class CFormField;
class CXFFormPage;

// Destroys a form page; null does nothing.
void ImgDeleteForm(CXFFormPage* form);

struct FormDelete {
  void operator()(CFormField* field) const;
  void operator()(CXFFormPage* form) const { ImgDeleteForm(form); }
};
using FormFieldPtr = std::unique_ptr<CFormField, FormDelete>;
using FormPagePtr = std::unique_ptr<CXFFormPage, FormDelete>;

FormFieldPtr CloneFormField(const CFormField& field);
FormPagePtr CloneFormPage(const CXFFormPage& form);

// A field's coordinates are relative to its zone's corner, so they follow it: CFormField::AdjustCoords, RescaleCoords.
void AdjustFormField(CFormField& field, int dx, int dy, bool move_parts);
void RescaleFormField(CFormField& field, float x_scale, float y_scale);

bool IsCombField(const CFormField& field);

}  // namespace velmora
