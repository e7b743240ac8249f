// The container of a page file: a directory of tagged streams (docs/page-files.md).
#pragma once

#include <array>
#include <memory>

#include "support/file.h"

namespace velmora {

// In the order in which they lie in the file. A kind that ends in Packed is the one before it, compressed.
enum class PageStreamId {
  kHeader,
  kPdfInfo,
  kExif,
  kExifPacked,
  kDataStream,
  kOriginalPalette,
  kOriginal,
  kBackground,
  kCurrentPalette,
  kCurrent,
  kBlackAndWhitePalette,
  kBlackAndWhite,
  kExtraPalette,
  kExtra,
  kNoiseMap,
  kThumbnailPalette,
  kThumbnail,
  kOcrImage,
  kUserZones,
  kUserZonesPacked,
  kLines,
  kOcrZones,
  kOcrZonesPacked,
  kTextRects,
  kFrames,
  kLetters,
  kLettersPacked,
  kClassification,  // always compressed
  kCount,
};

// The plain content of a compressed stream, which may hold no more than its packed bytes can plausibly: a few
// kilobytes of zeros would unpack to gigabytes. API_FILEFORMAT_ERR for a damaged stream or one that holds more.
[[nodiscard]] RECERR UnpackStream(ByteSpan packed, Bytes* plain);

class PageContainer {
 public:
  // Where the bytes of a stream are: waiting in memory, or else in the file.
  struct Content {
    uint32_t offset = 0;
    uint32_t length = 0;  // 0 for a stream that does not exist
    std::shared_ptr<const Bytes> waiting{};
    bool emptied = false;  // listed with no bytes, although its content cannot be empty: damage, met when it is read
  };

  // IMF_FILETYPE_ERR for a file of another kind, API_FILEFORMAT_ERR for a damaged directory.
  RECERR Open(const std::string& path, bool read_only);
  // Nothing of an existing file is changed before the first Commit.
  RECERR Create(const std::string& path);

  // Whether the file lists the stream, perhaps damaged.
  bool Has(PageStreamId id) const { return (*this)[id].length != 0 || (*this)[id].emptied; }
  const Content& operator[](PageStreamId id) const { return streams_[static_cast<size_t>(id)]; }
  Content& operator[](PageStreamId id) { return streams_[static_cast<size_t>(id)]; }

  // A stream that does not exist is empty. One that is damaged gives API_FILEFORMAT_ERR, or FILE_EOF_ERR when it
  // lies past the end of the file.
  RECERR Read(PageStreamId id, Bytes* bytes);
  // No bytes delete the stream.
  void Put(PageStreamId id, Bytes bytes);

  // For the parts that have two forms, named by the plain one, which is preferred. Storing one deletes the other.
  RECERR ReadEither(PageStreamId plain, Bytes* bytes);
  void PutEither(PageStreamId plain, Bytes bytes, bool packed);

  // Replaces the file by the streams as they are now. After a failure they all wait in memory.
  RECERR Commit();

 private:
  RECERR ReadDirectory();

  std::string path_;
  File file_;
  std::array<Content, static_cast<size_t>(PageStreamId::kCount)> streams_;
};

}  // namespace velmora
