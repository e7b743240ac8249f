/*
 * Answers questions about output formats from one constant table indexed by IMF_FORMAT. FactsOf
 * guards the index, and the functions for type, description and extensions return its fields. The
 * rules for appending, depth and stream kind build on the type, with exceptions for single
 * formats. The last two functions go the other way, from a type or a file name to a format, by
 * trying a fixed list of candidates against the same table.
 */
#include "imagefile/formats.h"

#include <algorithm>

#include "support/paths.h"
#include "support/text.h"

namespace velmora {
namespace {

struct FormatFacts {
  IMF_TYPE type;
  std::string_view description;
  std::string_view extensions;
};

constexpr FormatFacts kNoFormat = {FT_NONE, "NONAME", ""};

// In the order of IMF_FORMAT.
constexpr FormatFacts kFormats[] = {
    {FT_TIFF, "TIFF (no compression)", "tif;tiff"},
    {FT_TIFF, "TIFF (PackBits)", "tif;tiff"},
    {FT_TIFF, "TIFF (Standard G3)", "tif;tiff"},
    {FT_TIFF, "TIFF (FAX G3/1D)", "tif;tiff"},
    {FT_TIFF, "TIFF (FAX G3/2D)", "tif;tiff"},
    {FT_TIFF, "TIFF (FAX G4)", "tif;tiff"},
    {FT_TIFF, "TIFF (LZW)", "tif;tiff"},
    {FT_PCX, "PCX", "pcx"},
    {FT_DCX, "DCX", "dcx"},
    {FT_SIM, "SIMPLE", "sim"},
    {FT_BMP, "BMP (no compression)", "bmp"},
    {FT_BMP, "BMP (RLE8)", "bmp"},
    {FT_BMP, "BMP (RLE4)", "bmp"},
    {FT_AWD, "Microsoft Fax", "awd"},
    {FT_JPEG, "Jpeg (Losless compression)", "jpg;jpeg"},
    {FT_JPEG, "Jpeg (average compression)", "jpg;jpeg"},
    {FT_JPEG, "Jpeg (minimum file size)", "jpg;jpeg"},
    {FT_NONE, "Mirdo's PDA", "pda"},
    {FT_PNG, "Portable Network Graphic format", "png"},
    {FT_XIFF, "Halvoris's XIFF", "xiff"},
    {FT_GIF, "GIF", "gif"},
    {FT_MAX, "Vellicord's MAX (Losless compression)", "max"},
    {FT_MAX, "Vellicord's MAX (average compression)", "max"},
    {FT_MAX, "Vellicord's MAX (minimum file size)", "max"},
    {FT_PGX, "PGX", "pgx"},
    {FT_PDF, "Adobe PDF (minimum file size)", "pdf"},
    {FT_PDF, "Adobe PDF (average compression)", "pdf"},
    {FT_PDF, "Adobe PDF (Losless compression)", "pdf"},
    {FT_PDF, "Adobe PDF (MRC, minimum file size)", "pdf"},
    {FT_PDF, "Adobe PDF (MRC, average compression)", "pdf"},
    {FT_PDF, "Adobe PDF (MRC, Losless compression)", "pdf"},
    {FT_TIFF, "TIFF (JPEG NEW)", "tif;tiff"},
    {FT_JPEG2000, "Jpeg2000 (Losless compression)", "jp2;jp2k"},
    {FT_JPEG2000, "Jpeg2000 (average compression)", "jp2;jp2k"},
    {FT_JPEG2000, "Jpeg2000 (minimum file size)", "jp2;jp2k"},
    {FT_JBIG2, "Jbig2 (losless compression)", "jb2;jbig2"},
    {FT_JBIG2, "Jbig2 (lossy compression)", "jb2;jbig2"},
    {FT_XPS, "NONAME", "xps"},
    {FT_WMP, "NONAME", "wmp"},
    {FT_NONE, "NONAME", "jb;jbig"},
    {FT_QVL, "NONAME", "qvl"},
    {FT_PDF, "Adobe PDF", "pdf"},
    {FT_PDF, "Adobe PDF (MRC)", "pdf"},
    {FT_JPEG, "Jpeg", "jpg;jpeg"},
    {FT_JPEG2000, "Jpeg2000", "jp2;jp2k"},
    {FT_TIFF, "NONAME", ""},
};
// Catches a missing or surplus row, but not two rows in the wrong order: that would silently give
// a format the facts of another.
static_assert(std::size(kFormats) == FF_ASFILE);

// Values below the first format, FF_ASFILE and anything above it get kNoFormat, so callers may
// pass unchecked numbers.
const FormatFacts& FactsOf(IMF_FORMAT format) {
  return format >= FF_TIFNO && format < FF_ASFILE ? kFormats[format] : kNoFormat;
}

}  // namespace

IMF_TYPE TypeOfFormat(IMF_FORMAT format) { return FactsOf(format).type; }
std::string_view DescriptionOfFormat(IMF_FORMAT format) { return FactsOf(format).description; }
std::string_view ExtensionsOfFormat(IMF_FORMAT format) { return FactsOf(format).extensions; }

bool CanAppend(IMF_FORMAT format) {
  const IMF_TYPE type = TypeOfFormat(format);
  return type == FT_TIFF || type == FT_DCX || type == FT_PDF || type == FT_JBIG2;
}

// The three graded MRC formats are consecutive values, while FF_PDF_MRC lies apart and is tested
// by itself.
bool IsMrcFormat(IMF_FORMAT format) {
  return (format >= FF_PDF_MRC_MIN && format <= FF_PDF_MRC_LOSSLESS) || format == FF_PDF_MRC;
}

// The tests for single formats come before the switch, because their types, FT_TIFF and FT_BMP
// among them, would otherwise keep the given depth.
int DepthInFormat(IMF_FORMAT format, int bits_per_pixel) {
  if (format >= FF_TIFHU && format <= FF_TIFG4) return 1;
  if (format == FF_BMP_RLE8) return 8;
  if (format == FF_BMP_RLE4) return 0;
  // JPEG data has at least 8 bits: a depth of 1 becomes 8, and 24 stays 24. This also covers JPEG
  // inside TIFF.
  if (StreamKindOfFormat(format) == SC_JPEG) return std::max(bits_per_pixel, 8);
  switch (TypeOfFormat(format)) {
    case FT_TIFF:
    case FT_PCX:
    case FT_DCX:
    case FT_SIM:
    case FT_BMP:
    case FT_PNG:
    case FT_PDF:
    case FT_QVL: return bits_per_pixel;
    case FT_JBIG2: return 1;
    case FT_GIF: return std::min(bits_per_pixel, 8);
    // Only two depths are stored: 32 becomes 24, and 1 or 16 becomes 8.
    case FT_JPEG2000: return bits_per_pixel >= 24 ? 24 : 8;
    default: return 0;
  }
}

STREAM_COMPRESSION StreamKindOfFormat(IMF_FORMAT format) {
  if (format == FF_TIFG4) return SC_G4;
  // FF_TIFJPGNEW has the type FT_TIFF, so it must be named beside the JPEG type.
  if (format == FF_TIFJPGNEW || TypeOfFormat(format) == FT_JPEG) return SC_JPEG;
  return TypeOfFormat(format) == FT_JPEG2000 ? SC_JPEG2000 : SC_NONE;
}

// Gives one format to stand for each type listed. FT_NONE and FT_QVL are not among them and give
// no result.
std::optional<IMF_FORMAT> FormatOfType(IMF_TYPE type) {
  for (const IMF_FORMAT format :
       {FF_TIFNO, FF_PCX, FF_DCX, FF_SIM, FF_BMP_NO, FF_AWD, FF_JPG_MIN, FF_PNG, FF_XIFF, FF_GIF, FF_MAX_MIN, FF_PGX,
        FF_PDF_MIN, FF_JPG2K_MIN, FF_JBIG2_LOSSY, FF_XPS, FF_WMP}) {
    if (TypeOfFormat(format) == type) return format;
  }
  return std::nullopt;
}

// Candidates differ from those of FormatOfType: a new "jpg" file gets the lossless variant, where
// an existing JPEG file gets the one of minimum size.
std::optional<IMF_FORMAT> FormatOfFileName(std::string_view path) {
  constexpr size_t kSignificant = 3;
  const std::string_view extension = ExtensionOf(path);
  // An empty extension must leave here, since substr(1) below would throw on it.
  if (extension.empty()) return std::nullopt;
  for (const IMF_FORMAT format : {FF_TIFNO, FF_PCX, FF_DCX, FF_SIM, FF_BMP_NO, FF_JPG_LOSSLESS, FF_PNG, FF_GIF,
                                  FF_MAX_LOSSLESS, FF_PDF_MIN, FF_JPG2K_LOSSLESS, FF_JBIG2_LOSSLESS}) {
    // The dot is skipped and three characters are compared, so ".tif" and ".TIFF" both match as
    // "tif".
    if (EqualsNoCase(extension.substr(1, kSignificant), ExtensionsOfFormat(format).substr(0, kSignificant))) {
      return format;
    }
  }
  return std::nullopt;
}

}  // namespace velmora
