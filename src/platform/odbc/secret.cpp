/*
 * Encrypts and decrypts stored passwords with libsodium secretbox under a single per-user key
 * file. loadKey finds the configuration folder and either reads the key through readKey or, when
 * asked to, creates it through a temporary file that is linked into place. encryptSecret lets
 * loadKey create the key, while decryptSecret only reads it. Both wipe the key from memory once
 * the box is sealed or opened.
 */
#include "platform/odbc/secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

namespace {

using Key = std::vector<unsigned char>;

bool readAll(int fd, unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, data + done, size - done);
    // Interrupted reads are retried; an error, or end of file before size bytes, fails.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  // The file must hold exactly one key.
  unsigned char extra;
  return ::read(fd, &extra, 1) == 0;
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool readKey(const fs::path& file, Key& key, std::string& error) {
  // O_NOFOLLOW makes the open fail on a symbolic link at the key path instead of following it.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    error = "Cannot open the key file " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  key.assign(crypto_secretbox_KEYBYTES, 0);
  bool ok = readAll(fd, key.data(), key.size());
  ::close(fd);
  if (!ok) error = "The key file " + file.string() + " is damaged";
  return ok;
}

// Reads the user's key, making it when there is none yet.
bool loadKey(const fs::path& configDir, bool create, Key& key, std::string& error) {
  if (sodium_init() < 0) {
    error = "The encryption library could not be started";
    return false;
  }
  fs::path dir = configDir.empty() ? userConfigDir() : configDir;
  if (dir.empty()) {
    error = "No configuration folder: neither XDG_CONFIG_HOME nor HOME is set";
    return false;
  }
  fs::path file = dir / kSecretKeyFile;
  std::error_code ec;
  // Without create, a missing file goes to readKey and fails with its open error, so decrypting
  // never makes a key.
  if (fs::exists(file, ec) || !create) return readKey(file, key, error);

  // Permissions are set only on a folder this call made; an existing folder keeps its mode.
  bool made = fs::create_directories(dir, ec);
  if (made) fs::permissions(dir, fs::perms::owner_all, ec);  // the folder is the user's alone
  if (ec) {
    error = "Cannot create the folder " + dir.string() + ": " + ec.message();
    return false;
  }
  // Write the new key under a unique name with mode 0600, then link it in
  // place: a second program making a key at the same moment cannot leave a
  // half-written file, and the first key made wins.
  std::string tmpl = (dir / ".secret.key.XXXXXX").string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    error = "Cannot create a key file in " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  key.assign(crypto_secretbox_KEYBYTES, 0);
  crypto_secretbox_keygen(key.data());
  bool ok = writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // EEXIST means another process linked its key first. That counts as success and this key is
  // dropped; the temporary name is unlinked either way.
  if (ok && ::link(tmpl.c_str(), file.c_str()) != 0 && errno != EEXIST) ok = false;
  ::unlink(tmpl.c_str());
  if (!ok) {
    error = "Cannot write the key file " + file.string();
    return false;
  }
  return readKey(file, key, error);  // the key that won, if another was first
}

}  // namespace

fs::path userConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME is used only when it holds an absolute path; otherwise HOME is used.
  if (xdg && *xdg == '/') return fs::path(xdg) / "quorvane";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config" / "quorvane";
  return {};
}

bool isEncryptedSecret(std::string_view stored) { return stored.substr(0, kSecretMarker.size()) == kSecretMarker; }

bool encryptSecret(std::string_view plain, std::string& stored, std::string& error, const fs::path& configDir) {
  stored.clear();
  error.clear();
  Key key;
  if (!loadKey(configDir, true, key, error)) return false;
  // The layout is the nonce followed by the box that crypto_secretbox_easy writes as tag plus
  // ciphertext, so the size is nonce plus tag plus the plain text's length.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, key.data());
  sodium_memzero(key.data(), key.size());
  std::string b64(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating zero, and cutting at strlen drops it from the
  // string.
  b64.resize(std::strlen(b64.c_str()));
  stored = std::string(kSecretMarker) + b64;
  return true;
}

bool decryptSecret(std::string_view stored, std::string& plain, std::string& error, const fs::path& configDir) {
  plain.clear();
  error.clear();
  if (!isEncryptedSecret(stored)) {
    plain = std::string(stored);
    return true;
  }
  std::string_view b64 = stored.substr(kSecretMarker.size());
  std::vector<unsigned char> box(b64.size());
  size_t len = 0;
  // sodium_init runs here because decoding comes before loadKey. A decoded length below nonce plus
  // tag cannot hold even an empty password.
  if (b64.empty() || sodium_init() < 0 ||
      sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    error = "The stored password is damaged";
    return false;
  }
  Key key;
  if (!loadKey(configDir, false, key, error)) return false;
  std::string out(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // The length passed covers tag and ciphertext. A wrong key or altered bytes fail authentication,
  // and then plain stays empty.
  int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                      box.data() + crypto_secretbox_NONCEBYTES, len - crypto_secretbox_NONCEBYTES,
                                      box.data(), key.data());
  sodium_memzero(key.data(), key.size());
  if (rc != 0) {
    error = "The stored password cannot be decrypted with this user's key";
    return false;
  }
  plain = std::move(out);
  return true;
}

std::string encryptSecret(std::string_view plain, const fs::path& configDir) {
  std::string stored, error;
  // The error text is discarded here, so callers see only the empty result.
  encryptSecret(plain, stored, error, configDir);
  return stored;
}

std::string decryptSecret(std::string_view stored, const fs::path& configDir) {
  std::string plain, error;
  decryptSecret(stored, plain, error, configDir);
  return plain;
}

}  // namespace qv
