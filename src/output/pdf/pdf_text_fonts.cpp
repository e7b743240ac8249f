/*
 * Derives from the pages what the document needs to know about them: the precision of coordinates
 * from the image resolutions, and the language, reading direction and fonts from the recognised
 * zones. The languages of all pages are gathered in one array of flags indexed by LANGUAGES value,
 * from which the later choices are made. SetPdfLanguageAndFonts must run after the general
 * properties are set, since it overrides some of them, and after the module's font entry is
 * loaded.
 */
#include <algorithm>
#include <string_view>

#include "core/settings/keys/output.h"
#include "core/settings/keys/pdf.h"
#include "image/image.h"
#include "imagefile/pdf/writer_properties.h"
#include "output/pdf/pdf_document.h"
#include "page/page_ref.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr int kRightToLeft = 2;

// The fonts named when neither the settings nor the pages' languages name any. None is installed here: the text
// layer takes them by name, and the font selection finds what stands in for them.
constexpr std::string_view kDefaultFonts[][2] = {
    {"Japan1:MS Mincho", "MS Mincho"}, {"Japan1:Yu Gothic", "Yu Gothic"}, {"GB1:SimSun", "SimSun"},
    {"CNS1:MingLiU", "MingLiU"},       {"Korea1:Gulim", "Gulim"},         {"Korea1:Malgun Gothic", "Malgun Gothic"},
};

// The order is the priority: a document with Japanese and English text is declared Japanese.
constexpr LANGUAGES kFirstChoices[] = {LANG_ARA, LANG_HEB, LANG_JPN, LANG_CHS, LANG_CHT,
                                       LANG_KRN, LANG_THA, LANG_VIE, LANG_SRB};
constexpr LANGUAGES kCyrillic[] = {LANG_MAC, LANG_MOL, LANG_BUL, LANG_BEL, LANG_UKR, LANG_RUS, LANG_CHE, LANG_KAB};
constexpr LANGUAGES kUnicodeText[] = {LANG_JPN, LANG_CHT, LANG_CHS, LANG_KRN, LANG_ARA, LANG_THA, LANG_HEB, LANG_VIE};
constexpr int kLastOrdinaryLanguage = 118;

// Bytes above 127 are never blank, whether char is signed or not, so names in a multi-byte
// encoding are not cut.
bool IsBlank(char c) { return c >= 1 && c <= 32; }

std::string_view Trimmed(std::string_view item) {
  while (!item.empty() && IsBlank(item.front())) item.remove_prefix(1);
  while (!item.empty() && IsBlank(item.back())) item.remove_suffix(1);
  return item;
}

// An empty item is a signal rather than a name: "Gulim, ,SimSun" adds two fonts and leaves switch
// A on, while "Gulim,SimSun" turns it off. A trailing comma counts as an empty item too.
void AddUsableFonts(Karvo::CProperties& properties, std::string_view list) {
  bool empty_item = false;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view item = Trimmed(list.substr(0, comma));
    if (item.empty()) {
      empty_item = true;
    } else {
      properties.AddUsableFont(std::string(item));
    }
    // The loop must end before the prefix is removed: npos + 1 wraps to 0, which would leave the
    // list unchanged and repeat the last item forever.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  properties.SetFontSwitchA(empty_item);
  properties.SetFontSwitchB(false);
}

}  // namespace

// One precision serves the whole document, so the finest page decides: images of 300 by 300 and
// 200 by 400 give 400. Null handles and pages without an image are passed over.
int PdfPrecisionOfPages(std::span<const HPAGE> pages) {
  int largest = -1;
  for (HPAGE handle : pages) {
    if (!handle) continue;
    Trace(LogModule::kOutput, "hpage: %p", static_cast<const void*>(handle));
    const CPageRef page(handle);
    if (!page) continue;
    Trace(LogModule::kOutput, "A");
    const CImage* image = page->GetImage(II_ORIGINAL);
    if (!image) {
      Trace(LogModule::kOutput, "B");
      image = page->GetImage(II_CURRENT);
    }
    if (!image) continue;
    Trace(LogModule::kOutput, "C");
    largest =
        std::max({largest, static_cast<int>(image->GetResolution().cx), static_cast<int>(image->GetResolution().cy)});
  }
  // A largest resolution of 0 gives no digits, as no page does.
  return largest <= 0 ? 0 : PrecisionForResolution(largest);
}

int PdfDocumentLanguage(const std::array<uint8_t, LANG_SIZE>& present) {
  for (const LANGUAGES language : kFirstChoices) {
    if (present[language]) return language;
  }
  // LANG_SIZE lies beyond every language value and so means that none was found. Among several
  // Cyrillic languages the lowest value wins, not the order of the list.
  int cyrillic = LANG_SIZE;
  for (const LANGUAGES language : kCyrillic) {
    if (present[language]) cyrillic = std::min<int>(cyrillic, language);
  }
  if (cyrillic != LANG_SIZE) return cyrillic;
  if (present[LANG_GRE]) return LANG_GRE;
  for (int language = 1; language <= kLastOrdinaryLanguage; ++language) {
    if (present[language]) return language;
  }
  return LANG_ENG;
}

void SetPdfLanguageAndFonts(DTXT_PDF_FILE& file, std::span<const HPAGE> pages) {
  std::array<uint8_t, LANG_SIZE> present{};
  bool any = false;
  for (HPAGE handle : pages) {
    if (!handle) continue;
    const CPageRef page(handle);
    if (!page) continue;
    LANGUAGES languages[LANG_SIZE];
    int count = 0;
    if (!page->GetLanguagesFromOCRZones(languages, LANG_SIZE, &count) || count <= 0) continue;
    for (int i = 0; i < count; ++i) {
      // `any` is kept apart because the document language cannot tell: it falls back to LANG_ENG
      // when no page names a language.
      if (languages[i] >= 0 && languages[i] < LANG_SIZE) present[languages[i]] = 1, any = true;
    }
  }
  Karvo::CProperties& properties = file.properties;
  properties.SetLanguage(PdfDocumentLanguage(present));
  // One page with Arabic or Hebrew is enough to overrule the direction in the settings for the
  // whole document.
  const bool right_to_left = present[LANG_ARA] || present[LANG_HEB];
  properties.SetViewerDirection(right_to_left ? kRightToLeft : sts_DTxtPDFViewerPreferencesDirection.Get());
  if (std::any_of(std::begin(kUnicodeText), std::end(kUnicodeText), [&](LANGUAGES l) { return present[l] != 0; })) {
    properties.SetUnicodeTextFlag(true);
  }

  if (const std::string usable = sts_ImfPDFFontUsableFonts.Get(); !usable.empty()) {
    AddUsableFonts(properties, usable);
  } else if (any) {
    file.add_language_fonts(&properties, present.data(), LANG_SIZE);
  } else {
    // With substitutes embedded, the names carry their character collection, as in "Japan1:MS
    // Mincho"; otherwise the plain "MS Mincho" is used.
    const int form = sts_ImfPDFFontEmbedSubstitution ? 0 : 1;
    for (const auto& names : kDefaultFonts) properties.AddUsableFont(std::string(names[form]));
  }
}

}  // namespace velmora
