// libjpeg's error handling for the codecs of this folder. The library reports
// an error through a callback that must not return; ours leaves through
// longjmp back into the function that armed the jump, which therefore keeps no
// C++ object with a destructor alive between its setjmp and the library calls.
#pragma once

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace brisvel::jpeg {

struct Errors {
  jpeg_error_mgr base;  // first, so the library's pointer is also ours
  std::jmp_buf jump;
  // The data ended before the picture did: libjpeg only warns and pads the
  // rest in grey, but the picture is not the one in the file.
  bool ended_early = false;
};

[[noreturn]] inline void leave(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

inline void keep_quiet(j_common_ptr) {}

// Warnings are counted, never printed; a premature end is remembered.
void note_warning(j_common_ptr info, int level);

// Points `info` at `errors`, quiet, leaving through longjmp.
inline jpeg_error_mgr* quiet_errors(Errors& errors) {
  jpeg_error_mgr* base = jpeg_std_error(&errors.base);
  errors.base.error_exit = leave;
  errors.base.output_message = keep_quiet;
  errors.base.emit_message = note_warning;
  return base;
}

}  // namespace brisvel::jpeg
