/*
 * Builds and drives the main window: the constructor empties this instance's working folder and
 * removes any working icon, then builds the form, the colour list and the signal connections.
 * Commands that can create or remove the working icon are followed by updateIconCommands, which
 * enables the modify and save commands only while that file exists. ShowWorkingIcon repaints the
 * display by copying Image1's background into Image2's picture, framing it, centring the icon on
 * it and describing the icon in Label1. A wide horizontal drag on the display repaints the
 * background as colour bands and then the display. Dropped files and the first command-line
 * argument both reach the Load command through LoadGivenFile.
 */
#include "app/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

#include "messages/messages.h"
#include "messages/multi_size.h"
#include "platform/byte_reader.h"
#include "platform/draw.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"
#include "platform/png_codec.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qimage_view.h"
#include "platform/qt/window_services.h"
#include "app/main_window_form.h"

// The compiled-in pictures live in a static library; this pulls them into the program.
static void initResources() { Q_INIT_RESOURCE(quorlen); }

namespace quorlen {

namespace {

// Drags shorter than this (horizontally) on the display do not repaint the background.
constexpr int kGradientThreshold = 100;
// Height in pixels of each band of the repainted background; a background 368 rows high gives 368
// / 10 = 36 bands, and the rows below 360 keep their previous colour.
constexpr int kBandHeight = 10;
// The window font: a cell 14 pixels high at 96 dots per inch.
constexpr int kFontCellHeight = 14;

// Arial whose character cell (ascent + descent) is at most `cell` pixels high, the way a
// positive font height is meant on the platform the design pixels come from.
QFont windowFont(int cell) {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  int size = cell;
  // Tries pixel sizes downward from `cell` and stops at the first whose line height fits; for
  // example, if size 14 measures 16 high, 13 measures 15 and 12 measures 14, the result is 12.
  for (; size > 6; --size) {
    f.setPixelSize(size);
    if (QFontMetrics(f).height() <= cell) break;
  }
  // Needed when nothing above 6 fits: the loop then ends at 6 without having applied it.
  f.setPixelSize(size);
  return f;
}

struct NamedColor {
  const char* name;
  Color color;
};

// The standard and extended colours of the colour list.
constexpr NamedColor kStandardColors[] = {
    {"Black", rgb(0, 0, 0)},
    {"Maroon", rgb(128, 0, 0)},
    {"Green", rgb(0, 128, 0)},
    {"Olive", rgb(128, 128, 0)},
    {"Navy", rgb(0, 0, 128)},
    {"Purple", rgb(128, 0, 128)},
    {"Teal", rgb(0, 128, 128)},
    {"Gray", rgb(128, 128, 128)},
    {"Silver", rgb(192, 192, 192)},
    {"Red", rgb(255, 0, 0)},
    {"Lime", rgb(0, 255, 0)},
    {"Yellow", rgb(255, 255, 0)},
    {"Blue", rgb(0, 0, 255)},
    {"Fuchsia", rgb(255, 0, 255)},
    {"Aqua", rgb(0, 255, 255)},
    {"White", rgb(255, 255, 255)},
    {"Money Green", rgb(192, 220, 192)},
    {"Sky Blue", rgb(166, 202, 240)},
    {"Cream", rgb(255, 251, 240)},
    {"Medium Gray", rgb(160, 160, 164)},
};

// Looked up in the application palette when the list is filled, so these entries take the desktop
// colours of that moment.
struct SystemColor {
  const char* name;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// System colours, taken from the desktop's palette.
constexpr SystemColor kSystemColors[] = {
    {"Window Background", QPalette::Active, QPalette::Window},
    {"Window Text", QPalette::Active, QPalette::WindowText},
    {"Button Face", QPalette::Active, QPalette::Button},
    {"Button Text", QPalette::Active, QPalette::ButtonText},
    {"Button Highlight", QPalette::Active, QPalette::Light},
    {"Button Shadow", QPalette::Active, QPalette::Mid},
    {"3D Dark Shadow", QPalette::Active, QPalette::Shadow},
    {"Highlight", QPalette::Active, QPalette::Highlight},
    {"Highlight Text", QPalette::Active, QPalette::HighlightedText},
    {"Info Background", QPalette::Active, QPalette::ToolTipBase},
    {"Info Text", QPalette::Active, QPalette::ToolTipText},
    {"Gray Text", QPalette::Disabled, QPalette::Text},
    {"Window", QPalette::Active, QPalette::Base},
    {"Text", QPalette::Active, QPalette::Text},
    {"Link", QPalette::Active, QPalette::Link},
};

// Always entry 0 of the colour list; its stored colour is replaced each time the user picks one.
constexpr char kCustomEntry[] = "Custom...";
// addItem stores its data under Qt::UserRole, so currentData(kColorRole) reads back the colour
// fillColorBox stored.
constexpr int kColorRole = Qt::UserRole;

QIcon swatch(Color c) {
  QPixmap pm(16, 16);
  pm.fill(QColor(redOf(c), greenOf(c), blueOf(c)));
  {
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 15);
  }
  return QIcon(pm);
}

Color colorOf(const QColor& q) { return rgb(q.red(), q.green(), q.blue()); }

}  // namespace

// A control without the property reads as 0, and so does a null control.
int tagOf(const QObject* control) { return control ? control->property("Tag").toInt() : 0; }
void setTag(QObject* control, int tag) {
  // A null control is ignored.
  if (control) control->setProperty("Tag", tag);
}

TIconConverter::TIconConverter(QWidget* parent)
    : TIconConverter(WorkFolderOptions::fromEnvironment(), parent) {}

TIconConverter::TIconConverter(const WorkFolderOptions& folderOptions, QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Form>()), folder_(WorkFolder::open(folderOptions)) {
  // Registers the compiled-in pictures before setupUi and setUpControls load ":/app/..." paths.
  initResources();
  // Start-up: the working folder of this instance, emptied, and no working icon.
  WorkDir = folder_.path();
  // Emptying the folder and removing the working icon before the controls exist means the icon
  // commands start disabled.
  ClearFolder(WorkDir);
  removeFile(WorkDir + kWorkingIcon);
  setAcceptDrops(true);

  ExeDir = QCoreApplication::applicationDirPath().toStdString();
  // A trailing '/' lets ExeDir + name form a path, as suiButton5Click does.
  if (ExeDir.empty() || ExeDir.back() != '/') ExeDir += '/';
  const QStringList args = QCoreApplication::arguments();
  // Only the first argument is kept; FormShow loads it on the first show.
  if (args.size() > 1) ParamStr1 = args.at(1).toStdString();

  form_->setupUi(this);
  setUpControls();
}

TIconConverter::~TIconConverter() = default;

void TIconConverter::setUpControls() {
  setObjectName(QStringLiteral("IconConverter"));
  setWindowTitle(QStringLiteral("Quorlen"));
  setWindowIcon(QIcon(QStringLiteral(":/app/quorlen.png")));
  // Fixed single border with the system menu and minimise only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(521, 368);
  setFont(windowFont(kFontCellHeight));

  Form& f = *form_;
  // suiButton1's Tag 1 means the file to load is already given; Image1's Tag 1 means a press on
  // the display awaits its release.
  setTag(f.suiButton1, 0);
  setTag(f.Image1, 0);

  OpenPictureDialog1.filter =
      "All "
      "(*.jpg;*.jpeg;*.bmp;*.png;*.ico;*.exe;*.ocx;*.scr;*.dll;*.wmf;*.gif;*.cur;*.svg;*.svgz;*."
      "webp)|"
      "*.png;*.jpg;*.jpeg;*.bmp;*.ico;*.wmf;*.exe;*.dll;*.ocx;*.scr;*.gif;*.cur;*.svg;*.svgz;*."
      "webp|"
      "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
      "Icons (*.ico)|*.ico|Exe File (*.exe, *.dll, *.scr, *.ocx)|*.exe;*.dll;*.ocx;*.scr|"
      "PNG (*.png)|*.png|GIF (*.gif)|*.gif|Cursor (*.cur)|*.cur|WMF (*.wmf)|*.wmf|*.*|*.*";
  OpenPictureDialog1.filterIndex = 1;
  SaveDialog1.filter = "ICON|*.ico|BMP|*.bmp|PNG|*.png";
  SaveDialog1.filterIndex = 1;
  SaveDialog1.defaultExt = ".ico";

  // Picture on top, 5 pixels from the edge, the caption right below it.
  const int captionHeight = QFontMetrics(font()).height();
  // Each button's bottom padding is sized from its own height, so taller buttons get more room
  // under the caption.
  for (QToolButton* b : {f.suiButton1, f.suiButton2, f.suiButton3, f.suiButton4, f.suiButton5,
                         f.suiButton7, f.BitBtn1}) {
    // Height minus 5, 48, 4, the caption height and 2, never below 0; a 90-pixel button with a
    // 16-pixel caption gets 90 - 5 - 48 - 4 - 16 - 2 = 15.
    const int below = std::max(0, b->height() - 5 - 48 - 4 - captionHeight - 2);
    b->setStyleSheet(
        QStringLiteral("QToolButton { padding-top: 3px; padding-bottom: %1px; }").arg(below));
  }

  f.Image1->setPicture(
      fromQImage(QImage(QStringLiteral(":/app/background.png")), PixelFormat::Pf24));
  // Image2 is stacked above Image1, so where they overlap the display is what shows and what
  // receives the mouse.
  f.Image2->raise();

  f.Label2->setText(QString::fromLatin1(weblinks::kMakerShort));
  f.Label2->setCursor(Qt::PointingHandCursor);
  // Label2 has no click signal; eventFilter turns its left-button release into Label2Click.
  f.Label2->installEventFilter(this);

  // SaveasMultiSize1 exists only once this menu is built, so connectControls and
  // updateIconCommands must run after it.
  f.PopupMenu1 = new QMenu(this);
  f.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  f.PopupMenu1->addAction(f.SaveasICON1);
  f.SaveasMultiSize1 = f.PopupMenu1->addAction(QString::fromLatin1(messages::kSaveAsMultiSize));
  f.SaveasMultiSize1->setObjectName(QStringLiteral("SaveasMultiSize1"));
  f.PopupMenu1->addAction(f.SaveasPNG1);
  f.PopupMenu1->addAction(f.SaveasBMP1);
  f.PopupMenu1->addAction(f.SetBMPbackgroundcolor1);

  fillColorBox();

  connectControls();
  updateIconCommands();
}

void TIconConverter::updateIconCommands() {
  // Decided by the working icon's presence on disk each time, not by remembered state.
  const bool hasIcon = fileExists(WorkDir + kWorkingIcon);
  Form& f = *form_;
  f.suiButton2->setEnabled(hasIcon);
  f.suiButton3->setEnabled(hasIcon);
  for (QAction* a : {f.SaveasICON1, f.SaveasMultiSize1, f.SaveasPNG1, f.SaveasBMP1})
    a->setEnabled(hasIcon);
}

void TIconConverter::connectControls() {
  Form& f = *form_;
  // Whatever a command did, the buttons then say whether there is an icon to modify or save.
  connect(f.suiButton1, &QToolButton::clicked, this, [this] {
    suiButton1Click();
    updateIconCommands();
  });
  connect(f.suiButton2, &QToolButton::clicked, this, [this] {
    suiButton2Click();
    updateIconCommands();
  });
  // Handlers connected without updateIconCommands leave the enabled state as it was.
  connect(f.suiButton3, &QToolButton::clicked, this, [this] { suiButton3Click(); });
  connect(f.suiButton4, &QToolButton::clicked, this, [this] {
    suiButton4Click();
    updateIconCommands();
  });
  connect(f.suiButton5, &QToolButton::clicked, this, [this] { suiButton5Click(); });
  connect(f.suiButton7, &QToolButton::clicked, this, [this] { suiButton7Click(); });
  connect(f.BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
  connect(f.SaveasICON1, &QAction::triggered, this, [this] { SaveasICON1Click(); });
  connect(f.SaveasMultiSize1, &QAction::triggered, this, [this] { SaveasMultiSize1Click(); });
  connect(f.SaveasPNG1, &QAction::triggered, this, [this] { SaveasPNG1Click(); });
  connect(f.SaveasBMP1, &QAction::triggered, this, [this] { SaveasBMP1Click(); });
  connect(f.SetBMPbackgroundcolor1, &QAction::triggered, this,
          [this] { SetBMPbackgroundcolor1Click(); });
  // activated fires only on a user choice, so the setCurrentIndex calls in fillColorBox and
  // colorBoxActivated do not call back here.
  connect(f.suiColorBox1, &QComboBox::activated, this,
          [this](int index) { colorBoxActivated(index); });
  connect(f.Image2, &PictureBox::mouseDown, this,
          [this](Qt::MouseButton b, int x, int y) { Image2MouseDown(b, x, y); });
  connect(f.Image2, &PictureBox::mouseUp, this,
          [this](Qt::MouseButton b, int x, int y) { Image2MouseUp(b, x, y); });
  // The second press of a double-click counts as a press.
  connect(f.Image2, &PictureBox::doubleClicked, this,
          [this](Qt::MouseButton b, int x, int y) { Image2MouseDown(b, x, y); });
  // The context menu opens at the clicked point; pos is local to the widget, hence mapToGlobal.
  for (QWidget* w : {static_cast<QWidget*>(f.Image2), static_cast<QWidget*>(f.suiButton3)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& pos) { form_->PopupMenu1->popup(w->mapToGlobal(pos)); });
  }
}

// The list order is fixed: entry 0 the custom colour, entries 1 to 20 the standard colours,
// entries 21 to 35 the system colours.
void TIconConverter::fillColorBox() {
  form_->suiColorBox1->setIconSize(QSize(16, 16));
  form_->suiColorBox1->setStyleSheet(
      QStringLiteral("QComboBox QAbstractItemView::item { height: 16px; }"));
  form_->suiColorBox1->addItem(swatch(0), QString::fromLatin1(kCustomEntry),
                               QVariant::fromValue(0u));
  for (const auto& c : kStandardColors)
    form_->suiColorBox1->addItem(swatch(c.color), QString::fromLatin1(c.name),
                                 QVariant::fromValue(c.color));
  const QPalette pal = QGuiApplication::palette();
  for (const auto& s : kSystemColors) {
    const Color c = colorOf(pal.color(s.group, s.role));
    form_->suiColorBox1->addItem(swatch(c), QString::fromLatin1(s.name), QVariant::fromValue(c));
  }
  colorBoxIndex_ = 1;  // Black
  form_->suiColorBox1->setCurrentIndex(colorBoxIndex_);
}

void TIconConverter::colorBoxActivated(int index) {
  if (index == 0) {
    // The custom entry asks for a colour; cancelling goes back to the previous choice.
    const auto chosen = ui().chooseColor(selectedBackgroundColor());
    if (!chosen) {
      form_->suiColorBox1->setCurrentIndex(colorBoxIndex_);
      return;
    }
    // Stored under kColorRole so that selectedBackgroundColor returns the chosen colour.
    form_->suiColorBox1->setItemData(0, QVariant::fromValue(*chosen), kColorRole);
    form_->suiColorBox1->setItemIcon(0, swatch(*chosen));
  }
  // Remembered so that a later cancelled custom pick returns to this entry.
  colorBoxIndex_ = index;
  // Hides the box; after a cancelled custom pick the early return leaves it shown.
  suiColorBox1Change();
}

Color TIconConverter::selectedBackgroundColor() const {
  return form_->suiColorBox1->currentData(kColorRole).value<Color>();
}

void TIconConverter::LoadGivenFile(const std::string& path) {
  LoadFileName = path;
  // Tag 1 makes suiButton1Click skip the Open dialog and reset the Tag to 0.
  setTag(form_->suiButton1, 1);
  suiButton1Click();
  updateIconCommands();
}

void TIconConverter::SetBMPbackgroundcolor1Click() {
  // Raised so that the box shows above the controls it overlaps.
  form_->suiColorBox1->show();
  form_->suiColorBox1->raise();
}

void TIconConverter::suiColorBox1Change() { form_->suiColorBox1->hide(); }

std::optional<IconInfo> TIconConverter::ReadIconInfo(const std::string& path) {
  // Read-only, and only what the file really holds.
  const auto bytes = readWholeFile(path);
  if (!bytes) {
    // Only a file that cannot be read is reported here; what readIconInfoBytes does with unusable
    // bytes decides the rest.
    ui().showMessage(messages::cannotOpenFile(path));
    return std::nullopt;
  }
  return readIconInfoBytes(*bytes);
}

void TIconConverter::ShowWorkingIcon() {
  // Runs first, so the commands match the disk even when the method returns early.
  updateIconCommands();
  const std::string path = WorkDir + kWorkingIcon;
  if (!fileExists(path)) return;
  const auto info = ReadIconInfo(path);
  // Without a description the display and Label1 keep what they show.
  if (!info) return;
  const auto icon = loadIconFile(path);

  const int w = form_->Image2->width(), h = form_->Image2->height();
  Bitmap& pic = form_->Image2->picture();
  // The display picture is made the size of Image2 the first time only.
  if (pic.empty()) pic = Bitmap(w, h, PixelFormat::Pf24);
  // Copying the whole background at 0,0 wipes the previous icon before the new one is drawn.
  blockCopy(form_->Image1->picture(), pic, 0, 0);
  frameRect(pic, Rect{0, 0, w, h}, rgb(0, 0, 0), 1);
  // An icon with sizes outside 1 to kMaxBitmapSide, or one that cannot be loaded, leaves only
  // background and frame, while Label1 is still updated.
  if (icon && info->width > 0 && info->height > 0 && info->width <= kMaxBitmapSide &&
      info->height <= kMaxBitmapSide) {
    // Centred with integer halves: a display 100 wide and an icon 32 wide give x = (100 - 32) / 2
    // = 34.
    drawIcon(pic, *icon, (w - info->width) / 2, (h - info->height) / 2, info->width, info->height);
  }
  form_->Image2->refresh();
  // For example "32x32x8bits  [2216bytes]  ".
  form_->Label1->setText(QStringLiteral("%1x%2x%3bits  [%4bytes]  ")
                             .arg(info->width)
                             .arg(info->height)
                             .arg(info->bitCount)
                             .arg(info->byteCount));
}

void TIconConverter::Image2MouseDown(Qt::MouseButton, int X, int Y) {
  DownX = X;
  DownY = Y;
  // A double-click's second press comes here too, so every release follows a recorded press.
  setTag(form_->Image1, 1);
}

void TIconConverter::Image2MouseUp(Qt::MouseButton, int X, int) {
  // Only a press on the display followed by a release more than 100 pixels to either side changes
  // the background; vertical distance does not count.
  if (tagOf(form_->Image1) == 1 && std::abs(X - DownX) > kGradientThreshold) {
    Bitmap& bg = form_->Image1->picture();
    // The end colour is read from the screen under the pointer at release, which may lie outside
    // the window.
    const Point p = ui().pointerPosition();
    // A press outside the background picture starts the gradient from colour 0.
    const bool inside = DownX >= 0 && DownY >= 0 && DownX < bg.width() && DownY < bg.height();
    const Color c1 = inside ? bg.pixel(DownX, DownY) : Color(0);
    const Color c2 = ui().screenPixel(p);
    int r = redOf(c1), g = greenOf(c1), b = blueOf(c1);
    const int bands = bg.height() / kBandHeight;
    if (bands > 0) {
      // Steps are truncated toward zero: red from 0 to 255 over 36 bands steps by 7, so the last
      // band has 35 * 7 = 245 and the end colour is not quite reached.
      const int stepR = (redOf(c2) - r) / bands;
      const int stepG = (greenOf(c2) - g) / bands;
      const int stepB = (blueOf(c2) - b) / bands;
      for (int i = 0; i < bands; ++i) {
        // Each band reaches 10 pixels past both sides of the picture, and every channel is masked
        // to 8 bits.
        fillRect(bg, Rect{-10, kBandHeight * i, bg.width() + 10, kBandHeight * (i + 1)},
                 rgb(r & 0xFF, g & 0xFF, b & 0xFF));
        r += stepR;
        g += stepG;
        b += stepB;
      }
    }
    form_->Image1->refresh();
    // The display copies its background from Image1, so it is redrawn after the change.
    ShowWorkingIcon();
  }
  // Reset on every release, so the next release does nothing without a new press.
  setTag(form_->Image1, 0);
}

void TIconConverter::WMDropFiles(const QList<QUrl>& urls) {
  // The window comes forward even when nothing is loaded.
  raise();
  activateWindow();
  if (urls.isEmpty()) return;
  const QUrl& first = urls.first();
  // Only the first URL counts; a remote one is ignored rather than fetched.
  if (!first.isLocalFile()) return;
  LoadGivenFile(first.toLocalFile().toStdString());
}

void TIconConverter::FormShow() {
  if (ParamStr1.empty()) return;
  // Desktop launchers may pass a file URL ("file:///home/...") instead of a path.
  std::string path = ParamStr1;
  // rfind with position 0 is a prefix test.
  if (path.rfind("file://", 0) == 0) {
    const QUrl url(QString::fromStdString(path));
    if (url.isLocalFile()) path = url.toLocalFile().toStdString();
  }
  LoadGivenFile(path);
}

void TIconConverter::FormClose() {
  // The working icon goes first, then the rest of the folder, and the commands end disabled.
  removeFile(WorkDir + kWorkingIcon);
  ClearFolder(WorkDir);
  updateIconCommands();
}

namespace {

// The desktop's "open" on a help file or a web page; where the desktop cannot open it, the user
// is told which page it was instead of nothing happening.
void openPage(const std::string& page, bool localFile) {
  if (ui().openUrl(page)) return;
  ui().showMessage(localFile ? messages::cannotOpenFile(page) : messages::cannotOpenPage(page));
}

}  // namespace

void TIconConverter::suiButton5Click() {
  // Candidates are tried in this order; the first regular file wins, and without one the web help
  // page is opened.
  for (const char* name : {"help.chm", "help.hlp", "help.htm", "help.html", "help.txt"}) {
    const std::string candidate = ExeDir + name;
    // A file, not a folder of that name.
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      openPage(candidate, true);
      return;
    }
  }
  openPage(weblinks::kHelpPage, false);
}

void TIconConverter::suiButton7Click() {
  const messages::Question about = messages::about(weblinks::kHomePage);
  // Only Yes opens the home page; any other answer closes the box without further action.
  if (ui().question(about.caption, about.text, Buttons::YesNo, MessageIcon::Question) ==
      Answer::Yes) {
    openPage(weblinks::kHomePage, false);
  }
}

void TIconConverter::BitBtn1Click() { openPage(weblinks::kHomePage, false); }

void TIconConverter::Label2Click() { openPage(weblinks::kMakerPage, false); }

void TIconConverter::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events, such as a restore from minimised, are skipped, and shown_ runs the
  // start-up only once.
  if (event->spontaneous() || shown_) return;
  shown_ = true;
  if (!parentWidget()) {
    // Only a top-level window is centred on its screen's available area, before FormShow can open
    // any dialog.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  }
  FormShow();
}

void TIconConverter::closeEvent(QCloseEvent* event) {
  // Cleanup runs before accepting, so the working folder is emptied whenever the window closes.
  FormClose();
  event->accept();
}

void TIconConverter::dragEnterEvent(QDragEnterEvent* event) {
  // Without accepting here no drop would arrive; dropEvent repeats the test.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TIconConverter::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  WMDropFiles(event->mimeData()->urls());
}

bool TIconConverter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_->Label2 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label2Click();
    // The release is consumed here, so Label2 itself never sees it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorlen
