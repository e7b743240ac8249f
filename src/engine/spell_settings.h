// The settings under Kernel.OcrMgr.Spell that the engines read too; the spell service keeps them.
#pragma once

#include "spell/spell_settings.h"
