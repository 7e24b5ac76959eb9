/*
 * Lists, finds, stores and votes on feature suggestions, and writes each row as JSON text with the
 * author's address masked. All reads fill one row type by column position, so both query texts
 * have to select the same columns in the same order. The list ranks and caps in SQL, while the
 * other reads add a condition to a common query. The vote toggle relies on a surrounding
 * transaction, since its row lock must last from the first select to the final count.
 */
#include "db/suggestions.hpp"

#include "db/json_text.hpp"

namespace brivane::db::suggestions {
namespace json = boost::json;
using namespace json_text;

namespace {

struct SuggestionRow {
  Nullable<long long> id, authorId, count, voted;
  Nullable<std::string> title, description, authorEmail;
  // Targets are matched by position: this order has to stay that of the select lists in kQuery and
  // in the list query.
  void bind(soci::statement& st)
  {
    into(st, id);
    into(st, title);
    into(st, description);
    into(st, authorId);
    into(st, authorEmail);
    into(st, count);
    into(st, voted);
  }
  void write(std::string& out) const
  {
    Nullable<std::string> masked;
    // A null address and one that maskEmail refuses both leave `masked` null, so the full address
    // is not written in either case.
    if (!authorEmail.isNull())
      if (auto m = maskEmail(authorEmail.value))
        masked.set(*m);
    out += '{';
    integer(out, "id", id);
    key(out, "user");
    out += '{';
    integer(out, "id", authorId);
    key(out, "name");
    out += "null";
    text(out, "email", masked);
    key(out, "language");
    out += "null";
    out += '}';
    text(out, "title", title);
    text(out, "description", description);
    integer(out, "count", count);
    key(out, "isVoted");
    // kQuery delivers a count here and the list query 0 or 1, so "above 0" fits both; null counts
    // as not voted.
    out += !voted.isNull() && voted.value > 0 ? "true" : "false";
    out += '}';
  }
};

// The :asking placeholder stands before whatever condition a caller appends, so the asking user is
// the first argument after the text.
const std::string kQuery =
    "SELECT s.id, s.title, s.description, s.user_id, u.email, "
    "(SELECT COUNT(*) FROM feature_votes v WHERE v.suggestion_id = s.id), "
    "(SELECT COUNT(*) FROM feature_votes v WHERE v.suggestion_id = s.id AND v.user_id = :asking) "
    "FROM feature_suggestions s JOIN users u ON u.id = s.user_id";

} // namespace

json::array list(soci::session& sql, Id askingUser, std::int64_t limit, std::int64_t perAuthor)
{
  // The votes are counted once for all suggestions (not one subquery per
  // row), then each author's suggestions are numbered in list order.
  static const std::string query =
      "SELECT id, title, description, user_id, email, votes, voted FROM ("
      "SELECT s.id, s.title, s.description, s.user_id, u.email, COALESCE(c.n, 0) AS votes, "
      "CASE WHEN mine.user_id IS NULL THEN 0 ELSE 1 END AS voted, "
      "ROW_NUMBER() OVER (PARTITION BY s.user_id ORDER BY COALESCE(c.n, 0) DESC, s.id DESC) AS place "
      "FROM feature_suggestions s JOIN users u ON u.id = s.user_id "
      "LEFT JOIN (SELECT suggestion_id, COUNT(*) AS n FROM feature_votes GROUP BY suggestion_id) c "
      "ON c.suggestion_id = s.id "
      "LEFT JOIN feature_votes mine ON mine.suggestion_id = s.id AND mine.user_id = :asking"
      ") ranked WHERE place <= :per ORDER BY votes DESC, id DESC LIMIT :lim";
  // The arguments follow the placeholders in the text (:asking, :per, :lim), so perAuthor goes
  // before limit. The cap per author works first: with perAuthor = 2, an author's suggestions with
  // 9, 7 and 5 votes get places 1, 2 and 3, the third drops out, and only then does the limit cut
  // the merged list.
  return fetch<SuggestionRow>(sql, query, askingUser, perAuthor, limit);
}

std::optional<json::object> find(soci::session& sql, Id askingUser, Id id)
{
  return fetchOne<SuggestionRow>(sql, kQuery + " WHERE s.id = :id", askingUser, id);
}

json::array by(soci::session& sql, Id userId)
{
  // The same id is passed twice: once as the asking user, for isVoted, and once as the author to
  // filter by.
  return fetch<SuggestionRow>(sql, kQuery + " WHERE s.user_id = :u ORDER BY s.id", userId, userId);
}

Id create(soci::session& sql, Id userId, const std::string& title, const std::string& description,
          std::int64_t createdAt)
{
  long long id = 0, user = userId, now = createdAt;
  sql << "INSERT INTO feature_suggestions (user_id, title, description, created_at) VALUES (:u, :t, :d, :c) "
         "RETURNING id",
      soci::use(user), soci::use(title), soci::use(description), soci::use(now), soci::into(id);
  return id;
}

std::optional<Vote> toggleVote(soci::session& sql, Id suggestionId, Id userId)
{
  long long sid = suggestionId, user = userId, exists = 0, mine = 0, count = 0;
  // Locking the suggestion makes two votes of one user take turns: both
  // would otherwise see "not voted yet" and insert the same vote twice.
  sql << std::string("SELECT COUNT(*) FROM (SELECT id FROM feature_suggestions WHERE id = :s") + forUpdate(sql) +
             ") AS locked",
      soci::into(exists), soci::use(sid);
  if (exists == 0)
    return std::nullopt;
  sql << "SELECT COUNT(*) FROM feature_votes WHERE suggestion_id = :s AND user_id = :u", soci::into(mine),
      soci::use(sid), soci::use(user);
  if (mine > 0)
    sql << "DELETE FROM feature_votes WHERE suggestion_id = :s AND user_id = :u", soci::use(sid), soci::use(user);
  else
    sql << "INSERT INTO feature_votes (suggestion_id, user_id) VALUES (:s, :u)", soci::use(sid), soci::use(user);
  // Counted after the change, so the result includes the vote just given or leaves out the one
  // just taken back.
  sql << "SELECT COUNT(*) FROM feature_votes WHERE suggestion_id = :s", soci::into(count), soci::use(sid);
  // `mine` still holds the count from before the toggle, so 0 means that the vote was inserted
  // just now.
  return Vote{count, mine == 0};
}

std::optional<std::string> maskEmail(const std::string& email)
{
  const auto at = email.find('@');
  if (at == std::string::npos)
    return std::nullopt;
  const std::string local = email.substr(0, at), domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  if (dot == std::string::npos)
    return std::nullopt;
  const auto next = domain.find('.', dot + 1);
  const std::string label = domain.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
  const std::string kept = local.size() > 2 ? local.substr(0, local.size() - 2) : std::string();
  return kept + "**@*." + label;
}

} // namespace brivane::db::suggestions
