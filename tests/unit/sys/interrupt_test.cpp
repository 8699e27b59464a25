// The interrupt handler removes a pending temporary file (and its folder) before the program
// ends, so an interrupted save leaves no copy of a secret.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/emulator.h"
#include "sys/files.h"
#include "sys/interrupt.h"

namespace orvex::sys {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(InterruptTest, APendingTemporaryFileIsRemovedOnTheSignalsThatEndTheProgram) {
  testsupport::TempDir dir;
  const fs::path folder = dir.path() / ".orvex.tmp-abc123";
  const fs::path file = folder / ".orvex";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    fs::create_directories(folder);
    std::ofstream(file) << R"({"api_key": "orx_live_secret"})";
    EXPECT_EXIT(
        {
          installInterruptHandler();
          setInterruptRemoval(file.string(), folder.string());
          ::raise(signal);
        },
        ::testing::ExitedWithCode(128 + signal), "");
    EXPECT_TRUE(entries(dir.path()).empty());
  }

  // Once cleared, nothing is removed.
  fs::create_directories(folder);
  EXPECT_EXIT(
      {
        installInterruptHandler();
        setInterruptRemoval(file.string(), folder.string());
        clearInterruptRemoval();
        ::raise(SIGTERM);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_TRUE(fs::exists(folder));
}

TEST(InterruptTest, ASaveKilledWhileWritingLeavesNoTemporaryFile) {
  // A file size limit of zero kills the writer (SIGXFSZ) at its first byte, as a kill -9 in
  // the middle of the write would: nothing the program could clean up after.
  testsupport::TempDir dir;
  const std::string existing = (dir.path() / "config").string();
  std::ofstream(existing) << "old";
  for (const std::string& target : {existing, (dir.path() / "new").string()}) {
    SCOPED_TRACE(target);
    EXPECT_EXIT(
        {
          struct rlimit none {};
          ::setrlimit(RLIMIT_FSIZE, &none);
          (void)writeFileAtomic(target, R"({"api_key": "orx_live_secret"})", 0600);
          _exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"config"});
  }
}

}  // namespace
}  // namespace orvex::sys
