// Where the font reader gets its bytes after the first pass over a font: sources that hand out a fresh stream on
// request, over the whole font or positioned at one named table. File sources keep only a path and where each table
// lies; memory sources keep a copy. A reader opens a table's stream, reads the table's length of bytes, then removes
// the table, so that each table is read at most once.
#pragma once

#include <cstdint>
#include <istream>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace velmora::font {

// Where one table lies in the font file. A table that the font lacks has offset 0 and length 0.
struct TableRecord {
  std::string tag;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Opens a font file for binary reading: a file on disk or a member of an archive. Throws CantOpenFontFileException.
std::unique_ptr<std::istream> OpenFontFile(const std::string& fileName);

class IInputStreamSource {
 public:
  virtual std::unique_ptr<std::istream> createStream() = 0;
  virtual ~IInputStreamSource() = default;
};

class FileInputStreamSource : public IInputStreamSource {
 public:
  explicit FileInputStreamSource(std::string fileName) : fileName_(std::move(fileName)) {}
  std::unique_ptr<std::istream> createStream() override;

 private:
  std::string fileName_;
};

class MemoryInputStreamSource : public IInputStreamSource {
 public:
  MemoryInputStreamSource(const char* data, size_t size);
  // Reads the stream whole; throws CantReadFromStreamException.
  explicit MemoryInputStreamSource(std::istream& in);
  std::unique_ptr<std::istream> createStream() override;

 private:
  std::vector<char> bytes_;
};

class ITableInputStreamSource {
 public:
  // Null when no listed table has the tag.
  virtual std::unique_ptr<std::istream> createTableStream(const std::string& tag) = 0;
  virtual uint32_t getTableLength(const std::string& tag) = 0;
  virtual void removeTable(const std::string& tag) = 0;
  virtual ~ITableInputStreamSource() = default;
};

class TableFileInputStreamSource : public ITableInputStreamSource {
 public:
  explicit TableFileInputStreamSource(std::string fileName) : fileName_(std::move(fileName)) {}
  void addTable(const TableRecord& record) { tables_.push_back(record); }
  void swap(TableFileInputStreamSource& other) noexcept;

  std::unique_ptr<std::istream> createTableStream(const std::string& tag) override;
  uint32_t getTableLength(const std::string& tag) override;
  void removeTable(const std::string& tag) override;

 private:
  std::string fileName_;
  std::list<TableRecord> tables_;
};

class TableMemoryInputStreamSource : public ITableInputStreamSource {
 public:
  // Copies the table's bytes from the font stream now, as far as they lie inside the stream.
  void addTable(std::istream& font, const TableRecord& record);
  void swap(TableMemoryInputStreamSource& other) noexcept { tables_.swap(other.tables_); }

  std::unique_ptr<std::istream> createTableStream(const std::string& tag) override;
  uint32_t getTableLength(const std::string& tag) override;
  void removeTable(const std::string& tag) override;

 private:
  struct Entry {
    std::string tag;
    uint32_t length = 0;
    std::vector<char> bytes;
  };
  std::list<Entry> tables_;
};

}  // namespace velmora::font
