// One engine's result in a vote: an ordered array of vote objects that share one text pool, with the names of the
// engines, languages and image it came from.
//
// The array always has a closing slot after the last object, of which only the text offset is used: it equals the
// pool length, so the text of object i is the pool from offset(i) to offset(i + 1), for the last object too. A
// result that never held objects has no array. Every edit keeps both rules; any edit makes the synchronisations
// that refer to the result stale.
#pragma once

#include <velmora/letters.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "vote/results/vote_object.h"
#include "vote/results/vote_string.h"

namespace velmora {

class CLetterCont;
class CPage;

class CVoteRes {
 public:
  // The fewest object slots added when the array is full. A full array at least doubles, so that a page's letters,
  // appended one at a time, are not moved and the memory under them not taken afresh for every few of them.
  static constexpr int kObjectGrowStep = 10;

  CVoteRes();
  ~CVoteRes();
  // Deep copies. Assigning a result whose language name is null names the copy's language "English".
  CVoteRes(const CVoteRes& other);
  CVoteRes& operator=(const CVoteRes& other);

  // ---- Names and context ----

  void SetEngine(const char* name);
  void SetLanguage(const char* name);
  void SetImageName(const char* name);
  const char* GetEngine() const { return engine_; }
  const char* GetLanguage() const { return language_; }
  const char* GetImageName() const { return image_; }
  void SetPage(CPage* page) { page_ = page; }
  CPage* GetPage() const { return page_; }
  void SetPageX(int offset) { pageX_ = offset; }
  int GetPageX() const { return pageX_; }
  void SetCheck(void* check) { check_ = check; }
  void* GetCheck() const { return check_; }

  // ---- Reading ----

  int GetCount() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  int GetCapacity() const { return capacity_; }
  CVoteObj& GetObj(int i) { return objects_[i]; }
  const CVoteObj& GetObj(int i) const { return objects_[i]; }
  CVoteObj& operator[](int i) { return objects_[i]; }
  const CVoteObj& operator[](int i) const { return objects_[i]; }
  // Null for a result that never held objects.
  CVoteObj* GetObjs() { return objects_; }
  const CVoteObj* GetObjs() const { return objects_; }
  // The text offset of object i, for i from 0 to the count (the closing slot gives the pool length).
  int GetObjOffset(int i) const { return objects_ ? objects_[i].textOffset : 0; }
  int GetObjLength(int i) const { return GetObjOffset(i + 1) - GetObjOffset(i); }
  std::u16string_view GetObjText(int i) const { return strings_.View(GetObjOffset(i), GetObjLength(i)); }
  // The text of objects [first, end).
  std::u16string_view GetRunText(int first, int end) const {
    return strings_.View(GetObjOffset(first), GetObjOffset(end) - GetObjOffset(first));
  }
  const char16_t* GetText() const { return strings_.GetBuffer(); }
  int GetTextLength() const { return strings_.GetLength(); }
  const CVoteString& GetStrings() const { return strings_; }
  // The object's text is exactly one U+0020.
  bool IsSingleSpace(int i) const { return GetObjLength(i) == 1 && strings_[GetObjOffset(i)] == u' '; }
  // A single space with width 0 and the line-end flag.
  bool IsLineEndSpace(int i) const { return IsSingleSpace(i) && objects_[i].Width() == 0 && objects_[i].EndsLine(); }

  // ---- Building ----

  // Adds an object with that text, or joins the text to the last object when it has the same zone and rectangle
  // (all four non-zero) and ends neither a line nor a word. Returns the count before the call; null text adds
  // nothing.
  int Append(int left, int top, int width, int height, int baseline, const char16_t* text, int n, int zone,
             uint8_t confidence, uint16_t style, uint16_t capitalHeight, uint8_t secondAttribute, uint16_t flags,
             uint32_t attributes);
  // The same from a prepared object.
  int Append(const CVoteObj& obj, const char16_t* text, int n);
  // Adds one letter of cont, its flags being setMask | (flags & ~clearMask).
  int Append(const LETTER& letter, const CLetterCont& cont, uint16_t clearMask, uint16_t setMask);

  // Inserts a copy of obj with the text before pos (0 to the count); nothing for null text or n <= 0.
  void InsertObj(int pos, const CVoteObj& obj, const char16_t* text, int n);
  // Inserts copies of src's objects [from, from + n) with their text before pos; past the count appends. With
  // cont, copies whose source is another container are re-homed into cont with their side data.
  void InsertObjs(int pos, const CVoteRes& src, int from, int n, CLetterCont* cont);
  int AddObjs(const CVoteRes& src, int from, int n, CLetterCont* cont);
  // Removes n objects at pos with their text.
  void RemoveObjs(int pos, int n);
  // Takes src's objects, text and counts, dropping this result's; src is then freed whole.
  void MoveObjs(CVoteRes* src);
  // Replaces object i's text; nothing for null text or n <= 0.
  void ChgObjStr(int i, const char16_t* text, int n);
  // Inserts a space object at pos after object pos - 1, reaching to nextLeft (or down to nextTop in vertical text).
  void insertSPC(int pos, uint16_t nextLeft, uint16_t nextTop, bool horizontalOnly);
  // Inserts a space after each object at the ascending positions `after` (none the last object), as insertSPC does
  // with the next object's left and top, in one pass over the result.
  void InsertSpacesAfter(std::span<const int> after);
  // Ends a line after object i.
  void insertLE(int i, bool horizontalOnly);
  // Writes text over the pool from offset on, within the pool; objects and offsets stay.
  void OverwriteText(int offset, std::u16string_view text);
  // Room for n more objects; the address of the first free slot.
  CVoteObj* resize_lastobj(int n);
  // After objects were written into the slots of resize_lastobj: count them and close the array.
  void CommitObjs(int n);

  void FreeObjs();
  void Free();

  // ---- Words ----

  // The text from object pos up to and including the first object whose flags share a bit with mask; pos moves
  // past that object.
  CVStrI GetStringAt(int& pos, uint16_t mask) const;
  // The first object of the word around *pos; *pos receives the position after the word. GetWord cuts at single
  // spaces after word ends and at line-end spaces, GetWordSP at single spaces alone, GetWordS at word-end flags.
  int GetWord(int* pos) const;
  int GetWordSP(int* pos) const;
  int GetWordS(int* pos) const;
  // The object whose text holds the unit at `offset` past the text offset of object `from`.
  int GetObjFromString(int offset, int from) const;
  // The union of the rectangles of objects [i, i + n); false when it crosses a line end or is empty.
  bool GetWordRect(int i, int n, CVRect& rect) const;

  // ---- Letters ----

  // Appends the container's letters and names the result after their modules and languages; returns the count.
  int readLetters(const CLetterCont& cont);
  // Writes the result into out (emptied first), one letter per character; returns out's letter count.
  int write2Letters(CLetterCont* out, bool markChanged) const;
  // The LANGUAGES value of an English language name; -1 for "?????", 0 for any other unknown name.
  static int getLanguageID(const char* name);

 private:
  void GrowObjects(int n);
  // Makes room for n more objects at once, so that a long run of appends moves the objects once rather than every
  // few slots.
  void ReserveObjects(int n) {
    if (count_ + n > capacity_) GrowObjects(count_ + n - capacity_);
  }
  void CloseText() {
    if (objects_) objects_[count_].textOffset = strings_.GetLength();
  }
  void CopyFrom(const CVoteRes& other);

  char* engine_ = nullptr;
  char* language_ = nullptr;
  char* image_ = nullptr;
  int pageX_ = 0;
  CPage* page_ = nullptr;
  void* check_ = nullptr;
  CVoteString strings_{CVoteString::kResultGrowStep};
  CVoteObj* objects_ = nullptr;  // capacity_ + 1 slots
  int capacity_ = 0;
  int count_ = 0;
};

}  // namespace velmora
