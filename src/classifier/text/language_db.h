// The per-language text databases of the classifier (meta words, stop words, n-grams and key phrases): one kind of
// data per language in memory, the built-in defaults of the languages that have some, a changed mark per language,
// and one file per language in the project folder holding the data as UTF-16 XML text.
#pragma once

#include <velmora/languages.h>

#include <list>
#include <map>
#include <string>
#include <utility>

#include "classifier/text/locales.h"
#include "classifier/text/project_files.h"
#include "support/paths.h"
#include "support/text.h"

namespace velmora::DC {

// The text of a language file after its byte-order mark, its line ends dropped; nothing when it cannot be read.
std::optional<std::u16string> ReadLanguageFileText(ProjectFiles& project, const std::string& path);
// Writes the text's code units after the byte-order mark that opening the file wrote. False when a step fails.
bool WriteLanguageFileText(ProjectFiles& project, const std::string& path, std::u16string_view text);
// The three-letter code in a language file's name ("stopwords_deu.lst" gives "deu"); empty when the name has none.
std::string LanguageCodeOfFile(std::string_view path);

template <class T>
class LangDependentConfigDB {
 public:
  using Defaults = std::list<std::pair<LANGUAGES, const T*>>;

  LangDependentConfigDB(ProjectFiles* project, Defaults defaults, const char* prefix, std::string folder)
      : prefix_(prefix), defaults_(std::move(defaults)), folder_(std::move(folder)), project_(project) {}
  LangDependentConfigDB(const LangDependentConfigDB&) = delete;
  LangDependentConfigDB& operator=(const LangDependentConfigDB&) = delete;
  virtual ~LangDependentConfigDB() = default;

  // False also when the file cannot be written whole, so that the caller does not take old data for saved.
  virtual bool SaveToFile(const char* path, const T& data) {
    if (!project_) return false;
    std::u16string xml;
    if (!ConvertDataToXml(data, xml)) return false;
    return WriteLanguageFileText(*project_, path, xml);
  }

  virtual bool LoadFromFile(const char* path, T& data) {
    if (!project_) return false;
    const std::optional<std::u16string> text = ReadLanguageFileText(*project_, path);
    if (!text) return false;
    if (ConvertXmlToData(*text, data)) return true;
    project_->AddLog(ProjectFiles::kDataFileProcess, ToUtf16(path));
    return false;
  }

  // Check and normalise, and order, data before they are stored; false refuses them.
  virtual bool CheckData(LANGUAGES /*language*/, T& /*data*/) { return true; }
  virtual bool SortData(T& /*data*/) { return true; }

  virtual const char* GetFileName(const std::string& code, std::string& out) {
    const std::string folder = folder_.empty() ? RmGetDllPath() : folder_;
    out = folder;
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    out.append(prefix_).append(code).append(".lst");
    return out.c_str();
  }
  virtual const char* GetFileName(LANGUAGES language, std::string& out) {
    char code[4] = {};
    if (!GetLanguageIsoCode(language, code)) code[0] = '\0';
    return GetFileName(std::string(code), out);
  }
  virtual const char* GetFileMask(std::string& out) { return GetFileName(std::string("*"), out); }

  // Writes the data as the language's file. The language stays marked changed unless the file was written whole, so
  // that a save that failed (a full disk, a read-only project) is tried again by the next one instead of reporting
  // success while the file still holds the old data.
  virtual bool SaveData(LANGUAGES language, const T& data) {
    std::string path;
    if (!SaveToFile(GetFileName(language, path), data)) return false;
    changed_[language] = false;
    return true;
  }

  virtual bool ArchiveFile(LANGUAGES language) {
    if (!project_) return false;
    std::string path;
    return !Failed(project_->ArchiveProjectFile(GetFileName(language, path)));
  }

  // Only the languages with defaults keep data, each marked changed.
  virtual void ResetAllToDefaults() {
    data_.clear();
    for (const auto& [language, defaults] : defaults_) SetData(language, *defaults);
  }

  virtual bool ResetToDefault(LANGUAGES language) {
    for (const auto& [default_language, defaults] : defaults_) {
      if (default_language == language) return SetData(language, *defaults);
    }
    return false;
  }

  // The project's files, then the defaults of every language that has no file; nothing is marked changed.
  virtual void Reload() {
    data_.clear();
    LoadAllFiles();
    for (const auto& [language, defaults] : defaults_) {
      if (!data_.contains(language)) SetData(language, *defaults);
    }
    for (auto& [language, changed] : changed_) changed = false;
  }

  virtual bool CopyData(LANGUAGES language, T& out) {
    const auto found = data_.find(language);
    if (found == data_.end()) return false;
    out = found->second;
    return true;
  }
  // Valid until the language's data are replaced or dropped.
  virtual T* GetData(LANGUAGES language) {
    const auto found = data_.find(language);
    return found == data_.end() ? nullptr : &found->second;
  }
  const T* GetData(LANGUAGES language) const {
    const auto found = data_.find(language);
    return found == data_.end() ? nullptr : &found->second;
  }

  // Stores a checked and sorted copy; the language is marked changed only when its data really change.
  virtual bool SetData(LANGUAGES language, const T& data) {
    T copy = data;
    if (!CheckData(language, copy) || !SortData(copy)) return false;
    const auto held = data_.find(language);
    if (held != data_.end() && held->second == copy) return true;
    data_.insert_or_assign(language, std::move(copy));
    changed_[language] = true;
    return true;
  }

  virtual bool Save(LANGUAGES language) {
    const auto held = data_.find(language);
    return held != data_.end() && SaveData(language, held->second);
  }

  virtual bool SaveChanged() {
    bool all = true;
    for (const auto& [language, data] : data_) {
      if (IsModified(language) && !SaveData(language, data)) all = false;
    }
    return all;
  }

  virtual bool ArchiveLanguageFile(LANGUAGES language) { return data_.contains(language) && ArchiveFile(language); }

  virtual bool ArchiveAllFiles() {
    bool all = true;
    for (const auto& [language, data] : data_) {
      if (!ArchiveFile(language)) all = false;
    }
    return all;
  }

  virtual bool ConvertDataToXml(const T& data, std::u16string& xml) = 0;
  virtual bool ConvertXmlToData(const std::u16string& xml, T& data) = 0;

  bool IsModified(LANGUAGES language) const {
    const auto mark = changed_.find(language);
    return mark != changed_.end() && mark->second;
  }
  ProjectFiles* GetProject() const { return project_; }
  const std::map<LANGUAGES, T>& AllData() const { return data_; }

 private:
  void LoadAllFiles() {
    if (!project_) return;
    std::string mask;
    for (const ProjectFiles::FoundFile& entry : project_->FindProjectFiles(GetFileMask(mask))) {
      if (entry.isFolder) continue;
      const std::string code = LanguageCodeOfFile(entry.path);
      LANGUAGES language = LANG_NO;
      if (code.empty() || !FindLanguage(code.c_str(), &language)) continue;
      T data{};
      if (LoadFromFile(entry.path.c_str(), data)) SetData(language, data);
    }
  }

  std::string prefix_;
  Defaults defaults_;
  std::string folder_;
  std::map<LANGUAGES, T> data_;
  ProjectFiles* project_;
  std::map<LANGUAGES, bool> changed_;
};

}  // namespace velmora::DC
