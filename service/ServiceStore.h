#pragma once
// Where the service keeps pictures, and the checks on every name it is given.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tv::service {

constexpr std::size_t kMaxFileNameLength = 64;
constexpr std::size_t kMaxPathLength = 64;

// A picture's file name: letters, digits, '.', '_' and '-', ending in ".jpg", no "..", no
// leading dot, bounded length. Anything else (separators included) is refused.
bool ValidFileName(const std::string& name);
// The "path" field, a date label in the client's short date format. It may hold "/" (many
// locales write dates so): it is only ever a label, stored hex-encoded, never a folder name.
// Refused: empty, too long, control characters, "..".
bool ValidPathLabel(const std::string& label);
// Whether the bytes look like a JPEG (start of image marker).
bool LooksLikeJpeg(const std::string& bytes);

std::string HexEncode(const std::string& text);

class ServiceStore {
 public:
  explicit ServiceStore(std::filesystem::path root) : root_(std::move(root)) {}

  // Writes the picture atomically: a temporary file in the same folder, flushed to disk, then
  // renamed over the final name (the last of concurrent writers wins, never a mixture).
  // Returns an error text, or nothing on success.
  std::optional<std::string> Save(const std::string& pathLabel, const std::string& fileName,
                                  const std::string& bytes) const;
  std::optional<std::string> Load(const std::string& pathLabel, const std::string& fileName) const;
  std::filesystem::path PictureFile(const std::string& pathLabel, const std::string& fileName) const;
  // Removes the temporary files of writes a crash cut short (never served: their names begin
  // with a dot). For start-up, before any upload: one service per data folder. How many went.
  std::size_t RemoveLeftovers() const;

 private:
  std::filesystem::path root_;
};

}  // namespace tv::service
