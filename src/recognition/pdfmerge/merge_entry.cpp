// The entries of the merge: which of the four outcomes applies (nothing to merge, no PDF text, no recognised text,
// both), the parse of the PDF letters once per page, the word merge, and the finishing of the merged letters.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imagefile/diagnostic_image.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"
#include "recognition/dumps.h"
#include "recognition/pdfmerge/code_matrix.h"
#include "recognition/pdfmerge/code_strings.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/pdf_merge.h"
#include "recognition/pdfmerge/unread_scripts.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/file.h"
#include "support/format.h"
#include "support/log.h"
#include "support/settings/collection.h"
#include "support/unicode.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"
#include "vote/vote.h"
#include "vote/vote_error.h"

namespace velmora {
namespace {

// The turned PDF letters that a zone of turned text holds for the most part.
std::vector<RECT> TurnedZoneLetterBoxes(const CPage& page, const CLetterCont& pdf) {
  std::vector<RECT> turned_zones;
  for (const auto& zone : page.OCRZones()) {
    if (IsTurnedText(zone->type)) turned_zones.push_back(zone->rect);
  }
  std::vector<RECT> boxes;
  if (turned_zones.empty()) return boxes;
  for (const LETTER& letter : pdf) {
    const uint16_t direction = letter.layout & POS_DIR_MASK;
    if (direction != POS_DIR_UPWARD && direction != POS_DIR_DOWNWARD) continue;
    const RECT box = Box(letter);
    if (std::ranges::any_of(turned_zones,
                            [&](const RECT& zone) { return 2 * Area(Intersection(box, zone)) > Area(box); })) {
      boxes.push_back(box);
    }
  }
  return boxes;
}

// A zone of upright text whose rows a turned label reaches into, as the head row of a table with its column names
// turned, has recognition read the label's ends there as junk ("z 8" for "ths" and "ory"); the label's letters are
// read with their own turned zone, so that junk has no PDF letters to give way to. Such recognised letters, lying for
// the most part over the turned letters, go.
void DropRereadTurnedLetters(const CPage& page, const CLetterCont& pdf, CLetterCont& rec) {
  const std::vector<RECT> turned = TurnedZoneLetterBoxes(page, pdf);
  if (turned.empty()) return;
  std::vector<LETTER> letters = rec.Detach();
  std::erase_if(letters, [&](const LETTER& letter) {
    const CZone* zone = letter.zone < page.OCRZoneCount() ? page.OCRZone(letter.zone) : nullptr;
    if (!zone || IsTurnedText(zone->type) || letter.code == u' ') return false;
    const RECT box = Box(letter);
    int64_t covered = 0;
    for (const RECT& other : turned) covered += Area(Intersection(box, other));
    return Area(box) > 0 && 2 * covered >= Area(box);
  });
  rec.Attach(std::move(letters));
}

// A PDF font most of whose letters contradict the page in their spacing has nothing to do with it.
constexpr int kUselessFontLetters = 50;
constexpr int kUselessPercent = 50;
// Recognition that read fewer letters than this share of a font's says nothing against the font: it saw the page's
// text no better than not at all, as in type of a point, which the image shows as specks, and a page that recognition
// reads nothing of keeps its text layer whole.
constexpr int kWitnessPercent = 25;

// Graphics modes of a PDF page that ask for the full merge whatever the mode bits say.
bool ForcesFullMerge(int graphics_mode) {
  return graphics_mode == -7 || graphics_mode == -4 || graphics_mode == -3 || graphics_mode > 0;
}

enum class MergeKind { kFull, kWordEnds, kCopy };

MergeKind ChooseMerge(const CPage& page, const PDFINFO* info, MergeMode mode) {
  if (ForcesFullMerge(page.GetPdfGraphicsMode())) return MergeKind::kFull;
  const bool full = mode.Has(FULL_MERGE);
  const bool word_ends = mode.Has(WE_MERGE);
  if (full != word_ends) return full ? MergeKind::kFull : MergeKind::kWordEnds;
  if (!full) return MergeKind::kCopy;
  switch (sts_PdfRecMode.As<int>()) {
    case kPdfAlwaysRecognize: return MergeKind::kFull;
    case kPdfAlwaysGetText: return MergeKind::kWordEnds;
    case kPdfMostlyGetText: return (PdfAttributes(info) & kPdfNeedsFullMerge) ? MergeKind::kFull : MergeKind::kWordEnds;
    default: return MergeKind::kCopy;
  }
}

// The letters given to the merge, the page information's hidden text, and the parsed letters, each dumped where its
// pair of _save_* tunables names.
LetterDump pdf_letters_dump("_save_lcsPD", "_save_txtPD");
LetterDump hidden_text_dump("_save_lcsHPD", "_save_txtHPD");
LetterDump parsed_letters_dump("_save_lcsSPD", "_save_txtSPD");

void DumpMergeInput(const CPage* page, PDFINFO* info, const CLetterCont* pdf) {
  const char* path = page ? page->GetPathName() : nullptr;
  const std::string_view page_path = page ? (path ? path : "scanned") : "";
  const int page_number = page ? page->GetPage() : 0;
  if (pdf) pdf_letters_dump.Write(page_path, page_number, *pdf);
  CLetterCont* hidden = nullptr;
  if (info && hidden_text_dump.Enabled() && GetTextFromPdfInfo(info, PDF_GTLAYER::kHidden, &hidden, false) == REC_OK &&
      hidden) {
    hidden_text_dump.Write(page_path, page_number, *hidden);
  }
}

// The image that recognition read, the first of these that the page has.
const CImage* RecognisedImage(const CPage& page) {
  for (const IMAGEINDEX ii : {II_OCR, II_BW, II_CURRENT}) {
    if (const CImage* image = page.GetImage(ii)) return image;
  }
  return nullptr;
}

// The letter files of a merge for study, in sub-folders of _save_votes_path, named for the page and its number.
class MergeDumps {
 public:
  MergeDumps(const CPage* page, bool repeated) {
    const char* path = nullptr;
    int index = 0;
    if (!SaveVotes() || !page || !page->GetPathName(&path, &index) || !path) return;
    std::string base = path;
    if (const size_t slash = base.find_last_of("/\\"); slash != std::string::npos) base.erase(0, slash + 1);
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos) base.erase(dot);
    image_name_ = Format("%s-%i.tif", base.c_str(), index);
    name_ = Format("%s-%i%s.lcs", base.c_str(), index, repeated ? "-2" : "");
  }
  // The dumps of a merge that its caller named.
  explicit MergeDumps(const char* name) : name_(SaveVotes() && name ? name : "") {}
  const char* Name() const { return name_.empty() ? nullptr : name_.c_str(); }

  void WriteImage(const CPage& page) const {
    const CImage* image = RecognisedImage(page);
    if (image_name_.empty() || !image || image->Width() <= 0 || image->Height() <= 0) return;
    const std::string target = Format("%simage", SaveVotesPath());
    (void)MakeFolder(target);
    if (Failed(SaveDiagnosticImage(*image, target + "/" + image_name_)))
      LogError(LogModule::kVote, "merge: cannot write the page image");
  }

  void Write(const char* folder, const CLetterCont& letters) const {
    if (name_.empty()) return;
    const std::string target = Format("%s%s", SaveVotesPath(), folder);
    (void)MakeFolder(target);
    if (Failed(OcrWriteLcs(&letters, target + "/" + name_)))
      LogError(LogModule::kVote, "merge: cannot write %s", folder);
  }

 private:
  std::string image_name_;
  std::string name_;
};

// The runs of one font in the PDF result, how many of its letters witness for it (those no rule strikes through), and
// how many of those disagree in their spacing.
struct FontGroup {
  uint16_t face = 0;
  std::vector<std::pair<int, int>> runs;
  int total = 0;
  int disagreeing = 0;
};

// Whether a recognised partner of PDF letter k also stands for a PDF letter of another line: recognition read two
// lines of small type as one line of tall letters, as it does with a few lines of a small font set close together
// beside larger text. That the letters then cross says nothing of the font, whose text is on the page.
bool ReadWithAnotherLine(const CVoteRes& pdf, const CVoteSync& sync, int k) {
  const CVSyncArray& pdf_links = *sync.GetLinksA();
  const CVSyncArray& rec_links = *sync.GetLinksB();
  const LETTER& letter = pdf[k].letter;
  const int apart = std::max(1, letter.height / 2);
  for (const int r : pdf_links.Partners(k)) {
    for (const int other : rec_links.Partners(r)) {
      if (std::abs(pdf[other].letter.baseLine - letter.baseLine) > apart) return true;
    }
  }
  return false;
}

// Whether recognition read PDF letter k as the character it states, in a recognised letter that stands for k alone.
// In a joined script, as Arabic is, a recognised letter's box may reach along the joining stroke over the letters
// beside it, or over the whole word, and the dots of a leader are boxed two or three at a time: their links then
// cross and multiply, although recognition read each of them right in a letter of its own. That says nothing against
// the font, whose text is what the page shows.
bool ReadAsStated(const CVoteRes& pdf, const CVoteSync& sync, int k) {
  const std::u16string stated = NormalizedCodeText(pdf.GetObjText(k), false);
  if (stated.empty() || !sync.GetB()) return false;
  const CVSyncArray& rec_links = *sync.GetLinksB();
  return std::ranges::any_of(sync.GetLinksA()->Partners(k), [&](int r) {
    return rec_links.PartnerCount(r) == 1 && sync.GetB()->GetObjText(r) == stated;
  });
}

// A rule drawn through the middle of a letter, as a table's rule laid through each cell's text, spoils the letter's
// image: recognition reads junk there, and that it disagrees says nothing of the font. A rule at the letter's foot or
// head, as an underline or a cell's frame, leaves the letter readable. The middle is the letter's height less this
// share at each end.
constexpr int kRuleMarginPercent = 20;

// The letters of the PDF result that a horizontal rule of the page strikes through.
class StruckLetters {
 public:
  explicit StruckLetters(const CPage* page) {
    if (!page) return;
    for (const RLINE& line : page->Lines()) {
      if (std::abs(line.y2 - line.y1) < std::abs(line.x2 - line.x1)) horizontal_.push_back(&line);
    }
  }
  bool Struck(const LETTER& letter) const {
    const RECT box = Box(letter);
    const int margin = letter.height * kRuleMarginPercent / 100;
    return std::ranges::any_of(horizontal_, [&](const RLINE* line) {
      const int y = (line->y1 + line->y2) / 2;
      return box.top + margin <= y && y <= box.bottom - margin && std::min(line->x1, line->x2) <= box.left &&
             box.right <= std::max(line->x1, line->x2);
    });
  }

 private:
  std::vector<const RLINE*> horizontal_;
};

// Cuts the fonts that have nothing to do with the page out of the PDF result; true when any went.
bool RemoveUselessFonts(CVoteRes& pdf, const CVoteSync& sync) {
  std::vector<FontGroup> groups;
  const StruckLetters struck(pdf.GetPage());
  const CVSyncArray& links = *sync.GetLinksA();
  for (int first = 0; first < pdf.GetCount();) {
    const uint16_t face = pdf[first].letter.fontFace;
    int end = first + 1;
    while (end < pdf.GetCount() && pdf[end].letter.fontFace == face) ++end;
    auto group = std::ranges::find(groups, face, &FontGroup::face);
    if (group == groups.end()) group = groups.insert(groups.end(), FontGroup{face, {}, 0, 0});
    group->runs.emplace_back(first, end);
    for (int k = first; k < end; ++k) {
      if (struck.Struck(pdf[k].letter)) continue;
      ++group->total;
      group->disagreeing += links.Has(k, DIFF_ORDER) && links.Has(k, DIFF_MULTI) &&
                            !ReadWithAnotherLine(pdf, sync, k) && !ReadAsStated(pdf, sync, k);
    }
    first = end;
  }
  std::vector<std::pair<int, int>> cut;
  const int64_t read = sync.GetB() ? sync.GetB()->GetCount() : 0;
  for (const FontGroup& group : groups) {
    if (read * 100 < int64_t{group.total} * kWitnessPercent) continue;
    // Recognition that cannot read the font's script reads its lines in its own letters and order: that they
    // disagree in their spacing says nothing of the font.
    if (WrittenBeyondPageLanguages(pdf, group.runs, UnreadScripts::kAny)) continue;
    if (group.total > kUselessFontLetters && group.disagreeing * 100 > group.total * kUselessPercent) {
      cut.insert(cut.end(), group.runs.begin(), group.runs.end());
    }
  }
  std::ranges::sort(cut, std::greater<>());
  for (const auto& [first, end] : cut) pdf.RemoveObjs(first, end - first);
  return !cut.empty();
}

std::unique_ptr<CVoteSync> Synchronise(CVoteRes& pdf, CVoteRes& rec) {
  auto sync = std::make_unique<CVoteSync>();
  const AdvanceBoxes advances(pdf);
  const bool grown = GrowTinyBoxes(pdf, 0, pdf.GetCount());
  sync->Syncronize(&pdf, &rec);
  sync->Differ();
  if (grown) RestoreTinyBoxes(pdf, 0, pdf.GetCount());
  return sync;
}

void MarkLinkedToPdf(CVoteRes& pdf, CVoteRes& rec, const CVoteSync& sync) {
  for (int p = 0; p < pdf.GetCount(); ++p) SetInfo(pdf[p].letter, CHARINFO_FROM_PDF);
  for (int r = 0; r < rec.GetCount(); ++r) {
    if (sync.GetLinksB()->HasPartners(r)) SetInfo(rec[r].letter, CHARINFO_FROM_PDF);
  }
}

// Converts the exception in flight into the merge's result, with a line that names the entry.
RECERR MergeFailure(const char* entry) {
  try {
    throw;
  } catch (RECERR code) {
    LogError(LogModule::kVote, "merge: CatchRECERR in %s (%x)", entry, code);
    return code;
  } catch (const voteerr& error) {
    LogError(LogModule::kVote, "merge: CatchVoteErr in %s", entry);
    return VoteErr2RecErr(error.code);
  } catch (const std::bad_alloc&) {
    LogError(LogModule::kVote, "merge: CatchRECERR in %s (%x)", entry, MEM_NOMEMORY_ERR);
    return MEM_NOMEMORY_ERR;
  } catch (...) {
    LogError(LogModule::kVote, "merge: CatchAll in %s", entry);
    return API_EXCEPTION_ERR;
  }
}

RECERR MergeBoth(CLetterCont& merged, PDFINFO* info, CPage& page, void* check, CLetterCont& parsed, CLetterCont& rec,
                 const MergeDumps& dumps) {
  const MergeMode mode = CurrentMergeMode();
  const MergeKind kind = ChooseMerge(page, info, mode);
  RETURN_IF_FAILED(initVote());
  if (kind == MergeKind::kFull) rec.CreateExts();
  CVoteRes pdf_res;
  CVoteRes rec_res;
  pdf_res.readLetters(parsed);
  rec_res.readLetters(rec);
  for (CVoteRes* res : {&pdf_res, &rec_res}) {
    res->SetPage(&page);
    res->SetCheck(check);
  }
  PlaceDriftingAsianBoxes(rec_res, pdf_res);
  std::unique_ptr<CVoteSync> sync = Synchronise(pdf_res, rec_res);
  if (RemoveUselessFonts(pdf_res, *sync)) {
    AddPdfAttributes(info, kPdfNeedsFullMerge | kPdfTextPartUseless);
    if (pdf_res.IsEmpty()) {
      merged.CopyFrom(rec);
      Log(LogModule::kVote, LogLevel::kTrace, "merge: USELESS PDF");
      return REC_OK;
    }
    sync = Synchronise(pdf_res, rec_res);
  }
  CopyRtlFlags(pdf_res, *sync);
  CVoteSync* analysed = sync.release();
  run_code_matrix(info, &analysed, pdf_res, mode);
  sync.reset(analysed);
  CopyRtlFlags(rec_res, *sync);
  CVoteRes out;
  out.SetPage(&page);
  out.SetCheck(check);
  const bool wrong_recognition = check_small_text(*sync, page);
  if (wrong_recognition) {
    out.AddObjs(pdf_res, 0, pdf_res.GetCount(), nullptr);
    InsertWordSpaces(out);
    Log(LogModule::kVote, LogLevel::kTrace, "merge: WRONG REC");
  } else {
    MarkLinkedToPdf(pdf_res, rec_res, *sync);
    if (kind == MergeKind::kFull) TransferPdfFontAttribs(*sync);
    merge_omr_zones(sync, page);
    if (mode.Has(SURE_SPC)) MarkSureSpaces(pdf_res);
    switch (kind) {
      case MergeKind::kFull:
        mergeFullWords(out, *sync, mode);
        Log(LogModule::kVote, LogLevel::kTrace, "merge: pdf_merge");
        break;
      case MergeKind::kWordEnds:
        mergeWordEnds(out, *sync, mode);
        Log(LogModule::kVote, LogLevel::kTrace, "merge: pdf_mergeWE");
        break;
      case MergeKind::kCopy:
        out.AddObjs(pdf_res, 0, pdf_res.GetCount(), nullptr);
        Log(LogModule::kVote, LogLevel::kTrace, "merge: copied");
        break;
    }
  }
  sync.reset();
  SpaceLeaderDots(out);
  WriteMergedLetters(merged, out);
  NormalizeLineSpaces(merged);
  DropWordEndsWithoutSpaces(merged);
  if (!wrong_recognition && kind == MergeKind::kFull) {
    // Past the tag that told the faces of the two readings apart.
    constexpr uint16_t kFaceTag = 4;
    for (LETTER& letter : merged) {
      if (letter.fontFace != 0) letter.fontFace = static_cast<uint16_t>(letter.fontFace + kFaceTag);
    }
    for (LETTEREXT& ext : rec.Exts()) ext.runIndex = 0;
  }
  for (LETTEREXT& ext : parsed.Exts()) ext.extFlags &= ~kExtAgreementSeen;
  dumps.Write("merge_res", merged);
  return REC_OK;
}

// The PDF letters alone, corrected only by the code analysis.
RECERR TakePdfText(CLetterCont& merged, CPage& page, void* check, CLetterCont& parsed) {
  RETURN_IF_FAILED(initVote());
  CVoteRes pdf_res;
  pdf_res.readLetters(parsed);
  pdf_res.SetPage(&page);
  pdf_res.SetCheck(check);
  CVoteSync* no_sync = nullptr;
  run_code_matrix(nullptr, &no_sync, pdf_res, CurrentMergeMode());
  delete no_sync;
  for (int p = 0; p < pdf_res.GetCount(); ++p) SetInfo(pdf_res[p].letter, CHARINFO_FROM_PDF);
  InsertWordSpaces(pdf_res);
  WriteMergedLetters(merged, pdf_res);
  NormalizeLineSpaces(merged);
  Log(LogModule::kVote, LogLevel::kTrace, "No rec text");
  return REC_OK;
}

// Right-to-left lines are merged left to right, as the text layer has them, and given back in reading order, as
// recognition gives them: the display order that the setting asks for is made from the finished page afterwards, on
// every road. Given back as the text layer has them, a Hebrew line read from its text layer alone would come out
// with every word turned round. The text that a PDF states is what its author wrote, whatever languages recognition
// reads in: Hebrew or Arabic in the text layer of a page read in English makes it a right-to-left page too.
bool IsRightToLeftPage(const CPage& page, const CLetterCont& pdf) {
  return IsArabicPage(page) || IsHebrewPage(page) ||
         std::ranges::any_of(pdf, [](const LETTER& letter) { return IsRightToLeftCharacter(letter.code); });
}

// The ligature letters, presentation forms and right-to-left marks of the merge follow the order in which it keeps
// right-to-left text; a copy of the settings for the merge alone says reading order, so that no other thread that
// reads the caller's settings sees the change.
class MergedInReadingOrder {
 public:
  explicit MergedInReadingOrder(bool right_to_left) {
    if (!right_to_left || !sts_UseDisplayOrder) return;
    copy_.emplace();
    sts_UseDisplayOrder = false;
  }

 private:
  std::optional<TemporaryCollection> copy_;
};

}  // namespace

RECERR pdf_merge(CLetterCont* merged, PDFINFO* pdfInfo, CPage* page, void* check, CLetterCont* parsed, CLetterCont* rec,
                 const char* dumpName) {
  if (!merged || !page || !parsed || !rec) return SetError(API_PARAMETER_ERR);
  try {
    return MergeBoth(*merged, pdfInfo, *page, check, *parsed, *rec, MergeDumps(dumpName));
  } catch (...) {
    return MergeFailure("pdf_merge");
  }
}

RECERR mergePD(CLetterCont* merged, CPage* page, void* check, PDFINFO* pdfInfo, bool vertical,
               const CLetterCont* alter_pdf, CLetterCont* rec, std::span<const RECT> horlines) {
  Log(LogModule::kVote, LogLevel::kInfo, "mergePD(merged=%p,page=%p,check=%p,alter_pdf=%p,rec=%p,nhorline=%i)", merged,
      page, check, alter_pdf, rec, static_cast<int>(horlines.size()));
  if (!merged) {
    LogError(LogModule::kVote, "Parameter error");
    return SetError(API_PARAMETER_ERR);
  }
  const CLetterCont* pdf = alter_pdf ? alter_pdf : page ? page->GetPdMergeLetters() : nullptr;
  DumpMergeInput(page, pdfInfo, pdf);
  const bool no_pdf = !pdf || pdf->Empty();
  const bool no_rec = !rec || rec->Empty();
  if (no_pdf && no_rec) {
    merged->Free();
    Log(LogModule::kVote, LogLevel::kTrace, "Both res are empty");
    return REC_OK;
  }
  if (no_pdf) {
    merged->CopyFrom(*rec);
    Log(LogModule::kVote, LogLevel::kTrace, "No pdf text");
    return REC_OK;
  }
  if (!page) {
    LogError(LogModule::kVote, "Parameter error");
    return SetError(API_PARAMETER_ERR);
  }
  RECERR result = REC_OK;
  try {
    const bool right_to_left = IsRightToLeftPage(*page, *pdf);
    const MergedInReadingOrder reading_order(right_to_left);
    CLetterCont& parsed = ParsedPdfLetters(*page);
    const MergeDumps dumps(page, !parsed.Empty());
    dumps.WriteImage(*page);
    if (!no_rec) dumps.Write("rec", *rec);
    if (parsed.Empty()) {
      dumps.Write("pdf", *pdf);
      result = pdf_parse(parsed, *page, check, *pdf, vertical, horlines, dumps.Name());
      if (!Failed(result) && PdfLettersOutOfOrder(pdfInfo, parsed)) ClearIsolatedBold(parsed);
    }
    parsed_letters_dump.Write(*page, parsed);
    CLetterCont sorted;
    CLetterCont* recognised = rec;
    if (!Failed(result) && right_to_left && !no_rec) {
      // Recognition's brackets take the kind of codes that the text layer states, so that the merged lines hold one
      // kind: a bracket that only recognition saw would otherwise come out turned on a file of logical codes.
      sort_RTL_to_LTR(sorted, *rec, StatesBracketShapes(parsed, *page));
      recognised = &sorted;
      dumps.Write("rec_ltr", sorted);
    }
    bool finish = false;
    if (Failed(result)) {
      // the parse's failure is the merge's
    } else if (parsed.Empty()) {
      if (no_rec) {
        merged->Free();
        Log(LogModule::kVote, LogLevel::kTrace, "Parsed pdf & rec: zone problem");
      } else {
        merged->CopyFrom(*recognised);
        Log(LogModule::kVote, LogLevel::kTrace, "Parsed pdf: zone problem");
      }
    } else if (no_rec) {
      result = TakePdfText(*merged, *page, check, parsed);
      finish = true;
    } else {
      CLetterCont kept;
      kept.CopyFrom(*recognised);
      DropRereadTurnedLetters(*page, *pdf, kept);
      result = MergeBoth(*merged, pdfInfo, *page, check, parsed, kept, dumps);
      finish = true;
    }
    if (finish && !Failed(result)) {
      SpreadUnknownLanguage(*merged);
      ClipLettersToZones(*merged, *page);
      SetLineAndZoneEnds(*merged, *page);
      FixSmallCapitals(*merged);
      RejectControlCharacters(*merged);
    }
    if (!Failed(result) && right_to_left && !merged->Empty()) {
      dumps.Write("merge_ltr", *merged);
      RestoreLogicalOrder(*merged, *page);
    }
    if (!Failed(result)) dumps.Write("merge", *merged);
  } catch (...) {
    result = MergeFailure("mergePD/b");
  }
  if (Failed(result)) merged->Free();
  Log(LogModule::kVote, LogLevel::kInfo, "mergePD()-quit (%x)", result);
  return result;
}

RECERR pdf_lparse(CLetterCont* parsed, CPage* page, void* check, const CLetterCont* pdf, std::span<const RECT> horlines,
                  const char* lcsName) {
  Log(LogModule::kVote, LogLevel::kInfo, "pdf_lparse(parsed=%p,page=%p,check=%p,&pdf=%p,nhorline=%i,lcsName=%p)",
      parsed, page, check, pdf, static_cast<int>(horlines.size()), lcsName);
  if (!parsed || !page || !pdf) return SetError(API_PARAMETER_ERR);
  try {
    RETURN_IF_FAILED(pdf_parse(*parsed, *page, check, *pdf, true, horlines, lcsName));
    ClearIsolatedBold(*parsed);
    NormalizeLineSpaces(*parsed);
    SetLineAndZoneEnds(*parsed, *page);
    ForgetGlyphOrigins(*parsed);
  } catch (...) {
    return MergeFailure("pdf_lparse");
  }
  Log(LogModule::kVote, LogLevel::kInfo, "pdf_lparse()-quit (ok)");
  return REC_OK;
}

}  // namespace velmora
