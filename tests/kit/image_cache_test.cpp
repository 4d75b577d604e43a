/*
 * Drives the picture cache against a local PictureServer and a temporary data directory. A fetch
 * is answered from memory, then from the file on disk, and otherwise joins a queue that a live
 * ImageCache downloads once a site is set. Memory, files and the site are reached through static
 * calls and outlast the cache object, so the fixture clears them around each test. Frame time
 * moves only when a test steps the manual loop, which is how time-outs, retries and the start-up
 * prune are reached without real waiting.
 */
#include "kit/image_cache.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <memory>

#include "kit_fixture.h"
#include "picture_server.h"

namespace vorn::test {
namespace {

// Holds one live cache, the server it downloads from and a default callback owner. Tests may reset
// and remake cache_ to look at what works without a live object.
class ImageCacheTest : public KitTest {
 protected:
  void SetUp() override {
    // Has to come first: it sets the temporary data directory and creates the loop that is stepped
    // below.
    KitTest::SetUp();
    ImageCache::set_site({});
    ImageCache::clear();
    // Pruning is put off to the end of a frame, so the step below gets it done here. Otherwise it
    // would run in the test's first frame and could delete files the test has just written.
    cache_ = std::make_unique<ImageCache>();
    loop_->step(1.0 / 60);  // the start-up prune
  }
  // Undoes SetUp in reverse. The cache goes while its loop still exists, and the files are cleared
  // before KitTest::TearDown takes the data directory override away.
  void TearDown() override {
    cache_.reset();
    ImageCache::clear();
    ImageCache::set_site({});
    KitTest::TearDown();
  }

  // Fetches with a counter of deliveries; the owner guards the callback.
  void fetch(const QString& path, int* got, QObject* owner = nullptr) {
    // got is a bare pointer to a counter in the test body, so that counter must outlive every
    // delivery. A failed download shows up as a count that stays put, since a null picture fails
    // the check.
    ImageCache::fetch(path, owner ? owner : &owner_, [got](const QImage& picture) {
      EXPECT_FALSE(picture.isNull());
      ++*got;
    });
  }
  bool wait_for(const std::function<bool()>& done) { return loop_->run_until(done, 10.0); }
  bool wait_requests(int n) {
    return wait_for([&] { return int(server_.requests().size()) >= n; });
  }
  // Idle means nothing in flight and nothing queued. It does not look at retrying(), so a transfer
  // waiting for its next try has to be checked separately.
  bool wait_idle() {
    return wait_for([&] { return cache_->busy() == 0 && cache_->queued() == 0; });
  }
  // The assertions only leave this helper, not the test that called it.
  void write_file(const QString& name, qint64 size, const QDateTime& modified) {
    QFile file(ImageCache::directory() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));  // sparse: large sizes cost nothing
    file.close();
    // The time is set last because writing would refresh it, and on a reopened file. ReadWrite
    // matters: WriteOnly alone would truncate the file back to zero bytes.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }

  PictureServer server_;
  std::unique_ptr<ImageCache> cache_;
  QObject owner_;
};

using ImageCachePaths = KitTest;

TEST_F(ImageCachePaths, PathsAndFileNames) {
  EXPECT_EQ(ImageCache::item_path(501), "img/item/501.png");
  EXPECT_EQ(ImageCache::head_path(Value::array({1, 2, 3})),
            "img/char/0-1-2-3.png?portrait=1&scale=2");
  struct Case {
    Value sheet;
    const char* path;
  };
  // The entry that is not a map is skipped, and the ids, given as 501 then 1201, come out as
  // 1201,501. The order is part of the path and so of the file name; changing it would make
  // pictures already on disk unfindable.
  const Value equipment = Value::array(
      {Value::map({{"item_id", 501}}), Value("not a map"), Value::map({{"item_id", 1201}})});
  // Missing fields fall back to 0-0-1-0, so only the third number defaults to 1. Values of the
  // wrong type fall back too instead of being converted: the text "4" and the number 1.5 both give
  // 0. An empty equipment list adds no items part, while a map without item_id counts as item 0.
  const Case cases[] = {
      {Value::map({}), "img/char/0-0-1-0.png?scale=3"},
      {Value::map({{"job_class", 4}, {"gender", 1}, {"hairstyle", 7}, {"haircolor", 2}}),
       "img/char/4-1-7-2.png?scale=3"},
      {Value::map({{"equipment", Value::array({})}}), "img/char/0-0-1-0.png?scale=3"},
      {Value::map({{"equipment", equipment}}), "img/char/0-0-1-0.png?scale=3&items=1201,501"},
      {Value::map({{"equipment", Value::array({Value::map({{"slot", 3}})})}}),
       "img/char/0-0-1-0.png?scale=3&items=0"},
      {Value::map({{"job_class", "4"}, {"gender", 1.5}}), "img/char/0-0-1-0.png?scale=3"},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageCache::portrait_path(c.sheet), c.path);

  // In file names "/", "?" and "&" become "_", while "=" and "," become "-". So
  // "?scale=3&items=1201,501" ends as "_scale-3_items-1201-501".
  const QString dir = ImageCache::directory() + "/";
  EXPECT_EQ(ImageCache::file_of("img/item/501.png"), dir + "img_item_501.png");
  EXPECT_EQ(ImageCache::file_of("img/char/0-1-2-3.png?portrait=1&scale=2"),
            dir + "img_char_0-1-2-3.png_portrait-1_scale-2");
  EXPECT_EQ(ImageCache::file_of("img/char/1-0-1-0.png?scale=3&items=1201,501"),
            dir + "img_char_1-0-1-0.png_scale-3_items-1201-501");
}

TEST_F(ImageCacheTest, OneDownloadServesEveryCallerThenMemoryAndDisk) {
  const QString path = ImageCache::item_path(501);
  server_.answer(path, 200, PictureServer::png());
  ImageCache::set_site(server_.site());
  int first = 0, second = 0;
  // Both calls come before the loop runs, so the second finds the first still pending and must
  // join it: two deliveries, one request.
  fetch(path, &first);
  fetch(path, &second);
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(server_.requests(), QStringList{path});
  EXPECT_TRUE(ImageCache::in_memory(path));
  EXPECT_EQ(QFile(ImageCache::file_of(path)).size(), PictureServer::png().size());

  int third = 0;
  fetch(path, &third);
  EXPECT_EQ(third, 1);  // at once, from memory

  // A new process: memory is empty, the file serves it.
  cache_.reset();
  // With no site set, a later delivery cannot have come from the network.
  ImageCache::set_site({});
  EXPECT_EQ(ImageCache::memory_count(), 1);
  int from_disk = 0;
  // Memory survived the cache object, so it has to be emptied by hand. clear() deletes the file as
  // well, which is why the block below writes it again.
  ImageCache::clear();
  server_.answer(path, 200, PictureServer::png());
  {
    QFile file(ImageCache::file_of(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PictureServer::png());
  }
  fetch(path, &from_disk);  // no live cache object needed
  EXPECT_EQ(from_disk, 1);
  EXPECT_EQ(server_.requests().size(), 1);
}

TEST_F(ImageCacheTest, NotFoundIsNeverAskedAgainUntilClear) {
  struct Case {
    int status;
    QByteArray body;
  };
  // A 200 with an empty body counts as missing, just like a 404. The ids keep the cases on
  // separate paths: 404 * 10 + 4 = 4044 and 200 * 10 + 0 = 2000.
  for (const Case& c : {Case{404, "gone"}, Case{200, {}}}) {
    ImageCache::clear();
    const QString path = ImageCache::item_path(c.status * 10 + c.body.size());
    server_.answer(path, c.status, c.body);
    ImageCache::set_site(server_.site());
    const int before = int(server_.requests().size());
    int got = 0;
    fetch(path, &got);
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(ImageCache::is_missing(path)) << c.status;
    fetch(path, &got);
    // Gives a wrongly repeated request time to reach the server before the count is checked.
    loop_->advance(0.5);
    EXPECT_EQ(server_.requests().size(), before + 1) << c.status;
    ImageCache::clear();
    server_.answer(path, 200, PictureServer::png());
    fetch(path, &got);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(server_.requests().size(), before + 2);
    // Only the fetch after clear() delivers. The two before it are dropped without a call, the one
    // that was waiting when the 404 came included.
    EXPECT_EQ(got, 1);
  }
}

// A server error or a body that is not a PNG neither marks the path missing nor leaves a file, so
// each round asks for both again: 2 requests, then 4.
TEST_F(ImageCacheTest, FailuresAreAskedAgainOnTheNextFetch) {
  const QString broken = ImageCache::item_path(1);
  const QString not_png = ImageCache::item_path(2);
  server_.answer(broken, 500, "oops");
  server_.answer(not_png, 200, "<html>not a picture</html>");
  ImageCache::set_site(server_.site());
  int got = 0;
  for (int round = 1; round <= 2; ++round) {
    fetch(broken, &got);
    fetch(not_png, &got);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(server_.requests().size(), 2 * round);
  }
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(ImageCache::is_missing(broken));
  EXPECT_FALSE(QFile::exists(ImageCache::file_of(not_png)));
}

TEST_F(ImageCacheTest, AFailedTransferIsTriedAgainLaterAndLessOftenANotFoundNever) {
  const QString cut = ImageCache::item_path(11);
  const QString gone = ImageCache::item_path(12);
  server_.answer(cut, PictureServer::CUT);
  server_.answer(gone, 404);
  ImageCache::set_site(server_.site());
  // Downloads as the cache ends them (the network layer may resend a cut request itself).
  QStringList ended;
  QObject::connect(cache_.get(), &ImageCache::finished, &owner_,
                   [&](const QString& path, int status) {
                     ended << QStringLiteral("%1 %2").arg(path).arg(status);
                   });
  // The baseline for the timer checks: one more while a retry is pending, the same number again
  // once none is.
  const int timers = loop_->timers();
  int got = 0;
  fetch(cut, &got);
  fetch(gone, &got);
  ASSERT_TRUE(wait_for([&] { return ended.size() == 2; }));
  EXPECT_EQ(cache_->retrying(), 1);
  // Asked again after 5 s, then 10 s: the loop sleeps until then.
  for (const double wait : {ImageCache::RETRY_FIRST_SEC, 2 * ImageCache::RETRY_FIRST_SEC}) {
    const qsizetype asked = ended.size();
    EXPECT_EQ(loop_->timers(), timers + 1);
    EXPECT_NEAR(loop_->next_due() - loop_->now(), wait, 0.1);
    // Stops half a second short of the retry, then steps half a second past it. For the first wait
    // that is 4.5 s with nothing new, then 5.5 s with one more ended download.
    loop_->advance(wait - 0.5, 0.25);
    EXPECT_EQ(ended.size(), asked);
    loop_->advance(1.0, 0.25);
    ASSERT_TRUE(wait_for([&] { return ended.size() == asked + 1; }));
  }
  server_.answer(cut, 200, PictureServer::png());
  // The wait has doubled twice by now, 5 to 10 to 20 s, so 21 s is enough to pass the third retry.
  loop_->advance(4 * ImageCache::RETRY_FIRST_SEC + 1.0, 0.25);
  ASSERT_TRUE(wait_for([&] { return got == 1; }));
  // The first two entries are the 404 and the first cut, in whichever order they ended, so the
  // exact comparison starts at index 2.
  EXPECT_EQ(ended.mid(2), (QStringList{cut + " 0", cut + " 0", cut + " 200"}));
  EXPECT_TRUE(ended.contains(gone + " 404") && ended.count(cut + " 0") == 3);
  EXPECT_EQ(server_.requests().count(gone), 1) << "a missing picture is not asked again";
  EXPECT_EQ(cache_->retrying(), 0);
  EXPECT_EQ(loop_->timers(), timers) << "nothing left to wake for";

  // A caller gone by the retry: nothing is asked, nothing is left to wake for.
  const QString later = ImageCache::item_path(13);
  server_.answer(later, PictureServer::CUT);
  {
    QObject owner;
    fetch(later, &got, &owner);
    ASSERT_TRUE(wait_for([&] { return ended.size() == 6; }));
  }
  // The owner's death does not cancel the retry at once. The entry stays until its time comes and
  // is dropped then, without a request.
  EXPECT_EQ(cache_->retrying(), 1);
  loop_->advance(ImageCache::RETRY_MAX_SEC, 1.0);
  EXPECT_EQ(ended.size(), 6);
  EXPECT_EQ(cache_->retrying(), 0);
  EXPECT_EQ(loop_->timers(), timers);
}

TEST_F(ImageCacheTest, TimeOutAfterTwentySecondsOfFrameTime) {
  const QString path = ImageCache::item_path(3);
  server_.answer(path, 200, PictureServer::png());
  server_.set_holding(true);
  ImageCache::set_site(server_.site());
  int got = 0;
  fetch(path, &got);
  // The request must be at the server before time moves. The held answer then leaves the download
  // in flight at 19 s, and the next step takes it to 20.5 s, past the limit.
  ASSERT_TRUE(wait_requests(1));
  loop_->step(19.0);
  EXPECT_EQ(cache_->busy(), 1);
  loop_->step(1.5);
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(ImageCache::is_missing(path));
  server_.set_holding(false);
  server_.release_all();
  // A new caller does not wait for the retry, and the first caller gets it too.
  fetch(path, &got);
  ASSERT_TRUE(wait_idle());
  // The timed-out caller was kept, so the second request serves both: got goes from 0 straight to
  // 2.
  EXPECT_EQ(got, 2);
  EXPECT_EQ(server_.requests().size(), 2);
}

TEST_F(ImageCacheTest, QueuedBeforeTheSiteThenFourAtATimeInOrder) {
  QStringList paths;
  for (int id = 1; id <= 6; ++id) {
    paths << ImageCache::item_path(id);
    server_.answer(paths.back(), 200, PictureServer::png());
  }
  int got = 0;
  for (const QString& path : paths) fetch(path, &got);
  loop_->advance(0.2);
  EXPECT_TRUE(server_.requests().isEmpty());
  EXPECT_EQ(cache_->queued(), 6);

  server_.set_holding(true);
  // Spaces and the trailing slash are stripped from the site. Setting it is also what starts the
  // six queued downloads.
  ImageCache::set_site("  " + server_.site() + "/ ");
  EXPECT_EQ(ImageCache::site(), server_.site());
  ASSERT_TRUE(wait_requests(4));
  loop_->advance(0.2);
  EXPECT_EQ(server_.requests().size(), 4);
  EXPECT_EQ(cache_->busy(), 4);
  QStringList first = server_.requests();
  first.sort();
  EXPECT_EQ(first, paths.mid(0, 4));  // the four oldest, however the sockets raced

  // Finishing the third picture frees one of the four places, and the fifth path takes it. The
  // queue keeps its order whichever download ends first.
  ASSERT_TRUE(server_.release(paths[2]));
  ASSERT_TRUE(wait_requests(5));
  EXPECT_EQ(server_.requests()[4], paths[4]);
  ASSERT_TRUE(server_.release(paths[0]));
  ASSERT_TRUE(wait_requests(6));
  EXPECT_EQ(server_.requests()[5], paths[5]);
  EXPECT_LE(cache_->busy(), 4);
  server_.set_holding(false);
  server_.release_all();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(got, 6);
}

TEST_F(ImageCacheTest, CallbacksOfGoneOwnersAndWidgetsAreSkipped) {
  const QString path = ImageCache::item_path(7);
  server_.answer(path, 200, PictureServer::png(8, Qt::blue));
  server_.set_holding(true);
  ImageCache::set_site(server_.site());
  int kept = 0, dropped = 0;
  auto* gone = new QObject();
  fetch(path, &dropped, gone);
  fetch(path, &kept);
  auto* label = new QLabel();
  auto* button = new QPushButton();
  auto* deleted = new QLabel();
  ImageCache::into(label, path);
  ImageCache::into(button, path);
  ImageCache::into(deleted, path);
  // Deleted after asking but before any answer, so the cache must notice at delivery that these
  // two are gone. All five callers share the single request.
  delete gone;
  delete deleted;
  ASSERT_TRUE(wait_requests(1));
  server_.release_all();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(label->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_FALSE(button->icon().isNull());
  delete label;
  delete button;
}

TEST_F(ImageCacheTest, DiskFilesAreCheckedAndRenewed) {
  const QString path = ImageCache::item_path(9);
  const QString file_name = ImageCache::file_of(path);
  // A corrupt file is deleted and the picture downloaded again.
  {
    QFile file(file_name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
  }
  server_.answer(path, 200, PictureServer::png());
  ImageCache::set_site(server_.site());
  int got = 0;
  fetch(path, &got);
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(got, 1);
  EXPECT_EQ(QFile(file_name).size(), PictureServer::png().size());

  // Reading an old file rewrites it (so pruning sees it as recently used); a newer one not.
  struct Case {
    double age_days;
    bool renewed;
  };
  for (const Case& c : {Case{6.9, false}, Case{7.1, true}}) {
    // Memory must be empty here, or the fetch would be answered from it and never touch the file
    // whose age is being tested.
    ImageCache::clear();
    {
      QFile file(file_name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(PictureServer::png());
    }
    const QDateTime old = QDateTime::currentDateTime().addSecs(qint64(-c.age_days * 86400));
    {
      QFile file(file_name);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    fetch(path, &got);
    const qint64 age = QFileInfo(file_name).lastModified().secsTo(QDateTime::currentDateTime());
    // A rewritten file is seconds old, one left alone is still over six days old, so 60 s
    // separates the two clearly.
    EXPECT_EQ(age < 60, c.renewed) << c.age_days;
  }
}

TEST_F(ImageCacheTest, PruneDeletesTheOldestFilesDownToTheLimit) {
  const QDateTime now = QDateTime::currentDateTime();
  write_file("a_old", 400, now.addDays(-30));
  write_file("b_tie", 300, now.addDays(-20));
  write_file("c_tie", 300, now.addDays(-20));
  write_file("d_new", 200, now.addDays(-1));
  EXPECT_EQ(ImageCache::used_bytes(), 1200);
  ImageCache::prune(1200);  // exactly the limit: nothing goes
  EXPECT_EQ(ImageCache::used_bytes(), 1200);
  // Dropping a_old leaves 800 bytes and dropping b_tie leaves 500, which is under 600, so c_tie
  // and d_new stay.
  ImageCache::prune(600);
  EXPECT_FALSE(QFile::exists(ImageCache::directory() + "/a_old"));
  EXPECT_FALSE(QFile::exists(ImageCache::directory() + "/b_tie"));  // ties by name
  EXPECT_TRUE(QFile::exists(ImageCache::directory() + "/c_tie"));
  EXPECT_EQ(ImageCache::used_bytes(), 500);
  EXPECT_EQ(ImageCache::clear(), 500);
  EXPECT_EQ(ImageCache::clear(), 0);
}

TEST_F(ImageCacheTest, StartTrimsTheDirectoryToOneHundredMebibytes) {
  cache_.reset();
  const QDateTime now = QDateTime::currentDateTime();
  const qint64 mb = 1000 * 1000;
  // f00 is the oldest and f14 the newest. Removing four files would leave 110 MB, still above
  // 104.86 MB (100 MiB), so a fifth has to go.
  for (int i = 0; i < 15; ++i)
    write_file(QStringLiteral("f%1").arg(i, 2, 10, QChar('0')), 10 * mb, now.addDays(-30 + i));
  ASSERT_EQ(ImageCache::used_bytes(), 150 * mb);
  cache_ = std::make_unique<ImageCache>();
  EXPECT_EQ(ImageCache::used_bytes(), 150 * mb);  // at the end of the frame
  loop_->step(1.0 / 60);
  EXPECT_EQ(ImageCache::used_bytes(), 100 * mb);  // five oldest gone: 100 MB <= 100 MiB
  EXPECT_FALSE(QFile::exists(ImageCache::directory() + "/f04"));
  EXPECT_TRUE(QFile::exists(ImageCache::directory() + "/f05"));

  ImageCache::clear();
  write_file("exact", ImageCache::LIMIT_BYTES, now);
  cache_ = std::make_unique<ImageCache>();
  loop_->step(1.0 / 60);
  EXPECT_EQ(ImageCache::used_bytes(), ImageCache::LIMIT_BYTES);
}

TEST_F(ImageCacheTest, The601stPictureTakesTheOldestOneOutOfMemoryOnly) {
  const QByteArray png = PictureServer::png(1);
  int got = 0;
  for (int id = 1; id <= ImageCache::MEMORY_MAX + 1; ++id) {
    QFile file(ImageCache::file_of(ImageCache::item_path(id)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    // No site is set, so the planted file is the only source and the picture is delivered during
    // the call. One-pixel pictures keep the byte bound out of play, leaving the count of 600 to
    // decide.
    fetch(ImageCache::item_path(id), &got);
    if (id == ImageCache::MEMORY_MAX) {
      EXPECT_EQ(ImageCache::memory_count(), 600);
    }
  }
  EXPECT_EQ(got, 601);
  EXPECT_EQ(ImageCache::memory_count(), ImageCache::MEMORY_MAX);
  EXPECT_FALSE(ImageCache::in_memory(ImageCache::item_path(1)));
  for (const int kept : {2, 300, 600, 601})
    EXPECT_TRUE(ImageCache::in_memory(ImageCache::item_path(kept))) << kept;
}

TEST_F(ImageCacheTest, MemoryHoldsAtMostItsBytesOldestOutFirstAndNoPictureBiggerThanThat) {
  // Pictures of 512 x 512 pixels, a mebibyte each decoded: the bytes bind long before the count.
  const auto plant = [](int id, const QByteArray& png) {
    QFile file(ImageCache::file_of(ImageCache::item_path(id)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
  };
  const QByteArray png = PictureServer::png(512);
  int got = 0;
  for (int id = 1; id <= 40; ++id) {
    plant(id, png);
    fetch(ImageCache::item_path(id), &got);
    EXPECT_LE(ImageCache::memory_bytes(), ImageCache::MEMORY_BYTES) << id;
  }
  EXPECT_EQ(got, 40);
  // Measured from a decoded picture because the bound counts decoded bytes, not the size of the
  // PNG: 512 * 512 * 4 = 1048576.
  const qint64 each = QImage::fromData(png, "PNG").sizeInBytes();
  const int fits = int(ImageCache::MEMORY_BYTES / each);
  EXPECT_EQ(ImageCache::memory_count(), fits);
  EXPECT_EQ(ImageCache::memory_bytes(), fits * each);
  // The newest pictures stay. If 32 fitted, ids 9 to 40 would be kept and 8 would be the last one
  // out. The bound must hold no more than 40 of them for these checks to work.
  EXPECT_FALSE(ImageCache::in_memory(ImageCache::item_path(40 - fits)));
  EXPECT_TRUE(ImageCache::in_memory(ImageCache::item_path(40 - fits + 1)));

  // One bigger than the whole bound is delivered, and everything kept stays.
  const int huge_side = int(std::sqrt(double(ImageCache::MEMORY_BYTES) / 4.0)) + 64;
  // At four bytes a pixel the side found above would just fill the bound, and the extra 64 pixels
  // push it over.
  plant(99, PictureServer::png(huge_side));
  fetch(ImageCache::item_path(99), &got);
  EXPECT_EQ(got, 41);
  EXPECT_FALSE(ImageCache::in_memory(ImageCache::item_path(99)));
  EXPECT_EQ(ImageCache::memory_count(), fits);
  ImageCache::drop_memory();
  EXPECT_EQ(ImageCache::memory_bytes(), 0);
}

TEST_F(ImageCacheTest, WhatIsAskedBeforeTheCacheIsMadeIsDownloadedOnceItIs) {
  cache_.reset();
  server_.answer(ImageCache::item_path(11), 200, PictureServer::png());
  ImageCache::set_site(server_.site());
  int got = 0;
  fetch(ImageCache::item_path(11), &got);
  int gone = 0;
  {
    QObject owner;
    // Asked with no live cache and an owner that dies before one is made, so this request must be
    // forgotten, while the one for item 11 waits.
    fetch(ImageCache::item_path(12), &gone, &owner);
  }
  loop_->advance(0.3);
  EXPECT_EQ(got, 0);
  EXPECT_TRUE(server_.requests().isEmpty());
  EXPECT_EQ(ImageCache::live(), nullptr);

  cache_ = std::make_unique<ImageCache>();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(got, 1);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(server_.requests().size(), 1) << "nothing for an owner that is gone";
}

}  // namespace
}  // namespace vorn::test
