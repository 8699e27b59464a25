/*
 * Uses the macOS `open` command and ignores the environment reader, so $BROWSER has no effect.
 */
#include "sys/browser.h"

namespace orvex::sys {

std::vector<std::string> browserCommand(const std::string& url, const VariableReader&) {
  return {"open", url};
}

}  // namespace orvex::sys
