// The storage of files that lie in memory, and the table of those that have a name. File is their public face.
#pragma once

#include <memory>
#include <string>

#include "support/file.h"

namespace velmora {

std::shared_ptr<FileStorage> MakeMemoryStorage(Bytes content);
std::shared_ptr<FileStorage> MakeViewStorage(ByteSpan bytes);

// Null when there is no such file.
std::shared_ptr<FileStorage> FindMemoryFile(const std::string& name);

// Gives `name` to `storage`; null removes the name. Open handles keep the storage that they have.
void NameMemoryFile(const std::string& name, std::shared_ptr<FileStorage> storage);

}  // namespace velmora
