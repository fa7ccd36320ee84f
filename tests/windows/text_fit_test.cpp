// Every text of every window fits its control: each label, button, check box, radio button, list
// item, group title and status text is measured with the control's own font metrics and checked
// against the room the control gives it and against what its parents leave visible. Each window
// is walked in the states that show its longest texts.
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/Unit1.h"
#include "capture/SelectArea.h"
#include "editor/window/Unit4.h"
#include "gifpick/GifLoad.h"
#include "iconfile/splitter.h"
#include "iconlist/Unit5.h"
#include "platform/bmp_codec.h"
#include "tests/support/controls.h"
#include "tests/support/icon_bytes.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using test::control;

namespace {

// The part of `w` the window shows: its rectangle clipped by every ancestor's, in window
// coordinates.
QRect shownRect(const QWidget* w) {
  const QWidget* top = w->window();
  QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    if (p == top) break;
  }
  return r;
}

// Text closer than this to a window's left or right side looks cut even when it is whole (a
// status strip along the bottom is where status texts belong).
constexpr int kEdge = 3;

// Collects the texts that do not fit, each as "Window/Control: what".
class TextFit {
 public:
  explicit TextFit(QString state) : state_(std::move(state)) {}
  QStringList cuts;

  void walk(QWidget& window) {
    for (QWidget* w : window.findChildren<QWidget*>()) {
      if (!w->isVisibleTo(&window) || w->objectName().isEmpty()) continue;
      if (auto* label = qobject_cast<QLabel*>(w))
        checkLabel(label);
      else if (auto* box = qobject_cast<QGroupBox*>(w))
        checkGroup(box);
      else if (auto* combo = qobject_cast<QComboBox*>(w))
        checkCombo(combo);
      else if (auto* button = qobject_cast<QAbstractButton*>(w))
        checkButton(button);
    }
  }

 private:
  QString state_;

  void cut(const QWidget* w, const QString& text, const QString& why) {
    cuts << QStringLiteral("%1 %2/%3 \"%4\": %5")
                .arg(state_, w->window()->objectName(), w->objectName(), text, why);
  }

  // A line of `text` in `w`'s font needs its advance across and its ink height down, placed by
  // `align` in `room` (widget coordinates); the window must show all of it.
  void need(const QWidget* w, const QString& text, const QRect& room, Qt::Alignment align) {
    const QFontMetrics fm(w->font());
    QSize size(0, 0);
    for (const QString& line : text.split('\n')) {
      QString shown = line;
      shown.remove(QRegularExpression("&(?=[^&])"));  // mnemonics are not drawn
      size.setWidth(std::max(size.width(), fm.horizontalAdvance(shown)));
    }
    const int lines = int(text.count('\n')) + 1;
    size.setHeight(lines == 1 ? fm.tightBoundingRect(text).height()
                              : fm.ascent() + fm.descent() + (lines - 1) * fm.lineSpacing());
    check(w, text, room, align, size);
  }

  void check(const QWidget* w, const QString& text, const QRect& room, Qt::Alignment align,
             QSize size) {
    if (size.width() > room.width() || size.height() > room.height()) {
      cut(w, text,
          QStringLiteral("needs %1 x %2, has %3 x %4")
              .arg(size.width())
              .arg(size.height())
              .arg(room.width())
              .arg(room.height()));
      return;
    }
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, align, size, room)
                             .translated(w->mapTo(w->window(), QPoint(0, 0)));
    if (!shownRect(w).contains(placed))
      cut(w, text, QStringLiteral("partly hidden by the edge of a parent"));
    else if (placed.left() < kEdge || placed.right() >= w->window()->width() - kEdge)
      cut(w, text, QStringLiteral("touches the window's side"));
  }

  void checkLabel(const QLabel* label) {
    const QString text = label->text();
    if (text.trimmed().isEmpty()) return;
    const int m = label->margin();
    QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    if (label->indent() > 0 && (label->alignment() & Qt::AlignLeft))
      room.setLeft(room.left() + label->indent());
    if (!label->wordWrap()) {
      need(label, text, room, label->alignment());
      return;
    }
    const QFontMetrics fm(label->font());
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
      if (fm.horizontalAdvance(word) > room.width()) cut(label, text, "a word is wider than it");
    const QRect wrapped = fm.boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, text);
    check(label, text, room, label->alignment(), wrapped.size());
  }

  void checkGroup(QGroupBox* box) {
    // The frame itself must be whole, or the group seems to run off its window.
    if (shownRect(box) != QRect(box->mapTo(box->window(), QPoint(0, 0)), box->size()))
      cut(box, box->title(), "the group's frame is cut off");
    if (box->title().isEmpty()) return;
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.lineWidth = 1;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    // The style sizes the title's rectangle to the text; what counts is whether the box has it.
    if (!box->rect().contains(label))
      cut(box, box->title(), "the title runs past the group's frame");
    need(box, box->title(), label, Qt::AlignLeft | Qt::AlignVCenter);
  }

  void checkButton(QAbstractButton* button) {
    const QString text = button->text();
    if (text.isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = text;
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    QStyle* style = button->style();
    if (qobject_cast<QCheckBox*>(button)) {
      need(button, text, style->subElementRect(QStyle::SE_CheckBoxContents, &opt, button),
           Qt::AlignLeft | Qt::AlignVCenter);
    } else if (qobject_cast<QRadioButton*>(button)) {
      need(button, text, style->subElementRect(QStyle::SE_RadioButtonContents, &opt, button),
           Qt::AlignLeft | Qt::AlignVCenter);
    } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
      const Qt::ToolButtonStyle s = tool->toolButtonStyle();
      if (s == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
      QRect room = tool->rect().adjusted(2, 2, -2, -2);
      if (!tool->icon().isNull() && s == Qt::ToolButtonTextUnderIcon)
        room.setTop(room.top() + tool->iconSize().height() + 2);
      else if (!tool->icon().isNull() && s == Qt::ToolButtonTextBesideIcon)
        room.setLeft(room.left() + tool->iconSize().width() + 2);
      need(button, text, room, Qt::AlignCenter);
    } else {
      QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
      if (!button->icon().isNull()) room.setLeft(room.left() + button->iconSize().width() + 4);
      need(button, text, room, Qt::AlignCenter);
    }
  }

  void checkCombo(QComboBox* combo) {
    // Lists that draw their items as pictures (shapes, colours) show no text.
    static const QStringList pictureLists{"CBTransShape", "CBAlphaShape", "CBColor"};
    if (pictureLists.contains(combo->objectName())) return;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                       QStyle::SC_ComboBoxEditField, combo);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (combo->isEditable()) texts << combo->currentText();
    for (int i = 0; i < texts.size(); ++i) {
      QRect room = field;
      if (i < combo->count() && !combo->itemIcon(i).isNull())
        room.setLeft(room.left() + combo->iconSize().width() + 4);
      need(combo, texts[i], room, Qt::AlignLeft | Qt::AlignVCenter);
    }
  }
};

// A w x h 32-bit picture with alpha 0 everywhere (an opaque picture as the Load command hands
// it over) or with a transparent border (a picture that brings its own transparency).
Bitmap picture(int w, int h, bool ownAlpha) {
  Bitmap b(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      b.setPixel(x, y, border ? rgb(255, 255, 255) : rgb(200, 40, 40));
      b.setAlpha(x, y, ownAlpha ? (border ? 0 : 255) : 0);
    }
  return b;
}

}  // namespace

class TextFitTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ScriptedUi> ui_;
  std::unique_ptr<QTemporaryDir> dir_;
  QStringList cuts_;

  std::string path(const char* name) const { return (dir_->path() + "/" + name).toStdString(); }

  void walk(QWidget& window, const QString& state) {
    window.show();
    QCoreApplication::processEvents();
    TextFit fit(state);
    fit.walk(window);
    cuts_ << fit.cuts;
  }

  std::unique_ptr<TIconEditor> editor(bool ownAlpha) {
    const std::string src = path(ownAlpha ? "alpha.bmp" : "opaque.bmp");
    if (!writeBmpFile(picture(256, 256, ownAlpha), src)) qFatal("cannot write the picture");
    auto ed = std::make_unique<TIconEditor>();
    ed->setSrcFileName(src);
    ed->setActivePage(TIconEditor::TabSheet1);
    ed->InitImagesClick();
    ed->show();
    return ed;
  }

 private slots:
  void init() {
    ui_ = std::make_unique<test::ScriptedUi>();
    dir_ = std::make_unique<QTemporaryDir>();
    cuts_.clear();
  }
  void cleanup() {
    ui_.reset();
    dir_.reset();
  }

  void mainWindow() {
    WorkFolderOptions o;
    o.runtimeDir = path("run");
    o.tempDir = path("tmp");
    o.uid = ::getuid();
    std::filesystem::create_directories(o.runtimeDir);
    std::filesystem::permissions(o.runtimeDir, std::filesystem::perms::owner_all);
    TIconConverter w(o);
    walk(w, "no icon");
    // The longest description: a 256 x 256 icon of 32 bits.
    test::writeBytes(w.workDir() + "zqtemp.ico",
                     test::icoFile({test::dibBlock(256, 256, 32, 0xFF102030)}));
    w.ShowWorkingIcon();
    w.SetBMPbackgroundcolor1Click();
    walk(w, "256 x 256 icon, colour list open");
    QVERIFY2(cuts_.isEmpty(), qPrintable(cuts_.join('\n')));
  }

  void editorPages() {
    {
      auto ed = editor(true);  // "Automatic icon identification" shows
      walk(*ed, "size page");
      ed->BitBtn1Click();  // straight to the paint page: a 32-bit icon with opacity controls
      ed->SBPenClick();
      walk(*ed, "paint page, pen");
      ed->SBFill1Click();
      walk(*ed, "paint page, fill");
      ed->BitBtn8Click();
      ed->SBAlphaSetClick();
      walk(*ed, "alpha adjustment");
      ed->BitBtn9Click();
      ed->BitBtn6Click();
      control<QCheckBox>(*ed, "cbRemovealpha")->setChecked(true);
      walk(*ed, "colour depth page");
    }
    {
      auto ed = editor(false);
      ed->BitBtn1Click();
      control<QCheckBox>(*ed, "CheckBox1")->setChecked(true);
      ed->SBTransRemoveClick();
      walk(*ed, "transparency page");
    }
    QVERIFY2(cuts_.isEmpty(), qPrintable(cuts_.join('\n')));
  }

  void iconList() {
    const std::string work = path("work") + "/";
    std::filesystem::create_directories(work);
    std::vector<test::Bytes> blocks;
    for (int side : {16, 32, 48, 256}) blocks.push_back(test::dibBlock(side, side, 32, 0xFF0000C0));
    const std::string file = path("four.ico");
    test::writeBytes(file, test::icoFile(blocks));
    std::vector<std::string> files, descs;
    ExtractIcons(file, files, descs, work);
    TListIcons w;
    w.setWorkDir(work);
    w.setIconLists(std::move(files), std::move(descs));
    w.setSelectedIcon(3);
    walk(w, "four icons");
    QVERIFY2(cuts_.isEmpty(), qPrintable(cuts_.join('\n')));
  }

  void captureWindow() {
    TForm2 w;
    w.setBothBars(256, 256);
    walk(w, "256 x 256");
    QVERIFY2(cuts_.isEmpty(), qPrintable(cuts_.join('\n')));
  }

  void gifPicker() {
    TGifLoader w;
    w.setGifFileName(QUORLEN_PICTURES "/qt6-doc-spinner.gif");
    QVERIFY(w.LoadGifImageClick());
    walk(w, "loaded");
    // The pointer over the last frame: the longest line of the label.
    const QSize strip = control<QWidget>(w, "Image1")->size();
    w.Image1MouseMove(1, strip.height() - 1);
    walk(w, "pointer over the last frame");
    QVERIFY2(cuts_.isEmpty(), qPrintable(cuts_.join('\n')));
  }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
