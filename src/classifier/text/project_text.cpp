// The text databases of a project's text processor and of its classes, reading and writing through the project's
// storage, so that their files take part in its saves and exports.
#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/text/text_processor.h"

namespace velmora::DC {
namespace {

// Holds a bare reference, so the project must outlive it. The destructor of ProjectFiles is
// protected and not virtual, so the adapter is kept by value and cannot be deleted through the
// interface.
class ProjectStoreFiles : public ProjectFiles {
 public:
  explicit ProjectStoreFiles(DCProject& project) : project_(project) {}

  RECERR OpenProjectFile(const std::string& path, OpenMode mode, File* file) override {
    // Whatever is not kRead becomes Create, so a further open mode would need its own case here.
    const ProjectFileMode projectMode = mode == OpenMode::kRead ? ProjectFileMode::Read : ProjectFileMode::Create;
    return project_.OpenProjectFile(path, static_cast<int>(projectMode), *file);
  }

  std::vector<FoundFile> FindProjectFiles(const std::string& mask) override {
    // The qualification is needed because the FoundFile nested in ProjectFiles hides the
    // namespace's type. To the caller, a failed search looks like one without matches.
    std::vector<DC::FoundFile> found;
    std::vector<FoundFile> files;
    if (Failed(project_.GetStorage()->Find(mask, found))) return files;
    for (const DC::FoundFile& entry : found) files.push_back({entry.path, entry.folder});
    return files;
  }

  RECERR ArchiveProjectFile(const std::string& path) override { return project_.GetStorage()->AddFileToArchive(path); }

  // The number passes unchanged, so both LogId enums must agree on their values.
  void AddLog(LogId id, std::u16string_view text) override { project_.AddLog(static_cast<DCProject::LogId>(id), text); }

 private:
  DCProject& project_;
};

struct ProjectTextProcessor {
  explicit ProjectTextProcessor(DCProject& project) : files(project), processor(&files, project.GetPath()) {}
  // Declared before the processor, which receives its address during construction; since members
  // are destroyed in reverse order, the adapter also outlives it.
  ProjectStoreFiles files;
  DCTextProcessor processor;
};

struct ProjectClassNgrams {
  ProjectClassNgrams(DCProject& project, const std::string& classFolder)
      : files(project), database(ClassNgramsDB::CreateDefaultDB(&files, classFolder)) {}
  ProjectStoreFiles files;
  std::unique_ptr<ClassNgramsDB> database;
};

}  // namespace

std::shared_ptr<DCTextProcessor> CreateTextProcessor(DCProject* project) {
  if (!project) return std::make_shared<DCTextProcessor>(nullptr, std::string());
  auto bundle = std::make_shared<ProjectTextProcessor>(*project);
  // The aliasing constructor shares ownership of the whole bundle while pointing at one member, so
  // the adapter lives as long as any copy of this pointer. The project itself is not kept alive.
  return std::shared_ptr<DCTextProcessor>(bundle, &bundle->processor);
}

std::shared_ptr<ClassNgramsDB> CreateClassNgramsDB(DCProject* project, const std::string& classFolder) {
  if (!project) return std::shared_ptr<ClassNgramsDB>(ClassNgramsDB::CreateDefaultDB(nullptr, classFolder));
  auto bundle = std::make_shared<ProjectClassNgrams>(*project, classFolder);
  return std::shared_ptr<ClassNgramsDB>(bundle, bundle->database.get());
}

const DCTextProcessor& DefaultTextProcessor() {
  static const DCTextProcessor processor(nullptr, std::string());
  return processor;
}

}  // namespace velmora::DC
