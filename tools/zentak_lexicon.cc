// zentak_lexicon: builds a lexicon network from arc lines (one entry per
// line, see src/afst/lexicon_source.h) and writes it as a transducer file or
// as a row of a network store. The build and the tests make their transducer
// resources with it.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include <fst/vector-fst.h>

#include "afst/fsm_store.h"
#include "afst/lexicon_source.h"
#include "afst/store.h"

namespace {

// Printed to standard output for --help, and to standard error after each usage error; the checks
// in parse_arguments must stay in step with the combinations it lists.
constexpr char kUsage[] =
    "usage: zentak_lexicon SOURCE --fst FILE\n"
    "       zentak_lexicon SOURCE --store FILE --key KEY [--attributes TEXT]\n"
    "       zentak_lexicon SOURCE --store FILE --key KEY --text\n"
    "\n"
    "Builds a lexicon network from the arc lines of SOURCE (\"-\" reads standard\n"
    "input), one entry per line, for example\n"
    "    haus:haus[+Nn]\n"
    "    new york:new york[+Prop]\n"
    "    regex:(a|b)+c\n"
    "and writes it\n"
    "  --fst FILE        as an OpenFst transducer file (replaced when it exists), or\n"
    "  --store FILE      into the network store FILE (created when missing) as the\n"
    "  --key KEY         row KEY (replaced when it exists), with the row's\n"
    "  --attributes TEXT attribute text (default empty).\n"
    "With --text, SOURCE's bytes are stored unchanged as the row's data (a text\n"
    "resource such as the tables of a \".hmm\" file) instead of a network.\n"
    "Exit status: 0 done, 1 the lexicon could not be built or written, 2 usage.\n";

// Once parse_arguments returns, exactly one of fst_file and store_file is non-empty, and key,
// attributes and text are only set alongside store_file.
struct Arguments {
  std::string source;
  std::string fst_file;
  std::string store_file;
  std::string key;
  std::string attributes;
  // has_key tells "--key with an empty value" apart from "no --key", so an empty key is refused
  // with --store, and any --key at all is refused with --fst.
  bool has_key = false;
  bool text = false;
};

// Thrown only for a bad command line, so that main can answer it with status 2 and the usage text
// rather than the status 1 of a failed build or write.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

Arguments parse_arguments(int argc, char** argv) {
  Arguments arguments;
  bool has_source = false;
  for (int i = 1; i < argc; ++i) {
    std::string const argument = argv[i];
    // value consumes the next argument and moves i past it, so in "--key --text" the string
    // "--text" becomes the key, not the flag.
    auto value = [&]() -> std::string {
      if (i + 1 == argc) throw UsageError(argument + " needs a value");
      return argv[++i];
    };
    if (argument == "--fst") {
      arguments.fst_file = value();
    } else if (argument == "--store") {
      arguments.store_file = value();
    } else if (argument == "--key") {
      arguments.key = value();
      arguments.has_key = true;
    } else if (argument == "--attributes") {
      arguments.attributes = value();
    } else if (argument == "--text") {
      arguments.text = true;
    } else if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      // Exits at once with status 0, even when other arguments are wrong.
      std::exit(0);
    } else if (argument.size() > 1 && argument[0] == '-') {
      throw UsageError("unknown option " + argument);
    } else if (has_source) {
      throw UsageError("more than one SOURCE: " + arguments.source + " and " + argument);
    } else {
      arguments.source = argument;
      has_source = true;
    }
  }
  if (!has_source) throw UsageError("no SOURCE given");
  // Fails when both are empty (neither option given) or both are set, e.g. "--fst a --store b".
  if (arguments.fst_file.empty() == arguments.store_file.empty()) {
    throw UsageError("give exactly one of --fst and --store");
  }
  if (!arguments.store_file.empty() && (!arguments.has_key || arguments.key.empty())) {
    throw UsageError("--store needs --key");
  }
  // Without this check, these options would be silently ignored on the --fst path.
  if (arguments.store_file.empty() &&
      (arguments.has_key || !arguments.attributes.empty() || arguments.text)) {
    throw UsageError("--key, --attributes and --text go with --store");
  }
  return arguments;
}

std::shared_ptr<fst::StdVectorFst> read_lexicon(const std::string& source) {
  if (source == "-") return qor::afst::build_lexicon(std::cin);
  std::ifstream in(source, std::ios::binary);
  // errno from the failed open supplies the system's reason for the message.
  if (!in) throw std::runtime_error("cannot open " + source + ": " + std::strerror(errno));
  return qor::afst::build_lexicon(in);
}

// Writes beside the target and renames, so that a failed run never leaves a
// truncated file that a build would take as up to date.
void write_fst_file(const fst::StdVectorFst& network, const std::string& path) {
  std::string const partial = path + ".partial";
  // The partial file is removed on failure so that no stray file is left beside the target.
  if (!network.Write(partial)) {
    std::filesystem::remove(partial);
    throw std::runtime_error("cannot write " + path);
  }
  // The target only appears once the write has succeeded.
  std::filesystem::rename(partial, path);
}

std::shared_ptr<sqlite3> open_store(const Arguments& arguments) {
  namespace store = qor::afst::serialization;
  std::shared_ptr<sqlite3> const db = store::open_shared_db(arguments.store_file);
  // The table is set up before any row is written, on every run, including into a newly created
  // store.
  if (!store::create_cbf_table(db.get())) {
    throw std::runtime_error("cannot create the table FILES in " + arguments.store_file);
  }
  return db;
}

void write_store_row(const fst::StdVectorFst& network, const Arguments& arguments) {
  qor::afst::serialization::store_fsm(network, open_store(arguments), arguments.key,
                                      arguments.attributes);
}

// The whole source is read byte for byte in binary mode, so the stored row keeps line endings
// unchanged, as --text promises.
std::string read_text(const std::string& source) {
  std::ifstream file;
  if (source != "-") {
    file.open(source, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + source + ": " + std::strerror(errno));
  }
  std::istream& in = source == "-" ? std::cin : file;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() counts as a failure, because reaching the end of input sets eof and fail at the
  // normal end of the copy.
  if (in.bad()) throw std::runtime_error("cannot read " + source);
  return text;
}

void write_text_row(const Arguments& arguments) {
  std::string const text = read_text(arguments.source);
  // The bytes are passed with their length, so text that contains zero bytes is stored whole.
  qor::afst::serialization::store_binary_data(open_store(arguments).get(), arguments.key,
                                              arguments.attributes, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  try {
    arguments = parse_arguments(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "zentak_lexicon: " << e.what() << "\n\n" << kUsage;
    return 2;
  }
  try {
    // With --text no network is built, and SOURCE is never parsed as arc lines.
    if (arguments.text) {
      write_text_row(arguments);
      return 0;
    }
    std::shared_ptr<fst::StdVectorFst> const network = read_lexicon(arguments.source);
    if (!arguments.fst_file.empty()) {
      write_fst_file(*network, arguments.fst_file);
    } else {
      write_store_row(*network, arguments);
    }
  } catch (const std::exception& e) {
    // The source is named before the message, or "<stdin>" for "-", and status 1 covers every
    // failure after parsing.
    std::cerr << "zentak_lexicon: " << (arguments.source == "-" ? "<stdin>" : arguments.source)
              << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
