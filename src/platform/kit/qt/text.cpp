#include "platform/kit/qt/text.h"

#include <QFile>

namespace qv::kit {

// Every text crosses into Qt here, so the Windows-1252 table of the kit is
// applied in this one place.
QString toQt(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string fromQt(const QString& text) { return text.toLatin1().toStdString(); }

QString pathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string pathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace qv::kit
