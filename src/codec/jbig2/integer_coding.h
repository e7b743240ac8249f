// Signed integers with an out-of-band value, coded either arithmetically (the IAx procedures, each over its own 512
// contexts) or with a Huffman table; and symbol IDs, coded arithmetically (IAID) or with a prefix code per symbol.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "codec/jbig2/huffman_table.h"
#include "codec/jbig2/mq_coder.h"
#include "codec/jbig2/streams.h"

namespace velmora::jbig2 {

inline constexpr size_t kIntegerContexts = 512;

class IntDecoder {
 public:
  IntDecoder() = default;
  // The table must outlive the decoder.
  static IntDecoder Huffman(const HuffTable& table, SourceBitReader& bits);
  static IntDecoder Arith(MqDecoder& decoder);

  // `oob` says whether the value was the out-of-band value; the value is then 0.
  [[nodiscard]] int Decode(int32_t* value, bool* oob);
  // A value that must not be out of band; kBadStream when it is.
  [[nodiscard]] int DecodeValue(int32_t* value);

 private:
  const HuffTable* table_ = nullptr;
  SourceBitReader* bits_ = nullptr;
  MqDecoder* mq_ = nullptr;
  std::array<uint8_t, kIntegerContexts> contexts_ = {};
};

class IntEncoder {
 public:
  IntEncoder() = default;
  explicit IntEncoder(MqEncoder& encoder) : mq_(&encoder) {}

  void Encode(int32_t value);
  void EncodeOutOfBand();

 private:
  void Bits(uint32_t value, int count, uint32_t& prev);
  MqEncoder* mq_ = nullptr;
  std::array<uint8_t, kIntegerContexts> contexts_ = {};
};

// Hands out the index of the decoded symbol.
class SymbolIdDecoder {
 public:
  static SymbolIdDecoder Arith(MqDecoder& decoder, uint32_t symbols);
  // Fails like HuffTable::Build for lengths that form no prefix code.
  [[nodiscard]] static int Huffman(SourceBitReader& bits, const std::vector<uint8_t>& lengths, SymbolIdDecoder* made);
  // The same for the symbols that have a code: symbol `ids[i]` has a code of `lengths[i]` bits, none 0, and the IDs
  // rise. The symbols without a code cost nothing, however many a region claims.
  [[nodiscard]] static int Huffman(SourceBitReader& bits, std::vector<uint32_t> ids,
                                   const std::vector<uint8_t>& lengths, SymbolIdDecoder* made);
  // The IDs of a Huffman symbol dictionary, whose codes all have the length `ceillog2(symbols)`: the code of symbol i
  // is i written in that many bits, so that the IDs read as plain numbers, without a table that the symbol count of a
  // damaged header could make millions of entries long before a byte of the symbols is read.
  [[nodiscard]] static int FixedLength(SourceBitReader& bits, uint32_t symbols, SymbolIdDecoder* made);

  // The index may lie beyond the symbols; the caller refuses it.
  [[nodiscard]] int Decode(uint32_t* id);

 private:
  uint8_t& Context(uint32_t prev);

  MqDecoder* mq_ = nullptr;
  SourceBitReader* bits_ = nullptr;
  HuffTable table_;
  std::vector<uint32_t> coded_ids_;  // the ID of each line of the table
  uint32_t code_length_ = 0;
  bool fixed_length_ = false;
  std::vector<uint8_t> contexts_;
  // The contexts of long IDs, which a claimed symbol count could make too many to hold, as they are first used.
  std::unordered_map<uint32_t, uint8_t> sparse_contexts_;
};

class SymbolIdEncoder {
 public:
  SymbolIdEncoder(MqEncoder& encoder, uint32_t symbols);
  void Encode(uint32_t id);

 private:
  MqEncoder& mq_;
  uint32_t code_length_;
  std::vector<uint8_t> contexts_;
};

// 0 for 0 and 1, else the smallest L with 2^L >= n.
uint32_t ceillog2(uint64_t n);

}  // namespace velmora::jbig2
