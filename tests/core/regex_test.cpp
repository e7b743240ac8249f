/*
 * Tests the regular expression library through its C interface, mainly by comparing it with
 * Python. A seeded writer makes expressions and texts, the fixture turns each match into a line of
 * text, and a Python script run once over all cases must print the same lines. Tables then cover
 * the syntax and error codes that are the library's own. The last test runs without the fixture,
 * because it needs the library not to be initialized at first.
 */
#include <gtest/gtest.h>
#include <velmora/regex.h>

#include <cstdarg>
#include <random>
#include <sstream>

#include "core/regex/pattern.h"
#include "support/format.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// The options outlast a single pattern, so the destructor clears them for the next test. Its body
// runs before library_ is destroyed, while the library is still started.
class Regex : public testing::Test {
 protected:
  ~Regex() override { RE_SetOptions(0); }

  // "no", or "yes" and each group's start and length; an empty group counts as at 0.
  static std::string Outcome(const std::u16string& expression, const std::u16string& text, unsigned groups = 0) {
    const REE_HPATTERN pattern = RE_NewPattern(expression.c_str());
    if (!pattern) return Format("error %d", RE_GetLastError());
    std::string outcome = RE_Match(pattern, text.c_str()) == REE_MATCH ? "yes" : "no";
    REE_PARENTOKENDATA span;
    // The loop ends at the first group that has no data, so a failed match adds no spans to its
    // "no".
    for (unsigned group = 1; group <= groups && RE_GetParenTokenData(pattern, group, &span) == REE_OK; ++group) {
      outcome += Format(" %d,%d", span.length ? span.start : 0, span.length);
    }
    RE_DeletePattern(pattern);
    return outcome;
  }

  test::StartedLibrary library_{INIT_SETTINGS};
};

// Writes expressions in the syntax that all engines share.
class ExpressionWriter {
 public:
  // With may_be_empty false, each alternative must take at least one character. Writer methods
  // pass this down because the library refuses to repeat something that can be empty, as in (a|)+
  // with error 23.
  std::string Alternation(int depth, bool may_be_empty) {
    std::string text = Sequence(depth, may_be_empty);
    while (Below(4) == 0) text += '|' + Sequence(depth, may_be_empty);
    return text;
  }

  std::string Text() {
    std::string text(Below(10), ' ');
    // The letters a and b come up three times as often as the others, so that repeats find
    // something to match. The capital A makes the case option matter.
    for (char& c : text) c = "aaabbbcA1 "[Below(10)];
    return text;
  }

  // The limit is a divisor and must not be zero.
  size_t Below(size_t limit) { return random_() % limit; }

 private:
  std::string Pick(std::initializer_list<const char*> choices) { return choices.begin()[Below(choices.size())]; }

  std::string Sequence(int depth, bool may_be_empty) {
    // An anchor takes no character, so it is left out where the sequence has to take one.
    std::string text = may_be_empty && Below(12) == 0 ? "^" : "";
    for (size_t pieces = Below(3); pieces > 0; --pieces) text += Piece(depth, true);
    // One piece that cannot be empty is enough for the whole sequence, so the pieces before it are
    // free to be.
    text += Piece(depth, may_be_empty);
    return may_be_empty && Below(12) == 0 ? text + '$' : text;
  }

  std::string Piece(int depth, bool may_be_empty) {
    const bool repeated = Below(2) == 0;
    // Each nested group lowers depth by one, which ends the recursion. A group about to be
    // repeated must not be empty, even where the piece as a whole may be.
    const std::string atom = depth > 0 && Below(3) == 0
                                 ? '(' + Alternation(depth - 1, may_be_empty && !repeated) + ')'
                                 : Pick({"a", "b", "c", ".", "[ab]", "[^a]", "[a-c1]", "\\w", "\\D", "\\s"});
    if (!repeated) return atom;
    // Where the piece must not be empty, each of the repeats offered asks for one or more.
    return atom +
           (may_be_empty ? Pick({"*", "?", "+", "*?", "??", "{0,2}"}) : Pick({"+", "+?", "{2}", "{1,2}?", "{2,}"}));
  }

  // The fixed seed gives the same cases on every run, so a failing line can be found again.
  std::mt19937 random_{7};
};

TEST_F(Regex, AgreesWithPython) {
  constexpr int kCases = 6000;
  ExpressionWriter writer;
  std::string cases;
  std::vector<std::pair<std::string, std::string>> outcomes;
  for (int i = 0; i < kCases; ++i) {
    // The outer parentheses make group 1 span the whole match, so its place and length are
    // compared as well.
    const std::string expression = '(' + writer.Alternation(2, true) + ')';
    const std::string text = writer.Text();
    const auto options = static_cast<unsigned>(writer.Below(4));
    RE_SetOptions(options);
    // Neither expressions nor texts contain a semicolon, so the script can split at it. The last
    // one keeps blanks at the end of the text apart from the line feed.
    const std::string line = Format("%u;%s;%s;\n", options, expression, text);
    cases += line;
    // No atom contains a literal parenthesis, so counting the opening ones gives the number of
    // groups.
    outcomes.emplace_back(line, Outcome(ToUtf16(expression), ToUtf16(text), std::ranges::count(expression, '(')));
  }

  const test::TempFolder folder;
  folder.Write("cases", cases);
  // Bit 1 of the options ignores case and bit 2 demands that the whole text match. Python gives
  // -1,-1 for a group that took no part, which prints as 0,0 just as Outcome prints an empty
  // group.
  folder.Write("judge.py", R"(
import re
for line in open("cases"):
    options, expression, text, _ = line.split(";")
    pattern = re.compile(expression, re.I if int(options) & 1 else 0)
    match = pattern.fullmatch(text) if int(options) & 2 else pattern.search(text)
    spans = [f"{a if b > a else 0},{b - a}" for a, b in match.regs[1:]] if match else []
    print("yes" if match else "no", *spans)
)");
  std::istringstream verdicts(test::RunProgram("python3 judge.py", folder.Path()).output);
  int matches = 0;
  for (const auto& [line, outcome] : outcomes) {
    std::string verdict;
    std::getline(verdicts, verdict);
    // If the script fails or stops early, the verdict is empty and differs from every outcome.
    ASSERT_EQ(outcome, verdict) << line;
    matches += verdict != "no";
  }
  // Agreement would prove little if nearly all answers were "no", so more than 1200 of the 6000
  // cases must match.
  EXPECT_GT(matches, kCases / 5);
}

TEST_F(Regex, HasItsOwnSyntaxToo) {
  const std::u16string long_run(70, 'x');
  // Some rows differ from Python: cd is not found behind a line feed, and $ does not match before
  // a final one. In the row with the long run the match has to start at the second of 71 x's. The
  // 5000 a's without a b can be split between a and aa in a huge number of ways, which a plain
  // backtracking search would try one by one.
  const std::tuple<std::u16string, std::u16string, const char*> cases[] = {
      {u"^abc*$", u"abccc", "yes"},
      {u"^abc*$", u"abcabc", "no"},
      {u"[]a][a-]", u"]-", "yes"},
      {u"\\x41\\x0161\\e\\q\\.-]}", u"A\u0161\x1Bq.-]}", "yes"},
      {u"\\u\\l\\L", u"Ab.", "yes"},
      {u"cd", u"ab\ncd", "no"},
      {u"ab\\ncd", u"ab\ncd", "yes"},
      {u"b$", u"ab\n", "no"},
      {u"a|", u"", "yes"},
      {long_run + u"y+", u"x" + long_run + u"y", "yes"},
      {u"(a|aa)+b", std::u16string(5000, 'a'), "no"},
      {u"^a{20000}$", std::u16string(20000, 'a'), "yes"},
  };
  for (const auto& [expression, text, outcome] : cases)
    EXPECT_EQ(Outcome(expression, text), outcome) << ToUtf8(expression);
}

TEST_F(Regex, RefusesBadPatterns) {
  // Code 25 also stands for patterns that grow too large. Three nested repeats of 9999 ask for
  // about a million million copies, and 100000 open parentheses give 25 rather than the 15 of an
  // unclosed group.
  const std::pair<std::u16string, int> cases[] = {
      {u"", 8},
      {u"[\\W]", 11},
      {u"[z-a]", 12},
      {u"[a-\\x0161]", 12},
      {u"[a-\\u]", 13},
      {u"(a))", 15},
      {u"(a", 15},
      {u"[", 16},
      {u"[a-", 16},
      {u"a{2", 17},
      {u"a{,3}", 18},
      {u"a{0}", 19},
      {u"a{3,2}", 19},
      {u"a{99999999999}", 19},
      {u"a\\", 20},
      {u"\\x4g", 21},
      {u"^*", 23},
      {u"(a|)+", 23},
      {u"*a", 24},
      {u"a**", 24},
      {u"a???", 24},
      {u")", 25},
      {u"((a{9999}){9999}){9999}", 25},
      {std::u16string(100000, '('), 25},
  };
  for (const auto& [expression, code] : cases) {
    // The text is cut to 30 characters to keep the message for the longest pattern readable.
    EXPECT_EQ(Outcome(expression, u""), Format("error %d", code)) << ToUtf8(expression.substr(0, 30));
  }
}

TEST_F(Regex, FillsTemplatesFromTheLastMatch) {
  const REE_HPATTERN pattern = RE_NewPattern(u"(\\d+)-(\\d+)");
  REE_PARENTOKENDATA span;
  EXPECT_EQ(RE_GetParenTokenData(pattern, 1, &span), REE_NOMATCH);
  EXPECT_EQ(RE_GetLastError(), REE_NOMATCH);
  ASSERT_EQ(RE_Match(pattern, u"tel 12-345"), REE_MATCH);
  // The groups are 12 and 345. Group 3 does not exist and leaves nothing, while a doubled
  // backslash, \0 and a lone backslash at the end are copied as they stand.
  WCHAR* const filled = RE_Replace(pattern, u"\\2/\\1\\3 \\\\1\\0\\");
  EXPECT_EQ(ViewOf(filled), u"345/12 \\\\1\\0\\");
  RE_FreeReplacement(filled);

  // Groups count from 1, so 0 does not ask for the whole match.
  EXPECT_EQ(RE_GetParenTokenData(pattern, 0, &span), REE_INVALID_ARGUMENT);
  EXPECT_EQ(RE_GetLastError(), REE_INVALID_ARGUMENT);
  // Finding nothing is an answer and leaves no error behind, but it also discards the groups of
  // the earlier match, so the replacement below fails.
  EXPECT_EQ(RE_Match(pattern, u"none"), REE_NOMATCH);
  EXPECT_EQ(RE_GetLastError(), REE_OK);
  EXPECT_EQ(RE_Replace(pattern, u"\\1"), nullptr);
  EXPECT_EQ(RE_GetLastError(), REE_NOMATCH);
  EXPECT_EQ(RE_DeletePattern(pattern), REE_OK);
  EXPECT_EQ(RE_Match(pattern, u"1-2"), REE_NULL_ARGUMENT);
  EXPECT_EQ(RE_GetLastError(), REE_NULL_ARGUMENT);
}

// The dump callback gets no context argument, so its text has to go to a global.
std::string dumped;

void Dump(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char text[1000];
  vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // Each call replaces the text before it, so the comparison below needs the whole dump to arrive
  // in one call.
  dumped = text;
}

TEST(RegexHost, KeepsItsCallbacksAcrossTheLibrarysStartAndStop) {
  EXPECT_EQ(RE_NewPattern(u"a"), nullptr);
  EXPECT_EQ(RE_GetLastError(), REE_NOT_INITIALIZED);
  REE_CALLBACKS callbacks{.callback1 = [] {}, .callback2 = [] {}, .dump = Dump};
  EXPECT_EQ(RE_Init(&callbacks), REE_INVALID_ARGUMENT);
  callbacks.fold = FoldCase;
  ASSERT_EQ(RE_Init(&callbacks), REE_OK);
  RE_SetLowercaseChars(u"αβ\t");
  { test::StartedLibrary library(INIT_SETTINGS); }

  // The set behind \l and the dump callback were both given before the library was started and
  // stopped, and must still be in use.
  RE_DeletePattern(RE_NewPattern(u"^\\l"));
  // The anchor takes no character itself, yet its least length is 1 because the set after it needs
  // one.
  EXPECT_EQ(dumped,
            "Automaton flags: Default\t  Start Node: 01\n\n"
            "Node: 01,  Next: 02,  Min. Target Length: 1,  Type: CBolNode\n"
            "Node: 02,  Next: 00,  Min. Target Length: 1,  Type: CInclSetNode\n\tValue: \"αβ\\t\"\n");
  EXPECT_EQ(RE_Close(), REE_OK);
  EXPECT_EQ(RE_Close(), REE_NOT_INITIALIZED);
}

}  // namespace
}  // namespace velmora
