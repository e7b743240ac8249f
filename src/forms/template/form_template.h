// Form templates in memory: a template made from a template page, the collection that a search works on, and the
// anchor data that a registration reads.
//
// Every coordinate of a template is at the template's own resolution; a loaded template is at 1440 dpi, so products
// of its coordinates are computed in 64 bits or doubles.
#pragma once

#include <velmora/letters.h>
#include <velmora/types.h>

#include <memory>
#include <string>
#include <vector>

#include "core/tools/live_handles.h"
#include "forms/match/rec_word.h"
#include "page/zones/attribute_map.h"

namespace velmora {

class CImage;
class CMatchTemplate;
class CPage;
class CZone;
struct AnchorOcrArea;

// A letter's rectangle in fractional pixels.
struct F4RECT {
  float left = 0, top = 0, right = 0, bottom = 0;
};

class CFormTemplate {
 public:
  static constexpr SIZE kDefaultResolution = {1440, 1440};

  CFormTemplate();
  CFormTemplate(const CFormTemplate& other);
  CFormTemplate& operator=(const CFormTemplate& other);
  virtual ~CFormTemplate();

  // Null, with PAGE_HANDLE_ERR recorded, for anything but a live template.
  static CFormTemplate* CheckHandle(const void* handle);
  // The number of live templates, for diagnostics.
  static size_t LiveCount() { return LiveHandles<CFormTemplate>::Count(); }

  // Deletes the zones and the name and empties the attributes.
  void Free();
  // The template of a page's user zones, at the resolution of its black-and-white image. MEM_NOMEMORY_ERR leaves the
  // template empty.
  RECERR Init(CPage* page);
  // Moves every coordinate to the resolution of the page's black-and-white image. On a page that was scanned at a
  // screen resolution or has been rescaled, the anchors that place the template may drift without limit.
  RECERR TransformToPage(const CPage* page);

  int ZoneCount() const { return static_cast<int>(zones.size()); }
  int AnchorCount() const { return static_cast<int>(anchorZones.size()); }
  bool HasName() const { return !name.empty(); }

  AttributeMap attributes;  // the template page's zone attributes
  SIZE resolution = kDefaultResolution;
  std::u16string name;  // empty until set
  std::vector<std::unique_ptr<CZone>> zones;
  std::vector<CZone*> anchorZones;  // the ignore zones with an anchor, in zone order; they point into `zones`

 protected:
  // The anchor zones of `zones`, each anchor at the template's resolution.
  void RebuildAnchorZones();

 private:
  LiveHandle<CFormTemplate> live_{this};
};

using MatchList = std::vector<std::unique_ptr<CMatchTemplate>>;

// A template as one search tries it: a copy with the search's state.
class CFormTemplateMatching : public CFormTemplate {
 public:
  CFormTemplateMatching(const CFormTemplate& source, bool take_part);
  CFormTemplateMatching(const CFormTemplateMatching&) = delete;
  CFormTemplateMatching& operator=(const CFormTemplateMatching&) = delete;
  CFormTemplateMatching& operator=(const CFormTemplate& source);
  ~CFormTemplateMatching() override;

  // Hangs a search record on every anchor, with the compiled pattern of its regular expression.
  void PrepareAnchors();
  // The template's zones become the page's user zones, at the resolution of its black-and-white image.
  RECERR CopyZonesToPage(CPage* page);
  void ClearResults();

  bool select = true;   // cleared when the template's selector anchors are not found
  bool enabled = true;  // the template takes part in the search
  std::vector<CRecWord> selectorTemplateWords;
  std::vector<CRecWord> selectorPageWords;  // the page word found for each
  int selectorCount = 0;
  MatchList matches;
  MatchList nonMatches;
  int firstDropOutZone = -1;
};

class CFormTemplateCollection {
 public:
  // A collection without a page, for checking templates.
  CFormTemplateCollection();
  explicit CFormTemplateCollection(CPage* matched_page);
  CFormTemplateCollection(const CFormTemplateCollection&) = delete;
  CFormTemplateCollection& operator=(const CFormTemplateCollection&) = delete;
  virtual ~CFormTemplateCollection();

  static CFormTemplateCollection* CheckHandle(const void* handle);

  RECERR AddTemplate(const CFormTemplate* source, bool enabled);
  // The index of a new, empty area.
  int AddArea();
  void ClearAreas();
  void TransformToPage(CPage* matched_page);

  int TemplateCount() const { return static_cast<int>(templates.size()); }
  // Null for an index that names no entry.
  CFormTemplateMatching* Template(int index) const;

  CPage* page = nullptr;  // not owned
  float scale = 1.0f;     // between the page's black-and-white and its current image
  SIZE currentResolution = {0, 0};
  SIZE bwResolution = {0, 0};
  SIZE bwSize = {0, 0};
  std::unique_ptr<CImage> storedCurrentImage;  // the page's images before the first registration through it
  std::unique_ptr<CImage> storedBwImage;
  std::vector<std::unique_ptr<CFormTemplateMatching>> templates;
  std::vector<std::unique_ptr<AnchorOcrArea>> areas;
  std::unique_ptr<MatchList> matches;     // ranked; null until a search makes it
  std::unique_ptr<MatchList> nonMatches;  // the failed results
  int selectorNonMatchCount = 0;

 private:
  LiveHandle<CFormTemplateCollection> live_{this};
};

// The geometry of a template's anchors, for one registration: borrowed from a template, or owned.
class CPageAnchorMng {
 public:
  CPageAnchorMng() = default;
  CPageAnchorMng(const CPageAnchorMng&) = delete;
  CPageAnchorMng& operator=(const CPageAnchorMng&) = delete;
  ~CPageAnchorMng() { Clear(); }

  void Clear();
  // Borrows the template's anchor images and letters.
  void Init(const CFormTemplate* source);
  // Takes these, and everything they point to: the images are deleted, the letters and letter rectangles are library
  // blocks.
  void Attach(std::vector<RECT> anchor_rects, std::vector<CImage*> anchor_images, std::vector<LETTER*> anchor_letters,
              std::vector<int> anchor_letter_counts, std::vector<F4RECT*> anchor_letter_rects);

  int count = 0;
  std::vector<RECT> rects;
  std::vector<CImage*> images;   // of bitmap anchors; null for the others
  std::vector<LETTER*> letters;  // of letter anchors; null for the others
  std::vector<int> letterCounts;
  std::vector<F4RECT*> letterRects;  // one per letter; only when attached
  bool owned = false;
};

}  // namespace velmora
