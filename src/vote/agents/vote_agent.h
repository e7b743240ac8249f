// A vote agent examines one result (A) against another (B, and in three-engine votes a third, C) and records what
// it would change in A as objections; it never edits A itself. The decider applies the objections to a copy of A.
// Objection positions refer to A as it was handed to Conduct, before any objection is applied.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vote/align/sync_array.h"
#include "vote/containers/vote_array.h"
#include "vote/results/vote_object.h"
#include "vote/results/vote_string.h"

namespace velmora {

class CVoteRes;
class CVSynchManager;

// Where the replacement objects of an objection come from.
enum ObjectionSource : uint8_t { kSourceB = 0, kSourceC = 1 };

// The flag toggles that an objection can carry for the object just before its first one.
enum ObjectionCode : uint16_t { kToggleNone = 0, kToggleLineEnd = 1, kToggleWordEnd = 4 };

// One change an agent would make to A. Its kind follows from its fields:
//   mark         sourceFirst 0, sourceCount 0, textOffset -1: the run only gets the agent bits
//   replacement  sourceFirst >= 0, sourceCount >= 0 (not both 0): the run becomes source objects
//   deletion     sourceFirst -1, sourceCount 0: the run is removed
//   text         sourceFirst -1, sourceCount -1, textOffset >= 0: the run becomes the text
//   no text      sourceFirst -1, sourceCount -1, textOffset -1: the run is removed
// A count of 0 makes any kind an insertion before `first`.
struct CVObjection {
  CVObjection() = default;
  explicit CVObjection(const CVoteObj& model) : obj(model) {}

  bool IsMark() const { return sourceFirst == 0 && sourceCount == 0 && textOffset < 0; }
  bool IsText() const { return sourceCount < 0; }
  bool HasText() const { return sourceCount < 0 && textOffset >= 0; }
  bool IsDeletion() const { return sourceFirst == -1 && sourceCount == 0; }
  bool IsReplacement() const { return sourceFirst >= 0 && sourceCount >= 0 && !(sourceFirst == 0 && sourceCount == 0); }
  int End() const { return first + count; }

  int first = -1;        // first object of A covered
  int count = 0;         // objects of A covered
  int sourceFirst = -1;  // first replacement object in the source result; -1 for a text
  int sourceCount = 0;   // replacement objects; -1 for a text
  int textOffset = -1;   // the replacement text in the agent's pool; -1 for none
  int textLength = 0;
  CVoteObj obj;         // the model of the object a text makes
  uint16_t code = 0;    // ObjectionCode bits toggled on the object before `first`
  uint32_t agents = 0;  // bits of the agents behind the objection
  uint8_t applied = 0;  // set by the decider once it has processed the objection
  uint8_t source = kSourceB;
};

class CVoteAgent {
 public:
  explicit CVoteAgent(const char* name);
  virtual ~CVoteAgent() = default;
  CVoteAgent(const CVoteAgent& other) = default;
  CVoteAgent& operator=(const CVoteAgent& other) = default;

  // Records objections of A against B (and C, which may be null). The base records nothing; callers judge an
  // agent by its objection count, not by the answer.
  virtual bool Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c);
  // Empties both lists and the pool.
  virtual void Reset();

  // ---- Recording ----

  void AddObjection(int first, int count, int sourceFirst, int sourceCount, uint16_t code = kToggleNone,
                    uint8_t source = kSourceB);
  // A null text records textOffset -1, which removes the run.
  void AddObjectionText(int first, int count, const char16_t* text, int length, const CVoteObj& obj,
                        uint16_t code = kToggleNone);
  void AddNote(int first, int count, int sourceFirst, int sourceCount);
  // Pure insertions at one place from one source end up in ascending source order.
  void OrderInsertions();
  // This agent's lists become first's with second's recorded over them: where the two overlap, second's objection
  // stands whole and first's survives only outside it.
  void MergeObjections(CVoteAgent& first, CVoteAgent& second);

  // ---- Reading ----

  const char* GetName() const { return name_; }
  uint32_t GetBit() const { return bit_; }
  void SetBit(uint32_t bit) { bit_ = bit; }
  CVoteRes* GetA() const { return a_; }
  CVoteRes* GetB() const { return b_; }
  CVoteRes* GetC() const { return c_; }
  void SetResults(CVoteRes* a, CVoteRes* b, CVoteRes* c) {
    a_ = a;
    b_ = b;
    c_ = c;
  }
  int GetObjectionCount() const { return objections_.GetCount(); }
  CVArray<CVObjection>& Objections() { return objections_; }
  const CVArray<CVObjection>& Objections() const { return objections_; }
  CVArray<CVObjection>& Notes() { return notes_; }
  const CVArray<CVObjection>& Notes() const { return notes_; }
  const CVoteString& Pool() const { return pool_; }
  std::u16string_view ObjectionText(const CVObjection& objection) const {
    return objection.textOffset >= 0 ? pool_.View(objection.textOffset, objection.textLength) : std::u16string_view();
  }

 protected:
  CVArray<CVObjection> objections_;
  CVoteString pool_;
  CVArray<CVObjection> notes_;
  CVoteRes* a_ = nullptr;
  CVoteRes* b_ = nullptr;
  CVoteRes* c_ = nullptr;
  uint32_t bit_ = 0;
  const char* name_;

 private:
  // Replaces the interacting records of `list` by their pieces outside `other`; inserts `other` itself once when
  // `placeOther`, or appends it when it met none.
  void SplitAround(CVArray<CVObjection>& list, const CVObjection& other, std::u16string_view otherText, bool placeOther,
                   bool keepCodes);
};

// ---- Shared routines of the agents ----

// The run of the other result that objects [first, first + count) of a side map to; false when it is empty, when
// an object is out of order (DIFF_ORDER) or its partners have a gap.
bool getMappedRange(const CVSyncArray& side, int* outFirst, int* outCount, int first, int count);
bool getMappedRange2(const CVSyncArray& side, int* outFirst, int* outCount, int first, int count);

bool isCodeInList(const unsigned* list, int n, unsigned code);
inline bool isCodeInList(std::span<const unsigned> list, unsigned code) {
  return isCodeInList(list.data(), static_cast<int>(list.size()), code);
}
// True when a word of the list equals the first `length` units of word.
bool isWordInList(const char16_t* const* words, int n, const char16_t* word, int length);

// A mean of the objects' heights (or capital heights) that drops the outer eighths of the spread for six or more.
unsigned short trimmedEdgeMean(bool capitalHeight, unsigned short* min, unsigned short* max, const CVoteObj* objs,
                               int n);

// Adds to `indexes`, kept ascending without repeats, every partner of every object of `objects`; true when it
// added any.
bool collectLCindexes(const CVArray<int, int>& objects, CVArray<int, int>& indexes, const HASH* entries,
                      const int* links);

}  // namespace velmora
