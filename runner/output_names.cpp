#include "output_names.h"

#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "file_identity.h"
#include "run_error.h"
#include "stream_files.h"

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

}  // namespace

OutputNames NameOutputs(const CommandLine& line, int input_fd) {
  StatsFiles stats = StatsFilesFor(line.stats);
  OutputNames names{line.output, std::move(stats.csv), std::move(stats.json), line.plot,
                    line.ivtc,   line.reports};
  std::vector<NamedFile> files;
  for (const std::string* file : {&names.frames, &names.stats_csv, &names.stats_json, &names.plot,
                                  &names.ivtc, &names.reports}) {
    if (file->empty() || *file == "-") continue;
    // Writing over the clip being read would destroy it, by whatever name.
    if (platform::IsSameFile(*file, input_fd)) {
      throw RunError(*file + ": is the input; refusing to write over it");
    }
    // Of two outputs that are one file only the last would be left.
    const NamedFile named{file, platform::IdentityOf(*file)};
    for (const NamedFile& earlier : files) {
      if (!named.IsSameFileAs(earlier)) continue;
      if (*file == *earlier.name) throw UsageError(*file + " is named for two outputs");
      std::string message = *earlier.name;
      message += " and " + *file + " are one file, named for two outputs";
      throw UsageError(message);
    }
    files.push_back(named);
  }
  return names;
}

}  // namespace vorlith::runner
