// What the exported calls of the settings tree share.
#pragma once

#include <velmora/settings_tree.h>

#include "core/api_call.h"
#include "core/settings/access.h"

namespace velmora {

// Clears an output before anything is checked; false for a null one.
template <class Output>
bool Cleared(Output* output) {
  if (output) *output = {};
  return output != nullptr;
}

// A text as the trace may show it. What is meant for anything but a plain setting could be a password.
template <class Char>
FormatArg Shown(HSETTING handle, const Char* text) {
  if (!LogEnabled()) return "";
  const TreeLock lock;
  const CStsTreeNode* node = CStsTreeNode::CheckHandle(handle);
  return node && node->HasSetting() && !node->GetSetting()->IsSecret() ? FormatArg(text) : FormatArg(kSecretMask);
}

template <class Element>
void TraceValues(std::span<const Element> values) {
  if (!LogEnabled()) return;
  std::string text = Format("The values of array (size=%i): \n", values.size());
  for (const Element value : values) text += Format(std::is_integral_v<Element> ? "%i, " : "%f, ", value);
  ApiCall::Detail("%s", text);
}

}  // namespace velmora
