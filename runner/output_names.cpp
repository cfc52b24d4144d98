#include "output_names.h"

#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "descriptor_io.h"
#include "file_identity.h"
#include "run_error.h"

namespace vorlith::runner {
namespace {

// The files of --stats FILE: FILE.csv and FILE.json, where FILE may be
// given with either extension, as a batch writes --stats {.}.json; none
// without --stats.
struct StatsFiles {
  std::string csv;
  std::string json;
};

StatsFiles StatsFilesFor(const std::string& file) {
  if (file.empty()) return {};
  if (file == "-") return {"", "-"};
  std::string base = file;
  for (const char* extension : {".json", ".csv"}) {
    const std::size_t length = std::strlen(extension);
    if (base.size() > length && base.compare(base.size() - length, length, extension) == 0) {
      base.resize(base.size() - length);
      break;
    }
  }
  return {base + ".csv", base + ".json"};
}

struct NamedFile {
  const std::string* name;
  std::optional<platform::FileIdentity> identity;

  // By what the names lead to; by their spelling where that cannot be told.
  bool IsSameFileAs(const NamedFile& other) const {
    return *name == *other.name || (identity && other.identity && *identity == *other.identity);
  }
};

// What `name` leads to: for "-", the file open on standard output.
NamedFile NameFile(const std::string& name) {
  return {&name, name == "-" ? platform::IdentityOfOpen(platform::kStandardOutput)
                             : platform::IdentityOf(name)};
}

// Whether `name` is a standard stream that was closed at start: writing
// into the null device put in its place would be a success that wrote
// nothing.
bool IsClosedStream(const std::string& name, const platform::ClosedStandardStreams& closed) {
  const std::optional<int> fd =
      name == "-" ? platform::kStandardOutput : platform::DescriptorNamedBy(name);
  return (fd == platform::kStandardInput && closed.input) ||
         (fd == platform::kStandardOutput && closed.output) ||
         (fd == platform::kStandardError && closed.error);
}

}  // namespace

OutputNames NameOutputs(const CommandLine& line, int input_fd,
                        const platform::ClosedStandardStreams& closed) {
  StatsFiles stats = StatsFilesFor(line.stats);
  OutputNames names{line.output, std::move(stats.csv), std::move(stats.json), line.plot,
                    line.ivtc,   line.reports};
  const struct {
    const std::string* file;
    const char* what;
  } outputs[] = {{&names.frames, "the frames"},    {&names.stats_csv, "the stats"},
                 {&names.stats_json, "the stats"}, {&names.plot, "the plot"},
                 {&names.ivtc, "the ivtc script"}, {&names.reports, "the reports"}};
  const std::optional<platform::FileIdentity> input = platform::IdentityOfOpen(input_fd);
  std::vector<NamedFile> files;
  for (const auto& [file, what] : outputs) {
    if (file->empty()) continue;
    if (IsClosedStream(*file, closed)) {
      throw RunError(DisplayName(*file) + ": is closed; nowhere to write " + what);
    }
    const NamedFile named = NameFile(*file);
    // Writing over the clip being read would destroy it, by whatever name;
    // a terminal or a socket carries what is written apart from what is
    // read.
    if (named.identity && named.identity == input && input->shared_both_ways) {
      throw RunError(DisplayName(*file) + ": is the input; refusing to write over it");
    }
    // Of two outputs that are one file only the last would be left, or both
    // mixed into one stream.
    for (const NamedFile& earlier : files) {
      if (!named.IsSameFileAs(earlier)) continue;
      if (*file == *earlier.name) throw UsageError(*file + " is named for two outputs");
      std::string message = DisplayName(*earlier.name);
      message += " and " + DisplayName(*file) + " are one file, named for two outputs";
      throw UsageError(message);
    }
    files.push_back(named);
  }
  return names;
}

std::string DisplayName(const std::string& name) { return name == "-" ? "stdout" : name; }

}  // namespace vorlith::runner
