#include "forms/match/anchor_areas.h"

#include <algorithm>
#include <memory>

#include "core/settings/keys/recognition.h"
#include "forms/match/anchor_search.h"
#include "forms/page_recognition.h"
#include "forms/template/anchor_area.h"
#include "forms/template/form_template.h"
#include "image/image.h"
#include "image/image_error.h"
#include "page/anchors/anchor.h"
#include "page/anchors/anchor_data.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/bar_types.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "recognition/dumps.h"
#include "support/error.h"
#include "support/format.h"

namespace velmora {
namespace {

// Codes of this type are read in each window by itself, each window a zone of its own.
constexpr int kWindowedBarType = BAR_QR;

bool ReadsWindowsApart(const AnchorOcrArea& area) { return area.barTypes[kWindowedBarType] == 1; }

struct PageImage {
  const CImage* image = nullptr;
  SIZE size = {0, 0};
  SIZE resolution = {0, 0};
};

// The two barcode sets joined: a type is on when it is on in either.
void JoinBarTypes(const BAR_ENA a, const BAR_ENA b, BAR_ENA joined) {
  for (int type = 0; type < BAR_SIZE; ++type) joined[type] = a[type] == 1 || b[type] == 1 ? 1 : 0;
}

// A barcode anchor joins an area whose types can be read together with its own, with the same option.
bool BarcodeFits(AnchorOcrArea& area, const CZone& zone, BAR_ENA joined) {
  BAR_ENA own = {};
  zone.GetBarTypes(own);
  JoinBarTypes(area.barTypes, own, joined);
  const BarTypeSet previous = ToBarTypeSet(area.barTypes);
  if (CheckBarTypeSet(ToBarTypeSet(joined), nullptr, &previous) != REC_OK) return false;
  return area.barcodeOption == (zone.binary ? 1 : 0);
}

// The first area that the anchor may join; with a barcode area, the types it would then read.
int FindArea(CFormTemplateCollection& collection, ANCHOR_CONTENT content, int key, const CZone& zone, BAR_ENA joined) {
  for (int index = 0; index < static_cast<int>(collection.areas.size()); ++index) {
    AnchorOcrArea& area = *collection.areas[index];
    if (area.kind != content || area.key != key) continue;
    if (content == AC_TEXT || BarcodeFits(area, zone, joined)) return index;
  }
  return -1;
}

RECERR CreateArea(CFormTemplateCollection& collection, ANCHOR_CONTENT content, int key, const CZone& zone,
                  const PageImage& page, int* index) {
  auto image = std::make_unique<CImage>();
  if (!image->CreateWhite(page.size, page.resolution, 1)) return GetImgErrorCode();
  *index = collection.AddArea();
  AnchorOcrArea& area = *collection.areas[*index];
  area.kind = content;
  area.key = key;
  area.image = std::move(image);
  if (content == AC_BARCODE) {
    area.fillingMethod = FM_BARCODE;
    zone.GetBarTypes(area.barTypes);
    area.barcodeOption = zone.binary ? 1 : 0;
  } else {
    area.fillingMethod = zone.GetFillingMethod();
  }
  return REC_OK;
}

// One axis of a search window: the zone's extent widened by the drift, or the whole page.
struct Span {
  int from = 0, to = 0;
  bool Empty() const { return to <= from; }
};

Span WindowSpan(int low, int high, int drift, int extent, bool whole) {
  if (whole || drift == CAnchor::kAutomaticDrift) return {0, extent};
  return {std::max(0, low - drift), std::min(extent, high + drift)};
}

RECERR CopyWindow(AnchorOcrArea& area, const CZone& zone, const CAnchor& anchor, const PageImage& page, bool layered) {
  if (area.wholePage) return REC_OK;
  const SIZE drift = anchor.GetDrift(page.resolution);
  // A check anchor may lie anywhere; the machine print of a layered page is read whole, from its text layer.
  const bool whole = anchor.type == AT_CHECK || (layered && area.kind == AC_TEXT && area.fillingMethod == FM_PLIXFONT);
  const RECT& rect = zone.rect;
  const Span x = WindowSpan(rect.left, rect.right, drift.cx, page.size.cx, whole);
  const Span y = WindowSpan(rect.top, rect.bottom, drift.cy, page.size.cy, whole);
  if (y.Empty()) return REC_OK;
  const RECT window = {x.from, y.from, x.to, y.to};
  if (!x.Empty() && !area.image->nsW32_CopyRect(&window, page.image, &window, STRETCH_DELETE)) return GetImgErrorCode();
  if (area.kind == AC_BARCODE && ReadsWindowsApart(area)) area.windows.push_back(window);
  if (window.left == 0 && window.top == 0 && window.right == page.size.cx && window.bottom == page.size.cy)
    area.wholePage = true;
  return REC_OK;
}

// Places one anchor. `created` tells that a new area was made for it.
RECERR PlaceAnchor(CFormTemplateCollection& collection, CZone& zone, AreaStage stage, bool layered,
                   const PageImage& page, bool* created) {
  CAnchor& anchor = *zone.GetAnchorInfo();
  ANCHORDATA* data = anchor.data.get();
  const ANCHOR_CONTENT content = anchor.GetType();
  if (!data || data->areaIndex >= 0) return REC_OK;
  if (stage == AreaStage::kAll && anchor.type == AT_SELECTOR) return REC_OK;
  if (content != AC_TEXT && content != AC_BARCODE) return REC_OK;

  BAR_ENA joined = {};
  int index = FindArea(collection, content, data->fillingMethod, zone, joined);
  if (index >= 0) {
    // The area reads the joined types: taking the new anchor's alone would stop it reading the earlier anchors'.
    if (content == AC_BARCODE) std::copy_n(joined, BAR_SIZE, collection.areas[index]->barTypes);
  } else {
    if (stage == AreaStage::kSelectors && anchor.type != AT_SELECTOR) return REC_OK;
    RETURN_IF_FAILED(CreateArea(collection, content, data->fillingMethod, zone, page, &index));
    *created = true;
  }
  data->areaIndex = index;
  return CopyWindow(*collection.areas[index], zone, anchor, page, layered);
}

// ---- Recognition ----

// Switches the recognition manager's dumps off for the recognitions of the search.
class DumpsOff {
 public:
  DumpsOff() { save_enable = 0; }
  ~DumpsOff() { save_enable = 1; }
  DumpsOff(const DumpsOff&) = delete;
  DumpsOff& operator=(const DumpsOff&) = delete;
};

ImagePtr SharedCopy(const CImage& source) {
  const ImageReadLock reading(source);
  if (!reading) return nullptr;
  return source.Copy();
}

// A page that shows one area, sharing the area's pixels. A barcode is read from the page's own current image, in
// the windows of the area's zones.
class AreaPage {
 public:
  AreaPage(const CPage& page, const AnchorOcrArea& area, AreaStage stage, int index, bool layered) {
    const CImage* current = area.kind == AC_BARCODE ? page.GetImage(II_CURRENT) : area.image.get();
    ImagePtr shown = SharedCopy(current ? *current : *area.image);
    ImagePtr bw = SharedCopy(*area.image);
    if (!shown || !bw) return;
    page_ = std::make_unique<CPage>();
    page_->Attach(II_CURRENT, std::move(shown));
    page_->Attach(II_BW, std::move(bw));
    const char* path = page.GetPathName();
    page_->SetPathName(Format("%s.MTD%i-%i", path ? path : "", static_cast<int>(stage), index).c_str(), 0);
    if (layered && area.kind == AC_TEXT && area.fillingMethod == FM_PLIXFONT && area.wholePage && page.isPdfInfo())
      page_->SetPdfInfo(page.CopyPdfInfo());
    page_->FreeUserZoneBuffer();
  }

  CPage* get() const { return page_.get(); }
  explicit operator bool() const { return page_ && page_->GetImage(II_BW); }

 private:
  std::unique_ptr<CPage> page_;
};

RECERR AddBarcodeZones(CPage& temp, const AnchorOcrArea& area) {
  std::vector<RECT> windows = area.windows;
  if (!ReadsWindowsApart(area)) windows = {area.image->Bounds()};
  for (const RECT& window : windows) {
    ZONE zone{};
    zone.rect = window;
    zone.fm = area.fillingMethod;
    const int index = temp.UserZoneCount();
    RETURN_IF_FAILED(UserZoneInsertRecord(temp, II_BW, zone, index));
    RETURN_IF_FAILED(temp.SetUserZoneBarTypes(index, area.barTypes));
    RETURN_IF_FAILED(temp.SetUserZoneBarBinary(index, area.barcodeOption));
  }
  return REC_OK;
}

void KeepLetters(AnchorOcrArea& area, std::vector<LETTER> letters) {
  if (letters.empty()) return;
  area.words = BuildLetterWords(letters);
  area.runs = BuildLetterRuns(letters, area.kind == AC_BARCODE);
  area.letters = std::move(letters);
}

RECERR RecognizeArea(int sid, const CFormTemplateCollection& collection, AnchorOcrArea& area, AreaStage stage,
                     int index, bool layered) {
  AreaPage temp(*collection.page, area, stage, index, layered);
  if (!temp) return SetError(MEM_NOMEMORY_ERR);
  if (area.kind == AC_BARCODE) RETURN_IF_FAILED(AddBarcodeZones(*temp.get(), area));
  sts_OcrMgrDefaultFillingMethod = area.fillingMethod;
  RECERR result = REC_OK;
  {
    const DumpsOff quiet;
    result = RecognizeInCollection(sid, *temp.get());
  }
  if (Failed(result)) return SetError(result);
  if (result != REC_OK) ResetErrors();
  KeepLetters(area, temp.get()->GetLetters().Detach());
  return REC_OK;
}

}  // namespace

RECERR PrepareAnchorAreas(CFormTemplateCollection& collection, AreaStage stage, bool layered) {
  if (collection.templates.empty() || !collection.page) return SetError(API_PARAMETER_ERR);
  PageImage page;
  page.image = collection.page->CreateImage(II_BW);
  if (!page.image) return GetImgErrorCode();
  page.size = page.image->GetSize();
  page.resolution = page.image->GetResolution();

  // A selector area made late in a pass may still take the positional anchors listed before it: pass again.
  bool created = true;
  while (created) {
    created = false;
    for (const auto& entry : collection.templates) {
      if (!entry->select) continue;
      for (CZone* zone : entry->anchorZones)
        RETURN_IF_FAILED(PlaceAnchor(collection, *zone, stage, layered, page, &created));
    }
    if (stage == AreaStage::kAll) break;
  }
  if (stage == AreaStage::kAll && collection.areas.empty()) return SetError(IMG_NOANCHORS_ERR);
  return REC_OK;
}

RECERR RecognizeAnchorAreas(int sid, CFormTemplateCollection& collection, AreaStage stage, bool layered,
                            const std::vector<LETTER>* page_letters) {
  for (int index = 0; index < static_cast<int>(collection.areas.size()); ++index) {
    AnchorOcrArea& area = *collection.areas[index];
    if (area.done) continue;
    area.done = true;
    if (page_letters && area.kind == AC_TEXT && area.fillingMethod == FM_PLIXFONT) {
      KeepLetters(area, *page_letters);
      continue;
    }
    RETURN_IF_FAILED(RecognizeArea(sid, collection, area, stage, index, layered));
  }
  return REC_OK;
}

}  // namespace velmora
