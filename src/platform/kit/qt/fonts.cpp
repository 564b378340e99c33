#include "platform/kit/qt/fonts.h"

#include "platform/kit/sizing.h"

namespace qv::kit {

QFont standardQFont(int n) {
  const FontSpec spec = standardFont(n);
  QFont f(QString::fromStdString(spec.face));
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPixelSize(fontPixelSize(spec));
  f.setStretch(fontStretch(spec));
  f.setBold(spec.bold);
  return f;
}

}  // namespace qv::kit
