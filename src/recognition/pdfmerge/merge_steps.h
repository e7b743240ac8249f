// The steps of the merge of a PDF page's text layer with its recognised letters, as the entries call them.
#pragma once

#include <velmora/types.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "recognition/pdfmerge/merge_model.h"

namespace velmora {

class CLetterCont;
class CPage;
class CVoteRes;
class CVoteSync;
class CVSpellExpert;
class sfaruns;
struct PDFINFO;

namespace GOODWORDS {
class good_words;
}

// ---- Finishing a merge result ----

// Inserts a space object after every word end inside a line that no space follows.
void InsertWordSpaces(CVoteRes& res);
// The dots of a leader that end words and stand apart get the spaces between them, and beside the title and the page
// number, that the merge left out where recognition read the run as one word: without them the word ends would be
// dropped and the dots run together. Two dots of a leader that stand apart are parted also where their word end went.
void SpaceLeaderDots(CVoteRes& res);
// Spreads the suspect mark over words and writes the objects into `merged`, which is emptied first.
void WriteMergedLetters(CLetterCont& merged, CVoteRes& res);
// The glyph origins of the text layer serve the parse and the merge only: the letters given back carry none.
void ForgetGlyphOrigins(CLetterCont& letters);
// Per line: leading spaces go, runs of spaces fold into one, spaces are sized and take their letters' attributes.
void NormalizeLineSpaces(CLetterCont& letters);
// A word ends where a space follows it. Where the merge kept a word end but no space (the recognised spaces around
// the full-width punctuation of a Chinese or Japanese line that the text layer does not have), the word goes on, as
// the text shows it: the ALTO and hOCR words would otherwise break where the text does not.
void DropWordEndsWithoutSpaces(CLetterCont& letters);
// A letter of unknown language makes its whole word so.
void SpreadUnknownLanguage(CLetterCont& letters);
void ClipLettersToZones(CLetterCont& letters, const CPage& page);
// The end of the text, the zone ends and a line-end space after every line end.
void SetLineAndZoneEnds(CLetterCont& letters, const CPage& page);
// Small capitals marked for whole words, or not at all.
void FixSmallCapitals(CLetterCont& letters);
// A glyph for whose code the PDF states no character, as a TeX bitmap font that names its glyphs by their codes
// alone, comes out of the text layer as a control character. Where the merge kept it, it is a character that could
// not be read, and stands in the text as such.
void RejectControlCharacters(CLetterCont& letters);

// ---- Right-to-left order ----

// dst becomes a copy of src whose lines run left to right; src's last letter ends a line afterwards. With `mirror`
// (the default) the paired characters of right-to-left letters turn into their images, the codes of their shapes.
void sort_RTL_to_LTR(CLetterCont& dst, CLetterCont& src);
void sort_RTL_to_LTR(CLetterCont& dst, CLetterCont& src, bool mirror);
// Whether the brackets of letters that run left to right, such as a text layer's, state the codes of their shapes,
// the mirror images of the characters meant in right-to-left text.
bool StatesBracketShapes(const CLetterCont& letters, const CPage& page);
// Puts merged letters that run left to right back into logical order.
void RestoreLogicalOrder(CLetterCont& letters, const CPage& page);
// Reverses every run of neighbouring letters that share one box.
void ReverseSameBoxRuns(std::span<LETTER> letters);
// Gives the neutral letters of one line the direction of their strong neighbours, in a paragraph of that direction.
void set_BiDi_RTL_in(std::span<LETTER> line, bool rtl_paragraph = true);

// ---- Preparation ----

bool GrowTinyBoxes(CVoteRes& pdf, int first, int end);
void RestoreTinyBoxes(CVoteRes& pdf, int first, int end);
// The boxes of the letters that the PDF slants by its matrix, narrowed to their advances for as long as it lives: a
// slanted letter's box leans back over the letter before it at its foot and forward over the one after it at its
// head, and the two readings would not be matched letter by letter.
class AdvanceBoxes {
 public:
  explicit AdvanceBoxes(CVoteRes& pdf);
  ~AdvanceBoxes();
  AdvanceBoxes(const AdvanceBoxes&) = delete;
  AdvanceBoxes& operator=(const AdvanceBoxes&) = delete;

 private:
  struct Kept {
    int index;
    uint16_t left, width;
  };
  CVoteRes& pdf_;
  std::vector<Kept> kept_;
};
// The recogniser's boxes of ideographs and kana may drift along a line by a character, one box covering two glyphs
// and each later box the glyph after its own, so that the boxes would pair each letter with its neighbour in the PDF.
// A recognised line that holds as many letters as the PDF's letters in its place takes their boxes.
void PlaceDriftingAsianBoxes(CVoteRes& rec, const CVoteRes& pdf);
void MarkSureSpaces(CVoteRes& pdf);
// The objects of `res` take the right-to-left mark of the objects of the other result linked to them.
void CopyRtlFlags(CVoteRes& res, const CVoteSync& sync);
void TransferPdfFontAttribs(CVoteSync& sync);
bool PdfLettersOutOfOrder(PDFINFO* info, const CLetterCont& parsed);
void ClearIsolatedBold(CLetterCont& parsed);

// ---- The merges ----

// The answer of the full merge's word check at one position between PDF letters: the score of the PDF word that
// ends there, the flags of the check (kExtraHasDash, kExtraAllConfirmed) and the PDF and recognised ranges it
// looked at.
struct WordAnswer {
  int score = 0;
  uint32_t flags = 0;
  int pdf_first = 0;
  int pdf_end = 0;
  int rec_first = 0;
  int rec_end = 0;
};
// Judges the PDF word that ends at `position`, looking no further back than `pdf_low`, and the recognised words
// linked to it.
WordAnswer checkRecWords(CVoteSync& sync, const GOODWORDS::good_words& lists, CVSpellExpert& speller, int pdf_low,
                         int position, MergeMode mode);
// Recognised text with the PDF's words, letters and word ends put in where the PDF can be trusted.
void mergeFullWords(CVoteRes& out, CVoteSync& sync, MergeMode mode);
// The PDF's text with the word ends, and with WE_CHG_REJECTS the untrusted letters, taken from recognition.
void mergeWordEnds(CVoteRes& out, CVoteSync& sync, MergeMode mode);
// Puts one differing PDF run into `out` in place of the recognised run and settles its word ends.
void replaceRunWordEnds(int& shift, CVoteRes& out, int pdf_start, int pdf_count, int rec_start, int rec_count,
                        CVoteSync& sync, const GOODWORDS::good_words& lists, MergeMode mode);
// Inside mark zones the recognised marks replace the PDF letters; false when memory ran out on the way.
bool merge_omr_zones(std::unique_ptr<CVoteSync>& sync, const CPage& page);
// Puts the pieces of a packed code of several PDF letters into one order, whatever the order of the letters.
void sort_code_pieces(std::u16string& packed);
// Whether the page's PDF text is mostly small text that recognition contradicts.
bool check_small_text(CVoteSync& sync, const CPage& page);
// Groups the PDF letters into runs of one font, attribute word and height.
void build_font_attrib_runs(sfaruns& list, const CVoteRes& pdf);

// ---- The parse ----

// Turns the PDF's letters into clean lines of the page's zones, in reading order.
RECERR pdf_parse(CLetterCont& parsed, CPage& page, void* check, const CLetterCont& pdf, bool vertical,
                 std::span<const RECT> horlines, const char* dump_name);

// ---- Page data of the merge ----

// The page's PDF letters as parsed by its first merge.
CLetterCont& ParsedPdfLetters(const CPage& page);
// The attribute word of the page's PDF information; 0 without one.
uint32_t PdfAttributes(const PDFINFO* info);
void AddPdfAttributes(PDFINFO* info, uint32_t bits);

}  // namespace velmora
