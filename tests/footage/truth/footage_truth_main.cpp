// footage_truth --parts KIND:FIRST:COUNT,... [--source SOURCE.y4m]
// Reads the decoded frames of a case's numbered clip as raw 8-bit luma
// (256x96 each) on standard input and writes the case's truth CSV to
// standard output. Where a part is blended, a picture number that does not
// read cleanly is a blend. With --source, a frame whose fields barely differ from
// the previous frame's in the source pictures counts as still too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "field_truth.h"
#include "numbered_code.h"
#include "source_pictures.h"
#include "truth_table.h"

namespace {

using namespace vorlith::footage;

int Usage() {
  std::cerr << "usage: footage_truth --parts KIND:FIRST:COUNT,... [--source SOURCE.y4m]"
               " < numbered-luma\n";
  return 2;
}

std::vector<FrameFields> ReadNumberedFrames(std::FILE* in, bool blends) {
  std::vector<FrameFields> frames;
  std::vector<std::uint8_t> luma(static_cast<std::size_t>(kCodeWidth) * kCodeHeight);
  for (;;) {
    const std::size_t got = std::fread(luma.data(), 1, luma.size(), in);
    if (got == 0) break;
    if (got != luma.size()) {
      throw std::runtime_error("frame " + std::to_string(frames.size()) + " is cut short");
    }
    try {
      frames.push_back({ReadFieldNumbers(luma.data(), kCodeWidth, 0, blends),
                        ReadFieldNumbers(luma.data(), kCodeWidth, 1, blends)});
    } catch (const std::runtime_error& error) {
      throw std::runtime_error("frame " + std::to_string(frames.size()) + ": " + error.what());
    }
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  std::string parts_spec, source_path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--parts") == 0 && i + 1 < argc) {
      parts_spec = argv[++i];
    } else if (std::strcmp(argv[i], "--source") == 0 && i + 1 < argc) {
      source_path = argv[++i];
    } else {
      return Usage();
    }
  }
  if (parts_spec.empty()) return Usage();
  try {
    const std::vector<Part> parts = ParseParts(parts_spec);
    const bool blends = std::any_of(parts.begin(), parts.end(), [](const Part& part) {
      return part.kind == TruthKind::kBlended;
    });
    const std::vector<FrameFields> frames = ReadNumberedFrames(stdin, blends);
    if (frames.empty()) throw std::runtime_error("no frames on standard input");
    std::vector<LumaPicture> source;
    if (!source_path.empty()) source = ReadLumaPictures(source_path);
    const auto barely_differ = [&](int before, int after, int parity) {
      if (source.empty()) return false;
      if (static_cast<std::size_t>(std::max(before, after)) >= source.size()) {
        throw std::runtime_error(source_path + " has no picture " +
                                 std::to_string(std::max(before, after)));
      }
      return FieldBarelyDiffers(source[before], source[after], parity);
    };
    WriteTruthCsv(DeriveTruth(frames, parts, barely_differ), std::cout);
  } catch (const std::exception& error) {
    std::cerr << "footage_truth: " << error.what() << '\n';
    return 1;
  }
  return std::cout.flush() ? 0 : 1;
}
