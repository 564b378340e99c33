// Passwords that a file must keep (schemas, recent connections) are stored
// encrypted: libsodium secretbox with a per-user key kept in a file of mode
// 0600 in the user's configuration folder. A stored value begins with the
// marker kSecretMarker; a value without it is clear text and is read as
// it stands.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view kSecretMarker = "QVENC1:";

// $XDG_CONFIG_HOME/quorvane, else $HOME/.config/quorvane.
std::filesystem::path userConfigDir();

// Name of the key file inside the configuration folder.
inline constexpr const char* kSecretKeyFile = "secret.key";

// True when the value carries the marker.
bool isEncryptedSecret(std::string_view stored);

// Encrypts plain into marker + base64(nonce + box). The key file is created
// (folder 0700, file 0600) on first use. configDir empty: userConfigDir().
// Returns false with error set when the key cannot be read or made.
bool encryptSecret(std::string_view plain, std::string& stored, std::string& error,
                   const std::filesystem::path& configDir = {});

// The clear text of a stored value: a value without the marker as it
// stands; a marked one decrypted. False with error set when a marked value
// cannot be decrypted (damaged, or made with another user's key).
bool decryptSecret(std::string_view stored, std::string& plain, std::string& error,
                   const std::filesystem::path& configDir = {});

// Shorthands: encryptSecret gives "" on failure, decryptSecret gives "".
std::string encryptSecret(std::string_view plain, const std::filesystem::path& configDir = {});
std::string decryptSecret(std::string_view stored, const std::filesystem::path& configDir = {});

}  // namespace qv
