#include <windows.h>

#include <io.h>

#include "file_identity.h"

namespace vorlith::platform {
namespace {

// The volume and file index of the file open on `handle`; nothing for a
// console or a pipe, which have none.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, "",
                      GetFileType(handle) == FILE_TYPE_DISK};
}

// The identity of an existing file or directory.
std::optional<FileIdentity> IdentityOfExisting(const std::string& path) {
  const HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  if (std::optional<FileIdentity> existing = IdentityOfExisting(path)) return existing;
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND) return std::nullopt;
  // The full path, with "." and ".." resolved, "/" made "\" and the final
  // component's trailing dots and spaces gone, as Windows names the file.
  char full[MAX_PATH];
  char* name = nullptr;
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, &name);
  if (length == 0 || length >= sizeof full || name == nullptr) return std::nullopt;
  std::string directory(full, static_cast<std::size_t>(name - full));
  std::optional<FileIdentity> identity = IdentityOfExisting(directory);
  if (!identity) return std::nullopt;
  identity->name = name;
  CharUpperBuffA(identity->name.data(), static_cast<DWORD>(identity->name.size()));
  return identity;
}

std::optional<FileIdentity> IdentityOfOpen(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  if (handle == -1 || handle == -2) return std::nullopt;
  return IdentityOfHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace vorlith::platform
