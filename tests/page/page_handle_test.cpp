/*
 * Checks the life and locking of pages, mostly through the public calls that hosts use. Handles
 * are tested for refusal once dead, and guards for keeping a page alive until the last of them
 * ends. The locking tests run a second or third thread against the page and use latches to fix the
 * order of steps, with short waits to show that a thread is really blocked. Destructions are
 * counted by a Witness that hangs on the page as a record.
 */
#include <velmora/page_images.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include "api/page_call.h"
#include "page/file/serializer.h"
#include "page/letters/letter_store.h"
#include "support/log.h"
#include "support/system.h"
#include "tests/page/page_fixture.h"
#include "tests/support/images.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

using PageHandle = PageFixture;
using PageLocking = PageFixture;

// The caller owns the page and has to free it with kRecFreeImg.
HPAGE NewPage(int bits_per_pixel = 1) {
  HPAGE handle = nullptr;
  EXPECT_EQ(kRecCreateImg(0, 200, 100, 300, 300, bits_per_pixel, &handle), REC_OK);
  return handle;
}

// Counts the destructions of the page that it hangs on.
struct Witness {
  ~Witness() { ++*destructions; }
  // Has to be set as soon as the record is made, since the destructor uses it unchecked. The
  // counter is atomic because the last guard may end on a worker thread, and it must outlive the
  // page.
  std::atomic<int>* destructions = nullptr;
};

TEST_F(PageHandle, OnlyLivePagesAreAccepted) {
  const HPAGE freed = NewPage();
  ASSERT_EQ(kRecFreeImg(freed), REC_OK);
  // A handle that was freed, a null one and an address that was never a page must each give an
  // error, not a crash.
  for (const HPAGE handle : {freed, HPAGE{}, reinterpret_cast<HPAGE>(uintptr_t{8})}) {
    IMG_INFO info;
    EXPECT_EQ(kRecGetImgInfo(0, handle, II_CURRENT, &info), PAGE_HANDLE_ERR);
    EXPECT_EQ(kRecFreeImg(handle), PAGE_HANDLE_ERR);
  }
  EXPECT_EQ(kRecFreeImg(&page), PAGE_HANDLE_ERR) << "a page that was not made with new";
  EXPECT_FALSE(CPageRef(&page, PageType{3}));
  EXPECT_FALSE(CPage::CheckOnlyPageStore(&page));
  EXPECT_EQ(LastError(), PAGE_NOFILE_ERR);

  CPage parked("stored.qvl");
  EXPECT_TRUE(CPageRef(&parked, PageType::kLiveOrParked));
  CPage nowhere("");
  EXPECT_FALSE(CPageRef(&nowhere));
}

TEST_F(PageHandle, TheLastGuardFreesAPageWhoseDeletionIsPending) {
  std::atomic<int> destructions = 0;
  const int alive = LivePageCount();
  const HPAGE handle = NewPage();
  {
    const CPageRef guard(handle);
    guard->GetRecord<Witness>().destructions = &destructions;
    EXPECT_EQ(kRecFreeImg(handle), REC_OK);
    // A pending deletion still admits new guards, but not a second free. The end of this temporary
    // guard destroys nothing, because the outer one is still held.
    EXPECT_TRUE(CPageRef(handle));
    EXPECT_EQ(kRecFreeImg(handle), PAGE_HANDLE_ERR);
    EXPECT_EQ(destructions, 0);
  }
  EXPECT_EQ(destructions, 1);
  EXPECT_EQ(LivePageCount(), alive);
}

TEST_F(PageHandle, FreeingWhileOtherThreadsWorkFreesOnce) {
  constexpr int kWorkers = 3;
  for (int round = 0; round < 100; ++round) {
    std::atomic<int> destructions = 0;
    const HPAGE handle = NewPage();
    CPageRef(handle)->GetRecord<Witness>().destructions = &destructions;
    std::latch working(kWorkers);
    // The edit takes out the zone it puts in and reuses one image slot, so it can be repeated
    // without the page growing.
    const auto edit = [&] {
      return ApiCall("hPage=%p", handle).WithPage(handle, [](CPage& shared) {
        shared.InsertUserZone(0, Zone({0, 0, 10, 10}));
        shared.DeleteUserZone(0);
        shared.Attach(II_EXTRA, Blank({8, 8}));
      });
    };
    std::vector<std::jthread> workers;
    for (int i = 0; i < kWorkers; ++i) {
      workers.emplace_back([&] {
        EXPECT_EQ(edit(), REC_OK);
        working.count_down();
        // Goes on for up to 20 more edits and stops at the first that is refused, which is how a
        // worker learns that the page has gone.
        for (int call = 0; call < 20 && edit() == REC_OK;) ++call;
      });
    }
    // Each worker has finished one edit by now, so the free can fall into the edits that follow.
    working.wait();
    EXPECT_EQ(kRecFreeImg(handle), REC_OK);
    // Joins the workers first: the guard that destroys the page may be in any of them.
    workers.clear();
    ASSERT_EQ(destructions, 1);
  }
}

TEST_F(PageHandle, ADuplicateOutlivesItsSource) {
  const HPAGE source = NewPage();
  std::string pixels;
  {
    const CPageRef from(source);
    ASSERT_TRUE(from->Attach(II_ORIGINAL, RandomImage({200, 100}, 8)));
    // Twice the width and height of the original, which gives the rate of 2 expected of the copy.
    ASSERT_TRUE(from->Attach(II_BW, Blank({400, 200}, 1, {600, 600})));
    pixels = AsPnm(*from->GetImage(II_CURRENT));
    from->SetPathName("*scan.tif", 3);
    from->InsertUserZone(0, Zone({10, 10, 90, 50}));
    from->InsertOCRZone(0, Zone({10, 10, 90, 50}));
    from->SetOCRZoneUserZoneIndex(0, 0);
    from->InsertLine(-1, RLINE{1, 2, 30, 2, 1, LS_SOLID, REC_NO_COLOR, 0, RL_HORIZONTAL, 0});
    LETTER letter{};
    letter.code = u'x';
    from->GetLetters().AddLetter(letter);
    const DCRESULT invoice{u"invoice", 80};
    from->SetDCInfo(u"mail", 90, &invoice, 1);
    from->SetTemplateAttribute(u"kind", u"order");
    from->AdjustSlope(7);
  }
  HPAGE duplicate = nullptr;
  ASSERT_EQ(kRecDuplicateImg(0, source, &duplicate), REC_OK);
  // Inverting the source after the copy was made, and then freeing it, shows that the duplicate
  // has pixels of its own.
  ASSERT_TRUE(CPageRef(source)->GetImage(II_CURRENT)->InvertRect(nullptr));
  ASSERT_EQ(kRecFreeImg(source), REC_OK);

  const CPageRef copy(duplicate);
  // One image in two slots must stay one image in the copy, not become two.
  EXPECT_EQ(copy->GetImage(II_ORIGINAL), copy->GetImage(II_CURRENT));
  EXPECT_EQ(AsPnm(*copy->GetImage(II_CURRENT)), pixels);
  EXPECT_EQ(copy->GetEnhRatePre2Ocr(), 2.0f);
  EXPECT_STREQ(copy->GetPathName(), "Mscan.tif");
  EXPECT_EQ(copy->GetPage(), 3);
  EXPECT_EQ(copy->UserZone(0)->rect, (RECT{10, 10, 90, 50}));
  // The tie between the zones is kept through the zone id, so the copied OCR zone must name the
  // copied user zone.
  EXPECT_EQ(copy->OCRZone(0)->zoneid, copy->UserZone(0)->zoneid);
  EXPECT_EQ(copy->LineCount(), 1);
  EXPECT_EQ(copy->GetText(nullptr)->code, u'x');
  EXPECT_EQ(std::u16string(copy->GetDCClassInfo(0, nullptr)), u"invoice");
  EXPECT_EQ(*copy->GetTemplateAttribute(u"kind"), u"order");
  EXPECT_EQ(copy->GetSlope(), 7);
  EXPECT_EQ(copy->GetChanged(Changed::kAll), Changed::kAll);
  EXPECT_FALSE(CPage(copy.Get(), true).GetImage(II_CURRENT)->HasPixels());
  EXPECT_EQ(kRecFreeImg(duplicate), REC_OK);
}

TEST_F(PageLocking, TheLockNestsAndIsHandedOnAtItsLastRelease) {
  ASSERT_TRUE(page.Lock() && page.Lock());
  auto waiter = std::async(std::launch::async, [&] {
    const PageLock lock(page);
    return page.GetTid() == CurrentThreadId();
  });
  // Unlock returns the holds that are left. With one of two left, the waiter must still time out;
  // only the second release lets it in.
  EXPECT_EQ(page.Unlock(), 1);
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
  EXPECT_EQ(page.Unlock(), 0);
  EXPECT_TRUE(waiter.get());
  EXPECT_EQ(page.Unlock(), 0);
}

// A holder that stops waiting for its guest hands the lock over: its own releases leave the page to the guest, whose
// nested holds count as before, and the page is free again when the guest's loan ends.
TEST_F(PageLocking, AGuestThatIsGivenUpOnKeepsThePageUntilItsLoanEnds) {
  ASSERT_TRUE(page.Lock() && page.Lock());
  const uint64_t holder = CurrentThreadId();
  std::atomic<uint64_t> guest_thread = 0;
  std::latch working(1);
  std::latch may_end(1);
  std::jthread guest([&] {
    // The loan admits the guest while the holder still has the page. The nested lock is declared
    // later, so it is released before the loan ends.
    const PageLockLoan loan(page, holder);
    const PageLock nested(page);
    guest_thread = CurrentThreadId();
    working.count_down();
    may_end.wait();
  });
  working.wait();
  EXPECT_TRUE(page.HandOverLock(guest_thread));
  // After the handover these releases take nothing off the count, so both return 3.
  EXPECT_EQ(page.Unlock(), 3);
  EXPECT_EQ(page.Unlock(), 3);
  EXPECT_NE(page.GetTid(), holder);
  auto waiter = std::async(std::launch::async, [&] {
    const PageLock lock(page);
    return page.GetTid() == CurrentThreadId();
  });
  // The former holder has released all it had, yet the page is still the guest's, so a third
  // thread has to wait.
  EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
  may_end.count_down();
  EXPECT_TRUE(waiter.get());
  guest.join();
  EXPECT_EQ(page.GetTid(), 0u);
}

TEST_F(PageLocking, ABusyImageIsAwaitedOnlyByAThreadThatDoesNotHoldThePage) {
  const CImage* image = Put(II_ORIGINAL, Blank({64, 64}));
  std::latch holding(1);
  std::latch may_release(1);
  std::jthread reader([&] {
    const ImageReadLock reading(*image);
    holding.count_down();
    may_release.wait();
    // Keeps the image locked a little after the signal, so that the call below has something to
    // wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  holding.wait();
  {
    const PageLock outer(page);
    // Waiting here while holding the page could block the reader's own way to it, so the call
    // fails at once.
    EXPECT_EQ(page.LockPageAndImage(II_CURRENT), IMG_LOCKED_ERR);
    EXPECT_FALSE(page.DropImageAfter(II_ORIGINAL));
  }
  // Succeeds while the reader still has its lock, and the hold it adds must be given back by hand.
  EXPECT_EQ(page.LockAndGetImage(II_CURRENT, false), image);
  image->UnlockBitmapFor();

  may_release.count_down();
  ASSERT_EQ(page.LockPageAndImageAfter(II_ORIGINAL), REC_OK);
  // The original is also the current image, so a lock over the slots from the original on meets it
  // twice.
  EXPECT_EQ(image->GetLockCounter(), 1) << "an image in two slots is taken once";
  page.UnLockPageAndImageAfter(II_ORIGINAL);
  EXPECT_EQ(image->GetLockCounter(), 0);
  EXPECT_EQ(page.GetTid(), 0u);
}

// Hosts that free one page from several threads at once, or that meet a parked page on several threads at once: the
// page is freed once and read from its file once, and every other call is refused or served.
TEST_F(PageHandle, ThreadsThatRaceToFreeOrUnparkAPageMeetItOnce) {
  constexpr int kThreads = 4;
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> destructions = 0, freed = 0;
    const HPAGE handle = NewPage();
    CPageRef(handle)->GetRecord<Witness>().destructions = &destructions;
    std::latch start(kThreads);
    {
      std::vector<std::jthread> threads;
      for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
          // Lets the threads go together, so that their calls overlap as far as possible.
          start.arrive_and_wait();
          const RECERR result = kRecFreeImg(handle);
          EXPECT_TRUE(result == REC_OK || result == PAGE_HANDLE_ERR) << result;
          freed += result == REC_OK;
        });
      }
    }
    // The threads were joined at the end of the block above, so both counts are final.
    ASSERT_EQ(freed, 1);
    ASSERT_EQ(destructions, 1);
    IMG_INFO info;
    EXPECT_EQ(kRecGetImgInfo(0, handle, II_CURRENT, &info), PAGE_HANDLE_ERR);
  }

  const TempFolder folder;
  const std::string path = folder.Path("parked.qvl");
  {
    CPage stored;
    ASSERT_TRUE(stored.Attach(II_ORIGINAL, RandomImage({64, 32}, 8)));
    ASSERT_EQ(stored.OpenFile(path.c_str()), REC_OK);
    ASSERT_EQ(stored.CloseFile(false), REC_OK);
  }
  for (int round = 0; round < 20; ++round) {
    // Made with new, since kRecFreeImg refuses a page that was not. It starts with only the path,
    // so the width of 64 shows that the image came from the file.
    auto* parked = new CPage(path.c_str());
    std::latch start(kThreads);
    {
      std::vector<std::jthread> threads;
      for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
          start.arrive_and_wait();
          IMG_INFO info{};
          EXPECT_EQ(kRecGetImgInfo(0, parked, II_CURRENT, &info), REC_OK);
          EXPECT_EQ(info.Size.cx, 64);
        });
      }
    }
    EXPECT_EQ(kRecFreeImg(parked), REC_OK);
  }
}

// The stop of the page layer reports what was left open, in its own words.
TEST_F(PageHandle, TheLayerStopCountsPagesAndPageFilesLeftOpen) {
  const TempFolder folder;
  const HPAGE handle = NewPage();
  const CPageSer left_open(folder.Path("left.pg"));
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  PageQuit();
  SetLogFile("");
  const std::string log = folder.Read("log");
  // The number comes from the live count, not from a fixed 1, as other pages may be alive too.
  EXPECT_NE(log.find(std::to_string(LivePageCount()) + " CPage(s) not freed!\n"), std::string::npos) << log;
  EXPECT_NE(log.find(std::to_string(CPageSer::LiveCount()) + " CPage serialization object(s) not freed!\n"),
            std::string::npos)
      << log;
  // The stop only reports the page: its handle is still good and can be freed afterwards.
  EXPECT_EQ(kRecFreeImg(handle), REC_OK);
}

}  // namespace
}  // namespace velmora::test
