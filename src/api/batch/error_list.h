// The troubles of the batch that ran last. There is one list for the whole library.
#pragma once

#include <velmora/batch.h>

#include <string_view>

namespace velmora {

void ClearRPPErrors();
// Nothing for REC_OK. `page` counts from 0.
void AddRPPError(std::string_view file, RECERR code, int page);
// The result of a batch of `pages` pages whose last operation gave `result`.
RECERR CombineErrors(RECERR result, int pages);

}  // namespace velmora
