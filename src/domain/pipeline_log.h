// The log channel of pipeline expansion: runtime loggers, lines beginning
// with "[PIPELINE]".

#ifndef ZENTAK_DOMAIN_PIPELINE_LOG_H_
#define ZENTAK_DOMAIN_PIPELINE_LOG_H_

#include <utility>

#include "foundation/logging.h"

namespace qor {
namespace pipeline {

template <typename Write>
void log(unsigned short level, Write&& write) {
  wlog::log(wlog::kRuntime, level, std::forward<Write>(write));
}

}  // namespace pipeline
}  // namespace qor

#endif  // ZENTAK_DOMAIN_PIPELINE_LOG_H_
