#pragma once

// Each kit test gets its own data directory, a manual frame loop, the Russian interface and
// a root widget carrying the dark theme.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "kit/skins.h"
#include "kit/widgets.h"
#include "platform/data_dir.h"
#include "platform/frame_loop.h"
#include "platform/l.h"

namespace vorn::test {

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    DataDir::set_override(dir_.path());
    L::reset();
    loop_ = std::make_unique<FrameLoop>(FrameLoop::Mode::Manual);
    root_ = std::make_unique<QWidget>();
    root_->resize(1080, 800);
    skin_.make_theme().apply(root_.get());
  }
  void TearDown() override {
    root_.reset();
    loop_.reset();
    L::reset();
    DataDir::set_override({});
  }

  // Frames of 1/60 s until seconds have passed.
  void advance(double seconds) { loop_->advance(seconds); }

  QTemporaryDir dir_;
  std::unique_ptr<FrameLoop> loop_;
  std::unique_ptr<QWidget> root_;
  Skins skin_{"dark"};
  Widgets w_{skin_};
};

// Colours within one step per channel (rounding in blending).
inline bool near(const QColor& a, const QColor& b, int tolerance = 2) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

inline ::testing::AssertionResult color_is(const QColor& actual, const QColor& expected) {
  if (near(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour " << actual.name().toStdString() << " expected "
                                       << expected.name().toStdString();
}

}  // namespace vorn::test
