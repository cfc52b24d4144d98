// Preloaded into framehost by a test (LD_PRELOAD): the first time the
// program removes a temporary output file (a name ending in ".part"), a
// second SIGINT comes just before the removal. At that moment the file must
// still be registered for the second stop to remove. It says so on standard
// error, so that a test knows the moment came.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int unlink(const char* path) {
  static const auto real_unlink =
      reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_NEXT, "unlink"));
  static std::atomic<bool> raised{false};
  const std::size_t length = std::strlen(path);
  if (length > 5 && std::strcmp(path + length - 5, ".part") == 0 && !raised.exchange(true)) {
    constexpr char kSaid[] = "second stop\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
    raise(SIGINT);
  }
  return real_unlink(path);
}
