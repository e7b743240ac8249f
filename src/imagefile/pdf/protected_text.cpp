/*
 * Masks a text by XOR with random bytes of the same length and undoes that on demand. Set draws a
 * new mask at each call, Open applies the stored mask again, and assignment goes through such a
 * short-lived clear copy. FillRandomBytes supplies the masks as well as the bytes that overwrite
 * old buffers.
 */
#include "imagefile/pdf/protected_text.h"

#include <sys/random.h>

#include <cstring>
#include <random>

namespace velmora {
namespace {

void Wipe(std::vector<uint8_t>& bytes) {
  // The fill must come before clear(), which sets the size to 0 and would leave nothing to
  // overwrite.
  FillRandomBytes(bytes.data(), bytes.size());
  bytes.clear();
}

}  // namespace

void FillRandomBytes(void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t got = getrandom(bytes, size, 0);
    // getrandom may give fewer bytes than asked for, so the loop goes on; after an error
    // random_device fills the rest.
    if (got <= 0) break;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  // Should the system refuse, the bytes still change.
  std::random_device device;
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(device());
}

// The whole buffer is overwritten, not only the text: a text cut short keeps what stood behind its end.
void WipeText(std::string& text) {
  FillRandomBytes(text.data(), text.capacity() + 1);
  text.clear();
  text.shrink_to_fit();
}

void WipeText(std::u16string& text) {
  FillRandomBytes(text.data(), (text.capacity() + 1) * sizeof(char16_t));
  text.clear();
  text.shrink_to_fit();
}

ProtectedText& ProtectedText::operator=(const ProtectedText& other) {
  if (this == &other) return *this;
  const Open clear(other);
  Set(clear.view());
  return *this;
}

void ProtectedText::Set(std::string_view clear) {
  Clear();
  mask_.resize(clear.size());
  FillRandomBytes(mask_.data(), mask_.size());
  masked_.resize(clear.size());
  // A byte 0x41 under the mask 0x5C is stored as 0x1D, and 0x1D ^ 0x5C gives 0x41 back.
  for (size_t i = 0; i < clear.size(); ++i) masked_[i] = static_cast<uint8_t>(clear[i]) ^ mask_[i];
}

void ProtectedText::Clear() {
  Wipe(masked_);
  Wipe(mask_);
}

ProtectedText::Open::Open(const ProtectedText& text) {
  clear_.resize(text.masked_.size());
  for (size_t i = 0; i < clear_.size(); ++i) clear_[i] = static_cast<char>(text.masked_[i] ^ text.mask_[i]);
}

}  // namespace velmora
