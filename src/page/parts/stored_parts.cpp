// The small parts of a page that its page file stores: Exif information, text rectangles and the classification result.
#include "page/page_state.h"
#include "page/page_tunables.h"
#include "page/parts/first_use.h"

namespace velmora {
namespace {

constexpr unsigned kFullConfidence = 100;

bool HoldsText(const CZone& zone) {
  return zone.type == ZT_FLOW || zone.type == ZT_TABLE || zone.type == ZT_VERTTEXT || zone.type == ZT_LEFTTEXT ||
         zone.type == ZT_RIGHTTEXT;
}

// An empty project name stands for "no classification", which is how SetDCInfo clears it, so only
// then can a stored result still be waiting. The getters below go through here to have it read
// first.
const Classification& LoadedClassification(const CPage& page) {
  const Classification& result = page.State().parts.classification;
  if (result.project.empty())
    LoadOnFirstUse(page, NotLoaded::kClassification, Changed::kClassification,
                   [](CPage& stored) { return stored.LoadDCInfo(); });
  return result;
}

}  // namespace

// The page keeps its share of the tree; the bare pointer does not prolong its life beyond a later
// SetExifHandle.
RECSTSSTRUCT* CPage::ExifHandle() const {
  if (!state_->parts.exif)
    LoadOnFirstUse(*this, NotLoaded::kExif, Changed::kExif, [](CPage& stored) { return stored.LoadExifInfo(); });
  return state_->parts.exif.get();
}

// A null tree removes the information: the part then counts as loaded, so the stored tree is not
// read back.
void CPage::SetExifHandle(std::shared_ptr<RECSTSSTRUCT> tree) {
  const PageLock lock(*this);
  state_->parts.exif = std::move(tree);
  OnPartReplaced(*this, NotLoaded::kExif, Changed::kExif);
}

std::span<const RECT> CPage::GetTxtRects() const {
  const std::vector<RECT>& rects = state_->parts.text_rects;
  if (rects.empty())
    LoadOnFirstUse(*this, NotLoaded::kTextRects, Changed::kTextRects,
                   [](CPage& stored) { return stored.LoadTxtRects(); });
  return rects;
}

// Rebuilds the list from the OCR zones. Without a background layer, and with img_textongraphic at
// 0, it ends up empty, yet it is still marked as replaced so that the stored rectangles do not
// return.
void CPage::InitTxtRects() {
  const PageLock lock(*this);
  std::vector<RECT>& rects = state_->parts.text_rects;
  rects.clear();
  if (img_textongraphic != 0 || state_->images[II_BGLAYER]) {
    for (const auto& zone : OCRZones()) {
      // A zone made of several rectangles adds each of them, not its bounding box.
      if (HoldsText(*zone)) rects.insert(rects.end(), zone->Rects().begin(), zone->Rects().end());
    }
  }
  DropImage(II_OUTPUT);
  OnPartReplaced(*this, NotLoaded::kTextRects, Changed::kTextRects);
}

// A null or empty project clears the classification, and the other arguments are then not checked.
// The new result is built aside, so a refused call leaves the old one in place.
RECERR CPage::SetDCInfo(const WCHAR* project, unsigned confidence, const DCRESULT* classes, int count) const {
  Classification result;
  if (project && *project) {
    if (confidence > kFullConfidence || count < 0 || (count > 0 && !classes)) return SetError(API_PARAMETER_ERR);
    result.project = project;
    result.confidence = confidence;
    for (const DCRESULT& entry : std::span(classes, static_cast<size_t>(count))) {
      // A class without a name is kept under an empty one, so the indexes still match the caller's
      // array.
      result.classes.push_back({entry.name ? entry.name : u"", entry.confidence});
    }
  }
  const PageLock lock(*this);
  state_->parts.classification = std::move(result);
  state_->parts.not_loaded.Clear(NotLoaded::kClassification);
  state_->parts.changed.Raise(Changed::kClassification);
  return REC_OK;
}

// Null means that there is no classification. Otherwise the text belongs to the page and lasts
// until the classification is replaced.
const WCHAR* CPage::GetDCProject() const {
  const std::u16string& project = LoadedClassification(*this).project;
  return project.empty() ? nullptr : project.c_str();
}

unsigned CPage::GetDCConfidence() const { return LoadedClassification(*this).confidence; }
int CPage::GetDCClassNumber() const { return static_cast<int>(LoadedClassification(*this).classes.size()); }

const WCHAR* CPage::GetDCClassInfo(int i, unsigned* confidence) const {
  // GetDCClassNumber has the stored result read, which is why the classes can then be taken
  // straight from the state. A negative index skips that call and gives null.
  const Classification::Class* entry =
      i >= 0 && i < GetDCClassNumber() ? &state_->parts.classification.classes[i] : nullptr;
  // A bad index sets the confidence to 0 instead of leaving the caller's variable untouched.
  if (confidence) *confidence = entry ? entry->confidence : 0;
  return entry ? entry->name.c_str() : nullptr;
}

}  // namespace velmora
