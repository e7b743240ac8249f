/*
 * Keeps a pattern's last match: Match stores its own copy of the text along with the group spans,
 * and the group and template functions cut their answers out of that copy.
 */
#include "core/regex/pattern.h"

#include "support/unicode.h"

namespace velmora {

bool CPattern::Match(std::u16string_view text, CaseFold fold) {
  // Cleared first, so that if the copy or the search throws, no old spans are left to index a new
  // text.
  groups_.reset();
  text_ = text;
  groups_ = RunRegex(automaton_, text_, fold);
  return IsMatched();
}

RegexSpan CPattern::GroupSpan(unsigned group) const {
  return groups_ && group >= 1 && group <= groups_->size() ? (*groups_)[group - 1] : RegexSpan();
}

std::u16string_view CPattern::GroupText(unsigned group) const {
  const RegexSpan span = GroupSpan(group);
  return std::u16string_view(text_).substr(span.start, span.end - span.start);
}

std::u16string CPattern::Replace(std::u16string_view replacement_template) const {
  std::u16string filled;
  for (std::u16string_view rest = replacement_template; !rest.empty();) {
    // A backslash takes the next character with it, so \\1 is copied as it is and does not name
    // group 1. A backslash at the very end is an item of one.
    const std::u16string_view item = rest.substr(0, rest.front() == '\\' ? 2 : 1);
    const bool names_group = item.size() == 2 && item[1] >= '1' && item[1] <= '9';
    filled += names_group ? GroupText(item[1] - '0') : item;
    rest.remove_prefix(item.size());
  }
  return filled;
}

char16_t FoldCase(char16_t character) { return static_cast<char16_t>(toupper_uni(character)); }

}  // namespace velmora
