// Player pictures after a restart: the picture cache on disk holds every head, so the friends
// page and the conversation header show them as soon as the app learns whose head is whose,
// without waiting for anything else to change.
#include <QFile>
#include <QPainter>

#include "chat/chat_screen.h"
#include "kit/image_cache.h"
#include "kit/picture_server.h"
#include "social_fixture.h"

namespace vorn::test {
namespace {

const QColor PLANTED(255, 0, 255);

int planted_pixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == PLANTED) ++count;
  return count;
}

class AvatarsRestartTest : public SocialTest {
 protected:
  // The app paused (its snapshot written) and started again as a new process would: nothing
  // learned, nothing decoded, the files on disk, the server silent until told otherwise.
  void restart_from_snapshot() {
    app->_on_app_state(Qt::ApplicationHidden);
    server.set_silence(true);
    app.reset();
    SecretStore::instance().reset_for_tests();
    ImageCache::drop_memory();
    Avatar::forget_looks();
    start_app();
  }
};

TEST_F(AvatarsRestartTest, TheFriendsPageAndTheConversationHeaderShowCachedHeadsAtOnce) {
  enter_aria();
  const Value look = Avatar::look_of("Alice");
  ASSERT_FALSE(look.is_null());
  // The cache holds Alice's head as a picture the test knows, in place of the one downloaded.
  const QString path = ImageCache::head_path(look);
  ASSERT_TRUE(wait([&] {
    return QFile::exists(ImageCache::file_of(path)) && app->images->busy() == 0 &&
           app->images->queued() == 0;
  }));
  QFile file(ImageCache::file_of(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(PictureServer::png(96, PLANTED));
  file.close();
  app->_select_page("friends");
  settle();

  // The snapshot of the pause brings the page back before the server says anything.
  restart_from_snapshot();
  settle();
  const auto alice_pixels = [&] {
    RowList* list = friends_list();
    if (list->find("Alice") < 0) return -1;
    list->scroll_to(list->find("Alice"));
    settle();
    const int alice = list->find("Alice");
    return planted_pixels(list->area()->widget()->grab(list->row_rect(alice)).toImage());
  };
  EXPECT_GT(alice_pixels(), 100) << "from the snapshot, with the cached head";
  server.set_silence(false);
  ASSERT_TRUE(wait([&] { return app->_entered() && !app->_spinner->showing(); }));
  settle();
  EXPECT_GT(alice_pixels(), 100) << "entered again";

  // The conversation header, shown before the look is learned, takes the head when it is.
  app->_open_chat("Alice", false);
  restart_from_snapshot();
  ASSERT_EQ(app->screen, "chat");
  Avatar::forget_looks();
  server.set_silence(false);
  ASSERT_TRUE(wait([&] { return app->_entered() && !Avatar::look_of("Alice").is_null(); }));
  settle();
  auto* avatar = app->_chat->findChild<Avatar*>();
  ASSERT_NE(avatar, nullptr);
  EXPECT_GT(planted_pixels(avatar->grab().toImage()), 100);
}

}  // namespace
}  // namespace vorn::test
