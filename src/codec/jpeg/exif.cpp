/*
 * Turns the EXIF data of a JPEG segment into read-only settings under a metadata tree node.
 * ReadExifSegment checks the signature and byte order, then an ExifBlock walks the image directory
 * and the further directories whose offsets it met on the way. For each entry it reads the fields,
 * finds the value bytes, decodes them into the vector that suits the type and lets SettingOf
 * choose a setting by type and number of values. Damage ends the walk, but settings added before
 * it stay in the tree.
 */
#include "codec/jpeg/exif.h"

#include "support/settings/tree.h"

namespace velmora {
namespace {

constexpr unsigned kMetadataFlags = STS_READONLY | STS_RESOURCE;
constexpr size_t kTiffHeaderBytes = 8;

// The data sets the number of values: 7 bytes of a two-byte type give 3. A signed -1 is held in a
// uint32_t as 0xFFFFFFFF and becomes -1 again when SettingOf converts it to int.
template <class Stored, class Value>
void ReadValues(ByteReader& reader, std::vector<Value>& values) {
  values.resize(reader.Remaining() / sizeof(Stored));
  for (Value& value : values) value = static_cast<Value>(reader.Read<Stored>());
}

// Word gives the stored bits their sign: 1 and 0xFFFFFFFE make -0.5 as int32_t. A zero denominator
// gives 0 instead of a division by zero, and a last number without a partner is dropped.
template <class Word>
std::vector<double> Quotients(const std::vector<uint32_t>& pairs) {
  std::vector<double> quotients;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const double denominator = static_cast<Word>(pairs[i + 1]);
    quotients.push_back(denominator == 0 ? 0 : static_cast<Word>(pairs[i]) / denominator);
  }
  return quotients;
}

std::unique_ptr<CBaseSettingData> SettingOf(const IfdEntry& entry) {
  if (entry.type == FieldType::kAscii) return std::make_unique<CStringSettingData>(kMetadataFlags, entry.Text());
  if (entry.type == FieldType::kRational || entry.type == FieldType::kSignedRational) {
    if (entry.reals.size() == 1) return std::make_unique<CDoubleSettingData>(kMetadataFlags, entry.reals.front());
    return std::make_unique<CDoubleArraySettingData>(kMetadataFlags, entry.reals);
  }
  std::vector<int> values(entry.numbers.begin(), entry.numbers.end());
  // Undefined data leaves `numbers` empty, so each of its bytes becomes one int here.
  if (entry.type == FieldType::kUndefined) values.assign(entry.bytes.begin(), entry.bytes.end());
  if (values.size() == 1) return std::make_unique<CIntSettingData>(kMetadataFlags, values.front());
  return std::make_unique<CIntArraySettingData>(kMetadataFlags, std::move(values));
}

// The TIFF structure inside an EXIF segment.
class ExifBlock {
 public:
  ExifBlock(ByteSpan block, std::endian order, CStsTreeNode& node) : block_(block), order_(order), node_(node) {}

  // The image directory comes first because it supplies offsets for the others, where 0 means that
  // no pointer was met. A damaged directory keeps those after it from being read.
  void Read(uint32_t first_directory) {
    if (!ReadDirectory(ExifDirectory::kImage, first_directory)) return;
    if (photo_ != 0 && !ReadDirectory(ExifDirectory::kPhoto, photo_)) return;
    if (gps_ != 0 && !ReadDirectory(ExifDirectory::kGps, gps_)) return;
    if (interoperability_ != 0) ReadDirectory(ExifDirectory::kInteroperability, interoperability_);
  }

 private:
  static bool IsExifType(FieldType type) {
    return type >= FieldType::kByte && type <= FieldType::kSignedRational && type != FieldType::kSignedByte &&
           type != FieldType::kSignedShort;
  }

  // Returns false on damage. Read calls this at most once for each kind of directory, so offsets
  // that point back to an earlier one can't cause a loop.
  bool ReadDirectory(ExifDirectory directory, uint32_t offset) {
    constexpr uint32_t kMostValues = 1024;
    // Offsets count from the TIFF header, and what they point to follows it.
    if (offset < kTiffHeaderBytes) return false;
    ByteReader reader(block_, order_);
    reader.Seek(offset);
    for (int left = reader.Read<uint16_t>(); left > 0; --left) {
      IfdEntry entry(reader);
      if (!reader.Ok() || !IsExifType(entry.type)) return false;
      if (entry.tag == kExifPointerTag) photo_ = entry.offset;
      if (entry.tag == kGpsPointerTag) gps_ = entry.offset;
      if (entry.tag == kInteroperabilityPointerTag) interoperability_ = entry.offset;
      // An entry whose values lie outside the block is damage, whatever its tag: the directory ends there.
      ByteReader values(block_);
      // Values of up to 4 bytes sit in the entry's last field, which the reader has just passed:
      // two shorts are found there, while three need 6 bytes and lie at the offset.
      values.Seek(entry.HasValuesAtOffset() ? entry.offset : reader.Position() - IfdEntry::kInlineBytes);
      const ByteSpan data = values.Take(entry.ValueBytes());
      if (!values.Ok() || (entry.HasValuesAtOffset() && entry.offset < kTiffHeaderBytes)) return false;
      const std::string key = ExifKey(directory, entry.tag);
      // Comes after the bounds check, so an entry that would be skipped can still end the
      // directory.
      if (key.empty() || entry.count > kMostValues) continue;
      entry.DecodeValues(data, order_);
      AddTagSetting(node_, key, entry);
    }
    return reader.Ok();
  }

  ByteSpan block_;
  std::endian order_;
  CStsTreeNode& node_;
  uint32_t photo_ = 0;
  uint32_t gps_ = 0;
  uint32_t interoperability_ = 0;
};

}  // namespace

size_t ElementSize(FieldType type) {
  // Indexed by the type's number; the leading 0 is for type 0, which the enum doesn't have.
  constexpr uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type <= FieldType::kDouble ? kSizes[static_cast<int>(type)] : 0;
}

// Members initialize in the order of their declaration, so tag, type, count and offset must stay
// declared in the order in which an entry stores them.
IfdEntry::IfdEntry(ByteReader& reader)
    : tag(reader.Read<uint16_t>()),
      type(reader.Read<FieldType>()),
      count(reader.Read<uint32_t>()),
      offset(reader.Read<uint32_t>()) {}

void IfdEntry::DecodeValues(ByteSpan data, std::endian order) {
  ByteReader reader(data, order);
  switch (type) {
    case FieldType::kByte:
    case FieldType::kAscii: return ReadValues<uint8_t>(reader, numbers);
    case FieldType::kSignedByte: return ReadValues<int8_t>(reader, numbers);
    case FieldType::kShort: return ReadValues<uint16_t>(reader, numbers);
    case FieldType::kSignedShort: return ReadValues<int16_t>(reader, numbers);
    case FieldType::kLong:
    case FieldType::kSignedLong: return ReadValues<uint32_t>(reader, numbers);
    case FieldType::kUndefined: return bytes.assign(data.begin(), data.end());
    case FieldType::kFloat: return ReadValues<float>(reader, reals);
    case FieldType::kDouble: return ReadValues<double>(reader, reals);
    case FieldType::kRational:
    case FieldType::kSignedRational:
      ReadValues<uint32_t>(reader, numbers);
      reals = type == FieldType::kRational ? Quotients<uint32_t>(numbers) : Quotients<int32_t>(numbers);
  }
}

std::string IfdEntry::Text() const { return {numbers.begin(), std::ranges::find(numbers, 0u)}; }

void AddTagSetting(CStsTreeNode& node, const std::string& key, const IfdEntry& entry) {
  node.AddChildNode(key, SettingOf(entry));
}

void ReadExifSegment(ByteSpan segment, CStsTreeNode& node) {
  constexpr size_t kSignatureBytes = 6;
  constexpr uint16_t kTiffIdentifier = 42;
  // The comparison takes 5 bytes, including the zero after the letters. The length test covers the
  // indexing and the header reads below.
  if (segment.size() < kSignatureBytes + kTiffHeaderBytes || std::memcmp(segment.data(), "Exif", sizeof "Exif") != 0)
    return;
  const ByteSpan block = segment.subspan(kSignatureBytes);
  if (block[0] != block[1] || (block[0] != 'I' && block[0] != 'M')) return;
  const std::endian order = block[0] == 'I' ? std::endian::little : std::endian::big;
  ByteReader header(block.subspan(2), order);
  if (header.Read<uint16_t>() != kTiffIdentifier) return;
  if (const auto first = header.Read<uint32_t>(); first >= kTiffHeaderBytes) ExifBlock(block, order, node).Read(first);
}

}  // namespace velmora
