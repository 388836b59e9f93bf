/*
 * The class wrapper's engine: owns an engine handle of the C API
 * (qor_api_get_engine) and the options it was made with.
 *
 *   zentak::engine::Engine engine({{"root_path", "/opt/zentak"}});
 */

#ifndef ZENTAK_ENGINE_H_
#define ZENTAK_ENGINE_H_

#include <initializer_list>

#include "zentak/common.h"

namespace zentak {
namespace engine {

class Engine : public common::Object {
 public:
  /* Throws what qor_api_get_engine reports; no Engine is made then. */
  explicit Engine(common::OptionMap const& options) : Object(create(options)), options_(options) {}
  /* The same from a braced list, so that Engine({{"root_path", "/opt/zentak"}}) is no
   * ambiguous call (two string literals also make an iterator range). */
  explicit Engine(std::initializer_list<common::OptionMap::value_type> options)
      : Engine(common::OptionMap(options)) {}

  common::OptionMap const& options() const { return options_; }

 private:
  static qor_object* create(common::OptionMap const& options) {
    std::string const text = common::options_to_string(options);
    qor_exception error = common::fresh_record();
    qor_object* const handle = qor_api_get_engine(text.c_str(), text.size(), &error);
    common::handle_exception(error);
    return handle;
  }

  common::OptionMap options_;
};

}  // namespace engine
}  // namespace zentak

#endif /* ZENTAK_ENGINE_H_ */
