/*
 * Builds the Qt font for standard font n as a fixed-pitch typewriter-hinted face, sized and
 * stretched by the kit's sizing rules.
 */
#include "platform/kit/qt/fonts.h"

#include "platform/kit/sizing.h"

namespace qv::kit {

QFont standardQFont(int n) {
  const FontSpec font = standardFont(n);
  QFont f(QString::fromStdString(font.face));
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPixelSize(fontPixelSize(font));
  f.setStretch(fontStretch(font));
  f.setBold(font.bold);
  return f;
}

}  // namespace qv::kit
