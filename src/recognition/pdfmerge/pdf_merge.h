// The merge of a PDF page's text layer with the letters that recognition found on the page image. Every caller holds
// the voting lock (Section::kVoting) around a call, so at most one merge runs at a time.
#pragma once

#include <velmora/types.h>

#include <span>

namespace velmora {

class CLetterCont;
class CPage;
struct PDFINFO;

// Joins the PDF's letters (the page's own text layer when `alter_pdf` is null) with the recognised letters `rec`
// word by word into `merged`, which is emptied when the merge fails. `check` is the page's spell-check handle;
// `vertical` asks the parse to look for vertical zones and cells. The parsed PDF letters stay with the page, so a
// second merge of the page does not parse again.
RECERR mergePD(CLetterCont* merged, CPage* page, void* check, PDFINFO* pdfInfo, bool vertical,
               const CLetterCont* alter_pdf, CLetterCont* rec, std::span<const RECT> horlines);

// The word merge of parsed PDF letters with recognised letters, both present.
RECERR pdf_merge(CLetterCont* merged, PDFINFO* pdfInfo, CPage* page, void* check, CLetterCont* parsed, CLetterCont* rec,
                 const char* dumpName);

// Parses PDF letters into clean lines and words without any recognised text.
RECERR pdf_lparse(CLetterCont* parsed, CPage* page, void* check, const CLetterCont* pdf, std::span<const RECT> horlines,
                  const char* lcsName);

}  // namespace velmora
