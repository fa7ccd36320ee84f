#pragma once
// Reaching a window's controls from a test by their form names, the way the window's own code
// never does: the window keeps its form private.
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace quorlen::test {

template <class T>
T* control(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no control %s of kind %s", name, T::staticMetaObject.className());
  return found;
}

}  // namespace quorlen::test
