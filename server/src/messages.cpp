/*
 * Works out which of two languages, English or Turkish, a client is to be answered in, and holds
 * the words of the answers in both. A language tag or an Accept-Language header is reduced to a
 * Language, with English as the result whenever nothing usable is found. A Text carries a Msg and
 * its arguments without any words; Text::in picks the template for the language from kWords and
 * puts the arguments in, so one Text can be written in either language. Fields and choices are
 * shared constants that arguments point to, each with its own label per language. kWords is
 * indexed by the value of Msg, so its rows and the enum must change together, which a
 * static_assert enforces.
 */
#include "messages.hpp"

#include "text.hpp"

#include <array>
#include <cctype>

namespace brivane {

namespace {

// The cast matters: the <cctype> functions are undefined for negative values, and a byte of a
// non-ASCII character is negative where char is signed.
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A language tag as browsers and our clients write it: a primary subtag of
// 1 to 8 letters, then subtags of 1 to 8 letters or digits, joined by "-"
// (or "_", as POSIX locale names are).
bool isLanguageTag(std::string_view tag)
{
  // Each round takes the part from start up to the next separator. For "tr-TR" the parts are "tr"
  // and "TR"; the first may hold letters only, the later ones digits too, so "es-419" passes and
  // "419-es" does not.
  std::size_t start = 0;
  bool primary = true;
  for (;;) {
    std::size_t end = start;
    while (end < tag.size() && tag[end] != '-' && tag[end] != '_')
      ++end;
    const std::string_view part = tag.substr(start, end - start);
    // An empty part covers the empty tag, a leading separator and a doubled one. It also catches a
    // trailing one: after "tr-" start equals the size, substr gives an empty view there instead of
    // throwing, and the tag is refused.
    if (part.empty() || part.size() > 8)
      return false;
    for (char c : part)
      if (primary ? !isAlpha(c) : !isAlnum(c))
        return false;
    // Reaching the end of the tag is the only way to succeed. It is tested after the checks so
    // that the last part is checked as well.
    if (end == tag.size())
      return true;
    primary = false;
    start = end + 1;
  }
}

// Without a separator find_first_of returns npos, and substr then yields the whole tag, so "tr"
// gives "tr" just as "tr-TR" does.
std::string_view primarySubtag(std::string_view tag) { return tag.substr(0, tag.find_first_of("-_")); }

// Compares byte by byte, which is enough for language tags; it does not fold the case of
// multi-byte UTF-8 letters.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// qvalue = ( "0" [ "." 0*3DIGIT ] ) / ( "1" [ "." 0*3("0") ] ), in thousandths.
bool parseQuality(std::string_view text, int& thousandths)
{
  // The output is written only on success, so after a false return the caller's value is what it
  // was before.
  if (text.empty() || (text[0] != '0' && text[0] != '1'))
    return false;
  const bool one = text[0] == '1';
  int value = one ? 1000 : 0;
  if (text.size() == 1) {
    thousandths = value;
    return true;
  }
  // At most five characters means at most three decimals, so scale is 100, 10 and 1 for the digits
  // and is never used as 0. A bare point, as in "0." or "1.", is allowed by the grammar and passes
  // with no digits to add.
  if (text[1] != '.' || text.size() > 5)
    return false;
  int scale = 100;
  // For "0.85" the value grows from 0 to 800 and then 850. After a leading 1 only zeros may
  // follow, so "1.000" gives 1000 and "1.5" is refused; the result stays within 0 to 1000.
  for (char c : text.substr(2)) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || (one && c != '0'))
      return false;
    value += (c - '0') * scale;
    scale /= 10;
  }
  thousandths = value;
  return true;
}

} // namespace

// Never fails: an empty or malformed tag and a language other than Turkish all give English. The
// primary subtag is compared as a whole, so "TR" and "tr_TR" are Turkish while "tur" is not. A
// POSIX name with an encoding, such as "tr_TR.UTF-8", is no valid tag here because of the point,
// and gives English.
Language languageOfTag(std::string_view tag)
{
  tag = trimSpaces(tag);
  if (!isLanguageTag(tag))
    return Language::English;
  return equalsIgnoringCase(primarySubtag(tag), "tr") ? Language::Turkish : Language::English;
}

// Goes through the entries once and keeps the best one so far. For "de, tr;q=0.8, en;q=0.5", "de"
// is skipped, Turkish is taken at 800 and English at 500 does not beat it, so the answer is
// Turkish. An empty header, or one without a usable entry, gives English.
Language languageOfAcceptLanguage(std::string_view header)
{
  Language best = Language::English;
  int bestQuality = 0; // an entry must beat it: q=0 means "not this one"
  while (!header.empty()) {
    const std::size_t comma = header.find(',');
    const std::string_view entry = header.substr(0, comma);
    // The rest is cut off before the entry is looked at, so each continue below moves on to the
    // next entry and the loop ends.
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);

    const std::size_t semicolon = entry.find(';');
    const std::string_view range = trimSpaces(entry.substr(0, semicolon));
    // An entry without a weight counts as q=1, the highest there is.
    int quality = 1000;
    // An empty range comes from stray commas, as in "tr,,en"; such an entry is passed over without
    // affecting its neighbours.
    bool valid = !range.empty();
    std::string_view params = semicolon == std::string_view::npos ? std::string_view() : entry.substr(semicolon + 1);
    // Stops at the first malformed weight, since valid then turns false. If an entry has several
    // well-formed weights, the last one counts.
    while (valid && !params.empty()) {
      const std::size_t next = params.find(';');
      const std::string_view param = trimSpaces(params.substr(0, next));
      params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
      if (param.size() >= 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=')
        valid = parseQuality(param.substr(2), quality);
      // Other parameters mean nothing for a language; an entry with a
      // malformed weight is ignored as a whole.
    }
    if (!valid)
      continue;

    // Left without a value on purpose: every branch below either sets it or skips the entry. A new
    // branch must do one of the two.
    Language language;
    // The wildcard has to be tested before isLanguageTag, which would refuse "*" because it is not
    // a letter.
    if (range == "*")
      language = Language::English; // any language: the one the service falls back on
    else if (!isLanguageTag(range))
      continue;
    else if (equalsIgnoringCase(primarySubtag(range), "tr"))
      language = Language::Turkish;
    else if (equalsIgnoringCase(primarySubtag(range), "en"))
      language = Language::English;
    else
      continue; // a language the service does not speak: the next choice decides
    // Strictly greater, so among equal weights the earlier entry wins: "tr, en" gives Turkish and
    // "en, tr" gives English. It also keeps q=0 out, so "tr;q=0" alone leaves English.
    if (quality > bestQuality) {
      best = language;
      bestQuality = quality;
    }
  }
  return best;
}

// These codes can be read back with languageOfTag, which turns "tr" and "en" into the same two
// languages.
std::string_view languageCode(Language language) { return language == Language::Turkish ? "tr" : "en"; }

// --- the fields --------------------------------------------------------------

namespace field {
// Each entry is a key followed by the English and the Turkish label. Keys are not unique across
// the table: "name", "email" and "title" each belong to several fields whose labels may differ, so
// a key alone does not identify a Field.
const Field email{"email", "E-mail address", "E-posta adresi"};
const Field password{"password", "Password", "Şifre"};
const Field passwordConfirmation{"password_confirmation", "Password confirmation", "Şifre tekrarı"};
const Field userName{"name", "Name", "Ad"};
const Field resetCode{"otp", "Code", "Kod"};
const Field language{"language", "Language", "Dil"};

const Field clientName{"name", "Name", "Ad"};
const Field whatsapp{"whatsapp", "WhatsApp", "WhatsApp"};
const Field clientEmail{"email", "E-mail", "E-posta"};
const Field phone{"phone", "Phone", "Telefon"};
const Field twitter{"twitter", "Twitter", "Twitter"};
const Field linkedin{"linkedin", "LinkedIn", "LinkedIn"};
const Field instagram{"instagram", "Instagram", "Instagram"};
const Field note{"private_note", "Note", "Not"};

const Field projectName{"name", "Project name", "Proje adı"};
const Field client{"client_id", "Client", "Müşteri"};
const Field startDate{"start_date", "Start date", "Başlangıç tarihi"};
const Field endDate{"end_date", "End date", "Bitiş tarihi"};
const Field hourlyRate{"hourly_rate", "Hourly rate", "Saatlik ücret"};
const Field totalBudget{"total_budget", "Total budget", "Toplam bütçe"};
const Field currency{"currency", "Currency", "Para birimi"};
const Field currencySymbol{"currency_symbol", "Currency symbol", "Para birimi simgesi"};
const Field status{"status", "Status", "Durum"};

const Field amount{"price", "Amount", "Tutar"};
const Field currencyId{"currency_id", "Currency", "Para birimi"};
const Field project{"project_id", "Project", "Proje"};
const Field date{"date", "Date", "Tarih"};
const Field transactionName{"name", "Title", "Başlık"};

const Field duration{"second", "Duration", "Süre"};
const Field workNote{"title", "Work note", "Çalışma notu"};

const Field roundingMode{"rounding_mode", "Rounding", "Yuvarlama"};
const Field roundingMinutes{"rounding_minutes", "Rounding interval", "Yuvarlama aralığı"};
const Field roundingScope{"rounding_scope", "Rounding scope", "Yuvarlama kapsamı"};
const Field billableDefault{"billable_default", "Billable by default", "Varsayılan olarak faturalanır"};
const Field billable{"billable", "Billable", "Faturalanır"};

const Field suggestionTitle{"title", "Title", "Başlık"};
const Field suggestionDescription{"description", "Description", "Açıklama"};
const Field suggestion{"feature_suggestion_id", "Suggestion", "Öneri"};

// Lists the fields above by hand. Nothing checks it for completeness, so a field added to this
// namespace must be added here too.
std::span<const Field* const> all()
{
  // Static because the returned span only refers to the array, which must outlive the call.
  static const Field* const fields[] = {
      &email,       &password,   &passwordConfirmation, &userName,        &resetCode,      &language,
      &clientName,  &whatsapp,   &clientEmail,          &phone,           &twitter,        &linkedin,
      &instagram,   &note,       &projectName,          &client,          &startDate,      &endDate,
      &hourlyRate,  &totalBudget, &currency,            &currencySymbol,  &status,         &amount,
      &currencyId,  &project,    &date,                 &transactionName, &duration,       &workNote,
      &roundingMode, &roundingMinutes, &roundingScope, &billableDefault, &billable,
      &suggestionTitle, &suggestionDescription, &suggestion};
  return fields;
}
} // namespace field

namespace choice {
// The value comes first, then the word for it in English and in Turkish. For these the English
// word equals the value, and only the Turkish one differs.
const Choice active{"Active", "Active", "Aktif"};
const Choice passive{"Passive", "Passive", "Pasif"};
const Choice pending{"Pending", "Pending", "Beklemede"};
const Choice paid{"Paid", "Paid", "Ödendi"};
const Choice canceled{"Canceled", "Canceled", "İptal edildi"};

// The value first: a client that sent a wrong one learns the right word.
const Choice roundNone{"none", "none (every minute)", "none (her dakika)"};
const Choice roundUp{"up", "up", "up (yukarı)"};
const Choice roundNearest{"nearest", "nearest", "nearest (en yakın)"};
const Choice roundDown{"down", "down", "down (aşağı)"};
// The minutes are text like every other choice, so that they can be joined into the same kind of
// list.
const Choice minutes1{"1", "1", "1"};
const Choice minutes5{"5", "5", "5"};
const Choice minutes6{"6", "6", "6"};
const Choice minutes10{"10", "10", "10"};
const Choice minutes15{"15", "15", "15"};
const Choice minutes30{"30", "30", "30"};
const Choice minutes60{"60", "60", "60"};
const Choice scopeEntry{"entry", "entry (each work log)", "entry (her çalışma kaydı)"};
const Choice scopeTotal{"total", "total (the sum of a group)", "total (bir grubun toplamı)"};
} // namespace choice

namespace recordKind {
// The English words are plural and the Turkish ones singular, because a Turkish noun stays
// singular after a number. In a sentence such as QuotaRecords this reads "500 clients" and "500
// müşteri".
const Choice clients{"clients", "clients", "müşteri"};
const Choice projects{"projects", "projects", "proje"};
const Choice transactions{"transactions", "transactions", "işlem"};
const Choice workLogs{"logs", "work logs", "çalışma kaydı"};
const Choice suggestions{"suggestions", "suggestions", "öneri"};
} // namespace recordKind

// --- the messages ------------------------------------------------------------

namespace {

// The two templates of a row are filled from the same arguments, so {0} and {1} must mean the same
// thing in both, though they may stand in a different order. The message member serves the order
// check; lookups go by position.
struct Words {
  Msg message;
  std::string_view english;
  std::string_view turkish;
};

// In the order of Msg (checked below). A field's label opens the sentence
// where it appears, so that the Turkish needs no suffix on it.
constexpr Words kWords[] = {
    {Msg::MalformedFieldList, "The request could not be read: its list of fields is malformed.",
     "İstek okunamadı: alan listesi bozuk."},
    {Msg::Required, "{0} is required.", "{0} boş bırakılamaz."},
    {Msg::NotText, "{0} must be text.", "{0} metin olmalı."},
    {Msg::TooLong, "{0} is too long (at most {1} characters).", "{0} çok uzun (en fazla {1} karakter)."},
    {Msg::TooShort, "{0} needs at least {1} characters.", "{0} en az {1} karakter olmalı."},
    {Msg::UnstorableCharacter, "{0} contains a character that cannot be stored.",
     "{0} saklanamayan bir karakter içeriyor."},
    {Msg::NotNumber, "{0} must be a number.", "{0} bir sayı olmalı."},
    {Msg::NotWholeNumber, "{0} must be a whole number.", "{0} tam sayı olmalı."},
    {Msg::NotBoolean, "{0} must be true or false.", "{0} true ya da false olmalı."},
    {Msg::NotDate, "{0} must be a valid date, such as 2024-03-05.",
     "{0} geçerli bir tarih olmalı (örneğin 2024-03-05)."},
    {Msg::NotOneOf, "{0} must be one of: {1}.", "{0} şunlardan biri olmalı: {1}."},
    {Msg::DurationOutOfRange, "{0} must be between 0 and {1} hours.", "{0} 0 ile {1} saat arasında olmalı."},
    {Msg::StartAfterEnd, "The start date must not be after the end date.",
     "Başlangıç tarihi bitiş tarihinden sonra olamaz."},
    {Msg::UnknownClient, "The selected client was not found.", "Seçilen müşteri bulunamadı."},
    {Msg::UnknownProject, "The selected project was not found.", "Seçilen proje bulunamadı."},
    {Msg::UnknownCurrency, "The selected currency is not known.", "Seçilen para birimi tanınmıyor."},

    {Msg::InvalidEmail, "Please enter a valid e-mail address.", "Lütfen geçerli bir e-posta adresi girin."},
    {Msg::PasswordsDiffer, "The passwords do not match.", "Şifreler eşleşmiyor."},
    {Msg::WrongCredentials, "The e-mail address or the password is wrong.", "E-posta adresi ya da şifre yanlış."},
    {Msg::WrongCode, "The code is wrong or has expired. Please ask for a new one.",
     "Kod yanlış ya da süresi dolmuş. Lütfen yeni bir kod isteyin."},
    {Msg::EmailTaken, "This e-mail address is already registered.", "Bu e-posta adresi zaten kayıtlı."},
    {Msg::NotLanguageCode, "{0} must be a language code such as en or tr.",
     "{0}, en ya da tr gibi bir dil kodu olmalı."},
    {Msg::OnlyLanguageAndName, "Only the language and the name can be changed here.",
     "Burada yalnızca dil ve ad değiştirilebilir."},
    {Msg::SignIn, "Please sign in.", "Lütfen giriş yapın."},
    {Msg::SignInAgain, "Please sign in again.", "Lütfen yeniden giriş yapın."},

    {Msg::TooManyAttempts, "Too many attempts. Please try again in {0} seconds.",
     "Çok fazla deneme yapıldı. Lütfen {0} saniye sonra yeniden deneyin."},
    {Msg::TooManyExports, "Too many exports. Please try again in {0} seconds.",
     "Çok fazla dışa aktarma yapıldı. Lütfen {0} saniye sonra yeniden deneyin."},
    {Msg::QuotaRecords, "This account has reached its limit of {0} {1}. Please delete some before adding more.",
     "Bu hesap {0} {1} sınırına ulaştı. Yenisini eklemeden önce lütfen bazılarını silin."},
    {Msg::QuotaText, "{0} is longer than this account may store (at most {1} characters).",
     "{0} bu hesabın saklayabileceğinden uzun (en fazla {1} karakter)."},
    {Msg::QuotaSuggestionsPerDay,
     "This account may make at most {0} suggestions a day. Please try again in {1} minutes.",
     "Bu hesap günde en fazla {0} öneri yapabilir. Lütfen {1} dakika sonra yeniden deneyin."},
    {Msg::QuotaStorage,
     "This account has used all of its storage space ({0} KB). Please delete something before adding more.",
     "Bu hesap depolama alanının tamamını ({0} KB) kullandı. Yenisini eklemeden önce lütfen bir şeyler silin."},

    {Msg::RecordNotFound, "Record not found.", "Kayıt bulunamadı."},
    {Msg::SuggestionNotFound, "This suggestion does not exist.", "Bu öneri bulunamadı."},
    {Msg::DownloadGone, "This download address is unknown or has expired.",
     "Bu indirme adresi bilinmiyor ya da süresi dolmuş."},
    {Msg::NothingHere, "There is nothing at this address.", "Bu adreste hiçbir şey yok."},
    {Msg::MethodNotAllowed, "This address does not accept {0}.", "Bu adres {0} isteklerini kabul etmiyor."},
    {Msg::AlreadyExists, "This already exists. Please reload and try again.",
     "Bu kayıt zaten var. Lütfen yenileyip yeniden deneyin."},

    {Msg::MalformedIdempotencyKey,
     "The Idempotency-Key header must be a UUID, such as 123e4567-e89b-42d3-a456-426614174000.",
     "Idempotency-Key başlığı 123e4567-e89b-42d3-a456-426614174000 gibi bir UUID olmalı."},
    {Msg::KeyUsedForOtherKind, "This Idempotency-Key has already created a record of another kind.",
     "Bu Idempotency-Key ile daha önce başka türde bir kayıt oluşturuldu."},
    {Msg::CreatedRecordDeleted, "The record this request created has been deleted since.",
     "Bu isteğin oluşturduğu kayıt sonradan silindi."},
    {Msg::MalformedIfMatch,
     "The If-Match header must be a revision written as the ETag header gives it: a number in double quotes.",
     "If-Match başlığı, ETag başlığının verdiği gibi yazılmış bir revizyon olmalı: çift tırnak içinde bir sayı."},
    {Msg::RecordChanged,
     "This record was changed elsewhere after revision {0}; it is now at revision {1}. Its current values are "
     "attached.",
     "Bu kayıt {0}. revizyondan sonra başka bir yerde değiştirildi; şu anda {1}. revizyonda. Güncel değerleri "
     "ektedir."},
    {Msg::MalformedSince, "The since parameter must be a revision: a whole number, 0 or more.",
     "since parametresi bir revizyon olmalı: 0 ya da daha büyük bir tam sayı."},
    {Msg::MalformedLimit, "The limit parameter must be a whole number from 1 to {0}.",
     "limit parametresi 1 ile {0} arasında bir tam sayı olmalı."},

    {Msg::BodyNotJson, "The request body is not valid JSON ({0}).", "İsteğin gövdesi geçerli bir JSON değil ({0})."},
    {Msg::BodyNotObject, "The request body must be a JSON object.", "İsteğin gövdesi bir JSON nesnesi olmalı."},
    {Msg::BodyTooLarge, "The request body is too large.", "İsteğin gövdesi çok büyük."},
    {Msg::NotHttp, "The request is not valid HTTP.", "İstek geçerli bir HTTP isteği değil."},
    {Msg::ServerFailed, "The server could not complete the request.", "Sunucu isteği tamamlayamadı."},
    {Msg::DatabaseUnavailable, "The service cannot reach its database right now. Nothing was saved; please try again in a moment.",
     "Hizmet şu anda veritabanına ulaşamıyor. Hiçbir şey kaydedilmedi; lütfen birazdan yeniden deneyin."},
    {Msg::HealthUnreachable, "The database cannot be reached.", "Veritabanına ulaşılamıyor."},
    {Msg::HealthNotWritable, "The database can be read but not written.", "Veritabanı okunabiliyor ama yazılamıyor."},
    {Msg::HealthDamaged, "The database reports a damaged file; restore it from a backup.",
     "Veritabanı hasarlı bir dosya bildiriyor; yedekten geri yükleyin."},

    {Msg::SignedIn, "Signed in.", "Giriş yapıldı."},
    {Msg::AccountCreated, "Your account has been created.", "Hesabınız oluşturuldu."},
    {Msg::ResetCodeSent, "If an account uses this address, a code has been sent to it.",
     "Bu adresi kullanan bir hesap varsa adrese bir kod gönderildi."},
    {Msg::PasswordChanged, "Your password has been changed.", "Şifreniz değiştirildi."},
    {Msg::SignedOut, "Signed out.", "Çıkış yapıldı."},
    {Msg::AccountDeleted, "Your account and all its data have been deleted.", "Hesabınız ve tüm verileriniz silindi."},
    {Msg::ClientDeleted, "The client has been deleted.", "Müşteri silindi."},
    {Msg::ProjectDeleted, "The project has been deleted.", "Proje silindi."},
    {Msg::TransactionDeleted, "The transaction has been deleted.", "İşlem silindi."},
    {Msg::WorkLogDeleted, "The work log has been deleted.", "Çalışma kaydı silindi."},
};

// The loop finds a row that is swapped, repeated or left out in the middle, since from there on
// position and value differ. Rows missing at the end would pass the loop, so the size is compared
// with Count_ as well.
constexpr bool inEnumOrder()
{
  for (std::size_t i = 0; i < std::size(kWords); ++i)
    if (static_cast<std::size_t>(kWords[i].message) != i)
      return false;
  return std::size(kWords) == static_cast<std::size_t>(Msg::Count_);
}
// Without this a misplaced row would compile and clients would be sent the wrong sentence.
static_assert(inEnumOrder(), "kWords must list every message once, in the order of Msg");

// Turns one argument into words. The language matters only for fields and choices; numbers and
// strings come out the same in both. std::visit needs an overload for every alternative of
// Text::Arg, so a new kind of argument does not compile until it is handled here.
std::string argument(const Text::Arg& arg, Language language)
{
  struct Visitor {
    Language language;
    // The argument holds a pointer, not a copy, so the Field must still exist when the text is
    // written; the constants above do.
    std::string operator()(const Field* f) const { return std::string(f->label(language)); }
    std::string operator()(std::int64_t n) const { return std::to_string(n); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Text::Choices& choices) const
    {
      // An empty result marks the first choice, which gets no separator. roundUp and roundNearest
      // give "up, nearest" in English and "up (yukarı), nearest (en yakın)" in Turkish; an empty
      // list gives an empty string.
      std::string out;
      for (const Choice* c : choices)
        out.append(out.empty() ? "" : ", ").append(language == Language::Turkish ? c->turkish : c->english);
      return out;
    }
  };
  return std::visit(Visitor{language}, arg);
}

} // namespace

std::string_view messageTemplate(Msg message, Language language)
{
  // There is no range check: the message must be one with a row in kWords, which Count_ is not.
  const Words& w = kWords[static_cast<std::size_t>(message)];
  return language == Language::Turkish ? w.turkish : w.english;
}

// Copies the template and replaces each {digit} by its argument. TooLong with a password field and
// 72 gives "Password is too long (at most 72 characters)." Inserted text is not scanned again, so
// braces inside an argument, such as a string that came from a client, stay as they are.
std::string Text::in(Language language) const
{
  const std::string_view words = messageTemplate(m_message, language);
  std::string out;
  // The extra 32 bytes are only a guess at the length of the arguments that saves reallocations;
  // longer ones still fit, as the string grows.
  out.reserve(words.size() + 32);
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The size test comes before the two characters after the brace are read. A placeholder has
    // exactly one digit, so ten arguments can be addressed, and any other brace is copied as
    // ordinary text.
    if (words[i] == '{' && i + 2 < words.size() && std::isdigit(static_cast<unsigned char>(words[i + 1])) &&
        words[i + 2] == '}') {
      const auto index = static_cast<std::size_t>(words[i + 1] - '0');
      // A placeholder without a matching argument disappears from the sentence instead of reading
      // past the end of m_args.
      if (index < m_args.size())
        out += argument(m_args[index], language);
      // Skips the digit and the closing brace; the loop's own increment passes the opening one.
      i += 2;
      continue;
    }
    // Copying single bytes keeps the Turkish letters whole: in UTF-8 no byte of a multi-byte
    // character can be mistaken for a brace.
    out += words[i];
  }
  return out;
}

} // namespace brivane
