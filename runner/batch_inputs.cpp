/*
 * Turns the batch's inputs into a list of files and a result path for each. ListInputs expands
 * each folder through VideoFilesIn, which keeps only what LooksLikeVideo accepts from a file's
 * first bytes. It then drops repeats by their absolute, normalised path. CommonFolder finds the
 * deepest folder shared by those inputs. PlaceResults makes each result path relative to that root
 * under the batch folder, and gives inputs outside the root a path built from their whole absolute
 * path.
 */
#include "batch_inputs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "run_error.h"

namespace vorlith::runner {
namespace fs = std::filesystem;
namespace {

// The first bytes of a file, enough for every signature below.
std::string Head(const std::string& path) {
  // If the file cannot be opened, the read fails and gcount is 0, so the head comes back empty;
  // LooksLikeVideo takes an empty head as not video.
  std::ifstream file(path, std::ios::binary);
  std::string head(4096, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cut to what was read: a 100-byte file gives a 100-byte head, so the checks below never see the
  // padding zeros.
  head.resize(static_cast<std::size_t>(file.gcount()));
  return head;
}

bool At(const std::string& head, std::size_t offset, std::string_view bytes) {
  // The size test comes first so compare stays inside the head; a signature running past the bytes
  // read is a mismatch, not an error.
  return head.size() >= offset + bytes.size() && head.compare(offset, bytes.size(), bytes) == 0;
}

// MPEG transport stream packets, every `size` bytes from `offset`.
bool TransportPackets(const std::string& head, std::size_t offset, std::size_t size) {
  // Three sync bytes 0x47 at the packet spacing: with offset 0 and size 188 these are bytes 0, 188
  // and 376, so a head shorter than 377 bytes fails.
  for (int packet = 0; packet < 3; ++packet) {
    const std::size_t at = offset + packet * size;
    if (at >= head.size() || head[at] != 0x47) return false;
  }
  return true;
}

// The signatures of the containers video comes in.
bool VideoSignature(const std::string& head) {
  using namespace std::string_view_literals;
  // An "ftyp" box whose brand is "M4A " is left to the extension test; the 192-byte packets are
  // checked from byte 4.
  return At(head, 0, "YUV4MPEG2 "sv) || At(head, 0, "\x1a\x45\xdf\xa3"sv) ||  // Matroska, WebM
         (At(head, 4, "ftyp"sv) && !At(head, 8, "M4A "sv)) || At(head, 4, "moov"sv) ||
         (At(head, 0, "RIFF"sv) && At(head, 8, "AVI "sv)) ||
         At(head, 0, "\x00\x00\x01\xba"sv) ||  // MPEG program stream (.mpg, .vob)
         At(head, 0, "\x00\x00\x01\xb3"sv) ||  // MPEG video
         At(head, 0, "FLV\x01"sv) ||
         At(head, 0, "\x30\x26\xb2\x75\x8e\x66\xcf\x11"sv) ||  // ASF (.wmv)
         At(head, 0, "\x06\x0e\x2b\x34\x02\x05\x01\x01"sv) ||  // MXF
         TransportPackets(head, 0, 188) || TransportPackets(head, 4, 192);
}

bool IsText(const std::string& head) {
  // A head is text when it has no control byte other than tab, line feed, carriage return, form
  // feed and escape; bytes 0x80 and up pass, so UTF-8 counts as text.
  return std::none_of(head.begin(), head.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' &&
           byte != 0x1b;
  });
}

bool NamedAsVideo(const fs::path& path) {
  static constexpr std::array<const char*, 24> kExtensions{
      "y4m", "mkv", "webm", "mp4", "m4v", "mov", "avi", "ts",  "m2ts", "mts", "mpg",  "mpeg",
      "vob", "m2v", "flv",  "wmv", "asf", "mxf", "dv",  "264", "h264", "265", "hevc", "3gp"};
  // extension() keeps its dot: ".MKV" loses the dot and is lowercased, so "A.MKV" matches "mkv". A
  // name such as ".mkv" alone has no extension in std::filesystem and gives false.
  std::string extension = path.extension().string();
  if (extension.empty()) return false;
  extension.erase(0, 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::any_of(kExtensions.begin(), kExtensions.end(),
                     [&](const char* known) { return extension == known; });
}

// When fs::absolute fails, the path as given is still normalised, so "./a.mkv" and "a.mkv" compare
// equal either way.
fs::path Absolute(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  // lexically_normal only rewrites the text ("d/../a.mkv" becomes "a.mkv"); symbolic links are not
  // followed, so two links to one file count as two inputs.
  return (error ? fs::path(path) : absolute).lexically_normal();
}

// A folder's video files, in the order of their paths, leaving out
// `skipped` (the batch's own folder) and what lies in it.
std::vector<std::string> VideoFilesIn(const std::string& folder, const fs::path& skipped) {
  std::vector<std::string> found;
  std::error_code error;
  // skip_permission_denied steps over unreadable subfolders; any other error ends the loop below
  // and is thrown after it.
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                        error);
  for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
    // Absolute normalised paths on both sides catch the batch folder however the input spells it;
    // not descending keeps earlier results out of the inputs.
    if (Absolute(walk->path().string()) == skipped) {
      walk.disable_recursion_pending();
      continue;
    }
    std::error_code type_error;
    // An error reading an entry's type goes to type_error and is dropped, so such an entry is left
    // out without ending the walk.
    if (walk->is_regular_file(type_error) && LooksLikeVideo(walk->path().string())) {
      found.push_back(walk->path().string());
    }
  }
  if (error) throw RunError(folder + ": cannot search the folder: " + error.message());
  // Sorting by path string makes the order independent of the order the iterator returns entries.
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> ListLines(const std::string& list, std::istream& standard_input) {
  std::ifstream file;
  if (list != "-") {
    file.open(list, std::ios::binary);
    if (!file) throw RunError(list + ": cannot open the list of inputs");
  }
  std::istream& in = list == "-" ? standard_input : file;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // One trailing carriage return is removed so CRLF lists give the same paths; empty lines are
    // dropped, but spaces stay part of the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  // Only bad() is a failure: eof and fail are how getline ends a normal read.
  if (in.bad()) throw RunError((list == "-" ? "stdin" : list) + ": cannot read the list of inputs");
  return lines;
}

// A name for any path within one folder: its root (a drive) and its parts,
// joined by separators.
fs::path WholePathName(const fs::path& path) {
  // The root name is the drive on Windows, "C:" becoming "C_"; on POSIX it is empty, so
  // "/data/a.mkv" becomes "root/data/a.mkv".
  std::string root;
  for (const char c : path.root_name().string()) {
    root += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return fs::path(root.empty() ? "root" : root) / path.relative_path();
}

}  // namespace

bool LooksLikeVideo(const std::string& path) {
  const std::string head = Head(path);
  if (head.empty()) return false;
  // The extension counts only for a binary head: a text file named x.mp4 is refused, while a
  // headerless stream named x.264 is taken.
  return VideoSignature(head) || (!IsText(head) && NamedAsVideo(path));
}

std::vector<std::string> ListInputs(const BatchOptions& batch, std::istream& standard_input) {
  // Command-line inputs come first, then the list's lines; a line naming a folder is searched like
  // any folder given.
  std::vector<std::string> given = batch.inputs;
  if (!batch.list.empty()) {
    const std::vector<std::string> listed = ListLines(batch.list, standard_input);
    given.insert(given.end(), listed.begin(), listed.end());
  }
  // Normalised the same way as the paths VideoFilesIn compares with it, so the equality test there
  // holds.
  const fs::path own_folder = Absolute(batch.dir);
  std::vector<std::string> inputs;
  std::set<fs::path> seen;
  const auto take = [&](const std::string& input) {
    // The first spelling of a path is kept; any later one with the same absolute path, given or
    // found, is dropped.
    if (seen.insert(Absolute(input)).second) inputs.push_back(input);
  };
  for (const std::string& input : given) {
    std::error_code error;
    // Anything that is not a directory is taken as given, without LooksLikeVideo; a missing path
    // or an is_directory error also lands here.
    if (!fs::is_directory(input, error)) {
      take(input);
      continue;
    }
    for (const std::string& file : VideoFilesIn(input, own_folder)) take(file);
  }
  return inputs;
}

std::string CommonFolder(const std::vector<std::string>& inputs) {
  std::optional<fs::path> common;
  for (const std::string& input : inputs) {
    // Each parent folder narrows the common one element by element: "/a/b/c" and "/a/b/d" leave
    // "/a/b".
    const fs::path folder = Absolute(input).parent_path();
    if (!common) {
      common = folder;
      continue;
    }
    fs::path shared;
    // The walk stops at the first differing element; inputs on two drives share nothing, and once
    // shared is empty every later pass keeps it empty.
    for (auto a = common->begin(), b = folder.begin();
         a != common->end() && b != folder.end() && *a == *b; ++a, ++b) {
      shared /= *a;
    }
    common = shared;
  }
  // No inputs gives "".
  return common ? common->string() : "";
}

std::vector<BatchFile> PlaceResults(const std::vector<std::string>& inputs, const std::string& dir,
                                    const std::string& root) {
  std::vector<BatchFile> files;
  // An empty root leaves base empty, and every input then takes its whole-path name.
  const fs::path base = root.empty() ? fs::path() : Absolute(root);
  for (const std::string& input : inputs) {
    const fs::path path = Absolute(input);
    // lexically_relative gives empty when no relative path exists and a path starting with ".."
    // for an input outside base: base "/v" and "/w/a.mkv" give "../w/a.mkv", which becomes
    // "root/w/a.mkv".
    fs::path relative = base.empty() ? fs::path() : path.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") relative = WholePathName(path);
    // The batch's own files keep their names: a file called "summary" at
    // the top has its results beside them, not over them.
    if (relative == "summary" || *relative.begin() == ".framehost-slurm") {
      // "summary" becomes "_summary", so its "_summary.csv" cannot collide with DIR/summary.csv.
      relative = fs::path("_").concat(relative.string());
    }
    // The result keeps the input's extension: root "/v" and input "/v/s/a.mkv" give "DIR/s/a.mkv".
    files.push_back({input, (fs::path(dir) / relative).string()});
  }
  return files;
}

}  // namespace vorlith::runner
