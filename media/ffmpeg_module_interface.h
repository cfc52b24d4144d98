/* The interface between framehost and its FFmpeg module (framehost_ffmpeg),
 * the library that reads video files with FFmpeg's libraries. framehost
 * links none of them: it loads the module when an input needs it. The
 * interface is plain C, so that the two sides share nothing but these
 * declarations: the module exports one function, FHM_ENTRY_NAME, which
 * returns its table of functions, and framehost refuses a module whose
 * table has another FHM_INTERFACE_VERSION. Any change to this header that
 * changes what either side passes raises the version.
 *
 * Frames are the host's, 8-bit 4:2:0 in three planes (Y, U, V) of rows at
 * increasing addresses. The module asks for them through the host's calls
 * and hands them back counted: a handle stands for one reference to a
 * frame of the host's, which whoever holds it gives back once.
 *
 * Fhm stands for framehost's media module. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FHM_INTERFACE_VERSION 3
#define FHM_ENTRY_NAME "framehost_ffmpeg_interface"

/* A frame of the host's: the reference `handle` stands for, and its
 * planes. */
typedef struct FhmFrame {
  void* handle;
  uint8_t* data[3];
  ptrdiff_t pitch[3];
} FhmFrame;

/* What the module asks of a frame's memory: the picture's size and, for a
 * decoder that writes into the frame, each plane's pitch (a multiple of 64,
 * at least the plane's width) and rows (at least its height), and the bytes
 * after each plane's last row that the decoder may read or write. A pitch
 * of 0 asks for the host's own layout. */
typedef struct FhmFrameRequest {
  int32_t width;
  int32_t height;
  int32_t pitch[3];
  int32_t rows[3];
  int32_t tail_bytes;
} FhmFrameRequest;

/* The host's frames, to the module. */
typedef struct FhmFrameCalls {
  void* context;
  /* A frame for `request`, held by the reference that frame->handle stands
   * for; 0 when the host has none to give. Called from any thread. */
  int32_t (*new_frame)(void* context, const FhmFrameRequest* request, FhmFrame* frame);
  /* Another reference to the frame of `handle`; null when the host cannot
   * make one. Called on the thread that reads the stream. */
  void* (*share_frame)(void* context, void* handle);
  /* Gives back the reference that `handle` stands for. Called from any
   * thread. */
  void (*release_frame)(void* context, void* handle);
} FhmFrameCalls;

/* The host, to the module. */
typedef struct FhmHost {
  void* context;
  /* One line of the module's log (FFmpeg's messages, reports of frames that
   * fail to decode), without its line feed. Called from any thread, never
   * from two at once. */
  void (*log)(void* context, const char* line, size_t size);
  /* Why the call in progress fails: one line, "<input name>: <cause>". The
   * call then returns its failure. */
  void (*fail)(void* context, const char* message, size_t size);
  /* The signal of the first request to stop, or 0. Called from any thread. */
  int (*stop_requested)(void);
  /* What the host's first request to stop sets, which the module's waits
   * for input watch too, so that a stop ends them at once: a descriptor
   * that becomes readable (POSIX), or an event's handle (Windows). */
  intptr_t stop_wake;
  FhmFrameCalls frames;
} FhmHost;

typedef struct FhmOptions {
  /* The stream to read when has_stream_index, else the best video stream. */
  int32_t has_stream_index;
  int32_t stream_index;
  /* Whether pixel formats other than 8-bit 4:2:0 are converted. */
  int32_t convert_to_yv12;
  /* Whether FFmpeg's warnings are logged too, and what it said while the
   * file was opened. */
  int32_t verbose;
} FhmOptions;

/* The values of FhmFormat's field_order, chroma_siting and colour_range. */
enum {
  FHM_FIELDS_UNSTATED,
  FHM_PROGRESSIVE,
  FHM_TOP_FIELD_FIRST,
  FHM_BOTTOM_FIELD_FIRST,
  FHM_FIELDS_MIXED
};
enum { FHM_SITING_UNSTATED, FHM_SITING_CENTRE, FHM_SITING_LEFT, FHM_SITING_TOP_LEFT };
enum { FHM_RANGE_UNSTATED, FHM_RANGE_LIMITED, FHM_RANGE_FULL };

typedef struct FhmFormat {
  int32_t width;
  int32_t height;
  /* Numerator and denominator; 0 and 0 where unknown. */
  int32_t frame_rate[2];
  int32_t sample_aspect[2];
  int32_t field_order;
  int32_t chroma_siting;
  int32_t colour_range;
  /* The frames the file says it holds, 0 where it does not say. */
  int64_t frame_count;
  /* Where it does not: the frames its duration holds at its rate, 0 where
   * neither is known. */
  int64_t estimated_frame_count;
  /* The stream's index among the file's streams. */
  int32_t stream_index;
} FhmFormat;

/* What the input says of a frame's fields (see frame_stream.h). */
typedef struct FhmFrameFlags {
  int32_t stated;
  int32_t interlaced;
  int32_t top_field_first;
  int32_t repeat_stated;
  int32_t repeat_field;
} FhmFrameFlags;

typedef struct FhmTiming {
  int32_t varied;
  int64_t frames;
  double seconds;
} FhmTiming;

typedef struct FhmDamage {
  int64_t frames_lost;
  int64_t frames_damaged;
  int64_t file_errors;
} FhmDamage;

/* Frames first to last, both included. */
typedef struct FhmFrameRange {
  int64_t first;
  int64_t last;
} FhmFrameRange;

typedef struct FhmStream FhmStream;

typedef struct FhmInterface {
  int32_t version;
  /* Opens the video of the file that `fd` reads, whose first `peeked_size`
   * bytes were already read from it; the descriptor stays the host's, and
   * `host` must outlive the stream. Null after host->fail. */
  FhmStream* (*open)(const FhmHost* host, int fd, const char* peeked, size_t peeked_size,
                     const char* input_name, const FhmOptions* options);
  void (*close)(FhmStream* stream);
  void (*format)(const FhmStream* stream, FhmFormat* format);
  /* The frames delivered so far. */
  int64_t (*frames_read)(const FhmStream* stream);
  /* 1 with the next frame, whose reference the caller now holds, and its
   * flags; 0 at the end of the stream; -1 after host->fail. */
  int32_t (*read_frame)(FhmStream* stream, FhmFrame* frame, FhmFrameFlags* flags);
  void (*damage)(const FhmStream* stream, FhmDamage* damage);
  void (*timing)(const FhmStream* stream, FhmTiming* timing);
  /* Where the damage fell, in frame order (see frame_stream.h): the first
   * `capacity` ranges into `ranges`; returns how many there are. */
  size_t (*damaged_frames)(const FhmStream* stream, FhmFrameRange* ranges, size_t capacity);
} FhmInterface;

typedef const FhmInterface* (*FhmEntry)(void);

#ifdef __cplusplus
}
#endif
