/*
 * Writes a subtree of settings as the text of a settings file and puts it on disk. SubtreeText
 * walks the nodes parents first and gives a setting up to two lines: a declaration with its type,
 * flags and default, then its value in the current collection. The helpers decide what has to be
 * quoted and which tree a node belongs to. SaveSubtree builds the complete text before it touches
 * the file.
 */
#include "support/file.h"
#include "support/format.h"
#include "support/settings/settings_file.h"
#include "support/text.h"

namespace velmora {
namespace {

bool IsControl(char character) { return static_cast<uint8_t>(character) < ' '; }

// A key or a name needs quotes only when it would not read back as one word.
std::string Word(std::string_view text) {
  // An empty text fails this test as well, so it is written as a pair of quotes and not as a gap
  // in the line.
  const bool plain =
      !text.empty() && text.find_first_of(" =#;\"") == std::string_view::npos && std::ranges::none_of(text, IsControl);
  return plain ? std::string(text) : Quoted(text);
}

std::string ValueWords(const CBaseSettingData& setting, const std::string& text) {
  // Texts are quoted whatever they hold, so the string 12 is written as "12". Other values may
  // keep their spaces and commas bare, because a value is the last thing on its line.
  const bool is_text = setting.GetType() == STS_STRING || setting.GetType() == STS_USTRING;
  const bool plain =
      !is_text && text.find_first_of("#\"") == std::string::npos && std::ranges::none_of(text, IsControl);
  return plain ? text : Quoted(text);
}

std::string Declaration(const std::string& key, const CBaseSettingData& setting) {
  std::string line = Format("declare %s %s %#x", TypeWord(setting.GetType()), key, setting.GetFlags());
  if (const auto* array = dynamic_cast<const CIntArraySettingData*>(&setting)) line += Format(" %d", array->GetSize());
  if (const auto* array = dynamic_cast<const CDoubleArraySettingData*>(&setting))
    line += Format(" %d", array->GetSize());
  // For the other types the names follow as pairs, so Off with 0 and On with 1 add " Off 0 On 1".
  // Word quotes a name that has a space in it, which keeps the pairs apart.
  if (setting.GetType() != STS_BOOL && setting.GetType() != STS_BOOL_ARRAY) {
    const CEnumType names = setting.Names();
    for (const NamedValue& element : names.AllElements()) line += Format(" %s %d", Word(element.name), element.value);
  }
  return Format("%s = %s\n", line, ValueWords(setting, setting.IsSecret() ? "" : setting.GetDefaultAsString()));
}

bool IsInLibraryTree(const CStsTreeNode* node) {
  while (node->GetParentNode()) node = node->GetParentNode();
  // The root is recognised by its address, so a tree with a root of its own gives false.
  return node == &StsManRoot();
}

}  // namespace

std::string_view TypeWord(STSTYPES type) {
  // The order must follow STSTYPES from STS_ENUM on, since the distance from STS_ENUM is the
  // index. `type` has to be one of these twelve.
  constexpr std::string_view kWords[] = {"enum",  "int",      "double", "bool",   "string", "ustring",
                                         "int[]", "double[]", "enum[]", "bool[]", "set",    "reference"};
  return kWords[type - STS_ENUM];
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char character : text) {
    // A tab becomes \x09 and a newline \x0A, so a quoted text stays on one line.
    if (character == '"' || character == '\\') quoted += '\\';
    quoted += IsControl(character) ? Format("\\x%02X", character) : std::string(1, character);
  }
  return quoted + '"';
}

std::string SubtreeText(CStsTreeNode& subtree, bool save_all) {
  const bool declare_all = !IsInLibraryTree(&subtree);
  std::string text = std::string(kSettingsFileStart) + "format 1\n";
  subtree.ForEachSetting([&](CStsTreeNode& node, CBaseSettingData& setting) {
    if (setting.GetType() == STS_REFERENCE) return;  // its targets are written under their own keys
    const std::string key = Word(node.Key());
    const bool declared = declare_all || setting.IsSetFlg(STS_USER);
    if (declared) text += Declaration(key, setting);
    // The declaration above stands even when the value is left out here. `save_all` lifts only the
    // rule about defaults: secret and read-only settings still get no value line.
    if (setting.IsSecret() || setting.IsSetFlg(STS_READONLY) || (!save_all && setting.IsDefault())) return;
    text += Format("%s = %s\n", key, ValueWords(setting, setting.GetValueAsString()));
  });
  return text += kSettingsFileEnd;
}

RECERR SaveSubtree(CStsTreeNode& subtree, const std::string& path, bool save_all, bool append) {
  const std::string text = SubtreeText(subtree, save_all);
  return append ? AppendToFile(path, BytesOf(text)) : ReplaceFile(path, BytesOf(text));
}

}  // namespace velmora
