// The names under which the tags of TIFF 6.0 and EXIF 2.2 appear in a page's metadata. Hosts rely on their spelling.
#include "codec/jpeg/exif.h"

namespace velmora {
namespace {

// The initialisers fill the two fields by position, so the number has to stay ahead of the name. A
// row means nothing without the directory whose table holds it: 0x0001 is GPSLatitudeRef in
// kGpsTags and InteroperabilityIndex in kInteroperabilityTags.
struct TagName {
  uint16_t tag;
  // The last part of a key only, as KeyIn puts the directory's prefix before it. It points at a
  // string literal, which lives as long as the program, so nothing frees it.
  const char* name;
};

// The rows are not sorted by number: 0x0212 stands before 0x011A, so a binary search would miss
// tags. The entries that point to the EXIF and GPS directories, 0x8769 and 0x8825, have no row,
// and ExifKey gives an empty string for them.
constexpr TagName kImageTags[] = {{0x0100, "ImageWidth"},
                                  {0x0101, "ImageLength"},
                                  {0x0102, "BitsPerSample"},
                                  {0x0103, "Compression"},
                                  {0x0106, "PhotometricInterpretation"},
                                  {0x0112, "Orientation"},
                                  {0x0115, "SamplesPerPixel"},
                                  {0x011C, "PlanarConfiguration"},
                                  {0x0212, "YCbCrSubSampling"},
                                  {0x0213, "YCbCrPositioning"},
                                  {0x011A, "XResolution"},
                                  {0x011B, "YResolution"},
                                  {0x0128, "ResolutionUnit"},
                                  {0x0111, "StripOffset"},
                                  {0x0116, "RowsPerStrip"},
                                  {0x0117, "StripByteCounts"},
                                  {0x0201, "JPEGInterchangeFormat"},
                                  {0x0202, "JPEGInterchangeFormatLenth"},
                                  {0x012D, "TransferFunction"},
                                  {0x013E, "WhitePoint"},
                                  {0x013F, "PrimaryChromaticities"},
                                  {0x0211, "YCbCrCoefficients"},
                                  {0x0214, "ReferenceBlackWhite"},
                                  {0x0132, "DateTime"},
                                  {0x010E, "ImageDescription"},
                                  {0x010F, "Make"},
                                  {0x0110, "Model"},
                                  {0x0131, "Software"},
                                  {0x013B, "Artist"},
                                  {0x8298, "Copyright"},
                                  {0x00FE, "NewSubfileType"},
                                  {0x010A, "FillOrder"},
                                  {0x010D, "DocumentName"},
                                  {0x014A, "SubIFDs"},
                                  {0x0156, "TransferRange"},
                                  {0x0200, "JPEGProc"},
                                  {0x02BC, "XMLPacket"},
                                  {0x828D, "CFARepeatPatternDim"},
                                  {0x828E, "CFAPattern"},
                                  {0x828F, "BatteryLevel"},
                                  {0x83BB, "IPTCNAA"},
                                  {0x8649, "ImageResources"},
                                  {0x8773, "InterColorProfile"},
                                  {0x9216, "TIFFEPStandardID"}};

// CFAPattern stands here under 0xA302 and in kImageTags under 0x828E; the prefixes keep
// Exif.Photo.CFAPattern and Exif.Image.CFAPattern apart. A name has to be unique within its own
// table only, where two tags with one name would share a key.
constexpr TagName kPhotoTags[] = {{0x9000, "ExifVersion"},
                                  {0xA000, "FlashpixVersion"},
                                  {0xA001, "ColorSpace"},
                                  {0x9101, "ComponentsConfiguration"},
                                  {0x9102, "CompressedBitsPerPixel"},
                                  {0xA002, "PixelXDimension"},
                                  {0xA003, "PixelYDimension"},
                                  {0x927C, "MakerNote"},
                                  {0x9286, "UserComment"},
                                  {0xA004, "RelatedSoundFile"},
                                  {0x9003, "DateTimeOriginal"},
                                  {0x9004, "DateTimeDigitized"},
                                  {0x9290, "SubSecTime"},
                                  {0x9291, "SubSecTimeOriginal"},
                                  {0x9292, "SubSecTimeDigitized"},
                                  {0xA420, "ImageUniqueID"},
                                  {0x829A, "ExposureTime"},
                                  {0x829D, "FNumber"},
                                  {0x8822, "ExposureProgram"},
                                  {0x8824, "SpectralSensitivity"},
                                  {0x8827, "ISOSpeedRatings"},
                                  {0x8828, "OECF"},
                                  {0x9201, "ShutterSpeedValue"},
                                  {0x9202, "ApertureValue"},
                                  {0x9203, "BrightnessValue"},
                                  {0x9204, "ExposureBiasValue"},
                                  {0x9205, "MaxApertureValue"},
                                  {0x9206, "SubjectDistance"},
                                  {0x9207, "MeteringMode"},
                                  {0x9208, "LightSource"},
                                  {0x9209, "Flash"},
                                  {0x920A, "FocalLength"},
                                  {0x9214, "SubjectArea"},
                                  {0xA20B, "FlashEnergy"},
                                  {0xA20C, "SpatialFrequencyResponse"},
                                  {0xA20E, "FocalPlaneXResolution"},
                                  {0xA20F, "FocalPlaneYResolution"},
                                  {0xA210, "FocalPlaneResolutionUnit"},
                                  {0xA214, "SubjectLocation"},
                                  {0xA215, "ExposureIndex"},
                                  {0xA217, "SensingMethod"},
                                  {0xA300, "FileSource"},
                                  {0xA301, "SceneType"},
                                  {0xA302, "CFAPattern"},
                                  {0xA401, "CustomRendered"},
                                  {0xA402, "ExposureMode"},
                                  {0xA403, "WhiteBalance"},
                                  {0xA404, "DigitalZoomRatio"},
                                  {0xA405, "FocalLengthIn35mmFilm"},
                                  {0xA406, "SceneCaptureType"},
                                  {0xA407, "GainControl"},
                                  {0xA408, "Contrast"},
                                  {0xA409, "Saturation"},
                                  {0xA40A, "Sharpness"},
                                  {0xA40B, "DeviceSettingDescription"},
                                  {0xA40C, "SubjectDistanceRange"}};

// The numbers run from 0x0000 to 0x001E without a gap, but the lookup does not rely on that. Zero
// is a real tag here, GPSVersionID, so a tag of 0 cannot stand for "no tag".
constexpr TagName kGpsTags[] = {{0x0000, "GPSVersionID"},       {0x0001, "GPSLatitudeRef"},
                                {0x0002, "GPSLatitude"},        {0x0003, "GPSLongitudeRef"},
                                {0x0004, "GPSLongitude"},       {0x0005, "GPSAltitudeRef"},
                                {0x0006, "GPSAltitude"},        {0x0007, "GPSTimeStamp"},
                                {0x0008, "GPSSatellites"},      {0x0009, "GPSStatus"},
                                {0x000A, "GPSMeasureMode"},     {0x000B, "GPSDOP"},
                                {0x000C, "GPSSpeedRef"},        {0x000D, "GPSSpeed"},
                                {0x000E, "GPSTrackRef"},        {0x000F, "GPSTrack"},
                                {0x0010, "GPSImgDirectionRef"}, {0x0011, "GPSImgDirection"},
                                {0x0012, "GPSMapDatum"},        {0x0013, "GPSDestLatitudeRef"},
                                {0x0014, "GPSDestLatitude"},    {0x0015, "GPSDestLongitudeRef"},
                                {0x0016, "GPSDestLongitude"},   {0x0017, "GPSDestBearingRef"},
                                {0x0018, "GPSDestBearing"},     {0x0019, "GPSDestDistanceRef"},
                                {0x001A, "GPSDestDistance"},    {0x001B, "GPSProcessingMethod"},
                                {0x001C, "GPSAreaInformation"}, {0x001D, "GPSDateStamp"},
                                {0x001E, "GPSDifferential"}};

// 0x0001 and 0x0002 also occur in kGpsTags under other names, which is why the directory must be
// known before a tag is looked up.
constexpr TagName kInteroperabilityTags[] = {{0x0001, "InteroperabilityIndex"},
                                             {0x0002, "InteroperabilityVersion"},
                                             {0x1000, "RelatedImageFileFormat"},
                                             {0x1001, "RelatedImageWidth"},
                                             {0x1002, "RelatedImageLength"}};

// Goes through one table from front to back; a tag without a row gives an empty string. The span
// carries the table's length, so one function serves four arrays of different sizes. Were a number
// listed twice in a table, the first row would win and the second would never be reached.
std::string KeyIn(std::span<const TagName> names, const char* prefix, uint16_t tag) {
  // The projection compares the tag field of each row with the number, as whole rows have no
  // equality operator.
  const auto found = std::ranges::find(names, tag, &TagName::tag);
  // The end is tested first, since there is no row there to read a name from. The prefix becomes a
  // std::string because two character pointers cannot be added, and it must bring its own final
  // dot, as nothing is put between the parts.
  return found == names.end() ? std::string() : std::string(prefix) + found->name;
}

}  // namespace

// Chooses the table and the prefix together, so that a name cannot end up under another
// directory's prefix. Tag 0x0112 of kImage gives Exif.Image.Orientation, while the same number
// under kPhoto gives an empty string, which callers have to tell apart from a key.
std::string ExifKey(ExifDirectory directory, uint16_t tag) {
  switch (directory) {
    case ExifDirectory::kImage: return KeyIn(kImageTags, "Exif.Image.", tag);
    case ExifDirectory::kPhoto: return KeyIn(kPhotoTags, "Exif.Photo.", tag);
    // The middle part of a key need not match the enumerator: kGps becomes GPSInfo here, so tag
    // 0x001D gives Exif.GPSInfo.GPSDateStamp, and kInteroperability becomes Iop below.
    case ExifDirectory::kGps: return KeyIn(kGpsTags, "Exif.GPSInfo.", tag);
    case ExifDirectory::kInteroperability: return KeyIn(kInteroperabilityTags, "Exif.Iop.", tag);
  }
  // Reached only with a value that has no case above, as each case returns. Without a default
  // label, a compiler can warn when ExifDirectory gains an enumerator that is not handled here.
  return {};
}

}  // namespace velmora
