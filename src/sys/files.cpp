#include "sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sys/interrupt.h"

namespace orvex::sys {
namespace {

// Closes a descriptor on every path out of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and returns close's result (0 or -1 with errno set).
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

std::string parentDir(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

// Makes a completed rename durable. Some file systems cannot sync a directory; the new file is
// in place either way, so failures here are not reported.
void syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A file without a name in `dir` (Linux O_TMPFILE), or -1 with errno set. Where the system or
// the file system has none, errno is EOPNOTSUPP (or EISDIR/EINVAL on older kernels).
int openUnnamed(const std::string& dir) {
#ifdef O_TMPFILE
  return ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
  (void)dir;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Gives the unnamed file open at `fd` the name `path`: 0, or the errno value (EEXIST when the
// name is taken).
int linkUnnamed(int fd, const std::string& path) {
#ifdef O_TMPFILE
  // AT_EMPTY_PATH needs a privilege; /proc/self/fd works for everyone where /proc is mounted.
  if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
#else
  (void)fd;
  (void)path;
  return EOPNOTSUPP;
#endif
}

// The start of the temporary folder names for the file `name`: "." and the name, without a
// second dot for a name that is hidden already (".orvex" gives ".orvex.tmp-").
std::string temporaryPrefix(const std::string& name) {
  return (name.starts_with('.') ? name : "." + name) + ".tmp-";
}

// Whether `entry` is named as a temporary folder for `name` is: the prefix and the six letters
// and digits mkdtemp puts in place of XXXXXX. Builds before this one doubled the dot of a
// hidden name; their leftovers count too.
bool isTemporaryFolder(std::string_view entry, const std::string& name) {
  for (const std::string& prefix : {temporaryPrefix(name), "." + name + ".tmp-"}) {
    if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix)) continue;
    std::string_view suffix = entry.substr(prefix.size());
    if (std::all_of(suffix.begin(), suffix.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        })) {
      return true;
    }
  }
  return false;
}

// A save holds its temporary folder locked (flock, which the system releases when the process
// ends, however it ends) from just after making it until it is gone. A folder is only taken
// for a leftover once it has stood this long, which covers the moment between making and
// locking it.
constexpr std::time_t kLeftoverAge = 60;

// Removes what saves of `name` in `dir` that were killed left behind: folders of this user,
// named as the temporary folders of `name` are, untouched for kLeftoverAge and locked by no
// one. The file of that name inside (a copy of a secret, perhaps) goes; a folder that holds
// anything else stays. Best effort: a save goes on whatever happens here.
void removeLeftovers(const std::string& dir, const std::string& name) {
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(folder)) {
    if (!isTemporaryFolder(entry->d_name, name)) continue;
    FileDescriptor leftover(
        ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (leftover.get() < 0 || ::fstat(leftover.get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || now - st.st_mtime < kLeftoverAge ||
        ::flock(leftover.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    ::unlinkat(leftover.get(), name.c_str(), 0);
    ::unlinkat(::dirfd(folder), entry->d_name, AT_REMOVEDIR);
  }
  ::closedir(folder);
}

// Holds the signals that end the program while alive, so no interrupt falls between making a
// temporary folder and registering its removal; one that arrives meanwhile is handled after.
class HeldInterrupts {
 public:
  HeldInterrupts() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;
  ~HeldInterrupts() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

// A temporary name for the file `name` in `dir`: `<dir>/.<name>.tmp-XXXXXX/<name>` (one dot
// for a hidden name), in a new folder only the user can enter, locked while it exists. An
// interrupt removes it; on destruction whatever is left of it is removed.
struct TemporaryName {
  std::string dir;
  std::string file;  // cleared once the file has been renamed away
  int lock = -1;     // the folder, open and locked

  // Fills `slot`; false with errno set when the folder cannot be made.
  static bool create(std::optional<TemporaryName>& slot, const std::string& parent,
                     const std::string& name) {
    std::string pattern = parent + "/" + temporaryPrefix(name) + "XXXXXX";
    HeldInterrupts held;
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    slot.emplace();
    slot->dir = pattern;
    slot->file = pattern + "/" + name;
    setInterruptRemoval(slot->file, slot->dir);
    slot->lock = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (slot->lock >= 0) ::flock(slot->lock, LOCK_EX | LOCK_NB);
    return true;
  }
  TemporaryName() = default;
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!file.empty()) ::unlink(file.c_str());
    if (!dir.empty()) ::rmdir(dir.c_str());
    clearInterruptRemoval();
    if (lock >= 0) ::close(lock);
  }
};

}  // namespace

Error systemError(std::string_view op, const std::string& path, int code) {
  std::string message = std::string(op) + " " + path + ": " + std::strerror(code);
  return Error::withDetail(std::move(message), SystemErrno{code});
}

bool hasErrno(const Error& error, int code) {
  const SystemErrno* e = error.detail<SystemErrno>();
  return e != nullptr && e->code == code;
}

Result<std::string> readWholeFile(const std::string& path, struct stat* info) {
  // O_NONBLOCK keeps a named pipe from blocking the open; it is refused just below.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return fail(systemError("open", path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(systemError("stat", path, errno));
  if (S_ISDIR(st.st_mode)) return fail(systemError("read", path, EISDIR));
  if (!S_ISREG(st.st_mode)) return fail(systemError("read", path, EINVAL));
  if (info != nullptr) *info = st;

  std::string content;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError("read", path, errno));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  return content;
}

Status writeFileAtomic(const std::string& path, std::string_view content, mode_t newMode,
                       ExistingMode existing, LinkAtPath links) {
  // Renaming over a symbolic link would replace the link with a plain file; rewrite the file
  // it points to instead, as an in-place write would. A dangling link is replaced.
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (links == LinkAtPath::Refuse) return fail(systemError("open", path, ELOOP));
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (!ec) target = real.string();
  }

  mode_t mode = newMode;
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return fail(systemError("open", path, EISDIR));
    // A file the user made read-only stays as it is, as it would with an in-place write.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return fail(systemError("open", path, errno));
    }
    if (existing == ExistingMode::Keep) mode = st.st_mode & 07777;
  }
  const std::string dir = parentDir(target);
  const std::string name = std::filesystem::path(target).filename().string();
  removeLeftovers(dir, name);
  // When the folder refuses new files, the folder is what the user has to fix.
  auto folderError = [&](int code) {
    return fail(systemError("cannot create files in folder", dir, code));
  };

  // The content goes into a file nobody can see until it is complete.
  bool unnamed = true;
  FileDescriptor fd(openUnnamed(dir));
  std::optional<TemporaryName> temp;
  if (fd.get() < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return folderError(errno);
    unnamed = false;
    if (!TemporaryName::create(temp, dir, name)) return folderError(errno);
    fd.reset(::open(temp->file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) return folderError(errno);
  }
  auto failed = [&](std::string_view op, int code) { return fail(systemError(op, path, code)); };
  if (::fchmod(fd.get(), mode) != 0) return failed("chmod", errno);
  // Keep the owner too when allowed (an administrator saving a user's file); an ordinary
  // user cannot give a file away, and then the file is theirs as after any editor's save.
  if (exists && existing == ExistingMode::Keep &&
      (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    [[maybe_unused]] int ignored = ::fchown(fd.get(), st.st_uid, st.st_gid);
  }
  if (!writeAll(fd.get(), content)) return failed("write", errno);
  if (::fsync(fd.get()) != 0) return failed("sync", errno);

  if (unnamed) {
    // A new file gets its only name at once; linking never replaces, so a file that appeared
    // meanwhile is replaced through a temporary name like an existing one.
    int code = exists ? EEXIST : linkUnnamed(fd.get(), target);
    if (code == 0) {
      syncDir(dir);
      return {};
    }
    if (code != EEXIST) return failed("link", code);
    if (!TemporaryName::create(temp, dir, name)) return folderError(errno);
    if (int linked = linkUnnamed(fd.get(), temp->file); linked != 0) {
      return failed("link", linked);
    }
  }
  if (fd.close() != 0) return failed("close", errno);
  if (::rename(temp->file.c_str(), target.c_str()) != 0) return failed("rename", errno);
  temp->file.clear();  // renamed: nothing left to remove but the folder
  syncDir(dir);
  return {};
}

Status makeDirs(const std::string& dir, mode_t mode) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return fail(systemError("mkdir", dir, ENOTDIR));
  }
  std::filesystem::path prefix;
  for (const auto& part : std::filesystem::path(dir)) {
    prefix /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    const std::string p = prefix.string();
    if (::mkdir(p.c_str(), mode) == 0) continue;
    int code = errno;
    if (code == EEXIST) {
      // Something is there already: say what it is rather than "File exists".
      if (::stat(p.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) continue;
        code = ENOTDIR;
      } else if (errno == ENOENT) {
        return fail(Error::withDetail("mkdir " + p + ": a symbolic link to nothing is in the way",
                                      SystemErrno{ENOENT}));
      } else {
        code = errno;  // ELOOP for a symbolic link loop
      }
    }
    return fail(systemError("mkdir", p, code));
  }
  return {};
}

bool writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace orvex::sys
