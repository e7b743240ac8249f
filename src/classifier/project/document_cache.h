// The cache of a project's classified files: their preprocessed and recognised pages, texts and word features, kept
// in the cache folder under a base name per file page, with a least-recently-used limit and an index file that
// outlives the project's opening.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "support/error.h"

namespace velmora::DC {

class DCProject;

// What of a cached page is outdated.
enum CacheStale : uint32_t {
  kStaleRecognition = 1u << 0,
  kStaleWordFeatures = 1u << 1,
  kStaleTextLineFeatures = 1u << 2,
};

inline constexpr char kCacheIndexName[] = "TestFiles.xml";

struct CacheEntry {
  std::string baseName;  // file name part of the source, ".", the page, ".", a number
  int stamp = 0;         // use stamp: the smallest is evicted first
  uint32_t stale = 0;
};

class DCDocumentCache {
 public:
  using Key = std::pair<std::string, int>;  // source path, page

  explicit DCDocumentCache(DCProject* project);

  // Makes folder + "/" + name the cache folder, creating it when missing.
  RECERR MakeFolder(const std::string& folder, const std::string& name);
  const std::string& Folder() const { return folder_; }
  RECERR LoadIndex();
  RECERR ReadIndex();
  RECERR WriteIndex();
  // Writes the index when it changed.
  void Flush();

  // The entry's path (folder + "/" + base name) and value; the entry counts as used.
  bool FindEntry(const std::string& path, int page, std::string* entryPath, CacheEntry** value);
  // A new or used entry for the file page; evicts the least recently used beyond the capacity.
  bool AddEntry(const std::string& path, int page, std::string& entryPath);
  void RemoveEntry(const std::string& path, int page);
  void MarkStale(uint32_t mask);
  void DeleteEntryFiles(const std::string& baseName);
  void DeleteWordFeatureFiles(const CacheEntry& entry);
  void DeleteTextLineFeatureFiles(const CacheEntry& entry);
  void SetDirty() { dirty_ = true; }
  void Clear();

  size_t EntryCount() const { return entries_.size(); }
  int Capacity() const { return capacity_; }
  int NextStamp() const { return stampCounter_; }

 private:
  void DeleteEntryFile(const CacheEntry& entry, const char* suffix);

  DCProject* project_;
  std::string folder_;
  bool loaded_ = false;
  int stampCounter_ = 0;
  int nextName_ = 0;
  int capacity_;
  uint32_t pendingStale_ = 0;
  std::map<Key, CacheEntry> entries_;
  bool dirty_ = false;
};

}  // namespace velmora::DC
