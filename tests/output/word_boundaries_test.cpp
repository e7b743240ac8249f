// Where a word ends, in every written form: reading may put a space after a letter that it did not mark as a word's
// end, or mark a word's end and leave out the space after it. Outside readers take the words of each document.
#include "tests/output/typed_page.h"

namespace velmora::test {
namespace {

class WordBoundaries : public TypedPage {
 protected:
  WordBoundaries() {
    AddText({100, 100}, u"point of Europe belles~ -The end");
    for (int i = 0; i < Letters().Count(); ++i) {
      if (Letters()[i].code == u'f') ClearLayout(Letters()[i], POS_WORD_END);
      if (Letters()[i].code == u'~') Letters().DeleteLetter(i + 1);
    }
  }

  static constexpr const char* kWords = "point of Europe belles~ -The end ";
  static constexpr const char* kWordsApart = "point|of|Europe|belles~|-The|end|";
  static constexpr const char* kWordPerLine = "tr -s ' \\r\\n\\f' ' '";
};

TEST_F(WordBoundaries, EveryFormGivesTheSameWords) {
  Written(DTXT_TXTS);
  EXPECT_EQ(Judge(std::string("cat out | ") + kWordPerLine), kWords);
  Written(DTXT_ALTO);
  EXPECT_EQ(Select(".//{*}String", "e.get(\"CONTENT\"), end=\"|\""), kWordsApart);
  EXPECT_EQ(Select(".//{*}SP", "1"), "1\n1\n1\n1\n1\n");
  Written(DTXT_HOCR);
  EXPECT_EQ(Select(".//*[@class=\"ocrx_word\"]", "e.text, end=\"|\""), kWordsApart);
  Written(DTXT_PDFIOT);
  EXPECT_EQ(Judge("pdftotext out - | " + std::string(kWordPerLine)), kWords);
}

}  // namespace
}  // namespace velmora::test
