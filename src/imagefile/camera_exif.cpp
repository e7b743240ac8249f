/*
 * Judges from the Exif tree of a picture whether a camera took it, and reads its stated resolution
 * and orientation. FindExifNode walks a dotted path through the tree, and ExifEntry, ExifText and
 * ExifNumber build on it to turn a node into a setting, a string or a number. IsCameraExif
 * combines these with the two device tables, and its ExifOrigin is what ExifTurn later reads.
 * Missing nodes pass through as null, empty text or 0, so a picture without Exif data needs no
 * special case.
 */
#include "imagefile/camera_exif.h"

#include <charconv>
#include <optional>

#include "core/settings/keys/image_file.h"
#include "imagefile/image_file.h"
#include "support/settings/tree.h"
#include "support/text.h"

namespace velmora {
namespace {

// The beginnings of a make and a model.
struct Device {
  // Matched by BeginsWith, so an empty model accepts every model of the make, as for Apple.
  std::string_view make, model;
};

// Cameras that write little more than a scanner does.
constexpr Device kCameras[] = {
    // clang-format off
    {"Apple", ""}, {"Canon", "Canon DIGITAL"}, {"Canon", "Canon EOS"}, {"Canon", "Canon PowerShot"},
    {"CASIO", "QV-3000EX"}, {"EASTMAN KODAK COMPANY", "KODAK CX7430 ZOOM DIGITAL CAMERA"},
    {"EASTMAN KODAK COMPANY", "KODAK DC290 Zoom Digital Camera (V01.00)"},
    {"EASTMAN KODAK COMPANY", "KODAK DX4330 DIGITAL CAMERA"},
    {"EASTMAN KODAK COMPANY", "KODAK EASYSHARE C300 DIGITAL CAMERA"}, {"FUJIFILM", "FinePix"}, {"Hasselblad", ""},
    {"HP", "HP pst_p02f"}, {"HTC", "7 Trophy"}, {"HTC", "Hermes"}, {"HTC", "HTC"}, {"HTC", "PC36100"}, {"HTC", "T8788"},
    {"HTC", "HTC-P4600"}, {"HUAWEI", ""}, {"KONICA MINOLTA", "DiMAGE Z20"}, {"KYOCERA", "Samurai"}, {"LG", "LG"},
    {"Microsoft", "Lumia"}, {"motorola", "MB"}, {"Motorola", "Motorola Electrify"}, {"NIKON", "E5400"},
    {"NIKON", "COOLPIX"}, {"NIKON", "NIKON D"}, {"Nokia", "3110c"}, {"Nokia", "5500"}, {"Nokia", "7230"},
    {"Nokia", "C3-01"}, {"Nokia", "E5-00"}, {"Nokia", "E72-1"}, {"Nokia", "Lumia"}, {"Nokia", "N73"}, {"Nokia", "N80"},
    {"Nokia", "N97"}, {"Nokia", "Nokia 800"}, {"Nokia", "Nokia Lumia"}, {"OLYMPUS", "C765UZ"},
    {"OLYMPUS", "D595Z,C500Z"}, {"OLYMPUS", "E-500"}, {"OLYMPUS", "SP565UZ"}, {"OLYMPUS", "SP600UZ"},
    {"OLYMPUS", "u700,S700"}, {"OLYMPUS", "VR310,D720"}, {"OLYMPUS", "C4100Z,C4000Z"}, {"OLYMPUS", "C750UZ"},
    {"Panasonic", "DMC"}, {"PENTAX", "PENTAX K20D"}, {"PENTAX", "PENTAX Optio S5z"}, {"QCOM", "QCAM"},
    {"Research In Motion", "BlackBerry"}, {"Samsung", "Galaxy"}, {"SAMSUNG", "GT"}, {"SAMSUNG", "S3110"},
    {"SONY", "DSC"}, {"Sony", "K750i"}, {"Sony", "K800i"}, {"Sony", "LT18i"}, {"Sony", "LT26i"}, {"Sony", "LT26ii"},
    {"Sony", "ST15i"}, {"Sony", "W800i"}, {"Sony", "W880i"}, {"Sony", "Z310i"}, {"Sony", "Z710i"}, {"ZTE", "V71A"},
    {"ZTE", "ZTE-BLADE"},
    // clang-format on
};

// Scanners that write as much as a camera does.
constexpr Device kScanners[] = {{"Canon", "CanoScan"}, {"Nikon", "Nikon COOLSCAN"}};

// The photo entries that any program writes.
constexpr std::string_view kGenericNames[] = {"ColorSpace",
                                              "ComponentsConfiguration",
                                              "CompressedBitsPerPixel",
                                              "DeviceSettingDescription",
                                              "DateTimeDigitized",
                                              "DateTimeOriginal",
                                              "ExifVersion",
                                              "FlashpixVersion",
                                              "PixelXDimension",
                                              "PixelYDimension",
                                              "UserComment"};

constexpr int kUseExif = 1;  // of Kernel.Imf.JPG.Orientation
constexpr int kUnitInch = 2, kUnitCentimetre = 3;
constexpr double kCentimetresPerInch = 2.54;

bool BeginsWith(std::string_view text, std::string_view start) {
  // A text shorter than `start` is compared whole and so does not match, while an empty `start`
  // matches everything.
  return EqualsNoCase(text.substr(0, start.size()), start);
}

// The child of exactly that name comes before one whose name only ends so.
CStsTreeNode* ChildEndingIn(CStsTreeNode& parent, std::string_view end) {
  if (CStsTreeNode* child = parent.SearchChildNode(end)) return child;
  for (CStsTreeNode* child = nullptr; (child = parent.EnumerateChildNodes(child, true));) {
    const std::string_view name = child->GetSymbolicName();
    // The size test comes first because the subtraction would wrap around for a name shorter than
    // `end`, and substr would throw.
    if (name.size() >= end.size() && EqualsNoCase(name.substr(name.size() - end.size()), end)) return child;
  }
  return nullptr;
}

CBaseSettingData* ExifEntry(CStsTreeNode* exif, std::string_view path) {
  const CStsTreeNode* node = FindExifNode(exif, path);
  return node ? node->GetSetting() : nullptr;
}

// A string setting gives its own value and other kinds their printed form. A missing entry reads
// as empty text.
std::string ExifText(CStsTreeNode* exif, std::string_view path) {
  const CBaseSettingData* entry = ExifEntry(exif, path);
  if (const auto* text = dynamic_cast<const CStringSettingData*>(entry)) return text->CopyOfValue();
  return entry ? entry->GetValueAsString() : std::string();
}

// 0 for an entry that is missing.
double ExifNumber(CStsTreeNode* exif, std::string_view path) {
  const CBaseSettingData* entry = ExifEntry(exif, path);
  // A whole number is returned as it is, even when negative; the range test below is for parsed
  // text only.
  if (const auto* whole = dynamic_cast<const CIntSettingData*>(entry)) return whole->GetValue();
  const std::string text = ExifText(exif, path);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  // Text that does not start with a number leaves 0. The bound, a third of INT32_MAX, leaves room
  // for the later factor of 2.54 from centimetres to inches.
  return value > 0 && value < INT32_MAX / kUnitCentimetre ? value : 0;
}

// One name outside kGenericNames is enough. Names must agree in full and in case here, unlike in a
// lookup by path. A null tree lists no names and gives false.
bool HasCameraEntries(CStsTreeNode* exif) {
  return std::ranges::any_of(ListExifNames(exif, ".Photo"), [](const std::string& name) {
    return std::ranges::find(kGenericNames, name) == std::end(kGenericNames);
  });
}

bool IsOneOf(std::span<const Device> devices, CStsTreeNode* exif) {
  // A missing make reads as empty text, which matches no device, since no table entry has an empty
  // make.
  const std::string make = ExifText(exif, ".Image.Make"), model = ExifText(exif, ".Image.Model");
  return std::ranges::any_of(
      devices, [&](const Device& device) { return BeginsWith(make, device.make) && BeginsWith(model, device.model); });
}

// Needs a known unit and two positive values; a missing entry reads as 0 and so gives no
// resolution. With unit 3 and 118 dots per centimetre, 118 * 2.54 + 0.5 is 300.22, which is cut to
// 300 dpi.
std::optional<SIZE> StatedResolution(CStsTreeNode* exif) {
  const double unit = ExifNumber(exif, ".Image.ResolutionUnit");
  const double x = ExifNumber(exif, ".Image.XResolution"), y = ExifNumber(exif, ".Image.YResolution");
  if ((unit != kUnitInch && unit != kUnitCentimetre) || x <= 0 || y <= 0) return std::nullopt;
  const double scale = unit == kUnitCentimetre ? kCentimetresPerInch : 1;
  // The limit is applied before the cast because a large whole-number entry, which ExifNumber does
  // not bound, could exceed an int once scaled.
  const auto dpi = [&](double value) { return static_cast<int>(std::min<double>(value * scale + 0.5, INT32_MAX)); };
  return SIZE{dpi(x), dpi(y)};
}

}  // namespace

// For ".Image.Make" the first name, before the leading dot, is empty and is skipped; then "Image"
// and "Make" each go one level down. A name without a match makes `start` null, which ends the
// walk. An empty path gives `start` itself.
CStsTreeNode* FindExifNode(CStsTreeNode* start, std::string_view path) {
  while (start && !path.empty()) {
    const std::string_view name = path.substr(0, path.find('.'));
    // The last name has no dot after it, so the length is capped at what is left of the path.
    path.remove_prefix(std::min(path.size(), name.size() + 1));
    if (!name.empty()) start = ChildEndingIn(*start, name);
  }
  return start;
}

std::vector<std::string> ListExifNames(CStsTreeNode* start, std::string_view path) {
  std::vector<std::string> names;
  const CStsTreeNode* parent = FindExifNode(start, path);
  for (const CStsTreeNode* child = nullptr; parent && (child = parent->EnumerateChildNodes(child, true));) {
    names.push_back(child->GetSymbolicName());
  }
  return names;
}

ExifOrigin IsCameraExif(CStsTreeNode* exif) {
  ExifOrigin origin;
  // Entries beyond the generic ones mean a camera unless the device is a listed scanner; without
  // them only a listed camera counts. An Apple picture with just DateTimeOriginal is thus a
  // photograph, while a CanoScan file with many photo entries is not.
  origin.camera = HasCameraEntries(exif) ? !IsOneOf(kScanners, exif) : IsOneOf(kCameras, exif);
  // Without a usable statement the resolution stays at -1, -1, as it does for everything that is
  // not a camera.
  if (origin.camera) origin.resolution = StatedResolution(exif).value_or(origin.resolution);
  origin.orientation = RotationOfOrientation(static_cast<int>(ExifNumber(exif, ".Image.Orientation")));
  return origin;
}

// The setting is applied here and not in IsCameraExif, so ExifOrigin holds the stored orientation
// even when the setting ignores it.
IMG_ROTATE ExifTurn(const ExifOrigin& origin) {
  return sts_ImfJPGOrientation == kUseExif ? origin.orientation : ROT_NO;
}

}  // namespace velmora
