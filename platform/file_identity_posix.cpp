/*
 * Identifies files with stat: an existing path or an open descriptor by its device and inode, and
 * a path yet to be made by its directory's device and inode plus its last component's name.
 */
#include <sys/stat.h>

#include <cerrno>

#include "file_identity.h"

namespace vorlith::platform {
namespace {

FileIdentity IdentityOfStatus(const struct stat& file) {
  return FileIdentity{static_cast<std::uint64_t>(file.st_dev),
                      static_cast<std::uint64_t>(file.st_ino), "",
                      !S_ISCHR(file.st_mode) && !S_ISSOCK(file.st_mode)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) == 0) return IdentityOfStatus(file);
  if (errno != ENOENT) return std::nullopt;
  const std::size_t slash = path.find_last_of('/');
  // For example, "out/x.json" gives the directory "out" and the name "x.json", "/x" gives "/", and
  // a bare name uses ".".
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in a slash has an empty name, so it gets nothing.
  if (name.empty() || stat(directory.c_str(), &file) != 0) return std::nullopt;
  FileIdentity identity = IdentityOfStatus(file);
  identity.name = name;
  return identity;
}

std::optional<FileIdentity> IdentityOfOpen(int fd) {
  struct stat file {};
  if (fstat(fd, &file) != 0) return std::nullopt;
  return IdentityOfStatus(file);
}

}  // namespace vorlith::platform
