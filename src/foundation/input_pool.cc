/*
 * Every pool shares one process-wide mutex for adds and gets. Adds append a provider to pending,
 * and get moves the front provider into a new Item, which it also records in taken.
 */
#include "foundation/input_pool.h"

#include <mutex>

namespace qor {
namespace {

std::mutex& pool_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void InputPool::add_data(std::string const& id, std::string const& data) {
  std::lock_guard<std::mutex> lock(pool_mutex());
  pending.push_back(std::make_shared<StringProvider>(id, data));
}

void InputPool::add_data(std::string const& data) {
  std::lock_guard<std::mutex> lock(pool_mutex());
  pending.push_back(std::make_shared<StringProvider>(data));
}

void InputPool::add_file(std::string const& path) {
  std::lock_guard<std::mutex> lock(pool_mutex());
  pending.push_back(std::make_shared<FileProvider>(path));
}

std::shared_ptr<InputPool::Item> InputPool::get() {
  std::lock_guard<std::mutex> lock(pool_mutex());
  if (pending.empty()) return nullptr;
  auto item = std::make_shared<Item>(std::string(), pending.front(), false);
  // Erasing the front keeps first-in, first-out order, but shifts every remaining entry.
  pending.erase(pending.begin());
  // taken holds a shared reference to each handed-out item, so the item stays alive after the
  // caller drops its own.
  taken.push_back(item);
  return item;
}

}  // namespace qor
