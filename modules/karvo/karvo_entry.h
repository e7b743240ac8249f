// What the entries of the PDF module share.
#pragma once

#include "support/error.h"

#define KARVO_ENTRY extern "C" __attribute__((visibility("default")))

namespace velmora::karvo {

// The result of an entry's body. No exception leaves the module.
template <class Body>
RECERR KarvoGuarded(const Body& body) {
  try {
    return body();
  } catch (const RECERR code) {
    return code;
  } catch (const std::bad_alloc&) {
    return MEM_NOMEMORY_ERR;
  } catch (...) {
    return API_EXCEPTION_ERR;
  }
}

}  // namespace velmora::karvo
