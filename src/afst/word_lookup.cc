#include "afst/word_lookup.h"

#include <stdexcept>

#include "afst/afst.h"
#include "afst/arc_matcher.h"

namespace qor {
namespace afst {

class WordLookup::Matcher : public AFSTBaseMatcher<DefaultResultCollector> {
 public:
  using AFSTBaseMatcher::AFSTBaseMatcher;
};

WordLookup::WordLookup(std::shared_ptr<AFst> afst, std::shared_ptr<ILookupConverter> converter)
    : afst_(std::move(afst)), converter_(std::move(converter)) {
  if (!afst_) throw std::invalid_argument("WordLookup: no transducer");
  matcher_ = std::make_unique<Matcher>(*afst_);
}

WordLookup::WordLookup(std::shared_ptr<fst::StdVectorFst> network,
                       std::shared_ptr<ILookupConverter> converter)
    : WordLookup(std::make_shared<AFst>(std::move(network)), std::move(converter)) {}

WordLookup::~WordLookup() = default;

int WordLookup::type() const { return 1; }

std::vector<std::string> WordLookup::up(const std::string& word) {
  std::vector<std::string>& collected = matcher_->collector().results();
  // A walk that an error cut short (a malformed class symbol, say) leaves what
  // it had found; it must not turn up among the next word's readings.
  collected.clear();
  if (converter_) {
    matcher_->match((*converter_)(word));
  } else {
    matcher_->match(word);
  }
  return std::move(collected);
}

std::vector<std::pair<int, std::string>> WordLookup::up(const char* begin, const char* end,
                                                        end_on_space) const {
  if (end < begin) throw std::out_of_range("Invalid utf-8 iterator position");
  BaseMatcher<SpaceEndPolicy, EndOffsetResultCollector<>> matcher(*afst_);
  matcher.match(begin, end);
  return std::move(matcher.collector().results());
}

}  // namespace afst
}  // namespace qor
