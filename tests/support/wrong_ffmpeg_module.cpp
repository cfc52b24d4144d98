// A library that says it is framehost's FFmpeg module for an interface of
// another version, for framehost's refusal of it.
#include "ffmpeg_module_interface.h"

namespace {

const FhmInterface kLaterInterface = {FHM_INTERFACE_VERSION + 1,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const FhmInterface* framehost_ffmpeg_interface() {
  return &kLaterInterface;
}
