/*
 * Builds the page information record of one page and hands over the character geometry that
 * belongs to it. GetPdfInfo checks the restrictions first, then fills the record through the Karvo
 * module for a PDF or from the letters gathered in the file object for an XPS file. GetVornLetters
 * is a separate step on a finished record: it moves the character boxes out of the file object, or
 * marks the page as textless. The record reaches the caller as a shared pointer that stays empty
 * when building fails, so callers can test the pointer as well as the code.
 */
#include <map>
#include <string>

#include "core/settings/keys/pdf.h"
#include "core/tunables/tunable.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/pdf/pdf_access.h"
#include "imagefile/render/vorn_bridge.h"
#include "support/log.h"

namespace velmora {
namespace {

// Any value but 0 makes GetVornLetters mark every page as textless and drop its character
// geometry.
INT_THRESHOLD imf_LoadAsImage("imf_LoadAsImage", 0);

// Bit 1 of Kernel.Imf.PDF.LoadFlags: the structure tags are not read.
constexpr int kLoadWithoutTags = 0x2;
// The same index, 0 to 2, selects the module's layer and the slot in PDFINFO::layers, so both must
// keep one order.
constexpr int kLayerCount = 3;

// Keeps a missing text (nullopt) apart from an empty one.
std::optional<std::string> CopyText(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

// Copies what the module reports for the page into the record. Any failure except that of the size
// query ends the reading, and GetPdfInfo then drops the partly filled record.
RECERR ReadPdfPage(CPDF& file, int page, PDFINFO& info) {
  const KarvoEntries& karvo = KarvoModule();
  KarvoDocument* document = file.karvo_document;
  // The code may be other than REC_OK without being a failure; it is kept and returned at the end.
  const RECERR processed = karvo.PdProcessPage(document, page, file.GetUseDPI());
  if (Failed(processed)) {
    Trace(LogModule::kImageFile, "---IMF--- pPdProcessPage() hibas visszateres\n");
    return processed;
  }
  for (int layer = 0; layer < kLayerCount; ++layer) {
    CLetterCont* letters = nullptr;
    const RECERR read = karvo.PdGetLetters(document, page, &letters, layer);
    if (Failed(read)) {
      Trace(LogModule::kImageFile, "---IMF--- pPdGetLetters(%i) hibas visszteres\n", layer);
      return read;
    }
    Trace(LogModule::kImageFile, "---IMF--- pPdGetLetters(%i) lefutott\n", layer);
    if (letters && !letters->Empty()) info.layers[layer].CopyFrom(*letters);
  }
  // Can only be decided once all layers are in. TakePdfPageContent reads this flag when it decides
  // about the background of a page without visible text.
  if (!info.HasPageText()) info.attribs |= PDFINFO::kNoText;

  const KarvoUnicodePairs* sets = nullptr;
  int set_count = 0;
  RETURN_IF_FAILED(karvo.PdGetToUnicodePairs(document, page, &sets, &set_count));
  for (int i = 0; i < set_count; ++i) {
    AddToUniCodePairsToPdfInfo(
        info,
        {.font_id = sets[i].font, .count = sets[i].count, .pairs = std::u16string(sets[i].pairs, sets[i].length)});
  }

  const PDBITMAP* bitmaps = nullptr;
  const RECT* shapes = nullptr;
  int bitmap_count = 0, shape_count = 0;
  RETURN_IF_FAILED(karvo.PdGetBitmaps(document, page, &bitmaps, &bitmap_count, &shapes, &shape_count));
  if (bitmaps && bitmap_count > 0) info.bitmaps.assign(bitmaps, bitmaps + bitmap_count);
  if (shapes && shape_count > 0) info.filled_shapes.assign(shapes, shapes + shape_count);

  const KarvoFormField* fields = nullptr;
  int field_count = 0;
  RETURN_IF_FAILED(karvo.PdGetAcroFormFields(document, page, &fields, &field_count));
  for (int i = 0; fields && i < field_count; ++i) {
    const KarvoFormField& field = fields[i];
    PDACROFORMFIELD& copy = info.form_fields.emplace_back();
    copy.kind = field.kind;
    copy.next_kid = field.next_kid;
    copy.rect = field.rect;
    copy.text = CopyText(field.text);
    copy.present = field.flags[0] != 0;
    copy.module_flag = field.flags[1] != 0;
    copy.module_code = field.code;
    copy.letterStart = field.data[0];
    copy.letterEnd = field.data[1];
  }
  // The module places the values of the page's form fields in its text layer, where the records point at them.
  if (!info.form_fields.empty()) info.load_flags |= PDFINFO::kFieldValuesInText;

  const KarvoLinkField* links = nullptr;
  int link_count = 0;
  RETURN_IF_FAILED(karvo.PdGetLinkFields(document, page, &links, &link_count));
  for (int i = 0; links && i < link_count; ++i) {
    info.links.push_back({.rect = links[i].rect, .module_code = links[i].code, .text = CopyText(links[i].text)});
  }

  if (!(sts_imfLoadPdfFlags & kLoadWithoutTags)) {
    const PDTAG* tags = nullptr;
    int tag_count = 0;
    RETURN_IF_FAILED(karvo.PdGetTags(document, page, &tags, &tag_count));
    if (tags && tag_count > 0) info.tags.assign(tags, tags + tag_count);
  }

  SIZE size = {0, 0}, resolution = {-1, -1};
  // The one query that may fail without failing the page: the record then keeps its initial size
  // and resolution.
  if (karvo.PdGetImgSize(&size, &resolution, document, page) == REC_OK) {
    info.image_size = size;
    info.resolution = resolution;
  }
  return processed;
}

// Letters of an XPS glyph that carries no code of its own take the codes of the first glyph of the same font and key
// that did: a ligature drawn once with its letters is drawn so again.
void CompleteGlyphs(CLetterCont& letters) {
  struct Entry {
    int run_start = 0, run_end = 0;
    std::vector<int> waiting;
  };
  // Keyed by font and by the first character of the letter's first choice. One pass collects both
  // the run to copy from and the letters waiting for it, so a waiting letter may precede its
  // source.
  std::map<std::pair<uint16_t, char16_t>, Entry> entries;
  const auto key_of = [&](const LETTER& letter) -> char16_t {
    const auto choices = letters.Choices(letter);
    return choices.empty() || choices.front().empty() ? 0 : choices.front().front();
  };
  for (int i = 0; i < letters.Count(); ++i) {
    const LETTER& letter = letters[i];
    const char16_t key = key_of(letter);
    if (letter.fontFace == 0 || key == 0) continue;
    Entry& entry = entries[{letter.fontFace, key}];
    if (letter.code != 0) {
      // An empty range means that no source is known yet, so the first coded glyph wins and later
      // ones are ignored.
      if (entry.run_start >= entry.run_end) {
        // Following letters without choices of their own belong to the same glyph. A glyph for
        // "ffi" at index 4, with letters 5 and 6 having choiceOffset 0, gives the run 4 to 7, end
        // excluded.
        int end = i + 1;
        while (end < letters.Count() && letters[end].choiceOffset == 0) ++end;
        entry.run_start = i;
        entry.run_end = end;
      }
    } else {
      entry.waiting.push_back(i);
    }
  }
  // From the last letter back, so that inserted letters move no index still to be visited; the runs that the inserted
  // letters move are moved with them.
  std::vector<std::pair<int, const Entry*>> fills;
  for (const auto& [key, entry] : entries) {
    for (int waiting : entry.waiting) fills.push_back({waiting, &entry});
  }
  // The fills point at these map entries, so they see the moved bounds. With two letters inserted
  // after index 2, the run 4 to 7 becomes 6 to 9.
  const auto move_runs_after = [&](int index, int inserted) {
    for (auto& [key, entry] : entries) {
      if (entry.run_start > index) entry.run_start += inserted;
      if (entry.run_end > index) entry.run_end += inserted;
    }
  };
  std::sort(fills.begin(), fills.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [index, entry] : fills) {
    // No glyph of this key carried a code, so the letter stays without one.
    if (entry->run_end <= entry->run_start) continue;
    const int length = entry->run_end - entry->run_start;
    LETTER& target = letters[index];
    // The layout marks belong behind the whole glyph: they leave the first letter and go to the
    // last one inserted. With a run of three, the letter at 10 gets the first code and a layout of
    // 0, and the copy at 12 gets the marks.
    const uint16_t ends = target.layout;
    target.code = letters[entry->run_start].code;
    if (length == 1) continue;
    target.layout = 0;
    // Taken before the first insertion, after which the reference to the target is no longer used.
    // Without choices, the copies count as continuations, as in the source run.
    LETTER copy = target;
    copy.choiceOffset = 0;
    copy.cntChoices = 0;
    // The run may lie after the letter, where the copies move it.
    std::u16string codes;
    for (int k = 1; k < length; ++k) codes += letters[entry->run_start + k].code;
    for (int k = 1; k < length; ++k) {
      copy.code = codes[k - 1];
      copy.layout = k == length - 1 ? ends : 0;
      letters.InsertLetter(index + k, copy);
    }
    move_runs_after(index, length - 1);
  }
}

// The letters must be in the visible layer before CompleteGlyphs runs, since it looks for sources
// and waiting letters in that one container.
void ReadXpsPage(CPDF& file, PDFINFO& info) {
  CLetterCont& visible = info.Layer(PDF_GTLAYER::kVisible);
  file.ForgetRendering();
  if (!file.letters.Empty()) visible.MoveFromAndMerge(file.letters);
  CompleteGlyphs(visible);
  info.image_size = {static_cast<int32_t>(file.nWidth), static_cast<int32_t>(file.nHeight)};
  info.resolution = {static_cast<int32_t>(file.nDpiX), static_cast<int32_t>(file.nDpiY)};
}

}  // namespace

RECERR GetPdfInfo(CPDF& file, int page, std::shared_ptr<PDFINFO>* result) {
  Trace(LogModule::kImageFile, "---IMF--- GetPdfInfo be, file: %s \tPage: %i", file.szFileName, page);
  result->reset();
  RETURN_IF_FAILED(PDFLibInit());
  auto info = std::make_shared<PDFINFO>();
  uint32_t restrictions = 0;
  const RECERR verdict = GetPDFRestrictions(file, kPdfModeLoading, &restrictions);
  if (Failed(verdict)) return verdict;
  // The mask keeps the restriction bits from setting other attributes, such as kTagged or kNoText,
  // that share the field.
  info->attribs = restrictions & PDFINFO::kRestrictionMask;
  if (file.tagged) info->attribs |= PDFINFO::kTagged;
  // The record carries the restrictions: a page whose text is protected is still read, and says so when its text is
  // asked for.
  RECERR answer = verdict;
  if (!file.IsXps()) {
    if (!file.karvo_document) return IMF_CODEC_ERR;
    answer = ReadPdfPage(file, page, *info);
    if (Failed(answer)) return answer;
  } else {
    ReadXpsPage(file, *info);
  }
  *result = std::move(info);
  Trace(LogModule::kImageFile, "---IMF--- GetPdfInfo ki\n");
  return answer;
}

RECERR GetVornLetters(CPDF& file, PDFINFO& info) {
  Trace(LogModule::kImageFile, "---IMF--- GetVornLetters be, file: %s", file.szFileName);
  file.ForgetRendering();
  // An image-only file counts as textless only while the map mode is 0; the tunable applies in
  // every mode.
  if (imf_LoadAsImage != 0 || (PdfMapMode() == 0 && file.image_only)) {
    info.attribs |= PDFINFO::kNoText;
    file.reset_vornletter();
    return REC_OK;
  }
  if (file.character_boxes.empty()) return REC_OK;
  info.character_boxes = std::move(file.character_boxes);
  info.character_ordinals = std::move(file.character_ordinals);
  info.glyph_origins = std::move(file.glyph_origins);
  // Moving alone does not promise empty containers. Clearing them makes a second call stop at the
  // test above instead of overwriting the record's arrays.
  file.character_boxes.clear();
  file.character_ordinals.clear();
  file.glyph_origins.clear();
  return REC_OK;
}

// The target is emptied before the copy is made, so it must not be the only owner of the source.
RECERR CopyPdfInfo(const PDFINFO& source, std::shared_ptr<PDFINFO>* copy) try {
  Trace(LogModule::kImageFile, "---IMF--- CopyPdfInfo begin\n");
  copy->reset();
  *copy = std::make_shared<PDFINFO>(source);
  Trace(LogModule::kImageFile, "---IMF--- CopyPdfInfo end\n");
  return REC_OK;
} catch (const std::bad_alloc&) {
  // Half a copy would leave counts without their arrays.
  copy->reset();
  return MEM_NOMEMORY_ERR;
}

}  // namespace velmora
