// The register of live pages, in which a handle is looked up before anything is read through it.
#pragma once

namespace velmora {

class CPage;

void RegisterPage(CPage& page);
void UnregisterPage(CPage& page);

}  // namespace velmora
