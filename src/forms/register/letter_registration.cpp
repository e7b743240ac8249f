/*
 * Finds a template's letter anchors among a page's letters and returns, for each one found, its
 * centre on the template and on the page. The page's letters come from the PDF's own text or from
 * recognising the areas around the anchors, during which the page's zones are put aside. Each line
 * is then aligned with each anchor that has text; matches that agree well enough and lie near
 * enough are kept per anchor, best first. The best one yields a point pair unless it is too torn.
 * Equal indices in the anchor lists belong to one anchor, but the resulting pairs are packed.
 */
#include "forms/register/letter_registration.h"

#include <velmora/engines.h>
#include <velmora/zoning.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/settings/keys/form_templates.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "forms/register/anchor_text_alignment.h"
#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/anchors/anchor.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "recognition/recognize.h"
#include "recognition/zoning/zone_locate.h"
#include "spell/spell_settings.h"
#include "support/error.h"
#include "support/log.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

constexpr char16_t kBlank = u' ';
constexpr int kAcceptPercent = 70;    // of an anchor's letters that must match
constexpr int kAcceptAllowance = 50;  // in hundredths of a letter
constexpr int kFragmentPercent = 15;  // of its letters that may be gaps of the line before a match counts as torn
constexpr int kFragmentAllowance = 50;
constexpr int kMaxDistanceInches = 3;  // between an anchor's place on the template and on the page
constexpr int kMatchLead = 2;          // matches by which a realignment must fall behind to end the search

// The layout switches of the recognition of the anchor areas: machine print in plain columns, read accurately.
constexpr unsigned kAreaPageDescription = LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO;
constexpr int kNoTitle = 2, kNoColourParse = 4, kNoOcrTypeDetection = 8, kNoVerticalText = 16, kNoPostParse = 128;
constexpr int kAreaDecompFlags = kNoTitle | kNoColourParse | kNoOcrTypeDetection | kNoVerticalText | kNoPostParse;

// `halfCount` is the number of gaps above which Tighten tries again: for an anchor of 9 letters it
// is 4, so 5 gaps start a retry.
struct AnchorText {
  std::u16string text;
  int halfCount = 0;
};

std::vector<AnchorText> AnchorTexts(const CPageAnchorMng& anchors) {
  // One entry per anchor keeps the indices aligned; an anchor without letters keeps an empty text,
  // which MatchLine skips.
  std::vector<AnchorText> texts(anchors.count);
  for (int i = 0; i < anchors.count; ++i) {
    if (!anchors.letters[i] || anchors.letterCounts[i] <= 0) continue;
    LettersToText(std::span(anchors.letters[i], anchors.letterCounts[i]), 0, texts[i].text);
    texts[i].halfCount = anchors.letterCounts[i] / 2;
  }
  return texts;
}

// Areas that overlap become one, until no two do.
void MergeOverlappingAreas(std::vector<RECT>& areas) {
  // A union can reach an area that was already passed: if 0 overlaps 2 but not 1, the grown 0 may
  // cover 1. So passes repeat until one removes nothing; starting from size + 1 forces the first
  // pass.
  for (size_t before = areas.size() + 1; areas.size() < before;) {
    before = areas.size();
    for (size_t i = 0; i < areas.size(); ++i) {
      for (size_t j = i + 1; j < areas.size();) {
        RECT overlap;
        if (GetOverlapRect(areas[i], areas[j], overlap)) {
          RUnionRect(&areas[i], &areas[i], &areas[j]);
          areas.erase(areas.begin() + static_cast<ptrdiff_t>(j));
        } else {
          ++j;
        }
      }
    }
  }
}

void WriteDiagnosticLetters(const CPageAnchorMng& anchors) {
  if (save_pdfform_path.empty()) return;
  CLetterCont letters;
  for (int i = 0; i < anchors.count; ++i) {
    for (int k = 0; anchors.letters[i] && k < anchors.letterCounts[i]; ++k) letters.AddLetter(anchors.letters[i][k]);
    if (!letters.Empty()) letters.Last().layout |= POS_LINE_END;
  }
  OcrWriteLcs(&letters, std::string(save_pdfform_path.text()) + "\\register_anchors.lcs");
}

// Reads the areas around the anchors, with the page's own zones put aside meanwhile.
class AnchorAreaReading {
 public:
  // The zones are copied before the buffer is freed, and the destructor puts the copies back, so
  // they also return when Read fails or leaves early.
  explicit AnchorAreaReading(CPage& page) : page_(page) {
    for (const auto& zone : page.UserZones()) {
      if (zone) saved_.push_back(std::make_unique<CZone>(*zone));
    }
    page.FreeUserZoneBuffer();
  }
  ~AnchorAreaReading() {
    page_.DeleteLine(-1);
    page_.DeleteFrame(-1);
    page_.FreeUserZoneBuffer();
    for (size_t i = 0; i < saved_.size(); ++i) page_.InsertUserZone(static_cast<int>(i), *saved_[i]);
  }
  AnchorAreaReading(const AnchorAreaReading&) = delete;
  AnchorAreaReading& operator=(const AnchorAreaReading&) = delete;

  RECERR Read(std::vector<RECT> areas) {
    // `caller` is declared before `reading` so that it outlives the session given a pointer to it.
    // It is filled here, before the temporary collection exists, to take the callback of the
    // session that was current on entry.
    StoredCallback caller;
    if (const SessionRecord* session = SessionData(RmGetSID())) {
      caller = {session->progress_callback, session->progress_context};
    }
    if (page_.GetImage(II_BGLAYER)) {
      page_.DropImage(II_BGLAYER);
      page_.DropImage(II_BW);
      if (!page_.CreateImage(II_BW)) return GetImgErrorCode();
      page_.SetPreprocFlags(Preproc::kIgnorePdfText, Preproc::kIgnorePdfText);
    }
    const CImage* image = page_.CreateImage(II_BW);
    if (!image) return GetImgErrorCode();
    // The margin comes from the horizontal resolution for all four sides: a setting of 0.5 at 300
    // dpi widens an area by 150 pixels each way, cut off at the image's edges.
    const int margin = static_cast<int>(FindAnchorSurroundings() * image->GetResolution().cx);
    for (RECT& area : areas) {
      area = {std::max(0, area.left - margin), std::max(0, area.top - margin),
              std::min(image->Width(), area.right + margin), std::min(image->Height(), area.bottom + margin)};
    }
    // Widening can make separate areas overlap, so merging has to come after it.
    MergeOverlappingAreas(areas);
    for (const RECT& area : areas) RETURN_IF_FAILED(InsertAreaZone(area));

    const TemporaryCollection reading;
    sts_SpellEnabled = false;
    if (SessionRecord* session = SessionData(reading.Sid())) {
      session->progress_callback = CallStoredCallback;
      session->progress_context = &caller;
    }
    sts_DecompPageDesc = kAreaPageDescription;
    sts_RetainColor = RETAINCOLOR_NO;
    sts_ocrTradeoff = TO_ACCURATE;
    sts_DecompMethod = DCM_STANDARD;
    sts_DecompFindRotatedText = false;
    sts_DecompFlags = kAreaDecompFlags;
    RECERR result = ZoneLocate(page_);
    if (!Failed(result)) {
      sts_OcrMgrDisableZltPostProc = true;
      STATISTIC counted{};
      result = OcrRecognize(page_, counted);
    }
    // Warnings from recognition are turned into REC_OK; only failures reach the caller.
    return Failed(result) ? result : REC_OK;
  }

 private:
  RECERR InsertAreaZone(const RECT& area) {
    ZONE record;
    ClearZONE(record);
    record.rect = area;
    record.type = ZT_AUTO;
    record.fm = FM_PLIXFONT;
    record.rm = RM_AUTO;
    record.filter = FILTER_ALL;
    return UserZoneInsertRecord(page_, II_BW, record, page_.UserZoneCount());
  }

  CPage& page_;
  std::vector<std::unique_ptr<CZone>> saved_;
};

// More matches win, then fewer substitutions and insertions together, then the longer run. On a
// full tie `found` wins, so Tighten moves on to the later place.
bool Better(const AnchorAlignment& found, const AnchorAlignment& current) {
  if (found.matches != current.matches) return found.matches > current.matches;
  const int found_errors = found.substitutions + found.insertions;
  const int current_errors = current.substitutions + current.insertions;
  if (found_errors != current_errors) return found_errors < current_errors;
  return found.runLength >= current.runLength;
}

// Turns positions in the rest of a line into positions in the whole line. A negative
// `runPageStart` is no position and is left as it is; `runAnchorStart` counts within the anchor,
// so it does not shift.
void ShiftLinePositions(AnchorAlignment& alignment, int offset) {
  alignment.start += offset;
  alignment.end += offset;
  alignment.lineFirstMatch += offset;
  if (alignment.runPageStart >= 0) alignment.runPageStart += offset;
}

// An alignment whose aligned part is torn by many line characters is tried again on the rest of the line, for a
// place where the anchor stands more closely together.
AnchorAlignment Tighten(std::u16string_view line, std::u16string_view anchor, AnchorAlignment current, int half_count) {
  for (int k = 1; current.gaps > half_count;) {
    const int offset = current.start + k;
    if (offset >= static_cast<int>(line.size())) break;
    std::optional<AnchorAlignment> found = AlignAnchorText(line.substr(offset), anchor);
    if (!found) break;
    if (Better(*found, current)) {
      ShiftLinePositions(*found, offset);
      current = *found;
      k = 1;
    } else if (current.matches > found->matches + kMatchLead) {
      break;
    } else {
      // `found->start` counts from `offset`: with current.start 5, k 1 and found->start 2, k
      // becomes 4 and the next try begins at 9, one past the place just rejected at 8.
      k += found->start + 1;
    }
  }
  return current;
}

class LetterAnchorSearch {
 public:
  // The anchors and the page letters are referred to, not copied, so both must outlive the search
  // and stay unchanged. The distance limit is in pixels: 900 at 300 dpi.
  LetterAnchorSearch(const CPageAnchorMng& anchors, std::span<const LETTER> page_letters, int resolution)
      : anchors_(anchors),
        letters_(page_letters),
        max_distance_(kMaxDistanceInches * resolution),
        texts_(AnchorTexts(anchors)),
        candidates_(anchors.count) {}

  void Run() {
    std::u16string line;
    for (int first = 0; first < static_cast<int>(letters_.size());) {
      const int next = LettersToText(letters_, first, line);
      for (int i = 0; i < anchors_.count; ++i) MatchLine(i, line, first);
      first = next;
    }
    DropTornCandidates();
  }

  const std::vector<AnchorCandidate>& Candidates(int anchor) const { return candidates_[anchor]; }

 private:
  void MatchLine(int i, std::u16string_view line, int first) {
    const AnchorText& anchor = texts_[i];
    if (anchor.text.empty()) return;
    std::optional<AnchorAlignment> aligned = AlignAnchorText(line, anchor.text);
    if (!aligned) return;
    AnchorCandidate candidate;
    candidate.anchor = i;
    candidate.alignment = Tighten(line, anchor.text, *aligned, anchor.halfCount);
    AnchorAlignment& found = candidate.alignment;
    const int count = anchors_.letterCounts[i];
    // For 10 letters the limit is 10 * 70 + 50 = 750, so 8 matches pass and 7 do not.
    if (found.matches * 100 < count * kAcceptPercent + kAcceptAllowance) return;
    // Centres reads letters_ directly, so the run's start changes from a position in the line to
    // an index over all letters: a run at 3 in a line that begins at letter 40 starts at 43.
    if (found.runPageStart >= 0) found.runPageStart += first;
    if (!Centres(i, candidate)) return;
    // Each axis is tested on its own, and a difference equal to the limit is already too far.
    if (std::abs(candidate.pageX - candidate.templateX) >= max_distance_ ||
        std::abs(candidate.pageY - candidate.templateY) >= max_distance_) {
      return;
    }
    std::vector<AnchorCandidate>& list = candidates_[i];
    // Inserting before the first candidate that this one beats keeps the best at the front; one
    // that beats none goes last.
    const auto beaten = std::ranges::find_if(
        list, [&](const AnchorCandidate& other) { return CompareCandidates(candidate, other, true) == 1; });
    list.insert(beaten, candidate);
  }

  // The mean centre of the run's letters on the page and of the same letters on the template, blanks left out.
  bool Centres(int i, AnchorCandidate& candidate) const {
    const AnchorAlignment& found = candidate.alignment;
    const F4RECT* template_rects = anchors_.letterRects[i];
    if (found.runLength <= 0 || !template_rects) return false;
    double page_x = 0, page_y = 0, template_x = 0, template_y = 0;
    int counted = 0;
    for (int r = 0; r < found.runLength; ++r) {
      // Letter r of the run on the page pairs with letter r of the run in the anchor, so both
      // means cover the same letters and an unmatched part of the anchor does not shift one centre
      // against the other.
      const int page_index = found.runPageStart + r, anchor_index = found.runAnchorStart + r;
      if (page_index < 0 || page_index >= static_cast<int>(letters_.size()) || anchor_index < 0 ||
          anchor_index >= anchors_.letterCounts[i]) {
        break;
      }
      const LETTER& letter = letters_[page_index];
      if (letter.code == kBlank) continue;
      page_x += letter.left + letter.width * 0.5;
      page_y += letter.top + letter.height * 0.5;
      const F4RECT& rect = template_rects[anchor_index];
      template_x += (rect.left + rect.right) * 0.5;
      template_y += (rect.top + rect.bottom) * 0.5;
      ++counted;
    }
    if (counted == 0) return false;
    candidate.pageX = page_x / counted, candidate.pageY = page_y / counted;
    candidate.templateX = template_x / counted, candidate.templateY = template_y / counted;
    return true;
  }

  // A best match that is more gaps than run says little about where the anchor lies.
  void DropTornCandidates() {
    for (int i = 0; i < anchors_.count; ++i) {
      if (candidates_[i].empty()) continue;
      AnchorAlignment& best = candidates_[i].front().alignment;
      const int count = anchors_.letterCounts[i];
      // For 20 letters, 4 gaps reach the limit of 350; with 18 matches, a run of 12 or less then
      // marks the match as torn, while a run of 13 saves it.
      if (best.gaps * 100 >= count * kFragmentPercent + kFragmentAllowance && best.runLength <= 2 * best.matches / 3) {
        // A zero run length makes RegisterFormPDF treat the anchor as not found; the candidates
        // behind this one are not tried instead.
        best.runLength = 0;
      }
    }
  }

  const CPageAnchorMng& anchors_;
  std::span<const LETTER> letters_;
  const double max_distance_;
  std::vector<AnchorText> texts_;
  std::vector<std::vector<AnchorCandidate>> candidates_;
};

std::vector<RECT> AnchorAreas(const CPageAnchorMng& anchors) {
  std::vector<RECT> areas;
  for (int i = 0; i < anchors.count; ++i) {
    if (!anchors.letters[i] || anchors.letterCounts[i] <= 0) continue;
    const int count = anchors.letterCounts[i];
    const LETTER* letters = anchors.letters[i];
    areas.push_back(AnchorLetterBoxes(std::span(&count, 1), std::span(&letters, 1)).front());
  }
  return areas;
}

}  // namespace

RECERR RegisterFormPDF(bool force_recognition, CPage& page, const CPageAnchorMng& anchors,
                       std::vector<CTPoint>& template_points, std::vector<CTPoint>& page_points, int& found_count,
                       bool& recognised, bool& last_found) {
  Log(LogModule::kImage, LogLevel::kTrace, "RegisterFormPDF(forcerecon=%d,hPage=%X\n", force_recognition ? 1 : 0,
      static_cast<unsigned>(reinterpret_cast<uintptr_t>(&page)));
  // A repeated call starts afresh and overwrites the pairs from index 0. Both vectors must already
  // hold at least anchors.count entries, as they are written by index.
  found_count = 0;
  last_found = false;
  if (anchors.count == 0 || anchors.letters.empty() || anchors.letterRects.empty()) return IMG_ANCHORNOTFOUND_ERR;
  WriteDiagnosticLetters(anchors);

  page.GetLetters().DeleteLetters();
  const bool textual = page.isTextualPdf();
  recognised = !textual;
  // Declared out here because `page_letters` may refer to its letters until the search ends.
  CLetterCont mapped;
  std::span<const LETTER> page_letters;
  if (!textual || force_recognition) {
    {
      // The inner block ends the reading before the search begins: the destructor restores the
      // page's zones, while the recognised letters are then taken from the page's store.
      AnchorAreaReading reading(page);
      RETURN_IF_FAILED(reading.Read(AnchorAreas(anchors)));
    }
    page_letters = page.GetLetters().Letters();
  } else if (const CLetterCont* pdf = page.GetPdfLetters()) {
    page_letters = page.TransOr2Ocr_PDFINFO_LETTERS(&mapped, *pdf)->Letters();
  }
  if (!save_pdfform_path.empty()) {
    CLetterCont written;
    written.Attach(std::vector<LETTER>(page_letters.begin(), page_letters.end()));
    OcrWriteLcs(&written, std::string(save_pdfform_path.text()) + "\\register_pdfinfo.lcs");
  }

  SIZE resolution{};
  GetImgDPI(page, II_BW, resolution);
  LetterAnchorSearch search(anchors, page_letters, resolution.cx);
  search.Run();
  for (int i = 0; i < anchors.count; ++i) {
    const std::vector<AnchorCandidate>& candidates = search.Candidates(i);
    if (candidates.empty() || candidates.front().alignment.runLength == 0) {
      Log(LogModule::kImage, LogLevel::kTrace, "%d. anchor: not found\n", i);
      continue;
    }
    const AnchorCandidate& best = candidates.front();
    Log(LogModule::kImage, LogLevel::kTrace, "%d. anchor: anchor: x = %f, y = %f, image: : x = %f, y = %f\n", i,
        best.templateX, best.templateY, best.pageX, best.pageY);
    // Indexing by `found_count` instead of `i` packs the pairs: if anchors 0 and 2 are found but 1
    // is not, anchor 2 goes to index 1.
    template_points[found_count] = CTPoint(best.templateX, best.templateY);
    page_points[found_count] = CTPoint(best.pageX, best.pageY);
    ++found_count;
  }
  Log(LogModule::kImage, LogLevel::kTrace, "RegisterFormPDF: nOutRect=%d\n", found_count);
  for (int k = 0; k < found_count; ++k) {
    Log(LogModule::kImage, LogLevel::kTrace, "RegisterFormPDF: in[%d]: (%.2f, %.2f), out[%d]: (%.2f, %.2f)\n", k,
        template_points[k].x, template_points[k].y, k, page_points[k].x, page_points[k].y);
  }
  return REC_OK;
}

}  // namespace velmora
