// The lines of a page's text areas, kept from one engine's reading of the page for the engines that read it after.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engines/reader/blobs.h"
#include "engines/reader/lines.h"
#include "geometry/rect.h"

namespace velmora {
class CImage;
}

namespace velmora::reader {

// The lines found in each text area of one image. Finding them depends on nothing but the pixels and the area, so
// an engine that reads the same pixels again takes copies instead of finding them again.
class KeptLines {
 public:
  // Notes what `image` holds, against which a later reading checks its own.
  explicit KeptLines(const CImage& image);

  // Whether `image` holds the very pixels that the lines were found in, at the same resolution.
  bool Matches(const CImage& image) const;

  // Keeps the lines found in `area`; none where a blob spans more pixels than its runs can be kept in, which the later
  // engines then find again.
  void Add(std::span<const RECT> area, const std::vector<TextLine>& lines);
  // Gives back the room that the arrays grew into beyond what they hold, once every area is added: the lines are kept
  // while the page's later engines read it, and each page in work would hold that room as long.
  void Settle();
  // Where the lines found in `area` are kept; none where they were not.
  std::optional<size_t> Find(std::span<const RECT> area) const;
  // Copies of the lines kept at `area` without their blobs. A later engine draws only the lines that it reads again,
  // and copies the letters of the others: those it takes the ink of with `InkOf`.
  std::vector<TextLine> OutlinesOf(size_t area) const;
  // The blobs of line `line` of those.
  std::vector<Blob> InkOf(size_t area, size_t line) const;

 private:
  // A line without its blobs, whose ink lies in the store's own runs. Kept as a line with a vector of blobs, each with
  // a vector of runs, a page's lines were thousands of small blocks in the heap of the thread that found them, held
  // while the page's later engines read it and scattered among the blocks that the thread took and gave back since;
  // their runs in one array, as large as the page's letters, leave no such holes.
  struct KeptLine {
    TextLine outline;  // no blobs
    size_t first_blob = 0, blob_count = 0;
  };
  struct KeptBlob {
    RECT box{};
    int ink = 0;
    uint32_t first_run = 0, run_count = 0;
    bool in_a_column_of_marks = false;
  };
  // A run of a blob from the blob's top left corner, in half the bytes of a run on the page: the runs are most of what
  // a page's kept lines hold.
  struct KeptRun {
    uint16_t y, left, right;
  };
  struct Area {
    std::vector<RECT> rects;
    std::vector<KeptLine> lines;
  };

  // The size, the resolution and a digest of the pixels of an image: no copy of them, which for each page in work
  // would take as much memory as its image.
  struct Fingerprint {
    int width = 0, height = 0;
    int columns_per_inch = 0, rows_per_inch = 0;
    uint64_t digest = 0;
    bool operator==(const Fingerprint&) const = default;
  };
  static Fingerprint FingerprintOf(const CImage& image);
  // Whether every run of `blob` lies within the reach of a kept run from the blob's corner.
  static bool RunsFit(const Blob& blob);

  Fingerprint image_;
  std::vector<Area> areas_;
  std::vector<KeptBlob> blobs_;
  std::vector<KeptRun> runs_;
};

// The lines kept for `page` whose pixels `image` still holds; null where there are none.
std::shared_ptr<const KeptLines> KeptLinesOf(const void* page, const CImage& image);
// Keeps `lines` for the later readings of `page`, in place of any kept before. Only the few pages read most recently
// are kept, so that readings with no engine after them hold no more than those.
void KeepLines(const void* page, std::shared_ptr<const KeptLines> lines);
// Drops what is kept for `page`, once no engine reads it after.
void ForgetLines(const void* page);

}  // namespace velmora::reader
