// What each thread keeps for its word machines: the singleton machines and the punctuation dictionary.
#pragma once

#include <array>

#include "spell/machines/pfsm.h"
#include "spell/machines/trie.h"

namespace velmora {

// The built-in word lists of punctuation, separators and number affixes that surround or join words and numbers.
class PUNC_DICT {
 public:
  static constexpr int kLists = 10;

  PUNC_DICT() = default;
  ~PUNC_DICT() { clear(); }
  PUNC_DICT(const PUNC_DICT&) = delete;
  PUNC_DICT& operator=(const PUNC_DICT&) = delete;

  // Builds the lists once.
  void init();
  void clear();
  bool built() const { return built_; }
  TRIE& List(int k) { return lists_[static_cast<size_t>(k)]; }

  // The factories that have machines on the lists; the lists are cleared only when none has.
  int users = 0;

 private:
  bool built_ = false;
  std::array<TRIE, kLists> lists_;
};

// The entries of list `k`, in the order of insertion.
const std::vector<std::u16string>& PunctuationList(int k);

class PFSM_CLIENT {
 public:
  enum Singleton { kNull, kFail, kOk, kDigit, kRepeatDigit, kAlpha, kRepeatAlpha, kLineFeed, kSingletons };

  PFSM_CLIENT();
  ~PFSM_CLIENT();
  PFSM_CLIENT(const PFSM_CLIENT&) = delete;
  PFSM_CLIENT& operator=(const PFSM_CLIENT&) = delete;

  // Made on first use in the thread, protected.
  PFSM* Get(Singleton which);
  PUNC_DICT* Punctuation() const { return punctuation_; }
  // Releases the singletons and the punctuation dictionary; the client stays.
  void ClearPFSMs(const char* why);

 private:
  std::array<PFSM*, kSingletons> singletons_{};
  PUNC_DICT* punctuation_;
};

// The calling thread's client.
PFSM_CLIENT& ThreadPfsmClient();
inline PFSM* SingletonMachine(PFSM_CLIENT::Singleton which) { return ThreadPfsmClient().Get(which); }

}  // namespace velmora
