// The template family: `template` lists the catalogue, `template info` shows one template and
// `template deploy` creates an instance of one.
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/command.h"
#include "sdk/records/templates.h"
#include "sys/error.h"

namespace orvex::sdk {
class Client;  // sdk/client.h
}

namespace orvex::cmd {

std::unique_ptr<Command> newTemplateInfoCommand();
std::unique_ptr<Command> newTemplateDeployCommand();

// The catalogue's template whose slug is exactly `slug` (letter case counts); ends the run
// with "Template %q not found" when there is none.
sdk::Template findTemplate(const sdk::Client& client, const std::string& slug);

// Where the UTF-8 character that byte `at` falls in starts (at itself when it starts one, or
// is at the end): at most three bytes back, however malformed the text.
std::size_t characterStart(std::string_view text, std::size_t at);

// `text` cut to at most `width` bytes, its end replaced by "…" when cut. The cut never splits
// a UTF-8 character: it moves back to the character's start (at most three bytes, however
// malformed the text).
std::string truncate(std::string_view text, std::size_t width);

// The --var values of `template deploy` by key, each split at its first "=" (the key may be
// empty); a later value for a key replaces an earlier one. A value without "=" is an error
// (dropping it would deploy with a setting other than the one asked for); the error names the
// occurrence, not the text, which may be a secret.
Result<std::map<std::string, std::string>> parseTemplateVars(const std::vector<std::string>& vars);

// One answer to a question, read from the reader all questions share: the line without its
// line feed, or what came before the input ended (maybe nothing; `ended` tells whether a line
// feed came). Of a line longer than term::kMaxAnswerLine bytes the text read up to the limit
// answers (back to a character's start), and the rest of the line is skipped.
std::string readAnswerLine(std::istream& in, bool& ended);

// A template's tags as they are listed: joined with ", ".
std::string joinedTags(const std::vector<std::string>& tags);

}  // namespace orvex::cmd
