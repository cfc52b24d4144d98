#include "stream_files.h"

#include "stop_request.h"

namespace vorlith::platform {

bool PutInPlaceTogether(const std::vector<OutputFile*>& outputs) {
  if (!PassPointOfNoReturn()) return false;
  // The renames one after another, and only then what waits for the disk.
  for (OutputFile* output : outputs) output->Place();
  for (OutputFile* output : outputs) output->MakePlaceDurable();
  return true;
}

}  // namespace vorlith::platform
