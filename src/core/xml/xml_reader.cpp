// Cutting a document into tokens.
#include "core/xml/xml_reader.h"

#include <utility>

#include "core/xml/xml_encoding.h"
#include "support/file.h"
#include "support/text.h"

namespace velmora {
namespace {

using namespace std::string_view_literals;

// The sv suffix keeps the length: built from a plain char pointer, the view would end at the
// leading NUL and be empty.
constexpr std::string_view kNulAndSpace = "\0\t\n\r "sv;

std::string_view NameOf(const XML_READER::TOKEN_ID* row) { return row->name; }

// A Latin-1 byte is its own code point, so 0xE9 becomes the two bytes C3 A9. The cast keeps bytes
// above 0x7F from turning negative.
std::string Latin1ToUtf8(std::string_view latin1) {
  std::string converted;
  for (const char c : latin1) AppendUtf8(converted, static_cast<uint8_t>(c));
  return converted;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) { return TakePrefixNoCase(text, prefix); }

bool IsAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<uint8_t>(c) <= 0x7F; });
}

}  // namespace

XML_READER::SourceForm XML_READER::ToUtf8Document(ByteSpan content) {
  if (const std::optional<std::endian> order = Utf16ByteOrder(content)) {
    const auto units = ByteReader(content, *order).ReadArray<char16_t, std::u16string>(content.size() / 2);
    // The mark goes, because chk_declaration looks for "<?" at the start of the text and the mark
    // is no white space to be skipped.
    const std::u16string_view text = std::u16string_view(units).substr(units.starts_with(kByteOrderMark) ? 1 : 0);
    document_ = ToUtf8(text);
    // The converted text stays in document_, but HoldsItsEncoding makes init refuse it.
    if (!HoldsWholeCharacters(text)) return SourceForm::kBroken;
    return order == std::endian::little ? SourceForm::kUtf16Little : SourceForm::kUtf16Big;
  }
  const bool marked = HasUtf8Mark(content);
  document_.assign(content.begin() + (marked ? 3 : 0), content.end());
  return marked ? SourceForm::kUtf8 : SourceForm::kEightBit;
}

// A document read in another encoding than the one it declares would hand its callers text that it does not hold.
// ISO-8859-1 is turned into UTF-8 here; other encodings are read only where the text is ASCII.
bool XML_READER::TakeDeclaredEncoding(std::string_view declared) {
  const auto is_any = [&](std::initializer_list<std::string_view> names) {
    return std::ranges::any_of(names, [&](std::string_view name) { return EqualsNoCase(declared, name); });
  };
  if (source_ == SourceForm::kDecoded) return true;
  const bool utf16 = source_ == SourceForm::kUtf16Little || source_ == SourceForm::kUtf16Big;
  if (EqualsNoCase(declared, "UTF-16")) return utf16;
  if (EqualsNoCase(declared, "UTF-16LE")) return source_ == SourceForm::kUtf16Little;
  if (EqualsNoCase(declared, "UTF-16BE")) return source_ == SourceForm::kUtf16Big;
  if (is_any({"UTF-8", "UTF8"})) return source_ == SourceForm::kEightBit || source_ == SourceForm::kUtf8;
  // What remains are names other than UTF-8 and UTF-16, which contradict a source whose form the
  // first bytes have already told.
  if (source_ != SourceForm::kEightBit) return false;
  // Text in ASCII alone reads the same in every encoding that keeps ASCII as it is, as the 8-bit ones do.
  if (!is_any({"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "L1"})) {
    // These use several bytes for an ASCII character, and those bytes can each lie below 0x80, so
    // IsAscii alone would let them through.
    const bool wide = StartsWithNoCase(declared, "UTF-32") || StartsWithNoCase(declared, "UCS-");
    return !wide && IsAscii(document_);
  }

  // Assigning document_ invalidates rest_, so the cursor is kept as an offset. Bytes above 0x7F
  // grow to two, hence the offset is measured on the converted part before it: 40 bytes with one
  // such byte become 41.
  const size_t cursor = document_.size() - rest_.size();
  const size_t converted_cursor = Latin1ToUtf8(std::string_view(document_).substr(0, cursor)).size();
  // `declared` may point into the old text, so it must not be read from here on.
  document_ = Latin1ToUtf8(document_);
  rest_ = std::string_view(document_).substr(converted_cursor);
  source_ = SourceForm::kLatin1;
  return true;
}

XML_READER::IDENTIFY_TOKEN::IDENTIFY_TOKEN(Table table) {
  // Prefix rows keep the order of the table, which decides between them in identify, whereas exact
  // rows are sorted for a binary search.
  for (const TOKEN_ID& row : table) {
    if (!row.name) break;
    const std::string_view name = row.name;
    if (name.empty() && &row == table.data()) {
      text_row_ = &row;
    } else {
      (name.ends_with('*') ? prefixes_ : exact_).push_back(&row);
    }
    if (name == "*") break;
  }
  // A stable sort keeps rows of the same name in table order, so the search finds the first of
  // them.
  std::ranges::stable_sort(exact_, {}, NameOf);
}

const XML_READER::TOKEN_ID* XML_READER::IDENTIFY_TOKEN::identify(std::string_view name,
                                                                 std::string_view* remainder) const {
  if (remainder) *remainder = {};
  // An exact row wins over a prefix row wherever it stands in the table.
  const auto exact = std::ranges::lower_bound(exact_, name, {}, NameOf);
  if (exact != exact_.end() && NameOf(*exact) == name) return *exact;
  // The first prefix that fits wins, not the longest: "a*" placed before "ab*" takes "abc" and
  // leaves the remainder "bc".
  for (const TOKEN_ID* row : prefixes_) {
    std::string_view prefix = row->name;
    prefix.remove_suffix(1);
    if (!name.starts_with(prefix)) continue;
    if (remainder) *remainder = name.substr(prefix.size());
    return row;
  }
  return nullptr;
}

RECERR XML_READER::start(const std::string& path, const char* decl, MKL kind) {
  // If the file cannot be read, the reader is then at its end instead of still inside the previous
  // document.
  rest_ = {};
  Bytes content;
  RETURN_IF_FAILED(ReadWholeFile(path, &content));
  return start_bytes(content, decl, kind);
}

RECERR XML_READER::start_bytes(ByteSpan content, const char* decl, MKL kind) {
  source_ = ToUtf8Document(content);
  return init(decl, kind);
}

RECERR XML_READER::start_mem(std::string_view text, const char* decl, MKL kind) {
  document_ = text;
  source_ = SourceForm::kDecoded;
  return init(decl, kind);
}

RECERR XML_READER::init(const char* decl, MKL kind) {
  kind_ = kind;
  if (kind == MKL::kHtml) {
    // The wrapper also means that the text starts with "<>", so chk_declaration finds no
    // instruction there and passes it.
    document_ = "<>" + document_ + "</>";
  } else if (const size_t last = document_.find_last_not_of(kNulAndSpace);
             last != std::string::npos && document_[last] == '>') {
    // Blanks behind the last tag would otherwise reach ReadText, which answers with an error: an
    // unknown name without a text row, bad syntax with one.
    document_.resize(last + 1);
  }
  rest_ = document_;
  // The order matters: chk_declaration may turn ISO-8859-1 into UTF-8 and change source_, which
  // HoldsItsEncoding then goes by. Checked earlier, such a document would fail as bad UTF-8.
  if (!spc_over() || !chk_declaration(decl) || !HoldsItsEncoding()) return SetError(API_FILEFORMAT_ERR);
  return REC_OK;
}

// HTML fragments come in any 8-bit text; XML is UTF-8 unless it says otherwise.
bool XML_READER::HoldsItsEncoding() const {
  if (source_ == SourceForm::kBroken) return false;
  // UTF-16 was checked when it was converted, and Latin-1 has just been made into UTF-8, so
  // neither needs the test below.
  if (kind_ == MKL::kHtml || (source_ != SourceForm::kEightBit && source_ != SourceForm::kUtf8)) return true;
  return HoldsWholeCharacters(std::string_view(document_));
}

bool XML_READER::chk_declaration(const char* decl) {
  if (!rest_.starts_with("<?")) return true;
  // Just the "<" is skipped for the comparison, so `decl` has to begin with the question mark. The
  // cursor stays put.
  if (decl) return rest_.substr(1).starts_with(decl);

  // The version and standalone values do not matter. The first bytes have settled the encoding, which must agree
  // with the one declared.
  enum DeclarationName { kVersion, kEncoding, kStandalone };
  static constexpr TOKEN_ID kDeclarationNames[] = {
      {"version", kVersion}, {"encoding", kEncoding}, {"standalone", kStandalone}};
  // The declaration has its own names, so the caller's table need not list them. The lookup is
  // built once and points into the static table above.
  static const IDENTIFY_TOKEN names(kDeclarationNames);
  if (!Accept("<?xml") || !spc_over()) return false;
  // A declaration names its encoding once: each naming is checked against the whole text, so a declaration that
  // named it thousands of times cost thousands of readings of the document.
  bool encoding_named = false;
  for (TOKEN attribute; !Accept("?>");) {
    // This tests whether there is an error, not its value. It also ends the loop when the document
    // runs out, since the empty name matches no row.
    if (get_attr_pair(names, &attribute)) return false;
    if (attribute.id != kEncoding) continue;
    if (std::exchange(encoding_named, true)) return false;
    std::string buffer;
    const std::optional<std::string_view> declared = attribute.get_value_u8str_poi(buffer);
    if (!declared || !TakeDeclaredEncoding(*declared)) return false;
  }
  return spc_over();
}

// The cursor moves only on a match, so callers can try one spelling after another.
bool XML_READER::Accept(std::string_view expected) {
  if (!rest_.starts_with(expected)) return false;
  rest_.remove_prefix(expected.size());
  return true;
}

// Skips white space; false when another control character follows.
bool XML_READER::spc_over() {
  while (!at_end() && IsXmlSpace(rest_.front())) rest_.remove_prefix(1);
  return at_end() || !IsBlankOrControl(rest_.front());
}

bool XML_READER::eq_over() { return spc_over() && Accept("=") && spc_over(); }

// The name may be empty, as in the "<>" that wraps an HTML fragment. The terminator is left for
// the caller.
std::string_view XML_READER::TakeName(std::string_view terminators) {
  const auto end = std::ranges::find_if(
      rest_, [&](char c) { return IsBlankOrControl(c) || terminators.find(c) != std::string_view::npos; });
  const std::string_view name(rest_.begin(), end);
  rest_.remove_prefix(name.size());
  return name;
}

// The token is reset first, so nothing of an earlier item remains in it. The text is filled in
// even when the name is unknown, with the id left at 0.
bool XML_READER::Identify(std::string_view name, const IDENTIFY_TOKEN& names, TOKEN* token) const {
  *token = {.text = name, .markup = kind_};
  const TOKEN_ID* row = names.identify(name, &token->remainder);
  if (row) token->id = row->id;
  return row != nullptr;
}

// Where text has a meaning, indentation is text too, and only line ends are dropped.
void XML_READER::SkipBlanksBeforeTag() {
  if (kind_ == MKL::kHtml) return;
  const auto next = std::ranges::find_if_not(
      rest_, [&](char c) { return names_.text_row() ? c == '\n' || c == '\r' || c == 0 : IsBlankOrControl(c); });
  // Nothing is dropped unless a tag follows directly. With a text row, "\n<b>" loses its line end,
  // but "\n  <b>" keeps all three characters as text.
  if (next != rest_.end() && *next == '<') rest_ = {next, rest_.end()};
}

bool XML_READER::SkipComment() {
  if (!Accept("<!--")) return false;
  // For an unclosed comment find gives npos; the minimum then empties the rest, and the Accept
  // below fails.
  rest_.remove_prefix(std::min(rest_.find("-->"), rest_.size()));
  return Accept("-->") && spc_over();
}

XML_READER::Item XML_READER::get_element(ELEMENT* element) {
  // ReadTag appends, so attributes of the previous item must go when the caller reuses the
  // element.
  element->attributes.clear();
  for (SkipBlanksBeforeTag(); rest_.starts_with("<!"); SkipBlanksBeforeTag()) {
    // Other markup that begins with "<!" fails here as a syntax error.
    if (!SkipComment()) return kSyntaxError;
  }
  if (at_end()) return kEndOfDocument;
  // Must be tried before "<", which an end tag begins with as well.
  if (Accept("</")) return ReadEndTag(element);
  return Accept("<") ? ReadTag(element) : ReadText(element);
}

XML_READER::Item XML_READER::ReadText(ELEMENT* element) {
  if (!names_.text_row()) return kUnknownName;
  const std::string_view text = rest_.substr(0, rest_.find('<'));
  *static_cast<TOKEN*>(element) = {.id = names_.text_row()->id, .text = text, .markup = kind_};
  rest_.remove_prefix(text.size());
  // In XML a tag has to follow text, so text that runs to the end means a document cut short. In
  // HTML it is accepted.
  return at_end() && kind_ == MKL::kXml ? kSyntaxError : kText;
}

// Open elements are not tracked, so whether an end tag fits its start tag is for the caller to
// check.
XML_READER::Item XML_READER::ReadEndTag(ELEMENT* element) {
  if (!Identify(TakeName(">"), names_, element)) return kUnknownName;
  return spc_over() && Accept(">") ? kEndTag : kSyntaxError;
}

XML_READER::Item XML_READER::ReadTag(ELEMENT* element) {
  // The question mark is part of an instruction's name.
  const char* const name_start = rest_.data();
  const bool instruction = Accept("?");
  // These characters end the name and the attribute loop: "<br/>" gives the name "br" and leaves
  // "/>" to be accepted below.
  const std::string_view closers = instruction ? "?>" : "/>";
  TakeName(closers);
  if (!Identify({name_start, rest_.data()}, names_, element)) return kUnknownName;
  if (!spc_over()) return kSyntaxError;

  while (!at_end() && closers.find(rest_.front()) == std::string_view::npos) {
    // The entry is added before it is read, so after an error the last attribute may be half
    // filled.
    if (const std::optional<Item> error = get_attr_pair(names_, &element->attributes.emplace_back())) return *error;
  }
  if (!instruction) return Accept(">") ? kStartTag : Accept("/>") ? kEmptyTag : kSyntaxError;
  // The loop also stops at a bare ">" or at the end of the document; both give this separate
  // error, while a "?" without ">" is bad syntax.
  if (!Accept("?")) return kUnclosedInstruction;
  return Accept(">") ? kInstruction : kSyntaxError;
}

// Returns the error, if there is one.
std::optional<XML_READER::Item> XML_READER::get_attr_pair(const IDENTIFY_TOKEN& names, TOKEN* attribute) {
  if (!Identify(TakeName("="), names, attribute)) return kUnknownName;
  if (!eq_over() || at_end()) return kSyntaxError;

  const char first = rest_.front();
  const bool quoted = first == '"' || first == '\'';
  // An unquoted value runs to white space or ">", so a slash belongs to it: a=x/y> gives "x/y".
  const size_t end = quoted ? rest_.find(first, 1) : rest_.find_first_of(" \t\n\r>");
  if (end == std::string_view::npos) return kSyntaxError;
  attribute->is_attribute = true;
  attribute->text = rest_.substr(0, quoted ? end + 1 : end);
  rest_.remove_prefix(attribute->text.size());

  // Tabs and line ends may stand in a quoted value, but other control characters, NUL among them,
  // make it an error.
  const bool has_control =
      std::ranges::any_of(attribute->text, [](char c) { return IsBlankOrControl(c) && !IsXmlSpace(c); });
  if (has_control || !spc_over()) return kSyntaxError;
  return std::nullopt;
}

}  // namespace velmora
