// Fixing a page's letters with a training file, which the zem engine module does on request.
#pragma once

#include <velmora/errors.h>

#include <string>

namespace velmora {

class CPage;

// Loads the module and resolves its training entries once; the module stays loaded until ReleaseZemIF.
RECERR initZemIF();
// Stops and frees what initZemIF loaded.
void ReleaseZemIF();
// Loads the training file and lets the module correct the page's letters with it. A failure is recorded with the
// file's name.
RECERR FixWithTrainingFile(CPage& page, const std::string& training_file);

}  // namespace velmora
