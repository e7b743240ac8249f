/*
 * Each advance() reads one character and returns the machine for the rest of the text, or null
 * when the character is refused. Composite machines advance their parts and join the results
 * through make_seq and make_alt, or as new pairs, so the structure is rebuilt as the text goes by.
 * A composite holds a reference to each of its parts, while a fresh result may have no holder yet,
 * so one that goes unused has to pass through Drop. The hints are put together by the same rules
 * as the machines.
 */
#include "spell/machines/combine.h"

#include <velmora/characters.h>

namespace velmora {
namespace {

// Drops a result that nobody holds.
void Drop(PFSM* machine) { PFSM::reserve_release(machine); }

WCHAR Upper(WCHAR c) {
  ChrUConv2Upper(&c);
  return c;
}

WCHAR Lower(WCHAR c) {
  ChrUConv2Lower(&c);
  return c;
}

// Offers both cases of each choice; a character whose two forms are equal, such as a digit, goes
// in once.
ADVANCE_HINT BothCases(const ADVANCE_HINT& hint) {
  ADVANCE_HINT result;
  for (int i = 0; i < hint.get_count(); ++i) {
    const WCHAR c = hint.get_choice(i);
    result.add_choice(Lower(c));
    if (Upper(c) != Lower(c)) result.add_choice(Upper(c));
  }
  return result;
}

}  // namespace

// Takes over both parts: one that does not end up in the result is dropped here, so a caller that
// still needs it must hold its own reference. A null part or a PF_FAIL machine on the left fails
// the whole sequence; other null machines on the left vanish and leave b.
PFSM* make_seq(PFSM* a, PFSM* b) {
  if (!a || !b) {
    Drop(a);
    Drop(b);
    return nullptr;
  }
  if (a->is_null_pfsm()) {
    if (a->my_flavor() == PF_FAIL) {
      Drop(b);
      return nullptr;
    }
    Drop(a);
    return b;
  }
  if (a->is_seq_pfsm()) {
    PFSM::reserve(a);  // keeps a's parts alive while the new sequence takes them
    // Turns ((x y) b) into (x (y b)), so that repeated advancing does not pile up sequences on the
    // left side.
    PFSM* result = make_seq(a->seq_pfsm_left(), make_seq(a->seq_pfsm_right(), b));
    PFSM::release(a);
    return result;
  }
  return new SEQ_PFSM(a, b);
}

PFSM* make_alt(PFSM* a, PFSM* b) {
  if (!a) return b;
  if (!b) return a;
  return new ALT_PFSM(a, b);
}

void BINARY_PFSM::PrintPair(PRINTER* printer, const char* between, const char* after) const {
  printer->putc('(');
  left_->print(printer);
  printer->puts(between);
  right_->print(printer);
  printer->puts(after);
}

// Both sides must take the character, or the surviving result is dropped. When one result is the
// OK machine, the other alone decides from here on.
PFSM* PAR_PFSM::advance(unsigned short c) {
  PFSM* a = left_->advance(c);
  PFSM* b = right_->advance(c);
  if (a && b) {
    if (a->is_ok_pfsm()) {
      Drop(a);
      return b;
    }
    if (b->is_ok_pfsm()) {
      Drop(b);
      return a;
    }
    return new PAR_PFSM(a, b);
  }
  Drop(a);
  Drop(b);
  return nullptr;
}

ADVANCE_HINT PAR_PFSM::hint() const {
  ADVANCE_HINT hint = left_->hint();
  hint.intersect(right_->hint());
  return hint;
}

PFSM* SEQ_PFSM::Advance(unsigned short c, bool keep_self) {
  // Read before advancing: if the left part may already end, c may also begin the right part, and
  // both readings live on as alternatives. For any number of a's followed by "ab", the first 'a'
  // leaves either more a's and then "ab", or just "b".
  const bool ended = left_->at_end();
  PFSM* a = left_->advance(c);
  if (ended) {
    PFSM* b = right_->advance(c);
    if (!a) return b;
    PFSM* x = a == left_ && keep_self ? this : make_seq(a, right_);
    return b ? new ALT_PFSM(x, b) : x;
  }
  if (!a) return nullptr;
  // A left part that returns itself leaves the sequence as it was, so no new one is needed.
  // OPT_SEQ_PFSM forbids this, because returning itself would let the text end in the middle.
  if (a == left_ && keep_self) return this;
  return make_seq(a, right_);
}

PFSM* SEQ_PFSM::advance(unsigned short c) { return Advance(c, true); }

bool SEQ_PFSM::would_accept(unsigned short c) {
  return left_->would_accept(c) || (left_->at_end() && right_->would_accept(c));
}

ADVANCE_HINT SEQ_PFSM::hint() const {
  ADVANCE_HINT hint = left_->hint();
  if (left_->at_end()) hint.include(right_->hint());
  return hint;
}

PFSM* ALT_PFSM::advance(unsigned short c) { return make_alt(left_->advance(c), right_->advance(c)); }

ADVANCE_HINT ALT_PFSM::hint() const {
  ADVANCE_HINT hint = left_->hint();
  hint.include(right_->hint());
  return hint;
}

// One round is spent per pass: with limit 3 the result is the rest of this round and then a
// machine with limit 2; at limit 1 the sub-machine's result stands alone.
PFSM* UPTO_PFSM::advance(unsigned short c) {
  if (limit_ <= 0) return nullptr;
  if (limit_ == 1) return sub_->advance(c);
  PFSM* a = sub_->advance(c);
  if (!a) return nullptr;
  // Kept with a reference of its own, so later advances from this machine share one remainder.
  if (!remainder_) {
    remainder_ = new UPTO_PFSM(sub_, limit_ - 1);
    reserve(remainder_);
  }
  return make_seq(a, remainder_);
}

void UPTO_PFSM::print(PRINTER* printer) const {
  sub_->print(printer);
  printer->puts("{,");
  printer->putn(limit_);
  printer->putc('}');
}

void OPT_PFSM::print(PRINTER* printer) const {
  sub_->print(printer);
  printer->putc('?');
}

PFSM* REPEAT_PFSM::advance(unsigned short c) {
  PFSM* a = sub_->advance(c);
  if (!a) return nullptr;
  // The sequence holds this machine for further rounds, but can end only where the current round
  // can.
  return make_seq(a, this);
}

void REPEAT_PFSM::print(PRINTER* printer) const {
  sub_->print(printer);
  printer->putc('*');
}

PFSM* INITIAL_ADAPTOR_PFSM::advance(unsigned short c) {
  if (ChrUIsUpper(c)) return nullptr;
  const WCHAR upper = Upper(c);
  PFSM* a = sub_->advance(c);
  if (upper == c) return a;
  // The results come back without the adaptor, so the leniency covers the first character only.
  return make_alt(a, sub_->advance(upper));
}

bool INITIAL_ADAPTOR_PFSM::would_accept(unsigned short c) {
  if (ChrUIsUpper(c)) return false;
  const WCHAR upper = Upper(c);
  return sub_->would_accept(c) || (upper != c && sub_->would_accept(upper));
}

ADVANCE_HINT INITIAL_ADAPTOR_PFSM::hint() const {
  const ADVANCE_HINT all = sub_->hint();
  ADVANCE_HINT result;
  for (int i = 0; i < all.get_count(); ++i) {
    const WCHAR c = all.get_choice(i);
    if (ChrUIsAlpha(c) && !ChrUIsUpper(c)) result.add_choice(c);
  }
  return result;
}

void INITIAL_ADAPTOR_PFSM::print(PRINTER* printer) const {
  sub_->print(printer);
  printer->puts("//");
}

PFSM* DYN_CASE_ADAPTOR_PFSM::advance(unsigned short c) {
  if (state_ > 3) return sub_->advance(c);
  const bool upper = ChrUIsUpper(c);
  const bool letter = ChrUIsAlpha(c);
  const auto adaptor = [&](PFSM* machine, unsigned state) -> PFSM* {
    return machine ? new DYN_CASE_ADAPTOR_PFSM(machine, state) : nullptr;
  };
  // A character without case, such as a hyphen, says nothing about capitals, so the state is
  // carried on.
  if (!upper && !letter) return adaptor(sub_->advance(c), state_);
  // After a small letter the rest must match the entry's own case, unless capitals are already
  // required. For the entry "cat", "Cat" passes through state 1, "CAT" reaches state 3, and "CAt"
  // fails at its last letter.
  if (!upper) return state_ == 3 ? nullptr : sub_->advance(c);
  PFSM* a = sub_->advance(c);
  PFSM* b = sub_->advance(Lower(c));
  switch (state_) {
    case 0:
      if (a && b) return new ALT_PFSM(adaptor(b, 1), adaptor(a, 2));
      return b ? adaptor(b, 1) : adaptor(a, 2);
    case 1:
      if (a && b) return new ALT_PFSM(a, adaptor(b, 3));
      return b ? adaptor(b, 3) : a;
    case 2:
      if (a && b) return new ALT_PFSM(adaptor(a, 2), adaptor(b, 3));
      return b ? adaptor(b, 3) : adaptor(a, 2);
    default:
      if (a && b) return new ALT_PFSM(adaptor(a, 3), adaptor(b, 3));
      return a ? adaptor(a, 3) : adaptor(b, 3);
  }
}

ADVANCE_HINT DYN_CASE_ADAPTOR_PFSM::hint() const { return BothCases(sub_->hint()); }

void DYN_CASE_ADAPTOR_PFSM::print(PRINTER* printer) const {
  sub_->print(printer);
  printer->putc('/');
  printer->putn(static_cast<int>(state_));
}

PFSM* ANY_CASE_ADAPTOR_PFSM::advance(unsigned short c) {
  const WCHAR lower = Lower(c), upper = Upper(c);
  if (lower == upper) return sub_->advance(c);
  return make_alt(sub_->advance(lower), sub_->advance(upper));
}

ADVANCE_HINT ANY_CASE_ADAPTOR_PFSM::hint() const { return BothCases(sub_->hint()); }

void ANY_CASE_ADAPTOR_PFSM::print(PRINTER* printer) const {
  sub_->print(printer);
  printer->puts("{i}");
}

}  // namespace velmora
