// File helpers: atomic replacement (permissions, owner, links, and failures that leave the
// target as it was), reads of regular files only, directory creation and complete writes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/test_files.h"

#include "support/emulator.h"
#include "support/unprivileged.h"
#include "sys/files.h"

namespace orvex::sys {
namespace {

namespace fs = std::filesystem;
using testsupport::UnprivilegedScope;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldMask_ = ::umask(022);
    fs::permissions(dir_.path(), fs::perms(0755));  // reachable for the unprivileged scope
  }
  void TearDown() override { ::umask(oldMask_); }

  std::string path(const std::string& rel) const { return (dir_.path() / rel).string(); }

  static void writeFile(const std::string& path, const std::string& content, mode_t mode) {
    testsupport::writeTestFile(path, content, mode);
  }

  static std::string readFile(const std::string& path) { return testsupport::readTestFile(path); }

  static struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
  }

  static std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  testsupport::TempDir dir_;
  mode_t oldMask_ = 022;
};

TEST_F(FilesTest, AtomicWriteGivesNewFilesTheirModeAndKeepsThoseOfReplacedFiles) {
  ::umask(077);  // the mode must not depend on the umask
  const std::string fresh = path("fresh");
  ASSERT_TRUE(writeFileAtomic(fresh, "new", 0640));
  EXPECT_EQ(statOf(fresh).st_mode & 07777, 0640u);

  const std::string shared = path("shared");
  writeFile(shared, "old", 0640);
  const uid_t owner = UnprivilegedScope::actingUser();  // another user's file when run as root
  ASSERT_EQ(::chown(shared.c_str(), owner, -1), 0);
  ASSERT_TRUE(writeFileAtomic(shared, "replaced", 0600));
  EXPECT_EQ(statOf(shared).st_mode & 07777, 0640u);
  EXPECT_EQ(statOf(shared).st_uid, owner);
  EXPECT_EQ(readFile(shared), "replaced");
  EXPECT_EQ(entries(path("")), (std::set<std::string>{"fresh", "shared"}));
}

TEST_F(FilesTest, SymbolicLinkIsKeptAndItsTargetRewrittenButADanglingOneIsReplaced) {
  const std::string target = path("dotfiles/settings.json");
  writeFile(target, "old", 0600);
  fs::create_symlink(target, path("link"));
  ASSERT_TRUE(writeFileAtomic(path("link"), "new", 0600));
  EXPECT_TRUE(fs::is_symlink(path("link")));
  EXPECT_EQ(readFile(target), "new");

  fs::create_symlink(path("nowhere"), path("dangling"));
  ASSERT_TRUE(writeFileAtomic(path("dangling"), "file", 0600));
  EXPECT_FALSE(fs::is_symlink(path("dangling")));
  EXPECT_EQ(readFile(path("dangling")), "file");
  EXPECT_FALSE(fs::exists(path("nowhere")));

  // Told not to follow, it writes nothing through either link.
  for (const char* link : {"link", "dangling2"}) {
    SCOPED_TRACE(link);
    if (!fs::is_symlink(path(link))) fs::create_symlink(path("nowhere"), path(link));
    Status refused =
        writeFileAtomic(path(link), "through", 0600, ExistingMode::Keep, LinkAtPath::Refuse);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "open " + path(link) + ": Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(path(link)));
  }
  EXPECT_EQ(readFile(target), "new");
  EXPECT_FALSE(fs::exists(path("nowhere")));
}

TEST_F(FilesTest, FailedAtomicWriteLeavesTheTargetAndNoTemporaryFile) {
  struct Case {
    const char* name;
    mode_t dirMode;
    mode_t fileMode;
    std::string message;  // the folder or the file: whichever the user has to fix
  };
  const std::string dir = path("locked");
  const std::string file = dir + "/settings";
  const Case cases[] = {
      {"read-only directory", 0555, 0666,
       "cannot create files in folder " + dir + ": Permission denied"},
      {"read-only file", 0777, 0444, "open " + file + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms(0755));
    writeFile(file, "keep me", c.fileMode);
    ASSERT_EQ(::chown(file.c_str(), UnprivilegedScope::actingUser(), -1), 0);
    fs::permissions(dir, fs::perms(c.dirMode));

    Status written;
    {
      UnprivilegedScope unprivileged;
      if (!unprivileged.ok()) GTEST_SKIP() << "cannot drop privileges";
      written = writeFileAtomic(file, "lost", 0600);
    }

    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), c.message);
    EXPECT_TRUE(hasErrno(written.error(), EACCES));
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(file, fs::perms(0600));
    EXPECT_EQ(readFile(file), "keep me");
    EXPECT_EQ(entries(dir), std::set<std::string>{"settings"});
    fs::remove_all(dir);
  }

  fs::create_directories(path("folder"));
  Status written = writeFileAtomic(path("folder"), "x", 0600);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "open " + path("folder") + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(path("folder")));
}

// A save killed outright (kill -9) between naming its file and renaming it leaves a folder
// with a copy of the secret; the next save of that file removes it, and only what is surely
// such a leftover: this user's, named as a save names it, old, and not locked by a live save.
TEST_F(FilesTest, ASaveRemovesTheLeftoversOfKilledSaves) {
  const std::string target = path(".orvex");
  writeFile(target, "old", 0600);
  auto leftover = [&](const std::string& folder, bool withFile, bool old,
                      const std::string& other = "") {
    fs::create_directories(path(folder));
    fs::permissions(path(folder), fs::perms(0700));
    if (withFile) writeFile(path(folder + "/.orvex"), R"({"api_key":"orx_live_k"})", 0600);
    if (!other.empty()) writeFile(path(folder + "/" + other), "mine", 0600);
    if (old) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 120, 0}};
      EXPECT_EQ(::utimensat(AT_FDCWD, path(folder).c_str(), times, 0), 0);
    }
  };
  leftover(".orvex.tmp-Ab3xY9", true, true);           // killed after naming its file
  leftover("..orvex.tmp-q1W2e3", true, true);          // named as earlier builds named it
  leftover(".orvex.tmp-000000", false, true);          // killed before writing
  leftover(".orvex.tmp-Fresh1", true, false);          // a save that may be under way
  leftover(".orvex.tmp-Lockd1", true, true);           // a live save holds it
  leftover(".orvex.tmp-More11", true, true, "notes");  // the copy goes, the rest stays
  leftover(".orvex.tmp-toolong", true, true);
  leftover(".config.tmp-Ab3xY9", true, true);  // another file's
  int held = ::open(path(".orvex.tmp-Lockd1").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::set<std::string> kept = {".orvex",
                                ".orvex.tmp-Fresh1",
                                ".orvex.tmp-Lockd1",
                                ".orvex.tmp-More11",
                                ".orvex.tmp-toolong",
                                ".config.tmp-Ab3xY9"};
  if (::geteuid() == 0) {  // another user's folder, as only an administrator can make it
    leftover(".orvex.tmp-Other1", true, true);
    ASSERT_EQ(::chown(path(".orvex.tmp-Other1").c_str(), UnprivilegedScope::actingUser(), -1), 0);
    kept.insert(".orvex.tmp-Other1");
  }

  ASSERT_TRUE(writeFileAtomic(target, "new", 0600));
  EXPECT_EQ(entries(path("")), kept);
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(entries(path(".orvex.tmp-More11")), std::set<std::string>{"notes"});
  ::close(held);
}

TEST_F(FilesTest, ReadWholeFileReadsRegularFilesOnly) {
  const std::string big(20000, 'x');  // more than one read
  writeFile(path("big"), big + std::string("\0end", 4), 0644);
  Result<std::string> text = readWholeFile(path("big"));
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(*text, big + std::string("\0end", 4));

  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);  // would block a plain read forever
  fs::create_directories(path("folder"));
  struct Case {
    std::string path;
    std::string message;
    int code;
  };
  const Case cases[] = {
      {path("missing"), "open " + path("missing") + ": No such file or directory", ENOENT},
      {path("folder"), "read " + path("folder") + ": Is a directory", EISDIR},
      {path("pipe"), "read " + path("pipe") + ": Invalid argument", EINVAL},
  };
  for (const Case& c : cases) {
    Result<std::string> failed = readWholeFile(c.path);
    ASSERT_FALSE(failed) << c.path;
    EXPECT_EQ(failed.error().message(), c.message);
    EXPECT_TRUE(hasErrno(failed.error(), c.code)) << c.path;
  }
}

TEST_F(FilesTest, MakeDirsCreatesMissingParentsAndRefusesAFileInTheWay) {
  const std::string deep = path("a/b/c");
  ASSERT_TRUE(makeDirs(deep, 0700));
  EXPECT_EQ(statOf(path("a")).st_mode & 07777, 0700u);
  EXPECT_EQ(statOf(deep).st_mode & 07777, 0700u);
  EXPECT_TRUE(makeDirs(deep, 0700));  // already there

  writeFile(path("a/file"), "", 0644);
  Status made = makeDirs(path("a/file/d"), 0700);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(), "mkdir " + path("a/file") + ": Not a directory");
  EXPECT_TRUE(hasErrno(made.error(), ENOTDIR));
  made = makeDirs(path("a/file"), 0700);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(), "mkdir " + path("a/file") + ": Not a directory");

  // Links in the way say what they are, not "File exists".
  fs::create_symlink(path("loop"), path("loop"));
  made = makeDirs(path("loop/orvex"), 0700);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(),
            "mkdir " + path("loop") + ": Too many levels of symbolic links");
  fs::create_symlink(path("nowhere"), path("dangling"));
  made = makeDirs(path("dangling/orvex"), 0700);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(),
            "mkdir " + path("dangling") + ": a symbolic link to nothing is in the way");
}

TEST(WriteAllTest, DeliversEverythingAndReportsAFailure) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string content(1 << 20, 'z');  // far more than the pipe holds at once
  std::string received;
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<size_t>(n));
    }
  });
  EXPECT_TRUE(writeAll(fds[1], content));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(received, content);

  errno = 0;
  EXPECT_FALSE(writeAll(-1, "x"));
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace orvex::sys
