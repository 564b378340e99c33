// Bytes to and from Qt strings. The system's texts are Windows-1252 bytes;
// file names are the local file system's bytes (UTF-8).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qv::kit {

// A text of the system (Windows-1252 bytes) for a widget.
QString toQt(std::string_view bytes);
// A text typed into a widget, as the system's bytes.
std::string fromQt(const QString& text);
// A file name for and from Qt (file system bytes).
QString pathToQt(const std::string& path);
std::string pathFromQt(const QString& path);

}  // namespace qv::kit
