// Saving a float's image over an existing file: the old file survives a write that fails part way, and a file
// replaced whole keeps its permissions and the links that name it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

TEST(ImageSave, ReplacingAFileKeepsItsModeAndWritesThroughLinksToIt) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/qv_image_save_XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const Image old_image(cv::Mat(10, 10, CV_8UC3, cv::Scalar(10, 200, 30)));
  const Image new_image(cv::Mat(12, 8, CV_8UC3, cv::Scalar(200, 10, 90)));
  struct Link {
    const char* name;
    const char* to;  // as the link holds it; "" for the absolute path of old.png
  };
  struct Case {
    const char* saved_as;
    std::vector<Link> links;
    mode_t mode;  // of old.png before the save; 0: no such file yet
    mode_t umask;
    mode_t expected;  // of old.png after the save
  } cases[] = {
      {"old.png", {}, 0600, 022, 0600},
      {"old.png", {}, 0640, 077, 0640},
      {"link.png", {{"link.png", "old.png"}}, 0600, 022, 0600},
      {"link.png", {{"link.png", ""}}, 0604, 022, 0604},
      {"chain.png", {{"link.png", "old.png"}, {"chain.png", "link.png"}}, 0600, 022, 0600},
      {"old.png", {}, 0, 022, 0644},  // a new file: the umask decides
      {"old.png", {}, 0, 077, 0600},
      {"link.png", {{"link.png", "old.png"}}, 0, 022, 0644},  // a dangling link gets its target made
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.saved_as) + " with " + std::to_string(c.links.size()) + " links, mode " +
                             std::to_string(c.mode);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    if (c.mode) {
      ASSERT_TRUE(platform::write_image_by_extension(old_image, dir / "old.png", &error)) << error;
      fs::permissions(dir / "old.png", static_cast<fs::perms>(c.mode));
    }
    for (const Link& l : c.links) fs::create_symlink(*l.to ? fs::path(l.to) : dir / "old.png", dir / l.name);
    const mode_t previous = umask(c.umask);
    const bool written = platform::write_image_by_extension(new_image, dir / c.saved_as, &error);
    umask(previous);
    ASSERT_TRUE(written) << name << ": " << error;
    for (const Link& l : c.links) EXPECT_TRUE(fs::is_symlink(dir / l.name)) << name << ": the link stays a link";
    struct stat st {};
    ASSERT_EQ(stat((dir / "old.png").c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, c.expected) << name;
    const auto back = read_image_file(dir / "old.png");
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(back->width(), 8) << name << ": the file the links name holds the new image";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), static_cast<long>(1 + c.links.size()))
        << name << ": no temporary file is left";
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
