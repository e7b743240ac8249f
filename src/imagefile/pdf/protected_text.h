// A password held for later use. It never lies in memory as it is: it is kept masked with random bytes of its own, a
// clear copy lives only while a caller holds it open, and every buffer that held it is overwritten before it is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Fills the buffer with random bytes.
void FillRandomBytes(void* buffer, size_t size);
// Overwrites a clear copy with random bytes, its terminator included, before it goes.
void WipeText(std::string& text);
void WipeText(std::u16string& text);

class ProtectedText {
 public:
  ProtectedText() = default;
  explicit ProtectedText(std::string_view clear) { Set(clear); }
  ~ProtectedText() { Clear(); }
  ProtectedText(const ProtectedText& other) { *this = other; }
  ProtectedText& operator=(const ProtectedText& other);

  void Set(std::string_view clear);
  void Clear();
  bool Empty() const { return masked_.empty(); }
  size_t Size() const { return masked_.size(); }

  // A clear copy for one use; it is wiped when it goes.
  class Open {
   public:
    explicit Open(const ProtectedText& text);
    ~Open() { WipeText(clear_); }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    const char* c_str() const { return clear_.c_str(); }
    std::string_view view() const { return clear_; }

   private:
    std::string clear_;
  };

 private:
  std::vector<uint8_t> masked_, mask_;
};

}  // namespace velmora
