// The test shell: a line-command interpreter that a developer's console host starts once and then feeds one command
// at a time. Every outcome goes back to the host through its report callback.
#pragma once

#include <velmora/test_tools.h>

#include "testtools/test_session.h"

namespace velmora::testtools {

enum ShellResult : int {
  kShellOk = 0,
  kShellFileFailed = 1,
  kShellNoMemory = 3,
  kShellBadArgument = 5,
};

// The work of the quit command, and of the runner's quit.
void QuitTest(void* context);

}  // namespace velmora::testtools
