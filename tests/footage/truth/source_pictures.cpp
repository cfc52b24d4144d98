/*
 * Reads the luma plane of each picture of a y4m file into LumaPicture values, and compares one
 * field of two such pictures in blocks of field samples against kStillBlockSad. ReadLumaPictures
 * closes the descriptor it opens whether reading ends or throws. FieldBarelyDiffers takes the size
 * from `after` and indexes `before` the same way.
 */
#include "source_pictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "plane_buffer.h"
#include "y4m_reader.h"

namespace vorlith::footage {

std::vector<LumaPicture> ReadLumaPictures(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
  std::vector<LumaPicture> pictures;
  try {
    media::Y4mReader reader(fd, path);
    const media::StreamFormat& header = reader.format();
    // The reader needs somewhere to put chroma, but only luma is kept, so these two buffers are
    // reused for every frame and dropped at the end.
    std::vector<std::uint8_t> chroma[2];
    for (;;) {
      LumaPicture picture{header.width, header.height,
                          std::vector<std::uint8_t>(static_cast<std::size_t>(header.width) *
                                                    static_cast<std::size_t>(header.height))};
      host::PlaneBuffer planes[host::kPlaneCount];
      planes[host::kPlaneY] = {picture.samples.data(), header.width, header.width, header.height};
      for (int plane = host::kPlaneU; plane <= host::kPlaneV; ++plane) {
        std::vector<std::uint8_t>& bytes = chroma[plane - 1];
        bytes.resize(static_cast<std::size_t>(header.PlaneWidth(plane)) *
                     static_cast<std::size_t>(header.PlaneHeight(plane)));
        planes[plane] = {bytes.data(), header.PlaneWidth(plane), header.PlaneWidth(plane),
                         header.PlaneHeight(plane)};
      }
      // At the end of the stream the picture allocated for this pass is discarded.
      if (!reader.ReadFrame(planes, nullptr)) break;
      pictures.push_back(std::move(picture));
    }
  } catch (...) {
    close(fd);
    throw;
  }
  close(fd);
  return pictures;
}

bool FieldBarelyDiffers(const LumaPicture& before, const LumaPicture& after, int parity) {
  constexpr int kBlock = 8;
  const int width = after.width;
  // Field row r is picture row 2r + parity, so a 33-row picture has 17 top and 16 bottom field
  // rows.
  const int field_rows = (after.height - parity + 1) / 2;
  for (int top = 0; top < field_rows; top += kBlock) {
    for (int left = 0; left < width; left += kBlock) {
      const int rows = std::min(kBlock, field_rows - top);
      const int columns = std::min(kBlock, width - left);
      int sad = 0;
      for (int r = top; r < top + rows; ++r) {
        const std::size_t row = static_cast<std::size_t>(2 * r + parity) * width;
        for (int c = left; c < left + columns; ++c) {
          sad += std::abs(after.samples[row + c] - before.samples[row + c]);
        }
      }
      // Compares the block's mean difference a sample, scaled to 64 samples: a full 8x8 block at 2
      // levels a sample sums to 128 and passes, while a block cut to 4 columns of 8 rows may sum
      // to at most 64.
      if (sad * kBlock * kBlock > kStillBlockSad * rows * columns) return false;
    }
  }
  return true;
}

}  // namespace vorlith::footage
