/*
 * Turns bytes into base64 text and back, whole or in pieces. All encoding goes through
 * AppendGroup, which makes four characters of up to three bytes. The pushed encoder carries an
 * unfinished group from one Encode to the next, so Flush must follow the last one. Decoding pulls
 * digits one by one through NextDigit, which hides refills and foreign characters from Decode.
 */
#include "core/base64.h"

#include <algorithm>

#include "support/log.h"

namespace velmora {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupDigits = 4;
constexpr int kGroupsPerLine = 16;
constexpr size_t kDefaultBufferSize = 65536;
constexpr uint8_t kNoDigit = 0xFF;

// Digit value by character code. The fill with 0xFF is needed because 0 is a real value, that of
// 'A'.
constexpr std::array<uint8_t, 256> kDigitValues = [] {
  std::array<uint8_t, 256> values{};
  values.fill(kNoDigit);
  for (size_t i = 0; i < kAlphabet.size(); ++i) values[kAlphabet[i]] = static_cast<uint8_t>(i);
  return values;
}();

// One to three bytes, padded to four characters.
void AppendGroup(std::string& text, ByteSpan group) {
  // The bytes fill 24 bits from the top, and n bytes give n + 1 digits. The single byte 0x4D
  // becomes 0x4D0000, whose first two digits are 19 and 16, so the text is "TQ==".
  uint32_t bits = 0;
  for (size_t i = 0; i < group.size(); ++i) bits |= group[i] << (16 - 8 * i);
  for (size_t i = 0; i < kGroupDigits; ++i) text += i <= group.size() ? kAlphabet[bits >> (18 - 6 * i) & 63] : '=';
}

}  // namespace

std::string Base64Encode(ByteSpan bytes) {
  std::string text;
  text.reserve((bytes.size() / kGroupBytes + 1) * kGroupDigits);
  for (size_t start = 0; start < bytes.size(); start += kGroupBytes) {
    AppendGroup(text, bytes.subspan(start, std::min(kGroupBytes, bytes.size() - start)));
  }
  return text;
}

Bytes Base64Decode(std::string_view text) {
  // Decode starts a group only with three bytes free, so the buffer is sized for one group more
  // than the text can fill, then cut to what was written.
  Bytes bytes((text.size() / kGroupDigits + 1) * kGroupBytes);
  bytes.resize(Base64Decoder(text).Decode(bytes));
  return bytes;
}

void Base64Encoder::Encode(ByteSpan bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    group_[group_size_++] = bytes[i];
    if (group_size_ < kGroupBytes) continue;
    AppendGroup(text, group_);
    group_size_ = 0;
    // A break falls after 16 groups, or where this call's last byte completes a group. Four bytes
    // fed at once give one group without a break, and Flush puts the padded fourth byte on the
    // same line.
    if (line_breaks_ && (++groups_on_line_ == kGroupsPerLine || i + 1 == bytes.size())) {
      text += "\r\n";
      groups_on_line_ = 0;
    }
  }
  if (!text.empty()) sink_(text);
}

void Base64Encoder::Flush() {
  if (group_size_ == 0) return;
  const std::string text = Base64Encode(ByteSpan(group_).first(group_size_));
  group_size_ = 0;
  groups_on_line_ = 0;
  sink_(line_breaks_ ? text + "\r\n" : text);
}

size_t Base64Encoder::Read(char* buffer, size_t size) {
  if (size == 0) return 0;
  // One byte is kept for the terminator: a size of 10 has room for two groups, so 6 bytes become 8
  // characters. Sizes 1 to 4 fit no group and return 0, as the end of the source does.
  const size_t count = std::min((size - 1) / kGroupDigits * kGroupBytes, source_.size());
  const std::string text = Base64Encode(source_.first(count));
  source_ = source_.subspan(count);
  std::copy_n(text.c_str(), text.size() + 1, buffer);
  return text.size();
}

Base64Decoder::Base64Decoder(Source source, size_t buffer_size)
    : source_(std::move(source)), buffer_(buffer_size ? buffer_size : kDefaultBufferSize, '\0') {}

std::optional<uint8_t> Base64Decoder::NextDigit() {
  for (;;) {
    if (unread_.empty() && source_)
      unread_ = std::string_view(buffer_).substr(0, source_(buffer_.data(), buffer_.size()));
    if (unread_.empty()) return std::nullopt;
    const uint8_t value = kDigitValues[static_cast<uint8_t>(unread_.front())];
    const std::string_view from_here = unread_;
    unread_.remove_prefix(1);
    if (value != kNoDigit) {
      lone_and_rest_ = from_here;
      return value;
    }
  }
}

size_t Base64Decoder::Decode(std::span<uint8_t> out) {
  size_t written = 0;
  while (out.size() - written >= kGroupBytes) {
    // Each digit adds 6 bits from the top, and n digits yield n - 1 bytes: "TQ==" has the digits
    // 19 and 16, which make 0x4D0000 and so the one byte 0x4D. Fewer than four digits mean that
    // the text has ended.
    uint32_t bits = 0;
    size_t digits = 0;
    for (std::optional<uint8_t> digit; digits < kGroupDigits && (digit = NextDigit()); ++digits) {
      bits |= *digit << (18 - 6 * digits);
    }
    // The lone character and what follows it show where the text went wrong.
    if (digits == 1) Log(LogModule::kApi, LogLevel::kSevere, "Base64 length error: ...%s", lone_and_rest_);
    for (size_t i = 0; i + 1 < digits; ++i) out[written++] = static_cast<uint8_t>(bits >> (16 - 8 * i));
    if (digits < kGroupDigits) break;
  }
  return written;
}

}  // namespace velmora
