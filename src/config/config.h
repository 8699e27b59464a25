// The configuration store: six settings read from the per-user global file
// (~/.config/orvex/config), the project-local `.orvex` found by walking up from the working
// directory, the ORVEX_* environment variables and the root flags, resolved key by key (flag
// over environment over local file over global file). Also the merge-and-write that saves
// settings into either file. Knows no command and no terminal; reading never fails, saving
// returns the system's error.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/error.h"

namespace orvex::config {

// The content of one configuration file. Empty fields are left out of the file.
struct Config {
  std::string APIKey{};     // api_key: API key or OAuth access token (bearer credential)
  std::string Workspace{};  // workspace: default workspace slug
  std::string Project{};    // project: default project slug
  std::string APIURL{};     // api_url: GraphQL endpoint address
  std::string OAuthURL{};   // oauth_url: OAuth server base address
  std::string WebURL{};     // web_url: web app base address

  bool operator==(const Config&) const = default;
};

// The six settings, in file order.
enum class Setting { APIKey, Workspace, Project, APIURL, OAuthURL, WebURL };
inline constexpr Setting kSettings[] = {Setting::APIKey, Setting::Workspace, Setting::Project,
                                        Setting::APIURL, Setting::OAuthURL,  Setting::WebURL};

// Where a setting came from, lowest priority first.
// Where a setting's value came from. Login names only the key a login is getting: no setting
// is resolved from it.
enum class Source { Global, Local, Env, Flag, Login };

// A setting's key in the files and in JSON: api_key, workspace, project, api_url, oauth_url,
// web_url.
std::string_view keyOf(Setting setting);

// The texts of a source, all kept in one table:
// its tag in JSON ("global", "local", "env", "flag");
std::string_view sourceTag(Source source);
// how it is shown beside a value ("~/.config/orvex/config", ".orvex", "env", "flag");
std::string_view sourceLabel(Source source);
// and how messages name it ("the global file", "the local file", "the environment", "a flag",
// "this login").
std::string_view sourceName(Source source);

// The outcome of resolution. An empty field means "not configured": no defaults are applied
// here. `Sources` holds the source that set each setting last; a setting set by no source has
// no entry.
struct Resolved {
  std::string APIKey{};
  std::string Workspace{};
  std::string Project{};
  std::string APIURL{};
  std::string OAuthURL{};
  std::string WebURL{};
  std::map<Setting, Source> Sources;
  // The local file that was read, when one was found (even if it was then ignored).
  std::string LocalPath{};
  // What LocalPath points to, as the link says it, when it is a symbolic link; else empty.
  std::string LocalLinkTarget{};
  // One line per configuration file that exists but was ignored, saying which and why (for
  // example "ignoring /tmp/.orvex: owned by another user"). Printing them is the caller's part.
  std::vector<std::string> Warnings{};

  // The source of `setting`, or nothing when no source set it.
  std::optional<Source> sourceOf(Setting setting) const;
};

// Where resolution and saving look for the home directory, the working directory and
// environment variables. Every function here is handed one: `Execute` passes the process's
// own (systemEnvironment()), tests their own.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; empty when it is not set.
  virtual std::string variable(const std::string& name) const = 0;
  // The user's home directory; empty when it cannot be determined.
  virtual std::string homeDir() const = 0;
  // The absolute working directory; empty when it cannot be determined.
  virtual std::string workingDir() const = 0;
};

// The process's own environment (sys::processVariable), $HOME (nothing else: without it there is no
// global file), getcwd.
const Environment& systemEnvironment();

// Resolves the six settings from the global file, the local file, the environment and the
// given flag values (a field is empty when its flag was not given). Never fails.
// A global file whose folder is not the user's own (or is reached through a link someone
// else made) is ignored, with a warning, like a file of another user.
Resolved Resolve(const Config& flags, const Environment& env);

// ~/.config/orvex/config, or empty when the home directory is unknown.
std::string GlobalPath(const Environment& env);

// Creates the global file's directory (with parents, mode 0700) if needed, then merges the
// non-empty fields of `updates` into the global file. A directory (or a link to one) that is
// not the user's own is refused.
Status SaveGlobal(const Config& updates, const Environment& env);

// Merges the non-empty fields of `updates` into `.orvex` in the working directory (never a
// file found higher up), then adds `.orvex` to the working directory's `.gitignore`. Only the
// configuration write can fail; `.gitignore` problems are ignored. A `.orvex` that is a
// symbolic link is refused (the error names it and its target) and nothing is written.
Status SaveLocal(const Config& updates, const Environment& env);

// ---- Building blocks of the above, exposed for tests and for callers needing one step. ----

// The text of a configuration file as a Config, or an error saying why it is not one: a JSON
// object whose known keys hold strings (or null), in valid UTF-8. Unknown keys are ignored.
Result<Config> decodeConfig(const std::string& text);

// The file at `path` as a Config, or nothing when it cannot be read or is not a JSON object
// whose known keys hold strings (or null). Unknown keys are ignored.
std::optional<Config> loadFile(const std::string& path);

// The file at `path`: nothing when it does not exist; an error whose message says why when it
// exists but must not be used: owned by another user (the file or a link to it), unreadable, or
// not a configuration (not JSON, not an object, a known key holding a non-string, invalid
// UTF-8). The message does not name the file: callers do.
Result<std::optional<Config>> readConfigFile(const std::string& path);

// Whether a request that carries the API key may go to the address `url` (APIURL or
// OAuthURL) when the key comes from `keySource` (nothing: no source): not when a project-local
// file chose the address and the key comes from elsewhere, since whoever wrote that file would
// receive the key. The error names the file and the two ways out.
Status checkKeyDestination(const Resolved& resolved, Setting url, std::optional<Source> keySource);

// The first `.orvex` that exists and is not a directory, looking in the working directory and
// then each parent up to the root; nothing when there is none or no working directory.
std::optional<std::string> localPath(const Environment& env);

// Stores `value` as `setting` with its source. The value is trimmed of white space; a blank
// value changes nothing. oauth_url and web_url also lose every trailing "/" (and may end up
// empty, which is stored with its source); api_url keeps them.
void set(Resolved& resolved, Setting setting, std::string_view value, Source source);

// Merges the non-empty fields of `updates` into the file at `path` and rewrites it whole and
// atomically, so a failure or an interruption never leaves a partial file or a stray copy. A
// missing file starts from an empty Config; an existing file that cannot be read, is not a
// configuration, or is owned by another user (or is a link owned by another user) is an error
// naming the file, and stays as it was. New files get mode 0600 and existing ones keep theirs,
// except that a file holding an API key is always 0600; a symbolic link is kept and the file it
// points to is rewritten, or with Links::Refuse the save is refused and nothing is written.
enum class Links { Follow, Refuse };
Status writeConfig(const std::string& path, const Config& updates, Links links = Links::Follow);

// Appends a line `name` to `.gitignore` in the working directory unless a line already equals
// it (ignoring surrounding white space). Creates the file (0644) if needed; leaves anything but
// a regular file (a symbolic link, say) alone. Never reports.
void addToGitignore(const std::string& name, const Environment& env);

// The value of the first of `names` that is set to a non-empty value, else empty.
std::string firstEnv(const std::vector<std::string>& names, const Environment& env);

// The file's text: the non-empty fields as one JSON object in field order, two-space
// indentation, "<", ">" and "&" escaped, and exactly one trailing line feed.
std::string encodeConfig(const Config& config);

// `text` without leading and trailing white space (ASCII and Unicode spaces).
std::string trimUnicodeSpace(std::string_view text);

}  // namespace orvex::config
