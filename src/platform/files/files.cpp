#include "platform/files/files.h"
#include "platform/files/folder_lookup.h"
#include "platform/files/read_only.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qv {

namespace {

// Writes every byte, retrying after interruptions; sets ec on failure.
bool writeAll(int fd, std::string_view bytes, std::error_code& ec) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ec = std::error_code(errno, std::generic_category());
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

bool readWholeFile(const fs::path& path, std::string& out, std::error_code& ec, bool dropEof) {
  out.clear();
  ec.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    ec = std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = std::error_code(errno, std::generic_category());
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (dropEof && !out.empty() && out.back() == '\x1A') out.pop_back();
  return true;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  forEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

namespace {

// isReadOnlyFile from the lstat of path.
bool readOnlyByInfo(const fs::path& path, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return false;
  // The mode bits decide, whoever runs the program: the superuser's writes
  // are never refused by the system, so a file nobody may write is kept.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

}  // namespace

bool isReadOnlyFile(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && readOnlyByInfo(path, st);
}

bool replaceFile(const fs::path& path, std::string_view bytes, std::error_code& ec) {
  ReplacingFile file;
  return file.open(path, ec) && file.write(bytes, ec) && file.commit(ec);
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pending_) ::unlink(tmp_.c_str());
  pending_ = false;
}

bool ReplacingFile::open(const fs::path& path, std::error_code& ec) {
  ec.clear();
  discard();
  // Renaming over a file needs only the folder's permission: a file the user
  // made read-only is refused here, before anything is written.
  struct stat st {};
  replacing_ = ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
  if (replacing_ && readOnlyByInfo(path, st)) {
    ec = std::make_error_code(std::errc::permission_denied);
    return false;
  }
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // The generator is seeded once a thread: making a random device for every
  // file costs more than the write of a small file. O_EXCL keeps the name
  // unique whatever the number drawn.
  thread_local std::mt19937 rd{std::random_device{}()};
  const std::string base = path.filename().string();
  for (int attempt = 0; attempt < 50 && fd_ < 0; ++attempt) {
    std::string name(1, '.');
    name += base;
    name += ".tmp";
    name += std::to_string(rd() % 1000000);
    tmp_ = dir / name;
    fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  path_ = path;
  pending_ = true;
  return true;
}

bool ReplacingFile::write(std::string_view bytes, std::error_code& ec) {
  if (fd_ < 0) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  if (writeAll(fd_, bytes, ec)) return true;
  discard();
  return false;
}

bool ReplacingFile::commit(std::error_code& ec) {
  if (fd_ < 0) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    ec = std::error_code(errno, std::generic_category());
    discard();
    return false;
  }
  // Keep the mode of the file being replaced (none when nothing was there
  // as the file was opened).
  struct stat st {};
  if (replacing_ && ::stat(path_.c_str(), &st) == 0) ::chmod(tmp_.c_str(), st.st_mode & 07777);
  if (::rename(tmp_.c_str(), path_.c_str()) != 0) {
    ec = std::error_code(errno, std::generic_category());
    discard();
    return false;
  }
  pending_ = false;
  return true;
}

std::string wholeFileText(const std::vector<std::string>& lines) {
  std::string out;
  size_t total = 1;
  for (const auto& l : lines) total += l.size() + 2;
  out.reserve(total);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  out += '\x1A';
  return out;
}

bool appendToFile(const fs::path& path, std::string_view bytes, std::error_code& ec) {
  ec.clear();
  // Never through a symbolic link: an output or log name that someone made a
  // link would otherwise add to the file it points at.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  if (!writeAll(fd, bytes, ec)) {
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  return true;
}

void upperInPlace(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string toUpper(std::string_view s) {
  std::string out(s);
  upperInPlace(out);
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string_view trimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

namespace {

bool existsAsSpelled(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The folder's entries are read as the system lists them, without a path
// built per entry: a folder of a day's files is scanned for every name that
// is spelled otherwise or missing. The entries are read straight into a
// buffer on the stack: a directory stream would allocate (and free) a 32 KB
// buffer for every listing, and names are looked up in their folders for
// every file of a run.
template <typename Visit>
void listFolder(const fs::path& dir, Visit visit) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(dirent64) char buffer[8192];
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") visit(name);
    }
  }
  ::close(fd);
}

// The first entry of the folder (in name order) whose name equals name
// ignoring case; exact when there is none.
fs::path findListed(const fs::path& dir, std::string_view name, fs::path exact) {
  std::string best;
  listFolder(dir, [&](std::string_view candidate) {
    if (equalsIgnoreCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  });
  return best.empty() ? exact : dir / best;
}

}  // namespace

fs::path findIgnoringCase(const fs::path& dir, const std::string& name) {
  fs::path exact = dir / name;
  if (existsAsSpelled(exact)) return exact;
  return findListed(dir, name, std::move(exact));
}

fs::path FolderLookup::find(const std::string& name) {
  fs::path exact = dir_ / name;
  if (existsAsSpelled(exact)) return exact;
  if (!listed_) {
    listFolder(dir_, [&](std::string_view candidate) { names_.emplace_back(candidate); });
    std::sort(names_.begin(), names_.end());
    listed_ = true;
  }
  for (const std::string& candidate : names_)
    if (equalsIgnoreCase(candidate, name)) return dir_ / candidate;
  return exact;
}

ResolvedUserPath resolveUserPathWithInfo(std::string_view typed) {
  ResolvedUserPath resolved;
  std::string s(typed);
  for (char& c : s)
    if (c == '\\') c = '/';
  fs::path p(s);
  if (p.empty()) return resolved;
  if (::stat(p.c_str(), &resolved.info) == 0) {
    resolved.path = std::move(p);
    resolved.exists = true;
    return resolved;
  }
  fs::path out = p.is_absolute() ? p.root_path() : fs::path();
  const fs::path relative = p.relative_path();
  // While every component so far is spelled as typed, the last one is known
  // to be missing as typed (the path does not exist): only the listing can
  // find it.
  bool asTyped = true;
  for (auto part = relative.begin(); part != relative.end(); ++part) {
    const std::string comp = part->string();
    if (comp == "." || comp == "..") {
      out /= *part;
      continue;
    }
    fs::path exact = out / comp;
    const bool last = std::next(part) == relative.end();
    if (!(asTyped && last) && existsAsSpelled(exact)) {
      out = std::move(exact);
      continue;
    }
    const fs::path dir = out;
    out = findListed(dir, comp, std::move(exact));
    asTyped = asTyped && out == dir / comp;
  }
  // Spelled as typed throughout, the path is the one found missing above.
  resolved.exists = !asTyped && ::stat(out.c_str(), &resolved.info) == 0;
  resolved.path = std::move(out);
  return resolved;
}

fs::path resolveUserPath(std::string_view typed) { return resolveUserPathWithInfo(typed).path; }

bool staysInsideFolder(const fs::path& path, const fs::path& folder) {
  if (path.empty()) return true;
  if (!path.is_relative()) return false;
  const fs::path normal = path.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..") return false;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path resolved = fs::weakly_canonical(folder / normal, ec);
  if (ec) return false;
  const fs::path rest = resolved.lexically_relative(base);
  return !rest.empty() && *rest.begin() != "..";
}

std::string currentFolderText() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

bool isRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace qv
