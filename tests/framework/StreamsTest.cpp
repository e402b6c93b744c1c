/*
 * Checks three things about the streams: a memory stream grows as it is written and reports short
 * reads; share modes are enforced between handles opened in one process; and a failed open is
 * reported either as an error value from Open or as an exception from the constructor.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/Exceptions.h"
#include "framework/Streams.h"
#include "support/TempFile.h"

using namespace tv;

TEST(MemoryStream, WritesGrowAndReadsStopAtTheEnd) {
  TMemoryStream s;
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  s.SetPosition(3);
  char buf[8] = {};
  // From position 3 of 5 only two bytes remain, so Read returns 2 rather than the 8 that were
  // asked for.
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "lo");
  EXPECT_EQ(s.Read(buf, 8), 0);
  // Read reports a short count, but ReadBuffer throws when it cannot fill the whole request.
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
  // A seek before the beginning returns -1 instead of moving the position.
  EXPECT_EQ(s.Seek(-1, SeekOrigin::Beginning), -1);
}

TEST(FileStream, ShareModesAreHonouredWithinTheProcess) {
  const auto path = (test::ProcessTempDir() / "share_test.bin").string();
  {
    TFileStream w(path, fmCreate);
    w.WriteBuffer("abc", 3);
  }
  {
    auto reader = TFileStream::Open(path, fmOpenRead | fmShareDenyWrite);
    ASSERT_TRUE(reader);
    // A second read handle is allowed because both handles deny only writing.
    EXPECT_TRUE(TFileStream::Open(path, fmOpenRead | fmShareDenyWrite));
    auto writer = TFileStream::Open(path, fmOpenWrite | fmShareDenyNone);
    // A writer is refused while a handle that denies writing is open.
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error(), FileError::SharingViolation);
  }
  // The scope has closed every earlier handle, so an exclusive open now succeeds.
  EXPECT_TRUE(TFileStream::Open(path, fmOpenReadWrite | fmShareExclusive));
  std::filesystem::remove(path);
}

TEST(FileStream, MissingFileIsAnErrorValueOrAnException) {
  auto r = TFileStream::Open("/nonexistent/dir/file.bin", fmOpenRead);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), FileError::NotFound);
  EXPECT_THROW(TFileStream("/nonexistent/dir/file.bin", fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream("/nonexistent/dir/file.bin", fmCreate), EFCreateError);
}
