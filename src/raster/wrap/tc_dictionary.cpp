// Class dictionaries: the token classes of a context written as bytes and read back. Each class is its width,
// height and member count, then its runs, each a flag byte (1 when it begins the next row up), the run's first
// column and its length less one as base-128 numbers; four zero bytes end the dictionary.
#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/wrap/tc_internal.h"

namespace velmora {
namespace {

// Saving and loading share one byte layout: Write pushes the context's class list through Writer,
// and the load loop pulls the same fields back through Reader in the same order, so a change on
// one side needs its match on the other. Saving either fills the caller's buffer or allocates one,
// starting from the size estimate and growing until the bytes fit. Loading needs a context with an
// empty class list, rebuilds each class's runs in a scratch vector and passes them to
// tcCreateClass.
constexpr uint32_t kDictionaryMagic = 0x70615243;
constexpr uint16_t kDictionaryVersion = 1;
constexpr size_t kDictionaryHeader = 6;
// Caps both the size estimate and the growth of the buffer, in bytes (100 MiB).
constexpr int32_t kMaxGrowth = 104857600;

class Writer {
 public:
  Writer(uint8_t* data, size_t capacity) : data_(data), capacity_(capacity) {}
  // Bytes past the capacity are counted but not stored, so a pass that does not fit still tells
  // through Written() how much room the data needs.
  void Byte(uint32_t value) {
    if (at_ < capacity_) data_[at_] = static_cast<uint8_t>(value);
    ++at_;
  }
  void Little16(uint32_t value) {
    Byte(value & 0xFF);
    Byte(value >> 8 & 0xFF);
  }
  // The low seven bits go first, with the top bit set while more follow: 300 becomes AC 02.
  void Number(uint32_t value) {
    while (value >= 0x80) {
      Byte(0x80 | (value & 0x7F));
      value >>= 7;
    }
    Byte(value);
  }
  bool Fits() const { return at_ <= capacity_; }
  size_t Written() const { return at_; }

 private:
  uint8_t* data_;
  size_t capacity_;
  size_t at_ = 0;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Byte(uint32_t* value) {
    if (at_ >= size_) return false;
    *value = data_[at_++];
    return true;
  }
  bool Little16(uint32_t* value) {
    uint32_t low = 0, high = 0;
    if (!Byte(&low) || !Byte(&high)) return false;
    *value = low | high << 8;
    return true;
  }
  // The bytes land at shifts 0, 7, 14, 21 and 28, so a number whose fifth byte still announces
  // another is refused.
  bool Number(uint32_t* value) {
    *value = 0;
    for (int shift = 0; shift < 32; shift += 7) {
      uint32_t byte = 0;
      if (!Byte(&byte)) return false;
      *value |= (byte & 0x7F) << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

size_t Write(const TcContext& context, uint8_t* data, size_t capacity, bool* fits) {
  Writer out(data, capacity);
  out.Little16(kDictionaryMagic & 0xFFFF);
  out.Little16(kDictionaryMagic >> 16);
  out.Little16(kDictionaryVersion);
  for (const TcClass* klass = context.listHead; klass; klass = klass->listNext) {
    out.Little16(static_cast<uint32_t>(klass->width));
    out.Little16(static_cast<uint32_t>(klass->height));
    // The field has 16 bits, so a larger count is stored as 65535 and loads as that.
    out.Little16(static_cast<uint32_t>(std::min(klass->memberCount, 0xFFFF)));
    int32_t runs = 0;
    for (const TcRun* run = klass->runs; run; run = run->next) ++runs;
    out.Number(static_cast<uint32_t>(runs));
    // Starting from the first run's own tag makes its flag 0. Only changes of tag are stored, not
    // the tags themselves.
    uint64_t tag = klass->runs ? klass->runs->rowTag : 0;
    for (const TcRun* run = klass->runs; run; run = run->next) {
      out.Byte(run->rowTag != tag);
      tag = run->rowTag;
      // In a box 5 wide, left is -4, so a run from -2 to 2 is stored as column 1 and length less
      // one 2.
      out.Number(static_cast<uint32_t>((run->start - klass->left) / 2));
      out.Number(static_cast<uint32_t>((run->end - run->start) / 2));
    }
  }
  for (int i = 0; i < 4; ++i) out.Byte(0);
  *fits = out.Fits();
  return out.Written();
}

}  // namespace

// Gives a starting estimate, not the exact length: two classes with 3 and 5 runs count as 6 + 2 *
// 4 + 8 = 22. The sum is 64-bit so that the cap applies before narrowing.
int32_t IPWrap_tcGetClassesSize(IPWState* state, TcContext* context, int32_t* sizeOut) {
  if (!context || !sizeOut) return IPWrap_Fail(state, kDgpBadParameter);
  int64_t size = kDictionaryHeader;
  for (const TcClass* klass = context->listHead; klass; klass = klass->listNext) {
    size += 4;
    for (const TcRun* run = klass->runs; run; run = run->next) ++size;
  }
  *sizeOut = static_cast<int32_t>(std::min<int64_t>(size, kMaxGrowth));
  return kDgpOk;
}

int32_t IPWrap_tcSaveClasses(IPWState* state, TcContext* context, int32_t size, uint8_t** bufferInOut,
                             int32_t* writtenOut) {
  if (!context || !bufferInOut || !writtenOut) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  bool fits = false;
  if (*bufferInOut) {
    // A negative size counts as no room. On overflow the buffer already holds the bytes that
    // fitted, and writtenOut is left unset.
    const size_t written = Write(*context, *bufferInOut, static_cast<size_t>(std::max(size, 0)), &fits);
    if (!fits) return IPWrap_Fail(state, kDgpBufferOverflow);
    *writtenOut = static_cast<int32_t>(written);
    return kDgpOk;
  }
  int32_t capacity = 0;
  IPWrap_tcGetClassesSize(state, context, &capacity);
  auto* buffer = static_cast<uint8_t*>(state->Malloc(kIPWObjects, static_cast<size_t>(capacity)));
  if (!buffer) return IPWrap_Fail(state, kDgpNoMemory);
  while (true) {
    const size_t written = Write(*context, buffer, static_cast<size_t>(capacity), &fits);
    if (fits) {
      *bufferInOut = buffer;
      *writtenOut = static_cast<int32_t>(written);
      return kDgpOk;
    }
    // Grows by half its size and tries again.
    const int32_t grown = std::max<int32_t>(capacity + capacity / 2, static_cast<int32_t>(written));
    // With no classes the estimate is 6 but 10 bytes are written, so grown is max(9, 10) = 10. It
    // is never below the count just made, so the next pass fits.
    void* larger = grown <= kMaxGrowth ? state->Realloc(kIPWObjects, buffer, static_cast<size_t>(grown)) : nullptr;
    if (!larger) {
      // The caller's pointer is set only on success, so nobody else could free this buffer.
      state->Free(kIPWObjects, buffer);
      return IPWrap_Fail(state, kDgpNoMemory);
    }
    buffer = static_cast<uint8_t*>(larger);
    capacity = grown;
  }
}

int32_t IPWrap_tcLoadClasses(IPWState* state, TcContext* context, const uint8_t* data, size_t dataSize) {
  if (!context || !data) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (context->listHead) return IPWrap_Fail(state, kDgpBadParameter);
  Reader in(data, dataSize);
  uint32_t low = 0, high = 0, version = 0;
  if (!in.Little16(&low) || !in.Little16(&high) || !in.Little16(&version) || (low | high << 16) != kDictionaryMagic ||
      version != kDictionaryVersion) {
    return IPWrap_Fail(state, kDgpDecodeError);
  }
  if (const int32_t code = tcEnsurePools(state, context, false)) return IPWrap_Fail(state, code);
  std::vector<TcRun> runs;
  while (true) {
    uint32_t width = 0, height = 0, members = 0, count = 0;
    if (!in.Little16(&width) || !in.Little16(&height)) return IPWrap_Fail(state, kDgpDecodeError);
    if (width == 0 && height == 0) return kDgpOk;  // the four zero bytes of the end
    // Both sides are at most 65535, so their product still fits in 32 bits. A single zero side is
    // an error, since only two zeros end the list.
    if (!in.Little16(&members) || !in.Number(&count) || width == 0 || height == 0 || count > width * height) {
      return IPWrap_Fail(state, kDgpDecodeError);
    }
    // The vector gets its full size first, so the links to later elements stay valid while the
    // loop fills it. The next class overwrites these records.
    runs.assign(count, TcRun{});
    const int32_t left = 1 - static_cast<int32_t>(width);
    uint64_t tag = kTcBottomRowTag;
    uint32_t rows = 1;
    int32_t pixels = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t newRow = 0, start = 0, length = 0;
      if (!in.Byte(&newRow) || !in.Number(&start) || !in.Number(&length) || start + length >= width) {
        return IPWrap_Fail(state, kDgpDecodeError);
      }
      // The first run's flag is ignored, as that run opens the bottom row. Flags 0, 1, 0, 1 give
      // tags 2, 4, 4, 2 and three rows.
      if (i > 0 && newRow) {
        tag = FlipTag(tag);
        ++rows;
      }
      runs[i] =
          TcRun{i + 1 < count ? &runs[i + 1] : nullptr, static_cast<int16_t>(left + 2 * static_cast<int32_t>(start)),
                static_cast<int16_t>(left + 2 * static_cast<int32_t>(start + length)), tag};
      pixels += static_cast<int32_t>(length) + 1;
    }
    // Since rows starts at 1, a class without runs passes only with height 1.
    if (rows != height) return IPWrap_Fail(state, kDgpDecodeError);
    TcComponentDesc component;
    component.width = static_cast<int32_t>(width);
    component.height = static_cast<int32_t>(height);
    component.twicePixels = 2 * pixels;
    component.runCount = static_cast<int32_t>(count);
    component.rows = count ? runs.data() : nullptr;
    // Only the extent is derived here; the other features keep their zero defaults.
    component.features.extent = std::max(component.width, component.height);
    TcClass* klass = nullptr;
    if (const int32_t code = tcCreateClass(state, context, component, &klass)) return IPWrap_Fail(state, code);
    // A stored count of zero becomes one.
    klass->memberCount = static_cast<int32_t>(std::max<uint32_t>(members, 1));
  }
}

}  // namespace velmora
