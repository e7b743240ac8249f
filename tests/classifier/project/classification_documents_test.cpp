// Documents made for classification from files, with the copies kept beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "classifier/project/project.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Beside a text file the classifier keeps a copy for the next reading; where no copy can be written, the text is
// still classified.
TEST(ClassificationDocuments, ATextBesideWhichNoCopyCanBeStoredIsReadAllTheSame) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  DC::DCProject project;
  ASSERT_EQ(project.Create(folder.Path("project.dcproj")), REC_OK);
  project.SetPageFileMode(true);
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked);
    const std::string name = blocked ? "blocked" : "free";
    const std::string path = folder.Write(name + ".txt", "Invoice number 4711 due on receipt");
    // A folder where the copy would go cannot be written as a file.
    if (blocked) std::filesystem::create_directory(folder.Path(name + ".qvt"));
    DC::DCDocument* made = nullptr;
    ASSERT_EQ(project.CreateDocFromFile(0, path, 0, 1, true, &made), REC_OK);
    const std::unique_ptr<DC::DCDocument> document(made);
    EXPECT_EQ(ToUtf8(document->GetText()), "Invoice number 4711 due on receipt");
    EXPECT_EQ(std::filesystem::is_regular_file(folder.Path(name + ".qvt")), !blocked);
    EXPECT_EQ(document->GetFileName().empty(), blocked);
  }
}

}  // namespace
}  // namespace velmora
