// Engine handles of the C API over a fresh tiny installation (with the test
// plugins), made without any environment setting that names a root.
//
//   CApiRoot root;
//   qor_object* engine = root.engine({{"x", "abcd"}});  // caller releases

#ifndef ZENTAK_TESTS_SUPPORT_CAPI_ENGINE_H_
#define ZENTAK_TESTS_SUPPORT_CAPI_ENGINE_H_

#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/plugin_root.h"
#include "zentak/api.h"

namespace zentak_test {

// A record with a known code and a message of '#', to see what a call
// wrote.
inline qor_exception sentinel_record(int code = 0) {
  qor_exception error;
  std::memset(error.message, '#', sizeof error.message);
  error.message[sizeof error.message - 1] = '\0';
  error.code = code;
  return error;
}

class CApiRoot {
 public:
  // The options text naming the root, with `members` added.
  std::string options(std::map<std::string, std::string> const& members = {}) const {
    nlohmann::json json = members;
    json["root_path"] = plugins_.tiny().root().string();
    return json.dump();
  }

  // A new engine handle from options(members); fails the test when there is
  // none.
  qor_object* engine(std::map<std::string, std::string> const& members = {}) const {
    qor_exception error = sentinel_record();
    std::string const text = options(members);
    qor_object* const handle = qor_api_get_engine(text.c_str(), text.size(), &error);
    EXPECT_NE(handle, nullptr) << error.message;
    EXPECT_EQ(error.code, 0) << error.message;
    return handle;
  }

  // The installation, its test plugins and their journals.
  PluginRoot const& plugins() const { return plugins_; }

 private:
  PluginRoot plugins_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_CAPI_ENGINE_H_
