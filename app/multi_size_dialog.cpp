#include "app/multi_size_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/depth.h"
#include "messages/multi_size.h"

namespace quorlen {

struct TMultiSizeDialog::Form {
  std::array<QCheckBox*, kSizes.size()> sizeBoxes{};
  QComboBox* ComboDepth = nullptr;
  QCheckBox* cbStorePng = nullptr;
  QDialogButtonBox* Buttons = nullptr;
};

TMultiSizeDialog::TMultiSizeDialog(QWidget* parent) : QDialog(parent), form_(new Form) {
  setObjectName(QStringLiteral("MultiSizeDialog"));
  setWindowTitle(QString::fromLatin1(messages::kMultiSizeTitle));
  Form& f = *form_;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromLatin1(messages::kMultiSizeSizes), this));
  auto* grid = new QGridLayout;
  for (std::size_t k = 0; k < kSizes.size(); ++k) {
    const int side = kSizes[k];
    auto* box = new QCheckBox(QStringLiteral("%1 x %1").arg(side), this);
    box->setObjectName(QStringLiteral("cbSize%1").arg(side));
    box->setChecked(side == 16 || side == 24 || side == 32 || side == 48 || side == 256);
    connect(box, &QCheckBox::toggled, this, [this] { updateOk(); });
    grid->addWidget(box, int(k % 4), int(k / 4));
    f.sizeBoxes[k] = box;
  }
  layout->addLayout(grid);
  layout->addWidget(new QLabel(QString::fromLatin1(messages::kMultiSizeDepth), this));
  f.ComboDepth = new QComboBox(this);
  f.ComboDepth->setObjectName(QStringLiteral("ComboDepth"));
  for (const char* item : messages::kMultiSizeDepthItems)
    f.ComboDepth->addItem(QString::fromLatin1(item));
  f.ComboDepth->setCurrentIndex(int(kDepthItemBits.size()) - 1);
  layout->addWidget(f.ComboDepth);
  f.cbStorePng = new QCheckBox(QString::fromLatin1(messages::kStore256AsPng), this);
  f.cbStorePng->setObjectName(QStringLiteral("cbStorePng"));
  f.cbStorePng->setChecked(true);
  layout->addWidget(f.cbStorePng);
  f.Buttons = new QDialogButtonBox(this);
  f.Buttons->setObjectName(QStringLiteral("Buttons"));
  f.Buttons->addButton(QString::fromLatin1(messages::kMultiSizeOk), QDialogButtonBox::AcceptRole);
  f.Buttons->addButton(QString::fromLatin1(messages::kMultiSizeCancel),
                       QDialogButtonBox::RejectRole);
  connect(f.Buttons, &QDialogButtonBox::accepted, this, &TMultiSizeDialog::accept);
  connect(f.Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(f.Buttons);
  updateOk();
}

TMultiSizeDialog::~TMultiSizeDialog() = default;

std::vector<int> TMultiSizeDialog::sizes() const {
  std::vector<int> out;
  for (std::size_t k = kSizes.size(); k-- > 0;)
    if (form_->sizeBoxes[k]->isChecked()) out.push_back(kSizes[k]);
  return out;
}

void TMultiSizeDialog::setSizeChecked(int side, bool checked) {
  for (std::size_t k = 0; k < kSizes.size(); ++k)
    if (kSizes[k] == side) form_->sizeBoxes[k]->setChecked(checked);
}

int TMultiSizeDialog::depthBits() const {
  const int item = form_->ComboDepth->currentIndex();
  return item >= 0 && item < int(kDepthItemBits.size()) ? kDepthItemBits[item] : 32;
}

void TMultiSizeDialog::setDepthBits(int bits) {
  for (std::size_t k = 0; k < kDepthItemBits.size(); ++k)
    if (kDepthItemBits[k] == bits) form_->ComboDepth->setCurrentIndex(int(k));
}

bool TMultiSizeDialog::store256AsPng() const { return form_->cbStorePng->isChecked(); }
void TMultiSizeDialog::setStore256AsPng(bool on) { form_->cbStorePng->setChecked(on); }

void TMultiSizeDialog::accept() {
  if (!sizes().empty()) done(1);
}

void TMultiSizeDialog::updateOk() {
  for (QAbstractButton* b : form_->Buttons->buttons())
    if (form_->Buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
      b->setEnabled(!sizes().empty());
}

}  // namespace quorlen
