// Columns of a PDF page's text layer that zoning in the image ran together.
#pragma once

namespace velmora {

class CPage;

// Columns set with a gutter no wider than the gap between two words look like one block of lines to zoning in the
// image, and reading it then runs each line on into the columns beside it. The text layer says where its columns
// lie: a text zone that holds side-by-side columns of the layer, each as high as most of the zone, is cut at the
// gutters into one zone per column, read from left to right, or from right to left on a page of Hebrew or Arabic;
// no zone is cut where a line of the layer crosses a gutter. Columns of prose set on aligned rows with a wide gutter
// look like a table to zoning in the image, or like one block when lines cross above or below them; where the layer
// shows prose columns in such a text or table zone, and besides them only lines alone in their rows, each of its zones
// there is read as a text zone of its own, so no line is read across a gutter nor cut in halves. Justified columns
// count as such even when their gutter is hardly wider than the gaps that justification spread their words to, as
// long as their lines are flush with it on both sides. A line that zoning in the image cut off the top of a column of
// the layer joins the rest of that column. A justified line across the page that zoning in the image cut where one of
// its gaps meets the gutter of the columns above or below it, reading its halves with those columns, is read whole.
// Ends of lines that zoning in the image set in zones of their own, as comments set flush right far from their lines
// of code, join the zone that holds the rest of their lines where the layer holds them on those lines.
void SplitZonesAtTextLayerColumns(CPage& page);

}  // namespace velmora
