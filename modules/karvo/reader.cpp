// The reading entries of the PDF module, over Poppler: documents and their passwords, the page count, the page's
// letters in their three layers, its images, fields and links, and the document's information.
#include <Annot.h>
#include <Form.h>
#include <GfxFont.h>
#include <GfxState.h>
#include <Link.h>
#include <Page.h>
#include <Stream.h>
#include <StructElement.h>
#include <StructTreeRoot.h>
#include <XRef.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/settings/keys/image.h"
#include "core/work_deadline.h"
#include "font/installed/font_table.h"
#include "font/select/font_substitution.h"
#include "font/sfnt/truetype_font.h"
#include "geometry/rect.h"
#include "imagefile/pdf/karvo_interface.h"
#include "imagefile/render/glyph_letters.h"
#include "imagefile/render/glyph_order.h"
#include "karvo/invisible_letters.h"
#include "karvo/karvo_entry.h"
#include "karvo/page_units.h"
#include "pdfread/glyph_collector.h"
#include "pdfread/page_fonts.h"
#include "pdfread/poppler_document.h"
#include "support/error.h"
#include "support/format.h"
#include "support/settings/record.h"
#include "support/settings/tree.h"
#include "support/text.h"

namespace velmora {

// What the module keeps of one open document and of the page processed last.
struct KarvoDocument {
  std::unique_ptr<pdfread::Document> document;
  int page = -1;
  SIZE resolution{};
  std::array<CLetterCont, 3> layers;
  std::vector<PDBITMAP> bitmaps;
  std::vector<RECT> shapes;
  std::vector<KarvoFormField> fields;
  // The letters of the text layer that each form widget's appearance drew: a half-open range.
  std::map<const Annot*, std::pair<uint32_t, uint32_t>> widget_letters;
  std::vector<KarvoLinkField> links;
  std::vector<PDTAG> tags;
  bool tags_read = false;
  std::vector<std::string> texts;     // what the field and link records point at
  std::vector<uint8_t> stream_bytes;  // of the page image handed out last
  // Of the page's fonts that have ToUnicode maps: each code used, with its Unicode units.
  std::map<std::string, std::map<uint32_t, std::u16string>> unicode_of_codes;
  std::vector<std::u16string> pair_texts;
  std::vector<KarvoUnicodePairs> pair_sets;
};

namespace karvo {
namespace {

constexpr unsigned kMetadataFlags = STS_READONLY | STS_RESOURCE;
// Whether a letter's font can be drawn: its description's second field.
constexpr int kFontAvailable = 1, kFontMissing = 0;
// The encoding of the text of a font whose codes map to no characters, after the encoding of its codes in the third
// field: the text is made of the glyph numbers.
constexpr const char* kTextOfCodes = "Codes";
// The kind of a composite font without its program: the renderer draws a stand-in face's glyphs for the characters
// that the font's map gives its codes, where a simple font without one is drawn by the glyph names of its encoding.
constexpr const char* kStandInComposite = "CID";
constexpr int kLayerHidden = 0, kLayerVisible = 1, kLayerAnnotations = 2;
// The flag of a form-field record that says the field is shown.
constexpr int kFieldPresent = 0;
// The words of a form-field record that hold the letters of its value in the text layer.
constexpr int kFieldLetterStart = 0, kFieldLetterEnd = 1;

bool IsOpen(const KarvoDocument* document) { return document && document->document && document->document->IsOpen(); }

bool ValidPage(const KarvoDocument* document, int page) {
  return IsOpen(document) && page >= 0 && page < document->document->PageCount();
}

// The page's font of that name, or null.
std::shared_ptr<GfxFont> PageFont(PDFDoc* doc, int page, std::string_view name) {
  return pdfread::PageFontNamed(doc, page + 1, name);
}

int SubstitutionType(GfxFontType type) {
  switch (type) {
    case fontType1:
    case fontType1C:
    case fontType1COT: return kType1;
    case fontType3: return kType3;
    case fontTrueType:
    case fontTrueTypeOT: return kTrueType;
    case fontCIDType0:
    case fontCIDType0C:
    case fontCIDType0COT: return kCid0;
    default: return kCid2;
  }
}

// The flag word that the font's descriptor states (a composite font keeps it in its descendant). The word that the
// page reader derives also claims fixed pitch whenever the widths array holds equal widths only, as it easily does for
// a font that shows a few letters or only digits, and the substitute would then be a typewriter face.
unsigned DescriptorFlags(PDFDoc* doc, const GfxFont& font) {
  Object dict = doc->getXRef()->fetch(*font.getID());
  if (dict.isDict() && font.isCIDFont()) {
    const Object descendants = dict.dictLookup("DescendantFonts");
    dict = descendants.isArray() && descendants.arrayGetLength() > 0 ? descendants.arrayGet(0) : Object();
  }
  if (dict.isDict()) {
    const Object descriptor = dict.dictLookup("FontDescriptor");
    const Object flags = descriptor.isDict() ? descriptor.dictLookup("Flags") : Object();
    if (flags.isInt()) return static_cast<unsigned>(flags.getInt());
  }
  return static_cast<unsigned>(font.getFlags());
}

// The widths that the document states for "0"-"9", "A"-"Z" and "a"-"z", in thousandths of an em; 0 where unknown.
std::vector<uint16_t> LatinWidths(const GfxFont& font) {
  constexpr std::string_view kLatin = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  constexpr double kThousandths = 1000.0;
  std::vector<uint16_t> widths(kLatin.size(), 0);
  if (font.isCIDFont()) return widths;
  const auto& simple = static_cast<const Gfx8BitFont&>(font);
  for (size_t i = 0; i < kLatin.size(); ++i) {
    const double width = simple.getWidth(static_cast<unsigned char>(kLatin[i])) * kThousandths;
    widths[i] = static_cast<uint16_t>(std::clamp(width, 0.0, 65535.0));
  }
  return widths;
}

// The structure tree is deep only in broken files; deeper elements are passed over.
constexpr int kDeepestTag = 256;

bool OnPage(const StructElement& element, const Ref& page) {
  Ref placed;
  return element.getPageRef(placed) && placed == page;
}

// Adds the element and those of its descendants that lie on the page, an element that lies on no page of its own
// when any descendant does. True when anything was added.
bool CollectTag(const StructElement& element, const Ref& page, int parent, int depth, std::vector<PDTAG>& tags) {
  if (depth > kDeepestTag) return false;
  const size_t at = tags.size();
  KarvoTag tag{};
  tag.index = static_cast<int32_t>(at);
  tag.parent = parent;
  tag.depth = depth;
  tag.marked_content = element.getType() == StructElement::MCID ? element.getMCID() : KarvoTag::kNoMarkedContent;
  const char* type =
      element.isContent() ? (element.getType() == StructElement::MCID ? "MCID" : "OBJR") : element.getTypeName();
  if (type) std::strncpy(tag.type, type, KarvoTag::kTypeCapacity - 1);
  tags.emplace_back();
  std::memcpy(tags.back().data(), &tag, sizeof tag);
  bool any = element.isContent() && OnPage(element, page);
  for (unsigned i = 0; i < element.getNumChildren(); ++i) {
    if (const StructElement* child = element.getChild(static_cast<int>(i))) {
      any = CollectTag(*child, page, tag.index, depth + 1, tags) || any;
    }
  }
  if (!any) tags.resize(at);
  return any;
}

void CollectPageTags(KarvoDocument& document, int page) {
  document.tags.clear();
  PDFDoc* doc = document.document->Doc();
  const StructTreeRoot* root = doc->getStructTreeRoot();
  const Ref* page_ref = doc->getCatalog()->getPageRef(page + 1);
  if (!root || !page_ref) return;
  for (unsigned i = 0; i < root->getNumChildren(); ++i) {
    if (const StructElement* element = root->getChild(static_cast<int>(i))) {
      CollectTag(*element, *page_ref, KarvoTag::kNoParent, 0, document.tags);
    }
  }
}

// The font of a letter: its name, then after a line break its record of tab-parted fields, which the merge reads by
// their places: whether the font can be drawn (the second), the kinds of its two encodings, of its codes and of their
// text (the third), the pair of encoding names, followed by "/ToUnicode" when a map turns the font's codes into
// Unicode (the fourth), and the font's kind as a number (the ninth). Fonts without a name that map their codes to
// Unicode, as browsers write their Type 3 fonts, are told apart by their objects: the same code draws another glyph in
// each, and the merge judges each font's codes by what recognition reads. Those without a map stay one font, as TeX's
// bitmap fonts of one encoding in several sizes: there a code draws the same letter in each, and what recognition reads
// of a ligature in one size serves the others.
std::string FontFace(const pdfread::GlyphEvent& event) {
  const bool own_codes = event.font.empty() && event.has_to_unicode;
  const std::string name = own_codes            ? Format("unnamed %i", event.font_object)
                           : event.font.empty() ? "unnamed"
                                                : event.font;
  const char* kind = event.font_type == fontType3 ? "Type 3"
                     : event.embedded             ? "TT"
                     : event.composite            ? kStandInComposite
                                                  : "Base";
  const char* text_kind = event.text_made_of_codes ? kTextOfCodes : kind;
  const char* map = event.has_to_unicode ? "ToUnicode" : "Encoding";
  return Format("%s\n%s\t%i\t%s-%s\tx-x%s\t/%s %s\t%g\t%u\t%s\t%i", name, name,
                event.embedded ? kFontAvailable : kFontMissing, kind, text_kind,
                event.has_to_unicode ? "/ToUnicode" : "", map, "1", 1.0, 0u, "2", 48);
}

// The glyph with its code in the font as the letter's first reading.
VORN_CHAR WithGlyphCode(VORN_CHAR glyph) {
  const int count = glyph.count & kVornUnitCountMask;
  if (count < kVornMaxUnits) {
    glyph.units[count] = glyph.glyph;
    glyph.count = static_cast<uint16_t>(count | kVornAlternativeFollows);
  }
  return glyph;
}

void AddSetting(CStsTreeNode* node, std::string_view key, std::string value) {
  if (CStsTreeNode* existing = node->SearchChildNode(key)) node->DeleteChildNode(existing);
  node->AddChildNode(key, std::make_unique<CStringSettingData>(kMetadataFlags, std::move(value)));
}

std::string TextOf(const GooString* text) {
  if (!text) return {};
  const std::string& bytes = text->toStr();
  // A text with a byte-order mark is UTF-16, big-endian; any other is taken as Latin-1.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
    std::u16string wide;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1])));
    }
    return ToUtf8(wide);
  }
  std::u16string wide(bytes.begin(), bytes.end());
  for (char16_t& unit : wide) unit &= 0xFF;
  return ToUtf8(wide);
}

// The device space of a page at a resolution: pixels from the top left of its media box, turned as the page says. The
// page's letters are read and its image is drawn over the whole media box, as pdftoppm and pdftotext take a page, so
// its size, links and fields are measured there too: a crop box set in from the media box moved them off the letters.
GfxState PageState(Page* page, SIZE resolution) {
  return GfxState(resolution.cx, resolution.cy, page->getMediaBox(), page->getRotate(), true);
}

RECT PixelRect(const GfxState& state, double x1, double y1, double x2, double y2) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  state.transform(x1, y1, &ax, &ay);
  state.transform(x2, y2, &bx, &by);
  return {static_cast<int32_t>(std::floor(std::min(ax, bx))), static_cast<int32_t>(std::floor(std::min(ay, by))),
          static_cast<int32_t>(std::ceil(std::max(ax, bx))), static_cast<int32_t>(std::ceil(std::max(ay, by)))};
}

void RememberUnicode(KarvoDocument& document, const pdfread::GlyphEvent& event) {
  const int count = event.glyph.count & kVornUnitCountMask;
  if (count == 0) return;
  std::u16string units(count, u'\0');
  std::copy_n(event.glyph.units, count, units.begin());
  document.unicode_of_codes[event.font].emplace(event.glyph.glyph, std::move(units));
}

// The pairs in their stored form: for each code a length, the code, a length and the Unicode units.
void MakePairSets(KarvoDocument& document) {
  document.pair_texts.clear();
  document.pair_sets.clear();
  for (const auto& [font, codes] : document.unicode_of_codes) {
    std::u16string& text = document.pair_texts.emplace_back();
    for (const auto& [code, units] : codes) {
      text += {u'\1', static_cast<char16_t>(code), static_cast<char16_t>(units.size())};
      text += units;
    }
  }
  size_t i = 0;
  for (const auto& [font, codes] : document.unicode_of_codes) {
    const std::u16string& text = document.pair_texts[i++];
    document.pair_sets.push_back({font.c_str(), static_cast<int>(codes.size()), text.data(), text.size()});
  }
}

struct Layer {
  CLetterCont* letters;
  GlyphLetterBuilder builder;
  bool keeps_order;  // the glyphs of annotations are read as drawn
};

// A glyph drawn on the page, with what its letters need. A page of small print draws hundreds of thousands of them,
// all waiting until the page is drawn: the font's text is the page's, shared by number.
struct Drawn {
  Layer* layer;
  VORN_CHAR glyph;
  uint32_t face;  // in the page's font texts
  uint32_t ordinal;
  const Annot* widget;   // the form field whose value it shows, or null
  bool stated;           // its text is what a marked span of the page states, not what its code maps to
  bool advance_made_up;  // the font gave it no advance, and its box is wider than what it draws
  bool unmapped;         // drawn by a font of drawn glyphs that has no Unicode map, so that its text is a guess
  bool textless;         // and that guess is no text, or only a control code
  bool glyph_number;     // its text is its glyph's number in a font without a Unicode map
};

// A font of drawn glyphs without a Unicode map gives its codes no text, or only what a glyph's name spells.
bool IsUnmappedDrawing(const pdfread::GlyphEvent& event) {
  return event.font_type == fontType3 && !event.has_to_unicode && !event.actual_text;
}

bool HasNoText(const pdfread::GlyphEvent& event) {
  const int count = event.glyph.count & kVornUnitCountMask;
  return std::all_of(event.glyph.units, event.glyph.units + count,
                     [](uint16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); });
}

// Letters of other fonts stand beside the letters of a font, seldom on them: at most an accent or a bar over one.
// A code of a font of drawn glyphs without a Unicode map on at least this many of whose glyphs, and on this share of
// them, letters of other fonts stand, shades the ground of a box: it draws dots or a tint, and none of its glyphs is
// text, whatever its glyph's name spells. A font whose glyphs are mostly such codes draws the ground alone, and its
// glyphs without text, as the pieces that end its rows, are no text either; the ligatures of a bitmap font, which
// have no text of their own either, stand among the font's letters, which no other font covers.
constexpr int kLeastCoveredGlyphs = 3;
constexpr double kLeastCoveredShare = 0.1;
constexpr double kLeastGroundShare = 0.5;

double CentreY(const Drawn& glyph) { return (glyph.glyph.top + glyph.glyph.bottom) / 2; }

bool CentreInside(const VORN_CHAR& over, const VORN_CHAR& under) {
  const double x = (over.left + over.right) / 2, y = (over.top + over.bottom) / 2;
  return x > under.left && x < under.right && y > under.top && y < under.bottom;
}

// Whether a letter of another font stands on the glyph `under`: the centre of either lies in the other's box, as the
// box of a drawn glyph may be no taller than a line. `lettered` holds the other glyphs, by the height of their centres.
bool CoveredByOtherFont(std::span<const Drawn> drawn, std::span<const size_t> lettered, double tallest,
                        const Drawn& under) {
  const auto centre_y = [&](size_t k) { return CentreY(drawn[k]); };
  const double middle = CentreY(under);
  const double from = std::min(under.glyph.top, middle - tallest / 2);
  const double to = std::max(under.glyph.bottom, middle + tallest / 2);
  for (auto it = std::ranges::upper_bound(lettered, from, {}, centre_y); it != lettered.end() && centre_y(*it) < to;
       ++it) {
    const Drawn& over = drawn[*it];
    if (over.layer != under.layer || over.face == under.face) continue;
    if (CentreInside(over.glyph, under.glyph) || CentreInside(under.glyph, over.glyph)) return true;
  }
  return false;
}

// Leaves out the glyphs of the codes that draw the ground under other fonts' letters.
void DropBackgroundGlyphs(std::vector<Drawn>& drawn) {
  std::vector<size_t> unmapped, others;
  for (size_t k = 0; k < drawn.size(); ++k) (drawn[k].unmapped ? unmapped : others).push_back(k);
  if (unmapped.size() < kLeastCoveredGlyphs || others.empty()) return;
  std::ranges::sort(others, {}, [&](size_t k) { return CentreY(drawn[k]); });
  double tallest = 0;
  for (const size_t k : others) tallest = std::max(tallest, drawn[k].glyph.bottom - drawn[k].glyph.top);
  struct Tally {
    int glyphs = 0, covered = 0;
  };
  std::map<std::pair<uint32_t, uint16_t>, Tally> codes;
  std::map<uint32_t, int> font_glyphs;
  for (const size_t k : unmapped) {
    const Drawn& under = drawn[k];
    ++font_glyphs[under.face];
    Tally& tally = codes[{under.face, under.glyph.glyph}];
    ++tally.glyphs;
    if (CoveredByOtherFont(drawn, others, tallest, under)) ++tally.covered;
  }
  std::set<std::pair<uint32_t, uint16_t>> ground;
  std::map<uint32_t, int> ground_glyphs;
  for (const auto& [code, tally] : codes) {
    if (tally.covered < kLeastCoveredGlyphs || tally.covered < kLeastCoveredShare * tally.glyphs) continue;
    ground.insert(code);
    ground_glyphs[code.first] += tally.glyphs;
  }
  if (ground.empty()) return;
  std::erase_if(drawn, [&](const Drawn& glyph) {
    if (!glyph.unmapped) return false;
    if (ground.contains({glyph.face, glyph.glyph.glyph})) return true;
    const auto shaded = ground_glyphs.find(glyph.face);
    return glyph.textless && shaded != ground_glyphs.end() &&
           shaded->second >= kLeastGroundShare * font_glyphs[glyph.face];
  });
}

// The glyphs of the steep lines among `steep`, turned back onto their axes, join the glyphs drawn in their place in
// the order of drawing; the others are left out as slanted.
void TakeSteepLines(std::vector<Drawn>& drawn, std::vector<SteepGlyph>& steep, std::vector<Drawn>& steep_drawn) {
  if (steep.empty()) return;
  LevelSteepLines(steep);
  bool added = false;
  for (size_t k = 0; k < steep.size(); ++k) {
    if (!IsReadableGlyph(steep[k].glyph)) continue;
    steep_drawn[k].glyph = steep[k].glyph;
    drawn.push_back(steep_drawn[k]);
    added = true;
  }
  if (added) std::ranges::stable_sort(drawn, {}, &Drawn::ordinal);
}

// Turns a layer's glyphs into its letters: in the order drawn, or in lines when that order is none.
void AddLetters(KarvoDocument& document, Layer& layer, std::span<const Drawn> drawn,
                std::span<const std::string> faces) {
  std::vector<const Drawn*> own;
  own.reserve(std::count_if(drawn.begin(), drawn.end(), [&](const Drawn& glyph) { return glyph.layer == &layer; }));
  bool widgets = false;
  for (const Drawn& glyph : drawn) {
    if (glyph.layer != &layer) continue;
    own.push_back(&glyph);
    widgets = widgets || glyph.widget;
  }
  // The copy of the glyphs that the order is found in goes before the letters are made.
  const auto scrambled_order = [&] {
    std::vector<VORN_CHAR> glyphs;
    glyphs.reserve(own.size());
    for (const Drawn* glyph : own) glyphs.push_back(glyph->glyph);
    return ScrambledGlyphOrder(glyphs);
  };
  GlyphReadingOrder order = layer.keeps_order || widgets ? GlyphReadingOrder{} : scrambled_order();
  if (order.glyphs.empty()) {
    order.glyphs.resize(own.size());
    std::iota(order.glyphs.begin(), order.glyphs.end(), size_t{0});
    order.starts_word.assign(own.size(), false);
  }
  for (size_t step = 0; step < order.glyphs.size(); ++step) {
    const Drawn& glyph = *own[order.glyphs[step]];
    layer.builder.MarkEnds(glyph.glyph, *layer.letters);
    if (order.starts_word[step]) GlyphLetterBuilder::EndWord(*layer.letters);
    const int first = layer.letters->Count();
    const GlyphText text = glyph.glyph_number ? GlyphText::kGlyphNumber : GlyphText::kCharacters;
    layer.builder.Add(glyph.glyph, *layer.letters, faces[glyph.face], 0, text);
    layer.builder.Remember(glyph.glyph, glyph.advance_made_up ? GlyphAdvance::kUnknown : GlyphAdvance::kOwn, text);
    for (int i = first; i < layer.letters->Count(); ++i) {
      LETTER& letter = (*layer.letters)[i];
      if (glyph.stated) letter.charInfo |= kInfoPdfStatedText;
      LETTEREXT& ext = layer.letters->CreateExt(letter);
      ext.runIndex = glyph.ordinal;
      ext.SetOrigin({static_cast<int32_t>(std::lround(glyph.glyph.originX)),
                     static_cast<int32_t>(std::lround(glyph.glyph.originY))});
    }
    if (glyph.widget && layer.letters->Count() > first) {
      const auto end = static_cast<uint32_t>(layer.letters->Count());
      auto [range, added] = document.widget_letters.try_emplace(glyph.widget, static_cast<uint32_t>(first), end);
      if (!added) range->second.second = end;
    }
  }
}

void ReadLetters(KarvoDocument& document, int page_number, const WorkDeadline& deadline) {
  PDFDoc* doc = document.document->Doc();
  document.unicode_of_codes.clear();
  Layer hidden{&document.layers[kLayerHidden], GlyphLetterBuilder(document.resolution.cy, WordGaps::kTextLayer), false};
  Layer visible{&document.layers[kLayerVisible], GlyphLetterBuilder(document.resolution.cy, WordGaps::kTextLayer),
                false};
  Layer annotations{&document.layers[kLayerAnnotations],
                    GlyphLetterBuilder(document.resolution.cy, WordGaps::kTextLayer), true};
  // Annotations are drawn after the page's own content, one after the other, each announced before it is drawn:
  // the glyphs that follow an announcement are that annotation's. The values of form fields join the text layer,
  // where each field's record points at them; the other annotations have a layer of their own.
  document.widget_letters.clear();
  const Annot* drawing = nullptr;
  const auto announce = [](Annot* annot, void* data) {
    *static_cast<const Annot**>(data) = annot;
    return true;
  };
  // The glyphs of each layer wait until the page is drawn: a page that places its letters in no order is read in
  // lines instead of the order drawn.
  std::vector<Drawn> drawn;
  uint32_t ordinal = 0;
  // Glyphs one after another share their font, whose description is written once for them: a run of a few hundred
  // thousand glyphs spent most of its time writing it again.
  // Each text is kept once for the page, however many glyphs and runs of glyphs name it.
  std::vector<std::string> faces;
  std::map<std::string, uint32_t, std::less<>> face_numbers;
  const auto number_of_face = [&](std::string text) {
    const auto [found, added] = face_numbers.try_emplace(std::move(text), static_cast<uint32_t>(faces.size()));
    if (added) faces.push_back(found->first);
    return found->second;
  };
  pdfread::GlyphEvent described;
  uint32_t face = number_of_face(FontFace(described));
  const auto face_of = [&](const pdfread::GlyphEvent& event) {
    if (event.font != described.font || event.font_object != described.font_object ||
        event.embedded != described.embedded || event.has_to_unicode != described.has_to_unicode ||
        event.text_made_of_codes != described.text_made_of_codes || event.composite != described.composite ||
        event.font_type != described.font_type) {
      described = event;
      face = number_of_face(FontFace(event));
    }
    return face;
  };
  // Glyphs at a slant wait for the page's end, where the lines that they make are known.
  std::vector<SteepGlyph> steep;
  std::vector<Drawn> steep_drawn;
  pdfread::GlyphCollector collector(
      [&](const pdfread::GlyphEvent& event) {
        ++ordinal;
        if (event.has_to_unicode && !event.pieces_joined) RememberUnicode(document, event);
        const bool widget = drawing && drawing->getType() == Annot::typeWidget;
        const bool invisible = !drawing && pdfread::IsInvisible(event.render_mode);
        // The invisible text of a scan follows its skewed lines: it is read as standing on them. Visible text set at
        // a tilt, as a poster's heading or a stamp, is read as standing along the axis it lies near; set steeper, as
        // a map's street names, its lines are turned back whole.
        const VORN_CHAR placed =
            UnmirroredGlyph(invisible ? LevelledScanGlyph(event.glyph) : LevelledTiltedGlyph(event.glyph));
        if (!IsReadableGlyph(placed) && invisible) return;
        Layer& layer = widget ? visible : drawing ? annotations : invisible ? hidden : visible;
        VORN_CHAR glyph = event.actual_text ? placed : WithGlyphCode(placed);
        glyph.font = nullptr;
        const Drawn kept{&layer,
                         glyph,
                         face_of(event),
                         ordinal,
                         widget ? drawing : nullptr,
                         event.actual_text,
                         event.advance_made_up,
                         IsUnmappedDrawing(event),
                         IsUnmappedDrawing(event) && HasNoText(event),
                         event.text_made_of_codes};
        if (IsReadableGlyph(placed)) {
          drawn.push_back(kept);
        } else {
          steep.push_back({glyph, event.cell_along, event.cell_across});
          steep_drawn.push_back(kept);
        }
      },
      [&](const pdfread::ImagePlacement& placement) {
        PDBITMAP& bitmap = document.bitmaps.emplace_back();
        for (int i = 0; i < 4; ++i) {
          bitmap.corners[i] = {static_cast<int32_t>(std::lround(placement.corners[2 * i])),
                               static_cast<int32_t>(std::lround(placement.corners[2 * i + 1]))};
        }
        bitmap.size = {placement.width, placement.height};
      });
  collector.MeasureInk(doc);
  pdfread::NestedAbortCheck abort{collector.Nesting(), WorkDeadline::SoftPassedCheck,
                                  const_cast<WorkDeadline*>(&deadline)};
  doc->displayPage(&collector, page_number, document.resolution.cx, document.resolution.cy, 0, true, false, false,
                   pdfread::NestedAbortCheck::Stop, &abort, announce, &drawing);
  TakeSteepLines(drawn, steep, steep_drawn);
  DropBackgroundGlyphs(drawn);
  for (Layer* layer : {&hidden, &visible, &annotations}) AddLetters(document, *layer, drawn, faces);
  drawn = {};
  // The last letter of a page ends its line.
  for (CLetterCont* letters : {hidden.letters, visible.letters, annotations.letters}) {
    if (!letters->Empty()) letters->Last().layout |= POS_LINE_END | POS_WORD_END;
    RejoinTrackedWords(*letters, document.resolution.cy);
    MarkPdfWordEnds(*letters);
  }
}

void ReadLinks(KarvoDocument& document, Page* page, const GfxState& state) {
  const std::unique_ptr<Links> links = page->getLinks();
  if (!links) return;
  for (AnnotLink* link : links->getLinks()) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    link->getRect(&x1, &y1, &x2, &y2);
    KarvoLinkField field{};
    field.rect = PixelRect(state, x1, y1, x2, y2);
    const LinkAction* action = link->getAction();
    if (action && action->getKind() == actionURI) {
      document.texts.push_back(static_cast<const LinkURI*>(action)->getURI());
    } else {
      document.texts.emplace_back();
    }
    document.links.push_back(field);
  }
}

// The kind of a field record for one widget; a radio button's own record is a check box of its group.
uint32_t FieldKind(FormWidget* widget) {
  switch (widget->getType()) {
    case formButton:
      switch (static_cast<FormWidgetButton*>(widget)->getButtonType()) {
        case formButtonCheck:
        case formButtonRadio: return PDACROFORMFIELD::kCheckBox;
        case formButtonPush: return PDACROFORMFIELD::kButton;
      }
      return PDACROFORMFIELD::kNone;
    case formText: return PDACROFORMFIELD::kText;
    case formChoice:
      return static_cast<FormWidgetChoice*>(widget)->isCombo() ? PDACROFORMFIELD::kComboBox : PDACROFORMFIELD::kListBox;
    default: return PDACROFORMFIELD::kNone;
  }
}

// One record per widget, in the page's order. A radio group is known by its name, as files may give each of its
// buttons a field of its own; its record stands before its first button and chains the buttons through 1-based links.
void ReadFields(KarvoDocument& document, Page* page, const GfxState& state) {
  const std::unique_ptr<FormPageWidgets> widgets = page->getFormWidgets();
  if (!widgets) return;
  std::map<std::string, size_t> groups;     // a radio group's record
  std::map<std::string, size_t> last_kids;  // its button chained last
  for (int i = 0; i < widgets->getNumWidgets(); ++i) {
    FormWidget* widget = widgets->getWidget(i);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    widget->getRect(&x1, &y1, &x2, &y2);
    KarvoFormField field{};
    field.kind = FieldKind(widget);
    field.rect = PixelRect(state, x1, y1, x2, y2);
    field.flags[kFieldPresent] = 1;  // every widget of the page's list is shown on it
    if (const auto range = document.widget_letters.find(widget->getWidgetAnnotation());
        range != document.widget_letters.end()) {
      field.data[kFieldLetterStart] = range->second.first;
      field.data[kFieldLetterEnd] = range->second.second;
    }
    std::string name = TextOf(widget->getFullyQualifiedName());
    const bool radio =
        widget->getType() == formButton && static_cast<FormWidgetButton*>(widget)->getButtonType() == formButtonRadio;
    if (radio) {
      auto [group, added] = groups.try_emplace(name, document.fields.size());
      if (added) {
        KarvoFormField record{};
        record.kind = PDACROFORMFIELD::kRadioGroup;
        record.rect = field.rect;
        record.flags[kFieldPresent] = 1;
        document.texts.push_back(name);
        document.fields.push_back(record);
      }
      KarvoFormField& record = document.fields[group->second];
      record.rect = Union(record.rect, field.rect);
      const auto index = static_cast<uint32_t>(document.fields.size() + 1);
      const auto last = last_kids.find(name);
      (last == last_kids.end() ? record : document.fields[last->second]).next_kid = index;
      last_kids[name] = document.fields.size();
    }
    document.texts.push_back(std::move(name));
    document.fields.push_back(field);
  }
}

// The record pointers into the texts, once the texts no longer move.
void PointAtTexts(KarvoDocument& document) {
  size_t text = 0;
  for (KarvoLinkField& link : document.links) link.text = document.texts[text++].c_str();
  for (KarvoFormField& field : document.fields) field.text = document.texts[text++].c_str();
}

}  // namespace
}  // namespace karvo

using namespace karvo;

KARVO_ENTRY RECERR InitLib() { return REC_OK; }

KARVO_ENTRY RECERR PdInit() {
  pdfread::StartPoppler();
  return REC_OK;
}

KARVO_ENTRY void PdQuit() {}

KARVO_ENTRY RECERR PdIsPDF(const char* path) {
  return KarvoGuarded(
      [&] { return path && pdfread::Document::Open(path, "")->IsPdfFile() ? REC_OK : IMF_FILETYPE_ERR; });
}

KARVO_ENTRY RECERR PdOpen(const char* path, const char* password, KarvoDocument** document, uint32_t* restrictions) {
  return KarvoGuarded([&] {
    if (!path || !document) return API_PARAMETER_ERR;
    auto opened = std::make_unique<KarvoDocument>();
    opened->document = pdfread::Document::Open(path, password);
    if (!opened->document->IsPdfFile()) return IMF_FILETYPE_ERR;
    if (restrictions) *restrictions = opened->document->Restrictions();
    const bool open = opened->document->IsOpen();
    // A damaged file is no document; a locked one is kept for its password.
    if (!open && !(opened->document->Status() & pdfread::kUserPassword)) return IMF_OPEN_ERR;
    *document = opened.release();
    return open ? REC_OK : IMF_PROTECTED_ERR;
  });
}

KARVO_ENTRY RECERR PdClose(KarvoDocument* document) {
  delete document;
  return REC_OK;
}

KARVO_ENTRY RECERR PdGetPwdStatus(KarvoDocument* document, uint32_t* status, uint32_t* restrictions,
                                  uint8_t* unicode_passwords) {
  return KarvoGuarded([&] {
    if (!document || !document->document) return API_PARAMETER_ERR;
    if (status) *status = document->document->Status();
    if (restrictions) *restrictions = document->document->Restrictions();
    if (unicode_passwords) *unicode_passwords = document->document->HasUnicodePasswords() ? 1 : 0;
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdTryPassword(KarvoDocument* document, const char* password, uint32_t* restrictions) {
  return KarvoGuarded([&] {
    if (!document || !document->document) return API_PARAMETER_ERR;
    bool opened = true;
    if (!document->document->IsOpen() || password) {
      opened = document->document->TryPassword(password ? password : "");
      document->page = -1;
    }
    if (restrictions) *restrictions = document->document->Restrictions();
    // A password that opens nothing is refused; without one the restrictions of the locked file are the answer.
    return opened || !password ? REC_OK : IMF_PROTECTED_ERR;
  });
}

KARVO_ENTRY RECERR PdGetPageCount(KarvoDocument* document, int* count, uint8_t* tagged) {
  return KarvoGuarded([&] {
    if (!document || !document->document || !count) return API_PARAMETER_ERR;
    *count = 0;
    if (tagged) *tagged = 0;
    if (!IsOpen(document)) return IMF_UNKNOWNCOUNT_WARN;
    PDFDoc* doc = document->document->Doc();
    *count = document->document->PageCount();
    if (*count == 0 && document->document->HasNoReadablePages()) return IMF_FILETYPE_ERR;
    if (tagged) *tagged = doc->getCatalog()->getMarkInfo() & Catalog::markInfoMarked ? 1 : 0;
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdGetDocumentInfo2STS(CStsTreeNode* node, KarvoDocument* document) {
  return KarvoGuarded([&] {
    if (!node || !IsOpen(document)) return node ? REC_OK : API_PARAMETER_ERR;
    PDFDoc* doc = document->document->Doc();
    const std::pair<const char*, std::unique_ptr<GooString>> entries[] = {
        {"Title", doc->getDocInfoTitle()},
        {"Author", doc->getDocInfoAuthor()},
        {"Subject", doc->getDocInfoSubject()},
        {"Keywords", doc->getDocInfoKeywords()},
        {"Creator", doc->getDocInfoCreator()},
        {"Producer", doc->getDocInfoProducer()},
        {"CreationDate", doc->getDocInfoCreatDate()},
        {"ModDate", doc->getDocInfoModDate()},
    };
    for (const auto& [key, value] : entries) {
      if (value) AddSetting(node, key, TextOf(value.get()));
    }
    AddSetting(node, "Version", Format("%i.%i", doc->getPDFMajorVersion(), doc->getPDFMinorVersion()));
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdGetPageInfo2STS(CStsTreeNode* node, KarvoDocument* document, int page) {
  return KarvoGuarded([&] {
    if (!node) return API_PARAMETER_ERR;
    if (!ValidPage(document, page)) return IMF_PAGENUMBER_ERR;
    PDFDoc* doc = document->document->Doc();
    AddSetting(node, "Width", Format("%g", doc->getPageMediaWidth(page + 1)));
    AddSetting(node, "Height", Format("%g", doc->getPageMediaHeight(page + 1)));
    AddSetting(node, "Rotate", Format("%i", doc->getPageRotate(page + 1)));
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdProcessPage(KarvoDocument* document, int page, SIZE resolution) {
  return KarvoGuarded([&] {
    if (!ValidPage(document, page) || resolution.cx <= 0 || resolution.cy <= 0) return IMF_PAGENUMBER_ERR;
    if (document->page == page && document->resolution.cx == resolution.cx &&
        document->resolution.cy == resolution.cy) {
      return REC_OK;
    }
    document->page = -1;
    for (CLetterCont& layer : document->layers) layer.Free();
    document->bitmaps.clear(), document->shapes.clear(), document->fields.clear();
    document->links.clear(), document->texts.clear();
    document->tags.clear(), document->tags_read = false;
    document->resolution = resolution;
    Page* pdf_page = document->document->Doc()->getPage(page + 1);
    if (!pdf_page) return IMF_PAGENUMBER_ERR;
    if (!document->document->Drawable(page + 1)) return SetError(IMF_READ_ERR);
    const WorkDeadline deadline = WorkDeadline::FromSettings();
    ReadLetters(*document, page + 1, deadline);
    // Poppler stops drawing at the time-out and leaves the page's letters unfinished.
    if (deadline.SoftPassed()) return SetError(API_TIMEOUT_ERR);
    const GfxState state = PageState(pdf_page, resolution);
    ReadLinks(*document, pdf_page, state);
    ReadFields(*document, pdf_page, state);
    PointAtTexts(*document);
    document->page = page;
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdGetLetters(KarvoDocument* document, int page, CLetterCont** letters, int layer) {
  if (!document || !letters || layer < kLayerHidden || layer > kLayerAnnotations) return API_PARAMETER_ERR;
  *letters = document->page == page ? &document->layers[layer] : nullptr;
  return document->page == page ? REC_OK : IMF_PAGENUMBER_ERR;
}

KARVO_ENTRY RECERR PdGetBitmaps(KarvoDocument* document, int page, const PDBITMAP** bitmaps, int* count,
                                const RECT** shapes, int* shape_count) {
  if (!document || document->page != page) return IMF_PAGENUMBER_ERR;
  if (bitmaps) *bitmaps = document->bitmaps.data();
  if (count) *count = static_cast<int>(document->bitmaps.size());
  if (shapes) *shapes = document->shapes.data();
  if (shape_count) *shape_count = static_cast<int>(document->shapes.size());
  return REC_OK;
}

KARVO_ENTRY RECERR PdGetAcroFormFields(KarvoDocument* document, int page, const KarvoFormField** fields, int* count) {
  if (!document || document->page != page) return IMF_PAGENUMBER_ERR;
  if (fields) *fields = document->fields.data();
  if (count) *count = static_cast<int>(document->fields.size());
  return REC_OK;
}

KARVO_ENTRY RECERR PdGetLinkFields(KarvoDocument* document, int page, const KarvoLinkField** links, int* count) {
  if (!document || document->page != page) return IMF_PAGENUMBER_ERR;
  if (links) *links = document->links.data();
  if (count) *count = static_cast<int>(document->links.size());
  return REC_OK;
}

KARVO_ENTRY RECERR PdGetToUnicodePairs(KarvoDocument* document, int page, const KarvoUnicodePairs** sets, int* count) {
  if (!document || document->page != page || !sets || !count) return IMF_PAGENUMBER_ERR;
  MakePairSets(*document);
  *sets = document->pair_sets.data();
  *count = static_cast<int>(document->pair_sets.size());
  return REC_OK;
}

KARVO_ENTRY RECERR PdGetTags(KarvoDocument* document, int page, const PDTAG** tags, int* count) {
  if (!document || document->page != page) return IMF_PAGENUMBER_ERR;
  return KarvoGuarded([&] {
    if (!document->tags_read) {
      CollectPageTags(*document, page);
      document->tags_read = true;
    }
    if (tags) *tags = document->tags.empty() ? nullptr : document->tags.data();
    if (count) *count = static_cast<int>(document->tags.size());
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdGetMatchedFontFile(KarvoDocument* document, const char* name, char* file, int page,
                                        double* x_scale, double* y_scale, int* type) {
  return KarvoGuarded([&] {
    if (!name || !file) return API_PARAMETER_ERR;
    *file = 0;
    if (x_scale) *x_scale = 1.0;
    if (y_scale) *y_scale = 1.0;
    if (!ValidPage(document, page)) return IMF_PAGENUMBER_ERR;
    const std::shared_ptr<GfxFont> font = PageFont(document->document->Doc(), page, name);
    if (!font) return API_PARAMETER_ERR;
    Ref embedded;
    if (font->getEmbeddedFontID(&embedded)) {
      if (type) *type = kMatchedFontEmbedded;
      return REC_OK;
    }
    if (type) *type = SubstitutionType(font->getType());
    const std::vector<uint16_t> widths = LatinWidths(*font);
    FontSpecification spec{};
    spec.fontType = SubstitutionType(font->getType());
    spec.baseFontName = name;
    spec.baseFontNameLength = static_cast<int>(std::strlen(name));
    const GooString* family = font->getFamily();
    if (family) {
      spec.familyName = family->c_str();
      spec.familyNameLength = static_cast<int>(family->getLength());
    }
    constexpr int kWeightStep = 100;
    spec.weight = font->getWeight() * kWeightStep;
    spec.descriptorFlags = DescriptorFlags(document->document->Doc(), *font);
    spec.latinWidths = widths.data();
    spec.latinWidthCount = static_cast<int>(widths.size());
    FontSubstitution::Info info;
    (void)info.collect(spec);
    std::string chosen_family, chosen_file;
    int collection = -1, style = 0, index = -1, quality = 0;
    font::TrueTypeFont* substitute = nullptr;
    if (FontSubstitution::substituteFont(kFontFilesOnly, info, chosen_family, chosen_file, collection, style, index,
                                         quality, substitute) != 0 ||
        chosen_file.size() >= kMatchedFontFileCapacity) {
      return REC_OK;
    }
    std::memcpy(file, chosen_file.c_str(), chosen_file.size() + 1);
    constexpr unsigned short kWidthUnits = 1000;
    if (substitute && x_scale) {
      *x_scale = substitute->getSubstitutionFontWidthRatioMean(kWidthUnits, {widths.begin(), widths.end()});
    }
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdGetImgSize(SIZE* size, SIZE* resolution, KarvoDocument* document, int page) {
  return KarvoGuarded([&] {
    if (!ValidPage(document, page)) return IMF_PAGENUMBER_ERR;
    const SIZE used = document->resolution.cx > 0 ? document->resolution : SIZE{300, 300};
    Page* pdf_page = document->document->Doc()->getPage(page + 1);
    if (!pdf_page) return IMF_PAGENUMBER_ERR;
    if (size) {
      const pdfread::PagePixels pixels =
          pdfread::WholePagePixels(document->document->Doc(), page + 1, used.cx, used.cy);
      *size = {pixels.width, pixels.height};
    }
    if (resolution) *resolution = used;
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdGetPageAttr(KarvoPageAttributes* record, KarvoDocument* document, int page, SIZE) {
  return KarvoGuarded([&] {
    if (!record) return API_PARAMETER_ERR;
    if (!ValidPage(document, page)) return IMF_PAGENUMBER_ERR;
    Page* pdf_page = document->document->Doc()->getPage(page + 1);
    if (!pdf_page) return IMF_PAGENUMBER_ERR;
    const PDFRectangle* media = pdf_page->getMediaBox();
    const PDFRectangle* crop = pdf_page->getCropBox();
    *record = {};
    const double media_box[4] = {media->x1, media->y1, media->x2, media->y2};
    const double crop_box[4] = {crop->x1, crop->y1, crop->x2, crop->y2};
    std::copy(std::begin(media_box), std::end(media_box), record->media);
    std::copy(std::begin(crop_box), std::end(crop_box), record->crop);
    record->rotation = pdf_page->getRotate();
    return REC_OK;
  });
}

namespace karvo {
namespace {

// The one image in a page's resources, when the page holds nothing else that draws: a scanned page. Only a JPEG image
// is a stream that a page can carry and decode as it is.
std::optional<Ref> SoleImage(Page* page) {
  Dict* resources = page->getResourceDict();
  if (!resources) return std::nullopt;
  const Object xobjects = resources->lookup("XObject");
  if (!xobjects.isDict()) return std::nullopt;
  std::optional<Ref> found;
  for (int i = 0; i < xobjects.dictGetLength(); ++i) {
    const Object& reference = xobjects.dictGetValNF(i);
    const Object value = xobjects.dictGetVal(i);
    if (!value.isStream()) continue;
    const Object subtype = value.streamGetDict()->lookup("Subtype");
    if (!subtype.isName("Image") || found || !reference.isRef()) return std::nullopt;
    found = reference.getRef();
  }
  return found;
}

int IntegerOf(Dict* dict, const char* key, int otherwise) {
  const Object value = dict->lookup(key);
  return value.isInt() ? value.getInt() : otherwise;
}

int ColourBits(Dict* image) {
  const Object space = image->lookup("ColorSpace");
  if (space.isName("DeviceRGB")) return 24;
  return space.isName("DeviceGray") ? 8 : 0;
}

RECERR DescribeStream(PDFDoc* doc, int page_number, const Ref& reference, COMPRESSED_IMG_INFO* info) {
  const Object image = doc->getXRef()->fetch(reference);
  if (!image.isStream()) return IMF_FILETYPE_ERR;
  Stream* stream = image.getStream();
  Dict* dict = stream->getDict();
  const int width = IntegerOf(dict, "Width", 0), height = IntegerOf(dict, "Height", 0);
  if (width <= 0 || height <= 0) return IMF_FILETYPE_ERR;
  COMPRESSED_IMG_INFO described{};
  if (stream->getKind() == strDCT && IntegerOf(dict, "BitsPerComponent", 8) == 8 && ColourBits(dict) != 0) {
    described.Compression = SC_JPEG;
    described.BitsPerPixel = static_cast<uint16_t>(ColourBits(dict));
  } else {
    return IMF_FILETYPE_ERR;
  }
  Page* page = doc->getPage(page_number + 1);
  if (!page) return IMF_PAGENUMBER_ERR;
  // A scan lies over the media box, as the page is drawn; a crop box set within it does not make the scan finer. The
  // stream's pixels stand as the page is drawn, before the page's own turn: its rows run along the box's width.
  const PDFRectangle* media = page->getMediaBox();
  const double across = media->x2 - media->x1, down = media->y2 - media->y1;
  if (across <= 0 || down <= 0) return IMF_FILETYPE_ERR;
  const std::optional<int32_t> dpi_across = DotsPerInch(width, across), dpi_down = DotsPerInch(height, down);
  if (!dpi_across || !dpi_down) return IMF_FILETYPE_ERR;
  described.Size = {width, height};
  described.DPI = {*dpi_across, *dpi_down};
  if (info) *info = described;
  return REC_OK;
}

// The most bytes that a JPEG picture of the described size takes: an encoder writes at most about two bytes a sample
// (each block's codes, stuffed), and the markers before the scans may carry profiles and thumbnails.
size_t MostCodedBytes(const COMPRESSED_IMG_INFO& described) {
  constexpr uint64_t kMostBytesPerSample = 4;
  constexpr uint64_t kRoomForMarkers = uint64_t{64} << 20;
  const uint64_t samples = uint64_t(described.Size.cx) * uint64_t(described.Size.cy) * (described.BitsPerPixel / 8);
  return static_cast<size_t>(samples * kMostBytesPerSample + kRoomForMarkers);
}

// The frame that the start of a JPEG stream declares: its pixels across and down and its samples each, once the frame
// header has arrived. The markers are those of ITU-T T.81.
struct JpegFrame {
  uint32_t width = 0, height = 0, components = 0;
};
enum class FrameSearch { kFound, kNeedMore, kNone };
enum JpegMarker : uint8_t {
  kTem = 0x01,
  kSof0 = 0xC0,
  kDht = 0xC4,
  kJpg = 0xC8,
  kDac = 0xCC,
  kSof15 = 0xCF,
  kRst0 = 0xD0,
  kSoi = 0xD8,
  kEoi = 0xD9,
  kSos = 0xDA,
  kMarkerStart = 0xFF,
};

bool IsStartOfFrame(uint8_t marker) {
  return marker >= kSof0 && marker <= kSof15 && marker != kDht && marker != kJpg && marker != kDac;
}

// Searches on from `*at`, the first marker not yet passed over (0 before the start of image), and leaves it where more
// bytes are needed: each byte of a stream is passed over once, however many short markers stand before its frame.
FrameSearch FindFrame(std::span<const uint8_t> bytes, size_t* at, JpegFrame* frame) {
  constexpr size_t kMarkerBytes = 2, kLengthBytes = 2, kFrameFieldBytes = 6;
  if (*at == 0) {
    if (bytes.size() < kMarkerBytes) return FrameSearch::kNeedMore;
    if (bytes[0] != kMarkerStart || bytes[1] != kSoi) return FrameSearch::kNone;
    *at = kMarkerBytes;
  }
  const auto word = [&](size_t from) { return uint32_t{bytes[from]} << 8 | bytes[from + 1]; };
  for (size_t& marker_at = *at;;) {
    // A marker may be preceded by any number of fill bytes.
    while (marker_at + 1 < bytes.size() && bytes[marker_at] == kMarkerStart && bytes[marker_at + 1] == kMarkerStart)
      ++marker_at;
    if (marker_at + kMarkerBytes + kLengthBytes > bytes.size()) return FrameSearch::kNeedMore;
    if (bytes[marker_at] != kMarkerStart) return FrameSearch::kNone;
    const uint8_t marker = bytes[marker_at + 1];
    if (marker == kTem || (marker >= kRst0 && marker <= kSoi)) {
      marker_at += kMarkerBytes;
      continue;
    }
    if (marker == kEoi || marker == kSos) return FrameSearch::kNone;
    if (IsStartOfFrame(marker)) {
      const size_t fields = marker_at + kMarkerBytes + kLengthBytes;
      if (fields + kFrameFieldBytes > bytes.size()) return FrameSearch::kNeedMore;
      *frame = {.width = word(fields + 3), .height = word(fields + 1), .components = bytes[fields + 5]};
      return FrameSearch::kFound;
    }
    marker_at += kMarkerBytes + word(marker_at + kMarkerBytes);
  }
}

// Reads a JPEG stream from under the filters that pack it. Filters that unpack a few bytes of the file into gigabytes
// are stopped at the most that a picture of the size that the image states can take coded, and lowered to what the
// frame that the stream itself declares can take, once its header has come.
bool ReadCodedPicture(Stream* compressed, const COMPRESSED_IMG_INFO& described, std::vector<uint8_t>* bytes) {
  constexpr size_t kFrameSearchStep = 4096;
  constexpr uint32_t kBitsPerSample = 8;
  size_t most = MostCodedBytes(described);
  bool searching = true;
  size_t search_at = 0;
  compressed->reset();
  bytes->clear();
  for (int c = compressed->getChar(); c != EOF && bytes->size() <= most; c = compressed->getChar()) {
    bytes->push_back(static_cast<uint8_t>(c));
    if (!searching || bytes->size() % kFrameSearchStep != 0) continue;
    JpegFrame frame;
    const FrameSearch found = FindFrame(*bytes, &search_at, &frame);
    searching = found == FrameSearch::kNeedMore;
    // A height of 0 is given later in the stream.
    if (found != FrameSearch::kFound || frame.width == 0 || frame.height == 0 || frame.components == 0) continue;
    COMPRESSED_IMG_INFO declared = described;
    declared.Size = {static_cast<int32_t>(frame.width), static_cast<int32_t>(frame.height)};
    declared.BitsPerPixel = static_cast<uint16_t>(std::min<uint32_t>(frame.components * kBitsPerSample, UINT16_MAX));
    most = std::min(most, MostCodedBytes(declared));
  }
  compressed->close();
  return bytes->size() <= most;
}

}  // namespace
}  // namespace karvo

KARVO_ENTRY RECERR PdBitmapStmInfo(KarvoDocument* document, int page, KarvoImageStream* stream,
                                   COMPRESSED_IMG_INFO* info, int* orientation) {
  return KarvoGuarded([&] {
    if (!ValidPage(document, page) || !stream) return IMF_PAGENUMBER_ERR;
    PDFDoc* doc = document->document->Doc();
    // A page that is counted may still be too damaged to read.
    Page* pdf_page = doc->getPage(page + 1);
    if (!pdf_page) return IMF_PAGENUMBER_ERR;
    const std::optional<Ref> image = SoleImage(pdf_page);
    if (!image) return IMF_FILETYPE_ERR;
    RETURN_IF_FAILED(DescribeStream(doc, page, *image, info));
    *stream = {page, image->num, image->gen};
    if (orientation) *orientation = pdf_page->getRotate();
    return REC_OK;
  });
}

KARVO_ENTRY RECERR PdLoadStm(KarvoDocument* document, const KarvoImageStream* stream, const uint8_t** data,
                             size_t* size, COMPRESSED_IMG_INFO* info) {
  return KarvoGuarded([&] {
    if (!stream || !data || !size || !ValidPage(document, stream->page)) return API_PARAMETER_ERR;
    PDFDoc* doc = document->document->Doc();
    const Ref reference{stream->object, stream->generation};
    COMPRESSED_IMG_INFO described;
    RETURN_IF_FAILED(DescribeStream(doc, stream->page, reference, &described));
    if (info) *info = described;
    const Object image = doc->getXRef()->fetch(reference);
    // The stream under the image's last filter holds the compressed picture itself.
    Stream* compressed = image.getStream()->getNextStream();
    if (!compressed) return IMF_READ_ERR;
    // The filters above it may unpack a few bytes of the file into gigabytes. A picture larger than the library takes
    // in is refused before it is unpacked at all.
    if (!WithinLargestImage(described.Size.cx, described.Size.cy)) return IMG_SIZE_ERR;
    std::vector<uint8_t>& bytes = document->stream_bytes;
    if (!karvo::ReadCodedPicture(compressed, described, &bytes)) {
      bytes = {};
      return IMF_READ_ERR;
    }
    *data = bytes.data();
    *size = bytes.size();
    return bytes.empty() ? IMF_READ_ERR : REC_OK;
  });
}

// Drops what was read of the last page.
KARVO_ENTRY RECERR PdSemiFree(KarvoDocument* document, int) {
  if (!document) return API_PARAMETER_ERR;
  document->page = -1;
  for (CLetterCont& layer : document->layers) layer.Free();
  return REC_OK;
}

CLetterCont karvo::InvisibleLettersOf(const std::string& path, const char* password, int page, SIZE resolution) {
  // A file that cannot be read holds no words for the caller to leave out, and is no error of the caller's page.
  const SavedError saved;
  KarvoDocument* document = nullptr;
  CLetterCont letters;
  CLetterCont* hidden = nullptr;
  if (PdOpen(path.c_str(), password, &document, nullptr) == REC_OK &&
      PdProcessPage(document, page, resolution) == REC_OK &&
      PdGetLetters(document, page, &hidden, kLayerHidden) == REC_OK) {
    letters.CopyFrom(*hidden);
  }
  PdClose(document);
  return letters;
}

}  // namespace velmora
