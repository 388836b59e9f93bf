// Loading a plugin's shared library by its own path, so that the libraries
// a plugin finds through "$ORIGIN" in its run path are those beside it.
//
// Only a regular file is loaded (a link is followed): the name is opened
// without waiting and checked first, so a FIFO, socket, device or folder at
// the name when the call begins is an error, never a wait. The dynamic
// loader maps the file that stands at the name when it opens it.
//
// The loader keeps the names it was asked for with each library it holds
// and hands the library to every later request of one of them, so a file
// replaced at a name that the loader still holds would never be mapped. Each
// file that the process loads from a path gets a spelling of that path of
// its own, with "./" and "/" steps before the file name that the kernel
// passes over; the same file at the same path keeps its spelling. The
// loader's names thus grow with the files loaded, not with the loads.
//
// A file rewritten in place (the same file, other contents) while the
// process still holds its earlier contents is the library the loader holds,
// under any name: the loader knows a library by its file. It holds a library
// that binds a unique symbol (most C++ libraries) until the process ends. A
// file replaced by a rename is mapped anew.

#ifndef ZENTAK_ENGINE_PLUGIN_LIBRARY_H_
#define ZENTAK_ENGINE_PLUGIN_LIBRARY_H_

#include <memory>
#include <string>

namespace qor {

// The library at `file`, loaded with global symbol visibility (libraries
// loaded later may use its symbols) and every symbol bound at once; closed
// when the last copy of the result goes. Throws std::runtime_error with a
// text that names `file` and the cause (a library it needs that cannot be
// found included).
std::shared_ptr<void> load_plugin_library(std::string const& file);

}  // namespace qor

#endif  // ZENTAK_ENGINE_PLUGIN_LIBRARY_H_
