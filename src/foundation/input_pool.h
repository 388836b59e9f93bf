// The rule sources of one compilation, handed out first in, first out.

#ifndef ZENTAK_FOUNDATION_INPUT_POOL_H_
#define ZENTAK_FOUNDATION_INPUT_POOL_H_

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/input_provider.h"

namespace qor {

// Adding and taking are serialised by one mutex shared by all pools, so
// several threads may feed and drain a pool. `pending` may be read directly,
// without a lock, once the pool is filled.
class InputPool {
 public:
  // A taken source: a text and a flag for whoever takes it to fill (empty and
  // false when handed out), and the provider.
  using Item = std::tuple<std::string, std::shared_ptr<IInputProvider>, bool>;

  void add_data(std::string const& id, std::string const& data);
  void add_data(std::string const& data);
  void add_file(std::string const& path);

  // The next pending source, or null when none is left. Each source is
  // handed out once.
  std::shared_ptr<Item> get();

  std::vector<std::shared_ptr<IInputProvider>> pending;
  std::vector<std::shared_ptr<Item>> taken;
};

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_INPUT_POOL_H_
