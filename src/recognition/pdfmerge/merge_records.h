// The record arrays of the merge and the one small interface through which they are sorted and searched: a routine
// never touches the elements, it asks the array for the key of element i, compares two keys, and asks the array to
// swap two elements.
//
// Some of the orders here (those of text lines) are not strict weak orders: two lines can each come before a third
// and yet not before each other. Such arrays go only through QuickSortRange below, whose result for them is the one
// that stored pages and peers expect, never through std::sort.
#pragma once

#include <velmora/letters.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// A difference of two unsigned 32-bit values, read as a signed result.
constexpr int DiffU32(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// ---- The sort interface ----

template <typename Elem, typename Key>
class issbase {
 public:
  virtual ~issbase() = default;
  // Negative, zero or positive.
  virtual int compare(const Key& a, const Key& b) const = 0;
  virtual Elem& element(int i) = 0;
  virtual Key key_of(const Elem& element) const = 0;
  virtual int size() const = 0;
  virtual Key key_at(int i) { return key_of(element(i)); }
  virtual void swap(int i, int j) { std::swap(element(i), element(j)); }
};

// An order over elements that the array does not own.
template <typename Elem, typename Key>
class issdata : public issbase<Elem, Key> {
 public:
  issdata() = default;
  explicit issdata(std::span<Elem> data) : data_(data) {}
  Elem& element(int i) override { return data_[static_cast<size_t>(i)]; }
  int size() const override { return static_cast<int>(data_.size()); }
  Elem* base() { return data_.data(); }
  void reset(std::span<Elem> data) { data_ = data; }

 private:
  std::span<Elem> data_;
};

// An order over an array of its own. With std::unique_ptr elements the array owns the records they point to.
template <typename Elem, typename Key>
class iSSarray_r : public issbase<Elem, Key> {
 public:
  Elem& element(int i) override { return items[static_cast<size_t>(i)]; }
  int size() const override { return static_cast<int>(items.size()); }

  std::vector<Elem> items;
};

// Ranges up to this size are finished by selection.
inline constexpr int kMergeSortCutoff = 16;

template <typename Elem, typename Key>
void SortBySelection(issbase<Elem, Key>& array, int lo, int hi, int cutoff) {
  if (hi <= lo) return;
  if (cutoff < 2) {
    if (array.compare(array.key_at(hi), array.key_at(lo)) < 0) array.swap(lo, hi);
    return;
  }
  // The largest key of lo..end goes to end; among equal keys the one found first stays the largest.
  for (int end = hi; end > lo; --end) {
    int largest = end;
    Key largest_key = array.key_at(end);
    for (int k = lo; k < end; ++k) {
      Key key = array.key_at(k);
      if (array.compare(key, largest_key) > 0) {
        largest = k;
        largest_key = std::move(key);
      }
    }
    if (largest != end) array.swap(largest, end);
  }
}

// Moves the pivot to lo, partitions lo..hi around its key and returns the pivot's final place. Both cursors test
// their index before they read a key, so an order that is not a strict weak order cannot send them out of the range.
template <typename Elem, typename Key>
int PartitionAroundPivot(issbase<Elem, Key>& array, int lo, int hi, int pivot) {
  if (pivot != lo) array.swap(pivot, lo);
  const Key pivot_key = array.key_at(lo);
  int i = lo + 1;
  int j = hi;
  for (;;) {
    while (i <= hi && array.compare(array.key_at(i), pivot_key) < 1) ++i;
    while (j > lo && array.compare(array.key_at(j), pivot_key) > -1) --j;
    if (i >= j) break;
    array.swap(i, j);
  }
  if (j > lo) array.swap(lo, j);
  return j;
}

// The random pivot draws from the library's generator; the merge itself always takes the middle.
int RandomPivot(int lo, int hi);

// Sorts lo..hi in place. The smaller side of each partition is sorted by recursion, so the depth stays logarithmic.
template <typename Elem, typename Key>
void QuickSortRange(issbase<Elem, Key>& array, int lo, int hi, bool random_pivot = false,
                    int cutoff = kMergeSortCutoff) {
  if (hi <= lo) return;
  while (hi - lo > cutoff) {
    const int pivot = random_pivot ? RandomPivot(lo + 1, hi) : (lo + hi) / 2;
    const int place = PartitionAroundPivot(array, lo, hi, pivot);
    if (place - lo < hi - place) {
      QuickSortRange(array, lo, place - 1, random_pivot, cutoff);
      lo = place + 1;
    } else {
      QuickSortRange(array, place + 1, hi, random_pivot, cutoff);
      hi = place - 1;
    }
    if (hi <= lo) return;
  }
  SortBySelection(array, lo, hi, cutoff);
}

template <typename Elem, typename Key>
void QuickSortAll(issbase<Elem, Key>& array, int cutoff = kMergeSortCutoff) {
  QuickSortRange(array, 0, array.size() - 1, false, cutoff);
}

// The index of an element with that key in a sorted array; otherwise -1, and *insert_at (when given) receives the
// place where such an element belongs.
template <typename Elem, typename Key>
int BinarySearchKey(issbase<Elem, Key>& array, const Key& key, int* insert_at = nullptr) {
  int lo = 0;
  int hi = array.size() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int order = array.compare(array.key_at(mid), key);
    if (order == 0) return mid;
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  if (insert_at) *insert_at = lo;
  return -1;
}

// ---- Code strings and code pairs ----

// A counted string of UTF-16 units that points into a result's text or a letter store's code strings.
struct ccod {
  const char16_t* text = nullptr;
  uint16_t counter = 0;
  uint8_t length = 0;

  std::u16string_view view() const { return {text, length}; }
};

// Unit by unit as unsigned 16-bit values; when one string is a prefix of the other, the next unit of the longer
// decides (its value, negated when the second string is the longer), so a proper prefix sorts first.
int CompareCodeStrings(std::u16string_view a, std::u16string_view b);
inline int CompareCodeStrings(const ccod& a, const ccod& b) { return CompareCodeStrings(a.view(), b.view()); }

// One PDF code string of a font with the text that the PDF maps it to and the text recognised in its place. Two
// records with the same code string and recognised text are one record, whatever their PDF text.
struct ccodp {
  ccod pdf;               // counter: occurrences with the caller's first mark
  ccod code;              // counter unused
  ccod rec;               // may be empty; counter: occurrences with the caller's second mark
  std::vector<int> occ;   // the PDF object of each occurrence, in order of arrival
  uint32_t uniclass = 0;  // the script and class bits of the recognised text
  uint8_t flags = 0;      // CodePairFlag bits, set by the code analysis
  uint32_t decision = 0;  // a CodeDecision of the code analysis

  int n() const { return static_cast<int>(occ.size()); }
};

// What the code analysis decides for the PDF letters of a code.
enum CodeDecision : uint32_t {
  kNoDecision = 0,
  kTakeReading = 1,  // the letters take the recognised text
  kKeepPdfText = 2,  // the letters keep their own text, normalised
};
enum CodePairFlag : uint8_t {
  kPairSmallCapitals = 0x01,  // the PDF text is the lower-case form of a capital read in a small-capitals font
  kPairCarriedMark = 0x02,    // carried into the rewritten letters' small-capitals mark
};

// Orders of code-pair records.
int CompareByCodeThenFrequency(const ccodp& a, const ccodp& b);  // code string, then more occurrences first
int CompareByRecThenFrequency(const ccodp& a, const ccodp& b);   // recognised text, then more occurrences first
int CompareByCodeThenRec(const ccodp& a, const ccodp& b);        // code string, then recognised text

class scodp_ofreq : public issdata<ccodp*, const ccodp*> {
 public:
  using issdata::issdata;
  int compare(const ccodp* const& a, const ccodp* const& b) const override {
    return CompareByCodeThenFrequency(*a, *b);
  }
  const ccodp* key_of(ccodp* const& element) const override { return element; }
};

namespace code_matrix {

// A block's index of records by recognised text, searched by that text.
class scodr_rec : public issdata<ccodp*, ccod> {
 public:
  using issdata::issdata;
  int compare(const ccod& a, const ccod& b) const override { return CompareCodeStrings(a, b); }
  ccod key_of(ccodp* const& element) const override { return element->rec; }
};

// The same index while it is being sorted: recognised text, then more occurrences first.
class scodp_rec : public issdata<ccodp*, const ccodp*> {
 public:
  using issdata::issdata;
  int compare(const ccodp* const& a, const ccodp* const& b) const override { return CompareByRecThenFrequency(*a, *b); }
  const ccodp* key_of(ccodp* const& element) const override { return element; }
};

}  // namespace code_matrix

// The code pairs of one row of a font's matrix (the row of the low byte of the code's first unit).
class ccodp_matrix_row : public issbase<std::unique_ptr<ccodp>, const ccodp*> {
 public:
  // The row's own records, found by code string and recognised text.
  class ccodp_cont : public iSSarray_r<std::unique_ptr<ccodp>, const ccodp*> {
   public:
    int compare(const ccodp* const& a, const ccodp* const& b) const override { return CompareByCodeThenRec(*a, *b); }
    const ccodp* key_of(const std::unique_ptr<ccodp>& element) const override { return element.get(); }
  };

  // A run of records with one code string; the table ends with an entry whose first is the record count.
  struct CodeGroup {
    int first = 0;
    double score = 0.0;  // set by the judge of the matrix
  };

  // As a sortable array the row orders its records by code string, then more occurrences first.
  int compare(const ccodp* const& a, const ccodp* const& b) const override {
    return CompareByCodeThenFrequency(*a, *b);
  }
  std::unique_ptr<ccodp>& element(int i) override { return codes.element(i); }
  const ccodp* key_of(const std::unique_ptr<ccodp>& element) const override { return element.get(); }
  int size() const override { return codes.size(); }
  int GroupCount() const { return groups.empty() ? 0 : static_cast<int>(groups.size()) - 1; }

  ccodp_cont codes;
  std::vector<CodeGroup> groups;
};

// ---- Text lines ----

// One line of a zone: the smallest top and the mean bottom of its letters, and the letters [first, end).
struct lineparms {
  uint32_t top = 0;
  uint32_t bottom = 0;
  const LETTER* first = nullptr;
  const LETTER* end = nullptr;
};

// Lines that share most of their height come left to right, lines that barely share it top to bottom; in between a
// line that ends well before the other starts counts as the earlier by its bottom.
int CompareZoneLines(const lineparms& a, const lineparms& b);

class szonelines : public issdata<lineparms, lineparms> {
 public:
  using issdata::issdata;
  int compare(const lineparms& a, const lineparms& b) const override { return CompareZoneLines(a, b); }
  lineparms key_of(const lineparms& element) const override { return element; }
};

// One text line of the PDF: its horizontal extent, its letters [first, end) and its vertical bounds (lower <= upper).
struct NEONlineparms {
  uint32_t left = 0;
  uint32_t right = 0;
  const LETTER* first = nullptr;
  const LETTER* end = nullptr;
  uint32_t lower = 0;
  uint32_t upper = 0;
};

// Long horizontal lines come by their lower bound, the larger first; short lines beside each other, left to right.
int ComparePdfLines(const NEONlineparms& a, const NEONlineparms& b);

class sNEONlines : public iSSarray_r<NEONlineparms, NEONlineparms> {
 public:
  int compare(const NEONlineparms& a, const NEONlineparms& b) const override { return ComparePdfLines(a, b); }
  NEONlineparms key_of(const NEONlineparms& element) const override { return element; }
};

// ---- Runs of PDF letters of one font, attribute word and height ----

struct font_attrib_runs {
  uint16_t font = 0;                      // the letters' fontFace
  uint16_t attribs = 0;                   // the letters' style word
  uint16_t height = 0;                    // the letters' textSize
  std::vector<std::pair<int, int>> runs;  // [start, end) of PDF objects
  uint32_t total = 0;                     // letters in the runs
  uint32_t agreeing = 0;                  // of them, those that recognition agrees with
};

// The three values that identify a record, compared in turn.
struct FontAttribKey {
  uint16_t font = 0;
  uint16_t attribs = 0;
  uint16_t height = 0;
};
int CompareFontAttribKeys(const FontAttribKey& a, const FontAttribKey& b);

class sfaruns : public iSSarray_r<font_attrib_runs, FontAttribKey> {
 public:
  int compare(const FontAttribKey& a, const FontAttribKey& b) const override { return CompareFontAttribKeys(a, b); }
  FontAttribKey key_of(const font_attrib_runs& element) const override {
    return {element.font, element.attribs, element.height};
  }
};

// ---- Tatweel runs ----

// A run of PDF objects that stand for tatweels, the recognised objects linked to it, and what stays of it.
struct ch_cdm {
  int first = 0;
  int end = 0;
  int kept_from = 0;  // equal to first
  int kept_to = 0;    // first + 1 when one tatweel stays, else first
  int linked_from = 0;
  int linked_to = 0;
  const ccod* replacement = nullptr;  // the single tatweel when one stays
};

int CompareTatweelRuns(const ch_cdm& a, const ch_cdm& b);  // first, then linked_from

class ch_cdms : public iSSarray_r<ch_cdm, ch_cdm> {
 public:
  int compare(const ch_cdm& a, const ch_cdm& b) const override { return CompareTatweelRuns(a, b); }
  ch_cdm key_of(const ch_cdm& element) const override { return element; }
};

// ---- Small tools ----

// When the text starts with one of the prefixes (without regard to case), moves the text past the first that does
// and returns true.
bool match_any_prefix(std::string_view& text, std::initializer_list<std::string_view> prefixes);

// The marks that the right-to-left pass gives and takes.
void MarkRightToLeft(LETTER& letter);
void ClearRightToLeft(LETTER& letter);

}  // namespace velmora
