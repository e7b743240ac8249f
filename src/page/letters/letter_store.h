// The letters of a page, a zone or an engine pass, with the side arrays that they point into.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "page/letters/letter.h"
#include "support/bytes.h"
#include "support/error.h"

namespace velmora {

class File;

// The name part of a font-face entry, which for a PDF font goes on with the font's attribute record after a line break.
inline std::string_view FontFaceName(std::string_view entry) { return entry.substr(0, entry.find('\n')); }

// A letter means something only together with its store: to move one between stores use CopyItem or its kin. Every
// side array starts with an entry that stands for "none", so a reference of 0 is always valid.
//
// A store has no lock. When memory runs out, std::bad_alloc leaves the letters that were there. Operations that return
// the letter array do so because inserting may move it; it is null for an empty store.
class CLetterCont {
 public:
  // ---- The letters ----

  int Count() const { return static_cast<int>(letters_.size()); }
  bool Empty() const { return letters_.empty(); }
  std::span<LETTER> Letters() { return letters_; }
  std::span<const LETTER> Letters() const { return letters_; }
  LETTER& operator[](int index) { return letters_[index]; }
  const LETTER& operator[](int index) const { return letters_[index]; }
  LETTER& Last() { return letters_.back(); }
  const LETTER& Last() const { return letters_.back(); }
  auto begin() { return letters_.begin(); }
  auto end() { return letters_.end(); }
  auto begin() const { return letters_.begin(); }
  auto end() const { return letters_.end(); }
  LETTER* GetText(int* count = nullptr);
  const LETTER* GetText(int* count = nullptr) const;

  // An index outside 0..Count() is clamped.
  LETTER* InsertLetter(int index, const LETTER& letter);
  // Returns the new letter's index.
  int AddLetter(const LETTER& letter);
  // A bad index records API_PARAMETER_ERR and removes nothing. The side data of removed letters stay in the store.
  LETTER* DeleteLetter(int index);
  LETTER* DeleteLetters(int first, int count);

  // Move the letters alone in and out; the side arrays stay.
  void Attach(std::vector<LETTER> letters) { letters_ = std::move(letters); }
  std::vector<LETTER> Detach() { return std::exchange(letters_, {}); }

  // Back to the state of a new store, whole or one array at a time. The letters' references are not touched.
  void Free() { *this = CLetterCont(); }
  void DeleteLetters() { Detach(); }
  void DeleteChoiceStr() { PutChoiceStr({}); }
  void DeleteSuggStr() { PutSuggStr({}); }
  void DeleteFontFaceStr() { PutFontFaceStr({}); }
  void DeleteColours() { PutColours({}); }
  void DeleteExts() { exts_ = {}; }

  // ---- Side data of one letter, which may lie in the store or be one that the caller is building ----
  // Views and references into side arrays last until the next change of that array.

  enum class Alternatives { kChoices, kSuggestions };

  // Inserts an entry before the letter's entry `position`, or after its last. False, with nothing changed, when the
  // letter has 255 already, the text is longer than 65535 units, or a space is to get a suggestion.
  bool insertAltern(Alternatives kind, LETTER& letter, int position, std::u16string_view text);
  bool AddChoice(LETTER& letter, std::u16string_view text);
  bool AddSuggestion(LETTER& letter, std::u16string_view text);
  std::vector<std::u16string_view> Choices(const LETTER& letter) const;
  std::vector<std::u16string_view> Suggestions(const LETTER& letter) const;

  // With `reuse`, an equal name that is stored already is shared. False, with nothing changed, when the string pool
  // has outgrown the 16-bit offsets.
  bool AddFontFace(LETTER& letter, std::string_view name, bool reuse = true);
  void growFontFaceStr(int extra);
  const char* GetFontFace(const LETTER& letter) const { return StringAt(letter.fontFace); }
  // The face's name alone: a PDF font's entry holds its attribute record after the name, parted by a line break.
  std::string_view GetFontFaceName(const LETTER& letter) const { return FontFaceName(GetFontFace(letter)); }

  // The index of a colour, which is appended when new.
  unsigned addColour(COLORREF colour);
  // False, with the letter's index 0, when the colour lies beyond the 256 that a letter can name.
  bool AddFGColour(LETTER& letter, COLORREF colour) { return SetColour(letter.fgColour, colour); }
  bool AddBGColour(LETTER& letter, COLORREF colour) { return SetColour(letter.bgColour, colour); }
  COLORREF GetColour(unsigned index) const { return index < colours_.size() ? colours_[index] : LETTER_NO_COLOUR; }

  // The letter's extension record, created when it has none.
  LETTEREXT& CreateExt(LETTER& letter);
  // Gives every letter of the store a record.
  void CreateExts();
  // A copy of the letter's record; all zero when it has none.
  LETTEREXT GetExt(const LETTER& letter) const { return HasExt(letter) ? exts_[letter.ext] : LETTEREXT(); }

  // False, with nothing changed, when the string pool has outgrown the 16-bit offsets.
  bool AddLink(LETTER& letter, std::string_view text);
  // Null without an extension record, empty when the record has no link.
  const char* GetLink(const LETTER& letter) const { return HasExt(letter) ? StringAt(GetLink_ndx(letter)) : nullptr; }
  uint16_t GetLink_ndx(const LETTER& letter) const { return GetExt(letter).link; }
  // Gives `target` the link of the store's letter `source_index`. False for a bad index.
  bool SpreadLink(LETTER& target, int source_index);

  // ---- The side arrays whole ----
  // An entry of the choice and suggestion pools is its length, its characters and a 0.

  std::u16string_view ChoiceStr() const { return choices_; }
  std::u16string_view SuggStr() const { return suggestions_; }
  std::string_view FontFaceStr() const { return strings_; }
  std::span<const COLORREF> Colours() const { return colours_; }
  std::span<LETTEREXT> Exts() { return exts_; }
  std::span<const LETTEREXT> Exts() const { return exts_; }

  // The content, which must start with its "none" entry, is not checked. An empty array resets to that entry.
  void PutChoiceStr(std::u16string pool);
  void PutSuggStr(std::u16string pool);
  void PutFontFaceStr(std::string pool);
  void PutColours(std::vector<COLORREF> colours);
  void PutExts(std::vector<LETTEREXT> exts) { exts_ = std::move(exts); }

  enum Fault {
    kValid = 0,
    kBadChoiceOffset = 2,
    kUnterminatedChoice = 3,
    kSpaceWithSuggestions = 5,
    kBadSuggestionOffset = 7,
    kUnterminatedSuggestion = 8,
    kBadFontFace = 10,
    kBadForeground = 11,
    kBadBackground = 12,
  };
  // The first reference of a letter that does not hold.
  Fault Validate() const;

  // Whether both hold the same bytes, side arrays included.
  bool operator==(const CLetterCont& other) const;

  // ---- Spaces and line ends ----
  // A new space takes its fields from the letter before it, whose end flags (POS_END_MASK) move to the space. The
  // Insert forms take an index in 1..Count() and otherwise record API_PARAMETER_ERR. The Add forms append and return
  // the index of the space, or of the letter that ends the line; on an empty store they do nothing and return 0.

  // For `next_left`: the space gets the box of the letter before it.
  static constexpr uint16_t kNeighbourBox = 0xFFFF;

  // The space reaches to the next letter and is at least 3 pixels long; it has no extent when that edge is 0.
  LETTER* InsertSpace(int index, uint16_t next_left, uint16_t space_count, bool underline);
  LETTER* InsertBiDiSpace(int index, uint16_t next_right, uint16_t space_count, bool underline);
  LETTER* InsertAsianVerticalSpace(int index, uint16_t next_top, uint16_t space_count, bool underline);
  int AddSpace(uint16_t next_left, uint16_t space_count, bool underline);
  int AddBiDiSpace(uint16_t next_right, uint16_t space_count, bool underline);
  int AddAsianVerticalSpace(uint16_t next_top, uint16_t space_count, bool underline);

  // A space of width 0 at `left`.
  LETTER* InsertDummySpace(int index, uint16_t left, bool underline);
  // A tabulator or leader over the columns of `rect`, made from the letter `template_index`; index in 0..Count().
  LETTER* InsertLeader(int index, int template_index, const RECT& rect, uint16_t space_count, uint16_t leader_kind);

  // Close the line at the letter `index`; null for a bad index. A space is inserted to carry the flag, except (but not
  // in right-to-left lines) after a space or a soft hyphen, and in horizontal lines after a hyphen inside a word.
  LETTER* InsertLineEnd(int index);
  LETTER* InsertBiDiLineEnd(int index);
  LETTER* InsertAsianVerticalLineEnd(int index);
  int AddLineEnd();
  int AddBiDiLineEnd();
  int AddAsianVerticalLineEnd();

  // Fits the boxes of the spaces between their neighbours, in a store that holds one line of mixed directions.
  void CalculateRectOfBiDiSpaces();

  // ---- Barcodes ----

  struct BarcodePlace {
    uint16_t layout = 0;
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint16_t base_line = 0;
    uint16_t zone = 0;
    uint8_t uncertainty = 0;
    uint32_t char_info = 0;
  };
  // Appends the data of one barcode as a paragraph of letters and returns the store's letter count. `code_page` comes
  // from UserSpecifiedCodePage; with `raw` every byte becomes the code of a letter.
  int AddBarChars(ByteSpan data, const BarcodePlace& place, int code_page, bool raw);
  // Ends a line of barcode text with the further layout `flags`; returns the index of the space that carries them.
  int AddBarcodeLineEnd(const LETTER& pattern, unsigned flags);

  // ---- Copying between stores ----

  void CopyFrom(const CLetterCont& source) { *this = CLetterCont(source); }
  // Takes everything over and leaves `source` as a new store.
  void MoveFrom(CLetterCont& source);
  // Appends the source's letters and its side arrays, whole.
  void AddFrom(const CLetterCont& source);

  // Copy up to `count` letters with just the side data that they use. A position outside the store means its end.
  // False when `first` is no letter of the source or a reference does not fit; the letters copied until then stay.
  bool InsertCopyItem(int position, const CLetterCont& source, int first, int count);
  bool CopyItem(const CLetterCont& source, int first, int count) {
    return InsertCopyItem(Count(), source, first, count);
  }

  // What has been copied from one source so far, so that letters which shared side data there share them here.
  struct CopyMemory {
    uint32_t source_suggestions = 0, target_suggestions = 0;
    uint16_t source_font = 0, target_font = 0;
    bool keep_links = true;
    std::unordered_map<uint16_t, uint16_t> links;
  };
  // Rebuilds in this store the side data of `target`, a copy of `source_letter`.
  bool setLETTERforCopyItem(LETTER& target, const CLetterCont& source, const LETTER& source_letter, CopyMemory& memory);

  // Append the entries of a letter of `source` to those of `target`.
  bool AddChoices(LETTER& target, const CLetterCont& source, const LETTER& source_letter);
  bool AddSuggs(LETTER& target, const CLetterCont& source, const LETTER& source_letter);

  // ---- Order by zone ----

  // Merges the stores into this one by zone and cell, and leaves them empty. Among equals this store's letters come
  // first, then those of the others from the last store to the first.
  void MoveFromAndMerge(std::span<CLetterCont> stores);
  void MoveFromAndMerge(CLetterCont& store) { MoveFromAndMerge(std::span(&store, 1)); }
  void StableSortByZone();
  // With `consecutive`, a stretch of letters whose zones count up by one stays together where the order allows.
  void ReMergeBlocksByZone(bool consecutive);
  // The first and last index of the first run of letters in `zone`; false when there is none.
  bool GetFromTo(int zone, int* first, int* last) const;

  // ---- Files (see letter_file.h for files by name) ----

  // The "LCS3" form. Reading warns with NO_TXT_WARN when there are no letters, and clears references that do not hold.
  Bytes Serialize() const;
  RECERR Deserialize(ByteSpan bytes);
  RECERR Write(File& file) const;
  // Reads from the file's position, which it leaves behind the letter data.
  RECERR Read(File& file);

  // Writes the letters as text to a file, or to standard output for "-". The name may be preceded by "quv:" (the rich
  // form), "cho:" (with choices), "eow:" (a blank after word ends), "uni:" (UTF-16) and "utf8:". Failures are logged.
  void WriteText(std::string_view target, bool rich = false, bool append = false) const;

 private:
  class MergeSource;

  const char* StringAt(size_t offset) const { return offset < strings_.size() ? strings_.c_str() + offset : ""; }
  bool HasExt(const LETTER& letter) const { return letter.ext != 0 && letter.ext < exts_.size(); }
  bool SetColour(uint8_t& index, COLORREF colour);
  // Logs and records a bad index; returns the letter array.
  LETTER* RefuseIndex();
  LETTER* InsertAfterNeighbour(int index, const LETTER& space);
  bool CopyExt(LETTER& target, const CLetterCont& source, const LETTER& original, CopyMemory& memory);
  RECERR Parse(ByteReader& reader);
  void ClearBadReferences();

  std::vector<LETTER> letters_;
  std::u16string choices_ = std::u16string(2, 0);
  std::u16string suggestions_ = std::u16string(2, 0);
  std::string strings_ = std::string(1, 0);  // font names and link texts
  std::vector<COLORREF> colours_ = {LETTER_NO_COLOUR};
  std::vector<LETTEREXT> exts_;  // empty, or led by a record of zeros
};

// The code page for AddBarChars that a setting's value names: -1 (automatic) for "Auto" or an unknown name. An empty
// name means the active code page when `use_active` is set, and automatic otherwise.
int UserSpecifiedCodePage(std::string_view name, bool use_active);

// Drops the letters of glyphs that a text layer gives no character (code 0): they add nothing to the text. The line,
// paragraph, zone and word ends that such a letter carried go to the letter before it.
void DropLettersWithoutCode(CLetterCont& letters);

// Reverses the runs of letters that go against the line's direction; true when there was one.
bool order_ltr2rtl_line(std::span<LETTER> letters, bool to_right_to_left);

}  // namespace velmora
