/*
 * Builds the lexicon tables of the rebuilt input types and keeps the per-type entry counts in the
 * "lexicon_info" row. `build_lexicons` loads the stored counts and takes the sequential path below
 * three threads, otherwise the path with one async task per type. Each path deletes a type's
 * table, builds it with `build_lexicon` when the cache has entries, and records the count. Types
 * that are not rebuilt keep their stored counts. Inside one table, `build_lexicon_buckets` cuts
 * the cached entries into contiguous buckets and builds each with `union_bucket_ptr`, in turn or
 * as async tasks, collecting the non-empty file paths into `context.files`. On failure, started
 * tasks are waited for before the first exception is rethrown.
 */
#include "compiler/builder/lexicon_threads.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <future>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>

#include "afst/store.h"
#include "compiler/builder/domain_database.h"
#include "compiler/builder/result_store.h"
#include "compiler/frontend/blackboard.h"
#include "format/domain_file_keys.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "foundation/text_stream_type.h"

namespace qor {
namespace compiler {
namespace {

namespace store = afst::serialization;

constexpr unsigned short kLexiconLog = 0;

// A task the system refuses a thread for runs on the thread that waits for
// its result.
constexpr std::launch kTaskPolicy = std::launch::async | std::launch::deferred;

// The standard library may report 0 when the count is unknown; build_lexicons then takes the
// sequential path because 0 < 3.
std::uint32_t hardware_threads() { return std::thread::hardware_concurrency(); }

// `text` read as a decimal integer the way the C library's atoi does, cut to
// 32 bits.
std::uint32_t read_count(std::string const& text) {
  // Leading blanks and one sign are skipped and reading stops at the first non-digit: "8x" gives 8
  // and "x" gives 0. Values wrap modulo 2^32, so "-1" gives 4294967295.
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  return negative ? 0u - value : value;
}

// The input type of a table name ("entities_literal" gives "literal").
std::string type_of_table(std::string const& table) {
  std::string const prefix = domain_file::kEntitiesPrefix;
  // A name without the prefix is returned unchanged.
  return table.compare(0, prefix.size(), prefix) == 0 ? table.substr(prefix.size()) : table;
}

// Sets "entries" of a lexicon_info object to the sum of its counts.
void recount(nlohmann::json& info) {
  std::uint64_t total = 0;
  for (auto const& [key, value] : info.items()) {
    // Every key other than "entries" is treated as a count; both writers put only unsigned numbers
    // there.
    if (key != "entries") total += value.get<std::uint64_t>();
  }
  info["entries"] = total;
}

// Sets the count of `type` in a lexicon_info object, removing it for 0.
void set_lexicon_count(nlohmann::json& info, std::string const& type, std::uint64_t count) {
  if (count == 0) {
    // Erasing an absent key leaves the object as it was, so setting 0 twice is harmless.
    info.erase(type);
  } else {
    info[type] = count;
  }
  recount(info);
}

// The stored lexicon_info, counts only: an incremental build rebuilds some
// types and keeps the counts of the others.
nlohmann::json stored_lexicon_info(std::shared_ptr<sqlite3> const& db) {
  nlohmann::json info = nlohmann::json::object();
  std::vector<char> const data = store::get_binary_data(db.get(), domain_file::kLexiconInfo).second;
  // Parsing without exceptions gives a discarded value on bad data, which is not an object, so an
  // unreadable or absent row yields empty counts.
  nlohmann::json const stored = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
  if (!stored.is_object()) return info;
  for (auto const& [key, value] : stored.items()) {
    // Only unsigned counts are kept; the total is recomputed instead of trusted.
    if (key != "entries" && value.is_number_unsigned()) info[key] = value;
  }
  recount(info);
  return info;
}

}  // namespace

std::uint32_t get_concurrency_number(Blackboard const& blackboard) {
  std::string const value =
      blackboard.options == nullptr ? "auto" : blackboard.options->get("threads", "auto");
  if (value == "auto") return hardware_threads();
  std::uint32_t const count = read_count(value);
  // A result of 0 (for example "x" or "0") falls back to the hardware count.
  return count == 0 ? hardware_threads() : count;
}

std::int32_t get_nrof_buckets(std::int32_t threads, std::int32_t entries) {
  // For example, 8 threads and 3000 entries give 8 buckets; 400 entries give 1, or 0 when threads
  // is 0.
  if (entries < 500) return std::min(threads, 1);
  if (entries < 2500) return std::min(threads, 4);
  if (entries < 10000) return std::min(threads, 8);
  return std::min(threads, 16);
}

std::int32_t get_nrof_buckets_st(std::int32_t entries) {
  // 12000 entries give 2 buckets and 4999 give 1.
  return entries < 5000 ? 1 : entries / 5000;
}

std::vector<EntryRefs> generate_buckets(EntryRefs const& entries, std::uint32_t count) {
  std::vector<EntryRefs> buckets;
  buckets.reserve(count);
  std::size_t remaining = entries.size();
  auto next = entries.begin();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Sizes differ by at most one with the larger buckets last: 10 entries in 3 buckets gives 3,
    // 3, 4. With fewer entries than buckets the leading ones are empty, and callers skip them.
    std::size_t const size = remaining / (count - i);
    buckets.emplace_back(next, next + static_cast<std::ptrdiff_t>(size));
    next += static_cast<std::ptrdiff_t>(size);
    remaining -= size;
  }
  return buckets;
}

void build_lexicon_buckets(BuildLexiconContext& context, std::int32_t threads) {
  EntryRefs entries;
  entries.reserve(context.cache.entries.size());
  // Pointers into the cache in its own order; the cache must stay unchanged until every bucket is
  // built.
  for (auto const& entry : context.cache.entries) entries.push_back(&entry.second);
  auto const size = static_cast<std::int32_t>(entries.size());

  std::int32_t count = get_nrof_buckets(threads, size);
  // Below two buckets the count depends only on size, so 12000 entries on one thread are still
  // built as 2 buckets, one after another.
  if (count <= 1) {
    count = get_nrof_buckets_st(size);
    wlog::log(kLexiconLog, wlog::kDebug, [&](std::ostream& out) {
      out << "-- lunch bucket st{ nrof_buckets:" << count << ", name:" << context.table_name
          << ", entries:" << size << "}";
    });
    for (EntryRefs const& bucket : generate_buckets(entries, static_cast<std::uint32_t>(count))) {
      if (bucket.empty()) continue;
      std::string path = union_bucket_ptr(bucket, context.table_name);
      if (!path.empty()) context.files.insert(std::move(path));
    }
    return;
  }

  std::vector<std::future<std::string>> tasks;
  try {
    std::vector<EntryRefs> const buckets =
        generate_buckets(entries, static_cast<std::uint32_t>(count));
    wlog::log(kLexiconLog, wlog::kDebug, [&](std::ostream& out) {
      out << "-- lunch bucket mt{ nrof_buckets: " << count << ", name: " << context.table_name
          << ", entries: " << size << ", nr_of_threads: " << threads
          << ", bucket_size: " << buckets.front().size() << "}";
    });
    for (EntryRefs const& bucket : buckets) {
      if (bucket.empty()) continue;
      // The bucket and name are copied into the task, so each task owns its pointer list.
      tasks.push_back(std::async(kTaskPolicy, [bucket, name = context.table_name] {
        return union_bucket_ptr(bucket, name);
      }));
    }
    for (auto& task : tasks) {
      // Results are taken in bucket order, and get() rethrows a task's exception into the handler
      // below.
      std::string path = task.get();
      if (!path.empty()) context.files.insert(std::move(path));
    }
  } catch (...) {
    // The buckets that were built go with the context's other files.
    for (auto& task : tasks) {
      // Futures already read are no longer valid and are skipped; the rest are waited for so their
      // files still reach the context.
      if (!task.valid()) continue;
      try {
        std::string path = task.get();
        if (!path.empty()) context.files.insert(std::move(path));
      } catch (...) {
        // Its own failure; the first one is thrown on.
      }
    }
    std::cerr << "!!!! Internal Exception in : union_bucket_ptr"
              << type_of_table(context.table_name) << "\n";
    // Rethrows the first failure; files from buckets that succeeded stay in context.files.
    throw;
  }
}

std::vector<std::string> ResultStore::lexicon_build_types() const {
  std::vector<std::string> types;
  for (auto const& stream : stream_types) {
    // Keeps the order of stream_types, limited to the types this build updates.
    if (update_types_.count(stream.first) != 0) types.push_back(stream.first);
  }
  return types;
}

bool ResultStore::has_lexicon_entries(std::string const& type) const {
  auto const found = lexicon_cache_.find(make_lexicon_table_name(type));
  return found != lexicon_cache_.end() && !found->second.entries.empty();
}

void ResultStore::build_lexicons() {
  threads_ = get_concurrency_number(blackboard_);
  nlohmann::json info = stored_lexicon_info(database_->db);
  if (threads_ < 3) {
    build_lexicons_st(info);
  } else {
    build_lexicons_mt(info);
  }
  // A zero total deletes the row instead of storing an object with "entries" at 0.
  if (info.value("entries", std::uint64_t{0}) == 0) {
    store::delete_binary_data(database_->db.get(), domain_file::kLexiconInfo);
    return;
  }
  std::string const text = info.dump();
  wlog::log(wlog::kCompiler, wlog::kInfo,
            [&](std::ostream& out) { out << domain_file::kLexiconInfo << ": " << text; });
  store::store_binary_data(database_->db.get(), domain_file::kLexiconInfo, "", text.data(),
                           text.size());
}

bool ResultStore::build_lexicons_st(nlohmann::json& info) {
  for (std::string const& type : lexicon_build_types()) {
    // Deleted even without entries, so a type that lost every entry leaves no stale table, and its
    // count is erased from the info.
    store::delete_binary_data(database_->db.get(), make_lexicon_table_name(type));
    std::uint64_t const count = has_lexicon_entries(type) ? build_lexicon(blackboard_, type) : 0;
    set_lexicon_count(info, type, count);
  }
  return true;
}

bool ResultStore::build_lexicons_mt(nlohmann::json& info) {
  std::vector<std::string> const types = lexicon_build_types();
  std::map<std::string, std::future<std::uint64_t>> tasks;
  // Only waits and does not call get(), so each task's exception stays in its future.
  auto const wait_for_all = [&tasks] {
    for (auto& task : tasks) {
      if (task.second.valid()) task.second.wait();
    }
  };
  try {
    for (std::string const& type : types) {
      store::delete_binary_data(database_->db.get(), make_lexicon_table_name(type));
      if (!has_lexicon_entries(type)) continue;
      tasks.emplace(
          type, std::async(kTaskPolicy, [this, type] { return build_lexicon(blackboard_, type); }));
    }
  } catch (...) {
    // Tasks already started capture this and are waited for before the exception leaves the
    // method.
    wait_for_all();
    throw;
  }

  std::exception_ptr failure;
  for (std::string const& type : types) {
    auto const task = tasks.find(type);
    std::uint64_t count = 0;
    if (task != tasks.end()) {
      try {
        count = task->second.get();
      } catch (...) {
        // After the first failure the remaining tasks are waited for and the remaining types get
        // no new count. The rethrow below means build_lexicons never stores this info.
        failure = std::current_exception();
        wait_for_all();
        break;
      }
    }
    set_lexicon_count(info, type, count);
  }
  if (failure) std::rethrow_exception(failure);
  return true;
}

}  // namespace compiler
}  // namespace qor
