/*
 * Tests the tunables: how each kind reads a text and shows its value, how they are found by name,
 * and how they are loaded from files and arguments. The first tests use tunables of their own,
 * while the fixture holds one set of named ones that the lookup, file and configuration tests
 * share. Values mostly make a round trip, set from text, shown or written to a file, and read
 * again. The last test covers the event log.
 */
#include <gmock/gmock.h>

#include <optional>
#include <random>

#include "core/log_control.h"
#include "core/settings/keys/process.h"
#include "core/tunables/array_tunable.h"
#include "core/tunables/by_name.h"
#include "core/tunables/entry_lines.h"
#include "core/tunables/threshold_file.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// One row of a table: the type given to a new tunable, the text set and the text then shown.
struct TextCase {
  const char* type;
  const char* text;
  const char* shown;  // null when the text is refused
};

TEST(Tunables, IntegersTakeExpressionsAndShowSymbols) {
  // This type is defined by its own name, so looking it up must not go round for ever. Its tunable
  // then behaves as a plain integer.
  const THRESHOLD_TYPE circle("circle", "circle");
  // The names stand for bits from 0 upward. In 17 bit 0 is Fade, and bit 4 has no name and stays a
  // number.
  constexpr const char* kBits = "bits:Fade,Chars,Zones,Boxes";
  // Operators apply from left to right, so the first row is (3 + 4) * 2. A number without an
  // operator repeats the last one, as in 7 - 2 - 3, or is joined by OR if there was none: 16 | 8 |
  // 1 | 65 = 89. The lowest integer divided by -1 does not fit and is refused like a division by
  // zero.
  const TextCase cases[] = {{nullptr, "3 + 4 * 2", "14"},
                            {nullptr, "7 - 2 3", "2"},
                            {nullptr, "0x10 010 b0 'A'", "89"},
                            {nullptr, "T", "1"},
                            {nullptr, "TRUE", nullptr},
                            {nullptr, "1 / 0", nullptr},
                            {nullptr, "b31 / -1", nullptr},
                            {nullptr, "b31 % -1", nullptr},
                            {nullptr, "1 +", nullptr},
                            {"unsigned", "-1", "4294967295"},
                            {"bool", "y", "YES"},
                            {"bool", "maybe", nullptr},
                            {"xbool", "-1", "AUTO"},
                            {kBits, "fade Zones", "Zones | Fade"},
                            {kBits, "17", "Fade | 16"},
                            {kBits, "0", "0"},
                            {"enum: a,b=8,c", "9", "c"},
                            {"enum: a,b=x", "a", nullptr},
                            {"range: 0_10, 20 30", "25", "25"},
                            {"range: 0_10", "11", nullptr},
                            {"circle", "4", "4"}};
  for (const auto& [type, text, shown] : cases) {
    INT_THRESHOLD tunable("t", 0, nullptr, type);
    // A refused text must leave the old value alone, so that value is what a row without a shown
    // text expects.
    const std::string before = tunable.get_value();
    EXPECT_EQ(tunable.set_value(text), shown != nullptr) << text;
    EXPECT_EQ(tunable.get_value(), shown ? shown : before) << text;
  }
}

TEST(Tunables, ArraysShowWhatTheyReadBack) {
  // Each array has twelve bytes, enough for three integers. A long first text is cut to fit, but a
  // further piece that does not fit refuses the whole line. In the unicode row the byte 0x80
  // becomes the euro sign, as in Windows code page 1252.
  const TextCase cases[] = {{nullptr, R"("ab"\n\x80"c")", R"("ab"\n\x80"c")"},
                            {nullptr, R"(-- a,"b)", R"("a,"\""b")"},
                            {nullptr, R"("far too long a text")", R"("far too long")"},
                            {nullptr, R"("123456789" 1)", nullptr},
                            {nullptr, R"("12345678901"\u20ac)", nullptr},
                            {nullptr, " , ", R"("")"},
                            {"unicode", "L\"a\x80\"", R"(L"a"\u20ac)"},
                            {"int", "(1, -2)", "1, -2, 0"},
                            {"int", "1 2 3 4", nullptr},
                            {"float", "0.5", "0.500000, 0.00000, 0.00000"},
                            {"set: red, green", "[RED 2]", "[red], [2]"},
                            {"set: red, green", "[3]", nullptr},
                            {"set: red, green", "2", "2, 0, 0"},
                            {"raw", "a \"b", "a \"b"}};
  for (const auto& [type, text, shown] : cases) {
    ARRAY_THRESHOLD tunable("t", nullptr, 12, nullptr, type);
    ASSERT_EQ(tunable.set_value(text), shown != nullptr) << text;
    if (!shown) continue;
    EXPECT_EQ(tunable.get_value(), shown);
    // Setting the shown text again must succeed and change nothing, or a saved value would not
    // survive being loaded.
    EXPECT_TRUE(tunable.set_value(shown));
    EXPECT_EQ(tunable.get_value(), shown);
  }
  // Three bytes cannot hold a whole integer, so the constructor throws.
  EXPECT_THROW(ARRAY_THRESHOLD("t", nullptr, 3, nullptr, "int"), FatalLogEvent);
}

TEST(Tunables, CallbacksRunNewestFirst) {
  // The callbacks capture nothing, so the record has to be static.
  static std::string calls;
  DOUBLE_THRESHOLD tunable("t", 1.0, nullptr, "range: 0 2.5");
  tunable.add_callback([](DOUBLE_THRESHOLD*) { calls += 'a'; });
  tunable.add_callback([](DOUBLE_THRESHOLD*) { calls += 'b'; });
  EXPECT_FALSE(tunable.set_value("3"));
  EXPECT_TRUE(tunable.set_value("1 + 4 / 2"));
  // Each callback runs once when it is added, which gives ab. The refused 3 runs none, and the
  // accepted value runs b before a.
  EXPECT_EQ(calls, "abba");
  EXPECT_EQ(tunable, 2.5);
}

// The names are defined with a leading underscore and looked up without it.
class NamedTunables : public testing::Test {
 protected:
  INT_THRESHOLD flag_{"_t_flag", 0, "a switch", "bool"};
  INT_THRESHOLD count_{"_t_count", 255};
  FLOAT_THRESHOLD ratio_{"_t_ratio", 0.5F};
  ARRAY_THRESHOLD name_{"_t_name", "x", 16};
  ARRAY_THRESHOLD set_{"_t_set", nullptr, 8, nullptr, "set: t_left, t_right"};
  ARRAY_LIST_THRESHOLD list_{"_t_list", nullptr, 8, nullptr, "int"};
  test::TempFolder folder_;
};

TEST_F(NamedTunables, AreFoundAcrossKinds) {
  // The name now finds two tunables. Setting it reports failure although flag_ takes the value,
  // and reading it gives the text for values that differ.
  const INT_THRESHOLD twin("t_flag", 0);
  EXPECT_FALSE(set_value("t_flag", "YES"));
  EXPECT_EQ(flag_, 1);
  EXPECT_EQ(get_value("t_flag"), kAmbiguousValues);
  // An element of a set is found by its own symbol in either case. This one is the second integer
  // of set_.
  EXPECT_TRUE(set_value("T_RIGHT", "yes"));
  EXPECT_THAT(set_.As<int>(), ElementsAre(0, 1));
  EXPECT_FALSE(set_value("mod_INFO_NONE:t_count", "1"));
  EXPECT_EQ(get_setting_value("%04x,t_count"), "00ff");
  EXPECT_EQ(get_setting_value("%5s,t_right"), "  YES");
  // A format is used if it has one conversion that suits the value and a sensible width. These do
  // not, and the plain value is returned instead.
  for (const char* unfit : {"%n,t_count", "%d%d,t_count", "%s%s,t_count", "%99999999d,t_count", "%f,t_count"}) {
    EXPECT_EQ(get_setting_value(unfit), "255") << unfit;
  }
}

TEST_F(NamedTunables, SurviveAThresholdFile) {
  // A star marks a tunable as watched, with or without a value. Each t_list line adds one array to
  // the list.
  const std::string lines = "t_flag* = T ; on\nt_ratio 2.25\nt_name = \"a;#b\"\nt_list=1,2\nt_list=3\nt_count*\n";
  ASSERT_TRUE(read_thresholds(folder_.Write("in", lines), true).ok());
  ASSERT_EQ(write_settings(folder_.Path("out"), true), 0);
  // The count still has its default, so its name is written with the star and no value.
  EXPECT_THAT(folder_.Read("out"), HasSubstr("t_count*\n# def bool\t"));
  EXPECT_THAT(folder_.Read("out"), HasSubstr("t_flag*\tYES\t# bool # a switch\n"));
  // Reading the bare name must bring back the default: 1 + 255 + 2.25 = 258.25.
  count_ = 1;
  // Here false means success.
  ASSERT_FALSE(read_settings(folder_.Path("out")));
  EXPECT_EQ(flag_ + count_ + ratio_, 258.25);
  EXPECT_EQ(name_.text(), "a;#b");
  // The two arrays read back replace those in the list, or there would be four.
  ASSERT_EQ(list_.list().size(), 2u);
  EXPECT_THAT(list_.list().begin()->As<int>(), ElementsAre(1, 2));
}

TEST_F(NamedTunables, BadLinesAreRefused) {
  const std::string path = folder_.Write("in", "No.Such = 1 # why\nt_count = 2\nt_name = \"open\nt_count = 3\n");
  // With true an unknown name stops the reading. With false it is passed over, and the first
  // refusal is the open quote two lines further on.
  EXPECT_EQ(read_thresholds(path, true).refused_line, "No.Such = 1");
  EXPECT_EQ(read_thresholds(path, false).refused_line, "t_name = \"open");
  // Lines before the refused one keep their effect, and the 3 behind it is never set.
  EXPECT_EQ(count_, 2);
  EXPECT_EQ(read_thresholds(folder_.Path("none"), true).status, ThresholdFileResult::Status::kCannotOpen);

  constexpr std::string_view kPieces[] = {"\"", "\\", "L", "[", "]", "'", "-", "/", "b31", "0x", "9",     ".",
                                          " ",  ",",  "*", "=", "u", "x", "#", "%", "<",   "e9", "t_left"};
  std::mt19937 random(1);
  for (int round = 0; round < 1500; ++round) {
    std::string value, lines;
    // Joins one to nine pieces into a value that may be cut off or nested in odd ways.
    for (int i = random() % 9; i >= 0; --i) value += kPieces[random() % std::size(kPieces)];
    for (const char* name : {"t_flag ", "t_count ", "t_ratio ", "t_name ", "t_set ", "t_list "})
      lines += name + value + '\n';
    // The result is not looked at. Each kind of tunable has to cope with the value without a crash
    // or an exception.
    read_thresholds(folder_.Write("in", lines), false);
  }
}

TEST_F(NamedTunables, ConfigurationArgumentsStopAtTheFirstFailure) {
  const std::string file = folder_.Write("config", "t_count = 4\n");
  // An argument is a name with a value or the path of a file of such lines.
  const char* arguments[] = {"Kernel.Timeout=9", file.c_str(), "No.Such=1", "t_count=5"};
  EXPECT_THAT([&] { read_configs(4, arguments); },
              testing::ThrowsMessage<FatalLogEvent>("[No.Such=1] failed (8004d907).\n"));
  // The sum is 9 + 4. It would be 14 if the argument after the failing one had been used.
  EXPECT_EQ(sts_Timeout + count_, 13);
  // This tunable is not a member of the fixture and would carry its value into other tests.
  sts_Timeout.SetToDefault();
}

TEST_F(NamedTunables, ConfigurationLinesGiveANameAWatchMarkAndAValue) {
  struct LineCase {
    const char* line;
    const char* name;
    bool watch;
    // Empty when the line has a name alone, which differs from an empty text after an equals sign.
    std::optional<std::string> value;
    bool open_quote = false;
  };
  // Outside quotes a backslash keeps a semicolon from starting a comment, and stays in the value.
  // Inside quotes it does not protect the quote: the text ends there, and the semicolon after it
  // starts a comment.
  const LineCase cases[] = {
      {"  t_count * = 4  ; four", "t_count", true, "4"},
      {"t_count", "t_count", false, std::nullopt},
      {"t_count =", "t_count", false, ""},
      {"t_count*4", "t_count", true, "4"},
      {"t_name \"a;b\" # c", "t_name", false, "\"a;b\""},
      {"t_name a\\;b;c", "t_name", false, "a\\;b"},
      {"t_name \"a\\\";b", "t_name", false, "\"a\\\""},
      {"t_name \"open", "t_name", false, "\"open", true},
  };
  std::string text;
  // The carriage return must not end up in a value.
  for (const LineCase& row : cases) text += std::string(row.line) + "\r\n";
  text += "# a comment\n\t; another\n\n";
  const std::optional<std::vector<EntryLine>> lines = ReadEntryLines(folder_.Write("config", text));
  ASSERT_TRUE(lines);
  // The two comment lines have entries of their own, but the empty line has none.
  ASSERT_EQ(lines->size(), std::size(cases) + 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const EntryLine& line = (*lines)[i];
    EXPECT_EQ(line.name, cases[i].name) << cases[i].line;
    EXPECT_EQ(line.watch, cases[i].watch) << cases[i].line;
    EXPECT_EQ(line.value, cases[i].value) << cases[i].line;
    EXPECT_EQ(line.open_quote, cases[i].open_quote) << cases[i].line;
  }
  EXPECT_TRUE((*lines)[std::size(cases)].comment && (*lines)[std::size(cases) + 1].comment);
}

TEST(EventLog, RecordsEventsInItsFile) {
  const test::TempFolder folder;
  LOG_CONTROL log;
  log.set_file(folder.Path("log").c_str());
  log.force_log(1);
  EXPECT_TRUE(log.check_logging(1, "owner"));
  // This text is logged first but stands in the file behind the line for the event, cut to 1022
  // characters.
  log.logger("%s", std::string(2000, 'x'));
  EXPECT_EQ(log.log_action(7, LOG_RECORD, "here", 12), 7);
  // Recording the event uses up the forced logging, so the same question now gets the opposite
  // answer.
  EXPECT_FALSE(log.check_logging(1, "owner"));
  EXPECT_THAT(folder.Read("log"), testing::MatchesRegex("[0-9]+:code 7:here line 12, time=[^\n]*\nx{1022}\n"));
}

}  // namespace
}  // namespace velmora
