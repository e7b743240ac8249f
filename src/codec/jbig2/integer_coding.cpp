/*
 * Codes signed integers and symbol IDs, through the MQ arithmetic coder or, when decoding, also
 * through Huffman prefix codes. The factories select the coding by setting `mq_` or leaving it
 * null, and the Decode methods branch on that pointer. In arithmetic coding a `prev` value starts
 * at 1, takes in the coded bits and picks the context of the next one, so encoder and decoder must
 * step it alike. The contexts live on between calls and adapt, so values must be decoded in the
 * order in which they were encoded.
 */
#include "codec/jbig2/integer_coding.h"

namespace velmora::jbig2 {
namespace {

// The ranges of magnitudes that the arithmetic integer prefixes select.
struct IntegerRange {
  int prefix_ones;  // the prefix is this many 1 bits and a 0, except the last, which has no 0
  int value_bits;
  uint32_t offset;
};
// Each offset is the one before plus the size of that range: 4 + 2^4 = 20, 20 + 2^6 = 84. The
// ranges thus meet without gaps or overlaps.
constexpr std::array<IntegerRange, 6> kRanges = {
    {{0, 2, 0}, {1, 4, 4}, {2, 6, 20}, {3, 8, 84}, {4, 12, 340}, {5, 32, 4436}}};
constexpr uint32_t kPrevTop = 256;
constexpr uint32_t kPrevMask = 511;

// Until eight bits are in, `prev` is a leading 1 followed by those bits; from then on it is 256
// plus the last eight bits. From 256, a 1 bit gives 513, masked to 1, then 257. The result stays
// below 512, the size of the context arrays.
uint32_t NextPrev(uint32_t prev, uint32_t bit) {
  return prev < kPrevTop ? prev << 1 | bit : ((prev << 1 | bit) & kPrevMask) | kPrevTop;
}

}  // namespace

uint32_t ceillog2(uint64_t n) {
  uint32_t length = 0;
  while ((uint64_t{1} << length) < n) ++length;
  return length;
}

IntDecoder IntDecoder::Huffman(const HuffTable& table, SourceBitReader& bits) {
  IntDecoder decoder;
  decoder.table_ = &table;
  decoder.bits_ = &bits;
  return decoder;
}

IntDecoder IntDecoder::Arith(MqDecoder& mq) {
  IntDecoder decoder;
  decoder.mq_ = &mq;
  return decoder;
}

int IntDecoder::Decode(int32_t* value, bool* oob) {
  *value = 0;
  *oob = false;
  if (mq_ != nullptr) {
    uint32_t prev = 1;
    const auto bit = [&] {
      const auto decoded = static_cast<uint32_t>(mq_->Decode(contexts_[prev]));
      prev = NextPrev(prev, decoded);
      return decoded;
    };
    const uint32_t sign = bit();
    size_t range = 0;
    while (range + 1 < kRanges.size() && bit() == 1) ++range;
    uint32_t magnitude = 0;
    for (int i = 0; i < kRanges[range].value_bits; ++i) magnitude = magnitude << 1 | bit();
    magnitude += kRanges[range].offset;
    // Minus zero is no number of its own, so it marks the out-of-band value; a plain 0 has sign 0.
    if (sign && magnitude == 0) {
      *oob = true;
    } else {
      *value = static_cast<int32_t>(sign ? 0u - magnitude : magnitude);
    }
    return kOk;
  }
  int line = 0;
  if (const int failure = table_->ReadCode(*bits_, &line); failure != kOk) return failure;
  const HuffLine& entry = table_->Lines()[line];
  uint32_t offset = 0;
  // The sums below are unsigned because 32 extra bits can carry them past the range of int32_t,
  // and signed overflow is undefined. With an offset of 3, a lower line at -10 gives -13 and an
  // upper line at 10 gives 13.
  switch (table_->KindOf(line)) {
    case LineKind::kOutOfBand: *oob = true; return kOk;
    case LineKind::kLower:
      if (const int failure = bits_->ReadBits(kRangeLineBits, &offset); failure != kOk) return failure;
      *value = static_cast<int32_t>(static_cast<uint32_t>(entry.low) - offset);
      return kOk;
    case LineKind::kUpper:
      if (const int failure = bits_->ReadBits(kRangeLineBits, &offset); failure != kOk) return failure;
      *value = static_cast<int32_t>(static_cast<uint32_t>(entry.low) + offset);
      return kOk;
    case LineKind::kNormal:
      if (const int failure = bits_->ReadBits(entry.range_length, &offset); failure != kOk) return failure;
      *value = static_cast<int32_t>(static_cast<uint32_t>(entry.low) + offset);
      return kOk;
  }
  return kOk;
}

int IntDecoder::DecodeValue(int32_t* value) {
  bool oob = false;
  if (const int failure = Decode(value, &oob); failure != kOk) return failure;
  return oob ? kBadStream : kOk;
}

void IntEncoder::Bits(uint32_t value, int count, uint32_t& prev) {
  for (int i = count - 1; i >= 0; --i) {
    const uint32_t bit = value >> i & 1;
    mq_->Encode(contexts_[prev], static_cast<int>(bit));
    prev = NextPrev(prev, bit);
  }
}

// For -25 the magnitude 25 falls in the range that starts at 20: sign 1, prefix 110, then 5 in six
// bits, 000101. The unsigned negation also holds for the lowest int32_t, whose magnitude is 2^31.
void IntEncoder::Encode(int32_t value) {
  const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  size_t range = 0;
  while (range + 1 < kRanges.size() && magnitude >= kRanges[range + 1].offset) ++range;
  uint32_t prev = 1;
  Bits(value < 0 ? 1 : 0, 1, prev);
  for (int i = 0; i < kRanges[range].prefix_ones; ++i) Bits(1, 1, prev);
  // The decoder stops after five 1 bits, so a 0 after the last prefix would be read as the first
  // value bit.
  if (range + 1 < kRanges.size()) Bits(0, 1, prev);
  Bits(magnitude - kRanges[range].offset, kRanges[range].value_bits, prev);
}

// Writes minus zero: sign 1, prefix 0 and two 0 bits. Encode cannot produce it, as it gives 0 the
// sign 0.
void IntEncoder::EncodeOutOfBand() {
  uint32_t prev = 1;
  Bits(1, 1, prev);
  Bits(0, 1, prev);
  Bits(0, kRanges[0].value_bits, prev);
}

// IDs of more bits keep their contexts as they are first used.
constexpr uint32_t kMostDenseIdBits = 19;

SymbolIdDecoder SymbolIdDecoder::Arith(MqDecoder& decoder, uint32_t symbols) {
  SymbolIdDecoder made;
  made.mq_ = &decoder;
  made.code_length_ = ceillog2(symbols);
  // At 19 bits this takes 2^20 bytes.
  if (made.code_length_ <= kMostDenseIdBits) made.contexts_.assign(size_t{2} << made.code_length_, 0);
  return made;
}

uint8_t& SymbolIdDecoder::Context(uint32_t prev) {
  // The map creates a missing entry as 0, the state in which the dense contexts start too.
  return code_length_ <= kMostDenseIdBits ? contexts_[prev] : sparse_contexts_[prev];
}

int SymbolIdDecoder::Huffman(SourceBitReader& bits, const std::vector<uint8_t>& lengths, SymbolIdDecoder* made) {
  std::vector<uint32_t> ids;
  std::vector<uint8_t> coded;
  // Lengths {0, 2, 0, 1} become IDs {1, 3} with lengths {2, 1}.
  for (size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] == 0) continue;
    ids.push_back(static_cast<uint32_t>(i));
    coded.push_back(lengths[i]);
  }
  return Huffman(bits, std::move(ids), coded, made);
}

int SymbolIdDecoder::Huffman(SourceBitReader& bits, std::vector<uint32_t> ids, const std::vector<uint8_t>& lengths,
                             SymbolIdDecoder* made) {
  // Codes are given in the order of the lines of each length, so leaving out the lines without a code changes none.
  std::vector<HuffLine> lines(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) lines[i].prefix_length = lengths[i];
  SymbolIdDecoder decoder;
  // Building into a local decoder leaves `*made` as it was on failure.
  if (const int failure = HuffTable::Build(std::move(lines), false, false, false, &decoder.table_); failure != kOk) {
    return failure;
  }
  decoder.coded_ids_ = std::move(ids);
  decoder.bits_ = &bits;
  *made = std::move(decoder);
  return kOk;
}

int SymbolIdDecoder::FixedLength(SourceBitReader& bits, uint32_t symbols, SymbolIdDecoder* made) {
  const uint32_t length = ceillog2(symbols);
  // Codes of no bits name no symbol: a table of such entries holds no code, and is read as it is.
  if (length == 0) return Huffman(bits, std::vector<uint8_t>(symbols, 0), made);
  SymbolIdDecoder decoder;
  decoder.bits_ = &bits;
  decoder.code_length_ = length;
  decoder.fixed_length_ = true;
  *made = std::move(decoder);
  return kOk;
}

int SymbolIdDecoder::Decode(uint32_t* id) {
  if (mq_ != nullptr) {
    // The leading 1 keeps prefixes of different lengths apart. With 3-bit IDs, the bits 101 take
    // `prev` through 3 and 6 to 13, and 13 - 8 = 5. 64 bits are needed because a 32-bit ID ends
    // above 2^32. With a code length of 0 no bit is read and the ID is 0.
    uint64_t prev = 1;
    for (uint32_t i = 0; i < code_length_; ++i) {
      prev = prev << 1 | static_cast<uint32_t>(mq_->Decode(Context(static_cast<uint32_t>(prev))));
    }
    *id = static_cast<uint32_t>(prev - (uint64_t{1} << code_length_));
    return kOk;
  }
  // Five symbols take 3 bits, which can also read as 5 to 7.
  if (fixed_length_) return bits_->ReadBits(static_cast<int>(code_length_), id);
  int line = 0;
  if (const int failure = table_.ReadCode(*bits_, &line); failure != kOk) return failure;
  *id = coded_ids_[static_cast<size_t>(line)];
  return kOk;
}

SymbolIdEncoder::SymbolIdEncoder(MqEncoder& encoder, uint32_t symbols)
    : mq_(encoder), code_length_(ceillog2(symbols)), contexts_(size_t{2} << code_length_, 0) {}

// Sends the highest bit first, over the same `prev` path as the decoder, which must be made for
// the same code length. Bits of the ID above that length are not written.
void SymbolIdEncoder::Encode(uint32_t id) {
  uint32_t prev = 1;
  for (int i = static_cast<int>(code_length_) - 1; i >= 0; --i) {
    const uint32_t bit = id >> i & 1;
    mq_.Encode(contexts_[prev], static_cast<int>(bit));
    prev = prev << 1 | bit;
  }
}

}  // namespace velmora::jbig2
