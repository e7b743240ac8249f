// The sorts, lists, boxes and bit streams.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "core/log_control.h"
#include "core/tools/allocation.h"
#include "core/tools/bit_serial.h"
#include "core/tools/column.h"
#include "core/tools/debug_window.h"
#include "core/tools/key_list.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// The difference cannot overflow here, since the values lie between 0 and 39.
int CompareInts(const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); }

// The answers contradict each other, so a sort must not rely on them to stop at the ends of its
// array.
int CompareAtRandom(const void*, const void*) {
  static std::mt19937 random(1);
  return static_cast<int>(random() % 3) - 1;
}

TEST(Sorts, SortAndStayInRangeWhateverTheComparisonSays) {
  std::mt19937 random(1);
  for (int count = 0; count < 200; ++count) {
    std::vector<int> first(count);
    for (int& value : first) value = static_cast<int>(random() % 40);
    std::vector<int> second = first, third = first, expected = first;
    std::ranges::sort(expected);
    // The random comparison comes first and may leave any order. Sorting properly afterwards shows
    // that no value was lost, doubled or overwritten on the way.
    for (const RecordCompare compare : {CompareAtRandom, CompareInts}) {
      q_sort(first.data(), count, sizeof(int), compare);
      QSortCRTCompatible(second.data(), count, sizeof(int), compare);
      QSort(third, [&](int a, int b) { return compare(&a, &b); });
    }
    ASSERT_TRUE(first == expected && second == expected && third == expected);
  }
}

// A list element with a number to sort and compare by. Of casts down from the link, so it may be
// given nothing but links that belong to a Numbered.
template <class Link>
struct Numbered : Link {
  static int Of(const Link* link) { return static_cast<const Numbered*>(link)->number; }
  // The arguments point to pointers to elements, as when an array of pointers is sorted.
  static int Compare(const void* a, const void* b) {
    return Of(*static_cast<Link* const*>(a)) - Of(*static_cast<Link* const*>(b));
  }
  int number;
};

// Edits a list and a vector alike. A position equal to the vector's size is the list's end.
template <class List, class Iterator, class Link>
void CompareWithVector() {
  std::mt19937 random(1);
  // A deque leaves its elements in place as it grows, so the links between them stay valid. It is
  // declared before the list and so outlives it.
  std::deque<Numbered<Link>> pool;
  List list;
  Iterator it(list);
  std::vector<Link*> model;
  size_t position = 0;
  for (int step = 0; step < 1000; ++step) {
    // The numbers fall from step to step and none comes twice, so the final sort has a single
    // right result.
    Link* const fresh = &pool.emplace_back(Numbered<Link>{{}, -step});
    const bool at_end = position == model.size();
    // Behind the end comes the front: the iterator goes round, and appending at the end inserts at
    // the front.
    const size_t behind = at_end ? 0 : position + 1;
    const auto model_insert = [&](size_t index, bool make_current) {
      model.insert(model.begin() + index, fresh);
      // If the new element does not become the current one, an insertion at or before the position
      // moves it up by one, so that it still means the same element or the end.
      position = make_current ? index : position + (index <= position);
    };
    List other;
    // Makes a list of one element to be joined to the main one. It is called just by the cases
    // that need it.
    const auto other_with_fresh = [&]() -> List& {
      Iterator(other).insert(fresh);
      return other;
    };
    // Seven results in thirteen insert and five remove, so the list shrinks and grows but is long
    // enough at the end to be worth sorting.
    switch (random() % 13) {
      case 0:
        it.insert(fresh);
        model_insert(position, true);
        break;
      case 1:
        it.insert_before(fresh);
        model_insert(position, false);
        break;
      case 2:
        it.append(fresh);
        model_insert(behind, true);
        break;
      case 3:
        it.append_after(fresh);
        model_insert(behind, false);
        break;
      case 4:
        it.append_at_end(fresh);
        model_insert(model.size(), false);
        break;
      case 5:
        it.insert_list(other_with_fresh());
        model_insert(position, false);
        break;
      case 6:
        it.append_list(other_with_fresh());
        model_insert(behind, false);
        break;
      case 7:
        it.next();
        position = behind;
        break;
      default:
        // At the end there is nothing to remove. Otherwise the position keeps its number, because
        // the next element moves into the gap and becomes the current one.
        ASSERT_EQ(it.remove(), at_end ? nullptr : model[position]);
        if (!at_end) model.erase(model.begin() + position);
    }
    // Joining moves the elements out of the other list, which must be left empty.
    ASSERT_TRUE(other.empty());
    ASSERT_EQ(list.size(), std::ssize(model));
    ASSERT_EQ(list.back(), model.empty() ? nullptr : model.back());
    ASSERT_EQ(it[0], position == model.size() ? nullptr : model[position]);
    ASSERT_EQ(it[-1], position == 0 ? nullptr : model[position - 1]);
  }

  ASSERT_GT(list.size(), 8);
  // The front element is linked already, and inserting it a second time must be refused.
  EXPECT_THROW(it.insert(list.front()), FatalLogEvent);
  list.sort(Numbered<Link>::Compare);
  std::ranges::sort(model, {}, Numbered<Link>::Of);
  it.begin();
  // Removing from the front each time also empties the list.
  for (Link* element : model) ASSERT_EQ(it.remove(), element);
}

TEST(Lists, SinglyLinkedBehavesLikeAVector) { CompareWithVector<SLIST, SLIST_ITERATOR, SLIST_PTR>(); }

TEST(Lists, DoublyLinkedBehavesLikeAVector) { CompareWithVector<DLIST, DLIST_ITERATOR, DLIST_PTR>(); }

TEST(Lists, RefineAndHoldItems) {
  using Element = Numbered<DLIST_PTR>;
  Element elements[] = {{{}, 3}, {{}, 1}, {{}, 2}};
  DLIST list;
  for (Element& element : elements) DLIST_ITERATOR(list).append_at_end(&element);
  ISLIST items;
  // The items refer to the elements of the list, which stay linked in it, so both can be sorted
  // separately.
  ISLIST_ITERATOR(items).insert_dlist_to_ilist(list);

  // The first comparison calls everything equal, which leaves the order to the second.
  list.sort([](const void*, const void*) { return 0; }, Element::Compare);
  items.sort(Element::Compare);
  const ISLIST_ITERATOR item(items);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Element::Of(DLIST_ITERATOR(list)[i]), i + 1);
    // Equal pointers show that the items lead to the elements themselves and not to copies.
    EXPECT_EQ(item[i], DLIST_ITERATOR(list)[i]);
  }
}

TEST(KeyList, OrdersKeysByTheirLowBytesFirst) {
  KEYLIST_PTR elements[5];
  KEYLIST list;
  // By low byte and then high byte the order is 0x0101, 0x0201, 0x0102. The index of each element
  // is the place it should end up in.
  list.add(0x0102, &elements[4]);
  list.add(0x0201, &elements[1]);
  list.add(0x0101, &elements[0]);
  list.insert_after(0x0201, &elements[2], &elements[1]);
  // An equal key goes behind those already there, here behind elements 1 and 2.
  list.add(0x0201, &elements[3]);

  KEYLIST_ITERATOR it(list);
  it.set_at(0x0102);
  it.prev();
  EXPECT_EQ(*it, &elements[3]);
  // From the last element of key 0x0201 this goes back to the key before it, 0x0101, so the
  // removal below starts at the front.
  it.keyprev();
  for (KEYLIST_PTR& element : elements) EXPECT_EQ(it.remove(), &element);
  EXPECT_EQ(*it, nullptr);
  EXPECT_EQ(list.size(), 0);
}

TEST(Boxes, TurnJoinAndMeasure) {
  // The corners are given in reverse and the box puts them in order, as 10, 20 to 30, 40.
  const I2BOX box(30, 40, 10, 20);
  I2BOX turned;
  turned |= box;
  // The argument is the size of the page before the turn. On a page 50 high, y from 20 to 40
  // becomes x from 30 down to 10, and the old x becomes y.
  turned.rotate_right({100, 50});
  EXPECT_EQ(turned, I2BOX(10, 10, 30, 30));
  // The turned page is 50 wide and 100 high, so the way back takes the sizes swapped.
  turned.rotate_left({50, 100});
  EXPECT_EQ(turned, box);
  // The gaps are 35 - 30 = 5 across and 20 - 18 = 2 along, and the distance is their sum.
  EXPECT_EQ(box.distance(I2BOX(35, 0, 40, 18)), 7);
  EXPECT_EQ(I2COORD(3, 4).length() + I2COORD(100, 100).length(), 5 + 141);

  COLUMN_LIST columns;
  auto* const lower = new COLUMN(0, 30, 10, 70);
  SLIST_ITERATOR(columns).insert(lower);
  lower->set_line_num(9);
  COLUMN upper(box);
  upper.set_line_num(lower);
  EXPECT_EQ(upper.get_line_num(), 6);
}

TEST(BitSerial, ReadsWhatItWrote) {
  const test::TempFolder folder;
  BIT_SERIAL bits;
  ASSERT_EQ(bits.create(folder.Path("bits")), 0);
  // Three bits are kept of 0xFD, the low ones, 101. They are read back as 5.
  bits.write_bits(0xFD, 3);
  bits.write_bits(0x89ABCDEF, 32);
  // Twelve bits round up to two whole bytes. That makes 3 + 32 + 16 = 51 bits, and the seventh
  // byte holds the top three bits of the b, 011.
  bits.write_bytes("ab", 12);
  ASSERT_EQ(bits.close(), 0);
  // Bits fill each byte from the low end: 101 and above it 01111, the low five bits of 0xEF, make
  // 0x7D.
  EXPECT_EQ(folder.Read("bits"), "\x7D\x6F\x5E\x4D\x0C\x13\x03");

  ASSERT_EQ(bits.open(folder.Path("bits")), 0);
  EXPECT_EQ(bits.read_bits(3), 5u);
  EXPECT_EQ(bits.read_bits(32), 0x89ABCDEFu);
  char text[3] = {};
  // The call returns -1 although both characters have arrived.
  EXPECT_EQ(bits.read_bytes(text, 12), -1);
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(bits.read_bits(32), 0u);
  EXPECT_TRUE(bits.eof());

  // Sixteen values go on a line, so the seventeenth byte shows the line break. The ending .cpp is
  // added to the path given.
  ASSERT_EQ(bits.convert_to_cpp(folder.Write("ones", std::string(17, 1)), folder.Path("array")), 0);
  EXPECT_TRUE(folder.Read("array.cpp").ends_with("[17]={\n1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,\n1};\n"));
  EXPECT_EQ(bits.open(folder.Path("missing")), -1);
}

TEST(Tools, HaveNoDisplayAndNoImpossibleBlocks) {
  EXPECT_EQ(MANWIN::create_text_window("title", 0, 0, 10, 10, 0), nullptr);
  EXPECT_THROW(ocr_malloc(-1), FatalLogEvent);
}

}  // namespace
}  // namespace velmora
