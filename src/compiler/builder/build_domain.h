// The compile entry: the compile options (JSON text) name the rule sources
// and the target domain file; the driver gathers the sources, chooses a full
// or an incremental build, runs one build pass under a file guard and
// returns the diagnostics as the result text (compiler/frontend/results.h).
// Compiles of one target take turns (compile_lock.h), and the target
// changes only by the rename of a finished build (file_guard.h).
//
//   char const* result = build_domain(R"({"domains":"/src/geo"})");
//   // {"return":true,"sink":{}} and /src/geo/domain.dom
//
// Problems of the request and of the sources are diagnostics in the result;
// failures of the build machinery leave as exceptions.

#ifndef ZENTAK_COMPILER_BUILDER_BUILD_DOMAIN_H_
#define ZENTAK_COMPILER_BUILDER_BUILD_DOMAIN_H_

#include <cstdint>
#include <memory>
#include <string>

namespace qor {

class IOptions;

namespace compiler {

class Blackboard;

// Options: "domains" (a folder whose ".zek" files are compiled into its
// "domain.dom"), "input_files" (paths separated by ","), "zek_base64" (one
// source as base64 text), "output_file", "force", "unit_test", "retry",
// "ignore_codes", "disable_plugin_calls", "parse_only" (the sources are
// checked as a full build checks them, and nothing at the target's names is
// read or written; only the rule tests, when asked for, read the domain
// file), and what the build pass reads.
//
// Returns the result text, held in the calling thread's buffer until its
// next compilation. The thread's own binding to a blackboard, if any, is
// given back on return. Text that is no JSON object gives empty options.
char const* build_domain(std::string const& options);
char const* build_domain_(std::shared_ptr<IOptions> const& options);

// Applies the options that become blackboard state: set_error_code.
void set_options(Blackboard& blackboard);
// The diagnostic code mask from "ignore_codes": all ones when absent, else
// the complement of the number it gives (decimal, or hexadecimal after "0x"
// or "0X"). Text that gives no number writes the conversion error's message
// and "cannot convert error-code <text>" on standard error and keeps all
// ones; a number beyond 64 bits throws std::out_of_range.
void set_error_code(Blackboard& blackboard);
// 0 when the boolean option `key` is true (default true), else `code`: an
// ignore mask assembled from per-warning switches.
std::uint64_t add_error_code(Blackboard const& blackboard, char const* key, std::uint64_t code);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_BUILD_DOMAIN_H_
