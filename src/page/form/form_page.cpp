// Reading, writing and copying a form page.
#include "page/form/form_page.h"

#include "page/form/zone_forms.h"
#include "support/file.h"
#include "support/function_ref.h"

namespace velmora {
namespace {

constexpr uint16_t kVersionWithPageData = 1;
constexpr int kDeepestNesting = 200;
constexpr FormPageData kMicrometres = {.resolution = {kMicrometresPerInch, kMicrometresPerInch}};

std::unique_ptr<CXFFormObject> NewObject(FormObjectType type) {
  std::unique_ptr<CXFFormObject> object;
  WithFormClass(type, [&]<class Class>(std::type_identity<Class>) { object = std::make_unique<Class>(); });
  return object;
}

void TransferHeader(CXFArchive& archive, CXFFormPage::Header& header, int16_t& object_count) {
  archive.Transfer(header.size, header.rect, header.module_data, header.version, object_count);
}

// Whether the chain that `next` leads along ends from every object.
bool ChainsEnd(const CXFFormPage& page, FunctionRef<const CXFFormObject*(const CXFFormObject&)> next) {
  // Objects count from 1, so 0 marks one not yet visited. A walk marks objects with the number of
  // its start and stops at a marked one: an earlier walk's mark leads to an end already proved,
  // its own mark means a circle. For links 1 to 2 to 3 to 2, the walk from 1 finds its own mark on
  // 2 and fails.
  std::vector<int> visited_from(page.Objects().size() + 1);
  for (const auto& start : page.Objects()) {
    const CXFFormObject* object = start.get();
    for (; object && visited_from[object->index] == 0; object = next(*object)) {
      visited_from[object->index] = start->index;
    }
    if (object && visited_from[object->index] == start->index) return false;
  }
  return true;
}

// Whether children and siblings form trees of a depth that can be recursed over.
bool IsForest(const CXFFormPage& page) {
  // At most one child or sibling link may lead to an object. A circle then cannot be entered from
  // a root, so its objects are missing from the final count: with 1 alone and 2 and 3 linked to
  // each other, only one of three is reached.
  std::vector<bool> linked_to(page.Objects().size() + 1);
  for (const auto& object : page.Objects()) {
    for (const ObjectLink& link : {object->first_child, object->next_sibling}) {
      if (link && linked_to[link.index]) return false;
      linked_to[link.index] = true;
    }
  }
  std::vector<std::pair<const CXFFormObject*, int>> reached;
  for (const auto& object : page.Objects()) {
    if (!linked_to[object->index]) reached.emplace_back(object.get(), 0);
  }
  for (size_t i = 0; i < reached.size(); ++i) {
    // Copied, because emplace_back below may reallocate the vector.
    const auto [object, depth] = reached[i];
    // Only a step to a child adds depth, so a long row of siblings passes, while a child at depth
    // 201 fails.
    if (depth > kDeepestNesting) return false;
    if (object->first_child) reached.emplace_back(object->first_child.object, depth + 1);
    if (object->next_sibling) reached.emplace_back(object->next_sibling.object, depth);
  }
  return reached.size() == page.Objects().size();
}

// Parent and member links are stored apart from the child links, so a sound tree proves nothing
// about them.
bool EveryWalkEnds(const CXFFormPage& page) {
  const auto parent = [](const CXFFormObject& object) -> const CXFFormObject* { return object.parent.object; };
  const auto next_member = [](const CXFFormObject& object) -> const CXFFormObject* {
    const auto* choice = object.As<CXFBooleanObject>();
    return choice ? choice->next_member.object : nullptr;
  };
  return IsForest(page) && ChainsEnd(page, parent) && ChainsEnd(page, next_member);
}

}  // namespace

CXFFormPage::CXFFormPage(const CXFFormPage& other)
    : header(other.header), data(other.data), letters(other.letters), letter_zone(other.letter_zone) {
  for (const auto& object : other.objects_) {
    VisitFormObject(*object, [&]<class Class>(const Class& own) { objects_.push_back(std::make_unique<Class>(own)); });
  }
  // The copied links still point at the other page's objects; their numbers hold here because the
  // order is the same.
  ResolveLinks();
}

CXFFormObject* CXFFormPage::Object(int index) const {
  return index >= 1 && index <= std::ssize(objects_) ? objects_[index - 1].get() : nullptr;
}

CXFFormObject* CXFFormPage::Add(std::unique_ptr<CXFFormObject> object) {
  object->index = static_cast<int16_t>(objects_.size() + 1);
  return objects_.emplace_back(std::move(object)).get();
}

bool CXFFormPage::LoadFile(const std::string& path) {
  *this = CXFFormPage(letters, letter_zone);
  Bytes content;
  if (Failed(ReadWholeFile(path, &content))) return false;
  CXFArchive archive(content);
  Read(archive);
  return archive.Ok();
}

void CXFFormPage::Serialize(CXFArchive& archive) {
  if (!archive.IsWriting()) return Read(archive);
  if (archive.version == CXFArchive::kNewestVersion) archive.version = kVersionWithPageData;
  if (archive.version != 0) return Write(archive);
  // Version 0 has no place for a resolution, so a copy is converted and this page keeps its own
  // units.
  CXFFormPage in_micrometres = *this;
  in_micrometres.Convert(kMicrometres);
  in_micrometres.Write(archive);
}

void CXFFormPage::Read(CXFArchive& archive) {
  CXFFormPage loaded(letters, letter_zone);
  int16_t count = 0;
  TransferHeader(archive, loaded.header, count);
  archive.version = loaded.header.version;
  for (int i = 0; i < count && archive.Ok(); ++i) {
    FormObjectType type{};
    archive.Transfer(type);
    std::unique_ptr<CXFFormObject> object = NewObject(type);
    // A tag without a class is skipped alone and takes no number: after the tags 1, 10 and 15, the
    // text line is object 2.
    if (!object) continue;
    object->Serialize(archive);
    object->index = static_cast<int16_t>(loaded.objects_.size() + 1);
    loaded.objects_.push_back(std::move(object));
  }
  if (archive.version == 0) {
    // Version 0 states no units, so they are filled in here, and the caller's letter zone stays.
    loaded.data = {.resolution = kMicrometres.resolution, .maximum = loaded.header.size};
    loaded.header.version = kVersionWithPageData;
  } else {
    archive.Transfer(loaded.data, loaded.letter_zone);
  }
  const bool has_units = loaded.data.resolution.cx > 0 && loaded.data.resolution.cy > 0;
  // ResolveLinks must come before EveryWalkEnds: it rejects numbers out of range, which IsForest
  // uses as vector indices. Resolutions must be positive because unit conversion divides by them.
  if (count < 0 || !has_units || !loaded.ResolveLinks() || !EveryWalkEnds(loaded)) archive.Fail();
  // Links survive the move, as the objects stay where they are on the heap. On failure this page
  // is left as it was.
  if (archive.Ok()) *this = std::move(loaded);
}

void CXFFormPage::Write(CXFArchive& archive) {
  header.version = archive.version;
  auto count = static_cast<int16_t>(objects_.size());
  TransferHeader(archive, header, count);
  for (const auto& object : objects_) {
    archive.Transfer(object->type);
    object->Serialize(archive);
  }
  if (archive.version != 0) archive.Transfer(data, letter_zone);
}

bool CXFFormPage::ResolveLinks() {
  for (const auto& object : objects_) {
    for (ObjectLink* link : object->Links()) {
      // Number 0 gives null and is a valid empty link; any other number without an object ends the
      // pass at once.
      link->object = Object(link->index);
      if (link->index != 0 && !link->object) return false;
    }
  }
  return true;
}

void ImgDeleteForm(CXFFormPage* form) { delete form; }

FormPagePtr CloneFormPage(const CXFFormPage& form) {
  FormPagePtr copy(new CXFFormPage(form));
  copy->letters = nullptr;  // the copy may go to another page, and outlive this one's store
  return copy;
}

}  // namespace velmora
