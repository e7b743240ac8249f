/*
 * Writes the settings of a subtree as text, one line for each that a DumpSelection lets through,
 * with a count at the end. DumpSubtree builds the whole text in memory before it goes to
 * ReplaceFile. DumpAllSettings uses it twice, for all settings and for those that are not at their
 * default.
 */
#include "core/settings/dump.h"

#include "core/settings/keys/tree.h"
#include "support/file.h"
#include "support/format.h"
#include "support/settings/settings_file.h"
#include "support/system.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

bool IsSelected(const CBaseSettingData& setting, const DumpSelection& selection) {
  constexpr int kAny = DumpSelection::kAny;
  // kAny switches a test off, and != turns the test round when the flag beside it is set: with
  // type STS_STRING and other_types, a string gives true != true and is left out.
  return (selection.type == kAny || (setting.GetType() == selection.type) != selection.other_types) &&
         (selection.flags == kAny || setting.IsSetFlg(selection.flags) != selection.without_flags) &&
         (selection.at_default == kAny || setting.IsDefault() == (selection.at_default != 0));
}

std::string DumpLine(const CStsTreeNode& node, const CBaseSettingData& setting, int columns) {
  const bool is_text = setting.GetType() == STS_STRING || setting.GetType() == STS_USTRING;
  const auto shown = [&](const std::string& text) {
    // Value and default both pass through here, so a secret is masked in either column.
    return setting.IsSecret() ? kSecretMask : is_text ? Quoted(text) : text;
  };
  std::string line = node.Key();
  if (columns & STS_DUMP_VALUE) line += " = " + shown(setting.GetValueAsString());
  if (columns & STS_DUMP_TYPE) line += Format("\t# %s", TypeWord(setting.GetType()));
  if (columns & STS_DUMP_FLAGS) line += Format("\t# flags %#x", setting.GetFlags());
  if (columns & STS_DUMP_DEFAULT) line += "\t# default " + shown(setting.GetDefaultAsString());
  return line + '\n';
}

}  // namespace

RECERR DumpSubtree(CStsTreeNode& subtree, const DumpSelection& selection, const std::string& path) {
  std::string text;
  unsigned count = 0;
  subtree.ForEachSetting([&](CStsTreeNode& node, CBaseSettingData& setting) {
    if (!IsSelected(setting, selection)) return;
    text += DumpLine(node, setting, selection.columns);
    ++count;
  });
  text += Format("\n\nThere were %u settings selected.\n", count);
  return ReplaceFile(path, BytesOf(text));
}

void DumpAllSettings(std::string_view tag) {
  const std::string folder = sts_dumpPath.Get();
  if (folder.empty()) return;
  static std::atomic<size_t> dump_number{0};
  const SavedError unchanged;
  // Thread, collection and a process-wide count keep the names apart: tag x, thread 12, collection
  // 0 and count 3 give x_12_0_3.sts and x_12_0_3_part.sts.
  const std::string stem = Format("%s/%s_%zu_%u_%zu", folder, tag, CurrentThreadId(), RmGetSID(), ++dump_number);
  DumpSubtree(StsManRoot(), {}, stem + ".sts");
  DumpSubtree(StsManRoot(), {.at_default = 0}, stem + "_part.sts");
}

}  // namespace velmora
