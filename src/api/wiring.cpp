/*
 * Binds the ports that lower layers call through to functions of the engine, layout, recognition
 * and forms code. The adapter classes hold no data: a call on a port goes straight through its
 * adapter to one function, and that function's result comes back, at most mapped to another error
 * code. InstallPorts stores the adapters' addresses in the slots and runs the installers that
 * other modules supply for their own ports. Until it has run, the slots it fills do not point at
 * these adapters, so it belongs before any work that reaches a port.
 */
#include "api/wiring.h"

#include <velmora/recognition.h>

#include <memory>

#include "api/image_files/image_file_ports.h"
#include "api/images/preprocessing_ports.h"
#include "core/ports.h"
#include "engine/line_removal.h"
#include "engine/module_store.h"
#include "engine/zoning_services.h"
#include "forms/create/form_builder.h"
#include "imagefile/loading.h"
#include "layout/decomp/decomp.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "layout/pdfzones/graphics_zone.h"
#include "layout/ports.h"
#include "page/page.h"
#include "page/ports.h"
#include "preprocess/despeckle/page_port.h"
#include "preprocess/despeckle/ports.h"
#include "recognition/combined/combined_engines.h"
#include "recognition/langdetect/language_detection.h"
#include "recognition/skew_engines.h"
#include "recognition/zoning/zone_locate.h"

namespace velmora {
namespace {

class StreamDecoding final : public StreamDecoderPort {
  RECERR DecodeImageFile(const char* path, ImagePtr& image) const override { return LoadImageFile(path, 0, &image); }
};

class ModulePreloading final : public ModulePreloadPort {
  // The loader's yes-or-no answer becomes an error code here, so a caller sees API_MODULELOAD_ERR
  // whatever the reason for the failure.
  RECERR Preload(KRECMODULES module) const override { return OcrPreloadModule(module) ? REC_OK : API_MODULELOAD_ERR; }
};

class ZeltoFrames final : public EngineFramesPort {
  std::vector<RECT> FramesOf(CPage& page) const override { return RodGetEngineFrames(page); }
};

class ZeltoRuleLineRemoval final : public RuleLineRemovalPort {
  RECERR RemoveRuleLines(CImage& image, const RECT& area, std::span<const RLINE> predicted,
                         int min_length) const override {
    // The engine call needs an output list, but this port method has none to fill, so the lines
    // found are dropped on return. Callers that want them use RemoveAndReportRuleLines.
    std::vector<RLINE> found;
    return ZeltoLineRemoval(image, area, 0, predicted, found, min_length);
  }
  RECERR RemoveAndReportRuleLines(CImage& image, const RECT& area, unsigned flags,
                                  std::vector<RLINE>& found) const override {
    // No predicted lines are passed, and the minimum length is left to the default of
    // ZeltoLineRemoval.
    return ZeltoLineRemoval(image, area, flags, {}, found);
  }
};

class ScratchZoner final : public ScratchZoningPort {
  RECERR LocateFast(CPage& page) const override { return DecompLocateFast(&page, false, nullptr, 0); }

  RECERR FindTextLines(CPage& page, std::vector<RECT>& lines) const override {
    DecompLayout layout;
    const RECERR result = DecompLegacy(&page, 0, layout, 0);
    // The caller's list is replaced, not appended to, and this happens before the result is
    // returned, even when that result is an error.
    lines = std::move(layout.lines);
    return result;
  }
};

class PdfLayout final : public PdfLayoutPort {
  RECERR DecompPdf(CPage& page, CLetterCont& letters) const override {
    // The qualifier is needed: inside this class a plain DecompPdf would find the member itself,
    // not the free function.
    return velmora::DecompPdf(page, {.makeMarks = true, .hiddenText = true, .letters = &letters});
  }
  RECERR DetectPdfGraphicsMode(CPage& page, bool* graphics_only) const override {
    return ImgDetectPdfGraphicsMode(page, graphics_only);
  }
};

class HostRecognition final : public PageRecognitionPort {
  RECERR Recognize(int sid, HPAGE page) const override { return kRecRecognizeU8(sid, page, nullptr); }
};

class FormDocumentAnchors final : public FormDocumentAnchorPort {
  RECERR ChooseCornerAnchors(CPage& page, const DOM_ELEMENT& root) const override {
    return LoadFormFieldsFromXML(page, root);
  }
};

class ZeltoTextSegmentation final : public PdfTextSegmentationPort {
  RECERR SegmentText(CPage& page, const CLetterCont* letters) const override { return DecompText(page, letters); }
};

}  // namespace

void InstallPorts() {
  // The slots keep raw pointers, so the adapters are static and outlive this call. A second call
  // stores the same addresses again and changes nothing.
  static constexpr StreamDecoding stream_decoding;
  InstalledPagePorts().stream_decoder = &stream_decoding;
  static constexpr SkewEngines skew_engines;
  InstalledSkewEngines() = &skew_engines;
  static constexpr ModulePreloading module_preloading;
  InstallModulePreloadPort(&module_preloading);
  InstallPreprocessingPorts();
  InstallDespecklePagePort();
  static constexpr ScratchZoner scratch_zoner;
  ScratchZoning() = &scratch_zoner;
  InstallImageFilePorts();
  static constexpr ZeltoFrames zelto_frames;
  InstallEngineFramesPort(&zelto_frames);
  // The combined engines drive the engine wrappers from the recognition layer; a slot that is taken keeps its own.
  ModuleStore().Adopt(std::make_unique<OUlto2W>());
  ModuleStore().Adopt(std::make_unique<OUlto3W>());
  static constexpr ZeltoRuleLineRemoval zelto_rule_line_removal;
  InstallRuleLineRemovalPort(&zelto_rule_line_removal);
  InstallLanguageDetection();
  static constexpr PdfLayout pdf_layout;
  // The page ports share one record, which is filled a member at a time; assigning a whole new
  // record here would lose the stream decoder set above.
  InstalledPagePorts().pdf_layout = &pdf_layout;
  static constexpr ZeltoTextSegmentation zelto_text_segmentation;
  InstallPdfTextSegmentationPort(&zelto_text_segmentation);
  static constexpr FormDocumentAnchors form_document_anchors;
  InstalledPagePorts().form_document_anchors = &form_document_anchors;
  static constexpr HostRecognition host_recognition;
  InstallPageRecognitionPort(&host_recognition);
}

}  // namespace velmora
