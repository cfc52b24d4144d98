// framehost(1) against --help: each names every option and script argument
// that the other names, so neither can fall behind the command line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "command_line.h"

namespace vorlith::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::set<std::string> Matches(const std::string& text, const std::regex& word) {
  std::set<std::string> found;
  for (std::sregex_iterator i(text.begin(), text.end(), word), end; i != end; ++i) {
    found.insert((*i)[1]);
  }
  return found;
}

// What --help lists: the lines indented by two spaces that begin with an
// option ("-o OUT", "-h, --help") or a script argument ("th=N").
std::set<std::string> HelpEntries(const std::string& help) {
  const std::regex entry(R"(^  ((?:--?[a-z0-9-]+|[a-z_]+=)(?:, --?[a-z0-9-]+)*))");
  const std::regex word(R"((--?[a-z0-9-]+|[a-z_]+=))");
  std::set<std::string> entries;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    std::smatch heading;
    if (!std::regex_search(line, heading, entry)) continue;
    entries.merge(Matches(heading[1], word));
  }
  return entries;
}

// What the page lists: the tag line after each .TP of its OPTIONS and
// SCRIPT ARGUMENTS sections, with roff's escaped hyphens plain.
std::set<std::string> ManPageEntries(const std::string& page) {
  const std::regex option(R"((?:^|[\s"])(--?[a-z0-9][a-z0-9-]*))");
  const std::regex argument(R"(^([a-z_]+=))");
  std::set<std::string> entries;
  std::istringstream lines(page);
  bool listed_section = false;
  bool tag_next = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH ")) {
      listed_section = line == ".SH OPTIONS" || line == ".SH SCRIPT ARGUMENTS";
    } else if (listed_section && line == ".TP") {
      tag_next = true;
    } else if (tag_next) {
      tag_next = false;
      std::string tag = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      tag = tag.substr(tag.find(' ') + 1);  // past the font macro
      entries.merge(Matches(tag, option));
      entries.merge(Matches(tag, argument));
    }
  }
  return entries;
}

std::string Listed(const std::set<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += " " + entry;
  return text;
}

TEST(ManPage, NamesWhatHelpNamesAndNothingElse) {
  const std::set<std::string> help = HelpEntries(runner::UsageText());
  const std::set<std::string> page = ManPageEntries(ReadFile(MAN_PAGE_PATH));
  // Both lists were found at all: each holds options and both arguments.
  ASSERT_TRUE(help.contains("--stats") && help.contains("-h") && help.contains("th=") &&
              help.contains("show="))
      << Listed(help);
  std::set<std::string> only_help;
  std::set<std::string> only_page;
  std::set_difference(help.begin(), help.end(), page.begin(), page.end(),
                      std::inserter(only_help, only_help.end()));
  std::set_difference(page.begin(), page.end(), help.begin(), help.end(),
                      std::inserter(only_page, only_page.end()));
  EXPECT_TRUE(only_help.empty()) << "--help lists, the man page does not:" << Listed(only_help);
  EXPECT_TRUE(only_page.empty()) << "the man page lists, --help does not:" << Listed(only_page);
}

TEST(ManPage, TitleCarriesTheVersion) {
  const std::string page = ReadFile(MAN_PAGE_PATH);
  EXPECT_TRUE(page.starts_with(".TH FRAMEHOST 1 "));
  EXPECT_NE(page.find("\"vorlith " VORLITH_VERSION "\""), std::string::npos);
}

}  // namespace
}  // namespace vorlith::testing
