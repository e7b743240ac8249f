// What layout analysis needs of the layers above it. A port is installed in api/wiring.cpp.
#pragma once

#include <velmora/page.h>
#include <velmora/types.h>

#include <span>
#include <vector>

namespace velmora {

class CImage;
class CLetterCont;
class CPage;

// For the reading order: the frames that the Zelto engine has found on a page; none when it cannot be used.
class EngineFramesPort {
 public:
  virtual std::vector<RECT> FramesOf(CPage& page) const = 0;

 protected:
  ~EngineFramesPort() = default;
};

void InstallEngineFramesPort(const EngineFramesPort* port);
// Null until it is installed.
const EngineFramesPort* EngineFrames();

// For the rule lines in tables and form fields: the Zelto engine erases the rule lines of an area of a 1-bit image,
// taking `predicted` as lines known beforehand and those shorter than `min_length` as no rules (0 for its own limit).
class RuleLineRemovalPort {
 public:
  virtual RECERR RemoveRuleLines(CImage& image, const RECT& area, std::span<const RLINE> predicted,
                                 int min_length) const = 0;
  // The same with the engine's removal flags, handing out the lines that were erased.
  virtual RECERR RemoveAndReportRuleLines(CImage& image, const RECT& area, unsigned flags,
                                          std::vector<RLINE>& found) const = 0;

 protected:
  ~RuleLineRemovalPort() = default;
};

void InstallRuleLineRemovalPort(const RuleLineRemovalPort* port);
// Null until it is installed.
const RuleLineRemovalPort* RuleLineRemoval();

// For PDF pages whose text layer cuts them into far too many zones and that have no pixels: the Zelto engine segments
// the page's letters into zones.
class PdfTextSegmentationPort {
 public:
  virtual RECERR SegmentText(CPage& page, const CLetterCont* letters) const = 0;

 protected:
  ~PdfTextSegmentationPort() = default;
};

void InstallPdfTextSegmentationPort(const PdfTextSegmentationPort* port);
// Null until it is installed.
const PdfTextSegmentationPort* PdfTextSegmentation();

}  // namespace velmora
