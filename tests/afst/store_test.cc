/*
 * Exercises the SQLite store of keyed rows, each an attribute string and a binary payload in the
 * FILES table. It covers networks stored and read back, exact key matching, LIKE listing, schema
 * helpers, null connections, oversized payloads, and damaged payloads and files. The fixture gives
 * each test a fresh file with the table already created. Write batches are checked through a
 * second connection to the same file. Damage surfaces as FileFormatException on reads, while
 * writes throw std::runtime_error or return false.
 */
#include "afst/store.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <fst/vector-fst.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/builder.h"
#include "afst/fsm_store.h"
#include "support/network_paths.h"
#include "support/temp_dir.h"

namespace {

namespace store = qor::afst::serialization;
using store::FileFormatException;
using testing::HasSubstr;
using testing::StartsWith;
using testing::ThrowsMessage;

using Row = std::pair<std::string, std::vector<char>>;

// Builds an expected row. Taking a std::string keeps NUL bytes in data built with an explicit
// length.
Row row(const std::string& attributes, const std::string& data) {
  return {attributes, std::vector<char>(data.begin(), data.end())};
}

// Passes data() and size() rather than a C string, so every byte, NULs included, is stored.
void put(sqlite3* db, const std::string& key, const std::string& attributes,
         const std::string& data) {
  store::store_binary_data(db, key, attributes, data.data(), data.size());
}

class StoreTest : public testing::Test {
 protected:
  // If creating the table fails, the ASSERT stops the test before its body runs.
  void SetUp() override {
    path_ = dir_.file("store.dom");
    db_ = store::open_file(path_);
    ASSERT_TRUE(store::create_cbf_table(db_.get()));
  }

  // The URIs that foreach_rule lists for `pattern`.
  std::vector<std::string> listed(const std::string& pattern) {
    std::vector<std::string> uris;
    store::foreach_rule(
        db_,
        [&uris](const std::tuple<std::string, std::string>& row) {
          // One entry per row, with URI and attributes joined by "|", in the order foreach_rule
          // calls back.
          uris.push_back(std::get<0>(row) + "|" + std::get<1>(row));
          return false;  // not consulted: listing goes on
        },
        pattern);
    return uris;
  }

  // Declared before db_, so it is destroyed after db_ and the connection closes before the
  // directory is removed.
  zentak_test::TempDir dir_;
  std::string path_;
  std::shared_ptr<sqlite3> db_;
};

TEST_F(StoreTest, NetworkRoundTrip) {
  auto builder = std::make_shared<qor::afst::Builder>();
  for (const char* word : {"ab", "ac"}) {
    builder->open_rule();
    for (const char* c = word; *c != '\0'; ++c) builder->pushArc(std::string(1, *c), "X");
    builder->close_rule();
  }
  builder->applyUnion(0);
  // The attribute pairs are stored as the text "a=1;b=2", which the next check reads back.
  store::store_fsm(builder, db_, "lexicon:words", {{"a", "1"}, {"b", "2"}});

  auto const [attributes, net] = store::get_fsm_attr(db_, "lexicon:words");
  EXPECT_EQ(attributes, "a=1;b=2");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(zentak_test::transductions(*net), (std::set<std::string>{"ab:XX", "ac:XX"}));
  EXPECT_EQ(net->InputSymbols()->Find("c"), 4);
  EXPECT_EQ(net->OutputSymbols()->Find("X"), 2);

  std::shared_ptr<fst::StdVectorFst> const again = store::get_fsm(db_, "lexicon:words");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->NumStates(), net->NumStates());

  store::store_fsm(*net, db_, "copy", "free text");
  EXPECT_EQ(store::get_fsm_attr(db_, "copy").first, "free text");
  EXPECT_EQ(zentak_test::transductions(*store::get_fsm(db_, "copy")),
            (std::set<std::string>{"ab:XX", "ac:XX"}));
}

TEST_F(StoreTest, MissingAndEmptyRows) {
  EXPECT_FALSE(store::has_binary_data(db_.get(), "missing"));
  // A missing key reads as an empty row, and get_fsm_attr gives empty attributes and no network.
  // Deleting it still reports success.
  EXPECT_EQ(store::get_binary_data(db_.get(), "missing"), Row());
  auto const missing = store::get_fsm_attr(db_, "missing");
  EXPECT_EQ(missing.first, "");
  EXPECT_EQ(missing.second, nullptr);
  EXPECT_TRUE(store::delete_binary_data(db_.get(), "missing"));
  EXPECT_EQ(store::get_binary_test("missing"), Row());

  // A null pointer with size 0 stores an empty payload. The key exists and its attributes read
  // back, but no network comes out of it.
  store::store_binary_data(db_.get(), "empty", "k=v", nullptr, 0);
  EXPECT_TRUE(store::has_binary_data(db_.get(), "empty"));
  EXPECT_EQ(store::get_binary_data(db_.get(), "empty"), row("k=v", ""));
  auto const empty = store::get_fsm_attr(db_, "empty");
  EXPECT_EQ(empty.first, "k=v");
  EXPECT_EQ(empty.second, nullptr);
}

TEST_F(StoreTest, StoringAgainReplacesTheRow) {
  put(db_.get(), "key", "first", "one");
  put(db_.get(), "key", "second", std::string("t\0o", 3));
  EXPECT_EQ(store::get_binary_data(db_.get(), "key"), row("second", std::string("t\0o", 3)));
  // Listing shows a single row, so storing again replaced the row rather than adding one.
  EXPECT_EQ(listed("%"), (std::vector<std::string>{"key|second"}));
}

// Keys are matched exactly: quotes, LIKE wildcards and letter case select
// only their own row for reading, counting and deleting.
TEST_F(StoreTest, KeysMatchExactly) {
  // The keys contain underscores, "%", quotes, SQL text and differing case; each must store and
  // read back as its own row.
  std::vector<std::string> const keys = {"rule:a_b", "rule:axb", "rule:%", "rule:zzz", "Rule:AXB",
                                         "it's",     "it''s",    "a'; DROP TABLE FILES; --"};
  for (const std::string& key : keys) put(db_.get(), key, "attr of " + key, key);
  for (const std::string& key : keys) {
    EXPECT_TRUE(store::has_binary_data(db_.get(), key)) << key;
    EXPECT_EQ(store::get_binary_data(db_.get(), key), row("attr of " + key, key)) << key;
  }
  // As a LIKE pattern, "rule:ayb" would match "rule:a_b", and "RULE:A_B" would match it ignoring
  // case; both must be absent.
  EXPECT_FALSE(store::has_binary_data(db_.get(), "rule:ayb"));
  EXPECT_FALSE(store::has_binary_data(db_.get(), "RULE:A_B"));

  // Deleting "rule:%" removes only that row, and deleting "it's" leaves "it''s" in place.
  for (const char* key : {"rule:a_b", "rule:%", "it's"}) {
    EXPECT_TRUE(store::delete_binary_data(db_.get(), key));
    EXPECT_FALSE(store::has_binary_data(db_.get(), key)) << key;
  }
  for (const char* key : {"rule:axb", "rule:zzz", "Rule:AXB", "it''s"}) {
    EXPECT_TRUE(store::has_binary_data(db_.get(), key)) << key;
  }
}

TEST_F(StoreTest, ForeachRuleListsMatchingRowsInUriOrder) {
  for (const char* key : {"rule:b", "lex:a", "rule:a", "Rule:c", "rules"}) {
    put(db_.get(), key, std::string("at ") + key, "x");
  }
  // "Rule:c" comes before "lex:a", so URIs are ordered by bytes without folding case.
  EXPECT_EQ(listed("%"), (std::vector<std::string>{"Rule:c|at Rule:c", "lex:a|at lex:a",
                                                   "rule:a|at rule:a", "rule:b|at rule:b",
                                                   "rules|at rules"}));
  // A pattern is a LIKE pattern: "_" is any character and case is ignored.
  EXPECT_EQ(listed("%rule:%"), (std::vector<std::string>{"Rule:c|at Rule:c", "rule:a|at rule:a",
                                                         "rule:b|at rule:b"}));
  // "rule_" needs exactly one character after "rule", so it matches "rules" but not "rule:a".
  EXPECT_EQ(listed("rule_"), (std::vector<std::string>{"rules|at rules"}));
  store::foreach_rule(db_, {}, "%");  // an empty callback visits nothing
  store::foreach_rule(nullptr, [](const std::tuple<std::string, std::string>&) { return true; },
                      "%");
}

TEST_F(StoreTest, SchemaHelpers) {
  EXPECT_TRUE(store::has_table(db_.get(), "FILES"));
  EXPECT_FALSE(store::has_table(db_.get(), "OTHER"));
  EXPECT_FALSE(store::has_table(nullptr, "FILES"));
  put(db_.get(), "kept", "a", "b");
  EXPECT_TRUE(store::create_cbf_table(db_.get()));
  EXPECT_EQ(store::get_binary_data(db_.get(), "kept"), row("a", "b"));

  EXPECT_TRUE(store::create_table(db_.get(), "T", "CREATE TABLE T(x);", ""));
  // create_table returns false when the table exists and no further statement is given. Given an
  // index statement, it returns true although T already exists.
  EXPECT_FALSE(store::create_table(db_.get(), "T", "CREATE TABLE T(x);", ""));
  EXPECT_TRUE(store::create_table(db_.get(), "T", "CREATE TABLE T(x);",
                                  "CREATE INDEX IF NOT EXISTS t_idx ON T(x);"));

  testing::internal::CaptureStdout();
  EXPECT_TRUE(store::sql_exec(db_.get(), "SELECT URI, NULL AS n FROM FILES;"));
  // sql_exec prints each result row as "column = value" lines, with NULL for a null value,
  // followed by an empty line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "URI = kept\nn = NULL\n\n");
  EXPECT_FALSE(store::sql_exec(db_.get(), "SELECT nonsense FROM nowhere;"));
}

TEST_F(StoreTest, NullConnection) {
  // Without a connection, reads report an absent key, deleting reports failure, and storing
  // throws.
  EXPECT_FALSE(store::has_binary_data(nullptr, "k"));
  EXPECT_EQ(store::get_binary_data(nullptr, "k"), Row());
  EXPECT_FALSE(store::delete_binary_data(nullptr, "k"));
  EXPECT_THAT([] { store::store_binary_data(nullptr, "k", "", "x", 1); },
              ThrowsMessage<std::runtime_error>(testing::StrEq("database not loaded")));
}

TEST_F(StoreTest, PayloadsOverTheLengthLimitAreRefused) {
  // Caps this connection's value length at 100 bytes, so the 101-byte payload fails at binding and
  // no row is left.
  sqlite3_limit(db_.get(), SQLITE_LIMIT_LENGTH, 100);
  std::string const big(101, 'x');
  EXPECT_THAT([&] { put(db_.get(), "big", "", big); },
              ThrowsMessage<std::runtime_error>(StartsWith("bind failed: ")));
  EXPECT_FALSE(store::has_binary_data(db_.get(), "big"));
}

// Damaged payloads are refused before OpenFst reads them, so OpenFst neither
// trusts their counts nor writes its own messages.
TEST_F(StoreTest, DamagedTransducerPayloads) {
  fst::StdVectorFst net;
  net.AddState();
  net.AddState();
  net.SetStart(0);
  net.SetFinal(1, fst::StdArc::Weight::One());
  net.AddArc(0, fst::StdArc(2, 3, fst::StdArc::Weight::One(), 1));
  store::store_fsm(net, db_, "net", "");
  std::vector<char> const bytes = store::get_binary_data(db_.get(), "net").second;
  ASSERT_NE(store::get_fsm(db_, "net"), nullptr);

  // The candidates are a string that is no transducer and every proper prefix of the valid bytes.
  std::vector<std::string> damaged = {"not a transducer"};
  for (size_t length = 1; length < bytes.size(); ++length) {
    damaged.emplace_back(bytes.data(), length);
  }
  // The last state takes 12 bytes (final weight, arc count); the arc's
  // target state is the 4 bytes before them.
  std::string bad_target(bytes.begin(), bytes.end());
  // 7 is not a state of this two-state network.
  bad_target[bad_target.size() - 16] = 7;
  damaged.push_back(bad_target);

  // Standard error is captured to show that nothing was printed for any payload.
  testing::internal::CaptureStderr();
  for (const std::string& payload : damaged) {
    put(db_.get(), "net", "", payload);
    EXPECT_THROW(store::get_fsm(db_, "net"), FileFormatException) << payload.size();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A batch's rows reach other connections at its commit, all at once; a
// batch made inside another joins it, and one left by an exception keeps
// what it wrote. A commit that cannot take the file throws and rolls back.
TEST_F(StoreTest, WriteBatchCommitsItsRowsTogether) {
  // A second connection to the same file acts as the other reader.
  auto const reader = store::open_file(path_);
  {
    store::WriteBatch outer(db_.get());
    put(db_.get(), "a", "", "1");
    {
      store::WriteBatch inner(db_.get());
      put(db_.get(), "b", "", "2");
      // The inner batch joined the outer one, so this commit publishes nothing yet.
      inner.commit();
    }
    EXPECT_TRUE(store::has_binary_data(db_.get(), "b"));
    EXPECT_FALSE(store::has_binary_data(reader.get(), "a"));
    EXPECT_FALSE(store::has_binary_data(reader.get(), "b"));
    outer.commit();
  }
  EXPECT_TRUE(store::has_binary_data(reader.get(), "a"));
  EXPECT_TRUE(store::has_binary_data(reader.get(), "b"));

  try {
    store::WriteBatch batch(db_.get());
    put(db_.get(), "c", "", "3");
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  // The batch left by the exception kept c, and the reader sees it without any commit.
  EXPECT_TRUE(store::has_binary_data(reader.get(), "c"));

  // A statement left half read holds the reader's lock on the file.
  sqlite3_stmt* open_read = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader.get(), "SELECT URI FROM FILES", -1, &open_read, nullptr),
            SQLITE_OK);
  // Stepping once without finalising leaves the read open, so the writer cannot commit.
  ASSERT_EQ(sqlite3_step(open_read), SQLITE_ROW);
  store::WriteBatch locked(db_.get());
  put(db_.get(), "d", "", "4");
  EXPECT_THAT([&] { locked.commit(); },
              ThrowsMessage<std::runtime_error>(StartsWith("commit failed: ")));
  sqlite3_finalize(open_read);
  // After the failed commit, even the writer no longer sees d. A later put outside any batch
  // reaches the reader at once.
  EXPECT_FALSE(store::has_binary_data(db_.get(), "d"));
  put(db_.get(), "e", "", "5");
  EXPECT_TRUE(store::has_binary_data(reader.get(), "e"));

  store::WriteBatch none(nullptr);
  EXPECT_NO_THROW(none.commit());
}

TEST(StoreOpenTest, MissingFiles) {
  zentak_test::TempDir dir;
  std::string const path = dir.file("missing.dom");
  // The message names the path and ends in a newline, and no file is created.
  EXPECT_THAT([&] { store::open_shared_db_read(path); },
              ThrowsMessage<FileFormatException>(
                  testing::AllOf(StartsWith("Can't open database " + path + ":"),
                                 testing::EndsWith("\n"))));
  EXPECT_FALSE(std::filesystem::exists(path));
  // Nor does a reader's open make a file at the name, or where a link to
  // nothing points.
  std::string const link = dir.file("link.dom");
  // The link points at a name that does not exist, and opening through it must not create the
  // target.
  std::filesystem::create_symlink(dir.file("elsewhere.dom"), link);
  for (std::string const& name : {path, link}) {
    EXPECT_THAT([&] { store::open_existing_file(name); },
                ThrowsMessage<FileFormatException>(StartsWith("Can't open database " + name)));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere.dom")));

  // Opening for writing creates an empty store: every key is absent until
  // the table exists.
  std::shared_ptr<sqlite3> db = store::open_shared_db(path);
  EXPECT_FALSE(store::has_binary_data(db.get(), "k"));
  EXPECT_EQ(store::get_binary_data(db.get(), "k"), Row());
  EXPECT_EQ(store::get_fsm(db, "k"), nullptr);
  ASSERT_TRUE(store::create_cbf_table(db.get()));
  put(db.get(), "k", "a", "d");
  db.reset();

  std::shared_ptr<sqlite3> const reopened = store::open_shared_db_read(path);
  EXPECT_EQ(store::get_binary_data(reopened.get(), "k"), row("a", "d"));
  std::shared_ptr<sqlite3> const by_path = store::open_file(std::filesystem::path(path));
  EXPECT_TRUE(store::has_binary_data(by_path.get(), "k"));
  EXPECT_TRUE(store::has_binary_data(store::open_existing_file(path).get(), "k"));
}

// Damaged files are reported as such, never read as missing keys.
TEST(StoreOpenTest, DamagedFiles) {
  zentak_test::TempDir dir;
  std::string const not_a_database =
      dir.write("text.dom", std::string(4096, 'x') + "this is not an SQLite file");

  std::string const truncated = dir.file("truncated.dom");
  {
    std::shared_ptr<sqlite3> db = store::open_file(truncated);
    ASSERT_TRUE(store::create_cbf_table(db.get()));
    // Stores 200 rows of 1000 bytes each, then cuts the file to a third of its size.
    for (int i = 0; i < 200; ++i) {
      std::string const payload(1000, static_cast<char>('a' + i % 26));
      put(db.get(), "key" + std::to_string(i), "", payload);
    }
  }
  std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 3);

  for (const std::string& path : {not_a_database, truncated}) {
    // Opening still succeeds, and the damage shows only when a statement reads the file.
    std::shared_ptr<sqlite3> const db = store::open_file(path);
    EXPECT_THROW(store::has_binary_data(db.get(), "key199"), FileFormatException) << path;
    EXPECT_THROW(store::get_binary_data(db.get(), "key199"), FileFormatException) << path;
    EXPECT_THROW(store::get_fsm(db, "key199"), FileFormatException) << path;
    EXPECT_THROW(store::foreach_rule(
                     db, [](const std::tuple<std::string, std::string>&) { return true; }, "%"),
                 FileFormatException)
        << path;
  }

  std::shared_ptr<sqlite3> const db = store::open_file(not_a_database);
  EXPECT_THROW(store::has_table(db.get(), "FILES"), FileFormatException);
  // Writes report damage differently: storing throws std::runtime_error from prepare, while
  // deleting and creating the table return false.
  EXPECT_THAT([&] { put(db.get(), "k", "", "d"); },
              ThrowsMessage<std::runtime_error>(StartsWith("prepare failed: ")));
  EXPECT_FALSE(store::delete_binary_data(db.get(), "k"));
  EXPECT_FALSE(store::create_cbf_table(db.get()));
}

}  // namespace
