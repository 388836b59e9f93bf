// A compiler blackboard bound to the calling thread's grammar context while
// the object lives, and a capture of what a standard stream receives.

#ifndef ZENTAK_TESTS_SUPPORT_COMPILER_BLACKBOARD_H_
#define ZENTAK_TESTS_SUPPORT_COMPILER_BLACKBOARD_H_

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/grammar_context.h"
#include "foundation/options.h"

namespace zentak_test {

// A blackboard's code mask that files diagnostics of every code.
constexpr std::uint64_t kAllCodes = ~std::uint64_t{0};

class BoundBlackboard {
 public:
  // `options` is JSON text; null gives a default-constructed blackboard.
  explicit BoundBlackboard(char const* options = nullptr, char const* source = "a.zek")
      : blackboard(options == nullptr ? std::make_shared<qor::compiler::Blackboard>()
                                      : std::make_shared<qor::compiler::Blackboard>(
                                            qor::convert_string_to_api_options(options))) {
    blackboard->set_source_filename(source);
    qor::compiler::get_ctx().set_blackboard(blackboard.get());
  }
  ~BoundBlackboard() { qor::compiler::get_ctx().set_blackboard(nullptr); }
  BoundBlackboard(BoundBlackboard const&) = delete;
  BoundBlackboard& operator=(BoundBlackboard const&) = delete;

  qor::compiler::Blackboard* operator->() const { return blackboard.get(); }

  std::shared_ptr<qor::compiler::Blackboard> const blackboard;
};

// Redirects `stream` (std::cout, std::cerr) into a string while it lives.
class StreamCapture {
 public:
  explicit StreamCapture(std::ostream& stream) : stream_(stream), old_(stream.rdbuf(text_.rdbuf())) {}
  ~StreamCapture() { stream_.rdbuf(old_); }
  StreamCapture(StreamCapture const&) = delete;
  StreamCapture& operator=(StreamCapture const&) = delete;

  std::string text() const { return text_.str(); }

 private:
  std::ostream& stream_;
  std::ostringstream text_;
  std::streambuf* const old_;
};

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_COMPILER_BLACKBOARD_H_
