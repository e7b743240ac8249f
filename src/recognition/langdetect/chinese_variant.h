// Simplified or Traditional Chinese, told by reading a few of the page's best lines with the Asian engine.
#pragma once

#include <velmora/languages.h>

#include <memory>
#include <span>

namespace velmora {

class CImage;
class CPage;
struct LineCandidate;

// The language that most lines are read in: LANG_CHS, LANG_CHT, or LANG_NO on a tie. `orientation` 1..4 is the side
// that the text leans to, plus one.
int VoteChineseVariant(CPage& detection_page, const CImage& image, std::span<const LineCandidate> lines,
                       int orientation);
// LANG_NO when the line could not be read.
int RecognizeLineForChineseVariant(CPage& detection_page, const CImage& image, const LineCandidate& line,
                                   int orientation);
// A page that holds the line alone, upright and level, with one OCR zone around its glyphs; null on failure.
std::unique_ptr<CPage> MakeLinePage(const CImage& image, const LineCandidate& line, int orientation);

}  // namespace velmora
