// A printed form as a tree of objects, and the archive that it comes in (docs/form-archives.md).
#pragma once

#include <memory>
#include <span>

#include "page/form/form_units.h"

namespace velmora {

class CLetterCont;
class CPage;

class CXFFormPage {
 public:
  struct Header {
    SIZE size{};
    RECT rect{};
    std::array<uint8_t, 33> module_data{};
    uint16_t version = 0;  // 0 has no page data, and measures in micrometres
  };

  explicit CXFFormPage(CLetterCont* letters = nullptr, uint32_t zone = 0) : letters(letters), letter_zone(zone) {}
  CXFFormPage(const CXFFormPage& other);
  CXFFormPage(CXFFormPage&&) = default;
  CXFFormPage& operator=(const CXFFormPage& other) { return *this = CXFFormPage(other); }
  CXFFormPage& operator=(CXFFormPage&&) = default;

  // A failure leaves the page empty.
  bool LoadFile(const std::string& path);
  // Reading fails the archive for links that lead nowhere or in a circle, so every walk over a page ends.
  void Serialize(CXFArchive& archive);

  std::span<const std::unique_ptr<CXFFormObject>> Objects() const { return objects_; }
  // Counts from 1; null for any other index.
  CXFFormObject* Object(int index) const;
  // Appends an object, numbered after the others, for a page that is being built; its links are set by number.
  CXFFormObject* Add(std::unique_ptr<CXFFormObject> object);
  template <class Class>
  std::vector<Class*> ObjectsOf() const {
    std::vector<Class*> found;
    for (const auto& object : objects_) {
      if (auto* match = object->template As<Class>()) found.push_back(match);
    }
    return found;
  }

  // ---- Geometry ----

  // An unlimited maximum of the target stands for the page's own size. Resolutions that are not positive change
  // nothing.
  void Convert(FormPageData target);
  // Keeps objects within the page and their cells, and widens parents and groups around theirs.
  void ComputeBounds();
  void LinkTextLinesToContainers();
  void SortTabOrder();
  // Those that paint their background.
  std::vector<CXFFormObject*> CollectRectObjects() const;
  // In reading order, each before what it encloses.
  std::vector<CXFFormObject*> GetObjectsInOrder() const;
  static CXFFormObject* FindInnermostObject(std::span<CXFFormObject* const> objects, const RECT& rect);

  // ---- Letters. LETTER::cellIndex links a letter to its text line. These do nothing without a letter store. ----

  void ResetTextLineLinks();
  // Of the recognised letters of the zone, those that fall on no printed text line are deleted.
  void AssignLettersToTextLines(LetterAssignment mode);
  // Lets the objects add what recognition missed; true when one did.
  bool VisitObjects();

  Header header;
  FormPageData data;
  CLetterCont* letters;  // borrowed from the page
  uint32_t letter_zone;  // the OCR zone that holds the form

 private:
  void Read(CXFArchive& archive);
  void Write(CXFArchive& archive);
  bool ResolveLinks();

  std::vector<std::unique_ptr<CXFFormObject>> objects_;
};

// Tells each text line of the page's form zones where its letters lie in the page's store.
void SynchTextLineLetterBounds(CPage& page);

}  // namespace velmora
