// A file read through a read-only mapping of its bytes, for qpdf, which seeks for every object that it reads: a
// document read back to take one more page then costs no system call per object.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>

#include <memory>
#include <string>

namespace velmora::karvo {

class MappedFile {
 public:
  // An empty source when the file cannot be mapped; the caller then reads it from the file.
  explicit MappedFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return;
    const off_t size = lseek(descriptor, 0, SEEK_END);
    if (size > 0) {
      void* bytes = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, descriptor, 0);
      if (bytes != MAP_FAILED) bytes_ = bytes, size_ = static_cast<size_t>(size);
    }
    close(descriptor);
    if (!bytes_) return;
    buffer_ = std::make_unique<Buffer>(static_cast<unsigned char*>(bytes_), size_);
    source_ = std::make_shared<BufferInputSource>(path, buffer_.get());
  }
  ~MappedFile() {
    if (bytes_) munmap(bytes_, size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // What qpdf reads; it must be done with it before this object goes.
  std::shared_ptr<InputSource> Source() const { return source_; }

 private:
  void* bytes_ = nullptr;
  size_t size_ = 0;
  std::unique_ptr<Buffer> buffer_;
  std::shared_ptr<InputSource> source_;
};

}  // namespace velmora::karvo
