#pragma once

// Every text the service answers a person with, in each language it speaks.
// A refusal is built as a Text (a message and its arguments) and put into
// words only when the answer is written, in the language of whoever asked:
// the signed-in user's stored language, else the request's Accept-Language.
// Fields are named by the label the forms show, never by their JSON key.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brivane {

enum class Language { English, Turkish };

// "tr", "tr-TR", "TR", "tr_TR" are Turkish; anything else (other languages,
// an empty or malformed tag) is English.
[[nodiscard]] Language languageOfTag(std::string_view tag);
// The service's best language for an Accept-Language header: the supported
// language of the highest quality ("*" counts as English, q=0 excludes),
// the earlier entry on a tie; English when the header names none of them.
[[nodiscard]] Language languageOfAcceptLanguage(std::string_view header);
// The code stored with a user: "en" or "tr".
[[nodiscard]] std::string_view languageCode(Language language);

// A field of a request body: its JSON key and its label in each language.
struct Field {
  std::string_view key;
  std::string_view english;
  std::string_view turkish;
  [[nodiscard]] std::string_view label(Language language) const
  {
    return language == Language::Turkish ? turkish : english;
  }
};

// A value a field may take, with its label.
struct Choice {
  std::string_view value;
  std::string_view english;
  std::string_view turkish;
};

namespace field {
// Accounts
extern const Field email, password, passwordConfirmation, userName, resetCode, language;
// Clients
extern const Field clientName, whatsapp, clientEmail, phone, twitter, linkedin, instagram, note;
// Projects
extern const Field projectName, client, startDate, endDate, hourlyRate, totalBudget, currency, currencySymbol,
    status;
// Transactions
extern const Field amount, currencyId, project, date, transactionName;
// Work logs
extern const Field duration, workNote;
// Billing of projects and work logs
extern const Field roundingMode, roundingMinutes, roundingScope, billableDefault, billable;
// Feature suggestions
extern const Field suggestionTitle, suggestionDescription, suggestion;
// Every field above (for the catalogue's own checks).
[[nodiscard]] std::span<const Field* const> all();
} // namespace field

namespace choice {
extern const Choice active, passive, pending, paid, canceled;
// How a project's minutes are rounded, to which interval, and where.
extern const Choice roundNone, roundUp, roundNearest, roundDown;
extern const Choice minutes1, minutes5, minutes6, minutes10, minutes15, minutes30, minutes60;
extern const Choice scopeEntry, scopeTotal;
} // namespace choice

// The kinds of record an account keeps a number of, as a count names them
// ("10000 clients"; Turkish takes the singular after a number).
namespace recordKind {
extern const Choice clients, projects, transactions, workLogs, suggestions;
} // namespace recordKind

// The messages. Each one's words, with {0}, {1}... standing for its
// arguments, are in messages.cpp.
enum class Msg {
  // Reading a record
  MalformedFieldList,
  Required,
  NotText,
  TooLong,
  TooShort,
  UnstorableCharacter,
  NotNumber,
  NotWholeNumber,
  NotBoolean,
  NotDate,
  NotOneOf,
  DurationOutOfRange,
  StartAfterEnd,
  UnknownClient,
  UnknownProject,
  UnknownCurrency,
  // Accounts
  InvalidEmail,
  PasswordsDiffer,
  WrongCredentials,
  WrongCode,
  EmailTaken,
  NotLanguageCode,
  OnlyLanguageAndName,
  SignIn,
  SignInAgain,
  // Limits
  TooManyAttempts,
  TooManyExports,
  QuotaRecords,
  QuotaText,
  QuotaSuggestionsPerDay,
  QuotaStorage,
  // Addresses and records
  RecordNotFound,
  SuggestionNotFound,
  DownloadGone,
  NothingHere,
  MethodNotAllowed,
  AlreadyExists,
  // Changes made without the service, sent later
  MalformedIdempotencyKey,
  KeyUsedForOtherKind,
  CreatedRecordDeleted,
  MalformedIfMatch,
  RecordChanged,
  MalformedSince,
  MalformedLimit,
  // The request itself
  BodyNotJson,
  BodyNotObject,
  BodyTooLarge,
  NotHttp,
  ServerFailed,
  DatabaseUnavailable,
  // Health
  HealthUnreachable,
  HealthNotWritable,
  HealthDamaged,
  // Successes
  SignedIn,
  AccountCreated,
  ResetCodeSent,
  PasswordChanged,
  SignedOut,
  AccountDeleted,
  ClientDeleted,
  ProjectDeleted,
  TransactionDeleted,
  WorkLogDeleted,
  Count_ // not a message: the number of them
};

// The words of `message` in `language` with its placeholders unfilled.
[[nodiscard]] std::string_view messageTemplate(Msg message, Language language);

// A message and its arguments, not yet in any language.
class Text {
public:
  using Choices = std::vector<const Choice*>;
  // A field's label, a number, words kept as they are (e.g. a method name or
  // a library's own error), or a list of choices.
  using Arg = std::variant<const Field*, std::int64_t, std::string, Choices>;

  Text(Msg message, std::vector<Arg> args = {}) : m_message(message), m_args(std::move(args)) {}

  [[nodiscard]] Msg message() const { return m_message; }
  [[nodiscard]] std::string in(Language language) const;

private:
  Msg m_message;
  std::vector<Arg> m_args;
};

// The words of an argument-free message.
[[nodiscard]] inline std::string say(Msg message, Language language) { return Text(message).in(language); }

} // namespace brivane
