// The form field of a zone: what kind of entry the zone holds, how its parts lie and look, and the letters around it.
//
// Coordinates are pixels of the OCR image, relative to the field's own top left corner; the zone holds the place on
// the page. Each member of a group is relative to its own corner too.
#pragma once

#include <memory>
#include <span>

#include "page/form/field_appearance.h"
#include "page/form/zone_forms.h"
#include "page/letters/letter_store.h"

namespace velmora {

class CPage;
class CXFCheckboxObject;
class CXFCircleTextObject;
class CXFCombObject;
class CXFFormObject;
class CXFGroupObject;
class CXFSingleFillObject;
class CZone;

enum class EFormFieldType { kUndefined, kFillText, kCheckBox, kComb, kCircleText, kGroup };
enum class EFormCombComponentType { kUndefined, kFillText, kText };

// For reading a field from a form document (QVXML).
struct QVXML_FORM_GROUP_PARAM {
  const CPage& page;
  CZone& zone;                                    // receives the field's area
  std::span<const DOM_ELEMENT* const> members{};  // of the group being read
  int member_index = 0;
};

// A rectangle and its look: an input line, and the base of cells and fields. The readers throw xml_exc.
class CFormFieldComponent {
 public:
  CFormFieldComponent() = default;
  explicit CFormFieldComponent(const CXFFormObject& object);
  explicit CFormFieldComponent(const PDACROFORMFIELD& field);

  // That of the cell that the object fills, or of a single fill's content, or else its own.
  static const tagXFAppearanceParms4& GetRelevantAppParms(const CXFFormObject& object);

  void WriteXMLAttribs(XMLFileWriter& writer, const CPage& page) const;
  void ReadXML(const DOM_ELEMENT& element, const CPage& page);
  void ReadQVXML(const DOM_ELEMENT& element, const CPage& page);
  void RescaleCoords(float x_scale, float y_scale);
  std::string Dump() const;

  RECT rect{};
  CFormFieldAppearance appearance;
};

// A cell of a comb: to be filled in, or with printed text.
class CFormCombComponent : public CFormFieldComponent {
 public:
  explicit CFormCombComponent(EFormCombComponentType type, const CFormFieldComponent& look = {})
      : CFormFieldComponent(look), type(type) {}

  // By the name of an element of a zone file, and of a form document.
  static EFormCombComponentType GetTypeId(int token);
  static EFormCombComponentType GetTypeIdQVXML(int token);

  EFormCombComponentType type;
};

class CFormField : public CFormFieldComponent {
 public:
  virtual ~CFormField() = default;

  // By the name of an element of a zone file, and of a form document.
  static EFormFieldType GetTypeId(int token);
  static EFormFieldType GetTypeIdQVXML(int token);
  // An empty field; null for kUndefined.
  static FormFieldPtr Create(EFormFieldType type);
  // The field of a zone file's element; null when that is no field, or damaged.
  static FormFieldPtr CreateForZone(const DOM_ELEMENT& element, const CPage& page);

  virtual FormFieldPtr Clone() const = 0;
  EFormFieldType Type() const { return type_; }

  void InitEnvLetters(const CLetterCont& letters, int dx, int dy);
  void InitEnvLetterData() { InitEnvLetters({}, 0, 0); }

  // The members of a group never move.
  void AdjustCoords(int dx, int dy, bool move_parts);
  virtual void RescaleCoords(float x_scale, float y_scale);

  void WriteXML(XMLFileWriter& writer, const CPage& page) const;
  // False, or an xml_exc, for a damaged element.
  virtual bool ReadXML(const DOM_ELEMENT& element, const CPage& page);
  virtual bool ReadQVXML(const DOM_ELEMENT& element, QVXML_FORM_GROUP_PARAM& param);
  virtual std::string Dump() const;

  std::u16string name;
  CLetterCont envLetters;     // recognised around the field, and stored with the template
  POINT envLetterRelDispl{};  // their displacement

 protected:
  explicit CFormField(EFormFieldType type) : type_(type) {}
  CFormField(EFormFieldType type, const CXFFormObject& object);
  CFormField(EFormFieldType type, const PDACROFORMFIELD& field);
  CFormField(const CFormField&) = default;
  CFormField(CFormField&&) = default;
  CFormField& operator=(const CFormField&) = default;

  // The input lines or cells.
  virtual std::vector<CFormFieldComponent*> Parts() { return {}; }
  virtual void WriteXMLBody(XMLFileWriter&, const CPage&) const {}
  virtual void ReadQVXMLParts(const DOM_ELEMENT&, const CPage&) {}
  void MoveToOwnCorner() { AdjustCoords(-rect.left, -rect.top, true); }
  // Also takes the page corner into the letter displacement, where letters attached later are placed from.
  void MoveToOwnCornerWithDisplacement() {
    if (envLetters.Empty()) envLetterRelDispl = {envLetterRelDispl.x - rect.left, envLetterRelDispl.y - rect.top};
    MoveToOwnCorner();
  }

 private:
  EFormFieldType type_;
};

class CFormFillTextField final : public CFormField {
 public:
  CFormFillTextField() : CFormField(EFormFieldType::kFillText) {}
  explicit CFormFillTextField(const CXFSingleFillObject& object);
  explicit CFormFillTextField(const PDACROFORMFIELD& field);

  FormFieldPtr Clone() const override { return FormFieldPtr(new CFormFillTextField(*this)); }
  bool ReadXML(const DOM_ELEMENT& element, const CPage& page) override;
  std::string Dump() const override;

  std::vector<CFormFieldComponent> inputLines;

 private:
  std::vector<CFormFieldComponent*> Parts() override;
  void WriteXMLBody(XMLFileWriter& writer, const CPage& page) const override;
  void ReadQVXMLParts(const DOM_ELEMENT& element, const CPage& page) override;
};

class CFormCheckBoxField final : public CFormField {
 public:
  CFormCheckBoxField() : CFormField(EFormFieldType::kCheckBox) {}
  explicit CFormCheckBoxField(const CXFCheckboxObject& object);
  explicit CFormCheckBoxField(const PDACROFORMFIELD& field);

  FormFieldPtr Clone() const override { return FormFieldPtr(new CFormCheckBoxField(*this)); }
};

class CFormCircleTextField final : public CFormField {
 public:
  CFormCircleTextField() : CFormField(EFormFieldType::kCircleText) {}
  explicit CFormCircleTextField(const CXFCircleTextObject& object);

  FormFieldPtr Clone() const override { return FormFieldPtr(new CFormCircleTextField(*this)); }
};

class CFormCombField final : public CFormField {
 public:
  CFormCombField() : CFormField(EFormFieldType::kComb) {}
  // Children that are no cells are passed over.
  explicit CFormCombField(const CXFCombObject& object);

  FormFieldPtr Clone() const override { return FormFieldPtr(new CFormCombField(*this)); }
  void Clear() { cells.clear(); }
  bool ReadXML(const DOM_ELEMENT& element, const CPage& page) override;
  std::string Dump() const override;

  std::vector<CFormCombComponent> cells;

 private:
  std::vector<CFormFieldComponent*> Parts() override;
  void WriteXMLBody(XMLFileWriter& writer, const CPage& page) const override;
  void ReadQVXMLParts(const DOM_ELEMENT& element, const CPage& page) override;
};

class CFormGroupField final : public CFormField {
 public:
  CFormGroupField() : CFormField(EFormFieldType::kGroup) {}
  // Null bounds are those of the group itself.
  CFormGroupField(const CXFGroupObject& object, const RECT* bounds);
  CFormGroupField(const PDACROFORMFIELD& field, std::span<const PDACROFORMFIELD> all_fields, const RECT* bounds);
  CFormGroupField(const CFormGroupField& other);

  FormFieldPtr Clone() const override { return FormFieldPtr(new CFormGroupField(*this)); }
  void Clear() { members.clear(); }
  void RescaleCoords(float x_scale, float y_scale) override;
  bool ReadXML(const DOM_ELEMENT& element, const CPage& page) override;
  // Reads the members of the param, and nothing of the element.
  bool ReadQVXML(const DOM_ELEMENT& element, QVXML_FORM_GROUP_PARAM& param) override;
  std::string Dump() const override;

  std::vector<FormFieldPtr> members;  // check boxes and circle texts

 private:
  void WriteXMLBody(XMLFileWriter& writer, const CPage& page) const override;
  // Covers the bounds with a plain look; the caller moves the field to its own corner.
  void Span(const RECT& bounds);
};

// Removes the spaces and the fragments of cell borders that recognition finds in the page's comb fields.
void ImgFormCleanCombLetters(CPage& page);

}  // namespace velmora
