/*
 * Turns a compiled automaton into a text listing, which RE_NewPattern hands to the host's dump
 * callback. DumpRegex writes a header with the option names and the start node, then an entry for
 * each node in index order, to which Details adds what is special to the node's kind. Text from
 * the pattern goes through Printable, so that control characters below the space show as escapes.
 */
#include "core/regex/automaton.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

using Kind = CNode::Kind;

// In the order of the enumerations.
constexpr const char* kKindNames[] = {"CAnyNode",  "CBolNode",     "CEolNode",     "CCharNode",
                                      "CLitsNode", "CInclSetNode", "CExclSetNode", "CForkNode",
                                      "CJoinNode", "COpenNode",    "CCloseNode"};
constexpr const char* kLoopNames[] = {"LOOP_NONE", "LOOP_NEXT", "LOOP_ALT"};

// The listing counts nodes from 1, and 0 is the end.
int IdOf(int index) { return index + 1; }

std::string Printable(std::u16string_view text) {
  // The two constants run in parallel: tab is at index 1, which gives \t. Form feed and NUL are
  // not listed, so they come out as \x000C and \x0000.
  constexpr std::u32string_view kNamedControls = U"\a\t\n\v\r\x1B";
  constexpr std::string_view kLetters = "atnvre";
  std::string printable;
  while (!text.empty()) {
    const char32_t c = TakeCharacter(text);
    if (c >= ' ') {
      AppendUtf8(printable, c);
    } else if (const size_t named = kNamedControls.find(c); named != kNamedControls.npos) {
      printable += {'\\', kLetters[named]};
    } else {
      printable += Format("\\x%04X", static_cast<unsigned>(c));
    }
  }
  return printable;
}

std::string Details(const CNode& node) {
  switch (node.kind) {
    case Kind::kChar: return Format("\tValue: '%s'\n", Printable(node.characters));
    case Kind::kLits:
    case Kind::kInclSet:
    case Kind::kExclSet: return Format("\tValue: \"%s\"\n", Printable(node.characters));
    case Kind::kFork:
      return Format("\tAlternate branch: %02d\tFork Type: %s\n", IdOf(node.alternate),
                    kLoopNames[static_cast<int>(node.loop)]);
    case Kind::kOpen:
    case Kind::kClose: return Format("\tParenthesis id.: %d\n", node.group);
    default: return {};
  }
}

}  // namespace

std::string DumpRegex(const RegexAutomaton& automaton, unsigned options) {
  // Indexed by the two option bits, so the order holds only while REE_IGNORE_CASE is 1 and
  // REE_EXACT_MATCH is 2; both together give 3, the last name. The mask drops other options, which
  // could run past the table.
  constexpr const char* kOptionNames[] = {"Default", "Ignore Case", "Exact Match", "Ignore Case, Exact Match"};
  std::string listing = Format("Automaton flags: %s\t  Start Node: %02d\n\n",
                               kOptionNames[options & (REE_IGNORE_CASE | REE_EXACT_MATCH)], IdOf(automaton.start));
  for (int i = 0; i < std::ssize(automaton.nodes); ++i) {
    const CNode& node = automaton.nodes[i];
    listing += Format("Node: %02d,  Next: %02d,  Min. Target Length: %d,  Type: %s\n%s", IdOf(i), IdOf(node.next),
                      node.min_target_length, kKindNames[static_cast<int>(node.kind)], Details(node));
  }
  return listing;
}

}  // namespace velmora
