#pragma once

// The auction page.
//
// Runs on the interface thread.

#include <QWidget>

#include "wire/value.h"

namespace vorn {

class App;
class VBox;

class AuctionView : public QWidget {
  Q_OBJECT
 public:
  explicit AuctionView(App& app, QWidget* parent = nullptr);

  void on_packet(const std::string& action, const Value::Array& payloads);
  // The page became visible: asks for the auction's first view.
  void on_show();

 private:
  App& _app;
  VBox* _box = nullptr;
};

}  // namespace vorn
