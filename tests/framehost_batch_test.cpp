// framehost --batch end to end: every input run in a process of its own,
// the summary in input order, a failure or a crash that takes no other file
// down, resuming, and a stop that leaves no partial results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framehost_fixture.h"

namespace vorlith::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class FramehostBatch : public Framehost {
 protected:
  // A pulldown clip of `frames` frames at `name` in the scratch directory.
  std::string Clip(const std::string& name, int frames) {
    const std::string path = Path(name);
    fs::create_directories(fs::path(path).parent_path());
    const ProcessResult made = RunProcess(
        {MAKE_PULLDOWN_CLIP_PATH, "--frames=" + std::to_string(frames), "--size=160x120", path});
    EXPECT_EQ(made.exit_status, 0) << made.err;
    return path;
  }

  void Write(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  ProcessResult Batch(std::vector<std::string> args) {
    args.insert(args.begin(), {"--batch", Path("out")});
    return Framehost_(args);
  }

  std::vector<Json> SummaryRows() {
    std::vector<Json> rows;
    for (const std::string& line : Lines(ReadFile(Path("out/summary.jsonl")))) {
      rows.push_back(Json::parse(line));
    }
    return rows;
  }

  std::vector<std::string> Statuses() {
    std::vector<std::string> statuses;
    for (const Json& row : SummaryRows()) statuses.push_back(row["status"]);
    return statuses;
  }

  // Files under out/ that an unfinished write leaves.
  std::vector<std::string> PartialFiles() {
    std::vector<std::string> partial;
    for (const auto& entry : fs::recursive_directory_iterator(Path("out"))) {
      if (entry.path().extension() == ".part") partial.push_back(entry.path().string());
    }
    return partial;
  }
};

TEST_F(FramehostBatch, RunsFilesAndFoldersIntoOneSummaryInInputOrder) {
  Clip("other/first.y4m", 10);
  Clip("in/b.y4m", 15);
  Clip("in/sub/a.y4m", 20);
  // Found by their content: a y4m stream without its extension, and not a
  // note beside the clips.
  fs::copy_file(Path("in/b.y4m"), Path("in/sub/c-no-extension"));
  Write("in/notes.txt", "frames 0-9 look telecined\n");
  Write("damaged.mkv", std::string("\x1a\x45\xdf\xa3", 4) + std::string(600, '\x07'));

  const ProcessResult run = Batch({"-j", "2", "--batch-plot", Path("other/first.y4m"), Path("in"),
                                   Path("damaged.mkv"), "th=40"});
  EXPECT_EQ(run.exit_status, 1) << run.err;

  const std::vector<Json> rows = SummaryRows();
  std::vector<std::string> inputs;
  for (const Json& row : rows) inputs.push_back(row["input"]);
  EXPECT_EQ(inputs, (std::vector<std::string>{Path("other/first.y4m"), Path("in/b.y4m"),
                                              Path("in/sub/a.y4m"), Path("in/sub/c-no-extension"),
                                              Path("damaged.mkv")}));
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok", "ok", "failed"}));
  EXPECT_NE(rows[4]["error"].get<std::string>().find(Path("damaged.mkv") + ": "), std::string::npos)
      << rows[4]["error"];
  EXPECT_NE(run.err.find(rows[4]["error"].get<std::string>()), std::string::npos) << run.err;

  // Each file's results at its path under the folder common to the inputs,
  // made with the script's arguments, and the summary told from them.
  for (const std::string result : {"other/first.y4m", "in/b.y4m", "in/sub/a.y4m"}) {
    for (const std::string extension : {".csv", ".json", ".svg"}) {
      EXPECT_TRUE(fs::exists(Path("out/" + result + extension))) << result << extension;
    }
  }
  const Json stats = Json::parse(ReadFile(Path("out/in/sub/a.y4m.json")));
  EXPECT_EQ(stats["threshold"], 40);
  EXPECT_EQ(rows[2]["frames"], 20);
  EXPECT_EQ(rows[2]["frames"], stats["frames"]);
  // 20 frames at 30000/1001.
  EXPECT_EQ(rows[2]["duration"], 0.667);
  EXPECT_EQ(rows[2]["duration"], stats["duration"]);
  ASSERT_EQ(rows[2]["segments"].size(), stats["segments"].size());
  EXPECT_EQ(rows[2]["segments"][0]["kind"], stats["segments"][0]["kind"]);
  EXPECT_EQ(rows[2]["fix_needed"], true);
  EXPECT_EQ(rows[4]["frames"], nullptr);
  EXPECT_FALSE(fs::exists(Path("out/in/notes.txt.json")));
  EXPECT_FALSE(fs::exists(Path("out/damaged.mkv.json")));

  const std::vector<std::string> csv = Lines(ReadFile(Path("out/summary.csv")));
  ASSERT_EQ(csv.size(), 6u);
  EXPECT_EQ(csv[0], "input,status,error,frames,duration,segments,field_order,flags,fix_needed");
  EXPECT_EQ(csv[3].substr(0, Path("in/sub/a.y4m,ok,,20,").size()), Path("in/sub/a.y4m,ok,,20,"));
}

TEST_F(FramehostBatch, AFileThatCrashesTakesNoOtherDown) {
  const std::vector<std::string> clips{Clip("short.y4m", 3), Clip("long.y4m", 8),
                                       Clip("four.y4m", 4)};
  std::vector<std::string> args{"-j", "3", "--plugin", TEST_FILTERS_PATH, "--function", "Crash"};
  args.insert(args.end(), clips.begin(), clips.end());
  args.push_back("n=5");
  const ProcessResult run = Batch(args);
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "failed", "ok"}));
  const std::string error = SummaryRows()[1]["error"];
  // "ended by signal 11 (Segmentation fault)"; under a sanitizer, which
  // takes the signal itself, "ended with status 1".
  EXPECT_EQ(error.rfind(clips[1] + ": ended ", 0), 0u) << error;
  EXPECT_TRUE(PartialFiles().empty());
}

TEST_F(FramehostBatch, ResumesWhereResultsAreMissingOrOlderThanTheInput) {
  const std::vector<std::string> clips{Clip("a.y4m", 5), Clip("b.y4m", 5), Clip("c.y4m", 5)};
  std::vector<std::string> args{"-j", "2"};
  args.insert(args.end(), clips.begin(), clips.end());
  ASSERT_EQ(Batch(args).exit_status, 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok"}));
  const fs::file_time_type kept = fs::last_write_time(Path("out/a.y4m.json"));

  // b lost a result; c changed after its results were written.
  fs::remove(Path("out/b.y4m.csv"));
  fs::last_write_time(clips[2], fs::file_time_type::clock::now() + std::chrono::hours(1));
  const ProcessResult resumed = Batch(args);
  EXPECT_EQ(resumed.exit_status, 0) << resumed.err;
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"skipped", "ok", "ok"}));
  EXPECT_EQ(fs::last_write_time(Path("out/a.y4m.json")), kept);
  // A skipped file's row still tells its results.
  EXPECT_EQ(SummaryRows()[0]["frames"], 5);

  // Results asked for now that were not before make a file run again.
  args.push_back("--batch-ivtc");
  fs::last_write_time(clips[2], fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_EQ(Batch(args).exit_status, 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok"}));
  EXPECT_EQ(Batch(args).exit_status, 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"skipped", "skipped", "skipped"}));

  args.push_back("--batch-redo");
  EXPECT_EQ(Batch(args).exit_status, 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok"}));

  // Results made with other script arguments or options are not these.
  args.pop_back();
  args.push_back("th=40");
  EXPECT_EQ(Batch(args).exit_status, 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"ok", "ok", "ok"}));
  EXPECT_EQ(Json::parse(ReadFile(Path("out/b.y4m.json")))["threshold"], 40);
  EXPECT_EQ(Batch(args).exit_status, 0);
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"skipped", "skipped", "skipped"}));
}

TEST_F(FramehostBatch, ReadsItsInputsFromAList) {
  const std::string a = Clip("a.y4m", 5);
  const std::string b = Clip("b.y4m", 5);
  Write("list.txt", b + "\r\n\n" + a + "\n" + b + "\n");
  const ProcessResult run = Shell(
      "printf '%s\\n' \"$DIR/a.y4m\" | \"$FRAMEHOST\" --batch \"$DIR/out\" --batch-list - &&"
      " mv \"$DIR/out/summary.jsonl\" \"$DIR/from-stdin.jsonl\" &&"
      " \"$FRAMEHOST\" --batch \"$DIR/out\" --batch-redo --batch-list \"$DIR/list.txt\"");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Lines(ReadFile(Path("from-stdin.jsonl"))).size(), 1u);
  // b once, though the list names it twice.
  std::vector<std::string> inputs;
  for (const Json& row : SummaryRows()) inputs.push_back(row["input"]);
  EXPECT_EQ(inputs, (std::vector<std::string>{b, a}));
}

TEST_F(FramehostBatch, AStopLeavesFinishedResultsAndNoPartialOnes) {
  // Files long enough that the stop comes while some are under way.
  std::string inputs;
  for (int i = 0; i < 6; ++i) {
    inputs += " \"" + Clip("clip" + std::to_string(i) + ".y4m", 400) + "\"";
  }
  const ProcessResult stopped = Shell(
      "\"$FRAMEHOST\" --batch \"$DIR/out\" -j 2 th=-1" + inputs +
      " & pid=$!\n"
      "while [ ! -e \"$DIR/out/clip0.y4m.json\" ] && [ ! -e \"$DIR/out/clip1.y4m.json\" ]; do\n"
      "  kill -0 $pid 2>/dev/null || break; sleep 0.01\n"
      "done\n"
      "kill -INT $pid; wait $pid; echo \"status $?\"");
  ASSERT_EQ(Lines(stopped.out).back(), "status 130") << stopped.err;
  EXPECT_NE(stopped.err.find("interrupted after"), std::string::npos) << stopped.err;
  EXPECT_FALSE(fs::exists(Path("out/summary.jsonl")));
  EXPECT_TRUE(PartialFiles().empty());
  // What is there is whole: every stats JSON has its CSV, and parses.
  int finished = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string result = Path("out/clip" + std::to_string(i) + ".y4m");
    EXPECT_EQ(fs::exists(result + ".json"), fs::exists(result + ".csv")) << result;
    if (!fs::exists(result + ".json")) continue;
    ++finished;
    EXPECT_EQ(Json::parse(ReadFile(result + ".json"))["frames"], 400);
  }
  EXPECT_GE(finished, 1);
  EXPECT_LT(finished, 6);

  std::vector<std::string> again{"-j", "2", "th=-1"};
  for (int i = 0; i < 6; ++i) again.push_back(Path("clip" + std::to_string(i) + ".y4m"));
  ASSERT_EQ(Batch(again).exit_status, 0);
  const std::vector<std::string> statuses = Statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "skipped"), finished);
}

TEST_F(FramehostBatch, SaysNothingOfProgressWhenStandardErrorIsNoTerminal) {
  const ProcessResult run = Batch({Clip("a.y4m", 5)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "framehost: " + Path("out") + ": 1 files: 1 ok, 0 skipped, 0 failed\n");
}

}  // namespace
}  // namespace vorlith::testing
