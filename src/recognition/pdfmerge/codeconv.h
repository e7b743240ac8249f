// The context of one code analysis: the two results and their links, the PDF letters' code strings, the spell
// experts, and the code matrices of the page's fonts. It lives on the stack of one run of the analysis.
#pragma once

#include <cstdio>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/pdfmerge/font_matrix.h"
#include "recognition/pdfmerge/merge_model.h"
#include "vote/align/merge_views.h"
#include "vote/align/sync_array.h"
#include "vote/results/vote_result.h"

namespace velmora {

class CVSpellExpert;
class CVoteSync;
class CLetterCont;
struct LETTEREXT;
struct PDFINFO;

// The code pages of one-byte codes: Windows ANSI, and the one of pages with Asian, Arabic, Thai or Hebrew text.
inline constexpr int kDefaultOneByteCodePage = 2;
inline constexpr int kAsianOneByteCodePage = 18;

// The module id that stands for "no dominant recognition module".
inline constexpr int kNoDominantModule = kEngineCount;

// A change of the PDF result: the PDF letters [pdfFirst, pdfEnd) give way to the recognised letters [recFirst,
// recEnd), spelt as the entry's reading; without an entry the recognised letters are inserted.
struct CodeChange {
  int pdfFirst = 0;
  int pdfEnd = 0;
  int newFirst = 0;
  int newEnd = 0;
  int recFirst = 0;
  int recEnd = 0;
  const ccodp* entry = nullptr;
};

// How high the ink of a letter stands on the page: as a capital, as a small letter, or not told.
enum class InkCase { kUnknown, kCapital, kSmall };

class codeconv {
 public:
  // The synchronisation, when there is one, stays the holder's; a pass that rebuilds it replaces the holder's.
  // Throws the integer 1 when the code strings cannot be copied.
  codeconv(CVoteRes& pdf, CVoteSync** holder, MergeMode mode);
  ~codeconv();
  codeconv(const codeconv&) = delete;
  codeconv& operator=(const codeconv&) = delete;

  // ---- The passes, in the order of the driver ----

  void confirm_same_runs();
  void build_matrix();
  void make_font_rows();
  void count_font_char_codes_status();
  void set_font_status();
  uint32_t pdf_attrib_flags() const;
  void count_case_shifts();
  void mark_font_letters();
  void choose_substitutions();
  void veto_small_fonts();
  void merge_size_table();
  void apply_substitutions();
  void fix_font_attribs();
  void replace_mark_runs();
  void replace_kashidas();

  // ---- What the passes share ----

  CVoteRes& Pdf() { return *pdf_; }
  CVoteRes* Rec() { return rec_; }
  CVoteSync* Sync() { return sync_; }
  bool HasSync() const { return sync_ != nullptr; }
  MergeMode Mode() const { return mode_; }
  int PdfCount() const { return pdf_->GetCount(); }
  ffcma& Fonts() { return fonts_; }
  int DominantModule() const { return dominantModule_; }
  bool ClearScan() const { return clearScan_; }
  // The open file of the substitution dump, while one is written.
  std::FILE*& SubstitutionDump() { return substitutionDump_; }
  void SetCodePage(int codePage) { codePage_ = codePage; }

  // The PDF letter's code string (its first alternative in its letter store).
  ccod Code(int i) const;
  // Object texts as counted strings; the PDF texts point into the object's own copy of the pool.
  ccod PdfText(int i) const;
  ccod PdfText(int first, int end) const;
  ccod RecText(int first, int end) const;
  // An owned text that lives as long as the object.
  ccod KeepText(std::u16string text);

  // The partners of an object in the other result.
  std::span<const int> RecPartners(int pdfIndex) const;
  std::span<const int> PdfPartners(int recIndex) const;
  uint32_t PdfDiffer(int pdfIndex) const;
  uint32_t RecDiffer(int recIndex) const;

  // The PDF letter's extension record, or null when it has none.
  LETTEREXT* PdfExt(int i);
  bool AgreementSeen(int i);
  void SetAgreementSeen(int i);
  // The page states the letter's text for its glyph rather than mapping the glyph's code to it.
  bool TextStated(int i);

  ff* FontOf(int pdfIndex);
  // The font's name, without the attribute record that follows it in its entry.
  std::string_view FontName(const ff& font) const;
  // Field k of the font's attribute record (the TAB-separated text after its name); empty when missing.
  std::string_view FontField(const ff& font, int k) const;
  // Whether the page's renderer drew the font's glyphs with a stand-in face from the characters of the font's own map:
  // the PDF names a composite font but holds no program for it. What recognition reads there shows the text layer
  // back, less what the stand-in cannot draw (a ligature becomes its first letter), and says nothing against it. A
  // simple font without its program is drawn by the glyph names of its encoding, which a wrong map does not change.
  bool DrawnByStandIn(const ff& font) const;
  // Whether the font maps its codes to no characters, so that its text is made of the glyph numbers themselves: the
  // letters and signs it seems to name are chance, and only recognition tells what the glyphs are.
  bool TextMadeOfCodes(const ff& font) const;

  // The mean height of the letters that recognition read at the code's places; 0 where it read none.
  int ReadHeight(const ccodp& e) const;
  // Whether two codes that give one text draw it at heights apart, as a letter and its small capital or its
  // superscript do, where the copies of one shape that a face made by recognition numbers are read at one height.
  bool ReadAtTwoHeights(const ccodp& one, const ccodp& other) const;

  // Spell-checks the PDF words of [from, to) and marks the letters of the words that the dictionary knows.
  void check_pdf_words(int from, int to);
  // The error value and open-difference mark of recognised letters.
  void ClearRecDoubt(int recIndex);
  static bool GoodWord(const CVoteObj& obj) { return (obj.letter.charInfo & CHARINFO_IN_DICTIONARY) != 0; }
  static bool OpenDifference(const CVoteObj& obj) { return obj.letter.cntChoices != 0; }
  static void CloseDifference(CVoteObj& obj) {
    obj.letter.cntChoices = 0;
    obj.letter.cntSuggestions = 0;
  }
  static int Error(const CVoteObj& obj) { return obj.letter.uncertainty & UNC_GRADE_MASK; }
  static void SetError(CVoteObj& obj, int error) {
    obj.letter.uncertainty = static_cast<uint8_t>((obj.letter.uncertainty & ~UNC_GRADE_MASK) | error);
  }
  bool PageHasArabic() const;

  // The PDF letters of a font's runs, in page order.
  template <class Visit>
  void ForFontLetters(const ff& font, Visit visit) {
    for (const auto& [first, end] : font.runs) {
      for (int i = first; i < end; ++i) visit(i);
    }
  }

  // Rebuilds the synchronisation over the changed PDF result (also after a removal or insertion of objects).
  void resync_changed_runs(std::vector<CodeChange>& changes, int oldPdfCount);
  void replace_pdf_runs(std::vector<CodeChange>& changes);

 private:
  uint32_t DecideCode(ff& font, const ccodp& e0, bool agrees, bool smallCapitalsTake, uint32_t pdfMarks,
                      int spaceReadings, bool& spaceReadingSeen);
  void DecideMarkGroups(ff& font);
  // The letters of the group's places are no longer held to recognition as letters of a font of few large ones are.
  void ReleaseFromLargeFontMark(std::span<const std::unique_ptr<ccodp>> group);
  // Whether taking the code's reading, a letter of another alphabet than the one its text layer names, would set that
  // letter inside words whose other letters stay in the text layer's alphabet: no language writes such a word.
  bool ReadingMixesAlphabets(const ccodp& e0);
  bool ReadingSpellsWordsTheTextDoesNot(const ccodp& e0);
  bool DigitReadAsItsOwnCode(ff& font, const ccodp& e0);
  InkCase InkCaseOfCapitalRead(const ccodp& e0);
  bool CapitalStandsAtItsHeight(const ccodp& e0);
  bool SpelledWord(CVoteRes& res, CVSpellExpert& speller, int i, bool pdf);
  // A glyph whose text names no character, or a private one only, and that the page shows as a list's bullet, is
  // read as the bullet: recognition reads the dot as the nearest letter or star of its own.
  void ReadBulletAsSuch(ccodp& e0);
  // Whether the code is the dot of leaders, as most of its places show, that recognition read as letters: small
  // dots in a row are read as "e" or "c", which says nothing against the dot that the font names.
  bool LeaderDotsReadAsLetters(const ccodp& e0);
  // Whether the font names the code a bullet, the page shows a solid dot there, and recognition read another sign:
  // it reads the dot as the nearest letter or star of its own ("e", "©"), which says nothing against the font.
  bool NamedBulletReadAsOther(const ccodp& e0);
  // Whether the code's one sign, not a quote, was read as a double quote wherever the page draws it beside a twin of
  // itself, as TeX's typewriter "^^" that stands for a character code: the recogniser reads the two strokes of the
  // pair as one double quote and aligns it with one glyph, which says nothing against the font's character.
  bool GlyphPairReadAsDoubleQuote(const ccodp& e0);
  // Whether the PDF letter stands beside a letter of the same font and code on its line, the two almost touching.
  bool HasTwinBeside(int i);
  // Whether it stands so beside such a twin with one space between them, as the quotes of "' '".
  bool HasTwinAcrossSpace(int i);
  // Writes a letter's new text (when it differs) and error value (unless negative), and its right-to-left mark.
  void WriteLetterText(int i, std::u16string_view text, int error);
  void SetRightToLeft(int i, std::u16string_view text);
  void RejectOrConfirm(int i, ff& font);
  void ConvertOneByteCode(int i, ff& font);
  bool ConvertSymbolFont(ff& font, bool wingdings);
  void BlankFontName(const ff& font);
  // The letters' font-face pool from the font's entry on; empty when no letter of the font is found.
  std::string_view FontPoolFrom(const ff& font) const;
  bool RecognisedAlike(int first, int end);
  bool IsDictionaryWord(int first, int end);
  void MarkConfirmedWord(int first, int end);
  bool ReadAsWritten(int i);
  // The one recognised letter between the partners of PDF letter i's neighbours, spaces at its ends left out, or -1.
  int LoneRecognisedLetter(int i) const;
  bool ReadsNeighbour(int i);
  // The font styles (face and style bits) of letters that showed real differences against recognition: the next word
  // that begins in one of them takes its confirmation from the recognised side, and the mark is spent.
  static uint32_t FontStyleOf(const CVoteObj& obj);
  bool TakeFontMark(int i);
  void MarkFontsOfDifferences(int first, int end);
  void RefreshLinks();
  void ComputeDominantModule();
  void CountFontRuns();

  CVoteRes* pdf_;
  CVoteRes* rec_ = nullptr;
  CVoteSync** holder_;
  CVoteSync* sync_;
  MergeMode mode_;
  const CVSyncArray* pdfLinks_ = nullptr;
  const CVSyncArray* recLinks_ = nullptr;
  std::u16string pdfTextCopy_;
  std::vector<uint32_t> codeOffsets_;
  std::u16string codeStore_;
  std::vector<std::unique_ptr<std::u16string>> keptTexts_;
  void* savedCheck_ = nullptr;
  std::unique_ptr<CVSpellExpert> pdfSpeller_;
  std::unique_ptr<CVSpellExpert> recSpeller_;
  ffcma fonts_;
  int codePage_ = 2;
  bool clearScan_ = false;
  int dominantModule_ = kNoDominantModule;
  std::FILE* substitutionDump_ = nullptr;
  std::set<uint32_t> markedFontStyles_;
};

}  // namespace velmora
