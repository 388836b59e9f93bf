// Loading a plugin's shared library by its own path, so that the libraries
// a plugin finds through "$ORIGIN" in its run path are those beside it.
//
// Only a regular file is loaded (a link is followed): the name is opened
// without waiting and checked first, so a FIFO, socket, device or folder at
// the name when the call begins is an error, never a wait. A file that is
// no whole shared object for this machine (engine/shared_object_check.h) is
// refused before the loader maps it.
//
// The dynamic loader opens the name again, and maps whatever stands there
// then. The file it mapped is compared with the one checked (each time the
// loader may have mapped a file anew, not on every call): a file replaced
// in between is checked and loaded again, a few times at most, and then the
// call fails with an error that names the file. Which file the loader
// mapped is read from the process's list of its mappings (/proc): where
// that cannot be read, the library is taken for the file checked.
//
// The loader keeps the names it was asked for with each library it holds
// and hands the library to every later request of one of them, so a file
// replaced at a name that the loader still holds would never be mapped. Each
// file that the process loads from a path gets a spelling of that path of
// its own, with "./" and "/" steps before the file name that the kernel
// passes over; the same file at the same path keeps its spelling, and a
// spelling stands for one file for the life of the process, whatever form
// of the path it was made from. The loader's names thus grow with the files
// loaded, not with the loads.
//
// A library that some caller still holds for the file checked is handed
// out again without asking the loader, which holds its own process-wide
// lock while it loads: a load held up (a FIFO among the libraries a plugin
// needs) holds up no caller whose file is already loaded.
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

// The object `symbol` of the library at `file`, which is loaded with global
// symbol visibility (libraries loaded later may use its symbols) and every
// symbol bound at once; the library is closed when the last copy of the
// result goes. Throws std::runtime_error with a text that names `file` and
// the cause (a library it needs that cannot be found, or `symbol` missing,
// included).
std::shared_ptr<void> load_plugin_library(std::string const& file, char const* symbol);

}  // namespace qor

#endif  // ZENTAK_ENGINE_PLUGIN_LIBRARY_H_
