#include "config/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "sys/environment.h"
#include "sys/files.h"
#include "sys/json.h"

namespace orvex::config {
namespace {

constexpr std::string_view kLocalName = ".orvex";

class SystemEnvironment final : public Environment {
 public:
  std::string variable(const std::string& name) const override {
    return sys::processVariable(name.c_str());
  }

  // Only $HOME: without it there is no global file. Guessing another home (the password
  // database's) would read and write a file the environment did not point at.
  std::string homeDir() const override { return variable("HOME"); }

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

// The field of `config` that holds `setting`.
template <typename C>
auto& fieldOf(C& config, Setting setting) {
  switch (setting) {
    case Setting::APIKey:
      return config.APIKey;
    case Setting::Workspace:
      return config.Workspace;
    case Setting::Project:
      return config.Project;
    case Setting::APIURL:
      return config.APIURL;
    case Setting::OAuthURL:
      return config.OAuthURL;
    case Setting::WebURL:
      break;
  }
  return config.WebURL;
}

// Every setting of a configuration, in file order, with its key and field.
template <typename C, typename F>
void forEachField(C& config, F&& visit) {
  for (Setting setting : kSettings) visit(keyOf(setting), fieldOf(config, setting));
}

void setAll(Resolved& resolved, const Config& config, Source source) {
  for (Setting setting : kSettings) set(resolved, setting, fieldOf(config, setting), source);
}

struct SourceTexts {
  std::string_view tag, label, name;
};

SourceTexts textsOf(Source source) {
  switch (source) {
    case Source::Global:
      return {"global", "~/.config/orvex/config", "the global file"};
    case Source::Local:
      return {"local", ".orvex", "the local file"};
    case Source::Env:
      return {"env", "env", "the environment"};
    case Source::Flag:
      return {"flag", "flag", "a flag"};
    case Source::Login:
      break;
  }
  return {"login", "login", "this login"};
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

// True when `text` is well-formed UTF-8 (no stray continuation bytes, overlong forms,
// surrogates or code points beyond U+10FFFF).
bool isValidUTF8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    size_t length = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

// A JSON object whose known keys hold strings (or null) as a Config; unknown keys are ignored.
// The error says what is wrong with the text.
Result<Config> decodeConfig(const std::string& text) {
  constexpr std::string_view kInvalid = "not a valid configuration: ";
  if (!isValidUTF8(text)) return fail(std::string(kInvalid) + "invalid UTF-8");
  Result<sys::Json> parsed = sys::decodeJSON(text);
  if (!parsed) {
    const sys::JSONSyntaxError* syntax = parsed.error().detail<sys::JSONSyntaxError>();
    return fail(
        std::string(kInvalid) + "not valid JSON (" +
        (syntax != nullptr ? "at byte " + std::to_string(syntax->byte) : parsed.error().message()) +
        ")");
  }
  sys::Json& json = *parsed;
  if (!json.is_object()) return fail(std::string(kInvalid) + "not a JSON object");
  Config config;
  std::string wrong;
  forEachField(config, [&](std::string_view key, std::string& field) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return;
    if (it->is_string()) {
      field = it->get<std::string>();
    } else if (wrong.empty()) {
      // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about `"\"" + text` at -O3.
      ((wrong += '"') += key) += "\" holds ";
      (wrong += it->is_number() ? "a number" : std::string("a ") + it->type_name()) +=
          ", not a string";
    }
  });
  if (!wrong.empty()) return fail(std::string(kInvalid) + wrong);
  return config;
}

namespace {

// The reason a system error gives, without the operation and path (they are named by the
// caller); the error itself is kept as the cause.
Error systemReason(const Error& error) {
  const sys::SystemErrno* e = error.detail<sys::SystemErrno>();
  return error.wrapAs(e != nullptr ? std::strerror(e->code) : error.message());
}

}  // namespace

std::string_view keyOf(Setting setting) {
  switch (setting) {
    case Setting::APIKey:
      return "api_key";
    case Setting::Workspace:
      return "workspace";
    case Setting::Project:
      return "project";
    case Setting::APIURL:
      return "api_url";
    case Setting::OAuthURL:
      return "oauth_url";
    case Setting::WebURL:
      break;
  }
  return "web_url";
}

std::string_view sourceTag(Source source) {
  return textsOf(source).tag;
}
std::string_view sourceLabel(Source source) {
  return textsOf(source).label;
}
std::string_view sourceName(Source source) {
  return textsOf(source).name;
}

std::optional<Source> Resolved::sourceOf(Setting setting) const {
  auto it = Sources.find(setting);
  if (it == Sources.end()) return std::nullopt;
  return it->second;
}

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

void set(Resolved& resolved, Setting setting, std::string_view value, Source source) {
  std::string trimmed = trimUnicodeSpace(value);
  if (trimmed.empty()) return;
  if (setting == Setting::OAuthURL || setting == Setting::WebURL) {
    trimmed = trimTrailingSlashes(std::move(trimmed));
  }
  fieldOf(resolved, setting) = std::move(trimmed);
  resolved.Sources[setting] = source;
}

namespace {

// Whether something is at `path` (false when nothing is); an error when it is not the user's
// own, or is a link someone else made: that may point anywhere, even at a file of the user's.
Result<bool> ownPath(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return fail(systemReason(sys::systemError("stat", path, errno)));
  }
  const uid_t user = ::geteuid();
  if (S_ISLNK(st.st_mode) && st.st_uid != user) {
    return fail("a symbolic link owned by another user");
  }
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && target.st_uid != user) {
    return fail("owned by another user");
  }
  return true;
}

// What the symbolic link at `path` points to, as it says it; empty when it is no link.
std::string linkTarget(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return "";
  std::filesystem::path target = std::filesystem::read_symlink(path, ec);
  return ec ? "?" : target.string();
}

// The global file's folder may be a link (dotfiles kept elsewhere), but only to a folder of the
// user's, through a link of the user's: whoever owns the folder can swap the file in it.
Status checkGlobalFolder(const std::string& path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  Result<bool> own = ownPath(dir);
  if (own) return {};
  std::string link = linkTarget(dir);
  return fail("its folder " + dir + (link.empty() ? "" : " (a link to " + link + ")") + ": " +
              own.error().message());
}

}  // namespace

Result<std::optional<Config>> readConfigFile(const std::string& path) {
  const std::optional<Config> absent;
  if (path.empty()) return absent;
  Result<bool> exists = ownPath(path);
  if (!exists) return fail(exists.error());
  if (!*exists) return absent;
  struct stat st {};
  Result<std::string> text = sys::readWholeFile(path, &st);
  if (!text) {
    if (sys::hasErrno(text.error(), ENOENT)) return absent;  // a link to nothing
    return fail(systemReason(text.error()));
  }
  // Checked again on the file that was read, in case the name was swapped meanwhile.
  if (st.st_uid != ::geteuid()) return fail("owned by another user");
  Result<Config> config = decodeConfig(*text);
  if (!config) return fail(config.error());
  return std::optional<Config>(std::move(*config));
}

std::optional<Config> loadFile(const std::string& path) {
  Result<std::optional<Config>> file = readConfigFile(path);
  if (!file) return std::nullopt;
  return *file;
}

Status checkKeyDestination(const Resolved& resolved, Setting url, std::optional<Source> keySource) {
  if (resolved.sourceOf(url) != Source::Local || keySource == Source::Local) return {};
  const std::string flags =
      url == Setting::APIURL ? "--api-url or ORVEX_API_URL" : "--oauth-url or ORVEX_OAUTH_URL";
  // A save refuses to write through a link, so that way out would lead nowhere.
  const std::string ways =
      resolved.LocalLinkTarget.empty()
          ? "Put the key in that file (orvex login --global=false), or give the address with " +
                flags
          : "That file is a symbolic link (to " + resolved.LocalLinkTarget +
                "), which saves do not write through: give the address with " + flags;
  return fail(resolved.LocalPath + " sets " + std::string(keyOf(url)) +
              " but not the API key, which comes from " +
              std::string(keySource ? sourceName(*keySource) : "nowhere") +
              "; the key is not sent to an address chosen by a project file. " + ways);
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

Resolved Resolve(const Config& flags, const Environment& env) {
  Resolved resolved;
  auto load = [&](const std::string& path, Source source) {
    Result<std::optional<Config>> file = readConfigFile(path);
    if (file && *file && source == Source::Global) {
      if (Status folder = checkGlobalFolder(path); !folder) file = fail(folder.error());
    }
    if (!file) {
      resolved.Warnings.push_back("ignored " + path + ": " + file.error().message());
    } else if (*file) {
      setAll(resolved, **file, source);
    }
  };
  load(GlobalPath(env), Source::Global);
  if (std::optional<std::string> path = localPath(env)) {
    resolved.LocalPath = *path;
    resolved.LocalLinkTarget = linkTarget(*path);
    load(*path, Source::Local);
  }
  Config fromEnv{
      .APIKey = env.variable("ORVEX_API_KEY"),
      .Workspace = env.variable("ORVEX_WORKSPACE"),
      .Project = env.variable("ORVEX_PROJECT"),
      .APIURL = env.variable("ORVEX_API_URL"),
      .OAuthURL = firstEnv({"ORVEX_OAUTH_URL", "ORVEX_MCP_URL"}, env),
      .WebURL = env.variable("ORVEX_WEB_URL"),
  };
  setAll(resolved, fromEnv, Source::Env);
  setAll(resolved, flags, Source::Flag);
  return resolved;
}

std::string encodeConfig(const Config& config) {
  sys::Json json = sys::Json::object();
  forEachField(config, [&](std::string_view key, const std::string& value) {
    if (!value.empty()) json[std::string(key)] = value;
  });
  return sys::encodeJSON(json, 2) + "\n";
}

Status writeConfig(const std::string& path, const Config& updates, Links links) {
  if (links == Links::Refuse) {
    // Checked before the file is read: a link to a file that is no configuration (README.md)
    // is best named as the link it is. Another user's link or file is named as such.
    if (Result<bool> own = ownPath(path); !own) {
      return fail(path + ": " + own.error().message());
    }
    if (std::string target = linkTarget(path); !target.empty()) {
      return fail(path + ": a symbolic link to " + target +
                  ", which saves do not write through; replace it with a file of its own");
    }
  }
  // A file that is not ours or not a configuration is left alone: replacing it would drop its
  // other settings (the API key among them) or write into someone else's file.
  Result<std::optional<Config>> file = readConfigFile(path);
  if (!file) {
    if (const Error* cause = file.error().cause()) return fail(*cause);  // the system's own
    return fail(path + ": " + file.error().message());
  }
  Config stored = file->value_or(Config{});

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

  // A key is a secret whatever mode the file had before.
  return sys::writeFileAtomic(
      path, encodeConfig(stored), 0600,
      stored.APIKey.empty() ? sys::ExistingMode::Keep : sys::ExistingMode::Replace,
      links == Links::Refuse ? sys::LinkAtPath::Refuse : sys::LinkAtPath::Follow);
}

Status SaveGlobal(const Config& updates, const Environment& env) {
  std::string path = GlobalPath(env);
  if (path.empty()) {
    return fail("HOME is not set");
  }
  if (Status folder = checkGlobalFolder(path); !folder) {
    return fail(path + ": " + folder.error().message());
  }
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (Status made = sys::makeDirs(dir, 0700); !made) return made;
  return writeConfig(path, updates);
}

Status SaveLocal(const Config& updates, const Environment& env) {
  // A checkout can carry `.orvex` as a link to a tracked file (package.json): writing through
  // it would replace that file with settings, and perhaps the key, ready to be committed.
  Status written = writeConfig(joinPath(env.workingDir(), kLocalName), updates, Links::Refuse);
  if (written) addToGitignore(std::string(kLocalName), env);
  return written;
}

void addToGitignore(const std::string& name, const Environment& env) {
  const std::string path = joinPath(env.workingDir(), ".gitignore");
  // Through a link the line would land in whatever file it points to.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;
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

  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  std::string addition;
  if (!content.empty() && content.back() != '\n') addition += '\n';
  addition += name + "\n";
  // One write so the line lands whole; failures are deliberately ignored.
  [[maybe_unused]] ssize_t written = ::write(fd, addition.data(), addition.size());
  ::close(fd);
}

}  // namespace orvex::config
