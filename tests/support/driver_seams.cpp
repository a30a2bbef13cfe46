// The library preloaded into the driver for the seams of driver_seams.h. It stands in front
// of the C library's read, pread, write and writev and hands every call on unchanged, except at the
// moment a seam asks for. It is built without the sanitizers: it only passes calls on, to the
// sanitizers' own interceptors where the driver has them.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/driver_seams.h"

namespace htmltitles::test {
namespace {

// Read once as the library is loaded, before the driver starts a thread, and in plain arrays:
// the driver's sanitizers see nothing of this library, so no thread may be the first to touch
// the settings, nor reach the driver's own copies of the standard library's code through them.
struct Settings {
  char stall_name[256];
  char stall_cue[4096];
  int signal;
  int signal_fd;
  long signal_at;
} settings;

// The C library's functions, or the sanitizers' in front of them.
using ReadFunction = ssize_t(int, void*, size_t);
using PreadFunction = ssize_t(int, void*, size_t, off_t);
using WriteFunction = ssize_t(int, const void*, size_t);
using WritevFunction = ssize_t(int, const iovec*, int);
ReadFunction* next_read;
PreadFunction* next_pread;
WriteFunction* next_write;
WritevFunction* next_writev;

// The next function of the name, looked up where a call comes before the library's settings
// are read, as from another library's start.
template <typename Function>
Function* Next(Function*& next, const char* name) {
  if (next == nullptr) {
    next = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
  }
  return next;
}

void CopySetting(const char* name, char* to, std::size_t room) {
  if (const char* value = std::getenv(name)) {
    std::snprintf(to, room, "%s", value);
  }
}

__attribute__((constructor)) void ReadSettings() {
  Next(next_read, "read");
  Next(next_pread, "pread");
  Next(next_write, "write");
  Next(next_writev, "writev");
  CopySetting(kStallReadingOf, settings.stall_name, sizeof settings.stall_name);
  CopySetting(kStallCue, settings.stall_cue, sizeof settings.stall_cue);
  if (const char* when = std::getenv(kSignalBeforeWrite)) {
    std::sscanf(when, "%d:%d:%ld", &settings.signal, &settings.signal_fd, &settings.signal_at);
  }
}

bool NamesTheStalledFile(int fd) {
  const std::size_t name_length = std::strlen(settings.stall_name);
  if (name_length == 0) {
    return false;
  }
  // The thread's own table: a thread that reads ahead may have one of its own.
  char link[64];
  std::snprintf(link, sizeof link, "/proc/thread-self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path);
  if (length <= 0) {
    return false;
  }
  const std::size_t path_length = static_cast<std::size_t>(length);
  return path_length > name_length && path[path_length - name_length - 1] == '/' &&
         std::memcmp(path + path_length - name_length, settings.stall_name, name_length) == 0;
}

[[noreturn]] void StallForEver() {
  if (settings.stall_cue[0] != '\0') {
    const int fd = open(settings.stall_cue, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
    }
  }
  for (;;) {
    pause();
  }
}

std::atomic<long> writes_to_fd{0};

void SignalBeforeWrite(int fd) {
  if (settings.signal != 0 && fd == settings.signal_fd &&
      writes_to_fd.fetch_add(1) + 1 == settings.signal_at) {
    raise(settings.signal);
  }
}

}  // namespace
}  // namespace htmltitles::test

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using namespace htmltitles::test;
  if (NamesTheStalledFile(fd)) {
    StallForEver();
  }
  return Next(next_read, "read")(fd, buffer, count);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  using namespace htmltitles::test;
  if (NamesTheStalledFile(fd)) {
    StallForEver();
  }
  return Next(next_pread, "pread")(fd, buffer, count, offset);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  using namespace htmltitles::test;
  SignalBeforeWrite(fd);
  return Next(next_write, "write")(fd, buffer, count);
}

extern "C" ssize_t writev(int fd, const iovec* pieces, int count) {
  using namespace htmltitles::test;
  SignalBeforeWrite(fd);
  return Next(next_writev, "writev")(fd, pieces, count);
}
