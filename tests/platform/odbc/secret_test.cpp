/*
 * Checks that a secret is encrypted under a key file in a per-user folder and read back unchanged,
 * that text without the marker passes through as it stands, and that damaged values or keys from
 * another folder are refused without making a key. The folder argument stands in for the default,
 * which comes from XDG_CONFIG_HOME.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/odbc/secret.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(Secret, RoundTripsThroughAKeyFileOfTheUserAlone) {
  qvtest::TempDir t;
  fs::path dir = t / "cfg";
  // The explicit length of 11 keeps every byte, including a non-ASCII one and the ';' and '}' that
  // connection strings treat specially.
  std::string plain = std::string("p\xE9 ss;word}", 11);
  std::string stored, error;
  ASSERT_TRUE(qv::encryptSecret(plain, stored, error, dir)) << error;
  EXPECT_TRUE(qv::isEncryptedSecret(stored));
  EXPECT_EQ(stored.find("ss;word"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((dir / qv::kSecretKeyFile).c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits, so only the owner's read and write may remain.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string back;
  ASSERT_TRUE(qv::decryptSecret(stored, back, error, dir)) << error;
  EXPECT_EQ(back, plain);
  // A fresh nonce each time: the same password is never stored the same way.
  EXPECT_NE(qv::encryptSecret(plain, dir), stored);
  // The overloads without output arguments return the result directly; an empty password
  // round-trips to empty.
  EXPECT_EQ(qv::decryptSecret(qv::encryptSecret("", dir), dir), "");
}

TEST(Secret, ClearTextWithoutTheMarkerIsReadAsItStands) {
  qvtest::TempDir t;
  std::string plain, error;
  ASSERT_TRUE(qv::decryptSecret("old clear password", plain, error, t / "none"));
  EXPECT_EQ(plain, "old clear password");
  EXPECT_FALSE(fs::exists(t / "none"));  // reading never makes a key
}

TEST(Secret, DamagedValuesAndForeignKeysAreRefused) {
  qvtest::TempDir t;
  std::string stored = qv::encryptSecret("secret", t / "a");
  ASSERT_FALSE(stored.empty());
  std::string flipped = stored;
  // The ternary guarantees the character really changes, so decryption has to notice the damage.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  std::string cases[] = {flipped, std::string(qv::kSecretMarker) + "!!notbase64", std::string(qv::kSecretMarker)};
  for (const auto& c : cases) {
    std::string plain, error;
    EXPECT_FALSE(qv::decryptSecret(c, plain, error, t / "a")) << c;
    EXPECT_FALSE(error.empty());
    // A refused value leaves the output empty and always sets an error.
    EXPECT_EQ(plain, "");
  }
  std::string plain, error;
  qv::encryptSecret("other", t / "b");  // another user's key
  EXPECT_FALSE(qv::decryptSecret(stored, plain, error, t / "b"));
  // A folder without a key cannot decrypt either, and makes no key.
  EXPECT_FALSE(qv::decryptSecret(stored, plain, error, t / "c"));
  EXPECT_FALSE(fs::exists(t / "c" / qv::kSecretKeyFile));
}

TEST(Secret, DefaultsToTheXdgConfigFolder) {
  qvtest::TempDir t;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", t.path().c_str(), 1);
  EXPECT_EQ(qv::userConfigDir(), t / "quorvane");
  std::string stored = qv::encryptSecret("pw");
  EXPECT_TRUE(fs::exists(t / "quorvane" / qv::kSecretKeyFile));
  EXPECT_EQ(qv::decryptSecret(stored), "pw");
  // Restoring the variable keeps later tests on the caller's own config folder.
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
