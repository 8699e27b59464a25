#include "sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

}  // namespace

Error systemError(std::string_view op, const std::string& path, int code) {
  std::string message = std::string(op) + " " + path + ": " + std::strerror(code);
  return Error::withDetail(std::move(message), SystemErrno{code});
}

bool hasErrno(const Error& error, int code) {
  const SystemErrno* e = error.detail<SystemErrno>();
  return e != nullptr && e->code == code;
}

Result<std::string> readWholeFile(const std::string& path) {
  // O_NONBLOCK keeps a named pipe from blocking the open; it is refused just below.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return fail(systemError("open", path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(systemError("stat", path, errno));
  if (S_ISDIR(st.st_mode)) return fail(systemError("read", path, EISDIR));
  if (!S_ISREG(st.st_mode)) return fail(systemError("read", path, EINVAL));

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

Status writeFileAtomic(const std::string& path, std::string_view content, mode_t newMode) {
  // Renaming over a symbolic link would replace the link with a plain file; rewrite the file
  // it points to instead, as an in-place write would. A dangling link is replaced.
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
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
    mode = st.st_mode & 07777;
  }

  std::string tempPath = target + ".tmp-XXXXXX";
  FileDescriptor fd(::mkstemp(tempPath.data()));
  if (fd.get() < 0) return fail(systemError("open", path, errno));
  auto abandon = [&](std::string_view op, int code) {
    ::unlink(tempPath.c_str());
    return fail(systemError(op, path, code));
  };
  ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
  if (::fchmod(fd.get(), mode) != 0) return abandon("chmod", errno);
  // Keep the owner too when allowed (an administrator saving a user's file); an ordinary
  // user cannot give a file away, and then the file is theirs as after any editor's save.
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    [[maybe_unused]] int ignored = ::fchown(fd.get(), st.st_uid, st.st_gid);
  }
  if (!writeAll(fd.get(), content)) return abandon("write", errno);
  if (::fsync(fd.get()) != 0) return abandon("sync", errno);
  if (fd.close() != 0) return abandon("close", errno);
  if (::rename(tempPath.c_str(), target.c_str()) != 0) return abandon("rename", errno);
  syncDir(parentDir(target));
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
    if (code == EEXIST && ::stat(p.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      code = ENOTDIR;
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
