/*
 * Holds three process-wide pointers through which layout code reaches the engine ports of the
 * layers above it. Each starts null and is swapped atomically; an install replaces the pointer and
 * takes no ownership, so the port must outlive its use.
 */
#include "layout/ports.h"

#include <atomic>

namespace velmora {
namespace {

constinit std::atomic<const EngineFramesPort*> engine_frames = nullptr;
constinit std::atomic<const RuleLineRemovalPort*> rule_line_removal = nullptr;
constinit std::atomic<const PdfTextSegmentationPort*> pdf_text_segmentation = nullptr;

}  // namespace

void InstallEngineFramesPort(const EngineFramesPort* port) { engine_frames = port; }
const EngineFramesPort* EngineFrames() { return engine_frames; }
void InstallRuleLineRemovalPort(const RuleLineRemovalPort* port) { rule_line_removal = port; }
const RuleLineRemovalPort* RuleLineRemoval() { return rule_line_removal; }
void InstallPdfTextSegmentationPort(const PdfTextSegmentationPort* port) { pdf_text_segmentation = port; }
const PdfTextSegmentationPort* PdfTextSegmentation() { return pdf_text_segmentation; }

}  // namespace velmora
