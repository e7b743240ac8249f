// Machines built from other machines: sequence, alternation, both at once, optional parts, repetition, and adaptors
// that let a dictionary of lower-case words accept capitalised or upper-case text.
#pragma once

#include "spell/machines/pfsm.h"

namespace velmora {

// Base of the machines built round one other. The sub-machine must not be null, since its type is
// read at once, and it is held by a reference until the destructor runs.
class UNARY_PFSM : public PFSM {
 public:
  ~UNARY_PFSM() override { release(sub_); }
  int arity() const override { return 1; }
  PFSM* child(int) const override { return sub_; }
  unsigned whos_at_end() const override { return sub_->whos_at_end(); }

 protected:
  UNARY_PFSM(FLAVOR flavor, PFSM* sub) : PFSM(flavor, sub->get_type()), sub_(sub) { reserve(sub_); }
  PFSM* sub_;
};

// Base of the machines with two parts. Neither may be null, and each is held by its own reference,
// so one machine can serve as both parts. The type comes from the left part unless that has
// kIdNone.
class BINARY_PFSM : public PFSM {
 public:
  ~BINARY_PFSM() override {
    release(left_);
    release(right_);
  }
  int arity() const override { return 2; }
  PFSM* child(int i) const override { return i == 0 ? left_ : right_; }
  // When both parts are at the end, the left one's answer wins.
  unsigned whos_at_end() const override { return left_->at_end() ? left_->whos_at_end() : right_->whos_at_end(); }

 protected:
  BINARY_PFSM(FLAVOR flavor, PFSM* left, PFSM* right)
      : PFSM(flavor, left->get_type() != kIdNone ? left->get_type() : right->get_type()), left_(left), right_(right) {
    reserve(left_);
    reserve(right_);
  }
  // `after` must bring the closing parenthesis, as only the opening one is written by the function
  // itself.
  void PrintPair(PRINTER* printer, const char* between, const char* after) const;
  PFSM* left_;
  PFSM* right_;
};

// Both parts accept the text.
class PAR_PFSM : public BINARY_PFSM {
 public:
  PAR_PFSM(PFSM* left, PFSM* right) : BINARY_PFSM(PF_PAR, left, right) {}
  bool at_end() const override { return left_->at_end() && right_->at_end(); }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override { return left_->would_accept(c) && right_->would_accept(c); }
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override { PrintPair(printer, "||", ")"); }
};

// The left part followed by the right. A finished left part is not enough for at_end(): the right
// one must be able to end too, even though none of its characters has been read.
class SEQ_PFSM : public BINARY_PFSM {
 public:
  SEQ_PFSM(PFSM* left, PFSM* right) : SEQ_PFSM(PF_SEQ, left, right) {}
  bool at_end() const override { return left_->at_end() && right_->at_end(); }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override;
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override { PrintPair(printer, "", ")"); }
  bool is_seq_pfsm() const override { return flavor_is_seq_; }
  // Null for the optional form, which make_seq must keep whole: taken apart into its two parts, it
  // could no longer be left out.
  PFSM* seq_pfsm_left() const override { return flavor_is_seq_ ? left_ : nullptr; }
  PFSM* seq_pfsm_right() const override { return flavor_is_seq_ ? right_ : nullptr; }

 protected:
  SEQ_PFSM(FLAVOR flavor, PFSM* left, PFSM* right)
      : BINARY_PFSM(flavor, left, right), flavor_is_seq_(flavor == PF_SEQ) {}
  // Shared by the plain and the optional form; `keep_self` allows `this` as the result when the
  // left part has not changed.
  PFSM* Advance(unsigned short c, bool keep_self);

 private:
  bool flavor_is_seq_;
};

// A sequence that may also be left out.
class OPT_SEQ_PFSM : public SEQ_PFSM {
 public:
  OPT_SEQ_PFSM(PFSM* left, PFSM* right) : SEQ_PFSM(PF_OPT_SEQ, left, right) {}
  // Holds while nothing has been read. advance() returns other machines, which have to reach their
  // own end.
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short c) override { return Advance(c, false); }
  void print(PRINTER* printer) const override { PrintPair(printer, "", ")?"); }
};

// Either part may match. Both are advanced side by side, and one that refuses a character drops
// out, so the machine shrinks to the survivor.
class ALT_PFSM : public BINARY_PFSM {
 public:
  ALT_PFSM(PFSM* left, PFSM* right) : ALT_PFSM(PF_ALT, left, right) {}
  bool at_end() const override { return left_->at_end() || right_->at_end(); }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override { return left_->would_accept(c) || right_->would_accept(c); }
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override { PrintPair(printer, "|", ")"); }

 protected:
  ALT_PFSM(FLAVOR flavor, PFSM* left, PFSM* right) : BINARY_PFSM(flavor, left, right) {}
};

// An alternation that may also be left out. The inherited advance() does not carry this over to
// its result, so the freedom ends with the first character.
class OPT_ALT_PFSM : public ALT_PFSM {
 public:
  OPT_ALT_PFSM(PFSM* left, PFSM* right) : ALT_PFSM(PF_OPT_ALT, left, right) {}
  bool at_end() const override { return true; }
  void print(PRINTER* printer) const override { PrintPair(printer, "|", ")?"); }
};

// At most `limit` times the sub-machine.
class UPTO_PFSM : public UNARY_PFSM {
 public:
  UPTO_PFSM(PFSM* sub, int limit) : UNARY_PFSM(PF_UPTO, sub), limit_(limit) {}
  ~UPTO_PFSM() override { release(remainder_); }
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short c) override;
  // With a limit of 0 or less just the empty text passes: this refuses, advance() returns null and
  // the hint is empty.
  bool would_accept(unsigned short c) override { return limit_ > 0 && sub_->would_accept(c); }
  ADVANCE_HINT hint() const override { return limit_ < 1 ? ADVANCE_HINT() : sub_->hint(); }
  void print(PRINTER* printer) const override;

 private:
  int limit_;
  // The same sub-machine with one round less. It is null until an advance() with a limit above 1
  // succeeds in the sub-machine, and is then owned by this machine.
  PFSM* remainder_ = nullptr;
};

// The sub-machine or nothing. advance() hands on the sub-machine's own result, so a text that has
// begun must be completed.
class OPT_PFSM : public UNARY_PFSM {
 public:
  explicit OPT_PFSM(PFSM* sub) : UNARY_PFSM(PF_OPT, sub) {}
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short c) override { return sub_->advance(c); }
  bool would_accept(unsigned short c) override { return sub_->would_accept(c); }
  ADVANCE_HINT hint() const override { return sub_->hint(); }
  void print(PRINTER* printer) const override;
};

// Any number of rounds, including none. advance() puts a reference to this machine into its
// result, so it must live under reference counting and may outlast its first holder.
class REPEAT_PFSM : public UNARY_PFSM {
 public:
  explicit REPEAT_PFSM(PFSM* sub) : UNARY_PFSM(PF_REPEAT, sub) {}
  bool at_end() const override { return true; }
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override { return sub_->would_accept(c); }
  ADVANCE_HINT hint() const override { return sub_->hint(); }
  void print(PRINTER* printer) const override;
};

// The first character of a lower-case text may match an entry that begins with a capital.
class INITIAL_ADAPTOR_PFSM : public UNARY_PFSM {
 public:
  explicit INITIAL_ADAPTOR_PFSM(PFSM* sub) : UNARY_PFSM(PF_INITIAL_ADAPTOR, sub) {}
  bool at_end() const override { return sub_->at_end(); }
  // Refuses a capital in the text, even where the entry has that same capital.
  PFSM* advance(unsigned short c) override;
  bool would_accept(unsigned short c) override;
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override;
};

// The text in the dictionary's own case, capitalised, or all in capitals.
class DYN_CASE_ADAPTOR_PFSM : public UNARY_PFSM {
 public:
  explicit DYN_CASE_ADAPTOR_PFSM(PFSM* sub, unsigned state = 0) : UNARY_PFSM(PF_DYN_CASE_ADAPTOR, sub), state_(state) {}
  bool at_end() const override { return sub_->at_end(); }
  PFSM* advance(unsigned short c) override;
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override;

 private:
  // What the capitals so far have shown. 0: none seen. 1: one capital that stands for a small
  // letter of the entry. 2: only capitals that the entry has too. 3: all capitals, so a small
  // letter is refused. Above 3, characters go straight to the sub-machine.
  unsigned state_;
};

// The first character in either case.
class ANY_CASE_ADAPTOR_PFSM : public UNARY_PFSM {
 public:
  explicit ANY_CASE_ADAPTOR_PFSM(PFSM* sub) : UNARY_PFSM(PF_ANY_CASE_ADAPTOR, sub) {}
  bool at_end() const override { return sub_->at_end(); }
  // Tries both cases and returns the results without the adaptor, so later characters must match
  // as written.
  PFSM* advance(unsigned short c) override;
  ADVANCE_HINT hint() const override;
  void print(PRINTER* printer) const override;
};

// Compose results, keeping sequences right-nested and leaving out missing parts.
PFSM* make_seq(PFSM* a, PFSM* b);
// A null part counts as a refused branch and the other is returned unchanged, whereas in make_seq
// a null part makes the whole result null.
PFSM* make_alt(PFSM* a, PFSM* b);

}  // namespace velmora
