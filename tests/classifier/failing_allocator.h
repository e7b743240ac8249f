// Memory that runs out: while a test counts the requests of its thread down, the one that finds the count at 0 is
// refused with std::bad_alloc. The address sanitizer keeps the allocation functions to itself, so its builds count
// nothing.
#pragma once

namespace velmora::test {

extern thread_local long grantedRequests;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsRequests = false;
#else
constexpr bool kCountsRequests = true;
#endif

// Grants `granted` more requests of this thread for its life, then every request again.
class GrantedRequests {
 public:
  explicit GrantedRequests(long granted) { grantedRequests = granted; }
  ~GrantedRequests() { grantedRequests = -1; }
  GrantedRequests(const GrantedRequests&) = delete;
  GrantedRequests& operator=(const GrantedRequests&) = delete;
};

}  // namespace velmora::test
