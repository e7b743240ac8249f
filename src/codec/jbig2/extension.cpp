// Extension segments: only comments of single-byte characters are understood. Extensions that a stream marks as not
// necessary for its pages, such as comments of other characters, are passed over.
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {
namespace {

constexpr uint32_t kAsciiComment = 0x20000000;
// Set in the type of an extension without which the pages cannot be decoded.
constexpr uint32_t kNecessary = 0x80000000;

int ReadString(DataSource& source, std::string* text) {
  text->clear();
  for (;;) {
    uint8_t byte = 0;
    if (const int failure = source.GetByte(&byte); failure != kOk) return failure;
    if (byte == 0) return kOk;
    text->push_back(static_cast<char>(byte));
  }
}

}  // namespace

int jb2DecodeExtension(JB2File& file, DataSource& source, Segment& segment) {
  constexpr std::string_view kWhere = "jb2DecodeExtension()";
  uint32_t kind = 0;
  JB2_TRY(file.reporter, kWhere, source.ReadU32(&kind));
  if (kind != kAsciiComment) {
    // The rest of the data part is passed over by the caller, which needs its length for that.
    if ((kind & kNecessary) == 0 && segment.data_length != kUnknownLength) return kOk;
    return file.Fail(kBadStream, kWhere, "unrecognised segment type");
  }
  Comment comment;
  for (;;) {
    std::string name, value;
    JB2_TRY(file.reporter, "decASCIIComment()", ReadString(source, &name));
    if (name.empty()) break;
    JB2_TRY(file.reporter, "decASCIIComment()", ReadString(source, &value));
    comment.pairs.emplace_back(std::move(name), std::move(value));
  }
  segment.data = std::move(comment);
  return kOk;
}

}  // namespace velmora::jbig2
