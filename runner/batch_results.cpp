#include "batch_results.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vorlith::runner {
namespace fs = std::filesystem;
namespace {

std::vector<std::string> ResultFiles(const BatchFile& file, const BatchOptions& batch) {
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

bool ResultsComplete(const BatchFile& file, const BatchOptions& batch) {
  std::error_code error;
  const fs::file_time_type input = fs::last_write_time(file.input, error);
  if (error) return false;
  for (const std::string& result : ResultFiles(file, batch)) {
    const fs::file_time_type written = fs::last_write_time(result, error);
    if (error || written <= input) return false;
  }
  return true;
}

nlohmann::ordered_json ReadStats(const BatchFile& file) {
  std::ifstream in(file.result + ".json", std::ios::binary);
  if (!in) return nullptr;
  nlohmann::ordered_json stats = nlohmann::ordered_json::parse(in, nullptr, false);
  return stats.is_discarded() ? nullptr : stats;
}

}  // namespace vorlith::runner
