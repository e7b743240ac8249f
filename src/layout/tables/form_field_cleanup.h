// Removes, inside form-field zones, the rule lines that each zone recorded.
#pragma once

namespace velmora {

class CImage;
class CPage;

inline constexpr int kAllFormZones = -1;

// Every user zone for kAllFormZones, else that one. Check boxes keep their lines.
void ImgFormFieldZonesCleanup(CImage& image, const CPage& page, int zone);

}  // namespace velmora
