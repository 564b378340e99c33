#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qvtest {

fs::path fixturesDir() { return fs::path(QV_FIXTURES_DIR); }
fs::path fixture(const std::string& relative) { return fixturesDir() / relative; }
fs::path sharedDir() { return fs::path(QV_SHARED_DIR); }
bool haveSharedSamples() { return fs::is_directory(sharedDir() / "samples" / "x12"); }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("qvtest-" + std::to_string(gen()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

CurrentDir::CurrentDir(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
CurrentDir::~CurrentDir() {
  std::error_code ec;
  fs::current_path(saved_, ec);
}

}  // namespace qvtest
