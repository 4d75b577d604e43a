#pragma once

// What the server tells a character about itself and the people around it (character list,
// companion record, character sheet, online list, friend list), and the friend operations
// with the packets they cause. The operations change the world and say who must hear what;
// the server delivers it. Runs on the main thread only.

#include <QString>
#include <vector>

#include "dev_texts.h"
#include "dev_world.h"

namespace vorn {

// A text for one character, worded in the language of each of its connections.
struct DevNotice {
  int64_t character = 0;
  DevText text = DevText::FriendRequestSent;
  QString arg;
};

struct DevFriendOutcome {
  std::vector<int64_t> refresh;  // characters whose friend list changed
  std::vector<DevNotice> notices;
  int64_t new_request = 0;  // a request to announce to its addressee, 0 for none
};

class DevSocial {
 public:
  explicit DevSocial(DevWorld& world) : world_(world) {}

  // [{"character_data": [[id, name, level, location, job_class], ...]}]
  Value user_characters(const QString& login) const;
  Value companion_record(const DevCharacter& character) const;
  Value character_sheet(const DevCharacter& character) const;
  // Staff see invisible players; everyone else does not.
  Value online_list(int64_t viewer) const;
  Value friend_list(int64_t character) const;
  // The payload of "FriendRequest" for one request.
  Value friend_request(const DevFriendRequest& request) const;

  DevFriendOutcome add(int64_t from, const QString& name);
  DevFriendOutcome reply(int64_t me, int64_t request_id, bool accept);
  DevFriendOutcome remove(int64_t me, int64_t friend_id);
  DevFriendOutcome cancel(int64_t me, int64_t request_id);

 private:
  Value _person(const DevCharacter& c) const;  // name, job_class, level, look
  void _befriend(int64_t a, int64_t b, DevFriendOutcome& out);

  DevWorld& world_;
};

}  // namespace vorn
