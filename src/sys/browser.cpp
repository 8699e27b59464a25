/*
 * Turns a $BROWSER value into an argument vector and starts the platform's command through the
 * runner. The address stays within single arguments, so it needs no quoting.
 */
#include "sys/browser.h"

#include <unistd.h>

namespace orvex::sys {

std::vector<std::string> browserCommandFromVariable(const std::string& value,
                                                    const std::string& url) {
  if (value.find('/') != std::string::npos && ::access(value.c_str(), X_OK) == 0) {
    return {value, url};
  }
  std::string entry = value.substr(0, value.find(':'));
  std::vector<std::string> argv;
  std::string word;
  // The added space ends the last word, which would otherwise be lost.
  for (char c : entry + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) argv.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (argv.empty()) return {};
  bool substituted = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    for (size_t at = argv[i].find("%s"); at != std::string::npos; at = argv[i].find("%s", at)) {
      argv[i].replace(at, 2, url);
      // Steps past the inserted address: a "%s" within it would otherwise be replaced again
      // without end.
      at += url.size();
      substituted = true;
    }
  }
  if (!substituted) argv.push_back(url);
  return argv;
}

void openBrowser(const std::string& url, const VariableReader& variable,
                 const ProcessRunner& runner) {
  runner.start(browserCommand(url, variable));
}

}  // namespace orvex::sys
