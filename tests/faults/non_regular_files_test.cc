// A FIFO at a name the library reads, which anyone who may write the folder
// can make: the call that would read it returns an error instead of waiting
// for a writer that never comes, and the FIFO stays. Through the C API alone.

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "support/tiny_dapset.h"
#include "zentak/api.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A tiny installation with the domain "t" compiled into its resource folder,
// the source folder of another domain, and an engine over both.
class SpecialFiles {
 public:
  SpecialFiles() {
    source_ = sources_.write("t.zek", "rule: { \"John\" } = Person;\n");
    fs::create_directories(folder());
    std::ofstream((folder() / "rules.zek").string()) << "rule: { \"New\" \"York\" } = City;\n";
    compiled_ = compile_error(false).empty();
    std::string const options = json{{"root_path", tiny_.root().string()}}.dump();
    qor_exception error{};
    engine_ = qor_api_get_engine(options.c_str(), options.size(), &error);
    EXPECT_NE(engine_, nullptr) << error.message;
  }
  ~SpecialFiles() { qor_api_dec_ref(engine_, nullptr); }
  SpecialFiles(SpecialFiles const&) = delete;
  SpecialFiles& operator=(SpecialFiles const&) = delete;

  bool compiled() const { return compiled_; }
  qor_object* engine() const { return engine_; }
  std::string dapset_file(std::string const& name) const { return tiny_.file(name); }
  fs::path folder() const { return tiny_.tmp() / "source"; }

  // Compiles "t" from its source into the resource folder, incrementally
  // unless `force`: "" when the compile reports success, else what it says.
  std::string compile_error(bool force) const {
    std::string const options = json{{"input_files", source_},
                                     {"output_file", tiny_.file("t.dom")},
                                     {"force", force ? "true" : "false"}}
                                    .dump();
    qor_exception error{};
    char const* const result = qor_api_compile_domain(options.data(), options.size(), &error);
    if (result == nullptr) return error.message;
    return json::parse(result)["return"] == true ? "" : result;
  }
  // Changes the rule of "t", for a compile that has work to do.
  void edit_source() const { sources_.write("t.zek", "rule: { \"John\" } = Human;\n"); }

  // The error of qor_api_load_domain of `name`; "" when it succeeded.
  std::string load_error(std::string const& name) const {
    qor_exception error{};
    qor_object* const domain = qor_api_load_domain(engine_, name.c_str(), "{}", 0, &error);
    if (domain == nullptr) return error.code != 0 ? error.message : "failed without an error";
    qor_api_dec_ref(domain, nullptr);
    return "";
  }
  // The error of qor_api_get_analyzer of `language`; "" when it succeeded.
  std::string analyzer_error(std::string const& language) const {
    std::string const options = json{{"language", language}}.dump();
    qor_exception error{};
    qor_object* const analyzer = qor_api_get_analyzer(engine_, options.c_str(), 0, &error);
    if (analyzer == nullptr) return error.code != 0 ? error.message : "failed without an error";
    qor_api_dec_ref(analyzer, nullptr);
    return "";
  }

 private:
  zentak_test::TinyDapset tiny_;
  zentak_test::TempDir sources_;
  std::string source_;
  bool compiled_ = false;
  qor_object* engine_ = nullptr;
};

struct FifoCase {
  char const* name;
  // The name at which the FIFO goes, made once the installation is ready.
  std::function<std::string(SpecialFiles const&)> fifo;
  // The call that would read it: its error, "" when it succeeded.
  std::function<std::string(SpecialFiles const&)> error;
};

void PrintTo(FifoCase const& fifo_case, std::ostream* out) { *out << fifo_case.name; }

std::function<std::string(SpecialFiles const&)> in_dapset(char const* name) {
  return [name](SpecialFiles const& files) { return files.dapset_file(name); };
}

std::string load_t_error(SpecialFiles const& files) { return files.load_error("t"); }

std::function<std::string(SpecialFiles const&)> analyzer_error(char const* language) {
  return [language](SpecialFiles const& files) { return files.analyzer_error(language); };
}

FifoCase const kFifoCases[] = {
    {"DomInfo", in_dapset("t.dom_info"), load_t_error},
    {"DomainFile", in_dapset("t.dom"), load_t_error},
    {"DomainJournal", in_dapset("t.dom-journal"), load_t_error},
    {"DomainWal", in_dapset("t.dom-wal"), load_t_error},
    {"SourceFolderDomInfo",
     [](SpecialFiles const& files) { return (files.folder() / "domain.dom_info").string(); },
     [](SpecialFiles const& files) { return files.load_error(files.folder().string()); }},
    // The incremental compile holds the target's lock while it reads the
    // side file: a forced compile of the target is not held up after it,
    // and is refused as well.
    {"SideFileJournal", in_dapset("t.dom_inc-journal"),
     [](SpecialFiles const& files) {
       files.edit_source();
       std::string const error = files.compile_error(false);
       EXPECT_NE(files.compile_error(true), "");
       return error;
     }},
    {"Language", in_dapset("tiny.language"), analyzer_error("tiny")},
    {"Abbreviations", in_dapset("tiny.abbrev"), analyzer_error("tiny")},
    {"UserAbbreviations", in_dapset("tiny.abbrev.user"), analyzer_error("tiny")},
    {"Apostrophes", in_dapset("tiny.apostrophe"), analyzer_error("tiny")},
    {"Measures", in_dapset("tiny.measure"), analyzer_error("tiny")},
    {"TokenizerRules", in_dapset("tiny.rules"), analyzer_error("tiny")},
    {"Transducer", in_dapset("tiny.morph"), analyzer_error("tiny")},
    // A language whose tagger tables are missing is loaded without
    // tagging; a FIFO there is no missing file.
    {"Hmm", in_dapset("tiny.hmm"), analyzer_error("tinytag")},
    {"HmmJournal", in_dapset("tiny.hmm-journal"), analyzer_error("tinytag")},
};

class SpecialFilesTest : public ::testing::TestWithParam<FifoCase> {};

TEST_P(SpecialFilesTest, AFifoIsAnErrorAndStays) {
  SpecialFiles const files;
  ASSERT_TRUE(files.compiled());
  std::string const fifo = GetParam().fifo(files);
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << fifo << ": " << std::strerror(errno);
  std::string const error = GetParam().error(files);
  EXPECT_NE(error, "") << fifo;
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo) << fifo;
}

INSTANTIATE_TEST_SUITE_P(Names, SpecialFilesTest, ::testing::ValuesIn(kFifoCases),
                         [](testing::TestParamInfo<FifoCase> const& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
