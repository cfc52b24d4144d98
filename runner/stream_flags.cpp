/*
 * Packs the media layer's field flags into a frame record's byte; each detail bit is set only
 * beside its known bit, so unstated flags leave zero.
 */
#include "stream_flags.h"

#include "frame_record.h"

namespace vorlith::runner {

std::uint8_t StreamFlagsOf(const media::FrameFlags& flags) {
  using insight::StreamFlags;
  std::uint8_t bits = 0;
  if (flags.stated) {
    bits |= StreamFlags::kKnown;
    if (flags.interlaced) bits |= StreamFlags::kInterlaced;
    if (flags.top_field_first) bits |= StreamFlags::kTopFieldFirst;
  }
  if (flags.repeat_stated) {
    bits |= StreamFlags::kRepeatKnown;
    if (flags.repeat_field) bits |= StreamFlags::kRepeatField;
  }
  return bits;
}

}  // namespace vorlith::runner
