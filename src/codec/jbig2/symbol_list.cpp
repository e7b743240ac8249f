#include "codec/jbig2/symbol_list.h"

#include <algorithm>

namespace velmora::jbig2 {

std::vector<SymbolList::Stretch>::const_iterator SymbolList::StretchOf(uint64_t id) const {
  const auto after =
      std::upper_bound(stretches_.begin(), stretches_.end(), id,
                       [](uint64_t wanted, const Stretch& stretch) { return wanted < stretch.first_id; });
  return std::prev(after);
}

const SymbolBitmap& SymbolList::operator[](uint64_t id) const {
  static const SymbolBitmap kNone;
  if (id >= size_) return kNone;
  const Stretch& stretch = *StretchOf(id);
  return stretch.symbol == kEmpty ? kNone : symbols_[stretch.symbol + (id - stretch.first_id)];
}

void SymbolList::Append(SymbolBitmap symbol) {
  if (stretches_.empty() || stretches_.back().symbol == kEmpty) stretches_.push_back({size_, 0, symbols_.size()});
  symbols_.push_back(std::move(symbol));
  ++stretches_.back().count;
  ++size_;
}

void SymbolList::AppendEmpty(uint64_t count) {
  if (count == 0) return;
  if (stretches_.empty() || stretches_.back().symbol != kEmpty) stretches_.push_back({size_, 0, kEmpty});
  stretches_.back().count += count;
  size_ += count;
}

void SymbolList::Append(const SymbolList& other, uint64_t first, uint64_t count) {
  const uint64_t end = first + count;
  for (auto stretch = count == 0 ? other.stretches_.end() : other.StretchOf(first);
       stretch != other.stretches_.end() && stretch->first_id < end; ++stretch) {
    const uint64_t from = std::max(first, stretch->first_id);
    const uint64_t to = std::min(end, stretch->first_id + stretch->count);
    if (stretch->symbol == kEmpty) {
      AppendEmpty(to - from);
      continue;
    }
    for (uint64_t id = from; id < to; ++id) Append(other.symbols_[stretch->symbol + (id - stretch->first_id)]);
  }
}

}  // namespace velmora::jbig2
