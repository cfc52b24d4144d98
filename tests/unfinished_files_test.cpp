// The files a second request to stop removes: every temporary file of the
// outputs being written, however many, from before each is made until it
// is renamed into place or removed, and nothing else.
#include "unfinished_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "descriptor_io.h"
#include "stream_files.h"

namespace vorlith::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> visited;
void Collect(const char* path) { visited.emplace_back(path); }
std::vector<std::string> Registered() {
  visited.clear();
  ForEachUnfinishedFile(Collect);
  std::sort(visited.begin(), visited.end());
  return visited;
}

class UnfinishedFiles : public ::testing::Test {
 protected:
  UnfinishedFiles() {
    dir_ = fs::temp_directory_path() /
           ("unfinished_files_test." +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directory(dir_);
  }
  ~UnfinishedFiles() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(UnfinishedFiles, APathIsRegisteredUntilWithdrawn) {
  ASSERT_TRUE(Registered().empty());
  {
    UnfinishedFile first, second;
    first.Register(Path("a.part"));
    second.Register(Path("b.part"));
    EXPECT_EQ(Registered(), (std::vector<std::string>{Path("a.part"), Path("b.part")}));
    first.Register(Path("c.part"));  // in place of a.part
    second.Withdraw();
    second.Withdraw();
    EXPECT_EQ(Registered(), (std::vector<std::string>{Path("c.part")}));
  }
  EXPECT_TRUE(Registered().empty());
}

// Ten outputs at once, more than framehost has today: the second stop
// removes the temporary files of the seven still being written and leaves
// the two put in place; the one abandoned is gone already.
TEST_F(UnfinishedFiles, ASecondStopRemovesEveryOutputBeingWritten) {
  std::vector<std::unique_ptr<OutputFile>> outputs;
  for (int i = 0; i < 10; ++i) {
    outputs.push_back(std::make_unique<OutputFile>(Path("out" + std::to_string(i))));
    ASSERT_TRUE(WriteAll(outputs.back()->fd(), "bytes", 5));
  }
  for (const int placed : {0, 1}) {
    outputs[placed]->Finish();
    outputs[placed]->Place();
  }
  outputs[2].reset();
  const std::vector<std::string> registered = Registered();
  ASSERT_EQ(registered.size(), 7u);
  for (int i = 3; i < 10; ++i) {
    EXPECT_NE(std::find(registered.begin(), registered.end(), outputs[i]->temporary_path()),
              registered.end())
        << i;
  }
  // What the handler of the second request does, while the files are open.
  ForEachUnfinishedFile([](const char* path) { std::remove(path); });
  outputs.clear();
  EXPECT_EQ(Names(), (std::vector<std::string>{"out0", "out1"}));
  EXPECT_TRUE(Registered().empty());
}

}  // namespace
}  // namespace vorlith::platform
