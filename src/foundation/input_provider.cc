/*
 * Defines the providers' type tags and members: a StringProvider holds its text, while a
 * FileProvider keeps only the path and reads the file anew on each call.
 */
#include "foundation/input_provider.h"

#include <functional>

#include "foundation/file.h"

namespace qor {

std::string const StringProvider::object_type = "si";
std::string const FileProvider::object_type = "fi";

StringProvider::StringProvider(std::string const& id, std::string const& data) : id_(id), data_(data) {}

StringProvider::StringProvider(std::string const& data)
    : id_("stream_" + std::to_string(std::hash<std::string>{}(data))), data_(data) {}

FileProvider::FileProvider(std::string const& path) : path_(path) {}

// Each call reads the file again, so size() and get_data() may disagree if the file changes
// between calls.
std::string FileProvider::get_data() const { return file::load(path_.c_str()); }

size_t FileProvider::size() const { return file::size(path_.c_str()); }

}  // namespace qor
