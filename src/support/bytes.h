// Reading and writing binary records field by field. Every file format parses through ByteReader.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace velmora {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

static_assert(std::endian::native == std::endian::little, "records are stored as they lie in memory");

// The bytes of a vector, string, view or span.
template <class Range>
ByteSpan BytesOf(const Range& range) {
  return {reinterpret_cast<const uint8_t*>(range.data()), range.size() * sizeof(*range.data())};
}

// A number in the given byte order as this machine holds it, and the reverse. Records are never exchanged.
template <class T>
T InOrder(T value, std::endian order) {
  if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    auto* bytes = reinterpret_cast<uint8_t*>(&value);
    if (order != std::endian::native) std::reverse(bytes, bytes + sizeof value);
  }
  return value;
}

// A cursor that cannot leave its data. A read past the end gives zeros and fails the reader for good, so a parser may
// read a whole record and ask Ok() once.
class ByteReader {
 public:
  explicit ByteReader(ByteSpan data, std::endian order = std::endian::little) : data_(data), order_(order) {}

  bool Ok() const { return ok_; }
  void Fail() { ok_ = false, position_ = data_.size(); }
  size_t Position() const { return position_; }
  size_t Remaining() const { return data_.size() - position_; }
  bool AtEnd() const { return Remaining() == 0; }
  void SetOrder(std::endian order) { order_ = order; }

  // Whether `count` items of `item_size` bytes are left; a negative count never is.
  bool Holds(int64_t count, size_t item_size = 1) const {
    return count >= 0 && (item_size == 0 || static_cast<uint64_t>(count) <= Remaining() / item_size);
  }

  void Seek(uint64_t position) {
    if (!ok_ || position > data_.size()) return Fail();
    position_ = position;
  }
  void Skip(uint64_t size) { Take(size); }

  // The next `size` bytes; empty when they are not there.
  ByteSpan Take(uint64_t size) {
    if (size > Remaining()) return Fail(), ByteSpan();
    position_ += size;
    return data_.subspan(position_ - size, size);
  }

  template <class T>
  T Read() {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
    T value{};
    if (const ByteSpan bytes = Take(sizeof value); !bytes.empty()) std::memcpy(&value, bytes.data(), sizeof value);
    return InOrder(value, order_);
  }

  // `count` items, as a vector or string; the count is checked before anything is allocated.
  template <class T, class Container = std::vector<T>>
  Container ReadArray(int64_t count) {
    if (!Holds(count, sizeof(T))) return Fail(), Container();
    Container items(count, T{});
    for (T& item : items) item = Read<T>();
    return items;
  }

 private:
  ByteSpan data_;
  std::endian order_;
  size_t position_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::endian order = std::endian::little) : order_(order) {}

  template <class T>
  void Write(const T& value) {
    const size_t position = data_.size();
    WriteZeros(sizeof value);
    Patch(position, value);
  }
  void WriteBytes(ByteSpan bytes) { data_.insert(data_.end(), bytes.begin(), bytes.end()); }
  void WriteZeros(size_t count) { data_.resize(data_.size() + count); }

  // Overwrites a field written earlier, such as a length that was not known yet.
  template <class T>
  void Patch(size_t position, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const T ordered = InOrder(value, order_);
    std::memcpy(std::span(data_).subspan(position, sizeof value).data(), &ordered, sizeof value);
  }

  size_t Size() const { return data_.size(); }
  const Bytes& Data() const { return data_; }
  Bytes Release() { return std::move(data_); }

 private:
  Bytes data_;
  std::endian order_;
};

}  // namespace velmora
