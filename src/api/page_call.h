// What an exported call on a page includes: the frame, whose WithPage and WithLockedPage hand it a CPage&.
#pragma once

#include "core/api_call.h"
#include "page/page.h"
#include "page/page_ref.h"
