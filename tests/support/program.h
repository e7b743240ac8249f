// Outside programs, which judge the library as black boxes.
#pragma once

#include <string>

namespace velmora::test {

struct ProgramResult {
  bool Succeeded() const { return status == 0; }
  int status;          // the exit status; -1 when a signal ended the program
  std::string output;  // what it wrote to standard output
};

// Runs a shell command, in `folder` if one is given, so that it can name the files there plainly.
ProgramResult RunProgram(const std::string& command, const std::string& folder = {});

// The folder of the test programs, and the root of the source tree; both end in a slash.
std::string ProgramFolder();
std::string SourceFolder();

}  // namespace velmora::test
