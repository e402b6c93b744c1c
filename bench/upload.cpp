// Upload of a screen-sized picture (1920 x 1080, quality 80) to the local web service: the
// client's time per upload and how much its peak memory grows. The file is sent in pieces, so
// the growth stays far below the file's size, also for a file of many megabytes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchMain.h"
#include "BenchPictures.h"
#include "framework/graphics/TJPEGImage.h"
#include "net/HttpClient.h"
#include "service/ServiceProcess.h"

namespace {

long PeakRssKb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::filesystem::path WriteUploadFile(std::size_t padTo) {
  auto jpeg = tv::TJPEGImage::Encode(bench::Desktop(1920, 1080), 80);
  const auto path = std::filesystem::temp_directory_path() / "4000000001.jpg";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
  // Padding (still a JPEG by its first bytes), written in small pieces so that making the file
  // does not raise the peak itself.
  const std::string piece(65536, '\x55');
  for (std::size_t size = jpeg->size(); size < padTo; size += piece.size())
    out.write(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), padTo - size)));
  return path;
}

void BM_UploadToLocalService(benchmark::State& state) {
  tv::test::ServiceProcess service;
  if (!service.ok()) {
    state.SkipWithError("the service did not start");
    return;
  }
  const auto file = WriteUploadFile(static_cast<std::size_t>(state.range(0)) << 20);
  const auto fileBytes = std::filesystem::file_size(file);
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(file.parent_path());
  tv::net::HttpClient client;
  const long rssBefore = PeakRssKb();
  for (auto _ : state) {
    tv::net::FormData form;
    form.AddField("path", "19.06.2012");
    if (!form.AddFileField("myfile", file.filename().string(), "application/octet-stream")) {
      state.SkipWithError("cannot open the file");
      break;
    }
    if (!client.HttpPostForm(service.base + "/get.php", form)) {
      state.SkipWithError("upload failed");
      break;
    }
  }
  std::filesystem::current_path(old);
  state.counters["file_kb"] = static_cast<double>(fileBytes) / 1024;
  state.counters["peak_rss_growth_kb"] = static_cast<double>(PeakRssKb() - rssBefore);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
  std::filesystem::remove(file);
}
// 0: the JPEG as it is; 24: the same padded to 24 MiB.
BENCHMARK(BM_UploadToLocalService)->Arg(0)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

TOVALIN_BENCH_MAIN()
