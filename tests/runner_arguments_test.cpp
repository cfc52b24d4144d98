// framehost's command line, and the typing of NAME=VALUE arguments by the
// registered signature.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "script_arguments.h"

namespace vorlith::testing {
namespace {

using runner::ScriptArgument;
using runner::UsageError;

// Words without a leading dash or an '=' fill the input, and NAME=VALUE words after it become
// script arguments in the order given. That order puts "th=40" first and "show=true" at index 1.
// Options may sit before, between or after these words, and the function name defaults to
// "Vorlith" when --function is absent.
TEST(CommandLine, TakesOptionsInputAndArguments) {
  const runner::CommandLine line = runner::ParseCommandLine(
      {"--quiet", "clip.y4m", "th=40", "-o", "-", "show=true", "--plugin", "p.so"});
  EXPECT_EQ(line.input, "clip.y4m");
  EXPECT_EQ(line.output, "-");
  EXPECT_EQ(line.plugin, "p.so");
  EXPECT_EQ(line.function, "Vorlith");
  EXPECT_TRUE(line.quiet);
  ASSERT_EQ(line.arguments.size(), 2u);
  EXPECT_EQ(line.arguments[1].name, "show");
  EXPECT_EQ(line.arguments[1].value, "true");
  // A lone "-" is taken as the input word rather than as an option.
  EXPECT_EQ(runner::ParseCommandLine({"-"}).input, "-");
  // Without --ivtc-rate, ivtc_frame_rate stays false. "frame" sets it, and "field" leaves it
  // false.
  EXPECT_FALSE(line.ivtc_frame_rate);
  const runner::CommandLine ivtc =
      runner::ParseCommandLine({"clip.mkv", "--ivtc", "fix.txt", "--ivtc-rate", "frame"});
  EXPECT_EQ(ivtc.ivtc, "fix.txt");
  EXPECT_TRUE(ivtc.ivtc_frame_rate);
  EXPECT_FALSE(runner::ParseCommandLine({"clip.mkv", "--ivtc-rate", "field"}).ivtc_frame_rate);
}

// Each list must throw UsageError: no words at all, -o with no input, -o as the last word, an
// unknown option, a second input, a NAME=VALUE whose name is empty, and a --cpu-flags value that
// is not a number.
TEST(CommandLine, RefusesWhatItCannotUse) {
  const std::vector<std::vector<std::string>> bad = {{},
                                                     {"-o", "out.y4m"},
                                                     {"clip.y4m", "-o"},
                                                     {"--frobnicate", "clip.y4m"},
                                                     {"clip.y4m", "second.y4m"},
                                                     {"clip.y4m", "=3"},
                                                     {"--cpu-flags", "lots", "clip.y4m"}};
  for (const std::vector<std::string>& words : bad) {
    // The word list is printed with each failure so that the case can be told apart inside the
    // loop.
    EXPECT_THROW(runner::ParseCommandLine(words), UsageError) << ::testing::PrintToString(words);
  }
}

// Words that would make a run do something else than asked, quietly: each
// is a usage error that names the word.
TEST(CommandLine, RefusesWordsThatWouldBeTakenForSomethingElse) {
  // Each case pairs its words with the exact text that what() must return.
  const struct {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      // An unset variable in `-o "$OUT"`: not "no output".
      {{"clip.y4m", "-o", ""}, "-o needs a file name or -, not an empty word"},
      {{"clip.y4m", "-o", "a.y4m", "-o", "b.y4m"}, "-o given twice: a.y4m and b.y4m"},
      // Not the input file "th=40".
      {{"th=40", "clip.y4m"}, "script argument th=40 comes before INPUT; give INPUT first"},
      {{"clip.y4m", "--ivtc", ""}, "--ivtc needs a file name or -, not an empty word"},
      {{"clip.y4m", "--ivtc", "a.txt", "--ivtc", "b.txt"}, "--ivtc given twice"},
      {{"clip.y4m", "--ivtc-rate", "fields"}, "--ivtc-rate needs field or frame, not fields"},
      {{"clip.y4m", "--plot", "-", "--ivtc", "-"},
       "only one of -o, --stats, --plot, --ivtc and --reports can write to standard output (-)"},
      {{"clip.y4m", "--reports=-", "-o-"},
       "only one of -o, --stats, --plot, --ivtc and --reports can write to standard output (-)"},
      {{"clip.y4m", "--reports", "a.txt", "--reports=b.txt"}, "--reports given twice"},
      // A value joined to an option that takes none is not dropped.
      {{"clip.y4m", "--quiet=no"}, "--quiet takes no value, not --quiet=no"},
      {{"clip.y4m", "--no-evidence="}, "--no-evidence takes no value, not --no-evidence="},
      {{"--help=1"}, "--help takes no value, not --help=1"},
      {{"clip.y4m", "--stats="}, "--stats needs a file name or -, not an empty word"},
      {{"clip.y4m", "--stream=-1"}, "--stream needs a stream index such as 0, not -1"},
      {{"clip.y4m", "--frobnicate=1"}, "unknown option --frobnicate=1"},
      {{"clip.y4m", "--=1"}, "unknown option --=1"},
  };
  // A case that parses without throwing is reported with ADD_FAILURE and the loop goes on to the
  // rest. An exception of another type escapes and fails the whole test.
  for (const auto& c : cases) {
    try {
      runner::ParseCommandLine(c.words);
      ADD_FAILURE() << ::testing::PrintToString(c.words) << " was taken";
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  // A path is an input, whatever it holds.
  EXPECT_EQ(runner::ParseCommandLine({"./th=40.y4m"}).input, "./th=40.y4m");
  // --version parses on its own, with no input word.
  EXPECT_TRUE(runner::ParseCommandLine({"--version"}).version);
}

// GNU's forms: --option=VALUE for every option that takes a value, and
// -oFILE; the value is the rest of the word, '=' and all.
TEST(CommandLine, TakesValuesJoinedToTheirOptions) {
  using runner::CommandLine;
  // field points to the CommandLine member each word should fill, so one loop checks a different
  // option in every case.
  const struct {
    std::string word;
    std::string CommandLine::*field;
    std::string value;
  } cases[] = {
      {"--stats=run/a=b", &CommandLine::stats, "run/a=b"},
      {"--plot=-", &CommandLine::plot, "-"},
      {"--ivtc==fix.txt", &CommandLine::ivtc, "=fix.txt"},
      {"--reports=r.txt", &CommandLine::reports, "r.txt"},
      {"--plugin=./p.so", &CommandLine::plugin, "./p.so"},
      {"--function=Other", &CommandLine::function, "Other"},
      {"-oout.y4m", &CommandLine::output, "out.y4m"},
      {"-o-", &CommandLine::output, "-"},
      {"-o=x", &CommandLine::output, "=x"},
  };
  for (const auto& c : cases) {
    // Each word sits between the input and "th=1", so a joined value must not swallow the next
    // word: the input stays clip.y4m and exactly one argument is left.
    const CommandLine line = runner::ParseCommandLine({"clip.y4m", c.word, "th=1"});
    EXPECT_EQ(line.*c.field, c.value) << c.word;
    EXPECT_EQ(line.input, "clip.y4m") << c.word;
    EXPECT_EQ(line.arguments.size(), 1u) << c.word;
  }
  // Joined values also work before the input, and "0x8" is read with its hex prefix.
  const CommandLine line = runner::ParseCommandLine(
      {"--ivtc-rate=frame", "--cpu-flags=0x8", "--stream=2", "clip.y4m", "--reports", "--quiet"});
  EXPECT_TRUE(line.ivtc_frame_rate);
  EXPECT_EQ(line.cpu_flags, 0x8);
  EXPECT_EQ(line.stream_index, 2);
  // A separate value is the next word, whatever it looks like.
  EXPECT_EQ(line.reports, "--quiet");
  // --quiet was used up as the value of --reports, so it sets nothing.
  EXPECT_FALSE(line.quiet);
}

// A case holds the NAME=VALUE pairs to type and the exact message that typing must throw.
struct TypingCase {
  std::vector<ScriptArgument> arguments;
  std::string error;  // empty when the arguments fit
};

// gtest names each parameter by its expected outcome instead of printing its raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << (c.error.empty() ? "fits" : c.error); }

class ScriptArgumentTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(ScriptArgumentTyping, FollowsTheSignature) {
  // The test expects this signature to give the parameters th (int) and show (bool), as kAccepted
  // lists them.
  const std::vector<host::Parameter> parameters = host::ParseSignature("c[th]i[show]b");
  try {
    const std::vector<host::Argument> typed =
        runner::TypeScriptArguments("Vorlith", parameters, GetParam().arguments);
    // If no exception is thrown, the case must have expected none. A case that expects an error
    // therefore fails here when typing succeeds.
    EXPECT_EQ(GetParam().error, "");
    ASSERT_EQ(typed.size(), GetParam().arguments.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
      const AVSValue& value = typed[i].value;
      // Every typed value follows its parameter's type: th is an int and any other name is a bool.
      // "SHOW" still types as bool because it is not "th".
      EXPECT_TRUE(typed[i].name == "th" ? value.IsInt() : value.IsBool());
      if (value.IsBool()) {
        // The cases accept "TRUE" and "False", so whether the text is "true" is judged ignoring
        // case.
        EXPECT_EQ(value.AsBool(false), host::SameName(GetParam().arguments[i].value, "true"));
      }
    }
  } catch (const UsageError& error) {
    EXPECT_EQ(error.what(), GetParam().error);
  }
}

// Errors for an unknown name or a bad value end with this list of accepted parameters. The "given
// twice" error has no such list.
const std::string kAccepted = "; Vorlith takes th=int, show=bool";

// th takes the full signed 32-bit range, so -2147483648 fits and 2147483648 does not. Trailing
// characters ("4o") and an empty value are refused. A bool takes only true or false in any case,
// so "1" and "yes" are refused. Names match ignoring case ("SHOW"), and a repeated name is an
// error.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptArgumentTyping,
    ::testing::Values(TypingCase{{{"th", "-2147483648"}, {"SHOW", "false"}}, ""},
                      TypingCase{{{"show", "TRUE"}}, ""}, TypingCase{{{"show", "False"}}, ""},
                      TypingCase{{{"show", "1"}}, "show=1 is not a valid bool" + kAccepted},
                      TypingCase{{{"threshold", "3"}}, "unknown argument threshold" + kAccepted},
                      TypingCase{{{"th", "4o"}}, "th=4o is not a valid int" + kAccepted},
                      TypingCase{{{"th", "2147483648"}},
                                 "th=2147483648 is not a valid int" + kAccepted},
                      TypingCase{{{"th", ""}}, "th= is not a valid int" + kAccepted},
                      TypingCase{{{"show", "yes"}}, "show=yes is not a valid bool" + kAccepted},
                      TypingCase{{{"th", "1"}, {"th", "2"}}, "th given twice"}));

}  // namespace
}  // namespace vorlith::testing
