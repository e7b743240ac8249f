#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "font/tables/glyph_names.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/font_attributes.h"
#include "recognition/pdfmerge/merge_tunables.h"
#include "support/log.h"

namespace velmora {
namespace {

// Letters that a symbol font shows only by chance: read often, or more than twice at all, they make it a text font.
constexpr std::u16string_view kProbeLetters = u"CDFGJLQRSUVWabcdefghijkmnqrstwxz";
constexpr int kFrequentProbe = 5;
constexpr int kRareProbesAllowed = 2;
// A font record's field 8 below this marks a font made for right-to-left text by its producer.
constexpr int kBidiFontKind = 32;
constexpr uint32_t kTwoBits = 3;
constexpr int kStyleBold = 30;
constexpr int kMonoMajorityPercent = 80;
constexpr int kFewMonoVotes = 29;

enum Attribute : int { kItalicField = 0, kBoldField = 1, kSerifField = 2, kMonoField = 3, kAttributes = 4 };
constexpr std::array<std::array<const char*, 4>, kAttributes> kWords = {{
    {"NA", "!italic", "italic", "both"},
    {"NA", "!bold", "bold", "both"},
    {"no", "sans", "serif", "both"},
    {"no", "propo", "mono", "both"},
}};

uint32_t Field(uint16_t word, int attribute) { return (word >> (2 * attribute)) & kTwoBits; }
uint16_t WithField(uint16_t word, int attribute, uint32_t value) {
  return static_cast<uint16_t>((word & ~(kTwoBits << (2 * attribute))) | (value << (2 * attribute)));
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::optional<int> Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Whether a letter's text is its code in the font, as a text layer gives it for a font that maps its codes to
// nothing.
bool IsOwnCode(std::u16string_view text, const ccod& code) { return text.size() == 1 && text[0] == code.text[0]; }

}  // namespace

bool NamesWingdings(std::string_view lowerName) {
  constexpr size_t kSubsetTagLength = 7;  // six capitals and "+"
  if (lowerName.size() > kSubsetTagLength && lowerName[kSubsetTagLength - 1] == '+') {
    lowerName.remove_prefix(kSubsetTagLength);
  }
  return lowerName.ends_with("wingdings") || lowerName.substr(0, lowerName.find_first_of("-,")).ends_with("wingdings");
}

void codeconv::BlankFontName(const ff& font) {
  for (int i = 0; i < PdfCount(); ++i) {
    const CVoteObj& obj = Pdf()[i];
    if (obj.letter.fontFace != font.font || !obj.source) continue;
    CLetterCont& store = *const_cast<CLetterCont*>(obj.source);
    std::string pool(store.FontFaceStr());
    if (font.font >= pool.size() || pool[font.font] == 0) return;
    // The name moves one byte on, over its end, and its first byte ends it: the key now reads an empty name, and
    // the attribute fields after it keep their places.
    const size_t length = pool.find('\0', font.font) - font.font;
    std::copy_backward(pool.begin() + font.font, pool.begin() + font.font + length,
                       pool.begin() + font.font + length + 1);
    pool[font.font] = '\0';
    store.PutFontFaceStr(std::move(pool));
    return;
  }
}

bool codeconv::ConvertSymbolFont(ff& font, bool wingdings) {
  FontCodeTable& pairs = font.Table(kPairTable);
  // Recognition reads the Greek of a symbol font as Greek, so Latin readings show a text font under a symbol font's
  // name. Pictograms it reads as any letter at all, a list's bullets as one letter each time: Latin readings of them
  // say nothing of the font.
  if (!wingdings) {
    int rare = 0;
    for (const char16_t probe : kProbeLetters) {
      const std::span<ccodp* const> found = find_codes_by_rec_text(pairs, {&probe, 0, 1});
      if (found.size() != 1) continue;
      if (found[0]->n() >= kFrequentProbe) return false;
      ++rare;
    }
    if (rare > kRareProbesAllowed) return false;
  }
  const std::span<const uint16_t> repertoire = wingdings ? WingdingsCharacters() : SymbolFontCharacters();
  for (int r = kRowsPerTable - 1; r >= 0; --r) {
    const ccodp_matrix_row& row = pairs.rows[r];
    for (int g = row.GroupCount() - 1; g >= 0; --g) {
      const ccodp& first = *GroupRecords(row, g)[0];
      if (first.occ.empty()) continue;
      const std::u16string_view text = Pdf().GetObjText(first.occ.front());
      if (text.size() != 1 || !HoldsCode(repertoire, text[0])) return false;
    }
  }
  uint32_t count = 0;
  const uint16_t* toUnicode = wingdings ? get_wingstou(&count) : get_symtou(&count);
  ForFontLetters(font, [&](int i) {
    const ccod code = Code(i);
    if (code.length != 1 || code.text[0] >= count || toUnicode[code.text[0]] == 0) return;
    // The symbol font's table tells what a code shows where the text layer gives the code itself. Text that differs
    // from its code came from the font's own map, its glyph names or its Unicode table, which places its glyphs where
    // its maker chose: a math font named for its symbols has its minus where the Symbol font has a Greek capital.
    if (!IsOwnCode(Pdf().GetObjText(i), code)) return;
    const char16_t unicode = toUnicode[code.text[0]];
    WriteLetterText(i, std::u16string_view(&unicode, 1), 0);
    CloseDifference(Pdf()[i]);
  });
  return true;
}

void codeconv::fix_font_attribs() {
  const codeconv_parts::FAFE presets(*this);
  const CPage* page = Pdf().GetPage();
  const bool rightToLeftPage = page && (IsArabicPage(*page) || IsHebrewPage(*page));
  for (int k = fonts_.size() - 1; k >= 0; --k) {
    ff& font = fonts_[k];
    if (font.font == 0) continue;
    const std::string name = Lower(FontName(font));
    bool waiveSure = false;
    if (name.find("symbol") != std::string::npos || name.find("dingbat") != std::string::npos ||
        name.find("wingdings") != std::string::npos || name.find("webdings") != std::string::npos) {
      // Producers name the font with a style part after its family ("Wingdings-Regular"), often behind a subset tag.
      const bool wingdings = NamesWingdings(name);
      if (!sts_PdfUseSymbolFonts) {
        BlankFontName(font);
        continue;
      }
      if (name.find("symbol") != std::string::npos || wingdings) {
        if (ConvertSymbolFont(font, wingdings)) continue;
        waiveSure = true;
      } else {
        BlankFontName(font);
        continue;
      }
    }
    if (font.status == kFontStandard14) continue;
    if (!waiveSure && !FontField(font, 1).starts_with('1')) continue;

    std::array<std::array<int, 4>, kAttributes> recognised{};
    std::array<std::array<int, 4>, 2> own{};
    std::vector<int> voters;
    if (font.status != kFontBadRec) {
      for (const ccodp_matrix_row& row : font.Table(kPairTable).rows) {
        for (const auto& record : row.codes.items) {
          if (record->occ.empty() || Pdf().IsSingleSpace(record->occ.front()) ||
              record->pdf.view().find(u'\uFFFD') != std::u16string_view::npos) {
            continue;
          }
          for (const int i : record->occ) {
            const CVoteObj& letter = Pdf()[i];
            const auto partners = RecPartners(i);
            if (letter.Width() == 0 || letter.Height() == 0 || partners.empty()) continue;
            ++own[kItalicField][Field(letter.letter.style, kItalicField)];
            ++own[kBoldField][Field(letter.letter.style, kBoldField)];
            const uint16_t theirs = (*rec_)[partners.front()].letter.style;
            for (int a = 0; a < kAttributes; ++a) ++recognised[a][Field(theirs, a)];
            voters.push_back(i);
          }
        }
      }
    }
    std::array<uint32_t, kAttributes> verdict{};
    for (int a = 0; a < kAttributes; ++a) {
      verdict[a] = static_cast<uint32_t>(std::ranges::max_element(recognised[a]) - recognised[a].begin());
      const uint32_t preset = (presets.Word(k) >> (2 * a)) & kTwoBits;
      if (preset == 1 || preset == 2) verdict[a] = preset;
    }
    const uint16_t firstStyle = font.runs.empty() ? 0 : Pdf()[font.runs.front().first].letter.style;
    std::array<bool, kAttributes> change{};
    for (const int a : {kItalicField, kBoldField}) {
      const uint32_t v = verdict[a];
      change[a] = (v == 1 || v == 2) && own[a][0] == 0 && own[a][v] == 0 && own[a][3] == 0;
    }
    if (change[kBoldField]) {
      const int inVerdict = recognised[kBoldField][verdict[kBoldField]];
      int others = 0;
      for (int v = 0; v < 4; ++v) others += v != static_cast<int>(verdict[kBoldField]) ? recognised[kBoldField][v] : 0;
      change[kBoldField] = others * 100 <= inVerdict * kStyleBold;
    }
    change[kSerifField] = verdict[kSerifField] != Field(firstStyle, kSerifField);
    const uint32_t mono = verdict[kMonoField];
    if ((mono == 1 || mono == 2) && mono != Field(firstStyle, kMonoField)) {
      const int no = recognised[kMonoField][1];
      const int yes = recognised[kMonoField][2];
      change[kMonoField] = std::min(no, yes) * 100 <= std::max(no, yes) * kMonoMajorityPercent;
      if (change[kMonoField] && recognised[kMonoField][mono] <= kFewMonoVotes) {
        // The voters come code by code; neighbours on the line are found in the order of the text.
        std::ranges::sort(voters);
        bool neighbours = false;
        for (size_t v = 0; v + 1 < voters.size() && !neighbours; ++v) {
          const int a = voters[v];
          const int b = voters[v + 1];
          if (std::abs(a - b) != 1 || Pdf()[std::min(a, b)].EndsLine()) continue;
          const auto digit = [&](int i) {
            const std::u16string_view text = Pdf().GetObjText(i);
            return text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
          };
          if (digit(a) || digit(b)) continue;
          neighbours = Field((*rec_)[RecPartners(a).front()].letter.style, kMonoField) == mono &&
                       Field((*rec_)[RecPartners(b).front()].letter.style, kMonoField) == mono;
        }
        change[kMonoField] = neighbours;
      }
    }
    const std::optional<int> kind = Number(FontField(font, 8));
    if (kind && *kind < kBidiFontKind && rightToLeftPage) {
      change[kSerifField] = change[kMonoField] = true;
      verdict[kSerifField] = verdict[kMonoField] = 0;
    }
    if (std::ranges::none_of(change, [](bool c) { return c; })) {
      if (kind && *kind < kBidiFontKind) BlankFontName(font);
      continue;
    }
    std::string changed;
    for (int a = 0; a < kAttributes; ++a) {
      if (change[a]) changed += std::string(" ") + kWords[a][verdict[a]];
    }
    Log(LogModule::kVote, LogLevel::kTrace, "Change font attrib at pdmerge: (%#hx)'%s'; The font is%s.", font.font,
        std::string(FontName(font)), changed);
    ForFontLetters(font, [&](int i) {
      uint16_t& style = Pdf()[i].letter.style;
      for (int a = 0; a < kAttributes; ++a) {
        if (change[a]) style = WithField(style, a, verdict[a]);
      }
    });
    BlankFontName(font);
  }
}

}  // namespace velmora
