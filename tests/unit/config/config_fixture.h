// A throwaway home and working directory with a fake environment, so configuration tests
// never read or write the real HOME, working directory or environment variables.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/test_files.h"

#include "config/config.h"
#include "support/fake_environment.h"
#include "support/unprivileged.h"

namespace orvex::config::testing {

namespace fs = std::filesystem;

using testsupport::FakeEnvironment;

using testsupport::UnprivilegedScope;

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldMask_ = ::umask(022);
    std::string pattern = (fs::temp_directory_path() / "orvex-config-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::permissions(root_, fs::perms(0755));
    env.home = (root_ / "home").string();
    env.cwd = (root_ / "work").string();
    fs::create_directories(env.home);
    fs::create_directories(env.cwd);
  }

  void TearDown() override {
    unlockAll(root_);
    fs::remove_all(root_);
    ::umask(oldMask_);
  }

  // Absolute path of `rel` inside the working directory.
  std::string work(const std::string& rel = "") const {
    return rel.empty() ? env.cwd : (fs::path(env.cwd) / rel).string();
  }

  static void writeFile(const std::string& path, const std::string& content, mode_t mode = 0644) {
    testsupport::writeTestFile(path, content, mode);
  }

  static std::string readFile(const std::string& path) { return testsupport::readTestFile(path); }

  static mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }

  static std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  FakeEnvironment env;

 private:
  // Makes every directory writable again so the tree can be removed.
  static void unlockAll(const fs::path& dir) {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.is_directory(ec) && !entry.is_symlink(ec)) unlockAll(entry.path());
    }
  }

  fs::path root_;
  mode_t oldMask_ = 022;
};

}  // namespace orvex::config::testing
