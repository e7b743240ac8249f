/*
 * Keeps the objects of a vote result in one raw memory block and their text in one pool, and edits
 * the two in step. An object's text runs from its offset to that of the next object, so a closing
 * slot at index count_ marks where the last text ends; it is a constructed object that moves,
 * shifts and dies with the others. Insertions and removals therefore change the pool, shift the
 * offsets behind the spot, move the objects and then call CloseText. Most of them take memory
 * before changing anything, so that a failure leaves the result usable. The word functions at the
 * end read the same array through end flags and space objects.
 */
#include "vote/results/vote_result.h"

#include <velmora/characters.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "page/letters/letter_store.h"
#include "support/memory.h"
#include "vote/vote_error.h"

namespace velmora {

namespace {

// Null stays null. The copy comes from D_RmAlloc, so it must go back through D_RmFree.
char* CopyName(const char* name) {
  if (!name) return nullptr;
  const size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(D_RmAlloc(length + 1));
  if (!copy) ThrowVoteErr(VOTE_NOTENOUGH_MEM);
  std::memcpy(copy, name, length + 1);
  return copy;
}

void ReplaceName(char*& slot, const char* name) {
  // Copying before freeing keeps the old name when memory runs out, and lets `name` be the slot's
  // own string.
  char* copy = CopyName(name);
  D_RmFree(slot);
  slot = copy;
}

bool SameBox(const LETTER& a, int left, int top, int width, int height) {
  return a.left == left && a.top == top && a.width == width && a.height == height;
}

// The letters of a PDF text layer know the glyph that drew them. Two glyphs may share a box by chance, as an accent
// that TeX sets over a letter as wide as itself does: their letters stay two objects, each with its own glyph code,
// while the letters of one glyph, such as those of a ligature, make one.
bool OfTwoGlyphs(const CLetterCont& cont, const LETTER& a, const LETTER& b) {
  // A run index of 0 counts as not known and never separates letters: 5 and 7 are two glyphs, 0
  // and 7 are not.
  const uint32_t first = cont.GetExt(a).runIndex;
  const uint32_t second = cont.GetExt(b).runIndex;
  return first != 0 && second != 0 && first != second;
}

// The smallest gap that an inserted space keeps to the next object; a closer object is overlapped.
constexpr int kMinSpaceExtent = 3;

// What a space keeps of the letter before it: its end flags but the word end, and its direction bits.
constexpr uint16_t kSpaceTakesEnds = POS_END_MASK;
// The mask clears the bits of 0x007B. All of kVoteSpaceShared (0x0780) survives it, so the letter
// and its space both carry those bits.
constexpr uint16_t kPreviousKeeps = 0xFF84;

}  // namespace

CVoteRes::CVoteRes() = default;

CVoteRes::~CVoteRes() { Free(); }

CVoteRes::CVoteRes(const CVoteRes& other) : pageX_(other.pageX_), page_(other.page_), check_(other.check_) {
  try {
    engine_ = CopyName(other.engine_);
    language_ = CopyName(other.language_);
    image_ = CopyName(other.image_);
    CopyFrom(other);
  } catch (...) {
    Free();  // a constructor that throws runs no destructor
    throw;
  }
}

CVoteRes& CVoteRes::operator=(const CVoteRes& other) {
  if (this == &other) return *this;
  // All that can fail happens on a local copy, before Free touches this result.
  CVoteRes copy(other);
  // An assigned result gets a language even when the other has none; the copy constructor leaves
  // it null.
  if (!copy.language_) copy.language_ = CopyName("English");
  Free();
  std::swap(engine_, copy.engine_);
  std::swap(language_, copy.language_);
  std::swap(image_, copy.image_);
  pageX_ = other.pageX_;
  page_ = other.page_;
  check_ = other.check_;
  strings_.MoveFrom(copy.strings_);
  strings_.SetGrowStep(other.strings_.GetGrowStep());
  // Free left this array null, so the copy's destructor gets an empty array after the swap.
  std::swap(objects_, copy.objects_);
  std::swap(capacity_, copy.capacity_);
  std::swap(count_, copy.count_);
  return *this;
}

// Expects a result without objects, since an existing array would not be freed here. The block has
// room for just the objects and the closing slot, so the next added object makes it grow.
void CVoteRes::CopyFrom(const CVoteRes& other) {
  strings_ = other.strings_;
  if (!other.objects_) return;
  auto* block = static_cast<CVoteObj*>(D_RmAlloc((static_cast<size_t>(other.count_) + 1) * sizeof(CVoteObj)));
  if (!block) ThrowVoteErr(VOTE_NOTENOUGH_MEM);
  int made = 0;
  try {
    for (; made <= other.count_; ++made) {
      new (block + made) CVoteObj();
      block[made].CopyObj(other.objects_[made]);
    }
  } catch (...) {
    // The throw comes from CopyObj, when slot `made` is already constructed, so that slot is
    // destroyed too.
    for (int i = 0; i <= made; ++i) block[i].~CVoteObj();
    D_RmFree(block);
    throw;
  }
  objects_ = block;
  capacity_ = other.count_;
  count_ = other.count_;
}

void CVoteRes::SetEngine(const char* name) { ReplaceName(engine_, name); }
void CVoteRes::SetLanguage(const char* name) { ReplaceName(language_, name); }
void CVoteRes::SetImageName(const char* name) { ReplaceName(image_, name); }

// ---- The object array ----

void CVoteRes::GrowObjects(int n) {
  // The first call allocates even for n = 0, because the closing slot must exist. Growth moves the
  // objects, so pointers and references into the array do not survive it.
  if (objects_ && count_ + n <= capacity_) return;
  // At least doubles the capacity, which keeps repeated single appends cheap. The block below has
  // one slot more, for the closing slot.
  const int capacity = capacity_ + std::max({kObjectGrowStep, n, capacity_});
  auto* block = static_cast<CVoteObj*>(D_RmAlloc((static_cast<size_t>(capacity) + 1) * sizeof(CVoteObj)));
  if (!block) ThrowVoteErr(VOTE_NOTENOUGH_MEM);
  if (objects_) {
    // Objects own heap blocks and are moved one by one rather than copied as bytes. The move
    // constructor is noexcept, so this cannot stop halfway.
    for (int i = 0; i <= count_; ++i) {
      new (block + i) CVoteObj(std::move(objects_[i]));
      objects_[i].~CVoteObj();
    }
    D_RmFree(objects_);
  } else {
    new (block) CVoteObj();
    block[0].textOffset = strings_.GetLength();
  }
  objects_ = block;
  capacity_ = capacity;
}

// Makes n slots at pos (the later objects and the closing slot move up); their contents are the caller's to set.
static void OpenSlotsIn(CVoteObj* objects, int count, int pos, int n) {
  // Slots behind the closing one are raw memory and must be constructed before they are assigned
  // to. The move then runs from the top, so nothing is overwritten unread: with count 5, pos 2 and
  // n 3, slots 6 to 8 are made, then 5 goes to 8, 4 to 7, 3 to 6 and 2 to 5.
  for (int i = count + 1; i <= count + n; ++i) new (objects + i) CVoteObj();
  for (int i = count; i >= pos; --i) objects[i + n] = std::move(objects[i]);
}

// Returns the closing slot as the first one to fill. The slots behind it are still raw memory
// until CommitObjs constructs them.
CVoteObj* CVoteRes::resize_lastobj(int n) {
  GrowObjects(n);
  return objects_ + count_;
}

void CVoteRes::CommitObjs(int n) {
  // The old closing slot becomes the first new object, and the one constructed last, at count_ +
  // n, is the new closing slot.
  for (int i = count_ + 1; i <= count_ + n; ++i) new (objects_ + i) CVoteObj();
  count_ += n;
  CloseText();
}

void CVoteRes::FreeObjs() {
  if (objects_) {
    for (int i = 0; i <= count_; ++i) objects_[i].~CVoteObj();
    D_RmFree(objects_);
  }
  objects_ = nullptr;
  capacity_ = count_ = 0;
  strings_.Empty();
}

void CVoteRes::Free() {
  FreeObjs();
  // The exchange leaves null behind, so Free may run again, as it does when the destructor follows
  // an earlier call.
  D_RmFree(std::exchange(engine_, nullptr));
  D_RmFree(std::exchange(language_, nullptr));
  D_RmFree(std::exchange(image_, nullptr));
  page_ = nullptr;
}

// ---- Building ----

int CVoteRes::Append(int left, int top, int width, int height, int baseline, const char16_t* text, int n, int zone,
                     uint8_t confidence, uint16_t style, uint16_t capitalHeight, uint8_t secondAttribute,
                     uint16_t flags, uint32_t attributes) {
  // The return value is the index of the new object. When the text joins the last object instead,
  // the count stays and that object is at the returned index minus 1.
  const int before = count_;
  if (!text) return before;
  // A box with a 0 in any of its four values never joins the last object.
  if (left && top && width && height && count_ > 0) {
    CVoteObj& last = objects_[count_ - 1];
    if (!(last.letter.layout & kVoteLineOrWordEnd) && last.letter.zone == zone &&
        SameBox(last.letter, left, top, width, height)) {
      // The text first: when the pool cannot grow, the last object keeps its fields as well.
      strings_.Append(text, n);
      last.letter.baseLine = static_cast<uint16_t>(std::max<int>(last.letter.baseLine, baseline));
      last.letter.textSize = std::max(last.letter.textSize, capitalHeight);
      last.letter.uncertainty = confidence;
      last.letter.auxByte = secondAttribute;
      last.letter.style = style;
      last.letter.charInfo |= attributes;
      CloseText();
      return before;
    }
  }
  CVoteObj obj;
  obj.letter.left = static_cast<uint16_t>(left);
  obj.letter.top = static_cast<uint16_t>(top);
  obj.letter.width = static_cast<uint16_t>(width);
  obj.letter.height = static_cast<uint16_t>(height);
  obj.letter.baseLine = static_cast<uint16_t>(baseline);
  obj.letter.zone = static_cast<uint16_t>(zone);
  obj.letter.uncertainty = confidence;
  obj.letter.style = style;
  obj.letter.textSize = capitalHeight;
  obj.letter.auxByte = secondAttribute;
  obj.letter.layout = flags;
  obj.letter.charInfo = attributes;
  obj.letter.language = obj.letter.secondLanguage = static_cast<int16_t>(kVoteNoLanguage);
  // The array grows before the pool takes the text, so a failure here leaves no text without an
  // object.
  GrowObjects(1);
  obj.textOffset = strings_.Append(text, n);
  objects_[count_] = std::move(obj);
  CommitObjs(1);
  return before;
}

int CVoteRes::Append(const CVoteObj& o, const char16_t* text, int n) {
  const int before = count_;
  if (!text) return before;
  const LETTER& l = o.letter;
  if (l.left && l.top && l.width && l.height && count_ > 0) {
    CVoteObj& last = objects_[count_ - 1];
    // Unlike the overload above, a line end alone does not stop the joining. A letter with a
    // choice offset joins only within the same source, because the joined object keeps a single
    // source to look choices up in.
    if (!(last.letter.layout & kVoteWordEnd) && (l.choiceOffset == 0 || last.source == o.source) &&
        last.letter.zone == l.zone && SameBox(last.letter, l.left, l.top, l.width, l.height)) {
      strings_.Append(text, n);
      last.letter.textSize = std::max(last.letter.textSize, l.textSize);
      last.letter.baseLine = std::max(last.letter.baseLine, l.baseLine);
      last.letter.uncertainty = std::max(last.letter.uncertainty, l.uncertainty);
      // The end flags of a joined run are those of its last part, so the newer flags replace the
      // older ones.
      last.letter.layout = l.layout;
      CloseText();
      return before;
    }
  }
  CVoteObj copy(o);  // o may be one of this result's objects, which growing the array moves
  GrowObjects(1);
  copy.textOffset = strings_.Append(text, n);
  objects_[count_] = std::move(copy);
  CommitObjs(1);
  return before;
}

int CVoteRes::Append(const LETTER& letter, const CLetterCont& cont, uint16_t clearMask, uint16_t setMask) {
  const int before = count_;
  // A bit in both masks ends up set: flags 0x0013 with clear 0x0011 and set 0x0010 give 0x0012.
  const auto flags = static_cast<uint16_t>(setMask | (letter.layout & ~clearMask));
  // Pool room is requested before an object changes, since the closing slot is overwritten below
  // before its text is stored.
  strings_.GrowForUnit();
  if (count_ > 0) {
    CVoteObj& last = objects_[count_ - 1];
    // The glyph test looks both letters up in `cont`, so the last object must come from that
    // container too.
    if (!(last.letter.layout & kVoteLineOrWordEnd) && last.source == &cont && last.letter.zone == letter.zone &&
        SameBox(last.letter, letter.left, letter.top, letter.width, letter.height) &&
        !OfTwoGlyphs(cont, last.letter, letter)) {
      strings_.Append(&letter.code, 1);
      last.letter.layout = flags;
      CloseText();
      return before;
    }
  }
  GrowObjects(1);
  CVoteObj& obj = objects_[count_];
  // This overwrites the closing slot, whose offset is 0 until the Append below sets it. The
  // character itself lives in the pool; the object's own code is cleared.
  obj = CVoteObj(letter, cont);
  obj.letter.layout = flags;
  obj.textOffset = strings_.Append(&letter.code, 1);
  CommitObjs(1);
  return before;
}

void CVoteRes::InsertObj(int pos, const CVoteObj& o, const char16_t* text, int n) {
  // pos may equal count_, which appends. An empty text inserts nothing.
  if (!text || n <= 0 || pos < 0 || pos > count_) return;
  CVoteObj model(o);  // o may be one of this result's objects, which the insertion moves
  // The text may lie in this result's own pool, which the insertion shifts.
  const std::u16string aside(text, static_cast<size_t>(n));
  const int at = GetObjOffset(pos);
  GrowObjects(1);
  strings_.Insert(at, aside.data(), n);
  // Offsets shift while pos to count_ still name the old objects. Inserting "xy" between "a" and
  // "b" turns the offsets 0, 1, 2 into 0, 3, 4, and the new object then takes 1.
  for (int i = pos; i <= count_; ++i) objects_[i].textOffset += n;
  OpenSlotsIn(objects_, count_, pos, 1);
  ++count_;
  objects_[pos] = std::move(model);
  objects_[pos].textOffset = at;
  CloseText();
}

void CVoteRes::InsertObjs(int pos, const CVoteRes& src, int from, int n, CLetterCont* cont) {
  if (n < 1) return;
  pos = std::clamp(pos, 0, count_);
  // The source may be this result: take copies of its objects and text first.
  const int srcStart = from < src.count_ ? src.GetObjOffset(from) : src.GetTextLength();
  // The range from `from` to from + n must lie within the source; it is not checked here.
  const int srcEnd = src.GetObjOffset(from + n);
  const std::u16string text(src.GetText() ? src.GetText() + srcStart : u"", static_cast<size_t>(srcEnd - srcStart));
  std::vector<CVoteObj> copies(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    // CopyObj brings the other readings along, which InsertObj leaves behind.
    copies[static_cast<size_t>(k)].CopyObj(src.objects_[from + k]);
    // Offsets are first kept relative to the copied text and later raised by `at`: source offsets
    // 10 and 12 become 0 and 2, then 40 and 42 for an insertion at 40.
    copies[static_cast<size_t>(k)].textOffset = src.GetObjOffset(from + k) - srcStart;
  }
  const int length = srcEnd - srcStart;
  // At the end the pool length is used, as an empty result may have no closing slot to ask.
  const int at = pos < count_ ? GetObjOffset(pos) : strings_.GetLength();
  // The copies are re-homed before this result changes, which can take memory: a failure leaves the result whole.
  // Side data of re-homed copies, remembered per source so that letters which shared it go on sharing it.
  std::vector<std::pair<const CLetterCont*, CLetterCont::CopyMemory>> memories;
  for (int k = 0; k < n; ++k) {
    CVoteObj& copy = copies[static_cast<size_t>(k)];
    copy.textOffset += at;
    if (cont && copy.source && copy.source != cont) {
      auto memory =
          std::find_if(memories.begin(), memories.end(), [&](const auto& m) { return m.first == copy.source; });
      if (memory == memories.end()) memory = memories.insert(memories.end(), {copy.source, {}});
      // The letter is kept aside because the call gets copy.letter as well, as the one to be set.
      const LETTER original = copy.letter;
      cont->setLETTERforCopyItem(copy.letter, *copy.source, original, memory->second);
      copy.source = cont;
    }
  }
  GrowObjects(n);
  strings_.Insert(at, text.data(), length);
  for (int i = pos; i <= count_; ++i) objects_[i].textOffset += length;
  OpenSlotsIn(objects_, count_, pos, n);
  count_ += n;
  for (int k = 0; k < n; ++k) objects_[pos + k] = std::move(copies[static_cast<size_t>(k)]);
  CloseText();
}

int CVoteRes::AddObjs(const CVoteRes& src, int from, int n, CLetterCont* cont) {
  InsertObjs(count_, src, from, n, cont);
  return n;
}

void CVoteRes::RemoveObjs(int pos, int n) {
  if (n < 1 || count_ == 0 || pos < 0 || pos >= count_) return;
  n = std::min(n, count_ - pos);
  const int at = GetObjOffset(pos);
  // Both offsets are read before the objects move, since they give the extent of the text to cut.
  const int length = GetObjOffset(pos + n) - at;
  strings_.Remove(at, length);
  // The closing slot moves down as well. With 5 objects, pos 1 and n 2, slots 3, 4 and 5 go to 1,
  // 2 and 3; slots 4 and 5 are destroyed, and slot 3 closes the array.
  for (int i = pos; i + n <= count_; ++i) objects_[i] = std::move(objects_[i + n]);
  for (int i = count_ - n + 1; i <= count_; ++i) objects_[i].~CVoteObj();
  count_ -= n;
  for (int i = pos; i <= count_; ++i) objects_[i].textOffset -= length;
  CloseText();
}

// This result keeps its own names and page. The source loses everything: its objects and text move
// here, and Free drops its names.
void CVoteRes::MoveObjs(CVoteRes* src) {
  if (src == this) return;
  FreeObjs();
  objects_ = std::exchange(src->objects_, nullptr);
  capacity_ = std::exchange(src->capacity_, 0);
  count_ = std::exchange(src->count_, 0);
  strings_.MoveFrom(src->strings_);
  src->Free();
}

void CVoteRes::ChgObjStr(int i, const char16_t* text, int n) {
  if (!text || n <= 0 || i < 0 || i >= count_) return;
  const std::u16string aside(text, static_cast<size_t>(n));
  const int at = GetObjOffset(i);
  const int old = GetObjLength(i);
  // With equal lengths no offset changes, so the text is overwritten in place.
  if (old == n) {
    std::copy(aside.begin(), aside.end(), strings_.GetBuffer() + at);
    return;
  }
  // Room for the longer text is taken before the old text goes, so that a pool that cannot grow keeps it.
  if (n > old) strings_.GrowFor(n - old);
  strings_.Remove(at, old);
  strings_.Insert(at, aside.data(), n);
  // The object's own offset stays. Going from 3 units to 1 moves the later ones, closing slot
  // included, by -2.
  for (int j = i + 1; j <= count_; ++j) objects_[j].textOffset += n - old;
  CloseText();
}

// The space object that goes after prev, reaching to nextLeft (or down to nextTop in vertical text); prev then keeps
// only kPreviousKeeps of its flags.
static CVoteObj SpaceAfter(const CVoteObj& prev, uint16_t nextLeft, uint16_t nextTop, bool horizontalOnly) {
  CVoteObj space(prev);
  LETTER& s = space.letter;
  if (!horizontalOnly && (prev.letter.layout & kVoteVertical)) {
    s.top = static_cast<uint16_t>(prev.Bottom());
    // A next position of 0 stands for no neighbour and gives a space without extent, as insertLE
    // asks for.
    if (nextTop == 0) {
      s.height = 0;
    } else {
      // With the top at 100, a next top of 110 gives height 10; a next top of 102 gives the
      // minimum of 3 and overlaps by 1.
      s.height = static_cast<uint16_t>(s.top + kMinSpaceExtent <= nextTop ? nextTop - s.top : kMinSpaceExtent);
    }
  } else {
    // The space stands on the baseline with the text size as its height: baseline 500 and size 30
    // give top 470. A size above the baseline is cut off at 0.
    s.top = static_cast<uint16_t>(s.textSize > s.baseLine ? 0 : s.baseLine - s.textSize);
    s.height = static_cast<uint16_t>(s.baseLine - s.top);
    s.left = static_cast<uint16_t>(prev.Right());
    if (nextLeft == 0) {
      s.width = 0;
    } else {
      s.width = static_cast<uint16_t>(s.left + kMinSpaceExtent <= nextLeft ? nextLeft - s.left : kMinSpaceExtent);
    }
  }
  // The side data belongs to the letter before, so the copied references and counts are cleared.
  s.ext = 0;
  s.uncertainty = 0;
  s.auxByte = 0;
  s.cntChoices = 0;
  s.cntSuggestions = 0;
  s.choiceOffset = 0;
  s.suggestionOffset = 0;
  s.style = static_cast<uint16_t>(s.style & ~STY_UNDERLINE);
  s.charInfo &= CHARINFO_MODULE_MASK;
  s.layout = static_cast<uint16_t>((prev.letter.layout & kSpaceTakesEnds) | (prev.letter.layout & kVoteSpaceShared));
  space.changeMark = 0;
  space.mergeFlags = 0;
  return space;
}

void CVoteRes::insertSPC(int pos, uint16_t nextLeft, uint16_t nextTop, bool horizontalOnly) {
  if (pos < 1 || pos > count_) return;
  // The space is made before the next line strips the flags of the letter, because it takes its
  // end flags from there.
  const CVoteObj space = SpaceAfter(objects_[pos - 1], nextLeft, nextTop, horizontalOnly);
  objects_[pos - 1].letter.layout &= kPreviousKeeps;
  InsertObj(pos, space, u" ", 1);
}

void CVoteRes::InsertSpacesAfter(std::span<const int> after) {
  for (size_t s = 0; s < after.size(); ++s) {
    const int i = after[s];
    // The list must be strictly ascending and name objects that have a successor. It is checked in
    // full before anything changes.
    if (i < 0 || i + 1 >= count_ || (s > 0 && i <= after[s - 1])) ThrowVoteErr(VOTE_ARRAYINDEX_INVALID);
  }
  const int n = static_cast<int>(after.size());
  if (n == 0) return;
  // The spaces and the room for them first, so that a failure leaves the result whole.
  std::vector<CVoteObj> spaces;
  spaces.reserve(after.size());
  for (const int i : after) {
    spaces.push_back(SpaceAfter(objects_[i], objects_[i + 1].letter.left, objects_[i + 1].letter.top, false));
  }
  GrowObjects(n);
  strings_.GrowFor(n);
  for (const int i : after) objects_[i].letter.layout &= kPreviousKeeps;
  // From the back, each run of objects (and its text) moves up by the spaces before it, the closing slot by all.
  for (int i = count_ + 1; i <= count_ + n; ++i) new (objects_ + i) CVoteObj();
  // The buffer is fetched after GrowFor, and nothing below asks the pool for more room.
  char16_t* text = strings_.GetBuffer();
  // The last run includes the closing slot, so its offset moves up with the rest.
  int run_end = count_ + 1, text_end = strings_.GetLength();
  // s is the number of spaces before the run. For "abc" with spaces after 0 and 1, "c" moves up by
  // 2, "b" by 1 and "a" stays, which gives "a b c". Each run moves once, straight to its final
  // place.
  for (int s = n; s >= 0; --s) {
    const int run_first = s > 0 ? after[s - 1] + 1 : 0;
    const int text_first = objects_[run_first].textOffset;
    std::memmove(text + text_first + s, text + text_first,
                 static_cast<size_t>(text_end - text_first) * sizeof(char16_t));
    for (int i = run_end - 1; i >= run_first; --i) {
      // For s = 0 this assigns an object to itself; the self test in the move assignment keeps its
      // readings from being freed.
      objects_[i + s] = std::move(objects_[i]);
      objects_[i + s].textOffset += s;
    }
    if (s > 0) {
      text[text_first + s - 1] = u' ';
      objects_[run_first + s - 1] = std::move(spaces[static_cast<size_t>(s - 1)]);
      objects_[run_first + s - 1].textOffset = text_first + s - 1;
    }
    run_end = run_first;
    text_end = text_first;
  }
  count_ += n;
  strings_.SetLength(strings_.GetLength() + n);
  text[strings_.GetLength()] = 0;
  CloseText();
}

void CVoteRes::insertLE(int i, bool horizontalOnly) {
  if (count_ == 0 || i < 0 || i >= count_) return;
  const int length = GetObjLength(i);
  const char16_t last = length > 0 ? strings_[GetObjOffset(i + 1) - 1] : 0;
  // The object already ends in a space or soft hyphen, so it can carry the line end itself.
  if (length > 0 && (last == CODE_SPACE || last == CODE_SOFT_HYPHEN)) {
    objects_[i].letter.layout |= kVoteLineEnd;
    return;
  }
  // A hyphen after a letter on the same line is taken as a divided word: the line ends there
  // without a space that would split it.
  if (length > 0 && last == CODE_HYPHEN && i >= 1 && !objects_[i - 1].EndsLine() && GetObjLength(i - 1) > 0 &&
      ChrUIsAlpha(strings_[GetObjOffset(i - 1)])) {
    objects_[i].letter.layout |= kVoteLineEnd;
    return;
  }
  objects_[i].letter.layout |= kVoteWordEnd;
  // The zeros give a space without extent. It lands at i + 1, and the line end goes on it rather
  // than on the word.
  insertSPC(i + 1, 0, 0, horizontalOnly);
  objects_[i + 1].letter.layout |= kVoteLineEnd;
}

void CVoteRes::OverwriteText(int offset, std::u16string_view text) {
  if (offset < 0) return;
  // Text past the end of the pool is cut off, so no offset changes. An offset beyond the end gives
  // a negative count and writes nothing.
  const int units = std::min(static_cast<int>(text.size()), strings_.GetLength() - offset);
  for (int k = 0; k < units; ++k) strings_.GetBuffer()[offset + k] = text[static_cast<size_t>(k)];
}

// ---- Words ----

CVStrI CVoteRes::GetStringAt(int& pos, uint16_t mask) const {
  CVStrI piece{GetObjOffset(pos), 0};
  int end = pos;
  // The object with a mask bit is still part of the piece. With "a", "b" and "c", the bit on "b"
  // and pos 0, the piece has length 2 and pos becomes 2.
  while (end < count_) {
    const bool stop = (objects_[end].letter.layout & mask) != 0;
    ++end;
    if (stop) break;
  }
  piece.length = GetObjOffset(end) - piece.offset;
  pos = end;
  return piece;
}

int CVoteRes::GetWordS(int* pos) const {
  // Words are split by the word-end flag alone. With flags on the second and fourth of four
  // objects, position 2 returns 2 and moves on to 4. The position must not be negative.
  int begin = std::min(*pos, count_);
  while (begin > 0 && !objects_[begin - 1].EndsWord()) --begin;
  int end = *pos;
  while (end < count_ && !objects_[end].EndsWord()) ++end;
  *pos = std::min(end + 1, count_);
  return begin;
}

int CVoteRes::GetWord(int* pos) const {
  const int p = *pos;
  if (count_ == 0 || p >= count_) {
    *pos = count_;
    return std::min(std::max(p, 0), count_);
  }
  int b = p;
  // Walks back to a space that follows a word end, or to the object after a line-ending space; b
  // may thus rest on a space before the word.
  while (b > 0) {
    if (IsSingleSpace(b) && objects_[b - 1].EndsWord()) break;
    if (IsSingleSpace(b - 1) && objects_[b - 1].EndsLine()) break;
    --b;
  }
  bool allSpaces = true;
  for (int k = b; k <= p && allSpaces; ++k) allSpaces = IsSingleSpace(k);
  // A position within spaces yields the run of spaces as a piece of its own. For "to be" with the
  // word end on "o", calls from 0 return 0, 2 and 3 and leave the position at 2, 3 and 5.
  if (allSpaces) {
    int end = p + 1;
    if (!(objects_[p].letter.layout & kVoteLineOrWordEnd)) {
      while (end < count_ && IsSingleSpace(end)) {
        const bool stop = (objects_[end].letter.layout & kVoteLineOrWordEnd) != 0;
        ++end;
        if (stop) break;
      }
    }
    *pos = end;
    return b;
  }
  int begin = b;
  while (begin < count_ && IsSingleSpace(begin)) ++begin;
  int end = p;
  for (; end < count_; ++end) {
    // A line-ending space is taken into the word, whereas a space after a flagged word end is left
    // for the next call.
    if (IsSingleSpace(end) && objects_[end].EndsLine()) {
      ++end;
      break;
    }
    if (objects_[end].EndsWord() && end + 1 < count_ && IsSingleSpace(end + 1)) {
      ++end;
      break;
    }
  }
  *pos = std::min(end, count_);
  return begin;
}

int CVoteRes::GetWordSP(int* pos) const {
  const int p = *pos;
  if (count_ == 0 || p >= count_) {
    *pos = count_;
    return std::min(std::max(p, 0), count_);
  }
  // Here spaces alone divide words and word-end flags play no part. From a space, the run starts
  // at that very position, not at the first space before it.
  int b = p;
  while (b > 0 && !IsSingleSpace(b)) --b;
  bool allSpaces = true;
  for (int k = b; k <= p && allSpaces; ++k) allSpaces = IsSingleSpace(k);
  if (allSpaces) {
    int end = p;
    while (end < count_ && IsSingleSpace(end)) {
      const bool stop = objects_[end].EndsLine();
      ++end;
      if (stop) break;
    }
    *pos = end;
    return b;
  }
  int begin = b;
  while (begin < count_ && IsSingleSpace(begin)) ++begin;
  int end = p + 1;
  while (end < count_ && !IsSingleSpace(end)) ++end;
  *pos = end;
  return begin;
}

int CVoteRes::GetObjFromString(int offset, int from) const {
  if (count_ == 0) return 0;
  const int base = GetObjOffset(from);
  const int target = base + offset;
  const int rest = GetTextLength() - base;
  // Guesses the object by proportion, then searches from there: with 100 objects over 200 units,
  // offset 50 starts at object 25. The product is taken in 64 bits so that it cannot overflow an
  // int.
  int g = rest > 0 ? from + static_cast<int>(static_cast<long long>(count_ - from) * offset / rest) : from;
  g = std::clamp(g, 0, count_);
  if (target <= GetObjOffset(g)) {
    if (target == GetObjOffset(g)) return g;
    while (g > 0 && GetObjOffset(g) > target) --g;
    return g;
  }
  // A target at or past the end of the text gives count_.
  if (g >= count_) return g;
  for (int k = g; k < count_; ++k)
    if (target < GetObjOffset(k + 1)) return k;
  return count_;
}

bool CVoteRes::GetWordRect(int i, int n, CVRect& rect) const {
  if (n < 1 || i < 0 || i >= count_) return false;
  rect = objects_[i].Rect();
  if (n == 1) return true;
  for (int k = i + 1; k < i + n && k < count_; ++k) {
    // Any object after the first that ends a line makes the call fail, the last one included. rect
    // then holds the union so far.
    if (objects_[k].EndsLine()) return false;
    // rect may be both input and target, as Union works out the result before it stores it.
    if (!rect.Union(rect, objects_[k].Rect())) return false;
  }
  // A range that runs past the last object still fills rect from the objects there are, but
  // returns false.
  return i + n <= count_;
}

}  // namespace velmora
