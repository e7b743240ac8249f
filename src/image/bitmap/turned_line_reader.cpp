/*
 * Hands out the lines of an image rectangle in the order and direction of a turn. StartRead
 * reduces the turn to three flags: whether lines come from rows or columns, whether the lines run
 * backwards, and whether the pixels in each do. The reader then maps each request to a source row
 * or column, copying or mirroring rows one at a time and transposing columns in bands kept in its
 * buffer. Its lock moves in with it, so the image stays locked for reading as long as the reader
 * lives.
 */
#include "image/bitmap/turned_line_reader.h"

#include <algorithm>
#include <cstring>

#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "image/kernels/line_transfer.h"

namespace velmora {
namespace {

// Columns are turned a band at a time, so that a cache line of the source is fetched for many of them.
constexpr int BandColumns(int bits_per_pixel) { return bits_per_pixel == 1 ? 8 : 32; }

// A band is gathered in tiles of this many rows, which stay in the first-level cache. Even, for 4-bit pixels.
constexpr int kTileRows = 64;

}  // namespace

std::unique_ptr<TurnedLineReader> CImage::StartRead(const RECT* rect, unsigned* line_bytes, IMG_ROTATE rotation,
                                                    bool exchange_red_blue) const {
  const auto refuse = [](RECERR code, SourcePlace place = SourcePlace::Here()) {
    SetImgErrorCode(code, place);
    return nullptr;
  };
  // An automatic turn has to be resolved by the caller, since the flags below exist just for
  // definite ones.
  if (!IsDefiniteTurn(rotation)) return refuse(API_PARAMETER_ERR);
  const bool by_columns = IsQuarterTurn(rotation);
  // ROT_RIGHT, for example, takes the left column first and reads it from the bottom up, so its
  // pixels run backwards and its lines forwards. ROT_RIGHT_FLIPPED takes the same columns from the
  // right.
  const bool pixels_backwards = WithoutMirror(rotation) == ROT_RIGHT || rotation == ROT_DOWN || rotation == ROT_FLIPPED;
  bool lines_backwards = WithoutMirror(rotation) == ROT_DOWN || rotation == ROT_LEFT || rotation == ROT_RIGHT_FLIPPED;

  RECT area = rect ? *rect : Bounds();
  // References into area, so that the swap below puts the rectangle itself in order. An exchanged
  // pair toggles the line order, and together with a turn that already runs backwards it gives
  // forward order again.
  int& first = by_columns ? area.left : area.top;
  int& last = by_columns ? area.right : area.bottom;
  if (last < first) {
    std::swap(first, last);
    lines_backwards = !lines_backwards;
  }
  if (!RectValidate(&area)) return nullptr;

  const bool straight = !by_columns && !pixels_backwards;
  if (!straight && !CanBeTurned(bits_per_pixel_)) return refuse(IMG_BITSPERPIXEL_ERR);
  // Unturned rows are only read one by one and need the weaker kind of lock. Whatever mirrors or
  // transposes takes kRead.
  ImageLock lock(*this, straight ? ImageLock::Kind::kReadLines : ImageLock::Kind::kRead);
  if (!lock || !RectValidate(&area)) return nullptr;

  std::unique_ptr<TurnedLineReader> reader(new TurnedLineReader(*this, std::move(lock), area, by_columns,
                                                                lines_backwards, pixels_backwards,
                                                                exchange_red_blue && bits_per_pixel_ == 24));
  if (line_bytes) *line_bytes = reader->LineBytes();
  return reader;
}

// The buffer's size comes from LineBytes(), which uses image_ and line_width_; both are declared
// before buffer_ and so are already set. Keep that order of the fields.
TurnedLineReader::TurnedLineReader(const CImage& image, ImageLock lock, const RECT& rect, bool by_columns,
                                   bool lines_backwards, bool pixels_backwards, bool exchange_red_blue)
    : image_(image),
      lock_(std::move(lock)),
      rect_(rect),
      by_columns_(by_columns),
      lines_backwards_(lines_backwards),
      pixels_backwards_(pixels_backwards),
      exchange_red_blue_(exchange_red_blue),
      line_width_(by_columns ? Height(rect) : Width(rect)),
      line_count_(by_columns ? Width(rect) : Height(rect)),
      // Rows need one line to hand out and one in which to align the source before it is mirrored.
      buffer_(static_cast<size_t>(LineBytes()) * (by_columns ? BandColumns(image.GetBitsPerPixel()) : 2)) {}

// The row or column that makes the next line; -1 when there is none.
int TurnedLineReader::TakeSourceIndex() {
  // The counter stays at the end, so further calls give the same answer.
  if (lines_read_ == line_count_) {
    SetImgErrorCode(IMG_NOMORE_WARN);
    return -1;
  }
  const int line = lines_read_++;
  // With left 3, four columns and lines backwards, the indices are 6, 5, 4, 3.
  return (by_columns_ ? rect_.left : rect_.top) + (lines_backwards_ ? line_count_ - 1 - line : line);
}

void TurnedLineReader::ReadRow(int y, uint8_t* line) {
  const int depth = image_.GetBitsPerPixel();
  const size_t first_bit = static_cast<size_t>(rect_.left) * depth;
  const size_t bits = static_cast<size_t>(line_width_) * depth;
  if (!pixels_backwards_) {
    CopyBits(line, image_.Row(y), first_bit, bits);
    ClearTrailingBits(line, bits);
  } else if (first_bit % 8 == 0) {
    MirrorLine(image_.Row(y) + first_bit / 8, line, line_width_, depth);
  } else {
    // Mirroring starts from a whole byte, so a row that begins inside one is first shifted into
    // the second buffer line. The first may be the destination itself, when NextTurnedLine calls.
    uint8_t* aligned = buffer_.data() + LineBytes();
    CopyBits(aligned, image_.Row(y), first_bit, bits);
    MirrorLine(aligned, line, line_width_, depth);
  }
  if (exchange_red_blue_) SwapRedBlueLine(line, line, line_width_);
}

// Fills line i of the buffer with the band's column i.
void TurnedLineReader::TransposeBand(int band) {
  const int depth = image_.GetBitsPerPixel();
  const int columns = BandColumns(depth);
  const ptrdiff_t line_bytes = LineBytes();
  // Bands are counted from column 0 of the image, not from the rectangle, which for 1-bit pixels
  // makes each band exactly one source byte wide.
  band_ = band;
  if (depth == 1) {
    const uint8_t* top = image_.Row(rect_.top);
    if (pixels_backwards_) {
      RotateBits8Right(top, image_.Stride(), band * columns, line_width_, buffer_.data(), line_bytes);
    } else {
      // This kernel is given the last buffer line and a negative step, so that line i ends up
      // holding column i as in the other branch.
      RotateBits8Left(top, image_.Stride(), band * columns, line_width_, &buffer_[7 * line_bytes], -line_bytes);
    }
    return;
  }
  // Backwards means walking up from the bottom row, hence the negative stride and the start at
  // rect_.bottom - 1.
  const ptrdiff_t stride = pixels_backwards_ ? -image_.Stride() : image_.Stride();
  const int end = std::min(rect_.right, (band + 1) * columns);
  for (int done = 0; done < line_width_; done += kTileRows) {
    const int rows = std::min(kTileRows, line_width_ - done);
    const uint8_t* row = image_.Row(pixels_backwards_ ? rect_.bottom - 1 - done : rect_.top + done);
    for (int x = std::max(rect_.left, band * columns); x < end; ++x) {
      // An even tile height makes the offset a whole byte for 4-bit pixels too: 64 rows done are
      // 32 bytes.
      uint8_t* part = &buffer_[x % columns * line_bytes + PackedBytes(done, depth)];
      switch (depth) {
        case 4: Column4ToRow(row, stride, x, rows, part, false); break;
        case 8: Column8ToRow(row + x, part, rows, stride, 1); break;
        default: Column24ToRow(row + 3 * x, part, rows, stride, false); break;
      }
      if (exchange_red_blue_) SwapRedBlueLine(part, part, rows);
    }
  }
}

const uint8_t* TurnedLineReader::Column(int x) {
  const int columns = BandColumns(image_.GetBitsPerPixel());
  // Indices move steadily up or down, so a band is transposed once, when its first column is asked
  // for.
  if (x / columns != band_) TransposeBand(x / columns);
  return &buffer_[static_cast<size_t>(x % columns) * LineBytes()];
}

const uint8_t* TurnedLineReader::NextTurnedLine() {
  const int index = TakeSourceIndex();
  if (index < 0) return nullptr;
  if (by_columns_) return Column(index);
  // The buffer is overwritten by the next row, or in Column by the next band, which limits how
  // long the pointer is valid.
  ReadRow(index, buffer_.data());
  return buffer_.data();
}

int TurnedLineReader::LineRead(uint8_t* line) {
  const int index = TakeSourceIndex();
  if (index < 0) return 0;
  if (by_columns_) {
    std::memcpy(line, Column(index), LineBytes());
  } else {
    ReadRow(index, line);
  }
  return LineBytes();
}

}  // namespace velmora
