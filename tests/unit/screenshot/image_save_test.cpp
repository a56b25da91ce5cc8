// Saving a float's image over an existing file: the old file survives a write that fails part way.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/image.h"
#include "platform/image_codec.h"

namespace qv {
namespace {

std::string bytes_of(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ImageSave, AFailedWriteLeavesTheOldFileWholeAndASuccessfulOneReplacesIt) {
  char pattern[] = "/tmp/qv_image_save_XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const auto path = dir / "shot.png";
  std::string error;
  ASSERT_TRUE(platform::write_image_by_extension(Image(cv::Mat(20, 20, CV_8UC3, cv::Scalar(10, 200, 30))), path,
                                                 &error))
      << error;
  const std::string old = bytes_of(path);

  cv::Mat noise(300, 300, CV_8UC3);
  cv::randu(noise, 0, 256);  // far larger than the limit below once encoded
  // A file-size limit makes the new write fail part way, as a full disk would.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = platform::write_image_by_extension(Image(noise), path, &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(bytes_of(path), old) << "the old image is untouched";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file is left";

  ASSERT_TRUE(platform::write_image_by_extension(Image(noise), path, &error)) << error;
  const auto back = read_image_file(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(cv::norm(back->mat(), noise, cv::NORM_INF), 0);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::others_read)
      << "an ordinary file's permissions, not a temporary file's";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
