// Base64 in the standard alphabet, whole or as a stream.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/bytes.h"

namespace velmora {

std::string Base64Encode(ByteSpan bytes);
// Characters outside the alphabet, padding among them, are passed over.
Bytes Base64Decode(std::string_view text);

class Base64Encoder {
 public:
  using Sink = std::function<void(std::string_view text)>;

  // Fed with Encode and ended with Flush. Lines end in CR LF after 64 characters, and where a call's bytes end with a
  // whole group.
  Base64Encoder(Sink sink, bool line_breaks) : sink_(std::move(sink)), line_breaks_(line_breaks) {}
  void Encode(ByteSpan bytes);
  void Flush();

  // Over the caller's bytes, which Read hands out as terminated text, in as many whole groups as fit.
  explicit Base64Encoder(ByteSpan source) : source_(source) {}
  size_t Read(char* buffer, size_t size);

 private:
  Sink sink_;
  bool line_breaks_ = false;
  std::array<uint8_t, 3> group_{};
  size_t group_size_ = 0;
  int groups_on_line_ = 0;
  ByteSpan source_;
};

class Base64Decoder {
 public:
  // Fills the buffer with text and answers how much; 0 is the end.
  using Source = std::function<size_t(char* buffer, size_t size)>;

  // A buffer size of 0 means 64 KB.
  explicit Base64Decoder(Source source, size_t buffer_size = 0);
  // Over the caller's text, which a byte 0xFF ends early.
  explicit Base64Decoder(std::string_view text) : unread_(text.substr(0, text.find('\xFF'))) {}
  Base64Decoder(const Base64Decoder&) = delete;
  Base64Decoder& operator=(const Base64Decoder&) = delete;

  // Decodes as many groups as surely fit and returns the number of bytes written.
  size_t Decode(std::span<uint8_t> out);

 private:
  std::optional<uint8_t> NextDigit();

  Source source_;
  std::string buffer_;
  std::string_view unread_;
  std::string_view lone_and_rest_;  // from the last digit read on
};

}  // namespace velmora
