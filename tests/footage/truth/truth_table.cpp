/*
 * Converts the truth table to and from CSV. WriteTruthCsv prints each row's fields in the header's
 * order, leaving an absent optional value as an empty cell. ReadTruthCsv insists on the exact
 * header, then hands each line to ParseRow, which checks the fields' types and ranges and how they
 * depend on each other; it also checks the frame numbering and prefixes any error with the line
 * number. Kind and field-order names are each spelled in a single switch, and the reverse lookups
 * search those same switches.
 */
#include "truth_table.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <stdexcept>

#include "film_patterns.h"

namespace vorlith::footage {
namespace {

// Empty fields are kept: "a,,b" gives three fields, a trailing comma gives a trailing empty one,
// and an empty line gives one empty field. When no comma is left, substr with npos takes the rest
// of the line.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// The whole text must be the number: "12x" and "" are both refused, so a cell cannot be taken as
// valid from a numeric prefix.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<bool> ParseFlag(std::string_view text) {
  if (text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

// The checks run in a fixed order, and each throws its own message: the field count, the basic
// types, then pattern, phase, film offset and video share, each checked against the frame's kind.
TruthRow ParseRow(std::string_view line) {
  const auto fields = SplitFields(line);
  if (fields.size() != 11) throw std::runtime_error("11 fields expected");
  TruthRow row;
  const auto frame = ParseNumber<std::int64_t>(fields[0]);
  const auto top = ParseNumber<int>(fields[1]);
  const auto bottom = ParseNumber<int>(fields[2]);
  const auto kind = TruthKindNamed(fields[3]);
  const auto order = FieldOrderNamed(fields[5]);
  const auto soft = ParseFlag(fields[6]);
  const auto still = ParseFlag(fields[7]);
  // A picture may be kBlendedPicture (-1) but nothing lower, so "-2" counts as malformed.
  if (!frame || !top || !bottom || !kind || !order || !soft || !still || *top < kBlendedPicture ||
      *bottom < kBlendedPicture) {
    throw std::runtime_error("a malformed field");
  }
  row.frame = *frame;
  row.top_picture = *top;
  row.bottom_picture = *bottom;
  row.kind = *kind;
  row.field_order = *order;
  row.soft_telecine = *soft;
  row.still = *still;
  row.pattern = std::string(fields[8]);
  // film() and a non-empty pattern must agree: a telecine row without a pattern, or an interlaced
  // row with one, is refused.
  if (row.film() != !row.pattern.empty()) {
    throw std::runtime_error("a pattern belongs to film frames, and only to them");
  }
  if (!row.pattern.empty() && insight::FilmPatternIndex(row.pattern) < 0) {
    throw std::runtime_error("an unknown pattern " + row.pattern);
  }
  if (!fields[4].empty()) {
    row.phase = ParseNumber<int>(fields[4]);
    if (!row.phase || *row.phase < 0 || *row.phase > 4) throw std::runtime_error("a bad phase");
  }
  // The phase is tied to the pattern text "3:2" exactly, so a hybrid 3:2 row needs a phase too,
  // and a 2:2 row may not have one.
  if ((row.pattern == "3:2") != row.phase.has_value()) {
    throw std::runtime_error("a phase belongs to 3:2 film frames, and only to them");
  }
  if (!fields[9].empty()) {
    row.film_offset = ParseNumber<std::int64_t>(fields[9]);
    if (!row.film_offset || *row.film_offset < 0) throw std::runtime_error("a bad film offset");
  }
  if (row.film() != row.film_offset.has_value()) {
    throw std::runtime_error("a film offset belongs to film frames, and only to them");
  }
  if (!fields[10].empty()) {
    row.video_share = ParseNumber<double>(fields[10]);
    // The share lies strictly between 0 and 1, so 0, 1 and 1.5 are all refused.
    if (!row.video_share || *row.video_share <= 0 || *row.video_share >= 1) {
      throw std::runtime_error("a bad video share");
    }
  }
  if ((row.kind == TruthKind::kHybrid) != row.video_share.has_value()) {
    throw std::runtime_error("a video share belongs to hybrid frames, and only to them");
  }
  return row;
}

}  // namespace

const char kTruthCsvHeader[] =
    "frame,top_picture,bottom_picture,kind,phase,field_order,soft_telecine,still,pattern,"
    "film_offset,video_share";

std::string_view TruthKindName(TruthKind kind) {
  switch (kind) {
    case TruthKind::kTelecine:
      return "telecine";
    case TruthKind::kInterlaced:
      return "interlaced";
    case TruthKind::kProgressive:
      return "progressive";
    case TruthKind::kStill:
      return "still";
    case TruthKind::kBlended:
      return "blended";
    case TruthKind::kHybrid:
      return "hybrid";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

std::string_view FieldOrderName(FieldOrder order) {
  switch (order) {
    case FieldOrder::kTop:
      return "top";
    case FieldOrder::kBottom:
      return "bottom";
    case FieldOrder::kNone:
      // kNone is written as an empty cell, which FieldOrderNamed reads back as kNone, because an
      // empty name matches only this case.
      return "";
  }
  return "";
}

std::optional<TruthKind> TruthKindNamed(std::string_view name) {
  for (const auto kind : {TruthKind::kTelecine, TruthKind::kInterlaced, TruthKind::kProgressive,
                          TruthKind::kStill, TruthKind::kBlended, TruthKind::kHybrid}) {
    if (TruthKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

std::optional<FieldOrder> FieldOrderNamed(std::string_view name) {
  for (const auto order : {FieldOrder::kNone, FieldOrder::kTop, FieldOrder::kBottom}) {
    if (FieldOrderName(order) == name) return order;
  }
  return std::nullopt;
}

void WriteTruthCsv(const std::vector<TruthRow>& rows, std::ostream& out) {
  out << kTruthCsvHeader << '\n';
  for (const TruthRow& row : rows) {
    out << row.frame << ',' << row.top_picture << ',' << row.bottom_picture << ','
        << TruthKindName(row.kind) << ',';
    // An absent phase leaves the cell empty, giving two commas in a row, as in
    // "interlaced,,bottom".
    if (row.phase) out << *row.phase;
    out << ',' << FieldOrderName(row.field_order) << ',' << (row.soft_telecine ? 1 : 0) << ','
        << (row.still ? 1 : 0) << ',' << row.pattern << ',';
    if (row.film_offset) out << *row.film_offset;
    out << ',';
    if (row.video_share) out << *row.video_share;
    out << '\n';
  }
}

std::vector<TruthRow> ReadTruthCsv(std::istream& in) {
  std::string line;
  if (!std::getline(in, line) || line != kTruthCsvHeader) {
    throw std::runtime_error(std::string("line 1: the header must be ") + kTruthCsvHeader);
  }
  std::vector<TruthRow> rows;
  for (int number = 2; std::getline(in, line); ++number) {
    try {
      rows.push_back(ParseRow(line));
      if (rows.back().frame != static_cast<std::int64_t>(rows.size()) - 1) {
        throw std::runtime_error("frames must run 0, 1, 2, ...");
      }
    } catch (const std::runtime_error& error) {
      // Both ParseRow's messages and the numbering check are rethrown here with the line number
      // prefixed.
      throw std::runtime_error("line " + std::to_string(number) + ": " + error.what());
    }
  }
  return rows;
}

}  // namespace vorlith::footage
