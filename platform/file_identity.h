// What a path or an open descriptor leads to, so that two names of one file
// are told apart from two files however they are spelled ("out.json",
// "./out.json", a symbolic link, /dev/stdout, another path to the same
// directory).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorlith::platform {

// An existing file is known by its identity on the system: the device and
// the inode on POSIX, the volume and the file index on Windows. A file yet
// to be made is known by its directory's identity and its name (on
// Windows, where names differ in case only for the same file, in capitals).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::string name;  // empty for an existing file
  // Whether writing to the file changes what is read from it: a file on a
  // disk, a block device, a pipe; not a terminal, a socket or another
  // character device, which carry each way apart.
  bool shared_both_ways = true;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what `path` names; nothing when neither the file nor its
// directory can be examined (making a file there would fail, and say why).
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The identity of the file open on `fd`; nothing when it cannot be told
// (on Windows, a console or a pipe).
std::optional<FileIdentity> IdentityOfOpen(int fd);

}  // namespace vorlith::platform
