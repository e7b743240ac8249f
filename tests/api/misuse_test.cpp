// Calls made as a careless host makes them: with handles that were freed, null pointers and values at the ends of an
// int. Each must answer with an error, or with its documented answer, and touch no memory that is not its own.
#include <velmora/books.h>
#include <velmora/characters.h>
#include <velmora/classifier.h>
#include <velmora/code_pages.h>
#include <velmora/codec.h>
#include <velmora/forms.h>
#include <velmora/geometry.h>
#include <velmora/handwriting.h>
#include <velmora/image_conversion.h>
#include <velmora/image_editing.h>
#include <velmora/image_files.h>
#include <velmora/image_pixels.h>
#include <velmora/languages.h>
#include <velmora/library.h>
#include <velmora/output.h>
#include <velmora/page_files.h>
#include <velmora/page_images.h>
#include <velmora/page_source.h>
#include <velmora/preprocessing.h>
#include <velmora/recognition.h>
#include <velmora/settings.h>
#include <velmora/spell_check.h>
#include <velmora/spelling.h>
#include <velmora/zoning.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "page/page.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// One call to make and the answer it must give. The call is held as a closure, so nothing runs
// until ExpectAnswers reaches it, and variables captured by reference are read at that moment.
// Calls that return something other than a RECERR, such as ChkIsEmptyDictSet, are cast to one so
// that they fit the same table.
struct Case {
  const char* call;
  std::function<RECERR()> make;
  RECERR expected;
};

// Runs the cases in the order given, which matters where several write to the same output
// variable. EXPECT_EQ rather than ASSERT_EQ lets the later cases run after a mismatch, and the
// call's name in the message tells which entry of the table it was.
void ExpectAnswers(const std::vector<Case>& cases) {
  for (const Case& each : cases) EXPECT_EQ(each.make(), each.expected) << each.call;
}

// The address of a block that the host had from somewhere else and has freed: reading it is a fault.
void* FreedBlock() {
  // The unique_ptr frees the block as the function returns, after get() has been evaluated, so the
  // caller receives an address that is not null but no longer owned by anyone. A check for null
  // alone cannot turn it away.
  const auto block = std::make_unique<char[]>(512);
  return block.get();
}

// Makes a real spelling handle, attached to no dictionaries, and frees it. ChkFreeCheckHandle
// takes the handle by value, so the local variable still holds the old address and can be returned
// as a handle that was once live.
HCHK FreedCheckHandle() {
  HCHK handle = nullptr;
  EXPECT_EQ(ChkAttachDicts(nullptr, 0, &handle), REC_OK);
  EXPECT_EQ(ChkFreeCheckHandle(handle), REC_OK);
  return handle;
}

// Opens a writer and stops it at once, without writing a line, to get the handle of a writer that
// has ended. The description must be consistent for the start to succeed: 16 pixels of 8 bits need
// 16 bytes to a line.
void* FreedWriter() {
  IMG_INFO info{};
  info.Size = {16, 4};
  info.DPI = {300, 300};
  info.BytesPerLine = 16;
  info.BitsPerPixel = 8;
  void* writer = nullptr;
  EXPECT_EQ(kRecStartWriteImgEx(0, &info, 0, nullptr, &writer), REC_OK);
  HPAGE page = nullptr;
  // Stopping the writer hands over a page that belongs to the caller, so it is freed here to leave
  // nothing behind. The writer is passed by value and keeps its old address for the return.
  kRecStopWriteImgEx(writer, &page);
  kRecFreeImg(page);
  return writer;
}

void* FreedDecoder() {
  CODEC_INFO info{};
  info.type = CODEC_PACKBITS;
  void* decoder = nullptr;
  EXPECT_EQ(decompress_init(&info, &decoder), REC_OK);
  // decompress_end receives the address of the handle and so is able to change it. The copy is
  // taken beforehand, since the old value is what the test needs.
  void* const freed = decoder;
  EXPECT_EQ(decompress_end(&decoder), REC_OK);
  return freed;
}

// Collects two kinds of bad handle for the spelling, writer and codec calls: one that the library
// issued and then ended, and one that it did not issue. The PDF and module calls get the second
// kind. All cases are gathered first and run together at the end, so everything they refer to has
// to outlive the loops that build them.
TEST(Misuse, HandlesThatAreNotLiveAreRefusedUnread) {
  const test::StartedLibrary library;
  const HCHK freed_check = FreedCheckHandle();
  const auto foreign_check = static_cast<HCHK>(FreedBlock());
  void* const freed_writer = FreedWriter();
  void* const foreign = FreedBlock();
  const uint8_t line[16] = {};
  uint8_t page_line[16] = {};
  const char16_t word[] = u"word";
  int verdict = 0;
  HPAGE page = nullptr;
  std::vector<Case> cases;
  // The loop variable is captured by value in the closures below. They run after the loop has
  // ended, when a reference to it would dangle, while word, verdict and the others live to the end
  // of the test and may be captured by reference.
  for (const HCHK check : {freed_check, foreign_check}) {
    // ChkIsEmptyDictSet has no error code to give here: for a handle that is not live it answers
    // 1, that is, as for a set without dictionaries.
    cases.insert(cases.end(),
                 {
                     {"ChkWord", [&, check] { return ChkWord(check, word, &verdict, nullptr); }, CHK_HANDLE_ERR},
                     {"ChkClearCache", [check] { return ChkClearCache(check); }, CHK_HANDLE_ERR},
                     {"ChkIsEmptyDictSet", [check] { return RECERR(ChkIsEmptyDictSet(check)); }, 1},
                     {"ChkFreeCheckHandle", [check] { return ChkFreeCheckHandle(check); }, CHK_HANDLE_ERR},
                 });
  }
  for (void* const writer : {freed_writer, foreign}) {
    cases.insert(
        cases.end(),
        {
            {"kRecWriteImgEx", [&, writer] { return kRecWriteImgEx(writer, line); }, IMG_MATCHHANDLE_ERR},
            {"kRecStopWriteImgEx", [&, writer] { return kRecStopWriteImgEx(writer, &page); }, IMG_MATCHHANDLE_ERR},
        });
  }
  cases.insert(
      cases.end(),
      {
          {"DTXT_PDF_Write2File_Pages", [&] { return DTXT_PDF_Write2File_Pages(foreign, nullptr, 0, II_CURRENT, 0); },
           API_PARAMETER_ERR},
          {"DTXT_PDF_MakePageSearchable_Pages",
           [&] { return DTXT_PDF_MakePageSearchable_Pages(foreign, 0, nullptr, 0, II_CURRENT); }, API_PARAMETER_ERR},
          {"DTXT_PDF_CloseFile", [&] { return DTXT_PDF_CloseFile(foreign); }, API_PARAMETER_ERR},
      });
  // A codec handle that is refused is left as it was.
  uint32_t done = 0;
  // FreedDecoder is called once, when the list is built, and its handle then serves both the
  // decompress and the compress calls.
  for (void* const codec : {FreedDecoder(), foreign}) {
    // Passes the call a private copy of the handle, so that a change made through the pointer can
    // be seen. The codec is captured by value, and the closures below in turn copy this helper,
    // because both go out of scope before the cases run.
    const auto refused = [codec](const std::function<RECERR(void**)>& call) {
      void* handle = codec;
      const RECERR result = call(&handle);
      // A handle that was changed turns the answer into REC_OK. As every codec case expects
      // API_PARAMETER_ERR, a call that refuses correctly but clears the handle still fails its
      // case.
      return handle == codec ? result : REC_OK;
    };
    cases.insert(
        cases.end(),
        {
            {"decompress_get_data",
             [&, refused] {
               return refused([&](void** handle) { return decompress_get_data(handle, page_line, 4, &done); });
             },
             API_PARAMETER_ERR},
            {"decompress_reinit", [refused] { return refused(decompress_reinit); }, API_PARAMETER_ERR},
            {"decompress_end", [refused] { return refused(decompress_end); }, API_PARAMETER_ERR},
            {"compress_put_data",
             [&, refused] { return refused([&](void** handle) { return compress_put_data(handle, line, 4, &done); }); },
             API_PARAMETER_ERR},
            {"compress_end",
             [&, refused] { return refused([&](void** handle) { return compress_end(handle, &done); }); },
             API_PARAMETER_ERR},
        });
  }
  // A handle the library does know, for contrast: the same lookup that is refused for the foreign
  // handle has to succeed for this one, which shows that the refusal comes from the handle and not
  // from the name asked for.
  HMODULE own = nullptr;
  ASSERT_EQ(kRecGetModuleHandle("velmora.dll", &own), REC_OK);
  void* entry = nullptr;
  cases.insert(cases.end(),
               {
                   {"kRecGetModuleprocaddr", [&] { return kRecGetModuleprocaddr(foreign, "kRecQuit", &entry); },
                    API_MODULEMISSING_ERR},
                   {"kRecFreeModule", [&] { return kRecFreeModule(foreign); }, API_MODULEMISSING_ERR},
                   {"kRecGetModuleprocaddr of a loaded module",
                    [&] { return kRecGetModuleprocaddr(own, "kRecQuit", &entry); }, REC_OK},
               });
  ExpectAnswers(cases);
  // The refused stops were given the address of this variable and must not have put a page in it.
  EXPECT_EQ(page, nullptr);
  // The successful lookup is the last case, so the address it stored is the one compared here.
  EXPECT_EQ(entry, reinterpret_cast<void*>(&kRecQuit));
}

TEST(Misuse, CallsRefuseNullPointers) {
  const test::StartedLibrary library;
  const char16_t text[] = u"a";
  char16_t character = u'a';
  int order = 0;
  size_t consumed = 0;
  // Both units start as a known letter, so that a conversion that writes in spite of a null source
  // can be noticed.
  WCHAR units[2] = {u'x', u'x'};
  // Not every answer here is an error code: ChrRecommendLanguageTnd reports a null argument with
  // LANG_SIZE, a value of its own return type. The last case passes a valid pointer and must
  // succeed.
  ExpectAnswers({
      {"ChrSetLanguages", [] { return ChrSetLanguages(nullptr); }, API_PARAMETER_ERR},
      {"ChrGetLanguages", [] { return ChrGetLanguages(nullptr); }, API_PARAMETER_ERR},
      {"ChrSelectLanguages", [] { return ChrSelectLanguages(nullptr, nullptr, LANGUAGE_INFO{}); }, API_PARAMETER_ERR},
      {"ChrRecommendLanguageTnd", [] { return RECERR(ChrRecommendLanguageTnd(LANG_ENG, nullptr)); }, LANG_SIZE},
      {"ChrUConv2Upper", [] { return ChrUConv2Upper(nullptr); }, API_PARAMETER_ERR},
      {"ChrUConv2Lower", [] { return ChrUConv2Lower(nullptr); }, API_PARAMETER_ERR},
      {"ChrUCompString a", [&] { return ChrUCompString(nullptr, text, &order); }, API_PARAMETER_ERR},
      {"ChrUCompString b", [&] { return ChrUCompString(text, nullptr, &order); }, API_PARAMETER_ERR},
      {"ChrUCompIString", [&] { return ChrUCompIString(text, nullptr, &order); }, API_PARAMETER_ERR},
      {"ChrConvCPBuffer2UnicodeBuffer",
       [&] {
         return ChrConvCPBuffer2UnicodeBuffer(CODEPAGE_UTF8, nullptr, 1, &consumed, units, sizeof units, nullptr);
       },
       API_PARAMETER_ERR},
      {"ChrConvCP2UnicodeBuffer", [&] { return ChrConvCP2UnicodeBuffer(CODEPAGE_UTF8, nullptr, 1, &consumed, units); },
       API_PARAMETER_ERR},
      {"ChrConvBuffer2ArabicPresentation",
       [&] {
         // These calls are not judged by a result, so the closure returns the first unit of the
         // buffer instead. The first call has a null source and a real destination and must leave
         // the letter x there; the second has them the other way round and has only to return.
         ChrConvBuffer2ArabicPresentation(nullptr, units, 1);
         ChrConvBuffer2ArabicPresentation(text, nullptr, 1);
         return RECERR(units[0]);
       },
       u'x'},
      {"ClassifyFilesU8", [] { return ClassifyFilesU8(nullptr, nullptr, 1); }, API_PARAMETER_ERR},
      {"ChrUConv2Upper", [&] { return ChrUConv2Upper(&character); }, REC_OK},
  });
  // The one valid call converts in place, so the letter a has become A, and the refused calls
  // before it have not kept it from working.
  EXPECT_EQ(character, u'A');
}

// A page call checks the library and then the page before its output pointers, so that the host learns first what
// is wrong with the page.
TEST(Misuse, PageCallsCheckTheLibraryAndThePageBeforeTheirPointers) {
  HPAGE page = nullptr;
  // Builds the same table for whichever answer is expected at a given stage. The closures refer to
  // page itself, so assigning page between stages changes what they pass. The output pointers stay
  // null throughout: with the library stopped the answer is API_NOTINIT_ERR, with a freed page
  // PAGE_HANDLE_ERR, and only with a live page does the null pointer decide it.
  const auto calls = [&page](RECERR expected) {
    return std::vector<Case>{
        {"kRecGetPreprocessInfo", [&] { return kRecGetPreprocessInfo(page, nullptr); }, expected},
        {"kRecDetectDropoutColorWeights",
         [&] { return kRecDetectDropoutColorWeights(0, page, II_CURRENT, nullptr, nullptr, nullptr, nullptr); },
         expected},
        {"kRecConvertImg2BW", [&] { return kRecConvertImg2BW(0, page, CNV_SET, 50, 128, RE_NO, nullptr); }, expected},
        {"kRecTransformImg", [&] { return kRecTransformImg(0, page, II_CURRENT, nullptr, nullptr, 8, nullptr); },
         expected},
        {"kRecTransformImgPalette",
         [&] { return kRecTransformImgPalette(0, page, II_CURRENT, nullptr, nullptr, nullptr); }, expected},
        {"kRecIsImgPalette", [&] { return kRecIsImgPalette(0, page, II_CURRENT, nullptr); }, expected},
        {"kRecGetImgPalette", [&] { return kRecGetImgPalette(0, page, II_CURRENT, nullptr); }, expected},
        {"kRecSetEngineSpecZoneParams", [&] { return kRecSetEngineSpecZoneParams(0, page, 0, nullptr, 4); }, expected},
        {"kRecGetEngineSpecZoneParams", [&] { return kRecGetEngineSpecZoneParams(0, page, 0, nullptr, 4); }, expected},
        {"kRecLockBitmap", [&] { return kRecLockBitmap(page, II_CURRENT, false, nullptr, nullptr); }, expected},
        {"kRecCreateHandwritingPage", [&] { return kRecCreateHandwritingPage(0, page, nullptr, 0, nullptr); },
         expected},
        {"kRecDetectImgSkew", [&] { return kRecDetectImgSkew(0, page, nullptr, nullptr); }, expected},
        {"kRecTransformImgByMatrix", [&] { return kRecTransformImgByMatrix(0, page, nullptr, nullptr); }, expected},
        {"kRecTransformImgByPoints", [&] { return kRecTransformImgByPoints(0, page, nullptr, nullptr, nullptr, 4); },
         expected},
        {"kRecTransformCoordinates", [&] { return kRecTransformCoordinates(page, II_CURRENT, II_BW, 1, nullptr); },
         expected},
        {"kRecIsPageFileOpened", [&] { return kRecIsPageFileOpened(0, page, nullptr); }, expected},
        {"kRecGetSerializationFlag", [&] { return kRecGetSerializationFlag(page, 0, nullptr); }, expected},
        {"kRecSaveHPAGE", [&] { return kRecSaveHPAGE(0, page, II_CURRENT, nullptr); }, expected},
        {"kRecSaveHPAGEEx", [&] { return kRecSaveHPAGEEx(0, page, II_CURRENT, nullptr); }, expected},
        {"kRecGetImgMetaData", [&] { return kRecGetImgMetaData(page, nullptr); }, expected},
        {"kRecGetOCRZoneTextW", [&] { return kRecGetOCRZoneTextW(0, page, 0, nullptr, nullptr); }, expected},
        {"kRecGetOcrZoneBarInfo", [&] { return kRecGetOcrZoneBarInfo(page, II_CURRENT, 0, nullptr, nullptr); },
         expected},
        {"kRecDetectBook", [&] { return kRecDetectBook(0, page, nullptr); }, expected},
        {"kRecSuggestAsianLanguage", [&] { return kRecSuggestAsianLanguage(0, page, nullptr); }, expected},
        {"kRecUpdateOCRZone", [&] { return kRecUpdateOCRZone(page, II_CURRENT, nullptr, 0); }, expected},
        {"kRecLocateSignature", [&] { return kRecLocateSignature(page, nullptr); }, expected},
    };
  };
  // These answer for their argument before anything else, even before the library is started.
  HPAGE stays = nullptr;
  // Uses its own page variable, which holds a freed address at both runs. An answer about the
  // argument therefore proves that neither the state of the library nor the page was put before
  // it.
  const auto arguments_first = [&stays] {
    return std::vector<Case>{
        {"kRecCropImg", [&] { return kRecCropImg(0, stays, nullptr, II_CURRENT); }, API_PARAMETER_ERR},
        {"kRecDropOutColor", [&] { return kRecDropOutColor(0, stays, DROPOUT_RED, nullptr, II_CURRENT); },
         API_PARAMETER_ERR},
        {"kRecDropImg", [&] { return kRecDropImg(stays, II_CURRENT); }, API_PARAMETER_ERR},
        {"kRecGetPageLanguages", [&] { return kRecGetPageLanguages(stays, nullptr); }, API_PARAMETER_ERR},
        {"kRecGetImageFileNameA", [&] { return kRecGetImageFileNameA(stays, nullptr, 8, nullptr); }, API_PARAMETER_ERR},
        {"kRecSaveImg", [&] { return kRecSaveImg(0, nullptr, FF_TIFNO, stays, II_CURRENT, false); }, MEM_NULLPTR_ERR},
        {"kRecSaveImgForce", [&] { return kRecSaveImgForce(0, nullptr, FF_TIFNO, stays, II_CURRENT, false); },
         MEM_NULLPTR_ERR},
        {"kRecSaveImgArea", [&] { return kRecSaveImgArea(0, nullptr, FF_TIFNO, stays, II_CURRENT, nullptr, false); },
         MEM_NULLPTR_ERR},
        {"kRecAdaptFormTemplate", [&] { return kRecAdaptFormTemplate(0, stays, nullptr, stays); }, API_PARAMETER_ERR},
    };
  };
  stays = static_cast<HPAGE>(FreedBlock());
  ExpectAnswers(calls(API_NOTINIT_ERR));
  ExpectAnswers(arguments_first());
  // Started here and not at the top, because the tables above need the library not yet started.
  // From this line to the end of the test it is running.
  const test::StartedLibrary library;
  page = static_cast<HPAGE>(FreedBlock());
  ExpectAnswers(calls(PAGE_HANDLE_ERR));
  ExpectAnswers(arguments_first());
  // Replaces the freed address with a live page, so that the next run of the table gets past both
  // the library and the page checks.
  ASSERT_EQ(kRecCreateImg(0, 64, 64, 300, 300, 8, &page), REC_OK);
  ExpectAnswers(calls(API_PARAMETER_ERR));
  EXPECT_EQ(kRecDuplicateImg(0, page, nullptr), API_PARAMETER_ERR);

  // A copy or a merge into a page without an image is refused for that before its source is looked at.
  CPage empty(false);
  const HPAGE target = empty.Handle();
  // If the source were checked first, the two calls into the empty page would answer
  // PAGE_HANDLE_ERR, as the third case does, whose target has an image. IMG_NOIMAGE_ERR thus shows
  // the order of the checks.
  const auto source = static_cast<HPAGE>(FreedBlock());
  const RECT area = {0, 0, 8, 8};
  ExpectAnswers({
      {"kRecCopyImgArea", [&] { return kRecCopyImgArea(0, target, &area, source, &area); }, IMG_NOIMAGE_ERR},
      {"kRecMergeImgArea", [&] { return kRecMergeImgArea(0, target, &area, source, &area, 0); }, IMG_NOIMAGE_ERR},
      {"kRecCopyImgArea from a freed page", [&] { return kRecCopyImgArea(0, page, &area, source, &area); },
       PAGE_HANDLE_ERR},
  });
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
}

// Values at the ends of an int, where arithmetic on them would overflow.
TEST(Misuse, ExtremeValuesDoNotOverflow) {
  const test::StartedLibrary library;
  HPAGE page = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 64, 64, 300, 300, 8, &page), REC_OK);
  const RECT dark = {20, 20, 40, 40};
  ASSERT_EQ(kRecFillRect(0, page, II_CURRENT, &dark, 0, 0, 0, 1), REC_OK);
  // Starts at 0 so that the -1 expected below can only have been stored by the search, which
  // begins at INT_MAX and finds no zone.
  int zone = 0;
  // The colour cases compare the function with itself: INT_MAX for all three changes must give the
  // result of 180, 100 and 100, and INT_MIN that of -180, -100 and -100. They check that excessive
  // values act as the ends of the range, not which colour comes out.
  ExpectAnswers({
      {"kRecGetNextZoneByNameU8", [&] { return kRecGetNextZoneByNameU8(page, "field", INT_MAX, &zone); },
       IMG_NOMORE_WARN},
      {"kRecModifyRGBbyHLS largest", [] { return RECERR(kRecModifyRGBbyHLS(0, 0x808080, INT_MAX, INT_MAX, INT_MAX)); },
       kRecModifyRGBbyHLS(0, 0x808080, 180, 100, 100)},
      {"kRecModifyRGBbyHLS smallest", [] { return RECERR(kRecModifyRGBbyHLS(0, 0x808080, INT_MIN, INT_MIN, INT_MIN)); },
       kRecModifyRGBbyHLS(0, 0x808080, -180, -100, -100)},
  });
  // A warning is acceptable here, so the result is tested with REC_FAILED and not compared with
  // REC_OK. It is printed in hexadecimal if it fails.
  const RECERR cropped = kRecAutoCropImg(0, page, INT_MAX, INT_MAX, 0);
  EXPECT_FALSE(REC_FAILED(cropped)) << std::hex << cropped;
  EXPECT_EQ(zone, -1);
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
}

// A resolution is accepted with a warning whatever its size, so zoning must not overflow on one as large as an int
// holds, on a blank page or on one of columns and a table, along either axis.
TEST(Misuse, ZoningTakesAResolutionAsLargeAsAnIntHolds) {
  const test::StartedLibrary library;
  test::ColumnPage columns(2, 150);
  test::DrawTable(columns.painter, {200, 1200, 1000, 1600}, 3, 3, false);
  // The first pair is extreme along both axes and the others along one, so that an overflow in
  // either direction, or in arithmetic that mixes the two, has a case of its own.
  for (const SIZE dpi : {SIZE{INT_MAX, INT_MAX}, SIZE{INT_MAX, 300}, SIZE{300, INT_MAX}}) {
    SCOPED_TRACE(testing::Message() << dpi.cx << " x " << dpi.cy);
    HPAGE blank = nullptr;
    ASSERT_EQ(kRecCreateImg(0, 64, 64, dpi.cx, dpi.cy, 1, &blank), REC_OK);
    EXPECT_FALSE(REC_FAILED(kRecLocateZones(0, blank)));
    EXPECT_EQ(kRecFreeImg(blank), REC_OK);
    // A new page is made for each resolution, so zones found in one round cannot affect the next.
    // The unique_ptr owns it, which is why it is not passed to kRecFreeImg as the blank page is.
    const std::unique_ptr<CPage> page = test::PageOf(columns.painter);
    EXPECT_EQ(kRecSetImgResolution(page->Handle(), dpi), IMG_DPI_WARN);
    EXPECT_EQ(kRecLocateZones(0, page->Handle()), REC_OK);
  }
}

// A host that states its buffer far larger than it is (a size of -1, or a negative int widened to a size) gets the
// answer of a buffer that fits, and the text, at no cost in memory.
TEST(Misuse, OverstatedBufferSizesGiveTheTextAsAFittingOneDoes) {
  const test::StartedLibrary library;
  ASSERT_EQ(kRecSetStringSettingU8(0, "Kernel.OcrMgr.Spell.UserDictionary.FileName", "words.ud"), REC_OK);
  ASSERT_EQ(kRecSetStringSettingU8(0, "Kernel.OcrMgr.Spell.UserDictionary.DefSection", "Main"), REC_OK);
  // Widening through ptrdiff_t keeps the sign, so with a 64-bit size INT_MIN becomes 2^64 - 2^31,
  // close to the largest size there is.
  const size_t widened_negative = static_cast<size_t>(static_cast<ptrdiff_t>(INT_MIN));
  // The arrays hold 64 elements in every round; just the stated size changes. The first round
  // states it truthfully and sets the answers that the two overstated sizes must repeat.
  for (const size_t size : {size_t{64}, SIZE_MAX, widened_negative}) {
    char file[64] = {}, section[64] = {};
    EXPECT_EQ(kRecGetUserDictionaryU8(0, file, size, section, size), REC_OK) << size;
    EXPECT_EQ(std::string(file) + " " + section, "words.ud Main") << size;
    char16_t wide_file[64] = {}, wide_section[64] = {};
    EXPECT_EQ(kRecGetUserDictionaryW(0, wide_file, size, wide_section, size), REC_OK) << size;
    EXPECT_EQ(std::u16string(wide_file) + u" " + wide_section, u"words.ud Main") << size;
    // The section calls are refused with CHK_PARAMETER_ERR for the true size as well, so the
    // overstated ones must not change that answer. They reuse wide_section, and so come after its
    // text has been compared.
    EXPECT_EQ(kRecGetFirstSectionUDW(0, wide_section, size), CHK_PARAMETER_ERR) << size;
    EXPECT_EQ(kRecGetNextSectionUDW(0, wide_section, size), CHK_PARAMETER_ERR) << size;
    EXPECT_EQ(kRecGetSectionW(0, 0, wide_section, size), CHK_PARAMETER_ERR) << size;
  }
}

}  // namespace
}  // namespace velmora
