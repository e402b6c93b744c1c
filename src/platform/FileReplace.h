#pragma once
// Writing a whole file's new contents so that a failure never leaves a damaged file behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Result.h"

namespace tv::platform {

enum class ReplaceError : std::uint8_t {
  IsDirectory,   // the path names a folder
  NotWritable,   // the file exists and may not be written, or the folder takes no new file
  WriteFailed,   // writing failed (no space, file too large, I/O error); the old file is whole
};

enum class ReplaceRoute : std::uint8_t {
  NewFile,    // there was no file: a temporary file renamed into place
  Renamed,    // the file was replaced by a temporary file renamed over it
  InPlace,    // the file was rewritten in place (owner, links and folder rights kept)
};

// Gives `path` the contents `bytes`. A link is followed and the file it names is written. An
// existing file that we own, with one link, in a folder we may write, is replaced by a complete
// temporary file renamed over it, keeping its permissions. Any other existing file is rewritten
// in place, after its space has been reserved, so its owner, links and inode stay.
Result<ReplaceRoute, ReplaceError> ReplaceFileContents(const std::string& path, const std::uint8_t* bytes,
                                                       std::size_t size);

}  // namespace tv::platform
