#include "karvo/text_layer.h"

#include <velmora/letters.h>
#include <velmora/library.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <zlib.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "font/select/font_substitution.h"
#include "karvo/glyphless_font.h"
#include "support/format.h"
#include "support/text.h"
#include "support/unicode.h"

namespace velmora::karvo {
namespace {

constexpr double kPointsPerInch = 72.0;
// The metrics of the text font in thousandths of an em: every glyph is as wide as kGlyphWidth, and the em reaches
// from kDescent below the base line to kAscent above it, so that a word of size s covers s points of height.
constexpr int kGlyphWidth = 500, kAscent = 800, kDescent = -200;
constexpr double kEm = 1000.0;
constexpr double kSmallestSize = 1.0;
constexpr double kNarrowestSpace = 0.1;  // points
// The least gap between two words, in ems. A reader that lays out the page joins words whose gap is 0.03 em or less,
// spaces or not; one that takes the text in its order, 0.15 em or less. Steps and scales rounded to a tenth move a
// word by a little more, up to 0.03 em in the smallest type.
constexpr double kLeastWordGap = 0.18;
// The share of a word's width that it keeps where the next word overlaps it.
constexpr double kLeastShownShare = 0.5;
// A word's box against the size of its type: from a line of capitals and tall letters, a little above one em at most,
// to a line of short letters, about half an em; a size read outside these bounds is not the line's.
constexpr double kLeastSizeOfBox = 0.8, kMostSizeOfBox = 3.0;
// The sizes of lines that a reader should take for one size span no more than this ratio: lines of a paragraph read
// half a point apart, down to a size of about seven points, and not a heading a point larger than text of twelve.
constexpr double kSameSizeRatio = 1.075;
// The reach of the fonts grows in steps of this many thousandths of an em, up to the longest that a reader takes.
constexpr int kReachStep = 100, kLongestReach = 2900;
constexpr std::string_view kResourcePrefix = "/FVText";
constexpr const char* kDefaultTextFont = "Helvetica";
constexpr int kInvisibleRenderMode = 3;
// The Western property word of an upright font of normal weight.
constexpr int kRegularStyle = 0;
// The codes of the text layer are the units of the basic multilingual plane.
constexpr unsigned kLastCode = 0xFFFF;
constexpr int kHighBytes = 256;

// Where a letter stands along its line, in pixels.
struct Span {
  double left = 0, right = 0;
  double Middle() const { return (left + right) / 2; }
  bool Holds(double x) const { return x > left && x < right; }
};

struct Word {
  double left = 0, top = 0, right = 0, bottom = 0;  // pixels
  std::u16string text;
  std::vector<Span> letters;
  bool from_file_text = false;  // a letter of it was taken from, or confirmed by, the text of the PDF itself
  bool Empty() const { return text.empty(); }
  void Add(const LETTER& letter) {
    if (letter.charInfo & CHARINFO_FROM_PDF) from_file_text = true;
    const double l = letter.left, t = letter.top, r = letter.left + letter.width, b = letter.top + letter.height;
    if (text.empty()) {
      left = l, top = t, right = r, bottom = b;
    } else {
      left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
    }
    text.push_back(letter.code);
    letters.push_back({l, r});
  }
};

// A line of words that share one base line and one size, so that a reader keeps them together.
struct Line {
  std::vector<Word> words;
  double base_line = 0;  // pixels: a row, or the column of a line that runs down or up the page
  int base_lines = 0;
  std::vector<float> type_sizes;  // points: the sizes that its letters were read in, where known
  std::vector<double> ascents;    // pixels: how far text of the size of its letters reaches above the base line
  unsigned direction = 0;         // the direction code of its letters (POS_DIR_MASK)
  // Runs along the page's height: text turned a quarter, or a column of upright letters, whose base line is a column
  // too and which is laid as text read downward, so that readers find its words on their letters.
  bool Turned() const {
    return direction == POS_DIR_UPWARD || direction == POS_DIR_DOWNWARD || direction == POS_DIR_COLUMN;
  }
};

// Takes one of the word's places in `held`, when it has one left.
bool TakeHeld(WordCounts& held, const std::u16string& word) {
  const auto found = held.find(word);
  if (found == held.end() || found->second == 0) return false;
  --found->second;
  return true;
}

// The part of a letter's span that lies between the other letters of its word, `own`, and the nearest letter of
// another word that the span reaches over.
Span KeptPart(Span letter, Span own, const std::vector<Span>& others) {
  for (const Span& other : others) {
    if (!letter.Holds(other.Middle())) continue;
    if (other.Middle() >= own.right && letter.Middle() >= own.right) letter.right = std::min(letter.right, other.left);
    if (other.Middle() <= own.left && letter.Middle() <= own.left) letter.left = std::max(letter.left, other.right);
  }
  letter.right = std::max(letter.right, letter.left);
  return letter;
}

// A letter whose box reaches over letters of another word of its line, as a joined Arabic letter read with the box of
// a longer stroke may, would give its word the place of the other one, and readers would run the two together. It
// keeps the part of its box on the side of its own word, up to the first letter of the other one. A word all of whose
// letters reach over others keeps its box: there is nothing to tell its own place by.
void KeepLettersOffOtherWords(std::vector<Word>& words) {
  const std::vector<Word> read = words;
  for (size_t index = 0; index < words.size(); ++index) {
    std::vector<Span> others;
    for (size_t other = 0; other < read.size(); ++other) {
      if (other != index) others.insert(others.end(), read[other].letters.begin(), read[other].letters.end());
    }
    const auto reaches_over = [&](const Span& letter) {
      return std::ranges::any_of(others, [&](const Span& other) { return letter.Holds(other.Middle()); });
    };
    Word& word = words[index];
    std::optional<Span> own;
    for (const Span& letter : word.letters) {
      if (reaches_over(letter)) continue;
      own = own ? Span{std::min(own->left, letter.left), std::max(own->right, letter.right)} : letter;
    }
    if (!own || (own->left == word.left && own->right == word.right)) continue;
    word.left = own->left, word.right = own->right;
    for (Span& letter : word.letters) {
      if (!reaches_over(letter)) continue;
      letter = KeptPart(letter, *own, others);
      word.left = std::min(word.left, letter.left), word.right = std::max(word.right, letter.right);
    }
  }
}

std::vector<Line> LinesOf(std::span<const LETTER> letters, FileText file_text, WordCounts& held) {
  std::vector<Line> lines(1);
  Word word;
  double base_sum = 0;
  const auto finish_word = [&] {
    const bool placed = !word.Empty() && word.right > word.left && word.bottom > word.top;
    const bool given = file_text == FileText::kLeaveOut && word.from_file_text;
    if (placed && !given && !TakeHeld(held, word.text)) lines.back().words.push_back(word);
    word = Word();
  };
  const auto finish_line = [&] {
    finish_word();
    Line& line = lines.back();
    if (line.base_lines > 0) line.base_line = base_sum / line.base_lines;
    base_sum = 0;
    if (!line.Turned()) KeepLettersOffOtherWords(line.words);
    // A line whose words are all left out gives its place to the next, which counts its own base lines and sizes.
    if (line.words.empty()) {
      line = Line();
    } else {
      lines.emplace_back();
    }
  };
  for (const LETTER& letter : letters) {
    if (letter.code == u' ' || letter.code < 0x20) {
      finish_word();
    } else {
      word.Add(letter);
      base_sum += letter.baseLine;
      if (letter.fontSize > 0) lines.back().type_sizes.push_back(letter.fontSize);
      if (letter.textSize > 0) lines.back().ascents.push_back(letter.textSize);
      if (lines.back().base_lines++ == 0) lines.back().direction = letter.layout & POS_DIR_MASK;
    }
    if (letter.layout & POS_END_MASK) {
      finish_line();
    } else if (letter.layout & POS_WORD_END) {
      finish_word();
    }
  }
  finish_line();
  if (lines.back().words.empty()) lines.pop_back();
  return lines;
}

// The middle one of some values, the upper of the two middle ones when their count is even.
double Middle(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The height of most words of a line, in pixels, across the line: the middle one of their heights. A reader tells words
// apart by their gaps against the size of the text, and a line that holds a drop capital as tall as three lines, set in
// a size of that height, would run its words together. A word taller than the size reaches further above the base line.
double TypicalHeight(const Line& line) {
  if (line.words.empty()) return 0;
  std::vector<double> heights;
  heights.reserve(line.words.size());
  for (const Word& word : line.words)
    heights.push_back(line.Turned() ? word.right - word.left : word.bottom - word.top);
  return Middle(std::move(heights));
}

// The size of a line's text in points, for readers to measure its gaps against: the size that most of its letters
// were read in, or else the size whose text reaches as high above the base line in the text font as the line's type
// does. A box reaches from the top of the tallest letter to the foot of the lowest, far less than the size of the type
// when the words are mostly short letters, as all words are in a script without capitals, such as Hebrew, and a reader
// takes the spaces of such a line, sized by its boxes, for gaps between columns and scatters its words. Where neither
// is known, or the boxes belie it, the height of most words stands in.
double TextSize(const Line& line, double points_per_pixel) {
  const double typical = TypicalHeight(line) * points_per_pixel;
  double read = 0;
  if (!line.type_sizes.empty()) {
    read = Middle({line.type_sizes.begin(), line.type_sizes.end()});
  } else if (!line.ascents.empty()) {
    read = Middle(line.ascents) * points_per_pixel * kEm / kAscent;
  } else {
    return std::max(kSmallestSize, typical);
  }
  const bool believable = read >= kLeastSizeOfBox * typical && read <= kMostSizeOfBox * typical;
  return std::max(kSmallestSize, believable ? read : typical);
}

// The text size of each line. Lines that follow each other in sizes that all but agree, as the lines of a paragraph
// read in sizes half a point apart do, take one size: a reader keeps only lines of nearly equal sizes in one block, and
// a line set apart from its paragraph by half a point has its wide gaps taken for gaps between columns, so that words
// leave their order and a word broken at the end of the line before is joined to the wrong one.
std::vector<double> LineSizes(const std::vector<Line>& lines, SIZE resolution) {
  const double x_scale = kPointsPerInch / resolution.cx, y_scale = kPointsPerInch / resolution.cy;
  std::vector<double> sizes;
  sizes.reserve(lines.size());
  for (const Line& line : lines) sizes.push_back(TextSize(line, line.Turned() ? x_scale : y_scale));
  for (size_t start = 0, end = 0; start < lines.size(); start = end) {
    double least = sizes[start], most = sizes[start];
    for (end = start + 1; end < lines.size() && lines[end].Turned() == lines[start].Turned(); ++end) {
      const double low = std::min(least, sizes[end]), high = std::max(most, sizes[end]);
      if (high > kSameSizeRatio * low) break;
      least = low, most = high;
    }
    const auto first = sizes.begin() + static_cast<std::ptrdiff_t>(start);
    const auto last = sizes.begin() + static_cast<std::ptrdiff_t>(end);
    std::fill(first, last, Middle({first, last}));
  }
  return sizes;
}

// `value` as it is written with `decimals` places.
double Rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// The word that stands beside a word of a line on its right: the next one in a line read from left to right, the one
// before in a line of Hebrew or Arabic, whose words come from right to left. Where neither stands to its right, the
// next one, or none at the end of the line.
const Word* RightNeighbour(const std::vector<Word>& words, size_t index) {
  const Word& word = words[index];
  const Word* next = index + 1 < words.size() ? &words[index + 1] : nullptr;
  if (next && next->left > word.left) return next;
  const Word* before = index > 0 ? &words[index - 1] : nullptr;
  return before && before->left > word.left ? before : next;
}

// Where a word's text ends, in pixels: at the right of its letters, or, where the word on its right touches or overlaps
// them, as italic, tightly set or joined Arabic words may, `least_gap` short of it, so that readers tell the two words
// apart. A word that would lose more than half of its width keeps it: the other one does not stand beside it.
double ShownRight(const Word& word, const Word* right_neighbour, double least_gap) {
  if (!right_neighbour || right_neighbour->left <= word.left) return word.right;
  const double limit = right_neighbour->left - least_gap;
  if (word.right <= limit) return word.right;
  return std::max(limit, word.left + kLeastShownShare * (word.right - word.left));
}

// A string of two-byte codes, the bytes that a literal string must escape escaped.
std::string LiteralUnits(const std::u16string& text) {
  std::string literal = "(";
  for (const char16_t unit : text) {
    for (const char byte : {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)}) {
      if (byte == '(' || byte == ')' || byte == '\\') literal += '\\';
      if (byte == '\r') {
        literal += "\\r";
        continue;
      }
      literal += byte;
    }
  }
  return literal + ")";
}

// A stream of `data` compressed, whatever the writer does with the streams that it has to compress itself.
QPDFObjectHandle FlateStream(QPDF& qpdf, const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string packed(size, '\0');
  QPDFObjectHandle stream = qpdf.newStream();
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
    stream.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    return stream;
  }
  packed.resize(size);
  stream.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  return stream;
}

std::string UnicodeMap() {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // Each range stays within one high byte, as a CMap requires. They stand in one block: Ghostscript misreads the
  // two-byte ranges of blocks of a hundred or fewer, which would garble every code above U+00FF when it rewrites a
  // file.
  map += Format("%i beginbfrange\n", kHighBytes);
  for (int high = 0; high < kHighBytes; ++high) map += Format("<%02X00> <%02XFF> <%02X00>\n", high, high, high);
  return map + "endbfrange\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The letters of a word in the order that they stand on the page, from left to right. A word of Hebrew or Arabic,
// whose first letter of a strong direction runs from right to left, is reversed: every reader then finds each letter
// where the picture shows it, orders the letters of the line by their places, and gives them back as they were written,
// Ghostscript too when it rewrites the file.
std::u16string InDisplayOrder(const std::u16string& text) {
  for (const char16_t unit : text) {
    switch (bidiclass_uni(unit)) {
      case BidiClass::kRightToLeft:
      case BidiClass::kArabicLetter: return {text.rbegin(), text.rend()};
      case BidiClass::kLeftToRight: return text;
      default: break;
    }
  }
  return text;
}

// What a word shows in the text fonts: a code for each character, in display order. A character beyond the basic
// multilingual plane has no code of its own there and shows the replacement character; the word's own text then goes
// beside its codes, as the text that readers give back for them.
struct ShownWord {
  std::u16string codes;
  bool beyond_plane = false;
};

ShownWord ShownWordOf(const std::u16string& text) {
  ShownWord shown;
  for (std::u16string_view rest = text; !rest.empty();) {
    const char32_t character = TakeCharacter(rest);
    shown.beyond_plane |= character > kLastCode;
    shown.codes.push_back(character > kLastCode ? kReplacementCharacter : static_cast<char16_t>(character));
  }
  shown.codes = InDisplayOrder(shown.codes);
  return shown;
}

// A text string of PDF in UTF-16 with its byte-order mark, written in hexadecimal.
std::string HexTextString(const std::u16string& text) {
  std::string hex = "<FEFF";
  for (const char16_t unit : WellFormedUtf16(text)) hex += Format("%04X", static_cast<unsigned>(unit));
  return hex + ">";
}

// The operators that show a word's codes, with the word's own text beside them where the fonts cannot show one of
// its characters.
std::string ShowingOperators(const std::u16string& text, const ShownWord& shown) {
  const std::string operators = LiteralUnits(shown.codes) + " Tj";
  if (!shown.beyond_plane) return operators;
  return "/Span << /ActualText " + HexTextString(text) + " >> BDC " + operators + " EMC";
}

// A space after a word, as wide as the gap to the word on its right, so that readers that tell words apart by their
// gaps find it also where the words all but touch, and find it in the gap between each two words of a line of Hebrew or
// Arabic too, which is laid from right to left. Each word is placed from where the word before it starts, not from
// where that word's glyphs end, so the space moves none of them.
template <typename Step>
std::string WordSpace(double gap, double size, const Step& step) {
  const double natural = kGlyphWidth / kEm * size;
  return " " + step(100.0 * std::max(gap, kNarrowestSpace) / natural) + " Tz " + LiteralUnits(u" ") + " Tj";
}

// The words of a line that runs along the page's height, each placed on the page on its own, its text running up or
// down the page as the picture shows it: laid across, every reader took the letters of each word for a column of words
// of one letter.
template <typename ResourceOf>
std::string TurnedLine(const Line& line, double size, SIZE resolution, double page_height, int precision,
                       ResourceOf& resource_of, std::string& last_font) {
  const double x_scale = kPointsPerInch / resolution.cx, y_scale = kPointsPerInch / resolution.cy;
  const auto number = [precision](double value) { return Format("%.*f", precision, value); };
  const auto step = [precision](double value) { return Format("%.*f", std::max(1, precision - 1), value); };
  const bool upward = line.direction == POS_DIR_UPWARD;
  // Reading upward, the tops of the letters face the left of the page; reading downward, its right.
  const double toward_top = upward ? -1 : 1;
  const double base_line = line.base_line * x_scale;
  std::string content;
  for (const Word& word : line.words) {
    const double above = toward_top * ((upward ? word.left : word.right) - line.base_line) * x_scale / size;
    const double below = toward_top * ((upward ? word.right : word.left) - line.base_line) * x_scale / size;
    const std::string font = resource_of(ReachOf(above, below)) + " " + number(size) + " Tf ";
    const ShownWord shown = ShownWordOf(word.text);
    const double natural = shown.codes.size() * kGlyphWidth / kEm * size;
    const double start = page_height - (upward ? word.bottom : word.top) * y_scale;
    const std::string place = upward ? "0 1 -1 0 " : "0 -1 1 0 ";
    content += (font == last_font ? std::string() : font) + step(100.0 * (word.bottom - word.top) * y_scale / natural) +
               " Tz " + place + number(base_line) + " " + number(start) + " Tm " + ShowingOperators(word.text, shown) +
               "\n";
    last_font = font;
  }
  return content;
}

}  // namespace

TextLayerFont FindTextLayerFont(const std::vector<std::string>& usable_fonts) {
  for (const std::string& usable : usable_fonts) {
    // A CID collection may stand before the name, as in "Japan1:MS Mincho".
    const size_t colon = usable.find(':');
    const std::string name = colon == std::string::npos ? usable : usable.substr(colon + 1);
    std::string file;
    int member = 0;
    if (name.empty() || !FindInstalledFontFile(name, kRegularStyle, file, member)) continue;
    // A PDF name holds no blanks.
    std::string base_name;
    for (const char c : name) {
      if (c > ' ' && c != '/' && c != '(' && c != ')' && c != '<' && c != '>' && c != '[' && c != ']') base_name += c;
    }
    if (!base_name.empty()) return {base_name};
  }
  return {kDefaultTextFont};
}

FontReach ReachOf(double ascent, double descent) {
  const auto step = [](double ems) { return static_cast<int>(std::lround(ems * kEm / kReachStep)) * kReachStep; };
  // A reader takes no reach of nought, nor one of three ems or more.
  const int above = std::clamp(step(ascent), kReachStep, kLongestReach);
  const int below = std::clamp(step(descent), -kLongestReach, -kReachStep);
  return {above, std::min(below, above - kReachStep)};
}

void CountWords(const std::vector<Line>& lines, WordCounts& words) {
  for (const Line& line : lines) {
    for (const Word& word : line.words) ++words[word.text];
  }
}

WordCounts WordsOf(std::span<const LETTER> letters) {
  WordCounts none, words;
  CountWords(LinesOf(letters, FileText::kWrite, none), words);
  return words;
}

std::string TextLayerFonts::ResourceName(FontReach reach) {
  return Format("%s%i_%i", kResourcePrefix, reach.ascent, -reach.descent);
}

void TextLayerFonts::AdoptFontsOf(QPDF& document) {
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document).getAllPages()) {
    QPDFObjectHandle fonts = page.getObjectHandle().getKey("/Resources").getKey("/Font");
    if (!fonts.isDictionary()) continue;
    for (const std::string& key : fonts.getKeys()) {
      FontReach reach;
      int below = 0;
      if (!key.starts_with(kResourcePrefix) ||
          std::sscanf(key.c_str() + kResourcePrefix.size(), "%d_%d", &reach.ascent, &below) != 2) {
        continue;
      }
      reach.descent = -below;
      QPDFObjectHandle font = fonts.getKey(key);
      if (unicode_map_.isNull() && font.getKey("/ToUnicode").isStream()) unicode_map_ = font.getKey("/ToUnicode");
      fonts_.try_emplace(reach, font);
    }
  }
}

QPDFObjectHandle TextLayerFonts::Font(FontReach reach) {
  if (const auto found = fonts_.find(reach); found != fonts_.end()) return found->second;
  if (unicode_map_.isNull()) unicode_map_ = qpdf_.newStream(UnicodeMap());
  const std::string name = "/" + font_.base_name;
  QPDFObjectHandle descriptor = qpdf_.makeIndirectObject(QPDFObjectHandle::parse(Format(
      "<< /Type /FontDescriptor /FontName %s /Flags 32 /FontBBox [0 %i %i %i] /ItalicAngle 0 /Ascent %i /Descent %i "
      "/CapHeight %i /StemV 80 >>",
      name, reach.descent, kGlyphWidth, reach.ascent, reach.ascent, reach.descent, reach.ascent)));
  QPDFObjectHandle descendant = qpdf_.makeIndirectObject(QPDFObjectHandle::parse(Format(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont %s /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
      "/Supplement 0 >> /DW %i /CIDToGIDMap /Identity >>",
      name, kGlyphWidth)));
  descendant.replaceKey("/FontDescriptor", descriptor);
  if (embed_) Embed(descriptor, descendant);
  QPDFObjectHandle type0 = qpdf_.makeIndirectObject(
      QPDFObjectHandle::parse(Format("<< /Type /Font /Subtype /Type0 /BaseFont %s /Encoding /Identity-H >>", name)));
  type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({descendant}));
  type0.replaceKey("/ToUnicode", unicode_map_);
  return fonts_[reach] = type0;
}

void TextLayerFonts::Embed(QPDFObjectHandle descriptor, QPDFObjectHandle descendant) {
  if (program_.isNull()) {
    const std::string program = GlyphlessTrueType(kGlyphWidth, kAscent, kDescent);
    program_ = qpdf_.newStream(program);
    program_.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(program.size())));
    glyph_map_ = FlateStream(qpdf_, LayerGlyphMap(kLastCode));
  }
  descriptor.replaceKey("/FontFile2", program_);
  descendant.replaceKey("/CIDToGIDMap", glyph_map_);
}

std::string InvisibleText(HPAGE page, IMAGEINDEX ii, SIZE resolution, double page_height, int precision,
                          TextLayerFonts& fonts, QPDFObjectHandle page_object, FileText file_text, WordCounts held,
                          WordCounts* laid) {
  LETTER* letters = nullptr;
  int count = 0;
  if (REC_FAILED(kRecGetLetters(page, ii, &letters, &count)) || !letters || count <= 0) {
    if (letters) kRecFree(letters);
    return {};
  }
  const std::vector<Line> lines = LinesOf({letters, static_cast<size_t>(count)}, file_text, held);
  kRecFree(letters);
  if (lines.empty()) return {};
  if (laid) CountWords(lines, *laid);

  QPDFObjectHandle resources = page_object.getKey("/Resources");
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    page_object.replaceKey("/Resources", resources);
  }
  if (!resources.getKey("/Font").isDictionary()) resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
  QPDFObjectHandle page_fonts = resources.getKey("/Font");
  const auto resource_of = [&](FontReach reach) {
    const std::string name = TextLayerFonts::ResourceName(reach);
    if (!page_fonts.hasKey(name)) page_fonts.replaceKey(name, fonts.Font(reach));
    return name;
  };

  const double x_scale = kPointsPerInch / resolution.cx, y_scale = kPointsPerInch / resolution.cy;
  const auto number = [precision](double value) { return Format("%.*f", precision, value); };
  // Scales and steps between words take a place less: a tenth of a point or of a percent stays far below a pixel.
  const int decimals = std::max(1, precision - 1);
  const auto step = [decimals](double value) { return Format("%.*f", decimals, value); };
  std::string content = Format("BT %i Tr\n", kInvisibleRenderMode);
  std::string last_font;
  const std::vector<double> sizes = LineSizes(lines, resolution);
  for (size_t index = 0; index < lines.size(); ++index) {
    const Line& line = lines[index];
    const double size = sizes[index];
    if (line.Turned()) {
      content += TurnedLine(line, size, resolution, page_height, precision, resource_of, last_font);
      continue;
    }
    // The first word of a line is placed on the page, the others from the one before them.
    bool first = true;
    double last_left = 0;
    const double base_line = page_height - line.base_line * y_scale;
    for (size_t at = 0; at < line.words.size(); ++at) {
      const Word& word = line.words[at];
      const Word* beside = RightNeighbour(line.words, at);
      // The word's own height, as the reach of a font above and below the line's base line.
      const FontReach reach =
          ReachOf((line.base_line - word.top) * y_scale / size, (line.base_line - word.bottom) * y_scale / size);
      // A font and size that the word before set already stay.
      const std::string font = resource_of(reach) + " " + number(size) + " Tf ";
      const ShownWord shown = ShownWordOf(word.text);
      const double natural = shown.codes.size() * kGlyphWidth / kEm * size;
      const double right = ShownRight(word, beside, kLeastWordGap * size / x_scale);
      // A word is placed from where the one before it was placed as written, so that the rounding of the steps
      // does not add up along the line.
      const double left = first ? word.left * x_scale : last_left + Rounded(word.left * x_scale - last_left, decimals);
      const std::string place =
          first ? "1 0 0 1 " + number(left) + " " + number(base_line) + " Tm " : step(left - last_left) + " 0 Td ";
      content += (font == last_font ? std::string() : font) + step(100.0 * (right - word.left) * x_scale / natural) +
                 " Tz " + place + ShowingOperators(word.text, shown) +
                 (beside ? WordSpace((beside->left - right) * x_scale, size, step) : std::string()) + "\n";
      last_font = font;
      last_left = first ? Rounded(left, precision) : left;
      first = false;
    }
  }
  return content + "ET\n";
}

}  // namespace velmora::karvo
