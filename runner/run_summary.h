// What a run says when it ends: the summary of a finished run with its
// cadence segments and the decoding errors it went past, the line of a
// stopped one, and why a damaged file's analysis is refused when asked.
#pragma once

#include <string>

#include "clip_chain.h"
#include "frame_stream.h"
#include "run_stats.h"

namespace vorlith::runner {

// Fills in what the run learnt, once its `frames` frames are done: the
// input, the frame size and threshold, the stream's rate, the decoding
// errors and where they fell, and the cadence segments.
void CompleteStats(insight::RunStats& stats, const ClipChain& chain, int frames);

// "framehost: NAME: interrupted after N frames, ..." on standard error;
// without the tally when `quiet`.
void SayInterrupted(const std::string& input_name, int frames, const insight::ReportTally& tally,
                    bool quiet);

// The summary, with the decoding errors where there were any, and a line a
// segment, on standard error.
void SaySummary(const insight::RunStats& stats, const media::FrameStream& stream);

// Throws RunError when the stream was damaged, for a run that must not
// take a damaged file's analysis for a clean one's (--strict). `wrote`
// says whether outputs were asked for, which are then not written.
void RefuseDamage(const insight::RunStats& stats, bool wrote);
// Throws RunError when the frames' times (their timestamps, or where they
// have none their own durations) depart by more than 1% from the rate that
// the y4m header of `frames_output` states: its header was written before
// their times were known, and a copy at that rate would play too fast or
// slow.
void RefuseUnkeptTime(const std::string& frames_output, const media::FrameStream& stream);

}  // namespace vorlith::runner
