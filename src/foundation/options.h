// Options objects: the settings of engines, analyzers, documents, domains and
// compilations, given by clients as JSON text and queried by key.
//
// Option values are JSON strings. Boolean options are true exactly for
// "true", "on", "yes", "1" and "True"; an empty or missing value gives the
// caller's default.

#ifndef ZENTAK_FOUNDATION_OPTIONS_H_
#define ZENTAK_FOUNDATION_OPTIONS_H_

#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace qor {

// The interface through which every component reads its options. Always held
// by std::shared_ptr. Views over several options objects (a document's
// options in front of its analyzer's) implement it too.
class IOptions {
 public:
  // The value of `key`, or "" when it is missing.
  virtual std::string get(char const* key) const = 0;
  // The value of `key`, or `default_value` when it is missing.
  virtual std::string get(char const* key, std::string default_value) const = 0;
  // `default_value` for an empty or missing value; otherwise true exactly for
  // "true", "on", "yes", "1" and "True" (case-sensitive, not trimmed).
  virtual bool get_bool(char const* key, bool default_value) const = 0;
  // The options as text.
  virtual std::string str() const = 0;
  // True when `key` is set, whatever its value.
  virtual bool has(char const* key) const = 0;
  // Sets `key` to `value`. Read-only views ignore additions.
  virtual void add(std::string const& key, std::string const& value);

  // Declared last: the order of the virtual functions above is a fixed
  // layout, kept for implementations built apart from the library.
  virtual ~IOptions();
};

// Options backed by a JSON value: null until the first addition, normally an
// object whose members are option names with string values. Members are kept
// and listed in ascending byte order of their keys.
//
// Members of another JSON type can only come from option text; has() and
// get_json() see them, while the string queries throw the JSON library's
// type error 302 for them.
class Options : public IOptions {
 public:
  // Empty options (JSON null).
  Options();
  // Reads the first JSON value of `text` and ignores whatever follows it; a
  // null pointer reads like empty text. Text that does not begin with a JSON
  // value (empty text included) throws the JSON library's parse error.
  explicit Options(char const* text);
  ~Options() override;

  // Copies would share the JSON value; clone() makes an independent one.
  Options(Options const&) = delete;
  Options& operator=(Options const&) = delete;

  // A deep copy, owned by the caller.
  Options* clone() const;

  std::string get(char const* key) const override;
  std::string get(char const* key, std::string default_value) const override;
  bool get_bool(char const* key, bool default_value) const override;
  // The JSON written compactly, non-ASCII characters as they are; "null" for
  // empty options.
  std::string str() const override;
  bool has(char const* key) const override;

  // The same query as get(key): through the virtual get(key, "").
  std::string operator[](std::string const& key) const;
  std::string operator[](char const* key) const;
  std::string at(char const* key) const;

  // The value stored under `key`, of any JSON type, or null when there is
  // none. Valid until the member is changed.
  nlohmann::json const* get_json(char const* key) const;

  // Sets the member `key` (taken literally, no nesting) to the string
  // `value`, replacing a member of any type. Options whose JSON is an array
  // or a scalar throw the JSON library's type error 311.
  void add(std::string const& key, std::string const& value) override;
  void add(char const* key, char const* value);
  void add(char const* key, std::string const& value);

 private:
  explicit Options(std::shared_ptr<nlohmann::json> json);

  friend std::shared_ptr<IOptions> convert_string_to_api_options(char const* text);
  friend void foreach_option(Options const& options,
                             std::function<void(std::string key, std::string value)> const& fn);
  friend std::ostream& operator<<(std::ostream& out, Options const& options);

  std::shared_ptr<nlohmann::json> json_;
};

// How deeply option texts may nest arrays and objects. Options are flat; the
// limit only keeps the JSON library's recursive writer and comparisons from
// exhausting the stack on hostile input.
constexpr int kMaxOptionsNesting = 100;

// Throws qor::Exception "Options nested deeper than 100 levels." when the
// first JSON value of `text` nests arrays and objects deeper than
// kMaxOptionsNesting. Text that is not JSON passes: its parser reports it.
void check_options_nesting(char const* text);

// Options from client text: empty options for a null pointer or empty text;
// otherwise the text must be exactly one JSON value (only white space may
// follow it). Text that does not parse writes "Invalid json stream:" and the
// text as one line on standard output and gives empty options. A JSON array
// or scalar gives options without keys. Throws as check_options_nesting(),
// and nothing else.
std::shared_ptr<IOptions> convert_string_to_api_options(char const* text);
std::shared_ptr<IOptions> convert_string_to_api_options(std::string const& text);

// Calls `fn` for every member whose value is a string, in key order. Options
// whose JSON is an array or a string scalar throw the JSON library's
// invalid-iterator error 207 when they hold a string element.
void foreach_option(Options const& options,
                    std::function<void(std::string key, std::string value)> const& fn);

// Writes the JSON: compact when the stream's field width is 0, otherwise
// indented by the width with the stream's fill character (the width is reset
// to 0).
std::ostream& operator<<(std::ostream& out, Options const& options);
// As above for options objects; other implementations are written as their
// str(), and a null pointer as "null".
std::ostream& operator<<(std::ostream& out, std::shared_ptr<IOptions> const& options);

namespace args {

// Adds the comma-separated names of option `key` to `out` (a run of commas
// counts as one). When the key is missing, the names of `default_value` are
// added instead; a key that is set but empty adds nothing. Names already in
// `out` stay.
void parse_option_collection(std::set<std::string>& out, std::shared_ptr<IOptions> const& options,
                             std::string const& key, std::string default_value);

}  // namespace args
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_OPTIONS_H_
