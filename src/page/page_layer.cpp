// The start and stop of the page layer. Its locks and its register are built on first use.
#include "page/file/serializer.h"
#include "page/images/image_owner.h"
#include "page/page.h"
#include "support/log.h"

namespace velmora {

void PageInit() { InstallImageOwnerPort(&PageAsImageOwner()); }

void PageQuit() {
  Trace(LogModule::kKernel, "PageQuit...");
  if (const int alive = LivePageCount()) Log(LogModule::kKernel, LogLevel::kInfo, "%d CPage(s) not freed!\n", alive);
  if (const int open = CPageSer::LiveCount()) {
    Log(LogModule::kKernel, LogLevel::kInfo, "%d CPage serialization object(s) not freed!\n", open);
  }
  Trace(LogModule::kKernel, "PageQuit ends");
}

}  // namespace velmora
