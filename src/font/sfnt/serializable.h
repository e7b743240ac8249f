// The interface of every font value that the font-list cache stores, and the stream form they share: each value is
// written as its bytes, little-endian, at its declared width; a variable-length list is a u32 count and its elements; a
// text is a u32 byte count and its bytes. No field is tagged or versioned: a reader reads exactly what the writer
// wrote.
#pragma once

#include <cstdint>
#include <exception>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

namespace velmora::font {

class SerializationException : public std::exception {
 public:
  const char* what() const noexcept override { return "Serialization failed!"; }
};

class DeserializationException : public std::exception {
 public:
  const char* what() const noexcept override { return "Deserialization failed!"; }
};

class ISerializable {
 public:
  virtual void serialize(std::ostream& out) const = 0;
  virtual void deserialize(std::istream& in) = 0;
  virtual ~ISerializable() = default;

 protected:
  ISerializable() = default;
  ISerializable(const ISerializable&) = default;
  ISerializable& operator=(const ISerializable&) = default;
};

// Throws SerializationException when the stream has failed.
void CheckWritten(const std::ostream& out);
// Throws DeserializationException when the stream has failed.
void CheckRead(const std::istream& in);

// One number in the stream form, checked after the write or read.
template <class T>
void WriteValue(std::ostream& out, T value) {
  static_assert(std::is_arithmetic_v<T>);
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
  CheckWritten(out);
}

template <class T>
T ReadValue(std::istream& in) {
  static_assert(std::is_arithmetic_v<T>);
  T value{};
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  CheckRead(in);
  return value;
}

void WriteText(std::ostream& out, const std::string& text);
std::string ReadText(std::istream& in);

// The bytes left between the read position and the end of a seekable stream; lets a reader refuse a count that the
// stream cannot hold before it allocates for it.
uint64_t BytesLeft(std::istream& in);

// Reads a u32 element count and checks that `element_size` bytes per element can follow.
uint32_t ReadCount(std::istream& in, uint64_t element_size);

}  // namespace velmora::font
