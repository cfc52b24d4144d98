/*
 * Turns each input's stats JSON into a summary row, either as a JSON object or as a CSV line, and
 * reads such a row back. RowJson works out all of the row's fields: frames and duration copied
 * from the stats, a brief of each segment, the clip's field order, every flags disagreement and
 * whether a fix is needed. WriteSummaryJsonl dumps those objects, and WriteSummaryCsv flattens the
 * same values into text fields. Field and Segments turn missing or ill-typed stats into null or an
 * empty list. RowFromJson takes back only input, status and error, which is how Slurm tasks hand
 * their rows to the submitting process.
 */
#include "batch_summary.h"

#include <set>

namespace vorlith::runner {
namespace {

using Json = nlohmann::ordered_json;

// stats[key] where the stats hold it, else null.
Json Field(const Json& stats, const char* key) {
  // The object and key checks come first because operator[] on a const JSON that is not an object,
  // or that lacks the key, is not allowed; stats that are null give null.
  return stats.is_object() && stats.contains(key) ? stats[key] : Json(nullptr);
}

const Json& Segments(const Json& stats) {
  // A static empty array lets the function return a reference in every case, and stats without a
  // segments array read as having no segments.
  static const Json kNone = Json::array();
  return stats.is_object() && stats.contains("segments") && stats["segments"].is_array()
             ? stats["segments"]
             : kNone;
}

// A segment's flags disagreements as a list, "flagged interlaced" or
// "flagged bottom field first", from its stats' flags_against_content:
// nothing where it has none.
Json Disagreements(const Json& segment) {
  Json said = Json::array();
  const Json words = Field(segment, "flags_against_content");
  if (!words.is_array()) return said;
  for (const Json& word : words) {
    if (!word.is_string()) continue;
    const std::string text = word.get<std::string>();
    // ["interlaced", "bottom"] gives "flagged interlaced" and "flagged bottom field first";
    // entries that are not strings are dropped.
    said.push_back("flagged " + text + (text == "top" || text == "bottom" ? " field first" : ""));
  }
  return said;
}

std::string Text(const Json& value) {
  // A string is taken bare and anything else as its JSON text, so 240 gives 240 and null gives
  // null.
  return value.is_string() ? value.get<std::string>() : value.dump();
}

Json SegmentBrief(const Json& segment) {
  Json brief = Json::object();
  brief["kind"] = Field(segment, "kind");
  brief["pattern"] = Field(segment, "pattern");
  brief["first"] = Field(segment, "first");
  brief["last"] = Field(segment, "last");
  if (brief["first"].is_number_integer() && brief["last"].is_number_integer()) {
    // The range is inclusive, so first 0 and last 239 give 240 frames; frames is null when either
    // end is not an integer.
    brief["frames"] = brief["last"].get<std::int64_t>() - brief["first"].get<std::int64_t>() + 1;
  } else {
    brief["frames"] = nullptr;
  }
  brief["field_order"] = Field(segment, "field_order");
  brief["flags"] = Disagreements(segment);
  return brief;
}

// The clip's field order: its segments' where they agree.
Json ClipFieldOrder(const Json& stats) {
  std::set<std::string> orders;
  for (const Json& segment : Segments(stats)) {
    const Json order = Field(segment, "field_order");
    if (order.is_string()) orders.insert(order.get<std::string>());
  }
  if (orders.empty()) return nullptr;
  // One order across all segments that have one gives that order, two or more give "mixed", and
  // none gives null.
  return orders.size() == 1 ? Json(*orders.begin()) : Json("mixed");
}

// Whether any segment needs more than its frames as they are: everything
// but progressive video (soft telecine among it) and still frames.
Json FixNeeded(const Json& stats) {
  // Null stats give null (unknown) rather than false; stats with no segments give false.
  if (!stats.is_object()) return nullptr;
  for (const Json& segment : Segments(stats)) {
    const Json kind = Field(segment, "kind");
    // A segment with no kind also counts as needing a fix.
    if (kind != "progressive" && kind != "still") return true;
  }
  return false;
}

std::string CsvField(const std::string& text) {
  // Fields holding a comma, quote, CR or LF are quoted with each quote doubled, so a"b,c becomes
  // "a""b,c".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvValue(const Json& value) {
  if (value.is_null()) return "";
  // Booleans become 1 and 0, and null becomes an empty field.
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return CsvField(Text(value));
}

std::string SegmentsText(const Json& segments) {
  std::string text;
  for (const Json& segment : segments) {
    if (!text.empty()) text += ", ";
    text += Text(segment["kind"]);
    if (!segment["pattern"].is_null()) text.append(" ").append(Text(segment["pattern"]));
    // Each segment gives kind, its pattern when set, then first-last, as in "telecine 3:2 0-239".
    text.append(" ").append(Text(segment["first"])).append("-").append(Text(segment["last"]));
  }
  return text;
}

std::string FlagsText(const Json& flags) {
  std::string text;
  for (const Json& flag : flags) text += (text.empty() ? "" : "; ") + Text(flag);
  return text;
}

}  // namespace

const char* StatusName(FileStatus status) {
  switch (status) {
    case FileStatus::kOk:
      return "ok";
    case FileStatus::kSkipped:
      return "skipped";
    case FileStatus::kFailed:
      break;
  }
  // Kept outside the switch, so every value, kFailed included, returns a name.
  return "failed";
}

Json RowJson(const SummaryRow& row) {
  Json json = Json::object();
  json["input"] = row.input;
  json["status"] = StatusName(row.status);
  // An error string is kept only on failed rows.
  json["error"] = row.status == FileStatus::kFailed ? Json(row.error) : Json(nullptr);
  json["frames"] = Field(row.stats, "frames");
  json["duration"] = Field(row.stats, "duration");
  Json segments = Json::array();
  Json flags = Json::array();
  for (const Json& segment : Segments(row.stats)) {
    segments.push_back(SegmentBrief(segment));
    // Each segment's disagreements are also gathered for the whole clip, prefixed with the
    // segment's range: "frames 240-479: flagged interlaced".
    for (const Json& flag : segments.back()["flags"]) {
      flags.push_back("frames " + Text(segment["first"]) + "-" + Text(segment["last"]) + ": " +
                      Text(flag));
    }
  }
  json["segments"] = std::move(segments);
  json["field_order"] = ClipFieldOrder(row.stats);
  json["flags"] = std::move(flags);
  json["fix_needed"] = FixNeeded(row.stats);
  return json;
}

SummaryRow RowFromJson(const Json& json) {
  SummaryRow row;
  row.input = Field(json, "input").is_string() ? json["input"].get<std::string>() : "";
  const Json status = Field(json, "status");
  // Any status other than ok or skipped, a missing one included, is read as failed.
  row.status = status == "ok"        ? FileStatus::kOk
               : status == "skipped" ? FileStatus::kSkipped
                                     : FileStatus::kFailed;
  if (Field(json, "error").is_string()) row.error = json["error"].get<std::string>();
  return row;
}

void WriteSummaryJsonl(std::ostream& out, const std::vector<SummaryRow>& rows) {
  for (const SummaryRow& row : rows) out << RowJson(row).dump() << '\n';
}

void WriteSummaryCsv(std::ostream& out, const std::vector<SummaryRow>& rows) {
  out << "input,status,error,frames,duration,segments,field_order,flags,fix_needed\n";
  for (const SummaryRow& row : rows) {
    // Built from RowJson, so the CSV and the JSONL carry the same values; status is always one of
    // StatusName's plain words and needs no quoting.
    const Json json = RowJson(row);
    out << CsvField(row.input) << ',' << json["status"].get<std::string>() << ','
        << CsvValue(json["error"]) << ',' << CsvValue(json["frames"]) << ','
        << CsvValue(json["duration"]) << ',' << CsvField(SegmentsText(json["segments"])) << ','
        << CsvValue(json["field_order"]) << ',' << CsvField(FlagsText(json["flags"])) << ','
        << CsvValue(json["fix_needed"]) << '\n';
  }
}

}  // namespace vorlith::runner
