// Letters of polytonic Greek, which the recogniser's Greek data gives beside the monotonic ones, written in the
// monotonic letters that the page's alphabet holds.
#include <gtest/gtest.h>
#include <velmora/languages.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "support/text.h"
#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

Alphabet MonotonicGreek() {
  Alphabet greek{.languages = "ell", .scripts = SCRIPT_GREEK};
  greek.characters = u"ΆΈΉΊΌΎΏΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩΪΫάέήίόύώαβγδεζηθικλμνξοπρςστυφχψωϊϋΐΰ.,;:·'’";
  std::ranges::sort(greek.characters);
  return greek;
}

TEST(PolytonicLetters, AreWrittenWithOneTonosAWord) {
  struct Case {
    std::u16string_view read, written;
  };
  const Case cases[] = {
      // The breathing of a word stressed elsewhere goes; its grave or circumflex is the tonos.
      {u"Ἐπεὶ δὲ ὑμεῖς αὐτὸς ἐμῶν", u"Επεί δε υμείς αυτός εμών"},
      // A breathing and an accent on one vowel make its tonos; a word of one syllable has none.
      {u"Ὅτι ὦ ἄνδρες οἱ ἦν καὶ", u"Ότι ω άνδρες οι ην και"},
      // The iota below a vowel is not written.
      {u"ἀρχῇ ἀπῄτει", u"αρχή απήτει"},
      // The psili and the koronis standing for the apostrophe of an elided word.
      {u"ὑπ\u1FBF αὐτῶν δ\u1FBD οὖν", u"υπ’ αυτών δ’ ουν"},
      // A monotonic word whose tonos the recogniser took for a breathing keeps it, where the word has no other mark.
      {u"ἀλλα Ἐλλάδα", u"άλλα Ελλάδα"},
  };
  const Alphabet greek = MonotonicGreek();
  for (const Case& c : cases) {
    std::vector<Symbol> symbols = SymbolsRead(c.read);
    EXPECT_TRUE(FitToAlphabet(symbols, greek)) << ToUtf8(c.read);
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
}

}  // namespace
}  // namespace velmora::reader
