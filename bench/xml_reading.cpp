// Reading XML documents in each of the encodings the reader takes, and the cost of a declaration that a hostile file
// fills with namings of its encoding: refused at the second, it costs no more than the document's size.
#include <benchmark/benchmark.h>

#include <string>

#include "core/xml/xml_tree.h"
#include "support/text.h"

namespace velmora {
namespace {

enum Id { kText, kAny };
constexpr XML_READER::TOKEN_ID kAnyNames[] = {{"", kText}, {"*", kAny}};

std::string Body(int items, bool ascii = false) {
  std::string body = "<doc>";
  for (int i = 0; i < items; ++i) {
    body += ascii ? "<item v='cafe'>ue ss " : "<item v='caf\xC3\xA9'>\xC3\xBC\xC3\x9F ";
    body += std::to_string(i) + "</item>";
  }
  return body + "</doc>";
}

ByteSpan BytesOf(const std::string& text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

void Read(benchmark::State& state, const std::string& document) {
  for (auto _ : state) {
    XMLDOM_READER reader(kAnyNames);
    benchmark::DoNotOptimize(reader.read_bytes(BytesOf(document)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
}

void Utf8Document(benchmark::State& state) {
  Read(state, "<?xml version='1.0' encoding='UTF-8'?>" + Body(static_cast<int>(state.range(0))));
}
BENCHMARK(Utf8Document)->Arg(1000)->Arg(100000);

void Utf16Document(benchmark::State& state) {
  const std::u16string wide =
      ToUtf16("<?xml version='1.0' encoding='UTF-16'?>" + Body(static_cast<int>(state.range(0))));
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : wide) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  Read(state, bytes);
}
BENCHMARK(Utf16Document)->Arg(1000)->Arg(100000);

void Latin1Document(benchmark::State& state) {
  std::string body = Body(static_cast<int>(state.range(0)));
  std::string latin1;
  for (std::string_view rest = body; !rest.empty();) latin1 += static_cast<char>(TakeCharacter(rest));
  Read(state, "<?xml version='1.0' encoding='ISO-8859-1'?>" + latin1);
}
BENCHMARK(Latin1Document)->Arg(1000)->Arg(100000);

// A document of 100000 items in ASCII, which any 8-bit encoding reads alike, whose declaration names an 8-bit encoding
// the given number of times.
void EncodingNamedOver(benchmark::State& state) {
  std::string declaration = "<?xml version='1.0'";
  for (int64_t i = 0; i < state.range(0); ++i) declaration += " encoding='windows-1252'";
  Read(state, declaration + "?>" + Body(100000, true));
}
BENCHMARK(EncodingNamedOver)->Arg(1)->Arg(100)->Arg(10000);

}  // namespace
}  // namespace velmora
