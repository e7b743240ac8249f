// The EXIF segments of JPEG files, as a page's metadata has them.
#include "codec/jpeg/exif.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "support/settings/record.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

struct Entry {
  uint16_t tag;
  FieldType type;
  std::vector<uint32_t> values;  // a rational takes two
  uint32_t count = 0;            // 0: as many as the values make; else the count written, for damaged entries
  uint32_t offset = 0;           // 0: where the values are laid down; else the offset written
};

uint32_t CountOf(const Entry& entry) {
  const bool rational = entry.type == FieldType::kRational || entry.type == FieldType::kSignedRational;
  return entry.count ? entry.count : static_cast<uint32_t>(entry.values.size() / (rational ? 2 : 1));
}

// The segment, without its marker and length: IFD 0 with `image` and, when `gps` has entries, a GPS directory.
Bytes ExifSegment(std::endian order, std::vector<Entry> image, const std::vector<Entry>& gps = {}) {
  constexpr uint32_t kFirstDirectory = 8;
  const auto directory_bytes = [](size_t entries) { return static_cast<uint32_t>(2 + IfdEntry::kSize * entries + 4); };
  if (!gps.empty())
    image.push_back({kGpsPointerTag, FieldType::kLong, {kFirstDirectory + directory_bytes(image.size() + 1)}});
  ByteWriter tiff(order);
  tiff.WriteBytes(BytesOf(std::string_view(order == std::endian::little ? "II" : "MM")));
  tiff.Write(uint16_t{42});
  tiff.Write(kFirstDirectory);
  uint32_t values_at =
      kFirstDirectory + directory_bytes(image.size()) + (gps.empty() ? 0 : directory_bytes(gps.size()));
  ByteWriter values(order);
  for (const std::vector<Entry>* directory : {&std::as_const(image), &gps}) {
    if (directory->empty()) continue;
    tiff.Write(static_cast<uint16_t>(directory->size()));
    for (const Entry& entry : *directory) {
      ByteWriter field(order);
      for (const uint32_t value : entry.values) {
        const size_t size = ElementSize(entry.type) / (entry.type == FieldType::kRational ? 2 : 1);
        if (size == 1) field.Write(static_cast<uint8_t>(value));
        if (size == 2) field.Write(static_cast<uint16_t>(value));
        if (size == 4) field.Write(value);
      }
      tiff.Write(entry.tag);
      tiff.Write(static_cast<uint16_t>(entry.type));
      tiff.Write(CountOf(entry));
      if (field.Size() <= IfdEntry::kInlineBytes && !entry.offset) {
        field.WriteZeros(IfdEntry::kInlineBytes - field.Size());
        tiff.WriteBytes(field.Data());
      } else {
        tiff.Write(entry.offset ? entry.offset : values_at + static_cast<uint32_t>(values.Size()));
        values.WriteBytes(field.Data());
      }
    }
    tiff.Write(uint32_t{0});
  }
  tiff.WriteBytes(values.Data());
  Bytes segment = {'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.Data().begin(), tiff.Data().end());
  return segment;
}

// Each setting's key, type and value.
std::map<std::string, std::string> SettingsOf(ByteSpan segment) {
  CStsTreeNode root;
  ReadExifSegment(segment, root);
  std::map<std::string, std::string> settings;
  root.ForEachSetting([&](CStsTreeNode& node, CBaseSettingData& setting) {
    settings[node.Key()] = std::to_string(setting.GetType()) + " " + setting.GetValueAsString();
  });
  return settings;
}

const Entry kOrientation = {0x0112, FieldType::kShort, {6}};
const Entry kMake = {0x010F, FieldType::kAscii, {'S', 'c', 'a', 'n', 0}};

// A SHORT of one value is an integer, rationals are quotients, a text ends at its zero.
TEST(Exif, BothByteOrdersGiveTheSameSettings) {
  const std::vector<Entry> image = {kMake, kOrientation, {0x011A, FieldType::kRational, {600, 2}}};
  const std::vector<Entry> gps = {{0x0002, FieldType::kRational, {51, 1, 30, 1, 9, 4}}};
  const auto little = SettingsOf(ExifSegment(std::endian::little, image, gps));
  EXPECT_EQ(little, SettingsOf(ExifSegment(std::endian::big, image, gps)));
  const auto text = [](STSTYPES type, const CBaseSettingData& setting) {
    return std::to_string(type) + " " + setting.GetValueAsString();
  };
  const std::map<std::string, std::string> expected = {
      {"Exif.Image.Make", text(STS_STRING, CStringSettingData(0, "Scan"))},
      {"Exif.Image.Orientation", text(STS_INT, CIntSettingData(0, 6))},
      {"Exif.Image.XResolution", text(STS_DOUBLE, CDoubleSettingData(0, 300))},
      {"Exif.GPSInfo.GPSLatitude", text(STS_DOUBLE_ARRAY, CDoubleArraySettingData(0, std::vector{51.0, 30.0, 2.25}))}};
  EXPECT_EQ(little, expected);
}

// An entry of a type that no EXIF field has, or one whose values lie outside the segment's directories and values,
// ends its directory, whether or not its tag is one that is kept; an entry of too many values that lie within is passed
// over.
TEST(Exif, DamagedEntriesEndTheirDirectory) {
  constexpr uint32_t kBeyond = 0xFFFF, kInsideTheTiffHeader = 4;
  const struct {
    Entry entry;
    bool later_entries_kept;
  } cases[] = {{{0xABCD, FieldType::kLong, {1, 2}}, true},
               {{0x0110, FieldType::kUndefined, std::vector<uint32_t>(1025, 'x')}, true},
               {{0xABCD, FieldType::kLong, {1, 2}, 0, kBeyond}, false},
               {{0xABCD, FieldType::kLong, {1, 2}, 0, kInsideTheTiffHeader}, false},
               {{0x0110, FieldType::kAscii, {'M', 0}, 2000, kBeyond}, false},
               {{0x0110, FieldType::kSignedByte, {1}}, false},
               {{0x0110, FieldType::kFloat, {1}}, false}};
  for (const auto& [entry, kept] : cases) {
    SCOPED_TRACE(testing::Message() << "tag " << entry.tag << " of type " << static_cast<int>(entry.type));
    const auto settings = SettingsOf(ExifSegment(std::endian::little, {kMake, entry, kOrientation}));
    EXPECT_TRUE(settings.contains("Exif.Image.Make"));
    EXPECT_EQ(settings.contains("Exif.Image.Orientation"), kept);
    EXPECT_FALSE(settings.contains("Exif.Image.Model"));
  }
}

TEST(Exif, OtherSegmentsAreLeftAlone) {
  const Bytes exif = ExifSegment(std::endian::little, {kOrientation});
  const std::string_view xmp_name("http://ns.adobe.com/xap/1.0/\0", 29);
  Bytes xmp(xmp_name.begin(), xmp_name.end());
  xmp.insert(xmp.end(), exif.begin() + 6, exif.end());
  Bytes wrong_order = exif;
  wrong_order[6] = 'M';
  for (const Bytes& segment : {xmp, wrong_order, Bytes(exif.begin(), exif.begin() + 12)}) {
    EXPECT_TRUE(SettingsOf(segment).empty());
  }
}

}  // namespace
}  // namespace velmora
