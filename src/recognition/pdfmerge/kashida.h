// Arabic PDF text stretches words with tatweels, glyphs that recognition does not read as letters. The code
// analysis cuts the occurrences of a tatweel code into runs of neighbouring PDF objects and describes each run: the
// objects it covers, the recognised objects linked to it, and whether one tatweel stays in the text.
#pragma once

#include "recognition/pdfmerge/merge_model.h"
#include "recognition/pdfmerge/merge_records.h"

namespace velmora {

class CVoteRes;
class CVSyncArray;

// The one-unit string of a tatweel that stays.
const ccod& TatweelString();

// Appends one record per run of `record`'s occurrences to `runs` and sorts the occurrences. `pdf_links` are the
// links of the PDF result towards the recognised result, of which there are `rec_count` objects.
void handle_kashidas(ch_cdms& runs, ccodp& record, KashidaPolicy policy, const CVoteRes& pdf,
                     const CVSyncArray& pdf_links, int rec_count);

}  // namespace velmora
