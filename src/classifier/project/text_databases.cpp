// The project's languages and text databases: read and written as XML text by the host, saved with the project,
// packed into its export, and the word features that a change makes outdated.
#include <velmora/recognition.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "classifier/project/document_cache.h"
#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/text/text_processor.h"
#include "support/paths.h"
#include "support/thread_state.h"

namespace velmora::DC {
namespace {

template <class Database>
RECERR DataToXml(Database& database, LANGUAGES language, std::u16string& xml) {
  xml.clear();
  typename std::remove_reference_t<decltype(*database.GetData(language))> empty{};
  const auto* data = database.GetData(language);
  database.ConvertDataToXml(data == nullptr ? empty : *data, xml);
  return REC_OK;
}

// A language's data are kept in a file named by the language's code, and the project finds the language again by
// that code when it opens. Data of a value that has no such code could never be read back: they are refused rather
// than held until the project closes.
bool HasFileCode(LANGUAGES language) {
  char code[4] = {};
  if (!GetLanguageIsoCode(language, code) || std::strlen(code) != sizeof(code) - 1) return false;
  LANGUAGES found = LANG_NO;
  return FindLanguage(code, &found) && found == language;
}

template <class Database>
bool XmlToDatabase(Database& database, LANGUAGES language, const std::u16string& xml) {
  typename std::remove_reference_t<decltype(*database.GetData(language))> data{};
  if (!HasFileCode(language) || !database.ConvertXmlToData(xml, data)) return false;
  database.SetData(language, data);
  return true;
}

// The languages for which the database holds data.
template <class Database>
void AddHeldLanguages(const Database& database, std::set<LANGUAGES>& languages) {
  for (const auto& [language, data] : database.AllData()) languages.insert(language);
}

// The built-in data of the language, or none: a language without built-in data goes back to having none, since
// leaving the host's data in place would answer a reset that did nothing. A value without a file code holds nothing.
template <class Database>
void ResetToDefaultOrEmpty(Database& database, LANGUAGES language) {
  if (!database.ResetToDefault(language) && HasFileCode(language)) database.SetData(language, {});
}

// Marks a document feature to be extracted again and its file rewritten.
void Invalidate(DCDocumentFeature* feature) {
  if (feature == nullptr) return;
  feature->SetExtracted(false);
  feature->SetToSave(true);
  feature->SetThirdFlag(true);
}

}  // namespace

void DCProject::MakeTextProcessor() { textProcessor_ = std::make_shared<DCTextProcessor>(this, path_ + "/"); }

// ---- Files for the databases ----

RECERR DCProject::OpenProjectFile(const std::string& path, OpenMode mode, File* file) {
  const ProjectFileMode projectMode = mode == OpenMode::kRead ? ProjectFileMode::Read : ProjectFileMode::Create;
  return OpenProjectFile(path, static_cast<int>(projectMode), *file);
}

std::vector<ProjectFiles::FoundFile> DCProject::FindProjectFiles(const std::string& mask) {
  std::vector<DC::FoundFile> found;
  {
    const SavedError keep;
    (void)storage_->Find(mask, found);
  }
  std::vector<ProjectFiles::FoundFile> files;
  for (const DC::FoundFile& entry : found) files.push_back({entry.path, entry.folder});
  return files;
}

RECERR DCProject::ArchiveProjectFile(const std::string& path) {
  if (!ProjectFileExists(this, path)) return FILE_NOTFOUND_ERR;
  return storage_->AddFileToArchive(path);
}

// Every changed language is written, also one that neither the project nor a class recognises now: the host set its
// data, and they would be gone once the project is closed.
RECERR DCProject::SaveTextDatabases() {
  if (!textProcessor_) return REC_OK;
  if (!textProcessor_->StopWords().SaveChanged() || !textProcessor_->MetaWords().SaveChanged() ||
      !textProcessor_->Ngrams().SaveChanged()) {
    return SetError(FILE_WRITE_ERR, path_);
  }
  return REC_OK;
}

RECERR DCProject::ArchiveTextDatabases() {
  if (!textProcessor_) return REC_OK;
  std::set<LANGUAGES> languages;
  GetAllClassLanguages(languages);
  // The files of the languages that no class recognises go into the export as they went into the saved project.
  AddHeldLanguages(textProcessor_->StopWords(), languages);
  AddHeldLanguages(textProcessor_->MetaWords(), languages);
  AddHeldLanguages(textProcessor_->Ngrams(), languages);
  for (const DCClass* visible : visible_) {
    if (visible->GetClassNgrams() != nullptr) AddHeldLanguages(*visible->GetClassNgrams(), languages);
  }
  // A language without a file of its own uses the built-in data, which the opened export has as well; one whose file
  // could not be read has no data and takes no file along.
  for (const LANGUAGES language : languages) {
    textProcessor_->StopWords().ArchiveLanguageFile(language);
    textProcessor_->MetaWords().ArchiveLanguageFile(language);
    textProcessor_->Ngrams().ArchiveLanguageFile(language);
    for (DCClass* visible : visible_) {
      if (visible->GetClassNgrams() != nullptr) visible->GetClassNgrams()->ArchiveLanguageFile(language);
    }
  }
  return REC_OK;
}

// As the project's databases: every changed language, recognised by the class or not.
RECERR DCClass::SaveClassDatabase() {
  if (classNgrams_ && !classNgrams_->SaveChanged()) return SetError(FILE_WRITE_ERR, GetPath());
  return REC_OK;
}

void DCClass::MakeClassDatabase() {
  classNgrams_ = std::shared_ptr<ClassNgramsDB>(ClassNgramsDB::CreateDefaultDB(project_, GetPath()));
}

// ---- Languages ----

void DCProject::SetLanguages() {
  LANG_ENA flags{};
  {
    const SavedError keep;
    if (Failed(kRecGetLanguages(RmGetSID(), flags))) return;
  }
  std::set<LANGUAGES> selected;
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (flags[language] != 0) selected.insert(static_cast<LANGUAGES>(language));
  }
  if (selected == languages_) return;
  languages_ = std::move(selected);
  for (DCClass* visible : visible_) visible->SetLanguages();
  for (DCClass* hidden : hidden_) hidden->SetLanguages();
  if (alien_ != nullptr) alien_->SetLanguages();
  for (DCClass* visible : visible_) {
    for (DCDocument* document : visible->Documents()) {
      for (size_t kind = 0; kind < kExtractorKinds; ++kind) {
        DCDocumentFeature* feature = document->GetDocumentFeature(static_cast<Extractor>(kind));
        if (feature == nullptr || !feature->IsLanguageDependent()) continue;
        feature->Clear();
        Invalidate(feature);
      }
    }
  }
  languagesChanged_ = true;
  cache_->MarkStale(kStaleRecognition | kStaleWordFeatures);
  for (auto& classifier : classifiers_) {
    if (classifier && classifier->GetFlag()) classifier->SetTrainedFlag(false);
  }
  SetExtracted(Extractor::TextWords, false);
  for (DCClass* visible : visible_) {
    for (DCDocument* document : visible->Documents()) {
      if (DCDocumentFeature* feature = document->GetDocumentFeature(Extractor::TextWords)) feature->SetExtracted(false);
    }
  }
}

void DCProject::InvalidateWordFeatures(bool changed) {
  if (!changed) return;
  cache_->MarkStale(kStaleWordFeatures);
  SetExtracted(Extractor::TextWords, false);
  for (DCClass* visible : visible_) {
    for (DCDocument* document : visible->Documents()) Invalidate(document->GetDocumentFeature(Extractor::TextWords));
  }
}

// ---- Databases as XML ----

RECERR DCProject::GetMetaWordsToXml(LANGUAGES language, std::u16string& xml) const {
  return DataToXml(textProcessor_->MetaWords(), language, xml);
}
RECERR DCProject::GetStopWordsToXml(LANGUAGES language, std::u16string& xml) const {
  return DataToXml(textProcessor_->StopWords(), language, xml);
}
RECERR DCProject::GetNGramsToXml(LANGUAGES language, std::u16string& xml) const {
  return DataToXml(textProcessor_->Ngrams(), language, xml);
}
RECERR DCProject::GetClassNGramsToXml(LANGUAGES language, const DCClass* owner, std::u16string& xml) const {
  xml.clear();
  if (owner->GetClassNgrams() == nullptr) return REC_OK;
  return DataToXml(*owner->GetClassNgrams(), language, xml);
}
RECERR DCProject::GetDefaultMetaWordsToXml(LANGUAGES language, std::u16string& xml) {
  return DataToXml(DefaultTextProcessor().MetaWords(), language, xml);
}
RECERR DCProject::GetDefaultStopWordsToXml(LANGUAGES language, std::u16string& xml) {
  return DataToXml(DefaultTextProcessor().StopWords(), language, xml);
}

RECERR DCProject::SetMetaWordsFromXml(LANGUAGES language, const std::u16string& xml) {
  if (!XmlToDatabase(textProcessor_->MetaWords(), language, xml)) return SetError(DC_DATABASE_ERR);
  InvalidateWordFeatures(textProcessor_->MetaWords().IsModified(language));
  return REC_OK;
}

RECERR DCProject::SetStopWordsFromXml(LANGUAGES language, const std::u16string& xml) {
  if (!XmlToDatabase(textProcessor_->StopWords(), language, xml)) return SetError(DC_DATABASE_ERR);
  InvalidateWordFeatures(textProcessor_->StopWords().IsModified(language));
  return REC_OK;
}

RECERR DCProject::SetNGramsFromXml(LANGUAGES language, const std::u16string& xml) {
  if (!XmlToDatabase(textProcessor_->Ngrams(), language, xml)) return SetError(DC_DATABASE_ERR);
  SyncGlobalNgramsWithClassNgrams(language);
  InvalidateWordFeatures(textProcessor_->Ngrams().IsModified(language));
  return REC_OK;
}

RECERR DCProject::SetClassNGramsFromXml(LANGUAGES language, DCClass* owner, const std::u16string& xml) {
  if (owner->GetClassNgrams() == nullptr) owner->MakeClassDatabase();
  ClassNgramsDB& database = *owner->GetClassNgrams();
  if (!XmlToDatabase(database, language, xml)) return SetError(DC_DATABASE_ERR);
  const bool changed = database.IsModified(language);
  SyncGlobalNgramsWithClassNgrams(language);
  InvalidateWordFeatures(changed || textProcessor_->Ngrams().IsModified(language));
  return REC_OK;
}

RECERR DCProject::ClearMetaWords(LANGUAGES language) {
  ResetToDefaultOrEmpty(textProcessor_->MetaWords(), language);
  InvalidateWordFeatures(textProcessor_->MetaWords().IsModified(language));
  return REC_OK;
}

RECERR DCProject::ClearStopWords(LANGUAGES language) {
  ResetToDefaultOrEmpty(textProcessor_->StopWords(), language);
  InvalidateWordFeatures(textProcessor_->StopWords().IsModified(language));
  return REC_OK;
}

RECERR DCProject::ClearNGrams(LANGUAGES language) {
  ResetToDefaultOrEmpty(textProcessor_->Ngrams(), language);
  SyncGlobalNgramsWithClassNgrams(language);
  InvalidateWordFeatures(textProcessor_->Ngrams().IsModified(language));
  return REC_OK;
}

RECERR DCProject::ClearClassNGrams(LANGUAGES language, DCClass* owner) {
  if (owner->GetClassNgrams() == nullptr) owner->MakeClassDatabase();
  ClassNgramsDB& database = *owner->GetClassNgrams();
  ResetToDefaultOrEmpty(database, language);
  const bool changed = database.IsModified(language);
  SyncGlobalNgramsWithClassNgrams(language);
  InvalidateWordFeatures(changed || textProcessor_->Ngrams().IsModified(language));
  return REC_OK;
}

bool DCProject::SyncGlobalNgramsWithClassNgrams(LANGUAGES language) {
  std::vector<Ngram> ngrams;
  for (const DCClass* visible : visible_) {
    const ClassNgramsDB* database = visible->GetClassNgrams();
    const ClassNgrams* phrases = database == nullptr ? nullptr : database->GetData(language);
    if (phrases == nullptr) continue;
    for (const ClassNgram& phrase : phrases->ngrams) ngrams.push_back(static_cast<const Ngram&>(phrase));
  }
  std::ranges::stable_sort(ngrams,
                           [](const Ngram& a, const Ngram& b) { return CompareWordLists(a.words, b.words) < 0; });
  const auto duplicates = std::ranges::unique(
      ngrams, [](const Ngram& a, const Ngram& b) { return CompareWordLists(a.words, b.words) == 0; });
  ngrams.erase(duplicates.begin(), duplicates.end());
  textProcessor_->Ngrams().SetData(language, ngrams);
  return true;
}

}  // namespace velmora::DC
