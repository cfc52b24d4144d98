// cadence_scorer --header
// cadence_scorer --name NAME --truth truth.csv --stats BASE --idet idet.txt
//                [--summary FILE] [--details] [--check] [--woven-target X]
// Scores framehost's answer for one case (BASE.json and BASE.csv, as
// `framehost --stats BASE` writes them, and its standard error in FILE)
// against the case's truth, with idet's verdicts beside it (as labels and
// as woven frames), and prints one row of the accuracy table (--header prints the table's header).
// --details adds the frames framehost labelled wrong and the segments whose field order is wrong;
// --check adds each target missed and exits 1 when one was. Exits 2 for unreadable input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "cadence_score.h"
#include "framehost_answer.h"
#include "idet_verdicts.h"
#include "truth_table.h"

namespace {

using namespace vorlith::footage;

int Usage() {
  std::cerr << "usage: cadence_scorer --header\n"
               "       cadence_scorer --name NAME --truth truth.csv --stats BASE --idet idet.txt"
               " [--summary FILE] [--details] [--check] [--woven-target X]\n";
  return 2;
}

std::string ReadFile(const std::string& path, bool optional = false) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (optional) return {};
    throw std::runtime_error(path + ": cannot be read");
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr const char kHeader[] =
    "case                frames  label  idet   woven  idet   field order  soft";

std::string Row(const std::string& name, const CaseScore& score) {
  const char* soft = !score.soft_telecine_told   ? "-"
                     : *score.soft_telecine_told ? "told"
                                                 : "missed";
  const std::string orders =
      std::to_string(score.field_order_right) + "/" + std::to_string(score.field_order_segments);
  char row[256];
  std::snprintf(row, sizeof row, "%-18s %7lld  %5.3f  %5.3f  %5.3f  %5.3f  %-11s  %s", name.c_str(),
                static_cast<long long>(score.frames), score.label_accuracy,
                score.idet_label_accuracy, score.woven_accuracy, score.idet_woven_accuracy,
                orders.c_str(), soft);
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name, truth_path, stats_base, idet_path, summary_path, woven_target;
  bool details = false, check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (option == "--header" && argc == 2) {
      std::cout << kHeader << '\n';
      return 0;
    }
    if (option == "--details") {
      details = true;
    } else if (option == "--check") {
      check = true;
    } else if (!((option == "--name" && value(name)) ||
                 (option == "--truth" && value(truth_path)) ||
                 (option == "--stats" && value(stats_base)) ||
                 (option == "--idet" && value(idet_path)) ||
                 (option == "--summary" && value(summary_path)) ||
                 (option == "--woven-target" && value(woven_target)))) {
      return Usage();
    }
  }
  if (name.empty() || truth_path.empty() || stats_base.empty() || idet_path.empty()) return Usage();
  std::optional<double> woven_at_least;
  if (!woven_target.empty()) {
    char* end = nullptr;
    woven_at_least = std::strtod(woven_target.c_str(), &end);
    if (*end != '\0' || !(*woven_at_least >= 0 && *woven_at_least <= 1)) return Usage();
  }
  CaseScore score;
  try {
    std::istringstream truth_text(ReadFile(truth_path));
    const auto truth = ReadTruthCsv(truth_text);
    const FramehostAnswer answer =
        ReadFramehostAnswer(ReadFile(stats_base + ".json"), ReadFile(stats_base + ".csv", true),
                            summary_path.empty() ? std::string() : ReadFile(summary_path));
    score = ScoreCase(truth, answer, ReadIdetWoven(ReadFile(idet_path)));
  } catch (const std::exception& error) {
    std::cerr << "cadence_scorer: " << name << ": " << error.what() << '\n';
    return 2;
  }
  std::cout << Row(name, score) << '\n';
  if (details) {
    for (const LabelMiss& miss : score.misses) {
      std::cout << "    frames " << miss.first << '-' << miss.last << ": " << miss.truth
                << ", framehost " << miss.given << '\n';
    }
    for (const FieldOrderMiss& miss : score.field_order_misses) {
      std::cout << "    segment " << miss.segment.first << '-' << miss.segment.last << ' '
                << miss.segment.kind << ": field order "
                << miss.segment.field_order.value_or("none") << ", truth "
                << FieldOrderName(miss.truth) << '\n';
    }
  }
  if (!check) return 0;
  const auto missed = MissedTargets(score, woven_at_least);
  for (const std::string& target : missed) std::cout << "    missed: " << target << '\n';
  return missed.empty() ? 0 : 1;
}
