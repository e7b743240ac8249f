// The choice of a new template's anchors: marks near the corners of a blank form that can be found again on a filled
// one. Bitmap anchors are cut from the form's text lines nearest to each corner; text anchors are pairs of rare
// neighbouring words.
#pragma once

#include <velmora/letters.h>
#include <velmora/types.h>

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/xml/xml_tree.h"

namespace velmora {

class CPage;

// Every UTF-16 unit's rank among the letters and digits, in code order from 1; 0 for the others.
class AlphaNumericTable {
 public:
  // Built once for the process, safely whichever thread comes first.
  static const AlphaNumericTable& Get();

  int Rank(char16_t unit) const { return ranks_[unit]; }
  // One more than the number of letters and digits.
  int AlphabetSize() const { return alphabet_size_; }

 private:
  AlphaNumericTable();
  std::vector<uint16_t> ranks_;
  int alphabet_size_ = 1;
};

enum FormCorner { kTopLeftCorner, kTopRightCorner, kBottomLeftCorner, kBottomRightCorner, kFormCorners };

class CFormBuilder {
 public:
  static constexpr uint64_t kFar = std::numeric_limits<uint64_t>::max();

  struct CornerChoice {
    RECT rect = {0, 0, 0, 0};  // in pixels of the black-and-white image
    uint64_t distance = kFar;  // squared, of its candidate from the page corner
    bool found = false;
    int firstLetter = 0;  // of a text anchor's letters
    int letterCount = 0;
    std::vector<LETTER> letters;
  };

  struct Candidate {
    RECT rect = {0, 0, 0, 0};
    uint64_t distance = 0;
    bool tested = false;  // by the bitmap test, whose answer is kept
    bool usable = false;
  };

  explicit CFormBuilder(CPage& page);
  void Reset(CPage& page);

  // The lines become the qualifying text lines of a form document's element, or of the page's form zones.
  void ReadXmlLines(const DOM_ELEMENT& element);
  void ReadFormPageLines();
  void SetLines(std::vector<RECT> lines) { lines_ = std::move(lines); }

  // The line nearest to each corner that makes a usable bitmap anchor; a line is kept by one corner only.
  bool ChooseCorners();
  // An ignore zone with a bitmap anchor for each corner found; false when a zone could not be added.
  bool MakeCornerAnchors();
  // A letter or text anchor zone for each corner from pairs of rare words (the page's letters, or its PDF text);
  // false when there are no letters to choose from or a zone could not be added.
  bool SelectTextAnchors(bool from_pdf);

  const std::array<CornerChoice, kFormCorners>& Corners() const { return corners_; }
  const std::array<std::vector<Candidate>, kFormCorners>& CandidatesOf() const { return candidates_; }

  // A candidate rectangle offered to one corner, and the order of each corner's list.
  void Offer(RECT line);
  // Among corners that hold the same rectangle the nearest keeps it, the earlier on a tie.
  void SettleSharedRects();

 private:
  int PickCorners();

  CPage* page_ = nullptr;
  SIZE imageSize_ = {0, 0};
  SIZE dpi_ = {0, 0};
  int pairLenEnough_ = 0;
  int minCharNum_ = 0;
  int maxAnchorWidth_ = 0, maxAnchorHeight_ = 0;
  int minAnchorWidth_ = 0, minAnchorHeight_ = 0;
  int lineMinWidth_ = 0, lineMinHeight_ = 0;
  std::array<CornerChoice, kFormCorners> corners_;
  std::array<std::vector<Candidate>, kFormCorners> candidates_;
  std::vector<RECT> lines_;
};

// Chooses the corner anchors of a form from the text lines of its form-description document.
RECERR LoadFormFieldsFromXML(CPage& page, const DOM_ELEMENT& root);

}  // namespace velmora
