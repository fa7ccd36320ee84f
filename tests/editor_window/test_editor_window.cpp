#include <QtTest>

#include "editor/window/Unit4.h"
#include "tests/support/scripted_ui.h"

class EditorWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void constructs() { quorlen::TIconEditor ed; QCOMPARE(ed.objectName(), QString("IconEditor")); }
};

QTEST_MAIN(EditorWindowTest)
#include "test_editor_window.moc"
