// The compiled form of a regular expression: a nondeterministic automaton whose forks know which branch they prefer.
#pragma once

#include <velmora/regex.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// Thrown for an expression that does not compile.
struct RegexError {
  REE_RETCODE code;
  std::string message;
};

struct RegexSyntax {
  bool exact_match = false;                                  // the whole text must match
  std::u16string lowercase = u"abcdefghijklmnopqrstuvwxyz";  // \l
  std::u16string uppercase = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // \u
};

/// Maps a character to the form in which case is ignored; null for comparing exactly.
using CaseFold = char16_t (*)(char16_t);

struct CNode {
  enum class Kind : uint8_t { kAny, kBol, kEol, kChar, kLits, kInclSet, kExclSet, kFork, kJoin, kOpen, kClose };
  /// Which branch of a fork leads back to it.
  enum class Loop : uint8_t { LOOP_NONE, LOOP_NEXT, LOOP_ALT };
  /// In place of a node's index: the pattern ends here.
  static constexpr int kEnd = -1;

  /// The characters that the node itself consumes.
  int Length() const;

  Kind kind = Kind::kJoin;
  Loop loop = Loop::LOOP_NONE;
  int next = kEnd;
  int alternate = kEnd;       // a fork's second choice
  int group = 0;              // of a parenthesis, from 0
  int min_target_length = 0;  // the fewest characters that a match from here on needs
  std::u16string characters;  // a literal, or the members of a set
};

struct RegexAutomaton {
  std::vector<CNode> nodes;
  int start = CNode::kEnd;
  int group_count = 0;
};

/// Offsets into the matched text; both 0 for a group that took no part.
struct RegexSpan {
  size_t start = 0;
  size_t end = 0;
};

RegexAutomaton CompileRegex(std::u16string_view expression, const RegexSyntax& syntax);

/// The groups of the preferred leftmost match, if there is one. The time is linear in the length of the text.
std::optional<std::vector<RegexSpan>> RunRegex(const RegexAutomaton& automaton, std::u16string_view text,
                                               CaseFold fold);

/// A listing of the nodes, headed by the option word.
std::string DumpRegex(const RegexAutomaton& automaton, unsigned options);

}  // namespace velmora
