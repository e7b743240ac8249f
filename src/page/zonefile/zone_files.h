// Zone files, which docs/zone-files.md describes. The caller holds the page's lock.
#pragma once

#include <velmora/types.h>

#include <optional>
#include <string>

#include "page/page_types.h"

namespace velmora {

class CPage;

// Replaces the user zones by those of a file of any form. The old ones are gone even when it fails.
RECERR UserZoneLoadZones(CPage& page, const char* path);

// The XML form; ZONE_NOTFOUND_WARN when the list is empty, which is written all the same.
RECERR UserZoneSaveZones(CPage& page, const char* path);
RECERR OCRZoneSaveZones(CPage& page, const char* path);

// The binary "KC" form, of all user zones or of those with the given user data.
RECERR UserZoneSaveZonesI(CPage& page, const std::string& path, std::optional<uint32_t> only_userdata = {});

// The region file of the OCR zones, in the coordinates of the black-and-white or else the current image.
bool OCRZoneSaveRgn(CPage& page, const std::string& path, bool black_and_white);

struct ZoneXmlOptions {
  bool ocr_props = false;  // the bookkeeping numbers of recognition
  bool zone_ids = false;
};
RECERR SaveZonesToXML(const CPage& page, const std::string& path, ZoneList list, ZoneXmlOptions options);

// Inserts the file's zones at the front of the list; those before a content error (API_FILEFORMAT_ERR) stay. With
// `keep_index`, an OCR zone is tied to its user zone as it is inserted.
RECERR LoadZonesFromXML(CPage& page, const std::string& path, ZoneList list, bool keep_index);

// Replaces the user zones by those of a file in the simple XML vocabulary.
RECERR ZoneLoadSimpleXML(CPage& page, const std::string& path);

// The page's document-classification results as an XML document.
RECERR SaveDCRes(const CPage& page, const char* path);
RECERR LoadDCRes(CPage& page, const char* path);

}  // namespace velmora
