// The words the service answers with: which language a request gets, and
// that every message and field label exists in each language.
#include "messages.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace brivane {
namespace {

const char* name(Language l) { return l == Language::Turkish ? "Turkish" : "English"; }

TEST(Languages, AcceptLanguagePicksTheBestLanguageTheServiceSpeaks)
{
  const Language en = Language::English, tr = Language::Turkish;
  const std::pair<const char*, Language> cases[] = {
      // No header, or nothing usable in it
      {"", en},
      {"   ", en},
      {",,;;,", en},
      {"=;q=1", en},
      {"\xff\xfe", en},
      {"tr-", en},
      {"-tr", en},
      {"turkish", en},
      {"trk", en},
      {"t r", en},
      // Plain and regional tags, in any case and either separator
      {"tr", tr},
      {"tr-TR", tr},
      {"TR-tr", tr},
      {"tr_TR", tr},
      {"tr-Latn-TR", tr},
      {"en", en},
      {"en-US", en},
      {"de", en},
      {" \ttr \t", tr},
      // The order decides only between equal qualities
      {"tr, en", tr},
      {"en, tr", en},
      {"en-GB,en;q=0.9,tr;q=0.8", en},
      {"tr-TR,tr;q=0.9,en-US;q=0.8,en;q=0.7", tr},
      {"en;q=0.5, tr;q=0.8", tr},
      {"en;q=0.8, tr;q=0.8", en},
      {"tr;q=0.8, en;q=0.8", tr},
      {"tr;q=1.0, en", tr},
      {"en;q=0.001, tr;q=0.002", tr},
      {"tr ; q=0.7 , en ; q=0.6", tr},
      {"tr;Q=0.9, en;q=0.5", tr},
      // A language the service does not speak hands over to the next choice
      {"de, tr;q=0.5", tr},
      {"de-DE,de;q=0.9,tr;q=0.1", tr},
      {"fr;q=0.9, de;q=0.8", en},
      // q=0 refuses a language
      {"tr;q=0", en},
      {"tr;q=0.000, en;q=0.1", en},
      {"tr;q=0, de", en},
      // "*" is any language: English, the one the service falls back on
      {"*", en},
      {"tr;q=0.5, *;q=0.9", en},
      {"*;q=0.5, tr;q=0.9", tr},
      // A malformed weight drops its entry, not the header
      {"tr;q=abc", en},
      {"tr;q=1.5", en},
      {"tr;q=1.001", en},
      {"tr;q=0.1234", en},
      {"tr;q=", en},
      {"tr;q=-1", en},
      {"tr;q=2, en", en},
      {"tr;q=abc, tr-TR;q=0.3", tr},
      {"en;q=x, tr;q=0.2", tr},
      // Parameters other than the weight mean nothing
      {"tr;level=1", tr},
  };
  for (const auto& [header, expected] : cases)
    EXPECT_EQ(languageOfAcceptLanguage(header), expected)
        << "\"" << header << "\" should be " << name(expected);
}

TEST(Languages, StoredLanguageTags)
{
  const std::pair<const char*, Language> cases[] = {
      {"tr", Language::Turkish},    {"TR", Language::Turkish},  {"tr-TR", Language::Turkish},
      {"tr_TR", Language::Turkish}, {"en", Language::English},  {"en-US", Language::English},
      {"de", Language::English},    {"", Language::English},    {"tr-", Language::English},
      {"trk", Language::English},
  };
  for (const auto& [tag, expected] : cases)
    EXPECT_EQ(languageOfTag(tag), expected) << "\"" << tag << "\"";
  // What a sign-up stores reads back as the same language.
  for (Language l : {Language::English, Language::Turkish})
    EXPECT_EQ(languageOfTag(languageCode(l)), l);
}

// The {n} placeholders of a message's words.
std::multiset<std::string> placeholders(std::string_view words)
{
  std::multiset<std::string> out;
  for (std::size_t i = 0; i + 2 < words.size(); ++i)
    if (words[i] == '{' && std::isdigit(static_cast<unsigned char>(words[i + 1])) && words[i + 2] == '}')
      out.insert(std::string(words.substr(i, 3)));
  return out;
}

TEST(Messages, EveryMessageIsWordedInBothLanguagesWithTheSameArguments)
{
  for (int i = 0; i < static_cast<int>(Msg::Count_); ++i) {
    const auto m = static_cast<Msg>(i);
    const std::string_view english = messageTemplate(m, Language::English);
    const std::string_view turkish = messageTemplate(m, Language::Turkish);
    EXPECT_FALSE(english.empty()) << "message " << i;
    EXPECT_FALSE(turkish.empty()) << "message " << i;
    EXPECT_NE(english, turkish) << "message " << i << " is not translated";
    EXPECT_EQ(placeholders(english), placeholders(turkish)) << english << " / " << turkish;
    // A person reads them: whole sentences, no quoted internal names.
    for (std::string_view words : {english, turkish}) {
      EXPECT_EQ(words.back(), '.') << words;
      EXPECT_EQ(words.find('"'), std::string_view::npos) << words;
      EXPECT_EQ(words.find('_'), std::string_view::npos) << words;
    }
  }
}

TEST(Messages, EveryFieldHasALabelInBothLanguagesAndNoneIsItsKey)
{
  ASSERT_FALSE(field::all().empty());
  for (const Field* f : field::all()) {
    for (Language l : {Language::English, Language::Turkish}) {
      const std::string_view label = f->label(l);
      ASSERT_FALSE(label.empty()) << f->key;
      EXPECT_NE(label, f->key);
      EXPECT_EQ(label.find('_'), std::string_view::npos) << label;
      // Labels open the sentences they are in.
      EXPECT_FALSE(std::islower(static_cast<unsigned char>(label[0]))) << label;
    }
  }
  // A field's words in a sentence, and a list of choices by their labels.
  const Text status(Msg::NotOneOf, {&field::status, Text::Choices{&choice::pending, &choice::paid, &choice::canceled}});
  EXPECT_EQ(status.in(Language::English), "Status must be one of: Pending, Paid, Canceled.");
  EXPECT_EQ(status.in(Language::Turkish), "Durum şunlardan biri olmalı: Beklemede, Ödendi, İptal edildi.");
  const Text tooLong(Msg::TooLong, {&field::hourlyRate, std::int64_t{16}});
  EXPECT_EQ(tooLong.in(Language::English), "Hourly rate is too long (at most 16 characters).");
  EXPECT_EQ(tooLong.in(Language::Turkish), "Saatlik ücret çok uzun (en fazla 16 karakter).");
}

} // namespace
} // namespace brivane
