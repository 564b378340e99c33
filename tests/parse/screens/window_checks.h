// Checks of the window rules that screen tests share: visible controls that
// lie over one another, and controls that stick out of their window.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "parse/screens/schema_dialogs.h"

namespace qvtest {

inline std::string describe(const QWidget* w) {
  const QRect g = w->geometry();
  std::string name = w->objectName().toStdString();
  if (name.empty()) name = w->metaObject()->className();
  return name + " (" + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) +
         "x" + std::to_string(g.height()) + ")";
}

inline std::vector<QWidget*> visibleChildren(const QWidget& window) {
  std::vector<QWidget*> out;
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible() && !child->isWindow()) out.push_back(child);
  return out;
}

// "a / b" for each pair of visible direct children whose rectangles meet.
inline std::vector<std::string> overlappingChildren(const QWidget& window) {
  std::vector<std::string> out;
  const std::vector<QWidget*> children = visibleChildren(window);
  for (std::size_t i = 0; i < children.size(); ++i)
    for (std::size_t j = i + 1; j < children.size(); ++j)
      if (children[i]->geometry().intersects(children[j]->geometry()))
        out.push_back(describe(children[i]) + " / " + describe(children[j]));
  return out;
}

// The visible direct children not wholly inside the window.
inline std::vector<std::string> childrenOutside(const QWidget& window) {
  std::vector<std::string> out;
  for (QWidget* child : visibleChildren(window))
    if (!window.rect().contains(child->geometry())) out.push_back(describe(child));
  return out;
}

inline qv::SchemaFlags editorFlags() {
  qv::SchemaFlags flags{};
  flags[1] = flags[3] = true;
  return flags;
}
inline qv::SchemaMaps editorMaps() {
  qv::SchemaMaps maps;
  maps[1] = "837p.cfg";
  return maps;
}
inline qv::SchemaCaptions editorCaptions() {
  qv::SchemaCaptions captions;
  for (std::size_t i = 0; i < captions.size(); ++i) captions[i] = qv::kSchemaTypes[i].caption;
  return captions;
}

}  // namespace qvtest
