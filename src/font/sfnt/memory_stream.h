// A read-only input stream over bytes that it does not own, so that a table copied into memory is read in place.
#pragma once

#include <istream>
#include <streambuf>
#include <vector>

namespace velmora::rdp {

template <class Char>
class memorybuf : public std::basic_streambuf<Char> {
 public:
  using Base = std::basic_streambuf<Char>;
  using typename Base::int_type;
  using typename Base::off_type;
  using typename Base::pos_type;
  using typename Base::traits_type;

  memorybuf(const Char* begin, const Char* end) {
    Char* first = const_cast<Char*>(begin);
    this->setg(first, first, const_cast<Char*>(end));
  }

 protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override {
    if (!InputOnly(which)) return pos_type(off_type(-1));
    off_type base = 0;
    switch (direction) {
      case std::ios_base::beg: base = 0; break;
      case std::ios_base::cur: base = this->gptr() - this->eback(); break;
      case std::ios_base::end: base = Size(); break;
      default: return pos_type(off_type(-1));
    }
    return MoveTo(base + offset);
  }

  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    if (!InputOnly(which)) return pos_type(off_type(-1));
    return MoveTo(off_type(position));
  }

  int_type underflow() override {
    if (this->gptr() == this->egptr()) return traits_type::eof();
    return traits_type::to_int_type(*this->gptr());
  }

 private:
  static bool InputOnly(std::ios_base::openmode which) {
    return (which & std::ios_base::in) && !(which & std::ios_base::out);
  }
  off_type Size() const { return this->egptr() - this->eback(); }
  pos_type MoveTo(off_type position) {
    if (position < 0 || position > Size()) return pos_type(off_type(-1));
    this->setg(this->eback(), this->eback() + position, this->egptr());
    return pos_type(position);
  }
};

template <class Char>
class basic_imemorystream : public std::basic_istream<Char> {
 public:
  basic_imemorystream(const Char* begin, const Char* end) : std::basic_istream<Char>(nullptr), buffer_(begin, end) {
    this->init(&buffer_);
  }

 private:
  memorybuf<Char> buffer_;
};

// A memory stream that owns its bytes, for a font file that is a member of an archive.
class owned_imemorystream : private std::vector<char>, public basic_imemorystream<char> {
 public:
  explicit owned_imemorystream(std::vector<char> bytes)
      : std::vector<char>(std::move(bytes)),
        basic_imemorystream<char>(std::vector<char>::data(), std::vector<char>::data() + std::vector<char>::size()) {}
};

}  // namespace velmora::rdp
