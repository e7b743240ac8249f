// The layout words of a page, measured on a copy of it so that the caller's page stays as it is.
#include <velmora/lines.h>

#include <memory>

#include "classifier/methods/image/layout_words.h"
#include "image/image.h"
#include "imaging/measure/profiles.h"
#include "layout/decomp/decomp.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/settings/collection.h"

namespace velmora::DC {
namespace {

// What the edge-band clearing leaves of the copy's black-and-white image, which frames the page's thirds.
RECERR FramePage(CPage& copy, PageFrame& frame) {
  // The clearing works on a second image taken from the copy's black-and-white one, so the image
  // the copy holds is not the one that loses its edge bands.
  CImage* bw = copy.CreateImage(II_BW);
  if (!bw) return GetImgErrorCode();
  CImage cleared;
  if (!cleared.GetImageArea(bw, nullptr)) return GetImgErrorCode();
  RECT kept = {-1, -1, -1, -1};
  // This assigns the whole frame, so it has to come before the two clearing fields are set. When
  // nothing is cleared, those fields keep their defaults.
  frame = {cleared.GetResolution().cx, cleared.Height()};
  if (ClearBlackPixelArea(&cleared, &kept, false)) {
    frame.edgesCleared = true;
    frame.keptBottom = kept.bottom;
  }
  return REC_OK;
}

// Each OCR zone is reduced to its box and type and combined with the decomposition's lines into
// records; the ordering then decides the sequence in which they are encoded.
RECERR WordsOfZones(const CPage& copy, std::span<const RECT> lines, const PageFrame& frame,
                    std::vector<std::u16string>& words, TextBlock& block) {
  std::vector<ZoneBox> zones;
  for (int i = 0; i < copy.OCRZoneCount(); ++i) {
    const CZone* zone = copy.OCRZone(i);
    zones.push_back({zone->rect, zone->type});
  }
  std::vector<TextLine> records = BuildZoneRecords(zones, lines);
  OrderedLines ordered;
  const RECERR rc = OrderZoneRecords(lines, records, ordered);
  // Handed over before the result is checked, so the caller gets the block even when the ordering
  // fails and no words are made.
  block = ordered.block;
  if (rc != REC_OK) return rc;
  words = EncodeLayoutWords(records, lines, ordered, LineSource::Zones, frame);
  return REC_OK;
}

// Each group of letters becomes one line box and one record that refers to just that line, so
// records and lines run in parallel.
RECERR WordsOfLetters(std::span<const LETTER> letters, const PageFrame& frame, std::vector<std::u16string>& words,
                      TextBlock& block) {
  std::vector<RECT> lines;
  std::vector<TextLine> records;
  for (const LetterLine& line : GroupLettersIntoLines(letters, frame.resolution)) {
    // An inverted box, so the first letter sets all four sides. Letters at left 10, width 5 and
    // left 20, width 8 give left 10 and right 28.
    RECT box = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int i = line.first; i <= line.last; ++i) {
      const LETTER& letter = letters[i];
      box.left = std::min<int>(box.left, letter.left);
      box.top = std::min<int>(box.top, letter.top);
      box.right = std::max(box.right, letter.left + letter.width);
      box.bottom = std::max(box.bottom, letter.top + letter.height);
    }
    // The size before the push is the index this box is about to get; pushing the box first would
    // make the record point one line too far.
    records.emplace_back(box, std::vector<int>{static_cast<int>(lines.size())});
    lines.push_back(box);
  }
  OrderedLines ordered;
  const RECERR rc = OrderTextLines(lines, records, ordered);
  block = ordered.block;
  if (rc != REC_OK) return rc;
  words = EncodeLayoutWords(records, lines, ordered, LineSource::Letters, frame);
  return REC_OK;
}

RECERR ExtractFromCopy(CPage& copy, bool useDecomposition, std::vector<std::u16string>& words, TextBlock& block) {
  const TemporaryCollection settings;
  int letterCount = 0;
  const LETTER* letters = copy.GetText(&letterCount);
  const bool fromZones = letterCount == 0 || !letters || useDecomposition;
  DecompLayout layout;
  if (fromZones) {
    if (RECERR rc = kRecLineRemoval(settings.Sid(), copy.Handle(), nullptr); Failed(rc)) return rc;
    // WordsOfZones reads the copy's zone list after the decomposition, so the zones that came
    // along with the page are dropped first.
    copy.FreeOCRZoneBuffer();
    const RECERR rc = DecompLegacy(copy.Handle(), 0, layout, 0);
    // A page without lines ends here with no words and the decomposition's own result, which need
    // not be an error.
    if (Failed(rc) || layout.lines.empty()) return rc;
  }
  PageFrame frame{};
  if (RECERR rc = FramePage(copy, frame); rc != REC_OK) return rc;
  if (fromZones) return WordsOfZones(copy, layout.lines, frame, words, block);
  return WordsOfLetters({letters, static_cast<size_t>(letterCount)}, frame, words, block);
}

}  // namespace

RECERR ExtractLayoutWords(CPage& page, bool useDecomposition, std::vector<std::u16string>& words, TextBlock* block) {
  std::vector<std::u16string> found;
  // Starting from the caller's block means that a run which ends before the ordering hands back
  // the same values.
  TextBlock measured = block ? *block : TextBlock{};
  try {
    const std::unique_ptr<CPage> copy(new CPage(&page, false));
    if (!copy) return SetError(MEM_NOMEMORY_ERR);
    const RECERR rc = ExtractFromCopy(*copy, useDecomposition, found, measured);
    if (block) *block = measured;
    if (rc != REC_OK) return rc;
  } catch (RECERR rc) {
    // A thrown code leaves both the caller's words and block untouched, since both are written
    // only after the throwing calls.
    return rc;
  }
  // Found words are appended, not assigned, so whatever the caller already holds stays in front.
  words.insert(words.end(), found.begin(), found.end());
  return REC_OK;
}

}  // namespace velmora::DC
