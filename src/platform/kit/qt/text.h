// Bytes to and from Qt strings. The program's texts are Windows-1252 bytes;
// file names are the local file system's bytes (UTF-8).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qv::kit {

// A text of the program (Windows-1252 bytes) for a widget.
QString toQt(std::string_view bytes);
// A text typed into a widget, as the program's bytes.
std::string fromQt(const QString& text);
// A file name for and from Qt (file system bytes).
QString pathToQt(const std::string& path);
std::string pathFromQt(const QString& path);

}  // namespace qv::kit
