#include "sys/browser.h"

namespace orvex::sys {

std::vector<std::string> browserCommand(const std::string& url,
                                        const std::function<const char*(const char*)>& getenv) {
  const char* browser = getenv("BROWSER");
  if (browser != nullptr && *browser != '\0') {
    auto argv = browserCommandFromVariable(browser, url);
    if (!argv.empty()) return argv;
  }
  return {"xdg-open", url};
}

}  // namespace orvex::sys
