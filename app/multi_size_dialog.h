#pragma once
// The dialog of "Save as multi-size icon...": which sizes the icon file holds (16 to 256, the
// Windows set 256, 48, 32, 24 and 16 checked at first), the colour depth of the sizes stored as
// bitmaps, and whether the 256 size is stored as a PNG image (checked at first). Its state is
// reached through the accessors; its form is resources/forms/MultiSizeDialog.ui. OK is enabled
// while a size is checked.
#include <QDialog>
#include <array>
#include <memory>
#include <vector>

namespace quorlen {

class TMultiSizeDialog : public QDialog {
  Q_OBJECT
 public:
  // The sizes offered, in the order shown.
  static constexpr std::array<int, 7> kSizes = {16, 24, 32, 48, 64, 128, 256};

  explicit TMultiSizeDialog(QWidget* parent = nullptr);
  ~TMultiSizeDialog() override;

  // The checked sides, largest first (the order of the file's images).
  std::vector<int> sizes() const;
  void setSizeChecked(int side, bool checked);
  // Bits per pixel of the bitmap sizes: 1, 4, 8, 16, 24 or 32.
  int depthBits() const;
  void setDepthBits(int bits);
  bool store256AsPng() const;
  void setStore256AsPng(bool on);
  // OK: closes with result 1 when a size is checked.
  void accept() override;

 private:
  struct Form;
  std::unique_ptr<Form> form_;
  void updateOk();
};

}  // namespace quorlen
