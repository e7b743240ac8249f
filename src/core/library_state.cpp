#include "core/library_state.h"

#include <atomic>

namespace velmora {
namespace {

constinit std::atomic<int> init_count = 0;
constinit KRECMODULEINFO modules_info[INFO_SIZE] = {};

}  // namespace

int InitCount() { return init_count; }

void SetInitCount(int count) { init_count = count; }

std::span<KRECMODULEINFO, INFO_SIZE> ModulesInfo() { return modules_info; }

}  // namespace velmora
