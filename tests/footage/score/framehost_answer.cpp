/*
 * Reads framehost's answer from its three outputs. The JSON must parse and gives the frame count
 * and every segment; any JSON error becomes one std::runtime_error, including a missing key or a
 * value of the wrong type. The CSV is read after the JSON, because its woven vector is sized by
 * the JSON's frame count. The summary only decides whether soft telecine was told.
 */
#include "framehost_answer.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorlith::footage {
namespace {

using nlohmann::json;

// Keeps empty parts: "a,,b" gives "a", "", "b", and a trailing separator gives a trailing empty
// part. When no separator is left, substr from start to npos takes the rest.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

Segment ReadSegment(const json& item) {
  Segment segment;
  segment.first = item.at("first").get<std::int64_t>();
  segment.last = item.at("last").get<std::int64_t>();
  segment.kind = item.at("kind").get<std::string>();
  // Only the first of the positions is kept. A missing, non-array or empty positions leaves
  // woven_position empty.
  if (const auto positions = item.find("positions");
      positions != item.end() && positions->is_array() && !positions->empty()) {
    segment.woven_position = positions->at(0).get<int>();
  }
  // An absent or null key leaves its field empty. A value of another type throws a json exception,
  // which ReadFramehostAnswer rewraps.
  if (const auto pattern = item.find("pattern"); pattern != item.end() && !pattern->is_null()) {
    segment.pattern = pattern->get<std::string>();
  }
  if (const auto offset = item.find("film_offset"); offset != item.end() && !offset->is_null()) {
    segment.film_offset = offset->get<std::int64_t>();
  }
  if (const auto share = item.find("video_share"); share != item.end() && !share->is_null()) {
    segment.video_share = share->get<double>();
  }
  if (const auto order = item.find("field_order"); order != item.end() && !order->is_null()) {
    segment.field_order = order->get<std::string>();
  }
  if (const auto flags = item.find("pulldown_flags"); flags != item.end() && !flags->is_null()) {
    segment.pulldown_flags = flags->get<double>();
  }
  return segment;
}

// The CSV's `woven` column by frame, when it has one.
std::optional<std::vector<bool>> ReadWovenColumn(std::string_view csv, std::int64_t frames) {
  const std::vector<std::string_view> lines = Split(csv, '\n');
  // The caller passes only a non-empty csv, so Split yields at least one line and front() is the
  // header.
  const std::vector<std::string_view> header = Split(lines.front(), ',');
  std::size_t frame_column = header.size(), woven_column = header.size();
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (header[c] == "frame") frame_column = c;
    if (header[c] == "woven") woven_column = c;
  }
  // A CSV with no woven column is not an error; the answer then has no per-frame woven vector.
  if (woven_column == header.size()) return std::nullopt;
  if (frame_column == header.size()) throw std::runtime_error("the CSV has no frame column");
  // A frame that no line names stays false. A frame named twice takes the value of its last line.
  std::vector<bool> woven(static_cast<std::size_t>(frames), false);
  for (std::size_t l = 1; l < lines.size(); ++l) {
    if (lines[l].empty()) continue;
    const std::vector<std::string_view> fields = Split(lines[l], ',');
    std::int64_t frame = -1;
    if (fields.size() != header.size()) {
      throw std::runtime_error("CSV line " + std::to_string(l + 1) + " has " +
                               std::to_string(fields.size()) + " fields, its header " +
                               std::to_string(header.size()));
    }
    const std::string_view text = fields[frame_column];
    // A frame field that does not start with digits leaves frame at -1, which the check below
    // rejects.
    std::from_chars(text.data(), text.data() + text.size(), frame);
    if (frame < 0 || frame >= frames ||
        (fields[woven_column] != "0" && fields[woven_column] != "1")) {
      throw std::runtime_error("CSV line " + std::to_string(l + 1) + ": a bad frame or woven");
    }
    woven[static_cast<std::size_t>(frame)] = fields[woven_column] == "1";
  }
  return woven;
}

}  // namespace

FramehostAnswer ReadFramehostAnswer(std::string_view json_text, std::string_view csv,
                                    std::string_view summary) {
  FramehostAnswer answer;
  try {
    const json stats = json::parse(json_text);
    answer.frames = stats.at("frames").get<std::int64_t>();
    for (const json& item : stats.at("segments")) answer.segments.push_back(ReadSegment(item));
  } catch (const json::exception& error) {
    throw std::runtime_error(std::string("the stats JSON: ") + error.what());
  }
  if (!csv.empty()) answer.woven = ReadWovenColumn(csv, answer.frames);
  // An empty summary never holds the marker, so soft telecine then counts as not told.
  answer.summary_tells_soft_telecine = summary.find("(soft telecine)") != std::string_view::npos;
  return answer;
}

}  // namespace vorlith::footage
