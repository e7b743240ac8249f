// Form-object archives, as the form-recognition module hands them over. A file that loads is written back and read
// again unchanged, and every walk over its objects, from making zones to ordering them and laying out their letters,
// ends without leaving the page.
#include <string>

#include "page/form/form_field.h"
#include "page/form/form_page.h"
#include "page/letters/letter_store.h"
#include "page/zones/zone.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string Written(const velmora::CXFFormPage& form) {
  velmora::CXFArchive archive;
  velmora::CXFFormPage(form).Serialize(archive);
  return {archive.Written().begin(), archive.Written().end()};
}

void MakeZones(const velmora::CXFFormPage& form) {
  for (const auto& object : form.Objects()) {
    velmora::VisitFormObject(*object, [&]<class Class>(const Class& own) {
      if constexpr (std::is_constructible_v<velmora::CZone, const Class&>) {
        const velmora::CZone zone(own);
        if (zone.formField) zone.formField->Dump();
      }
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  velmora::CXFFormPage form;
  if (!form.LoadFile(input.Path())) {
    if (!form.Objects().empty()) __builtin_trap();
    return 0;
  }
  const std::string written = Written(form);
  const velmora::fuzz::InputFile again(reinterpret_cast<const uint8_t*>(written.data()), written.size());
  velmora::CXFFormPage reread;
  if (!reread.LoadFile(again.Path()) || Written(reread) != written) __builtin_trap();

  MakeZones(form);
  velmora::CLetterCont letters;
  form.letters = &letters;
  form.AssignLettersToTextLines(velmora::LetterAssignment::kFromRichText);
  form.AssignLettersToTextLines(velmora::LetterAssignment::kRecognised);
  form.VisitObjects();
  form.Convert({.resolution = {200, 1200}});
  form.ComputeBounds();
  form.SortTabOrder();
  if (form.GetObjectsInOrder().size() > form.Objects().size()) __builtin_trap();
  for (const auto& object : form.Objects()) velmora::DescribeFormObject(*object);
  form.letters = nullptr;
  return 0;
}
