/*
 * Keeps two flags for a page and, line by line, swaps opening guillemets for opening double
 * quotes. The flags only ever turn on, so symbols may be added in any order, and one closing
 * guillemet settles the answer as no.
 */
#include "engines/reader/guillemets.h"

#include <algorithm>

#include "engines/reader/word_gaps.h"

namespace velmora::reader {
namespace {

constexpr char16_t kOpeningGuillemet = u'\u00AB';
constexpr char16_t kClosingGuillemet = u'\u00BB';
constexpr char16_t kOpeningDoubleQuote = u'\u201C';
constexpr char16_t kClosingDoubleQuote = u'\u201D';
constexpr char16_t kStraightDoubleQuote = u'"';

}  // namespace

void GuillemetsOfPage::Add(char16_t code) {
  closing_guillemet_ = closing_guillemet_ || code == kClosingGuillemet;
  // A straight quote has no side, so one that opens a quotation counts as a closing mark too.
  closing_double_quote_ = closing_double_quote_ || code == kClosingDoubleQuote || code == kStraightDoubleQuote;
}

void GuillemetsOfPage::Add(std::span<const Symbol> symbols) {
  for (const Symbol& symbol : symbols) Add(symbol.code);
}

bool GuillemetsOfPage::AreOpeningQuotes() const { return closing_double_quote_ && !closing_guillemet_; }

void ReadGuillemetsAsOpeningQuotes(std::span<Symbol> symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(kOpeningDoubleQuote)) return;
  bool read_one = false;
  for (Symbol& symbol : symbols) {
    if (symbol.code != kOpeningGuillemet) continue;
    symbol.code = kOpeningDoubleQuote;
    // Keeps the quote from being an alternative to itself: « with alternatives “, < becomes “ with
    // «, <.
    std::erase(symbol.alternatives, kOpeningDoubleQuote);
    symbol.alternatives.insert(symbol.alternatives.begin(), kOpeningGuillemet);
    read_one = true;
  }
  // The line's quotes were joined to their words while these were still guillemets, which keep their space.
  if (read_one) JoinOpeningQuotesToTheirWords(symbols);
}

}  // namespace velmora::reader
