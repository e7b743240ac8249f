#include "classifier/project/locks.h"

namespace velmora::DC {

std::recursive_mutex& PageLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& StringPoolLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& CacheLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace velmora::DC
