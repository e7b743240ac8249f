// Regular expressions for the library's own code. Unlike the RE_* calls, a CPattern depends on no process-wide option.
#pragma once

#include "core/regex/automaton.h"

namespace velmora {

class CPattern {
 public:
  /// Throws RegexError.
  explicit CPattern(std::u16string_view expression, const RegexSyntax& syntax = {})
      : automaton_(CompileRegex(expression, syntax)) {}

  /// Whether the text matches. It keeps nothing, so threads may share the pattern.
  bool Matches(std::u16string_view text, CaseFold fold = nullptr) const {
    return RunRegex(automaton_, text, fold).has_value();
  }

  /// As Matches, but keeps the text and its groups for the members below.
  bool Match(std::u16string_view text, CaseFold fold = nullptr);
  bool IsMatched() const { return groups_.has_value(); }
  /// Groups count from 1; one that does not exist or took no part is empty.
  RegexSpan GroupSpan(unsigned group) const;
  std::u16string_view GroupText(unsigned group) const;
  /// The template with \1 to \9 filled in; any other backslash stays, and protects the character after it.
  std::u16string Replace(std::u16string_view replacement_template) const;

  const RegexAutomaton& Automaton() const { return automaton_; }

 private:
  RegexAutomaton automaton_;
  std::u16string text_;
  std::optional<std::vector<RegexSpan>> groups_;
};

/// The library's own CaseFold, by the Unicode tables.
char16_t FoldCase(char16_t character);

/// The letter sets that the host has chosen through the RE_* calls.
RegexSyntax HostRegexSyntax(bool exact_match);

/// Make the RE_* calls ready with the library's callbacks, and take those away again. A host's own are left alone.
void StartRegularExpressions();
void StopRegularExpressions();

}  // namespace velmora
