// netpbm files (plain and raw PBM, PGM and PPM) and the library's own files of the same header layout for the
// wider types.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "raster/base/dgp_image.h"

namespace velmora {
namespace {

// Reads and writes image files that open with a short magic word and a text header. Loading looks
// the magic up in a table of readers; the reader parses the header, creates the image, fills its
// rows and attaches the comment text gathered on the way, and the result is converted when another
// type was asked for. Saving goes through one function that writes the header and hands the pixels
// to the headerless writers. The file is read strictly forwards, so the header parser must stop
// exactly where the pixels begin.
constexpr size_t kCommentCapacity = 8191;
constexpr int32_t kFullScale = 255;
constexpr size_t kCommentLine = 70;  // characters taken before a comment line is broken

// The comment text of a header, collected while its numbers are read.
struct Comment {
  std::string text;
  void Add(int character) {
    if (text.size() < kCommentCapacity) text.push_back(static_cast<char>(character));
  }
  // A comment cut short by the capacity ends at its last whole line.
  void Finish() {
    // Complete comment lines are stored with their newline, so a text ending in one is whole. With
    // no newline at all there is no whole line, and the text becomes empty.
    if (text.empty() || text.back() == '\n') return;
    const size_t newline = text.rfind('\n');
    text.resize(newline == std::string::npos ? 0 : newline + 1);
  }
};

bool IsSpace(int character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' ||
         character == '\f';
}

// Skips whitespace and comments; returns the first other character, or EOF.
int SkipToValue(FILE* file, Comment* comment) {
  while (true) {
    int character = std::fgetc(file);
    if (character == '#') {
      // The newline is stored too, as the line separator that Finish looks for. An end of file
      // inside a comment drops back to the outer loop, whose next read returns EOF.
      while ((character = std::fgetc(file)) != EOF) {
        if (comment) comment->Add(character);
        if (character == '\n') break;
      }
      continue;
    }
    if (!IsSpace(character)) return character;
  }
}

// Reads a decimal number and swallows exactly one whitespace character after it. In the raw forms
// that character ends the header, so the next byte is the first pixel byte. A missing number, or
// another character after the digits as in 12a, sets the error. The flag is never cleared here, so
// several reads can share it and be checked once.
uint32_t readAsciiInt(FILE* file, bool* error, Comment* comment) {
  int character = SkipToValue(file, comment);
  if (character == EOF || !std::isdigit(character)) {
    *error = true;
    return 0;
  }
  uint64_t value = 0;
  while (character != EOF && std::isdigit(character)) {
    // Clamping at each digit keeps the 64-bit product from overflowing, however long the number
    // is. 99999999999 comes out as 4294967295, which ReadHeader refuses as a width or height.
    value = std::min<uint64_t>(value * 10 + (character - '0'), UINT32_MAX);
    character = std::fgetc(file);
  }
  if (character != EOF && !IsSpace(character)) {
    *error = true;
    return 0;
  }
  return static_cast<uint32_t>(value);
}

// Takes a single character and leaves the next one unread, since plain bitmaps may run their
// digits together: 101 is three pixels.
uint32_t readAsciiBit(FILE* file, bool* error, Comment* comment) {
  const int character = SkipToValue(file, comment);
  if (character != '0' && character != '1') {
    *error = true;
    return 0;
  }
  return character == '1';
}

// A netpbm sample in the 0 .. 255 range of the image: scaled from the file's maxval, low 8 bits kept.
uint8_t Scaled(uint32_t sample, uint32_t maxval) {
  // The product of a 32-bit sample and 255 fits in 64 bits, and the division drops the fraction:
  // with maxval 100, a sample of 50 gives 12750 / 100 = 127. A maxval of 0 must be refused
  // beforehand, as ReadHeader does.
  return static_cast<uint8_t>(maxval == kFullScale ? sample : uint64_t{sample} * kFullScale / maxval);
}

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t maxval = kFullScale;
};

// Reads width, height and (for the gray and colour forms) maxval. A maxval of 0 cannot scale anything.
bool ReadHeader(FILE* file, bool withMaxval, Comment* comment, Header* header) {
  bool error = false;
  const uint32_t width = readAsciiInt(file, &error, comment);
  const uint32_t height = readAsciiInt(file, &error, comment);
  if (withMaxval) header->maxval = readAsciiInt(file, &error, comment);
  // The size tests come before the casts, which would turn larger values negative. A width or
  // height of 0 passes here and is left to DgpImage_new.
  if (error || width > INT32_MAX || height > INT32_MAX || header->maxval == 0) return false;
  header->width = static_cast<int32_t>(width);
  header->height = static_cast<int32_t>(height);
  return true;
}

using Reader = DgpImage* (*)(DgpState* state, FILE* file);

DgpImage* Created(DgpState* state, uint32_t type, const Header& header) {
  DgpImage* image = nullptr;
  return DgpImage_new(state, type, header.width, header.height, &image) ? nullptr : image;
}

// Hands the image back with its comment, or releases it when reading failed.
DgpImage* Finished(DgpImage* image, bool failed, Comment& comment) {
  if (failed) {
    DgpImage_free(image);
    return nullptr;
  }
  comment.Finish();
  if (!comment.text.empty() && DgpImage_unp_SetComment_(image, comment.text.c_str())) {
    DgpImage_free(image);
    return nullptr;
  }
  return image;
}

// Samples is the number of bytes per pixel, and Plain chooses between decimal text and raw bytes.
// In the plain form comments may also stand between the samples, and they join those of the
// header.
template <int Samples, bool Plain>
DgpImage* ReadBytes(DgpState* state, FILE* file, uint16_t tag) {
  Comment comment;
  Header header;
  if (!ReadHeader(file, tag != kDgpBinary, &comment, &header)) return nullptr;
  // Raw samples beyond 255 take two bytes each in the file: read a byte at a time they would come back as other
  // pixels, so such a file is refused.
  if (!Plain && header.maxval > kFullScale) return nullptr;
  // The buffer can stay uncleared because each sample is written below, and an image whose reading
  // failed is released instead of returned.
  DgpImage* image = Created(state, tag | kDgpNoClear, header);
  if (!image) return nullptr;
  bool error = false;
  const size_t rowBytes = static_cast<size_t>(header.width) * Samples;
  for (int32_t i = 0; i < header.height && !error; ++i) {
    uint8_t* row = image->rows[i];
    if (Plain) {
      for (size_t at = 0; at < rowBytes && !error; ++at) {
        row[at] = tag == kDgpBinary ? static_cast<uint8_t>(readAsciiBit(file, &error, &comment))
                                    : Scaled(readAsciiInt(file, &error, &comment), header.maxval);
      }
    } else {
      error = std::fread(row, 1, rowBytes, file) != rowBytes;
      if (header.maxval != kFullScale) {
        for (size_t at = 0; at < rowBytes; ++at) row[at] = Scaled(row[at], header.maxval);
      }
    }
  }
  return Finished(image, error, comment);
}

DgpImage* readBinaryCooked(DgpState* state, FILE* file) { return ReadBytes<1, true>(state, file, kDgpBinary); }
DgpImage* readGrayCooked(DgpState* state, FILE* file) { return ReadBytes<1, true>(state, file, kDgpGray); }
DgpImage* readRGBCooked(DgpState* state, FILE* file) { return ReadBytes<3, true>(state, file, kDgpRGB); }
DgpImage* readGray(DgpState* state, FILE* file) { return ReadBytes<1, false>(state, file, kDgpGray); }
DgpImage* readRGB(DgpState* state, FILE* file) { return ReadBytes<3, false>(state, file, kDgpRGB); }

// Unpacks a raw bitmap into one byte per pixel. Each row starts on a fresh file byte, so a width
// of 10 takes two bytes per row and the low six bits of the second are ignored.
DgpImage* readBinary(DgpState* state, FILE* file) {
  Comment comment;
  Header header;
  if (!ReadHeader(file, false, &comment, &header)) return nullptr;
  // This image is created cleared, since the loop below stores only the black pixels.
  DgpImage* image = Created(state, kDgpBinary, header);
  if (!image) return nullptr;
  bool error = false;
  for (int32_t i = 0; i < header.height && !error; ++i) {
    for (int32_t x = 0; x < header.width && !error; x += 8) {
      const int byte = std::fgetc(file);
      error = byte == EOF;
      // The byte > 0 test skips both an all-white byte and the negative EOF value.
      for (int32_t bit = 0; byte > 0 && bit < 8 && x + bit < header.width; ++bit) {
        if (byte & (0x80 >> bit)) image->rows[i][x + bit] = 1;
      }
    }
  }
  return Finished(image, error, comment);
}

template <uint16_t Tag>
DgpImage* ReadWide(DgpState* state, FILE* file) {
  Comment comment;
  Header header;
  if (!ReadHeader(file, false, &comment, &header)) return nullptr;
  DgpImage* image = nullptr;
  // A short file comes back from DgpImage_loadRawF as kDgpOk with a null image, so both the code
  // and the pointer have to be tested.
  if (DgpImage_loadRawF(Tag | kDgpBigEndianFile, header.width, header.height, file, &image, state) || !image) {
    return nullptr;
  }
  return Finished(image, false, comment);
}

// The tag must be that of the image the reader makes, because the loader compares it with the tag
// asked for to decide whether to convert.
struct Format {
  std::string_view magic;
  uint16_t tag;
  Reader read;
};

constexpr Format kFormats[] = {
    {"P1", kDgpBinary, readBinaryCooked},
    {"P2", kDgpGray, readGrayCooked},
    {"P3", kDgpRGB, readRGBCooked},
    {"P4", kDgpBinary, readBinary},
    {"P5", kDgpGray, readGray},
    {"P6", kDgpRGB, readRGB},
    {"Q1", kDgpFloat, ReadWide<kDgpFloat>},
    {"Q2", kDgpDouble, ReadWide<kDgpDouble>},
    {"Q3", kDgpInt, ReadWide<kDgpInt>},
    {"Q4", kDgpShort, ReadWide<kDgpShort>},
    {"Q5", kDgpFloatRGB, ReadWide<kDgpFloatRGB>},
};

const Format* FormatOf(std::string_view magic) {
  for (const Format& format : kFormats) {
    if (format.magic == magic) return &format;
  }
  return nullptr;
}

// Gives only the raw forms for gray, colour and bitmap, so the plain forms P1 to P3 are read but
// never written.
const char* MagicOf(uint16_t tag) {
  switch (tag) {
    case kDgpGray: return "P5";
    case kDgpFloat: return "Q1";
    case kDgpRGB: return "P6";
    case kDgpDouble: return "Q2";
    case kDgpBinary: return "P4";
    case kDgpInt: return "Q3";
    case kDgpShort: return "Q4";
    case kDgpFloatRGB: return "Q5";
    default: return nullptr;
  }
}

// A packed image straight from a PBM file.
DgpImage* ReadPacked(DgpState* state, FILE* file, std::string_view magic) {
  Header header;
  if (!ReadHeader(file, false, nullptr, &header)) return nullptr;
  if (magic == "P4") {
    // DgpImage_readPackedRaw writes whole rows including their padding, so this buffer needs no
    // clearing. The plain branch below only sets bits and does need it.
    DgpImage* image = Created(state, kDgpPacked | kDgpNoClear, header);
    if (image && !DgpImage_readPackedRaw(image, header.width, header.height, file)) {
      DgpImage_free(image);
      return nullptr;
    }
    return image;
  }
  DgpImage* image = Created(state, kDgpPacked, header);
  if (!image) return nullptr;
  bool error = false;
  for (int32_t i = 0; i < header.height && !error; ++i) {
    auto* row = reinterpret_cast<uint32_t*>(image->rows[i]);
    for (int32_t x = 0; x < header.width && !error; ++x) {
      if (readAsciiBit(file, &error, nullptr)) {
        uint32_t word;
        std::memcpy(&word, row + x / 32, sizeof word);
        // Pixel 33 lands in word 1 as 0x80000000 >> 1, which is bit 30.
        word |= 0x80000000u >> (x % 32);
        std::memcpy(row + x / 32, &word, sizeof word);
      }
    }
  }
  if (error) {
    DgpImage_free(image);
    return nullptr;
  }
  return image;
}

// Writes the comment as lines of at most 69 characters, broken at a blank where there is one.
bool WriteComment(const char* comment, FILE* file) {
  if (!comment) return true;
  std::string_view rest(comment);
  while (!rest.empty()) {
    const size_t newline = rest.find('\n');
    std::string_view line;
    if (newline != std::string_view::npos && newline < kCommentLine) {
      line = rest.substr(0, newline);
      rest.remove_prefix(newline + 1);
    } else if (rest.size() < kCommentLine) {
      line = rest;
      rest = {};
    } else {
      const std::string_view taken = rest.substr(0, kCommentLine);
      // The blank at the break is dropped and the line end takes its place. It lies at index 69 at
      // most, which keeps the line within 69 characters, and dropping it shortens the rest even
      // when it lies at index 0.
      const size_t blank = taken.find_last_of(" \t\r\v\f\n");
      if (blank != std::string_view::npos) {
        line = rest.substr(0, blank);
        rest.remove_prefix(blank + 1);
        // With the blank at index 69 and a newline at index 70, the break has already ended the
        // line; keeping the newline would add an empty comment line.
        if (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
      } else {
        line = rest.substr(0, kCommentLine - 1);
        rest.remove_prefix(kCommentLine - 1);
      }
    }
    if (std::fprintf(file, "#%.*s\n", static_cast<int>(line.size()), line.data()) < 0) return false;
  }
  return true;
}

// Serves both the full save and the header-only save. The header ends with a single newline,
// matching the one whitespace character that readAsciiInt takes after the last number.
int32_t SaveHeader(const DgpImage* image, FILE* file, bool withData) {
  constexpr const char* kFunction = "DgpImage_pSaveF_";
  DgpState* state = image->state;
  if (image->tag == kDgpPacked) {
    if (std::fprintf(file, "%s\n%d %d\n", "P4", image->width, image->height) < 0) {
      return Dgp_Fail(state, kFunction, kDgpFileError);
    }
    if (withData && !DgpImage_savePackedRaw(const_cast<DgpImage*>(image), file)) {
      return Dgp_Fail(state, kFunction, kDgpFileError);
    }
    return kDgpOk;
  }
  const char* magic = MagicOf(image->tag);
  if (!magic) return Dgp_Fail(state, kFunction, kDgpBadImageType);
  const bool withMaxval = image->tag == kDgpGray || image->tag == kDgpRGB;
  // The conditions run left to right and stop at the first failed write. Maxval is written as 255,
  // the range to which loading scales the samples.
  const bool written = std::fprintf(file, "%s\n", magic) >= 0 && WriteComment(image->comment, file) &&
                       (withMaxval ? std::fprintf(file, "%d %d %d\n", image->width, image->height, kFullScale)
                                   : std::fprintf(file, "%d %d\n", image->width, image->height)) >= 0;
  if (!written) return Dgp_Fail(state, kFunction, kDgpFileError);
  if (!withData) return kDgpOk;
  if (const int32_t code = DgpImage_saveRawF_(image, image->tag, file, kDgpBigEndianFile, state)) {
    return Dgp_Fail(state, kFunction, code);
  }
  return kDgpOk;
}

}  // namespace

int32_t DgpImage_pLoadF(DgpState* state, uint16_t tag, FILE* file, DgpImage** out) {
  constexpr const char* kFunction = "DgpImage_pLoadF";
  std::string magic;
  int character;
  while ((character = std::fgetc(file)) != EOF && !IsSpace(character)) {
    // Three characters are enough to tell a longer word from a two-character magic: P5x stays
    // unequal to P5, and the rest of a long word is read without being stored.
    if (magic.size() < 3) magic.push_back(static_cast<char>(character));
  }
  if (character == EOF) return Dgp_Fail(state, kFunction, kDgpFileError);
  if (tag == kDgpPacked) {
    if (magic != "P4" && magic != "P1") return Dgp_Fail(state, kFunction, kDgpFileError);
    DgpImage* image = ReadPacked(state, file, magic);
    // A malformed or short file is a failure like any other: answering success with no image would leave the
    // caller holding a null image it was told it has.
    if (!image) return Dgp_Fail(state, kFunction, kDgpFileError);
    *out = image;
    return kDgpOk;
  }
  const Format* format = FormatOf(magic);
  if (!format) return Dgp_Fail(state, kFunction, kDgpFileError);
  DgpImage* image = format->read(state, file);
  if (!image) return Dgp_Fail(state, kFunction, kDgpFileError);
  if (format->tag == tag) {
    *out = image;
    return kDgpOk;
  }
  if (!DgpImage_isPromotion(format->tag, tag)) {
    DgpImage_free(image);
    return Dgp_Fail(state, kFunction, kDgpBadImageType);
  }
  // The conversion makes a second image, so the loaded one is released whether it succeeds or not.
  const int32_t code = DgpImage_pConvert_(image, tag, out);
  DgpImage_free(image);
  return code ? Dgp_Fail(state, kFunction, code) : kDgpOk;
}

int32_t DgpImage_pLoad(DgpState* state, uint16_t tag, const char* path, DgpImage** out) {
  constexpr const char* kFunction = "DgpImage_pLoad";
  FILE* file = std::fopen(path, "rb");
  // A path that cannot be opened is reported as kDgpNullPointer here and in DgpImage_pSave_, while
  // the headerless loader and saver report kDgpFileError.
  if (!file) return Dgp_Fail(state, kFunction, kDgpNullPointer);
  DgpImage* image = nullptr;
  const int32_t code = DgpImage_pLoadF(state, tag, file, &image);
  if (std::fclose(file) != 0) {
    if (image) DgpImage_free(image);
    return Dgp_Fail(state, kFunction, kDgpFileError);
  }
  if (code) return Dgp_Fail(state, kFunction, code);
  *out = image;
  return kDgpOk;
}

int32_t DgpImage_pSaveF_(const DgpImage* image, FILE* file) { return SaveHeader(image, file, true); }

int32_t DgpImage_pSaveHeaderF_(const DgpImage* image, FILE* file) { return SaveHeader(image, file, false); }

int32_t DgpImage_pSave_(const DgpImage* image, const char* path) {
  constexpr const char* kFunction = "DgpImage_pSave_";
  FILE* file = std::fopen(path, "wb");
  if (!file) return Dgp_Fail(image->state, kFunction, kDgpNullPointer);
  const int32_t code = DgpImage_pSaveF_(image, file);
  // Buffered output may reach the disk only at the close, so a full disk can show up here after
  // every write has succeeded.
  if (std::fclose(file) != 0) return Dgp_Fail(image->state, kFunction, kDgpFileError);
  return code ? Dgp_Fail(image->state, kFunction, code) : kDgpOk;
}

}  // namespace velmora
