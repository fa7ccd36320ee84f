/*
 * Builds the dialog's form and gathers the seven size check boxes into an array that runs parallel
 * to kSizes. Every toggle re-checks whether OK may be enabled, and the accessors read or set the
 * form's controls. accept closes with result 1 only while some size is checked.
 */
#include "app/multi_size_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "editor/depth.h"
#include "ui_MultiSizeDialog.h"

namespace quorlen {

struct TMultiSizeDialog::Form : Ui::MultiSizeDialog {
  // The size check boxes in the order of kSizes.
  std::array<QCheckBox*, kSizes.size()> sizeBoxes{};
};

TMultiSizeDialog::TMultiSizeDialog(QWidget* parent) : QDialog(parent), form_(new Form) {
  Form& f = *form_;
  f.setupUi(this);
  // The order must match kSizes, because sizes() and setSizeChecked pair both arrays by the same
  // index.
  f.sizeBoxes = {f.cbSize16, f.cbSize24,  f.cbSize32, f.cbSize48,
                 f.cbSize64, f.cbSize128, f.cbSize256};
  for (QCheckBox* box : f.sizeBoxes)
    connect(box, &QCheckBox::toggled, this, [this] { updateOk(); });
  connect(f.BitBtnOk, &QPushButton::clicked, this, &TMultiSizeDialog::accept);
  connect(f.BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Sets OK from the form's initial checks, since toggled fires only on later changes.
  updateOk();
}

TMultiSizeDialog::~TMultiSizeDialog() = default;

std::vector<int> TMultiSizeDialog::sizes() const {
  std::vector<int> out;
  // Walks backwards, so checking 16 and 256 yields {256, 16}.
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
  // An index outside the table, such as -1 with no selection, gives 32.
  return item >= 0 && item < int(kDepthItemBits.size()) ? kDepthItemBits[std::size_t(item)] : 32;
}

void TMultiSizeDialog::setDepthBits(int bits) {
  // A bits value not in the table leaves the selection unchanged.
  for (std::size_t k = 0; k < kDepthItemBits.size(); ++k)
    if (kDepthItemBits[k] == bits) form_->ComboDepth->setCurrentIndex(int(k));
}

bool TMultiSizeDialog::store256AsPng() const { return form_->cbStorePng->isChecked(); }
void TMultiSizeDialog::setStore256AsPng(bool on) { form_->cbStorePng->setChecked(on); }

void TMultiSizeDialog::accept() {
  // With no size checked, the dialog stays open.
  if (!sizes().empty()) done(1);
}

void TMultiSizeDialog::updateOk() { form_->BitBtnOk->setEnabled(!sizes().empty()); }

}  // namespace quorlen
