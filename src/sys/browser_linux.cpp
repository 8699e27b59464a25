/*
 * Prefers the $BROWSER command and falls back to xdg-open when it is unset or yields no words.
 */
#include "sys/browser.h"

namespace orvex::sys {

std::vector<std::string> browserCommand(const std::string& url, const VariableReader& variable) {
  std::string browser = variable("BROWSER");
  if (!browser.empty()) {
    auto argv = browserCommandFromVariable(browser, url);
    if (!argv.empty()) return argv;
  }
  return {"xdg-open", url};
}

}  // namespace orvex::sys
