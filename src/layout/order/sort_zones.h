#pragma once

namespace velmora {

class CPage;

// Puts the page's OCR zones, and their letters, into reading order. With `engine_frames` the frames that group them
// come from the Zelto engine instead of the page.
void DecompSortZones(CPage& page, bool engine_frames);

}  // namespace velmora
