// A password's clear copies are overwritten before their memory goes back: every block freed while a test watches is
// searched for pieces of the password.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "imagefile/pdf/password_forms.h"
#include "imagefile/pdf/protected_text.h"
#include "support/text.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// The address sanitizer keeps its own allocator, whose frees cannot be watched this way.
#if !defined(__SANITIZE_ADDRESS__)

// The pieces looked for, and whether a freed block held one. Only the thread that watches is watched.
struct Watch {
  std::vector<std::string> pieces;
  std::string found;
};
thread_local Watch* watching = nullptr;

void Inspect(void* block) {
  Watch* watch = watching;
  if (!watch || !block) return;
  watching = nullptr;  // what the search itself allocates is not watched
  const std::string_view bytes(static_cast<const char*>(block), malloc_usable_size(block));
  for (const std::string& piece : watch->pieces) {
    if (watch->found.empty() && bytes.find(piece) != std::string_view::npos) watch->found = piece;
  }
  watching = watch;
}

// The pieces of a password that no other text of the test holds: each run of `length` bytes from a few starts.
std::vector<std::string> PiecesOf(std::string_view text, size_t length) {
  std::vector<std::string> pieces;
  for (size_t start = 0; start + length <= text.size(); start += length)
    pieces.emplace_back(text.substr(start, length));
  return pieces;
}

class WatchedFrees {
 public:
  explicit WatchedFrees(std::vector<std::string> pieces) {
    watch_.pieces = std::move(pieces);
    watching = &watch_;
  }
  ~WatchedFrees() { watching = nullptr; }
  const std::string& Found() const { return watch_.found; }

 private:
  Watch watch_;
};

// The forms of a password that a PDF takes leave no piece of it in memory that they give back: neither the buffers
// that a conversion outgrows nor the bytes that a cut leaves behind the end of the text.
TEST(PasswordCopies, ConversionsLeaveNoPieceInFreedMemory) {
  const StartedLibrary library;
  struct Case {
    bool unicode;
    std::u16string password;
  };
  std::u16string long_unicode;
  for (int i = 0; i < 90; ++i) long_unicode += i % 3 == 0 ? u"\u0141" : u"q7";
  const Case kCases[] = {
      {false, u"Narrow8BitSecretWithSeveralGrowthsOfItsBuffer1234567890"},
      {true, u"\u0141\u00F3d\u017A\u00E9\u00E8\u00EA\u00EB-Unicode-Secret-Longer-Than-Its-Units"},
      {true, long_unicode},  // cut at 128 bytes, and the bytes behind the cut are secret too
  };
  for (const Case& test : kCases) {
    const std::string utf8 = ToUtf8(test.password);
    std::string narrow;
    for (const char16_t unit : test.password) narrow.push_back(static_cast<char>(unit));
    const std::string expected = test.unicode ? utf8.substr(0, kMaxUnicodePasswordBytes) : narrow;
    std::string converted, found;
    bool same = false;
    {
      const WatchedFrees watched(PiecesOf(test.unicode ? utf8 : narrow, 10));
      ASSERT_EQ(ConvertPdfPasswordWTo8BitP(test.unicode, test.password, &converted), REC_OK);
      same = converted == expected;
      WipeText(converted);
      found = watched.Found();
    }
    EXPECT_TRUE(same) << utf8;
    EXPECT_EQ(found, "") << utf8;
  }
}

#endif

}  // namespace
}  // namespace velmora::test

#if !defined(__SANITIZE_ADDRESS__)
// Every block that the watched thread frees is searched first.
void operator delete(void* block) noexcept {
  velmora::test::Inspect(block);
  std::free(block);
}
void operator delete(void* block, size_t /*size*/) noexcept {
  velmora::test::Inspect(block);
  std::free(block);
}
#endif
