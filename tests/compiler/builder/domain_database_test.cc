/*
 * Checks what DomainDatabase does to a domain's main store file and its side file (the main path
 * plus "_inc") when it opens and when it is destroyed, along with the lexicon table helpers. Files
 * are seeded through the afst serialization calls and read back with store_rows, which lists each
 * row's key, attributes and data. Opening writes a busy row and a version row into the main file,
 * and destruction removes only the busy row. Whether rows written earlier survive depends on the
 * build mode and on which files already exist. The last test shares one open connection among
 * threads.
 */
#include "compiler/builder/domain_database.h"

#include <sqlite3.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "afst/store.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "support/log_capture.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace store = qor::afst::serialization;
using qor::compiler::DomainDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using zentak_test::store_rows;
using zentak_test::StoreRow;

// The mark an open database leaves in its main file; its data is the text "{}".
StoreRow const kBusyRow{"_BUSY_", "", "{}"};
// The version stamp an opened main file holds; an older stamp under this key is replaced,
// attributes included.
StoreRow const kVersionRow{"sdk_version", "", "3.1.2"};
// A row written before the database opens, so a test can see whether that file's earlier content
// survives.
StoreRow const kEarlierRow{"x", "a=1", "earlier"};

// A failed ASSERT here returns only from this helper, so the caller goes on and its row checks
// fail instead.
void write_store_with_earlier_row(std::string const& path) {
  auto const db = store::open_file(path);
  ASSERT_TRUE(store::create_cbf_table(db.get()));
  store::store_binary_data(db.get(), kEarlierRow.key, kEarlierRow.attributes,
                           kEarlierRow.data.data(), kEarlierRow.data.size());
}

TEST(DomainDatabaseTest, FreshFilesAreStampedAndMarkedBusyUntilReleased) {
  zentak_test::TempDir const dir;
  std::string const main_file = dir.file("d.dom");
  std::string const side_file = main_file + "_inc";
  zentak_test::LogCapture const log(qor::wlog::kCompiler);

  // The first argument is null in every test here.
  auto database = std::make_unique<DomainDatabase>(nullptr, main_file, -1, true);
  EXPECT_EQ(database->file_name, main_file);
  EXPECT_EQ(database->domain_timestamp, -1);
  EXPECT_THAT(store_rows(main_file), ElementsAre(kBusyRow, kVersionRow));
  EXPECT_THAT(store_rows(side_file), IsEmpty());
  // Opening traces the timestamp and then the quoted main and side paths, in that order.
  EXPECT_THAT(log.texts(qor::wlog::kTrace),
              ElementsAre("domain_timestamp :-1", "DB :\"" + main_file + "\"",
                          "DBINC :\"" + side_file + "\""));
  EXPECT_THAT(log.texts(qor::wlog::kError), IsEmpty());

  // Destruction is what clears the busy mark; the version row stays.
  database.reset();
  EXPECT_THAT(store_rows(main_file), ElementsAre(kVersionRow));
  EXPECT_THAT(store_rows(side_file), IsEmpty());
}

TEST(DomainDatabaseTest, ABuildThatDiesLeavesTheBusyMark) {
  zentak_test::TempDir const dir;
  std::string const main_file = dir.file("d.dom");
  // EXPECT_EXIT runs the block in a child process; the object is leaked and std::_Exit skips
  // destructors, so the child ends like a killed build and leaves the busy row for the parent to
  // read.
  EXPECT_EXIT(
      {
        new DomainDatabase(nullptr, main_file, -1, true);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_THAT(store_rows(main_file), ElementsAre(kBusyRow, kVersionRow));
}

TEST(DomainDatabaseTest, EarlierFilesKeptOnlyByAnIncrementalBuildOfAnExistingDomain) {
  struct Case {
    bool full;
    bool main_present;
    bool side_present;
    std::vector<StoreRow> main_rows;  // while the database is open
    std::vector<StoreRow> side_rows;
  };
  // Full with both files, then incremental with both, with only the side file, and with only the
  // main file.
  Case const cases[] = {
      {true, true, true, {kBusyRow, kVersionRow}, {}},
      {false, true, true, {kBusyRow, kVersionRow, kEarlierRow}, {kEarlierRow}},
      // A side file without its domain file belongs to no domain.
      {false, false, true, {kBusyRow, kVersionRow}, {}},
      {false, true, false, {kBusyRow, kVersionRow, kEarlierRow}, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(::testing::Message() << "full " << c.full << ", main " << c.main_present
                                      << ", side " << c.side_present);
    zentak_test::TempDir const dir;
    std::string const main_file = dir.file("d.dom");
    if (c.main_present) write_store_with_earlier_row(main_file);
    if (c.side_present) write_store_with_earlier_row(main_file + "_inc");

    // Rows are read while the database is still open, so the busy row is expected in each case.
    DomainDatabase const database(nullptr, main_file, 1700000000, c.full);
    EXPECT_EQ(store_rows(main_file), c.main_rows);
    EXPECT_EQ(store_rows(main_file + "_inc"), c.side_rows);
  }
}

TEST(DomainDatabaseTest, AnEarlierVersionStampIsReplaced) {
  zentak_test::TempDir const dir;
  std::string const main_file = dir.file("d.dom");
  {
    auto const db = store::open_file(main_file);
    ASSERT_TRUE(store::create_cbf_table(db.get()));
    // Same key as kVersionRow, but with attributes "old" and the three bytes "2.0".
    store::store_binary_data(db.get(), "sdk_version", "old", "2.0", 3);
  }
  DomainDatabase const database(nullptr, main_file, 0, false);
  EXPECT_THAT(store_rows(main_file), ElementsAre(kBusyRow, kVersionRow));
}

TEST(DomainDatabaseTest, AnUnopenableFileFailsWithItsPathOnly) {
  zentak_test::TempDir const dir;
  // The folder "missing" is never created, so the file cannot be opened.
  std::string const main_file = dir.file("missing/d.dom");
  for (bool const full : {true, false}) {
    try {
      DomainDatabase const database(nullptr, main_file, 0, full);
      ADD_FAILURE() << "no exception";
    } catch (qor::FatalException const& error) {
      EXPECT_STREQ(error.what(), ("Can not create database: " + main_file).c_str());
    }
  }
  // A failed open creates no folder, in either mode.
  EXPECT_FALSE(fs::exists(dir.file("missing")));
}

TEST(DomainDatabaseTest, LexiconTableNames) {
  // The name is "entities_" followed by the input type, even when that type is empty.
  EXPECT_EQ(qor::compiler::make_lexicon_table_name(""), "entities_");
  EXPECT_EQ(qor::compiler::make_lexicon_table_name("normalized_stem"), "entities_normalized_stem");
}

TEST(DomainDatabaseTest, LexiconSqlTableRunsItsTwoStatementsOnly) {
  zentak_test::TempDir const dir;
  auto const db = store::open_file(dir.file("l.db"));
  std::vector<std::string> statements;
  // The callback gets each prepared statement as its third argument and appends its SQL text, so
  // statements lists what ran, in order.
  sqlite3_trace_v2(
      db.get(), SQLITE_TRACE_STMT,
      [](unsigned, void* context, void* statement, void*) {
        static_cast<std::vector<std::string>*>(context)->push_back(
            sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        return 0;
      },
      &statements);

  qor::compiler::create_lexicon_table(db.get(), "literal");
  EXPECT_THAT(statements,
              ElementsAre("CREATE TABLE IF NOT EXISTS entities_literal(Literal VARCHAR(255),"
                          "Uri VARCHAR(255),Canonical TEXT);",
                          "CREATE UNIQUE INDEX IF NOT EXISTS entities_literal_idx ON "
                          "entities_literal(Literal,Uri);"));
  // Tracing is turned off so that the statements that follow are not recorded.
  sqlite3_trace_v2(db.get(), 0, nullptr, nullptr);

  // Running it again changes nothing, and the index keeps (Literal, Uri) unique.
  qor::compiler::create_lexicon_table(db.get(), "literal");
  char const insert[] = "INSERT INTO entities_literal VALUES('Paris','city','paris');";
  EXPECT_EQ(sqlite3_exec(db.get(), insert, nullptr, nullptr, nullptr), SQLITE_OK);
  // The unique index on (Literal, Uri) turns the duplicate insert into SQLITE_CONSTRAINT.
  EXPECT_EQ(sqlite3_exec(db.get(), insert, nullptr, nullptr, nullptr), SQLITE_CONSTRAINT);
}

TEST(DomainDatabaseThreadsTest, EightThreadsStoreThroughTheMainConnection) {
  zentak_test::TempDir const dir;
  std::string const main_file = dir.file("d.dom");
  // Each worker copies this shared_ptr, so the database stays open until every worker has
  // finished.
  auto const database = std::make_shared<DomainDatabase>(nullptr, main_file, -1, true);
  // Each row is a transaction of its own; without this the test waits on the
  // disk 800 times rather than sharing the connection.
  ASSERT_EQ(sqlite3_exec(database->db.get(), "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Keys are unique per thread and row; for example, thread 3, row 7 gives "entities_t3_7".
  auto const key = [](int thread, int row) {
    return "entities_t" + std::to_string(thread) + "_" + std::to_string(row);
  };

  constexpr int kThreads = 8;
  constexpr int kRows = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([database, t, &key] {
      try {
        for (int r = 0; r < kRows; ++r) {
          std::string const data = key(t, r) + " data";
          store::store_binary_data(database->db.get(), key(t, r), "input=literal", data.data(),
                                   data.size());
        }
      } catch (std::exception const& error) {
        // A throw is reported as a test failure instead of leaving the thread, which would end the
        // process through std::terminate.
        ADD_FAILURE() << "thread " << t << ": " << error.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<StoreRow> const rows = store_rows(main_file);
  // 8 threads times 100 rows gives 800, plus the busy and version rows makes 802.
  EXPECT_EQ(rows.size(), kThreads * kRows + 2u);
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRows; ++r) {
      // Each row is read back through the same connection to show that no write was lost or mixed
      // with another thread's.
      auto const [attributes, data] = store::get_binary_data(database->db.get(), key(t, r));
      EXPECT_EQ(attributes, "input=literal");
      EXPECT_EQ(std::string(data.begin(), data.end()), key(t, r) + " data");
    }
  }
}

}  // namespace
