// A pull reader for the library's own XML files and for HTML fragments. It knows no DOCTYPE, CDATA or namespaces.
#pragma once

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"
#include "support/error.h"

namespace velmora {

/// Thrown by the typed getters and by the tree's queries that must find something.
struct xml_exc : std::exception {
  enum Code { kMissing = -2, kMalformed = -4 };

  explicit xml_exc(Code code) : code(code) {}
  const char* what() const noexcept override {
    return code == kMissing ? "an XML element or attribute is missing" : "an XML value is malformed";
  }

  Code code;
};

class XML_READER {
 public:
  /// A row of the table that turns element and attribute names into ids.
  ///  - A first row with an empty name gives the id of text; without one, text other than white space is an error.
  ///  - A name that ends in "*" matches every name that begins so. "*" alone matches all, and ends the table.
  ///  - A row with a null name ends the table too, but none is needed.
  struct TOKEN_ID {
    const char* name;
    int id;
  };
  using Table = std::span<const TOKEN_ID>;

  /// The lookup over a table, which must outlive it.
  class IDENTIFY_TOKEN {
   public:
    explicit IDENTIFY_TOKEN(Table table);
    /// The row for `name`, or null. `remainder` receives what follows the prefix of a prefix row.
    const TOKEN_ID* identify(std::string_view name, std::string_view* remainder = nullptr) const;
    const TOKEN_ID* text_row() const { return text_row_; }

   private:
    std::vector<const TOKEN_ID*> exact_;  // sorted by name
    std::vector<const TOKEN_ID*> prefixes_;
    const TOKEN_ID* text_row_ = nullptr;
  };

  enum class MKL : uint8_t { kXml, kHtml };

  /// What get_element found; the negative values are errors, after which reading must stop.
  enum Item {
    kUnclosedInstruction = -3,
    kUnknownName = -2,
    kSyntaxError = -1,
    kText = 0,
    kStartTag = 1,
    kEndTag = 2,
    kEmptyTag = 3,
    kInstruction = 4,
    kEndOfDocument = 5,
  };

  /// A tag, a run of text or an attribute. It points into the reader's document.
  struct TOKEN {
    int id = 0;
    std::string_view text;       // a tag's name, raw text, or an attribute's raw value with its quotes
    std::string_view remainder;  // the end of a name that matched a prefix row
    MKL markup = MKL::kXml;
    bool is_attribute = false;

    /// The unescaped value as UTF-8, lying in the document or in `buffer`; nothing for a bad entity or an open quote.
    std::optional<std::string_view> get_value_u8str_poi(std::string& buffer) const;

    // These throw xml_exc::kMalformed.

    std::string get_value_u8str() const;
    /// Whether the value is only white space.
    bool is_value_empty() const;
    /// Decimal, hexadecimal after "0x" or octal after "0", cut to 32 bits.
    int get_value_int() const;
    int get_value_enum(Table table) const;
    /// Stores unsigned numbers of `elem_size` (1, 2 or 4) bytes and returns their count. They are fields of `width`
    /// characters, or separated by spaces or commas when `width` is 0. More than `max_count` is an error.
    int get_value_numarray(void* out, int max_count, int elem_size, int base, int width) const;
  };

  struct ELEMENT : TOKEN {
    std::vector<TOKEN> attributes;
  };

  /// One table serves elements and attributes; it must outlive the reader.
  explicit XML_READER(Table table) : names_(table) {}
  XML_READER(const XML_READER&) = delete;
  XML_READER& operator=(const XML_READER&) = delete;

  /// Replace the document by a file, a file's bytes (both may be UTF-16) or 8-bit text. In a file, a declared encoding
  /// must be the one its bytes are in (ISO-8859-1 is read too), and XML in 8 bits must be UTF-8. An HTML fragment is
  /// wrapped in a nameless element, which only a "*" row matches. With `decl`, a leading instruction must begin with
  /// "<" and that text, and is left for get_element; without, it must be an XML declaration. A bad start is
  /// API_FILEFORMAT_ERR.
  RECERR start(const std::string& path, const char* decl = nullptr, MKL kind = MKL::kXml);
  RECERR start_bytes(ByteSpan content, const char* decl = nullptr, MKL kind = MKL::kXml);
  RECERR start_mem(std::string_view text, const char* decl = nullptr, MKL kind = MKL::kXml);

  /// Reads the next item; comments are passed over.
  Item get_element(ELEMENT* element);
  bool at_end() const { return rest_.empty(); }

 private:
  // How the document's bytes were read; UTF-16 that is not whole characters is broken. Text handed over in memory is
  // the library's UTF-8 already, whatever its declaration says of where it came from.
  enum class SourceForm : uint8_t { kDecoded, kEightBit, kUtf8, kLatin1, kUtf16Little, kUtf16Big, kBroken };

  SourceForm ToUtf8Document(ByteSpan content);
  bool TakeDeclaredEncoding(std::string_view declared);
  bool HoldsItsEncoding() const;
  RECERR init(const char* decl, MKL kind);
  bool chk_declaration(const char* decl);
  Item ReadText(ELEMENT* element);
  Item ReadEndTag(ELEMENT* element);
  Item ReadTag(ELEMENT* element);
  bool Identify(std::string_view name, const IDENTIFY_TOKEN& names, TOKEN* token) const;
  std::optional<Item> get_attr_pair(const IDENTIFY_TOKEN& names, TOKEN* attribute);
  void SkipBlanksBeforeTag();
  bool SkipComment();
  bool spc_over();
  bool eq_over();
  bool Accept(std::string_view expected);
  std::string_view TakeName(std::string_view terminators);

  IDENTIFY_TOKEN names_;
  MKL kind_ = MKL::kXml;
  std::string document_;
  SourceForm source_ = SourceForm::kEightBit;
  std::string_view rest_;  // from the cursor to the end
};

}  // namespace velmora
