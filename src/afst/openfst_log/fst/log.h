// This project's replacement for OpenFst's <fst/log.h>.
//
// The folder above this file comes first on the include path of everything
// that links zentak_afst, so every OpenFst template instantiated in our own
// translation units logs through the LogMessage below: messages are dropped,
// except a fatal one, which becomes an AFSTException thrown at the end of the
// logging statement. Code compiled inside libfst.so keeps the library's own
// LogMessage; docs/transducer-errors.md lists what that means.
//
// Everything OpenFst's header declares is declared here as well, under the
// same include guard, so the library's header is never read.

#ifndef FST_LIB_LOG_H_
#define FST_LIB_LOG_H_

// Lets our sources check at compile time that they see this header.
#define ZENTAK_OPENFST_LOG_HOOK 1

#include <cassert>
#include <iostream>
#include <sstream>
#include <string>

#include <fst/types.h>
#include <fst/flags.h>

#include "afst/afst_exception.h"

DECLARE_int32(v);

namespace qor {
namespace afst {

// Throws AFSTException with `text`. While another exception is unwinding the
// stack, a second one would end the process, so the text goes to standard
// error instead and the call returns.
void raise_fatal_log_message(std::string const& text);

}  // namespace afst
}  // namespace qor

// libfst.so exports its own LogMessage and FstCheck under the same names; our
// definitions must neither replace them inside the library nor be replaced by
// them (the two classes differ in layout), so they stay local to each module.
#pragma GCC visibility push(hidden)

class LogMessage {
 public:
  LogMessage(std::string const& type) : fatal(type == "FATAL") { stream_ << type << ": "; }

  ~LogMessage() noexcept(false) {
    stream_ << std::endl;
    if (fatal) qor::afst::raise_fatal_log_message(stream_.str());
  }

  LogMessage(LogMessage const&) = delete;
  LogMessage& operator=(LogMessage const&) = delete;

  std::ostream& stream() { return stream_; }

 private:
  std::stringstream stream_;
  bool fatal;
};

#define LOG(type) LogMessage(#type).stream()
#define VLOG(level) if ((level) <= FLAGS_v) LOG(INFO)

inline void FstCheck(bool x, const char* expr, const char* file, int line) {
  if (!x) {
    LOG(FATAL) << "Check failed: \"" << expr << "\" file: " << file << " line: " << line;
  }
}

#pragma GCC visibility pop

#define CHECK(x) FstCheck(static_cast<bool>(x), #x, __FILE__, __LINE__)
#define CHECK_EQ(x, y) CHECK((x) == (y))
#define CHECK_LT(x, y) CHECK((x) < (y))
#define CHECK_GT(x, y) CHECK((x) > (y))
#define CHECK_LE(x, y) CHECK((x) <= (y))
#define CHECK_GE(x, y) CHECK((x) >= (y))
#define CHECK_NE(x, y) CHECK((x) != (y))

#define DCHECK(x) assert(x)
#define DCHECK_EQ(x, y) DCHECK((x) == (y))
#define DCHECK_LT(x, y) DCHECK((x) < (y))
#define DCHECK_GT(x, y) DCHECK((x) > (y))
#define DCHECK_LE(x, y) DCHECK((x) <= (y))
#define DCHECK_GE(x, y) DCHECK((x) >= (y))
#define DCHECK_NE(x, y) DCHECK((x) != (y))

#define ATTRIBUTE_DEPRECATED __attribute__((deprecated))

#endif  // FST_LIB_LOG_H_
