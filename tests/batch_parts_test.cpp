// The parts of a batch run: its command line, which files it finds and
// where their results go, the summary's rows, and the script of a Slurm
// array.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch_inputs.h"
#include "batch_local.h"
#include "batch_progress.h"
#include "batch_slurm.h"
#include "batch_summary.h"
#include "command_line.h"
#include "run_process.h"

namespace vorlith::testing {
namespace {

namespace fs = std::filesystem;
using runner::ParseCommandLine;
using runner::UsageError;

// Batch options, a name=value argument and per-file run options come in any order: th=40 becomes
// the one argument, while ./x=y.mkv, though it holds an =, stays an input, and inputs keep their
// given order.
TEST(BatchCommandLine, TakesInputsArgumentsAndTheOptionsOfEachFilesRun) {
  const runner::CommandLine line = ParseCommandLine(
      {"--batch", "out", "-j", "3", "--no-evidence", "movies", "th=40", "./x=y.mkv", "--stream",
       "1", "clip.mkv", "--batch-plot", "--slurm", "--slurm-args", "--partition=video --time=10"});
  EXPECT_EQ(line.batch.dir, "out");
  EXPECT_EQ(line.batch.jobs, 3);
  EXPECT_EQ(line.batch.inputs, (std::vector<std::string>{"movies", "./x=y.mkv", "clip.mkv"}));
  ASSERT_EQ(line.arguments.size(), 1u);
  EXPECT_EQ(line.arguments[0].name, "th");
  // Options for each file's own run are kept word for word and in order, --stream's value with
  // them.
  EXPECT_EQ(line.batch.run_options, (std::vector<std::string>{"--no-evidence", "--stream", "1"}));
  EXPECT_TRUE(line.batch.plot);
  EXPECT_FALSE(line.batch.ivtc);
  EXPECT_TRUE(line.batch.slurm);
  EXPECT_EQ(line.batch.slurm_args, "--partition=video --time=10");
  // A list alone is enough, and an input may look like an option after --.
  EXPECT_EQ(ParseCommandLine({"--batch", "o", "--batch-list", "-"}).batch.list, "-");
  EXPECT_EQ(ParseCommandLine({"--batch", "o", "--", "-odd.mkv"}).batch.inputs,
            (std::vector<std::string>{"-odd.mkv"}));
}

// Each case need only find its fragment inside the UsageError's message; the last two show
// batch-only options refused without --batch.
TEST(BatchCommandLine, RefusesWhatABatchCannotUse) {
  const struct {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"--batch", "out"}, "no INPUT given"},
      {{"--batch", "out", "-"}, "- (standard input) cannot be one of a batch's inputs"},
      {{"--batch", "out", "a.mkv", "--stats", "s"}, "are for single runs"},
      {{"--batch", "out", "a.mkv", "-o", "m.y4m"}, "are for single runs"},
      {{"--batch", "out", "-j", "0", "a.mkv"}, "-j needs a number of files at once"},
      {{"--batch", "out", "-j", "2x", "a.mkv"}, "-j needs a number of files at once"},
      {{"--batch", "", "a.mkv"}, "--batch needs a name"},
      {{"--batch", "out", "--slurm-args", "-p x", "a.mkv"}, "--slurm-args needs --slurm"},
      {{"-j", "2", "a.mkv"}, "are for batch runs"},
      {{"--batch-redo", "a.mkv"}, "are for batch runs"},
  };
  // A call that returns fails the case; any exception other than UsageError escapes the loop and
  // fails the test itself.
  for (const auto& c : cases) {
    try {
      ParseCommandLine(c.words);
      ADD_FAILURE() << ::testing::PrintToString(c.words) << " was taken";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << ::testing::PrintToString(c.words) << ": " << error.what();
    }
  }
}

// Gives each test a fresh folder under /tmp, removed with everything written into it when the test
// ends.
class BatchFolder : public ::testing::Test {
 protected:
  BatchFolder() {
    char pattern[] = "/tmp/batch_parts_test.XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern must be a writable array.
    dir_ = mkdtemp(pattern);
  }
  ~BatchFolder() override { fs::remove_all(dir_); }

  // Parent folders are created first so nested names such as in/b/z.y4m work; the full path is
  // returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string dir_;
};

TEST_F(BatchFolder, TellsVideoFilesByTheirContent) {
  const std::string ts_packets = [] {
    std::string bytes;
    // Three 188-byte packets, each a 0x47 sync byte and 187 filler bytes, as a transport stream
    // capture begins.
    for (int i = 0; i < 3; ++i) bytes += '\x47' + std::string(187, '\x10');
    return bytes;
  }();
  const std::string binary(64, '\x01');
  const struct {
    std::string name;
    std::string bytes;
    bool video;
  } cases[] = {
      {"stream", "YUV4MPEG2 W8 H8 F25:1\n", true},
      {"capture.bin", ts_packets, true},
      {"matroska", std::string("\x1a\x45\xdf\xa3", 4) + binary, true},
      {"movie", std::string("\0\0\0\x18", 4) + "ftypisom" + binary, true},
      {"song.m4a", std::string("\0\0\0\x18", 4) + "ftypM4A " + binary, false},
      {"program", std::string("\0\0\1\xba", 4) + binary, true},
      {"named.mkv", binary, true},
      {"notes.mkv", "not a video, whatever its name\n", false},
      {"empty.mp4", "", false},
      {"picture.png", "\x89PNG\r\n\x1a\n" + binary, false},
  };
  for (const auto& c : cases) {
    // The name counts only for binary bytes: named.mkv passes, while text, an empty file and the
    // M4A and PNG headers fail whatever the name.
    EXPECT_EQ(runner::LooksLikeVideo(Write(c.name, c.bytes)), c.video) << c.name;
  }
}

// Worked through: z.y4m comes first as given; the folder in adds a.y4m, and b/z.y4m is dropped as
// already listed; readme.txt is not video; in/out is the batch's own folder, so copy.y4m is
// skipped; in/../in/a.y4m names a.y4m again.
TEST_F(BatchFolder, ListsFoldersInPathOrderOnceEachAndNeverItsOwnResults) {
  const std::string y4m = "YUV4MPEG2 W8 H8 F25:1\n";
  Write("in/b/z.y4m", y4m);
  Write("in/a.y4m", y4m);
  Write("in/b/readme.txt", "text\n");
  // Results of an earlier batch into a folder inside the one searched.
  Write("in/out/a.y4m.json", "{}\n");
  Write("in/out/copy.y4m", y4m);
  runner::BatchOptions batch;
  batch.dir = dir_ + "/in/out";
  batch.inputs = {dir_ + "/in/b/z.y4m", dir_ + "/in", dir_ + "/in/../in/a.y4m"};
  std::istringstream no_input;
  EXPECT_EQ(runner::ListInputs(batch, no_input),
            (std::vector<std::string>{dir_ + "/in/b/z.y4m", dir_ + "/in/a.y4m"}));
}

// The common folder is the deepest one holding every input, file or folder; for a single file it
// is that file's folder.
TEST(BatchResults, LieAtTheInputsPlacesUnderTheCommonFolder) {
  const std::vector<std::string> inputs{"/archive/tapes/1/a.mkv", "/archive/tapes/2/b.mkv",
                                        "/archive/tapes/summary", "/archive/tapes/2/c.mkv"};
  const std::string root = runner::CommonFolder(inputs);
  EXPECT_EQ(root, "/archive/tapes");
  EXPECT_EQ(runner::CommonFolder({"/archive/a.mkv"}), "/archive");
  std::vector<std::string> results;
  // Each result is the input's path relative to the root, placed under the output folder:
  // /archive/tapes/1/a.mkv becomes /out/1/a.mkv.
  for (const runner::BatchFile& file : runner::PlaceResults(inputs, "/out", root)) {
    results.push_back(file.result);
  }
  // A file called summary has its results beside the batch's summary, not
  // over it.
  EXPECT_EQ(results, (std::vector<std::string>{"/out/1/a.mkv", "/out/2/b.mkv", "/out/_summary",
                                               "/out/2/c.mkv"}));
  // An input outside the root named for its whole path.
  EXPECT_EQ(runner::PlaceResults({"/elsewhere/x.mkv"}, "/out", "/archive")[0].result,
            "/out/root/elsewhere/x.mkv");
}

// For the ok row, 0-239 gives 240 frames, segments disagreeing on top and bottom make field_order
// mixed, and each flags_against_content entry becomes a line naming its segment's frames;
// fix_needed is true here, false for the progressive file and null for the failed one, which has
// no stats.
TEST(BatchSummary, RowsTellEachFilesStatsAndWhatTheyLack) {
  const auto stats = nlohmann::ordered_json::parse(R"({
    "input": "a.mkv", "frames": 480, "duration": 20.02,
    "segments": [
      {"first": 0, "last": 239, "kind": "telecine", "pattern": "3:2", "field_order": "top",
       "flags_against_content": ["bottom"]},
      {"first": 240, "last": 479, "kind": "interlaced", "field_order": "bottom",
       "flags_against_content": ["interlaced", "top"]}]})");
  // The name holds a comma and quotes, so the CSV must quote the field and double each quote
  // inside it.
  runner::SummaryRow ok{"a, \"the\" tape.mkv", runner::FileStatus::kOk, "", stats};
  runner::SummaryRow failed{"b.mkv", runner::FileStatus::kFailed, "b.mkv: cannot open", nullptr};
  runner::SummaryRow progressive{
      "c.mkv", runner::FileStatus::kSkipped, "",
      nlohmann::ordered_json::parse(
          R"({"frames": 10, "duration": null, "segments": [{"first": 0, "last": 9,
              "kind": "progressive", "field_order": null}]})")};

  const nlohmann::ordered_json row = runner::RowJson(ok);
  EXPECT_EQ(row["status"], "ok");
  EXPECT_EQ(row["error"], nullptr);
  EXPECT_EQ(row["frames"], 480);
  EXPECT_EQ(row["segments"][0]["pattern"], "3:2");
  EXPECT_EQ(row["segments"][0]["frames"], 240);
  EXPECT_EQ(row["segments"][1]["pattern"], nullptr);
  EXPECT_EQ(row["field_order"], "mixed");
  EXPECT_EQ(row["flags"],
            nlohmann::ordered_json::array({"frames 0-239: flagged bottom field first",
                                           "frames 240-479: flagged interlaced",
                                           "frames 240-479: flagged top field first"}));
  EXPECT_EQ(row["fix_needed"], true);
  EXPECT_EQ(runner::RowJson(progressive)["fix_needed"], false);
  EXPECT_EQ(runner::RowJson(failed)["fix_needed"], nullptr);

  // In CSV, nulls and missing stats become empty fields, segments and flags are joined into one
  // field each, and fix_needed is written as 1 or 0.
  std::ostringstream csv;
  runner::WriteSummaryCsv(csv, {ok, failed, progressive});
  EXPECT_EQ(csv.str(),
            "input,status,error,frames,duration,segments,field_order,flags,fix_needed\n"
            "\"a, \"\"the\"\" tape.mkv\",ok,,480,20.02,\"telecine 3:2 0-239, interlaced "
            "240-479\",mixed,frames 0-239: flagged bottom field first; frames 240-479: flagged "
            "interlaced; frames 240-479: flagged top field first,1\n"
            "b.mkv,failed,b.mkv: cannot open,,,,,,\n"
            "c.mkv,skipped,,10,,progressive 0-9,,,0\n");

  // A task's rows come back with their status and error.
  std::ostringstream jsonl;
  // Only one row is written, so the whole output parses as a single JSON object.
  runner::WriteSummaryJsonl(jsonl, {failed});
  const runner::SummaryRow back = runner::RowFromJson(nlohmann::ordered_json::parse(jsonl.str()));
  EXPECT_EQ(back.input, "b.mkv");
  EXPECT_EQ(back.status, runner::FileStatus::kFailed);
  EXPECT_EQ(back.error, "b.mkv: cannot open");
}

// The error comes from framehost's own line, its prefix stripped and progress lines ignored;
// without one the exit status names the failure, and a signal fails the run even with status 0.
TEST(BatchOutcome, NamesTheFileAndHowItsRunEnded) {
  const struct {
    int status;
    int signal;
    std::string messages;
    std::string error;
  } cases[] = {
      {0, 0, "framehost: a.mkv: 10 frames processed\n", ""},
      {1, 0, "\r2 frame=7 --- Blocks=100\nframehost: a.mkv: cannot open: No such file\n",
       "a.mkv: cannot open: No such file"},
      {1, 0, "", "a.mkv: ended with status 1"},
      {0, 11, "\r2 frame=7 --- Blocks=100\n", "a.mkv: ended by signal 11"},
  };
  for (const auto& c : cases) {
    const runner::FileOutcome outcome = runner::OutcomeOf("a.mkv", c.status, c.signal, c.messages);
    EXPECT_EQ(outcome.ok, c.error.empty());
    // Only the start is compared, so an error may carry more text after the expected words.
    EXPECT_EQ(outcome.error.substr(0, c.error.size()), c.error);
  }
}

TEST(BatchProgressLine, SaysDoneFailedRateAndTimeLeft) {
  // 188 files remain at 94 an hour, about 2 hours, shown as 2:00:00; with none done and no rate,
  // the rate and time left are left off.
  EXPECT_EQ(runner::BatchProgress::Describe(12, 200, 1, 94.0),
            "12/200 files, 1 failed, 94.0 files an hour, 2:00:00 left");
  EXPECT_EQ(runner::BatchProgress::Describe(0, 5, 0, 0), "0/5 files, 0 failed");
}

// Five inputs in chunks of 2 give tasks 0 to 2 a and it's here, then $HOME and d, then e alone;
// task 3 has no chunk, exits 1 and prints nothing.
TEST(SlurmArrayScript, GivesEachTaskItsChunkOfFilesWordForWord) {
  const std::vector<std::string> inputs{"a.mkv", "it's here.mkv", "$HOME.mkv", "d.mkv", "e.mkv"};
  const std::string script = runner::ArrayScript(
      inputs, 2, "/rows folder", {"printf", "<%s>\\n", "$ROWS", "$JOBS"}, {"th=40"});
  const auto task = [&](const std::string& id) {
    return RunProcess(
        {"/bin/sh", "-c", script, "array.sh"}, "", "",
        {"SLURM_ARRAY_TASK_ID=" + id, "SLURM_ARRAY_JOB_ID=7", "SLURM_CPUS_PER_TASK=4"});
  };
  // Each input follows -- word for word, with no quote or $ expanded, and th=40 comes after the
  // inputs.
  EXPECT_EQ(task("1").out,
            "</rows folder/rows-7_1.jsonl>\n<4>\n<-->\n<$HOME.mkv>\n<d.mkv>\n<th=40>\n");
  EXPECT_EQ(task("0").out,
            "</rows folder/rows-7_0.jsonl>\n<4>\n<-->\n<a.mkv>\n<it's here.mkv>\n<th=40>\n");
  EXPECT_EQ(task("2").out, "</rows folder/rows-7_2.jsonl>\n<4>\n<-->\n<e.mkv>\n<th=40>\n");
  const ProcessResult stray = task("3");
  EXPECT_EQ(stray.exit_status, 1);
  EXPECT_EQ(stray.out, "");
}

}  // namespace
}  // namespace vorlith::testing
