// Text of a PDF page's text layer that zoning in the image passed over.
#pragma once

struct LETTER;

namespace velmora {

class CPage;

// Whether a letter of the text layer shows as upright text: not a space, not turned, and with a box.
bool IsUprightLayerText(const LETTER& letter);

// The image's zoning takes a lone small piece of ink, such as a number of one digit beside a line or a page number,
// for a speck, and gives it no zone; and it cuts the zone of a line around the ink, which may leave out the middle of
// a letter's box. A text zone grows over the letters that stick out of it with the word they end or begin, and over a
// word that stands just after one of its words on the same line of the layer; the other upright letters of the text
// layer that lie in no zone of the page are zoned from the layer, and their zones are added beside the page's own.
// Lines of the layer are first cut out of the picture zones that the image's zoning grew over them. A page whose layer
// is read only into the zones of its image, as it holds little more than a header or a footer, is mended the same way.
void ZoneStrayTextLayer(CPage& page);

}  // namespace velmora
