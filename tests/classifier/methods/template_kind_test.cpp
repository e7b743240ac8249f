/*
 * Checks the template kind, which classifies a document image by the form template it matches and
 * takes the class from the beginning of the form's path. The first test covers the name match
 * alone, the second the fixed answers of the facade, and the last the whole way from saved
 * templates through a zip archive and a loaded project feature to the class of a filled page. In
 * that last test the templates, the archive, the classes and the loaded feature are put in place
 * before Classify() is called.
 */
#include <gtest/gtest.h>

#include <memory>

#include "classifier/methods/method_factories.h"
#include "classifier/methods/template/template_kind.h"
#include "classifier/project/project.h"
#include "support/text.h"
#include "tests/forms/form_drawings.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

TEST(TemplateKind, AFormPathVotesForTheClassWithTheLongestNameThatBeginsIt) {
  std::vector<std::unique_ptr<DC::DCClass>> owned;
  std::vector<DC::DCClass*> classes;
  // The empty name begins any path, so the -1 expected for "Form" shows that it is skipped; of the
  // two classes named Invoice the first, index 2, is expected.
  for (const char16_t* name : {u"", u"Inv", u"Invoice", u"Letter", u"Invoice", u"\u00DCber"}) {
    owned.push_back(std::make_unique<DC::DCClass>());
    owned.back()->SetName(name);
    classes.push_back(owned.back().get());
  }
  // Paths are UTF-8 while class names are UTF-16. The last literal is split in two because the b
  // and e after \x9C would otherwise be read as further hex digits.
  const struct {
    const char* path;
    int index;
  } cases[] = {{"Invoice/page.2", 2},
               {"Inventory", 1},
               {"Letters", 3},
               {"Form", -1},
               {"", -1},
               {"In", -1},
               {"\xC3\x9C"
                "berweisung",
                5}};
  for (const auto& c : cases) EXPECT_EQ(DC::FindTemplateClass(classes, c.path), c.index) << c.path;
}

TEST(TemplateKind, TheFacadeTakesImageDocumentsOnly) {
  DC::DCTemplateDocumentClassifier facade;
  EXPECT_EQ(facade.Kind(), DC::DocClassifier::Template);
  EXPECT_EQ(facade.GetFeatureKind(), DC::DocClassifier::Template);
  EXPECT_TRUE(facade.UsesDocumentType(DC::DocType::Image));
  EXPECT_FALSE(facade.UsesDocumentType(DC::DocType::Text));
  EXPECT_TRUE(facade.GetFlag());
  EXPECT_EQ(facade.GetDependencies().size(), 0u);
  EXPECT_EQ(DC::CreateTemplateClassFeature(), nullptr);
  EXPECT_EQ(DC::DCTemplateProjectFeature().GetFileSuffix(), "template.ftl");
}

TEST(TemplateKind, AFilledFormVotesForTheClassOfItsTemplate) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  ASSERT_TRUE(test::RunProgram("mkdir -p lib", folder.Path()).Succeeded());
  constexpr int kKinds = 3;
  for (int kind = 0; kind < kKinds; ++kind) {
    const std::unique_ptr<CPage> page = test::MakeTemplatePage(kind);
    const std::string path = folder.Path("lib/" + test::FormKinds()[kind].name + ".zon");
    ASSERT_EQ(kRecSaveFormTemplateU8(0, page.get(), path.c_str()), REC_OK);
  }
  // Zipping from inside lib keeps the folder name out of the entry paths, which matters because a
  // class name has to match from the start of the path.
  ASSERT_TRUE(test::RunProgram("cd lib && zip -qr ../template.project.ftl .", folder.Path()).Succeeded());

  DC::DCProject project;
  ASSERT_EQ(project.Create(folder.Path("project.dcproj")), REC_OK);
  // "inv" begins the form path "invoice" too, but the longer name wins.
  for (const char* name : {"inv", "invoice", "shipment", "warranty"}) {
    DC::DCClass* made = nullptr;
    ASSERT_EQ(project.CreateClass(ToUtf16(name), &made), REC_OK);
  }
  DC::DCProjectFeature* templates = project.GetProjectFeature(DC::DocClassifier::Template);
  ASSERT_NE(templates, nullptr);
  ASSERT_EQ(templates->Load(), REC_OK);
  DC::DCTemplateDocumentClassifier facade;
  ASSERT_EQ(facade.SetProject(&project), REC_OK);

  const std::vector<DC::DCClass*>& classes = project.VisibleClasses();
  for (const int kind : {0, 1}) {
    const std::unique_ptr<CPage> page = test::FilledPage(kind, kind, 20, -15, 0);
    DC::DCDocument document;
    document.AttachPage(page.get());
    // The unique_ptr above frees the page, so the document must not; declared later, the document
    // is also destroyed first.
    document.SetFlag(DC::DocumentFlag::PageNotOwned, true);
    document.SetDocumentFeature(DC::Extractor::Template, DC::CreateTemplateDocumentFeature());
    DC::DCClass* best = nullptr;
    std::vector<DC::ClassProb> probs(classes.size());
    probs.back().candidate = false;
    probs.back().status = DC::ClassProbStatus::Excluded;
    ASSERT_EQ(facade.Classify(&document, classes, best, probs), REC_OK);
    // The caller's candidate flags and statuses are not the kind's to change.
    EXPECT_FALSE(probs.back().candidate);
    EXPECT_EQ(probs.back().status, DC::ClassProbStatus::Excluded);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(ToUtf8(best->Name()), test::FormKinds()[kind].name);
    // The sum runs over the excluded last class as well, so its probability counts towards the
    // total of 1.
    double sum = 0;
    for (size_t i = 0; i < classes.size(); ++i) {
      sum += probs[i].prob;
      // Only the classes that some template names take part.
      EXPECT_EQ(probs[i].valid, classes[i]->Name() != u"inv") << ToUtf8(classes[i]->Name());
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
  }
}

}  // namespace
}  // namespace velmora
