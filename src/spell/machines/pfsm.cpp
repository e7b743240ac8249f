/*
 * Implements the basic state machines, which read a text one character at a time: advancing gives
 * the next state or null, and at_end tells whether the text may stop there. Successors of tries,
 * DAWGs and the outside engine are new objects without a holder, so a caller must take a
 * reference, usually through PFSM_HANDLE, or delete them. Character machines mostly end in
 * singletons of the thread's client instead. Letter hints describe which letters can follow a
 * state, and the printers collect a readable form of a machine. The outside engine's hook is
 * shared by the whole process.
 */
#include "spell/machines/pfsm.h"

#include <velmora/characters.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "core/tunables/tunable.h"
#include "spell/machines/client.h"
#include "spell/machines/combine.h"
#include "support/log.h"

namespace velmora {
namespace {

// Indexed by FLAVOR, so the order must follow that enumeration. The name of PF_SIZE_OF_FLAVOR
// itself is included, which explains the extra entry in the assertion below.
constexpr const char* kFlavorNames[] = {"BAD",
                                        "CANNOT_GET",
                                        "HANDLE",
                                        "PROTECT",
                                        "NULL",
                                        "FAIL",
                                        "OK",
                                        "TRIE",
                                        "NE_TRIE",
                                        "DAWG",
                                        "NE_DAWG",
                                        "PAR",
                                        "SEQ",
                                        "OPT_SEQ",
                                        "ALT",
                                        "OPT_ALT",
                                        "UPTO",
                                        "OPT",
                                        "REPEAT",
                                        "INITIAL_ADAPTOR",
                                        "DYN_CASE_ADAPTOR",
                                        "ANY_CASE_ADAPTOR",
                                        "SEARCH_STATE",
                                        "CHARSEQ",
                                        "REPEAT_CHARSET",
                                        "DIGIT",
                                        "REPEAT_DIGIT",
                                        "CHARSET",
                                        "CHAR",
                                        "ALPHA",
                                        "REPEAT_ALPHA",
                                        "SIZE_OF_FLAVOR"};
static_assert(std::size(kFlavorNames) == PF_SIZE_OF_FLAVOR + 1);

constexpr uint8_t kNibbleCounts[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
constexpr unsigned short kHyphen = u'-';

INT_THRESHOLD zlt_log_time("zlt_log_time", 0);

// The outside engine's machine, for the whole process.
struct TndHook {
  LANGUAGES language = LANG_NO;
  TndAdvance advance = nullptr;
  TndAtEnd at_end = nullptr;
  TND_FSM_STATE initial{};
  // The state reached from the initial one by the letter l; TND_PFSM::at_end compares against it.
  TND_FSM_STATE reference{};
};
TndHook tnd;

// The terminator ends the loop before it is compared, so a zero character is not found in a set.
bool InSet(const WCHAR* set, unsigned short c) {
  for (; *set; ++set) {
    if (*set == c) return true;
  }
  return false;
}

// A hyphen followed by a line feed continues the word at the place before the hyphen.
PFSM* WithHyphenRule(PFSM* machine, unsigned short c, PFSM* ordinary) {
  if (c != kHyphen) return ordinary;
  // The continuation leads back to the very state that met the hyphen. In exam-, line feed, ple,
  // the state after m is resumed at p. If the dictionary itself has a hyphen here, both paths stay
  // open.
  PFSM* continuation = new SEQ_PFSM(SingletonMachine(PFSM_CLIENT::kLineFeed), machine);
  return ordinary ? new ALT_PFSM(ordinary, continuation) : continuation;
}

}  // namespace

// ---- Letter sets ----

void BOOLS26::set(int i, bool on) {
  bits_ = on ? bits_ | 1u << i : bits_ & ~(1u << i);
  // Masking with kMembers also discards the cached count, which the change may have made wrong.
  bits_ &= kMembers;
}

// Adds up the members four bits at a time and caches the total above bit 26, where five bits are
// enough for 26 letters. Members a, b and d are the bits 1011, so one lookup gives 3. The cache is
// written here, so const callers work on copies.
int BOOLS26::count() {
  if (bits_ & kCached) return static_cast<int>(bits_ >> 27);
  const uint32_t members = bits_ & kMembers;
  int total = 0;
  for (uint32_t rest = members; rest; rest >>= 4) total += kNibbleCounts[rest & 0xF];
  bits_ = members | kCached | static_cast<uint32_t>(total) << 27;
  return total;
}

// Gives the position of the member with rank i, counted from zero, or -1 if there are too few.
// With a, c and e set, find(1) passes over a and returns 2.
int BOOLS26::find(int i) const {
  for (int position = 0; position < kLetters; ++position) {
    if (get(position) && i-- == 0) return position;
  }
  return -1;
}

ADVANCE_HINT::ADVANCE_HINT(const WCHAR* letters) {
  for (; letters && *letters; ++letters) add_choice(*letters);
}

ADVANCE_HINT::ADVANCE_HINT(WCHAR letter) { add_choice(letter); }

// Covers the 52 plain Latin letters; accented ones are not added.
ADVANCE_HINT::ADVANCE_HINT(bool all) {
  if (!all) return;
  lower_.set_all();
  upper_.set_all();
}

// Characters that are not letters are dropped, and so are further letters once the list of others
// is full. A hint can therefore name fewer characters than the machine accepts.
void ADVANCE_HINT::add_choice(WCHAR c) {
  if (!ChrUIsAlpha(c)) return;
  if (c >= u'a' && c <= u'z') return lower_.set(c - u'a', true);
  if (c >= u'A' && c <= u'Z') return upper_.set(c - u'A', true);
  if (has_choice(c) || !has_room()) return;
  other_[others_++] = c;
}

bool ADVANCE_HINT::has_choice(WCHAR c) const {
  if (c >= u'a' && c <= u'z') return lower_.get(c - u'a');
  if (c >= u'A' && c <= u'Z') return upper_.get(c - u'A');
  return std::find(other_, other_ + others_, c) != other_ + others_;
}

int ADVANCE_HINT::get_count() const {
  BOOLS26 lower = lower_, upper = upper_;
  return others_ + lower.count() + upper.count();
}

// Ranks run through the other letters first, then lower case, then upper case. With é, then b and
// d, then A, rank 2 becomes 1 among the lower-case letters and gives d, rank 3 gives A and rank 4
// gives kPastEnd.
WCHAR ADVANCE_HINT::get_choice(int i) const {
  if (i < 0) return kPastEnd;
  if (i < others_) return other_[i];
  i -= others_;
  BOOLS26 lower = lower_, upper = upper_;
  if (i < lower.count()) return static_cast<WCHAR>(u'a' + lower.find(i));
  i -= lower.count();
  if (i < upper.count()) return static_cast<WCHAR>(u'A' + upper.find(i));
  return kPastEnd;
}

void ADVANCE_HINT::include(const ADVANCE_HINT& other) {
  lower_.include(other.lower_);
  upper_.include(other.upper_);
  for (int i = 0; i < other.others_ && has_room(); ++i) {
    if (!has_choice(other.other_[i])) other_[others_++] = other.other_[i];
  }
}

void ADVANCE_HINT::exclude(const ADVANCE_HINT& other) {
  lower_.exclude(other.lower_);
  upper_.exclude(other.upper_);
  for (int i = 0; i < others_;) {
    if (other.has_choice(other_[i])) {
      // The last letter fills the gap, so i stays put to examine it next. The order of the other
      // letters may change.
      other_[i] = other_[--others_];
    } else {
      ++i;
    }
  }
}

void ADVANCE_HINT::intersect(const ADVANCE_HINT& other) {
  lower_.intersect(other.lower_);
  upper_.intersect(other.upper_);
  for (int i = 0; i < others_;) {
    if (!other.has_choice(other_[i])) {
      other_[i] = other_[--others_];
    } else {
      ++i;
    }
  }
}

void ADVANCE_HINT::log(const char* label) const {
  std::u16string letters;
  for (int i = 0; i < get_count(); ++i) letters.push_back(get_choice(i));
  Log(LogModule::kSpell, LogLevel::kTrace, "%s hint: %S", label ? label : "", letters);
}

// ---- The base ----

const char* PFSM::flavor_name(FLAVOR flavor) {
  // The test lets PF_SIZE_OF_FLAVOR through because the table has a name for it.
  if (flavor > PF_SIZE_OF_FLAVOR) {
    Log(LogModule::kSpell, LogLevel::kTrace, "unknown flavor %d", static_cast<int>(flavor));
    return "<unknown.flavor>";
  }
  return kFlavorNames[flavor];
}

void PFSM::log_extra(const char*, int) const {}

void PFSM::log(int depth_limit, const char* label, int depth) const {
  zlt_log_time = 0;
  // A negative limit means no limit. Children are logged at depth plus one, and a child shared by
  // several parents appears under each of them.
  if (depth_limit >= 0 && depth > depth_limit) return;
  Log(LogModule::kSpell, LogLevel::kTrace, "%s%*s%s #%u refs=%d", label ? label : "", depth * 2, "",
      flavor_name(flavor_), id_, references_);
  log_extra(label, depth);
  for (int i = 0; i < arity(); ++i) child(i)->log(depth_limit, label, depth + 1);
}

// The general answer builds the successor just to see whether there is one. It is deleted if
// nobody holds it; one with a holder must stay.
bool PFSM::would_accept(unsigned short c) {
  PFSM* next = advance(c);
  if (!next) return false;
  if (next->references_ <= 0) delete next;
  return true;
}

// Marks the machine and takes a reference, so an ordinary release elsewhere cannot bring the count
// to zero. The mark itself is read by must_release for its warning.
PFSM* PFSM::protect(PFSM* machine) {
  if (!machine) return nullptr;
  machine->protected_ = true;
  ++machine->references_;
  return machine;
}

// Gives the reference back without deleting, even at zero; the caller follows up with
// reserve_release.
void PFSM::unprotect(PFSM* machine) {
  if (!machine) return;
  machine->protected_ = false;
  --machine->references_;
}

void PFSM::reserve(PFSM* machine, FLAVOR) {
  if (machine) ++machine->references_;
}

// Deletes at a count of one or less, so a fresh machine that nobody has reserved is freed as well.
// From two the count falls to one and the machine stays.
void PFSM::release(PFSM* machine, FLAVOR) {
  if (!machine) return;
  if (machine->references_-- <= 1) delete machine;
}

// Deletes a machine without holders and leaves the count alone, unlike release.
void PFSM::reserve_release(PFSM* machine, FLAVOR) {
  if (machine && machine->references_ < 1) delete machine;
}

// For a sole owner. The machine is deleted whatever its count, and the two checks do no more than
// log a warning.
void PFSM::must_release(PFSM* machine, FLAVOR) {
  if (!machine) return;
  if (machine->protected_) Log(LogModule::kSpell, LogLevel::kWarning, "Trying to release a protected PFSM");
  if (machine->references_ != 1) Log(LogModule::kSpell, LogLevel::kWarning, "Reference counting broken");
  delete machine;
}

PFSM_HANDLE& PFSM_HANDLE::operator=(const PFSM_HANDLE& other) {
  if (other.machine_ == machine_) return *this;
  // The new machine is reserved first because the old one may be its owner, as a CHARSEQ_PFSM is
  // of its cached successor; releasing first could delete both.
  PFSM::reserve(other.machine_);
  PFSM::release(machine_);
  machine_ = other.machine_;
  return *this;
}

// ---- Tries and DAWGs ----

bool TRIE_PFSM::at_end() const { return node_->flag(TN_EOW); }

PFSM* TRIE_PFSM::advance(unsigned short c) {
  const TRIE_NODE* next = node_->try_find_it(c);
  // The successor inherits the id, by which a caller can still tell at the last letter which
  // dictionary the word came from.
  return WithHyphenRule(this, c, next ? new TRIE_PFSM(next, get_type()) : nullptr);
}

// Agrees with advance, which has a successor for every hyphen because of the line-feed rule, but
// creates no machine.
bool TRIE_PFSM::would_accept(unsigned short c) { return c == kHyphen || node_->try_find_it(c); }

ADVANCE_HINT TRIE_PFSM::hint() const {
  ADVANCE_HINT hint;
  for (const TRIE_NODE* child : node_->children) hint.add_choice(child->character);
  return hint;
}

PFSM* DAWG_PFSM::advance(unsigned short c) {
  DAWG_NODE* next = node_->lookup_node(c, root_);
  return WithHyphenRule(this, c, next ? new DAWG_PFSM(next, root_, get_type()) : nullptr);
}

bool DAWG_PFSM::would_accept(unsigned short c) { return c == kHyphen || node_->lookup_node(c, root_); }

ADVANCE_HINT DAWG_PFSM::hint() const {
  ADVANCE_HINT hint;
  // Siblings lie next to each other and the tail bit marks the last one. The null test covers a
  // node without children; past the tail the loop would run into unrelated nodes.
  for (DAWG_NODE* child = node_->child_node(root_); child; ++child) {
    hint.add_choice(child->node_char());
    if (child->is_tail()) break;
  }
  return hint;
}

void DAWG_PFSM::log_extra(const char* label, int depth) const {
  std::u16string children;
  for (DAWG_NODE* child = node_->child_node(root_); child; ++child) {
    children.push_back(child->node_char());
    if (child->is_tail()) break;
  }
  Log(LogModule::kSpell, LogLevel::kTrace, "%s%*s children: %S", label ? label : "", depth * 2, "", children);
}

// ---- The outside engine ----

void setup_tnd_pfsm(TND_FSM_STATE* state, LANGUAGES language, TndAdvance advance, TndAtEnd at_end) {
  tnd.language = language;
  tnd.advance = advance;
  tnd.at_end = at_end;
  // Without a state, the earlier initial and reference states stay in force while language and
  // callbacks are replaced.
  if (state) {
    tnd.initial = *state;
    tnd.reference = *state;
    if (advance) advance(L'l', &tnd.reference);
  }
}

bool tnd_pfsm_is_set_up() { return tnd.advance != nullptr; }

TND_PFSM::TND_PFSM() : TND_PFSM(tnd.initial) {}

// The flavor is PF_DAWG, so these states show up as DAWG in the log, and the id is the language
// set in the hook at that moment.
TND_PFSM::TND_PFSM(const TND_FSM_STATE& state)
    : NULLARY_PFSM(PF_DAWG, static_cast<unsigned>(tnd.language)), state_(state) {}

bool TND_PFSM::at_end() const {
  if (!tnd.at_end) return false;
  constexpr size_t kCompared = 24;
  // A state that matches the reference in the 24 bytes from offset 8 is refused as an end before
  // the engine is asked, so l alone does not count as a word.
  if (std::memcmp(state_.bytes + 8, tnd.reference.bytes + 8, kCompared) == 0) return false;
  return tnd.at_end(state_);
}

PFSM* TND_PFSM::advance(unsigned short c) {
  // The engine writes into a copy, because this state may still be needed by another path or by
  // the hyphen continuation.
  TND_FSM_STATE copy = state_;
  PFSM* ordinary = tnd.advance && tnd.advance(static_cast<wchar_t>(c), &copy) ? new TND_PFSM(copy) : nullptr;
  return WithHyphenRule(this, c, ordinary);
}

// ---- Characters ----

PFSM* make_charseq(const WCHAR* text) {
  // Picks the smallest form: the null machine for no text, CHAR_PFSM for one character and
  // CHARSEQ_PFSM for more.
  if (!text || !text[0]) return SingletonMachine(PFSM_CLIENT::kNull);
  if (!text[1]) return new CHAR_PFSM(text[0]);
  return new CHARSEQ_PFSM(text);
}

PFSM* CHARSEQ_PFSM::advance(unsigned short c) {
  if (!would_accept(c)) return nullptr;
  // The successor is made on first use and kept with a reference, so repeated walks share one
  // chain. For 's, the first step makes a machine for s, and the step after that gives the null
  // machine.
  if (!next_) {
    next_ = text_[1] ? static_cast<PFSM*>(new CHARSEQ_PFSM(text_ + 1)) : SingletonMachine(PFSM_CLIENT::kNull);
    reserve(next_);
  }
  return next_;
}

ADVANCE_HINT CHARSEQ_PFSM::hint() const { return text_[0] ? ADVANCE_HINT(text_[0]) : ADVANCE_HINT(); }

void CHARSEQ_PFSM::print(PRINTER* printer) const {
  printer->putunicodes(reinterpret_cast<const unsigned short*>(text_));
}

bool REPEAT_CHARSET_PFSM::would_accept(unsigned short c) { return c && InSet(set_, c); }

void REPEAT_CHARSET_PFSM::print(PRINTER* printer) const {
  printer->putc('[');
  printer->putunicodes(reinterpret_cast<const unsigned short*>(set_));
  printer->puts("]*");
}

PFSM* CHARSET_PFSM::advance(unsigned short c) {
  return c && InSet(set_, c) ? SingletonMachine(PFSM_CLIENT::kNull) : nullptr;
}

bool CHARSET_PFSM::would_accept(unsigned short c) { return InSet(set_, c); }

void CHARSET_PFSM::print(PRINTER* printer) const {
  printer->putc('[');
  printer->putunicodes(reinterpret_cast<const unsigned short*>(set_));
  printer->putc(']');
}

PFSM* CHAR_PFSM::advance(unsigned short c) { return c == c_ ? SingletonMachine(PFSM_CLIENT::kNull) : nullptr; }

PFSM* DIGIT_PFSM::advance(unsigned short c) { return would_accept(c) ? SingletonMachine(PFSM_CLIENT::kNull) : nullptr; }
bool DIGIT_PFSM::would_accept(unsigned short c) { return ChrUIsDigit(c); }
bool REPEAT_DIGIT_PFSM::would_accept(unsigned short c) { return ChrUIsDigit(c); }

PFSM* ALPHA_PFSM::advance(unsigned short c) { return would_accept(c) ? SingletonMachine(PFSM_CLIENT::kNull) : nullptr; }
// Takes lower case alone; the factory wraps these machines in a case adaptor to admit capitals.
bool ALPHA_PFSM::would_accept(unsigned short c) { return ChrUIsLower(c); }
ADVANCE_HINT ALPHA_PFSM::hint() const { return ADVANCE_HINT(u"abcdefghijklmnopqrstuvwxyz"); }
bool REPEAT_ALPHA_PFSM::would_accept(unsigned short c) { return ChrUIsLower(c); }
ADVANCE_HINT REPEAT_ALPHA_PFSM::hint() const { return ADVANCE_HINT(u"abcdefghijklmnopqrstuvwxyz"); }

void pfsm_clear() { Log(LogModule::kSpell, LogLevel::kTrace, "-clear PFSM"); }

// ---- Printers ----

void PRINTER::putn(int number) {
  // Zero needs its own case, since the digit loop below would print nothing for it.
  if (number == 0) return putc('0');
  char digits[16];
  int count = 0;
  // The wider type lets the smallest int be negated without overflow.
  long long magnitude = number;
  if (magnitude < 0) {
    putc('-');
    magnitude = -magnitude;
  }
  // Digits come out lowest first and are printed backwards: 120 is stored as 0, 2, 1 and printed
  // as 120.
  for (; magnitude > 0; magnitude /= 10) digits[count++] = static_cast<char>('0' + magnitude % 10);
  while (count > 0) putc(digits[--count]);
}

// Ensures space for one more character. Capacity grows from 0 to 8, 24 and 56, so the cost of
// copying stays small for each character added.
void STRING_PRINTER::make_room() {
  if (length_ < capacity_) return;
  const int grown = 2 * capacity_ + 8;
  char* buffer = new char[static_cast<size_t>(grown)];
  if (buffer_) std::memcpy(buffer, buffer_, static_cast<size_t>(length_));
  delete[] buffer_;
  buffer_ = buffer;
  capacity_ = grown;
}

void STRING_PRINTER::putc(char c) {
  make_room();
  // A zero character becomes an at sign, as it would otherwise cut the finished string short.
  buffer_[length_++] = c ? c : '@';
}

// The target needs length_ + 1 bytes. The copy is skipped for an empty printer, whose buffer may
// still be null.
void STRING_PRINTER::fill(char* out) const {
  if (length_) std::memcpy(out, buffer_, static_cast<size_t>(length_));
  out[length_] = 0;
}

// The caller owns the copy and frees it with delete[].
char* STRING_PRINTER::new_string() const {
  char* copy = new char[static_cast<size_t>(length_) + 1];
  fill(copy);
  return copy;
}

const char* STRING_PRINTER::get_string() {
  if (!buffer_) return "";
  // Room is made for the terminator, which is not counted in length_, so the next putc overwrites
  // it. The returned pointer is valid until the buffer grows or the printer is destroyed.
  make_room();
  buffer_[length_] = 0;
  return buffer_;
}

}  // namespace velmora
