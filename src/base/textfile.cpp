/*
 * Writes and reads plain text files through POSIX calls. writeTextFile either makes an empty file
 * or appends to an existing one, never following a symbolic link at the name. loadTextRecords
 * reads a file, splits it with loadTextLines and turns failures and dropped control bytes into
 * error text.
 */
#include "base/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace qv {

std::string rightAligned(long long number, int width) {
  std::string s = std::to_string(number);
  // Pads on the left only; rightAligned(7, 3) is "  7", and rightAligned(12345, 2) stays "12345".
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

namespace {

// A symbolic link in the file's place is replaced by the new file, never
// followed: truncating through it would empty whatever file it points at.
void createEmpty(const fs::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  // O_NOFOLLOW makes a link at the name fail with ELOOP; the link is removed, and O_EXCL then
  // refuses any file that appeared in between.
  if (fd < 0 && errno == ELOOP && ::unlink(file.c_str()) == 0)
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

void appendExisting(std::string_view text, const fs::path& file) {
  // A missing file is not created.
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // EINTR is retried and short writes resume; other errors stop silently.
      if (errno == EINTR) continue;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\x1a'; }

// Error text entry: message, error number, file and step/field lines.
std::string loaderError(const std::string& message, int err, const fs::path& file, int step, int field) {
  return message + rightAligned(err, 2) + "\n\rFile : " + file.string() + "\n\r" + std::to_string(step) +
         " Control : " + rightAligned(field, 10);
}

}  // namespace

void writeTextFile(std::string_view text, const fs::path& file, TextFileWrite mode) {
  switch (mode) {
    // The create modes, hidden and system included, leave an empty file; only Append writes text.
    case TextFileWrite::Create:
    case TextFileWrite::CreateHidden:
    case TextFileWrite::CreateSystem:
      createEmpty(file);
      break;
    case TextFileWrite::Append:
      appendExisting(text, file);
      break;
    case TextFileWrite::CreateReadOnly: {
      createEmpty(file);
      std::error_code ec;
      // Write bits are removed for everyone; a failure is ignored through ec.
      fs::permissions(file,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove, ec);
      break;
    }
    default:
      break;
  }
}

void createOrAppendTextFile(std::string_view text, const fs::path& file, TextFileWrite mode) {
  if (mode == TextFileWrite::Create || mode == TextFileWrite::Append) writeTextFile(text, file, mode);
}

std::vector<std::string> loadTextLines(std::string_view bytes, std::vector<DroppedByte>* dropped) {
  std::vector<std::string> lines;
  std::string line;
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    // Example: A, CR, LF, B, 0x1A gives lines A and B; A, CR, LF, 0x1A gives only A.
    if (isLineEnd(c)) {
      // CR LF and LF CR are one line end.
      if (i + 1 < n && ((c == '\r' && bytes[i + 1] == '\n') || (c == '\n' && bytes[i + 1] == '\r'))) ++i;
      // A final 0x1A is the end-of-file mark, not a line end.
      if (c == '\x1a' && i + 1 == n && line.empty()) break;
      lines.push_back(std::move(line));
      line.clear();
    } else if (static_cast<unsigned char>(c) < 32) {
      // Each dropped byte is recorded with its offset in the input.
      if (dropped) dropped->push_back({i, static_cast<unsigned char>(c)});
    } else {
      line.push_back(c);
    }
  }
  // A final line without a line end is kept only when non-empty.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string loadTextRecords(const fs::path& file, int fieldNumber, std::vector<std::string>& records) {
  std::error_code ec;
  // For a missing file, records are left unchanged and no error text is returned.
  if (!fs::exists(file, ec)) return "";
  std::string bytes;
  if (!readWholeFile(file, bytes, ec, /*dropEof=*/false)) {
    // err is taken before ec is reused; a regular file gives the read error (step 5), anything
    // else the open error (step 1).
    const int err = ec.value();
    const bool opened = fs::is_regular_file(file, ec);
    return opened ? loaderError("Cfile <ERROR> FC-Fread #", err, file, 5, fieldNumber)
                  : loaderError("Cfile <ERROR> FC-Open #", err, file, 1, fieldNumber);
  }
  std::vector<DroppedByte> dropped;
  std::vector<std::string> lines = loadTextLines(bytes, &dropped);
  std::string errors;
  for (const DroppedByte& d : dropped) {
    errors += "Cfile <ERROR> FC-Fread Control Character #" + rightAligned(d.code, 10) + "\n\rPosition : " +
              rightAligned(static_cast<long long>(d.position), 10) + "\n\rFile : " + file.string() + "\n\r6" +
              " Control : " + rightAligned(fieldNumber, 10);
  }
  // Records are appended to what the caller passed in, not replacing it.
  records.reserve(records.size() + lines.size());
  for (std::string& line : lines) {
    // Only field number 1 cuts its lines to kSettingsLineWidth.
    if (fieldNumber == 1 && line.size() > kSettingsLineWidth) line.resize(kSettingsLineWidth);
    records.push_back(std::move(line));
  }
  return errors;
}

}  // namespace qv
