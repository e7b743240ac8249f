#pragma once

#include "support/file.h"

namespace velmora {

/// Packs bit fields into a file and unpacks them from memory, the least significant bit first. Results are 0, or -1 for
/// a failure; a file that cannot be opened is also an event of the global log.
class BIT_SERIAL {
 public:
  ~BIT_SERIAL() { close(); }

  /// Starts a new output file; bits that wait for the old one are dropped.
  int create(const std::string& path);
  /// `count` is 1 to 32.
  int write_bits(uint32_t value, int count);
  /// Whole bytes, as many as hold `bit_count` bits.
  int write_bytes(const void* data, int bit_count);
  /// Pads the last byte with zeros, closes the output and drops the input.
  int close();

  /// Take a copy of the input.
  int open(const std::string& path);
  int open_array(const uint8_t* data, int length);
  bool eof() const { return bit_position_ >= 8 * input_.size(); }
  /// `count` is 1 to 32; bits past the end are zeros.
  uint32_t read_bits(int count);
  /// Whole bytes. A `bit_count` that is no multiple of 8, or data that ends early, fails after the transfer.
  int read_bytes(void* data, int bit_count);
  int skip_bytes(int bit_count) { return read_bytes(nullptr, bit_count); }

  /// Writes the bytes of the file `path` to `name`.cpp, as the source of an array called `name`.
  int convert_to_cpp(const std::string& path, const std::string& name);

 private:
  int flush();

  File output_;
  Bytes unwritten_;
  uint64_t waiting_bits_ = 0;
  int waiting_count_ = 0;

  Bytes input_;
  size_t bit_position_ = 0;
};

}  // namespace velmora
