// Word-acceptor machines: a machine reads a text one 16-bit character at a time. advance gives the machine for the
// rest of the text (null when the character is refused), at_end whether the text so far is a complete word. Machines
// are immutable values shared by reference count; those of a thread reach the thread's singletons, so a machine is
// used by one thread at a time.
#pragma once

#include <velmora/languages.h>
#include <velmora/types.h>

#include <cstdint>

#include "spell/machines/dmd.h"
#include "spell/machines/printer.h"

namespace velmora {

// Defines the common interface of the acceptor machines, the leaf machines that read tries, DAWGs,
// digits, letters and fixed texts, and the counted handle that keeps them alive. A caller wraps a
// machine in a PFSM_HANDLE, asks would_accept or hint what may follow, calls advance and puts the
// result in a handle again. Repeating machines return themselves, so a long run of digits or
// letters makes no new objects. When the text ends, at_end has to be asked before whos_at_end,
// which by default gives the id whatever the state. Machines over tries, DAWGs and texts point
// into data they do not own.
struct TRIE_NODE;

// Tags for the kind of a machine. The values also name holders: reserve and release take PF_HANDLE
// by default, a flavor with which no leaf machine below is built.
enum FLAVOR : uint8_t {
  PF_BAD,
  PF_CANNOT_GET,
  PF_HANDLE,
  PF_PROTECT,
  PF_NULL,
  PF_FAIL,
  PF_OK,
  PF_TRIE,
  PF_NE_TRIE,
  PF_DAWG,
  PF_NE_DAWG,
  PF_PAR,
  PF_SEQ,
  PF_OPT_SEQ,
  PF_ALT,
  PF_OPT_ALT,
  PF_UPTO,
  PF_OPT,
  PF_REPEAT,
  PF_INITIAL_ADAPTOR,
  PF_DYN_CASE_ADAPTOR,
  PF_ANY_CASE_ADAPTOR,
  PF_SEARCH_STATE,
  PF_CHARSEQ,
  PF_REPEAT_CHARSET,
  PF_DIGIT,
  PF_REPEAT_DIGIT,
  PF_CHARSET,
  PF_CHAR,
  PF_ALPHA,
  PF_REPEAT_ALPHA,
  // The number of flavors, 31 as the list stands, so new ones go above it.
  PF_SIZE_OF_FLAVOR,
};

// The sources that accept: a dictionary DAWG's language (0-126), or one of these.
enum PfsmId : unsigned {
  kIdDigits = 127,
  kIdLetters = 128,
  kIdExtraEnglish = 129,
  kIdFirstTrie = 130,
  kIdSecondTrie = 131,
  kIdPunctuation = 132,  // to 141, the ten punctuation lists
  // One past the last punctuation id: 132 + 10 lists = 142. An eleventh list would take this
  // value, so it has to move if lists are added.
  kIdNone = 142,
};

// The letters a-z as bits, with a cached count.
class BOOLS26 {
 public:
  BOOLS26() = default;
  // The index must be 0 to 25; bit 26 is kCached, not a letter.
  bool get(int i) const { return bits_ >> i & 1; }
  void set(int i, bool on);
  int length() const { return kLetters; }
  int count();
  // The position of member number `i`, or -1.
  int find(int i) const;
  // Masking with kMembers drops bit 26 and those above, both this set's and the other's, so a
  // count cached before the change does not stay in use. exclude, intersect and set_all keep the
  // same rule.
  void include(const BOOLS26& other) { bits_ = ((bits_ | other.bits_) & kMembers); }
  void exclude(const BOOLS26& other) { bits_ = (bits_ & ~other.bits_) & kMembers; }
  void intersect(const BOOLS26& other) { bits_ = (bits_ & other.bits_) & kMembers; }
  void set_all() { bits_ = kMembers; }

 private:
  static constexpr int kLetters = 26;
  static constexpr uint32_t kMembers = (1u << kLetters) - 1;
  // The first bit above the letters, so kMembers (0x3FFFFFF) leaves it out.
  static constexpr uint32_t kCached = 1u << 26;
  uint32_t bits_ = 0;
};

// The letters that a machine may accept next: a-z, A-Z, and up to three others.
class ADVANCE_HINT {
 public:
  static constexpr int kOthers = 3;
  static constexpr WCHAR kPastEnd = 64;

  ADVANCE_HINT() = default;
  explicit ADVANCE_HINT(const WCHAR* letters);
  explicit ADVANCE_HINT(WCHAR letter);
  explicit ADVANCE_HINT(bool all);

  void add_choice(WCHAR c);
  // Concerns just the slots for characters outside a-z and A-Z; the letters have a bit each and
  // need no slot.
  bool has_room() const { return others_ < kOthers; }
  bool has_choice(WCHAR c) const;
  int get_count() const;
  WCHAR get_choice(int i) const;
  void include(const ADVANCE_HINT& other);
  void exclude(const ADVANCE_HINT& other);
  void intersect(const ADVANCE_HINT& other);
  void log(const char* label) const;

 private:
  BOOLS26 lower_, upper_;
  uint16_t others_ = 0;
  WCHAR other_[kOthers] = {};
};

class PFSM {
 public:
  // A copy would duplicate the reference count and, in CHARSEQ_PFSM, a pointer that the destructor
  // releases. Machines are therefore passed by pointer or handle.
  PFSM(const PFSM&) = delete;
  PFSM& operator=(const PFSM&) = delete;
  virtual ~PFSM() = default;

  virtual void log_extra(const char* label, int depth) const;
  virtual int arity() const { return 0; }
  virtual PFSM* child(int) const { return nullptr; }
  virtual bool at_end() const = 0;
  // Gives the id without asking at_end: a DIGIT_PFSM that has read nothing answers kIdDigits,
  // though it is not at an end.
  virtual unsigned whos_at_end() const { return id_; }
  virtual PFSM* advance(unsigned short c) = 0;
  virtual bool would_accept(unsigned short c);
  // An empty hint does not mean that nothing is accepted. The digit machines and TND_PFSM keep
  // this default and still take characters, so would_accept has to decide.
  virtual ADVANCE_HINT hint() const { return {}; }
  virtual void print(PRINTER* printer) const = 0;
  virtual bool is_null_pfsm() const { return false; }
  virtual bool is_ok_pfsm() const { return false; }
  virtual bool is_seq_pfsm() const { return false; }
  virtual PFSM* seq_pfsm_left() const { return nullptr; }
  virtual PFSM* seq_pfsm_right() const { return nullptr; }

  FLAVOR my_flavor() const { return flavor_; }
  unsigned get_type() const { return id_; }
  int References() const { return references_; }
  void log(const char* label) const { log(5, label, 0); }
  void log(int depth_limit, const char* label, int depth) const;

  static const char* flavor_name(FLAVOR flavor);
  static PFSM* protect(PFSM* machine);
  static void unprotect(PFSM* machine);
  static void reserve(PFSM* machine, FLAVOR = PF_HANDLE);
  static void release(PFSM* machine, FLAVOR = PF_HANDLE);
  // Deletes a machine that nobody holds: a result that was not kept.
  static void reserve_release(PFSM* machine, FLAVOR = PF_HANDLE);
  static void must_release(PFSM* machine, FLAVOR = PF_HANDLE);
  // False for a machine just made, as its count is still 0. The count is read through the pointer,
  // so the object must still exist.
  static bool isnt_expired(const PFSM* machine) { return machine && machine->references_ > 0; }

 protected:
  PFSM(FLAVOR flavor, unsigned id = kIdNone) : flavor_(flavor), id_(id) {}
  void set_id(unsigned id) { id_ = id; }

 private:
  // Starts at 0, not 1: a new machine belongs to nobody until a handle or a reserve call takes it.
  // A result that is not wanted goes to reserve_release.
  int references_ = 0;
  bool protected_ = false;
  FLAVOR flavor_;
  unsigned id_;
};

// A counted reference to a machine.
class PFSM_HANDLE {
 public:
  PFSM_HANDLE() = default;
  // Implicit, so that a raw result of advance can be given straight to a handle.
  PFSM_HANDLE(PFSM* machine) : machine_(machine) { PFSM::reserve(machine_); }  // NOLINT: a handle stands for one
  PFSM_HANDLE(const PFSM_HANDLE& other) : PFSM_HANDLE(other.machine_) {}
  // In h = h.advance(c) the result is first wrapped in a temporary handle, which holds it before
  // the old machine is let go. That matters when advance returns the same machine, or one that the
  // old machine itself holds.
  PFSM_HANDLE& operator=(const PFSM_HANDLE& other);
  // Also runs for an empty handle, so release is then called with null.
  ~PFSM_HANDLE() { PFSM::release(machine_); }

  bool is_set() const { return machine_ != nullptr; }
  bool is_null() const { return machine_ == nullptr; }
  PFSM* get_machine() const { return machine_; }
  // This and the calls below go through the pointer unchecked, so the handle must be set. The
  // result is a bare pointer, null on refusal, and has no holder added here.
  PFSM* advance(unsigned short c) const { return machine_->advance(c); }
  bool would_accept(unsigned short c) const { return machine_->would_accept(c); }
  bool at_end() const { return machine_->at_end(); }
  ADVANCE_HINT hint() const { return machine_->hint(); }

 private:
  PFSM* machine_ = nullptr;
};

// Base of the leaf machines: arity stays 0 and child stays null.
class NULLARY_PFSM : public PFSM {
 protected:
  using PFSM::PFSM;
};

// Accepts the empty text and nothing more: it is at an end from the start and refuses every
// character.
class NULL_PFSM : public NULLARY_PFSM {
 public:
  NULL_PFSM() : NULLARY_PFSM(PF_NULL) {}
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short) override { return nullptr; }
  bool would_accept(unsigned short) override { return false; }
  void print(PRINTER* printer) const override { printer->puts("()"); }
  bool is_null_pfsm() const override { return true; }

 protected:
  // Lets FAIL_PFSM take over the refusals under a flavor of its own.
  explicit NULL_PFSM(FLAVOR flavor) : NULLARY_PFSM(flavor) {}
};

// Accepts no text at all, not even the empty one: it refuses characters as its base does, but is
// not at an end.
class FAIL_PFSM : public NULL_PFSM {
 public:
  FAIL_PFSM() : NULL_PFSM(PF_FAIL) {}
  bool at_end() const override { return false; }
  void print(PRINTER* printer) const override { printer->puts("[^.]"); }
};

// Accepts any text. As advance returns the machine itself, it can never be left by reading on.
class OK_PFSM : public NULLARY_PFSM {
 public:
  OK_PFSM() : NULLARY_PFSM(PF_OK) {}
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short) override { return this; }
  bool would_accept(unsigned short) override { return true; }
  ADVANCE_HINT hint() const override { return ADVANCE_HINT(true); }
  void print(PRINTER* printer) const override { printer->puts(".*"); }
  bool is_ok_pfsm() const override { return true; }
};

// A position in a trie. The node is a bare pointer that the machine does not free, so the trie
// must outlive it.
class TRIE_PFSM : public NULLARY_PFSM {
 public:
  TRIE_PFSM(const TRIE_NODE* node, unsigned id) : TRIE_PFSM(PF_TRIE, node, id) {}
  bool at_end() const override;
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override;
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override { printer->puts("<trie>"); }

 protected:
  TRIE_PFSM(FLAVOR flavor, const TRIE_NODE* node, unsigned id) : NULLARY_PFSM(flavor, id), node_(node) {}
  const TRIE_NODE* node_;
};

// A trie's head: not a word itself.
class NE_TRIE_PFSM : public TRIE_PFSM {
 public:
  NE_TRIE_PFSM(const TRIE_NODE* head, unsigned id) : TRIE_PFSM(PF_NE_TRIE, head, id) {}
  // Answers without looking at the node, so the empty text is not a word whatever the head holds.
  bool at_end() const override { return false; }
  void print(PRINTER* printer) const override { printer->puts("<ne.trie>"); }
};

// A position in a DAWG, with the root kept beside it. Neither node is freed here, so the
// dictionary must outlive the machine.
class DAWG_PFSM : public NULLARY_PFSM {
 public:
  DAWG_PFSM(DAWG_NODE* node, DAWG_NODE* root, unsigned id) : DAWG_PFSM(PF_DAWG, node, root, id) {}
  bool at_end() const override { return node_->is_eow(); }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override;
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override { printer->puts("<dawg>"); }
  void log_extra(const char* label, int depth) const override;

 protected:
  DAWG_PFSM(FLAVOR flavor, DAWG_NODE* node, DAWG_NODE* root, unsigned id)
      : NULLARY_PFSM(flavor, id), node_(node), root_(root) {}
  DAWG_NODE* node_;
  DAWG_NODE* root_;
};

class NE_DAWG_PFSM : public DAWG_PFSM {
 public:
  NE_DAWG_PFSM(DAWG_NODE* root, unsigned id) : DAWG_PFSM(PF_NE_DAWG, root, root, id) {}
  // The start of a DAWG, where node and root are the same; an end-of-word mark on the root is
  // ignored.
  bool at_end() const override { return false; }
  void print(PRINTER* printer) const override { printer->puts("<ne.dawg>"); }
};

// The state machine of an outside engine.
struct TND_FSM_STATE {
  uint8_t bytes[32];
};
using TndAdvance = bool (*)(wchar_t c, TND_FSM_STATE* state);
using TndAtEnd = bool (*)(TND_FSM_STATE state);
// Has to be called before the default TND_PFSM constructor, which starts from the state registered
// here. The at_end callback gets a copy of the state and cannot change it, while advance gets a
// pointer to step it.
void setup_tnd_pfsm(TND_FSM_STATE* state, LANGUAGES language, TndAdvance advance, TndAtEnd at_end);
bool tnd_pfsm_is_set_up();

// Holds its 32 state bytes by value, so one machine's state is independent of another's. It leaves
// would_accept and hint to the base class.
class TND_PFSM : public NULLARY_PFSM {
 public:
  // From the registered initial state.
  TND_PFSM();
  explicit TND_PFSM(const TND_FSM_STATE& state);
  bool at_end() const override;
  PFSM* advance(unsigned short c) override;
  void print(PRINTER* printer) const override { printer->puts("<TND>"); }

 private:
  TND_FSM_STATE state_;
};

// Accepts one fixed text; the machine stands at the part still to be read, and a NUL there means
// the end.
class CHARSEQ_PFSM : public NULLARY_PFSM {
 public:
  // The text is not copied: it outlives the machine.
  explicit CHARSEQ_PFSM(const WCHAR* text) : NULLARY_PFSM(PF_CHARSEQ), text_(text) {}
  ~CHARSEQ_PFSM() override { release(next_); }
  bool at_end() const override { return text_[0] == 0; }
  PFSM* advance(unsigned short c) override;
  // The test for 0 matters at the end of the text, where text_[0] is 0 too: without it a NUL would
  // match the terminator and lead past it.
  bool would_accept(unsigned short c) override { return c != 0 && c == text_[0]; }
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override;

 private:
  const WCHAR* text_;
  // Released by the destructor, so this machine keeps a reference of its own to it; null until
  // set.
  PFSM* next_ = nullptr;
};

// Zero or more characters of a set, hence at an end from the start. The set is a bare pointer and
// must outlive the machine. Its hint has three slots for characters that are not letters, so it
// cannot show a larger set in full.
class REPEAT_CHARSET_PFSM : public NULLARY_PFSM {
 public:
  explicit REPEAT_CHARSET_PFSM(const WCHAR* set) : NULLARY_PFSM(PF_REPEAT_CHARSET), set_(set) {}
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short c) override { return would_accept(c) ? this : nullptr; }
  bool would_accept(unsigned short c) override;
  ADVANCE_HINT hint() const override { return ADVANCE_HINT(set_); }
  void print(PRINTER* printer) const override;

 private:
  const WCHAR* set_;
};

// One character of a set, so the empty text is not accepted. The set is not copied here either.
class CHARSET_PFSM : public NULLARY_PFSM {
 public:
  explicit CHARSET_PFSM(const WCHAR* set) : NULLARY_PFSM(PF_CHARSET), set_(set) {}
  bool at_end() const override { return false; }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override;
  ADVANCE_HINT hint() const override { return ADVANCE_HINT(set_); }
  void print(PRINTER* printer) const override;

 private:
  const WCHAR* set_;
};

class CHAR_PFSM : public NULLARY_PFSM {
 public:
  explicit CHAR_PFSM(WCHAR c) : NULLARY_PFSM(PF_CHAR), c_(c) {}
  bool at_end() const override { return false; }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override { return c == c_; }
  ADVANCE_HINT hint() const override { return ADVANCE_HINT(c_); }
  // With the default putunicode the character loses its high byte: 0x20AC prints as 0xAC.
  void print(PRINTER* printer) const override { printer->putunicode(c_); }

 private:
  WCHAR c_;
};

// A single digit. It shares kIdDigits with REPEAT_DIGIT_PFSM, so the id does not tell the two
// apart; the flavor does.
class DIGIT_PFSM : public NULLARY_PFSM {
 public:
  DIGIT_PFSM() : NULLARY_PFSM(PF_DIGIT, kIdDigits) {}
  bool at_end() const override { return false; }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override;
  void print(PRINTER* printer) const override { printer->puts("<d>"); }
};

class REPEAT_DIGIT_PFSM : public NULLARY_PFSM {
 public:
  // Accepts the empty text too; where at least one digit is needed, this machine alone is not
  // enough.
  REPEAT_DIGIT_PFSM() : NULLARY_PFSM(PF_REPEAT_DIGIT, kIdDigits) {}
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short c) override { return would_accept(c) ? this : nullptr; }
  bool would_accept(unsigned short c) override;
  void print(PRINTER* printer) const override { printer->puts("<d*>"); }
};

class ALPHA_PFSM : public NULLARY_PFSM {
 public:
  ALPHA_PFSM() : NULLARY_PFSM(PF_ALPHA, kIdLetters) {}
  bool at_end() const override { return false; }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override;
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override { printer->puts("<a>"); }
};

// Zero or more letters, under the same id as the single-letter machine.
class REPEAT_ALPHA_PFSM : public NULLARY_PFSM {
 public:
  REPEAT_ALPHA_PFSM() : NULLARY_PFSM(PF_REPEAT_ALPHA, kIdLetters) {}
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short c) override { return would_accept(c) ? this : nullptr; }
  bool would_accept(unsigned short c) override;
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override { printer->puts("<a*>"); }
};

// A character-sequence machine from a text: the null singleton for an empty one, a character machine for one
// character.
PFSM* make_charseq(const WCHAR* text);

// Logs that the machines are cleared; they need no clearing.
void pfsm_clear();

}  // namespace velmora
