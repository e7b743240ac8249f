#include "pdfread/content_limits.h"

#include "pdfread/jpx_pictures.h"

#include <Dict.h>
#include <Parser.h>
#include <Stream.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "pdfread/state_nesting.h"

namespace velmora::pdfread {
namespace {

// Poppler's parsing of content looks at the time-out only between operators, and reads white space, comments and
// strings a byte at a time: a megabyte of compressed spaces, a gigabyte of content without an operator, held a page
// for a minute and a half. The content of a real page has an operator every few dozen bytes; beyond a few pictures'
// worth of inline data, content that holds more than this many bytes for each of its operators is refused.
constexpr int64_t kContentBytesBeyondOperators = int64_t{1} << 24;
constexpr int64_t kMostBytesPerOperator = 1 << 12;
// Each word, number, bracket or string that Poppler cannot give to an operator costs it far more than its bytes: 10 MB
// of brackets opening arrays, 10 KB of the file, took 600 MB and seven seconds. An operator of a real page takes a few
// operands, or an array of a few hundred strings and numbers for a line of text; content that holds more than this
// many of them for each of its operators is refused.
constexpr int64_t kContentTokensBeyondOperators = int64_t{1} << 16;
constexpr int64_t kMostTokensPerOperator = 1 << 8;
// Poppler looks through every open marked span at each one that begins. The device that draws or reads a page stops
// it where the spans that it is told of nest too deep, but Poppler does not tell it of a span whose properties the
// page's resources hold by name: 3 KB of such spans that never end held a page for half a minute. They may nest as
// deep as the spans that the device counts.
constexpr int kDeepestNamedSpans = StateNesting::kDeepestMarks;

// A content's bytes as Poppler's lexer reads them, as far as what its parsing costs goes: how many bytes, words and
// operators it holds, and whether it has inline images at all.
class ContentBytes {
 public:
  void Read(const unsigned char* bytes, int count) {
    for (int i = 0; i < count; ++i) Take(bytes[i]);
    bytes_ += count;
  }
  // The streams of a content array are read as if white space stood between them.
  void EndPart() { Take(' '); }
  bool TooSparse() const {
    return bytes_ > kContentBytesBeyondOperators + kMostBytesPerOperator * operators_ ||
           tokens_ > kContentTokensBeyondOperators + kMostTokensPerOperator * operators_ ||
           named_spans_ > kDeepestNamedSpans;
  }
  bool HasInlineImages() const { return inline_images_; }

 private:
  enum class State { kBetween, kToken, kAngle, kComment, kString, kHexString, kImageData };

  static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }
  static bool IsDelimiter(int c) {
    return std::string_view("()<>[]{}/%").find(static_cast<char>(c)) != std::string_view::npos;
  }

  void Take(int c) {
    switch (state_) {
      case State::kToken:
        if (!IsSpace(c) && !IsDelimiter(c)) {
          if (token_length_ < kTokenKept) token_[token_length_] = static_cast<char>(c);
          ++token_length_;
          return;
        }
        EndToken();
        if (state_ == State::kImageData) return;
        break;
      case State::kAngle:
        // "<<" opens a dictionary; anything else a string of hexadecimal digits.
        state_ = c == '<' ? State::kBetween : c == '>' ? State::kBetween : State::kHexString;
        return;
      case State::kComment:
        if (c == '\n' || c == '\r') state_ = State::kBetween;
        return;
      case State::kString:
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '(') {
          ++string_depth_;
        } else if (c == ')' && --string_depth_ == 0) {
          state_ = State::kBetween;
        }
        return;
      case State::kHexString:
        if (c == '>') state_ = State::kBetween;
        return;
      case State::kImageData:
        // Poppler takes the image's data to end where "EI" first follows it.
        if (previous_ == 'E' && c == 'I') {
          state_ = State::kBetween;
          ++operators_;
        }
        previous_ = c;
        return;
      case State::kBetween: break;
    }
    Begin(c);
  }

  void Begin(int c) {
    if (IsSpace(c)) return;
    if (c == '%') {
      state_ = State::kComment;
      return;
    }
    ++tokens_;
    // Of the words, only a name that stands last before an operator names its properties.
    const bool word = !IsDelimiter(c) || c == '/';
    if (!word) name_last_ = false;
    if (c == '[' || c == ']' || c == '{' || c == '}' || c == '>' || c == ')') return;
    if (c == '(') {
      state_ = State::kString;
      string_depth_ = 1;
      escaped_ = false;
    } else if (c == '<') {
      state_ = State::kAngle;
    } else {
      state_ = State::kToken;
      token_[0] = static_cast<char>(c);
      token_length_ = 1;
    }
  }

  // A word that is no number and no name is an operator, or a keyword, which costs as little.
  void EndToken() {
    state_ = State::kBetween;
    const char first = token_[0];
    const bool name = first == '/';
    if (!(std::isalpha(static_cast<unsigned char>(first)) || first == '\'' || first == '"')) {
      name_last_ = name;
      return;
    }
    ++operators_;
    const bool named = std::exchange(name_last_, false);
    const std::string_view word(token_.data(), std::min<int64_t>(token_length_, kTokenKept));
    if (token_length_ == kTokenKept && (word == "BDC" || word == "BMC")) {
      spans_.push_back(word == "BDC" && named);
      named_spans_ += spans_.back();
    } else if (token_length_ == kTokenKept && word == "EMC" && !spans_.empty()) {
      named_spans_ -= spans_.back();
      spans_.pop_back();
    }
    if (token_length_ == 2 && token_[0] == 'I' && token_[1] == 'D') {
      inline_images_ = true;
      state_ = State::kImageData;
      previous_ = 0;
    }
  }

  static constexpr int kTokenKept = 3;
  State state_ = State::kBetween;
  std::array<char, kTokenKept> token_{};
  int64_t token_length_ = 0;
  int string_depth_ = 0;
  bool escaped_ = false;
  int previous_ = 0;
  int64_t bytes_ = 0, tokens_ = 0, operators_ = 0;
  bool inline_images_ = false;
  // Whether the last word was a name, and of each open marked span whether its properties are named.
  bool name_last_ = false;
  std::vector<bool> spans_;
  int named_spans_ = 0;
};

// Reads the content, a stream or an array of them, until its end or until it is found too sparse.
void ReadContent(Object& content, ContentBytes& bytes) {
  if (content.isArray()) {
    for (int i = 0; i < content.arrayGetLength() && !bytes.TooSparse(); ++i) {
      Object part = content.arrayGet(i);
      ReadContent(part, bytes);
      bytes.EndPart();
    }
    return;
  }
  if (!content.isStream()) return;
  Stream* stream = content.getStream();
  stream->reset();
  std::array<unsigned char, 1 << 14> buffer;
  for (int got = 1; got > 0 && !bytes.TooSparse();) {
    got = stream->doGetChars(static_cast<int>(buffer.size()), buffer.data());
    bytes.Read(buffer.data(), std::max(got, 0));
  }
  stream->close();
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

// Whether an inline image's data, from `content` at its start, is a JPEG 2000 picture far larger than any page.
bool InlineJpxTooLarge(Stream* content, const Object& dict) {
  Stream* data = (new EmbedStream(content, dict.copy(), false, 0))->addFilters(dict.getDict());
  const bool too_large = JpxPictureTooLarge(data);
  delete data;
  return too_large;
}

// Reads past an inline image's data to its end, as Poppler does.
void SkipToImageEnd(Stream* content) {
  for (int previous = 0, c = content->getChar(); c != EOF; previous = c, c = content->getChar()) {
    if (previous == 'E' && c == 'I') return;
  }
}

// Whether an inline image of `content`, a content stream or an array of them, declares far more bytes than the content
// holds after its dictionary. The content is parsed as Poppler parses it to draw it.
bool InlineImageDeclaresTooMuch(XRef* xref, Object& content) {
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
    if (InlineJpxTooLarge(data, dict)) return true;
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

}  // namespace

bool ContentTooCostly(XRef* xref, Object& content) {
  if (RepeatsContentParts(content)) return true;
  ContentBytes bytes;
  ReadContent(content, bytes);
  return bytes.TooSparse() || (bytes.HasInlineImages() && InlineImageDeclaresTooMuch(xref, content));
}

}  // namespace velmora::pdfread
