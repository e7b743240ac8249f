// How the manager of a non-engine module's copies hands them out.
#include "imagefile/render/multi_copy_modules.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/settings/keys/process.h"
#include "support/settings/collection.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// Over a module whose numbered copies the build makes. Copy 0 starts; the numbered copies fail to start.
class FailingCopies final : public CMultiModMng {
 public:
  FailingCopies() : CMultiModMng("tindral.dll", false) {}

  std::vector<int> tried;

 private:
  void StartCopy(int copy) override {
    if (copy > 0) {
      tried.push_back(copy);
      throw RECERR{API_MODULEINIT_ERR};
    }
    ready_[copy] = true;
  }
  bool CopyReady(int copy) const override { return ready_[copy]; }

  std::array<bool, kMaxCopies> ready_{};
};

TEST(MultiCopyModules, NumberedCopiesTakeTheirNumberBeforeTheExtension) {
  const FailingCopies inserted;
  EXPECT_EQ(inserted.CopyFileName(0), "tindral.dll");
  EXPECT_EQ(inserted.CopyFileName(1), "tindral2.dll");
  EXPECT_EQ(inserted.CopyFileName(3), "tindral4.dll");
}

// A copy that fails to start when it is first taken fails that user and stays out of the pool.
TEST(MultiCopyModules, ACopyThatFailsToStartLeavesThePool) {
  const test::StartedLibrary library;
  const TemporaryCollection settings;
  sts_Timeout = 10;
  FailingCopies manager;
  ASSERT_EQ(manager.Use(), REC_OK);
  ASSERT_EQ(manager.CopyCount(), CMultiModMng::kMaxCopies);
  int first = -1;
  ASSERT_EQ(manager.EnterS(&first), REC_OK);
  EXPECT_EQ(first, 0);
  int copy = -1;
  for (int turn = 1; turn < CMultiModMng::kMaxCopies; ++turn) EXPECT_EQ(manager.EnterS(&copy), API_MODULEINIT_ERR);
  EXPECT_EQ(manager.EnterS(&copy), API_INTERNAL_ERR) << "no copy is left to take";
  EXPECT_EQ(manager.tried, (std::vector<int>{1, 2, 3})) << "a copy that failed was tried again";
  EXPECT_EQ(manager.LeaveS(first), REC_OK);
  EXPECT_EQ(manager.EnterS(&copy), REC_OK);
  EXPECT_EQ(copy, 0);
  EXPECT_EQ(manager.LeaveS(copy), REC_OK);
}

}  // namespace
}  // namespace velmora
