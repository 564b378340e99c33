/*
 * Finds and opens the product documentation page. The site comes from the DOCUMENTATION setting or
 * else from a docs folder found near the executable. It must be an http, https or file address and
 * is joined with the lower-cased product code; the launcher opens the result, and each failure is
 * reported in an alert. Also hands the OPENWITH and CODELISTS settings to the launcher and
 * code-list layers.
 */
#include "app/documentation.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "base/settings.h"
#include "codelists/code_text_files.h"
#include "platform/ini/profile.h"
#include "platform/kit/launcher.h"
#include "platform/kit/ui.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace qv {

namespace {

std::string settingsValue(const std::string& key) {
  std::error_code ec;
  fs::path folder = fs::current_path(ec);
  fs::path file = findIgnoringCase(folder, "v7.ini");
  // The settings file name is matched ignoring case; an oversized file gives an empty value, as if
  // the key were unset.
  if (refuseOversizedSettingsFile(file)) return {};
  return std::string(trimBlanks(profileGet(file, "SYSTEM", key)));
}

fs::path executableFolder() {
  std::error_code ec;
  // /proc/self/exe is the Linux link to the running program; a read error gives an empty path,
  // which ends the docs search at once.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

// A local path as a file address, with bytes outside the plain set
// percent-encoded.
std::string fileAddress(const std::string& path) {
  std::string out = "file://";
  for (char byte : path) {
    const auto c = static_cast<unsigned char>(byte);
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      // Every other byte becomes "%" and two upper-case hex digits, so a space gives "%20".
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

bool hasScheme(const std::string& address, const std::string& scheme) {
  return address.size() > scheme.size() && equalsIgnoreCase(address.substr(0, scheme.size()), scheme);
}

}  // namespace

std::string documentationSiteSetting() { return settingsValue("DOCUMENTATION"); }

std::string defaultDocumentationSite() {
  fs::path dir = executableFolder();
  // Tries the executable's folder and up to three above it; the root test stops early because the
  // root's parent is the root itself.
  for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
    std::error_code ec;
    fs::path docs = dir / "docs";
    if (fs::is_directory(docs, ec)) return fileAddress(docs.lexically_normal().string());
    if (dir == dir.parent_path()) break;
  }
  return {};
}

std::optional<std::string> documentationAddress(const std::string& site, const std::string& productCode) {
  std::string base(trimBlanks(site));
  if (!base.empty() && base.front() == '/') base = fileAddress(base);
  if (!hasScheme(base, "http://") && !hasScheme(base, "https://") && !hasScheme(base, "file://"))
    return std::nullopt;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string page;
  for (char c : productCode) page.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return base + "/" + page + ".htm";
}

bool openDocumentation(const std::string& productCode) {
  std::string site = documentationSiteSetting();
  if (site.empty()) site = defaultDocumentationSite();
  if (site.empty()) {
    ui().alert("The documentation folder was not found.");
    return false;
  }
  auto address = documentationAddress(site, productCode);
  if (!address) {
    ui().alert("The documentation address must begin with http://, https:// or file://.");
    return false;
  }
  std::string error;
  if (!launchAndConfirm(*address, &error)) {
    ui().alert("Cannot open " + *address + ": " + error);
    return false;
  }
  return true;
}

void applyLauncherSettings() {
  setOpenerProgram(settingsValue("OPENWITH"));
  // CODELISTS= names the folder of the published code texts; without it the
  // folder beside the program is used.
  const std::string codeLists = settingsValue("CODELISTS");
  if (!codeLists.empty()) setCodeListFolder(fs::absolute(resolveUserPath(codeLists)));
}

}  // namespace qv
