#include "karvo/srgb_profile.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora::karvo {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr uint32_t kVersion2 = 0x02100000;
constexpr int kCurvePoints = 1024;
// Unsigned 16-bit curve values and signed 15.16 fixed-point numbers.
constexpr double kCurveTop = 65535.0, kFixedOne = 65536.0;
// The transfer curve of sRGB: linear below the knee, a power above it.
constexpr double kKnee = 0.04045, kLinearSlope = 12.92, kOffset = 0.055, kExponent = 2.4;

struct Xyz {
  double x, y, z;
};
// The white of the profile connection space and sRGB's primaries adapted to it (Bradford), as the ICC publishes them.
constexpr Xyz kD50 = {0.9642, 1.0, 0.8249};
constexpr Xyz kRed = {0.4360747, 0.2225045, 0.0139322};
constexpr Xyz kGreen = {0.3850649, 0.7168786, 0.0971045};
constexpr Xyz kBlue = {0.1430804, 0.0606169, 0.7141733};
constexpr std::string_view kDescription = "sRGB IEC61966-2.1";
constexpr std::string_view kCopyright = "No copyright, use freely";

void Put32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}
void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}
void PutFixed(std::string& out, double value) {
  Put32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(value * kFixedOne))));
}
void PutXyz(std::string& out, Xyz value) { PutFixed(out, value.x), PutFixed(out, value.y), PutFixed(out, value.z); }

std::string XyzTag(Xyz value) {
  std::string tag = "XYZ ";
  Put32(tag, 0);
  PutXyz(tag, value);
  return tag;
}

std::string CurveTag() {
  std::string tag = "curv";
  Put32(tag, 0);
  Put32(tag, kCurvePoints);
  for (int i = 0; i < kCurvePoints; ++i) {
    const double encoded = static_cast<double>(i) / (kCurvePoints - 1);
    const double linear =
        encoded <= kKnee ? encoded / kLinearSlope : std::pow((encoded + kOffset) / (1 + kOffset), kExponent);
    Put16(tag, static_cast<uint16_t>(std::lround(linear * kCurveTop)));
  }
  return tag;
}

// The description type of version 2: the text in ASCII, then empty Unicode and ScriptCode forms.
std::string DescriptionTag(std::string_view text) {
  constexpr size_t kScriptCodeBytes = 67;
  std::string tag = "desc";
  Put32(tag, 0);
  Put32(tag, static_cast<uint32_t>(text.size() + 1));
  tag.append(text);
  tag += '\0';
  Put32(tag, 0), Put32(tag, 0);  // the Unicode language and length
  Put16(tag, 0);                 // the ScriptCode code
  tag += '\0';                   // and length
  tag.append(kScriptCodeBytes, '\0');
  return tag;
}

std::string TextTag(std::string_view text) {
  std::string tag = "text";
  Put32(tag, 0);
  tag.append(text);
  tag += '\0';
  return tag;
}

}  // namespace

std::string SrgbProfile() {
  struct Tag {
    const char* signature;
    std::string data;
  };
  const std::string curve = CurveTag();
  const std::vector<Tag> tags = {{"desc", DescriptionTag(kDescription)},
                                 {"cprt", TextTag(kCopyright)},
                                 {"wtpt", XyzTag(kD50)},
                                 {"rXYZ", XyzTag(kRed)},
                                 {"gXYZ", XyzTag(kGreen)},
                                 {"bXYZ", XyzTag(kBlue)},
                                 {"rTRC", curve},
                                 {"gTRC", curve},
                                 {"bTRC", curve}};
  const auto padded = [](size_t size) { return (size + 3) / 4 * 4; };
  const size_t table_size = 4 + 12 * tags.size();
  std::string table, data;
  Put32(table, static_cast<uint32_t>(tags.size()));
  for (const Tag& tag : tags) {
    table += tag.signature;
    Put32(table, static_cast<uint32_t>(kHeaderSize + table_size + data.size()));
    Put32(table, static_cast<uint32_t>(tag.data.size()));
    data += tag.data;
    data.resize(padded(data.size()), '\0');
  }
  const size_t size = kHeaderSize + table_size + data.size();

  std::string profile;
  Put32(profile, static_cast<uint32_t>(size));
  Put32(profile, 0);  // no preferred colour engine
  Put32(profile, kVersion2);
  profile += "mntrRGB XYZ ";
  // A fixed date, so that the same document is written the same way: 2000-01-01 00:00:00.
  for (const uint16_t part : {2000, 1, 1, 0, 0, 0}) Put16(profile, part);
  profile += "acsp";
  profile.append(4 + 4 + 4 + 4 + 8, '\0');  // platform, flags, manufacturer, model, attributes
  Put32(profile, 0);                        // perceptual intent
  PutXyz(profile, kD50);
  profile.resize(kHeaderSize, '\0');  // creator, identifier and reserved bytes
  return profile + table + data;
}

}  // namespace velmora::karvo
