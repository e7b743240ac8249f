/*
 * Turns the strips or tiles of a JPEG page in a TIFF file into complete JPEG streams. Prepare runs
 * first and sets the prefix for the page; Stream then builds the stream of one segment from it.
 * Where the segments are streams already, the prefix is the shared tables, if there are any. For
 * old-style pages whose parts lie apart, OldJpegHeader gathers tables and parameters from the
 * directory and from embedded streams and writes a whole baseline header, to which Stream adds the
 * line count and the scan data.
 */
#include "imagefile/tiff/jpeg_streams.h"

#include <numeric>

namespace velmora::tiff {
namespace {

// The names of ITU-T T.81.
enum Marker : uint8_t {
  kTem = 0x01,
  kSof0 = 0xC0,
  kDht = 0xC4,
  kJpg = 0xC8,
  kDac = 0xCC,
  kRst0 = 0xD0,
  kRst7 = 0xD7,
  kSoi = 0xD8,
  kEoi = 0xD9,
  kSos = 0xDA,
  kDqt = 0xDB,
  kDri = 0xDD,
  kMarkerStart = 0xFF,
};
constexpr size_t kMarkerBytes = 2;
constexpr size_t kCodeLengths = 16;
constexpr size_t kQuantizers = 64;
constexpr size_t kMostComponents = 4;

RECERR ComponentMismatch() {
  return Refuse(IMF_READ_ERR, "Samples per pixel tag in TIFF doesn't equal to the JPEG's samples per pxiel!");
}

// Moves behind the next marker segment and gives its content and the length that the segment declares, which counts
// its own two bytes. False at the end of the data.
bool NextSegment(ByteReader& stream, uint8_t* marker, ByteSpan* content, uint16_t* declared = nullptr) {
  for (uint8_t previous = 0; !stream.AtEnd(); previous = *marker) {
    *marker = stream.Read<uint8_t>();
    // A 0 behind 0xFF stands for a data byte of 0xFF, and a second 0xFF is filling; neither is a
    // marker. Entropy-coded data is passed over by the same test, so the walk goes on behind a
    // scan.
    if (previous != kMarkerStart || *marker <= kTem || *marker == kMarkerStart) continue;
    // Restart, start and end markers have no length field.
    if (*marker >= kRst0 && *marker <= kEoi) continue;
    // A length of 67 gives 65 bytes of content. One below 2 gives none, and one that reaches past
    // the data is cut to what remains.
    const auto length = stream.Read<uint16_t>();
    if (declared) *declared = length;
    *content = stream.Take(std::min(std::max<size_t>(length, sizeof(uint16_t)) - sizeof(uint16_t), stream.Remaining()));
    return true;
  }
  return false;
}

// What the frame header of a stream says; zeros when the stream has none, or the header is cut short.
struct Frame {
  uint32_t lines = 0;
  int components = 0;
};

Frame ReadFrame(ByteSpan data) {
  ByteReader stream(data, std::endian::big);
  uint8_t marker = 0;
  for (ByteSpan content; NextSegment(stream, &marker, &content);) {
    // 0xC0 to 0xCF are frame headers but for three codes: Huffman tables, a reserved one and
    // arithmetic conditioning. A progressive frame, 0xC2, is thus found too.
    if ((marker & 0xF0) != kSof0 || marker == kDht || marker == kJpg || marker == kDac) continue;
    ByteReader header(content, std::endian::big);
    header.Skip(sizeof(uint8_t));  // the sample precision
    const auto lines = header.Read<uint16_t>();
    header.Skip(sizeof(uint16_t));  // the samples per line
    const auto components = header.Read<uint8_t>();
    return header.Ok() ? Frame{lines, components} : Frame{};
  }
  return {};
}

// The sixteen counts of codes, and the values.
ByteSpan TakeHuffmanTable(ByteReader& reader) {
  const ByteSpan counts = reader.Take(kCodeLengths);
  const ByteSpan values = reader.Take(std::accumulate(counts.begin(), counts.end(), size_t{0}));
  // Counts and values lie side by side, so one span covers both: counts that add up to 12 give 28
  // bytes. The span borrows the reader's data, and is empty when that ran out.
  return reader.Ok() ? ByteSpan(counts.data(), counts.size() + values.size()) : ByteSpan();
}

// The tables of one kind, and the one that each component uses.
struct TableSet {
  void Store(size_t index, ByteSpan table) {
    // Indexes skipped on the way become empty tables, which Serves counts as missing and AppendTo
    // leaves out.
    if (tables.size() <= index) tables.resize(index + 1);
    tables[index].assign(table.begin(), table.end());
  }
  bool Serves(int components) const {
    return std::all_of(selectors.begin(), selectors.begin() + components,
                       [&](uint8_t index) { return index < tables.size() && !tables[index].empty(); });
  }
  // Each table behind the byte that names it.
  void AppendTo(ByteWriter& segment, int table_class) const {
    for (size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].empty()) continue;
      // The class goes into the upper four bits: AC table 1 is named 0x11.
      segment.Write(static_cast<uint8_t>(table_class << 4 | i));
      segment.WriteBytes(tables[i]);
    }
  }

  std::vector<Bytes> tables;
  std::array<uint8_t, kMostComponents> selectors = {};
};

// The parameters of an old-style baseline page.
class OldJpegHeader {
 public:
  OldJpegHeader(const File& file, const Directory& directory, const PageLayout& page)
      : file_(file), ifd_(directory), page_(page), sampling_(page.subsampling_x << 4 | page.subsampling_y) {}

  RECERR Build(Bytes* header) {
    if (ifd_.Has(kJpegInterchangeFormat) && ifd_.Has(kJpegInterchangeFormatLength)) {
      RETURN_IF_FAILED(ReadInterchangeStream());
    } else {
      restart_interval_ = static_cast<uint16_t>(ifd_.Number(kJpegRestartInterval));
    }
    // The streams have been read by now. A kind of table found there is not read from the
    // directory again, so the entries only fill gaps.
    RETURN_IF_FAILED(ReadTablesOfEntry(kJpegDcTables, dc_));
    RETURN_IF_FAILED(ReadTablesOfEntry(kJpegAcTables, ac_));
    RETURN_IF_FAILED(ReadTablesOfEntry(kJpegQTables, quantization_));
    if (!dc_.Serves(page_.samples) || !ac_.Serves(page_.samples) || !quantization_.Serves(page_.samples)) {
      return Refuse(IMF_READ_ERR, "A component of the JPEG frame lacks one of its tables!");
    }
    header_.WriteBytes(Bytes{kMarkerStart, kSoi});
    // The frame header comes directly behind the start marker because Stream writes the line count
    // at a fixed position. The scan header comes last, since the coded data must follow it.
    AppendSOF();
    AppendDQT();
    AppendDHT();
    if (restart_interval_ != 0) AppendDRI();
    AppendSOS();
    *header = header_.Release();
    return REC_OK;
  }

 private:
  // The stream may lack the scan header, which then opens the strips.
  RECERR ReadInterchangeStream() {
    constexpr uint32_t kLongestHeader = 4096;
    const uint64_t start = ifd_.Number(kJpegInterchangeFormat);
    const uint64_t length = ifd_.Number(kJpegInterchangeFormatLength);
    RETURN_IF_FAILED(ReadJPEGStream(ReadRange(file_, start, length)));
    for (size_t i = 0; i < page_.offsets.size(); ++i) {
      const uint64_t offset = page_.offsets[i];
      // A strip that lies wholly in the stream was read with it. With a stream from 100 to 700, a
      // strip of 500 bytes at 150 is passed over, and one at 5000 is searched in its first 4096
      // bytes.
      if (offset >= start && offset + page_.counts[i] <= start + length) continue;
      RETURN_IF_FAILED(ReadJPEGStream(ReadRange(file_, offset, std::min(page_.counts[i], kLongestHeader))));
    }
    return std::ssize(identifiers_) == page_.samples ? REC_OK : ComponentMismatch();
  }

  RECERR ReadJPEGStream(ByteSpan data) {
    ByteReader stream(data, std::endian::big);
    constexpr uint16_t kRestartSegmentLength = 4;
    uint8_t marker = 0;
    uint16_t length = 0;
    for (ByteSpan content; NextSegment(stream, &marker, &content, &length);) {
      ByteReader segment(content, std::endian::big);
      if (marker == kDri && length != kRestartSegmentLength) {
        return Refuse(IMF_READ_ERR, "Invalid length (%i) of restart interval's length (1. byte) (Lr after DRI)!",
                      length);
      }
      // Other kinds of frame are passed over. If no baseline frame came before, identifiers_ stays
      // empty and a scan header then fails.
      if (marker == kSof0) ReadFrame(segment);
      if (marker == kDht) ReadHuffmanTables(segment);
      if (marker == kDqt) ReadQuantizationTables(segment);
      if (marker == kDri) restart_interval_ = segment.Read<uint16_t>();
      if (marker == kSos) ReadScan(segment);
      // The readers above report bad content by failing the segment, so this one check covers both
      // values they refuse and reads past the end.
      if (!segment.Ok()) return Refuse(IMF_READ_ERR, "Error in ReadJPEGStream (%x)!", IMF_READ_ERR);
    }
    return REC_OK;
  }

  void ReadFrame(ByteReader& segment) {
    const int precision = segment.Read<uint8_t>();
    // The size in the stream is not used: AppendSOF takes the width from the page layout, and
    // Stream the number of lines.
    segment.Skip(2 * sizeof(uint16_t));
    const size_t components = segment.Read<uint8_t>();
    if (precision != 8 || components == 0 || components > kMostComponents) return segment.Fail();
    identifiers_.clear();
    for (size_t i = 0; i < components; ++i) {
      identifiers_.push_back(segment.Read<uint8_t>());
      const auto sampling = segment.Read<uint8_t>();
      // The directory's own entry takes precedence over the stream. 0x21 means 2 across and 1
      // down.
      if (i == 0 && !ifd_.Has(kYCbCrSubSampling)) sampling_ = sampling;
      quantization_.selectors[i] = segment.Read<uint8_t>();
    }
  }

  void ReadHuffmanTables(ByteReader& segment) {
    while (!segment.AtEnd()) {
      const int name = segment.Read<uint8_t>();
      // The upper four bits are 0 for a DC table and 1 for an AC table; the lower four are its
      // index.
      if (name >> 4 > 1) return segment.Fail();
      (name >> 4 == 0 ? dc_ : ac_).Store(name & 0x0F, TakeHuffmanTable(segment));
    }
  }

  void ReadQuantizationTables(ByteReader& segment) {
    while (!segment.AtEnd()) {
      const int name = segment.Read<uint8_t>();
      // Upper bits other than 0 announce 16-bit values, which baseline does not have. Past this
      // test, name is the index itself.
      if (name >> 4 != 0) return segment.Fail();
      quantization_.Store(name, segment.Take(kQuantizers));
    }
  }

  void ReadScan(ByteReader& segment) {
    const size_t components = segment.Read<uint8_t>();
    if (components == 0 || components > kMostComponents) return segment.Fail();
    for (size_t i = 0; i < components; ++i) {
      // The scan names components by identifier, while the selectors go by position in the frame.
      // The rebuilt header uses the position as identifier, so the two agree there.
      const size_t index = std::ranges::find(identifiers_, segment.Read<uint8_t>()) - identifiers_.begin();
      if (index == identifiers_.size()) return segment.Fail();
      const auto tables = segment.Read<uint8_t>();
      dc_.selectors[index] = tables >> 4;
      ac_.selectors[index] = tables & 0x0F;
    }
  }

  // Unless a stream has given tables of this kind. Equal tables are shared.
  RECERR ReadTablesOfEntry(Tag tag, TableSet& set) const {
    // 16 counts and at most 16 * 255 values make 4096 bytes; a quantization table needs 64 of
    // them.
    constexpr size_t kLongestTable = kCodeLengths * (1 + UINT8_MAX);
    constexpr size_t kBaselineHuffmanTables = 2;
    if (!set.tables.empty()) return REC_OK;
    const std::span<const uint32_t> offsets = ifd_.Numbers(tag);
    if (std::ssize(offsets) != page_.samples) {
      return Refuse(IMF_READ_ERR, "Invalid samples per pixel (%i), it should be %i between 1 and 4!", page_.samples,
                    offsets.size());
    }
    const bool huffman = tag != kJpegQTables;
    for (size_t i = 0; i < offsets.size(); ++i) {
      const Bytes data = ReadRange(file_, offsets[i], kLongestTable);
      ByteReader reader(data);
      const ByteSpan table = huffman ? TakeHuffmanTable(reader) : reader.Take(kQuantizers);
      if (!reader.Ok()) {
        const char* reason = !huffman                     ? "Can't read quantization table at %i!"
                             : data.size() < kCodeLengths ? "Can't read BITS field for Huffmant table at %i!"
                                                          : "Can't read VALUES field to Huffmant table at %i!";
        return Refuse(IMF_READ_ERR, reason, offsets[i]);
      }
      // A table not met before gets the next free index. Three components of which the last two
      // have equal tables get 0, 1 and 1.
      const size_t index = std::ranges::find(set.tables, Bytes(table.begin(), table.end())) - set.tables.begin();
      // Baseline JPEG allows two tables of each class, 0 and 1, so a third different one is
      // refused.
      if (huffman && index == kBaselineHuffmanTables) {
        return Refuse(IMF_READ_ERR, "Different Huffman tables (count = %i) for baseline JPEG!", index);
      }
      set.Store(index, table);
      set.selectors[i] = static_cast<uint8_t>(index);
    }
    return REC_OK;
  }

  void AppendSegment(Marker marker, ByteSpan content) {
    header_.WriteBytes(Bytes{kMarkerStart, marker});
    // The length counts its own two bytes: one quantization table, 1 + 64 bytes, gives 67.
    header_.Write(static_cast<uint16_t>(sizeof(uint16_t) + content.size()));
    header_.WriteBytes(content);
  }

  // The number of lines is filled in for each strip.
  void AppendSOF() {
    constexpr uint8_t kNotSubsampled = 0x11;
    ByteWriter frame(std::endian::big);
    // 8 bits of precision, then a line count of 0 that Stream overwrites.
    frame.WriteBytes(Bytes{8, 0, 0});
    frame.Write(static_cast<uint16_t>(page_.segment_width));
    frame.Write(static_cast<uint8_t>(page_.samples));
    for (uint8_t i = 0; i < page_.samples; ++i) {
      frame.WriteBytes(Bytes{i, i == 0 ? sampling_ : kNotSubsampled, quantization_.selectors[i]});
    }
    AppendSegment(kSof0, frame.Data());
  }

  void AppendDQT() {
    ByteWriter tables;
    quantization_.AppendTo(tables, 0);
    AppendSegment(kDqt, tables.Data());
  }

  void AppendDHT() {
    ByteWriter tables;
    dc_.AppendTo(tables, 0);
    ac_.AppendTo(tables, 1);
    AppendSegment(kDht, tables.Data());
  }

  void AppendDRI() {
    ByteWriter interval(std::endian::big);
    interval.Write(restart_interval_);
    AppendSegment(kDri, interval.Data());
  }

  void AppendSOS() {
    ByteWriter scan;
    scan.Write(static_cast<uint8_t>(page_.samples));
    for (uint8_t i = 0; i < page_.samples; ++i) {
      scan.WriteBytes(Bytes{i, static_cast<uint8_t>(dc_.selectors[i] << 4 | ac_.selectors[i])});
    }
    // Coefficients 0 to 63 in one pass at full precision, as baseline requires.
    scan.WriteBytes(Bytes{0, kQuantizers - 1, 0});
    AppendSegment(kSos, scan.Data());
  }

  const File& file_;
  const Directory& ifd_;
  const PageLayout& page_;
  uint8_t sampling_;  // of the first component
  uint16_t restart_interval_ = 0;
  Bytes identifiers_;
  TableSet dc_, ac_, quantization_;
  ByteWriter header_{std::endian::big};
};

// Many pages that call themselves old-style hold complete streams.
RECERR DecideOnRebuilding(const Directory& ifd, const PageLayout& page, bool* rebuild) {
  constexpr uint32_t kLosslessProcess = 14;
  const int tables = ifd.Has(kJpegQTables) + ifd.Has(kJpegDcTables) + ifd.Has(kJpegAcTables);
  const bool has_stream = ifd.Has(kJpegInterchangeFormat);
  const bool has_length = ifd.Has(kJpegInterchangeFormatLength);
  const bool is_segment =
      page.offsets.size() == 1 && has_stream && ifd.Number(kJpegInterchangeFormat) == page.offsets[0];
  // There is nothing to assemble without separate tables, when there is no stream entry or it
  // points at the only strip.
  if (tables == 0 && (!has_stream || is_segment)) return REC_OK;
  if (is_segment && !has_length) {
    return Refuse(IMF_READ_ERR,
                  "There is a JPEGInterchangeFormat entry (tag 0x201), but there is no JPEGInterchangeFormatLength "
                  "entry (tag 0x202)!");
  }
  // Stream and strip are the same bytes, so the page is read like a new-style one even if it lists
  // tables as well.
  if (is_segment && ifd.Number(kJpegInterchangeFormatLength) == page.counts[0]) return REC_OK;

  *rebuild = true;
  if (page.separate_planes) return Refuse(IMF_NOTSUPPORTED_ERR, "For Old JPEG we don't support color planes!");
  if (ifd.Number(kJpegProc) == kLosslessProcess) return Refuse(IMF_NOTSUPPORTED_ERR, "Lossless JPEG is not supported!");
  // Without a stream all three kinds of table are needed: DC and AC alone make 2 and are refused.
  if (!(has_stream && has_length) && tables < 3) {
    return Refuse(
        IMF_NOTSUPPORTED_ERR,
        "For Old JPEG we need a JPEGInterchangeFormat and JPEGInterchangeFormatLength (tag x201 and 0x202) or tables "
        "(quantization (tag 0x207), DC (tag 0x208), AC (tag 0x209)) for a baseline JPEG, but none of them found!");
  }
  if (page.tiled && page.offsets.size() > 1)
    return Refuse(IMF_NOTSUPPORTED_ERR, "For Old JPEG we don't support multiple tiles!");
  return REC_OK;
}

RECERR CheckFirstSegment(const File& file, const PageLayout& page) {
  const Bytes data = ReadRange(file, page.offsets[0], page.counts[0]);
  // Filling may precede the marker code, so the first byte other than 0xFF is the one compared.
  const auto marker = std::ranges::find_if(data, [](uint8_t byte) { return byte != kMarkerStart; });
  if (marker == data.end()) return Refuse(IMF_READ_ERR, "Can't read SOI marker for new JPEG!");
  if (*marker != kSoi) return Refuse(IMF_FILETYPE_ERR, "Invalid SOI marker for new JPEG!");
  const int components = ReadFrame(data).components;
  if (components == 0) return Refuse(IMF_READ_ERR, "Component number not found (Nf)!");
  return components == page.SamplesInPlane() ? REC_OK : ComponentMismatch();
}

// Appends the entropy-coded data of a strip: without a scan header of its own, and with restart markers that count
// from zero.
RECERR AppendScanData(ByteSpan strip, bool first, Bytes& stream) {
  if (strip.empty()) return Refuse(IMF_READ_ERR, "Can't find marker!");
  ByteReader reader(strip, std::endian::big);
  // 0xFF followed by 0 is coded data, so a strip that opens that way has no marker to take off.
  if (strip.size() >= kMarkerBytes && strip[0] == kMarkerStart && strip[1] != 0) {
    uint8_t marker = kMarkerStart;
    while (marker == kMarkerStart) marker = reader.Read<uint8_t>();
    if (marker == kSos) {
      reader.Skip(reader.Read<uint16_t>() - sizeof(uint16_t));
    } else if (first) {
      // In a later strip another marker, such as a restart marker, is dropped and the data behind
      // it is kept.
      return Refuse(IMF_READ_ERR, "SOS marker not found (found marker is %x)!", marker);
    }
  }
  unsigned restarts = 0;
  for (uint8_t byte : reader.Take(reader.Remaining())) {
    // Restart codes cycle through eight values and must begin at 0xD0 in the new stream: 0xD3 and
    // 0xD4 become 0xD0 and 0xD1. The prefix ends in 0, so the first byte of a strip is never taken
    // for a marker code.
    if (stream.back() == kMarkerStart && byte >= kRst0 && byte <= kRst7) byte = kRst0 + restarts++ % 8;
    stream.push_back(byte);
  }
  stream.push_back(kMarkerStart);
  stream.push_back(kEoi);
  return REC_OK;
}

}  // namespace

RECERR JpegStreams::Prepare(const File& file, const Directory& directory, const PageLayout& page) {
  prefix_.clear();
  rebuilt_ = false;
  if (page.compression == kOldJpeg) RETURN_IF_FAILED(DecideOnRebuilding(directory, page, &rebuilt_));
  if (rebuilt_) return OldJpegHeader(file, directory, page).Build(&prefix_);
  // The entry is a short stream with start and end markers. The end marker is cut off so that the
  // data of a strip can follow.
  if (const IfdEntry* tables = directory.Find(kJpegTables); tables && !tables->bytes.empty()) {
    shared_tables_.assign(tables->bytes.begin(), tables->bytes.end() - std::min(kMarkerBytes, tables->bytes.size()));
  }
  prefix_ = shared_tables_;
  return CheckFirstSegment(file, page);
}

RECERR JpegStreams::Stream(const File& file, const PageLayout& page, size_t segment, Bytes* stream) const {
  const Bytes data = ReadRange(file, page.offsets[segment], page.counts[segment]);
  *stream = prefix_;
  if (!rebuilt_) {
    // The prefix brings a start marker, so the strip's own is left out; without a prefix the strip
    // stays whole.
    const size_t start_marker = prefix_.empty() ? 0 : std::min(kMarkerBytes, data.size());
    stream->insert(stream->end(), data.begin() + start_marker, data.end());
    // A progressive frame is decoded whole before its first line: one of more lines than its strip or tile would cost
    // the work of a whole page for each of them.
    if (ReadFrame(*stream).lines > page.segment_height) {
      return Refuse(IMF_READ_ERR, "The JPEG frame does not fit its strip or tile!");
    }
    return REC_OK;
  }
  // Before the count lie two bytes of start marker, two of frame marker, two of length and one of
  // precision.
  constexpr size_t kLineCountPosition = 7;
  // The last strip may be shorter: 1000 lines in strips of 300 leave 100 for segment 3, stored as
  // the bytes 0 and 100.
  const uint64_t lines = std::min<uint64_t>(page.segment_height, page.height - segment * page.segment_height);
  (*stream)[kLineCountPosition] = static_cast<uint8_t>(lines >> 8);
  (*stream)[kLineCountPosition + 1] = static_cast<uint8_t>(lines);
  return AppendScanData(data, segment == 0, *stream);
}

}  // namespace velmora::tiff
