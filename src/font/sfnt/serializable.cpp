/*
 * Turns stream failures into exceptions and reads counts and texts so that a damaged length is
 * refused before memory is allocated for it.
 */
#include "font/sfnt/serializable.h"

namespace velmora::font {

void CheckWritten(const std::ostream& out) {
  if (out.fail() || out.bad()) throw SerializationException();
}

// Reaching the end exactly is no failure; only a short read is.
void CheckRead(const std::istream& in) {
  if (in.fail() || in.bad()) throw DeserializationException();
}

void WriteText(std::ostream& out, const std::string& text) {
  WriteValue(out, static_cast<uint32_t>(text.size()));
  if (!text.empty()) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  CheckWritten(out);
}

std::string ReadText(std::istream& in) {
  const uint32_t length = ReadCount(in, 1);
  std::string text(length, '\0');
  if (length != 0) in.read(text.data(), length);
  CheckRead(in);
  return text;
}

uint64_t BytesLeft(std::istream& in) {
  const std::streampos here = in.tellg();
  // A failed stream has no position and counts as empty, so ReadCount refuses any count but 0.
  if (here < 0) return 0;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  return end > here ? static_cast<uint64_t>(end - here) : 0;
}

uint32_t ReadCount(std::istream& in, uint64_t element_size) {
  const auto count = ReadValue<uint32_t>(in);
  // A damaged cache can announce any length: refuse one that the rest of the stream cannot hold.
  if (count != 0 && element_size != 0 && count > BytesLeft(in) / element_size) {
    // Leaves the stream failed too, so later checked reads also throw. With 19 bytes left and
    // 4-byte elements, 19 / 4 = 4, so a count of 5 ends here.
    in.setstate(std::ios::failbit);
    throw DeserializationException();
  }
  return count;
}

}  // namespace velmora::font
