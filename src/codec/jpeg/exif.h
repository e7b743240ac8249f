// The entries of image file directories, which TIFF files and EXIF blocks share, and their way into a metadata tree.
#pragma once

#include <string>

#include "support/bytes.h"

namespace velmora {

class CStsTreeNode;

enum class FieldType : uint16_t {
  kByte = 1,
  kAscii,
  kShort,
  kLong,
  kRational,
  kSignedByte,
  kUndefined,
  kSignedShort,
  kSignedLong,
  kSignedRational,
  kFloat,
  kDouble,
};

// 0 for an unknown type.
size_t ElementSize(FieldType type);

struct IfdEntry {
  static constexpr size_t kSize = 12;
  static constexpr size_t kInlineBytes = 4;

  // Reads the fields, but not the values.
  explicit IfdEntry(ByteReader& reader);

  uint64_t ValueBytes() const { return uint64_t{count} * ElementSize(type); }
  bool HasValuesAtOffset() const { return ValueBytes() > kInlineBytes; }
  // Fills the sequences of the entry's type from its ValueBytes() bytes.
  void DecodeValues(ByteSpan data, std::endian order);
  // The text of an ASCII entry, up to its first zero. A text that lacks its terminating zero is kept whole rather
  // than losing its last character.
  std::string Text() const;

  uint16_t tag = 0;
  FieldType type{};
  uint32_t count = 0;
  uint32_t offset = 0;            // the value field as a number
  std::vector<uint32_t> numbers;  // the integer types and ASCII; numerator and denominator of each rational
  std::vector<double> reals;      // the rational and floating-point types
  Bytes bytes;                    // the undefined type
};

enum class ExifDirectory { kImage, kPhoto, kGps, kInteroperability };

// The entries that point to the other directories.
inline constexpr uint16_t kExifPointerTag = 0x8769;
inline constexpr uint16_t kGpsPointerTag = 0x8825;
inline constexpr uint16_t kInteroperabilityPointerTag = 0xA005;

// Such as "Exif.Image.Make"; empty for a tag that has no name.
std::string ExifKey(ExifDirectory directory, uint16_t tag);

// Adds the entry's values as a read-only setting. A key that exists keeps its value.
void AddTagSetting(CStsTreeNode& node, const std::string& key, const IfdEntry& entry);

// Adds the entries of a JPEG APP1 segment, without its marker and length. Whatever is no sound EXIF data is left out.
void ReadExifSegment(ByteSpan segment, CStsTreeNode& node);

}  // namespace velmora
