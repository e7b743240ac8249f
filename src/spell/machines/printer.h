// Text sinks to which word machines print their patterns.
#pragma once

namespace velmora {

class PRINTER {
 public:
  virtual ~PRINTER() = default;
  virtual void putc(char c) = 0;
  // A character cut to its low 8 bits.
  virtual void putunicode(unsigned short c) { putc(static_cast<char>(c & 0xFF)); }
  virtual void putunicodes(const unsigned short* text) {
    for (; *text; ++text) putunicode(*text);
  }
  virtual void nputunicodes(int count, const unsigned short* text) {
    for (int i = 0; i < count; ++i) putunicode(text[i]);
  }
  virtual void puts(const char* text) {
    for (; *text; ++text) putc(*text);
  }
  virtual void nputs(int count, const char* text) {
    for (int i = 0; i < count; ++i) putc(text[i]);
  }
  virtual void putn(int number);
  virtual void freeze() {}
};

// Gathers what is printed into a string of its own.
class STRING_PRINTER : public PRINTER {
 public:
  STRING_PRINTER() = default;
  ~STRING_PRINTER() override { delete[] buffer_; }
  STRING_PRINTER(const STRING_PRINTER&) = delete;
  STRING_PRINTER& operator=(const STRING_PRINTER&) = delete;

  // A NUL is kept as '@'.
  void putc(char c) override;
  virtual int length() const { return length_; }
  // Copies the text and a NUL: length() + 1 bytes.
  virtual void fill(char* out) const;
  // A copy that the caller deletes with delete[].
  virtual char* new_string() const;
  // The text, valid until the next write.
  virtual const char* get_string();

 private:
  void make_room();

  char* buffer_ = nullptr;
  int capacity_ = 0;
  int length_ = 0;
};

}  // namespace velmora
