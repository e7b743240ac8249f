// Zip archives and zlib streams. File opens a member by path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/error.h"

namespace velmora {

struct ZipPath {
  std::string archive;
  std::string member;
};

// Splits a path at the folder that is really a file; nothing when there is none.
std::optional<ZipPath> SplitZipPath(const std::string& path);

// The names of an archive's files, without those that would lead out of a folder ("../x", "/x"). Empty for a file that
// is no archive.
std::vector<std::string> ListZipMembers(const std::string& archive);

// Nothing when the member is missing or damaged. A member that is encrypted needs its password.
std::optional<Bytes> ReadZipMember(const std::string& archive, const std::string& member,
                                   const std::string& password = {});

// The first `size` bytes of the member, or all of a shorter one; only those are unpacked. Nothing when the member is
// missing or damaged.
std::optional<Bytes> ReadZipMemberStart(const std::string& archive, const std::string& member, size_t size);

struct ZipMemberStart {
  std::string member;
  Bytes start;
};

// The first `size` bytes of each member that ListZipMembers names, or all of a shorter one, through one opening of the
// archive; a member that is damaged is left out.
std::vector<ZipMemberStart> ReadZipMemberStarts(const std::string& archive, size_t size);

// Adds `content` to the archive as `member`, in place of a member of that name, creating the archive when it is
// missing. A password encrypts the member; without one it is only compressed.
[[nodiscard]] RECERR AddZipMember(const std::string& archive, const std::string& member, ByteSpan content,
                                  const std::string& password = {});

Bytes kRecStreamZip(ByteSpan plain);

// The most that `packed` bytes of zip or zlib data are taken to hold, as for zip members: data that unpacks to more
// is a bomb.
uint64_t MostUnpackedBytes(uint64_t packed);

// API_FILEFORMAT_ERR for a damaged stream, or one that holds more than `limit` bytes.
[[nodiscard]] RECERR kRecStreamUnZip(ByteSpan packed, Bytes* plain, size_t limit = size_t{1} << 30);

}  // namespace velmora
