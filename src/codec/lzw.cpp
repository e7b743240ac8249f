// Lempel-Ziv-Welch coding in the dialects of TIFF (most significant bit first, codes widened one code early) and GIF.
//
// A GIF stream is a TIFF-ordered stream with the bits of each byte and of each code reversed, so one bit reader and one
// bit writer serve both.
#include "codec/bit_streams.h"
#include "image/kernels/nibbles.h"

namespace velmora {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kTableSize = 1 << kMaxCodeBits;
constexpr int kMaxRootBits = 8;

uint32_t ReversedCode(uint32_t code, int length) {
  code = (code & 0x5555) << 1 | (code >> 1 & 0x5555);
  code = (code & 0x3333) << 2 | (code >> 2 & 0x3333);
  code = (code & 0x0F0F) << 4 | (code >> 4 & 0x0F0F);
  return __builtin_bswap16(static_cast<uint16_t>(code)) >> (16 - length);
}

// The numbering of codes, which both directions keep in step.
struct CodeSpace {
  explicit CodeSpace(const CODEC_LZW_INFO& lzw)
      : gif(lzw.lzwVariant == LZW_GIF), root_bits(std::min<int>(lzw.rootBits, kMaxRootBits)) {
    Clear();
  }
  static bool IsValid(const CODEC_LZW_INFO& lzw) {
    return lzw.lzwVariant <= LZW_TIFF12 && lzw.rootBits >= 1 && lzw.rootBits <= kMaxRootBits;
  }

  uint32_t ClearCode() const { return 1u << root_bits; }
  uint32_t EndCode() const { return ClearCode() + 1; }
  void Clear() {
    next = EndCode() + 1;
    width = root_bits + 1;
  }
  // `lead` is the number of entries by which this side's table is ahead of the decoder's.
  void CountEntry(uint32_t lead) {
    ++next;
    if (next - lead + !gif >= 1u << width && width < kMaxCodeBits) ++width;
  }

  bool gif;
  int root_bits;
  uint32_t next = 0;
  int width = 0;
};

// Every string of the table has been put out before, so an entry is a place in the output since the last clear code,
// and decoding a code is one forward copy.
class ClzwDecoder final : public Decoder {
 public:
  explicit ClzwDecoder(const CODEC_INFO& info)
      : codes_(info.params.lzw),
        packs_bits_(codes_.gif && info.params.lzw.dataBits == 1),
        input_(info, (info.params.lzw.fillOrder == CODEC_LSB_FIRST) != codes_.gif),
        history_(kRootArea + kLongestCopy) {
    for (uint32_t root = 0; root < codes_.ClearCode(); ++root) {
      history_[root] = static_cast<uint8_t>(root);
      table_[root] = {root, 1};
    }
  }

  RECERR Start(CODEC_INFO& info) override {
    info.outBits = info.params.lzw.dataBits;
    return CodeSpace::IsValid(info.params.lzw) ? REC_OK : IMF_CODEC_ERR;
  }

  RECERR GetData(uint8_t* target, uint32_t count, uint32_t& done) override {
    if (packs_bits_) std::fill_n(target, (size_t{count} + 7) / 8, 0);
    while (done < count && (read_ < end_ || !ended_)) {
      if (read_ == end_) Decode(std::min(count - done, kLargestBatch));
      const uint32_t piece = std::min(count - done, end_ - read_);
      Deliver(target, done, piece);
      read_ += piece;
      done += piece;
    }
    if (!packs_bits_) std::fill(target + done, target + count, 0);
    return REC_OK;
  }

  void Reinit() override {
    input_.Reset();
    read_ = end_;
    clear_due_ = true;
    ended_ = false;
  }

 private:
  struct String {
    uint32_t start = 0;
    uint32_t length = 0;
  };
  static constexpr uint32_t kCopyStep = 16;
  static constexpr uint32_t kRootArea = 256 + kCopyStep;
  static constexpr uint32_t kLongestCopy = kTableSize + kCopyStep;
  static constexpr uint32_t kLargestBatch = 1 << 16;

  void Deliver(uint8_t* line, uint32_t at, uint32_t count) const {
    const uint8_t* symbols = history_.data() + read_;
    if (!packs_bits_) return void(std::memcpy(line + at, symbols, count));
    for (uint32_t i = 0; i < count; ++i) {
      if (symbols[i] != 0) SetRowBit(line, static_cast<int>(at + i));
    }
  }

  // Forgets the output that no entry refers to. All of it has been delivered.
  void Rewind() {
    if (clear_due_) {
      codes_.Clear();
      previous_ = {};
      end_ = kRootArea;
      clear_due_ = false;
    } else if (codes_.next == kTableSize) {
      end_ = table_.back().start + table_.back().length;
    }
    read_ = end_;
  }

  // Adds at least `wanted` symbols to the history, unless a clear code or the end comes first.
  void Decode(uint32_t wanted) {
    Rewind();
    const uint32_t goal = end_ + wanted;
    if (history_.size() < goal + kLongestCopy) history_.resize(2 * size_t{goal} + kLongestCopy);
    uint8_t* const history = history_.data();
    CodeSpace codes = codes_;
    String previous = previous_;
    uint32_t end = end_;
    while (end < goal) {
      uint32_t code = input_.Read(codes.width);
      if (codes.gif) code = ReversedCode(code, codes.width);
      if (input_.Exhausted() || code == codes.EndCode() || (code >= codes.next && previous.length == 0)) {
        ended_ = true;
        break;
      }
      if (code == codes.ClearCode()) {
        clear_due_ = true;
        break;
      }
      if (previous.length != 0 && codes.next < kTableSize) {
        code = std::min(code, codes.next);
        table_[codes.next] = {previous.start, previous.length + 1};
        codes.CountEntry(0);
      }
      const String string = table_[code];
      Copy(history + string.start, history + end, string.length);
      previous = {end, string.length};
      end += string.length;
    }
    codes_ = codes;
    previous_ = previous;
    end_ = end;
  }

  // May write beyond `length`. The newest string ends with its own first symbol, which this very copy writes.
  static void Copy(const uint8_t* from, uint8_t* to, uint32_t length) {
    const bool overlaps = from + length > to;
    for (uint32_t i = 0; i < length; i += kCopyStep) {
      uint8_t step[kCopyStep];
      std::memcpy(step, from + i, kCopyStep);
      std::memcpy(to + i, step, kCopyStep);
    }
    if (overlaps) to[length - 1] = from[0];
  }

  CodeSpace codes_;
  const bool packs_bits_;
  BitReader input_;
  std::array<String, kTableSize> table_;
  String previous_;
  Bytes history_;  // the root symbols, then the output
  uint32_t read_ = kRootArea;
  uint32_t end_ = kRootArea;
  bool clear_due_ = false;
  bool ended_ = false;
};

class ClzwEncoder final : public Encoder {
 public:
  explicit ClzwEncoder(const CODEC_INFO& info) : lzw_(info.params.lzw), codes_(lzw_), output_(info) {}

  RECERR Start() override {
    const bool known_depth = lzw_.dataBits == 1 || lzw_.dataBits == 4 || lzw_.dataBits == 8;
    const bool valid = CodeSpace::IsValid(lzw_) && known_depth && lzw_.dataBits <= lzw_.rootBits;
    return valid ? REC_OK : IMF_CODEC_ERR;
  }

  RECERR PutData(const uint8_t* source, uint32_t count, uint32_t& done) override {
    for (ByteSpan rest = Symbols(source, count); !rest.empty();) {
      if (prefix_ == kNoPrefix) {
        StartTable();
        prefix_ = rest.front();
        rest = rest.subspan(1);
      }
      rest = rest.subspan(EncodeUntilFull(rest));
    }
    const size_t stored = bits_.Stored().size();
    if (stored >= kCodedBlockBytes && !Flush(stored - stored % kGifBlockBytes)) return IMF_CODEC_ERR;
    done = output_.Total();
    return REC_OK;
  }

  RECERR Finish(uint32_t& total) override {
    if (prefix_ != kNoPrefix) {
      PutCode(prefix_);
      codes_.CountEntry(1);  // the decoder makes one, and may read the end code a bit wider
    }
    PutCode(codes_.EndCode());
    bits_.Align();
    if (!Flush(bits_.Stored().size())) return IMF_CODEC_ERR;
    total = output_.Total();
    return REC_OK;
  }

 private:
  static constexpr uint32_t kNoPrefix = UINT32_MAX;
  static constexpr size_t kGifBlockBytes = 255;
  static constexpr int kHashBits = 14;
  static constexpr uint32_t kHashMask = (1 << kHashBits) - 1;

  ByteSpan Symbols(const uint8_t* line, uint32_t count) {
    if (lzw_.dataBits == 8) return {line, count};
    unpacked_.resize(count);
    for (int x = 0; x < static_cast<int>(count); ++x) {
      unpacked_[x] = lzw_.dataBits == 1 ? IsBitSet(line, x) : GetNibble(line, x);
    }
    return unpacked_;
  }

  void PutCode(uint32_t code) { bits_.Put(codes_.gif ? ReversedCode(code, codes_.width) : code, codes_.width); }

  void StartTable() {
    PutCode(codes_.ClearCode());
    codes_.Clear();
    slots_.fill(0);
  }

  // Returns the number of symbols taken.
  size_t EncodeUntilFull(ByteSpan symbols) {
    const uint32_t full = codes_.gif ? kTableSize : kTableSize - 2;
    uint32_t prefix = prefix_;
    for (size_t i = 0; i < symbols.size(); ++i) {
      const uint32_t symbol = symbols[i];
      const uint32_t key = symbol << kMaxCodeBits | prefix;
      uint32_t slot = (symbol * 0x9E3779B1u >> (32 - kHashBits)) ^ (prefix << 2);
      while (slots_[slot] != 0 && slots_[slot] >> kMaxCodeBits != key) slot = (slot + 1) & kHashMask;
      if (slots_[slot] != 0) {
        prefix = slots_[slot] % kTableSize;
        continue;
      }
      slots_[slot] = key << kMaxCodeBits | codes_.next;
      PutCode(prefix);
      codes_.CountEntry(1);
      prefix = symbol;
      if (codes_.next == full) {
        PutCode(symbol);
        prefix_ = kNoPrefix;
        return i + 1;
      }
    }
    prefix_ = prefix;
    return symbols.size();
  }

  bool Flush(size_t count) {
    const std::span<uint8_t> bytes = bits_.Stored().first(count);
    const bool written = output_.Write(codes_.gif ? AsGifBlocks(bytes) : ByteSpan(bytes));
    bits_.Discard(count);
    return written;
  }

  ByteSpan AsGifBlocks(std::span<uint8_t> bytes) {
    ReverseBitOrder(bytes);
    blocks_.clear();
    for (size_t at = 0; at < bytes.size(); at += kGifBlockBytes) {
      const size_t size = std::min(kGifBlockBytes, bytes.size() - at);
      blocks_.push_back(static_cast<uint8_t>(size));
      blocks_.insert(blocks_.end(), bytes.begin() + at, bytes.begin() + at + size);
    }
    return blocks_;
  }

  const CODEC_LZW_INFO lzw_;
  CodeSpace codes_;
  CodedOutput output_;
  BitWriter bits_;
  uint32_t prefix_ = kNoPrefix;                // the string matched so far; none before a clear code
  std::array<uint32_t, kHashMask + 1> slots_;  // last symbol, prefix and code of each string; 0 when free
  Bytes unpacked_;
  Bytes blocks_;
};

}  // namespace

std::unique_ptr<Decoder> NewLzwDecoder(const CODEC_INFO& info) { return std::make_unique<ClzwDecoder>(info); }
std::unique_ptr<Encoder> NewLzwEncoder(const CODEC_INFO& info) { return std::make_unique<ClzwEncoder>(info); }

}  // namespace velmora
