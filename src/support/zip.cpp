#include "support/zip.h"

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "support/scope_exit.h"

namespace velmora {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kMaxMemberBytes = size_t{1} << 30;
// A member may unpack to this much whatever it packs to, and beyond it to this many times its packed bytes: text,
// tables and pages pack far less tightly, while a member that claims more is a zip bomb.
constexpr uint64_t kAlwaysUnpackedBytes = uint64_t{16} << 20;
constexpr uint64_t kMostUnpackedPerPackedByte = 256;

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

// Whether the members' packed bytes, added up, fit in the archive. Members that share their packed data, which no
// archive writer makes, let a few kilobytes unpack to gigabytes, each member within its own bounds.
bool MembersFitArchive(zip_t* zip, const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  const uint64_t archive_bytes = static_cast<uint64_t>(status.st_size);
  uint64_t packed = 0;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stated;
    zip_stat_init(&stated);
    if (zip_stat_index(zip, i, 0, &stated) != 0 || !(stated.valid & ZIP_STAT_COMP_SIZE)) continue;
    if (stated.comp_size > archive_bytes - packed) return false;
    packed += stated.comp_size;
  }
  return true;
}

Archive OpenArchive(const std::string& path) {
  Archive zip(zip_open(path.c_str(), ZIP_RDONLY, nullptr), zip_discard);
  if (zip && !MembersFitArchive(zip.get(), path)) zip.reset();
  return zip;
}

bool StaysInsideFolder(const std::string& name) {
  return !name.starts_with('/') && name.find('\\') == std::string::npos &&
         ("/" + name + "/").find("/../") == std::string::npos;
}

}  // namespace

std::optional<ZipPath> SplitZipPath(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) break;
    if (S_ISREG(status.st_mode)) return ZipPath{std::move(folder), path.substr(slash + 1)};
  }
  return std::nullopt;
}

namespace {

std::vector<std::string> MemberNames(zip_t* zip) {
  std::vector<std::string> names;
  for (zip_int64_t i = 0; zip && i < zip_get_num_entries(zip, 0); ++i) {
    const char* name = zip_get_name(zip, i, 0);
    if (name && StaysInsideFolder(name) && !std::string_view(name).ends_with('/')) names.emplace_back(name);
  }
  return names;
}

// The member's bytes up to `limit`. A member that holds more gives nothing when `whole` is asked for, else its first
// `limit` bytes, of which no more is unpacked than they need.
std::optional<Bytes> Unpack(zip_t* zip, const std::string& member, size_t limit, bool whole) {
  if (!zip || !StaysInsideFolder(member)) return std::nullopt;
  const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(zip, member.c_str(), 0), zip_fclose);
  if (!file) return std::nullopt;
  zip_stat_t stated;
  zip_stat_init(&stated);
  if (zip_stat(zip, member.c_str(), 0, &stated) != 0 || !(stated.valid & ZIP_STAT_SIZE) ||
      !(stated.valid & ZIP_STAT_COMP_SIZE)) {
    return std::nullopt;
  }
  // A member unpacks to no more than it states, and a whole one states no more than its packed bytes can hold.
  if (whole && stated.size > kAlwaysUnpackedBytes && stated.size / kMostUnpackedPerPackedByte > stated.comp_size) {
    return std::nullopt;
  }
  if (stated.size < limit) {
    limit = static_cast<size_t>(stated.size);
    whole = true;
  }

  // The size that the archive states is not trusted: the buffer grows with what really comes out.
  for (Bytes content; content.size() <= limit;) {
    const size_t filled = content.size();
    const size_t wanted = whole ? kChunkBytes : std::min(kChunkBytes, limit - filled);
    if (wanted == 0) return content;
    content.resize(filled + wanted);
    const zip_int64_t count = zip_fread(file.get(), content.data() + filled, wanted);
    if (count < 0) break;
    content.resize(filled + count);
    if (count == 0) return content;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ListZipMembers(const std::string& archive) { return MemberNames(OpenArchive(archive).get()); }

std::optional<Bytes> ReadZipMember(const std::string& archive, const std::string& member, const std::string& password) {
  const Archive zip = OpenArchive(archive);
  if (zip && !password.empty()) zip_set_default_password(zip.get(), password.c_str());
  return Unpack(zip.get(), member, kMaxMemberBytes, true);
}

std::optional<Bytes> ReadZipMemberStart(const std::string& archive, const std::string& member, size_t size) {
  return Unpack(OpenArchive(archive).get(), member, size, false);
}

std::vector<ZipMemberStart> ReadZipMemberStarts(const std::string& archive, size_t size) {
  const Archive zip = OpenArchive(archive);
  std::vector<ZipMemberStart> starts;
  for (std::string& name : MemberNames(zip.get())) {
    if (std::optional<Bytes> start = Unpack(zip.get(), name, size, false))
      starts.push_back({std::move(name), std::move(*start)});
  }
  return starts;
}

RECERR AddZipMember(const std::string& archive, const std::string& member, ByteSpan content,
                    const std::string& password) {
  if (!StaysInsideFolder(member)) return SetError(API_PARAMETER_ERR, member);
  int failure = 0;
  Archive zip(zip_open(archive.c_str(), ZIP_CREATE, &failure), zip_discard);
  if (!zip) return SetError(FILE_OPEN_ERR, archive);
  zip_source_t* source = zip_source_buffer(zip.get(), content.data(), content.size(), 0);
  if (source == nullptr) return SetError(MEM_NOMEMORY_ERR, archive);
  const zip_int64_t index = zip_file_add(zip.get(), member.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return SetError(FILE_WRITE_ERR, archive);
  }
  if (!password.empty() && zip_file_set_encryption(zip.get(), index, ZIP_EM_AES_256, password.c_str()) != 0) {
    return SetError(FILE_WRITE_ERR, archive);
  }
  // Closing writes the archive; the content is read only then, so it must still be there.
  if (zip_close(zip.get()) != 0) return SetError(FILE_WRITE_ERR, archive);
  zip.release();
  return REC_OK;
}

uint64_t MostUnpackedBytes(uint64_t packed) {
  return std::max(kAlwaysUnpackedBytes, packed * kMostUnpackedPerPackedByte);
}

Bytes kRecStreamZip(ByteSpan plain) {
  uLongf size = compressBound(plain.size());
  Bytes packed(size);
  if (compress(packed.data(), &size, plain.data(), plain.size()) != Z_OK) throw std::bad_alloc();
  packed.resize(size);
  return packed;
}

RECERR kRecStreamUnZip(ByteSpan packed, Bytes* plain, size_t limit) {
  plain->clear();
  if (packed.size() > UINT32_MAX) return SetError(API_FILEFORMAT_ERR);
  z_stream stream{.next_in = const_cast<Bytef*>(packed.data()), .avail_in = static_cast<uInt>(packed.size())};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  const ScopeExit end([&] { inflateEnd(&stream); });

  int status = Z_OK;
  while (status == Z_OK && stream.total_out <= limit) {
    plain->resize(stream.total_out + kChunkBytes);
    stream.next_out = plain->data() + stream.total_out;
    stream.avail_out = kChunkBytes;
    status = inflate(&stream, Z_NO_FLUSH);
  }
  const bool whole = status == Z_STREAM_END && stream.total_out <= limit;
  plain->resize(whole ? stream.total_out : 0);
  return whole ? REC_OK : SetError(API_FILEFORMAT_ERR);
}

}  // namespace velmora
