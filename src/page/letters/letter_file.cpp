// The current form of letter files; docs/letter-files.md describes it.
#include "page/letters/letter_file.h"

#include "support/file.h"

namespace velmora {
namespace {

constexpr std::string_view kSignature = "LCS3";
constexpr std::string_view kXmlSignature = "<?xm";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The fields of LETTEREXT, a letter for each. It lets a reader take records of an older or newer version.
constexpr std::string_view kExtDescriptor = "iiihh";

template <class Array>
void WriteCounted(ByteWriter& writer, const Array& array) {
  // The count is of elements, not bytes. Serialize passes the extension records as bytes, so for
  // them it is a byte count, as ReadExts expects.
  writer.Write(static_cast<uint32_t>(array.size()));
  writer.WriteBytes(BytesOf(array));
}

template <class Array>
Array ReadCounted(ByteReader& reader) {
  return reader.ReadArray<typename Array::value_type, Array>(reader.Read<uint32_t>());
}

// 0 for a descriptor with an unknown letter.
size_t RecordSize(std::string_view descriptor) {
  // Sizes are summed without padding: "iiihh" gives 4 + 4 + 4 + 2 + 2 = 16, the size of LETTEREXT.
  size_t size = 0;
  for (const char field : descriptor) {
    switch (field) {
      case 'c': size += 1; break;
      case 'C':
      case 'h': size += 2; break;
      case 'f':
      case 'i': size += 4; break;
      default: return 0;
    }
  }
  return size;
}

// The section is optional: what does not look like one is left unread, and one of other fields is skipped.
std::vector<LETTEREXT> ReadExts(ByteReader& reader) {
  if (reader.AtEnd()) return {};
  const size_t section_start = reader.Position();
  const auto descriptor = reader.ReadArray<char, std::string>(reader.Read<uint8_t>());
  const auto byte_count = reader.Read<uint32_t>();
  const size_t record_size = RecordSize(descriptor);
  // The test for 0 also covers an empty descriptor and must come before the division. A section of
  // 40 bytes with 16-byte records is refused, as 40 is no multiple of 16.
  if (record_size == 0 || byte_count % record_size != 0) {
    // CLetterCont::Read places the file by the reader's position, so going back leaves these bytes
    // to whoever reads on.
    reader.Seek(section_start);
    return {};
  }

  // The records are taken before their fields are compared, so a section with other fields is
  // still passed over.
  const ByteSpan records = reader.Take(byte_count);
  // One descriptor must begin with the other. Records of "iii" fill the first three fields and
  // leave link and reserved 0; of "iiihhi" the last four bytes are dropped; "ihi" matches neither
  // way.
  if (!descriptor.starts_with(kExtDescriptor) && !kExtDescriptor.starts_with(descriptor)) return {};
  std::vector<LETTEREXT> exts(records.size() / record_size);
  for (size_t i = 0; i < exts.size(); ++i) {
    std::memcpy(static_cast<void*>(&exts[i]), &records[i * record_size], std::min(record_size, sizeof(LETTEREXT)));
  }
  return exts;
}

}  // namespace

// The order of the sections is the file format, and Parse reads them in the same order. Letters
// are written as raw records, so a change to their layout changes the files.
Bytes CLetterCont::Serialize() const {
  ByteWriter writer;
  writer.WriteBytes(BytesOf(kSignature));
  WriteCounted(writer, letters_);
  WriteCounted(writer, choices_);
  WriteCounted(writer, suggestions_);
  WriteCounted(writer, strings_);
  WriteCounted(writer, colours_);
  writer.Write(static_cast<uint8_t>(kExtDescriptor.size()));
  writer.WriteBytes(BytesOf(kExtDescriptor));
  WriteCounted(writer, BytesOf(exts_));
  return writer.Release();
}

RECERR CLetterCont::Parse(ByteReader& reader) {
  const auto signature = reader.ReadArray<char, std::string>(kSignature.size());
  // A signature cut short by the end of the input is not judged here but left to the Ok check
  // after the letters.
  if (reader.Ok() && signature != kSignature) return SetError(API_FILEFORMAT_ERR);
  const auto count = reader.Read<int32_t>();
  if (count < 0) return SetError(API_FILEFORMAT_ERR);

  // Reading into a separate store leaves this one untouched when the header or the letters fail.
  CLetterCont parsed;
  parsed.letters_ = reader.ReadArray<LETTER>(count);
  if (!reader.Ok()) return SetError(FILE_EOF_ERR);

  // The oldest files end with their letters.
  if (reader.Holds(sizeof(uint32_t))) {
    parsed.PutChoiceStr(ReadCounted<std::u16string>(reader));
    parsed.PutSuggStr(ReadCounted<std::u16string>(reader));
    parsed.PutFontFaceStr(ReadCounted<std::string>(reader));
    parsed.PutColours(ReadCounted<std::vector<COLORREF>>(reader));
    parsed.PutExts(ReadExts(reader));
  }
  // This needs all the pools in place, since it checks each reference against their sizes.
  parsed.ClearBadReferences();
  *this = std::move(parsed);
  // When only a later section is cut short, the store has already taken the letters, and the
  // caller gets them together with the error.
  if (!reader.Ok()) return SetError(FILE_EOF_ERR);
  return Empty() ? NO_TXT_WARN : REC_OK;
}

RECERR CLetterCont::Deserialize(ByteSpan bytes) {
  ByteReader reader(bytes);
  return Parse(reader);
}

RECERR CLetterCont::Write(File& file) const { return file.Write(Serialize()); }

RECERR CLetterCont::Read(File& file) {
  // The rest of the file is read at once, but the letters may end sooner. The final seek puts the
  // file just behind what Parse used, also after a failure.
  const uint64_t start = file.Tell();
  Bytes bytes;
  RETURN_IF_FAILED(file.ReadBytes(file.Remaining(), &bytes));
  ByteReader reader(bytes);
  const RECERR result = Parse(reader);
  file.Seek(start + reader.Position());
  return result;
}

RECERR OcrWriteLcs(const CLetterCont* store, const std::string& name) {
  return name.empty() ? REC_OK : ReplaceFile(name, store ? store->Serialize() : Bytes());
}

RECERR OcrReadLcs3(CLetterCont& store, const std::string& name) {
  File file;
  RETURN_IF_FAILED(file.Open(name, OpenMode::kRead));
  return store.Read(file);
}

RECERR OcrReadLcs(CLetterCont& store, const std::string& name) {
  File file;
  RETURN_IF_FAILED(file.Open(name, OpenMode::kRead));
  // Seven bytes: a byte order mark of three and a signature of four. A shorter file fills only
  // `length` of them.
  char start[kByteOrderMark.size() + kSignature.size()];
  size_t length = 0;
  RETURN_IF_FAILED(file.ReadSome(start, sizeof start, &length));
  file.Seek(0);

  std::string_view signature(start, length);
  // The mark is skipped for the comparison only; the readers still start at the file's first byte.
  if (signature.starts_with(kByteOrderMark)) signature.remove_prefix(kByteOrderMark.size());
  if (signature.starts_with(kSignature)) return store.Read(file);
  // Whatever has neither signature, even an empty file, goes to the reader of the "LCS2" form.
  return signature.starts_with(kXmlSignature) ? OcrReadXdoc(store, name) : OcrReadLcs2(store, file);
}

}  // namespace velmora
