// Zeros slashed or dotted inside, as the faces of program listings draw them, which the recogniser reads as at signs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

// The symbols of `read`, a space starting a word, each at sign with `other` as its likeliest other reading.
std::vector<Symbol> ReadWithAtSigns(std::u16string_view read, char16_t other) {
  std::vector<Symbol> symbols = SymbolsRead(read);
  for (Symbol& symbol : symbols) {
    if (symbol.code == u'@') symbol.alternatives = {other};
  }
  return symbols;
}

TEST(SlashedZeros, AnAtSignAmongFiguresReadForAZeroIsTheZero) {
  const struct {
    std::u16string_view read;
    char16_t other;
    std::u16string_view text;
  } cases[] = {
      {u"<@@112233>", u'0', u"<00112233>"},        // the zero beside a figure, and the one beside that
      {u"is @x@03C.", u'0', u"is 0x003C."},        // a hexadecimal number
      {u"/MyGS@1", u'0', u"/MyGS01"},              // the last figures of a name
      {u"and @.5", u'0', u"and 0.5"},              // a decimal
      {u"12@", u'0', u"120"},                      // after a figure
      {u"<@@112233>", u'Q', u"<@@112233>"},        // another reading likelier
      {u"ams@Dec", u'0', u"ams@Dec"},              // a name of letters
      {u"user2@example", u'0', u"user2@example"},  // an address
      {u"12 @", u'0', u"12 @"},                    // a word of its own
      {u"@xyz", u'0', u"@xyz"},                    // no hexadecimal digit
  };
  for (const auto& [read, other, text] : cases) {
    std::vector<Symbol> symbols = ReadWithAtSigns(read, other);
    ReadZerosReadAsAtSigns(symbols, Alphabet{});
    EXPECT_EQ(TextRead(symbols), text) << std::string(read.begin(), read.end());
  }
  // A zone whose alphabet holds no zero keeps the at sign.
  std::vector<Symbol> symbols = ReadWithAtSigns(u"<@1>", u'0');
  ReadZerosReadAsAtSigns(symbols, Alphabet{.characters = u"1<>@"});
  EXPECT_EQ(TextRead(symbols), u"<@1>");
}

}  // namespace
}  // namespace velmora::reader
