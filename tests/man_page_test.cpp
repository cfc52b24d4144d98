// framehost(1) against --help: each names every option and script argument
// that the other names, so neither can fall behind the command line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

bool IsOptionChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// The option that begins at text[at] ("-o", "--ivtc-rate"), or "".
std::string OptionAt(const std::string& text, std::size_t at) {
  std::size_t end = at;
  if (end < text.size() && text[end] == '-') ++end;
  if (end < text.size() && text[end] == '-') ++end;
  if (end == at || end >= text.size() || text[end] == '-' || !IsOptionChar(text[end])) return "";
  while (end < text.size() && IsOptionChar(text[end])) ++end;
  return text.substr(at, end - at);
}

// The script argument's name and its "=" that begin `text` ("th="), or "".
std::string ArgumentAt(const std::string& text) {
  std::size_t end = 0;
  while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '_')) ++end;
  return end > 0 && end < text.size() && text[end] == '=' ? text.substr(0, end + 1) : "";
}

// What --help lists: the lines indented by two spaces that begin with an
// option ("-o OUT", "-h, --help") or a script argument ("th=N").
std::set<std::string> HelpEntries(const std::string& help) {
  std::set<std::string> entries;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  ") || line.size() < 3 || line[2] == ' ') continue;
    const std::string entry = line.substr(2);
    if (const std::string argument = ArgumentAt(entry); !argument.empty()) {
      entries.insert(argument);
      continue;
    }
    // "-h, --help": options joined by ", " before the description.
    for (std::size_t at = 0;;) {
      const std::string option = OptionAt(entry, at);
      if (option.empty()) break;
      entries.insert(option);
      at += option.size();
      if (entry.compare(at, 2, ", ") != 0) break;
      at += 2;
    }
  }
  return entries;
}

// What the page lists: the tag line after each .TP of its OPTIONS and
// SCRIPT ARGUMENTS sections, with roff's escaped hyphens plain.
std::set<std::string> ManPageEntries(const std::string& page) {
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
      std::string tag;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "\\-") == 0) ++i;
        tag += line[i];
      }
      tag = tag.substr(tag.find(' ') + 1);  // past the font macro
      if (const std::string argument = ArgumentAt(tag); !argument.empty()) entries.insert(argument);
      // Every option that begins the tag or follows a space or a quote.
      for (std::size_t at = 0; at < tag.size(); ++at) {
        if (tag[at] != '-' || (at > 0 && tag[at - 1] != ' ' && tag[at - 1] != '"')) continue;
        const std::string option = OptionAt(tag, at);
        if (!option.empty()) entries.insert(option);
        at += option.size();
      }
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
