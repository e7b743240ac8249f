/*
 * Keeps the installed port in an atomic pointer, so threads can read it without locking.
 */
#include "image/ports.h"

namespace velmora {
namespace {

std::atomic<const ImageOwnerPort*> installed_owner = nullptr;

}  // namespace

void InstallImageOwnerPort(const ImageOwnerPort* port) { installed_owner = port; }

const ImageOwnerPort* ImageOwner() { return installed_owner; }

}  // namespace velmora
