// The product documentation page: the documentation site (a setting) with
// "/", the product code in lower case and ".htm" after it. The site must be
// an http, https or file address (an absolute folder path is taken as a
// file address); by default it is the program's own docs/ folder. The page
// is opened through the launcher, never through a shell.
//
// Settings (v7.ini in the current folder, section [SYSTEM]):
//   DOCUMENTATION=<site address>   the documentation site
//   OPENWITH=<program>             the program that opens files and addresses
#pragma once

#include <optional>
#include <string>

namespace qv {

// The site from v7.ini, or an empty text when none is set.
std::string documentationSiteSetting();

// The program's own docs/ folder as a file address ("file:///.../docs"), or
// an empty text when it cannot be found. Looked for beside the executable
// and in the folders above it (the source tree of a build).
std::string defaultDocumentationSite();

// The page address for a site, or nullopt when the site is not an http,
// https or file address.
std::optional<std::string> documentationAddress(const std::string& site, const std::string& productCode);

// Opens the documentation page; reports a refused address or a failure to
// start the opener through qv::ui(). Returns true when the opener started.
bool openDocumentation(const std::string& productCode);

// Applies the [SYSTEM] settings that start-up hands to other layers: OPENWITH
// (the program that opens documents) and CODELISTS (the code-text folder).
void applyLauncherSettings();

// What the user can do when no program opens a file, said under the Alert
// that tells of it.
inline constexpr const char* kOpenerHint =
    "Install a program for this kind of file, or name one with OPENWITH= in the [SYSTEM] section of v7.ini.";

}  // namespace qv
