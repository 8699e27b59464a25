// Sets the process-wide colour level for one test and puts the previous one back.
#pragma once

#include "term/style.h"

namespace orvex::term {

class ColorLevelGuard {
 public:
  explicit ColorLevelGuard(ColorLevel level) : saved_(colorLevel()) { setColorLevel(level); }
  ~ColorLevelGuard() { setColorLevel(saved_); }
  ColorLevelGuard(const ColorLevelGuard&) = delete;
  ColorLevelGuard& operator=(const ColorLevelGuard&) = delete;

 private:
  ColorLevel saved_;
};

}  // namespace orvex::term
