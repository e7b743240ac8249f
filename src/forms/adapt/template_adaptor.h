// A template moved onto a new edition of its form. The words printed on both editions are the landmarks: each zone
// notes which words of the original form lie at it or nearest to it, and keeps its offset from one of them once
// that word is found on the new form. A zone without any landmark is only rescaled.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

#include <memory>
#include <vector>

#include "forms/adapt/text_pos_search.h"

namespace velmora {

class CFormTemplate;
class CPage;
class CZone;

// How much larger the new form prints than the original, from the sizes of the long words found on both.
struct NewOriSizeStat {
  size_t sampleLimit = 0;
  std::vector<double> xRatios;
  std::vector<double> yRatios;
  double averageX = 0;
  double averageY = 0;
  double xOutlierFactor = 0.1;
  double yOutlierFactor = 0.1;

  bool Enough() const { return xRatios.size() >= sampleLimit && yRatios.size() >= sampleLimit; }
  // Enough pairs, and at least one on each axis: without any, there is no mean to measure a resolution by.
  bool Measures() const { return Enough() && !xRatios.empty() && !yRatios.empty(); }
  void Add(const RECT& original, const RECT& changed);
  // Drops the ratios far from the mean of the moment, which moves with each removal.
  void RemoveOutliers();
};

// The landmarks of one zone on the original form, and whether the zone moved with one of them.
struct ZoneAdaptData {
  TextPosSearch::TextPosNeighbours neighbours;
  bool adapted = false;
};

class FormTemplateAdaptor {
 public:
  // The pages are recognised already; the template's zones go to `new_page`.
  FormTemplateAdaptor(int sid, CPage& new_page, const CFormTemplate& form_template, CPage& original_page);
  FormTemplateAdaptor(const FormTemplateAdaptor&) = delete;
  FormTemplateAdaptor& operator=(const FormTemplateAdaptor&) = delete;

  // API_EXCEPTION_ERR when anything throws; what was done until then stays done.
  RECERR Run();

  const std::vector<ZoneAdaptData>& ZoneData() const { return zoneAdaptData_; }
  const NewOriSizeStat& SizeStat() const { return sizeStat_; }

 private:
  void GatherSizeStatistic();
  void DetectZoneAdaptData();
  void ApplyZoneAdaptData();
  const TextPosSearch::TextPosWord* FindAnchorWord(const CZone& zone, const RECT& box);
  void AdaptZone(CZone& zone, ZoneAdaptData& data, const TextPosSearch::ResolutionScale& template_to_new,
                 const TextPosSearch::ResolutionScale& ori_to_new);

  int sid_;
  CPage& newPage_;
  const CFormTemplate& template_;
  CPage& oriPage_;
  TextPosSearch::TextPosSearchEngine tpse_;
  TextPosSearch::TextPosSearchEngine tpseOriForm_;
  std::vector<ZoneAdaptData> zoneAdaptData_;
  NewOriSizeStat sizeStat_;
};

// Splits the page's recognised letters into words, a colon closing its word, and loads them into the engine.
void CollectPageWords(const CPage& page, TextPosSearch::TextPosSearchEngine& engine, bool build_index);
// Drops everything that a recognition left on the page: zones, frames, rule lines, the OCR and output images and
// the letters.
void ResetRecognizedPage(CPage& page);
// Puts the zone's box at (x, y) of the new form and gives the zone the new form's resolution.
void MoveZone(CZone& zone, int x, int y, const TextPosSearch::ResolutionScale& template_to_new);

}  // namespace velmora
