// Token compression: the blob's bytes, exact round trips of drawn text pages, the JBIG2 symbol and instance records,
// and the feature classes with their class map.
#include "raster/wrap/token_compression.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "raster/wrap/block_pool.h"
#include "raster/wrap/raster_op.h"
#include "raster/wrap/tc_internal.h"
#include "tests/raster/raster_fixture.h"
#include "tests/support/bit_grid.h"
#include "tests/support/scans.h"

namespace velmora::test {
namespace {

class TokenCompression : public RasterTest {
 protected:
  void TearDown() override {
    for (PIXR*& raster : rasters_) IPWrap_PixrDestroy(state_, &raster);
    IPWrap_tcDestroy(state_, &context_);
    if (blob_) state_->Free(kIPWObjects, blob_);
    RasterTest::TearDown();
  }

  PIXR* Keep(PIXR* raster) { return rasters_.emplace_back(raster); }

  std::vector<uint8_t> Compress(PIXR* page, int32_t mode, int32_t parameter = 0, int32_t* result = nullptr) {
    if (!context_) {
      EXPECT_EQ(IPWrap_tcCreate(state_, &context_), 0);
    }
    if (blob_) state_->Free(kIPWObjects, blob_);
    blob_ = nullptr;
    int32_t size = 0;
    int32_t written = 0;
    const int32_t code = IPWrap_tcCompress(state_, page, context_, &size, mode, parameter, 0, &blob_, &written);
    if (result) {
      *result = code;
    } else {
      EXPECT_EQ(code, 0);
    }
    return code ? std::vector<uint8_t>{} : std::vector<uint8_t>(blob_, blob_ + written);
  }

  int32_t Classes() {
    int32_t count = 0;
    EXPECT_EQ(IPWrap_tcGetClassCount(state_, context_, kTcAllClasses, 0, &count), 0);
    return count;
  }

  // The page as the JBIG2 coders see it: symbol records with rendered bitmaps, and instances placing them.
  PIXR* DrawnFromRecords(const std::vector<uint8_t>& blob, int width, int height) {
    TcSymbolTable table = nullptr;
    EXPECT_EQ(IPWrap_tcNewSymbolTable(state_, context_, &table), 0);
    int32_t count = Classes();
    std::vector<TcSymbolRecord> symbols(count);
    EXPECT_EQ(IPWrap_tcGetSymbolRecords(state_, table, context_, symbols.data(), &count), 0);
    std::vector<std::vector<uint32_t>> storage(symbols.size());
    struct Rows {
      std::vector<std::vector<uint32_t>>* storage;
      TcSymbolRecord* first;
    } rows{&storage, symbols.data()};
    EXPECT_EQ(IPWrap_tcRenderSymbols(state_, table, context_, symbols.data(), count, &rows,
                                     [](void* user, TcSymbolRecord* record) {
                                       auto* rows = static_cast<Rows*>(user);
                                       auto& words = (*rows->storage)[record - rows->first];
                                       words.assign(record->bitmap.wordsPerRow * record->bitmap.height, 0xDEADBEEF);
                                       record->bitmap.rows = words.data();
                                     }),
              0);
    int32_t instanceCount = 0;
    EXPECT_EQ(IPWrap_tcCountInstances(state_, table, context_, blob.data(), blob.size(), &instanceCount), 0);
    std::vector<TcInstanceRecord> instances(instanceCount);
    EXPECT_EQ(IPWrap_tcGetInstances(state_, table, symbols.data(), context_, blob.data(), blob.size(), instances.data(),
                                    instanceCount),
              0);
    PIXR* drawn = Keep(Framed(Picture(width, height)));
    for (const TcInstanceRecord& instance : instances) {
      const TcBitmap& bitmap = instance.symbol->bitmap;
      EXPECT_EQ(IPWrap_RasterOp(state_, drawn->origin, width + 64, height + 64, 32, 32, instance.x, instance.y,
                                bitmap.width, bitmap.height, 1, static_cast<int32_t>(drawn->bytesPerLine),
                                RopCode(kRopOr), reinterpret_cast<const uint8_t*>(bitmap.rows), bitmap.width,
                                bitmap.height, 0, 0, 0, 0, 1, bitmap.wordsPerRow * 4),
                0);
    }
    IPWrap_tcFreeSymbolTable(state_, &table);
    return drawn;
  }

  TcContext* context_ = nullptr;
  uint8_t* blob_ = nullptr;
  std::vector<PIXR*> rasters_;
};

std::vector<uint8_t> Stream(const std::vector<uint8_t>& blob) { return {blob.begin() + 44, blob.end()}; }

TEST_F(TokenCompression, LosslessCompressionOfATextPageComesBackBitForBit) {
  const Picture text = Text(150);
  PIXR* page = Keep(Framed(text));
  const std::vector<uint8_t> blob = Compress(page, kTcExactClasses);
  ASSERT_GT(blob.size(), 44u);
  EXPECT_LT(Classes(), 400);  // letters repeat: far fewer classes than components
  PIXR* back = nullptr;
  ASSERT_EQ(IPWrap_tcDecompress(state_, context_, blob.data(), blob.size(), &back), 0);
  Keep(back);
  EXPECT_EQ(Bytes(back), Bytes(page));
  EXPECT_EQ(Bytes(DrawnFromRecords(blob, text.width, text.height)), Bytes(page));
}

TEST_F(TokenCompression, ComponentsThatAreNotIdenticalGetClassesOfTheirOwn) {
  Picture picture(40, 10);
  for (int x : {2, 12, 22}) {
    for (int y = 2; y < 6; ++y) picture.At(x, y) = picture.At(x + 1, y) = 0;
  }
  picture.At(23, 6) = 0;
  PIXR* page = Keep(Framed(picture));
  Compress(page, kTcExactClasses);
  EXPECT_EQ(Classes(), 2);
  IPWrap_tcDestroy(state_, &context_);
  state_->Free(kIPWObjects, blob_);
  blob_ = nullptr;
  int32_t size = 0, written = 0;
  ASSERT_EQ(IPWrap_tcCreate(state_, &context_), 0);
  ASSERT_EQ(IPWrap_tcCompress(state_, page, context_, &size, kTcExactClasses, 0, 1, &blob_, &written), 0);
  EXPECT_EQ(Classes(), 3);
}

TEST_F(TokenCompression, TheIdentityLookupFindsTheFirstClassWithTheSameRuns) {
  Picture picture(40, 10);
  for (int x : {2, 12, 22}) {
    for (int y = 2; y < 6; ++y) picture.At(x, y) = picture.At(x + 1, y) = 0;
  }
  picture.At(23, 6) = 0;
  int32_t size = 0, written = 0;
  ASSERT_EQ(IPWrap_tcCreate(state_, &context_), 0);
  // Every component gets a class of its own.
  ASSERT_EQ(IPWrap_tcCompress(state_, Keep(Framed(picture)), context_, &size, kTcExactClasses, 0, 1, &blob_, &written),
            0);
  TcClass* first = context_->listHead;
  ASSERT_NE(first, nullptr);
  TcComponentDesc component;
  component.width = first->width;
  component.height = first->height;
  component.twicePixels = first->twicePixels;
  component.runCount = first->runCount;
  component.rows = first->runs;
  TcClass* found = nullptr;
  // The second bar is identical to the first and comes before it in the bucket.
  EXPECT_EQ(tcFindIdenticalClass(context_, component, *tcBucket(context_, 2, 4), &found), 0);
  EXPECT_EQ(found, first->listNext);
  EXPECT_EQ(tcFindIdenticalClass(context_, component, first, &found), 0);
  EXPECT_EQ(found, first);
  TcRun changed = *first->runs;
  changed.end = static_cast<int16_t>(changed.end - 2);
  component.rows = &changed;
  EXPECT_EQ(tcFindIdenticalClass(context_, component, *tcBucket(context_, 2, 4), &found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST_F(TokenCompression, TheBytesOfSmallPages) {
  PIXR* blank = Keep(Framed(Picture(20, 20)));
  int32_t estimate = 0;
  ASSERT_EQ(IPWrap_tcGetMaxCompressedSize(state_, blank, &estimate), 0);
  EXPECT_EQ(estimate, 49);
  EXPECT_EQ(Compress(blank, kTcExactClasses).size(), 46u);
  IPWrap_tcDestroy(state_, &context_);
  EXPECT_EQ(Compress(blank, kTcFeatureClasses).size(), 45u);
  IPWrap_tcDestroy(state_, &context_);

  Picture dot(20, 20);
  dot.At(5, 7) = 0;
  const std::vector<uint8_t> single = Compress(Keep(Framed(dot)), kTcExactClasses);
  EXPECT_EQ(Stream(single), (std::vector<uint8_t>{8, 5, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(single.begin(), single.begin() + 10),
            (std::vector<uint8_t>{0x34, 0x25, 0x16, 0x07, 2, 0, 20, 0, 20, 0}));
}

TEST_F(TokenCompression, TheStreamsNumberForms) {
  uint8_t buffer[16];
  const auto bytes = [&](auto put, int64_t value) {
    TcSink sink;
    sink.buffer = buffer;
    sink.capacity = sizeof buffer;
    put(sink, value);
    return std::vector<uint8_t>(buffer, buffer + sink.count);
  };
  const auto putClass = [](TcSink& sink, int64_t value) { tcPutClass(sink, value); };
  const auto putX = [](TcSink& sink, int64_t value) { tcPutX(sink, static_cast<int32_t>(value)); };
  const auto putStep = [](TcSink& sink, int64_t value) { tcPutXStep(sink, static_cast<int32_t>(value)); };
  const auto putRow = [](TcSink& sink, int64_t value) { tcPutRowStep(sink, static_cast<int32_t>(value)); };
  EXPECT_EQ(bytes(putClass, 127), (std::vector<uint8_t>{0x7F}));
  EXPECT_EQ(bytes(putClass, 128), (std::vector<uint8_t>{0x80, 0x01, 0, 0}));
  EXPECT_EQ(bytes(putClass, 200), (std::vector<uint8_t>{0xC8, 0x01, 0, 0}));
  EXPECT_EQ(bytes(putX, 300), (std::vector<uint8_t>{0xAC, 0x02}));
  EXPECT_EQ(bytes(putStep, -5), (std::vector<uint8_t>{0xFB, 0xFF}));
  EXPECT_EQ(bytes(putRow, 200), (std::vector<uint8_t>{0xC8, 0x01}));

  // Instances at one x in one row are written with the same-row restart, and read back in the same row.
  // A bar at column 10 and a hook around it, apart, whose boxes both end at column 10 of row 7.
  Picture twins(30, 10);
  for (int y = 2; y < 8; ++y) twins.At(10, y) = 0;
  for (int x = 7; x <= 10; ++x) twins.At(x, 0) = 0;
  for (int y = 1; y < 8; ++y) twins.At(7, y) = 0;
  twins.At(8, 7) = 0;
  const std::vector<uint8_t> blob = Compress(Keep(Framed(twins)), kTcExactClasses);
  TcBlobReader reader(blob.data(), blob.size());
  TcBlobInstance instance;
  int rows[2] = {};
  int count = 0;
  while (reader.Next(&instance)) rows[count++ % 2] = instance.y;
  EXPECT_EQ(reader.status(), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rows[0], rows[1]);
}

TEST_F(TokenCompression, RefusalsAndModeLock) {
  PIXR* page = Keep(Framed(Picture(10, 10)));
  Compress(page, kTcExactClasses);
  int32_t result = 0;
  Compress(page, kTcFeatureClasses, 0, &result);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(blob_, nullptr);  // a buffer that the call allocated goes again
  int32_t size = 0;
  EXPECT_EQ(IPWrap_tcGetClassMapSize(state_, context_, &size), 2);
  // A blank page has no classes: no symbol records and nothing to render.
  TcSymbolTable table = nullptr;
  ASSERT_EQ(IPWrap_tcNewSymbolTable(state_, context_, &table), 0);
  TcSymbolRecord record;
  int32_t count = 1;
  EXPECT_EQ(IPWrap_tcGetSymbolRecords(state_, table, context_, &record, &count), 2);
  const std::vector<uint8_t> blank = Compress(page, kTcExactClasses);
  EXPECT_EQ(tcRenderBlob(state_, page->origin, 74, 74, static_cast<int32_t>(page->bytesPerLine), context_, blank.data(),
                         blank.size()),
            2);
  IPWrap_tcFreeSymbolTable(state_, &table);
  // Blobs of another magic or a later version are refused by every reader.
  std::vector<uint8_t> later = blank;
  later[4] = 3;
  int32_t width = 0, height = 0;
  EXPECT_EQ(IPWrap_tcReadBlobHeader(state_, later.data(), later.size(), &width, &height), 2);
  later[4] = 2;
  later[0] = 0;
  EXPECT_EQ(IPWrap_tcCountInstances(state_, nullptr, context_, later.data(), later.size(), &count), 2);
  // The estimate takes the same pages as the compression: a deeper page or one without a frame is refused by the
  // validator's code.
  for (const auto& [depth, frame, refusal] : {std::tuple{8, 32, 1001}, {2, 32, 1001}, {1, 0, 1004}}) {
    PIXR* other = nullptr;
    ASSERT_EQ(IPWrap_PixrCreate(state_, 10, 10, depth, 300, 300, frame, &other), 0);
    Keep(other);
    int32_t estimate = 0;
    EXPECT_EQ(IPWrap_tcGetMaxCompressedSize(state_, other, &estimate), refusal) << depth << " " << frame;
    uint8_t* buffer = nullptr;
    int32_t capacity = 0, written = 0;
    EXPECT_EQ(IPWrap_tcCompress(state_, other, context_, &capacity, kTcExactClasses, 0, 0, &buffer, &written), refusal);
    EXPECT_EQ(buffer, nullptr);
  }
}

TEST_F(TokenCompression, PagesBeyondTheStreamsReachAreRefused) {
  PIXR* wide = nullptr;
  ASSERT_EQ(IPWrap_PixrCreate(state_, kTcMaxPageSide + 1, 1, 1, 300, 300, 32, &wide), 0);
  Keep(wide);
  int32_t result = 0;
  Compress(wide, kTcExactClasses, 0, &result);
  EXPECT_EQ(result, 2);
}

TEST_F(TokenCompression, ARemapRefusesABlobWhoseInstancesLieBeyondTheStreamsReach) {
  Picture dot(20, 20);
  dot.At(5, 7) = 0;
  std::vector<uint8_t> blob = Compress(Keep(Framed(dot)), kTcFeatureClasses);
  std::vector<TcClassMapEntry> map(static_cast<size_t>(Classes()));
  ASSERT_EQ(IPWrap_tcBuildClassMap(state_, context_, map.data()), 0);
  // One row: class 0 at x 32767 (the largest first x), then one step further right.
  blob.resize(44);
  for (const uint8_t byte : {1, 0xFF, 0xFF, 0, 1, 0, 0, 0}) blob.push_back(byte);
  std::vector<uint8_t> out(blob.size() + 256);
  int32_t length = 0;
  EXPECT_EQ(IPWrap_tcRemapCompressed(state_, context_, blob.data(), static_cast<int32_t>(blob.size()), map.data(),
                                     out.data(), static_cast<int32_t>(out.size()), &length),
            2);
}

TEST_F(TokenCompression, FeatureClassesMergeLookAlikesAndRemapTheBlob) {
  // Scanned letters differ in their edge pixels, so exact classes hardly repeat while feature classes do.
  const Picture text = WithNoise(Blurred(Text(300)), 25);
  PIXR* page = Keep(Framed(text));
  const int32_t exact = [&] {
    Compress(page, kTcExactClasses);
    const int32_t count = Classes();
    IPWrap_tcDestroy(state_, &context_);
    return count;
  }();
  const std::vector<uint8_t> blob = Compress(page, kTcFeatureClasses);
  const int32_t features = Classes();
  EXPECT_LT(features, exact / 2) << features << " feature classes, " << exact << " exact";
  int32_t mapSize = 0;
  ASSERT_EQ(IPWrap_tcGetClassMapSize(state_, context_, &mapSize), 0);
  EXPECT_EQ(mapSize, 20 * features);
  std::vector<TcClassMapEntry> map(features);
  ASSERT_EQ(IPWrap_tcBuildClassMap(state_, context_, map.data()), 0);
  const int32_t merged = Classes();
  EXPECT_LE(merged, features);
  for (const TcClassMapEntry& entry : map) EXPECT_LT(entry.newIndex, static_cast<uint32_t>(merged));

  std::vector<uint8_t> remapped(blob.size() + 256);
  int32_t length = 0;
  EXPECT_EQ(IPWrap_tcRemapCompressed(state_, context_, blob.data(), static_cast<int32_t>(blob.size()), map.data(),
                                     remapped.data(), static_cast<int32_t>(blob.size()) + 255, &length),
            7);
  // The remap reserves room for every pending instance; the caller grows the output until it fits.
  int32_t code = 7;
  while (code == 7) {
    code = IPWrap_tcRemapCompressed(state_, context_, blob.data(), static_cast<int32_t>(blob.size()), map.data(),
                                    remapped.data(), static_cast<int32_t>(remapped.size()), &length);
    if (code == 7) remapped.resize(2 * remapped.size());
  }
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(reports_.lines.empty());
  remapped.resize(length);
  // Fewer classes number shorter: the blob remaps in place, within its own size, to the same bytes.
  ASSERT_LE(remapped.size(), blob.size());
  std::vector<uint8_t> inPlace = blob;
  int32_t inPlaceLength = 0;
  EXPECT_EQ(IPWrap_tcRemapCompressed(state_, context_, inPlace.data(), static_cast<int32_t>(inPlace.size()), map.data(),
                                     inPlace.data(), static_cast<int32_t>(inPlace.size()), &inPlaceLength),
            0);
  ASSERT_EQ(inPlaceLength, length);
  EXPECT_EQ(std::vector<uint8_t>(inPlace.begin(), inPlace.begin() + inPlaceLength), remapped);
  PIXR* back = nullptr;
  ASSERT_EQ(IPWrap_tcDecompress(state_, context_, remapped.data(), remapped.size(), &back), 0);
  Keep(back);
  // Lossy, but close: few pixels differ from the page.
  int differing = 0;
  int black = 0;
  for (int y = 0; y < text.height; ++y) {
    for (int x = 0; x < text.width; ++x) {
      differing += Bit(back, x, y) != Bit(page, x, y);
      black += Bit(page, x, y);
    }
  }
  EXPECT_LT(differing, black / 5) << differing << " of " << black;
}

// Copies every block of the context's ring to a new place, one after the other, lets the ring's relocation routines
// follow each copy and frees the old place. The context moves too; its new address is returned.
TcContext* MoveEveryBlock(IPWState* state, TcContext* context) {
  std::vector<IPWrap_RingNode*> members = {&context->ring};
  for (IPWrap_RingNode* member = context->ring.next; member != &context->ring; member = member->next) {
    members.push_back(member);
  }
  for (IPWrap_RingNode* member : members) {
    const uint32_t size = member->size;
    auto* copy = static_cast<IPWrap_RingNode*>(state->Malloc(kIPWObjects, size));
    std::memcpy(static_cast<void*>(copy), member, size);
    EXPECT_EQ(IPWrap_RingRelink(state, member, copy), 0);
    if (member == &context->ring) context = reinterpret_cast<TcContext*>(copy);
    std::memset(static_cast<void*>(member), 0xA5, size);
    state->Free(kIPWObjects, member);
  }
  return context;
}

// A context whose every block moved goes on as one that stayed where it was: the same blobs, classes and class map.
TEST_F(TokenCompression, AMovedContextGoesOnAsOneThatStayed) {
  PIXR* first = Keep(Framed(Text(150)));
  PIXR* second = Keep(Framed(WithNoise(Blurred(Text(200)), 20)));
  for (const int32_t mode : {kTcExactClasses, kTcFeatureClasses}) {
    SCOPED_TRACE(mode);
    struct Outcome {
      std::vector<std::vector<uint8_t>> blobs;
      int32_t classes = 0;
      std::vector<uint32_t> map;
    };
    const auto run = [&](bool move) {
      Outcome outcome;
      TcContext* context = nullptr;
      EXPECT_EQ(IPWrap_tcCreate(state_, &context), 0);
      for (PIXR* page : {first, second}) {
        uint8_t* blob = nullptr;
        int32_t size = 0, written = 0;
        EXPECT_EQ(IPWrap_tcCompress(state_, page, context, &size, mode, 0, 0, &blob, &written), 0);
        outcome.blobs.emplace_back(blob, blob + written);
        state_->Free(kIPWObjects, blob);
        if (move) context = MoveEveryBlock(state_, context);
      }
      EXPECT_EQ(IPWrap_tcGetClassCount(state_, context, kTcAllClasses, 0, &outcome.classes), 0);
      if (mode == kTcFeatureClasses) {
        std::vector<TcClassMapEntry> map(outcome.classes);
        EXPECT_EQ(IPWrap_tcBuildClassMap(state_, context, map.data()), 0);
        for (const TcClassMapEntry& entry : map) outcome.map.push_back(entry.newIndex);
      }
      IPWrap_tcDestroy(state_, &context);
      return outcome;
    };
    const Outcome stayed = run(false), moved = run(true);
    EXPECT_EQ(moved.blobs, stayed.blobs);
    EXPECT_EQ(moved.classes, stayed.classes);
    EXPECT_EQ(moved.map, stayed.map);
  }
}

// The setters that no routine calls: parameters set on a used context rule its later compressions.
TEST_F(TokenCompression, SetParametersRuleTheCompressionsThatFollow) {
  PIXR* page = Keep(Framed(Text(150)));
  Compress(page, kTcExactClasses);
  const int32_t shared = Classes();
  context_->flags = 7;
  ASSERT_EQ(tcSetModeParameters(context_, -1, 1), 0);
  EXPECT_EQ(context_->flags, 0u);
  Compress(page, kTcExactClasses);
  int32_t components = 0;
  const std::vector<uint8_t> blob = Compress(page, kTcExactClasses);
  TcBlobReader reader(blob.data(), blob.size());
  for (TcBlobInstance instance; reader.Next(&instance);) ++components;
  // Every component of the third pass has a class of its own, beside those of the two passes before.
  EXPECT_EQ(Classes(), shared + 2 * components);
  ASSERT_EQ(tcSetImageSize(context_, 40, 30), 0);
  EXPECT_EQ(context_->imageWidth, 40);
  EXPECT_EQ(context_->imageHeight, 30);
  EXPECT_EQ(tcSetModeParameters(nullptr, 0, 0), 2);
}

TEST_F(TokenCompression, ClassDictionariesCarryTheClassesToAnotherContext) {
  const Picture text = Text(150);
  PIXR* page = Keep(Framed(text));
  const std::vector<uint8_t> blob = Compress(page, kTcExactClasses);
  uint8_t* dictionary = nullptr;
  int32_t written = 0;
  ASSERT_EQ(IPWrap_tcSaveClasses(state_, context_, 0, &dictionary, &written), 0);
  uint8_t small[8];
  uint8_t* given = small;
  int32_t ignored = 0;
  EXPECT_EQ(IPWrap_tcSaveClasses(state_, context_, sizeof small, &given, &ignored), 7);
  TcContext* other = nullptr;
  ASSERT_EQ(IPWrap_tcCreate(state_, &other), 0);
  ASSERT_EQ(IPWrap_tcLoadClasses(state_, other, dictionary, static_cast<size_t>(written)), 0);
  PIXR* back = nullptr;
  ASSERT_EQ(IPWrap_tcDecompress(state_, other, blob.data(), blob.size(), &back), 0);
  Keep(back);
  EXPECT_EQ(Bytes(back), Bytes(page));
  dictionary[0] ^= 1;
  TcContext* empty = nullptr;
  ASSERT_EQ(IPWrap_tcCreate(state_, &empty), 0);
  EXPECT_EQ(IPWrap_tcLoadClasses(state_, empty, dictionary, static_cast<size_t>(written)), 15);
  EXPECT_EQ(IPWrap_tcLoadClasses(state_, empty, dictionary + 6, static_cast<size_t>(written) - 6), 15);
  IPWrap_tcDestroy(state_, &empty);
  IPWrap_tcDestroy(state_, &other);
  state_->Free(kIPWObjects, dictionary);
}

// Classes read from a dictionary take part in a feature pass: each component of the page they came from joins one of
// them, so the pass adds no class.
TEST_F(TokenCompression, ClassesFromADictionaryServeAFeaturePass) {
  PIXR* page = Keep(Framed(Text(150)));
  Compress(page, kTcExactClasses);
  const int32_t exact = Classes();
  uint8_t* dictionary = nullptr;
  int32_t written = 0;
  ASSERT_EQ(IPWrap_tcSaveClasses(state_, context_, 0, &dictionary, &written), 0);
  IPWrap_tcDestroy(state_, &context_);
  ASSERT_EQ(IPWrap_tcCreate(state_, &context_), 0);
  ASSERT_EQ(IPWrap_tcLoadClasses(state_, context_, dictionary, static_cast<size_t>(written)), 0);
  state_->Free(kIPWObjects, dictionary);
  Compress(page, kTcFeatureClasses);
  EXPECT_EQ(Classes(), exact);
}

// Instances at one x take the same-row restart, nine bytes each: a row flush makes sure of room for that, so an
// output exactly large enough for seven bytes each is refused rather than overrun.
TEST_F(TokenCompression, RowFlushesReserveRoomForTheRestartForm) {
  ASSERT_EQ(IPWrap_tcCreate(state_, &context_), 0);
  ASSERT_EQ(tcEnsurePools(state_, context_, true), 0);
  constexpr int kInstances = 20;
  for (const int32_t spare : {0, 2 * kInstances}) {
    std::vector<uint8_t> output(kTcBlobHeaderSize + 7 * kInstances + 7 + spare);
    context_->sink = TcSink{nullptr, nullptr, output.data(), static_cast<int32_t>(output.size()), 0, 0, -1};
    tcWriteHeader(context_->sink, 100, 100);
    tcResetPending(context_);
    TcClass klass;
    klass.width = klass.height = 3;
    klass.index = 200;
    TcComponentDesc component;
    component.width = component.height = 3;
    component.left = 10;
    component.top = 4;
    for (int i = 0; i < kInstances; ++i) ASSERT_EQ(tcPlaceInstance(state_, context_, component, klass), 0);
    int32_t length = 0;
    EXPECT_EQ(tcFinishLossy(state_, context_, &length), spare ? 0 : 7) << spare;
    if (spare) {
      TcBlobReader reader(output.data(), static_cast<size_t>(length));
      TcBlobInstance instance;
      int count = 0;
      while (reader.Next(&instance)) count += instance.x == 12 && instance.classIndex == 200;
      EXPECT_EQ(count, kInstances);
    }
  }
}

TEST_F(TokenCompression, AShortBufferGrowsBeforeTheHeaderIsWritten) {
  ASSERT_EQ(IPWrap_tcCreate(state_, &context_), 0);
  Picture dot(20, 20);
  dot.At(5, 7) = 0;
  PIXR* page = Keep(Framed(dot));
  blob_ = static_cast<uint8_t*>(state_->Malloc(kIPWObjects, 4));
  int32_t size = 4;
  int32_t written = 0;
  ASSERT_EQ(IPWrap_tcCompress(state_, page, context_, &size, kTcExactClasses, 0, 0, &blob_, &written), 0);
  EXPECT_GE(size, 49);
  EXPECT_EQ(written, 49);
  void* block = state_->Malloc(kIPWObjects, 8);
  std::memset(block, 7, 8);
  ASSERT_EQ(IPWrap_StateResize(state_, &block, 4096), 0);  // grows without reading past the old block
  EXPECT_EQ(static_cast<uint8_t*>(block)[7], 7);
  state_->Free(kIPWObjects, block);
}

// On a drawn 12-point page, whose every letter is known, no merged class stands for two characters, with either
// option of the feature classes.
TEST_F(TokenCompression, MergedClassesNeverMixTwoCharacters) {
  for (const auto& [scanned, parameter] : {std::pair{false, 0}, {true, 0}, {false, 1}, {true, 1}}) {
    SCOPED_TRACE(std::to_string(parameter) + (scanned ? " scanned" : " drawn"));
    PagePainter painter(1400, 900, 300);
    TextStyle style;
    style.points = 12;
    painter.Paragraph({60, 60, 1340, 860}, Prose(400, 3), style);
    const Picture picture = scanned ? WithNoise(Blurred(painter.Pixels()), 20) : painter.Pixels();
    PIXR* page = Keep(Framed(picture));
    if (context_) IPWrap_tcDestroy(state_, &context_);
    std::vector<uint8_t> blob = Compress(page, kTcFeatureClasses, parameter);
    std::vector<TcClassMapEntry> map(Classes());
    ASSERT_EQ(IPWrap_tcBuildClassMap(state_, context_, map.data()), 0);
    std::vector<uint8_t> remapped(2 * blob.size() + 256);
    int32_t length = 0;
    while (IPWrap_tcRemapCompressed(state_, context_, blob.data(), static_cast<int32_t>(blob.size()), map.data(),
                                    remapped.data(), static_cast<int32_t>(remapped.size()), &length) == 7) {
      remapped.resize(2 * remapped.size());
    }
    remapped.resize(length);
    TcSymbolTable table = nullptr;
    ASSERT_EQ(IPWrap_tcNewSymbolTable(state_, context_, &table), 0);
    int32_t count = Classes();
    std::vector<TcSymbolRecord> symbols(count);
    ASSERT_EQ(IPWrap_tcGetSymbolRecords(state_, table, context_, symbols.data(), &count), 0);
    int32_t instanceCount = 0;
    ASSERT_EQ(IPWrap_tcCountInstances(state_, table, context_, remapped.data(), remapped.size(), &instanceCount), 0);
    std::vector<TcInstanceRecord> instances(instanceCount);
    ASSERT_EQ(IPWrap_tcGetInstances(state_, table, symbols.data(), context_, remapped.data(), remapped.size(),
                                    instances.data(), instanceCount),
              0);
    // Each instance that stands for a whole letter, judged by the letter boxes the painter drew.
    std::map<int64_t, std::set<char>> characters;
    int judged = 0;
    for (const TcInstanceRecord& instance : instances) {
      const TcBitmap& bitmap = instance.symbol->bitmap;
      const int centreX = instance.x + bitmap.width / 2;
      const int centreY = instance.y + bitmap.height / 2;
      for (const DrawnWord& word : painter.Words()) {
        for (size_t i = 0; i < word.letters.size() && i < word.text.size(); ++i) {
          const RECT& box = word.letters[i];
          if (centreX < box.left || centreX >= box.right || centreY < box.top || centreY >= box.bottom) continue;
          if (std::abs((box.right - box.left) - bitmap.width) > 2 ||
              std::abs((box.bottom - box.top) - bitmap.height) > 2) {
            continue;
          }
          characters[instance.symbol->classIndex].insert(word.text[i]);
          ++judged;
        }
      }
    }
    EXPECT_GT(judged, instanceCount / 2);
    for (const auto& [index, set] : characters) {
      EXPECT_EQ(set.size(), 1u) << "class " << index << " stands for " << std::string(set.begin(), set.end())
                                << (scanned ? " on the scanned page" : "");
    }
    IPWrap_tcFreeSymbolTable(state_, &table);
  }
}

// A template never rejects the component it was made from, whose neighbouring runs lie close to its windows: two
// copies of any glyph share one feature class, as they share one exact class.
TEST_F(TokenCompression, CopiesOfAGlyphShareOneFeatureClass) {
  for (const char glyph : std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%&@")) {
    PagePainter painter(300, 100, 300);
    painter.Line(10, 60, std::string(1, glyph) + "  " + std::string(1, glyph));
    PIXR* page = Keep(Framed(painter.Pixels()));
    Compress(page, kTcExactClasses);
    const int32_t exact = Classes();
    IPWrap_tcDestroy(state_, &context_);
    Compress(page, kTcFeatureClasses);
    EXPECT_EQ(Classes(), exact) << glyph;
    IPWrap_tcDestroy(state_, &context_);
  }
}

// The same for shapes that no face has: random blobs of one piece, with holes, bays and ragged rows, each drawn twice
// on a page of its own, share one feature class, in strict matching as well.
TEST_F(TokenCompression, CopiesOfARandomBlobShareOneFeatureClass) {
  std::mt19937 random(41);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  int judged = 0;
  for (int round = 0; round < 300; ++round) {
    const int width = 1 + below(40), height = 1 + below(40), percent = 40 + below(55);
    const BitGrid scattered = BitGrid::Random(width, height, percent, random());
    const std::vector<Blob> blobs =
        FloodFill(scattered.Bounds(), true, [&](int x, int y) { return scattered.At(x, y); });
    if (blobs.empty()) continue;
    const Blob& blob = *std::ranges::max_element(blobs, {}, [](const Blob& b) { return b.pixels.size(); });
    Picture picture(2 * width + 60, height + 40);
    for (const int left : {20, width + 40}) {
      for (const POINT pixel : blob.pixels) picture.At(left + pixel.x, 20 + pixel.y) = 0;
    }
    PIXR* page = Keep(Framed(picture));
    BitGrid shape(width, height);
    for (const POINT pixel : blob.pixels) shape.Set(pixel.x, pixel.y);
    const std::string drawing = shape.Text();
    for (const int32_t parameter : {0, 1}) {
      Compress(page, kTcFeatureClasses, parameter);
      EXPECT_EQ(Classes(), 1) << "round " << round << ", parameter " << parameter << ", " << Width(blob.box) << " x "
                              << Height(blob.box) << drawing;
      IPWrap_tcDestroy(state_, &context_);
    }
    ++judged;
  }
  EXPECT_GT(judged, 250);
}

// Strict lossy classes (the parameter 1) keep hairlines apart from thicker strokes, but let a thin stroke that noise
// made a pixel wider join its class: on a noisy page they keep well under two thirds of the exact classes.
TEST_F(TokenCompression, StrictClassesKeepHairlinesAndMergeNoisyStrokes) {
  const auto classes_of = [&](const Picture& picture, int32_t mode, int32_t parameter) {
    Compress(Keep(Framed(picture)), mode, parameter);
    const int32_t count = Classes();
    IPWrap_tcDestroy(state_, &context_);
    return count;
  };
  // An L of a stem two pixels wide on a foot; the second has one row of its stem one pixel narrower or wider.
  for (const auto& [stem_row_width, classes] : {std::pair{1, 2}, {3, 1}}) {
    SCOPED_TRACE(stem_row_width);
    Picture picture(60, 30);
    for (const int left : {5, 35}) {
      for (int y = 4; y < 24; ++y) picture.At(left, y) = picture.At(left + 1, y) = 0;
      for (int y = 24; y < 26; ++y) {
        for (int x = left; x < left + 9; ++x) picture.At(x, y) = 0;
      }
    }
    // Row 12 of the second stem loses its right pixel, or gains one.
    picture.At(stem_row_width == 1 ? 36 : 37, 12) = stem_row_width == 1 ? 255 : 0;
    EXPECT_EQ(classes_of(picture, kTcFeatureClasses, 1), classes);
  }
  const Picture noisy = WithNoise(Blurred(Text(200)), 4);
  const int32_t exact = classes_of(noisy, kTcExactClasses, 0);
  const int32_t strict = classes_of(noisy, kTcFeatureClasses, 1);
  EXPECT_LT(strict * 3, exact * 2) << strict << " strict classes, " << exact << " exact";
}

}  // namespace
}  // namespace velmora::test
