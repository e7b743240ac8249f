#include "pdfread/drawing_limits.h"

#include <Dict.h>
#include <Parser.h>
#include <Stream.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::pdfread {
namespace {

// How deep the procedures of a calculator function may nest. Poppler parses each nested procedure by calling itself,
// so that a few hundred bytes of braces nested a hundred thousand deep overflow the stack of the thread that draws the
// page; the calculator functions that documents carry nest a few levels.
constexpr int kDeepestCalculatorNesting = 1000;
constexpr int kCalculatorFunction = 4;

// Splash evaluates a function shading's function at each pixel that it covers, running every operation of a calculator
// function each time: 1 KB of forty thousand operations held a page for seconds at 150 dpi, and a few kilobytes more
// for hours, with no time-out between the pixels. The calculator functions that documents carry run tens of operations;
// this many keep the drawing of a page to seconds.
constexpr int kMostCalculatorOperations = 1 << 14;

// Whether a calculator function nests too deep or runs too many operations.
bool CalculatorTooLarge(Stream* stream) {
  stream->reset();
  int depth = 0, operations = 0;
  bool in_word = false, too_large = false;
  for (int c = stream->getChar(); c != EOF && !too_large; c = stream->getChar()) {
    const bool brace = c == '{' || c == '}';
    if (c == '{') ++depth;
    if (c == '}') depth -= depth > 0;
    const bool word = !brace && !std::isspace(c);
    if (word && !in_word) ++operations;
    in_word = word;
    too_large = depth > kDeepestCalculatorNesting || operations > kMostCalculatorOperations;
  }
  stream->close();
  return too_large;
}

// Poppler parses the functions that a stitching function joins by calling itself, anew wherever one is named: a chain
// of them deeper than the stack holds ended the process, and 5 KB of functions that each join the next one twice,
// thirty deep, asked for a billion of them and gigabytes. A page's functions are refused where they would nest deeper
// than a calculator function may, or ask for more parsed functions than any drawing joins.
constexpr int kStitchingFunction = 3;
constexpr int64_t kMostStitchedFunctions = int64_t{1} << 16;

bool IsFunctionOf(Dict* dict, int type) {
  const Object found = dict->lookup("FunctionType");
  return found.isInt() && found.getInt() == type;
}

class StitchedFunctions {
 public:
  explicit StitchedFunctions(XRef* xref) : xref_(xref) {}

  bool TooMany(const Object& function) { return Parsed(function, 0) > kMostStitchedFunctions; }

 private:
  // How many functions Poppler parses for `function` at `depth`, or more than the bound once it is passed.
  int64_t Parsed(const Object& function, int depth) {
    if (depth > kDeepestCalculatorNesting) return kMostStitchedFunctions + 1;
    if (function.isRef()) {
      const Ref ref = function.getRef();
      if (const auto known = parsed_.find(ref); known != parsed_.end()) return known->second;
      // A function that joins itself is refused by Poppler, and costs one parse here.
      parsed_[ref] = 1;
      return parsed_[ref] = Parsed(function.fetch(xref_), depth + 1);
    }
    Dict* dict = function.isDict() ? function.getDict() : function.isStream() ? function.streamGetDict() : nullptr;
    if (!dict || !IsFunctionOf(dict, kStitchingFunction)) return 1;
    const Object& parts = dict->lookupNF("Functions");
    if (!parts.isArray()) return 1;
    int64_t parsed = 1;
    for (int i = 0; i < parts.arrayGetLength() && parsed <= kMostStitchedFunctions; ++i) {
      parsed += Parsed(parts.arrayGetNF(i), depth + 1);
    }
    return parsed;
  }

  XRef* xref_;
  std::map<Ref, int64_t> parsed_;
};

// Poppler enters each code of a code map's ranges one by one: a range of all four-byte codes, a few bytes of the file,
// took 8 GB and ended the process. A code map may cover more codes than the two-byte codes that fonts use, as maps of
// four-byte Unicode codes do, but no map covers more than this many.
constexpr int64_t kMostMappedCodes = int64_t{1} << 22;

enum class MapSection { kNone, kRanges };

// The reading of a code map's words and hexadecimal strings, enough to find its ranges.
class CodeMapTokens {
 public:
  explicit CodeMapTokens(Stream* stream) : stream_(stream) {}

  // The next word, `<...>` string (with its brackets) or bracket; empty at the end.
  std::string Next() {
    SkipSpaceAndComments();
    std::string token;
    const int first = stream_->getChar();
    if (first == EOF) return token;
    token += static_cast<char>(first);
    if (first == '<') {
      for (int c = stream_->getChar(); c != EOF && c != '>'; c = stream_->getChar()) {
        if (!std::isspace(c) && token.size() < kLongestToken) token += static_cast<char>(c);
      }
      return token + '>';
    }
    if (IsDelimiter(first)) return token;
    while (stream_->lookChar() != EOF && !IsDelimiter(stream_->lookChar()) && !std::isspace(stream_->lookChar())) {
      const int c = stream_->getChar();
      if (token.size() < kLongestToken) token += static_cast<char>(c);
    }
    return token;
  }

  void SkipPast(std::string_view closing) {
    std::string token;
    do {
      token = Next();
    } while (!token.empty() && token != closing);
  }

 private:
  static constexpr size_t kLongestToken = 64;
  static bool IsDelimiter(int c) {
    return std::string_view("<>[]{}()/%").find(static_cast<char>(c)) != std::string_view::npos;
  }
  void SkipSpaceAndComments() {
    for (int c = stream_->lookChar(); c != EOF; c = stream_->lookChar()) {
      if (c == '%') {
        while (c != EOF && c != '\n' && c != '\r') c = stream_->getChar();
      } else if (std::isspace(c)) {
        stream_->getChar();
      } else {
        return;
      }
    }
  }

  Stream* stream_;
};

// The code of a `<...>` string: its last four bytes, as codes are at most four bytes long.
std::optional<uint32_t> CodeOf(const std::string& token) {
  if (token.size() < 2 || token.front() != '<') return std::nullopt;
  uint32_t code = 0;
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    const int digit = std::isdigit(token[i])    ? token[i] - '0'
                      : std::isxdigit(token[i]) ? std::tolower(token[i]) - 'a' + 10
                                                : -1;
    if (digit < 0) return std::nullopt;
    code = code << 4 | static_cast<uint32_t>(digit);
  }
  return code;
}

bool MapsTooManyCodes(Stream* stream) {
  stream->reset();
  CodeMapTokens tokens(stream);
  int64_t mapped = 0;
  bool in_ranges = false;
  for (std::string token = tokens.Next(); !token.empty() && mapped <= kMostMappedCodes; token = tokens.Next()) {
    if (token == "begincidrange" || token == "beginbfrange" || token == "beginnotdefrange") in_ranges = true;
    if (token == "endcidrange" || token == "endbfrange" || token == "endnotdefrange") in_ranges = false;
    if (!in_ranges || token.front() != '<') continue;
    const std::optional<uint32_t> low = CodeOf(token), high = CodeOf(tokens.Next());
    if (low && high && *high >= *low) mapped += int64_t{*high} - *low + 1;
    // What the range maps to: a number, a string, or an array of strings.
    if (tokens.Next() == "[") tokens.SkipPast("]");
  }
  stream->close();
  return mapped > kMostMappedCodes;
}

// An inline image lies in the content of a page, and Poppler skips over its data wherever it is not drawn, as in the
// reading of glyphs, by reading as many bytes as the image declares one by one, with no time-out between them: an image
// that declares billions of bytes in a file of a few held a page for seconds. The data of a real inline image follows
// its dictionary, and the content may hold less than it declares only by what a damaged file cuts away; an image that
// declares more than this many bytes beyond the rest of its content is refused.
constexpr int64_t kMostMissingInlineBytes = int64_t{1} << 20;
// What is read of an inline image's data to see whether it holds what it declares: past this, the data is taken to
// hold it, as reading more of it costs Poppler as much as the bytes that its filters give.
constexpr int64_t kMostInlineBytesCounted = int64_t{1} << 28;
constexpr int kBitsPerByte = 8;
constexpr int kMostBitsPerComponent = 16;

// The least number of colour components that an inline image's colour space has: a space named among the page's
// resources has at least one.
int LeastComponents(const Object& space) {
  if (!space.isName()) return 1;
  const std::string_view name = space.getName();
  if (name == "RGB" || name == "DeviceRGB" || name == "CalRGB" || name == "Lab") return 3;
  if (name == "CMYK" || name == "DeviceCMYK") return 4;
  return 1;
}

Object LookupEither(Dict* dict, const char* abbreviation, const char* name) {
  Object found = dict->lookup(abbreviation);
  if (found.isNull()) found = dict->lookup(name);
  return found;
}

// The bytes that Poppler skips for an inline image of dictionary `dict`, at least; 0 when it draws nothing of it, as
// for samples of more bits than it reads.
int64_t DeclaredInlineBytes(Dict* dict) {
  const Object width = LookupEither(dict, "W", "Width"), height = LookupEither(dict, "H", "Height");
  if (!width.isInt() || !height.isInt() || width.getInt() < 1 || height.getInt() < 1) return 0;
  const Object mask = LookupEither(dict, "IM", "ImageMask");
  const bool stencil = mask.isBool() && mask.getBool();
  const Object bits = LookupEither(dict, "BPC", "BitsPerComponent");
  if (!stencil && (!bits.isInt() || bits.getInt() < 1 || bits.getInt() > kMostBitsPerComponent)) return 0;
  const int64_t row_bits =
      int64_t{width.getInt()} * (stencil ? 1 : bits.getInt() * LeastComponents(LookupEither(dict, "CS", "ColorSpace")));
  const int64_t row_bytes = (row_bits + kBitsPerByte - 1) / kBitsPerByte;
  if (row_bytes > std::numeric_limits<int64_t>::max() / height.getInt()) return std::numeric_limits<int64_t>::max();
  return height.getInt() * row_bytes;
}

// How many bytes the inline image's data gives through its filters, from `content` at its start, to the end of the
// content or `wanted` bytes.
int64_t HeldInlineBytes(Stream* content, Object dict, int64_t wanted) {
  Dict* filters = dict.getDict();
  Stream* data = (new EmbedStream(content, std::move(dict), false, 0))->addFilters(filters);
  data->reset();
  std::array<unsigned char, 1 << 14> buffer;
  int64_t held = 0;
  for (int got = 1; got > 0 && held < wanted;) {
    got = data->doGetChars(static_cast<int>(buffer.size()), buffer.data());
    held += std::max(got, 0);
  }
  data->close();
  delete data;
  return held;
}

// Reads past an inline image's data to its end, as Poppler does.
void SkipToImageEnd(Stream* content) {
  for (int previous = 0, c = content->getChar(); c != EOF; previous = c, c = content->getChar()) {
    if (previous == 'E' && c == 'I') return;
  }
}

// Whether the bytes of `content` hold the start of an inline image's data at all; most content has none, and is not
// parsed.
bool MayHoldInlineImages(Object& content) {
  if (content.isStream()) {
    Stream* stream = content.getStream();
    stream->reset();
    std::array<unsigned char, 1 << 14> buffer;
    bool found = false;
    int previous = 0;
    for (int got = stream->doGetChars(static_cast<int>(buffer.size()), buffer.data()); got > 0 && !found;
         got = stream->doGetChars(static_cast<int>(buffer.size()), buffer.data())) {
      for (int i = 0; i < got && !found; previous = buffer[i++]) found = previous == 'I' && buffer[i] == 'D';
    }
    stream->close();
    return found;
  }
  if (!content.isArray()) return false;
  for (int i = 0; i < content.arrayGetLength(); ++i) {
    Object part = content.arrayGet(i);
    if (MayHoldInlineImages(part)) return true;
  }
  return false;
}

// Whether an inline image of `content`, a content stream or an array of them, declares far more bytes than the content
// holds after its dictionary. The content is parsed as Poppler parses it to draw it.
bool InlineImageDeclaresTooMuch(XRef* xref, Object& content) {
  if (!MayHoldInlineImages(content)) return false;
  Parser parser(xref, &content, false);
  for (Object token = parser.getObj(); !token.isEOF(); token = parser.getObj()) {
    if (!token.isCmd("BI")) continue;
    Object dict(new Dict(xref));
    Object key = parser.getObj();
    for (; !key.isCmd("ID") && !key.isEOF(); key = parser.getObj()) {
      if (key.isName()) dict.dictAdd(key.getName(), parser.getObj());
    }
    Stream* data = parser.getStream();
    if (key.isEOF() || !data) return false;
    const int64_t declared = DeclaredInlineBytes(dict.getDict());
    if (declared > kMostMissingInlineBytes) {
      const int64_t wanted = std::min(declared - kMostMissingInlineBytes, kMostInlineBytesCounted);
      if (HeldInlineBytes(data, std::move(dict), wanted) < wanted) return true;
    }
    SkipToImageEnd(data);
  }
  return false;
}

// Poppler reads the streams of a page's content array one by one, each of them anew wherever the array names it: an
// array that named one stream two hundred thousand times, a megabyte of the file, held a page for ten seconds. The
// parts of a page's content are its own; an array that names its parts again more often than this is refused.
constexpr int kMostRepeatedContentParts = 1 << 12;

bool RepeatsContentParts(const Object& content) {
  if (!content.isArray()) return false;
  std::set<Ref> parts;
  int repeated = 0;
  for (int i = 0; i < content.arrayGetLength() && repeated <= kMostRepeatedContentParts; ++i) {
    const Object& part = content.arrayGetNF(i);
    if (part.isRef() && !parts.insert(part.getRef()).second) ++repeated;
  }
  return repeated > kMostRepeatedContentParts;
}

// What an object is named as by the dictionary or array that holds it.
enum class Role { kOther, kCodeMap, kContent };

// The keys under which a font names its code maps, and a code map the map it builds on.
bool NamesCodeMap(std::string_view key) { return key == "Encoding" || key == "ToUnicode" || key == "UseCMap"; }
// The keys under which a page or an annotation names what it draws, and a Type 3 font the drawings of its glyphs.
bool NamesContent(std::string_view key) { return key == "Contents" || key == "AP" || key == "CharProcs"; }

// Each object to look at, and what it is named as.
using Pending = std::vector<std::pair<Object, Role>>;

// The values of a dictionary, but for the page tree above it, which leads to every page of the document. The values of
// a dictionary named as content, such as the appearances of an annotation, are content in turn.
void PushValues(Dict* dict, Role role, Pending& pending) {
  for (int i = 0; i < dict->getLength(); ++i) {
    const std::string_view key = dict->getKey(i);
    if (key == "Parent") continue;
    const Role value_role = role == Role::kContent ? role
                            : NamesCodeMap(key)    ? Role::kCodeMap
                            : NamesContent(key)    ? Role::kContent
                                                   : Role::kOther;
    pending.emplace_back(dict->getValNF(i).copy(), value_role);
  }
}

// Forms and tiling patterns are drawn from content of their own, whatever names them.
bool IsContentStream(Dict* dict) {
  const Object type = dict->lookup("PatternType");
  return dict->is("Form") || dict->lookup("Subtype").isName("Form") || (type.isInt() && type.getInt() == 1);
}

// Whether content asks Poppler for far more work than its bytes describe.
bool ContentTooCostly(XRef* xref, Object& content) {
  return RepeatsContentParts(content) || InlineImageDeclaresTooMuch(xref, content);
}

// Whether a function, a code map or content that the page can reach asks for too much: through its resources, those
// it inherits, its annotations' drawings and whatever they name, each object once. Other pages, which links and
// threads lead to, are left to their own drawing.
bool ReachesTooMuch(XRef* xref, Ref page, const Object& resources) {
  std::set<Ref> seen = {page};
  StitchedFunctions stitched(xref);
  Pending pending;
  pending.emplace_back(resources.copy(), Role::kOther);
  if (Object own = xref->fetch(page); own.isDict()) PushValues(own.getDict(), Role::kOther, pending);
  while (!pending.empty()) {
    auto [object, role] = std::move(pending.back());
    pending.pop_back();
    if (object.isRef()) {
      if (!seen.insert(object.getRef()).second) continue;
      object = object.fetch(xref);
    }
    if (object.isArray()) {
      // A page's content array is parsed whole, as Poppler parses it; its streams are looked at no further.
      if (role == Role::kContent && ContentTooCostly(xref, object)) return true;
      for (int i = 0; i < object.arrayGetLength(); ++i) {
        const Object& item = object.arrayGetNF(i);
        if (role == Role::kContent && item.isRef()) {
          seen.insert(item.getRef());
        } else {
          pending.emplace_back(item.copy(), Role::kOther);
        }
      }
      continue;
    }
    if (!object.isDict() && !object.isStream()) continue;
    Dict* dict = object.isDict() ? object.getDict() : object.streamGetDict();
    if (object.isDict() && dict->is("Page")) continue;
    if (object.isStream() && IsFunctionOf(dict, kCalculatorFunction) && CalculatorTooLarge(object.getStream()))
      return true;
    if (IsFunctionOf(dict, kStitchingFunction) && stitched.TooMany(object)) return true;
    if (object.isStream() && (role == Role::kCodeMap || dict->is("CMap")) && MapsTooManyCodes(object.getStream()))
      return true;
    if (object.isStream() && (role == Role::kContent || IsContentStream(dict)) && ContentTooCostly(xref, object))
      return true;
    PushValues(dict, object.isStream() ? Role::kOther : role, pending);
  }
  return false;
}

}  // namespace

bool WithinPopplerLimits(XRef* xref, Ref page, const Object& resources) {
  return !ReachesTooMuch(xref, page, resources);
}

}  // namespace velmora::pdfread
