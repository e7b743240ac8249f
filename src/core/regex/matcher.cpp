// Runs all the ways through the automaton side by side, in the order that a backtracking matcher would try them. Of the
// ways that reach one node at one position only the first goes on, which bounds the work for each character.
#include <algorithm>
#include <span>
#include <utility>

#include "core/regex/automaton.h"

namespace velmora {
namespace {

using Kind = CNode::Kind;

struct State {
  int node;
  size_t position;  // ahead of the round while a run of literals is being passed
};

// States, highest priority first, each with the spans of all the groups.
class StateList {
 public:
  explicit StateList(size_t group_count) : group_count_(group_count) {}

  size_t Size() const { return states_.size(); }
  State operator[](size_t index) const { return states_[index]; }
  std::span<const RegexSpan> Groups(size_t index) const {
    return std::span(groups_).subspan(index * group_count_, group_count_);
  }

  void Push(State state, std::span<const RegexSpan> groups) {
    states_.push_back(state);
    groups_.insert(groups_.end(), groups.begin(), groups.end());
  }
  State Pop(std::span<RegexSpan> groups) {
    const State state = states_.back();
    std::ranges::copy(Groups(Size() - 1), groups.begin());
    Truncate(Size() - 1);
    return state;
  }
  void Truncate(size_t size) {
    states_.resize(size);
    groups_.resize(size * group_count_);
  }

 private:
  size_t group_count_;
  std::vector<State> states_;
  std::vector<RegexSpan> groups_;
};

class Matcher {
 public:
  Matcher(const RegexAutomaton& automaton, std::u16string_view text, CaseFold fold)
      : automaton_(automaton),
        text_(text),
        fold_(fold),
        groups_(automaton.group_count),
        waiting_(automaton.group_count),
        pending_(automaton.group_count),
        visited_at_(automaton.nodes.size(), SIZE_MAX) {}

  std::optional<std::vector<RegexSpan>> Run() {
    std::optional<std::vector<RegexSpan>> best;
    StateList current(automaton_.group_count);
    current.Push({automaton_.start, 0}, groups_);
    for (size_t position = 0; current.Size() > 0; ++position) {
      for (size_t i = 0; i < current.Size(); ++i) {
        if (current[i].position > position) {
          waiting_.Push(current[i], current.Groups(i));
        } else if (Explore(current[i], current.Groups(i))) {
          // The states after this one cannot beat it; those waiting before it still can.
          best = groups_;
          break;
        }
      }
      std::swap(current, waiting_);
      waiting_.Truncate(0);
    }
    return best;
  }

 private:
  // Follows a state and its forks until each has consumed text or failed. True, with `groups_` set, when one of them
  // passes the end of the pattern.
  bool Explore(State from, std::span<const RegexSpan> groups) {
    pending_.Truncate(0);
    for (pending_.Push(from, groups); pending_.Size() > 0;) {
      State state = pending_.Pop(groups_);
      while (state.node != CNode::kEnd && DoMatch(state)) state.node = automaton_.nodes[state.node].next;
      if (state.node == CNode::kEnd) return true;
    }
    return false;
  }

  // Whether the state passes its node without consuming anything.
  bool DoMatch(State state) {
    const CNode& node = automaton_.nodes[state.node];
    const std::u16string_view rest = text_.substr(state.position);
    if (std::exchange(visited_at_[state.node], state.position) == state.position) return false;
    if (node.min_target_length > std::ssize(rest)) return false;

    switch (node.kind) {
      case Kind::kBol: return state.position == 0;
      case Kind::kEol: return rest.empty();
      case Kind::kFork: pending_.Push({node.alternate, state.position}, groups_); return true;
      case Kind::kOpen: groups_[node.group].start = state.position; return true;
      case Kind::kClose: groups_[node.group].end = state.position; return true;
      default:
        if (Accepts(node, rest)) waiting_.Push({node.next, state.position + node.Length()}, groups_);
        return false;
    }
  }

  // The minimum target length has made sure that the text is long enough.
  bool Accepts(const CNode& node, std::u16string_view text) const {
    const auto same = [&](char16_t a, char16_t b) { return a == b || (fold_ && fold_(a) == fold_(b)); };
    if (node.kind == Kind::kAny) return text.front() != '\n';
    if (node.kind == Kind::kChar || node.kind == Kind::kLits) {
      return std::equal(node.characters.begin(), node.characters.end(), text.begin(), same);
    }
    const bool member = std::ranges::any_of(node.characters, [&](char16_t c) { return same(c, text.front()); });
    return member == (node.kind == Kind::kInclSet);
  }

  const RegexAutomaton& automaton_;
  std::u16string_view text_;
  CaseFold fold_;
  std::vector<RegexSpan> groups_;  // of the state being followed
  StateList waiting_;              // for a later position
  StateList pending_;              // second choices, still to be followed at this position
  std::vector<size_t> visited_at_;
};

}  // namespace

std::optional<std::vector<RegexSpan>> RunRegex(const RegexAutomaton& automaton, std::u16string_view text,
                                               CaseFold fold) {
  return Matcher(automaton, text, fold).Run();
}

}  // namespace velmora
