#pragma once

#include <atomic>

// The C interface's handle points at a CDocData.
struct RECDOCDATASTRUCT {};

namespace velmora {

// What the pages of one book share.
class CDocData : public RECDOCDATASTRUCT {
 public:
  // Null unless the current collection's processing mode is that of books.
  static CDocData* Create();
  // Does nothing for what is no live object.
  static void Delete(RECDOCDATASTRUCT* handle);

  int doSomething() {
    ++calls_;
    return 0;
  }
  int Calls() const { return calls_; }

 private:
  std::atomic<int> calls_{0};
};

// The record (CPage::GetRecord) that ties a page to its document's data, which the page does not own.
struct PageDocData {
  RECDOCDATASTRUCT* hDD = nullptr;
};

}  // namespace velmora
