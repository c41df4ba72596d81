/*
 * Gives the tests temporary folders, CP932 text, archive images and the output of a real
 * morvask-script process. A TempDir owns its folder from constructor to destructor, so paths taken
 * from it are good only while it lives. RunScript relies on this: its input file stays in place
 * until the child has ended.
 */
#include "tests/TestUtil.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "archive/LlaFormat.h"

namespace morvask::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvask-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code form reports a failed removal instead of throwing; an exception leaving a
  // destructor would end the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::string file = File(name);
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string Sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // CP932 needs at most two bytes a character and UTF-8 at least one, so this is room enough. "ア"
  // is 3 bytes in, 10 reserved and 2 written; the 8 left over are cut off below.
  std::string in(utf8), out(in.size() * 2 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("no Shift-JIS form");
  out.resize(out.size() - outLeft);
  return out;
}

std::string RunScript(const std::filesystem::path& data, const std::string& script) {
  TempDir dir;
  const std::string input = dir.Write("script.txt", script);
  const std::string command = std::string(MORVASK_BUILD_DIR) + "/morvask-script --data '" +
                              data.string() + "' < '" + input + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // Reading to the end comes first, so the child cannot block on a full pipe while pclose waits
  // for it.
  if (::pclose(pipe) != 0) throw std::runtime_error("morvask-script failed: " + out);
  return out;
}

std::string ArchiveBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::pair<std::string, int32_t>> directory;
  std::string data;
  for (const auto& [name, bytes] : entries) {
    // The directory holds names and sizes in the same order as the joined data.
    directory.emplace_back(name, static_cast<int32_t>(bytes.size()));
    data += bytes;
  }
  return LlaHeaderAndDirectory(directory) + data;
}

}  // namespace morvask::test
