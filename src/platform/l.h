#pragma once

// The interface speaks Russian or English. Every text is written in Russian in the code and
// passes through L::t, which looks up its English version in the packaged table
// (":/data/i18n_en.json") while the language is "en". Callers translate the Russian pattern
// first and fill in "%s" / "%d" afterwards, so one entry serves every value.
//
// Interface thread only, like every widget that shows the texts.

#include <QString>

namespace vorn {

class L {
 public:
  static constexpr const char* TABLE_PATH = ":/data/i18n_en.json";

  // "ru" or "en". On first use reads "ui"/"language" from app.cfg (default "ru") and keeps it;
  // a stored code other than "ru" or "en" counts as "ru".
  static QString current();
  // The English text when the language is "en" and the table has it; otherwise the text itself.
  static QString t(const char* text);
  static QString t(const QString& text);
  // Replaces the kept code (does not write app.cfg; Connection stores it).
  static void set_language(const QString& code);
  // Russian writes a decimal comma: "1.5" -> "1,5"; English leaves the text unchanged.
  static QString decimal(const QString& number_text);
  // Packaged data in English: "data/location_names.json" -> "data/location_names_en.json".
  static QString data_path(const QString& path);

  // Tests: forget the kept language and the loaded table; the table is read from table_path.
  static void reset(const QString& table_path = TABLE_PATH);
};

}  // namespace vorn
