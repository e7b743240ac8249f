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
  // The characters are copied before the buffer is released; a null pointer gives an empty string.
  std::u16string taken = text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
  D_RmFree(text);
  return taken;
}

std::string Utf16File(std::u16string_view text) {
  // The two leading bytes are the UTF-16 little-endian byte order mark. Each unit follows with its
  // low byte first, so 'A' (0x0041) becomes 41 00 whatever the byte order of the machine.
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
    // Take frees the list of this round, so xml can receive the next one.
    folder.Write(list.file, Utf16File(Take(xml)));
  }
  // The output has one line for each file in the order passed, so the counts must stay in step
  // with the list of names. The Italian list is expected to hold 0 words.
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
  // The path is kept in a named string because both calls below use its pointer.
  const std::u16string path = ToUtf16(file);
  WCHAR* result = nullptr;
  ASSERT_EQ(kRecGetDCTextProcessorResultW(project, reinterpret_cast<const WCHAR*>(path.c_str()), 0, 4, &result),
            REC_OK);
  const std::u16string words = Take(result);
  // At stage 4 the words are in lower case, one to a line with CRLF. The number 12 survives only
  // as #num#, the address stays and also adds #email#, and "the" is gone. Stage 0, asked for next,
  // gives the file's text unchanged.
  EXPECT_EQ(words, u"fax\r\na@b.com\r\n#fax#\r\n#num#\r\n#email#\r\n");
  ASSERT_EQ(kRecGetDCTextProcessorResultW(project, reinterpret_cast<const WCHAR*>(path.c_str()), 0, 0, &result),
            REC_OK);
  EXPECT_EQ(Take(result), u"Fax 12 a@b.com the");
  EXPECT_EQ(kRecCloseDCProject(project), REC_OK);
}

TEST(ClassifierTextCalls, AProjectOfThreeKindsOfTextClassifiesHeldOutTexts) {
  const test::StartedLibrary library;
  const test::TempFolder folder;
  const test::Corpus corpus;
  HDCPROJECT project = nullptr;
  ASSERT_EQ(kRecCreateDCProjectU8(0, folder.Path("p/project.dcproj").c_str(), 0, &project), REC_OK);
  HDCCLASS classes[3] = {};
  for (int kind = 0; kind < 3; ++kind) {
    ASSERT_EQ(kRecAddDCClassU8(project, test::Corpus::kKinds[kind], &classes[kind]), REC_OK);
    for (int i = 0; i < 12; ++i) {
      // The file name joins kind and index, as in Invoices0.txt, so no document overwrites
      // another.
      const std::string file = folder.Write(std::string(test::Corpus::kKinds[kind]) + std::to_string(i) + ".txt",
                                            ToUtf8(corpus.Text(kind, i)));
      HDCDOCUMENT document = nullptr;
      ASSERT_EQ(kRecAddDCDocumentU8(0, classes[kind], file.c_str(), 0, &document), REC_OK);
    }
  }
  ASSERT_LE(kRecTrainDCProject(0, project), REC_OK);

  int right = 0;
  // Training drew seeds 0 to 11, and these texts use 2000 to 2029, ten for each kind. Counting
  // hits instead of asserting each one leaves room for a few misses.
  for (int i = 0; i < 30; ++i) {
    const int kind = i % 3;
    HDCCLASS found = nullptr;
    unsigned confidence = 0;
    CLASSIFY_INFO* info = nullptr;
    int count = 0;
    INTBOOL accepted = 0;
    // The temporary string from ToUtf8 lives until the end of the full expression, so its pointer
    // stays valid during the call.
    ASSERT_LE(kRecClassifyTextU8(0, project, ToUtf8(corpus.Text(kind, 2000 + i)).c_str(), &found, &confidence, &info,
                                 &count, &accepted),
              REC_OK);
    right += found == classes[kind];
    EXPECT_EQ(count, 3);
    D_RmFree(info);
  }
  RecordProperty("right", right);
  // At least 27 of 30, or 90 percent, must be right; RecordProperty puts the actual count into the
  // test report.
  EXPECT_GE(right, 27);
  EXPECT_EQ(kRecCloseDCProject(project), REC_OK);
}

}  // namespace
}  // namespace velmora
