// Fuzz target for the settings file's text: parsing any bytes and writing them back is stable
// (a second round changes nothing), and a key set through the writer reads back as set without
// disturbing any other key.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tv::IniText parsed = tv::IniText::Parse(text);
  const std::string once = parsed.Serialize();
  const tv::IniText reparsed = tv::IniText::Parse(once);
  if (reparsed.Serialize() != once) std::abort();

  // The values every other key had before the write.
  tv::IniText written = reparsed;
  written.Set("Settings", "Hotkey", "4");
  if (written.Find("Settings", "Hotkey") != std::optional<std::string>("4")) std::abort();
  auto isSettings = [](const std::string& name) {
    if (name.size() != 8) return false;
    for (std::size_t i = 0; i < 8; ++i)
      if (std::tolower(static_cast<unsigned char>(name[i])) != "settings"[i]) return false;
    return true;
  };
  for (const std::string& section : reparsed.Sections()) {
    if (isSettings(section)) continue;
    for (const std::string& key : reparsed.Keys(section))
      if (written.Find(section, key) != reparsed.Find(section, key)) std::abort();
  }
  if (tv::IniText::Parse(written.Serialize()).Find("Settings", "Hotkey") != std::optional<std::string>("4"))
    std::abort();
  return 0;
}
