// What a picture's Exif information says of its origin.
#pragma once

#include <velmora/image_types.h>

#include <string>
#include <vector>

namespace velmora {

class CStsTreeNode;

// The node at a path such as ".Image.Make", or null. Each name is matched, whatever its case, against the end of a
// child's name.
CStsTreeNode* FindExifNode(CStsTreeNode* start, std::string_view path);
// The names of that node's children.
std::vector<std::string> ListExifNames(CStsTreeNode* start, std::string_view path);

struct ExifOrigin {
  bool camera = false;
  SIZE resolution = {-1, -1};  // a camera's, in dots per inch
  IMG_ROTATE orientation = ROT_NO;
};

// Tells a photograph from a scan. `exif` may be null.
ExifOrigin IsCameraExif(CStsTreeNode* exif);
// The turn that a JPEG page takes from its EXIF orientation, unless the settings say to ignore it.
IMG_ROTATE ExifTurn(const ExifOrigin& origin);

}  // namespace velmora
