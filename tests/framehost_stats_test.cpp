// framehost's --stats, --plot, --ivtc and --reports: where the files go, standard
// output, that a run writes no file it was not asked for, that two names of
// one file are refused, and that a failed run leaves earlier ones as they
// were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framehost_fixture.h"
#include "run_process.h"

namespace vorlith::testing {
namespace {

TEST_F(Framehost, StatsGoBesideTheNameGivenWithEitherExtensionOrToStandardOutput) {
  const std::string clip = ExampleClip(10);
  for (const std::string name : {"a", "b.json", "c.csv"}) {
    const ProcessResult run = Framehost_({"--quiet", clip, "--stats", Path(name)});
    ASSERT_EQ(run.exit_status, 0) << run.err;
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"a.csv", "a.json", "b.csv", "b.json",
                                                        "c.csv", "c.json", "example.y4m"}));
  // A row for every frame: the woven pairs reported and combed, the
  // frames between them clean, each with one field repeated after a woven
  // frame as 3:2 pulldown has it; the first frame has nothing to be
  // measured against, and nothing moved before it.
  const std::vector<std::string> rows = Lines(ReadFile(Path("a.csv")));
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0],
            "frame,cycle_position,blocks,percent,top_moved,bottom_moved,moving_combed,"
            "field_order,judgement,repeated_field,woven,decode_error");
  const char* const expected[] = {"0,0,,,,,,,still,0,0",     "1,1,,,clean,0,0",
                                  "2,2,444,8.36,combed,1,1", "3,3,444,8.36,combed,0,1",
                                  "4,4,,,clean,1,0",         "5,0,,,clean,0,0",
                                  "6,1,,,clean,0,0",         "7,2,444,8.36,combed,1,1",
                                  "8,3,444,8.36,combed,0,1", "9,4,,,clean,1,0"};
  for (std::size_t f = 0; f < 10; ++f) {
    // The columns of the counts, then the judgement's; a y4m file has no
    // decoding errors.
    const std::string& row = rows[f + 1];
    ASSERT_EQ(row.substr(row.size() - 2), ",0") << row;
    const std::string shown = row.substr(0, row.size() - 2);
    std::size_t counts_end = 0;
    for (int column = 0; column < 4; ++column) counts_end = shown.find(',', counts_end) + 1;
    std::size_t judgement = shown.size();
    for (int column = 0; column < 3; ++column) judgement = shown.rfind(',', judgement - 1);
    EXPECT_EQ(f == 0 ? shown : shown.substr(0, counts_end) + shown.substr(judgement + 1),
              expected[f]);
  }

  const ProcessResult to_stdout = Framehost_({"--quiet", clip, "--stats", "-"});
  ASSERT_EQ(to_stdout.exit_status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, ReadFile(Path("a.json")));
  const nlohmann::json segments = nlohmann::json::parse(to_stdout.out).at("segments");
  ASSERT_EQ(segments.size(), 1u) << to_stdout.out;
  EXPECT_EQ(segments[0].at("first"), 0);
  EXPECT_EQ(segments[0].at("last"), 9);
  EXPECT_EQ(segments[0].at("kind"), "telecine");
  EXPECT_EQ(segments[0].at("positions"), nlohmann::json({2, 3}));
  EXPECT_EQ(segments[0].at("field_order"), "top");
  EXPECT_EQ(segments[0].at("moving"), 0.9);
}

// The JSON's threshold is the th the plugin reported against: Vorlith's
// default where none was given, and unknown for another plugin's function.
TEST_F(Framehost, StatsCarryTheThresholdUsed) {
  const std::string clip = ExampleClip(5);
  const struct {
    std::vector<std::string> args;
    nlohmann::json threshold;
  } cases[] = {
      {{}, 80},
      {{"th=40"}, 40},
      {{"th=-1"}, -1},
      {{"--plugin", TEST_FILTERS_PATH, "--function", "Repeat"}, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--quiet", clip, "--stats", "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = Framehost_(args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out).at("threshold"), c.threshold) << run.out;
  }
}

// The script for the example's telecined frames, to a file or to standard
// output, and the rate of its result in the JSON.
TEST_F(Framehost, WritesTheScriptThatUndoesTheCadence) {
  const std::string clip = ExampleClip(10);
  const ProcessResult run =
      Framehost_({"--quiet", clip, "--ivtc", Path("fix.txt"), "--stats", Path("s")});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFile(Path("fix.txt")),
            "[0:v]split=2[branch0][branch1];\n"
            "[branch0]select='max(eq(if(between(n,0,9),1,0),0),not(mod(n,8)))'[joined0];\n"
            "[branch1]lutyuv=y=16:u=128:v=128:enable='not(mod(n,8))*not(eq(if(between(n,0,9),1,0),"
            "1))',\n"
            "select='max(eq(if(between(n,0,9),1,0),1),not(mod(n,8)))',\n"
            "fieldmatch=order=tff:combmatch=sc:mchroma=0[joined1];\n"
            "[joined0][joined1]interleave=nb_inputs=2,\n"
            "select='st(0,mod(n,9));st(1,8*floor(n/9)+max(ld(0)-1,0));if(lte(ld(0),1),eq(ld(0),"
            "if(between(ld(1),0,9),1,0)),1)',\n"
            "bwdif=mode=send_frame:parity=tff:deint=interlaced:enable='if(between(n,1,10),1,0)',\n"
            "select='if(between(n,0,9),not(eq(mod(n,5),2)),1)',\n"
            "settb=1001/24000,\n"
            "setpts=N,\n"
            "fps=24000/1001,\n"
            "settb=1/120000,\n"
            "setpts='round(if(between(N,0,7),(0+(N-0)*10/8),N)*1001/30000/TB)'[ivtc]\n");
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Path("s.json"))).at("segments").at(0).at("ivtc_rate"),
            "24000/1001");
  const ProcessResult to_stdout = Framehost_({"--quiet", clip, "--ivtc", "-"});
  ASSERT_EQ(to_stdout.exit_status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, ReadFile(Path("fix.txt")));
}

// Progressive film whose frames' flags repeat a field every other frame, as
// a y4m stream of mixed interlacing carries 3:2 pulldown by flags (top field
// first and repeated, bottom first, bottom first and repeated, top first,
// as MPEG-2's flags run): soft telecine, and the JSON's fractions of the
// flags.
TEST_F(Framehost, TellsSoftTelecineByTheFramesFlags) {
  std::string stream = "YUV4MPEG2 W64 H48 F24000:1001 Im A1:1 C420jpeg\n";
  const char* const pulldown[] = {"FRAME ITpp\n", "FRAME Ibpp\n", "FRAME IBpp\n", "FRAME Itpp\n"};
  for (int f = 0; f < 40; ++f) {
    stream += pulldown[f % 4];
    // A smooth picture moving by 6 levels a frame: every block moves,
    // nothing combs.
    for (int r = 0; r < 48; ++r) {
      for (int j = 0; j < 64; ++j) stream += static_cast<char>((3 * r + 2 * j + 6 * f) % 256);
    }
    stream.append(2 * 32 * 24, '\x80');
  }
  WriteFile(Path("film.y4m"), stream);
  const ProcessResult run = Framehost_({Path("film.y4m"), "--stats", Path("film")});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Lines(run.err).back(),
            "  frames 0-39: progressive, 3:2 pulldown by flags (soft telecine)");
  const nlohmann::json json = nlohmann::json::parse(ReadFile(Path("film.json")));
  EXPECT_EQ(json.at("flags"),
            nlohmann::json({{"interlaced", 0.0}, {"top_field_first", 0.5}, {"repeat_field", 0.5}}));
  EXPECT_EQ(json.at("segments").at(0).at("pulldown_flags"), 0.5);
  EXPECT_EQ(json.at("segments").at(0).at("moving"), 0.975);
}

TEST_F(Framehost, RefusesOutputsThatWouldCollide) {
  const std::string clip = ExampleClip(2);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-o", "-", "--stats", "-"},
       "only one of -o, --stats, --plot, --ivtc and --reports can write to standard output (-)"},
      {{"-o", Path("x.json"), "--stats", Path("x")}, Path("x.json") + " is named for two outputs"},
      {{"--ivtc", Path("x.csv"), "--stats", Path("x")},
       Path("x.csv") + " is named for two outputs"},
      {{"--ivtc", clip}, clip + ": is the input; refusing to write over it"},
      {{"--stats", clip.substr(0, clip.size() - 4) + ".json", "--plot", clip},
       clip + ": is the input; refusing to write over it"},
      {{"--reports", clip}, clip + ": is the input; refusing to write over it"},
      {{"--reports=" + Path("x.csv"), "--stats", Path("x")},
       Path("x.csv") + " is named for two outputs"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{clip};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult run = Framehost_(args);
    EXPECT_NE(run.exit_status, 0);
    EXPECT_EQ(Lines(run.err).front(), "framehost: " + c.message);
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"example.y4m"}));
}

// The names in `dir`, sorted.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct AskedCase {
  const char* name;
  std::string args;                  // after INPUT, for sh
  std::vector<std::string> written;  // the names in the working directory afterwards
};

void PrintTo(const AskedCase& c, std::ostream* os) { *os << c.name; }

class WrittenFiles : public Framehost, public ::testing::WithParamInterface<AskedCase> {};

// Run from an empty working directory, on a y4m clip and on an encoded
// file, framehost leaves there exactly the files it was asked for.
TEST_P(WrittenFiles, AreExactlyThoseAskedFor) {
  const AskedCase& c = GetParam();
  std::filesystem::create_directory(Path("in"));
  std::filesystem::rename(ExampleClip(10), Path("in/clip.y4m"));
  std::vector<std::string> inputs{"clip.y4m"};
  if (FRAMEHOST_READS_VIDEO_FILES &&
      Shell("command -v ffmpeg >/dev/null && exec ffmpeg -v error -i \"$DIR/in/clip.y4m\" "
            "-c:v ffv1 \"$DIR/in/clip.mkv\"")
              .exit_status == 0) {
    inputs.push_back("clip.mkv");
  }
  for (const std::string& input : inputs) {
    std::filesystem::remove_all(Path("run"));
    std::filesystem::create_directory(Path("run"));
    const ProcessResult run =
        Shell("cd \"$DIR/run\" && exec \"$FRAMEHOST\" --quiet ../in/" + input + " " + c.args);
    ASSERT_EQ(run.exit_status, 0) << input << ": " << run.err;
    EXPECT_EQ(NamesIn(Path("run")), c.written) << input;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrittenFiles,
    ::testing::Values(
        AskedCase{"no_outputs", "", {}}, AskedCase{"frames", "-o out.y4m", {"out.y4m"}},
        AskedCase{"frames_to_stdout", "-o - >/dev/null", {}},
        AskedCase{"stats_and_plot", "--stats s --plot p.svg", {"p.svg", "s.csv", "s.json"}},
        AskedCase{"stats_to_stdout", "--stats - >/dev/null", {}},
        AskedCase{
            "plot_to_stdout_with_stats", "--plot - --stats s.json >/dev/null", {"s.csv", "s.json"}},
        AskedCase{"ivtc", "--ivtc fix.txt --ivtc-rate frame", {"fix.txt"}},
        AskedCase{"ivtc_to_stdout_with_plot", "--ivtc - --plot p.svg >/dev/null", {"p.svg"}},
        AskedCase{"reports", "--reports=r.txt", {"r.txt"}},
        AskedCase{"reports_to_stdout_with_stats",
                  "--reports - --stats=s >/dev/null",
                  {"s.csv", "s.json"}}),
    [](const ::testing::TestParamInfo<AskedCase>& info) { return info.param.name; });

// A run that writes nothing needs no right to write where it runs. Root may
// write into any directory, so as root the run is made as nobody.
TEST_F(Framehost, ARunWithoutOutputsNeedsNoWritableDirectory) {
  WriteFile(Path("clip.y4m"), ProgressiveStream(16, 16, 3));
  std::filesystem::create_directory(Path("read_only"));
  ASSERT_EQ(chmod(Path("read_only").c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  std::string as_user;
  if (geteuid() == 0) {
    if (Shell("command -v setpriv >/dev/null").exit_status != 0) {
      GTEST_SKIP() << "running as root without setpriv: no directory is read-only to root";
    }
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const ProcessResult check = Shell("cd \"$DIR/read_only\" && exec " + as_user + "touch x");
  ASSERT_NE(check.exit_status, 0) << "the directory is writable after all";
  const ProcessResult run =
      Shell("cd \"$DIR/read_only\" && exec " + as_user + "\"$FRAMEHOST\" ../clip.y4m th=-1");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // Its frames change by half a level each: nothing moves.
  EXPECT_EQ(Lines(run.err).back(), "  frames 0-2: still");
  EXPECT_TRUE(NamesIn(Path("read_only")).empty());
}

// Outputs are told apart by the file they lead to, not by their spelling:
// of two names of one file only the last output would be left, or both
// would be mixed into one stream.
TEST_F(Framehost, RefusesTwoOutputsThatAreOneFileHoweverSpelled) {
  const std::string clip = ExampleClip(2);
  WriteFile(Path("kept.svg"), "earlier");
  std::filesystem::create_hard_link(Path("kept.svg"), Path("hard.svg"));
  std::filesystem::create_symlink("kept.svg", Path("symbolic.svg"));
  std::filesystem::create_directory_symlink(".", Path("here"));
  const std::vector<std::string> before = DirectoryNames();
  const std::string base = std::filesystem::path(dir_).filename().string();
  const struct {
    std::string args;
    std::string first, second;
  } cases[] = {
      {"--stats ./out --plot out.json", "./out.json", "out.json"},
      {"--stats out.csv --plot \"$DIR//out.csv\"", "out.csv", dir_ + "//out.csv"},
      {"-o here/new.y4m --plot new.y4m", "here/new.y4m", "new.y4m"},
      {"--stats ../" + base + "/s --plot s.csv", "../" + base + "/s.csv", "s.csv"},
      {"-o kept.svg --plot hard.svg", "kept.svg", "hard.svg"},
      {"--plot symbolic.svg -o kept.svg", "kept.svg", "symbolic.svg"},
      {"--stats s --ivtc ./s.json", "s.json", "./s.json"},
      // Standard output, by any of its names, wherever it goes: a file, a
      // pipe.
      {"-o /dev/stdout --stats - >>kept.svg", "/dev/stdout", "stdout"},
      {"-o - --plot kept.svg >>hard.svg", "stdout", "kept.svg"},
      {"--stats - --plot /dev/fd/1", "stdout", "/dev/fd/1"},
      {"--plot /dev/stdout --ivtc /dev/fd/1", "/dev/stdout", "/dev/fd/1"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Shell("cd \"$DIR\" && exec \"$FRAMEHOST\" example.y4m " + c.args);
    EXPECT_EQ(run.exit_status, 2) << c.args << ": " << run.err;
    EXPECT_EQ(Lines(run.err).front(),
              "framehost: " + c.first + " and " + c.second + " are one file, named for two outputs")
        << c.args;
  }
  EXPECT_EQ(DirectoryNames(), before);
  EXPECT_EQ(ReadFile(Path("kept.svg")), "earlier");
}

TEST_F(Framehost, AFailedRunLeavesEarlierStatsPlotAndScriptAsTheyWere) {
  const std::string bytes = ReadFile(ExampleClip(3));
  WriteFile(Path("cut.y4m"), bytes.substr(0, bytes.size() - 10));
  const std::vector<std::string> names{"run.csv", "run.json", "run.svg", "run.txt"};
  for (const std::string& name : names) WriteFile(Path(name), name);
  const ProcessResult run = Framehost_({Path("cut.y4m"), "--stats", Path("run"), "--plot",
                                        Path("run.svg"), "--ivtc", Path("run.txt")});
  EXPECT_EQ(run.exit_status, 1);
  for (const std::string& name : names) EXPECT_EQ(ReadFile(Path(name)), name);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"cut.y4m", "example.y4m", "run.csv",
                                                        "run.json", "run.svg", "run.txt"}));
}

}  // namespace
}  // namespace vorlith::testing
