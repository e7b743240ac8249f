#include "classifier/project/document_cache.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <filesystem>
#include <system_error>

#include "classifier/project/locks.h"
#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "core/xml/xml_tree.h"
#include "core/xml/xml_writer.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/settings/setting.h"
#include "support/text.h"

namespace velmora::DC {
namespace {

CIntSetting sts_DCCacheSize("Kernel.DC.CacheSize", STS_HIDDEN, 20000);

// The names of the index file; the numbers are those that the project file's table gives the shared names.
enum IndexToken {
  kPathToken = 5,
  kPageToken = 6,
  kTestFilesToken = 47,
  kCacheToken = 48,
  kOrderToken = 49,
  kFlagsToken = 50,
  kFilesToken = 51,
  kFileToken = 52,
  kNextToken = 53,
};

constexpr std::array<XML_READER::TOKEN_ID, 9> kIndexTokens = {{
    {"Path", kPathToken},
    {"Page", kPageToken},
    {"TestFiles", kTestFilesToken},
    {"Cache", kCacheToken},
    {"Order", kOrderToken},
    {"Flags", kFlagsToken},
    {"Files", kFilesToken},
    {"File", kFileToken},
    {"Next", kNextToken},
}};

// The suffixes of an entry's cached feature files, after the project's decoration.
constexpr const char* kWordFeatureSuffixes[] = {"wlst", "sel"};
constexpr const char* kTextLineFeatureSuffix = "str";

// Stamps and name numbers are counted up from 0 and stored rebased; what lies beyond half the range was never
// written and would leave no room to count on.
constexpr int kLargestCount = INT_MAX / 2;

bool IsCount(int value) { return value >= 0 && value <= kLargestCount; }

std::string IndexPath(const std::string& folder) { return JoinPath(folder, kCacheIndexName); }

// The number that ends an entry's base name ("letter.tif.0.12" gives 12); -1 when it ends otherwise.
int NameNumber(std::string_view baseName) {
  const size_t dot = baseName.rfind('.');
  if (dot == std::string_view::npos) return -1;
  int number = -1;
  const std::string_view digits = baseName.substr(dot + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return error == std::errc() && end == digits.data() + digits.size() && number >= 0 ? number : -1;
}

}  // namespace

DCDocumentCache::DCDocumentCache(DCProject* project) : project_(project), capacity_(sts_DCCacheSize.Get()) {}

RECERR DCDocumentCache::MakeFolder(const std::string& folder, const std::string& name) {
  LockGuard guard(CacheLock());
  folder_ = folder + "/" + name;
  return EnsureFolder(folder_, false);
}

RECERR DCDocumentCache::LoadIndex() {
  LockGuard guard(CacheLock());
  if (loaded_) return REC_OK;
  if (folder_.empty()) {
    const RECERR made = MakeFolder(project_->GetPath(), kCacheFolderName);
    if (Failed(made)) return made;
  }
  const RECERR read = ReadIndex();
  loaded_ = true;
  if (pendingStale_ != 0) {
    const uint32_t pending = std::exchange(pendingStale_, 0);
    MarkStale(pending);
  }
  return read;
}

RECERR DCDocumentCache::ReadIndex() {
  if (folder_.empty()) return REC_OK;
  const std::string path = IndexPath(folder_);
  if (!FileExists(path)) return FILE_NOTFOUND_ERR;
  XMLDOM_READER reader(kIndexTokens);
  RETURN_IF_FAILED(reader.read(path));
  const DOM_ELEMENT* root = reader.root();
  if (root == nullptr || root->id != kTestFilesToken) return SetError(API_FILEFORMAT_ERR, path);
  // An index that lacks a required attribute leaves the cache empty.
  std::map<Key, CacheEntry> read;
  int next = 0;
  try {
    next = root->get_attr_value_int(kNextToken);
    if (!IsCount(next)) return SetError(API_FILEFORMAT_ERR, path);
    for (const DOM_ELEMENT* files = root->first_child; files != nullptr; files = files->next_sibling) {
      if (files->id != kFilesToken) continue;
      for (const DOM_ELEMENT* file = files->first_child; file != nullptr; file = file->next_sibling) {
        if (file->id != kFileToken) return SetError(API_FILEFORMAT_ERR, path);
        CacheEntry entry;
        entry.baseName = file->get_attr_value_u8str(kCacheToken);
        entry.stamp = file->get_attr_value_int(kOrderToken);
        if (!IsCount(entry.stamp)) return SetError(API_FILEFORMAT_ERR, path);
        const XML_READER::TOKEN* flags = file->has_attr(kFlagsToken);
        entry.stale = flags == nullptr ? 0 : static_cast<uint32_t>(flags->get_value_int());
        const Key key{file->get_attr_value_u8str(kPathToken), file->get_attr_value_int(kPageToken)};
        // The entry's files lie in the cache folder under its base name; a name that leads elsewhere is no entry.
        if (!IsPlainComponent(entry.baseName)) continue;
        // New entries are numbered on from the index's next number: it must lie beyond every number in use, or a
        // new page would take the files of a cached one.
        next = std::max(next, std::min(NameNumber(entry.baseName), kLargestCount) + 1);
        read[key] = std::move(entry);
      }
    }
    if (!IsCount(next)) return SetError(API_FILEFORMAT_ERR, path);
  } catch (const xml_exc&) {
    return SetError(API_FILEFORMAT_ERR, path);
  }
  entries_ = std::move(read);
  nextName_ = next;
  for (const auto& [key, entry] : entries_) {
    if (entry.stamp + 1 > stampCounter_) stampCounter_ = entry.stamp + 1;
  }
  return REC_OK;
}

RECERR DCDocumentCache::WriteIndex() {
  if (folder_.empty()) return REC_OK;
  // Stamps are stored rebased to start at 0, so they stay small over the life of the cache.
  int smallest = INT_MAX;
  for (const auto& [key, entry] : entries_) smallest = std::min(smallest, entry.stamp);
  XMLFileWriter writer(IndexPath(folder_), CODEPAGE::kUtf8);
  writer.StartBeginNode(u"TestFiles");
  writer.AddAttribute(u"Next", nextName_);
  writer.StopBeginNode(u"TestFiles");
  writer.BeginNode(u"Files");
  for (auto& [key, entry] : entries_) {
    entry.stamp -= smallest;
    writer.StartBeginNode(u"File");
    writer.AddAttribute(u"Path", std::string_view(key.first));
    writer.AddAttribute(u"Page", key.second);
    writer.AddAttribute(u"Cache", std::string_view(entry.baseName));
    writer.AddAttribute(u"Order", static_cast<unsigned>(entry.stamp));
    writer.AddAttribute(u"Flags", static_cast<unsigned>(entry.stale));
    writer.StopEmptyNode(u"File");
  }
  if (!entries_.empty()) stampCounter_ -= smallest;
  writer.EndNode(u"Files");
  writer.EndNode(u"TestFiles");
  return writer.Close();
}

void DCDocumentCache::Flush() {
  LockGuard guard(CacheLock());
  if (!dirty_) return;
  const SavedError keep;
  if (!Failed(WriteIndex())) dirty_ = false;
}

bool DCDocumentCache::FindEntry(const std::string& path, int page, std::string* entryPath, CacheEntry** value) {
  LockGuard guard(CacheLock());
  {
    const SavedError keep;
    (void)LoadIndex();
  }
  const auto found = entries_.find({path, page});
  if (found == entries_.end()) return false;
  if (entryPath != nullptr) *entryPath = folder_ + "/" + found->second.baseName;
  found->second.stamp = stampCounter_++;
  if (value != nullptr) *value = &found->second;
  return true;
}

bool DCDocumentCache::AddEntry(const std::string& path, int page, std::string& entryPath) {
  LockGuard guard(CacheLock());
  {
    const SavedError keep;
    (void)LoadIndex();
  }
  const Key key{path, page};
  auto found = entries_.find(key);
  if (found == entries_.end()) {
    CacheEntry entry{Format("%s.%d.%d", FileNameOf(path), page, nextName_++), 0, 0};
    found = entries_.emplace(key, std::move(entry)).first;
  }
  found->second.stamp = stampCounter_++;
  entryPath = folder_ + "/" + found->second.baseName;
  dirty_ = true;
  while (capacity_ >= 0 && entries_.size() > static_cast<size_t>(capacity_)) {
    auto oldest = entries_.begin();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if (entry->second.stamp < oldest->second.stamp) oldest = entry;
    }
    DeleteEntryFiles(oldest->second.baseName);
    entries_.erase(oldest);
  }
  return true;
}

void DCDocumentCache::RemoveEntry(const std::string& path, int page) {
  LockGuard guard(CacheLock());
  {
    const SavedError keep;
    (void)LoadIndex();
  }
  const auto found = entries_.find({path, page});
  if (found == entries_.end()) return;
  DeleteEntryFiles(found->second.baseName);
  entries_.erase(found);
  dirty_ = true;
}

void DCDocumentCache::MarkStale(uint32_t mask) {
  LockGuard guard(CacheLock());
  Trace(LogModule::kClassifier, "DeleteTextFeaturesFilesFromCacheFolder\n");
  {
    const SavedError keep;
    (void)LoadIndex();
  }
  if (!loaded_) {
    pendingStale_ |= mask;
    return;
  }
  bool changed = false;
  for (auto& [key, entry] : entries_) {
    if ((entry.stale & mask) != mask) changed = true;
    entry.stale |= mask;
  }
  if (changed) {
    dirty_ = true;
    Flush();
  }
}

void DCDocumentCache::DeleteEntryFiles(const std::string& baseName) {
  LockGuard guard(CacheLock());
  if (folder_.empty()) return;
  const std::string prefix = baseName + ".";
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder_, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (entry->is_directory(error)) continue;
    if (entry->path().filename().string().starts_with(prefix)) std::filesystem::remove(entry->path(), error);
  }
}

void DCDocumentCache::DeleteEntryFile(const CacheEntry& entry, const char* suffix) {
  const std::string path = Format("%s/%s.%s.%s", folder_, entry.baseName, project_->GetDecoration(), suffix);
  std::error_code error;
  std::filesystem::remove(path, error);
}

void DCDocumentCache::DeleteWordFeatureFiles(const CacheEntry& entry) {
  LockGuard guard(CacheLock());
  for (const char* suffix : kWordFeatureSuffixes) DeleteEntryFile(entry, suffix);
}

void DCDocumentCache::DeleteTextLineFeatureFiles(const CacheEntry& entry) {
  LockGuard guard(CacheLock());
  DeleteEntryFile(entry, kTextLineFeatureSuffix);
}

void DCDocumentCache::Clear() {
  LockGuard guard(CacheLock());
  {
    const SavedError keep;
    (void)LoadIndex();
  }
  entries_.clear();
  dirty_ = true;
  if (folder_.empty()) return;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder_, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (entry->is_directory(error)) continue;
    if (EqualsNoCase(entry->path().filename().string(), kCacheIndexName)) continue;
    std::filesystem::remove(entry->path(), error);
  }
}

}  // namespace velmora::DC
