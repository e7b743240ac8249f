// The settings tree through its handles: the checks that every call shares, in their order, and what each call gives
// back when one of them fails.
#include <gtest/gtest.h>
#include <velmora/settings.h>
#include <velmora/settings_tree.h>

#include <functional>

#include "support/error.h"
#include "support/settings/setting.h"
#include "support/text.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// A setting of the tree that stands for one of two others, the second of them read-only.
CIntSetting reference_target("TreeTest.Target", 0, 5);
// Like the other settings at this level, it exists for the whole run, so a value changed by one
// test would meet the next one if it were not put back.
CIntSetting locked_target("TreeTest.Locked", STS_READONLY, 6);
// Leads to the writable target until another is selected.
CRefSetting open_reference("TreeTest.Open", 0, {&reference_target, &locked_target});
// The other way round: the reference is read-only and its target is not, which tells apart whose
// flag is checked.
CRefSetting locked_reference("TreeTest.LockedReference", STS_READONLY, {&reference_target});

// A key that does not exist gives null, since the call then succeeds with an empty handle. The
// empty key gives the root.
HSETTING Handle(const char* key) {
  HSETTING handle = nullptr;
  kRecSettingGetExistingHandle(nullptr, key, &handle, nullptr);
  return handle;
}

// The library is a member, so it is running before the constructor body creates the nodes and
// still running when the destructor body deletes them. Each test thus starts with fresh nodes
// below "TreeTest".
class SettingsTree : public testing::Test {
 protected:
  SettingsTree() {
    const SEnumTypeElement names[] = {{"ONE", 1}, {"TWO", 2}, {nullptr, 0}};
    const int values[] = {1, 2, 3};
    kRecSettingCreateDouble(&double_, nullptr, "TreeTest.Double", 0, 1.5);
    kRecSettingCreateInt(&bool_, STS_BOOL, nullptr, "TreeTest.Bool", 0, 1, nullptr);
    kRecSettingCreateInt(&locked_, STS_INT, nullptr, "TreeTest.ReadOnly", STS_READONLY, 4, nullptr);
    kRecSettingCreateInt(&enum_, STS_ENUM, nullptr, "TreeTest.Enum", 0, 1, names);
    kRecSettingCreateUString(&wide_, nullptr, "TreeTest.Wide", 0, u"");
    kRecSettingCreateIntArray(&array_, STS_INT_ARRAY, nullptr, "TreeTest.Array", 3, 0, values, nullptr);
    kRecSettingCreateIntArray(&locked_array_, STS_INT_ARRAY, nullptr, "TreeTest.LockedArray", 3, STS_READONLY, values,
                              nullptr);
  }
  // Removes only what was created through the host's calls; the settings defined above share the
  // same parent node and stay for the next test.
  ~SettingsTree() override { kRecSettingDeleteUserNodes(Handle("TreeTest"), true); }

  test::StartedLibrary library_{INIT_SETTINGS};
  HSETTING double_ = nullptr, bool_ = nullptr, locked_ = nullptr, enum_ = nullptr, wide_ = nullptr, array_ = nullptr,
           locked_array_ = nullptr;
};

TEST_F(SettingsTree, FindsNodesAndTellsWhatTheyHold) {
  HSETTING node = nullptr;
  // Starts at -1, which is neither answer, so that a call which never wrote it would be noticed.
  INTBOOL has_setting = -1;
  ASSERT_EQ(kRecSettingGetHandle(nullptr, "Kernel.Img.Rotation", &node, &has_setting), REC_OK);
  EXPECT_EQ(has_setting, 1);
  ASSERT_EQ(kRecSettingGetHandle(nullptr, "Kernel.Img", &node, &has_setting), REC_OK);
  EXPECT_TRUE(node);
  EXPECT_EQ(has_setting, 0);
  EXPECT_EQ(kRecSettingGetHandle(nullptr, "Kernel.NoSuchKey", &node, &has_setting), STS_NOTFOUND_ERR);
  EXPECT_FALSE(node);
  // The same unknown key is an error for the call above but not for this one; both clear the
  // handle, so callers of this one must look at the handle.
  EXPECT_EQ(kRecSettingGetExistingHandle(nullptr, "Kernel.NoSuchKey", &node, &has_setting), REC_OK);
  EXPECT_FALSE(node);

  HSETTING pending = nullptr, again = nullptr;
  ASSERT_EQ(kRecSettingGetHandle(nullptr, "(PENDING)TreeTest.Later", &pending, nullptr), REC_OK);
  // The case of the prefix does not matter, and asking again gives the same node instead of a
  // second one.
  ASSERT_EQ(kRecSettingGetHandle(nullptr, "(pending)TreeTest.Later", &again, nullptr), REC_OK);
  EXPECT_TRUE(pending);
  EXPECT_EQ(pending, again);

  int type = -1;
  INTBOOL is_set = -1;
  HSETTING child = Handle("Kernel");
  EXPECT_EQ(kRecSettingGetType(Handle("Kernel.Img"), &type), STS_NOSETTING_ERR);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(kRecSettingIsFlagSet(locked_, STS_READONLY, &is_set), REC_OK);
  EXPECT_EQ(is_set, 1);
  // The address of a local variable plays a handle that the tree never gave out. It has to be
  // refused, and the output, which held the node of "Kernel", has to be cleared.
  EXPECT_EQ(kRecSettingGetNextChild(Handle("Kernel"), reinterpret_cast<HSETTING>(&type), &child), STS_HANDLE_ERR);
  EXPECT_FALSE(child);
}

// Keeps the handle after its node is gone. Each call must refuse it and still overwrite its output
// with a neutral value: 0 for the integer, null for the name and all bits set for the reserved
// data.
TEST_F(SettingsTree, DeletedNodesAreRefusedByEveryCall) {
  HSETTING doomed = nullptr;
  ASSERT_EQ(kRecSettingCreateInt(&doomed, STS_INT, nullptr, "TreeTest.Doomed", 0, 1, nullptr), REC_OK);
  ASSERT_EQ(kRecSettingDelete(doomed), REC_OK);
  int value = 7;
  unsigned reserved = 0;
  const char* name = "x";
  EXPECT_EQ(kRecSettingGetInt(0, doomed, &value), STS_HANDLE_ERR);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(kRecSettingSetInt(0, doomed, 1), STS_HANDLE_ERR);
  EXPECT_EQ(kRecSettingGetName(doomed, &name), STS_HANDLE_ERR);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(kRecSettingGetReservedData(doomed, &reserved), STS_HANDLE_ERR);
  EXPECT_EQ(reserved, 0xFFFFFFFFu);
  EXPECT_EQ(kRecSettingDelete(doomed), STS_HANDLE_ERR);
}

// Each row: a call, the code it must give, and a check of what it left behind.
struct Case {
  const char* what;
  std::function<RECERR()> call;
  RECERR expected;
  // Rows that care only about the code leave this out, and the check then passes.
  std::function<bool()> left = [] { return true; };
};

// The call is finished before its check runs, so the check can read variables that both capture by
// reference. A failed row does not stop the rest, and its description tells which one it was.
void RunCases(std::span<const Case> cases) {
  for (const Case& row : cases) {
    EXPECT_EQ(row.call(), row.expected) << row.what;
    EXPECT_TRUE(row.left()) << row.what;
  }
}

// The rows build on each other and must keep their order. The reference's target stays at 5 when
// the read-only reference refuses the write, becomes 8 through the open one, and is 5 again after
// the whole tree is reset. The row on either width compares with the pointer that the row before
// it fetched.
TEST_F(SettingsTree, ValuesAreCheckedInOrder) {
  int number = 9;
  const char* text = "x";
  const WCHAR* wide = u"x";
  const void* either = nullptr;
  bool is_wide = false;
  // Receives the size of 1.5 as text, which is 4: three characters and the terminating zero.
  unsigned size = 0;
  const Case cases[] = {
      {"an integer from a double", [&] { return kRecSettingGetInt(0, double_, &number); }, STS_TYPE_ERR,
       [&] { return number == 0; }},
      {"an integer from a boolean", [&] { return kRecSettingGetInt(0, bool_, &number); }, REC_OK,
       [&] { return number == 1; }},
      {"a read-only setting", [&] { return kRecSettingSetInt(0, locked_, 1); }, STS_READONLY_ERR,
       [&] { return kRecSettingGetInt(0, locked_, &number) == REC_OK && number == 4; }},
      {"UTF-8 into a wide setting", [&] { return kRecSettingSetString(0, wide_, "\xC3\xA9t\xC3\xA9"); }, REC_OK,
       [&] { return kRecSettingGetUString(0, wide_, &wide) == REC_OK && ViewOf(wide) == u"été"; }},
      {"either width", [&] { return kRecSettingGetVString(0, wide_, &either, &is_wide); }, REC_OK,
       [&] { return is_wide && either == wide; }},
      {"a read-only reference to a writable setting",
       [&] { return kRecSettingSetSymbolic(0, Handle("TreeTest.LockedReference"), "8"); }, STS_READONLY_ERR,
       [&] { return reference_target.Get() == 5; }},
      {"a reference to a writable setting", [&] { return kRecSettingSetInt(0, Handle("TreeTest.Open"), 8); }, REC_OK,
       [&] { return reference_target.Get() == 8; }},
      {"a writable reference to a read-only setting",
       [&] {
         // The reference itself may be written, so the refusal must come from the target now
         // selected.
         open_reference.Select(1);
         const RECERR result = kRecSettingSetInt(0, Handle("TreeTest.Open"), 9);
         // Put back before returning, because the reference outlives this test and the others
         // expect it to lead to the writable target.
         open_reference.Select(0);
         return result;
       },
       STS_READONLY_ERR, [&] { return locked_target.Get() == 6; }},
      {"the size of a value as text", [&] { return kRecSettingGetSymbolic(0, double_, nullptr, &size); }, REC_OK,
       [&] { return size == 4; }},
      {"a text the setting refuses", [&] { return kRecSettingSetSymbolic(0, enum_, "THREE"); }, STS_RANGE_ERR,
       [&] { return kRecSettingGetInt(0, enum_, &number) == REC_OK && number == 1; }},
      {"a named value past the end", [&] { return kRecSettingGetEnumElement(enum_, 2, &text, &number); }, STS_RANGE_ERR,
       [&] { return !text && number == 0; }},
      {"a named value into no outputs", [&] { return kRecSettingGetEnumElement(enum_, 1, nullptr, nullptr); }, REC_OK},
      {"the whole tree to its defaults", [&] { return kRecSettingSetToDefault(0, nullptr, true); }, REC_OK,
       [&] { return reference_target.Get() == 5; }},
      {"no node to reset", [&] { return kRecSettingSetToDefault(0, nullptr, false); }, STS_HANDLE_ERR},
      {"whether an inner node is at its default", [&] { return kRecSettingIsDefault(0, Handle("TreeTest"), &number); },
       STS_NOSETTING_ERR},
  };
  RunCases(cases);
  // Left by the last row, which asked about the inner node. A failing row added after it would
  // replace this name.
  EXPECT_EQ(ThreadError().info, "TreeTest");
}

TEST_F(SettingsTree, ResettingIgnoresTheReadOnlyBit) {
  static CIntSetting fixed("TreeTest.Fixed", STS_READONLY, 3);
  // Writing through the object does not look at the read-only bit, so 11 is stored and the reset
  // has something to undo.
  fixed.Set(11);
  EXPECT_EQ(kRecSettingSetToDefault(0, Handle("TreeTest.Fixed"), false), REC_OK);
  EXPECT_EQ(fixed.Get(), 3);
}

TEST_F(SettingsTree, ArraysAreCheckedInOrder) {
  int number = 9;
  // Starts with a valid address, so that null afterwards shows that the refused call cleared it.
  const int* numbers = &number;
  // Two rows break two rules at once to fix the order of the checks: a read-only scalar is used as
  // an array, and index 5 is used on a read-only array of three. Both must answer read-only. The
  // row that sets two elements joins the codes with a bitwise or, which is REC_OK only if both
  // calls succeeded.
  const Case cases[] = {
      {"the index of the size", [&] { return kRecSettingGetIntArrayAt(0, array_, 3, &number); }, STS_RANGE_ERR,
       [&] { return number == 0; }},
      {"a negative index", [&] { return kRecSettingGetIntArrayAt(0, array_, -1, &number); }, STS_RANGE_ERR},
      {"integers from a scalar", [&] { return kRecSettingGetIntArray(0, double_, &numbers); }, STS_TYPE_ERR,
       [&] { return numbers == nullptr; }},
      {"the size of a scalar", [&] { return kRecSettingGetSizeOfArray(double_, &number); }, STS_TYPE_ERR},
      {"read-only before the type", [&] { return kRecSettingSetArrayToDefaultAt(0, locked_, 0); }, STS_READONLY_ERR},
      {"read-only before the index", [&] { return kRecSettingSetIntArrayAt(0, locked_array_, 5, 1); },
       STS_READONLY_ERR},
      {"one element set",
       [&] { return kRecSettingSetIntArrayAt(0, array_, 1, 7) | kRecSettingSetIntArrayAt(0, array_, 2, 8); }, REC_OK},
      {"one element reset", [&] { return kRecSettingSetArrayToDefaultAt(0, array_, 1); }, REC_OK,
       [&] {
         // The array began as 1, 2, 3 and became 1, 7, 8; resetting index 1 alone gives 1, 2, 8.
         return kRecSettingGetIntArray(0, array_, &numbers) == REC_OK && numbers[0] == 1 && numbers[1] == 2 &&
                numbers[2] == 8;
       }},
  };
  RunCases(cases);
}

TEST_F(SettingsTree, CreatingKeepsWhatExistsAndMarksWhatItMakes) {
  int number_made = 0;
  // Starts as an address that is no node, so the first row can tell a cleared handle from one that
  // was never written.
  HSETTING made = reinterpret_cast<HSETTING>(&number_made);
  INTBOOL is_set = -1;
  int number = 0;
  // Creating under a name that exists succeeds and hands back the old node unchanged: it is still
  // a double, although an integer of 3 was asked for. The last row passes a handle that is no node
  // and still succeeds, because source and target are the same collection and there is nothing to
  // copy.
  const Case cases[] = {
      {"a comma", [&] { return kRecSettingCreateInt(&made, STS_INT, nullptr, "TreeTest.A,B", 0, 0, nullptr); },
       STS_RANGE_ERR, [&] { return made == nullptr; }},
      {"a double as an integer",
       [&] { return kRecSettingCreateInt(&made, STS_DOUBLE, nullptr, "TreeTest.New", 0, 0, nullptr); }, STS_TYPE_ERR},
      {"doubles as integers",
       [&] {
         return kRecSettingCreateIntArray(&made, STS_DOUBLE_ARRAY, nullptr, "TreeTest.New", 1, 0, nullptr, nullptr);
       },
       STS_TYPE_ERR},
      {"a name that exists",
       [&] { return kRecSettingCreateInt(&made, STS_INT, nullptr, "TreeTest.Double", 0, 3, nullptr); }, REC_OK,
       [&] { return made == double_ && kRecSettingGetType(made, &number) == REC_OK && number == STS_DOUBLE; }},
      {"flags cleared on a plain integer",
       [&] { return kRecSettingCreateInt(&made, STS_INT, nullptr, "TreeTest.Flags", 0x1C0, 0, nullptr); }, REC_OK,
       [&] {
         bool cleared = true;
         // 0x1C0 is the sum of these three bits. A plain integer loses all of them, whereas the
         // row with named values keeps STS_BITS.
         for (const unsigned mask : {0x40u, 0x80u, 0x100u})
           cleared &= !kRecSettingIsFlagSet(made, mask, &is_set) && !is_set;
         // This flag was not passed in; the call adds it to mark the node as the host's.
         return cleared && !kRecSettingIsFlagSet(made, STS_USER, &is_set) && is_set;
       }},
      {"bits kept on named values",
       [&] { return kRecSettingCreateInt(&made, STS_ENUM, nullptr, "TreeTest.Bits", 0x1C0, 0, nullptr); }, REC_OK,
       [&] { return !kRecSettingIsFlagSet(made, STS_BITS, &is_set) && is_set; }},
      {"the root deleted", [&] { return kRecSettingDelete(Handle("")); }, STS_READONLY_ERR},
      {"the root cloned", [&] { return kRecSettingClone(Handle(""), "Copy"); }, STS_HANDLE_ERR},
      {"a clone with a dot", [&] { return kRecSettingClone(Handle("TreeTest"), "A.B"); }, STS_RANGE_ERR},
      {"copies within one collection", [&] { return kRecSettingCopyValues(reinterpret_cast<HSETTING>(8), 0, 0, true); },
       REC_OK},
  };
  RunCases(cases);
}

}  // namespace
}  // namespace velmora
