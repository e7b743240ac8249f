// Parses an expression by recursive descent, building the automaton piece by piece.
#include <array>

#include "core/regex/automaton.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

using Kind = CNode::Kind;
using Loop = CNode::Loop;
constexpr int kEnd = CNode::kEnd;

constexpr size_t kMaxLiteralRun = 32;
constexpr int kUnbounded = 32767;
constexpr int kMaxBound = 65535;

// Nested bounds multiply, so a short expression could ask for any amount of memory or stack.
constexpr size_t kMaxNodes = 1 << 18;
constexpr size_t kMaxStoredCharacters = 1 << 24;
constexpr int kMaxNesting = 256;

constexpr std::u16string_view kQuantifiers = u"*+?{";
// The characters that end a literal run when not escaped. The closing ] and } are not among them,
// so outside a set or bound they are ordinary characters.
constexpr std::u16string_view kEndOfLiterals = u"^$.[*+?(){|";

[[noreturn]] void Fail(REE_RETCODE code, std::string message) { throw RegexError{code, std::move(message)}; }

[[noreturn]] void FailAsIllegal() { Fail(REE_ILLEGAL_PATTERN, "illegal regular expression"); }

int HexDigitValue(char16_t c) {
  if (IsAsciiDigit(c)) return c - '0';
  return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f' ? AsciiLower(c) - 'a' + 10 : -1;
}

// A piece of the automaton that is entered at one node and left through the `next` of one.
struct Fragment {
  // An empty fragment has no node at all, which differs from one that has nodes but can match
  // nothing, such as a pair of parentheses.
  bool IsEmpty() const { return entry == kEnd; }

  int entry = kEnd;
  // The `next` of this node is still open; Chain, Repeated or Optional fills it in.
  int exit = kEnd;
  // The fewest characters the piece consumes. ParsePiece relies on it to refuse repeating
  // something that may be empty.
  int min_length = 0;
};

// The defaults describe a greedy star; ParseQuantifier changes only what the sign at hand needs.
struct Quantifier {
  int min = 0;
  int max = kUnbounded;
  bool lazy = false;
};

struct PredefinedSet {
  std::u16string_view members;
  bool exclusive;
};

// Compile runs the parse, in which each Parse method consumes text from the front of `rest_` and
// returns a fragment; the nodes go into one vector and refer to each other by index. Afterwards it
// adds the search loop or the end anchor, links past the joins and computes the minimum lengths.
// Any error leaves by throwing RegexError, so the methods need not undo their state, and an object
// serves for one expression.
class Compiler {
 public:
  Compiler(std::u16string_view expression, const RegexSyntax& syntax) : rest_(expression), syntax_(syntax) {}

  RegexAutomaton Compile() {
    if (rest_.empty()) Fail(REE_EMPTY_PATTERN, "empty regular expression");
    Fragment whole = ParseAlternation();
    // Only an expression that starts with a closing parenthesis gets here without a node. Any text
    // left over after a non-empty parse also starts with one, since nothing else stops the
    // outermost alternation.
    if (whole.IsEmpty()) FailAsIllegal();
    if (!rest_.empty()) Fail(REE_UNBALANCED_PARENTHESIS, "superfluous parenthesis in regular expression");
    if (syntax_.exact_match) {
      whole = Chain(whole, Single({.kind = Kind::kEol}));
    } else if (nodes_[whole.entry].kind != Kind::kBol) {
      // A pattern entered at ^ needs no search. One like ^a|b is entered at a fork, so it still
      // gets the loop for the sake of its second choice.
      whole.entry = AddSearchLoop(whole.entry);
    }
    const int start = BypassJoins(whole.entry);
    ComputeMinTargetLengths();
    return {std::move(nodes_), start, group_count_};
  }

 private:
  bool NextIsOneOf(std::u16string_view characters) const {
    return !rest_.empty() && characters.find(rest_.front()) != characters.npos;
  }
  bool NextIsDigit() const { return !rest_.empty() && IsAsciiDigit(rest_.front()); }

  // The text must not be empty.
  char16_t Take() {
    const char16_t c = rest_.front();
    rest_.remove_prefix(1);
    return c;
  }

  bool Accept(char16_t expected) {
    if (!rest_.starts_with(expected)) return false;
    Take();
    return true;
  }

  // Returns an index and not a reference, because a later push_back may move the nodes. Copies
  // made for a bound pass through here as well, so they count toward both limits.
  int Add(CNode node) {
    stored_characters_ += node.characters.size();
    if (nodes_.size() >= kMaxNodes || stored_characters_ > kMaxStoredCharacters) FailAsIllegal();
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }

  Fragment Single(CNode node) {
    const int index = Add(std::move(node));
    return {index, index, nodes_[index].Length()};
  }

  int AddFork(int preferred, int other, Loop loop = Loop::LOOP_NONE) {
    return Add({.kind = Kind::kFork, .loop = loop, .next = preferred, .alternate = other});
  }

  // An empty fragment is neutral on either side, which lets callers start from one and keep
  // adding.
  Fragment Chain(Fragment first, Fragment second) {
    if (first.IsEmpty()) return second;
    if (second.IsEmpty()) return first;
    nodes_[first.exit].next = second.entry;
    return {first.entry, second.exit, first.min_length + second.min_length};
  }

  // Tries the pattern before it skips a character, so the leftmost match wins.
  int AddSearchLoop(int entry) {
    const int skip = Add({.kind = Kind::kAny});
    // The fork and the skipping node refer to each other, so the link back is set once both exist.
    const int fork = AddFork(entry, skip, Loop::LOOP_ALT);
    nodes_[skip].next = fork;
    return fork;
  }

  // Choices are preferred from left to right: a|b|c becomes a fork between the fork of a and b,
  // and c. They all leave through one shared join. An empty choice is the join itself, and the
  // shortest choice gives the minimum length, so abc|d has 1.
  Fragment ParseAlternation() {
    Fragment choices = ParseSequence();
    if (!NextIsOneOf(u"|")) return choices;
    const Fragment join = Single({.kind = Kind::kJoin});
    choices = Chain(choices, join);
    while (Accept('|')) {
      const Fragment choice = Chain(ParseSequence(), join);
      choices = {AddFork(choices.entry, choice.entry), join.exit, std::min(choices.min_length, choice.min_length)};
    }
    return choices;
  }

  // Gives an empty fragment when the text ends or a | or ) comes at once.
  Fragment ParseSequence() {
    Fragment sequence;
    while (!rest_.empty() && !NextIsOneOf(u"|)")) sequence = Chain(sequence, ParsePiece());
    return sequence;
  }

  // A bound is unrolled into copies. For a{2,4} there are four: two plain and two optional. For
  // a{2,} there are two, the last of which loops, and for a* a single looping one.
  Fragment ParsePiece() {
    const std::u16string_view atom_text = rest_;
    const int first_group = group_count_;
    Fragment atom = ParseAtom();
    if (!NextIsOneOf(kQuantifiers)) return atom;
    const Quantifier quantifier = ParseQuantifier();
    // A loop around something that can match nothing could go round without consuming a character.
    // This refuses (a*)* and also ^*.
    if (atom.min_length == 0) Fail(REE_EMPTY_ATOM_REPEATED, "?, *, + or {} follows an empty atom");

    // Each further copy is compiled from the same text, with the same group numbers.
    const std::u16string_view after_piece = rest_;
    const bool unbounded = quantifier.max == kUnbounded;
    const int copies = unbounded ? std::max(quantifier.min, 1) : quantifier.max;
    Fragment piece;
    for (int copy = 1; copy <= copies; ++copy) {
      if (copy > 1) {
        // The atom is read again from the full remaining text, quantifier included, so that
        // ParseLiterals stops at the same place as the first time. Resetting the group count makes
        // each copy of (a){3} write to group 0.
        rest_ = atom_text;
        group_count_ = first_group;
        atom = ParseAtom();
      }
      if (unbounded && copy == copies) {
        atom = Repeated(atom, quantifier);
      } else if (copy > quantifier.min) {
        atom = Optional(atom, quantifier);
      }
      piece = Chain(piece, atom);
    }
    // After a further copy the text stands before the quantifier again, so it is moved past it
    // here.
    rest_ = after_piece;
    return piece;
  }

  // The body leads to a fork that either goes round again or leaves. Greedy prefers the body, lazy
  // prefers the exit, and the loop mark names the branch that returns. With a minimum of 0 the
  // piece is entered at the fork; otherwise it is entered at the body, which must then match once.
  Fragment Repeated(Fragment body, const Quantifier& quantifier) {
    const int join = Add({.kind = Kind::kJoin});
    const int fork =
        quantifier.lazy ? AddFork(join, body.entry, Loop::LOOP_ALT) : AddFork(body.entry, join, Loop::LOOP_NEXT);
    nodes_[body.exit].next = fork;
    return quantifier.min == 0 ? Fragment{fork, join, 0} : Fragment{body.entry, join, body.min_length};
  }

  Fragment Optional(Fragment body, const Quantifier& quantifier) {
    const int join = Add({.kind = Kind::kJoin});
    nodes_[body.exit].next = join;
    return {quantifier.lazy ? AddFork(join, body.entry) : AddFork(body.entry, join), join, 0};
  }

  Quantifier ParseQuantifier() {
    Quantifier quantifier;
    const char16_t sign = Take();
    if (sign == '+') quantifier.min = 1;
    if (sign == '?') quantifier.max = 1;
    if (sign == '{') {
      // A lone {n} sets both limits, {n,} lifts the upper one. The first number is required, so
      // {,3} fails as an invalid digit.
      quantifier.min = quantifier.max = ParseBound();
      if (Accept(',')) quantifier.max = NextIsOneOf(u"}") ? kUnbounded : ParseBound();
      if (!Accept('}')) Fail(REE_MISSING_BRACE, "Missing '}'");
      // Refusing a maximum of 0 also guarantees ParsePiece at least one copy.
      if (quantifier.max == 0 || quantifier.max < quantifier.min || quantifier.max > kMaxBound) {
        Fail(REE_INVALID_UPPER_LIMIT, "invalid upper limit");
      }
    }
    quantifier.lazy = Accept('?');
    return quantifier;
  }

  // The value saturates at 65536, one over kMaxBound, so a long row of digits cannot overflow and
  // is still refused by the limit test.
  int ParseBound() {
    if (!NextIsDigit()) Fail(REE_INVALID_DIGIT, "invalid digit");
    int bound = 0;
    while (NextIsDigit()) bound = std::min(bound * 10 + (Take() - '0'), kMaxBound + 1);
    return bound;
  }

  Fragment ParseAtom() {
    if (Accept('.')) return Single({.kind = Kind::kAny});
    if (Accept('^')) return Single({.kind = Kind::kBol});
    if (Accept('$')) return Single({.kind = Kind::kEol});
    if (Accept('(')) return ParseGroup();
    if (Accept('[')) return ParseSet();
    // Has to come before the literals, because an escaped character starts with the same
    // backslash.
    if (const std::optional<PredefinedSet> set = AcceptPredefinedSet()) {
      return SetOf(std::u16string(set->members), set->exclusive);
    }
    // A quantifier here has nothing to repeat, as in *a or the second star of a**.
    if (NextIsOneOf(kQuantifiers)) {
      Fail(REE_UNEXPECTED_CHARACTER, Format("Unexpected character: '%C' found (missing escape?)", rest_.front()));
    }
    return ParseLiterals();
  }

  // The number is taken at the opening parenthesis, so in ((a)b) the outer group is 0 and the
  // inner 1. The nesting limit bounds the recursion through ParseAlternation.
  Fragment ParseGroup() {
    if (++nesting_ > kMaxNesting) FailAsIllegal();
    const int group = group_count_++;
    const Fragment open = Single({.kind = Kind::kOpen, .group = group});
    const Fragment opened = Chain(open, ParseAlternation());
    if (!Accept(')')) Fail(REE_UNBALANCED_PARENTHESIS, "Missing ')'");
    --nesting_;
    return Chain(opened, Single({.kind = Kind::kClose, .group = group}));
  }

  // Gathers up to 32 plain characters into one node; longer text becomes a chain of nodes.
  // ParseAtom has dealt with the special characters, so at least one character is taken.
  Fragment ParseLiterals() {
    std::u16string run;
    while (run.size() < kMaxLiteralRun && !rest_.empty() && !NextIsOneOf(kEndOfLiterals) && !PeekPredefinedSet()) {
      const std::u16string_view before = rest_;
      const char16_t character = ParseCharacter();
      // A quantifier repeats one character only, which therefore becomes an atom of its own.
      if (!run.empty() && NextIsOneOf(kQuantifiers)) {
        // For abc* the run ends as ab, and the c is given back for the next piece to read with its
        // star.
        rest_ = before;
        break;
      }
      run += character;
    }
    const Kind kind = run.size() == 1 ? Kind::kChar : Kind::kLits;
    return Single({.kind = kind, .characters = std::move(run)});
  }

  // Also reads set members. A letter without a meaning of its own stands for itself, so an escaped
  // period is a plain period.
  char16_t ParseCharacter() {
    if (!Accept('\\')) return Take();
    if (rest_.empty()) Fail(REE_ESCAPE_AT_END, "escape at end of string");
    constexpr std::u16string_view kLetters = u"tnrfbae";
    // Parallel to kLetters: the position in one string gives the character in the other.
    constexpr std::u16string_view kControls = u"\t\n\r\f\b\a\x1B";
    const char16_t letter = Take();
    if (letter == 'x' || letter == 'X') return ParseHexadecimal();
    const size_t control = kLetters.find(letter);
    return control == kLetters.npos ? letter : kControls[control];
  }

  // Four digits, or two when no third follows.
  char16_t ParseHexadecimal() {
    int code = 0;
    int digits = 0;
    for (; digits < 4 && !rest_.empty() && HexDigitValue(rest_.front()) >= 0; ++digits) {
      code = code * 16 + HexDigitValue(Take());
    }
    // \x41G gives 0x41 and leaves the G, while \x414 stops after three digits and fails.
    if (digits != 2 && digits != 4) Fail(REE_INVALID_HEX, "illegal hexadecimal spec.");
    return static_cast<char16_t>(code);
  }

  // Looks without consuming, so that ParseLiterals can end a run before a set. The views for l and
  // u point into the syntax object.
  std::optional<PredefinedSet> PeekPredefinedSet() const {
    if (rest_.size() < 2 || rest_[0] != '\\') return std::nullopt;
    const char16_t letter = AsciiLower(rest_[1]);
    // An upper-case letter means the complement, so \D is any character but a digit.
    const bool exclusive = letter != rest_[1];
    switch (letter) {
      case 'w': return PredefinedSet{u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", exclusive};
      case 'd': return PredefinedSet{u"0123456789", exclusive};
      case 's': return PredefinedSet{u" \t\r\n\v", exclusive};
      case 'l': return PredefinedSet{syntax_.lowercase, exclusive};
      case 'u': return PredefinedSet{syntax_.uppercase, exclusive};
      default: return std::nullopt;
    }
  }

  std::optional<PredefinedSet> AcceptPredefinedSet() {
    const std::optional<PredefinedSet> set = PeekPredefinedSet();
    if (set) rest_.remove_prefix(2);
    return set;
  }

  Fragment SetOf(std::u16string members, bool exclusive) {
    return Single({.kind = exclusive ? Kind::kExclSet : Kind::kInclSet, .characters = std::move(members)});
  }

  // A member is read before ] is looked for, so a ] in first place is a member: []a] holds ] and
  // a. A set is therefore never empty.
  Fragment ParseSet() {
    const bool exclusive = Accept('^');
    std::u16string members;
    do {
      if (rest_.empty()) Fail(REE_MISSING_BRACKET, "no end of set (']') character");
      ParseSetMember(members);
      // Ranges fill the string before a node exists, so the limit in Add would come too late for a
      // long set.
      if (members.size() > kMaxStoredCharacters) FailAsIllegal();
    } while (!Accept(']'));
    return SetOf(std::move(members), exclusive);
  }

  // A minus sign just before the closing bracket is an ordinary member: [a-] holds a and the sign.
  bool AcceptRangeSign() { return rest_.size() > 1 && rest_[1] != ']' && Accept('-'); }

  void ParseSetMember(std::u16string& members) {
    constexpr const char* kSetInRange = "range with a predefined set";
    if (const std::optional<PredefinedSet> set = AcceptPredefinedSet()) {
      if (set->exclusive) Fail(REE_EXCLUSIVE_SET_IN_SET, "only inclusive predefined sets allowed within sets");
      if (AcceptRangeSign()) Fail(REE_SET_IN_RANGE, kSetInRange);
      members += set->members;
      return;
    }
    const char16_t first = ParseCharacter();
    char16_t last = first;
    if (AcceptRangeSign()) {
      if (PeekPredefinedSet()) Fail(REE_SET_IN_RANGE, kSetInRange);
      last = ParseCharacter();
      // Both ends must share their high byte, so one range adds at most 256 characters;
      // \x00F0-\x0110 is refused.
      if (first >> 8 != last >> 8) Fail(REE_INVALID_RANGE, "range crosses page");
      if (first > last) Fail(REE_INVALID_RANGE, "start is over end");
    }
    // The counter is an int because a char16_t would wrap after 0xFFFF and never end the loop.
    for (int c = first; c <= last; ++c) members += static_cast<char16_t>(c);
  }

  // Joins only gave each fragment one exit: every link is pointed past them. Returns `start` likewise.
  int BypassJoins(int start) {
    // Joins can follow one another, hence the loop. It ends because a repetition always passes
    // through a fork. The joins stay in the vector, unlinked, so that the indexes remain valid.
    const auto past_joins = [&](int index) {
      while (index != kEnd && nodes_[index].kind == Kind::kJoin) index = nodes_[index].next;
      return index;
    };
    for (CNode& node : nodes_) {
      node.next = past_joins(node.next);
      node.alternate = past_joins(node.alternate);
    }
    return past_joins(start);
  }

  // The links that lead toward the end. Going round a loop never shortens a match, and the rest has no cycles.
  static std::array<int, 2> ForwardLinks(const CNode& node) {
    // Two links are always returned, equal when there is just one way on, so the caller can take
    // the minimum without a special case.
    if (node.kind != Kind::kFork || node.loop == Loop::LOOP_ALT) return {node.next, node.next};
    return {node.loop == Loop::LOOP_NEXT ? node.alternate : node.next, node.alternate};
  }

  // With a stack of its own, since a bound can make a chain of any length.
  void ComputeMinTargetLengths() {
    std::vector<bool> computed(nodes_.size());
    const auto known = [&](int index) { return index == kEnd || computed[index]; };
    const auto length_from = [&](int index) { return index == kEnd ? 0 : nodes_[index].min_target_length; };
    std::vector<int> pending;
    for (int root = 0; root < std::ssize(nodes_); ++root) {
      for (pending.push_back(root); !pending.empty();) {
        CNode& node = nodes_[pending.back()];
        const auto [first, second] = ForwardLinks(node);
        if (!known(first) || !known(second)) {
          pending.push_back(known(first) ? second : first);
          continue;
        }
        // In ab?c the fork before b has min(2, 1) = 1, and the node for a then has 2.
        node.min_target_length = node.Length() + std::min(length_from(first), length_from(second));
        computed[pending.back()] = true;
        pending.pop_back();
      }
    }
  }

  // The text not yet read. ParsePiece and ParseLiterals also set it back to read a part again.
  std::u16string_view rest_;
  // Only a reference, so the syntax must outlive the compiler.
  const RegexSyntax& syntax_;
  std::vector<CNode> nodes_;
  size_t stored_characters_ = 0;
  int group_count_ = 0;
  // Open parentheses around the current position, not the number of groups.
  int nesting_ = 0;
};

}  // namespace

int CNode::Length() const {
  if (kind == Kind::kAny || kind == Kind::kInclSet || kind == Kind::kExclSet) return 1;
  // Forks, joins, anchors and parentheses hold no characters and give 0. For sets the size would
  // count the members, which is why they are handled above.
  return static_cast<int>(characters.size());
}

// The syntax is needed only during this call, since the nodes hold their own copies of the set
// members.
RegexAutomaton CompileRegex(std::u16string_view expression, const RegexSyntax& syntax) {
  return Compiler(expression, syntax).Compile();
}

}  // namespace velmora
