/*
 * Names each file's results from its result path and decides whether they can be reused.
 * RecordRunWords gives the time before which results were made with other options, and
 * ResultsComplete checks each expected result against that time and the input's.
 * RemoveUnfinishedResults clears the temporary files a stopped or failed run left, and ReadStats
 * loads the JSON for the summary.
 */
#include "batch_results.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <system_error>

#include "run_outputs.h"

namespace vorlith::runner {
namespace fs = std::filesystem;
namespace {

std::vector<std::string> ResultFiles(const BatchFile& file, const BatchOptions& batch) {
  // The .csv is expected even though ResultOptions names only the .json.
  std::vector<std::string> files{file.result + ".csv", file.result + ".json"};
  if (batch.plot) files.push_back(file.result + ".svg");
  if (batch.ivtc) files.push_back(file.result + ".ivtc");
  return files;
}

}  // namespace

std::vector<std::string> ResultOptions(const BatchFile& file, const BatchOptions& batch) {
  std::vector<std::string> options{"--stats", file.result + ".json"};
  if (batch.plot) options.insert(options.end(), {"--plot", file.result + ".svg"});
  if (batch.ivtc) options.insert(options.end(), {"--ivtc", file.result + ".ivtc"});
  return options;
}

fs::file_time_type RecordRunWords(const std::string& dir, const std::vector<std::string>& words) {
  const std::string path = (fs::path(dir) / "batch-options.txt").string();
  std::string text;
  for (const std::string& word : words) text += word + "\n";
  std::ifstream recorded(path, std::ios::binary);
  const std::string before{std::istreambuf_iterator<char>(recorded),
                           std::istreambuf_iterator<char>()};
  std::error_code error;
  // Unchanged words keep the file and its old time, so earlier results still count.
  if (recorded && before == text) return fs::last_write_time(path, error);
  Output output(path);
  output.WriteText(path, [&](std::ostream& out) { out << text; });
  output.Commit();
  const fs::file_time_type written = fs::last_write_time(path, error);
  // A time that cannot be read gives max, so no result counts and every file runs again.
  return error ? fs::file_time_type::max() : written;
}

bool ResultsComplete(const BatchFile& file, const BatchOptions& batch, fs::file_time_type since) {
  std::error_code error;
  const fs::file_time_type input = fs::last_write_time(file.input, error);
  if (error) return false;
  for (const std::string& result : ResultFiles(file, batch)) {
    const fs::file_time_type written = fs::last_write_time(result, error);
    // Each result must be strictly newer than the input and no older than the record; a missing
    // one fails the check.
    if (error || written <= input || written < since) return false;
  }
  return true;
}

void RemoveUnfinishedResults(const BatchFile& file) {
  const fs::path result(file.result);
  const std::string suffix = ".part";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(result.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    for (const char* extension : {".csv.", ".json.", ".svg.", ".ivtc."}) {
      const std::string stem = result.filename().string() + extension;
      // Matches "<name><ext><six characters>.part": for "DIR/a.mkv", "a.mkv.json.x1Y2z3.part"
      // matches; the six middle characters are not checked.
      if (name.size() == stem.size() + 6 + suffix.size() &&
          name.compare(0, stem.size(), stem) == 0 &&
          name.compare(stem.size() + 6, suffix.size(), suffix) == 0) {
        // Errors are ignored; a folder that cannot be listed removes nothing.
        fs::remove(entry.path(), error);
      }
    }
  }
}

nlohmann::ordered_json ReadStats(const BatchFile& file) {
  std::ifstream in(file.result + ".json", std::ios::binary);
  if (!in) return nullptr;
  // Parsing with exceptions off gives a discarded value for bad JSON, returned as null like a
  // missing file.
  nlohmann::ordered_json stats = nlohmann::ordered_json::parse(in, nullptr, false);
  return stats.is_discarded() ? nullptr : stats;
}

}  // namespace vorlith::runner
