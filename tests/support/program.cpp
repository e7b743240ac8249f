/*
 * Runs shell commands through a pipe, collecting their standard output and exit status, and
 * locates the test and source folders.
 */
#include "tests/support/program.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

namespace velmora::test {

ProgramResult RunProgram(const std::string& command, const std::string& folder) {
  // A failed cd ends the shell with its own status, so the command never runs elsewhere.
  std::FILE* pipe = popen((folder.empty() ? command : "cd '" + folder + "' || exit; " + command).c_str(), "r");
  if (!pipe) return {-1, {}};
  std::string output;
  char chunk[4096];
  while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, count);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

std::string SourceFolder() { return VELMORA_SOURCE_FOLDER "/"; }

}  // namespace velmora::test
