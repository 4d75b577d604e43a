/*
 * Builds a fixed list of sample messages around the listener's name and picks one by an index that
 * may be any integer.
 */
#include "dev_chatter.h"

namespace vorn {

QStringList DevChatter::lines(const QString& listener) {
  const QString tag = "@" + listener;
  return {
      "Смотри, что выпало: <item=4001,0,0,0,0,0,1>Карта Поринга</item> :ky_love:",
      "Гайд по квесту тут: https://wiki.vornwiki.ru/Письмо_старосты.",
      "Халява, заходи! http://free-zeny.example/get?ref=77 :ky_evil:",
      tag + ", продашь <item=501,0,0,0,0,0,1>Красное зелье</item>? Дам 50z :ky_coin:",
      "Ха-ха :ky_laugh::ky_laugh: ну ты даёшь",
      "Собираемся у фонтана (карта: www.vorn-online.ru/map) :ky_gg:",
      "Мой нож: <item=1201,0,0,0,0,0,1>Нож</item>, три слота!",
      "Пиши на почту aria@mail.example, отвечу вечером :ky_sleep:",
      "Эта ссылка не та, за что себя выдаёт: https://vorn-online.ru:x@evil.example/login",
  };
}

QString DevChatter::line(int index, const QString& listener) {
  const QStringList all = lines(listener);
  const int n = int(all.size());
  // In C++ the remainder takes the sign of the dividend, so n is added before the second modulo:
  // with nine lines, index -1 gives -1, then 8, the last line.
  return all[((index % n) + n) % n];
}

}  // namespace vorn
