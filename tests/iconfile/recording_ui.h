#pragma once
// Console UI services that record the messages shown, installed for the lifetime of the object.
#include <string>
#include <vector>

#include "platform/ui_services.h"

namespace quorlen::test {

class RecordingUi : public ConsoleUiServices {
 public:
  RecordingUi() { setUi(this); }
  ~RecordingUi() override { setUi(nullptr); }
  void showMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

}  // namespace quorlen::test
