// Text of a PDF page's text layer that zoning in the image passed over.
#pragma once

namespace velmora {

class CPage;

// The image's zoning takes a lone small piece of ink, such as a number of one digit beside a line or a page number,
// for a speck, and gives it no zone. The upright letters of the text layer that lie in no zone of the page are zoned
// from the layer, and their zones are added beside the page's own.
void ZoneStrayTextLayer(CPage& page);

}  // namespace velmora
