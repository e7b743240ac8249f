// The files that recognition writes for diagnosis when a _save_* tunable holds a name (see ExpandDebugFileName).
#pragma once

#include <string>

#include "core/tunables/array_tunable.h"

namespace velmora {

class CLetterCont;
class CPage;

// Zero suspends the dumps that are written for every page.
extern INT_THRESHOLD save_enable;

class DumpSwitch : public ARRAY_THRESHOLD {
 public:
  explicit DumpSwitch(const char* name) : ARRAY_THRESHOLD(name, nullptr, kLongestPattern) {}
  // Empty while the switch is off.
  std::string FileFor(const CPage& page) const;
  std::string FileFor(std::string_view page_path, int page_number) const;
  // False for the first dump after the switch was set.
  bool Appends() { return !is_changed(); }

 private:
  static constexpr unsigned kLongestPattern = 1024;
};

// The two switches that dump the letters at one stage: as a letter file, and as text.
class LetterDump {
 public:
  LetterDump(const char* letter_switch, const char* text_switch) : letters_(letter_switch), text_(text_switch) {}
  void Write(const CPage& page, const CLetterCont& letters);
  // For letters that belong to no page object: the name is made from the path and number given.
  void Write(std::string_view page_path, int page_number, const CLetterCont& letters);
  bool Enabled() const { return !letters_.empty() || !text_.empty(); }

 private:
  DumpSwitch letters_, text_;
};

// The zones and images that the engines are about to get.
void DumpEngineInput(CPage& page);
// The letters and the page, and its final zones. On the road of the engines save_enable also holds the text dump off.
enum class TextDump { kWhileSaveEnabled, kAlways };
void DumpResult(CPage& page, TextDump text = TextDump::kWhileSaveEnabled);
void DumpFinalZones(CPage& page);

// Holds the dump of the engines' input image off while it lives: a recognition that the library makes on its own
// behalf, such as a test reading during preprocessing, writes no image.
class EngineImageDumpPause {
 public:
  EngineImageDumpPause();
  ~EngineImageDumpPause();
  EngineImageDumpPause(const EngineImageDumpPause&) = delete;
  EngineImageDumpPause& operator=(const EngineImageDumpPause&) = delete;

 private:
  std::string saved_;
};

// Writes a copy of the page as a page file; nothing for an empty name.
void SaveDebugPage(const CPage& page, const std::string& path);

}  // namespace velmora
