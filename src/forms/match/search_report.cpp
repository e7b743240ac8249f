/*
 * Writes the outcome of a template search as XML into an in-memory file and decodes that file into
 * a UTF-16 string. ReportWriter descends from templates to their results and from there to the
 * anchors, reading the collection without changing it. Rectangles stay in pixels of the
 * black-and-white image until they are written, so comparisons between them come before scaling.
 * The result lists should be gathered and sorted beforehand, since matches are counted from them
 * and ranks are positions in them.
 */
#include "forms/match/search_report.h"

#include <cmath>
#include <vector>

#include "core/xml/xml_writer.h"
#include "forms/match/match_template.h"
#include "forms/match/role_anchors.h"
#include "forms/template/anchor_area.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/anchors/anchor_data.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/file.h"
#include "support/format.h"

namespace velmora {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr double kPercent = 100;

// The anchors of a result are listed by role, in this order.
constexpr ANCHOR_TYPE kRoleOrder[] = {AT_SELECTOR, AT_POSITIONAL, AT_REFERENCE, AT_CHECK};

const char* RoleName(ANCHOR_TYPE role) {
  switch (role) {
    case AT_POSITIONAL: return "AT_POSITIONAL";
    case AT_SELECTOR: return "AT_SELECTOR";
    case AT_REFERENCE: return "AT_REFERENCE";
    case AT_CHECK: return "AT_CHECK";
    default: return nullptr;
  }
}

const char* ContentName(ANCHOR_CONTENT content) {
  switch (content) {
    case AC_TEXT: return "AC_TEXT";
    case AC_BITMAP: return "AC_BITMAP";
    case AC_BARCODE: return "AC_BARCODE";
    case AC_LINE: return "AC_LINE";
    case AC_LETTERS: return "AC_LETTERS";
    default: return nullptr;
  }
}

std::string Hex(uint64_t value) { return Format("%#llx", static_cast<unsigned long long>(value)); }

// Adding 0.5 before the cast rounds to the nearest whole number: 0.876 becomes 88.1 and then 88.
int Percent(double confidence) { return static_cast<int>(confidence * kPercent + 0.5); }

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

class ReportWriter {
 public:
  // Shown divides by the scale, so a zero or negative one is replaced by 1. At a scale of 2, a
  // coordinate of 301 is written as floor(151.0) = 151.
  ReportWriter(XMLFileWriter& writer, const CFormTemplateCollection& collection)
      : out_(writer), collection_(collection), scale_(collection.scale > 0 ? collection.scale : 1.0) {}

  void Write() {
    out_.BeginNode(u"FindFormTemplate");
    out_.BeginNode(u"Templates");
    for (int i = 0; i < collection_.TemplateCount(); ++i) WriteTemplate(i);
    out_.EndNode(u"Templates");
    out_.EndNode(u"FindFormTemplate");
  }

 private:
  // From the black-and-white image to the current one, rounded.
  int Shown(int value) const { return static_cast<int>(std::floor(value / scale_ + 0.5)); }

  void AddRect(std::u16string_view l, std::u16string_view t, std::u16string_view r, std::u16string_view b,
               const RECT& rect) {
    out_.AddAttribute(l, Shown(rect.left));
    out_.AddAttribute(t, Shown(rect.top));
    out_.AddAttribute(r, Shown(rect.right));
    out_.AddAttribute(b, Shown(rect.bottom));
  }

  void AddWord(const CRecWord& word) {
    AddRect(u"l", u"t", u"r", u"b", word.rect);
    out_.AddAttribute(u"OCR", std::u16string_view(word.text));
  }

  // A template with at least one match is reported by its matches alone; its non-matches appear
  // only when it has none.
  const MatchList* ListOf(int matchings) const {
    return matchings > 0 ? collection_.matches.get() : collection_.nonMatches.get();
  }

  void WriteTemplate(int index) {
    const CFormTemplateMatching& entry = *collection_.templates[index];
    int matchings = 0;
    if (collection_.matches)
      for (const auto& result : *collection_.matches) matchings += result->templateIndex == index;
    out_.StartBeginNode(u"Template");
    out_.AddAttribute(u"name", std::u16string_view(entry.name));
    out_.AddAttribute(u"index", index);
    out_.AddAttribute(u"enabled", entry.enabled ? "Yes" : "No");
    out_.AddAttribute(u"matchings", matchings);
    out_.AddAttribute(u"select", entry.select ? 1 : 0);
    out_.StopBeginNode(u"Template");
    if (const MatchList* list = ListOf(matchings)) {
      // The rank counts the results of all templates, so it is the place in the whole list: if the
      // matches belong to templates 2, 0 and 2, template 2 gets ranks 0 and 2.
      int rank = 0;
      for (const auto& result : *list) {
        if (result->templateIndex == index) WriteResult(entry, *result, matchings > 0, rank);
        ++rank;
      }
    }
    out_.EndNode(u"Template");
  }

  void WriteResult(const CFormTemplateMatching& entry, const CMatchTemplate& result, bool matched, int rank) {
    const std::u16string_view tag = matched ? u"match" : u"nonmatch";
    out_.StartBeginNode(tag);
    // The address tells matches apart only while the results live, and it can differ from run to
    // run.
    if (matched) out_.AddAttribute(u"ID", Hex(reinterpret_cast<uintptr_t>(&result)));
    out_.AddAttribute(u"confidence", Percent(result.confidence));
    out_.AddAttribute(u"err", Hex(result.status));
    if (matched) out_.AddAttribute(u"rank", rank);
    out_.StopBeginNode(tag);
    // One pass over the anchors for each role gives the role order and keeps anchor order within a
    // role. An anchor whose role is not in kRoleOrder is not written.
    for (const ANCHOR_TYPE role : kRoleOrder)
      for (int u = 0; u < entry.AnchorCount(); ++u)
        if (entry.anchorZones[u]->GetAnchorInfo()->type == role) WriteAnchor(entry, result, u);
    out_.EndNode(tag);
  }

  // The two lists run in parallel: the position of the first key with this index selects the word,
  // and the shorter list ends the search.
  static const CRecWord* FirstWithIndex(const std::vector<CRecWord>& keys, const std::vector<CRecWord>& words,
                                        int index) {
    for (size_t k = 0; k < keys.size() && k < words.size(); ++k)
      if (keys[k].index == index) return &words[k];
    return nullptr;
  }

  // Selector pairs live in the template entry, since they are found once, before there are
  // matches; the others belong to the result. Reference and check page words carry the anchor
  // index themselves, so one list serves as both keys and words.
  const CRecWord* FoundWord(const CFormTemplateMatching& entry, const CMatchTemplate& result, int u) const {
    switch (entry.anchorZones[u]->GetAnchorInfo()->type) {
      case AT_SELECTOR: return FirstWithIndex(entry.selectorTemplateWords, entry.selectorPageWords, u);
      case AT_POSITIONAL: return FirstWithIndex(result.templateWords, result.pageWords, u);
      case AT_REFERENCE: return FirstWithIndex(result.altPageWords, result.altPageWords, u);
      case AT_CHECK: return FirstWithIndex(result.checkPageWords, result.checkPageWords, u);
      default: return nullptr;
    }
  }

  void WriteAnchor(const CFormTemplateMatching& entry, const CMatchTemplate& result, int u) {
    const CZone& zone = *entry.anchorZones[u];
    const CAnchor& anchor = *zone.GetAnchorInfo();
    // An anchor beyond the end of the status list is treated as found; if FoundWord then has no
    // word for it, the element is written without a rectangle.
    const RECERR status = u < static_cast<int>(result.anchorStatus.size()) ? result.anchorStatus[u] : REC_OK;
    out_.StartBeginNode(u"anchor");
    out_.AddAttribute(u"zoneindex", anchor.data ? anchor.data->zoneIndex : -1);
    if (!zone.name.empty()) out_.AddAttribute(u"zonename", std::u16string_view(zone.name));
    out_.AddAttribute(u"type", RoleName(anchor.type));
    out_.AddAttribute(u"content", ContentName(anchor.GetType()));
    // The written drift is taken at the current resolution to go with the scaled rectangles. The
    // window further down takes it at the black-and-white resolution, because it is computed in
    // pixels of that image.
    const SIZE drift = anchor.GetDrift(collection_.currentResolution);
    out_.AddAttribute(u"driftX", static_cast<int>(drift.cx));
    out_.AddAttribute(u"driftY", static_cast<int>(drift.cy));
    if (const CReadableAnchor* readable = AsReadable(&anchor)) {
      if (anchor.GetFlag(AnchorFlag::kHasRegExp) && !readable->GetRegExp().empty())
        out_.AddAttribute(u"regExp", std::u16string_view(readable->GetRegExp()));
      else
        out_.AddAttribute(u"value", std::u16string_view(readable->GetText()));
    }
    out_.AddAttribute(u"err", Hex(status));
    if (status == REC_OK) {
      if (const CRecWord* word = FoundWord(entry, result, u)) AddWord(*word);
      out_.StopEmptyNode(u"anchor");
      return;
    }
    const RECT window = SearchWindow(zone.rect, anchor.GetDrift(collection_.bwResolution), collection_.bwSize);
    AddRect(u"l", u"t", u"r", u"b", zone.rect);
    AddRect(u"dl", u"dt", u"dr", u"db", window);
    // A skipped anchor was not looked for, so no recognised words are listed for it.
    if (status == IMG_ANCHORSKIPPED_WARN) {
      out_.StopEmptyNode(u"anchor");
      return;
    }
    out_.StopBeginNode(u"anchor");
    out_.BeginNode(u"RecognizedWords");
    if (const AnchorOcrArea* area = AreaOf(collection_, anchor)) {
      for (const CRecWord& word : area->words) {
        // Words that lie only partly in the window are left out; both rectangles are still
        // unscaled here.
        if (!Inside(word.rect, window)) continue;
        out_.StartBeginNode(u"wd");
        AddWord(word);
        out_.StopEmptyNode(u"wd");
      }
    }
    out_.EndNode(u"RecognizedWords");
    out_.EndNode(u"anchor");
  }

  XMLFileWriter& out_;
  const CFormTemplateCollection& collection_;
  double scale_;
};

}  // namespace

RECERR WriteSearchReport(const CFormTemplateCollection& collection, std::u16string* report) {
  report->clear();
  File memory = File::InMemory();
  XMLFileWriter writer;
  writer.Open(memory.AtOffset(0), CODEPAGE::kUtf16);
  ReportWriter(writer, collection).Write();
  // Closing comes before reading, so that the document is complete in the file. If it fails, the
  // caller is left with the string emptied above.
  RETURN_IF_FAILED(writer.Close());
  Bytes bytes;
  memory.Seek(0);
  RETURN_IF_FAILED(memory.ReadBytes(memory.Size(), &bytes));
  report->resize(bytes.size() / 2);
  // The bytes are joined low byte first, whatever the machine's own order: 0x41, 0x00 gives
  // 0x0041. The halving above drops an odd last byte.
  for (size_t i = 0; i < report->size(); ++i)
    (*report)[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  if (!report->empty() && report->front() == kByteOrderMark) report->erase(0, 1);
  return REC_OK;
}

}  // namespace velmora
