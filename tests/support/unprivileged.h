// Permission checks in tests that may run as root (containers, CI): root passes every check, so
// a test of a refused write acts as an ordinary user for its scope.
#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace orvex::testsupport {

// Runs the scope with the permissions of an ordinary user: as root, under the "nobody" user
// id, so permission checks apply; otherwise unchanged.
class UnprivilegedScope {
 public:
  UnprivilegedScope() {
    if (::geteuid() == 0) {
      dropped_ = ::seteuid(kNobody) == 0;
      ok_ = dropped_;
    }
  }
  ~UnprivilegedScope() {
    if (dropped_) (void)!::seteuid(0);
  }
  UnprivilegedScope(const UnprivilegedScope&) = delete;
  UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;
  bool ok() const { return ok_; }

  // The user id the scope acts as, for files it should own.
  static uid_t actingUser() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }

 private:
  static constexpr uid_t kNobody = 65534;
  bool dropped_ = false;
  bool ok_ = true;
};

}  // namespace orvex::testsupport
