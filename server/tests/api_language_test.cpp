// Refusals over HTTPS in the asker's language: a signed-in user's stored
// language, else the request's Accept-Language; fields named by their label.
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace brivane::test {
namespace {
namespace json = boost::json;

// Compares refusal texts word for word in English and Turkish. The requests go through one helper
// that can set or leave out Accept-Language, and the fixture signs up a fresh account in each
// language before every test. A table of refused requests is run once per language: for signed-in
// cases the header names the other language, so the stored one has to win, and for anonymous cases
// the header decides. The remaining tests cover what sign-up stores, how the header is read, and a
// change of the stored language.
const char* const kEnglish = "en-US,en;q=0.9";
const char* const kTurkish = "tr-TR,tr;q=0.9";

// Takes the path without its "/api" prefix and the body as raw text, so that malformed or
// non-object JSON can be sent as well.
HttpResult send(TestServer& server, const std::string& method, const std::string& path, const std::string& body,
                const std::string& token, const std::string& acceptLanguage)
{
  std::map<std::string, std::string> headers;
  // An empty string leaves the header out altogether, which is how a client without a language
  // preference is imitated.
  if (!acceptLanguage.empty())
    headers["Accept-Language"] = acceptLanguage;
  return server.client().request(method, "/api" + path, body, token, headers);
}

// Signs up with the given Accept-Language and signs in (with none).
Account signUpIn(TestServer& server, const std::string& hint, const std::string& acceptLanguage)
{
  // The address is new for each call, because signing up a registered one is refused with 409.
  Account a{uniqueEmail(hint), "correct horse 1", {}, 0};
  const json::object registration{
      {"email", a.email}, {"password", a.password}, {"password_confirmation", a.password}, {"name", ""}};
  HttpResult r = send(server, "POST", "/register", json::serialize(registration), {}, acceptLanguage);
  // Throws because gtest's ASSERT macros cannot be used in a function that returns a value; gtest
  // reports the exception as a failure of the running test.
  if (r.status != 200)
    throw std::runtime_error("register failed: " + r.body);
  // The login carries no header, so a language found on the account later comes from the sign-up.
  r = send(server, "POST", "/login", json::serialize(json::object{{"email", a.email}, {"password", a.password}}),
           {}, {});
  if (r.status != 200)
    throw std::runtime_error("login failed: " + r.body);
  a.token = std::string(r.json().at("token").as_string());
  return a;
}

// Reads the language back from the user's profile, again without a header, so that the request
// itself gives no hint.
std::string storedLanguage(TestServer& server, const Account& a)
{
  const HttpResult r = send(server, "GET", "/user", {}, a.token, {});
  return std::string(r.json().at("data").at("language").as_string());
}

class SpokenRefusals : public ::testing::Test {
protected:
  // Runs before each test, so the test that switches the English account to Turkish does not
  // affect the others.
  void SetUp() override
  {
    english = signUpIn(server, "english", kEnglish);
    turkish = signUpIn(server, "turkish", kTurkish);
  }
  TestServer& server = TestServer::shared();
  Account english, turkish;
};

TEST_F(SpokenRefusals, SignUpStoresTheLanguageItWasAskedIn)
{
  // The first two accounts cover the supported languages. The two below, one without a header and
  // one asking for German, must both fall back to English.
  EXPECT_EQ(storedLanguage(server, english), "en");
  EXPECT_EQ(storedLanguage(server, turkish), "tr");
  const Account silent = signUpIn(server, "silent", "");
  EXPECT_EQ(storedLanguage(server, silent), "en");
  const Account german = signUpIn(server, "german", "de-DE,de;q=0.9");
  EXPECT_EQ(storedLanguage(server, german), "en");
}

TEST_F(SpokenRefusals, RefusalsSpeakTheAskersLanguageAndNameFieldsByTheirLabel)
{
  // Already registered by the fixture, so signing it up again must give the 409 case below.
  const std::string taken = english.email;
  struct Case {
    bool signedIn; // answered in the user's stored language, whatever the header says
    std::string method, path;
    std::string body;
    unsigned status;
    // The order of the texts counts, as they are compared one by one and joined. Some rows also
    // fix which checks come first: a log with -1 seconds and an unknown project reports just the
    // duration, while the same project with 60 seconds is reported as not found. The note of 10001
    // characters is one over the limit.
    std::vector<std::string> english, turkish; // the "errors" of a 422 (the message is them in a row), else the message
  } cases[] = {
      {true, "POST", "/projects", R"({"name": "P", "fields": [{"key": "hourly_rate", "value": "lots"}]})", 422,
       {"Hourly rate must be a number."},
       {"Saatlik ücret bir sayı olmalı."}},
      {true, "POST", "/export-log-data-project", R"({"project_id": 1, "start_date": "2024-5-1", "end_date": "2024-4-1"})",
       422,
       {"The start date must not be after the end date."},
       {"Başlangıç tarihi bitiş tarihinden sonra olamaz."}},
      {true, "POST", "/clients", R"({"name": "  "})", 422, {"Name is required."}, {"Ad boş bırakılamaz."}},
      {true, "POST", "/clients", R"({"name": "A", "private_note": ")" + std::string(10001, 'n') + R"("})", 422,
       {"Note is too long (at most 10000 characters)."},
       {"Not çok uzun (en fazla 10000 karakter)."}},
      {true, "POST", "/transactions", R"({"price": 1, "currency_id": 1, "status": "Lost", "date": "2024-1-1"})", 422,
       {"Status must be one of: Pending, Paid, Canceled."},
       {"Durum şunlardan biri olmalı: Beklemede, Ödendi, İptal edildi."}},
      {true, "POST", "/transactions", R"({"price": "1,5", "status": "Paid", "date": "5.3.2024"})", 422,
       {"Amount must be a number.", "Currency is required.", "Date must be a valid date, such as 2024-03-05."},
       {"Tutar bir sayı olmalı.", "Para birimi boş bırakılamaz.", "Tarih geçerli bir tarih olmalı (örneğin 2024-03-05)."}},
      {true, "POST", "/transactions",
       R"({"price": 1, "currency_id": 999999, "project_id": 987654321, "status": "Paid", "date": "2024-1-1"})", 422,
       {"The selected currency is not known.", "The selected project was not found."},
       {"Seçilen para birimi tanınmıyor.", "Seçilen proje bulunamadı."}},
      {true, "POST", "/logs", R"({"project_id": 987654321, "second": -1, "date": "2024-1-1"})", 422,
       {"Duration must be between 0 and 87840 hours."},
       {"Süre 0 ile 87840 saat arasında olmalı."}},
      {true, "POST", "/logs", R"({"project_id": 987654321, "second": 60, "date": "2024-1-1", "title": "Work"})", 422,
       {"The selected project was not found."},
       {"Seçilen proje bulunamadı."}},
      {true, "POST", "/projects",
       R"({"name": "", "start_date": "2024-02-30T00:00:00.000", "hourly_rate": "x", "client_id": "one"})", 422,
       {"Project name is required.", "Client must be a whole number.",
        "Start date must be a valid date, such as 2024-03-05.", "Hourly rate must be a number."},
       {"Proje adı boş bırakılamaz.", "Müşteri tam sayı olmalı.", "Başlangıç tarihi geçerli bir tarih olmalı (örneğin 2024-03-05).",
        "Saatlik ücret bir sayı olmalı."}},
      {true, "GET", "/clients/987654321", "", 404, {"Record not found."}, {"Kayıt bulunamadı."}},
      {true, "DELETE", "/logs/987654321", "", 404, {"Record not found."}, {"Kayıt bulunamadı."}},
      {true, "POST", "/feature-suggestion/create", R"({"title": "ab", "description": "A long enough description"})",
       422, {"Title needs at least 3 characters."}, {"Başlık en az 3 karakter olmalı."}},
      {true, "POST", "/feature-suggestion/vote", R"({"feature_suggestion_id": 987654321})", 404,
       {"This suggestion does not exist."}, {"Bu öneri bulunamadı."}},
      {true, "POST", "/new-password-create", R"({"password": "12345"})", 422,
       {"Password needs at least 6 characters."}, {"Şifre en az 6 karakter olmalı."}},
      {true, "POST", "/set-user-fields", R"({"fields": [{"key": "language", "value": "klingon!"}]})", 422,
       {"Language must be a language code such as en or tr."}, {"Dil, en ya da tr gibi bir dil kodu olmalı."}},
      {true, "POST", "/set-user-fields", R"({"fields": [{"key": "email", "value": "x@y.z"}]})", 422,
       {"Only the language and the name can be changed here.", "Language is required."},
       {"Burada yalnızca dil ve ad değiştirilebilir.", "Dil boş bırakılamaz."}},
      {true, "POST", "/clients", "[1]", 400, {"The request body must be a JSON object."},
       {"İsteğin gövdesi bir JSON nesnesi olmalı."}},

      {false, "POST", "/register", R"({"email": "not-an-address", "password": "secret1"})", 422,
       {"Please enter a valid e-mail address."}, {"Lütfen geçerli bir e-posta adresi girin."}},
      {false, "POST", "/register", R"({"password": "12345"})", 422,
       {"E-mail address is required.", "Password needs at least 6 characters."},
       {"E-posta adresi boş bırakılamaz.", "Şifre en az 6 karakter olmalı."}},
      {false, "POST", "/register",
       R"({"email": ")" + uniqueEmail() + R"(", "password": "secret1", "password_confirmation": "secret2"})", 422,
       {"The passwords do not match."}, {"Şifreler eşleşmiyor."}},
      {false, "POST", "/register", R"({"email": ")" + taken + R"(", "password": "secret1"})", 409,
       {"This e-mail address is already registered."}, {"Bu e-posta adresi zaten kayıtlı."}},
      // The account's own language would tell that the address is registered.
      {false, "POST", "/login", R"({"email": ")" + turkish.email + R"(", "password": "wrong one"})", 401,
       {"The e-mail address or the password is wrong."}, {"E-posta adresi ya da şifre yanlış."}},
      {false, "POST", "/login", R"({"email": ")" + english.email + R"(", "password": "wrong one"})", 401,
       {"The e-mail address or the password is wrong."}, {"E-posta adresi ya da şifre yanlış."}},
      {false, "POST", "/verify-reset-password", R"({"email": ")" + turkish.email + R"(", "otp": "000000"})", 422,
       {"The code is wrong or has expired. Please ask for a new one."},
       {"Kod yanlış ya da süresi dolmuş. Lütfen yeni bir kod isteyin."}},
      {false, "POST", "/verify-reset-password", R"({"email": "a@b.c"})", 422, {"Code is required."},
       {"Kod boş bırakılamaz."}},
      {false, "GET", "/user", "", 401, {"Please sign in."}, {"Lütfen giriş yapın."}},
      {false, "PATCH", "/clients", "{}", 405, {"This address does not accept PATCH."},
       {"Bu adres PATCH isteklerini kabul etmiyor."}},
      {false, "GET", "/nothing", "", 404, {"There is nothing at this address."}, {"Bu adreste hiçbir şey yok."}},
      {false, "GET", "/exports/abc/file.csv", "", 404, {"This download address is unknown or has expired."},
       {"Bu indirme adresi bilinmiyor ya da süresi dolmuş."}},
  };
  // Each case is sent twice, once per language. This works because all of them are refused: even
  // the sign-up with an unused address creates no account, so the second run meets the same state
  // as the first.
  for (const Case& c : cases) {
    for (const Language language : {Language::English, Language::Turkish}) {
      const bool inTurkish = language == Language::Turkish;
      // A signed-in request carries the other language's header: the stored one must win.
      const Account* user = !c.signedIn ? nullptr : inTurkish ? &turkish : &english;
      // Signed in, Turkish expected: true == true picks the English header. Signed in, English
      // expected: true == false picks the Turkish one. For anonymous cases the comparison turns
      // round, so the header matches the expected language.
      const std::string header = c.signedIn == inTurkish ? kEnglish : kTurkish;
      const HttpResult r = send(server, c.method, c.path, c.body, user ? user->token : "", header);
      const std::vector<std::string>& expected = inTurkish ? c.turkish : c.english;
      const std::string where = c.method + " " + c.path + " in " + (inTurkish ? "Turkish" : "English");
      // Ends the whole test on a wrong status, since the checks below read the body of the
      // expected refusal.
      ASSERT_EQ(r.status, c.status) << where << ": " << r.body;
      const json::value answer = r.json();
      const json::object& body = answer.as_object();
      // Puts a space before each text but the first: "Amount must be a number." and "Currency is
      // required." become "Amount must be a number. Currency is required."
      std::string joined;
      for (const std::string& e : expected)
        joined += (joined.empty() ? "" : " ") + e;
      EXPECT_EQ(r.message(), joined) << where;
      // The shape the desktop client reads: "message", and for invalid input
      // every problem in "errors" (a wrong reset code is a single message).
      if (c.status == 422 && c.path != "/verify-reset-password")
        ASSERT_TRUE(body.contains("errors")) << where;
      // Other statuses may leave the list out, but where it is present it must hold exactly the
      // expected texts in the same order.
      if (body.contains("errors")) {
        json::array want;
        for (const std::string& e : expected)
          want.emplace_back(e);
        EXPECT_EQ(body.at("errors"), want) << where;
      }
    }
  }
}

TEST_F(SpokenRefusals, AnonymousRefusalsFollowTheAcceptLanguageHeader)
{
  // The rows cover upper and lower case, regions and weights. With "en;q=0.3, tr-TR;q=0.7" the
  // higher weight wins, so Turkish is used. In "de, tr;q=0.5" German ranks first but is not
  // offered, so Turkish follows. "tr;q=0" rules Turkish out, and an unreadable header, like an
  // empty one, ends in English.
  const std::pair<std::string, const char*> cases[] = {
      {"", "Please sign in."},
      {"tr", "Lütfen giriş yapın."},
      {"TR-tr", "Lütfen giriş yapın."},
      {"en;q=0.3, tr-TR;q=0.7", "Lütfen giriş yapın."},
      {"tr;q=0.3, en;q=0.7", "Please sign in."},
      {"de, tr;q=0.5", "Lütfen giriş yapın."},
      {"tr;q=0", "Please sign in."},
      {"fr-FR", "Please sign in."},
      {"%%%garbage;;q=", "Please sign in."},
  };
  for (const auto& [header, message] : cases) {
    // No token is sent, so there is no stored language and the header alone can decide.
    const HttpResult r = send(server, "GET", "/clients", {}, {}, header);
    EXPECT_EQ(r.status, 401u);
    EXPECT_EQ(r.message(), message) << "Accept-Language: " << header;
  }
  // A token that names no session is not a user whose language is known.
  EXPECT_EQ(send(server, "GET", "/clients", {}, "no-such-token", "tr").message(), "Lütfen yeniden giriş yapın.");
}

TEST_F(SpokenRefusals, AUsersNewLanguageAppliesFromTheNextRequest)
{
  // The same invalid body is sent before and after the change, with the same token and header, so
  // a different text can come only from the stored language.
  const std::string bad = R"({"name": "P", "hourly_rate": "lots"})";
  EXPECT_EQ(send(server, "POST", "/projects", bad, english.token, kEnglish).message(), "Hourly rate must be a number.");
  const HttpResult set = send(server, "POST", "/set-user-fields",
                              R"({"fields": [{"key": "language", "value": "tr"}]})", english.token, kEnglish);
  // Without this change the Turkish texts expected below could not appear, so a failure stops the
  // test here.
  ASSERT_EQ(set.status, 200u) << set.body;
  EXPECT_EQ(send(server, "POST", "/projects", bad, english.token, kEnglish).message(),
            "Saatlik ücret bir sayı olmalı.");
  // Successes the client may log speak it too.
  const auto id = dataId(send(server, "POST", "/clients", R"({"name": "C"})", english.token, kEnglish));
  // The header still asks for English, so a Turkish confirmation shows that successful answers use
  // the stored language too.
  EXPECT_EQ(send(server, "DELETE", "/clients/" + std::to_string(id), {}, english.token, kEnglish).message(),
            "Müşteri silindi.");
}

} // namespace
} // namespace brivane::test
