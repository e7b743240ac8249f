// The classifier's exported calls over texts, from the host's side.
#include <gtest/gtest.h>
#include <velmora/classifier.h>
#include <velmora/errors.h>

#include <string>

#include "support/memory.h"
#include "support/text.h"
#include "tests/classifier/text/folder_project.h"
#include "tests/classifier/train/drawn_texts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Takes a text that a call handed out.
std::u16string Take(WCHAR* text) {
  std::u16string taken = text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
  D_RmFree(text);
  return taken;
}

std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST(ClassifierTextCalls, DefaultStopWordsReadByAnOutsideParser) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const struct {
    LANGUAGES language;
    const char* file;
  } lists[] = {{LANG_ENG, "eng.xml"}, {LANG_GER, "deu.xml"}, {LANG_FRE, "fra.xml"},
               {LANG_SPA, "spa.xml"}, {LANG_HUN, "hun.xml"}, {LANG_ITA, "ita.xml"}};
  for (const auto& list : lists) {
    WCHAR* xml = nullptr;
    ASSERT_EQ(kRecGetDCDefaultStopWords(list.language, &xml), REC_OK);
    folder.Write(list.file, Utf16File(Take(xml)));
  }
  EXPECT_EQ(
      test::StopWordCountsByPython(folder.Path(), {"eng.xml", "deu.xml", "fra.xml", "spa.xml", "hun.xml", "ita.xml"}),
      "174 True\n231 True\n164 True\n308 True\n198 True\n0 True\n");
}

TEST(ClassifierTextCalls, TheTextProcessorsStagesOfAFile) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  HDCPROJECT project = nullptr;
  ASSERT_EQ(kRecCreateDCProjectU8(0, folder.Path("p/project.dcproj").c_str(), 0, &project), REC_OK);
  const std::string file = folder.Write("note.txt", "Fax 12 a@b.com the");
  const std::u16string path = ToUtf16(file);
  WCHAR* result = nullptr;
  ASSERT_EQ(kRecGetDCTextProcessorResultW(project, reinterpret_cast<const WCHAR*>(path.c_str()), 0, 4, &result),
            REC_OK);
  const std::u16string words = Take(result);
  EXPECT_EQ(words, u"fax\r\na@b.com\r\n#fax#\r\n#num#\r\n#email#\r\n");
  ASSERT_EQ(kRecGetDCTextProcessorResultW(project, reinterpret_cast<const WCHAR*>(path.c_str()), 0, 0, &result),
            REC_OK);
  EXPECT_EQ(Take(result), u"Fax 12 a@b.com the");
  EXPECT_EQ(kRecCloseDCProject(project), REC_OK);
}

// A project of the three drawn kinds of text, twelve texts each, made through the calls.
class TextProject : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kRecCreateDCProjectU8(0, folder_.Path("p/project.dcproj").c_str(), 0, &project_), REC_OK);
    for (int kind = 0; kind < 3; ++kind) {
      ASSERT_EQ(kRecAddDCClassU8(project_, test::Corpus::kKinds[kind], &classes_[kind]), REC_OK);
      for (int i = 0; i < 12; ++i) {
        const std::string file = folder_.Write(std::string(test::Corpus::kKinds[kind]) + std::to_string(i) + ".txt",
                                               ToUtf8(corpus_.Text(kind, i)));
        HDCDOCUMENT document = nullptr;
        ASSERT_EQ(kRecAddDCDocumentU8(0, classes_[kind], file.c_str(), 0, &document), REC_OK);
      }
    }
  }
  void TearDown() override { EXPECT_EQ(kRecCloseDCProject(project_), REC_OK); }

  // The class found for a text, and the confidence of each class by kind.
  HDCCLASS Classify(const std::u16string& text, unsigned (&confidences)[3]) {
    HDCCLASS found = nullptr;
    unsigned confidence = 0;
    CLASSIFY_INFO* info = nullptr;
    int count = 0;
    INTBOOL accepted = 0;
    EXPECT_LE(kRecClassifyTextU8(0, project_, ToUtf8(text).c_str(), &found, &confidence, &info, &count, &accepted),
              REC_OK);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < count; ++i) {
      for (int kind = 0; kind < 3; ++kind) {
        if (info[i].hClass == classes_[kind]) confidences[kind] = info[i].confidence;
      }
    }
    D_RmFree(info);
    return found;
  }

  const test::StartedLibrary library_;
  const test::TempFolder folder_;
  const test::Corpus corpus_{};
  HDCPROJECT project_ = nullptr;
  HDCCLASS classes_[3] = {};
};

TEST_F(TextProject, HeldOutTextsFindTheirKind) {
  ASSERT_LE(kRecTrainDCProject(0, project_), REC_OK);
  int right = 0;
  for (int i = 0; i < 30; ++i) {
    unsigned confidences[3] = {};
    right += Classify(corpus_.Text(i % 3, 2000 + i), confidences) == classes_[i % 3];
  }
  RecordProperty("right", right);
  EXPECT_GE(right, 27);
}

TEST_F(TextProject, AProhibitedPhraseMisspeltStillRulesItsClassOut) {
  const std::u16string phrases =
      u"<ClassNgrams><ClassNgram words=\"overdue reminder \" value=\"REMIND\" weight=\"0\"/></ClassNgrams>";
  ASSERT_EQ(kRecSetDCClassNGrams(classes_[0], LANG_ENG, reinterpret_cast<const WCHAR*>(phrases.c_str())), REC_OK);
  ASSERT_LE(kRecTrainDCProject(0, project_), REC_OK);

  unsigned plain[3] = {};
  EXPECT_EQ(Classify(corpus_.Text(0, 3000), plain), classes_[0]);
  EXPECT_GT(plain[0], 0u);
  unsigned prohibited[3] = {};
  EXPECT_NE(Classify(corpus_.Text(0, 3000) + u" overdue remindr", prohibited), classes_[0]);
  EXPECT_EQ(prohibited[0], 0u);
}

}  // namespace
}  // namespace velmora
