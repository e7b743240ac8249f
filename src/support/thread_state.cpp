/*
 * Keeps one collection id per thread, so a change in one leaves other threads alone.
 */
#include "support/thread_state.h"

#include <utility>

namespace velmora {
namespace {

constinit thread_local int current_collection = kGlobalCollection;

}  // namespace

int RmSetSID(int sid) { return std::exchange(current_collection, sid); }

int RmGetSID() { return current_collection; }

}  // namespace velmora
