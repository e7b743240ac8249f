// Check handles: a caller's set of dictionaries. The calls are those of the spell interface.
#pragma once

#include "spell/spell.h"
