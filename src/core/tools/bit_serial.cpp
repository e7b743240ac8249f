#include "core/tools/bit_serial.h"

#include <utility>

#include "core/log_control.h"

namespace velmora {
namespace {

constexpr int kFailure = -1;
constexpr size_t kFlushSize = 4096;

uint64_t LowBits(uint64_t value, int count) { return value & ((uint64_t{1} << count) - 1); }

int Report(RECERR result, const std::string& path, int line = __builtin_LINE()) {
  return Failed(result) ? global_log().log_action(kFailure, LOG_RECORD, path.c_str(), line) : 0;
}

}  // namespace

int BIT_SERIAL::create(const std::string& path) {
  flush();
  output_.Close();
  waiting_bits_ = 0;
  waiting_count_ = 0;
  return Report(output_.Open(path, OpenMode::kCreate), path);
}

int BIT_SERIAL::flush() {
  const bool failed = !unwritten_.empty() && Failed(output_.Write(unwritten_));
  unwritten_.clear();
  return failed ? kFailure : 0;
}

int BIT_SERIAL::write_bits(uint32_t value, int count) {
  if (!output_.IsOpen() || count < 0 || count > 32) return kFailure;
  waiting_bits_ |= LowBits(value, count) << waiting_count_;
  for (waiting_count_ += count; waiting_count_ >= 8; waiting_count_ -= 8, waiting_bits_ >>= 8) {
    unwritten_.push_back(static_cast<uint8_t>(waiting_bits_));
  }
  return unwritten_.size() >= kFlushSize ? flush() : 0;
}

int BIT_SERIAL::write_bytes(const void* data, int bit_count) {
  for (const auto* byte = static_cast<const uint8_t*>(data); bit_count > 0; bit_count -= 8) {
    if (write_bits(*byte++, 8) != 0) return kFailure;
  }
  return 0;
}

int BIT_SERIAL::close() {
  open_array(nullptr, 0);
  const int padded = waiting_count_ > 0 ? write_bits(0, 8 - waiting_count_) : 0;
  const int flushed = flush();
  output_.Close();
  return std::min(padded, flushed);
}

int BIT_SERIAL::open(const std::string& path) {
  open_array(nullptr, 0);
  return Report(ReadWholeFile(path, &input_), path);
}

int BIT_SERIAL::open_array(const uint8_t* data, int length) {
  if (length < 0) return kFailure;
  input_ = Bytes(data, data + length);
  bit_position_ = 0;
  return 0;
}

uint32_t BIT_SERIAL::read_bits(int count) {
  count = std::clamp(count, 0, 32);
  uint64_t window = 0;
  if (!eof()) {
    const ByteSpan rest = ByteSpan(input_).subspan(bit_position_ / 8);
    std::memcpy(&window, rest.data(), std::min(rest.size(), sizeof window));
  }
  const size_t skipped = std::exchange(bit_position_, bit_position_ + count) % 8;
  return static_cast<uint32_t>(LowBits(window >> skipped, count));
}

int BIT_SERIAL::read_bytes(void* data, int bit_count) {
  if (eof()) return kFailure;
  auto* target = static_cast<uint8_t*>(data);
  for (; bit_count > 0 && bit_position_ + 8 <= 8 * input_.size(); bit_count -= 8) {
    const auto byte = static_cast<uint8_t>(read_bits(8));
    if (target) *target++ = byte;
  }
  return bit_count == 0 ? 0 : kFailure;
}

int BIT_SERIAL::convert_to_cpp(const std::string& path, const std::string& name) {
  constexpr size_t kBytesPerLine = 16;
  if (open(path) != 0) return kFailure;
  const std::string target = name + ".cpp";
  std::string source =
      Format("//%s: Created by bitserial\n//Do not edit\n\nuint1\t\t\t\t\t\t%s[%zu]={\n", target, name, input_.size());
  for (size_t count = 1; count <= input_.size(); ++count) {
    source += std::to_string(input_[count - 1]);
    if (count < input_.size()) source += ',';
    if (count % kBytesPerLine == 0) source += '\n';
  }
  source += "};\n";
  return Report(ReplaceFile(target, BytesOf(source)), target);
}

}  // namespace velmora
