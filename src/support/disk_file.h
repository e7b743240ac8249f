// The storage of files that lie on disk. File is their public face.
#pragma once

#include <memory>
#include <string>

#include "support/file.h"

namespace velmora {

// Null on failure, with the reason in errno.
std::shared_ptr<FileStorage> OpenDiskStorage(const std::string& path, OpenMode mode);

// Creates a file that must not exist yet; null on failure, with the reason in errno.
std::shared_ptr<FileStorage> CreateDiskStorage(const std::string& path, unsigned permissions);

// Records the code that fits errno, or else `fallback`, with errno as the extended code.
RECERR SetFileError(RECERR fallback, const std::string& path, SourcePlace place = SourcePlace::Here());

}  // namespace velmora
