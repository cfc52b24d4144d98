// Fuzzes the FFmpeg reader on a whole file: the descriptor's input to
// libavformat, the decode loop, decoding into the host's frames and
// copying out of FFmpeg's, and the accounts of damage and timing. Every
// file either opens or is refused with a MediaError; one that opens gives
// frames of the size it said, each whole, until it ends or fails with a
// MediaError, and its accounts add up.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ffmpeg_reader.h"
#include "frame_planes.h"
#include "host_frame_supply.h"
#include "memory_file.h"
#include "y4m_frame_buffer.h"

namespace {

// Frames larger than this are not read, nor more frames than this: a file
// may say its pictures are 16384 samples a side, which would only make the
// fuzzer slow.
constexpr std::int64_t kMaxFrameBytes = 1 << 22;
constexpr std::int64_t kMaxFrames = 64;

// The bytes that framehost reads to tell what the input is, before the
// reader takes the descriptor.
constexpr std::size_t kPeekedBytes = 10;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Reads every sample of the planes, so that AddressSanitizer sees any
// that lies outside the frame's memory.
unsigned SumOf(const vorlith::host::PlaneView* planes) {
  unsigned sum = 0;
  for (int p = 0; p < vorlith::host::kPlaneCount; ++p) {
    for (std::int32_t r = 0; r < planes[p].height; ++r) {
      const std::uint8_t* row = planes[p].data + r * planes[p].pitch;
      for (std::int32_t j = 0; j < planes[p].row_size; ++j) sum += row[j];
    }
  }
  return sum;
}

// Reads the frames, alternately into the host's frames and into planes of
// the caller's, counting them in `frames`, until the end or a fault.
void ReadFrames(vorlith::media::FfmpegReader& reader, vorlith::media::HostFrameSupply& supply,
                std::int64_t& frames) {
  using namespace vorlith;
  const media::StreamFormat& format = reader.format();
  media::Y4mFrameBuffer planes(format, 3);
  media::FrameInfo info;
  volatile unsigned sum = 0;
  for (; frames < kMaxFrames; ++frames) {
    if (frames % 2 == 0) {
      FhmFrame read{};
      if (!reader.ReadDecodedFrame(&read, &info)) break;
      const PVideoFrame frame = supply.Adopt(read.handle);
      supply.Collect();
      Check(frame->GetRowSize() == format.width && frame->GetHeight() == format.height,
            "a host frame of another size");
      sum = sum + SumOf(host::ReadablePlanes(*frame.get()).data());
    } else {
      if (!reader.ReadFrame(planes.planes(), &info)) break;
      sum = sum + SumOf(planes.views());
    }
    Check(info.parameters.empty(), "FRAME parameters from a video file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlith::media;
  const std::size_t peeked = std::min(size, kPeekedBytes);
  const int fd = vorlith::fuzzing::MemoryFile(data, size, peeked);
  {
    HostFrameSupply supply;
    FfmpegReaderOptions options;
    // Both ways with pixel formats other than 4:2:0: converted or refused.
    options.convert_to_yv12 = size % 2 == 1;
    try {
      FfmpegReader reader(fd, std::string_view(reinterpret_cast<const char*>(data), peeked),
                          "input", options, &supply.calls());
      const StreamFormat& format = reader.format();
      Check(format.width > 0 && format.height > 0, "a stream without a picture");
      if (format.FrameBytes() <= kMaxFrameBytes) {
        std::int64_t frames = 0;
        try {
          ReadFrames(reader, supply, frames);
        } catch (const MediaError&) {
          // A fault on the way: the frames before it were whole.
        }
        Check(reader.frames_read() == frames, "frames read miscounted");
        const Timing timing = reader.timing();
        Check(timing.frames >= 0 && timing.seconds >= 0 && !std::isnan(timing.seconds),
              "a timing that cannot be");
        const FrameStream::Damage damage = reader.damage();
        Check(damage.frames_lost >= 0 && damage.frames_damaged >= 0 && damage.file_errors >= 0,
              "negative damage");
        std::int64_t next = 0;
        for (const FrameRange& range : damage.frames) {
          // A fault ends the stream at the frame it names, which is never read.
          Check(range.first >= next && range.last >= range.first && range.last <= frames,
                "damage placed out of order or past the frames read");
          next = range.last + 2;
        }
      }
    } catch (const MediaError&) {
      // Refused with a message: what a file that is no video must get.
    }
    supply.Collect();
    Check(supply.LiveFrames() == 0, "a host frame never given back");
  }
  close(fd);
  return 0;
}
