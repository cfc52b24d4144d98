// Preloaded into framehost by a test (LD_PRELOAD): brings Ctrl-C at a chosen
// moment of an output's life, the first time the program calls one of
// unlink, fsync or rename on a temporary output file (a name ending in
// ".part"). VORLITH_STOP_AT says when, as "WHEN CALL COUNT": WHEN "before"
// or "after" the call, CALL "unlink", "fsync" or "rename", COUNT how many
// SIGINTs come then, one after another (2: a second Ctrl-C). It says
// "stop at CALL" on standard error, so that a test knows the moment came.
#include <dlfcn.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Moment {
  bool after = false;
  char call[16] = {};
  int count = 0;
};

// The moment asked for; a count of 0 when none is.
Moment Asked() {
  Moment moment;
  char when[16] = {};
  const char* asked = std::getenv("VORLITH_STOP_AT");
  if (asked == nullptr ||
      std::sscanf(asked, "%15s %15s %d", when, moment.call, &moment.count) != 3) {
    return {};
  }
  moment.after = std::strcmp(when, "after") == 0;
  return moment;
}

bool IsTemporary(const char* path) {
  const std::size_t length = std::strlen(path);
  return length > 5 && std::strcmp(path + length - 5, ".part") == 0;
}

// The path of the file open on `fd`.
std::string PathOf(int fd) {
  char path[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
}

void Stop(const char* call) {
  const std::string said = std::string("stop at ") + call + "\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, said.data(), said.size());
  for (int i = 0; i < Asked().count; ++i) raise(SIGINT);
}

// Calls `real` with the stops that `call` brings on `path`.
template <typename Real>
int AroundCall(const char* call, const char* path, Real real) {
  static std::atomic<bool> stopped{false};
  const Moment moment = Asked();
  const bool now = moment.count > 0 && std::strcmp(moment.call, call) == 0 && IsTemporary(path) &&
                   !stopped.exchange(true);
  if (now && !moment.after) Stop(call);
  const int result = real();
  if (now && moment.after) Stop(call);
  return result;
}

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int unlink(const char* path) {
  static const auto real = Real<int(const char*)>("unlink");
  return AroundCall("unlink", path, [&] { return real(path); });
}

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  static const auto real = Real<int(int)>("fsync");
  return AroundCall("fsync", PathOf(fd).c_str(), [&] { return real(fd); });
}

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  static const auto real = Real<int(const char*, const char*)>("rename");
  return AroundCall("rename", from, [&] { return real(from, to); });
}
