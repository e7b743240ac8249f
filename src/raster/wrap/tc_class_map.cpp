// The class map: feature classes that look alike are gathered into merge groups, one representative per group
// survives, the survivors are numbered by how often they are used, and every old class index learns its
// replacement. The remap then rewrites a blob through the map.
#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "raster/wrap/tc_internal.h"

namespace velmora {
namespace {

// Merges look-alike classes, renumbers the survivors by use and rewrites blobs to match.
// tcBuildClassMap sends classes of moderate size through the lossy matcher and joins the matches
// in rings that share a merge group. One member of a ring takes over the counts, and the others
// are removed once their map entries are filled. tcRemap needs the state this leaves behind,
// namely the old index range and the survivors under their new indices; it turns old instances
// back into component boxes and places them anew through the pending list.
constexpr int32_t kMergeSideLimit = 300;  // larger classes are not matched against others
constexpr int32_t kShiftedTrySide = 15;   // classes this large are tried one row and one column out as well
constexpr int32_t kMaxGroupTolerance = 2;
constexpr int32_t kRemapSlack = 256;

// The windows reach out so that one further class keeps the spread within the tolerance: widths 20
// to 21 with tolerance 2 give 19 to 22. A group already wider than that gets its own sizes as the
// window.
void SetGroupWindows(TcMergeGroup& group) {
  group.widthLow = std::min(group.maxWidth - group.tolerance, group.minWidth);
  group.widthHigh = std::max(group.minWidth + group.tolerance, group.maxWidth);
  group.heightLow = std::min(group.maxHeight - group.tolerance, group.minHeight);
  group.heightHigh = std::max(group.minHeight + group.tolerance, group.maxHeight);
}

void Widen(TcMergeGroup& group, const TcClass& klass) {
  group.minWidth = std::min(group.minWidth, klass.width);
  group.maxWidth = std::max(group.maxWidth, klass.width);
  group.minHeight = std::min(group.minHeight, klass.height);
  group.maxHeight = std::max(group.maxHeight, klass.height);
}

// Two single classes start a ring and a group, a single one joins the other's ring, two rings
// become one, and classes already together change nothing but their weight. Both gain the sum of
// the two counts, so a class that matches often gathers the weight that later makes it the
// representative.
int32_t MergeClasses(IPWState* state, TcContext* context, TcClass* found, TcClass* klass) {
  const int32_t weight = found->memberCount + klass->memberCount;
  if (!found->group && !klass->group) {
    TcMergeGroup* group = nullptr;
    if (const int32_t code = PoolTake(state, context->groupPool, &group)) return code;
    new (group) TcMergeGroup{};
    found->ringNext = klass;
    klass->ringNext = found;
    found->group = klass->group = group;
    group->minWidth = std::min(found->width, klass->width);
    group->maxWidth = std::max(found->width, klass->width);
    group->minHeight = std::min(found->height, klass->height);
    group->maxHeight = std::max(found->height, klass->height);
    group->tolerance = std::max(0, std::min(std::max(group->minWidth, group->maxHeight), kMaxGroupTolerance));
    group->strokeWidth = (found->features.strokeWidth + klass->features.strokeWidth) / 2;
    group->extent = std::min(found->features.extent, klass->features.extent);
    SetGroupWindows(*group);
  } else if (!found->group || !klass->group) {
    TcClass* grouped = found->group ? found : klass;
    TcClass* single = found->group ? klass : found;
    single->ringNext = grouped->ringNext;
    grouped->ringNext = single;
    single->group = grouped->group;
    TcMergeGroup& group = *grouped->group;
    Widen(group, *single);
    group.tolerance = std::max(0, std::min(group.tolerance, std::max(group.maxWidth, group.maxHeight)));
    SetGroupWindows(group);
  } else if (found->group != klass->group) {
    TcMergeGroup& kept = *found->group;
    TcMergeGroup* dropped = klass->group;
    // Swapping one link of each ring splices them: A-B and C-D become A, D, C, B and back to A.
    // Within a single ring the same swap would split it, hence the test for different groups.
    std::swap(found->ringNext, klass->ringNext);
    kept.minWidth = std::min(kept.minWidth, dropped->minWidth);
    kept.maxWidth = std::max(kept.maxWidth, dropped->maxWidth);
    kept.minHeight = std::min(kept.minHeight, dropped->minHeight);
    kept.maxHeight = std::max(kept.maxHeight, dropped->maxHeight);
    kept.tolerance = std::min(kept.tolerance, dropped->tolerance);
    kept.strokeWidth = (kept.strokeWidth + dropped->strokeWidth) / 2;
    kept.extent = std::min(kept.extent, dropped->extent);
    SetGroupWindows(kept);
    for (TcClass* member = found->ringNext; member != found; member = member->ringNext) member->group = &kept;
    PoolGive(state, context->groupPool, dropped);
  }
  found->mergedWeight += weight;
  klass->mergedWeight += weight;
  return kDgpOk;
}

// Matches one shape of `klass` against the other classes and merges it with the class it matches.
int32_t TryShape(IPWState* state, TcContext* context, TcClass* klass, TcRun* runs, int32_t width, int32_t height) {
  // mapMatch carries klass into the matcher and the match back out. Null or klass itself
  // afterwards means that no other class matched.
  context->mapMatch = klass;
  int32_t runCount = 0;
  for (const TcRun* run = runs; run; run = run->next) ++runCount;
  if (const int32_t code =
          tcOnComponentLossy(state, context, 0, 0, width, height, klass->twicePixels / 2, runCount, runs)) {
    return code;
  }
  TcClass* found = context->mapMatch;
  context->mapMatch = nullptr;
  if (!found || found == klass) return kDgpOk;
  return MergeClasses(state, context, found, klass);
}

int32_t MatchAgainstOthers(IPWState* state, TcContext* context, TcClass* klass) {
  // The tries below change the runs, so they work on a copy and the class keeps its shape.
  TcRun* scratch = nullptr;
  if (const int32_t code = tcCopyRuns(state, context, klass->runs, &scratch)) return code;
  int32_t code = TryShape(state, context, klass, scratch, klass->width, klass->height);
  if (!code && std::min(klass->width, klass->height) >= kShiftedTrySide) {
    for (TcRun* run = scratch; run; run = run->next) run->rowTag = FlipTag(run->rowTag);
    code = TryShape(state, context, klass, scratch, klass->width, klass->height + 1);
    if (!code) {
      const int32_t leftEdge = -(klass->width - 1);
      for (TcRun* run = scratch; run; run = run->next) {
        // Run coordinates are doubled and centred, so one more column moves both edges out by 1.
        // At width 15 the edges go from -14 and 14 to -15 and 15. Other starts gain 1, which moves
        // the shape one column right, and runs at the left edge stretch over the new column.
        run->start = static_cast<int16_t>(run->start == leftEdge ? run->start - 1 : run->start + 1);
        run->end = static_cast<int16_t>(run->end + 1);
        run->rowTag = FlipTag(run->rowTag);
      }
      code = TryShape(state, context, klass, scratch, klass->width + 1, klass->height);
    }
  }
  tcGiveRuns(state, context, scratch);
  return code;
}

// The representative of a merge ring takes over the instances of the others.
void ChooseRepresentative(IPWState* state, TcContext* context, TcClass* first) {
  TcClass* best = first;
  int32_t total = first->memberCount;
  for (TcClass* member = first->ringNext; member != first; member = member->ringNext) {
    total += member->memberCount;
    if (member->mergedWeight > best->mergedWeight ||
        (member->mergedWeight == best->mergedWeight && member->memberCount > best->memberCount)) {
      best = member;
    }
  }
  TcClass* member = first;
  do {
    member->memberCount = 0;
    member = member->ringNext;
  } while (member != first);
  // The whole ring's use is credited to one class: counts of 5, 3 and 1 become 9 for the
  // representative and 0 for the others. The zeros mark the classes that do not survive.
  best->memberCount = total;
  PoolGive(state, context->groupPool, best->group);
  member = first;
  do {
    // The ring links stay, because tcBuildClassMap still walks them to fill the map and remove the
    // members.
    member->group = nullptr;
    member = member->ringNext;
  } while (member != first);
}

// Ranks all classes by height, then width, then age.
void RankClasses(TcContext* context) {
  std::vector<TcClass*> classes;
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) classes.push_back(klass);
  std::sort(classes.begin(), classes.end(), [](const TcClass* a, const TcClass* b) {
    if (a->height != b->height) return a->height < b->height;
    if (a->width != b->width) return a->width < b->width;
    return a->index < b->index;
  });
  for (size_t i = 0; i < classes.size(); ++i) {
    classes[i]->rank = static_cast<int32_t>(i);
    classes[i]->rankNext = i + 1 < classes.size() ? classes[i + 1] : nullptr;
  }
}

// The slot is the class's old index, so this has to run before the index is overwritten. The old
// size and signatures go in as well, since tcRemap needs them after the class itself is gone.
void FillEntry(TcClassMapEntry* map, const TcClass& klass, int32_t newIndex) {
  map[klass.index] = TcClassMapEntry{static_cast<uint32_t>(klass.width), static_cast<uint32_t>(klass.height),
                                     klass.signatureA, klass.signatureB, static_cast<uint32_t>(newIndex)};
}

}  // namespace

// classMap must have room for an entry per class present at the start, the size that
// tcClassMapSize reports before this call.
int32_t tcBuildClassMap(IPWState* state, TcContext* context, TcClassMapEntry* classMap) {
  if (!context || (context->started && context->lossless)) return kDgpBadParameter;
  tcFreeIndexTable(state, context);
  context->mapBuilding = true;
  if (!context->listHead) {
    context->mapEntryCount = context->classCount;
    return kDgpOk;
  }
  if (const int32_t code = tcEnsurePools(state, context, true)) return code;
  for (TcClass* klass = context->listTail; klass; klass = klass->listPrev) {
    if (klass->width > kMergeSideLimit || klass->height > kMergeSideLimit) continue;
    if (const int32_t code = MatchAgainstOthers(state, context, klass)) return code;
  }
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) {
    // Once a ring is settled, its representative alone has a count, so this test fails for its
    // remaining members and the ring is not handled twice.
    if (klass->ringNext && klass->memberCount && klass->ringNext->memberCount) {
      ChooseRepresentative(state, context, klass);
    }
  }
  // The survivors, in an array of the state's (its failure leaves the map unfilled and says so).
  size_t survivors = 0;
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) survivors += klass->memberCount != 0;
  auto** array = static_cast<TcClass**>(IPWrap_StateAlloc(state, sizeof(TcClass*) * (survivors + 1)));
  if (!array) return kDgpNoMemory;
  std::span<TcClass*> representatives(array, survivors);
  size_t filled = 0;
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) {
    if (klass->memberCount) representatives[filled++] = klass;
  }
  RankClasses(context);
  std::sort(representatives.begin(), representatives.end(), [](const TcClass* a, const TcClass* b) {
    // The most used classes get the lowest numbers, because tcPutClass writes indices up to 127 in
    // one byte and larger ones in four. Equal counts put the higher rank first.
    return a->memberCount != b->memberCount ? a->memberCount > b->memberCount : a->rank > b->rank;
  });
  // Keeps the old class count, the range in which tcRemap accepts the indices of an input blob;
  // classCount itself drops to the survivors below.
  context->mapEntryCount = context->classCount;
  for (size_t i = 0; i < representatives.size(); ++i) {
    TcClass* representative = representatives[i];
    const auto newIndex = static_cast<int32_t>(i);
    if (representative->ringNext) {
      for (TcClass* member = representative->ringNext; member != representative;) {
        // Read before tcRemoveClass, which returns the member to the pool.
        TcClass* next = member->ringNext;
        FillEntry(classMap, *member, newIndex);
        tcRemoveClass(state, context, member);
        member = next;
      }
      representative->ringNext = nullptr;
    }
    FillEntry(classMap, *representative, newIndex);
    representative->index = newIndex;
  }
  context->listHead = representatives.empty() ? nullptr : representatives.front();
  context->listTail = representatives.empty() ? nullptr : representatives.back();
  for (size_t i = 0; i < representatives.size(); ++i) {
    representatives[i]->listPrev = i ? representatives[i - 1] : nullptr;
    representatives[i]->listNext = i + 1 < representatives.size() ? representatives[i + 1] : nullptr;
  }
  context->classCount = static_cast<int32_t>(representatives.size());
  context->classesRemoved = false;
  IPWrap_StateFree(state, array);
  return kDgpOk;
}

int32_t tcRemap(IPWState* state, TcContext* context, const TcClassMapEntry* classMap, const uint8_t* inBlob,
                int32_t inSize, uint8_t* outBlob, int32_t outCapacity, int32_t* lengthOut) {
  if (!classMap || !inBlob || !outBlob || !lengthOut || !context) return kDgpBadParameter;
  if (context->started && context->lossless) return kDgpBadParameter;
  if (inSize < 0 || outCapacity < 0) return kDgpBadParameter;
  // In place, the output would overwrite input not yet read, so the result is built in a work
  // buffer and copied back. If it does not fit, nothing is copied, but the length is still
  // reported along with the overflow.
  if (inBlob == outBlob) {
    if (!state) return kDgpNoMemory;
    const int32_t capacity = outCapacity + kRemapSlack;
    auto* work = static_cast<uint8_t*>(state->Malloc(kIPWObjects, static_cast<size_t>(capacity)));
    if (!work) return kDgpNoMemory;
    int32_t length = 0;
    int32_t code = tcRemap(state, context, classMap, inBlob, inSize, work, capacity, &length);
    if (!code) {
      if (length <= outCapacity) {
        std::memcpy(outBlob, work, static_cast<size_t>(length));
      } else {
        code = kDgpBufferOverflow;
      }
      *lengthOut = length;
    }
    state->Free(kIPWObjects, work);
    return code;
  }
  if (int64_t{inSize} + kRemapSlack > outCapacity) return kDgpBufferOverflow;
  tcResetPending(context);
  // Steps are read as unsigned because a lossy row is written in ascending x, so a two-byte step
  // of 20000 really means 20000.
  TcBlobReader reader(inBlob, static_cast<size_t>(inSize), false);
  if (reader.status() || reader.version() != kTcBlobVersion) return kDgpBadParameter;
  if (const int32_t code = tcEnsurePools(state, context, true)) return code;
  std::memcpy(outBlob, inBlob, 10);
  std::memset(outBlob + 10, 0, kTcBlobHeaderSize - 10);
  // Without the caller's addresses the sink cannot grow, and tcEnsureRoom fails once outBlob is
  // full.
  context->sink = TcSink{nullptr, nullptr, outBlob, outCapacity, static_cast<int32_t>(kTcBlobHeaderSize), 0, -1};
  context->imageHeight = reader.height();
  if (const int32_t code = tcEnsureIndexTable(state, context)) return code;
  TcBlobInstance instance;
  while (reader.Next(&instance)) {
    if (instance.classIndex < 0 || instance.classIndex >= context->mapEntryCount) return kDgpBadParameter;
    const TcClassMapEntry& entry = classMap[instance.classIndex];
    if (entry.newIndex >= static_cast<uint32_t>(context->indexCount) || !context->indexTable[entry.newIndex]) {
      return kDgpBadParameter;
    }
    TcComponentDesc component;
    component.width = static_cast<int32_t>(entry.width);
    component.height = static_cast<int32_t>(entry.height);
    // The stream gives the lower right pixel, so the old box is recovered from the map's size: x
    // 109 and width 10 give left 100. The new class is then centred on that box, even if its own
    // size differs.
    component.left = instance.x - component.width + 1;
    component.top = instance.y - component.height + 1;
    component.signatureA = entry.signatureA;
    component.signatureB = entry.signatureB;
    if (const int32_t code = tcPlaceInstance(state, context, component, *context->indexTable[entry.newIndex])) {
      return code;
    }
  }
  // Next returns false for broken data too, so the status decides whether the loop really reached
  // the end.
  if (reader.status()) return reader.status();
  return tcFinishLossy(state, context, lengthOut);
}

}  // namespace velmora
