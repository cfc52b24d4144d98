/*
 * Parses framehost's command line into a CommandLine and holds its usage text. ParseCommandLine
 * walks the words once: each option, whose value is joined or in the next word, is tried first as
 * a batch option and then as a single-run one. Each single-run option's words are also kept as
 * given, for the tasks of a batch, and other words wait as positionals. After the walk, a batch
 * takes its inputs and NAME=VALUE arguments from the positionals in any order, while a single run
 * needs INPUT first with its arguments after it. CheckBatch refuses options that belong to the
 * other kind of run, and every mistake throws UsageError.
 */
#include "command_line.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace vorlith::runner {

const char* UsageText() {
  return "usage: framehost [options] INPUT [NAME=VALUE ...]\n"
         "Runs a filter plugin (by default Vorlith from the VorlithSSE plugin) over every\n"
         "frame of a video, in order. INPUT is a video file (.mkv, .mp4, .ts, .mpg, .y4m,\n"
         "...) or - for standard input. NAME=VALUE arguments go to the script function by\n"
         "name, e.g. th=40 show=true. framehost writes no file but those named by -o,\n"
         "--stats, --plot, --ivtc and --reports, each only once the whole run has\n"
         "succeeded, and refuses two of them that are one file. An option's value may\n"
         "also be joined to it: --stats=FILE, -oFILE.\n"
         "  framehost movie.mkv th=40\n"
         "  framehost movie.mkv show=true -o marked.y4m\n"
         "  framehost movie.mkv --ivtc fix.txt &&\n"
         "    ffmpeg -i movie.mkv -filter_complex_script fix.txt -map '[ivtc]' \\\n"
         "      -fps_mode passthrough -enc_time_base 1/120000 -c:v libx264 fixed.mkv\n"
         "\n"
         "options:\n"
         "  -o OUT           write the returned frames as y4m to OUT (- for standard output)\n"
         "  --stats FILE     write FILE.csv (a row per frame: its count and evidence) and\n"
         "                   FILE.json (the run, its reports, flags and cadence segments);\n"
         "                   - writes the JSON to standard output\n"
         "  --plot FILE.svg  draw the run: counts by cycle position and motion over its\n"
         "                   segments\n"
         "  --ivtc FILE      write an ffmpeg filter script that treats each segment by its\n"
         "                   kind (inverse telecine, deinterlacing, nothing) and joins them\n"
         "  --ivtc-rate field|frame\n"
         "                   what interlaced segments become: a frame for each field\n"
         "                   (default) or for each frame\n"
         "  --no-evidence    measure no motion of the fields; the segments then rest on\n"
         "                   the report lines alone\n"
         "  --stream N       read the video stream of index N (default: the best one)\n"
         "  --strict         fail on a file with decoding errors, writing no output\n"
         "                   (default: analyse what decodes and tell where the errors fell)\n"
         "  --to-yv12        convert video that is not 8-bit 4:2:0 (default: refuse it)\n"
         "  --plugin PATH    the plugin library to load (default: VorlithSSE beside framehost)\n"
         "  --function NAME  the script function to call (default: Vorlith)\n"
         "  --cpu-flags N    pretend the processor has these CPUF_* flags (e.g. 0 to see a\n"
         "                   plugin refuse a processor without integer SSE, flag 0x8)\n"
         "  --reports FILE   write the plugin's report lines to FILE, as it sends them\n"
         "  --quiet          show neither progress, nor the report lines, nor the summary;\n"
         "                   errors are still shown\n"
         "  --verbose        show the decoder's warnings as well as its errors\n"
         "  --version        show framehost's version\n"
         "  -h, --help       show this text\n"
         "\n"
         "script arguments of Vorlith:\n"
         "  th=N             report each frame with more than N combed 8x8 blocks\n"
         "                   (default 80; th=-1 reports every frame)\n"
         "  show=true|false  paint the combed blocks white in the returned frames\n"
         "                   (default false)\n"
         "\n"
         "batch runs: each INPUT a file or a folder (searched for video files), each\n"
         "file run on its own, its stats (and plot, script) under DIR at its path, and\n"
         "DIR/summary.csv and DIR/summary.jsonl with a row per file; run again, it\n"
         "skips the files whose results are complete:\n"
         "  --batch DIR      run every INPUT into DIR\n"
         "  -j N             run N files at once (default: the processors available)\n"
         "  --batch-list FILE  read more inputs from FILE, one a line (- for stdin)\n"
         "  --batch-plot     write each file's plot too\n"
         "  --batch-ivtc     write each file's ffmpeg script too\n"
         "  --batch-redo     run every file again, whatever results it has\n"
         "  --slurm          run the files as one Slurm job array, through sbatch\n"
         "  --slurm-args \"...\"  more options for sbatch (e.g. \"--partition=video\")\n";
}

namespace {

// NAME=VALUE with a NAME that a script function could have, such as th=40;
// a path (./a=b.y4m) is not one.
bool LooksLikeScriptArgument(const std::string& word) {
  // th=40 and show_x=1 qualify; =5, ./a=b.y4m (a dot and a slash before the =) and 2x=1 (a leading
  // digit) do not.
  const std::size_t equals = word.find('=');
  if (equals == 0 || equals == std::string::npos) return false;
  for (std::size_t i = 0; i < equals; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return !std::isdigit(static_cast<unsigned char>(word[0]));
}

// An option as written: its name, and the value joined to it, as GNU
// command lines take them: --stats=FILE, and -oFILE or -j4 for the short
// options.
struct OptionWord {
  std::string name;
  std::optional<std::string> joined;
};

OptionWord SplitOption(const std::string& word) {
  // A long option splits at its first =, so --stats=out=1 gives --stats with the value out=1.
  if (word.rfind("--", 0) == 0) {
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos) return {word.substr(0, equals), word.substr(equals + 1)};
  } else if ((word.rfind("-o", 0) == 0 || word.rfind("-j", 0) == 0) && word.size() > 2) {
    return {word.substr(0, 2), word.substr(2)};
  }
  return {word, std::nullopt};
}

// `text` as a whole number from `least` to `most` (base 0 also takes hex
// such as 0x8), or nothing.
std::optional<long> WholeNumber(const std::string& text, int base, long least, long most) {
  char* end = nullptr;
  // errno is cleared first, since strtol sets it only on overflow.
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, base);
  // Empty text must be tested apart, because strtol then stops at once and *end is already the
  // terminator; trailing characters (12a) and values out of range also give nothing.
  if (text.empty() || *end != '\0' || errno == ERANGE || parsed < least || parsed > most) {
    return std::nullopt;
  }
  return parsed;
}

// Gives a file or folder option its name, once and never an empty word: an
// unset shell variable gives one, and taking it for no name would quietly
// write nothing. `value` gives the option's value.
template <typename Value>
void TakeName(std::string& slot, const std::string& name, const Value& value, const char* needs) {
  // A second --stats or --batch is refused even when it names the same file.
  if (!slot.empty()) throw UsageError(name + " given twice");
  slot = value();
  if (slot.empty()) throw UsageError(name + " needs " + needs + ", not an empty word");
}

// The options of a batch run: true when `name` is one. `value` gives the
// option's value, `flag` refuses one joined to a flag.
template <typename Value, typename Flag>
bool ParseBatchOption(const std::string& name, const Value& value, const Flag& flag,
                      BatchOptions& batch) {
  if (name == "--batch" || name == "--batch-list" || name == "--batch-root" ||
      name == "--batch-rows") {
    // The reference picks the field that takes the name, so all four options share TakeName's
    // checks.
    std::string& file = name == "--batch"        ? batch.dir
                        : name == "--batch-list" ? batch.list
                        : name == "--batch-root" ? batch.root
                                                 : batch.rows;
    TakeName(file, name, value, "a name");
  } else if (name == "-j") {
    const std::string jobs = value();
    // Base 10 here, so -j 0x4 is refused, as are 0 and 4097.
    const std::optional<long> parsed = WholeNumber(jobs, 10, 1, 4096);
    if (!parsed)
      throw UsageError("-j needs a number of files at once, from 1 to 4096, not " + jobs);
    batch.jobs = static_cast<int>(*parsed);
  } else if (name == "--slurm-args") {
    // Taken as is, an empty word included; a second --slurm-args replaces the first.
    batch.slurm_args = value();
  } else if (name == "--batch-redo" || name == "--batch-plot" || name == "--batch-ivtc" ||
             name == "--slurm") {
    bool& set = name == "--batch-redo"   ? batch.redo
                : name == "--batch-plot" ? batch.plot
                : name == "--batch-ivtc" ? batch.ivtc
                                         : batch.slurm;
    // flag() throws on a joined value, so --slurm=yes is refused.
    set = flag();
  } else {
    return false;
  }
  return true;
}

// A batch's words after the options: the inputs, then or among them the
// script's NAME=VALUE arguments, which a path (./a=b.y4m) is not.
void TakeBatchWords(CommandLine& line, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (LooksLikeScriptArgument(word)) {
      const std::size_t equals = word.find('=');
      line.arguments.push_back({word.substr(0, equals), word.substr(equals + 1)});
    } else if (word == "-") {
      throw UsageError(
          "- (standard input) cannot be one of a batch's inputs; --batch-list - reads the "
          "inputs' names from it");
    } else {
      line.batch.inputs.push_back(word);
    }
  }
}

// What is asked of a batch, checked once every word is read.
void CheckBatch(const CommandLine& line) {
  const BatchOptions& batch = line.batch;
  if (batch.dir.empty()) {
    // Without --batch, every batch option is refused rather than silently ignored.
    if (batch.jobs || !batch.list.empty() || batch.redo || batch.plot || batch.ivtc ||
        batch.slurm || !batch.slurm_args.empty() || !batch.root.empty() || !batch.rows.empty()) {
      throw UsageError(
          "-j, --batch-list, --batch-* and --slurm* are for batch runs: give --batch DIR");
    }
    return;
  }
  // These options name single files, and a batch makes one set of results per input.
  if (!line.output.empty() || !line.stats.empty() || !line.plot.empty() || !line.ivtc.empty() ||
      !line.reports.empty()) {
    throw UsageError(
        "-o, --stats, --plot, --ivtc and --reports are for single runs: a batch writes each "
        "file's stats under DIR, and its plot and script with --batch-plot and --batch-ivtc");
  }
  // --help and --version need no input.
  if (batch.inputs.empty() && batch.list.empty() && !line.help && !line.version) {
    throw UsageError("no INPUT given: a batch needs files or folders, or --batch-list FILE");
  }
  if (!batch.slurm_args.empty() && !batch.slurm) throw UsageError("--slurm-args needs --slurm");
#if defined(_WIN32)
  if (batch.slurm) throw UsageError("--slurm: Slurm clusters run POSIX systems; run it there");
#endif
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  bool have_input = false;
  bool have_output = false;
  bool options_done = false;
  std::vector<std::string> positionals;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone - is a positional (standard input), not an option; after --, every word is a
    // positional.
    if (!options_done && word.size() > 1 && word[0] == '-') {
      const OptionWord option = SplitOption(word);
      const std::string& name = option.name;
      // The value joined to the option, or else the next word.
      const auto value = [&]() -> std::string {
        if (option.joined) return *option.joined;
        if (i + 1 >= words.size()) throw UsageError(name + " needs a value");
        return words[++i];
      };
      // An option that takes no value: --quiet=yes is not one.
      const auto flag = [&] {
        if (option.joined) throw UsageError(name + " takes no value, not " + word);
        return true;
      };
      // Batch options are handled first and are not copied into run_options, so the tasks of a
      // batch are not handed the outer batch's own options.
      if (ParseBatchOption(name, value, flag, line.batch)) continue;
      // Recorded before value() can advance i, so the copy below takes in both the option and a
      // separate value word.
      const std::size_t option_start = i;
      if (word == "--") {
        options_done = true;
      } else if (name == "-o") {
        const std::string output = value();
        // Checked after value(), so the message can name both outputs.
        if (have_output) throw UsageError("-o given twice: " + line.output + " and " + output);
        line.output = output;
        // An unset shell variable gives an empty word; taking it for "no
        // output" would quietly write nothing.
        if (line.output.empty()) throw UsageError("-o needs a file name or -, not an empty word");
        have_output = true;
      } else if (name == "--stats" || name == "--plot" || name == "--ivtc" || name == "--reports") {
        std::string& file = name == "--stats"  ? line.stats
                            : name == "--plot" ? line.plot
                            : name == "--ivtc" ? line.ivtc
                                               : line.reports;
        TakeName(file, name, value, "a file name or -");
      } else if (name == "--ivtc-rate") {
        const std::string rate = value();
        if (rate != "field" && rate != "frame") {
          throw UsageError("--ivtc-rate needs field or frame, not " + rate);
        }
        // field stays the default unless frame is given.
        line.ivtc_frame_rate = rate == "frame";
      } else if (name == "--plugin") {
        line.plugin = value();
      } else if (name == "--function") {
        line.function = value();
      } else if (name == "--cpu-flags") {
        const std::string flags = value();
        // Base 0 takes 8, 0x8 and 010 (octal, also 8).
        const std::optional<long> parsed = WholeNumber(flags, 0, 0, LONG_MAX);
        if (!parsed) throw UsageError("--cpu-flags needs a flag word such as 0x8, not " + flags);
        line.cpu_flags = *parsed;
      } else if (name == "--stream") {
        const std::string index = value();
        // Base 10 from 0 upward, so negative indices are refused.
        const std::optional<long> parsed = WholeNumber(index, 10, 0, INT_MAX);
        if (!parsed) throw UsageError("--stream needs a stream index such as 0, not " + index);
        line.stream_index = static_cast<int>(*parsed);
      } else if (name == "--to-yv12") {
        line.to_yv12 = flag();
      } else if (name == "--no-evidence") {
        // flag() always gives true, so --no-evidence clears evidence.
        line.evidence = !flag();
      } else if (name == "--strict") {
        line.strict = flag();
      } else if (name == "--verbose") {
        line.verbose = flag();
      } else if (name == "--quiet") {
        line.quiet = flag();
      } else if (name == "--version") {
        line.version = flag();
      } else if (name == "-h" || name == "--help") {
        line.help = flag();
      } else {
        throw UsageError("unknown option " + word);
      }
      // As given, for each file's run when this is a batch.
      if (word != "--") {
        // --stream 2 copies both words and --stream=2 the single one, so each task sees the option
        // as it was written.
        line.batch.run_options.insert(line.batch.run_options.end(), words.begin() + option_start,
                                      words.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      }
      continue;
    }
    positionals.push_back(word);
  }
  // In a batch, positionals are sorted by form alone, so inputs and NAME=VALUE arguments may be
  // mixed.
  if (!line.batch.dir.empty()) {
    TakeBatchWords(line, positionals);
    CheckBatch(line);
    return line;
  }
  // Run here as well, so that stray batch options without --batch are refused.
  CheckBatch(line);
  for (const std::string& word : positionals) {
    const std::size_t equals = word.find('=');
    // Once INPUT is taken, any word holding = is a script argument, even a path; one that begins
    // with = is refused.
    if (have_input && equals != std::string::npos) {
      if (equals == 0) throw UsageError("argument " + word + " has no name");
      line.arguments.push_back({word.substr(0, equals), word.substr(equals + 1)});
    } else if (LooksLikeScriptArgument(word)) {
      throw UsageError("script argument " + word + " comes before INPUT; give INPUT first");
    } else if (!have_input) {
      line.input = word;
      have_input = true;
    } else {
      throw UsageError("unexpected " + word + " (script arguments are NAME=VALUE)");
    }
  }
  if (!have_input && !line.help && !line.version) throw UsageError("no INPUT given");
  // Standard output takes one of them; two would be mixed into one stream.
  int to_stdout = 0;
  for (const std::string* file :
       {&line.output, &line.stats, &line.plot, &line.ivtc, &line.reports}) {
    // Each option set to - adds one, so -o - together with --stats - gives 2 and is refused.
    to_stdout += *file == "-";
  }
  if (to_stdout > 1) {
    throw UsageError(
        "only one of -o, --stats, --plot, --ivtc and --reports can write to standard output (-)");
  }
  return line;
}

}  // namespace vorlith::runner
