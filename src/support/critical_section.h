#pragma once

namespace velmora {

// The process-wide recursive locks that several layers share.
enum class Section {
  kPageLoading = 1,
  kCollections = 2,  // collection records, spell set-up and user dictionaries
  kPdfLibrary = 3,   // Poppler's process-wide set-up, which each PDF module and each copy of one carries
  kUiLanguage = 4,
  kSettingsDump = 5,
  kTemplateLibraries = 6,
  kWorkerSlots = 9,
  kVoting = 12,
};

// Holds one of them for a scope.
class SectionLock {
 public:
  explicit SectionLock(Section section);
  ~SectionLock();
  SectionLock(const SectionLock&) = delete;
  SectionLock& operator=(const SectionLock&) = delete;

 private:
  Section section_;
};

}  // namespace velmora
