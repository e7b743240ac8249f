#include <gtest/gtest.h>

#include <memory>

#include "classifier/methods/method_factories.h"
#include "classifier/methods/template/template_kind.h"
#include "classifier/project/project.h"
#include "support/text.h"

namespace velmora {
namespace {

TEST(TemplateKind, AFormPathVotesForTheClassWithTheLongestNameThatBeginsIt) {
  std::vector<std::unique_ptr<DC::DCClass>> owned;
  std::vector<DC::DCClass*> classes;
  for (const char16_t* name : {u"", u"Inv", u"Invoice", u"Letter", u"Invoice", u"\u00DCber"}) {
    owned.push_back(std::make_unique<DC::DCClass>());
    owned.back()->SetName(name);
    classes.push_back(owned.back().get());
  }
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

}  // namespace
}  // namespace velmora
