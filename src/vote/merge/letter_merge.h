// The merge of two letter containers of one page into one: the letters on which both agree once, and those that
// only one of them holds, in reading order. It joins the letters of a right-to-left engine with those of the
// Latin engines.
#pragma once

namespace velmora {

class CLetterCont;

// out receives the merge of first and second; returns out's letter count. An empty side gives a copy of the other.
int move_zlt_letters_to_tsh(CLetterCont* out, const CLetterCont& first, const CLetterCont& second);

}  // namespace velmora
