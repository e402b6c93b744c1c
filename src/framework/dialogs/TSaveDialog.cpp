/*
 * Runs the platform save-file dialog from the component's properties. Execute copies them into the
 * options, turns Filter into pairs with ParseFilter, moves the chosen filter to the front and lets
 * a subclass add to the options in PrepareOptions, then stores the picked path in FileName.
 */
#include "framework/dialogs/TSaveDialog.h"

#include <algorithm>
#include <optional>

#include "framework/dialogs/PlatformDialog.h"
#include "platform/Platform.h"

namespace tv {

TSaveDialog::TSaveDialog(TComponent* owner) : TComponent(owner) {}

void TSaveDialog::SetDefaultExt(const std::string& ext) {
  // Only one leading dot is dropped: ".jpg" and "jpg" both store "jpg", while "..jpg" stores
  // ".jpg".
  defaultExt_ = (!ext.empty() && ext[0] == '.') ? ext.substr(1) : ext;
}

std::vector<std::pair<std::string, std::string>> TSaveDialog::ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= filter.size()) {
    const std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> out;
  // Parts are taken two at a time, so an odd last part is dropped ("Text|*.txt|Odd" gives one
  // pair). A pair with empty patterns is skipped, and an empty description takes the patterns'
  // text.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i + 1].empty()) continue;
    out.emplace_back(parts[i].empty() ? parts[i + 1] : parts[i], parts[i + 1]);
  }
  return out;
}

bool TSaveDialog::Execute() {
  platform::SaveFileDialogOptions o;
  o.title = title_;
  o.initialDir = initialDir_;
  o.fileName = fileName_;
  o.defaultExt = defaultExt_;
  o.filters = ParseFilter(filter_);
  // The chosen filter comes first: the platform dialog starts with the first one.
  if (filterIndex_ > 1 && filterIndex_ <= static_cast<int>(o.filters.size()))
    std::rotate(o.filters.begin(), o.filters.begin() + (filterIndex_ - 1), o.filters.begin() + filterIndex_);
  PrepareOptions(o);
  std::optional<std::string> chosen;
  RunPlatformDialog([&](HWND owner) {
    o.owner = owner;
    chosen = platform::GetPlatform().RunSaveFileDialog(o);
  });
  // An empty result means no file was chosen, and FileName keeps its old value.
  if (!chosen) return false;
  fileName_ = *chosen;
  return true;
}

}  // namespace tv
