// The settings collection that is current for the calling thread.
#pragma once

namespace velmora {

inline constexpr int kGlobalCollection = 0;

// Makes `sid` current and returns the id that was.
int RmSetSID(int sid);
int RmGetSID();

// The id that trace lines show.
inline int RmGetSID4Log() { return RmGetSID(); }

// Makes a collection current for a scope.
class ScopedCollection {
 public:
  explicit ScopedCollection(int sid) : previous_(RmSetSID(sid)) {}
  ~ScopedCollection() { RmSetSID(previous_); }
  ScopedCollection(const ScopedCollection&) = delete;
  ScopedCollection& operator=(const ScopedCollection&) = delete;

 private:
  int previous_;
};

}  // namespace velmora
