// What the passes of the parse of a PDF page's letters share: the letters with their extension records, the page's
// zones, and the marks by which a letter leaves its zone or the parse.
#pragma once

#include <velmora/letters.h>

#include <cstdint>
#include <span>
#include <vector>

#include "page/letters/letter.h"
#include "recognition/pdfmerge/merge_model.h"

namespace velmora {

class CLetterCont;
class CPage;
class CZone;

// A removed letter's zone.
inline constexpr uint16_t kRemovedLetter = 0xFFFF;

struct ParseContext {
  CLetterCont& parsed;  // holds the extension records and the side arrays
  CPage& page;
  void* check = nullptr;
  std::span<const RECT> horlines;
  MergeMode mode;
  bool vertical = false;  // vertical zones or cells are handled
  int zone_count = 0;     // the zone mark of a letter in no zone

  LETTEREXT& Ext(const LETTER& letter) const;
  bool InZone(const LETTER& letter) const { return letter.zone < zone_count; }
  const CZone& Zone(int index) const;
};

using Letters = std::vector<LETTER>;

// ---- Thresholds of gaps, in thousandths of the larger character height ----

inline constexpr int kTallText = 90;
inline int WordEndPerMille(int height) { return height < kTallText ? 357 : 390; }
inline int SureSpacePerMille(int height) { return height < kTallText ? 425 : 435; }
// Sets the word end and the sure-space mark of `left` that a gap to the next letter earns.
void MarkGap(const ParseContext& context, LETTER& left, int gap, int height);

// Whether a letter's box sits on the same base line as another's.
inline bool SameBaseLine(const LETTER& a, const LETTER& b) { return std::abs(a.baseLine - b.baseLine) < 2; }

// Turns vertical letters into the horizontal frame and back, for the passes that work on lines.
void RotateVerticalLetters(const ParseContext& context, std::span<LETTER> letters);
void UnrotateVerticalLetters(const ParseContext& context, std::span<LETTER> letters);

// ---- The passes ----

// Each spacing accent that the PDF draws as a glyph of its own over a letter next to it in the content order joins
// that letter, which becomes the accented letter that Unicode composes of the two.
void ComposeAccentGlyphs(const ParseContext& context, Letters& letters);
void RepairOverlappingSpaces(const ParseContext& context, Letters& letters);

// The boxless spaces inside the letter before them, by the verdict of the gaps and the word checks: those that are
// real word breaks and those inside a word. Both empty when the checks bear out too few of the segments.
struct OverlapBreaks {
  std::vector<size_t> kept;
  std::vector<size_t> dropped;
};
OverlapBreaks JudgeOverlapBreaks(const ParseContext& context, const Letters& letters);
void BuildPdfLines(const ParseContext& context, Letters& letters);
void AssignPdfZones(const ParseContext& context, Letters& letters);
void MergeRuleLineDashes(const ParseContext& context, Letters& letters);
// The word ends of a leader of dots, each standing apart, and of the title before it are sure: recognition runs the
// dots of a leader together and into the title, and its word ends would take the title's place.
void MarkLeaderWordEnds(const ParseContext& context, Letters& letters);
void DropZoneLetterDuplicates(const ParseContext& context, Letters& letters);
void MergeSpaceRuns(const ParseContext& context, Letters& letters);
void RegroupVerticalText(const ParseContext& context, Letters& letters);
void RegroupPdfZones(const ParseContext& context, Letters& letters);
void ClipPdfLettersToImage(const ParseContext& context, Letters& letters);
void DropUnzonedPdfLetters(const ParseContext& context, Letters& letters);
void RemoveShadowText(const ParseContext& context, Letters& letters);
void JoinPdfLines(const ParseContext& context, Letters& letters);

// Takes out removed letters and letters in no zone.
void DropRemovedLetters(const ParseContext& context, Letters& letters, bool also_unzoned);

}  // namespace velmora
