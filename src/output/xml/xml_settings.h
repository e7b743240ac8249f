#pragma once

#include "support/settings/setting.h"

namespace velmora {

// Kernel.DTxt.xml.InsertCharacters: whether the page-XML forms have an element for each character. For the schema form
// it holds CharacterDetail bits.
extern CIntSetting sts_xml_InsertCharacters;

}  // namespace velmora
