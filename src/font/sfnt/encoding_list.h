// The character maps of one font: one encoding per usable cmap subtable, in the order of the cmap's records, each with
// the Unicode values of the font's glyph names, and the choice of the default one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "font/sfnt/encoding.h"
#include "font/sfnt/lazy.h"
#include "font/sfnt/serializable.h"
#include "font/sfnt/stream_sources.h"
#include "font/sfnt/table_loader.h"

namespace velmora::font {

struct EncodingListParameter {
  std::unique_ptr<ITableInputStreamSource> source;  // lists "cmap" and "post"
  rdp::ICommand<void, void>* command = nullptr;     // the font's; run before anything is read
};

class TrueTypeEncodingList : public ISerializable {
 public:
  using Encodings = std::vector<TrueTypeEncoding>;

  TrueTypeEncodingList();
  explicit TrueTypeEncodingList(EncodingListParameter& parameter);
  TrueTypeEncodingList(const TrueTypeEncodingList& other);
  TrueTypeEncodingList(TrueTypeEncodingList&& other) noexcept;
  TrueTypeEncodingList& operator=(const TrueTypeEncodingList& other);
  ~TrueTypeEncodingList() override;

  static void loadTable(const std::string& tag, ITableInputStreamSource& source, TableLoader& loader);
  bool init(const TableLoader& cmap, const TableLoader& post);
  void readCmapTable(const TableLoader& cmap, const TableLoader& post);
  static bool hasPostTable(const TableLoader& post);
  void readPostTable(const TableLoader& post);

  size_t getEncodingCount() const { return encodings_->size(); }
  const TrueTypeEncoding& getEncoding(size_t index) const;
  bool getEncoding(size_t index, TrueTypeEncoding& out) const;
  const TrueTypeEncoding& getEncoding(uint16_t platformID, uint16_t encodingID) const;
  bool getEncoding(uint16_t platformID, uint16_t encodingID, TrueTypeEncoding& out) const;
  Encodings::const_iterator findEncoding(uint16_t platformID, uint16_t encodingID) const;
  bool isEncodingAvailable(uint16_t platformID, uint16_t encodingID) const;
  size_t getEncodingIndex(uint16_t platformID, uint16_t encodingID) const;
  bool getEncodingIdentifier(size_t index, uint16_t& platformID, uint16_t& encodingID) const;
  // -1 when the font has no Windows Unicode or Macintosh Roman map.
  long getDefaultEncodingIndex() const;
  // Whether the font's UCS-4 map covers mostly characters above U+FFFF.
  bool isExtensionFont() const;

  bool operator==(const TrueTypeEncodingList& other) const { return *encodings_ == *other.encodings_; }
  bool operator!=(const TrueTypeEncodingList& other) const { return !(*this == other); }

  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;

 private:
  std::unique_ptr<Encodings> encodings_;
};

}  // namespace velmora::font
