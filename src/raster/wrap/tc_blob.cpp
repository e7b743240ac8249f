// The compressed token blob: the output sink, the immediate (lossless) and row-windowed (lossy) writers, the
// placement rule of the lossy instances and the one reader of the stream.
#include <bit>
#include <cstring>

#include "raster/wrap/tc_internal.h"

namespace velmora {
namespace {

// Turns a page's instances into a byte stream and back: a header, then rows that open with a step
// from the row before, hold an x and a class per instance, and close with a 0 byte. Lossless
// instances go straight to the sink as they arrive. Lossy ones wait in a list sorted by x, and a
// row is flushed once later components lie too far down to land on it. Room must be reserved
// before the byte writers run, as they do not check. TcBlobReader undoes the same encoding.
constexpr int32_t kOneByteLimit = 127;
constexpr uint8_t kContinued = 0x80;
constexpr uint8_t kLowBits = 0x7F;
constexpr uint8_t kSameRow = 0xFF;  // twice, in place of a row step: the row does not change
constexpr int32_t kStepBits = 0x7FFF;
constexpr int32_t kNegativeStepBias = 32768;
constexpr int32_t kHeadSentinelX = -1;  // stands left of every instance
constexpr int32_t kTailSentinelX = 32767;
constexpr int32_t kSentinelRow = -2;
// The most bytes one lossless instance takes, and one lossy instance of a flushed row (the restart at an equal x).
constexpr int32_t kLosslessInstanceBytes = 14;
constexpr int32_t kLossyInstanceBytes = 9;
constexpr int32_t kRowOverhead = 7;

void PutLittle16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// Holds 15 bits: the low 7 with the continuation flag, then the next 8. 300 becomes AC 02, which
// the reader rebuilds as 44 + 128 * 2. The flag also keeps the first byte from being 0, which
// would read as an end mark.
void PutTwoBytes(TcSink& sink, int32_t value) {
  tcPutByte(sink, static_cast<uint8_t>(kContinued | (value & kLowBits)));
  tcPutByte(sink, static_cast<uint8_t>(value >> 7 & 0xFF));
}

// The number of bits in which two signatures differ.
int Distance(uint32_t a, uint32_t b) { return std::popcount(a ^ b); }

// The row that an instance of `klass` placed for the component's box takes: the box's bottom row, or one row above
// or below it when the class's row-profile signatures fit the component better shifted by a row.
int32_t PlacementRow(const TcComponentDesc& component, const TcClass& klass, int32_t bottom, int32_t imageHeight) {
  const uint32_t sa = component.signatureA;
  const uint32_t sb = component.signatureB;
  const uint32_t ca = klass.signatureA;
  const uint32_t cb = klass.signatureB;
  const int d0 = Distance(ca, sa);
  const int e0 = Distance(cb, sb);
  const int ds = Distance(sa >> 1, ca);
  const int es = Distance(sb >> 1, cb);
  const int dc = Distance(ca >> 1, sa);
  const int ec = Distance(cb >> 1, sb);
  const int32_t r = bottom;
  // Moving up needs one shifted class signature to fit strictly better and the other no worse,
  // while shifting the component gains nothing. With sa 0110, ca 1100 and both B signatures 0, d0
  // is 2, dc 0 and ds 4, so up holds if r is at least 2, which keeps r - 2 inside the image.
  const bool up = r >= 2 && es >= e0 && ((dc < d0 && ec <= e0 && ds >= d0) || (ds >= d0 && dc <= d0 && ec < e0));
  const bool down = ((ds < d0 && es <= e0) || (ds <= d0 && es < e0)) && d0 <= dc && e0 <= ec && r < imageHeight;
  const int32_t h = component.height;
  const int32_t H = klass.height;
  if (up && h >= H) return r - 2;
  if (down && h <= H) return r;
  return r - 1;
}

int32_t FlushRow(IPWState* state, TcContext* context, int32_t row) {
  TcSink& sink = context->sink;
  // Reserves for the whole list as if it all lay on this row, so the writes below need no checks
  // of their own.
  if (const int32_t code = tcEnsureRoom(state, sink, kLossyInstanceBytes * context->pendingCount + kRowOverhead)) {
    return code;
  }
  TcPending* before = &context->pendingHead;
  while (before->next != &context->pendingTail && before->next->row != row) before = before->next;
  if (before->next == &context->pendingTail) return kDgpOk;
  if (row != sink.lastRow) {
    tcPutRowStep(sink, row - sink.lastRow);
    sink.lastRow = row;
  } else {
    // The row was written and closed before: reopen it rather than let its instances read as a row step.
    tcPutByte(sink, kSameRow);
    tcPutByte(sink, kSameRow);
  }
  bool first = true;
  int32_t lastX = 0;
  while (before->next != &context->pendingTail) {
    TcPending* item = before->next;
    if (item->row != row) {
      before = item;
      continue;
    }
    if (first) {
      tcPutX(sink, item->x);
    } else if (item->x == lastX) {
      // A step of 0 would read as the end of the row. The row is therefore closed, reopened with
      // no change of row, and x is given in full: 00 FF FF x.
      tcPutByte(sink, 0);
      tcPutByte(sink, kSameRow);
      tcPutByte(sink, kSameRow);
      tcPutX(sink, item->x);
    } else {
      tcPutXStep(sink, item->x - lastX);
    }
    tcPutClass(sink, item->classIndex);
    first = false;
    lastX = item->x;
    before->next = item->next;
    // The hint must not outlive its item, since the pool may hand the same block out again.
    if (context->insertionHint == item) context->insertionHint = &context->pendingHead;
    PoolGive(state, context->pendingPool, item);
    --context->pendingCount;
  }
  tcPutByte(sink, 0);
  sink.lastX = lastX;
  return kDgpOk;
}

}  // namespace

void tcPutByte(TcSink& sink, uint8_t byte) { sink.buffer[sink.count++] = byte; }

void tcPutRowStep(TcSink& sink, int32_t step) {
  if (step <= kOneByteLimit) {
    tcPutByte(sink, static_cast<uint8_t>(step));
  } else {
    PutTwoBytes(sink, step);
  }
}

void tcPutX(TcSink& sink, int32_t x) {
  if (x <= kOneByteLimit) {
    tcPutByte(sink, static_cast<uint8_t>(x));
  } else {
    PutTwoBytes(sink, x);
  }
}

void tcPutXStep(TcSink& sink, int32_t step) {
  if (step >= 1 && step <= kOneByteLimit) {
    tcPutByte(sink, static_cast<uint8_t>(step));
  } else {
    // Steps outside 1 to 127, negative ones among them, are cut to 15 bits. -3 is stored as 32765,
    // and a reader with signed steps subtracts 32768 to get -3 back.
    PutTwoBytes(sink, step & kStepBits);
  }
}

// An index up to 127 takes one byte, a larger one four: 7 flagged bits, 8 bits, then 16 bits
// little-endian. 40000 becomes C0 38 01 00, read back as 64 + 128 * 56 + 32768 * 1.
void tcPutClass(TcSink& sink, int64_t index) {
  if (index <= kOneByteLimit) {
    tcPutByte(sink, static_cast<uint8_t>(index));
    return;
  }
  tcPutByte(sink, static_cast<uint8_t>(kContinued | (index & kLowBits)));
  tcPutByte(sink, static_cast<uint8_t>(index >> 7 & 0xFF));
  PutLittle16(sink.buffer + sink.count, static_cast<uint32_t>(index >> 15));
  sink.count += 2;
}

// Doubles the buffer until the needed bytes fit: with 95 of 100 used and 120 needed it grows to
// 200, then 400. A sink without the caller's addresses has a fixed size and fails instead.
// Doubling needs a capacity above 0, which tcRunPass checks.
int32_t tcEnsureRoom(IPWState* state, TcSink& sink, int32_t need) {
  while (int64_t{sink.count} + need > sink.capacity) {
    if (!sink.bufferAddress || !sink.sizeAddress || !state) return kDgpBufferOverflow;
    if (sink.capacity > kTcMaxGrowableCapacity) return kDgpBufferOverflow;
    const int32_t grown = sink.capacity * 2;
    void* buffer = state->Realloc(kIPWObjects, sink.buffer, static_cast<size_t>(grown));
    if (!buffer) return kDgpBufferOverflow;
    sink.buffer = *sink.bufferAddress = static_cast<uint8_t*>(buffer);
    sink.capacity = *sink.sizeAddress = grown;
  }
  return kDgpOk;
}

void tcWriteHeader(TcSink& sink, int32_t width, int32_t height) {
  uint8_t* at = sink.buffer;
  std::memset(at, 0, kTcBlobHeaderSize);
  const uint32_t magic = kTcBlobMagic;
  PutLittle16(at, magic & 0xFFFF);
  PutLittle16(at + 2, magic >> 16);
  PutLittle16(at + 4, kTcBlobVersion);
  PutLittle16(at + 6, static_cast<uint32_t>(width));
  PutLittle16(at + 8, static_cast<uint32_t>(height));
  sink.count = kTcBlobHeaderSize;
}

// Rows must arrive from top to bottom, while x may go either way within a row. The stored position
// is the box's lower right pixel. With lastRow still -1, an instance at x 14 on row 0 with class 3
// gives 01 0E 03; the next at x 20 adds 06 03.
int32_t tcAppendLossless(IPWState* state, TcContext* context, int32_t left, int32_t top, int32_t width, int32_t height,
                         int64_t classIndex) {
  TcSink& sink = context->sink;
  if (const int32_t code = tcEnsureRoom(state, sink, kLosslessInstanceBytes)) return code;
  const int32_t x = left + width - 1;
  const int32_t y = top + height - 1;
  if (y == sink.lastRow) {
    const int32_t step = x - sink.lastX;
    if (step == 0) {
      tcPutByte(sink, 0);
      tcPutByte(sink, kSameRow);
      tcPutByte(sink, kSameRow);
      tcPutX(sink, x);
    } else {
      tcPutXStep(sink, step);
    }
  } else {
    if (sink.lastRow >= 0) tcPutByte(sink, 0);
    tcPutRowStep(sink, y - sink.lastRow);
    sink.lastRow = y;
    tcPutX(sink, x);
  }
  tcPutClass(sink, classIndex);
  sink.lastX = x;
  return kDgpOk;
}

void tcResetPending(TcContext* context) {
  context->pendingHead = TcPending{&context->pendingTail, kHeadSentinelX, kSentinelRow, -1};
  context->pendingTail = TcPending{nullptr, kTailSentinelX, kSentinelRow, -1};
  context->insertionHint = &context->pendingHead;
  context->lowestPendingRow = -1;
  context->highestPendingRow = 1;
  context->pendingCount = 0;
}

// Queues an instance after flushing the rows that are complete. Components must come by
// non-decreasing bottom: placement moves an instance by at most one row, so nothing later can land
// above row bottom - 2.
int32_t tcPlaceInstance(IPWState* state, TcContext* context, const TcComponentDesc& component, const TcClass& klass) {
  // Centres the class on the component and takes its right edge. A component at 100 with width 10
  // and a class of width 12 give x 110, so the class covers 99 to 110, one column over on either
  // side.
  const int32_t x = component.left + (component.width + klass.width + 1) / 2 - 1;
  // Beyond the stream's reach (an instance of a damaged blob): it would pass the end marker of the pending list.
  if (x > kTailSentinelX) return kDgpBadParameter;
  const int32_t bottom = component.top + component.height;
  for (int32_t row = context->lowestPendingRow; row < bottom - 2 && row <= context->highestPendingRow; ++row) {
    context->insertionHint = &context->pendingHead;
    if (const int32_t code = FlushRow(state, context, row)) return code;
  }
  context->lowestPendingRow = bottom - 2;
  context->highestPendingRow = bottom;
  TcPending* before = context->insertionHint->x < x + 1 ? context->insertionHint : &context->pendingHead;
  while (before->next->x < x) before = before->next;
  TcPending* item = nullptr;
  if (const int32_t code = PoolTake(state, context->pendingPool, &item)) return code;
  *item = TcPending{before->next, x, PlacementRow(component, klass, bottom, context->imageHeight), klass.index};
  before->next = item;
  context->insertionHint = item;
  ++context->pendingCount;
  return kDgpOk;
}

int32_t tcFlushPending(IPWState* state, TcContext* context) {
  if (context->pendingCount == 0) return kDgpOk;
  for (int32_t row = context->lowestPendingRow; row <= context->highestPendingRow; ++row) {
    context->insertionHint = &context->pendingHead;
    if (const int32_t code = FlushRow(state, context, row)) return code;
  }
  return kDgpOk;
}

int32_t tcFinishLossy(IPWState* state, TcContext* context, int32_t* lengthOut) {
  if (const int32_t code = tcFlushPending(state, context)) return code;
  if (context->sink.count >= context->sink.capacity) return kDgpBufferOverflow;
  // FlushRow has already closed the last row, so a single 0 ends the stream.
  tcPutByte(context->sink, 0);
  *lengthOut = context->sink.count;
  return kDgpOk;
}

TcBlobReader::TcBlobReader(const uint8_t* blob, size_t size, bool signedSteps)
    : blob_(blob), size_(size), signedSteps_(signedSteps) {
  if (!blob || size < kTcBlobV1HeaderSize) {
    Fail();
    return;
  }
  const uint32_t magic = blob[0] | blob[1] << 8 | blob[2] << 16 | static_cast<uint32_t>(blob[3]) << 24;
  version_ = blob[4] | blob[5] << 8;
  if (magic != kTcBlobMagic || version_ > kTcBlobVersion) {
    Fail();
    return;
  }
  if (version_ == 1) {
    const auto little32 = [&](size_t at) {
      return static_cast<int32_t>(blob[at] | blob[at + 1] << 8 | blob[at + 2] << 16 |
                                  static_cast<uint32_t>(blob[at + 3]) << 24);
    };
    width_ = little32(6);
    height_ = little32(10);
    at_ = kTcBlobV1HeaderSize;
  } else {
    if (size < kTcBlobHeaderSize) {
      Fail();
      return;
    }
    width_ = blob[6] | blob[7] << 8;
    height_ = blob[8] | blob[9] << 8;
    at_ = kTcBlobHeaderSize;
  }
}

bool TcBlobReader::Fail() {
  status_ = kDgpBadParameter;
  ended_ = true;
  return false;
}

bool TcBlobReader::Byte(uint8_t* out) {
  if (at_ >= size_) return Fail();
  *out = blob_[at_++];
  return true;
}

// The end of the stream and an error both return false, and status() tells them apart. If the data
// stops straight after an instance, that instance is still delivered with true, but the status
// already holds the error.
bool TcBlobReader::Next(TcBlobInstance* instance) {
  if (ended_) return false;
  uint8_t b0 = 0;
  uint8_t b1 = 0;
  if (rowExpected_) {
    if (!Byte(&b0)) return false;
    if (b0 == 0) {
      ended_ = true;
      return false;
    }
    if (b0 & kContinued) {
      if (!Byte(&b1)) return false;
      // A set top bit in the second byte marks a reopened row, as FF FF does, and leaves y_ alone.
      // The x after it is absolute.
      if (!(b1 & kContinued)) y_ += b1 << 7 | (b0 & kLowBits);
    } else {
      y_ += b0;
    }
    if (!Byte(&b0)) return false;
    if (b0 & kContinued) {
      if (!Byte(&b1)) return false;
      x_ = (b0 & kLowBits) + 128 * b1;
    } else {
      x_ = b0;
    }
  } else {
    if (!Byte(&b0)) return false;
    if (b0 & kContinued) {
      if (!Byte(&b1)) return false;
      int32_t step = (b0 & kLowBits) + 128 * b1;
      if (signedSteps_ && (b1 & kContinued)) step -= kNegativeStepBias;
      x_ += step;
    } else {
      x_ += b0;
    }
  }
  if (!Byte(&b0)) return false;
  int64_t index = b0;
  if (b0 & kContinued) {
    uint8_t b2 = 0;
    uint8_t b3 = 0;
    if (!Byte(&b1) || !Byte(&b2) || !Byte(&b3)) return false;
    index = (b0 & kLowBits) + 128 * int64_t{b1} + 32768 * (int64_t{b2} + 256 * int64_t{b3});
  }
  *instance = TcBlobInstance{x_, y_, index};
  // What follows: 0 ends the row; otherwise an x step is next.
  if (at_ >= size_) return Fail(), true;
  if (blob_[at_] == 0) {
    ++at_;
    rowExpected_ = true;
  } else {
    rowExpected_ = false;
  }
  return true;
}

}  // namespace velmora
