// The two calls of working without the service: a queued change sent with
// its safety headers, and a page of the changes feed.
#include "helpers/logging.h"
#include "model/json_reading.h"
#include "services/api.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace brivane {

// Accepts a strong tag only, so "7" in its quotes gives 7: three bytes, of which mid(1, 1) keeps
// the digit. A weak tag (W/"7") fails the opening quote test, and an empty pair of quotes fails
// the length test. Text that is not a number, overflows qint64 or is negative also gives nullopt,
// so a caller never sees a partly read revision.
std::optional<qint64> revisionFromEtag(const QByteArray &etag)
{
    if (etag.size() < 3 || !etag.startsWith('"') || !etag.endsWith('"'))
        return std::nullopt;
    bool ok = false;
    const qint64 value = etag.mid(1, etag.size() - 2).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

namespace {

// Counts the call as under way while it lives, as every other operation.
struct Counting {
    explicit Counting(int &count)
        : count(count)
    {
        ++count;
    }
    ~Counting() { --count; }
    // A copy would lower the count a second time for a single increment.
    Counting(const Counting &) = delete;
    Counting &operator=(const Counting &) = delete;
    int &count;
};

// All or nothing: the first missing or mistyped part throws, and the entries read so far are
// dropped with the page. The caller therefore never gets a page with a gap in it.
ChangesPage readChangesPage(const QJsonValue &body)
{
    if (!body.isObject())
        throw ApiFault("the changes answer is not a JSON object");
    const QJsonValue dataValue = body.toObject().value(QLatin1String("data"));
    if (!dataValue.isObject())
        throw ApiFault("the changes answer has no \"data\" object");
    const QJsonObject data = dataValue.toObject();
    const JsonFieldReader reader(data, "changes");
    ChangesPage page;
    page.revision = reader.requiredInt("revision");
    page.more = reader.requiredBool("more");
    const QJsonValue list = data.value(QLatin1String("changes"));
    if (!list.isArray())
        throw ApiFault("the changes answer has no \"changes\" list");
    const QJsonArray entries = list.toArray();
    page.changes.reserve(entries.size());
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            throw ApiFault("a change is not a JSON object");
        const QJsonObject object = value.toObject();
        const JsonFieldReader entry(object, "change");
        ChangeEntry change;
        change.kind = entry.requiredText("kind");
        change.id = entry.requiredInt("id");
        change.revision = entry.requiredInt("revision");
        change.deleted = entry.requiredBool("deleted");
        // A deletion carries no record to read: its record field stays default-made, and one sent
        // along is ignored.
        if (!change.deleted) {
            const QJsonValue record = object.value(QLatin1String("record"));
            if (!record.isObject())
                throw ApiFault("a change of a record has no \"record\" object");
            change.record = record.toObject();
        }
        page.changes.push_back(std::move(change));
    }
    return page;
}

} // namespace

QCoro::Task<ApiResult<RecordExchange>> Api::sendRecordChange(RecordChangeRequest change)
{
    // Lives in the coroutine's frame, so the call stays counted across every co_await and on each
    // way out, the early return without a token included.
    const Counting counting(m_underway);
    std::optional<QString> token = co_await m_prefs.getToken();
    if (!token)
        co_return ApiError{ApiErrorKind::NoSession, 0, {}};
    Request request("recordChange", change.method, change.path, HeaderSet::SignedWithMarker);
    // The callback owns its copy of the bytes and can hand out the same body each time it is
    // asked.
    if (change.body) {
        QByteArray bytes = *change.body;
        request.body = [bytes] { return bytes; };
    }
    request.quiet = true;
    request.extraHeaders = change.headers;
    try {
        QCoro::Task<Response> sending = send(std::move(request), std::move(token));
        const Response response = co_await std::move(sending);
        // The status is not judged here: a 409 with a readable body comes back as a RecordExchange
        // for which ok() is true, so the caller must look at its status. Only a missing token, a
        // failed send or an unreadable answer becomes an ApiError.
        if (!response.unreadable.isEmpty())
            throw ApiFault(response.unreadable.toStdString());
        RecordExchange out;
        out.status = response.status;
        out.body = response.body;
        out.revision = revisionFromEtag(response.etag);
        co_return out;
    } catch (const std::exception &error) {
        co_return failure("recordChange", error, true);
    }
}

QCoro::Task<ApiResult<ChangesPage>> Api::getChanges(qint64 since, int limit)
{
    const Counting counting(m_underway);
    std::optional<QString> token = co_await m_prefs.getToken();
    if (!token)
        co_return ApiError{ApiErrorKind::NoSession, 0, {}};
    const QString path = QStringLiteral("/changes?since=%1&limit=%2").arg(since).arg(limit);
    Request request("getChanges", "GET", path, HeaderSet::Signed);
    request.quiet = true;
    // Declared outside the try so that the handler can report it: still 0 when send threw before
    // any answer, 200 when the page itself could not be read.
    int status = 0;
    try {
        QCoro::Task<Response> sending = send(std::move(request), std::move(token));
        const Response response = co_await std::move(sending);
        status = response.status;
        // Tested before the body, so a refusal with an unreadable body is still reported as
        // Refused with its status.
        if (response.status != 200) {
            qCInfo(lcApi).noquote() << "getChanges refused with status" << response.status;
            co_return ApiError{ApiErrorKind::Refused, response.status, {}};
        }
        if (!response.unreadable.isEmpty())
            throw ApiFault(response.unreadable.toStdString());
        co_return readChangesPage(response.body);
    } catch (const std::exception &error) {
        ApiError out = failure("getChanges", error, true);
        out.status = status;
        co_return out;
    }
}

} // namespace brivane
