#!/usr/bin/env bash
# Builds the real-footage cadence cases and their per-frame truth, cached.
#
#   tests/footage/make-cases.sh [--truth-tool PATH] [CASE...]
#       builds every case (or those named) unless the cache has it, and
#       prints the cases directory: DIR/NAME/ holds, for each case NAME,
#         source.y4m  the source pictures, in the order the truth numbers them
#         case.EXT    the encoded case, the file framehost reads
#         truth.csv   frame,top_picture,bottom_picture,kind,phase,field_order,
#                     soft_telecine,still: a row for each frame of case.EXT
#         idet.txt    ffmpeg idet's verdict on each frame (its metadata print)
#         chain.txt   the command lines that made them
#   tests/footage/make-cases.sh --truth-tool PATH --numbered CASEFILE OUTDIR
#       runs only the numbered clip of CASEFILE through its chain and writes
#       OUTDIR/truth.csv (still by picture numbers alone); needs no footage.
#
# A case is a file tests/footage/cases/NAME.case of lines (bash):
#   size WxH
#   part KIND SOURCE FIRST COUNT RATE PRE CADENCE [LOOK]
#       COUNT pictures of the footage file SOURCE, from its FIRST distinct
#       picture on (near-duplicate camera frames are left out), declared at
#       RATE frames a second; PRE makes them the frames the cadence step
#       takes (e.g. holds each for two, or one for a hundred: a title card),
#       CADENCE weaves them (telecine, tinterlace, phase; either may be "").
#       KIND is what the frames are: telecine (film in any pattern of
#       fields per picture), interlaced, progressive, still (a held
#       picture), blended (PRE mixes pictures, as a conversion by blending
#       does), hybrid (telecine under the case's ticker) or soft
#       (progressive film that the encoder flags for pulldown). LOOK, a
#       filter over the pictures themselves (a fade, numbered by their
#       frames from 0), changes what they show but not which picture each
#       frame is. SOURCE is a footage file or a name the case gives with
#   footage NAME FILE FILTER
#       the pictures of the footage file FILE, each camera frame once, made
#       into others by FILTER (e.g. more pictures between them)
#   finish RATE FILTERS   after the parts are joined (edits, field flags);
#       the result runs at RATE
#   ticker ROW ORDER      a ticker over rows ROW and below, after finish:
#       blocks like text scrolling by six samples a field, its fields taken
#       at the field rate in ORDER (top or bottom first); hybrid parts are
#       the film under it
#   numbered_at_case_size the numbered clip is padded to the case's size
#       (for an encoder that takes only its own sizes, as DV, or a ticker
#       that must stay clear of the numbers)
#   encode EXT ARGS...    ffmpeg's output options; or
#   encode_x264 EXT ARGS... x264 reads the result as y4m
#
# The truth comes from the same chain applied to a numbered clip: 256x96
# pictures whose rows carry numbers as bands of black and white. Rows 0-31
# carry the source picture's number, rows 32-63 the number of the frame the
# cadence step took (after PRE), rows 64-95 that of the frame it made. The
# truth tool reads the numbers of each field of each decoded frame back; a
# blended part's picture numbers, mixed by PRE, read as blends.
#
# The cache is ${VORLITH_CASES_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlith/cadence-cases},
# in a directory named by a hash of these scripts, the truth tool's sources,
# the footage, and the versions of ffmpeg and x264.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

die() {
  echo "make-cases.sh: $*" >&2
  exit 1
}

truth_tool=""
numbered_case=""
numbered_out=""
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --truth-tool) truth_tool=$2; shift 2 ;;
    --numbered) numbered_case=$2; numbered_out=$3; shift 3 ;;
    -*) die "unknown option $1" ;;
    *) names+=("$1"); shift ;;
  esac
done

if [ -z "$truth_tool" ]; then
  cmake --preset release -S "$repo" >/dev/null
  cmake --build "$repo/build/release" --target footage_truth >/dev/null
  truth_tool="$repo/build/release/bin/footage_truth"
fi
[ -x "$truth_tool" ] || die "no truth tool at $truth_tool"
truth_tool=$(realpath "$truth_tool")

# The footage files by the names the cases use.
declare -A footage_files=(
  [movie-hello.mp4]=usr/share/forensics-samples/original-files/movie2/movie-hello.mp4
  [movie-hello.avi]=usr/share/forensics-samples/original-files/movie2/movie-hello.avi
  [balle-jbart.mp4]=usr/share/pymecavideo/data/video/balle-jbart.mp4
  [cockatoo.mp4]=usr/lib/python3/dist-packages/imageio/resources/images/cockatoo.mp4
  [VID_20191220_170832.mp4]=usr/share/forensics-samples/original-files/movie1/VID_20191220_170832.mp4
)

declare -A footage_filters=()

# Camera footage repeats frames (a 30p file that holds 15 pictures a
# second): a repeated frame is no new picture, so it is left out.
readonly distinct_pictures="mpdecimate=hi=128:lo=64:frac=0.1"
readonly numbered_size=256x96
readonly source_rate=30000/1001

# --- the case file's words ---------------------------------------------------
load_case() { # load_case FILE: sets the case's variables
  size=""; kinds=(); sources=(); firsts=(); counts=(); rates=(); pres=(); cadences=(); looks=()
  finish_rate=""; finish_filters=""; encoder=""; ext=""; encode_args=()
  ticker_row=""; ticker_order=""; numbered_padded=false
  # shellcheck source=/dev/null
  source "$1"
  [ -n "$size" ] && [ "${#kinds[@]}" -gt 0 ] && [ -n "$finish_rate" ] && [ -n "$encoder" ] ||
    die "$1: a case needs size, part, finish and encode lines"
  [ -z "$ticker_row" ] || { $numbered_padded && [ "$ticker_row" -ge "${numbered_size#*x}" ]; } ||
    die "$1: a ticker needs numbered_at_case_size and must start below row ${numbered_size#*x}"
}
size() { size=$1; }
part() {
  [ $# -eq 7 ] || [ $# -eq 8 ] || die "part needs KIND SOURCE FIRST COUNT RATE PRE CADENCE [LOOK], got: $*"
  case "$1" in telecine | interlaced | progressive | still | blended | hybrid | soft) ;;
    *) die "unknown kind $1" ;; esac
  kinds+=("$1"); sources+=("$2"); firsts+=("$3"); counts+=("$4"); rates+=("$5")
  pres+=("$6"); cadences+=("$7"); looks+=("${8:-}")
}
finish() { finish_rate=$1; finish_filters=${2:-}; }
footage() {
  [ $# -eq 3 ] || die "footage needs NAME FILE FILTER, got: $*"
  footage_files[$1]=${footage_files[$2]:-}; footage_filters[$1]=$3
  [ -n "${footage_files[$1]}" ] || die "unknown footage $2"
}
ticker() {
  [ $# -eq 2 ] && [[ "$1" =~ ^[0-9]+$ ]] || die "ticker needs ROW ORDER, got: $*"
  case "$2" in top | bottom) ;; *) die "the ticker's order is top or bottom, not $2" ;; esac
  ticker_row=$1; ticker_order=$2
}
numbered_at_case_size() { numbered_padded=true; }
encode() { encoder=ffmpeg; ext=$1; shift; encode_args=("$@"); }
encode_x264() { encoder=x264; ext=$1; shift; encode_args=("$@"); }

# Frames at RATE, their timestamps exact: each frame's number in a time
# base of one frame, so that no filter or encoder rounds a frame away or
# in twice.
timed() { echo "settb=1/($1),setpts=N"; }
# Every decoded frame once, in order: numbered seconds, which no muxer
# takes for a timestamp gone backwards.
readonly decoded_in_order="settb=1,setpts=N"

# --- the chain ---------------------------------------------------------------
# The luma of a band code for the value VALUE: two white bands and two black
# ones (where a row's code begins), then 14 bits, each as a band of the bit
# and a band of its inverse, 8 samples wide.
band_code() {
  echo "if(lt(X,16),255,if(lt(X,32),0,255*eq(mod(floor(($1)/pow(2,floor((X-32)/16))),2),1-mod(floor((X-32)/8),2))))"
}
# Writes the frame's number into rows ROW and below, keeping the rows above.
stamp() { echo "format=gray,geq=lum='if(gte(Y,$1),$(band_code N),p(X,Y))',format=yuv420p"; }

# The ticker's filter: over rows ROW and below, blocks 6 samples wide in
# lines 12 rows high that scroll left by 6 samples a field, each row drawn
# at the time of its field (t counts fields).
ticker_filter() {
  local t
  if [ "$ticker_order" = top ]; then t="(2*N+mod(Y,2))"; else t="(2*N+1-mod(Y,2))"; fi
  local cell="floor((X+6*$t)/6)*7+floor((Y-$ticker_row)/3)*13"
  local text="if(lt(mod(Y-$ticker_row,16),12),if(gt(mod($cell,7),3),235,16),60)"
  echo "geq=lum='if(gte(Y,$ticker_row),$text,p(X,Y))':cb='p(X,Y)':cr='p(X,Y)'"
}

# The filter graph over input 0 (the source pictures, or the numbered clip
# in MODE numbered), ending in [out].
chain_graph() { # chain_graph MODE
  local mode=$1 parts=${#kinds[@]} graph="" joined="" k offset=0 chain
  if [ "$parts" -gt 1 ]; then
    graph="[0:v]split=$parts"
    for ((k = 0; k < parts; k++)); do graph+="[s$k]"; done
    graph+=";"
  fi
  for ((k = 0; k < parts; k++)); do
    if [ "$parts" -gt 1 ]; then graph+="[s$k]"; else graph+="[0:v]"; fi
    chain="trim=start_frame=$offset:end_frame=$((offset + counts[k])),$(timed "${rates[k]}")"
    [ -n "${pres[k]}" ] && chain+=",${pres[k]}"
    [ "$mode" = numbered ] && chain+=",$(stamp 32)"
    [ -n "${cadences[k]}" ] && chain+=",${cadences[k]}"
    [ "$mode" = numbered ] && chain+=",$(stamp 64)"
    graph+="$chain[p$k];"
    joined+="[p$k]"
    offset=$((offset + counts[k]))
  done
  if [ "$parts" -gt 1 ]; then
    graph+="${joined}concat=n=$parts:v=1:a=0,"
  else
    graph+="[p0]"
  fi
  graph+="$(timed "$finish_rate")"
  [ "$mode" = numbered ] && $numbered_padded && graph+=",pad=${size%x*}:${size#*x}:0:0:black"
  [ -n "$finish_filters" ] && graph+=",$finish_filters"
  [ -n "$ticker_row" ] && graph+=",$(ticker_filter)"
  echo "$graph[out]"
}

total_pictures() {
  local k total=0
  for ((k = 0; k < ${#counts[@]}; k++)); do total=$((total + counts[k])); done
  echo "$total"
}

# What the truth tool needs to know of the parts: KIND:FIRST:COUNT,...
# with FIRST the number of the part's first picture, and for a hybrid
# part :SHARE, the share of the picture's rows under the ticker.
parts_list() {
  local k offset=0 parts="" share
  for ((k = 0; k < ${#kinds[@]}; k++)); do
    parts+="${parts:+,}${kinds[k]}:$offset:${counts[k]}"
    if [ "${kinds[k]}" = hybrid ]; then
      [ -n "$ticker_row" ] || die "a hybrid part needs a ticker"
      share=$(awk -v r="$ticker_row" -v h="${size#*x}" 'BEGIN { printf "%.6f", (h - r) / h }')
      parts+=":$share"
    fi
    offset=$((offset + counts[k]))
  done
  echo "$parts"
}

# The words as a shell reads them back, quoted only where they need it.
quoted() {
  local word
  for word in "$@"; do
    if [[ "$word" =~ ^[A-Za-z0-9_./:=+@%-]+$ ]]; then printf '%s ' "$word"; else printf '%s ' "${word@Q}"; fi
  done
}

# Runs the chain over INPUT-ARGS (ffmpeg's input options and input), writes
# OUT and adds the command lines to LOG.
run_chain() { # run_chain MODE OUT LOG INPUT-ARGS...
  local mode=$1 out=$2 log=$3
  shift 3
  local filter=(-filter_complex "$(chain_graph "$mode")" -map "[out]" -r "$finish_rate")
  if [ "$encoder" = ffmpeg ]; then
    local command=(ffmpeg -v error -y "$@" "${filter[@]}" "${encode_args[@]}" "$out")
    quoted "${command[@]}" >>"$log"; echo >>"$log"
    "${command[@]}"
  else
    local make=(ffmpeg -v error -y "$@" "${filter[@]}" -f yuv4mpegpipe -)
    local encode=(x264 --quiet "${encode_args[@]}" --demuxer y4m -o "$out" -)
    { quoted "${make[@]}"; echo "| $(quoted "${encode[@]}")"; } >>"$log"
    # x264 tells its progress whatever it is asked: only a failure's words matter.
    if ! "${make[@]}" | "${encode[@]}" 2>"$out.log"; then
      cat "$out.log" >&2
      die "x264 failed on $out"
    fi
    rm -f "$out.log"
  fi
}

# The numbered clip with a picture for each source picture.
numbered_input() {
  local total=$1
  echo "color=c=black:s=$numbered_size:r=$source_rate,trim=end_frame=$total,$(stamp 0)"
}

# The truth of the case loaded, its chain run over the numbered clip.
make_truth() { # make_truth LOG [SOURCE-Y4M], in the case's directory
  local log=$1 source=${2:-}
  local numbered="numbered.$ext"
  run_chain numbered "$numbered" "$log" -f lavfi -i "$(numbered_input "$(total_pictures)")"
  local decode=(ffmpeg -v error -i "$numbered" -map 0:v:0 -fps_mode passthrough
                -vf "$decoded_in_order,crop=${numbered_size%x*}:${numbered_size#*x}:0:0"
                -f rawvideo -pix_fmt gray -)
  local truth=("$truth_tool" --parts "$(parts_list)")
  [ -n "$source" ] && truth+=(--source "$source")
  { quoted "${decode[@]}"; echo "| $(quoted "${truth[@]}") > truth.csv"; } >>"$log"
  "${decode[@]}" | "${truth[@]}" >truth.csv.part
  mv truth.csv.part truth.csv
  rm -f "$numbered"
}

# --- the real case ------------------------------------------------------------
make_source() { # make_source OUT LOG FOOTAGE-DIR
  local out=$1 log=$2 footage=$3 k inputs=() graph="" joined=""
  local width=${size%x*} height=${size#*x}
  for ((k = 0; k < ${#kinds[@]}; k++)); do
    local file=${footage_files[${sources[k]}]:-}
    [ -n "$file" ] || die "unknown footage ${sources[k]}"
    inputs+=(-i "$footage/$file")
    graph+="[$k:v]scale=$width:$height:flags=bicubic,format=yuv420p,setsar=1,$distinct_pictures,"
    [ -n "${footage_filters[${sources[k]}]:-}" ] && graph+="${footage_filters[${sources[k]}]},"
    graph+="trim=start_frame=${firsts[k]}:end_frame=$((firsts[k] + counts[k])),$(timed "$source_rate")"
    [ -n "${looks[k]}" ] && graph+=",${looks[k]},$(timed "$source_rate")"
    graph+="[q$k];"
    joined+="[q$k]"
  done
  graph+="${joined}concat=n=${#kinds[@]}:v=1:a=0,$(timed "$source_rate")[out]"
  local command=(ffmpeg -v error -y "${inputs[@]}" -filter_complex "$graph" -map "[out]"
                 -r "$source_rate" -f yuv4mpegpipe "$out")
  quoted "${command[@]}" >>"$log"; echo >>"$log"
  "${command[@]}"
  local frames
  frames=$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$out")
  [ "$frames" -eq "$(total_pictures)" ] ||
    die "$out: $frames source pictures, the case needs $(total_pictures) (is the footage shorter?)"
}

# The commands run in the case's directory and name its files without
# one, so that chain.txt replays there.
make_case() { # make_case CASEFILE DIR FOOTAGE-DIR
  local case_file=$1 dir=$2 footage=$3
  load_case "$case_file"
  mkdir -p "$dir"
  (
    cd "$dir"
    : >chain.txt
    make_source source.y4m chain.txt "$footage"
    run_chain real "case.$ext" chain.txt -i source.y4m
    make_truth chain.txt source.y4m
    local idet=(ffmpeg -v error -i "case.$ext" -map 0:v:0 -fps_mode passthrough -vf
                "$decoded_in_order,idet,metadata=mode=print:key=lavfi.idet.single.current_frame:file=-"
                -f null -)
    { quoted "${idet[@]}"; echo "> idet.txt"; } >>chain.txt
    "${idet[@]}" >idet.txt
  )
}

if [ -n "$numbered_case" ]; then
  load_case "$numbered_case"
  mkdir -p "$numbered_out"
  (cd "$numbered_out" && make_truth chain.txt)
  exit 0
fi

# --- every case, cached -----------------------------------------------------------
footage=$(realpath "$("$repo/tools/fetch-footage.sh")")
if [ "${#names[@]}" -eq 0 ]; then
  for file in "$here"/cases/*.case; do names+=("$(basename "$file" .case)"); done
fi
for name in "${names[@]}"; do
  [ -f "$here/cases/$name.case" ] || die "no case $name (tests/footage/cases/$name.case)"
done

key=$({
  cat "$here/make-cases.sh" "$here"/cases/*.case "$here"/truth/* "$repo"/insight/film_patterns.*
  ffmpeg -version | head -n 1
  x264 --version | head -n 1
  for file in "${footage_files[@]}"; do sha256sum <"$footage/$file"; done
} | sha256sum | cut -c1-16)
root="${VORLITH_CASES_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlith/cadence-cases}"
cases="$root/$key"
mkdir -p "$cases"

# One builder at a time; a case appears under its name only when whole.
exec 9>"$cases/.lock"
flock 9
for name in "${names[@]}"; do
  [ -d "$cases/$name" ] && continue
  echo "make-cases.sh: building $name" >&2
  rm -rf "$cases/.$name.part"
  make_case "$here/cases/$name.case" "$cases/.$name.part" "$footage"
  mv "$cases/.$name.part" "$cases/$name"
done
# Cases of earlier scripts are of no more use once a day has passed.
find "$root" -mindepth 1 -maxdepth 1 -type d ! -path "$cases" -mmin +1440 -exec rm -rf {} +
echo "$cases"
