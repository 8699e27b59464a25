// The template family: `template` lists the catalogue, `template info` shows one template and
// `template deploy` creates an instance of one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/command.h"
#include "sdk/client.h"

namespace orvex::cmd {

std::unique_ptr<Command> newTemplateInfoCommand();

// The catalogue's template whose slug is exactly `slug` (letter case counts); ends the run
// with "Template %q not found" when there is none.
sdk::Template findTemplate(const sdk::Client& client, const std::string& slug);

// `text` cut to at most `width` bytes, its end replaced by "…" when cut. The cut never splits
// a UTF-8 character: it moves back to the character's start.
std::string truncate(std::string_view text, std::size_t width);

// A template's tags as they are listed: joined with ", ".
std::string joinedTags(const std::vector<std::string>& tags);

}  // namespace orvex::cmd
