#include "sys/browser.h"

namespace orvex::sys {

std::vector<std::string> browserCommand(const std::string& url,
                                        const std::function<const char*(const char*)>&) {
  return {"open", url};
}

}  // namespace orvex::sys
