// Telling the forms of a zone file apart, and the steps that its binary readers share.
#include <algorithm>

#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zonefile/binary_zones.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"
#include "support/file.h"

namespace velmora {
namespace {

using namespace std::string_view_literals;

// Recognises a zone file's form and loads it into the page's user zones. UserZoneLoadZones clears
// the list, then tries the binary magics, the region file and the XML starts, in this order. A
// binary file is wrapped in a BinaryZoneFile, which holds the reader, the record header and the
// OCR image's size for the loader picked from kBinaryForms. XML goes through LoadXml, which tries
// both vocabularies and then crops the zones.
struct BinaryForm {
  std::string_view magic;
  RECERR (*load)(BinaryZoneFile&);
};
// The literals need the sv suffix, since the zero belongs to the magic and a plain string would
// end before it. The magic fills bytes 0 to 2, the record size 3 and 4, the count 5 and 6.
constexpr BinaryForm kBinaryForms[] = {
    {"KC\0"sv, UserZoneLoadKC}, {"RT\0"sv, UserZoneLoadRT}, {"RC\0"sv, UserZoneLoadRC}, {"WZ\0"sv, UserZoneLoadWZ},
    {"PZ\0"sv, UserZoneLoadWZ}, {"QZ\0"sv, UserZoneLoadWZ}, {"RZ\0"sv, UserZoneLoadRZ}};

constexpr std::string_view kXmlStarts[] = {"<?x"sv, "\xEF\xBB\xBF"sv, "\xFE\xFF\0<"sv, "\xFF\xFE<\0"sv};
constexpr size_t kShortestFile = 4;

bool IsInverted(const RECT& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

// Returns whether any zone had such a rectangle.
template <class Test>
bool DeleteZonesWith(CPage& page, Test is_bad) {
  const int count = page.UserZoneCount();
  // Runs backwards so that a deletion does not shift the zones still to be tested.
  for (int i = count - 1; i >= 0; --i) {
    const CZone& zone = *page.UserZone(i);
    if (is_bad(zone.rect) || std::ranges::any_of(zone.Rects(), is_bad)) page.DeleteUserZone(i);
  }
  return page.UserZoneCount() != count;
}

RECERR LoadXml(CPage& page, const std::string& path) {
  RECERR result = LoadZonesFromXML(page, path, ZoneList::kUser, false);
  if (result == API_FILEFORMAT_ERR) result = ZoneLoadSimpleXML(page, path);
  // The zones that a failed load leaves behind must lie in the image too.
  const bool inverted = DeleteZonesWith(page, IsInverted);
  if (Failed(result)) {
    const SavedError first_failure;
    page.CropUserZones();
    return result;
  }
  result = page.CropUserZones();
  // The other zones stay on the page although the load reports ZONE_RECT_ERR for the ones removed.
  return inverted ? SetError(ZONE_RECT_ERR, path) : result;
}

}  // namespace

// Members are initialised in the order of their declaration in the class, so reader_ must be
// declared ahead of record_size_, and that ahead of record_count_, for the header to be read in
// file order.
BinaryZoneFile::BinaryZoneFile(CPage& page, ByteSpan rest, std::string path)
    : page_(page),
      reader_(rest),
      path_(std::move(path)),
      record_size_(reader_.Read<uint16_t>()),
      record_count_(reader_.Read<int16_t>()) {
  GetImgDPI(page, II_OCR, resolution_);
  GetImgSize(page, II_OCR, image_size_);
}

bool BinaryZoneFile::IsInImage(const RECT& rect) const {
  return !IsInverted(rect) && Inside(RectOfSize(image_size_), rect);
}

RECERR BinaryZoneFile::Damaged(SourcePlace place) const {
  page_.FreeUserZoneBuffer();
  return SetError(FILE_EOF_ERR, path_, place);
}

RECERR BinaryZoneFile::FinishWithTables() {
  File section = File::OverBytes(reader_.Take(reader_.Remaining()));
  const RECERR result = page_.LoadTableInfo(section, 0);
  // Done after the tables, whatever their result, because deleting earlier would shift the zone
  // numbers that the entries use.
  DeleteZonesWith(page_, [&](const RECT& rect) { return !IsInImage(rect); });
  return result;
}

RECERR UserZoneLoadZones(CPage& page, const char* path) {
  page.FreeUserZoneBuffer();
  if (!path) return SetError(API_PARAMETER_ERR, "FileName");
  std::string content;
  if (Failed(ReadWholeFile(path, &content))) return SetError(FILE_OPEN_ERR, path);
  if (content.size() < kShortestFile) return SetError(FILE_EOF_ERR, path);

  for (const BinaryForm& form : kBinaryForms) {
    if (!content.starts_with(form.magic)) continue;
    BinaryZoneFile file(page, BytesOf(content).subspan(form.magic.size()), path);
    return file.Reader().Ok() ? form.load(file) : file.Damaged();
  }
  // The region form has no magic, so its count has to tell it apart. The text <?xm read as a count
  // is over a thousand million in either byte order, far above the cap of 8192, so such a file
  // goes on to the XML test.
  if (UserZoneLoadRgn(page, BytesOf(content))) return REC_OK;
  const bool is_xml =
      std::ranges::any_of(kXmlStarts, [&](std::string_view start) { return content.starts_with(start); });
  return is_xml ? LoadXml(page, path) : SetError(FILE_EOF_ERR, path);
}

}  // namespace velmora
