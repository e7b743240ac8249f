// The height at which the recogniser is shown a line, judged against the installed language data.
#include <gtest/gtest.h>

#include <string>

#include "engines/reader/recognizer.h"
#include "tests/support/library.h"

namespace velmora::reader {
namespace {

// The networks of Latin scripts read lines 36 pixels high and those of Thai 48: a Thai line shown 36 high lost its tone
// marks and the strokes that tell ข from ช before the network enlarged it again. A line in several languages is shown
// at the height of the tallest network.
TEST(NetworkHeight, IsThatOfTheTallestNetworkOfTheLanguages) {
  const test::StartedLibrary library;
  const struct {
    const char* languages;
    int height;
  } cases[] = {{"eng", 36}, {"tha", 48}, {"eng+tha", 48}, {"tha+eng", 48}};
  for (const auto& c : cases) EXPECT_EQ(NetworkHeight(c.languages), c.height) << c.languages;
}

}  // namespace
}  // namespace velmora::reader
