# What the benches on the real-footage cases (cadence_accuracy.sh,
# ivtc_recipe.sh) share, sourced by them from the tree's top: their options,
# building what they run, fetching the footage and making the cases, and
# the options framehost reads a case with.
#
#   footage_cases_setup SCRIPT TOOL [--framehost PATH] [--tools DIR]
#                       [--out DIR] [--details] [--check] [--woven-target X]
#                       [--duration-within X] [CASE...] [-- ARGS...]
#
# Sets framehost and tools (this tree's release build, TOOL and
# footage_truth built first, unless given), tool_flags (--details, --check
# and a target's option, for TOOL: cadence_scorer takes --woven-target,
# recipe_matcher --duration-within), framehost_args (ARGS), cases (the cases folder),
# names (the cases asked for, else all) and out (DIR, else a folder removed
# on exit). Exits 77 when the footage cannot be fetched under --check
# outside CI, 1 when it cannot otherwise, 2 for an unknown option.
# framehost's options for the case INPUT: --to-yv12 where its pictures are
# not 4:2:0 (NTSC DV's 4:1:1), which framehost reads only converted.
case_framehost_args() { # case_framehost_args INPUT
  local format
  format=$(ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 "$1")
  case "$format" in yuv420p | yuvj420p) ;; *) echo --to-yv12 ;; esac
}

footage_cases_setup() {
  local script=$1 tool=$2
  shift 2
  framehost=""
  tools=""
  out=""
  tool_flags=()
  names=()
  framehost_args=()
  local check=false
  while [ $# -gt 0 ]; do
    case "$1" in
      --framehost) framehost=$2; shift 2 ;;
      --tools) tools=$2; shift 2 ;;
      --out) out=$2; shift 2 ;;
      --details) tool_flags+=(--details); shift ;;
      --check) check=true; tool_flags+=(--check); shift ;;
      --woven-target | --duration-within) tool_flags+=("$1" "$2"); shift 2 ;;
      --) shift; framehost_args=("$@"); break ;;
      -*) echo "$script: unknown option $1" >&2; exit 2 ;;
      *) names+=("$1"); shift ;;
    esac
  done

  if [ -z "$tools" ] || [ -z "$framehost" ]; then
    cmake --preset release >/dev/null
    local targets=(footage_truth "$tool")
    [ -z "$framehost" ] && targets+=(framehost VorlithSSE)
    cmake --build build/release --target "${targets[@]}" >/dev/null
  fi
  tools=${tools:-build/release/bin}
  framehost=${framehost:-build/release/bin/framehost}

  if ! tools/fetch-footage.sh >/dev/null; then
    if $check && [ "${CI:-}" != "true" ]; then
      echo "$script: skipped: the footage cannot be fetched" >&2
      exit 77
    fi
    exit 1
  fi
  cases=$(tests/footage/make-cases.sh --truth-tool "$tools/footage_truth" "${names[@]}")
  if [ "${#names[@]}" -eq 0 ]; then
    local dir
    for dir in "$cases"/*/; do names+=("$(basename "$dir")"); done
  fi

  if [ -n "$out" ]; then
    mkdir -p "$out"
  else
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
  fi
}
