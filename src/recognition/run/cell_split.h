#pragma once

#include <memory>
#include <vector>

#include "page/zones/zone.h"

namespace velmora {

class CImage;
class CLetterCont;
class CPage;

// For its scope, each table cell of the page is an OCR zone of its own, and the OCR image stands in for the
// black-and-white one, so that the cells are drawn without the table's lines.
class CellSplit {
 public:
  static bool IsWanted(const CPage& page);
  explicit CellSplit(CPage& page);
  ~CellSplit();
  CellSplit(const CellSplit&) = delete;
  CellSplit& operator=(const CellSplit&) = delete;

  // Makes letters that were read from the cell zones refer to the zones that will come back.
  void MapBack(CLetterCont& letters) const;

 private:
  static constexpr int kWholeZone = -1;
  struct Source {
    int zone, cell;
  };

  void AddZone(const CZone& zone, Source source);

  CPage& page_;
  std::vector<CZone> saved_zones_;  // the ignore zones last
  std::vector<Source> sources_;
  std::unique_ptr<CImage> black_and_white_;
};

}  // namespace velmora
