// The project file (<name>.dcproj, XML in UTF-8) and the operations that create, open, save, export and import a
// project with it.
#include <velmora/recognition.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "classifier/project/document_cache.h"
#include "classifier/project/kind_table.h"
#include "classifier/project/project.h"
#include "classifier/project/project_file_tokens.h"
#include "classifier/project/storage.h"
#include "core/xml/xml_tree.h"
#include "core/xml/xml_writer.h"
#include "support/format.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/text.h"

namespace velmora::DC {
namespace {

using Token = ProjectFileToken;

// GetBool compares the mapped value with 0, so "false" reads as false and "true" as true.
constexpr std::array<XML_READER::TOKEN_ID, 3> kBoolNames = {{{"false", 0}, {"true", 1}, {nullptr, 0}}};

// Pairs the spelling used in the project file with the enum value behind it. NameOf and ValueOf
// look it up in opposite directions, so one table serves both writing and reading.
struct NamedValue {
  std::u16string_view name;
  int value;
};
// These strings are stored in project files. Changing a spelling makes existing files lose the
// setting, because Read passes over a name that ValueOf does not find.
constexpr std::array<NamedValue, 4> kModeNames = {
    {{u"Text", DC_TEXT}, {u"Layout", DC_LAYOUT}, {u"Combined", DC_COMBINED}, {u"*", DC_ANY}}};
constexpr std::array<NamedValue, 3> kProjectTypeNames = {
    {{u"Open", DCPT_OPEN}, {u"Closed", DCPT_CLOSED}, {u"*", DCPT_ANY}}};

constexpr std::u16string_view kImageFormat = u"Image";
constexpr std::u16string_view kTextFormat = u"Text";

// Returns the first name with this value, or null when the table has none; WriteProjectFile then
// leaves the attribute out. The bare pointer is usable as a C string because the tables are built
// from literals, which end in a null character.
template <size_t kSize>
const char16_t* NameOf(const std::array<NamedValue, kSize>& names, int value) {
  for (const NamedValue& named : names) {
    if (named.value == value) return named.name.data();
  }
  return nullptr;
}

// The comparison is exact, letter case included: "Text" gives DC_TEXT, "text" gives no value. The
// table holds UTF-16 names and the reader delivers UTF-8, hence the conversion on each comparison.
template <size_t kSize>
std::optional<int> ValueOf(const std::array<NamedValue, kSize>& names, std::string_view name) {
  for (const NamedValue& named : names) {
    if (ToUtf8(named.name) == name) return named.value;
  }
  return std::nullopt;
}

// The folder of a project file path ("." when it has none) and its name without extension.
void SplitProjectPath(const std::string& path, std::string& folder, std::string& name) {
  // Trailing slashes are dropped, but a lone "/" is kept because it is the root folder. A bare
  // "mail.dcproj" gives the folder "." and the name "mail", so that joining with "/" later does
  // not produce a path at the root.
  folder = std::string(FolderOf(path));
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  if (folder.empty()) folder = ".";
  name = std::string(WithoutExtension(FileNameOf(path)));
}

// The fallback applies when the attribute is absent; a present attribute decides by its own value.
bool GetBool(const DOM_ELEMENT& element, int id, bool fallback) {
  const XML_READER::TOKEN* value = element.has_attr(id);
  return value == nullptr ? fallback : value->get_value_enum(kBoolNames) != 0;
}

std::u16string ReadWide(const DOM_ELEMENT& element, int id) { return ToUtf16(element.get_attr_value_u8str(id)); }

}  // namespace

// Maps element and attribute names to the ids that ProjectFileReader switches on. The names must
// agree with the literals used by the Write functions below. "Inputs", "Input", "Features" and
// "Feature" are accepted in reading as alternatives to "Documents", "Document", "Classifiers" and
// "Classifier", which are the names written.
XML_READER::Table ProjectFileTokens() {
  // Static storage lets the array outlive the call, whatever the returned table keeps of it.
  static constexpr XML_READER::TOKEN_ID kTokens[] = {
      {"Project", Token::Project},
      {"Version", Token::Version},
      {"ConfLevel", Token::ConfLevel},
      {"Clfr", Token::Clfr},
      {"ProjectType", Token::ProjectType},
      {"Path", Token::Path},
      {"Page", Token::Page},
      {"Classes", Token::Classes},
      {"Class", Token::Class},
      {"Inputs", Token::Inputs},
      {"Input", Token::Input},
      {"Documents", Token::Documents},
      {"Document", Token::Document},
      {"Name", Token::Name},
      {"Decor", Token::Decor},
      {"Attributes", Token::Attributes},
      {"Attribute", Token::Attribute},
      {"Key", Token::Key},
      {"Value", Token::Value},
      {"IFormat", Token::IFormat},
      {"Languages", Token::Languages},
      {"Changed", Token::Changed},
      {"Lang", Token::Lang},
      {"Features", Token::Features},
      {"Feature", Token::Feature},
      {"Classifiers", Token::Classifiers},
      {"Classifier", Token::Classifier},
      {"Trained", Token::Trained},
      {"Enabled", Token::Enabled},
      {"Hidden", Token::Hidden},
      {"Trap", Token::Trap},
      {"TrSet", Token::TrSet},
      {"*", Token::Other},
  };
  return kTokens;
}

// ---- Reading ----

class ProjectFileReader {
 public:
  ProjectFileReader(DCProject& project, const std::string& path) : project_(project), path_(path) {}

  RECERR Read(const DOM_ELEMENT& root);

 private:
  RECERR ReadProjectLanguages(const DOM_ELEMENT& element);
  RECERR ReadLanguages(const DOM_ELEMENT& element, std::set<LANGUAGES>& languages);
  RECERR ReadClassifiers(const DOM_ELEMENT& element);
  RECERR ReadClasses(const DOM_ELEMENT& element);
  RECERR ReadClass(const DOM_ELEMENT& element, DCClass& read);
  RECERR ReadDocuments(const DOM_ELEMENT& element, DCClass& owner);
  RECERR ReadDocument(const DOM_ELEMENT& element, DCDocument& read);
  RECERR ReadAttributes(const DOM_ELEMENT& element, AttributeMap& attributes);
  // Reports the project file's path with the error, wherever in the tree the fault was found.
  RECERR Malformed() const { return SetError(API_FILEFORMAT_ERR, path_); }

  DCProject& project_;
  // A reference, not a copy: the string passed to the constructor must live as long as the reader.
  // ReadProjectFile keeps both within one call.
  const std::string& path_;
  // Set once the first enabled entry has been met. It is a member, not a local, so that it holds
  // across several Classifiers or Features elements and the project's kinds are cleared at most
  // once per file.
  bool enabledRead_ = false;
};

// Applies the root's attributes to the project, then hands each child element to its own method.
// An absent attribute leaves the project's present value alone. The first failure ends the
// reading, and whatever was set by then stays in the project.
RECERR ProjectFileReader::Read(const DOM_ELEMENT& root) {
  if (root.id != Token::Project) return Malformed();
  if (const auto* decoration = root.has_attr(Token::Decor)) project_.SetDecoration(decoration->get_value_u8str());
  if (const auto* version = root.has_attr(Token::Version)) project_.SetVersion(version->get_value_int());
  if (const auto* level = root.has_attr(Token::ConfLevel)) project_.SetConfidenceLevel(level->get_value_int());
  if (const auto* mode = root.has_attr(Token::Clfr)) {
    // A name that is not in the table is ignored and the project keeps its mode; it does not make
    // the file malformed. The project type below is treated the same way.
    if (const auto value = ValueOf(kModeNames, mode->get_value_u8str())) {
      project_.SetDcClassifierDirect(static_cast<DOCCLASSIFIER>(*value));
    }
  }
  if (const auto* type = root.has_attr(Token::ProjectType)) {
    if (const auto value = ValueOf(kProjectTypeNames, type->get_value_u8str())) {
      project_.SetProjectType(static_cast<DCProjectType>(*value));
    }
  }
  for (const DOM_ELEMENT* child = root.first_child; child != nullptr; child = child->next_sibling) {
    RECERR result = REC_OK;
    switch (child->id) {
      case Token::Classes: result = ReadClasses(*child); break;
      case Token::Languages: result = ReadProjectLanguages(*child); break;
      case Token::Classifiers:
      case Token::Features: result = ReadClassifiers(*child); break;
      // Unknown children are skipped here and in a class, while the list elements (classes,
      // documents, languages, classifiers, attributes) refuse a child of the wrong kind as
      // malformed.
      default: break;
    }
    RETURN_IF_FAILED(result);
  }
  return REC_OK;
}

RECERR ProjectFileReader::ReadProjectLanguages(const DOM_ELEMENT& element) {
  project_.SetLanguagesChanged(element.get_attr_value_int(Token::Changed) != 0);
  return ReadLanguages(element, project_.Languages());
}

// Adds to the set without clearing it, so languages already there remain and a repeated code has
// no further effect. A code that the engine cannot find fails the whole reading.
RECERR ProjectFileReader::ReadLanguages(const DOM_ELEMENT& element, std::set<LANGUAGES>& languages) {
  for (const DOM_ELEMENT* child = element.first_child; child != nullptr; child = child->next_sibling) {
    if (child->id != Token::Lang) return Malformed();
    const std::string name = child->get_attr_value_u8str(Token::Lang);
    LANGUAGES language = LANG_NO;
    RETURN_IF_FAILED(kRecFindLanguageA(name.c_str(), &language));
    languages.insert(language);
  }
  return REC_OK;
}

// Restores the trained flag and the enabled state of each listed kind. With entries enabled 0, 1,
// 1, the first changes only its trained flag, the second clears the project's kinds and enables
// its own, and the third is added to it. If no entry is enabled, the project keeps the kinds it
// had.
RECERR ProjectFileReader::ReadClassifiers(const DOM_ELEMENT& element) {
  for (const DOM_ELEMENT* child = element.first_child; child != nullptr; child = child->next_sibling) {
    if (child->id != Token::Classifier && child->id != Token::Feature) return Malformed();
    const XML_READER::TOKEN* name = child->has_attr(Token::Name);
    if (name == nullptr) return Malformed();
    const DocClassifier kind = KindFromName(name->get_value_u8str());
    // A name that denotes no kind makes the file malformed, whereas a known kind for which this
    // project has no classifier is merely passed over below.
    if (!IsKind(kind)) return Malformed();
    DCBaseDocumentClassifier* classifier = project_.GetDocumentClassifier(kind);
    if (classifier == nullptr) continue;
    classifier->SetTrainedFlag(child->get_attr_value_int(Token::Trained) != 0);
    const XML_READER::TOKEN* enabled = child->has_attr(Token::Enabled);
    if (enabled == nullptr || enabled->get_value_int() == 0) continue;
    // The first enabled entry replaces the kinds that the project had enabled.
    if (!enabledRead_) project_.DisableAll();
    enabledRead_ = true;
    project_.Enable(kind);
  }
  return REC_OK;
}

// Each class is read in full before the project sees it. Until release() the unique_ptr owns it,
// so a failed reading frees the half-filled class.
RECERR ProjectFileReader::ReadClasses(const DOM_ELEMENT& element) {
  for (const DOM_ELEMENT* child = element.first_child; child != nullptr; child = child->next_sibling) {
    if (child->id != Token::Class) return Malformed();
    auto read = std::make_unique<DCClass>();
    const RECERR result = ReadClass(*child, *read);
    // Either special name marks the alien class, which goes into its own slot and not into the
    // class lists. Both end up under kAlienClassName, so the next save writes that name.
    if (read->Name() == kAlienClassName || read->Name() == kOutlierClassName) {
      RETURN_IF_FAILED(result);
      read->SetName(kAlienClassName);
      read->SetAlien(true);
      project_.ReplaceAlienClass(read.release());
      continue;
    }
    RETURN_IF_FAILED(result);
    // The flag is taken off before AddClass and the class is then hidden through HideClass, so a
    // hidden class first enters the project by the same way as a visible one and the project
    // itself does the move.
    const bool hidden = read->IsHidden();
    read->SetHidden(false);
    DCClass* added = read.release();
    // Earlier builds could save two classes whose names differ only in case; the one that the visible list refuses
    // stays hidden, so that the project opens with all its classes.
    if (!project_.AddClass(added)) {
      project_.KeepHidden(added);
      continue;
    }
    if (hidden) project_.HideClass(added);
  }
  return REC_OK;
}

// Fills one class from its element. The project is set first, before the call to SetLanguages at
// the end that stands in for a missing language list.
RECERR ProjectFileReader::ReadClass(const DOM_ELEMENT& element, DCClass& read) {
  read.SetProject(&project_);
  read.SetName(ReadWide(element, Token::Name));
  const std::string folder = element.get_attr_value_u8str(Token::Path);
  // The folder name comes from the file and later becomes part of paths. One with a separator, or
  // "..", would lead out of the folder it is joined to, so it is refused before being stored.
  if (!IsPlainComponent(folder)) return Malformed();
  read.SetFolderName(folder);
  read.SetHidden(GetBool(element, Token::Hidden, false));
  read.SetTrap(GetBool(element, Token::Trap, false));
  // Without the attribute the class keeps the mask it was constructed with.
  if (const auto* mask = element.has_attr(Token::TrSet)) read.SetDocumentKindMask(mask->get_value_int());
  for (const DOM_ELEMENT* child = element.first_child; child != nullptr; child = child->next_sibling) {
    RECERR result = REC_OK;
    switch (child->id) {
      case Token::Documents:
      case Token::Inputs: result = ReadDocuments(*child, read); break;
      case Token::Attributes: result = ReadAttributes(*child, read.Attributes()); break;
      case Token::Languages: result = ReadLanguages(*child, read.Languages()); break;
      default: break;
    }
    RETURN_IF_FAILED(result);
  }
  // The counterpart of WriteClass, which leaves the element out when the class has the project's
  // languages. WriteProjectFile puts the project's Languages ahead of Classes, so the project's
  // set is already filled when this runs on a file written here.
  if (read.Languages().empty()) read.SetLanguages();
  return REC_OK;
}

// Reads each document completely before the class takes it over, so a malformed entry is freed by
// its unique_ptr and never reaches the class's lists.
RECERR ProjectFileReader::ReadDocuments(const DOM_ELEMENT& element, DCClass& owner) {
  for (const DOM_ELEMENT* child = element.first_child; child != nullptr; child = child->next_sibling) {
    if (child->id != Token::Document && child->id != Token::Input) return Malformed();
    auto read = std::make_unique<DCDocument>();
    RETURN_IF_FAILED(ReadDocument(*child, *read));
    DCDocument* document = read.release();
    owner.AddDocument(document);
    document->SetProject(&project_);
    // AddDocument has put the document among the visible ones, so a hidden one is moved. It must
    // be in just one of the two lists, since Save, Open and WriteClass go through both.
    if (document->IsHidden()) {
      owner.Documents().remove(document);
      owner.HiddenDocuments().push_back(document);
    }
  }
  return REC_OK;
}

RECERR ProjectFileReader::ReadDocument(const DOM_ELEMENT& element, DCDocument& read) {
  const std::string name = element.get_attr_value_u8str(Token::Name);
  // The same rule as for a class folder: the name must be a single path component, because it is
  // used to find the document's files.
  if (!IsPlainComponent(name)) return Malformed();
  read.SetFileName(name);
  if (const auto* path = element.has_attr(Token::Path)) read.SetOriginalPath(path->get_value_u8str());
  if (const auto* page = element.has_attr(Token::Page)) read.SetPageIndex(page->get_value_int());
  read.SetHidden(GetBool(element, Token::Hidden, false));
  // A missing format leaves the type as constructed, but a format other than "Image" or "Text" is
  // malformed. The comparison is case-sensitive.
  if (const auto* format = element.has_attr(Token::IFormat)) {
    const std::u16string value = ToUtf16(format->get_value_u8str());
    if (value == kImageFormat) {
      read.SetType(DocType::Image);
    } else if (value == kTextFormat) {
      read.SetType(DocType::Text);
    } else {
      return Malformed();
    }
  }
  RECERR result = REC_OK;
  for (const DOM_ELEMENT* child = element.first_child; child != nullptr; child = child->next_sibling) {
    if (child->id == Token::Attributes) result = ReadAttributes(*child, read.Attributes());
  }
  return result;
}

RECERR ProjectFileReader::ReadAttributes(const DOM_ELEMENT& element, AttributeMap& attributes) {
  for (const DOM_ELEMENT* child = element.first_child; child != nullptr; child = child->next_sibling) {
    if (child->id != Token::Attribute) return Malformed();
    const std::u16string key = ReadWide(*child, Token::Key);
    const std::u16string value = ReadWide(*child, Token::Value);
    const RECERR result = SetMapAttribute(attributes, key.c_str(), value.c_str());
    // DC_NOATTRIBUTE_ERR does not stop the reading, and the loop goes on with the next attribute;
    // other failures are passed up.
    if (Failed(result) && result != DC_NOATTRIBUTE_ERR) return result;
  }
  return REC_OK;
}

// Decodes the file to UTF-16, turns it into UTF-8 for the XML reader and applies the resulting
// tree to the project. It does not roll back: after a failure the project may be partly filled.
RECERR DCProject::ReadProjectFile(const std::string& path) {
  std::u16string text;
  if (const RECERR read = ReadProjectText(path, text); Failed(read)) return SetError(read, path);
  XMLDOM_READER reader(ProjectFileTokens());
  const std::string bytes = ToUtf8(text);
  if (const RECERR parsed = reader.read_bytes(BytesOf(bytes)); Failed(parsed)) return SetError(parsed, path);
  if (reader.root() == nullptr) return SetError(API_FILEFORMAT_ERR, path);
  // The tree's accessors can throw xml_exc while values are converted. It is caught here so that
  // callers, which work with RECERR, get API_FILEFORMAT_ERR.
  try {
    ProjectFileReader fileReader(*this, path);
    return fileReader.Read(*reader.root());
  } catch (const xml_exc&) {
    return SetError(API_FILEFORMAT_ERR, path);
  }
}

// Takes ownership of the new class and deletes the old one. The argument must not be null, since
// it is used at once, nor the present alien class, which would be deleted first.
void DCProject::ReplaceAlienClass(DCClass* alien) {
  delete alien_;
  alien_ = alien;
  alien_->SetProject(this);
}

// ---- Writing ----

namespace {

void WriteLanguages(XMLFileWriter& writer, const std::set<LANGUAGES>& languages) {
  for (const LANGUAGES language : languages) {
    LANGUAGE_DESCRIPTION info{};
    const SavedError keep;
    // A language the engine cannot describe has no name to write and is left out; the rest are
    // still written.
    if (Failed(kRecGetLanguageInfo(language, &info))) continue;
    writer.StartBeginNode(u"Lang");
    writer.AddAttribute(u"Lang", std::string_view(ViewOfField(info.Name_Internal)));
    writer.StopEmptyNode(u"Lang");
  }
}

// An empty map writes nothing at all, so the reader sees no Attributes element.
void WriteAttributes(XMLFileWriter& writer, const AttributeMap& attributes) {
  if (attributes.empty()) return;
  writer.BeginNode(u"Attributes");
  for (const auto& [key, value] : attributes) {
    writer.StartBeginNode(u"Attribute");
    writer.AddAttribute(u"Key", key.view());
    writer.AddAttribute(u"Value", value.view());
    writer.StopEmptyNode(u"Attribute");
  }
  writer.EndNode(u"Attributes");
}

void WriteDocument(XMLFileWriter& writer, const DCDocument& document) {
  writer.StartBeginNode(u"Document");
  writer.AddAttribute(u"Name", std::string_view(document.GetFileName()));
  writer.AddAttribute(u"Path", std::string_view(document.GetOriginalPath()));
  writer.AddAttribute(u"Page", document.GetPageIndex());
  // Every type other than Text is written as "Image", so reading the file back yields one of these
  // two types.
  writer.AddAttribute(u"IFormat", document.GetType() == DocType::Text ? kTextFormat : kImageFormat);
  writer.AddBoolAttribute(u"Hidden", document.IsHidden());
  if (document.Attributes().empty()) {
    writer.StopEmptyNode(u"Document");
    return;
  }
  writer.StopBeginNode(u"Document");
  WriteAttributes(writer, document.Attributes());
  writer.EndNode(u"Document");
}

// Writes one class with its documents. Saving passes false for leaveOutHidden and keeps hidden
// documents; exporting passes true and drops them.
void WriteClass(XMLFileWriter& writer, const DCProject& project, DCClass& written, bool leaveOutHidden) {
  writer.StartBeginNode(u"Class");
  writer.AddAttribute(u"Name", std::u16string_view(written.Name()));
  writer.AddAttribute(u"Path", std::string_view(written.GetFolderName()));
  writer.AddBoolAttribute(u"Hidden", written.IsHidden());
  writer.AddBoolAttribute(u"Trap", written.IsTrap());
  writer.AddAttribute(u"TrSet", static_cast<unsigned>(written.GetDocumentKindMask()));
  writer.StopBeginNode(u"Class");
  // Only a class whose languages differ from the project's gets its own list. ReadClass fills in
  // the others by calling SetLanguages when it finds none.
  if (!project.HasProjectLanguages(&written)) {
    writer.BeginNode(u"Languages");
    WriteLanguages(writer, written.Languages());
    writer.EndNode(u"Languages");
  }
  writer.BeginNode(u"Documents");
  for (const DCDocument* document : written.Documents()) WriteDocument(writer, *document);
  if (!leaveOutHidden) {
    for (const DCDocument* document : written.HiddenDocuments()) WriteDocument(writer, *document);
  }
  writer.EndNode(u"Documents");
  WriteAttributes(writer, written.Attributes());
  writer.EndNode(u"Class");
}

}  // namespace

// Writes the project file from the state in memory; the result of Close is the result of the whole
// writing. The path is where the bytes go, which is not the project's own path: Save passes a
// mapped path and the export a temporary file.
RECERR DCProject::WriteProjectFile(const std::string& path, bool leaveOutHidden) {
  XMLFileWriter writer(path, CODEPAGE::kUtf8);
  writer.StartBeginNode(u"Project");
  writer.AddStringAttributeIfNoEmpty(u"Decor", decoration_.c_str());
  writer.AddAttribute(u"Version", static_cast<unsigned>(version_));
  writer.AddAttribute(u"ConfLevel", static_cast<unsigned>(confidenceLevel_));
  // A mode without a name in the table is left out, and a reader then keeps its own setting. The
  // same holds for the project type.
  if (const char16_t* mode = NameOf(kModeNames, mode_)) writer.AddAttribute(u"Clfr", mode);
  if (const char16_t* type = NameOf(kProjectTypeNames, projectType_)) writer.AddAttribute(u"ProjectType", type);
  writer.StopBeginNode(u"Project");

  writer.StartBeginNode(u"Languages");
  writer.AddAttribute(u"Changed", languagesChanged_ ? 1 : 0);
  writer.StopBeginNode(u"Languages");
  WriteLanguages(writer, languages_);
  writer.EndNode(u"Languages");

  writer.BeginNode(u"Classifiers");
  const auto& kinds = KindTable();
  for (size_t kind = 0; kind < kClassifierKinds; ++kind) {
    // Kinds for which the project holds no classifier get no entry. ReadClassifiers does not
    // require a complete list.
    if (!classifiers_[kind]) continue;
    writer.StartBeginNode(u"Classifier");
    writer.AddAttribute(u"Name", kinds[kind].code);
    writer.AddAttribute(u"Enabled", IsEnabled(KindAt(kind)) ? 1 : 0);
    writer.AddAttribute(u"Trained", classifiers_[kind]->IsTrained() ? 1 : 0);
    writer.StopEmptyNode(u"Classifier");
  }
  writer.EndNode(u"Classifiers");

  writer.BeginNode(u"Classes");
  // Visible classes are written ahead of hidden ones. If two names clash on reading, the visible
  // class has then been added first and it is the hidden one that AddClass refuses.
  for (DCClass* visible : visible_) WriteClass(writer, *this, *visible, leaveOutHidden);
  if (alien_ != nullptr) WriteClass(writer, *this, *alien_, leaveOutHidden);
  if (!leaveOutHidden) {
    for (DCClass* hidden : hidden_) WriteClass(writer, *this, *hidden, leaveOutHidden);
  }
  writer.EndNode(u"Classes");
  writer.EndNode(u"Project");
  return writer.Close();
}

// ---- Project operations ----

std::string DCProject::ProjectFilePath() const { return path_ + "/" + ToUtf8(projectName_) + kProjectFileExtension; }

// An existing folder is accepted as it is, while an ordinary file in its place is an error. The
// callers set path_ before this call, and alien_ must not be null.
RECERR DCProject::MakeAlienFolder() {
  const std::string folder = alien_->GetPath();
  if (IsFolder(folder)) return REC_OK;
  if (FileExists(folder)) return SetError(FILE_CREATE_ERR, folder);
  return MakeFolder(folder);
}

// Sets up an empty project on disk: its folder, the cache folder and the alien class's folder. It
// does not write the project file; that happens in Save.
RECERR DCProject::Create(const std::string& projectFile) {
  std::string folder;
  std::string name;
  SplitProjectPath(projectFile, folder, name);
  if (!IsFolder(folder)) {
    if (FileExists(folder)) return SetError(FILE_CREATE_ERR, folder);
    RETURN_IF_FAILED(MakeFolder(folder));
  }
  path_ = folder;
  RETURN_IF_FAILED(storage_->AttachArchive(projectFile));
  projectName_ = ToUtf16(name);
  decoration_ = name;
  RETURN_IF_FAILED(cache_->MakeFolder(path_, kCacheFolderName));
  RETURN_IF_FAILED(MakeAlienFolder());
  // Marks the new project as unsaved, so Export refuses it with DC_UNSAVED_ERR until Save has
  // succeeded.
  changed_ = true;
  MakeTextProcessor();
  return REC_OK;
}

// Reads the project file first, because the features and classes opened afterwards depend on what
// it lists. All classes are read before any is opened, so DCClass::Open can rely on the number of
// visible classes.
RECERR DCProject::Open(const std::string& projectFile) {
  std::string folder;
  std::string name;
  SplitProjectPath(projectFile, folder, name);
  path_ = folder;
  projectName_ = ToUtf16(name);
  // The file name serves as the default; ReadProjectFile replaces it when the root has a Decor
  // attribute.
  decoration_ = name;
  // Named inside its folder, as every other file of the project is, so that a bare file name finds its entries too.
  const std::string file = JoinPath(folder, FileNameOf(projectFile));
  RETURN_IF_FAILED(storage_->AttachArchive(file));
  // A project that lies in an archive is opened read-only, and test mode is switched off with it.
  readOnly_ = storage_->IsArchive();
  if (readOnly_) testMode_ = false;
  RETURN_IF_FAILED(ReadProjectFile(file));
  RETURN_IF_FAILED(LoadProjectFeatures());
  // The loop runs over a copy, so a change to visible_ during a class's Open cannot invalidate the
  // iteration. The hidden classes are handled the same way.
  for (DCClass* visible : std::vector<DCClass*>(visible_)) RETURN_IF_FAILED(visible->Open());
  if (alien_ != nullptr) RETURN_IF_FAILED(alien_->Open());
  for (DCClass* hidden : std::vector<DCClass*>(hidden_)) RETURN_IF_FAILED(hidden->Open());
  SetSingleClassMode();
  ForgetTrainingForOtherClasses();
  // Cleared once loading is done, so that Export can follow Open without a save in between.
  changed_ = false;
  MakeTextProcessor();
  GetAllClassLanguages(classifyLanguages_);
  // Until here version_ holds the number read from the file. From now on it is the current one,
  // which the next save writes.
  version_ = kProjectFileVersion;
  return REC_OK;
}

// A feature counts as extracted exactly when its file exists. Without the file the feature is
// emptied and the project's own mark for that kind is withdrawn too, since both must agree.
RECERR DCProject::LoadProjectFeatures() {
  for (size_t kind = 0; kind < kClassifierKinds; ++kind) {
    DCProjectFeature* feature = features_[kind].get();
    if (feature == nullptr) continue;
    if (ProjectFileExists(this, feature->GetFileName())) {
      RETURN_IF_FAILED(feature->Load());
      feature->SetExtracted(true);
      feature->SetThirdFlag(true);
    } else {
      feature->Clear();
      feature->SetExtracted(false);
      SetExtracted(KindAt(kind), false);
    }
    // What is in memory now matches the storage. A feature left marked would be written again by
    // the next Save or, if not extracted, have its file deleted.
    feature->SetToSave(false);
  }
  return REC_OK;
}

// Compares each extracted project feature with the present number of visible classes and empties
// those that do not fit. It therefore has to run after the classes have been read and opened.
void DCProject::ForgetTrainingForOtherClasses() {
  bool stale = false;
  for (const auto& feature : features_) {
    if (feature == nullptr || !feature->IsExtracted() || feature->FitsClassCount(visible_.size())) continue;
    Trace(LogModule::kClassifier, "%s was learnt for other classes\n", feature->GetFileName());
    feature->Clear();
    stale = true;
  }
  if (stale) SetExtracted(DocClassifier::None, false);
}

// Saves from the inside out: databases, project features, classes, then the project file that
// refers to them, and finally the commit. Any failure returns before changed_ is cleared.
RECERR DCProject::Save() {
  RETURN_IF_FAILED(SaveTextDatabases());
  for (auto& feature : features_) {
    if (!feature || !feature->IsToSave()) continue;
    // A marked feature that is no longer extracted has its stored file deleted. If it stayed, the
    // next Open would find the file and take the feature as extracted.
    RETURN_IF_FAILED(feature->IsExtracted() ? feature->Save() : storage_->DeleteFile(feature->GetFileName()));
    feature->SetToSave(false);
  }
  if (alien_ != nullptr) RETURN_IF_FAILED(alien_->Save());
  for (DCClass* visible : visible_) RETURN_IF_FAILED(visible->Save());
  for (DCClass* hidden : hidden_) RETURN_IF_FAILED(hidden->Save());
  RemoveDeletedClasses();
  std::string mapped;
  // The storage says where the new project file is to be written; the result goes to that mapped
  // path and not directly to ProjectFilePath.
  RETURN_IF_FAILED(storage_->MapPath(ProjectFilePath(), static_cast<int>(ProjectFileMode::Create), mapped));
  RETURN_IF_FAILED(WriteProjectFile(mapped, false));
  cache_->Flush();
  // The project stays changed until its files are really in place.
  RETURN_IF_FAILED(storage_->Commit());
  changed_ = false;
  return REC_OK;
}

// Works only on a saved project in which every enabled classifier is trained. Both conditions are
// checked before any file is touched.
RECERR DCProject::Export(const std::string& zipPath) {
  if (changed_) return SetError(DC_UNSAVED_ERR);
  for (size_t kind = 0; kind < kClassifierKinds; ++kind) {
    if (classifiers_[kind] && IsEnabled(KindAt(kind)) && !classifiers_[kind]->IsTrained()) {
      return SetError(DC_NOTTRAINED_ERR);
    }
  }
  // The archive is built beside its place and takes it only when complete, so a failed export leaves an earlier
  // archive whole.
  const std::string building = zipPath + kPendingSuffix;
  if (FileExists(building)) RETURN_IF_FAILED(RemoveFile(building));
  // Must precede WriteExportArchive, whose steps add to the archive through the storage and take
  // no path of their own.
  storage_->SetExportPath(building);
  RECERR result = WriteExportArchive();
  if (!Failed(result)) result = RenameFile(building, zipPath);
  // Removes the incomplete archive after a failure. The outcome of the removal is ignored, and the
  // caller gets the error that stopped the export.
  if (Failed(result) && FileExists(building)) {
    const SavedError keep;
    (void)RemoveFile(building);
  }
  return result;
}

// Puts the text databases, the classifiers' features and, last, a project file without hidden
// classes and documents into the archive.
RECERR DCProject::WriteExportArchive() {
  RETURN_IF_FAILED(ArchiveTextDatabases());
  for (size_t kind = 0; kind < kClassifierKinds; ++kind) {
    if (!classifiers_[kind]) continue;
    // Disabled kinds are left out of the archive, except Super, whose features are saved even when
    // it is not enabled.
    if (!IsEnabled(KindAt(kind)) && KindAt(kind) != DocClassifier::Super) continue;
    RETURN_IF_FAILED(classifiers_[kind]->SaveFeatures());
  }
  std::string temporary;
  // The project file for the export differs from the stored one, so it is written to a temporary
  // file and added under the project's usual path. The temporary file is removed whether or not
  // that succeeds.
  RETURN_IF_FAILED(ReserveTemporaryFile({}, "pdi", kProjectFileExtension, &temporary));
  RECERR result = WriteProjectFile(temporary, true);
  if (!Failed(result)) result = storage_->AddToArchive(ProjectFilePath(), temporary);
  (void)RemoveFile(temporary);
  return result;
}

// Makes a class of each subfolder and fills it with the files found there. The project's folder is
// the one given, while projectFile supplies only the name and the archive to attach.
RECERR DCProject::CreateFromFolder(const std::string& folder, const std::string& projectFile, bool reuse) {
  path_ = folder;
  while (path_.size() > 1 && path_.ends_with('/')) path_.pop_back();
  if (path_.empty()) path_ = ".";
  RETURN_IF_FAILED(cache_->MakeFolder(path_, kCacheFolderName));
  RETURN_IF_FAILED(MakeAlienFolder());
  const std::string name(WithoutExtension(FileNameOf(projectFile)));
  projectName_ = ToUtf16(name);
  decoration_ = name;
  RETURN_IF_FAILED(storage_->AttachArchive(projectFile));

  RECERR result = alien_->CreateFromFolder(reuse);
  if (Failed(result)) {
    // The list holds plain pointers, so the documents are deleted first and the list is cleared
    // afterwards, leaving no pointer to a deleted document.
    for (DCDocument* document : alien_->Documents()) delete document;
    alien_->Documents().clear();
  }
  std::vector<std::string> folders;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(path_, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string entryName = entry->path().filename().string();
    std::error_code unknownKind;  // a dangling link is no class, and the search goes on
    // Folders whose names start with an underscore do not become classes. IsClassFolder states the
    // same rule for paths, so the two must change together.
    if (entry->is_directory(unknownKind) && !entryName.starts_with('_')) folders.push_back(entryName);
  }
  // A project folder that cannot be read would make a project without classes, reported as made.
  if (error) return SetFolderError(error, path_);
  // A directory is listed in no defined order. Sorting gives the same order of classes for the
  // same folder each time.
  std::ranges::sort(folders);
  for (const std::string& entryName : folders) {
    auto made = std::make_unique<DCClass>();
    made->SetFolderName(entryName);
    made->SetName(ToUtf16(entryName));
    // A class that the project refuses still belongs to the unique_ptr and is freed at the end of
    // this round; its folder is skipped. After release() it belongs to the project, which is why a
    // later failure goes through DeleteClass.
    if (!AddClass(made.get())) continue;
    DCClass* added = made.release();
    added->SetLanguages();
    (void)added->SetAttribute(u"Name", added->Name().c_str());
    result = added->CreateFromFolder(reuse);
    if (Failed(result)) {
      DeleteClass(added, false);
      break;
    }
  }
  changed_ = false;
  MakeTextProcessor();
  return result;
}

// ---- Classes ----

RECERR DCClass::Save() {
  RETURN_IF_FAILED(SaveClassDatabase());
  for (auto& feature : features_) {
    if (!feature || !feature->IsToSave()) continue;
    // As for project features: an extracted one is written, and one no longer extracted has its
    // file deleted so that the next Open does not load it.
    RETURN_IF_FAILED(feature->IsExtracted() ? feature->Save()
                                            : project_->GetStorage()->DeleteFile(feature->GetFileName()));
    feature->SetToSave(false);
  }
  for (DCDocument* document : documents_) RETURN_IF_FAILED(document->SaveFeatures());
  for (DCDocument* document : hiddenDocuments_) RETURN_IF_FAILED(document->SaveFeatures());
  RemoveDeletedDocuments();
  new_ = false;
  return REC_OK;
}

// Loads the class's features where they are needed, then prepares all its documents, hidden ones
// included.
RECERR DCClass::Open() {
  // An ordinary class loads its features unless it is hidden. The alien class does so only when it
  // has documents and the project has exactly one visible class: with one visible class and two
  // alien documents it loads them, with two visible classes it does not.
  const bool loadsFeatures = alien_ ? !documents_.empty() && project_->VisibleClasses().size() == 1 : !hidden_;
  RECERR warning = REC_OK;
  for (size_t kind = 0; loadsFeatures && kind < features_.size(); ++kind) {
    DCClassFeature* feature = features_[kind].get();
    if (feature == nullptr) continue;
    if (ProjectFileExists(project_, feature->GetFileName())) {
      const RECERR loaded = feature->Load();
      RETURN_IF_FAILED(loaded);
      // Load can return a code that is no failure and yet not REC_OK. It is kept as a warning, and
      // the remaining kinds are not loaded.
      if (loaded != REC_OK) {
        warning = loaded;
        break;
      }
      feature->SetExtracted(true);
      feature->SetThirdFlag(true);
    } else {
      feature->Clear();
      feature->SetExtracted(false);
      project_->SetExtracted(KindAt(kind), false);
    }
    feature->SetToSave(false);
  }
  for (DCDocument* document : documents_) RETURN_IF_FAILED(document->InitFeatures());
  for (DCDocument* document : hiddenDocuments_) RETURN_IF_FAILED(document->InitFeatures());
  // The warning reaches the caller only when the class has no visible documents, and the class
  // database is then not made. Otherwise the class opens with REC_OK.
  if (documents_.empty() && warning != REC_OK) return warning;
  MakeClassDatabase();
  return REC_OK;
}

// Adds the files in the class's folder as documents, each with page index 0. Subfolders and files
// with an extension the project does not know are passed over. The first file that cannot be added
// ends the import of the class.
RECERR DCClass::CreateFromFolder(bool reuse) {
  std::vector<FoundFile> found;
  // A class folder that cannot be read fails the import: it would leave the class without its samples.
  const RECERR searched = project_->GetStorage()->Find(GetPath() + "/*", found);
  if (Failed(searched)) return searched;
  for (const FoundFile& file : found) {
    if (file.folder) continue;
    if (project_->CheckExt(std::string(ExtensionOf(file.path))) == DocType::Unknown) continue;
    const std::string stem(WithoutExtension(file.path));
    // Compares paths without extension and without regard to case. The file "/p/A/scan.tif" is
    // skipped if the class already has a document whose path is "/p/A/SCAN".
    const bool stored = std::ranges::any_of(
        documents_, [&](const DCDocument* document) { return EqualsNoCase(document->GetPath(), stem); });
    if (stored) continue;
    DCDocument* document = nullptr;
    RETURN_IF_FAILED(AddDocument(file.path, 0, reuse, &document, nullptr));
  }
  return REC_OK;
}

// True for a name that can be one step of a path: "Invoices" and "..x" pass, while "", "..", "a/b"
// and "a\b" do not. Both separators are refused on every platform, and so is a null character, at
// which a C string would end early.
bool IsPlainComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Looks at the last component only, so "/p/_x" is no class folder but "/_p/x" is.
bool IsClassFolder(const std::string& path) { return !FileNameOf(path).starts_with('_'); }

}  // namespace velmora::DC
