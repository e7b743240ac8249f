/*
 * Walks the settings nodes that hold time statistics, prints the values that pass the name filter
 * and sets each value back to its default on the way. Printing and resetting share one recursive
 * pass, told apart by a flag, and a value's text is taken before the value is cleared. Printing
 * also raises the maxima in the shared TestStatistics. StepTimesTree counts pages in the shared
 * TestSession and decides when a pass runs and whether it prints.
 */
#include "testtools/times_tree.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "support/diagnostics.h"
#include "support/format.h"
#include "support/settings/record.h"
#include "support/settings/tree.h"
#include "support/thread_state.h"
#include "testtools/page_test.h"
#include "testtools/test_session.h"
#include "testtools/test_tunables.h"

namespace velmora::testtools {

namespace {

constexpr char kTimesNode[] = "Kernel.Statistics.Times";
constexpr int kIndentStep = 5;
constexpr size_t kLongestValueText = 30;

enum StatisticPart { kTotalTime = 0, kProcessorTime = 1 };

// An entry of _print_sts_this matches every node whose short name contains it.
bool IsShown(std::string_view short_name) {
  if (print_sts_this.empty()) return true;
  // The added dot lets an entry pin the end of a name: "load." matches "Preload" but not
  // "Reloader", while "load" matches both.
  const std::string name = std::string(short_name) + ".";
  std::string_view entries = print_sts_this.text();
  while (!entries.empty()) {
    const size_t comma = entries.find(',');
    const std::string_view entry = entries.substr(0, comma);
    if (!entry.empty() && name.find(entry) != std::string::npos) return true;
    if (comma == std::string_view::npos) break;
    entries.remove_prefix(comma + 1);
  }
  return false;
}

// The formats pad to 30 columns so that WalkChildren can compare the texts as strings: blanks sort
// before digits, which keeps a shorter number below a longer one. A tie changes nothing.
void RaiseMaximum(TestStatistics::Maximum& maximum, unsigned value, const char* format) {
  if (value <= maximum.value) return;
  maximum.value = value;
  maximum.text = Format(format, value);
  maximum.changed = true;
}

std::string TimeText(int statistic) {
  TestStatistics& statistics = Statistics();
  const unsigned total = RecTime4Stat_split(statistic, kTotalTime);
  const unsigned processor = RecTime4Stat_split(statistic, kProcessorTime);
  RaiseMaximum(statistics.total, total, "%30u");
  if (processor != 0) {
    RaiseMaximum(statistics.processor, processor, "%30u");
    // The subtraction is unsigned, so without this test a processor time above the total would
    // wrap to a huge maximum.
    if (total > processor) RaiseMaximum(statistics.difference, total - processor, "%30d");
  }
  // The cast turns a wrapped result negative: total 100 and processor 120 print as "120/100
  // (-20)".
  const int difference = static_cast<int>(total - processor);
  return Format("%u/%u (%+d)", processor, total, difference).substr(0, kLongestValueText);
}

void WalkChildren(CStsTreeNode& node, int indent, bool print) {
  for (CStsTreeNode* child = node.EnumerateChildNodes(nullptr, false); child;
       child = node.EnumerateChildNodes(child, false)) {
    const std::string& full = child->GetSymbolicName();
    const std::string_view short_name = std::string_view(full).substr(full.find_last_of('.') + 1);
    const bool shown = print && IsShown(short_name);
    if (CBaseSettingData* setting = child->GetSetting()) {
      std::string text = setting->GetValueAsString().substr(0, kLongestValueText);
      if (shown && text != "0") {
        if (setting->GetType() == STS_INT) {
          text = TimeText(std::atoi(text.c_str()));
        } else {
          const std::string padded = Format("%30s", text);
          TestStatistics::Maximum& total = Statistics().total;
          if (padded > total.text) {
            total.text = padded;
            total.changed = true;
          }
        }
        std::printf("%*s%.*s = %s\n", indent, "", static_cast<int>(short_name.size()), short_name.data(), text.c_str());
      }
      // Hidden and zero values are reset too; the filter limits only what is printed.
      setting->SetToDefault();
    } else if (shown) {
      std::printf("%*s%.*s\n", indent, "", static_cast<int>(short_name.size()), short_name.data());
    }
    // Children of a hidden node are still visited and judged by their own names.
    WalkChildren(*child, indent + kIndentStep, print);
  }
}

}  // namespace

void WalkTimesTree(int sid, int indent, const char* node_name, bool print) {
  const ScopedCollection collection(sid);
  const TreeLock lock;
  if (CStsTreeNode* node = StsManRoot().SearchChildNode(node_name)) WalkChildren(*node, indent, print);
  std::fflush(stdout);
}

extern "C" void print_times_tree(int sid) { WalkTimesTree(sid, 0, kTimesNode, true); }

extern "C" void reset_times_tree(int sid) { WalkTimesTree(sid, 0, kTimesNode, false); }

// With print_sts_times at 3, pages 1 and 2 are reset unprinted and page 3 is printed. At -3, pages
// 1 and 2 are left alone and page 3 prints what all three added up to.
void StepTimesTree() {
  const int every = print_sts_times;
  if (every == 0) return;
  TestSession& session = Session();
  ++session.times_tree_pages;
  const int pages = every > 0 ? every : -every;
  const bool due = session.times_tree_pages >= pages;
  if (due) session.times_tree_pages = 0;
  // A positive count resets the tree after every page, so each print shows one page; a negative one lets the times
  // add up until it prints.
  if (every > 0 || due) WalkTimesTree(RmGetSID(), 0, kTimesNode, due);
}

}  // namespace velmora::testtools
