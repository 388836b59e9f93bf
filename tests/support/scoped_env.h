// Sets or unsets an environment variable for the lifetime of the object and
// restores the old state afterwards.

#ifndef ZENTAK_TESTS_SUPPORT_SCOPED_ENV_H_
#define ZENTAK_TESTS_SUPPORT_SCOPED_ENV_H_

#include <cstdlib>
#include <string>

namespace zentak_test {

class ScopedEnv {
 public:
  // A null `value` unsets the variable.
  ScopedEnv(char const* name, char const* value) : name_(name) {
    if (char const* old = std::getenv(name)) {
      old_ = old;
      had_old_ = true;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_old_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(ScopedEnv const&) = delete;
  ScopedEnv& operator=(ScopedEnv const&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_old_ = false;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_SCOPED_ENV_H_
