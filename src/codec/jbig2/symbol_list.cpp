#include "codec/jbig2/symbol_list.h"

#include <algorithm>

namespace velmora::jbig2 {
namespace {

// A range of another list that covers no more stretches than this is copied stretch by stretch, so that lookups go no
// deeper; a longer one is named as a whole, so that importing it costs one stretch however often it happens.
constexpr size_t kMostCopiedStretches = 8;
constexpr size_t kEmpty = SIZE_MAX;

}  // namespace

struct SymbolList::Records {
  // Consecutive IDs that are all symbols of this list, from `symbol` on in `symbols`; or all records of `list`, from
  // `list_first` on; or all empty.
  struct Stretch {
    uint64_t first_id = 0;
    uint64_t count = 0;
    size_t symbol = kEmpty;
    std::shared_ptr<const Records> list;
    uint64_t list_first = 0;
  };
  std::vector<SymbolBitmap> symbols;
  std::vector<Stretch> stretches;
  uint64_t size = 0;

  // The stretch that holds an ID of the list.
  std::vector<Stretch>::const_iterator StretchOf(uint64_t id) const {
    const auto after =
        std::upper_bound(stretches.begin(), stretches.end(), id,
                         [](uint64_t wanted, const Stretch& stretch) { return wanted < stretch.first_id; });
    return std::prev(after);
  }

  void AppendView(std::shared_ptr<const Records> from, uint64_t first, uint64_t count) {
    if (count == 0) return;
    if (!stretches.empty() && stretches.back().list == from &&
        stretches.back().list_first + stretches.back().count == first) {
      stretches.back().count += count;
    } else {
      stretches.push_back({size, count, kEmpty, std::move(from), first});
    }
    size += count;
  }
};

SymbolList::SymbolList() : records_(std::make_shared<Records>()) {}

uint64_t SymbolList::Size() const { return records_->size; }

const SymbolBitmap& SymbolList::operator[](uint64_t id) const {
  static const SymbolBitmap kNone;
  const Records* records = records_.get();
  if (id >= records->size) return kNone;
  for (;;) {
    const Records::Stretch& stretch = *records->StretchOf(id);
    if (stretch.list) {
      id = stretch.list_first + (id - stretch.first_id);
      records = stretch.list.get();
      continue;
    }
    return stretch.symbol == kEmpty ? kNone : records->symbols[stretch.symbol + (id - stretch.first_id)];
  }
}

void SymbolList::Append(SymbolBitmap symbol) {
  Records& records = *records_;
  if (records.stretches.empty() || records.stretches.back().symbol == kEmpty)
    records.stretches.push_back({records.size, 0, records.symbols.size()});
  records.symbols.push_back(std::move(symbol));
  ++records.stretches.back().count;
  ++records.size;
}

void SymbolList::AppendEmpty(uint64_t count) {
  if (count == 0) return;
  Records& records = *records_;
  const bool extends =
      !records.stretches.empty() && records.stretches.back().symbol == kEmpty && !records.stretches.back().list;
  if (!extends) records.stretches.push_back({records.size, 0, kEmpty});
  records.stretches.back().count += count;
  records.size += count;
}

void SymbolList::Append(const SymbolList& other, uint64_t first, uint64_t count) {
  if (count == 0) return;
  const uint64_t end = first + count;
  const Records& from = *other.records_;
  const auto begin = from.StretchOf(first);
  const auto last = from.StretchOf(end - 1);
  if (static_cast<size_t>(last - begin) >= kMostCopiedStretches) {
    records_->AppendView(other.records_, first, count);
    return;
  }
  for (auto stretch = begin; stretch <= last; ++stretch) {
    const uint64_t from_id = std::max(first, stretch->first_id);
    const uint64_t to_id = std::min(end, stretch->first_id + stretch->count);
    if (stretch->list) {
      records_->AppendView(stretch->list, stretch->list_first + (from_id - stretch->first_id), to_id - from_id);
    } else if (stretch->symbol == kEmpty) {
      AppendEmpty(to_id - from_id);
    } else {
      records_->AppendView(other.records_, from_id, to_id - from_id);
    }
  }
}

}  // namespace velmora::jbig2
