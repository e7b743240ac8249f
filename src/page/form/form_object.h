// The objects in which the form-recognition module describes a printed form (docs/form-archives.md).
#pragma once

#include <velmora/letters.h>

#include <array>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace velmora {

class CXFFormObject;
class CXFFormPage;
class CXFTextLineObject;
class FormUnitConverter;

enum FormObjectType : uint8_t {
  OT_BOX = 1,
  OT_CELL = 2,
  OT_CHECKBOX = 3,
  OT_CIRTEXT = 4,
  OT_COMB = 5,
  OT_FILLGRAPHIC = 6,
  OT_FILLTEXT = 7,
  OT_GROUP = 8,
  OT_LINE = 9,
  OT_OVAL = 10,  // has no class
  OT_REGGRAPHIC = 11,
  OT_REGTEXT = 12,
  OT_SINGLEFILL = 13,
  OT_TABLE = 14,
  OT_TEXTLINE = 15,
  OT_OLE = 16,  // has no class
};

enum AppearanceFlag : uint16_t {
  APPPARM_BORDERLEFT = 0x0001,
  APPPARM_BORDERRIGHT = 0x0002,
  APPPARM_BORDERTOP = 0x0004,
  APPPARM_BORDERBOTTOM = 0x0008,
  APPPARM_BORDERCLEAR = 0x0010,
  APPPARM_BORDERROUNDED = 0x0020,
  APPPARM_BACKCLEAR = 0x0040,
  APPPARM_FILLCLEAR = 0x0080,
  APPPARM_FILLINDENTED = 0x0100,
  APPPARM_BORDERROUNDTL = 0x0200,
  APPPARM_BORDERROUNDTR = 0x0400,
  APPPARM_BORDERROUNDBL = 0x0800,
  APPPARM_BORDERROUNDBR = 0x1000,
  APPPARM_HIDEPRINT = 0x2000,
  APPPARM_HIDESCREEN = 0x4000,
  APPPARM_CHKBOX_RB = 0x8000,
};

enum VerticalJustification : uint8_t {
  VERTJUST_TOP = 1,
  VERTJUST_CENTER = 2,
  VERTJUST_BOTTOM = 4,
  VERTJUST_BASELINE = 8
};
inline constexpr uint8_t TEXTPARM_SINGLELINE = 4;

// Far beyond any page in any unit, yet safe to add and subtract. No object lies further out.
inline constexpr int kFarthestFormCoordinate = 1 << 28;

// Moves the fields of an archive in one direction, so that one function describes a record for reading and writing.
class CXFArchive {
 public:
  static constexpr uint16_t kNewestVersion = 0xFFFF;

  explicit CXFArchive(ByteSpan content) : reader_(content) {}
  explicit CXFArchive(uint16_t version = kNewestVersion) : version(version), reader_({}), writing_(true) {}

  bool IsWriting() const { return writing_; }
  bool Ok() const { return reader_.Ok(); }
  void Fail() { reader_.Fail(); }
  const Bytes& Written() const { return writer_.Data(); }

  template <class... Fields>
  void Transfer(Fields&... fields) {
    (TransferOne(fields), ...);
  }
  // A text's length and its bytes need not be neighbours: the first call sizes the text that the second fills.
  template <class Length>
  void TransferLength(std::string& text) {
    auto length = static_cast<Length>(text.size());
    TransferOne(length);
    if (!writing_ && !reader_.Holds(length)) return Fail();
    text.resize(length);
  }
  void TransferText(std::string& text) {
    for (char& character : text) TransferOne(character);
  }

  uint16_t version = kNewestVersion;

 private:
  template <class Field>
  void TransferOne(Field& field) {
    if (writing_) return writer_.Write(field);
    field = reader_.Read<Field>();
  }

  ByteReader reader_;
  ByteWriter writer_;
  bool writing_ = false;
};

// The styles, widths, heights and shadows are numbered as those of CFormFieldAppearance.
struct tagXFAppearanceParms4 {
  COLORREF border_color = 0;
  uint8_t border_style = 0;
  uint8_t border_width = 0;
  uint8_t side_heights = 0;  // the left one in the high nibble
  int32_t corner_radius = 0;
  uint8_t shadow_location = 0;
  uint8_t shadow_offset = 0;
  COLORREF back_color = 0;
  uint8_t pattern = 0;
  COLORREF fore_color = 0;
  uint16_t flags = 0;  // AppearanceFlag bits
};

struct XFTextParms {
  uint8_t attributes = 0;  // TextAttribute bits
  COLORREF color = 0;
  uint8_t font = 0;
  uint8_t font_size = 0;
  uint8_t vertical_justification = 0;
  int32_t first_line_offset = 0;
  int32_t line_spacing = 0;
  int32_t first_line_indent = 0;
  RECT inner_rect{};
  uint8_t flags = 0;
  std::array<uint8_t, 2> module_bytes{};  // kept for the module, like all that is named so
  std::array<uint8_t, 3> module_tail{};
};

// Another object of the same page.
struct ObjectLink {
  CXFFormObject* operator->() const { return object; }
  explicit operator bool() const { return object != nullptr; }
  bool Is(FormObjectType type) const;
  void Set(CXFFormObject* target);

  int16_t index = 0;  // counts from 1; 0 is none
  CXFFormObject* object = nullptr;
};

// Whether letters come from recognition, or are made from the form's own text.
enum class LetterAssignment { kRecognised = 0, kFromRichText = 1 };

class CXFFormObject {
 public:
  virtual ~CXFFormObject() = default;

  virtual void OnAssignLetters(CXFFormPage&, LetterAssignment) {}
  // True when letters were added.
  virtual bool OnSynchLetters(CXFFormPage&) { return false; }
  virtual void Serialize(CXFArchive& archive);
  virtual std::vector<ObjectLink*> Links() { return {&parent, &first_child, &next_sibling, &related}; }
  virtual void Convert(const FormUnitConverter& converter);

  bool HasAppearance() const { return type != OT_GROUP && type != OT_SINGLEFILL && type != OT_TEXTLINE; }
  std::vector<CXFFormObject*> Children() const;

  // Null for an object of another class.
  template <class Class>
  const Class* As() const {
    return dynamic_cast<const Class*>(this);
  }
  template <class Class>
  Class* As() {
    return dynamic_cast<Class*>(this);
  }

  FormObjectType type;
  int16_t index = -1;  // in its page
  ObjectLink parent, first_child, next_sibling, related;
  RECT rect{};
  uint16_t module_word = 0;
  std::string name;
  tagXFAppearanceParms4 appearance;

 protected:
  explicit CXFFormObject(FormObjectType type) : type(type) {}
  CXFFormObject(const CXFFormObject&) = default;
};

// A class that adds nothing to its base but its tag.
template <class Base, FormObjectType kType>
class PlainFormObject final : public Base {
 public:
  PlainFormObject() : Base(kType) {}
};
using CXFBoxObject = PlainFormObject<CXFFormObject, OT_BOX>;
using CXFCellObject = PlainFormObject<CXFFormObject, OT_CELL>;
using CXFLineObject = PlainFormObject<CXFFormObject, OT_LINE>;

class CXFRegGraphicObject final : public CXFFormObject {
 public:
  CXFRegGraphicObject() : CXFFormObject(OT_REGGRAPHIC) {}
  void Serialize(CXFArchive& archive) override;

  uint32_t module_data = 0;
};

class CXFTextLineObject final : public CXFFormObject {
 public:
  static constexpr int kNoLetter = -1;

  CXFTextLineObject() : CXFFormObject(OT_TEXTLINE) {}
  void Serialize(CXFArchive& archive) override;
  std::vector<ObjectLink*> Links() override;
  void Convert(const FormUnitConverter& converter) override;

  // The part of the text box within the line's rectangle; inverted when there is none.
  RECT VisibleBox() const;
  bool HasLetters() const { return first_letter != kNoLetter && letter_end != kNoLetter; }

  uint8_t module_byte = 0;
  int16_t character_count = 0;
  RECT text_box{};
  // These are not stored.
  int first_letter = kNoLetter, letter_end = kNoLetter;
  ObjectLink container;
};

// ---- Objects in the tab order ----

class CXFTabObject : public CXFFormObject {
 public:
  void Serialize(CXFArchive& archive) override;
  std::vector<ObjectLink*> Links() override;

  ObjectLink next_tab, previous_tab;

 protected:
  using CXFFormObject::CXFFormObject;
};

class CXFTableObject final : public CXFTabObject {
 public:
  CXFTableObject() : CXFTabObject(OT_TABLE) {}
  void Serialize(CXFArchive& archive) override;

  int16_t rows = 0, columns = 0;
};

class CXFFieldObject : public CXFTabObject {
 public:
  void Serialize(CXFArchive& archive) override;

  std::array<uint8_t, 35> module_data{};

 protected:
  using CXFTabObject::CXFTabObject;
};

class CXFSingleFillObject final : public CXFFieldObject {
 public:
  CXFSingleFillObject() : CXFFieldObject(OT_SINGLEFILL) {}
};

class CXFCombObject final : public CXFFieldObject {
 public:
  CXFCombObject() : CXFFieldObject(OT_COMB) {}
  void Serialize(CXFArchive& archive) override;

  uint16_t module_parameters = 0;
};

class CXFGroupObject final : public CXFFieldObject {
 public:
  CXFGroupObject() : CXFFieldObject(OT_GROUP) {}
  void Serialize(CXFArchive& archive) override;
  std::vector<ObjectLink*> Links() override;

  std::vector<CXFFormObject*> Members() const;

  ObjectLink first_member;
};

// ---- Objects with text ----

class CXFTextObject : public CXFFormObject {
 public:
  // These act for printed text: registered text and circle text.
  void OnAssignLetters(CXFFormPage& page, LetterAssignment mode) override;
  bool OnSynchLetters(CXFFormPage& page) override;
  void Convert(const FormUnitConverter& converter) override;

  bool IsPrinted() const { return type == OT_REGTEXT || type == OT_CIRTEXT; }
  std::string PlainText() const;
  std::vector<CXFTextLineObject*> TextLines() const;

  // Appends the letters linked to each text line to the store, in order and with a line end; their former places lose
  // the link.
  void CollectLineLetters(CXFFormPage& page) const;
  // Appends evenly spaced letters for the rich text; with `only_missing`, for the lines that have none.
  void LayOutLetters(CXFFormPage& page, bool only_missing) const;
  // Supplies the dash between two cells of a comb when recognition missed it.
  bool AddMissingDashLetters(CXFFormPage& page) const;

  XFTextParms text;
  std::string rich_text;  // see rich_text.h

 protected:
  using CXFFormObject::CXFFormObject;
  void SerializeText(CXFArchive& archive);
  // A letter in the font and the colours with which the text starts.
  LETTER LetterTemplate(CXFFormPage& page) const;
};
using CXFFillableObject = CXFTextObject;

class CXFRegTextObject final : public CXFTextObject {
 public:
  CXFRegTextObject() : CXFTextObject(OT_REGTEXT) {}
  void Serialize(CXFArchive& archive) override;
};

class CXFFillGraphicObject final : public CXFFillableObject {
 public:
  CXFFillGraphicObject() : CXFFillableObject(OT_FILLGRAPHIC) {}
  void Serialize(CXFArchive& archive) override;

  uint16_t module_parameters = 0;
};

class CXFFillTextObject final : public CXFFillableObject {
 public:
  CXFFillTextObject() : CXFFillableObject(OT_FILLTEXT) {}
  void OnAssignLetters(CXFFormPage& page, LetterAssignment) override { InitLetterTemplate(page); }
  void Serialize(CXFArchive& archive) override;

  void InitLetterTemplate(CXFFormPage& page) { letter_template = LetterTemplate(page); }

  // Of its input lines.
  COLORREF line_color = 0;
  uint8_t line_style = 0, line_width = 0;
  uint16_t module_parameters = 0;
  LETTER letter_template{};
};

class CXFBooleanObject : public CXFFillableObject {
 public:
  void Serialize(CXFArchive& archive) override;
  std::vector<ObjectLink*> Links() override;

  ObjectLink owner, next_member;
  std::array<std::string, 2> state_texts;

 protected:
  using CXFFillableObject::CXFFillableObject;
};

class CXFCheckboxObject final : public CXFBooleanObject {
 public:
  CXFCheckboxObject() : CXFBooleanObject(OT_CHECKBOX) {}
  void Serialize(CXFArchive& archive) override;

  uint8_t module_parameter = 0;
};

class CXFCircleTextObject final : public CXFBooleanObject {
 public:
  CXFCircleTextObject() : CXFBooleanObject(OT_CIRTEXT) {}
  void Serialize(CXFArchive& archive) override;
};

// Calls `action` with the std::type_identity of the tag's class; not at all for a tag that has none.
template <class Action>
void WithFormClass(FormObjectType type, Action action) {
  switch (type) {
    case OT_BOX: return action(std::type_identity<CXFBoxObject>());
    case OT_CELL: return action(std::type_identity<CXFCellObject>());
    case OT_CHECKBOX: return action(std::type_identity<CXFCheckboxObject>());
    case OT_CIRTEXT: return action(std::type_identity<CXFCircleTextObject>());
    case OT_COMB: return action(std::type_identity<CXFCombObject>());
    case OT_FILLGRAPHIC: return action(std::type_identity<CXFFillGraphicObject>());
    case OT_FILLTEXT: return action(std::type_identity<CXFFillTextObject>());
    case OT_GROUP: return action(std::type_identity<CXFGroupObject>());
    case OT_LINE: return action(std::type_identity<CXFLineObject>());
    case OT_REGGRAPHIC: return action(std::type_identity<CXFRegGraphicObject>());
    case OT_REGTEXT: return action(std::type_identity<CXFRegTextObject>());
    case OT_SINGLEFILL: return action(std::type_identity<CXFSingleFillObject>());
    case OT_TABLE: return action(std::type_identity<CXFTableObject>());
    case OT_TEXTLINE: return action(std::type_identity<CXFTextLineObject>());
    default: return;
  }
}

// Calls the visitor's overload for the object's own class.
template <class Visitor>
void VisitFormObject(const CXFFormObject& object, Visitor&& visitor) {
  WithFormClass(object.type,
                [&]<class Class>(std::type_identity<Class>) { visitor(static_cast<const Class&>(object)); });
}

// For diagnostics: the object, marked with "#", between its ancestors and its subtree.
std::string DescribeFormObject(const CXFFormObject& object);

}  // namespace velmora
