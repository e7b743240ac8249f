// Words that the dictionaries know as they are set in capitals.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engines/reader/known_words.h"
#include "support/text.h"

namespace velmora::reader {
namespace {

// A Greek word in capitals carries no tonos; the dictionary, which knows it with one, takes it so in capitals too.
TEST(KnownWords, GreekCapitalsAreKnownWithTheTonosOfTheirWord) {
  const std::set<std::u16string> dictionary = {u"ΝΆΤΟ", u"ΤΌΤΕ", u"ΟΗΕ", u"Νάτο"};
  const KnownWord accepts = [&](std::u16string_view word) { return dictionary.contains(std::u16string(word)); };
  struct Case {
    std::u16string_view word;
    bool known;
  };
  const Case cases[] = {
      {u"ΝΑΤΟ", true},
      {u"ΤΟΤΕ", true},
      {u"ΟΗΕ", true},
      {u"Νάτο", true},
      // Nothing is added to a word that has its tonos, to small letters or to Latin capitals.
      {u"ΤΟΤΈ", false},
      {u"νατο", false},
      {u"NATO", false},
      {u"ΙΒΜ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(KnownAsWrittenInCapitals(c.word, accepts), c.known) << ToUtf8(c.word);
}

}  // namespace
}  // namespace velmora::reader
