// The filter framehost puts between the source and the plugin: it measures
// the field evidence of each frame's luma and passes the frame on untouched.
// It keeps its own copy of the rows it samples and no frame reference past
// GetFrame, so the plugin that follows still holds each frame alone and
// paints it without a copy.
#pragma once

#include <optional>

#include "field_evidence.h"
#include "plugin_interface.h"

namespace vorlith::runner {

class EvidenceFilter : public GenericVideoFilter {
 public:
  EvidenceFilter(PClip source, insight::ProcessorLevels levels);

  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;

  // The evidence of frame n against the frame requested before it, once
  // frame n has been requested and while no other frame has been; nothing
  // for the first frame and for a frame that did not follow its
  // predecessor.
  std::optional<insight::EvidenceCounts> EvidenceOf(int n) const;

 private:
  insight::FieldEvidenceMeter meter_;
  int last_frame_ = -1;
  std::optional<insight::EvidenceCounts> last_evidence_;
};

}  // namespace vorlith::runner
