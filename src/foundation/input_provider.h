// Uniform access to one rule source, held in memory or in a file.

#ifndef ZENTAK_FOUNDATION_INPUT_PROVIDER_H_
#define ZENTAK_FOUNDATION_INPUT_PROVIDER_H_

#include <cstddef>
#include <string>

namespace qor {

class IInputProvider {
 public:
  // The kind of provider ("si" for a text, "fi" for a file).
  virtual std::string const& type() const = 0;
  // The identifier of the source: the given name, or the file's path.
  virtual std::string const& get_id() const = 0;
  // The whole text of the source.
  virtual std::string get_data() const = 0;
  // The size of the text in bytes.
  virtual size_t size() const = 0;
  virtual ~IInputProvider() = default;
};

// A text handed over in memory.
class StringProvider : public IInputProvider {
 public:
  static std::string const object_type;

  StringProvider(std::string const& id, std::string const& data);
  // The identifier is "stream_" and the text's hash, so equal texts get equal
  // identifiers.
  explicit StringProvider(std::string const& data);

  std::string const& type() const override { return object_type; }
  std::string const& get_id() const override { return id_; }
  std::string get_data() const override { return data_; }
  size_t size() const override { return data_.size(); }

 private:
  std::string id_;
  std::string data_;
};

// A file, read only when its size or text is asked for. Both throw
// std::runtime_error "can not open file <path>" when the file cannot be read.
class FileProvider : public IInputProvider {
 public:
  static std::string const object_type;

  explicit FileProvider(std::string const& path);

  std::string const& type() const override { return object_type; }
  std::string const& get_id() const override { return path_; }
  std::string get_data() const override;
  size_t size() const override;

 private:
  std::string path_;
};

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_INPUT_PROVIDER_H_
