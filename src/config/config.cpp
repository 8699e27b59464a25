#include "config/config.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "sys/files.h"
#include "sys/json.h"

namespace orvex::config {
namespace {

constexpr std::string_view kLocalName = ".orvex";

class SystemEnvironment final : public Environment {
 public:
  std::string variable(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
  }

  std::string homeDir() const override {
    if (std::string home = variable("HOME"); !home.empty()) return home;
    // Without $HOME (some service managers and sudo setups) the password database knows.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
      return found->pw_dir;
    }
    return "";
  }

  std::string workingDir() const override {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::current_path(ec);
    return ec ? "" : dir.string();
  }
};

std::string joinPath(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return (std::filesystem::path(dir) / name).string();
}

std::string trimTrailingSlashes(std::string value) {
  while (!value.empty() && value.back() == '/') value.pop_back();
  return value;
}

// The field of `resolved` that holds `key`, or nullptr for an unknown key.
std::string* fieldFor(Resolved& resolved, std::string_view key) {
  if (key == "api_key") return &resolved.APIKey;
  if (key == "workspace") return &resolved.Workspace;
  if (key == "project") return &resolved.Project;
  if (key == "api_url") return &resolved.APIURL;
  if (key == "oauth_url") return &resolved.OAuthURL;
  if (key == "web_url") return &resolved.WebURL;
  return nullptr;
}

// Every key of a configuration, in file order, with its field.
template <typename C, typename F>
void forEachField(C& config, F&& visit) {
  visit("api_key", config.APIKey);
  visit("workspace", config.Workspace);
  visit("project", config.Project);
  visit("api_url", config.APIURL);
  visit("oauth_url", config.OAuthURL);
  visit("web_url", config.WebURL);
}

void setAll(Resolved& resolved, const Config& config, std::string_view source) {
  forEachField(config, [&](std::string_view key, const std::string& value) {
    set(resolved, key, value, source);
  });
}

// The encodings of the white-space code points beyond ASCII: U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
constexpr std::array<std::string_view, 19> kUnicodeSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// The length of the white space that `text` starts (atEnd: ends) with, or 0.
size_t spaceLength(std::string_view text, bool atEnd) {
  if (text.empty()) return 0;
  char c = atEnd ? text.back() : text.front();
  if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return 1;
  auto matches = [&](std::string_view space) {
    return atEnd ? text.ends_with(space) : text.starts_with(space);
  };
  for (std::string_view space : kUnicodeSpaces) {
    if (matches(space)) return space.size();
  }
  return 0;
}

}  // namespace

const Environment& systemEnvironment() {
  static const SystemEnvironment environment;
  return environment;
}

std::string trimUnicodeSpace(std::string_view text) {
  while (size_t n = spaceLength(text, false)) text.remove_prefix(n);
  while (size_t n = spaceLength(text, true)) text.remove_suffix(n);
  return std::string(text);
}

std::string firstEnv(const std::vector<std::string>& names, const Environment& env) {
  for (const std::string& name : names) {
    if (std::string value = env.variable(name); !value.empty()) return value;
  }
  return "";
}

void set(Resolved& resolved, std::string_view key, std::string_view value,
         std::string_view source) {
  std::string* field = fieldFor(resolved, key);
  if (field == nullptr) return;
  std::string trimmed = trimUnicodeSpace(value);
  if (trimmed.empty()) return;
  if (key == "oauth_url" || key == "web_url") trimmed = trimTrailingSlashes(std::move(trimmed));
  *field = std::move(trimmed);
  resolved.Sources[std::string(key)] = std::string(source);
}

std::optional<Config> decodeConfig(const std::string& text) {
  sys::Json json = sys::parseJSON(text);
  if (!json.is_object()) return std::nullopt;
  Config config;
  bool wellFormed = true;
  forEachField(config, [&](std::string_view key, std::string& field) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return;
    if (it->is_string()) {
      field = it->get<std::string>();
    } else {
      wellFormed = false;
    }
  });
  if (!wellFormed) return std::nullopt;
  return config;
}

std::optional<Config> loadFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  Result<std::string> text = sys::readWholeFile(path);
  if (!text) return std::nullopt;
  return decodeConfig(*text);
}

std::optional<std::string> localPath(const Environment& env) {
  std::string start = env.workingDir();
  if (start.empty()) return std::nullopt;
  std::filesystem::path dir = std::filesystem::path(start).lexically_normal();
  if (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();  // "a/b/"
  for (;;) {
    std::string candidate = (dir / kLocalName).string();
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return candidate;
    std::filesystem::path parent = dir.parent_path();
    if (parent.empty() || parent == dir) return std::nullopt;
    dir = std::move(parent);
  }
}

std::string GlobalPath(const Environment& env) {
  std::string home = env.homeDir();
  if (home.empty()) return "";
  return (std::filesystem::path(home) / ".config" / "orvex" / "config").string();
}

Resolved Resolve(const std::string& apiKey, const std::string& workspace,
                 const std::string& project, const std::string& apiURL, const std::string& oauthURL,
                 const std::string& webURL, const Environment& env) {
  Resolved resolved;
  if (std::optional<Config> global = loadFile(GlobalPath(env))) {
    setAll(resolved, *global, "global");
  }
  if (std::optional<std::string> path = localPath(env)) {
    if (std::optional<Config> local = loadFile(*path)) setAll(resolved, *local, "local");
  }
  Config fromEnv{
      .APIKey = env.variable("ORVEX_API_KEY"),
      .Workspace = env.variable("ORVEX_WORKSPACE"),
      .Project = env.variable("ORVEX_PROJECT"),
      .APIURL = env.variable("ORVEX_API_URL"),
      .OAuthURL = firstEnv({"ORVEX_OAUTH_URL", "ORVEX_MCP_URL"}, env),
      .WebURL = env.variable("ORVEX_WEB_URL"),
  };
  setAll(resolved, fromEnv, "env");
  Config fromFlags{apiKey, workspace, project, apiURL, oauthURL, webURL};
  setAll(resolved, fromFlags, "flag");
  return resolved;
}

std::string encodeConfig(const Config& config) {
  sys::Json json = sys::Json::object();
  forEachField(config, [&](std::string_view key, const std::string& value) {
    if (!value.empty()) json[std::string(key)] = value;
  });
  return sys::encodeJSON(json, 2) + "\n";
}

Status writeConfig(const std::string& path, const Config& updates) {
  Config stored;
  if (Result<std::string> text = sys::readWholeFile(path)) {
    // A malformed file is replaced by one holding only the new values.
    stored = decodeConfig(*text).value_or(Config{});
  } else if (!sys::hasErrno(text.error(), ENOENT)) {
    // An existing file that cannot be read would lose its other settings if overwritten.
    return fail(text.error());
  }

  if (!updates.APIKey.empty()) stored.APIKey = updates.APIKey;
  if (!updates.Workspace.empty()) stored.Workspace = updates.Workspace;
  if (!updates.Project.empty()) stored.Project = updates.Project;
  if (!updates.APIURL.empty()) stored.APIURL = trimUnicodeSpace(updates.APIURL);
  if (!updates.OAuthURL.empty()) {
    stored.OAuthURL = trimTrailingSlashes(trimUnicodeSpace(updates.OAuthURL));
  }
  if (!updates.WebURL.empty()) {
    stored.WebURL = trimTrailingSlashes(trimUnicodeSpace(updates.WebURL));
  }

  return sys::writeFileAtomic(path, encodeConfig(stored), 0600);
}

Status SaveGlobal(const Config& updates, const Environment& env) {
  std::string path = GlobalPath(env);
  if (path.empty()) {
    return fail("cannot determine the home directory: $HOME is not set");
  }
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (Status made = sys::makeDirs(dir, 0700); !made) return made;
  return writeConfig(path, updates);
}

Status SaveLocal(const Config& updates, const Environment& env) {
  Status written = writeConfig(joinPath(env.workingDir(), kLocalName), updates);
  if (written) addToGitignore(std::string(kLocalName), env);
  return written;
}

void addToGitignore(const std::string& name, const Environment& env) {
  const std::string path = joinPath(env.workingDir(), ".gitignore");
  std::string content;
  if (Result<std::string> text = sys::readWholeFile(path)) {
    content = std::move(*text);
  } else if (!sys::hasErrno(text.error(), ENOENT)) {
    return;  // cannot tell whether the line is there: better no line than a duplicate
  }

  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    if (trimUnicodeSpace(std::string_view(content).substr(start, end - start)) == name) return;
    start = end + 1;
  }

  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string addition;
  if (!content.empty() && content.back() != '\n') addition += '\n';
  addition += name + "\n";
  // One write so the line lands whole; failures are deliberately ignored.
  [[maybe_unused]] ssize_t written = ::write(fd, addition.data(), addition.size());
  ::close(fd);
}

}  // namespace orvex::config
