// The form module: finds the boxes, underlines, check boxes, combs and printed text lines of each form zone, writes
// them as a form-object archive, and gives the zone the form page that the archive holds.
#include <velmora/zones.h>

#include "engine/entries.h"
#include "engine/form/form_zoning.h"
#include "engine/module_progress.h"
#include "form_objects.h"
#include "image/image.h"
#include "image/image_error.h"
#include "page/form/form_object.h"
#include "page/form/form_page.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/file.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

constexpr int kVersion = 100;
constexpr int kInputInset = 2;  // pixels between a frame and the writing inside it

thread_local ModuleProgress progress;

template <class Object>
Object& Add(CXFFormPage& form, const RECT& rect) {
  auto* object = static_cast<Object*>(form.Add(std::make_unique<Object>()));
  object->rect = rect;
  return *object;
}

// A fill text that takes single lines of writing in `area`.
CXFFillTextObject& AddFillText(CXFFormPage& form, const RECT& area, CXFFormObject& owner) {
  auto& fill = Add<CXFFillTextObject>(form, area);
  fill.text.flags = TEXTPARM_SINGLELINE;
  fill.parent.index = owner.index;
  return fill;
}

void AddSingleFill(CXFFormPage& form, const RECT& area) {
  auto& single = Add<CXFSingleFillObject>(form, area);
  const CXFFillTextObject& fill = AddFillText(form, area, single);
  single.first_child.index = fill.index;
  single.related.index = fill.index;
}

void AddComb(CXFFormPage& form, const FoundComb& found) {
  auto& comb = Add<CXFCombObject>(form, found.rect);
  CXFFormObject* previous = nullptr;
  for (const RECT& cell : found.cells) {
    CXFFillTextObject& fill = AddFillText(form, Inflate(cell, -kInputInset, -kInputInset), comb);
    if (previous) {
      previous->next_sibling.index = fill.index;
    } else {
      comb.first_child.index = fill.index;
    }
    previous = &fill;
  }
}

CXFFormPage Describe(const FoundForm& found, const CImage& image, const RECT& area, uint32_t zone) {
  CXFFormPage form(nullptr, zone);
  form.header.size = image.GetSize();
  form.header.rect = area;
  form.data.resolution = image.GetResolution();
  Add<CXFBoxObject>(form, area);  // the zone itself
  for (const RECT& box : found.boxes) Add<CXFBoxObject>(form, box);
  for (const RECT& box : found.fillBoxes) {
    Add<CXFBoxObject>(form, box);
    AddSingleFill(form, Inflate(box, -kInputInset, -kInputInset));
  }
  for (const FoundUnderline& line : found.underlines) AddSingleFill(form, line.area);
  for (const RECT& box : found.checkBoxes) Add<CXFCheckboxObject>(form, box);
  for (const FoundComb& comb : found.combs) AddComb(form, comb);
  for (const FoundTextLine& line : found.textLines) {
    auto& text = Add<CXFTextLineObject>(form, line.rect);
    text.text_box = line.rect;
    text.character_count = static_cast<int16_t>(std::min(line.characters, int{INT16_MAX}));
  }
  return form;
}

// Writes the archive and reads it back, as every reader of module results does.
RECERR AttachForm(CPage& page, int index, CXFFormPage& form) {
  CXFArchive archive;
  form.Serialize(archive);
  const MemFileName result(".qtm");
  RETURN_IF_FAILED(ReplaceFile(result.Path(), archive.Written()));
  CXFFormPage* read = ImgNewForm(RmGetSID(), result.Path().c_str(), &page.GetLetters(), index);
  if (!read) return SetError(API_FILEFORMAT_ERR);
  if (!page.AttachForm2OCRZone(index, read)) {
    ImgDeleteForm(read);
    return LastError();
  }
  return REC_OK;
}

bool IsFormZone(const CZone& zone) { return zone.type == ZT_FORM; }

bool HoldsFields(const FoundForm& found) {
  return !found.fillBoxes.empty() || !found.underlines.empty() || !found.checkBoxes.empty() || !found.combs.empty();
}

}  // namespace

extern "C" {

RECERR QTMInit() { return REC_OK; }
void QTMQuit() {}
int QTMGetVer() { return kVersion; }
void QTMSetCallback(PROGMON_CB* callback, void* context) { progress.Set(callback, context); }

// The page, a whole-page single-zone flag (int*) and a warning flag (int*), set when a form zone holds no field.
RECERR QTMRecognize(void* page_handle, void*, void* warning_flag) try {
  auto& page = *static_cast<CPage*>(page_handle);
  int* warning = static_cast<int*>(warning_flag);
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  if (image->GetBitsPerPixel() != 1) return SetError(IMG_BITSPERPIXEL_ERR);
  const int zones = page.OCRZoneCount();
  for (int index = 0; index < zones; ++index) {
    const CZone& zone = *page.OCRZone(index);
    if (!IsFormZone(zone)) continue;
    const RECT area = Intersection(zone.rect, image->Bounds());
    FoundForm found;
    {
      const ImageReadLock reading(*image);
      if (!reading || !FindFormObjects(*image, area, found)) return GetImgErrorCode();
    }
    CXFFormPage form = Describe(found, *image, area, static_cast<uint32_t>(index));
    if (!HoldsFields(found) && warning) *warning = 1;
    RETURN_IF_FAILED(AttachForm(page, index, form));
    RETURN_IF_FAILED(progress.Report(index + 1, zones));
  }
  return REC_OK;
} catch (const std::bad_alloc&) {
  return SetError(MEM_NOMEMORY_ERR);
}

}  // extern "C"

}  // namespace velmora
