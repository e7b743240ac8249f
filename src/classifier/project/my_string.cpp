// The pool of reference-counted texts behind attribute keys and values, and the attribute maps built on it.
#include <map>

#include "classifier/project/locks.h"
#include "classifier/project/project.h"
#include "support/text.h"

namespace velmora::DC {
namespace {

// Ordered by 16-bit code units; the map's nodes keep the pooled characters in place while the entry lives.
std::map<std::u16string, int, std::less<>>& Pool() {
  static std::map<std::u16string, int, std::less<>> pool;
  return pool;
}

}  // namespace

std::u16string_view MyString::view() const { return text_ == nullptr ? std::u16string_view() : ViewOf(text_); }

// The members start from their defaults, so Take finds no earlier reference to lose.
MyString::MyString(const MyString& other) { Take(other); }

MyString& MyString::operator=(const MyString& other) {
  if (this != &other) {
    // The copy takes its reference before Drop gives up the old one. Assigning a pooled string
    // that points into this string's own entry, held once, moves its count 1, 2, 1, 2 and back to
    // 1, so the characters are not freed midway.
    MyString copy(other);
    Drop();
    Take(copy);
  }
  return *this;
}

MyString::~MyString() { Drop(); }

// Overwrites text_ without releasing it, so the caller must hold no reference at this point. A
// plain source shares its pointer unowned, and its characters must outlive this string.
void MyString::Take(const MyString& other) {
  if (!other.pooled_ && !other.holdsReference_) {
    text_ = other.text_;
    holdsReference_ = false;
    pooled_ = false;
    return;
  }
  text_ = other.text_ == nullptr ? nullptr : Intern(other.view());
  holdsReference_ = text_ != nullptr;
  pooled_ = true;
}

void MyString::Drop() {
  // The view points into the entry that Release may erase, so Release must not read it after its
  // find.
  if (holdsReference_ && text_ != nullptr) Release(view());
  text_ = nullptr;
  holdsReference_ = false;
}

const char16_t* MyString::Intern(std::u16string_view text) {
  LockGuard guard(StringPoolLock());
  auto& pool = Pool();
  auto found = pool.find(text);
  // A new entry starts at 0 and the increment below makes it 1, the caller's own reference.
  if (found == pool.end()) found = pool.emplace(std::u16string(text), 0).first;
  ++found->second;
  return found->first.c_str();
}

bool MyString::Release(std::u16string_view text) {
  LockGuard guard(StringPoolLock());
  auto& pool = Pool();
  const auto found = pool.find(text);
  if (found == pool.end()) return false;
  if (--found->second <= 0) pool.erase(found);
  return true;
}

int MyString::PoolCount(std::u16string_view text) {
  LockGuard guard(StringPoolLock());
  const auto& pool = Pool();
  const auto found = pool.find(text);
  return found == pool.end() ? 0 : found->second;
}

RECERR SetMapAttribute(AttributeMap& map, const char16_t* key, const char16_t* value) {
  // An unpooled key merely points at the caller's characters, so searching leaves the pool counts
  // alone.
  const MyString lookup(key, false);
  const auto found = map.find(lookup);
  if (value == nullptr || *value == 0) {
    if (found == map.end()) return DC_NOATTRIBUTE_ERR;
    // Erasing the entry destroys its two strings, which gives back the references they hold.
    map.erase(found);
    return REC_OK;
  }
  // Copying a string that is marked pooled interns it, so the map holds its own references.
  const MyString pooledValue(value, true);
  if (found != map.end()) {
    found->second = pooledValue;
  } else {
    map.emplace(MyString(key, true), pooledValue);
  }
  return REC_OK;
}

const char16_t* GetMapAttribute(const AttributeMap& map, const char16_t* key) {
  if (key == nullptr) return nullptr;
  const auto found = map.find(MyString(key, false));
  return found == map.end() ? nullptr : found->second.c_str();
}

// The value returned belongs to `nextKey`, not to `key`. With a=1 and b=2, null gives 1 and "a",
// "a" gives 2 and "b", and "b" gives null.
const char16_t* GetNextMapAttribute(const AttributeMap& map, const char16_t* key, const char16_t** nextKey) {
  auto entry = map.begin();
  if (key != nullptr) {
    entry = map.find(MyString(key, false));
    if (entry != map.end()) ++entry;
  }
  if (entry == map.end()) {
    if (nextKey != nullptr) *nextKey = nullptr;
    return nullptr;
  }
  if (nextKey != nullptr) *nextKey = entry->first.c_str();
  return entry->second.c_str();
}

}  // namespace velmora::DC
