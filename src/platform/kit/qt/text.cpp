#include "platform/kit/qt/text.h"

#include <QFile>

#include "platform/kit/cp1252.h"

namespace qv::kit {

// Every text crosses into Qt here, so the Windows-1252 table of the kit is
// applied in this one place.
QString toQt(std::string_view bytes) { return QString::fromStdString(cp1252ToUtf8(bytes)); }

std::string fromQt(const QString& text) { return utf8ToCp1252(text.toStdString()); }

QString pathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string pathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace qv::kit
